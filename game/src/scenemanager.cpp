/*
 * Runs the map of the current case: reads its stages and scenes from a script, shows each scene's
 * button as locked, enabled or done, and starts scenes as further game modes on top of itself.
 * Control comes back through onBecomeTop, which reads the profile's scene result code and then
 * refreshes the map, advances the stage, follows a request for another scene, or ends the mode.
 * Progress (stage index, scene flags, current scene, completed scenes) lives in the profile's
 * case, while the stage list holds buttons and display state. The script must be read before
 * buildMap, and changes of a place's look go through setSceneEnabled. Timers and sprite animations
 * report back through onCallback.
 */
#include "scenemanager.h"

#include <algorithm>
#include <string>

#include "hmtipmode.h"

#include "anim/appearancecontrollers.h"
#include "anim/particle.h"
#include "anim/spritecontroller.h"
#include "core/applog.h"
#include "core/gameapp.h"
#include "core/modetransition.h"
#include "core/timer.h"
#include "dialoghooks.h"
#include "hmapp.h"
#include "hmcursormanager.h"
#include "hmprofile.h"
#include "hmtipmanager.h"
#include "hmtipmode.h"
#include "mainmenu.h"
#include "platform/soundtrackmanager.h"
#include "qel2/error.h"
#include "qel2/trace.h"
#include "sceneplayseam.h"
#include "ui/button.h"
#include "ui/custombutton.h"
#include "ui/dialogmode.h"
#include "ui/textarea.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// buildMap starts this scene without a click for a profile that has not begun it, and startScene
// then enters it without the fade. Both compare it with the script's file name by plain equality,
// so the two spellings must match.
const char* const kFirstScene = "c01_01a.hos";

// The stand-in backdrop: a dark blue 103 x 77 picture scaled by 10.
SmartPtr<Sprite> filledBackdrop(MethodShortcuts* shortcuts, int layer) {
  SmartPtr<Image> image = shortcuts->createImage(103, 77, false);
  image->fill(Color(0, 0, 64, 255));
  SmartPtr<Sprite> sprite = new Sprite(image, 0, 0, layer);
  sprite->setScale(10.0f);
  return sprite;
}

}  // namespace

// The HUD comes from a hook, so scene play can supply one without this class knowing its type.
// With no hook set, the map runs without a HUD, and the destructor checks for that.
SceneManager::SceneManager() {
  QTRACE();
  addFlags(FLAG_ACTIVE);
  clearFlags(FLAG_SEE_THROUGH | FLAG_INPUT_THROUGH);
  ScenePlayHooks& hooks = getScenePlayHooks();
  if (hooks.createHUD) setHUD(hooks.createHUD());
}

SceneManager::~SceneManager() {
  QTRACE();
  ScenePlayHooks& hooks = getScenePlayHooks();
  // The HUD goes back to the hook that belongs with the one that made it, and the pointer is then
  // cleared so the base class is not left holding a deleted HUD.
  if (getHUD() && hooks.deleteHUD) hooks.deleteHUD(getHUD());
  setHUD(nullptr);
}

// Throws instead of returning null, so callers use the result unchecked. currentCase builds on
// this and gives the same promise for the case.
HMProfile* SceneManager::profile() {
  HMProfile* p = getCurrentProfile();
  if (!p) QTHROW(Qel::AssertFailException, "Assertion failed : g_pCurrentProfile");
  return p;
}

Case* SceneManager::currentCase() {
  Case* c = profile()->getCurrentCase().get();
  if (!c) QTHROW(Qel::AssertFailException, "Assertion failed : g_pCurrentProfile->getCurrentCase()");
  return c;
}

// The profile store is optional and skipped when absent, but the application's config is saved
// either way. Callers change the case first and save before starting a scene, so the saved state
// matches what is about to run.
void SceneManager::saveProgress() {
  QTRACE();
  if (getProfileStore()) getProfileStore()->saveProfiles();
  getApp()->saveConfig();
}

// ---------------------------------------------------------------------------
// The map script

void SceneManager::readMap(int caseNumber) {
  // The case number is padded to two digits: case 3 reads "c03_map.txt". Stages are appended to
  // m_lStages and not cleared first, so this is meant to run once per map; a second run would add
  // the stages again and shift nothing back to index 0.
  QTRACE();
  readScript(String::format("c%02d_map.txt", caseNumber).getChars(), nullptr);
}

namespace {
// Serves both as the keyword list given to the reader and as the filter in processLine. A new map
// keyword needs an entry here as well as a branch there, or its lines go to the base reader.
const char* const kMapKeywords[] = {"background", "btnmenu", "stageset", "stagepush", "scene", "notstarting", nullptr};
}  // namespace

List<String> SceneManager::getKeywords() { return wordList(kMapKeywords); }

