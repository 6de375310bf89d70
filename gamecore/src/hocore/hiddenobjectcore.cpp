// The scene mode's life cycle, loading, callbacks and the operations that
// the held item, wrong clicks, scope, inventory, emitters and saved state
// fill in.
#include "hocore/hiddenobjectcore.h"

#include <memory>

#include "core/applog.h"
#include "core/contentfaults.h"
#include "core/gameapp.h"
#include "hocore/scopeeffect.h"
#include "puzzles/suspendablemode.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

HiddenObjectCore::HiddenObjectCore()
    : m_bEnded(false),
      m_nPoolSize(-1),
      m_bGroupPool(false),
      m_hItems(97),
      m_nFoundCount(0),
      m_hSceneItems(97),
      m_hInventory(97),
      m_hInventoryCounts(97),
      m_hActions(97),
      m_hCarriedCounts(97),
      m_hEmitters(97),
      m_nBusy(0),
      m_bProcessingCommand(false),
      m_bInProcessCommands(false),
      m_bScopeEffect(false),
      m_pModeManager(nullptr),
      m_nCommandsThisRun(0),
      m_hVerbs(97),
      m_hItemPlaces(97),
      m_hCommandPlaces(97) {
  QTRACE();
  m_pScopeTimer = SmartPtr<Timer>(new Timer(0.0f, 0));
  m_pScopeTimer->setDuration(0.0f, true);
}

// Breaks the reference cycles before the containers go. An item holds its group by counted pointer
// and the group's list holds the item, so without this neither count would reach zero.
HiddenObjectCore::~HiddenObjectCore() {
  QTRACE();
  // Items and groups refer to each other.
  for (int i = 0; i < m_lItems.size(); ++i) {
    SmartPtr<HOItem> item = m_lItems[i];
    if (item->pGroup) item->pGroup->lItems.clear();
    item->pGroup = SmartPtr<HOGroup>();
  }
  for (int i = 0; i < m_lGroups.size(); ++i) m_lGroups[i]->lItems.clear();
  m_lQueue.clear();
  m_pProcessingItem = SmartPtr<HOItem>();
  m_pCurrentItem = SmartPtr<HOItem>();
  m_pGlobalItem = SmartPtr<HOItem>();
  m_pGlobalGroup = SmartPtr<HOGroup>();
  m_lSceneItems.clear();
  m_hSceneItems.clear();
  m_lInventory.clear();
  m_hInventory.clear();
  m_lActiveGroups.clear();
  m_lFixedGroups.clear();
  m_hItems.clear();
  m_lItems.clear();
  m_lGroups.clear();
  // The hash holds plain pointers to the actions, so it is emptied first and the actions are then
  // deleted through their list.
  m_hActions.clear();
  m_lActions.deleteAll();
  m_hEmitters.deleteAll();
  m_lScopeEffects.deleteAll();
}

// The name is lower-cased for the lookup, so the keys of m_hItems must be lower case.
SmartPtr<HOItem> HiddenObjectCore::getItem(const char* name) { return m_hItems.get(String(name).lower()); }

Point HiddenObjectCore::screenCentre() {
  GameApp* app = GameMode::getApp();
  return Point(static_cast<float>(app->getScreenWidth() / 2), static_cast<float>(app->getScreenHeight() / 2));
}

Point HiddenObjectCore::basePoint() {
  if (m_pBackground) return m_pBackground->getBounds().getCenter();
  return screenCentre();
}

// --- creation and loading ---

HOLoadCtx* HiddenObjectCore::createLoadContext() { return new HOLoadCtx(); }

SmartPtr<HOItem> HiddenObjectCore::createItem() { return SmartPtr<HOItem>(new HOItem()); }

SmartPtr<HOGroup> HiddenObjectCore::createGroup() { return SmartPtr<HOGroup>(new HOGroup()); }

