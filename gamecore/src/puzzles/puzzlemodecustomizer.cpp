/*
 * Stands between a puzzle mode and the target that wants to hear of its outcome. Ids of buttons,
 * menu and puzzle arrive in onCallback, which acts on some and passes most on to the target. The
 * buttons are built when first shown and dropped when hidden, so a null pointer means that a
 * button is not there. It also shows the mode's tip and counts quick clicks for a penalty.
 */
#include "puzzles/puzzlemodecustomizer.h"

#include <cstring>
#include <string>

#include <qel2/trace.h>

#include "classic/puzzlemode.h"
#include "core/gameapp.h"
#include "dialogs/ingamemenu.h"
#include "graphics/image.h"
#include "graphics/sprite.h"
#include "screens/tipmanager.h"
#include "ui/button.h"
#include "ui/label.h"

// The target may be null and is tested before it is called. The puzzle is a plain pointer used
// without a test, so it must be valid for the life of this object.
PuzzleModeCustomizer::PuzzleModeCustomizer(ICallbackTarget* target, PuzzleMode* puzzle)
    : m_pPuzzle(puzzle), m_pTarget(target) {}

PuzzleModeCustomizer::~PuzzleModeCustomizer() {}

bool PuzzleModeCustomizer::processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                                       Qel::TokenFileReader* reader) {
  QTRACE();
  return m_pPuzzle->processLine(context, tokens, reader);
}

void PuzzleModeCustomizer::onCallback(int id, intptr_t) {
  QTRACE();
  // Ids about the puzzle carry its address, which the target has to cast back to a PuzzleMode
  // pointer; the menu's ids carry 0.
  intptr_t puzzle = reinterpret_cast<intptr_t>(m_pPuzzle);
  switch (id) {
    case PuzzleMode::ID_SOLVED:
    case ID_SOLVE_LATER:
    case ID_HINT:
    case 505:
    case PuzzleMode::ID_COMPLETION_REQUEST:
      if (m_pTarget) m_pTarget->onCallback(id, puzzle);
      break;
    case ID_SKIP:
      // Runs before the target is told, so the target sees the state after the skip.
      onSkip();
      if (m_pTarget) m_pTarget->onCallback(id, puzzle);
      break;
    case ID_MENU:
      openInGameMenu();
      break;
    case ID_MENU_OPTIONS:
      if (m_pTarget) m_pTarget->onCallback(id, 0);
      break;
    case ID_MENU_SAVE_AND_EXIT:
      // The mode is ended first; the target hears of it afterwards.
      m_pPuzzle->endMode();
      if (m_pTarget) m_pTarget->onCallback(id, 0);
      break;
    default:
      break;
  }
}

void PuzzleModeCustomizer::openInGameMenu() {
  QTRACE();
  // The puzzle hears the menu's ids and passes them on here.
  GameApp::getInstance()->pushMode(new InGameMenu(m_pPuzzle, nullptr, InGameMenu::FLAG_NO_INSTRUCTIONS));
}

void PuzzleModeCustomizer::showTip() {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  // A tenth of the screen, later scaled by ten, covers all of it with a small image. The extra
  // pixel makes up for the division rounding down: a width of 1024 gives 103, scaled to 1030.
  Qel::SmartPtr<Image> image = app->createImage(app->getScreenWidth() / 10 + 1, app->getScreenHeight() / 10 + 1, false);
  Qel::SmartPtr<Sprite> overlay(new Sprite(image, 0, 0, 0));
  m_pPuzzle->addSprite(overlay);
  overlay->setScale(10.0f);
  overlay->setAlpha(0.5f);

  Qel::String key = m_pPuzzle->getModeName() + "_tip";
  const char* text = app->getString(key.getChars());
  // A text equal to its own key counts as missing, so no tip is shown for it.
  bool known = text && std::strcmp(text, key.getChars()) != 0;
  if (known && m_pTipManager) showTipOnce(key);
}

void PuzzleModeCustomizer::showTipOnce(const Qel::String& key) {
  QTRACE();
  m_pTipManager->showTipOnce(true, key.getChars(), nullptr);
}

bool PuzzleModeCustomizer::onKeyDown(int key, int) {
  QTRACE();
  if (key != KEY_ESCAPE) return false;
  // Escape takes the same way as the menu button.
  onCallback(ID_MENU, 0);
  return true;
}

void PuzzleModeCustomizer::requestCompletion() {
  QTRACE();
  m_pPuzzle->onCallback(PuzzleMode::ID_WIN_SEQUENCE, 0);
}

