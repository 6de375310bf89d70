// The small interfaces through which components talk: input, frame updates,
// numbered callbacks, application events and the events of one mode.
#pragma once

#include <cstdint>
#include <memory>

#include "qel2/refcount.h"

class GameMode;

// Receives keyboard and mouse input; each call answers whether the input was
// consumed. Coordinates are logical screen pixels.
class IInputHandler : public virtual Qel::RefCountedObject {
 public:
  virtual bool onKeyDown(int key, int modifiers);
  virtual bool onKeyUp(int key, int modifiers);
  virtual bool onChar(int character);
  virtual bool onMouseMove(int x, int y);
  virtual bool onMouseButtonUp(int button, int x, int y);
  virtual bool onMouseButtonDown(int button, int x, int y);
};

// Receives the frame update with the elapsed time in seconds.
class IUpdateTarget : public virtual Qel::RefCountedObject {
 public:
  virtual void onUpdate(float dt);
};

// Receives numbered callbacks. The value is pointer-sized so that callers can
// pass object pointers through it.
class ICallbackTarget {
 public:
  ICallbackTarget() = default;
  // A copy is a target of its own: it does not share the original's life.
  ICallbackTarget(const ICallbackTarget&) {}
  ICallbackTarget& operator=(const ICallbackTarget&) { return *this; }
  virtual ~ICallbackTarget();
  virtual void onCallback(int id, intptr_t value);
  // Expires when this target is destroyed: a call held for later (a
  // sprite's callback step) is dropped once its target is gone.
  std::weak_ptr<void> lifeToken();

 private:
  std::shared_ptr<char> m_pLife;
};

// Receives application-wide events.
class IGlobalEventListener : public virtual Qel::RefCountedObject {
 public:
  // True takes the quit request over: the application keeps running.
  virtual bool onQuitRequest();
  virtual void onExitApp();
  virtual void onAppActivate();
  virtual void onAppDeactivate();
  virtual void onFullscreenChanged();
  virtual void onFullscreenFailed();
};

// Receives the begin, end, become-top and losing-top events of one mode.
class GameModeListener {
 public:
  explicit GameModeListener(GameMode* mode);
  virtual ~GameModeListener();
  virtual void onBeginModeEvent();
  virtual void onEndModeEvent();
  virtual void onBecomeTopEvent();
  virtual void onLosingTopEvent(GameMode* newTop);

  GameMode* getMode() const { return m_pMode; }

 protected:
  GameMode* m_pMode;  // watched, not owned
};
