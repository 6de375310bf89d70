// SceneMode: the tutorial tips of the first scenes, due by scene kind, the
// held and carried fox, the ghost items and three timers.
#include <cmath>

#include "anim/animsprite.h"
#include "core/gameapp.h"
#include "hmprofile.h"
#include "hmtipmanager.h"
#include "hmtipmode.h"
#include "scene/houilabel.h"
#include "scene/hud.h"
#include "scene/labelmanager.h"
#include "scene/scenelinks.h"
#include "scene/scenemode.h"

using Qel::SmartPtr;
using Qel::String;

namespace {

// An arrow's tip (at its lowest) just inside the task list's frame, above
// its first row; without a label, over the list's middle.
const Point kAtTheList(512.0f, 696.0f);

// The pictures of the listed items still in play, as drawn.
Qel::List<Rect> picturesToFind(const Qel::List<SmartPtr<HOGroup>>& groups) {
  Qel::List<Rect> out;
  for (int i = 0; i < groups.size(); ++i)
    for (int k = 0; k < groups[i]->lItems.size(); ++k) {
      HOItem* item = groups[i]->lItems[k].get();
      if (item->nState == HO_STATE_PLAY && item->pSprite) out.add(item->pSprite->getContentBounds());
    }
  return out;
}

// Above the words of the list's first shown label where the arrow covers
// none of the pictures still to find: a place along the label's words, from
// their middle outward; then the next label's. With no such place, the first
// label's middle.
Point atTheList(KLLabelManager* list, const Qel::List<Rect>& keepClear) {
  if (!list) return kAtTheList;
  SmartPtr<AnimSprite> arrow(new AnimSprite("help_arrow.anim", kAtTheList, 1));
  const Rect bounds = arrow->getBounds();
  auto clear = [&](float x) {
    Rect moved = bounds;
    moved.offset(static_cast<int>(x - kAtTheList.x), 0);
    for (int i = 0; i < keepClear.size(); ++i)
      if (moved.intersects(keepClear[i])) return false;
    return true;
  };
  bool first = true;
  Point fallback = kAtTheList;
  const Qel::List<SmartPtr<KLHOUILabel>> labels = list->getLabels();
  for (int i = 0; i < labels.size(); ++i) {
    SmartPtr<KLHOUILabel> label = labels[i];
    if (!label->getTextArea() || !list->getShownLabels().containsValue(label)) continue;
    const float left = label->textLeft(label->getPosition());
    const float width = static_cast<float>(label->textWidth());
    const float middle = std::round(left + width / 2.0f);
    if (first) fallback = Point(middle, kAtTheList.y);
    first = false;
    for (float step = 0.0f; step <= width / 2.0f; step += 4.0f)
      for (float x : {middle - step, middle + step})
        if (clear(x)) return Point(x, kAtTheList.y);
  }
  return fallback;
}

SmartPtr<HMTipData> tipData(const Point& anchor) {
  SmartPtr<HMTipData> data(new HMTipData());
  data->anchor = anchor;
  return data;
}

// The item's screen position with an arrow there, and its picture lit.
void pointAt(HMTipData* data, HOItem* item, float angle) {
  data->arrows.add(SmartPtr<Arrow>(new Arrow(item->getScreenPosition(), angle)));
  if (item->pSprite) data->holes.add(item->pSprite->getContentBounds());
}

// Shown even while the profile has its tips switched off.
bool showForced(HMProfile* profile, const char* name, HMTipData* data) {
  const bool enabled = profile->areTipsEnabled();
  profile->setTipsEnabled(true);
  const bool shown = profile->getTipManager()->showTipOnce(true, name, data);
  profile->setTipsEnabled(enabled);
  return shown;
}

}  // namespace

void SceneMode::notePointerRest(float dt) {
  GameApp* app = GameMode::getApp();
  const Point p = app->getMousePoint();
  // Clicks made on a mode over the scene (a tip's OK, a dialogue) are not
  // the scene's to see: the rest starts again once the scene is on top.
  // Nor does a press held down rest: its release is the scene's.
  const bool pressed = app->isMouseButtonDown(1) || app->isMouseButtonDown(3);
  if ((m_bPointerNoted && p != m_ptPointerRest) || pressed || app->getTopMode() != static_cast<GameMode*>(this))
    m_fPointerRest = 0.0f;
  else
    m_fPointerRest += dt;
  m_ptPointerRest = p;
  m_bPointerNoted = true;
}

bool SceneMode::isReadyForTip() const {
  return isPointerResting() && m_bActedSinceTip && !m_pProcessingItem && !m_bBusy && m_nPendingFoundEvents == 0 &&
         m_nActiveFoundEffects == 0;
}

Qel::List<Rect> SceneMode::getTipKeepClear() {
  Qel::List<Rect> out;
  for (int i = 0; i < m_lSceneItems.size(); ++i) {
    HOItem* item = m_lSceneItems[i].get();
    if (item->nClass != HO_HIDDENOBJECT || item->nState != HO_STATE_PLAY || !item->pSprite ||
        !item->pSprite->isVisible() || !item->pSprite->getImage())
      continue;
    // Where the picture lies at its full size: an opening close-up grows its
    // things from small, round its middle, keeping their top-left corners.
    Rect at = item->pSprite->getImage()->getDataRect();
    const Point p = item->pSprite->getPosition();
    at.offset(static_cast<int>(p.x), static_cast<int>(p.y));
    out.add(at);
  }
  return out;
}