// Puts the count in by hand and not through printf, so stray percent signs in a translated text do
// no harm. Only the first "%d" is replaced: "Skip %d of %d" with 3 gives "Skip 3 of %d". A null
// format gives an empty text.
Qel::String PuzzleModeCustomizer::formatSkipText(const char* format, int count) {
  QTRACE();
  std::string out;
  bool used = false;
  for (const char* p = format ? format : ""; *p; ++p) {
    if (!used && p[0] == '%' && p[1] == 'd') {
      out += std::to_string(count);
      used = true;
      ++p;
    } else {
      out += *p;
    }
  }
  return Qel::String(out.c_str());
}

void PuzzleModeCustomizer::showSolveLaterButton(bool show) {
  QTRACE();
  if (!show) {
    hideButton(m_pSolveLaterButton);
    return;
  }
  if (m_pSolveLaterButton) return;
  m_pSolveLaterButton = new Button(GameApp::getInstance()->getString("PZSolveLater"), ID_SOLVE_LATER);
  m_pPuzzle->addControl(m_pSolveLaterButton);
  // This button and the hint button are placed by their own widths on either side of the skip
  // button: a width of 80 gives 530 here and 270 for the hint.
  m_pSolveLaterButton->setPosition(Point(450.0f + m_pSolveLaterButton->getWidth(), BUTTON_ROW));
  m_pSolveLaterButton->setLayer(BUTTON_LAYER);
}

void PuzzleModeCustomizer::showSkipButton(bool show) {
  QTRACE();
  if (!show) {
    hideButton(m_pSkipButton);
    return;
  }
  if (m_pSkipButton) return;
  int n = getSkipValue();
  // With no skips left the button still appears, reading 0 and disabled. The count is written only
  // when the button is built, so it has to be hidden and shown again to update.
  if (n < 0) n = 0;
  Qel::String text = formatSkipText(GameApp::getInstance()->getString("PZSkip"), n);
  m_pSkipButton = new Button(text.getChars(), ID_SKIP);
  m_pPuzzle->addControl(m_pSkipButton);
  m_pSkipButton->setPositionInts(400, BUTTON_ROW);
  if (n < 1) m_pSkipButton->setEnabled(false);
  m_pSkipButton->setLayer(BUTTON_LAYER);
}

void PuzzleModeCustomizer::showHintButton(bool show) {
  QTRACE();
  if (!show) {
    hideButton(m_pHintButton);
    return;
  }
  if (m_pHintButton) return;
  m_pHintButton = new Button(GameApp::getInstance()->getString("PZHint"), ID_HINT);
  m_pPuzzle->addControl(m_pHintButton);
  m_pHintButton->setPosition(Point(350.0f - m_pHintButton->getWidth(), BUTTON_ROW));
  m_pHintButton->setLayer(BUTTON_LAYER);
}

// Takes the member by reference, because clearing it is what lets the next show call build a new
// button.
void PuzzleModeCustomizer::hideButton(Qel::SmartPtr<Button>& button) {
  if (!button) return;
  m_pPuzzle->removeSprite(button);
  button = Qel::SmartPtr<Button>();
}

// Lasts only as long as the present button; a rebuilt one is set from getSkipValue again.
void PuzzleModeCustomizer::setSkipEnabled(bool enabled) {
  QTRACE();
  if (m_pSkipButton) m_pSkipButton->setEnabled(enabled);
}

void PuzzleModeCustomizer::setMessageText(const char* text) {
  QTRACE();
  if (!m_pMessageLabel) return;
  m_pMessageLabel->setTextAlign(36);
  m_pMessageLabel->setText(text);
  if (Qel::SmartPtr<Image> image = m_pMessageLabel->getImage()) image->alignInsPoint(36);
}

// A null manager turns the tips off.
void PuzzleModeCustomizer::setTipManager(TipManager* manager) { m_pTipManager = manager; }

ICallbackTarget* PuzzleModeCustomizer::getCallbackTarget() { return m_pTarget; }

PuzzleMode* PuzzleModeCustomizer::getPuzzleMode() { return m_pPuzzle; }

// Keeps the latest clicks only, and gives a penalty when the window is full and spans less than
// the interval. With a count of 3 and an interval of 1000, clicks at 0, 400 and 900 trigger it,
// while 0, 400 and 1000 do not.
bool PuzzleModeCustomizer::addClickTime() {
  QTRACE();
  m_lClickTimes.add(static_cast<int>(GameApp::getInstance()->getTicks()));
  int count = getPenaltyClickCount();
  if (m_lClickTimes.size() > count) m_lClickTimes.removeHead();
  if (m_lClickTimes.size() == count && m_lClickTimes.getTail() - m_lClickTimes.getHead() < getPenaltyInterval()) {
    doPenalty();
    return true;
  }
  return false;
}

void PuzzleModeCustomizer::clearClickTimes() {
  QTRACE();
  m_lClickTimes.clear();
}

void PuzzleModeCustomizer::doPenalty() {
  QTRACE();
  // Starts the count afresh; otherwise the next quick click would bring another penalty at once.
  clearClickTimes();
}
