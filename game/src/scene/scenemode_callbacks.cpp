// SceneMode: callback ids, the archives light cycle, saving, leaving, going
// to and opening scenes, closing, and the pop-up animations.
#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/applog.h"
#include "core/gameapp.h"
#include "core/modetransition.h"
#include "hmapp.h"
#include "hmcursormanager.h"
#include "hmdialog.h"
#include "hmprofile.h"
#include "hmrealtimecutscene.h"
#include "journalmode.h"
#include "platform/soundtrackmanager.h"
#include "puzzles/puzzle.h"
#include "qel2/error.h"
#include "qel2/random.h"
#include "scene/scenemode.h"
#include "scene/hud.h"
#include "scene/labelmanager.h"
#include "scene/scenerecord.h"
#include "sceneplayseam.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;
using Qel::notNULL;

namespace {

const Point kPopupCentre(512.0f, 325.0f);

// The archives' message when the lights come back.
const char* const kLightsBack = "c01_04c_lights_back";

HMProfile* profile() {
  HMProfile* p = getCurrentProfile();
  QASSERT(p != nullptr);
  return p;
}

// A clone of the sprite's image whose insertion point is the pop-up centre,
// the sprite staying where it is on the screen.
void centreOnPopup(const SmartPtr<Sprite>& sprite) {
  SmartPtr<Image> clone = sprite->getImage()->clone(false);
  const Point ins = clone->getInsPoint();
  const Point pos = sprite->getPosition();
  const Point topLeft(pos.x - ins.x, pos.y - ins.y);
  clone->setInsPoint(Point(kPopupCentre.x - topLeft.x, kPopupCentre.y - topLeft.y));
  sprite->setImage(clone);
  sprite->setPosition(kPopupCentre);
}

}  // namespace

SmartPtr<Timer> SceneMode::makeTimer(float seconds, int id) {
  SmartPtr<Timer> timer(new Timer(seconds, 0));
  timer->setCallback(this, id, 0);
  return timer;
}

bool SceneMode::advanceTimer(SmartPtr<Timer>& timer, float dt) {
  if (!timer) return false;
  SmartPtr<Timer> held = timer;
  return held->advance(dt);
}

void SceneMode::stopDelayTimer() { m_pDelayTimer = SmartPtr<Timer>(); }

void SceneMode::switchSoundtrack(const char* context, int mode) {
  SoundtrackManager* music = GameMode::getApp()->getSoundtrackManager();
  // A context the soundtrack does not define leaves the music as it is.
  if (music && music->hasContext(context)) music->setContext(context, mode);
}

