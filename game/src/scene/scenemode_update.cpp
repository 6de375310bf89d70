// SceneMode: the per-frame step, the end of a completed scene and the
// message line.
#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "core/modetransition.h"
#include "hmdialog.h"
#include "hmprofile.h"
#include "overlaylayers.h"
#include "scene/hud.h"
#include "scene/scenemode.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

void SceneMode::onUpdate(float dt) {
  QTRACE();
  // 1. The tip timer.
  advanceTimer(m_pTipTimer, dt);
  if (m_bEndWordsShown && isMessageShowing()) m_fEndWordsSeconds += dt;
  // 2. The core's frame work.
  HiddenObjectCore::onUpdate(dt);
  // 3. Pop-up opening.
  if (m_pPopupOpenTimer) {
    if (advanceTimer(m_pPopupOpenTimer, dt)) {
      if (m_pCloseButton) addControl(m_pCloseButton);
      m_pPopupOpenTimer = SmartPtr<Timer>();
    }
    return;
  }
  // The scene ends only from the top: a tip or menu shown over it is closed
  // first. Asked anew at each step, as a step may show a tip over it.
  const auto onTop = [this] { return GameMode::getApp()->getTopMode() == static_cast<GameMode*>(this); };
  if (onTop() && m_sGoToWhenTop.length() > 0 && !(m_bEndWordsShown && isMessageShowing())) {
    const String target = m_sGoToWhenTop;
    goToScene(target.getChars());
    return;
  }
  // A new place's news once its step's message is read (before the scene
  // may end).
  if (m_bNewPlaceNews && onTop() && !isMessageShowing() && isReadyForTip()) tellOfNewPlace();
  // 4. Pop-up closing.
  if (m_pPopupCloseTimer) {
    if (advanceTimer(m_pPopupCloseTimer, dt) && onTop()) {
      m_pPopupCloseTimer = SmartPtr<Timer>();
      endMode();
    }
    return;
  }
  // 5. The completed flag.
  HMSceneData* record = getSceneRecord();
  const bool completed = record && record->isCompleted();
  // 6. A hiddenobjects close-up with only ghost items left completes.
  if (!completed && m_nSceneType == TYPE_HIDDENOBJECTS) {
    int ghosts = 0;
    for (int i = 0; i < m_lItems.size(); ++i) {
      const HOItem* item = m_lItems[i].get();
      if (item->hTags.hasKey("ghost") && item->nState != HO_STATE_FOUND && item->nState != HO_STATE_NOTTOFIND) ++ghosts;
    }
    if (ghosts >= countItemsToFind(SmartPtr<HOGroup>()) && m_nActiveFoundEffects == 0 && m_nPendingFoundEvents == 0)
      closeScene(true);
  }
  HMProfile* profile = getCurrentProfile();
  record = getSceneRecord();
  // 7. The end of a completed scene; its light cycle is over (stopped once:
  // a stopped cycle has no timer).
  if (completed && (m_pArchivesTimer || m_bPendingArchivesDialog1 || m_bPendingArchivesDialog2)) stopArchivesCycle();
  if (completed && record && !m_pProcessingItem && m_nPendingFoundEvents <= 0) {
    if (!record->isClosed()) {
      if (m_nEndSoundState == 0) {
        m_pEndSound->play();
        m_nEndSoundState = 1;
      } else if (m_nEndSoundState == 1) {
        if (!m_pEndSound->isPlaying()) m_nEndSoundState = 2;
      } else if (!m_pDialog) {
        if (m_nSceneType == TYPE_HIDDENOBJECTS) {
          if (m_pCurrentItem) setCurrentItem(SmartPtr<HOItem>());
          if (profile) profile->setSceneResultCode(SRC_COMPLETED);
        }
        ensureSaveState();
        getSceneRecord()->setClosed(true);
        noteSceneProgress();
        queueEndActions();
      }
    } else if (!m_pDialog && !m_bEndDone && onTop() && !isMessageShowing() && !sayEndWords()) {
      // A message of the end is read before the scene goes. A full scene keeps its completed flag: the case map reads it to
      // advance. A close-up's stays until its opener has taken it (and
      // clears it, so opening it again does not end it again): a kill or a
      // Save & Exit before then reopens it done. The end is played out once. The opener hears of the
      // completion here as well: a close-up started again after its end
      // actions (opened again, or restored from a save made while they ran)
      // did not set the result code in this mode, and its opener would wait
      // for it for good.
      m_bEndDone = true;
      saveSceneState(false);
      noteSceneProgress();
      if (profile) profile->setSceneResultCode(SRC_COMPLETED);
      if (m_nSceneType == TYPE_HIDDENOBJECTS) {
        closePopup();
      } else {
        if (isScene("c01_10b.hos") || isScene("c01_10a.hos"))
          endMode();
        else
          endWithTransition(new TrnFadeToBlack(0.5f));
      }
    }
  } else if (!m_pProcessingItem && m_bCloseRequested && !m_pDialog) {
    // 8. A close-up closed without completion.
    m_bCloseRequested = false;
    saveSceneState(false);
    if (profile) profile->setSceneResultCode(SRC_NO_HANDLER);
    closePopup();
  }
  // 9-10. The spotlight follows the mouse and the archives' light cycle
  // runs only while the scene is on top, asked again here: a fade the
  // scene's end pushed above it in this update leaves the darkness as the
  // scene left it, the hole parked.
  if (GameMode::getApp()->getTopMode() == static_cast<GameMode*>(this)) {
    if (m_pSpriteHole) holeToMouse();
    advanceTimer(m_pArchivesTimer, dt);
  }
  // 11. The end of a penalty: its particles in flight finish.
  if (m_pPenaltyTimer && advanceTimer(m_pPenaltyTimer, dt)) {
    if (m_pPenaltyEmitter) {
      addParticles(m_pPenaltyEmitter->detachParticles());
      removeUpdateTarget(m_pPenaltyEmitter.get());
    }
    m_pPenaltyTimer = SmartPtr<Timer>();
  }
  // 12. Tips.
  updateTips(dt);
  // 13. Wind and chaos.
  advanceTimer(m_pWindTimer, dt);
  if (m_pWindEmitter) m_pWindEmitter->onUpdate(dt);
  advanceTimer(m_pChaosTimer, dt);
  for (int i = 0; i < m_lChaosEmitters.size(); ++i) m_lChaosEmitters[i]->onUpdate(dt);
  // The delay of "Finish" and "FindInvItems".
  advanceTimer(m_pDelayTimer, dt);
}

