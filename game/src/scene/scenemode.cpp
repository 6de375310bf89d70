// SceneMode: construction, beginning (entered or restored), becoming and
// losing the top, the end of the mode and the hook registration.
#include "scene/scenemode.h"

#include "anim/appearancecontrollers.h"
#include "core/applog.h"
#include "core/configfile.h"
#include "core/gameapp.h"
#include "core/savefile.h"
#include "hmcursormanager.h"
#include "hmdialog.h"
#include "hmprofile.h"
#include "hmtipmanager.h"
#include "hmtipmode.h"
#include "platform/soundtrackmanager.h"
#include "hmpuzzles/hmsmm.h"
#include "puzzles/suspendablemode.h"
#include "qel2/error.h"
#include "qel2/random.h"
#include "sceneplayseam.h"
#include "scene/hud.h"
#include "scene/ghostitem.h"
#include "scene/labelmanager.h"
#include "scene/scenerecord.h"
#include "scene/spriteholeeffect.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

struct Segment {
  float x1, y1, x2, y2, x3, y3, x4, y4, fraction;
  int mode;
  float value;
};

const Segment kPath0205[] = {
    {120, -100, 120, -100, 120, -100, 120, 0, 0.0f, 0, 100.0f},
    {120, 0, 512, 600, 750, 100, 512, 100, 1.0f, 1, 50.0f},
    {512, 100, 200, 100, 512, 600, 1024, 600, 1.0f, 1, 100.0f},
};
const Segment kPathFrame[] = {
    {1200, 0, 1200, 560, 100, 560, 100, 290, 2.0f, 0, 0.0f},
    {100, 290, 100, 50, 490, 50, 490, 290, 1.0f, 0, 0.0f},
};
const Segment kPathDefault[] = {
    {-100, 350, -100, 350, -100, 350, 0, 350, 0.0f, 0, 100.0f},
    {0, 350, 512, 600, 750, 100, 512, 100, 1.0f, 1, 50.0f},
    {512, 100, 200, 100, 512, 600, 1024, 600, 1.0f, 1, 100.0f},
};

template <size_t N>
void setPath(ParticleEmitter& emitter, const Segment (&path)[N]) {
  emitter.clearBezierSegments();
  for (const Segment& s : path)
    emitter.addBezierSegment(Point(s.x1, s.y1), Point(s.x2, s.y2), Point(s.x3, s.y3), Point(s.x4, s.y4), s.fraction,
                             s.mode, s.value);
}

// An emitter of the scene; the effect file is read when the packs hold it.
SmartPtr<ParticleEmitter> makeEmitter(ISpriteHolder* owner, const char* file, int layer, int x, int y) {
  SmartPtr<ParticleEmitter> emitter(new ParticleEmitter(owner));
  if (GameApp::getInstance()->hasResource(file)) emitter->loadEmitter(file);
  emitter->setLayer(layer);
  emitter->setPositionXY(x, y);
  emitter->setEmissionRate(0.0f);
  return emitter;
}

const char* const kResetCursors[] = {"HMMenu",      "cursor-examine", "cursor-gears", "cursor-zoomin", "cursor-left",
                                     "cursor-right", "cursor-up",      "cursor-down",  "HMTool"};

// Scenes whose global "Open" runs on every begin, entered or restored (the
// back room counts there the puzzles a save made before its count holds).
const char* const kOpenOnBegin[] = {"c01_01a_painting_family.hos", "c01_01a_painting_fox.hos",
                                    "c01_01a_painting_snake.hos", "c01_03b_showcase.hos", "c01_puzzles.hos"};

}  // namespace

