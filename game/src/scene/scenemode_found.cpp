// SceneMode: the task list's set-up, the reaction to a find (sound, found
// animation, ghost-face flight, found events), the ghost items, expert mode
// and the small overrides of the core (held item, scope copies, hints).
#include "anim/effectcontrollers.h"
#include "anim/spritecontroller.h"
#include "core/applog.h"
#include "core/gameapp.h"
#include "hmcursormanager.h"
#include "hmprofile.h"
#include "hmtipmanager.h"
#include "hudpanel.h"
#include "qel2/error.h"
#include "scene/ghostitem.h"
#include "scene/labelmanager.h"
#include "scene/hud.h"
#include "scene/scenemode.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// Shared by createEffectEmitter and the flight in ghostFaceFlight, so bursts and flying faces are
// drawn on one layer.
constexpr int kGhostLayer = 11017;
// Where a found face flies when no running ghost has a label to aim at.
const Point kNoGhostTarget(38.0f, 689.0f);

}  // namespace

// The caller gets an emitter even when the resource is missing: it then has no effect loaded but
// can still be placed and passed on, so callers need no null check.
SmartPtr<ParticleEmitter> SceneMode::createEffectEmitter(const char* file, const Point& at) {
  SmartPtr<ParticleEmitter> emitter(new ParticleEmitter(this));
  if (GameApp::getInstance()->hasResource(file)) emitter->loadEmitter(file);
  emitter->setLayer(kGhostLayer);
  emitter->setPosition(at);
  return emitter;
}

// --- the task list ---

KLLabelManager* SceneMode::newList(int sceneType) {
  // Both the scene's own list and the copy made by showPlaceList are built here, so the two share
  // layer, box and pictures. The grid alone depends on the scene type passed in.
  auto* list = new KLLabelManager(this, "HM::HOList");
  list->setLayer(11012);
  list->setRect(hudpanel::textBox());
  if (sceneType == TYPE_SCENE)
    list->setGrid(3, 3);
  else
    list->setGrid(5, 3);
  list->setStrikeImage("strike");
  list->setBulletImage("bullet");
  return list;
}

// Does nothing when a list already exists, so a second call cannot replace it and lose its labels.
// A zoom-in gets no list of its own, which is why the methods below test m_pLabelManager first.
void SceneMode::createLabelManager() {
  if (m_pLabelManager || m_nSceneType == TYPE_ZOOMIN) return;
  m_pLabelManager = newList(m_nSceneType);
}

// Shows another scene's lines in a scene that has no list of its own. The copy is kept in
// m_pPlaceList, apart from m_pLabelManager, so the code that strikes or matches tasks never
// touches it. A null place, a place without a list or a second call changes nothing.
void SceneMode::showPlaceList(SceneMode* place) {
  KLLabelManager* lines = place ? place->getLabelManager() : nullptr;
  if (m_pLabelManager || m_pPlaceList || !lines) return;
  m_pPlaceList = newList(place->getSceneType());
  m_pPlaceList->copyLines(*lines);
  m_pPlaceList->showLabels();
  m_pPlaceList->refreshLabels(true);
}

// For a scene that was not restored; a restored one gets its missing task lines from
// matchListToScript instead. Each entry must hold at least two strings, the label's name and then
// its text. A name already on the list is passed over, so a repeated line gives one label.
void SceneMode::addTasklines() {
  if (!m_pLabelManager || m_bRestored) return;
  for (int i = 0; i < m_lTasklines.size(); ++i) {
    const List<String>& line = m_lTasklines[i];
    if (m_pLabelManager->findLabel(line[0])) continue;
    m_pLabelManager->createTaskline(line[0], line[1], String());
  }
}

List<SmartPtr<HOGroup>> SceneMode::createStackList() {
  List<SmartPtr<HOGroup>> groups;
  for (int i = 0; i < m_lGroups.size(); ++i) {
    SmartPtr<HOGroup> group = m_lGroups[i];
    // The tag is read from the first item and speaks for the whole group. The emptiness test has
    // to come first, as it guards lItems[0]; an empty group is then refused by isGroupEnabled.
    if (!group->lItems.isEmpty() && group->lItems[0]->hTags.hasKey("unlisted")) continue;
    if (isGroupEnabled(group)) groups.add(group);
  }
  return groups;
}