void SceneMode::onCallback(int id, intptr_t value) {
  QTRACE();
  switch (id) {
    case CB_OPEN_MENU:
      if (m_nSceneType == TYPE_HIDDENOBJECTS && !m_pCloseButton) break;
      openInGameMenu(this);
      break;
    case CB_TO_MAP:
      if (m_nSceneType == TYPE_HIDDENOBJECTS && !m_pCloseButton) break;
      // A completed place plays out its end and leaves for the map by
      // itself: its end actions run and the map hears of the completion.
      if ((m_nSceneType == TYPE_SCENE || m_nSceneType == TYPE_ARCHIVES) && getSceneRecord() &&
          getSceneRecord()->isCompleted())
        break;
      switchSoundtrack("None", 2);
      setCurrentItem(SmartPtr<HOItem>());
      if (m_pDialog) onCallback(CB_DIALOG_CLOSED, 0);
      profile()->setSceneResultCode(SRC_BACK_TO_MAP);
      saveAndExit(false, true);
      break;
    case CB_OPEN_JOURNAL:
      GameMode::getApp()->pushMode(new JournalMode());
      break;
    case CB_CLOSE_BUTTON:
      closeScene(false);
      break;
    case CB_GHOST_FOUND:
      onGhostFound(value);
      break;
    case CB_GHOST_DONE:
      startGhostItem();
      break;
    case CB_FOUND_EFFECT_DONE:
      --m_nActiveFoundEffects;
      break;
    case CB_FOUND_FOLLOWUP_DONE:
      if (m_nPendingFoundEvents > 0) --m_nPendingFoundEvents;
      m_bBusy = false;
      if (HMCursorManager* cursors = getCursorManager()) cursors->setContext("HMHourglass", false);
      if (value) fireFoundEvent(reinterpret_cast<HOItem*>(value));
      break;
    case CB_DIALOG_CLOSED: {
      if (!m_pDialog) break;
      if (HUD::current) HUD::current->setLock(false, 0);
      if (HMCursorManager* cursors = getCursorManager()) cursors->setContext("HMHourglass", false);
      HMDialog* dialog = m_pDialog;
      const bool chained = m_bChainedDialog;
      m_pDialog = nullptr;
      m_bChainedDialog = false;
      dialog->detach();
      delete dialog;
      if (!chained) {
        QASSERT(notNULL(m_pProcessingItem));
        onCallback(CB_COMMAND_DONE, reinterpret_cast<intptr_t>(m_pProcessingItem.get()));
      }
      if (m_pLightsOutDialog == dialog) m_pLightsOutDialog = nullptr;
      if (m_bPendingArchivesDialog1 && !m_pDialog) {
        m_bPendingArchivesDialog1 = false;
        showLightsOutDialog();
      } else if (m_bPendingArchivesDialog2 && !m_pDialog) {
        m_bPendingArchivesDialog2 = false;
        profile()->setDialogueD05Played(true);
        noteSceneProgress();
        doDialog("c01_04c_d05", "", nullptr, false, true);
      }
      if (m_bCollectingInvItems) playSampleByName("hm_sting_ho_complete", false, -1);
      break;
    }
    case CB_ARCHIVES_START:
      m_nFlickerStep = 0;
      addSprite(m_pOverlay2);
      archivesObjectSetChange();
      m_pArchivesTimer = makeTimer(m_lFlickerTimes[0], CB_ARCHIVES_FLICKER);
      break;
    case CB_ARCHIVES_FLICKER:
      ++m_nFlickerStep;
      if (m_nFlickerStep < m_lFlickerTimes.size()) {
        if (m_nFlickerStep % 2 == 0)
          addSprite(m_pOverlay2);
        else
          removeSprite(m_pOverlay2);
        m_pArchivesTimer = makeTimer(m_lFlickerTimes[m_nFlickerStep], CB_ARCHIVES_FLICKER);
      } else {
        m_pArchivesTimer = makeTimer(5.0f, CB_ARCHIVES_ON);
      }
      break;
    case CB_ARCHIVES_ON:
      addSprite(m_pOverlay2);
      m_pArchivesTimer = makeTimer(2.0f, CB_ARCHIVES_HOLE_ON);
      break;
    case CB_ARCHIVES_HOLE_ON:
      removeSprite(m_pOverlay2);
      setHoleEffect(true);
      archivesFirstDialog();
      m_pArchivesTimer = makeTimer(20.0f, CB_ARCHIVES_HOLE_OFF);
      break;
    case CB_ARCHIVES_HOLE_OFF:
      setHoleEffect(false);
      archivesLightsBack();
      m_pArchivesTimer = makeTimer(10.0f, CB_ARCHIVES_START);
      break;
    case CB_FINISH_DELAY:
      stopDelayTimer();
      playSampleByName("hm_sting_scene_complete", false, -1);
      closeScene(true);
      break;
    case CB_FIND_INV_DELAY:
      stopDelayTimer();
      doFindInvItems();
      break;
    case CB_MENU_OPTIONS:
      openOptionsDialog();
      break;
    case CB_MENU_SAVE_EXIT:
      if (m_pDialog) onCallback(CB_DIALOG_CLOSED, 0);
      saveAndExit(false, true);
      break;
    case CB_PUZZLE_CLOSED:
      resumeSpotlight();
      attachHUD();
      onCallback(CB_COMMAND_DONE, reinterpret_cast<intptr_t>(m_pProcessingItem.get()));
      break;
    default:
      if (onEffectCallback(id)) break;
      // The condition is global: a scene without a spotlight skips it.
      if (id >= 501 && id <= 507) resumeSpotlight();
      if (id == 501 || id == 503) logPrintf("Scene %s: puzzle result %d\n", m_sSceneName.getChars(), id);
      HiddenObjectCore::onCallback(id, value);
      break;
  }
}