// Handles one script line. Stage lines open a new stage, and the lines after them apply to the
// newest stage, the tail of m_lStages, so the order of lines in the script carries meaning.
// Returns true for a line handled here and otherwise passes on the base reader's answer.
bool SceneManager::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  // Index 0 holds the keyword, so the reads below that name no position start at token 1.
  m_iSRToken = 1;
  // While the context has a template, the line belongs to the base reader even if its first word
  // is a map keyword.
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  const String keyword = ScriptReader::getString(tokens, 0, true);
  if (!isListed(kMapKeywords, keyword)) return ScriptReader::processLine(context, tokens, reader);

  if (keyword == "background") {
    requireTokens(tokens, 2);
    const String name = ScriptReader::getString(tokens, -1, true);
    // Inside a stage the picture and its layer are only stored; buildMap puts them on screen when
    // that stage, or a later one without its own background, is current. Before the first stage
    // there is nothing to store them in, so the picture changes at once.
    if (!m_lStages.isEmpty()) {
      SmartPtr<HMStage> stage = m_lStages.getTail();
      stage->background = name;
      stage->backgroundLayer = nextLayer();
    } else {
      replaceBackground(name.getChars(), nextLayer());
    }
    return true;
  }
  if (keyword == "btnmenu") {
    requireTokens(tokens, 2);
    const String name = ScriptReader::getString(tokens, -1, true);
    if (!m_lStages.isEmpty()) {
      m_lStages.getTail()->menuButton = name;
    } else {
      // One menu button is on the map at a time, so the previous one is taken off before the new
      // one takes over m_pMenuButton.
      if (m_pMenuButton) removeSprite(m_pMenuButton);
      SmartPtr<CustomButton> button =
          new CustomButton(ID_MENU, name.getChars(), name.getChars(), name.getChars(), name.getChars());
      button->setPositionInts(0, 0);
      button->setLayer(LAYER_MENU_BUTTON);
      addControl(button);
      m_pMenuButton = button;
    }
    return true;
  }
  if (keyword == "stageset" || keyword == "stagepush") {
    // Checked before adding, so exactly MAX_STAGES stages are accepted and the next one throws.
    // The scene limit below works the same way.
    if (m_lStages.size() >= MAX_STAGES) QTHROWF(Qel::FatalErrorException, "Map:: More than %d stages", MAX_STAGES);
    SmartPtr<HMStage> stage = new HMStage();
    if (keyword == "stagepush") {
      // Push stages are compared with 1 and 0 elsewhere. Their scenes are started by buildMap one
      // after another, without the player choosing them on the map.
      stage->push = 1;
    } else if (tokens.size() >= 2) {
      const String option = ScriptReader::getString(tokens, -1, true);
      if (option == "hidden") stage->hidden = true;
      if (option == "hiddenalone") stage->hiddenAlone = true;
    }
    m_lStages.add(stage);
    return true;
  }
  if (keyword == "scene") {
    requireTokens(tokens, 3);
    requireScope(!m_lStages.isEmpty(), tokens, "after a 'StageSet' or 'StagePush'");
    SmartPtr<HMStage> stage = m_lStages.getTail();
    if (stage->lScenes.size() >= MAX_SCENES)
      QTHROWF(Qel::FatalErrorException, "Map:: More than %d scenes in stage %d", MAX_SCENES, m_lStages.size());
    SmartPtr<HMScene> scene = new HMScene();
    // Added before the rest of the line is read, so that lScenes.size() already counts this scene
    // when its button id is worked out below.
    stage->lScenes.add(scene);
    const String kind = ScriptReader::getString(tokens, -1, true);
    if (kind == "ho")
      scene->kind = HMScene::KIND_HO;
    else if (kind == "cinematic")
      scene->kind = HMScene::KIND_CINEMATIC;
    else if (kind == "rtcutscene")
      scene->kind = HMScene::KIND_RTCUTSCENE;
    else if (kind == "dummy")
      scene->kind = HMScene::KIND_DUMMY;
    else
      QTHROWF(Qel::FatalErrorException, "Map:: Unknown Scene Kind: %s", kind.getChars());
    scene->file = ScriptReader::getString(tokens, -1, true);
    // A location, cutscene or movie that is not there is named here, not
    // when the player clicks it.
    if (scene->kind != HMScene::KIND_DUMMY && !getApp()->hasResource(scene->file.getChars()))
      QTHROWF(Qel::FatalErrorException, "Map:: no %s '%s'",
              scene->kind == HMScene::KIND_HO ? "scene script" : "cutscene file", scene->file.getChars());
    // Stage and scene are counted from 1 here because both were already added. The third scene of
    // the second stage gets 8000 + 200 + 3 = 8203, and onCallback turns that back into stage index
    // 1 and scene index 2. The two formulas must change together, and the scene number must stay
    // below 100 or it would spill into the stage digits.
    const int id = 8000 + 100 * m_lStages.size() + stage->lScenes.size();

    // A dummy names its pictures by its file field, since no resource of that name is looked up
    // for it: "door" uses "door" and "door_pressed". It needs no position or label tokens.
    if (scene->kind == HMScene::KIND_DUMMY) {
      const String pressed = scene->file + "_pressed";
      scene->button =
          new CustomButton(id, scene->file.getChars(), pressed.getChars(), pressed.getChars(), scene->file.getChars());
      scene->layer = nextLayer();
      scene->button->setLayer(scene->layer);
    } else if (tokens.size() == 3) {
      // With just kind and file the scene has no button. setSceneEnabled returns at once for it,
      // and it can be entered only by code that starts it directly, such as a saved current scene
      // or a push stage.
      scene->layer = m_iLayerCounter - 1;
    } else {
      requireTokens(tokens, 6);
      const int x = getInt(tokens);
      const int y = getInt(tokens);
      const String label = ScriptReader::getString(tokens);
      scene->name = label;
      // More than six tokens means a picture name follows the label. The button then uses that
      // name plus "_p" and "_h" variants: "attic" also needs "attic_p" and "attic_h". With exactly
      // six tokens a plain text button is placed at x, y instead.
      if (tokens.size() > 6) {
        scene->image = ScriptReader::getString(tokens, -1, true);
        const String image = scene->image;
        scene->button = new CustomButton(id, image.getChars(), (image + "_p").getChars(), (image + "_h").getChars(),
                                         image.getChars());
        scene->button->setLayer(nextLayer());
        scene->label = new TextArea("HM::MapLabel", label.getChars(), 122, 30);
        scene->label->setLayer(nextLayer());
        SmartPtr<Image> picture = getApp()->getImage(image.getChars());
        const Point centre = picture->getDataRect().getCenter();
        // The name stands 80 units below the centre of the picture's data rectangle, not at the
        // script's x and y. A centre of (300, 200) puts the label at (300, 280).
        scene->label->setPositionFloats(centre.x, centre.y + 80.0f);
        if (scene->label->getImage()) scene->label->getImage()->alignInsPoint(0x24);
        scene->layer = m_iLayerCounter - 1;
      } else {
        scene->button = new Button(label.getChars(), id, x, y, nextLayer(), -1);
        scene->layer = m_iLayerCounter - 1;
      }
    }
    // Nobody clicks a push stage's scenes open, so their buttons and names start out invisible.
    if (stage->push == 1) {
      if (scene->button) scene->button->setVisible(false);
      if (scene->label) scene->label->setVisible(false);
    }
    return true;
  }
  if (keyword == "notstarting") {
    requireScope(!m_lStages.isEmpty() && !m_lStages.getTail()->lScenes.isEmpty(), tokens, "after a 'Scene'");
    // buildMap copies this value into the case's scene flags when the stage is first built. A
    // scene marked here therefore begins locked until its flag is set.
    m_lStages.getTail()->lScenes.getTail()->starting = false;
    return true;
  }
  return ScriptReader::processLine(context, tokens, reader);
}

void SceneManager::replaceBackground(const char* name, int layer) {
  QTRACE();
  if (m_pBackground) removeSprite(m_pBackground);
  m_pBackground = addSprite(new Sprite(name, 0, 0, layer));
}

// Backgrounds carry forward: the last stage up to and including the current one that names a
// picture wins. With pictures on stages 0 and 2, stage 1 still shows stage 0's. If none is named,
// the default is built from the case number, so case 3 gives "case03_map" on layer 0.
void SceneManager::getBackground(String& name, int& layer) {
  QTRACE();
  name = String::format("case%02d_map", profile()->getCaseNumber());
  layer = 0;
  const int current = currentCase()->getStage();
  for (int i = 0; i <= current && i < m_lStages.size(); ++i) {
    SmartPtr<HMStage> stage = m_lStages.get(i);
    if (stage->background != "") {
      name = stage->background;
      layer = stage->backgroundLayer;
    }
  }
}

// ---------------------------------------------------------------------------
// Showing the map