// True when something in the group is still to be found. The first item that decides ends the
// loop, so order matters: with a found item followed by one in play the answer is true at the
// second, while an item of another class met before any open one gives false. An empty group gives
// false.
bool SceneMode::isGroupEnabled(SmartPtr<HOGroup> group) {
  for (int i = 0; i < group->lItems.size(); ++i) {
    const HOItem* item = group->lItems[i].get();
    if (item->nClass != HO_HIDDENOBJECT) return false;
    if (item->nState == HO_STATE_PLAY || item->nState == HO_STATE_HIDDEN) return true;
  }
  return false;
}

// Brings a list in line with the script in three steps: gather the names the script can give, drop
// labels outside that set, then add what is lacking and strike finished groups. Names are lowered
// on both sides of the comparison, so a change of case alone does not drop a label.
void SceneMode::matchListToScript() {
  QTRACE();
  if (!m_pLabelManager) return;
  // The names the script gives labels: its task lines, those its verbs add,
  // and its listed groups (a group drawn out of the search has none).
  List<String> names;
  for (int i = 0; i < m_lTasklines.size(); ++i) names.add(m_lTasklines[i][0].lower());
  for (int i = 0; i < m_lActions.size(); ++i)
    for (int k = 0; k < m_lActions[i]->lCommands.size(); ++k) {
      // All actions are scanned, whether or not they have run, so a line that a verb added earlier
      // is not taken for a stale one. The size test guards command[1], the label's name.
      const List<String>& command = m_lActions[i]->lCommands[k];
      const String verb = command.isEmpty() ? String() : command[0].lower();
      if ((verb == "addtaskline" || verb == "addpluraltaskline") && command.size() > 1) names.add(command[1].lower());
    }
  List<SmartPtr<HOGroup>> listed;
  for (int i = 0; i < m_lGroups.size(); ++i) {
    SmartPtr<HOGroup> group = m_lGroups[i];
    if (group->lItems.isEmpty() || group->lItems[0]->hTags.hasKey("unlisted")) continue;
    bool hidden = true, inSearch = false;
    for (int k = 0; k < group->lItems.size(); ++k) {
      hidden = hidden && group->lItems[k]->nClass == HO_HIDDENOBJECT;
      inSearch = inSearch || group->lItems[k]->nState != HO_STATE_NOTTOFIND;
    }
    // A group is listed when all its items are hidden objects and at least one takes part in the
    // search. One item of another class, or every item in HO_STATE_NOTTOFIND, keeps it out, and a
    // label it had is dropped below.
    if (!hidden || !inSearch) continue;
    listed.add(group);
    names.add(group->sName.lower());
  }
  List<SmartPtr<KLHOUILabel>> labels = m_pLabelManager->getLabels();
  for (int i = 0; i < labels.size(); ++i) {
    if (names.containsValue(labels[i]->getName().lower())) continue;
    logPrintf("Scene %s: task label '%s' is no longer in the script; dropped\n", m_sSceneName.getChars(),
              labels[i]->getName().getChars());
    m_pLabelManager->removeLabel(labels[i]);
  }
  // A group with nothing left to find is struck, whether its label was
  // saved open (the script took out what was left) or is new.
  for (int i = 0; i < listed.size(); ++i) {
    SmartPtr<KLHOUILabel> label = m_pLabelManager->findLabel(listed[i]->sName);
    if (!label) label = m_pLabelManager->createGroupLabel(listed[i]);
    if (countItemsToFind(listed[i]) == 0) label->setState(KLHOUILabel::STATE_DONE);
  }
  for (int i = 0; i < m_lTasklines.size(); ++i)
    if (!m_pLabelManager->findLabel(m_lTasklines[i][0]))
      m_pLabelManager->createTaskline(m_lTasklines[i][0], m_lTasklines[i][1], String());
}

// The list must exist when this is called, as it is used without a test. With counted set, a label
// of that name is not enough: it must also carry a plural format.
bool SceneMode::taskInSavedList(const String& name, bool counted) {
  SmartPtr<KLHOUILabel> label = m_pLabelManager->findLabel(name);
  return label && (!counted || label->getPluralFormat().length() > 0);
}

void SceneMode::onFinishedLoading() {
  QTRACE();
  if (m_pLabelManager) {
    // Matching comes first, so that the groups handed over next meet a list whose labels already
    // agree with the script.
    matchListToScript();
    m_pLabelManager->setGroups(createStackList());
    m_pLabelManager->showLabels();
  }
  HiddenObjectCore::onFinishedLoading();
}