SceneMode::SceneMode(const char* sceneFile)
    : m_sSceneName(sceneFile),
      m_nSceneType(TYPE_SCENE),
      m_nActiveFoundEffects(0),
      m_bFadeDark(true),
      m_bChildExitHandled(false),
      m_bRestored(false),
      m_pDialog(nullptr),
      m_fHintPercentage(0.0f),
      m_nHintUsages(0),
      m_bHasHole(false),
      m_bCloseRequested(false),
      m_nFlickerStep(0),
      m_bPendingArchivesDialog1(false),
      m_bPendingArchivesDialog2(false),
      m_hFoundEvents(97),
      m_nPendingFoundEvents(0),
      m_bBusy(false),
      m_nEndSoundState(0),
      m_bEndDone(false),
      m_bWind(false),
      m_bChaos(false),
      m_pSpriteHole(nullptr),
      m_bQueueAddedInvItems(false),
      m_bCollectingInvItems(false),
      m_bChainedDialog(false),
      m_bCloseBlocked(false),
      m_bTipsDisabled(false),
      m_pOwnModeManager(nullptr),
      m_pLabelManager(nullptr) {
  QTRACE();
  if (HMProfile* profile = getCurrentProfile()) profile->setSceneResultCode(SRC_NONE);
  m_pEndSound = new SoundSample("");
  for (float t : {0.2f, 0.1f, 0.2f, 0.2f, 0.1f, 0.2f}) m_lFlickerTimes.add(t);
  m_pTipTimer = new Timer(15.0f, 0);
  m_pInactivityTimer = new Timer(60.0f, 0);
  m_pGhostTipTimer = new Timer(20.0f, 0);
  setupEffectEmitters();
}

SceneMode::~SceneMode() {
  QTRACE();
  detachHUD();
  m_hFoundEvents.deleteAll();
  delete m_pSpriteHole;
  m_pSpriteHole = nullptr;
  for (int i = 0; i < m_lGhostItems.size(); ++i) m_lGhostItems[i]->detach();
  m_lGhostItems.clear();
  delete m_pLabelManager;
  m_pLabelManager = nullptr;
  delete m_pPlaceList;
  m_pPlaceList = nullptr;
  if (m_pDialog) {
    m_pDialog->detach();
    delete m_pDialog;
    m_pDialog = nullptr;
  }
  if (getModeManager() == m_pOwnModeManager) setModeManager(nullptr);
  delete m_pOwnModeManager;
}

void SceneMode::setupEffectEmitters() {
  QTRACE();
  const bool frame = isScene("c01_09a_frame.hos");
  m_pWindEmitter = makeEmitter(this, frame ? "butterflies.emitter" : "wind.emitter", 11009, 0, 0);
  if (isScene("c01_02a.hos"))
    setPath(*m_pWindEmitter, kPath0205);
  else if (frame)
    setPath(*m_pWindEmitter, kPathFrame);
  else
    setPath(*m_pWindEmitter, kPathDefault);
  m_pWindEmitter->setEmissionRate(0.0f);
  m_lChaosEmitters.add(makeEmitter(this, "chaos.emitter", 11010, -100, 384));
  m_lChaosEmitters.add(makeEmitter(this, "chaosRight.emitter", 11010, 1124, 384));
}

Case* SceneMode::currentCase() {
  HMProfile* profile = getCurrentProfile();
  QASSERT(profile != nullptr);
  Case* c = profile->getCurrentCase().get();
  QASSERT(c != nullptr);
  return c;
}

HMSceneData* SceneMode::getSceneRecord() {
  Case* c = currentCase();
  if (!c->getSceneTable().hasKey(m_sSceneName)) return nullptr;
  return c->getSceneTable().get(m_sSceneName).get();
}