SmartPtr<HMStage> SceneManager::getCurrentStage() {
  // Returns an empty pointer when the saved index lies outside the list. Callers check for it,
  // since the index comes from the profile and not from the script.
  const int index = currentCase()->getStage();
  if (index < 0 || index >= m_lStages.size()) return SmartPtr<HMStage>();
  return m_lStages.get(index);
}

bool SceneManager::isSceneCompleted(const String& file) {
  Qel::Hash<String, SmartPtr<HMSceneData>>& table = currentCase()->getSceneTable();
  // A scene with no entry, or an entry without data, counts as not completed.
  return table.hasKey(file) && table.get(file) && table.get(file)->isCompleted();
}

bool SceneManager::sceneFlag(const String& file) {
  Qel::Hash<String, bool>& flags = currentCase()->getSceneFlags();
  return flags.hasKey(file) && flags.get(file);
}

void SceneManager::coverForCaseEnd() {
  QTRACE();
  // Several paths ask for the cover (beginning an ended case, the last fade, the end of the last
  // stage), so a second call does nothing.
  if (m_pCaseEndCover) return;
  GameApp* app = getApp();
  SmartPtr<Image> black = createImage(10, 10, false);
  black->fill(Color(0, 0, 0, 255));
  m_pCaseEndCover = new Sprite(black, 0, 0, LAYER_CASE_END_COVER);
  // Whole-number division drops the remainder, and the added 1 makes up for it: a width of 1024
  // gives a scale of 103, so the 10-pixel picture spans 1030 and leaves no strip uncovered.
  m_pCaseEndCover->setScaleXY(static_cast<float>(app->getScreenWidth() / 10 + 1),
                              static_cast<float>(app->getScreenHeight() / 10 + 1));
  addSprite(m_pCaseEndCover);
}

void SceneManager::sayTheCaseIsSolved() {
  QTRACE();
  if (m_pCaseEndWords) return;
  GameApp* app = getApp();
  const char* key = "CaseEnded";
  m_pCaseEndWords = new TextArea("HM::WelcomePlayer", app->hasString(key) ? app->getString(key) : "The case is solved.",
                                 app->getScreenWidth() - 80, 120);
  m_pCaseEndWords->setLayer(LAYER_CASE_END_COVER + 1);
  // The font draws from the left: a line that fits stands in the middle.
  const int width = m_pCaseEndWords->getFont()->getTextWidth(m_pCaseEndWords->getText().getChars());
  // The text area is the screen width less 80, so 40 is its smallest left margin. On a 1024-wide
  // screen a 600-wide line starts at (1024 - 600) / 2 = 212, while a 1000-wide one would start at
  // 12 and is held at 40.
  const int left = std::max(40, (app->getScreenWidth() - width) / 2);
  m_pCaseEndWords->setPositionInts(left, app->getScreenHeight() / 2 - 60);
  addSprite(m_pCaseEndWords);
}

// Sets the map up in a fixed order: first a backdrop, then the script, then a valid stage index,
// then buildMap. The script's own background and menu lines can replace the early sprites, and
// buildMap depends on the stages being loaded.
void SceneManager::onBeginMode() {
  QTRACE();
  GameMode::onBeginMode();
  HMProfile* p = profile();
  // An ended case replays its ending; its map, with nothing left to show,
  // is never seen.
  if (currentCase()->getState() >= Case::COMPLETED) coverForCaseEnd();
  if (getApp()->imageExists("case01_map")) {
    m_pBackground = addSprite(new Sprite("case01_map", 0, 0, 0));
    addSprite(new Sprite("case01_map_label", 0, 0, 1));
  } else {
    m_pBackground = addSprite(filledBackdrop(this, 0));
  }
  readMap(p->getCaseNumber());
  const int saved = currentCase()->getStage();
  if (m_lStages.isEmpty()) QTHROWF(Qel::FatalErrorException, "SceneManager:: Stage %d not in the map", saved);
  if (saved < 0 || saved >= m_lStages.size()) {
    // A profile's stage outside the map: the nearest stage, the rest of the
    // progress kept.
    const int clamped = saved < 0 ? 0 : m_lStages.size() - 1;
    logPrintf("SceneManager:: Stage %d not in the map; stage %d taken\n", saved, clamped);
    currentCase()->setStage(clamped);
  }

  SmartPtr<CustomButton> menu = new CustomButton(ID_MENU, "back_button_");
  menu->setPositionInts(10, 758 - menu->getHeight());
  menu->setLayer(LAYER_MENU_BUTTON);
  addControl(menu);
  m_pMenuButton = menu;

  m_bBegun = true;
  // A result or request left over from earlier play must not steer this map, so both are cleared
  // before buildMap can start a scene.
  p->setSceneResultCode(SRC_NONE);
  p->getSceneRequest().clear();
  buildMap();
  SmartPtr<HMStage> stage = getCurrentStage();
  // A save can hold a stage whose scenes are all completed. With no scene to resume, nothing would
  // come back to move the case on, so that is done here.
  if (stage && stage->push == 0 && currentCase()->getCurrentScene() == "" && isStageComplete()) advanceStage();
}

