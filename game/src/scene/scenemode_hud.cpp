// SceneMode with the HUD: attaching it, the inventory bar kept in step
// with the core's inventory (queued additions, counts, flying items), the
// scene's mouse and keys, hints, the wrong-click penalty and the place of
// the message box.
#include <cctype>

#include "anim/motioncontrollers.h"
#include "anim/spritecontroller.h"
#include "core/applog.h"
#include "core/gameapp.h"
#include "hmapp.h"
#include "hmcursormanager.h"
#include "hmdialog.h"
#include "hmprofile.h"
#include "hmtipmanager.h"
#include "platform/soundsample.h"
#include "qel2/error.h"
#include "scene/hud.h"
#include "scene/scenemode.h"
#include "hocore/scopeeffect.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;
using Qel::notNULL;

namespace {

const char* const kHoverCursors[] = {"cursor-examine", "cursor-gears", "cursor-zoomin", "cursor-left",
                                     "cursor-right",   "cursor-up",    "cursor-down"};

const Point kBarLanding(232.0f, 722.0f);

void setCursor(const char* name, bool on) {
  HMCursorManager* cursors = getCursorManager();
  if (cursors && cursors->hasContext(name)) cursors->setContext(name, on);
}

// A copy of the cached picture sharing its pixels, centred on its pixels.
SmartPtr<Image> flightPicture(const char* imageName) {
  SmartPtr<Image> picture = GameApp::getInstance()->getImage(imageName)->clone(false);
  picture->alignInsPoint(Image::ALIGN_DATA | Image::ALIGN_VCENTER | Image::ALIGN_HCENTER);
  return picture;
}

HMTipManager* tipManager() {
  HMProfile* profile = getCurrentProfile();
  return profile ? profile->getTipManager() : nullptr;
}

}  // namespace

List<int> sceneHintTimes() {
  List<int> times;
  for (int t = 30; t <= 120; t += 10) times.add(t);
  return times;
}

void SceneMode::attachHUD() {
  QTRACE();
  HUD* hud = HUD::current;
  if (!hud) return;
  hud->attach(this);
  hud->setSceneMode(this);
  hud->setHintTimes(sceneHintTimes());
  // Enabled first: enabling a meter a puzzle switched off starts it over.
  hud->setHintEnabled(true);
  hud->setHintState(m_nHintUsages, m_fHintPercentage);
}

void SceneMode::takeHintMeter() {
  // The HUD shows this scene's meter only while it is over this scene: a
  // close-up or a puzzle above shows its own.
  HUD* hud = HUD::current;
  if (!hud || hud->getParentMode() != static_cast<GameMode*>(this)) return;
  m_fHintPercentage = hud->getHintPercentage();
  m_nHintUsages = hud->getHintUsages();
}

void SceneMode::detachHUD() {
  HUD* hud = HUD::current;
  if (!hud || hud->getParentMode() != static_cast<GameMode*>(this)) return;
  hud->setSceneMode(nullptr);
  hud->detach();
}

bool SceneMode::handHUDDown(GameMode* leaving) {
  HUD* hud = HUD::current;
  if (!hud || !leaving || hud->getParentMode() != leaving) return false;
  GameApp* app = GameApp::getInstance();
  SceneMode* below = nullptr;
  for (int i = 0; i + 1 < app->getModeCount(); ++i)
    if (app->getMode(i) == leaving) {
      below = dynamic_cast<SceneMode*>(app->getMode(i + 1));
      break;
    }
  if (below) {
    below->attachHUD();
  } else {
    hud->setSceneMode(nullptr);
    hud->detach();
  }
  return true;
}

// --- inventory ---

void SceneMode::cmdAddToInventory(const char* name) { cmdAddToInventory(name, false); }