void SceneMode::onBeginMode() {
  QTRACE();
  GameApp* app = GameMode::getApp();
  // 1. The puzzle host.
  if (!m_pOwnModeManager) m_pOwnModeManager = new HMSMM(this);
  setModeManager(m_pOwnModeManager);
  // 2. The script.
  HiddenObjectCore::onBeginMode();
  loadScene(m_sSceneName.getChars());
  // 3. HUD (a later change).
  attachHUD();
  // 4. The task list.
  createLabelManager();
  // 5. Close-ups.
  if (m_nSceneType == TYPE_ZOOMIN || m_nSceneType == TYPE_HIDDENOBJECTS) {
    addFlags(0x04);
    m_pDimmer = new Sprite(app->createImage(100, 100, false), 0, 0, 0);
    m_pDimmer->setScaleXY(11.0f, 8.0f);
    addSprite(m_pDimmer);
    m_pFrameSprite = new Sprite("interface_zoomin_frame", -10, -18, 11012);
    addSprite(m_pFrameSprite);
    if (m_bFadeDark)
      m_pDimmer->addController(new SCLinearFade(0.0f, 0.5f, 0.25f, true));
    else
      m_pDimmer->setAlpha(0.5f);
    m_pCloseButton = new CustomButton(CB_CLOSE_BUTTON, "interface_zoomin_close_normal", "interface_zoomin_close_pressed",
                                      "interface_zoomin_close_highlight", "interface_zoomin_close_normal");
    m_pCloseButton->setLayer(11013);
    m_pCloseButton->setPositionInts(875, 26);
    m_pCloseButton->setCallbackTarget(this);
    if (m_nSceneType == TYPE_HIDDENOBJECTS) m_bQueueAddedInvItems = true;
  }
  // 6. The message line: a line of the dialogue's look that no one speaks.
  HMDialog::makeNarration("", OverlayLayers::MESSAGE_BACK, OverlayLayers::MESSAGE_TEXT, m_pMessageBack, m_pMessageLabel);
  m_pMessageCue = HMDialog::makeCue(m_pMessageBack.get(), OverlayLayers::MESSAGE_TEXT);
  addSprite(m_pMessageBack);
  addSprite(m_pMessageLabel);
  addSprite(m_pMessageCue);
  m_pMessageBack->setAlpha(0.0f);
  m_pMessageLabel->setAlpha(0.0f);
  m_pMessageCue->setAlpha(0.0f);
  // 7. The shared record.
  Case* c = currentCase();
  if (!c->getSharedSceneData())
    c->setSharedSceneData(SmartPtr<HMSceneData>(new HMSceneData()));
  else
    restoreShared();
  // 8. The HUD's inventory.
  if (HUD::current) HUD::current->setupInventory(m_lInventory, m_hInventoryCounts);
  // 9. Entered or restored.
  // A record without a stored state (made by a close before any save)
  // holds nothing to restore.
  // A damaged record is set aside (a copy kept) and the scene entered fresh.
  if (c->getSceneTable().hasKey(m_sSceneName) && c->getSceneTable().get(m_sSceneName)->isStored()) {
    String error;
    HMSceneData* record = c->getSceneTable().get(m_sSceneName).get();
    if (!recordReadable(record, error)) {
      const String copy = keepBadCopy(m_sSceneName.getChars(), record, error);
      if (copy.length() > 0) {
        logPrintf("Scene Load: damaged record of %s set aside as %s: %s\n", m_sSceneName.getChars(), copy.getChars(),
                  error.getChars());
        c->getSceneTable().remove(m_sSceneName);
      } else {
        logPrintf("Scene Load: damaged record of %s kept as it is: %s\n", m_sSceneName.getChars(), error.getChars());
        m_bRecordKept = true;
      }
    }
  }
  if (!m_bRecordKept && c->getSceneTable().hasKey(m_sSceneName) && c->getSceneTable().get(m_sSceneName)->isStored()) {
    logPrintf("Load Scene: %s\n", m_sSceneName.getChars());
    m_bRestored = true;
    SceneRecord record(c->getSceneTable().get(m_sSceneName).get());
    restoreState(record.data());
  } else {
    logPrintf("Enter Scene: %s\n", m_sSceneName.getChars());
    buildScene();
    attachDialogs();
    if (m_pLabelManager) {
      m_pLabelManager->setGroups(createStackList());
      m_pLabelManager->createGroupLabels();
      addTasklines();
      m_pLabelManager->showLabels();
      m_pLabelManager->refreshLabels(true);
    }
    queueStartActions();
  }
  // 10. A blocked close button stays blocked.
  if (m_bCloseBlocked && m_pCloseButton) cmdBlockClose(true);
  // 11. Scenes that open their global item on every begin.
  if (m_pGlobalItem) {
    for (const char* name : kOpenOnBegin) {
      if (!isScene(name)) continue;
      queueItemAction(m_pGlobalItem, "Open", SmartPtr<HOItem>());
      processCommands();
      break;
    }
  }
  // 12. Ghost items, 13. expert mode and the object set.
  setupGhostItems(m_bRestored);
  startGhostItem();
  if (HMProfile* profile = getCurrentProfile()) setExpertMode(profile->isExpertMode());
  updateObjectSet();
  // 14. The archives light cycle.
  if (m_nSceneType == TYPE_ARCHIVES) {
    if (!m_pSpriteHole) QTHROW(Qel::FatalErrorException, "Archives needs Hole definition");
    if (!m_pOverlay) QTHROW(Qel::FatalErrorException, "Archives needs Overlay definition");
    dropStaleSpotlightCondition();
    // The lights fail soon after the player comes in, before the few things
    // there can all be found in the light.
    m_pArchivesTimer = makeTimer(ARCHIVES_FIRST_DARK, CB_ARCHIVES_START);
  }
  // 15. The pop-up opening. A zoom-in close-up has none: its close button
  // shows at once, as a pop-up's does once it is open.
  if (m_nSceneType == TYPE_HIDDENOBJECTS)
    openPopup();
  else if (m_nSceneType == TYPE_ZOOMIN && m_pCloseButton && !hasControl(m_pCloseButton))
    addControl(m_pCloseButton);
  // 16, 17. Wind and chaos of a restored scene.
  resumeEffects();
  processCommands();
}

