/*
 * Builds the title picture out of animated layers and runs the loop between title, profile dialogs
 * and case map. onBeginMode() makes the store, the glue, the sprites and the buttons once, and
 * must come before onBecomeTop(), which uses the glue and the label. onBecomeTop() does the work
 * of each return to the title: it greets the player, makes the profile current and acts on
 * whatever is pending. Play leads through onCallback() to a map that reports back with
 * ID_MAP_ENDED; that only sets m_bTellSolved, and the next onBecomeTop() opens the box.
 */
#include "mainmenu.h"

#include <cmath>

#include "anim/animsprite.h"
#include "anim/appearancecontrollers.h"
#include "anim/effectcontrollers.h"
#include "anim/spritecontroller.h"
#include "core/applog.h"
#include "core/gameapp.h"
#include "core/modetransition.h"
#include "dialoghooks.h"
#include "hmcursormanager.h"
#include "hmprofile.h"
#include "hmprofiledialogs.h"
#include "hmtipmode.h"
#include "platform/soundtrackmanager.h"
#include "qel2/random.h"
#include "qel2/trace.h"
#include "scenemanager.h"
#include "ui/custombutton.h"
#include "ui/label.h"

using Qel::SmartPtr;
using Qel::String;

namespace {

enum Motion { NONE, DRIFT, GHOST };

// One picture of the title. The seconds count only for DRIFT, where they are the time of one pass;
// GHOST has its times in onBeginMode().
struct PictureLayer {
  const char* image;
  int layer;
  Motion motion;
  float seconds;
  // The title or a figure: a message box keeps clear of it.
  bool shown = false;
};

// The list order does not matter for drawing: the second number is the sprite's layer, and the bee
// at 14 and the controls at 100 lie above them all.
const PictureLayer kLayers[] = {
    {"mm_layer_m_background", 1, NONE, 0.0f},        {"mm_layer_l_fog_02", 2, DRIFT, 200.0f},
    {"mm_layer_d_fog_01", 10, DRIFT, 140.0f},        {"mm_layer_j_ghost_03", 4, GHOST, 0.0f, true},
    {"mm_layer_h_ghost_02", 6, GHOST, 0.0f, true},   {"mm_layer_e_ghost_01", 9, GHOST, 0.0f, true},
    {"mm_layer_k_trees_04", 3, NONE, 0.0f},          {"mm_layer_i_trees_03", 5, NONE, 0.0f},
    {"mm_layer_g_trees_02", 7, NONE, 0.0f},          {"mm_layer_f_trees_01", 8, NONE, 0.0f},
    {"mm_layer_c_gradient_overlay", 11, NONE, 0.0f}, {"mm_layer_b_seer", 12, NONE, 0.0f, true},
    {"mm_layer_a_logo_02", 13, NONE, 0.0f, true}};

// Moves the sprite from (0, 0) left by `by` over the duration in whole
// pixels: the soft mists move a few pixels a second, too slowly for a step
// of one pixel to show, and a picture on whole pixels is copied rather than
// filtered, and drawn again only when it moved.
class WholePixelDrift : public SpriteController {
 public:
  WholePixelDrift(float by, float seconds) : m_fBy(by) { setClampedDuration(seconds); }
  void onStart(const SmartPtr<Sprite>& sprite) override { sprite->setPositionFloats(0.0f, 0.0f); }
  bool apply(const SmartPtr<Sprite>& sprite) override {
    // The position is worked out from the progress each time, not added up, so rounding errors do
    // not gather: with m_fBy -1000 and progress 0.2504 the sprite stands at -250.
    sprite->setPositionFloats(std::round(m_fBy * timer().getProgress()), 0.0f);
    return timer().isExpired();
  }

 private:
  float m_fBy;
};

// The vertical axis of the title, its buttons and the greeting.
constexpr float kAxis = 460.0f;

}  // namespace