// Reads the script, then checks the item names in its commands, then loads the pictures. The order
// matters: a command may name an item that the script gives further down, so names can be checked
// only after the whole script is read.
void HiddenObjectCore::loadScene(const char* script) {
  QTRACE();
  m_nPoolSize = -1;
  // Set before reading, because it is also the place named in messages when an item's own place is
  // not known.
  m_sScriptName = script;
  {
    std::unique_ptr<HOLoadCtx> ctx(createLoadContext());
    readScript(script, ctx.get());
  }
  checkCommandItems();
  // A group without any item is most likely a typing error in the script.
  for (int i = 0; i < m_lGroups.size(); ++i)
    if (m_lGroups[i]->lItems.isEmpty())
      GameMode::getApp()->runtimeWarning(0, "Empty group '%s'", m_lGroups[i]->sName.getChars());
  for (int i = 0; i < m_lItems.size(); ++i) {
    // Each item has its own try block, so a fault that reportContentFault accepts costs only that
    // item's pictures and the loop goes on. Otherwise the bare throw passes on the same exception,
    // and loading stops.
    try {
      loadItemSprites(m_lItems[i]);
    } catch (Qel::Exception& e) {
      const String& name = m_lItems[i]->sName;
      Qel::placeMessage(e, (m_hItemPlaces.hasKey(name) ? m_hItemPlaces.get(name) : m_sScriptName).getChars());
      if (!reportContentFault(e)) throw;
    }
  }
}

void HiddenObjectCore::dumpScene() {
  QTRACE();
  for (int i = 0; i < m_lItems.size(); ++i) {
    HOItem* item = m_lItems[i].get();
    logPrintf("Item: %s\n", item->sName.getChars());
    for (int j = 0; j < item->lPendingActions.size(); ++j)
      logPrintf("\tAction: %s\n", item->lPendingActions[j].getChars());
    for (int j = 0; j < item->lActionCommands.size(); ++j)
      logPrintf("\t\tCommand: %s\n", item->lActionCommands[j].join(" ").getChars());
  }
}

// --- life cycle and input ---

void HiddenObjectCore::onBeginMode() {
  QTRACE();
  setCurrentItem(SmartPtr<HOItem>());
  // Mouse clicks are refused while this is not 0, so it has to be cleared for the scene to be
  // playable.
  m_nBusy = 0;
  m_bGroupPool = false;
}

void HiddenObjectCore::onEndMode() {
  QTRACE();
  GameMode::getApp()->showCursor(true);
}

// Undoes onLosingTop. The cursor sprite is moved to the pointer at once, as it would otherwise
// stay at its old place until the next mouse move.
void HiddenObjectCore::onBecomeTop() {
  QTRACE();
  updateCursor();
  if (m_pCursorSprite) m_pCursorSprite->setPosition(GameMode::getApp()->getMousePoint());
  showScopeEffect(m_bScopeEffect);
}

void HiddenObjectCore::onLosingTop(GameMode*) {
  QTRACE();
  // Only the display is switched off; m_bScopeEffect keeps its value, and onBecomeTop uses it to
  // bring the effect back.
  showScopeEffect(false);
  GameMode::getApp()->showCursor(true);
}

bool HiddenObjectCore::onKeyDown(int, int) { return false; }

bool HiddenObjectCore::onMouseMove(int x, int y) {
  QTRACE();
  // The scope effect is updated by mouse moves only while no item is held.
  if (!m_pCurrentItem) updateScopeEffect();
  if (m_pCursorSprite) m_pCursorSprite->setPositionInts(x, y);
  return true;
}