// Rebuilds the picture of the map for the case's current stage: background, menu button, the
// places of other stages, then its own. It may also start scenes: the one the save was in, the
// very first one, or all those of a push stage. Callers must therefore have saved and set the
// case's state beforehand.
void SceneManager::buildMap() {
  QTRACE();
  if (m_lStages.isEmpty()) return;
  Case* c = currentCase();
  const int current = c->getStage();
  SmartPtr<HMStage> stage = getCurrentStage();
  if (!stage) return;

  String name;
  int layer = 0;
  getBackground(name, layer);
  if (m_pBackground) removeSprite(m_pBackground);
  if (getApp()->imageExists(name.getChars()))
    m_pBackground = addSprite(new Sprite(name.getChars(), 0, 0, layer));
  else
    m_pBackground = addSprite(filledBackdrop(this, layer));

  if (stage->menuButton != "") {
    if (m_pMenuButton) removeSprite(m_pMenuButton);
    const char* n = stage->menuButton.getChars();
    SmartPtr<CustomButton> button = new CustomButton(ID_MENU, n, n, n, n);
    button->setLayer(LAYER_MENU_BUTTON);
    // Replaces the button for this stage and keeps the returned control in m_pMenuButton, so the
    // next change can take it off.
    m_pMenuButton = addControl(button);
  }

  for (int i = 0; i < m_lStages.size(); ++i) {
    if (i == current) continue;
    SmartPtr<HMStage> other = m_lStages.get(i);
    for (int s = 0; s < other->lScenes.size(); ++s) {
      SmartPtr<HMScene> scene = other->lScenes.get(s);
      if (scene->kind == HMScene::KIND_HO || scene->kind == HMScene::KIND_DUMMY)
        setSceneEnabled(other, scene, false, i < current);
    }
  }

  // A copy: a dummy or a finished push stage may rebuild the map meanwhile.
  const List<SmartPtr<HMScene>> scenes = stage->lScenes;
  if (stage->push == 0) {
    Qel::Hash<String, bool>& flags = c->getSceneFlags();
    // advanceStage empties the flags, so an empty table means this stage is being built for the
    // first time and takes its flags from the script. The answer is taken once, before the loop:
    // the first set() fills the table, and asking again would leave the second scene without its
    // starting value.
    const bool beginning = flags.isEmpty();
    for (int s = 0; s < scenes.size(); ++s) {
      SmartPtr<HMScene> scene = scenes.get(s);
      if (scene->kind == HMScene::KIND_HO || scene->kind == HMScene::KIND_DUMMY) {
        if (beginning) flags.set(scene->file, scene->starting);
        if (isSceneCompleted(scene->file))
          setSceneEnabled(stage, scene, false, true);
        else
          setSceneEnabled(stage, scene, sceneFlag(scene->file), false);
      }
      // The case was saved inside this scene, so it is entered again at once.
      if (scene->file == c->getCurrentScene()) {
        startScene(scene);
      } else if (!profile()->isFirstSceneStarted() && scene->file == kFirstScene) {
        getParticles().clear();
        // A finished flash reports ID_FLASH_DONE, which removes it from m_lFlashSprites. Walking a
        // copy keeps that from disturbing the loop.
        const List<SmartPtr<Sprite>> flashes = m_lFlashSprites;
        for (int f = 0; f < flashes.size(); ++f) flashes.get(f)->finishControllers();
        startScene(scene);
      }
    }
  } else {
    for (int s = 0; s < scenes.size(); ++s) {
      SmartPtr<HMScene> scene = scenes.get(s);
      if (scene->kind == HMScene::KIND_HO || scene->kind == HMScene::KIND_DUMMY) {
        if (isSceneCompleted(scene->file))
          setSceneEnabled(stage, scene, false, true);
        else
          setSceneEnabled(stage, scene, true, false);
      }
      // In a push stage each scene is started here in script order, including cutscenes, which
      // have no place to enable on the map.
      startScene(scene);
    }
  }
}

List<SmartPtr<Particle>> SceneManager::emitParticles(const char* file, const Point& at) {
  QTRACE();
  // The effect is decoration: a game without the emitter file shows none.
  if (!getApp()->hasResource(file)) return List<SmartPtr<Particle>>();
  ParticleEmitter emitter(this);
  emitter.loadEmitter(file);
  emitter.setLayer(LAYER_PARTICLES);
  emitter.setPosition(at);
  emitter.emit(40);
  // The emitter is local and ends with this call, so the particles are detached and handed to the
  // mode. They are also returned, so that setSceneEnabled can cut them short later.
  List<SmartPtr<Particle>> sparks = emitter.detachParticles();
  addParticles(sparks);
  return sparks;
}

// Makes a loose copy of the button's picture to animate over the map. Returns an empty pointer
// when the button has no picture, and both callers handle that. The scene must have a button.
SmartPtr<Sprite> SceneManager::makeFlash(SmartPtr<HMScene> scene, int layer) {
  SmartPtr<Image> shown = scene->button->getImage();
  if (!shown) return SmartPtr<Sprite>();
  // The insertion point is changed next, so a clone is used and the button's own picture keeps its
  // alignment.
  SmartPtr<Image> copy = shown->clone(true);
  copy->alignInsPoint(0x64);
  const Point centre = shown->getDataRect().getCenter();
  SmartPtr<Sprite> flash = new Sprite(copy, centre, layer);
  addSprite(flash);
  return flash;
}

// The one place that moves a scene between locked, enabled and done. It takes button, name and
// done mark off the map, records the new state and layers, and puts back what that state shows.
// The old state decides the animation: locked to enabled plays the appearing, enabled to done
// plays the sparks and fading flash, and a repeated call with the same state plays neither. That
// lets isStageComplete call it again and again.
void SceneManager::setSceneEnabled(SmartPtr<HMStage> stage, SmartPtr<HMScene> scene, bool enabled, bool done) {
  QTRACE();
  if (!scene->button) return;
  // A place shown done stays as it is: its mark, and its name while shown
  // once.
  if (!enabled && done && scene->state == HMScene::STATE_DONE && scene->donePicture && hasSprite(scene->donePicture))
    return;
  SmartPtr<Sprite> button = scene->button;
  SmartPtr<Sprite> label = scene->label;
  // The old state and the button's centre are taken before anything is changed, because the
  // animations below depend on them and the button is about to leave the map.
  const int oldState = scene->state;
  Point centre;
  if (hasControl(button)) {
    centre = button->getDrawnBounds().getCenter();
    removeControl(button);
  }
  if (label && hasSprite(label)) removeSprite(label);
  if (label) {
    // The name may be partway through the fade started below for a done place. Without this reset
    // it could come back half transparent or go on fading.
    label->clearControllers();
    label->setAlpha(1.0f);
  }
  removeDoneMark(scene);

  if (enabled) {
    scene->state = HMScene::STATE_ENABLED;
    // Open places are lifted to fixed layers; locked and done ones go back to the layer their
    // script line gave them.
    button->setLayer(LAYER_ENABLED_BUTTON);
    if (label) label->setLayer(LAYER_ENABLED_LABEL);
  } else {
    scene->state = done ? HMScene::STATE_DONE : HMScene::STATE_LOCKED;
    button->setLayer(scene->layer);
    if (label) label->setLayer(scene->layer + 1);
  }
  // The state is already recorded at this point, so a place kept off the map still counts
  // correctly in later calls.
  if (stage->hiddenAlone && !enabled) return;
  SmartPtr<HMStage> current = getCurrentStage();
  // Locked places of a hidden stage stay off the map while the current stage is not hidden. Done
  // ones are still shown.
  if (stage->hidden && current && !current->hidden && !enabled && !done) return;

  addControl(button);
  if (label) addSprite(label);

  if (enabled) {
    scene->button->setEnabled(true);
    if (label) label->setVisible(true);
    if (oldState == HMScene::STATE_LOCKED) {
      scene->appearSparks = emitParticles("map_location_appear.emitter", button->getDrawnBounds().getCenter());
      // The button is switched off and hidden until the flash has ended and ID_APPEARED shows it.
      // This must come before flashAppearing, which reports ID_APPEARED at once when there is no
      // picture to flash; hiding afterwards would leave the place invisible.
      scene->button->setEnabled(false);
      button->setVisible(false);
      if (label) label->setVisible(false);
      flashAppearing(scene);
    }
  } else {
    scene->button->setEnabled(false);
    // The button stays attached but unseen, and the dimmed copy from showDoneMark stands in its
    // place.
    button->setVisible(false);
    if (label) label->setVisible(false);
    if (done) showDoneMark(scene);
    // Done before the player saw it open on the map: its name shows with its
    // tick, once.
    if (done && label && !scene->seen &&
        (oldState == HMScene::STATE_LOCKED || oldState == HMScene::STATE_ENABLED)) {
      // Set so that the name is shown this way a single time; onUpdate sets it too for places the
      // player has already seen open.
      scene->seen = true;
      label->setVisible(true);
      SCQueue* queue = new SCQueue();
      queue->add(new SCDelay(DONE_NAME_SECONDS));
      queue->add(new SCLinearFade(1.0f, 0.0f, 0.5f, true));
      label->addController(queue);
    }
    if (oldState == HMScene::STATE_ENABLED) {
      // Sparks of its appearing still about (the map waited under the
      // place) end: a done place has none.
      for (int i = 0; i < scene->appearSparks.size(); ++i) scene->appearSparks[i]->setLifetime(0.0f);
      scene->appearSparks.clear();
      emitParticles("map_location_done.emitter", centre);
      SmartPtr<Sprite> flash = makeFlash(scene, LAYER_DONE_FLASH);
      if (flash) {
        SCSet* together = new SCSet();
        together->add(new SCLinearFade(1.0f, 0.0f, 0.5f, true));
        together->add(new SCSinusoidScale(-0.5f, 1.0f, 1.0f / (0.5f * 4.0f), 1.5708f, 0.5f));
        SCQueue* queue = new SCQueue();
        queue->add(together);
        // The callback comes before the removal, so the flash leaves m_lFlashSprites while its
        // sprite still exists. The pointer is passed as a number and is only compared, not
        // followed, by the receiver.
        queue->add(new SCCallback(this, ID_FLASH_DONE, reinterpret_cast<intptr_t>(flash.get())));
        queue->add(new SCRemove());
        flash->addController(queue);
        m_lFlashSprites.add(flash);
      }
    }
  }
}