// --- found events ---

void SceneMode::attachDialogs() {
  QTRACE();
  // An event names one item but is tied to that item's whole group: every member gets the event's
  // id as a tag, so startFoundEvent can decide by how many are left, whichever member is found.
  List<HMOnFoundEvent*> events = m_hFoundEvents.getValues();
  for (int i = 0; i < events.size(); ++i) {
    HMOnFoundEvent* event = events[i];
    // These tag names must stay the same as those startFoundEvent looks for. A kind that is
    // neither dialog nor popup is tagged as a cutscene.
    const char* tag = event->nKind == HMOnFoundEvent::KIND_DIALOG  ? "founddialog"
                      : event->nKind == HMOnFoundEvent::KIND_POPUP ? "foundpopup"
                                                                   : "foundcutscene";
    if (!m_hItems.hasKey(event->sItem)) {
      logPrintf("OnFound %s: the scene has no item '%s'; skipped\n", event->sId.getChars(), event->sItem.getChars());
      continue;
    }
    SmartPtr<HOGroup> group = m_hItems.get(event->sItem)->pGroup;
    if (!group) {
      logPrintf("OnFound %s: item '%s' has no group; skipped\n", event->sId.getChars(), event->sItem.getChars());
      continue;
    }
    for (int k = 0; k < group->lItems.size(); ++k) group->lItems[k]->hTags.set(tag, event->sId);
  }
}

// Tells whether this find sets off an event, and takes the tag off the item when it does not. The
// "forcefoundpopup" tag wins outright, without any look at the position.
bool SceneMode::startFoundEvent(SmartPtr<HOItem> item) {
  if (item->hTags.hasKey("forcefoundpopup")) return true;
  const char* tag = nullptr;
  // The order is the priority: an item with several of these tags is judged by the first one
  // present, and the others are neither tested nor removed.
  for (const char* name : {"founddialog", "foundpopup", "foundcutscene"}) {
    if (item->hTags.hasKey(name)) {
      tag = name;
      break;
    }
  }
  if (!tag) return false;
  const String key = item->hTags.get(tag);
  bool fires = false;
  if (m_hFoundEvents.hasKey(key) && item->pGroup) {
    const int position = m_hFoundEvents.get(key)->nPosition;
    const int n = item->pGroup->lItems.size();
    // The item just found must already be out of this count. In a group of 4 the finds leave r at
    // 3, 2, 1 and 0: the first has r + 1 == n, the last has r == 0, and the two between are middle
    // ones. There n - r is 2 and then 3, so POSITION_NTH + 2 fires on the second find. A group of
    // 2 has no middle, and a group of 1 counts as single, neither first nor last.
    const int r = countItemsToFind(item->pGroup);
    const bool single = n == 1;
    const bool first = !single && r + 1 == n;
    const bool last = !single && !first && r == 0;
    const bool middle = !single && !first && !last;
    fires = (position == HMOnFoundEvent::POSITION_FIRST && first) ||
            (position == HMOnFoundEvent::POSITION_LAST && last) ||
            (position == HMOnFoundEvent::POSITION_SINGLE && single) ||
            (position == HMOnFoundEvent::POSITION_MID && middle) ||
            (position >= HMOnFoundEvent::POSITION_NTH && middle && position - HMOnFoundEvent::POSITION_NTH == n - r);
  }
  if (!fires) item->hTags.remove(tag);
  return fires;
}

// --- a find ---