void SceneMode::restoreShared() {
  Case* c = currentCase();
  if (!c->getSharedSceneData() || !c->getSharedSceneData()->isStored()) return;
  SceneRecord shared(c->getSharedSceneData().get());
  try {
    // The global part is checked whole before it changes anything; what
    // this scene does not know of it is carried, not refused.
    restoreFromSaveData(shared.data());
    m_bSharedKept = false;
  } catch (const Qel::Exception& e) {
    // A record that can't be read is set aside, as a scene's is: kept as a
    // copy, then the scenes go on with an empty bag and no shared
    // conditions. Without a copy it stays, and is not written over.
    const String error = String(e.getClassName()) + ": " + e.getMessage();
    const String copy = keepBadCopy("shared", c->getSharedSceneData().get(), error);
    if (copy.length() > 0) {
      logPrintf("Scene Load: damaged shared record set aside in %s as %s: %s\n", m_sSceneName.getChars(),
                copy.getChars(), error.getChars());
      c->setSharedSceneData(SmartPtr<HMSceneData>(new HMSceneData()));
    } else {
      logPrintf("Scene Load: damaged shared record kept as it is in %s: %s\n", m_sSceneName.getChars(),
                error.getChars());
      m_bSharedKept = true;
    }
  }
  m_sSharedSeen = c->getSharedSceneData()->getState();
}

bool SceneMode::sharedWrittenElsewhere() {
  SmartPtr<HMSceneData> shared = currentCase()->getSharedSceneData();
  return shared && shared->isStored() && shared->getState() != m_sSharedSeen;
}

String SceneMode::keepBadCopy(const char* record, HMSceneData* data, const String& error) {
  QTRACE();
  const String& text = data->getState();
  try {
    return saveBadCopy((getConfigFileName() + "." + record).getChars(), text.getChars(), text.length());
  } catch (const Qel::Exception& e) {
    logPrintf("Scene Load: no copy of the damaged record %s (%s): %s\n", record, error.getChars(), e.getMessage());
    return String();
  }
}

void SceneMode::resetCursors() {
  HMCursorManager* cursors = getCursorManager();
  if (!cursors) return;
  for (const char* name : kResetCursors) cursors->setContext(name, false);
}

void SceneMode::onLosingTop(GameMode* newTop) {
  QTRACE();
  HiddenObjectCore::onLosingTop(newTop);
  // The clicks on a mode over the scene (the one that closes it too) are
  // that mode's: a tip that comes by itself waits for a new rest after it.
  m_fPointerRest = 0.0f;
  takeHintMeter();
  // The next tip that comes by itself waits for the player to act on the
  // scene after this one.
  if (dynamic_cast<HMTipMode*>(newTop)) m_bActedSinceTip = false;
  if (!dynamic_cast<HMTipMode*>(newTop)) resetCursors();
  if (m_pSpriteHole) {
    m_pSpriteHole->onMouseMove(-1024, 0);
    m_pSpriteHole->refresh();
  }
  if (m_pDialog) onCallback(CB_DIALOG_CLOSED, 0);
  // A message is about this view: it neither stands over what opens above
  // (a puzzle, a close-up, a cutscene) nor comes back when that closes. A
  // tip is read beside it.
  if (!dynamic_cast<HMTipMode*>(newTop)) {
    // A place's end words covered before they were read are said again.
    if (isMessageShowing()) m_bEndWordsShown = false;
    dropMessage();
  }
}

