/*
 * Stores a target with the two numbers it is to receive, set together or singly, and passes them
 * on when triggered. Firing clears nothing, so the same callback can fire again until the target
 * is set to null.
 */
#include "core/callbacktrigger.h"

#include "qel2/trace.h"

CallbackTrigger::CallbackTrigger() : m_pCallbackTarget(nullptr), m_iCallbackId(0), m_iCallbackValue(0) {}

CallbackTrigger::~CallbackTrigger() {}

void CallbackTrigger::getCallback(ICallbackTarget*& target, int& id, intptr_t& value) {
  QTRACE();
  target = m_pCallbackTarget;
  id = m_iCallbackId;
  value = m_iCallbackValue;
}

void CallbackTrigger::setCallback(ICallbackTarget* target, int id, intptr_t value) {
  QTRACE();
  m_pCallbackTarget = target;
  m_iCallbackId = id;
  m_iCallbackValue = value;
}

ICallbackTarget* CallbackTrigger::getCallbackTarget() {
  QTRACE();
  return m_pCallbackTarget;
}

int CallbackTrigger::getCallbackId() {
  QTRACE();
  return m_iCallbackId;
}

intptr_t CallbackTrigger::getCallbackValue() {
  QTRACE();
  return m_iCallbackValue;
}

void CallbackTrigger::setCallbackTarget(ICallbackTarget* target) {
  QTRACE();
  m_pCallbackTarget = target;
}

void CallbackTrigger::setCallbackId(int id) {
  QTRACE();
  m_iCallbackId = id;
}

void CallbackTrigger::setCallbackValue(intptr_t value) {
  QTRACE();
  m_iCallbackValue = value;
}

bool CallbackTrigger::triggerCallback() {
  QTRACE();
  if (!m_pCallbackTarget) return false;
  // The arguments are read before the call and no member is used after it, so a handler may set a
  // new callback here for the next firing.
  m_pCallbackTarget->onCallback(m_iCallbackId, m_iCallbackValue);
  return true;
}