void SceneMode::onItemFound(SmartPtr<HOItem> item) {
  QTRACE();
  m_pInactivityTimer->restart();
  const bool ghost = item->hTags.hasKey("ghost");
  // A thing seen only through the scope stays unseen outside it once found:
  // its find plays no picture over the scene.
  const bool seenThroughScope = item->pSprite && item->pSprite->hasProperty("scope_sprite");
  const bool noEffect = item->hTags.hasKey("nohofoundeffect") || seenThroughScope;
  if (!ghost) playSampleByName(String::format("item_found%d", m_random.getInt(1, 5)).getChars(), false, -1);
  // A found item is no longer there to be seen through the scope; its own
  // sprite plays the find there.
  if (item->pSprite && item->pSprite->hasProperty("scope_sprite"))
    removeScopeSprite(SmartPtr<Sprite>(static_cast<Sprite*>(item->pSprite->getProperty("scope_sprite"))));
  // Without an effect the core's handler is not called at all, so the sprite has to be hidden
  // here.
  if (noEffect) {
    if (item->pSprite) item->pSprite->setAlpha(0.0f);
  } else {
    HiddenObjectCore::onItemFound(item);
  }
  if (ghost) ghostFaceFlight(item);
  if (m_pLabelManager) {
    m_pLabelManager->refreshLabels(false);
    const String group = item->pGroup ? item->pGroup->sName : String();
    // A find in the group whose label a ghost holds ends that ghost, whatever state it is in. The
    // loop stops at the first match.
    for (int i = 0; i < m_lGhostItems.size(); ++i) {
      SmartPtr<GhostItem> g = m_lGhostItems[i];
      if (!g->getLabel() || g->getLabel()->getName() != group) continue;
      g->release();
      g->finish();
      break;
    }
  }
  // A ghost find ends here: ghostFaceFlight has already counted its effect, and it sets off no
  // found event.
  if (ghost) return;
  // This count and m_nActiveFoundEffects each go up once per find, and both ways out below send
  // one CB_FOUND_EFFECT_DONE and one CB_FOUND_FOLLOWUP_DONE. A new way out must send both as well.
  ++m_nPendingFoundEvents;
  if (startFoundEvent(item)) {
    // While this is set, onMouseButtonUp passes no click on to the things of the scene.
    m_bBusy = true;
    if (HMCursorManager* cursors = getCursorManager()) cursors->setContext("HMHourglass", true);
  }
  ++m_nActiveFoundEffects;
  const intptr_t value = reinterpret_cast<intptr_t>(item.get());
  // With no picture to wait for, both callbacks are made at once, inside this call and in the same
  // order as the queued ones.
  if (noEffect || !item->pSprite) {
    onCallback(CB_FOUND_EFFECT_DONE, value);
    onCallback(CB_FOUND_FOLLOWUP_DONE, value);
    return;
  }
  List<SpriteController*> steps;
  steps.add(new SCCallback(this, CB_FOUND_EFFECT_DONE, value));
  steps.add(new SCCallback(this, CB_FOUND_FOLLOWUP_DONE, value));
  item->pSprite->addController(new SCWhenDone(new SCQueue(steps)));
}

// Sends a face from the found item to the label of the first running ghost. That ghost is released
// at the start of the flight and finished by onGhostFound, so the two steps are apart in time.
void SceneMode::ghostFaceFlight(SmartPtr<HOItem> item) {
  QTRACE();
  playSampleByName("face_found", false, -1);
  SmartPtr<GhostItem> running;
  for (int i = 0; i < m_lGhostItems.size(); ++i) {
    if (m_lGhostItems[i]->getState() == GhostItem::STATE_RUNNING) {
      running = m_lGhostItems[i];
      break;
    }
  }
  const Point start = item->pSprite ? Point(item->pSprite->getDrawnBounds().getCenter()) : item->getScreenPosition();
  Point target = kNoGhostTarget;
  // A running ghost without a label also takes the other branch: the face goes to kNoGhostTarget,
  // yet the ghost is still passed to the callback.
  if (running && running->getLabel()) {
    target = running->getLabel()->getPosition();
    running->release();
  } else {
    HMProfile* profile = getCurrentProfile();
    if (profile && profile->getTipManager()) profile->getTipManager()->showTipOnce(true, "TipGhostFaceFound", nullptr);
  }
  SmartPtr<ParticleEmitter> burst = createEffectEmitter("ghost_found_explosion.emitter", start);
  burst->emit(10);
  // The particles are handed to the scene because the emitter is a local that goes away when this
  // method returns.
  addParticles(burst->detachParticles());
  SmartPtr<ParticleEmitter> face = createEffectEmitter("ghost_found.emitter", start);
  face->clearBezierSegments();
  // Both middle points lie at x 512, one at the start's height and one at the target's. From (200,
  // 300) to (38, 689) they are (512, 300) and (512, 689), so the face sets off level towards the
  // middle of the screen and comes in level at the target.
  face->addBezierSegment(start, Point(512.0f, start.y), Point(512.0f, target.y), target, 2.0f,
                         BezierSegmentInfo::ADJUST_NONE, 0.0f);
  // Paired with the CB_FOUND_EFFECT_DONE sent on either path below. No found event is counted for
  // a ghost, hence no CB_FOUND_FOLLOWUP_DONE.
  ++m_nActiveFoundEffects;
  List<SpriteController*> steps;
  steps.add(new SCAttachEmitter(face, 2.0f, this, kGhostLayer, 0));
  steps.add(new SCCallback(this, CB_GHOST_FOUND, reinterpret_cast<intptr_t>(running.get())));
  steps.add(new SCCallback(this, CB_FOUND_EFFECT_DONE, reinterpret_cast<intptr_t>(item.get())));
  if (item->pSprite) {
    item->pSprite->addController(new SCQueue(steps));
  } else {
    // No sprite means nothing to run the steps, so they are freed here and their callbacks made
    // directly; otherwise the effect count would never come down.
    for (int i = 0; i < steps.size(); ++i) delete steps[i];
    onCallback(CB_GHOST_FOUND, reinterpret_cast<intptr_t>(running.get()));
    onCallback(CB_FOUND_EFFECT_DONE, reinterpret_cast<intptr_t>(item.get()));
  }
  m_pGhostTipTimer->setRemaining(0.0f);
}