// Only the first "%s" is replaced, and the pattern never reaches a printf-like function as a
// format: "Hi %s, 100%" with "Ann" gives "Hi Ann, 100%". For a "%" at the very end, p[1] is the
// closing zero, so it is copied like any other character.
String formatWelcome(const char* pattern, const char* name) {
  String out;
  bool used = false;
  for (const char* p = pattern; *p; ++p) {
    if (!used && p[0] == '%' && p[1] == 's') {
      out += name;
      used = true;
      ++p;
    } else {
      out += String::format("%c", *p);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// HMMainMenuProfileManager

HMMainMenuProfileManager::HMMainMenuProfileManager(ProfileManager* store) : MainMenuProfileManager(store) {}

HMMainMenuProfileManager::~HMMainMenuProfileManager() {}

CreateProfileDialog* HMMainMenuProfileManager::createCreateProfileDialog() {
  return new HMCreateProfileDialog(getProfileManager(), nullptr);
}

SelectProfileDialog* HMMainMenuProfileManager::createSelectProfileDialog() {
  return new HMSelectProfileDialog(getProfileManager(), 0);
}

// ---------------------------------------------------------------------------
// MainMenu

MainMenu::MainMenu() {}

// The store's pointer is kept in a local because the global one is cleared before the delete, so
// that nothing finds a dying store or a profile inside it through the globals. The glue goes
// first, as it was built on the store.
MainMenu::~MainMenu() {
  QTRACE();
  delete m_pProfileGlue;
  m_pProfileGlue = nullptr;
  HMProfileManager* store = getProfileStore();
  setCurrentProfile(nullptr);
  setProfileStore(nullptr);
  delete store;
  m_pWelcomeLabel = nullptr;
}

void MainMenu::onBeginMode() {
  QTRACE();
  GameMode::onBeginMode();
  // The profiles are loaded before the glue is made and before onBecomeTop() first asks it for the
  // current one.
  HMProfileManager* store = new HMProfileManager();
  setProfileStore(store);
  store->loadProfiles();
  m_pProfileGlue = new HMMainMenuProfileManager(store);

  // A plain dark blue ground below all layers: 103 by 77 pixels scaled tenfold cover 1030 by 770
  // without a picture of that size.
  SmartPtr<Image> blank = createImage(103, 77, false);
  SmartPtr<Sprite> backdrop = addSprite(new Sprite(blank, 0, 0, 0));
  backdrop->setScale(10.0f);
  blank->fill(Color(0, 0, 64, 255));

  Qel::Random* random = nullptr;
  for (const PictureLayer& entry : kLayers) {
    SmartPtr<Sprite> sprite = addSprite(new Sprite(entry.image, 0, 0, entry.layer));
    if (entry.shown) m_lKeepClear.add(sprite);
    if (entry.motion == DRIFT) {
      // One pass moves the picture left by half its width, then the loop starts again at 0. A
      // picture 2048 wide with 200 seconds goes 1024 pixels, about 5 a second. The jump back stays
      // unseen only if the picture's two halves look alike.
      const int x = -sprite->getWidth() / 2;
      SCLoop* loop = new SCLoop();
      loop->add(new WholePixelDrift(static_cast<float>(x), entry.seconds));
      sprite->addController(loop);
    } else if (entry.motion == GHOST) {
      if (!random) random = new Qel::Random();
      // The loop begins with a delay, so without this the ghost would stand fully visible until
      // its first fade.
      sprite->setAlpha(0.0f);
      SCLoop* loop = new SCLoop();
      // One round is a wait of 5 to 30 seconds, 3 to fade in, 2 in full sight and 3 to fade out:
      // 13 to 38 seconds, 8 of them visible. Each ghost gets its own drawn number, so that they
      // need not appear together.
      loop->add(new SCRandomDelay(5.0f, 30.0f, random->getInt(0, 100)));
      loop->add(new SCLinearFade(0.0f, 1.0f, 3.0f, true));
      loop->add(new SCDelay(2.0f));
      loop->add(new SCLinearFade(1.0f, 0.0f, 3.0f, true));
      sprite->addController(loop);
    }
  }
  delete random;

  SmartPtr<AnimSprite> bee = new AnimSprite(getApp()->getAnimation("mm_bee.anim"), -26, -38, 14);
  addSprite(bee);
  SCQueue* queue = new SCQueue();
  // The first delay stands in the queue, outside the loop, so it is waited for once; after that
  // the bee alternates between its animation and a pause of 1 to 9 seconds.
  queue->add(new SCRandomDelay(2.0f, 3.0f, 0));
  SCLoop* loop = new SCLoop();
  loop->add(new SCPlayAnimation(false, true));
  loop->add(new SCRandomDelay(1.0f, 9.0f, 0));
  queue->add(loop);
  bee->addController(queue);

  // Empty for now: onBecomeTop() sets the text once it knows the player, and centres it by its
  // real width.
  m_pWelcomeLabel = new Label(String(""), 0, 0, 100);
  addSprite(m_pWelcomeLabel);
  m_pWelcomeLabel->setFont("HM::WelcomePlayer");

  const struct {
    int id;
    const char* base;
  } buttons[] = {
      {ID_PROFILES, "mm_change_profile_"}, {ID_PLAY, "mm_play"}, {ID_OPTIONS, "mm_options"}, {ID_EXIT, "mm_exit"}};
  for (const auto& b : buttons) {
    SmartPtr<CustomButton> button = new CustomButton(b.id, b.base);
    button->setLayer(100);
    addControl(button);
  }
}

void MainMenu::onUpdate(float dt) {
  GameMode::onUpdate(dt);
  HMProfileManager* store = getProfileStore();
  // Emptying m_sGreeted below makes this return early in the following frames, and makes the next
  // onBecomeTop() greet whoever is current then. The current profile is dropped too, since it
  // pointed into the store's entry that is gone.
  if (m_sGreeted == "" || !store || store->hasProfile(m_sGreeted.getChars())) return;
  m_sGreeted = "";
  if (m_pWelcomeLabel) m_pWelcomeLabel->setText("");
  setCurrentProfile(nullptr);
}

void MainMenu::showButtons(bool show) {
  Qel::List<SmartPtr<Sprite>> controls = getControls();
  for (int i = 0; i < controls.size(); ++i) controls[i]->setVisible(show);
}

void MainMenu::onBecomeTop() {
  QTRACE();
  GameMode::onBecomeTop();
  showButtons(true);
  if (m_pWelcomeLabel) m_pWelcomeLabel->setVisible(true);
  if (getCursorManager()) getCursorManager()->setContext("HMMenu", true);
  // On 0 nothing more happens in this visit: no greeting, no change of profile, and m_bTellSolved
  // stays set for the next time the menu is on top. On 1 the greeting is written anew even if the
  // key is the one already greeted.
  const int answer = m_pProfileGlue->checkCurrentProfile();
  if (answer == 0) return;
  HMProfileManager* store = getProfileStore();
  const String current = m_pProfileGlue->getCurrentName();
  if (answer == 1 || m_sGreeted != current) {
    // The name from the glue is the key of the profile; the greeting shows the name stored in the
    // profile, or nothing in its place if the store has no such entry.
    ProfileData* stored = store->getProfile(current.getChars());
    const String text = formatWelcome(getString("MMWelcome"), stored ? stored->getName().getChars() : "");
    m_pWelcomeLabel->setText(text.getChars());
    // Measured after setText(), as the width depends on the text: 201 pixels give 460 - 100.5 =
    // 359.5, floored to 359.
    const float w = static_cast<float>(m_pWelcomeLabel->getWidth());
    // On a whole pixel: text between pixels is drawn filtered, softer.
    m_pWelcomeLabel->setPositionFloats(std::floor(kAxis - w / 2.0f), 715.0f);
  }
  m_sGreeted = current;
  setCurrentProfile(static_cast<HMProfile*>(store->getProfile(current.getChars())));
  if (getApp()->getSoundtrackManager()) getApp()->getSoundtrackManager()->setContext("MainMenu", 0);
  // Cleared before the box opens: closing the box brings the menu on top again and runs this
  // method once more, which would otherwise open it without end.
  if (m_bTellSolved) {
    m_bTellSolved = false;
    tellCaseSolved();
    return;
  }
  // Comes after setCurrentProfile(), because ID_PLAY does nothing without a profile. The entry is
  // emptied before the call, so the map is not opened by it again on the next return.
  if (m_pProfileGlue->isPlayPressed()) {
    getApp()->setConfig("ProfilePlayPressed", "");
    onCallback(ID_PLAY, 0);
  }
}

void MainMenu::onLosingTop(GameMode* newTop) {
  QTRACE();
  GameMode::onLosingTop(newTop);
  // A dialog over the title stands alone; a fade keeps the title whole, and
  // the case-solved box stands beside the buttons.
  if (!dynamic_cast<ModeTransition*>(newTop) && !dynamic_cast<HMTipMode*>(newTop)) showButtons(false);
  if (getCursorManager()) getCursorManager()->setContext("HMMenu", false);
}

void MainMenu::onEndMode() {
  QTRACE();
  GameMode::onEndMode();
  if (getCursorManager()) getCursorManager()->setContext("HMMenu", false);
}

void MainMenu::onExitApp() {
  QTRACE();
  GameMode::onExitApp();
  if (getProfileStore()) getProfileStore()->saveProfiles();
}

void MainMenu::onCallback(int id, intptr_t) {
  QTRACE();
  HMProfile* profile = getCurrentProfile();
  switch (id) {
    case ID_EXIT:
      getApp()->showExitConfirmation();
      break;
    case ID_PLAY: {
      if (!profile) return;
      profile->setCaseNumber(1);
      SmartPtr<Case> c = profile->getCases().get(1);
      const char* const states[] = {"not started", "started", "completed", "completed and cleared"};
      // The number may lie outside the known states, so it is checked before it picks a word from
      // the table.
      const int state = c->getState();
      logPrintf("P: Case 1 opened, %s\n", state >= Case::NOT_STARTED && state <= Case::COMPLETED_CLEARED
                                               ? states[state - Case::NOT_STARTED]
                                               : "in an unknown state");
      // A solved case is not played again: its end is told, not replayed.
      if (state == Case::COMPLETED) {
        tellCaseSolved();
        break;
      }
      // The start is written out before the map opens, so it is kept even if the program ends
      // while the map is up.
      if (c->getState() == Case::NOT_STARTED) {
        c->setState(Case::STARTED);
        getProfileStore()->saveProfiles();
        getApp()->saveConfig();
      }
      profile->setCurrentCase(c);
      SceneManager* map = new SceneManager();
      // The map's end comes back to this method as ID_MAP_ENDED, which is where the case is put
      // back into the profile.
      map->setCallback(this, ID_MAP_ENDED, 0);
      getApp()->pushTransition(map, new TrnFadeToBlack(2.0f));
      break;
    }
    case ID_OPTIONS:
      openOptionsDialog();
      break;
    case ID_PROFILES:
      m_pProfileGlue->openDialog();
      break;
    case ID_MAP_ENDED:
      if (!profile) break;
      profile->getCases().set(profile->getCaseNumber(), profile->getCurrentCase());
      // Only noted here, not told: the box needs the menu on top, and onBecomeTop() picks the flag
      // up. The comparison takes in COMPLETED and the cleared state after it.
      if (profile->getCurrentCase() && profile->getCurrentCase()->getState() >= Case::COMPLETED) m_bTellSolved = true;
      break;
    default:
      break;
  }
}

void MainMenu::tellCaseSolved() {
  GameApp* app = getApp();
  const char* key = "CaseSolved";
  SmartPtr<HMTipData> data(new HMTipData());
  // The screen's message: a dialog box below the title's buttons, over the
  // mist, on their middle where it is clear of them (they stay in sight: its
  // words name one of them), of the title and its figures, with a gap, and
  // inside the screen with a margin. Narrow enough to stand between Change
  // player and the hooded figure's lantern; over the greeting, which goes
  // while it stands.
  constexpr int kGap = 12;
  constexpr int kMargin = 24;
  data->anchor = Point(kAxis, 560.0f);
  data->wholeAtOnce = true;
  data->wider = 60;
  Qel::List<Rect> clear;
  const Qel::List<SmartPtr<Sprite>> controls = getControls();
  // (Each button is a screen-sized picture: its drawn part counts.)
  for (int i = 0; i < controls.size(); ++i) clear.add(controls[i]->getDrawnBounds());
  for (int i = 0; i < m_lKeepClear.size(); ++i) clear.add(m_lKeepClear[i]->getDrawnBounds());
  // The gap is added by growing each area: with kGap 12, (100, 200, 300, 260) becomes (88, 188,
  // 312, 272).
  for (int i = 0; i < clear.size(); ++i)
    data->targets.add(Rect(clear[i].left - kGap, clear[i].top - kGap, clear[i].right + kGap, clear[i].bottom + kGap));
  const int w = app->getScreenWidth(), h = app->getScreenHeight();
  // Four strips along the screen's edges join the areas to avoid, which gives the margin: at 1024
  // by 768 they leave 24 to 1000 across and 24 to 744 down.
  data->targets.add(Rect(0, 0, w, kMargin));
  data->targets.add(Rect(0, h - kMargin, w, h));
  data->targets.add(Rect(0, 0, kMargin, h));
  data->targets.add(Rect(w - kMargin, 0, w, h));
  // onBecomeTop() shows the greeting again when the box is gone; the buttons stay because
  // onLosingTop() makes an exception for HMTipMode.
  if (m_pWelcomeLabel) m_pWelcomeLabel->setVisible(false);
  app->pushMode(new HMTipMode(app->hasString(key) ? app->getString(key) : "This case is solved.", data.get()));
}

bool MainMenu::onKeyDown(int key, int) {
  QTRACE();
  if (key != KEY_ESCAPE) return false;
  onCallback(ID_EXIT, 0);
  return true;
}