void SceneMode::cmdAddToInventory(const char* name, bool pulse) {
  QTRACE();
  if (m_bQueueAddedInvItems && !m_bCollectingInvItems) {
    m_lQueuedInvItems.add(String(name));
    return;
  }
  SmartPtr<HOItem> item = m_hItems.get(String(name));
  // Nor a second slot on the bar.
  if (alreadyInInventory(item->sName.getChars())) return;
  HiddenObjectCore::cmdAddToInventory(name);
  if (HUD* hud = HUD::current) {
    hud->moveInventory(1, false);
    hud->addInventoryItem(item, false, pulse);
  }
}

void SceneMode::cmdIncrementInventory(const char* name) { cmdIncrementInventory(name, false); }

void SceneMode::cmdIncrementInventory(const char* name, bool pulse) {
  QTRACE();
  if (m_bQueueAddedInvItems && !m_bCollectingInvItems) {
    m_lQueuedIncItems.add(String(name));
    return;
  }
  SmartPtr<HOItem> item = m_hItems.get(String(name));
  const String& key = item->sName;
  if (m_hInventoryCounts.hasKey(key)) {
    m_hInventoryCounts.set(key, m_hInventoryCounts.get(key) + 1);
  } else {
    if (m_hInventory.hasKey(key))
      QTHROWF(Qel::FatalErrorException,
              "Inventory Item: %s, being incremented after normally added. Just use incrementInventoryItem.",
              key.getChars());
    m_hInventoryCounts.set(key, 1);
    cmdAddToInventory(name, pulse);
  }
  if (HUD* hud = HUD::current) {
    hud->moveInventory(1, false);
    hud->updateInventoryItem(item, m_hInventoryCounts.get(key));
  }
}

void SceneMode::cmdRemoveFromInventory(const char* name) {
  QTRACE();
  HiddenObjectCore::cmdRemoveFromInventory(name);
  HUD* hud = HUD::current;
  if (!hud) return;
  // A bag set aside (a damaged record) may lack what the scene's own record
  // says it took: nothing to take out then.
  if (!hud->findItem(name)) {
    logPrintf("Scene: %s removes '%s', which is not in the bag\n", m_sSceneName.getChars(), name);
    return;
  }
  hud->removeInventoryItem(m_hItems.get(String(name)));
}

void SceneMode::cmdAddToInventoryFly(const char* imageName, Point from, const char* firstName) {
  QTRACE();
  QASSERT(notNULL(m_pProcessingItem));
  SmartPtr<Sprite> sprite(new Sprite(flightPicture(imageName), from, 11144));
  addSprite(sprite);
  SCQueue* flight = new SCQueue();
  flight->add(new SCVerticalParabola(from, kBarLanding, 722.0f, 1.0f));
  flight->add(new SCCallback(this, CB_COMMAND_DONE, reinterpret_cast<intptr_t>(m_pProcessingItem.get())));
  flight->add(new SCCallback(this, CB_FOUND_FOLLOWUP_DONE, 0));
  flight->add(new SCRemove());
  sprite->addController(flight);
  if (HUD* hud = HUD::current) {
    hud->moveInventory(1, false);
    if (firstName) hud->moveInvFirstPosition(firstName);
  }
  // A thing on its way to the bag is on disk at the end of this frame: a
  // kill meanwhile restarts its flight.
  noteSceneProgress();
}

void SceneMode::cmdFlyItem(const char* imageName, Point from, Point to) {
  QTRACE();
  ++m_nPendingFoundEvents;
  SmartPtr<Sprite> sprite(new Sprite(flightPicture(imageName), from, 10011));
  addSprite(sprite);
  SCQueue* flight = new SCQueue();
  flight->add(new SCVerticalParabola(from, to, 100.0f, 1.0f));
  flight->add(new SCCallback(this, CB_COMMAND_DONE, reinterpret_cast<intptr_t>(m_pProcessingItem.get())));
  flight->add(new SCRemove());
  sprite->addController(flight);
}