void SceneMode::setMessageVisible(bool visible) {
  if (m_pMessageLabel) m_pMessageLabel->setVisible(visible);
  if (m_pMessageBack) m_pMessageBack->setVisible(visible);
  if (m_pMessageCue) m_pMessageCue->setVisible(visible);
}

bool SceneMode::closeMessage() {
  if (!isMessageShowing()) return false;
  if (m_bMessageClosing) return true;
  if (m_bEndWordsShown && m_fEndWordsSeconds < END_WORDS_FIRM_SECONDS) return true;
  m_bMessageClosing = true;
  Sprite* sprites[] = {m_pMessageLabel.get(), m_pMessageBack.get(), m_pMessageCue.get()};
  for (Sprite* sprite : sprites) {
    if (!sprite) continue;
    sprite->clearControllers();
    sprite->addController(new SCLinearFade(sprite->getAlpha(), 0.0f, 0.25f, true));
  }
  return true;
}

void SceneMode::dropMessage() {
  m_bMessageClosing = false;
  Sprite* sprites[] = {m_pMessageLabel.get(), m_pMessageBack.get(), m_pMessageCue.get()};
  for (Sprite* sprite : sprites) {
    if (!sprite) continue;
    sprite->clearControllers();
    sprite->setAlpha(0.0f);
  }
}