void SceneMode::onBecomeTop() {
  QTRACE();
  if (HUD::current) HUD::current->setLock(false, 0);
  resetCursors();
  HiddenObjectCore::onBecomeTop();
  resumeSpotlight();
  attachHUD();
  setMessageVisible(true);
  if (!m_bPlaceNamed && m_sPlaceName.length() > 0) {
    m_bPlaceNamed = true;
    showPlaceName();
  }
  if (m_pLabelManager) m_pLabelManager->setHidden(false);
  HMProfile* profile = getCurrentProfile();
  if (!profile) return;
  setExpertMode(profile->isExpertMode());
  // A close-up shrinking away has left its result for its opener: top
  // again as a mode over it ends (the quit question, a tip), it neither
  // takes nor clears it.
  if (m_pPopupCloseTimer) return;
  // What a scene above left in the shared record (the bag, the shared
  // flags) is newer than this scene's copy: it is taken before anything
  // here runs or saves, whatever the scene above ended with (so the
  // command's end and "Completed" see a close-up's changes).
  if (sharedWrittenElsewhere()) restoreShared();
  const int code = profile->getSceneResultCode();
  // The close-up's completion is taken here, in the frame whose save holds
  // what its "Completed" does.
  if (code == SRC_COMPLETED) takeCloseUpCompletion();
  if (code == SRC_SAVE_AND_EXIT || code == SRC_BACK_TO_MAP) {
    if (!m_bChildExitHandled) {
      m_bChildExitHandled = true;
      saveAndExit(false, true);
    }
    return;
  }
  if (code == SRC_GO_TO_SCENE) {
    List<String>& names = profile->getSceneRequest();
    QASSERT(names.size() > 0);
    String target = names[0];
    goToScene(target.getChars());
    return;
  }
  if (code == SRC_NO_HANDLER && m_nSceneType != TYPE_HIDDENOBJECTS) {
    SmartPtr<HOItem> item = m_pProcessingItem;
    onCallback(CB_COMMAND_DONE, reinterpret_cast<intptr_t>(item.get()));
    if (item) {
      queueItemAction(item, "Closed", SmartPtr<HOItem>());
      processCommands();
    }
  } else if (code == SRC_COMPLETED && m_nSceneType != TYPE_HIDDENOBJECTS) {
    SmartPtr<HOItem> item = m_pProcessingItem;
    onCallback(CB_COMMAND_DONE, reinterpret_cast<intptr_t>(item.get()));
    if (HUD::current) HUD::current->setupInventory(m_lInventory, m_hInventoryCounts);
    if (item) {
      queueItemAction(item, "Completed", SmartPtr<HOItem>());
      processCommands();
    }
  }
  if (HUD::current) HUD::current->setupInventory(m_lInventory, m_hInventoryCounts);
  profile->setSceneResultCode(SRC_NONE);
  SoundtrackManager* music = GameMode::getApp()->getSoundtrackManager();
  if (music) {
    String own = "Scene::" + m_sSceneName.substring(0, 7);
    if (music->hasContext(own.getChars()))
      music->setContext(own.getChars(), 0);
    else if (music->hasContext("Scene"))
      music->setContext("Scene", 0);
  }
  showFirstHiddenObjectsTip();
}

void SceneMode::takeCloseUpCompletion() {
  if (m_sOpenedCloseUp.length() == 0) return;
  Case* c = currentCase();
  if (c && c->getSceneTable().hasKey(m_sOpenedCloseUp) && c->getSceneTable().get(m_sOpenedCloseUp))
    c->getSceneTable().get(m_sOpenedCloseUp)->setCompleted(false);
  m_sOpenedCloseUp = String();
  noteSceneProgress();
}

void SceneMode::onEndMode() {
  QTRACE();
  // Before the mode lets its sprites go: the HUD keeps its own, and goes
  // back to the opener at once (a fade shows the opener with its panel).
  handHUDDown(this);
  HiddenObjectCore::onEndMode();
  resetCursors();
  // The chaos loop ends with the scene.
  if (m_pChaosSound) m_pChaosSound->stop();
}

void registerSceneMode() {
  ScenePlayHooks& hooks = getScenePlayHooks();
  if (!hooks.createSceneMode) hooks.createSceneMode = [](const char* file, bool) -> GameMode* { return new SceneMode(file); };
  if (!hooks.namePlace)
    hooks.namePlace = [](GameMode* mode, const char* name) {
      if (auto* scene = dynamic_cast<SceneMode*>(mode)) scene->setPlaceName(name);
    };
  if (!hooks.isSceneMode) hooks.isSceneMode = [](GameMode* mode) { return dynamic_cast<SceneMode*>(mode) != nullptr; };
}