String SceneMode::namedArrivals(const List<String>& added) {
  // The things by the names their slots show ("An oil can" reads "an oil
  // can" inside the sentence, "TNT" stays); empty when the table lacks one
  // of them.
  GameApp* app = GameMode::getApp();
  if (!app->hasString("HOSFindInvNamed") || !app->hasString("HOSFindInvAnd")) return String();
  String names;
  for (int i = 0; i < added.size(); ++i) {
    const String key = "Tooltip_" + added[i];
    if (!app->hasString(key.getChars())) return String();
    String name(app->getString(key.getChars()));
    const unsigned char* c = reinterpret_cast<const unsigned char*>(name.getChars());
    if (std::isupper(c[0]) && !std::isupper(c[1]))
      name = name.left(1).lower() + name.mid(1);
    if (i > 0) names += i + 1 < added.size() ? String(", ") : " " + String(app->getString("HOSFindInvAnd")) + " ";
    names += name;
  }
  String text(app->getString("HOSFindInvNamed"));
  const int at = text.find("%s", 0);
  if (at < 0) return String();
  return text.left(at) + names + text.mid(at + 2);
}

void SceneMode::doFindInvItems() {
  QTRACE();
  m_bCollectingInvItems = true;
  List<String> held;
  for (int i = 0; i < m_lInventory.size(); ++i) held.add(m_lInventory[i]->sName);
  for (int i = 0; i < m_lQueuedInvItems.size(); ++i) cmdAddToInventory(m_lQueuedInvItems[i].getChars(), true);
  List<String> added = m_lQueuedInvItems;
  for (int i = 0; i < m_lQueuedIncItems.size(); ++i) {
    const String name = m_lQueuedIncItems[i];
    if (!added.containsValue(name) && !held.containsValue(name)) {
      added.add(name);
      cmdIncrementInventory(name.getChars(), true);
    } else {
      cmdIncrementInventory(name.getChars());
    }
  }
  if (added.isEmpty()) {
    onCallback(CB_COMMAND_DONE, reinterpret_cast<intptr_t>(m_pProcessingItem.get()));
    return;
  }
  if (HUD* hud = HUD::current) hud->setLock(true, 1);
  playSampleByName("collect_object_inventory", false, -1);
  String text = namedArrivals(added);
  if (text.length() == 0) {
    // One new thing has a text of its own where the table gives one. Only the
    // one "%d" is a format: any other "%" stays as it stands.
    GameApp* app = GameMode::getApp();
    const char* key = added.size() == 1 && app->hasString("HOSFindInvItem") ? "HOSFindInvItem" : "HOSFindInvItems";
    text = app->getString(key);
    const int at = text.find("%d", 0);
    if (at >= 0) text = text.left(at) + String::format("%d", added.size()) + text.mid(at + 2);
  }
  m_lQueuedInvItems.clear();
  m_lQueuedIncItems.clear();
  // The bag changed: on disk at the end of this frame, not when the dialogue
  // is closed (a kill in between would leave the things in the queue).
  noteSceneProgress();
  doDialog(text.getChars(), "", nullptr, false);
}

// --- mouse and keys ---

bool SceneMode::onKeyDown(int key, int) {
  if (key == 27) {
    if (m_nSceneType != TYPE_HIDDENOBJECTS || m_pCloseButton) {
      openInGameMenu(this);
      return true;
    }
    return false;
  }
  if (key == 'e') {
    // The scene's sparkles follow the flag.
    if (HMProfile* profile = getCurrentProfile()) setExpertMode(!profile->isExpertMode());
    return false;
  }
  return false;
}

bool SceneMode::onMouseMove(int x, int y) {
  HiddenObjectCore::onMouseMove(x, y);
  for (const char* name : kHoverCursors) setCursor(name, false);
  const Point p(static_cast<float>(x), static_cast<float>(y));
  if (HUD::current && HUD::current->containsPoint(p)) {
    setCursor("HMHud", true);
  } else {
    setCursor("HMHud", false);
    SmartPtr<HOItem> item = hitTest(p, List<int>(HO_INVENTORY, HO_SCENEITEM));
    if (item && item->hTags.hasKey("cursor")) setCursor(item->hTags.get("cursor").lower().getChars(), true);
  }
  if (getCurrentItem()) updateScopeEffect();
  return true;
}