// Collects the rectangles that tips should not cover, one for each open or done place. Picture and
// name are merged, so the gap between them counts as taken too. Places that are locked, or not on
// the map, add nothing.
List<Rect> SceneManager::getTipKeepClear() {
  List<Rect> out;
  for (int s = 0; s < m_lStages.size(); ++s) {
    SmartPtr<HMStage> stage = m_lStages.get(s);
    for (int i = 0; i < stage->lScenes.size(); ++i) {
      SmartPtr<HMScene> scene = stage->lScenes.get(i);
      if (scene->state == HMScene::STATE_ENABLED && scene->button && hasControl(scene->button)) {
        Rect place = scene->button->getDrawnBounds();
        if (scene->label && hasSprite(scene->label)) place = place.unite(scene->label->getDrawnBounds());
        out.add(place);
      }
      // A done place: its dimmed picture, its tick and where its name shows.
      if (scene->donePicture && hasSprite(scene->donePicture)) {
        Rect place = scene->donePicture->getDrawnBounds();
        if (scene->doneTick && hasSprite(scene->doneTick)) place = place.unite(scene->doneTick->getDrawnBounds());
        if (scene->label) place = place.unite(scene->label->getDrawnBounds());
        out.add(place);
      }
    }
  }
  return out;
}

// Plays the appearing and ends in ID_APPEARED, which shows the button. setSceneEnabled uses it for
// a place just unlocked, and showThenEnter for one already open that should draw the eye again.
void SceneManager::flashAppearing(SmartPtr<HMScene> scene) {
  SmartPtr<Sprite> flash = makeFlash(scene, LAYER_APPEAR_FLASH);
  if (!flash) {
    // With no picture there is no animation to wait for, so the final step is reported directly.
    // Otherwise the place would stay hidden and a pending visit would not begin.
    onCallback(ID_APPEARED, reinterpret_cast<intptr_t>(scene.get()));
    return;
  }
  SCSet* together = new SCSet();
  together->add(new SCLinearFade(0.0f, 1.0f, 0.5f, true));
  together->add(new SCSinusoidScale(-0.5f, 1.0f, 1.0f / (0.5f * 4.0f), 0.0f, 0.5f));
  SCQueue* queue = new SCQueue();
  queue->add(together);
  queue->add(new SCCallback(this, ID_FLASH_DONE, reinterpret_cast<intptr_t>(flash.get())));
  // The scene travels as a raw pointer and is followed when the flash ends, so it must still be
  // alive then; the stage lists hold it for as long as the map runs.
  queue->add(new SCCallback(this, ID_APPEARED, reinterpret_cast<intptr_t>(scene.get())));
  queue->add(new SCRemove());
  flash->addController(queue);
  m_lFlashSprites.add(flash);
}

void SceneManager::showDoneMark(SmartPtr<HMScene> scene) {
  QTRACE();
  // The mark is built on first use and kept in the scene. removeDoneMark takes it off the map
  // without discarding it, so later calls just add the same sprites again.
  if (!scene->donePicture) {
    SmartPtr<Image> shown = scene->button->getImage();
    if (!shown) return;
    scene->donePicture = new Sprite(shown->clone(true), scene->button->getPosition(), scene->layer);
    scene->donePicture->setAlpha(DONE_PICTURE_ALPHA);
    if (getApp()->imageExists(DONE_TICK_IMAGE)) {
      const Rect place = scene->donePicture->getDrawnBounds();
      // The tick sits four fifths across and down the picture. A place from (100, 200) to (150,
      // 260) has it at 100 + 40 = 140 and 200 + 48 = 248.
      const Point at(place.left + place.getWidth() * 0.8f, place.top + (place.bottom - place.top) * 0.8f);
      SmartPtr<Image> tick = getApp()->getImage(DONE_TICK_IMAGE)->clone(false);
      tick->alignInsPoint(0x24);
      scene->doneTick = new Sprite(tick, at, scene->layer + 1);
    }
  }
  addSprite(scene->donePicture);
  if (scene->doneTick) addSprite(scene->doneTick);
}

void SceneManager::removeDoneMark(SmartPtr<HMScene> scene) {
  if (scene->donePicture && hasSprite(scene->donePicture)) removeSprite(scene->donePicture);
  if (scene->doneTick && hasSprite(scene->doneTick)) removeSprite(scene->doneTick);
}

// Brings finished places up to date without touching the others, unlike isStageComplete, which
// also refreshes open and locked ones. Places already done are skipped, so their animation is not
// started again.
void SceneManager::markFinishedPlaces() {
  SmartPtr<HMStage> stage = getCurrentStage();
  if (!stage || stage->push != 0) return;
  const List<SmartPtr<HMScene>> scenes = stage->lScenes;
  for (int s = 0; s < scenes.size(); ++s) {
    SmartPtr<HMScene> scene = scenes.get(s);
    if (scene->kind == HMScene::KIND_HO && scene->state != HMScene::STATE_DONE && isSceneCompleted(scene->file))
      setSceneEnabled(stage, scene, false, true);
  }
}