void SceneMode::updateTips(float dt) {
  GameApp* app = GameMode::getApp();
  notePointerRest(dt);
  // A tip over an open dialogue would close it: the tip waits until it has
  // been read. Nor does it come beside the message line: it waits until the
  // message is gone and the player has acted on the scene since.
  if (app->getTopMode() != this || m_bTipsDisabled || m_pDialog) return;
  if (isMessageShowing() || !m_bActedSinceMessage) return;
  // A tip comes while the pointer rests and no step runs: the player's
  // click is not taken by a tip that appears under it, nor does a step's
  // scene come over a tip. Its timers still run.
  const bool resting = isReadyForTip();
  // A place's name, shown as it is entered, is read before a tip comes (the
  // question whether to show tips at all may come beside it).
  const bool named = isPlaceNameShowing();
  HMProfile* profile = getCurrentProfile();
  if (!profile || !profile->getTipManager()) return;
  HMTipManager* tips = profile->getTipManager();
  const SceneLinks& links = getSceneLinks();
  bool shown = false;

  if (m_nSceneType == TYPE_SCENE && resting) {
    if (!profile->areTipsAsked()) {
      profile->setTipsAsked(true);
      noteProgress();
      app->pushMode(new HMConfirmTutorialDialog());
      shown = true;
    } else if (!named && !tips->isTipShown("TutorialStart")) {
      SmartPtr<HMTipData> data = tipData(Point(512.0f, 334.0f));
      data->arrows.add(SmartPtr<Arrow>(new Arrow(atTheList(m_pLabelManager, picturesToFind(m_lGroups)), 0.0f)));
      tips->showTipOnce(true, "TutorialStart", data.get());
    } else if (!named && !tips->isTipShown("TutorialStart2") && !m_lInventory.isEmpty()) {
      // The bag's tip comes once something has gone into the bag, with the
      // bag open.
      if (tips->showTipOnce(true, "TutorialStart2", nullptr) && profile->areTipsEnabled() && HUD::current)
        HUD::current->moveInventory(1, false);
    }
    if (!named && m_pCurrentItem && m_pCurrentItem->sName == "inv_fox") {
      SmartPtr<HMTipData> data = tipData(Point(212.0f, 234.0f));
      if (m_hItems.hasKey("c01_1a_painting_3_bad")) pointAt(data.get(), m_hItems.get("c01_1a_painting_3_bad").get(), 135.0f);
      shown = tips->showTipOnce(true, "TipUsingTools2", data.get()) || shown;
    } else if (!named && m_hInventory.hasKey("inv_fox") && !tips->isTipShown("TipUsingTools")) {
      if (profile->areTipsEnabled() && links.hudSetLock) links.hudSetLock(true, 1);
      SmartPtr<HMTipData> data(new HMTipData());
      pointAt(data.get(), m_hInventory.get("inv_fox").get(), 0.0f);
      shown = tips->showTipOnce(true, "TipUsingTools", data.get()) || shown;
    }
  } else if (m_nSceneType == TYPE_HIDDENOBJECTS && m_pTipTimer->isExpired() && m_nPendingFoundEvents == 0 && !named) {
    if (!tips->isTipShown("TipInactivity")) {
      if (advanceTimer(m_pInactivityTimer, dt) && resting && !m_pProcessingItem)
        shown = tips->showTipOnce(true, "TipInactivity", nullptr) || shown;
    }
    if (!tips->isTipShown("TipGhostFace")) {
      Point ghost;
      if (advanceTimer(m_pGhostTipTimer, dt) && resting && !m_pProcessingItem && links.ghostTipPoint &&
          links.ghostTipPoint(this, ghost)) {
        if (links.hudSetLock) links.hudSetLock(true, 0);
        SmartPtr<HMTipData> data(new HMTipData());
        data->arrows.add(SmartPtr<Arrow>(new Arrow(Point(ghost.x, ghost.y + 15.0f), 0.0f)));
        shown = showForced(profile, "TipGhostFace", data.get()) || shown;
      }
    } else if (resting && !tips->isTipShown("TipGhostFace2")) {
      for (int i = 0; i < m_lGroups.size(); ++i) {
        const SmartPtr<HOGroup>& group = m_lGroups[i];
        if (group->lItems.isEmpty()) continue;
        HOItem* item = group->lItems[0].get();
        if (item->nState != HO_STATE_PLAY || !item->hTags.hasKey("ghost")) continue;
        const Point p = item->getScreenPosition();
        const int halfW = app->getScreenWidth() / 2;
        const int halfH = app->getScreenHeight() / 2;
        float angle;
        if (p.x < halfW)
          angle = p.y < halfH ? -135.0f : 135.0f;
        else
          angle = p.y < halfH ? -45.0f : 45.0f;
        SmartPtr<HMTipData> data(new HMTipData());
        pointAt(data.get(), item, angle + 90.0f);
        shown = showForced(profile, "TipGhostFace2", data.get()) || shown;
        break;
      }
    }
    shown = (resting && showFirstHiddenObjectsTip()) || shown;
  }
  if (shown) m_pTipTimer->restart();
}

bool SceneMode::showFirstHiddenObjectsTip() {
  HMProfile* profile = getCurrentProfile();
  if (m_nSceneType != TYPE_HIDDENOBJECTS || !isScene("c01_01a_hos.hos") || !profile) return false;
  HMTipManager* tips = profile->getTipManager();
  if (!tips || tips->isTipShown("TipFirstHO")) return false;
  // It teaches what the first scene's tip taught (click what the list
  // names): a player who read that one does not read it again.
  if (tips->isTipShown("TutorialStart")) {
    tips->setTipShown("TipFirstHO", true);
    return false;
  }
  SmartPtr<HMTipData> data = tipData(Point(512.0f, 334.0f));
  data->arrows.add(SmartPtr<Arrow>(new Arrow(atTheList(m_pLabelManager, picturesToFind(m_lGroups)), 0.0f)));
  return tips->showTipOnce(true, "TipFirstHO", data.get());
}