bool SceneMode::onMouseButtonUp(int button, int x, int y) {
  m_fPointerRest = 0.0f;
  // The message says a click moves on: the first click, wherever it lands,
  // fades it out and is the player acting after it. One on its box does
  // only that; one elsewhere goes on to what lies there.
  if (isMessageShowing()) {
    const bool onBox = m_pMessageBack->getContentBounds().contains(x, y);
    closeMessage();
    m_bActedSinceMessage = true;
    if (onBox) return true;
  }
  // A click on where the bar lies when up, made while it slides, is the
  // bar's once it is up.
  if (HUD::current && HUD::current->getSceneMode() == this && HUD::current->holdClick(button, x, y)) return true;
  if (m_bBusy || m_nEndSoundState == 1) return false;
  // A completed scene plays out its end: its things open nothing more.
  const HMSceneData* record = getSceneRecord();
  if (m_bEndDone || (record && record->isCompleted())) return false;
  if (getCurrentItem() && HUD::current &&
      HUD::current->containsPoint(Point(static_cast<float>(x), static_cast<float>(y)))) {
    setCurrentItem(SmartPtr<HOItem>());
    m_bActedSinceTip = m_bActedSinceMessage = true;
    return true;
  }
  // A click the scene takes (on a thing) is the player acting on it.
  const bool taken = HiddenObjectCore::onMouseButtonUp(button, x, y);
  if (taken) m_bActedSinceTip = m_bActedSinceMessage = true;
  return taken;
}

bool SceneMode::onMouseButtonDown(int, int, int) {
  m_fPointerRest = 0.0f;
  return false;
}

bool SceneMode::isPointOnItem(SmartPtr<HOItem> item, Point p) {
  // A thing of the bag is taken anywhere on its slot.
  if (item->nClass == HO_INVENTORY && HUD::current) {
    const HUDInvItem* slot = HUD::current->findItem(item->sName.getChars());
    if (slot && slot->m_pSprite && slot->m_pSprite == item->pSprite)
      return HUD::current->getSlotRect(item->sName.getChars()).contains(p);
  }
  return HiddenObjectCore::isPointOnItem(item, p);
}

// --- hints, scope and penalty ---

bool SceneMode::triggerHint() {
  if (showRandomHint()) return true;
  // Nothing here can be done yet: the player is told where to look instead,
  // and the moon keeps its charge.
  GameApp* app = GameMode::getApp();
  const char* key = m_nSceneType == TYPE_SCENE || m_nSceneType == TYPE_ARCHIVES ? "HintNothingHere" : "HintNothingInView";
  if (app && app->hasString(key)) showMessage(app->getString(key));
  return false;
}

void SceneMode::showHint(SmartPtr<HOItem> item) {
  QTRACE();
  if (HMTipManager* tips = tipManager()) tips->setTipShown("TipInactivity", true);
  if (HUD::current) HUD::current->showHint(item);
  // The hint is used: on disk at the end of this frame.
  noteSceneProgress();
}

void SceneMode::showScopeEffect(bool on) {
  for (int i = 0; i < m_lScopeEffects.size(); ++i) m_lScopeEffects[i]->setVisible(on);
}

Rect SceneMode::getDialogRoom() {
  if (m_pFrameSprite) return getScopeRoom();
  GameApp* app = GameMode::getApp();
  return Rect(0, 0, app->getScreenWidth(), app->getScreenHeight());
}

Qel::List<Rect> SceneMode::getDialogKeepClear() {
  Qel::List<Rect> out;
  // Its picture stays while the close-up closes.
  if (m_pCloseButton) out.add(m_pCloseButton->getDrawnBounds());
  if (m_pCloseButtonPicture) out.add(m_pCloseButtonPicture->getDrawnBounds());
  return out;
}