bool SceneMode::sayEndWords(bool goingOn) {
  // Every place ends with the same words, read on the place itself: after
  // what its last step said and once what was shown over it has closed.
  GameApp* app = GameMode::getApp();
  const HMSceneData* record = getSceneRecord();
  if (m_bEndWordsShown) return isMessageShowing();
  if (m_nSceneType != TYPE_SCENE && m_nSceneType != TYPE_ARCHIVES) return false;
  // A place going on to another does not send the player to the map.
  const char* words = goingOn ? "PlaceDoneGoOn" : "PlaceDone";
  if (!record || !record->isCompleted() || !app->hasString(words)) return false;
  if (m_pDialog || isMessageShowing() || app->getTopMode() != static_cast<GameMode*>(this)) return true;
  m_bEndWordsShown = true;
  m_fEndWordsSeconds = 0.0f;
  showMessage(app->getString(words));
  return true;
}

bool SceneMode::isMessageShowing() {
  return m_pMessageLabel && m_pMessageLabel->isVisible() && m_pMessageLabel->getControllerCount() > 0;
}

float SceneMode::messageSeconds(const String& text) {
  // Time to read it: a moment to look up, then about thirteen letters a
  // second, never less than three seconds.
  const float reading = 1.5f + 0.075f * static_cast<float>(text.length());
  return reading < 3.0f ? 3.0f : reading;
}

Qel::List<Rect> SceneMode::getClickableBounds() {
  Qel::List<Rect> out;
  for (int i = 0; i < m_lSceneItems.size(); ++i) {
    SmartPtr<HOItem> item = m_lSceneItems[i];
    const bool takesClicks =
        item->nState == HO_STATE_PLAY || item->nState == HO_STATE_SUSPENDED || item->nState == HO_STATE_NOTTOFIND;
    if (!takesClicks || !item->pSprite || !item->pSprite->isVisible() || !item->pSprite->getImage() ||
        !isClickable(item))
      continue;
    out.add(item->pSprite->getDrawnBounds());
  }
  GameApp* app = GameMode::getApp();
  if (HUD::current) {
    const int top = HUD::current->getShownTop(0, app->getScreenWidth());
    if (top < app->getScreenHeight()) out.add(Rect(0, top, app->getScreenWidth(), app->getScreenHeight()));
  }
  return out;
}

void SceneMode::showPlaceName() {
  // In the top middle, where the message line comes (which then takes it),
  // or the nearest place clear of what takes a click.
  m_placeName.show(this, m_sPlaceName, 22, OverlayLayers::MESSAGE_BACK, OverlayLayers::MESSAGE_TEXT,
                   PLACE_NAME_SECONDS, getClickableBounds());
}

bool SceneMode::isPlaceNameShowing() const { return m_placeName.isShowing(); }

void SceneMode::showMessage(const String& text) {
  QTRACE();
  if (!m_pMessageLabel || !m_pMessageBack) return;
  // The message takes the top of the screen: a place's name there goes.
  m_placeName.drop(this);
  setMessageVisible(true);
  m_bActedSinceMessage = false;
  m_bMessageClosing = false;
  placeMessage(Rect(), Point());
  m_pMessageLabel->setText(text.getChars());
  Sprite* sprites[] = {m_pMessageLabel.get(), m_pMessageBack.get(), m_pMessageCue.get()};
  for (Sprite* sprite : sprites) {
    if (!sprite) continue;
    sprite->clearControllers();
    List<SpriteController*> steps;
    steps.add(new SCLinearFade(0.0f, 1.0f, 0.25f, true));
    steps.add(new SCDelay(messageSeconds(text)));
    steps.add(new SCLinearFade(1.0f, 0.0f, 0.25f, true));
    sprite->addController(new SCQueue(steps));
  }
}