// The value is a ghost's address, or 0 when none ran. It is compared with the list and never
// dereferenced, so the address of a ghost no longer in the list is harmless and is treated as no
// ghost.
void SceneMode::onGhostFound(intptr_t value) {
  SmartPtr<GhostItem> ghost;
  for (int i = 0; i < m_lGhostItems.size(); ++i)
    if (reinterpret_cast<intptr_t>(m_lGhostItems[i].get()) == value) ghost = m_lGhostItems[i];
  if (!ghost) {
    // No ghost ran: the hint meter fills at once.
    if (HUD::current) HUD::current->resetHint();
    noteSceneProgress();
    return;
  }
  const Point at = ghost->getLabel() ? ghost->getLabel()->getPosition() : Point(0.0f, 0.0f);
  SmartPtr<ParticleEmitter> burst = createEffectEmitter("ghost_found_explosion.emitter", at);
  burst->emit(10);
  addParticles(burst->detachParticles());
  ghost->finish();
}

// --- ghost items ---

void SceneMode::setupGhostItems(bool restored) {
  QTRACE();
  if (!m_pLabelManager) return;
  // Restored ghosts are tied again to this scene, their label and their callback before any of
  // them is started. One whose label has gone is left out of the rebuilt list.
  if (restored) {
    List<SmartPtr<GhostItem>> kept;
    for (int i = 0; i < m_lGhostItems.size(); ++i) {
      SmartPtr<GhostItem> ghost = m_lGhostItems[i];
      SmartPtr<KLHOUILabel> label = m_pLabelManager->findLabel(ghost->getId());
      if (!label) {
        logPrintf("Scene %s: ghost item '%s' has no task label; skipped\n", m_sSceneName.getChars(),
                  ghost->getId().getChars());
        continue;
      }
      ghost->setMode(this);
      ghost->setLabel(label);
      ghost->setCallback(this, CB_GHOST_DONE, reinterpret_cast<intptr_t>(ghost.get()));
      int state = ghost->getState();
      // A running ghost whose time was already up would never end.
      if ((state == GhostItem::STATE_RUNNING || state == GhostItem::STATE_RELEASED) && ghost->getTimer()->isExpired()) {
        ghost->setState(GhostItem::STATE_DONE);
        // The local copy must change too, or the branch below would start the ghost again. The
        // finished ghost still stays in the list.
        state = GhostItem::STATE_DONE;
      }
      if (state == GhostItem::STATE_WAITING) {
        ghost->setupImage();
      } else if (state == GhostItem::STATE_RUNNING || state == GhostItem::STATE_RELEASED) {
        ghost->setupImage();
        ghost->start();
      }
      kept.add(ghost);
    }
    m_lGhostItems = kept;
    return;
  }
  List<SmartPtr<HOItem>> items = getItemsWithTag(m_lItems, "ghostitem");
  for (int i = 0; i < items.size(); ++i) {
    // An item outside any group is looked up by its own name, as its label can then have no group
    // name.
    const String group = items[i]->pGroup ? items[i]->pGroup->sName : items[i]->sName;
    SmartPtr<KLHOUILabel> label = m_pLabelManager->findLabel(group);
    if (!label) {
      logPrintf("Scene %s: ghost item '%s' has no task label; skipped\n", m_sSceneName.getChars(),
                items[i]->sName.getChars());
      continue;
    }
    SmartPtr<GhostItem> ghost(new GhostItem(this, label, 60.0f));
    // The callback carries a bare address; the list entry added next is what keeps the ghost alive
    // behind it.
    ghost->setCallback(this, CB_GHOST_DONE, reinterpret_cast<intptr_t>(ghost.get()));
    m_lGhostItems.add(ghost);
  }
}

