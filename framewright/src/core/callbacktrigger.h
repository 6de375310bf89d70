// An armed callback: a target, a callback id and a value. Firing calls the
// target's onCallback(id, value); with no target it calls nothing.
#pragma once

#include <cstdint>

#include "core/listeners.h"

class CallbackTrigger {
 public:
  CallbackTrigger();
  virtual ~CallbackTrigger();

  virtual void getCallback(ICallbackTarget*& target, int& id, intptr_t& value);
  virtual void setCallback(ICallbackTarget* target, int id, intptr_t value);
  virtual ICallbackTarget* getCallbackTarget();
  virtual int getCallbackId();
  virtual intptr_t getCallbackValue();
  virtual void setCallbackTarget(ICallbackTarget* target);
  virtual void setCallbackId(int id);
  virtual void setCallbackValue(intptr_t value);
  // False without a target; otherwise calls the target and answers true.
  virtual bool triggerCallback();

 private:
  ICallbackTarget* m_pCallbackTarget;  // not owned, not counted
  int m_iCallbackId;
  intptr_t m_iCallbackValue;
};