// Not a plain question: while checking, it also updates every hidden-object place of the stage to
// match the profile. Some callers in onBecomeTop want only that and ignore the answer. Other kinds
// of scene do not count, so a stage without such places is complete, as is a missing stage.
bool SceneManager::isStageComplete() {
  QTRACE();
  SmartPtr<HMStage> stage = getCurrentStage();
  if (!stage) return true;
  bool complete = true;
  const List<SmartPtr<HMScene>> scenes = stage->lScenes;
  for (int s = 0; s < scenes.size(); ++s) {
    SmartPtr<HMScene> scene = scenes.get(s);
    if (scene->kind != HMScene::KIND_HO) continue;
    if (isSceneCompleted(scene->file)) {
      if (stage->push == 0) setSceneEnabled(stage, scene, false, true);
    } else {
      // The loop goes on after the first unfinished place, because the remaining ones still have
      // to be refreshed.
      setSceneEnabled(stage, scene, sceneFlag(scene->file), false);
      complete = false;
    }
  }
  return complete;
}

// Moves the case on by one stage, or ends it after the last. With five stages, index 3 goes to 4,
// but from 4 the next would be 5, which is not below the size, so the case is completed.
void SceneManager::advanceStage() {
  QTRACE();
  Case* c = currentCase();
  if (c->getStage() + 1 < m_lStages.size()) {
    c->setStage(c->getStage() + 1);
    c->setCurrentScene("");
    // Emptying the flags tells buildMap to take the new stage's starting values. Without it the
    // new scenes would have no flags and stay locked.
    c->getSceneFlags().clear();
    saveProgress();
    buildMap();
    return;
  }
  c->setState(Case::COMPLETED);
  saveProgress();
  coverForCaseEnd();
  sayTheCaseIsSolved();
  logPrintf("P: Case %d completed\n", profile()->getCaseNumber());
  // The mode stays up while the closing words are read; the timer then reports ID_CASE_END, which
  // fades out. It is made once and restarted on any later call.
  if (!m_pCaseEndTimer) {
    m_pCaseEndTimer = new Timer(CASE_END_DELAY, 0);
    m_pCaseEndTimer->setCallback(this, ID_CASE_END, 0);
    addUpdateTarget(m_pCaseEndTimer.get());
  }
  m_pCaseEndTimer->restart();
}

// Starts a scene according to its kind. Anything that needs a hook which is not set logs a line
// and returns without changing the result code or the current scene.
void SceneManager::startScene(SmartPtr<HMScene> scene) {
  QTRACE();
  HMProfile* p = profile();
  ScenePlayHooks& hooks = getScenePlayHooks();
  switch (scene->kind) {
    case HMScene::KIND_HO: {
      if (!hooks.createSceneMode) {
        logPrintf("P: No scene play for '%s'\n", scene->file.getChars());
        return;
      }
      // Recorded before the mode is pushed, so a save made during the scene names it and buildMap
      // can enter it again.
      currentCase()->setCurrentScene(scene->file.getChars());
      // Every place entered (from the map, by a step, from a save) shows its
      // name as it opens.
      GameMode* mode = hooks.createSceneMode(scene->file.getChars(), false);
      if (hooks.namePlace && scene->name.length() > 0) hooks.namePlace(mode, scene->name.getChars());
      if (!p->isFirstSceneStarted() && scene->file == kFirstScene) {
        // The flag is set and saved before the mode is pushed, so that buildMap does not start the
        // opening scene by itself a second time.
        p->setFirstSceneStarted(true);
        saveProgress();
        getApp()->pushMode(mode);
      } else {
        getApp()->pushTransition(mode, new TrnFadeToBlack(2.0f));
      }
      break;
    }
    case HMScene::KIND_CINEMATIC:
      if (!hooks.createCutscenePlayer) {
        logPrintf("P: No cutscene player for '%s'\n", scene->file.getChars());
        return;
      }
      // A cutscene is taken as completed in advance: when it ends and the map is on top again,
      // onBecomeTop follows the completed path and can advance the stage.
      p->setSceneResultCode(SRC_COMPLETED);
      getApp()->pushMode(hooks.createCutscenePlayer(scene->file.getChars()));
      break;
    case HMScene::KIND_RTCUTSCENE:
      if (!hooks.createRealtimeCutscene) {
        logPrintf("P: No real-time cutscene for '%s'\n", scene->file.getChars());
        return;
      }
      // The code starts neutral here, so the map is merely refreshed on return unless a different
      // code has been set by then.
      p->setSceneResultCode(SRC_NONE);
      getApp()->pushMode(hooks.createRealtimeCutscene(this, scene->file.getChars()));
      break;
    default:
      p->setSceneResultCode(SRC_NONE);
      // A dummy pushes no mode, so nothing would bring the map back to the top. Calling this
      // directly with a neutral code refreshes the places; that path does not advance the stage,
      // so it does not loop back into here.
      onBecomeTop();
      break;
  }
}

// ---------------------------------------------------------------------------
// Play

void SceneManager::onBecomeTop() {
  QTRACE();
  GameMode::onBecomeTop();
  if (getCursorManager()) getCursorManager()->setContext("HMMenu", true);
  if (getApp()->getSoundtrackManager()) getApp()->getSoundtrackManager()->setContext("Map", 0);
  m_bBegun = false;

  HMProfile* p = profile();
  Case* c = currentCase();
  // A place finished shows done before the map goes anywhere from here.
  markFinishedPlaces();
  SmartPtr<HMStage> stage = getCurrentStage();
  const int code = p->getSceneResultCode();
  switch (code) {
    case SRC_GO_TO_SCENE:
      // True means the requested place is being shown and will be entered, so the tip below must
      // not come up. False leaves the player on a refreshed map.
      if (goToRequestedScene()) return;
      isStageComplete();
      break;
    case SRC_COMPLETED: {
      // Copied before the current scene is cleared, since returnAfter needs to know which scene
      // has just been finished.
      const String done = c->getCurrentScene();
      c->setCurrentScene("");
      saveProgress();
      if (isStageComplete())
        advanceStage();
      else if (returnAfter(done))
        return;
      break;
    }
    case SRC_SAVE_AND_EXIT:
      c->setCurrentScene("");
      saveProgress();
      onCallback(ID_END, 0);
      return;
    case SRC_BACK_TO_MAP:
      // Choosing the map by hand drops the planned return to the scene that sent the player off.
      m_sWentTo = m_sWentFrom = String();
      c->setCurrentScene("");
      saveProgress();
      // A push stage offers no choice of places on the map, so going back to it means leaving the
      // mode.
      if (stage && stage->push == 1) {
        onCallback(ID_END, 0);
        return;
      }
      isStageComplete();
      break;
    case SRC_NONE:
      isStageComplete();
      break;
    default:
      QTHROWF(Qel::FatalErrorException, "SceneManager:: Unknown scene result code %d", code);
  }

  // advanceStage may have changed the stage or started a scene, so both are looked at afresh
  // before a tip is shown.
  stage = getCurrentStage();
  if (stage && stage->push == 0 && c->getCurrentScene() == "" && p->getTipManager()) {
    SmartPtr<HMTipData> tip(new HMTipData());
    for (int s = 0; s < stage->lScenes.size(); ++s) {
      SmartPtr<HMScene> scene = stage->lScenes.get(s);
      if (scene->state != HMScene::STATE_ENABLED || !scene->button) continue;
      const Rect place = scene->button->getDrawnBounds();
      const Point centre = place.getCenter();
      // The arrow is placed 70 units above the centre of the place: a button centred on (400, 300)
      // gets it at (400, 230).
      tip->arrows.add(new Arrow(Point(centre.x, centre.y - 70.0f), 0.0f));
      // The place with its name below it.
      tip->targets.add(scene->label ? place.unite(scene->label->getDrawnBounds()) : place);
    }
    p->getTipManager()->showTipOnce(p->areTipsEnabled(), "TipMap", tip.get());
  }
}