void SceneMode::fireFoundEvent(HOItem* item) {
  QTRACE();
  Qel::Hash<String, String>& tags = item->hTags;
  // A found event's dialogue belongs to no command: it is opened chained.
  if (tags.hasKey("founddialog")) {
    String key = tags.get("founddialog");
    if (!m_hFoundEvents.hasKey(key)) return;
    doDialog(m_hFoundEvents.get(key)->sText.getChars(), "", nullptr, false, true);
  } else if (tags.hasKey("foundpopup") || tags.hasKey("forcefoundpopup")) {
    String key = tags.hasKey("forcefoundpopup") ? tags.get("forcefoundpopup") : tags.get("foundpopup");
    if (!m_hFoundEvents.hasKey(key)) return;
    String text = m_hFoundEvents.get(key)->sText;
    int blank = text.find(" ");
    String picture = blank < 0 ? text : text.left(blank);
    String rest = blank < 0 ? String() : text.mid(blank + 1);
    doDialog(rest.getChars(), picture.getChars(), nullptr, false, true);
  } else if (tags.hasKey("foundcutscene")) {
    String key = tags.get("foundcutscene");
    if (!m_hFoundEvents.hasKey(key)) return;
    GameMode::getApp()->pushMode(new HMRealtimeCutscene(this, m_hFoundEvents.get(key)->sText.getChars()));
  }
}

void SceneMode::archivesObjectSetChange() {
  HMProfile* p = profile();
  if (!p->isDialogueD04Played()) return;
  Qel::Random random;
  if (random.getInt(0, 3) != 0 || m_sObjectSet.length() == 0) return;
  List<String> candidates;
  for (int i = 0; i < m_lObjectSets.size(); ++i)
    if (m_lObjectSets[i].lower() != m_sObjectSet) candidates.add(m_lObjectSets[i]);
  // No other set: the current one stays.
  if (candidates.isEmpty()) return;
  m_sObjectSet = candidates[random.getInt(0, candidates.size() - 1)].lower();
  updateObjectSet();
  if (p->isDialogueD05Played()) return;
  if (m_pDialog) {
    m_bPendingArchivesDialog2 = true;
  } else {
    p->setDialogueD05Played(true);
    noteSceneProgress();
    doDialog("c01_04c_d05", "", nullptr, false, true);
  }
  playSampleByName("evil_laugh", false, -1);
}

void SceneMode::archivesFirstDialog() {
  HMProfile* p = profile();
  if (p->isDialogueD04Played()) return;
  if (m_pDialog)
    m_bPendingArchivesDialog1 = true;
  else
    showLightsOutDialog();
}

void SceneMode::showLightsOutDialog() {
  profile()->setDialogueD04Played(true);
  noteSceneProgress();
  doDialog("c01_04c_d04", "", nullptr, false, true);
  m_pLightsOutDialog = m_pDialog;
}

void SceneMode::archivesLightsBack() {
  // What was said of the dark is no longer so: it goes, and the player is
  // told that the lights came back by themselves.
  m_bPendingArchivesDialog1 = false;
  if (m_pLightsOutDialog && m_pDialog == m_pLightsOutDialog) onCallback(CB_DIALOG_CLOSED, 0);
  m_pLightsOutDialog = nullptr;
  GameApp* app = GameMode::getApp();
  if (app->hasString(kLightsBack)) showMessage(app->getString(kLightsBack));
}

void SceneMode::stopArchivesCycle() {
  m_pArchivesTimer = SmartPtr<Timer>();
  m_bPendingArchivesDialog1 = false;
  m_bPendingArchivesDialog2 = false;
  // A flicker stopped halfway ends with the lights on.
  if (m_pOverlay2 && hasSprite(m_pOverlay2)) removeSprite(m_pOverlay2);
}

void SceneMode::ensureSaveState() {
  Case* c = currentCase();
  if (!c->getSceneTable().hasKey(m_sSceneName))
    c->getSceneTable().set(m_sSceneName, SmartPtr<HMSceneData>(new HMSceneData()));
}

void SceneMode::saveSceneState(bool sceneOnly) {
  QTRACE();
  ensureSaveState();
  Case* c = currentCase();
  // A record that could not be read, and of which no copy could be kept, is
  // never written over.
  if (!sceneOnly && !m_bSharedKept) {
    if (!c->getSharedSceneData()) c->setSharedSceneData(SmartPtr<HMSceneData>(new HMSceneData()));
    SceneRecord shared(c->getSharedSceneData().get());
    storeToSaveData(shared.data());
    shared.commit();
    m_sSharedSeen = c->getSharedSceneData()->getState();
  }
  if (m_bRecordKept) return;
  SceneRecord record(c->getSceneTable().get(m_sSceneName).get());
  saveState(record.data());
  record.commit();
}

