// Mode transitions on the mode stack.
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "core/modetransition.h"
#include "qel2/error.h"
#include "qel2/trace.h"

// Setup comes before the push, so the transition knows its target when it enters the stack.
void GameApp::pushTransition(GameMode* target, ModeTransition* pTransition) {
  QTRACE();
  QASSERT(pTransition);
  pTransition->setup(true, target, false);
  pushMode(pTransition);
}

// The mode itself is the target here, and setup's last argument is true.
void GameMode::endWithTransition(ModeTransition* pTransition) {
  QTRACE();
  QASSERT(pTransition);
  pTransition->setup(true, this, true);
  GameApp::getInstance()->pushMode(pTransition);
}
