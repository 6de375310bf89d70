#include "classic/puzzlemode.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "core/gameapp.h"
#include "puzzles/puzzlemodecustomizer.h"

PuzzleMode::PuzzleMode(const char* name) {
  QTRACE();
  Qel::List<Qel::String> pieces = Qel::String(name ? name : "").split("%");
  m_sModeName = pieces.isEmpty() ? Qel::String() : pieces.get(0);
  addFlags(FLAG_SEE_THROUGH);
}

PuzzleMode::~PuzzleMode() {}

PuzzleModeCustomizer* PuzzleMode::customizer() {
  QASSERT(m_pCustomizer);
  return m_pCustomizer;
}

PuzzleModeCustomizer* PuzzleMode::getCustomizer() { return m_pCustomizer; }

void PuzzleMode::setCustomizer(PuzzleModeCustomizer* customizer) { m_pCustomizer = customizer; }

Qel::String PuzzleMode::getModeName() { return m_sModeName; }

void PuzzleMode::onBeginMode() {
  QTRACE();
  SuspendableMode::onBeginMode();
  customizer()->showSolveLaterButton(true);
  customizer()->showSkipButton(true);
  customizer()->showTip();
}

void PuzzleMode::onBecomeTop() {
  QTRACE();
  SuspendableMode::onBecomeTop();
  if (m_pCustomizer) m_pCustomizer->onBecomeTop();
}

void PuzzleMode::onCallback(int id, intptr_t value) {
  QTRACE();
  switch (id) {
    case ID_SOLVED:
      m_nEndState = ID_SOLVED;
      onCallback(ID_COMPLETION_REQUEST, 0);
      break;
    case ID_SKIP:
      m_nEndState = ID_SKIP;
      onCallback(ID_COMPLETION_REQUEST, 0);
      break;
    case ID_SOLVE_LATER:
      if (GameApp::getInstance()->getTopMode() == static_cast<GameMode*>(this)) m_nEndState = ID_SOLVE_LATER;
      customizer()->onCallback(id, value);
      break;
    case ID_COMPLETION_REQUEST:
      requestCompletion();
      break;
    case ID_WIN_SEQUENCE:
      m_bEnded = true;
      playWinSequence();
      break;
    default:
      customizer()->onCallback(id, value);
      break;
  }
}

void PuzzleMode::requestCompletion() {
  QTRACE();
  customizer()->requestCompletion();
}

void PuzzleMode::playWinSequence() {
  QTRACE();
  customizer()->showSolveLaterButton(false);
  customizer()->showSkipButton(false);
  customizer()->showHintButton(false);
  customizer()->onWinSequence();
  if (m_fTimeToEnd > 0.0f)
    m_pTimeToEndTimer = new Timer(m_fTimeToEnd, 0);
  else
    finish();
}

void PuzzleMode::finish() {
  QTRACE();
  customizer()->showSolveLaterButton(false);
  customizer()->showSkipButton(false);
  customizer()->showHintButton(false);
  close();
  customizer()->onCallback(m_nEndState, 0);
}

void PuzzleMode::onUpdate(float dt) {
  QTRACE();
  if (m_pCustomizer) m_pCustomizer->onUpdate(dt);
  if (m_pTimeToEndTimer && m_pTimeToEndTimer->advance(dt)) {
    m_pTimeToEndTimer = Qel::SmartPtr<Timer>();
    finish();
  }
}

bool PuzzleMode::onKeyDown(int key, int modifiers) {
  QTRACE();
  if (m_bEnded) return true;
  return customizer()->onKeyDown(key, modifiers);
}

bool PuzzleMode::onKeyUp(int key, int modifiers) {
  QTRACE();
  if (m_bEnded) return true;
  return customizer()->onKeyUp(key, modifiers);
}

bool PuzzleMode::onMouseMove(int x, int y) {
  QTRACE();
  return customizer()->onMouseMove(x, y);
}

bool PuzzleMode::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  return customizer()->onMouseButtonDown(button, x, y);
}

bool PuzzleMode::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  return customizer()->onMouseButtonUp(button, x, y);
}

ScriptReader* PuzzleMode::getHandler() {
  QTRACE();
  if (m_pCustomizer) return m_pCustomizer;
  return ScriptReader::getHandler();
}

bool PuzzleMode::processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                             Qel::TokenFileReader* reader) {
  QTRACE();
  Qel::String command = tokens.isEmpty() ? Qel::String() : tokens.get(0).lower();
  if (command == "nonsuspendable") {
    customizer()->showSolveLaterButton(false);
    return true;
  }
  if (command == "nonskipable") {
    GameApp::getInstance()->runtimeWarning(0, "PuzzleMode : please change 'NonSkipable' to 'NonSkippable' in the script");
    customizer()->showSkipButton(false);
    return true;
  }
  if (command == "nonskippable") {
    customizer()->showSkipButton(false);
    return true;
  }
  if (command == "nonhintable") {
    customizer()->showHintButton(false);
    return true;
  }
  if (command == "setuioffset") {
    customizer()->setUIOffset(getPoint(tokens, 1));
    return true;
  }
  return ScriptReader::processLine(context, tokens, reader);
}
