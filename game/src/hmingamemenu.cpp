/*
 * Shows the in-game menu and the exit question with the game's own pictures and buttons in place
 * of the theme's table frame. Each mode builds its look in onBeginMode around the position that
 * addBackground returns, and leaves the handling of the buttons to its base class. Both switch the
 * shared "HMMenu" cursor context on when they become top and off when they lose the top or end.
 */
#include "hmingamemenu.h"

#include "anim/appearancecontrollers.h"
#include "core/gameapp.h"
#include "graphics/image.h"
#include "hmcursormanager.h"
#include "qel2/trace.h"
#include "ui/custombutton.h"

using Qel::SmartPtr;

namespace {

constexpr int kCentred = 36;

// The centred background picture of a game dialog; answers its position.
Point addBackground(GameMode* mode, const char* name) {
  GameApp* app = GameApp::getInstance();
  SmartPtr<Image> image = app->getImage(name);
  image->alignInsPoint(kCentred);
  SmartPtr<Sprite> back(new Sprite(image, app->getScreenWidth() / 2, app->getScreenHeight() / 2, 0));
  mode->addSprite(back);
  return back->getPosition();
}

// A button on layer 1 whose top-left corner is (x - width / 2, y - height / 2).
void addButton(GameMode* mode, const char* name, int id, int x, int y) {
  SmartPtr<CustomButton> button(new CustomButton(id, name));
  button->setPositionInts(x - button->getWidth() / 2, y - button->getHeight() / 2);
  button->setLayer(1);
  mode->addControl(button);
}

}  // namespace

// Does nothing before there is a manager. Once there is one, the name must be registered, because
// setContext raises an error for an unknown name.
void setGameCursorContext(const char* name, bool on) {
  HMCursorManager* cursors = getCursorManager();
  if (cursors) cursors->setContext(name, on);
}

// ---------------------------------------------------------------------------
// HMInGameMenu

HMInGameMenu::HMInGameMenu(ICallbackTarget* owner, const char* data, int value)
    : InGameMenu(owner, data, value), m_bDim((value & VALUE_DIM) != 0) {}

HMInGameMenu::~HMInGameMenu() {}

void HMInGameMenu::onBeginMode() {
  QTRACE();
  // Goes straight to GameMode and passes over InGameMenu's own step, as the buttons are made
  // below. The other overrides do call InGameMenu.
  GameMode::onBeginMode();
  if (m_bDim) {
    m_pVeil = new Sprite(createImage(10, 10, false), 0, 0, -1);
    // Stretches the 10 x 10 image to 1100 x 800 pixels. On layer -1 it lies behind the menu
    // picture on layer 0.
    m_pVeil->setScale(Point(110.0f, 80.0f));
    m_pVeil->setAlpha(0.0f);
    addSprite(m_pVeil);
    m_pVeil->addController(new SCLinearFade(0.0f, 0.75f, 0.5f, true));
  }
  getTable()->setShowFrame(false);
  const Point p = addBackground(this, "popup_menu");
  const int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
  // The y offsets are of the button's top edge from the centre.
  const struct {
    const char* name;
    int id;
    int dy;
  } buttons[] = {{"btn_continue", ID_CONTINUE, -43}, {"btn_options", ID_OPTIONS, 12}, {"btn_save_exit", ID_QUIT, 68}};
  for (const auto& b : buttons) {
    SmartPtr<CustomButton> button(new CustomButton(b.id, b.name));
    // The offset applies to the button's middle. With py 384 and a button 40 high, the options
    // button has its top at 384 - 20 + 12 = 376 and its middle at 396.
    button->setPositionInts(px - button->getWidth() / 2, py - button->getHeight() / 2 + b.dy);
    button->setLayer(1);
    addControl(button);
  }
}

void HMInGameMenu::onEndMode() {
  QTRACE();
  InGameMenu::onEndMode();
  setGameCursorContext("HMMenu", false);
}

void HMInGameMenu::onBecomeTop() {
  QTRACE();
  InGameMenu::onBecomeTop();
  setGameCursorContext("HMMenu", true);
}

void HMInGameMenu::onLosingTop(GameMode* newTop) {
  QTRACE();
  InGameMenu::onLosingTop(newTop);
  // The context is a single flag and not a count. When another mode that uses it comes on top,
  // this switch-off has to run before that mode's switch-on, or the menu cursor would be off under
  // the new mode.
  setGameCursorContext("HMMenu", false);
}

// ---------------------------------------------------------------------------
// HMExitConfirmMode

HMExitConfirmMode::HMExitConfirmMode() : ExitConfirmMode(1) {}

HMExitConfirmMode::~HMExitConfirmMode() {}

void HMExitConfirmMode::onBeginMode() {
  QTRACE();
  // Passes over ExitConfirmMode's own step in the same way, so the dimmer, picture and buttons
  // here make up the whole look.
  GameMode::onBeginMode();
  addScreenDimmer(0.5f);
  getTable()->setShowFrame(false);
  const Point p = addBackground(this, "popup_quit");
  const int px = static_cast<int>(p.x), py = static_cast<int>(p.y);
  // The buttons' middles lie 60 pixels either side of the picture's centre and 70 below it, at 452
  // and 572 for a centre of 512.
  addButton(this, "btn_yes", 0, px - 60, py + 70);
  addButton(this, "btn_no", 1, px + 60, py + 70);
}

void HMExitConfirmMode::onEndMode() {
  QTRACE();
  ExitConfirmMode::onEndMode();
  setGameCursorContext("HMMenu", false);
}

void HMExitConfirmMode::onBecomeTop() {
  QTRACE();
  ExitConfirmMode::onBecomeTop();
  setGameCursorContext("HMMenu", true);
}

void HMExitConfirmMode::onLosingTop(GameMode* newTop) {
  QTRACE();
  ExitConfirmMode::onLosingTop(newTop);
  setGameCursorContext("HMMenu", false);
}