Rect SceneMode::getScopeRoom() {
  // The opening of the close-up frame's picture (a 40-pixel rim on a
  // canvas put at (-10, -18)); the HUD's band begins at y 684.
  if (m_pFrameSprite) return Rect(30, 22, 994, 674);
  return Rect(0, 0, 1024, 684);
}

bool SceneMode::isScopeEffectOn() { return m_bScopeEffect && !m_lScopeEffects.isEmpty(); }

bool SceneMode::addClickTime() {
  QTRACE();
  if (HUD::current && HUD::current->containsPoint(m_ptLastClick)) return false;
  playSampleByName("wrong_click", false, -1);
  return HiddenObjectCore::addClickTime();
}

void SceneMode::doPenalty() {
  QTRACE();
  HiddenObjectCore::doPenalty();
  if (HMTipManager* tips = tipManager()) tips->showTipOnce(true, "TipPenalty", nullptr);
  if (!m_pPenaltyTimer) {
    showPenaltyEffect();
    m_pPenaltyTimer = new Timer(5.0f, 0);
  } else {
    m_pPenaltyTimer->restart();
  }
  playSampleByName("click_penalty", false, -1);
}

void SceneMode::showPenaltyEffect() {
  QTRACE();
  if (!m_pPenaltyEmitter) {
    m_pPenaltyEmitter = new ParticleEmitter(this);
    // A pack without the effect file still plays the penalty.
    if (GameMode::getApp()->hasResource("penalty.emitter")) m_pPenaltyEmitter->loadEmitter("penalty.emitter");
    m_pPenaltyEmitter->setLayer(11018);
    m_pPenaltyEmitter->setPositionXY(512, 768);
  }
  addUpdateTarget(m_pPenaltyEmitter.get());
}

// --- the message box's place ---

void SceneMode::showMessageAbout(const String& text, SmartPtr<HOItem> item) {
  showMessage(text);
  Sprite* shown = nullptr;
  if (item) shown = item->pAnimSprite ? static_cast<Sprite*>(item->pAnimSprite.get()) : item->pSprite.get();
  if (!shown) return;
  const Rect spot = shown->getDrawnBounds();
  // The point clicked on the thing, else the thing's middle.
  placeMessage(spot, spot.contains(m_ptLastClick) ? m_ptLastClick : spot.getCenter());
}

void SceneMode::placeMessage(const Rect& spot, const Point& point) {
  if (!m_pMessageBack) return;
  int usualY = 0, step = 0;
  HMDialog::boxColumn(usualY, step, this);
  const int now = static_cast<int>(m_pMessageBack->getPosition().y) - usualY;
  int shift = 0;
  if (!spot.isEmpty()) {
    Rect usual = m_pMessageBack->getDrawnBounds();
    usual.offset(0, -now);
    GameApp* app = GameMode::getApp();
    const Rect room = getDialogRoom();
    int floor = HUD::current ? HUD::current->getShownTop(usual.left, usual.right) : app->getScreenHeight();
    if (room.bottom < floor) floor = room.bottom;
    shift = HMDialog::messageShift(usual, spot, point, floor, room.top, getDialogKeepClear());
  }
  Sprite* sprites[] = {m_pMessageBack.get(), m_pMessageLabel.get(), m_pMessageCue.get()};
  for (Sprite* sprite : sprites) {
    if (!sprite || shift == now) continue;
    const Point p = sprite->getPosition();
    sprite->setPosition(Point(p.x, p.y + static_cast<float>(shift - now)));
  }
  // Where a click reads it.
  const Point middle = m_pMessageBack->getDrawnBounds().getCenter();
  logPrintf("P: Message at %d,%d\n", static_cast<int>(middle.x), static_cast<int>(middle.y));
}