// Serves a scene's request to go straight to another place. Only the first requested name counts,
// compared without regard to case, and it must be an unfinished hidden-object scene of the current
// stage.
bool SceneManager::goToRequestedScene() {
  QTRACE();
  HMProfile* p = profile();
  Case* c = currentCase();
  List<String>& request = p->getSceneRequest();
  const String name = request.isEmpty() ? String() : request[0].lower();
  // Read before the current scene is cleared below; it becomes the place returnAfter leads back
  // to.
  const String from = c->getCurrentScene();
  // Request and code are used up before the search, so a later return to the map does not follow
  // them again, whether or not a place was found.
  request.clear();
  p->setSceneResultCode(SRC_NONE);
  c->setCurrentScene("");
  SmartPtr<HMStage> stage = getCurrentStage();
  for (int s = 0; stage && s < stage->lScenes.size(); ++s) {
    SmartPtr<HMScene> scene = stage->lScenes.get(s);
    if (scene->kind != HMScene::KIND_HO || scene->file.lower() != name || isSceneCompleted(scene->file)) continue;
    // The place asked for opens on the map too.
    if (stage->push == 0) c->getSceneFlags().set(scene->file, true);
    saveProgress();
    m_sWentTo = scene->file;
    m_sWentFrom = from;
    showThenEnter(stage, scene);
    return true;
  }
  // A scene outside the stage, or done already: the player stays on the map.
  logPrintf("SceneManager:: Scene '%s' asked for is not open in this stage\n", name.getChars());
  saveProgress();
  return false;
}

// Leads back to the scene that sent the player off, once the place it asked for is done. If A
// asked for B, finishing B returns to A, provided A is still open and unfinished. Returns false
// when the player should stay on the map.
bool SceneManager::returnAfter(const String& done) {
  const String to = m_sWentTo, from = m_sWentFrom;
  // The record holds one step and is spent here whatever the outcome. If A leads to B and B to C,
  // finishing C returns to B, but finishing B then does not go on to A.
  m_sWentTo = m_sWentFrom = String();
  if (to.length() == 0 || to.lower() != done.lower()) return false;
  SmartPtr<HMStage> stage = getCurrentStage();
  for (int s = 0; stage && stage->push == 0 && s < stage->lScenes.size(); ++s) {
    SmartPtr<HMScene> scene = stage->lScenes.get(s);
    if (scene->kind != HMScene::KIND_HO || scene->file.lower() != from.lower()) continue;
    if (scene->state != HMScene::STATE_ENABLED || isSceneCompleted(scene->file)) return false;
    showThenEnter(stage, scene);
    return true;
  }
  return false;
}

// Points the place out on the map before entering it. Both branches at the end lead to
// ID_APPEARED, which starts the wait, and ID_ENTER_SHOWN then starts the scene. Without a button,
// or in a push stage, there is nothing to point at and the scene starts at once.
void SceneManager::showThenEnter(SmartPtr<HMStage> stage, SmartPtr<HMScene> scene) {
  if (stage->push != 0 || !scene->button) {
    startScene(scene);
    return;
  }
  // Set before the flash is begun, because ID_APPEARED may arrive during that very call and checks
  // this pointer to decide whether to go there.
  m_pGoingTo = scene;
  // Where the way goes, said below the map's title.
  GameApp* app = getApp();
  std::string words = app->hasString("MapGoingTo") ? app->getString("MapGoingTo") : "On to the %s";
  const size_t at = words.find("%s");
  // The name is put in by hand, so "On to the %s" with "Attic" becomes "On to the Attic", and a
  // text without the mark is shown as it is.
  if (at != std::string::npos) words.replace(at, 2, scene->name.getChars());
  m_goingTo.show(this, words.c_str(), 104, LAYER_CASE_END_COVER - 2, LAYER_CASE_END_COVER - 1, -1.0f);
  // For a locked place setSceneEnabled plays the appearing itself. An open one would get no
  // animation from it, so the flash is started directly.
  if (scene->state == HMScene::STATE_LOCKED)
    setSceneEnabled(stage, scene, true, false);
  else
    flashAppearing(scene);
}

void SceneManager::onLosingTop(GameMode* newTop) {
  QTRACE();
  GameMode::onLosingTop(newTop);
  if (getCursorManager()) getCursorManager()->setContext("HMMenu", false);
  // A fade uncovering the map as its last places are done: what comes next
  // (the ending, the case's end) is played, the map with every place gone
  // is not shown on the way.
  auto* fade = dynamic_cast<ModeTransition*>(newTop);
  if (fade && nothingLeftToShow()) coverForCaseEnd();
  // A fade uncovering the map back from a place: the map is seen from its
  // first frame with what the player finished there done.
  if (fade && !fade->getDirection()) markFinishedPlaces();
}

// Tells whether the map would be uncovered with no place left to choose: all hidden-object places
// are done, and what follows is a push stage or the end of the case. Unlike isStageComplete it
// changes nothing, so it can be asked during a fade.
bool SceneManager::nothingLeftToShow() {
  Case* c = currentCase();
  if (!c || m_lStages.isEmpty()) return false;
  SmartPtr<HMStage> stage = getCurrentStage();
  if (!stage || stage->push != 0) return false;
  const int next = c->getStage() + 1;
  // If the next stage is an ordinary one, its places will appear on this map, so the map has to
  // stay visible.
  if (next < m_lStages.size() && m_lStages.get(next)->push == 0) return false;
  for (int s = 0; s < stage->lScenes.size(); ++s) {
    SmartPtr<HMScene> scene = stage->lScenes.get(s);
    if (scene->kind == HMScene::KIND_HO && !isSceneCompleted(scene->file)) return false;
  }
  return true;
}

void SceneManager::onEndMode() {
  QTRACE();
  GameMode::onEndMode();
  if (getCursorManager()) getCursorManager()->setContext("HMMenu", false);
}

