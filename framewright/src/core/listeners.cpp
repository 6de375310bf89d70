/*
 * Gives the listener interfaces defaults that do nothing, so that a listener overrides just the
 * events it needs. The input defaults answer false, which lets offerInOrder() go on to the next
 * handler. ICallbackTarget adds a token by which holders of a delayed call can tell that the
 * target is gone.
 */
#include "core/listeners.h"

#include "qel2/trace.h"

bool IInputHandler::onKeyDown(int, int) {
  QTRACE();
  return false;
}

bool IInputHandler::onKeyUp(int, int) {
  QTRACE();
  return false;
}

bool IInputHandler::onChar(int) {
  QTRACE();
  return false;
}

bool IInputHandler::onMouseMove(int, int) {
  QTRACE();
  return false;
}

bool IInputHandler::onMouseButtonUp(int, int, int) {
  QTRACE();
  return false;
}

bool IInputHandler::onMouseButtonDown(int, int, int) {
  QTRACE();
  return false;
}

void IUpdateTarget::onUpdate(float) { QTRACE(); }

ICallbackTarget::~ICallbackTarget() {}

void ICallbackTarget::onCallback(int, intptr_t) { QTRACE(); }

// The token is made on the first request and shared by later ones. The char's value is unused; the
// target keeps the strong reference, so the weak pointers expire when its members are destroyed.
std::weak_ptr<void> ICallbackTarget::lifeToken() {
  if (!m_pLife) m_pLife = std::make_shared<char>(0);
  return m_pLife;
}

bool IGlobalEventListener::onQuitRequest() {
  QTRACE();
  return false;
}

void IGlobalEventListener::onExitApp() { QTRACE(); }
void IGlobalEventListener::onAppActivate() { QTRACE(); }
void IGlobalEventListener::onAppDeactivate() { QTRACE(); }
void IGlobalEventListener::onFullscreenChanged() { QTRACE(); }
void IGlobalEventListener::onFullscreenFailed() { QTRACE(); }

GameModeListener::GameModeListener(GameMode* mode) : m_pMode(mode) { QTRACE(); }

GameModeListener::~GameModeListener() {}

void GameModeListener::onBeginModeEvent() { QTRACE(); }
void GameModeListener::onEndModeEvent() { QTRACE(); }
void GameModeListener::onBecomeTopEvent() { QTRACE(); }
void GameModeListener::onLosingTopEvent(GameMode*) { QTRACE(); }
