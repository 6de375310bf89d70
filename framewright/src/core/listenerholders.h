// Lists of registered listeners kept by the application and by every mode.
// They hold plain pointers: nothing is owned or counted, and a listener must
// remove itself before it dies. The getters hand out copies, so a listener
// may add or remove itself (or others) while the copy is being called.
#pragma once

#include "core/listeners.h"
#include "qel2/list.h"

class InputHandlerHolder {
 public:
  InputHandlerHolder();
  virtual ~InputHandlerHolder();
  // Appends; the same handler may be added more than once.
  virtual void addInputHandler(IInputHandler* handler);
  // Takes out the first matching entry; nothing happens when there is none.
  virtual void removeInputHandler(IInputHandler* handler);
  virtual Qel::List<IInputHandler*> getInputHandlers();

 private:
  Qel::List<IInputHandler*> m_lInputHandlers;
};

class UpdateTargetHolder {
 public:
  UpdateTargetHolder();
  virtual ~UpdateTargetHolder();
  virtual void addUpdateTarget(IUpdateTarget* target);
  virtual void removeUpdateTarget(IUpdateTarget* target);
  virtual Qel::List<IUpdateTarget*> getUpdateTargets();

 private:
  Qel::List<IUpdateTarget*> m_lUpdateTargets;
};

class GlobalEventListenerHolder {
 public:
  GlobalEventListenerHolder();
  virtual ~GlobalEventListenerHolder();
  virtual void addGlobalEventListener(IGlobalEventListener* listener);
  virtual void removeGlobalEventListener(IGlobalEventListener* listener);
  virtual Qel::List<IGlobalEventListener*> getGlobalEventListeners();

 private:
  Qel::List<IGlobalEventListener*> m_lGlobalEventListeners;
};