// Ends the modes above the map one at a time until the map, the main menu or nothing is on top.
// The loop counts on endMode taking the top mode off; one that stayed there would keep it running.
void SceneManager::endUpperModes() {
  QTRACE();
  GameApp* app = getApp();
  while (true) {
    GameMode* top = app->getTopMode();
    if (!top || top == this || dynamic_cast<MainMenu*>(top)) return;
    top->endMode();
  }
}

bool SceneManager::onKeyDown(int, int) { return false; }

void SceneManager::stopGoingTo() {
  m_pGoingTo = SmartPtr<HMScene>();
  m_goingTo.drop(this);
  // The update list was given a raw pointer, so the timer is taken out of it before the reference
  // is dropped. A null m_pEnterTimer also tells onMouseButtonUp that no wait is running.
  if (m_pEnterTimer) removeUpdateTarget(m_pEnterTimer.get());
  m_pEnterTimer = SmartPtr<Timer>();
}

bool SceneManager::onMouseButtonUp(int button, int x, int y) {
  // Once the place has appeared (its wait begun), a click goes there now.
  if (m_pGoingTo && m_pEnterTimer && getApp()->getTopMode() == this) {
    onCallback(ID_ENTER_SHOWN, 0);
    return true;
  }
  return GameMode::onMouseButtonUp(button, x, y);
}

void SceneManager::onUpdate(float dt) {
  GameMode::onUpdate(dt);
  // Under another mode a place may be open without the player having seen it. Leaving its mark
  // unset lets setSceneEnabled show the name once when it is done.
  if (getApp()->getTopMode() != this) return;
  // What the player sees open, with its name, on the map on top.
  for (int i = 0; i < m_lStages.size(); ++i) {
    const List<SmartPtr<HMScene>>& scenes = m_lStages.get(i)->lScenes;
    for (int s = 0; s < scenes.size(); ++s) {
      HMScene* scene = scenes.get(s).get();
      if (scene->state == HMScene::STATE_ENABLED && scene->button && scene->button->isVisible() &&
          hasControl(scene->button))
        scene->seen = true;
    }
  }
}

// Opens the in-game menu when the window loses the focus, unless a dialog, a pause or a scene is
// already above the map. The search through the modes stops at this map, so those beyond it do not
// matter.
void SceneManager::onAppDeactivate() {
  QTRACE();
  GameMode* top = getApp()->getTopMode();
  if (!top) return;
  if (dynamic_cast<DialogMode*>(top)) return;
  // The window's own restart (a display mode switch) loses the focus too:
  // a pause menu or the options already open, or a scene above the map
  // (which pauses itself), means no second menu.
  if (isPausedAbove(this)) return;
  ScenePlayHooks& hooks = getScenePlayHooks();
  for (int i = 0; i < getApp()->getModeCount() && getApp()->getMode(i) != this; ++i)
    if (hooks.isSceneMode && hooks.isSceneMode(getApp()->getMode(i))) return;
  openInGameMenu(this);
}

// Meeting point for button clicks, timers and the ends of animations, told apart by id. The value
// is a pointer for ID_APPEARED and ID_FLASH_DONE, and the other branches do not use it.
void SceneManager::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id == ID_END || id == ID_MENU) {
    endMode();
    triggerCallback();
  } else if (id == ID_CASE_END) {
    endWithTransition(new TrnFadeToBlack(2.0f));
    triggerCallback();
  } else if (id == ID_APPEARED) {
    HMScene* scene = reinterpret_cast<HMScene*>(value);
    // Flashes of several places can end close together, so only the one the player is being taken
    // to may start the wait.
    const bool goThere = m_pGoingTo.get() == scene;
    // A location done or locked again while it appeared stays as it is now.
    if (scene->state != HMScene::STATE_ENABLED) {
      if (goThere) stopGoingTo();
      return;
    }
    scene->button->setEnabled(true);
    scene->button->setVisible(true);
    if (scene->label) scene->label->setVisible(true);
    // The place a scene asked for stands open with its name a while, then
    // is entered.
    if (goThere) {
      // Adding the timer to the update list once is enough; a repeated ID_APPEARED just starts the
      // wait over.
      if (!m_pEnterTimer) {
        m_pEnterTimer = new Timer(SHOW_BEFORE_ENTER, 0);
        m_pEnterTimer->setCallback(this, ID_ENTER_SHOWN, 0);
        addUpdateTarget(m_pEnterTimer.get());
      }
      m_pEnterTimer->restart();
    }
  } else if (id == ID_ENTER_SHOWN) {
    // Kept in a local first, because stopGoingTo clears m_pGoingTo along with the words and the
    // timer.
    SmartPtr<HMScene> scene = m_pGoingTo;
    stopGoingTo();
    // With a mode above the map, the player finds it open on the map instead.
    if (scene && scene->state == HMScene::STATE_ENABLED && getApp()->getTopMode() == this) startScene(scene);
  } else if (id == ID_FLASH_DONE) {
    Sprite* flash = reinterpret_cast<Sprite*>(value);
    for (int i = 0; i < m_lFlashSprites.size(); ++i)
      if (m_lFlashSprites.get(i).get() == flash) {
        m_lFlashSprites.removeAt(i);
        break;
      }
  } else if (id >= ID_FIRST_SCENE && id <= ID_LAST_SCENE) {
    // Undoes the numbering from processLine: 8203 gives 203 / 100 - 1 = stage index 1 and 203 %
    // 100 - 1 = scene index 2. An id whose last two digits are 00 gives -1 and is turned away by
    // the check below.
    const int stageIndex = (id - 8000) / 100 - 1;
    const int sceneIndex = (id - 8000) % 100 - 1;
    if (stageIndex < 0 || stageIndex >= m_lStages.size()) return;
    SmartPtr<HMStage> stage = m_lStages.get(stageIndex);
    if (sceneIndex < 0 || sceneIndex >= stage->lScenes.size()) return;
    SmartPtr<HMScene> scene = stage->lScenes.get(sceneIndex);
    // While the map shows the place a scene asked for, on the way there,
    // no other is started.
    if (scene->state == HMScene::STATE_ENABLED && !m_pGoingTo) {
      // A place the player picks cancels any planned return, so finishing it later leaves them on
      // the map.
      m_sWentTo = m_sWentFrom = String();
      startScene(scene);
    }
  } else if (id == ID_OPTIONS) {
    openOptionsDialog();
  } else if (id == ID_SAVE_AND_EXIT) {
    // The code is set first because onBecomeTop acts on it. If the map is on top, that is called
    // directly; otherwise the modes above are ended, and the map deals with the code when it
    // becomes the top again.
    profile()->setSceneResultCode(SRC_SAVE_AND_EXIT);
    if (getApp()->getTopMode() == this)
      onBecomeTop();
    else
      endUpperModes();
  }
}