// Keeps at most one ghost running: it starts the first waiting one in list order, and nothing
// while another runs. A released ghost does not count as running, so the next may start before
// that one is finished.
void SceneMode::startGhostItem() {
  for (int i = 0; i < m_lGhostItems.size(); ++i)
    if (m_lGhostItems[i]->getState() == GhostItem::STATE_RUNNING) return;
  for (int i = 0; i < m_lGhostItems.size(); ++i) {
    if (m_lGhostItems[i]->getState() != GhostItem::STATE_WAITING) continue;
    m_lGhostItems[i]->start();
    return;
  }
}

// --- expert mode ---

void SceneMode::setExpertMode(bool expert) {
  if (HMProfile* profile = getCurrentProfile()) profile->setExpertMode(expert);
  // The emitters follow the flag even when there is no profile to store it in.
  List<String> names = m_hEmitters.getKeys();
  for (int i = 0; i < names.size(); ++i) m_hEmitters.get(names[i])->setVisible(!expert);
}

void SceneMode::cmdAddParticleEmitter(const char* file, int x, int y, int layer, const char* name, int delay) {
  HiddenObjectCore::cmdAddParticleEmitter(file, x, y, layer, name, delay);
  HMProfile* profile = getCurrentProfile();
  // Applies the stored flag again to all emitters, so that one added during expert mode is hidden
  // like the rest. With no profile they are shown.
  setExpertMode(profile && profile->isExpertMode());
}

// --- core overrides ---

void SceneMode::setCurrentItem(SmartPtr<HOItem> item) {
  HiddenObjectCore::setCurrentItem(item);
  // The core goes first, because the cursor follows what it left in m_pCurrentItem, not the
  // argument. An empty pointer puts the held item down.
  if (HMCursorManager* cursors = getCursorManager()) cursors->setContext("HMTool", notNULL(m_pCurrentItem));
  playSampleByName("get_interactive_item", false, -1);
}

void SceneMode::addItemToScene(SmartPtr<HOItem> item) {
  HiddenObjectCore::addItemToScene(item);
  // A scope copy is made just for things that have a sprite, are not in the bag and show in a
  // scope this scene has.
  if (item->nClass == HO_INVENTORY || m_lScopeEffects.isEmpty() || !showsInScope(item) || !item->pSprite) return;
  SmartPtr<Sprite> sprite = item->pSprite;
  SmartPtr<Sprite> copy;
  if (sprite->hasProperty("scope_sprite")) {
    copy = static_cast<Sprite*>(sprite->getProperty("scope_sprite"));
    // An item added again reuses its copy, which is taken out first so that it is not put in
    // twice.
    removeScopeSprite(copy);
  } else {
    copy = new Sprite(sprite->getImage(), sprite->getPosition(), sprite->getLayer());
    // This list owns the copy; the property set next is a bare pointer that does not keep it
    // alive.
    m_lScopeCopies.add(copy);
    sprite->setProperty("scope_sprite", copy.get());
  }
  // The copy shows through the scope while the item's sprite is in the scene.
  addScopeStandIn(copy, sprite, item->nClass == HO_HIDDENOBJECT);
  // The item's own sprite stays in the scene but unseen, leaving the copy as what the player sees.
  sprite->setAlpha(0.0f);
}

// The core's refusal is final. Beyond that, the "hintable" tag may name an item that must be in
// the inventory before a hint points here; an empty value sets no such condition.
bool SceneMode::isItemHintable(SmartPtr<HOItem> item) {
  if (!HiddenObjectCore::isItemHintable(item)) return false;
  const String needed = item->hTags.get("hintable");
  if (needed.length() == 0) return true;
  return m_hInventory.hasKey(needed);
}