void SceneMode::saveAndExit(bool sceneOnly, bool immediately) {
  QTRACE();
  logPrintf("Save & Exit Scene: %s\n", m_sSceneName.getChars());
  GameApp* app = GameMode::getApp();
  // A puzzle on top belongs to the highest scene, which may be a close-up
  // above this one.
  if (Puzzle* puzzle = dynamic_cast<Puzzle*>(app->getTopMode())) {
    SceneMode* owner = this;
    for (int i = app->getModeCount() - 1; i >= 0; --i)
      if (auto* scene = dynamic_cast<SceneMode*>(app->getMode(i))) owner = scene;
    owner->onCallback(CB_PUZZLE_POSTPONED, reinterpret_cast<intptr_t>(static_cast<SuspendableMode*>(puzzle)));
  }
  // A close-up left open under a menu or a question keeps what it reached
  // (a hand-out, a find), and this scene saves the bag it left.
  storeScenesAbove();
  endUpperModes();
  if (sharedWrittenElsewhere()) restoreShared();
  saveSceneState(sceneOnly);
  HMProfile* p = profile();
  if (p->getSceneResultCode() != SRC_BACK_TO_MAP) p->setSceneResultCode(SRC_SAVE_AND_EXIT);
  if (p->getSceneResultCode() == SRC_BACK_TO_MAP && m_nSceneType != TYPE_HIDDENOBJECTS)
    endWithTransition(new TrnFadeToBlack(2.0f));
  else if (immediately)
    endMode();
  else if (m_nSceneType == TYPE_HIDDENOBJECTS)
    closePopup();
  else
    endWithTransition(new TrnFadeToBlack(2.0f));
}

void SceneMode::storeScenesAbove() {
  GameApp* app = GameMode::getApp();
  bool highest = true;
  for (int i = 0; i < app->getModeCount() && app->getMode(i) != static_cast<GameMode*>(this); ++i) {
    auto* scene = dynamic_cast<SceneMode*>(app->getMode(i));
    if (!scene || scene->getState() != STATE_ON_STACK) continue;
    scene->saveSceneState(!highest);
    highest = false;
  }
}

void SceneMode::goToScene(const char* sceneName) {
  QTRACE();
  // Only the top ends: under a tip or a menu the step waits for it to close.
  if (GameMode::getApp()->getTopMode() != static_cast<GameMode*>(this)) {
    m_sGoToWhenTop = sceneName;
    return;
  }
  // A completed place says so before it goes.
  if (sayEndWords(true)) {
    m_sGoToWhenTop = sceneName;
    return;
  }
  m_sGoToWhenTop = String();
  saveSceneState(false);
  HMProfile* p = profile();
  p->setSceneResultCode(SRC_GO_TO_SCENE);
  p->getSceneRequest().clear();
  p->getSceneRequest().add(String(sceneName));
  endMode();
}

void SceneMode::openScene(const char* sceneName) {
  QTRACE();
  saveSceneState(false);
  m_sOpenedCloseUp = String(sceneName);
  setMessageVisible(false);
  if (HUD::current) HUD::current->moveInventory(0, false);
  // Made as the case map makes its places (a test may make its own kind).
  ScenePlayHooks& hooks = getScenePlayHooks();
  auto* closeUp = hooks.createSceneMode ? hooks.createSceneMode(sceneName, false) : new SceneMode(sceneName);
  GameMode::getApp()->pushMode(closeUp);
  // Its own list, or this one's lines shown in it, takes the place of this
  // one, which would show through.
  auto* scene = dynamic_cast<SceneMode*>(closeUp);
  if (scene) scene->showPlaceList(this);
  if (m_pLabelManager && scene && scene->getShownList()) m_pLabelManager->setHidden(true);
}