// Button 4 drops the held item and button 1 clicks; other buttons are left unhandled, as is every
// button while the scene is busy. A click goes to the item hit, else to the held item's miss
// handling, and only a miss with empty hands is counted by addClickTime.
bool HiddenObjectCore::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  if (m_nBusy != 0) return false;
  if (button == 4) {
    setCurrentItem(SmartPtr<HOItem>());
    return true;
  }
  if (button != 1) return false;
  // Stored before the hit test, so m_ptLastClick is up to date for a hit and for a miss alike.
  m_ptLastClick = Point(static_cast<float>(x), static_cast<float>(y));
  SmartPtr<HOItem> item = hitTest(m_ptLastClick, List<int>(0, 1, 3));
  if (item) {
    onItemClicked(item);
    return true;
  }
  if (m_pCurrentItem) return onMissWithHeldItem();
  addClickTime();
  return false;
}

// Ends or suspends the running command when a puzzle or an effect reports back. For the command
// ids, value carries a plain HOItem pointer.
void HiddenObjectCore::onCallback(int id, intptr_t value) {
  QTRACE();
  switch (id) {
    case CB_PUZZLE_SOLVED:
    case CB_PUZZLE_SKIPPED:
    case CB_PUZZLE_CLOSED:
      // A solved, skipped or closed puzzle ends its command in the same way. The processing item
      // itself is passed, so the comparison below matches, and the call is virtual, so a derived
      // mode sees CB_COMMAND_DONE too.
      onCallback(CB_COMMAND_DONE, reinterpret_cast<intptr_t>(m_pProcessingItem.get()));
      break;
    case CB_PUZZLE_POSTPONED:
      // A postponed puzzle does not complete its command; value is passed on as the mode to be set
      // aside.
      suspendProcessingItem(value);
      break;
    case CB_COMMAND_DONE: {
      HOItem* item = reinterpret_cast<HOItem*>(value);
      if (item != m_pProcessingItem.get()) {
        // A late report of a command that no longer runs (a restart after
        // a restore reports for itself): it must not end another one.
        String given = item ? "'" + item->sName + "'" : String("NULL");
        String processing = m_pProcessingItem ? "'" + m_pProcessingItem->sName + "'" : String("NULL");
        logPrintf("CB_COMMAND_DONE for item %s; processing item is %s: ignored\n", given.getChars(),
                  processing.getChars());
        break;
      }
      completeCommand();
      break;
    }
    case CB_REMOVE_ITEM: {
      HOItem* item = reinterpret_cast<HOItem*>(value);
      if (!item) QTHROW(Qel::FatalErrorException, "CB_REMOVE_ITEM without an item");
      // Runs the finish phase with a made-up "removeitem" command, so a removal reported from
      // outside ends like a scripted one. If the queue is already running, no nested run is
      // started.
      finishCommand(m_pProcessingItem, List<String>(String("removeitem"), item->sName));
      // The item's "Remove" runs now when nothing else is running.
      if (!m_pProcessingItem && !m_bProcessingCommand && !m_bInProcessCommands) processCommands();
      break;
    }
    case CB_TOGGLE_SCOPE:
      // The flag holds the player's choice, and updateScopeEffect then applies it.
      m_bScopeEffect = !m_bScopeEffect;
      updateScopeEffect();
      break;
    default:
      break;
  }
}

// --- marks, hot spots and the mode manager ---

void HiddenObjectCore::markItem(SmartPtr<HOItem> item) { item->bMarked = true; }

// Goes through the virtual markItem, so a derived mode's way of marking applies to whole groups as
// well.
void HiddenObjectCore::markGroup(SmartPtr<HOGroup> group) {
  for (int i = 0; i < group->lItems.size(); ++i) markItem(group->lItems[i]);
}

// The base answers with just the point given; a derived mode may override this to return several.
List<Point> HiddenObjectCore::getClickPoints(Point p) { return List<Point>(p); }

// Keeps a plain pointer that the destructor does not delete, so the manager stays the caller's and
// must outlive its use here.
void HiddenObjectCore::setModeManager(SuspendableModeManager* manager) { m_pModeManager = manager; }

SuspendableModeManager* HiddenObjectCore::getModeManager() { return m_pModeManager; }