void SceneMode::closeScene(bool completed) {
  QTRACE();
  if (m_pDialog) onCallback(CB_DIALOG_CLOSED, 0);
  if (completed)
    logPrintf("Close Scene: %s - completed\n", m_sSceneName.getChars());
  else
    logPrintf("Close Scene: %s\n", m_sSceneName.getChars());
  if (m_nSceneType == TYPE_SCENE || m_nSceneType == TYPE_ARCHIVES) {
    const bool bCompleted = completed;
    QASSERT(bCompleted);
  }
  if (completed) {
    stopArchivesCycle();
    ensureSaveState();
    getSceneRecord()->setCompleted(true);
    // On disk with this frame's save: a kill right after keeps it.
    noteSceneProgress();
    // A close-up done plays out its end: its button's picture stays to go
    // with it.
    if (m_nSceneType == TYPE_HIDDENOBJECTS) keepCloseButtonPicture();
    cmdBlockClose(true);
    return;
  }
  if (m_pCurrentItem) setCurrentItem(SmartPtr<HOItem>());
  m_bCloseRequested = true;
}

List<SmartPtr<Sprite>> SceneMode::popupSprites() {
  List<SmartPtr<Sprite>> sprites;
  if (m_pFrameSprite) sprites.add(m_pFrameSprite);
  if (m_pBackground) sprites.add(m_pBackground);
  // Items without a sprite in the scene take no part, nor do things in the
  // bag: their sprites are the inventory bar's.
  for (int i = 0; i < m_lItems.size(); ++i)
    if (m_lItems[i]->pSprite && m_lItems[i]->nClass != HO_INVENTORY) sprites.add(m_lItems[i]->pSprite);
  return sprites;
}

void SceneMode::openPopup() {
  QTRACE();
  List<SmartPtr<Sprite>> sprites = popupSprites();
  for (int i = 0; i < sprites.size(); ++i) {
    SmartPtr<Sprite> sprite = sprites[i];
    if (!sprite->getImage() || sprite->getScaleX() != 1.0f || sprite->getScale().y != 1.0f ||
        sprite->getAlpha() == 0.0f)
      continue;
    SmartPtr<Image> before = sprite->getImage();
    const Point position = sprite->getPosition();
    centreOnPopup(sprite);
    List<SpriteController*> together;
    together.add(new SCGrowBounce(0.25f, 1.1f, 1.0f, 0.5f));
    together.add(new SCLinearFade(0.25f, 1.0f, 0.5f, true));
    List<SpriteController*> steps;
    steps.add(new SCSet(together));
    steps.add(new SCSetImage(before, position, 1.0f));
    sprite->addController(new SCQueue(steps));
  }
  playSampleByName("pop_up_open", false, -1);
  m_pPopupOpenTimer = new Timer(0.5f, 0);
}

void SceneMode::keepCloseButtonPicture() {
  if (m_pCloseButtonPicture || !m_pCloseButton || !hasControl(m_pCloseButton) || !m_pCloseButton->isVisible() ||
      !m_pCloseButton->getImage())
    return;
  m_pCloseButtonPicture =
      new Sprite(m_pCloseButton->getImage(), m_pCloseButton->getPosition(), m_pCloseButton->getLayer());
  addSprite(m_pCloseButtonPicture);
}

void SceneMode::closePopup() {
  QTRACE();
  // The button takes no more clicks; whether its close is blocked stays as
  // it was, for a save made meanwhile (a quit) to keep. Its picture
  // shrinks away with the close-up.
  keepCloseButtonPicture();
  dropCloseButton();
  List<SmartPtr<Sprite>> sprites = popupSprites();
  if (m_pCloseButtonPicture) sprites.add(m_pCloseButtonPicture);
  for (int i = 0; i < sprites.size(); ++i) {
    SmartPtr<Sprite> sprite = sprites[i];
    if (!sprite->getImage() || sprite->getAlpha() == 0.0f) continue;
    centreOnPopup(sprite);
    List<SpriteController*> together;
    together.add(new SCSinusoidScale(-0.5f, 1.0f, 1.0f / (4.0f * 0.5f), 1.5708f, 0.5f));
    together.add(new SCLinearFade(1.0f, 0.25f, 0.5f, true));
    List<SpriteController*> steps;
    steps.add(new SCSet(together));
    sprite->addController(new SCQueue(steps));
  }
  playSampleByName("pop_up_close", false, -1);
  m_pPopupCloseTimer = new Timer(0.5f, 0);
}
