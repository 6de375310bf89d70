// The click road and the command queue: clicks become action names, names
// become commands, and the commands of one item run at a time.
#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "hocore/hiddenobjectcore.h"
#include "puzzles/suspendablemode.h"

using Qel::isNULL;
using Qel::List;
using Qel::notNULL;
using Qel::SmartPtr;
using Qel::String;

// Turns clicks into queued actions and runs the resulting commands one at a time. A click adds an
// action key to the item and the item to m_lQueue; runQueue takes the head item, fetchNextCommands
// expands its keys into commands, and startCommand runs the first. A command normally ends when
// completeCommand is called, at once or later, which finishes it and resumes the queue. When an
// item has nothing left, onItemCommandsDone applies its pending result. m_bProcessingCommand is up
// while a command is open, m_bInProcessCommands while the loop runs.
void HiddenObjectCore::onItemClicked(SmartPtr<HOItem> item) {
  QTRACE();
  item->nPendingResult = HO_RESULT_NONE;
  bool penaltyFree = item->hTags.hasKey("notpenalty");
  if (item->nClass == HO_SCENEITEM && !penaltyFree) addClickTime();
  if (m_pCurrentItem) {
    if (!useWith(item)) return;
  } else if (item->nClass == HO_INVENTORY) {
    clearClickTimes();
    item->nPendingResult = item->nState;
    setCurrentItem(item);
  } else if (item->nClass == HO_HIDDENOBJECT || (item->nClass == HO_SCENEITEM && penaltyFree)) {
    switch (item->nState) {
      case HO_STATE_PLAY:
        clearClickTimes();
        queueItemAction(item, "Click", SmartPtr<HOItem>());
        item->nPendingResult = HO_RESULT_PLAY;
        break;
      case HO_STATE_SUSPENDED:
        clearClickTimes();
        item->nPendingResult = item->nSuspendedResult;
        item->lPendingActions = item->lSuspendedActions;
        item->lActionCommands = item->lSuspendedCommands;
        if (!m_lQueue.containsValue(item)) m_lQueue.add(item);
        break;
      case HO_STATE_NOTTOFIND:
        item->nPendingResult = HO_RESULT_WRONG;
        addClickTime();
        break;
      default:
        break;
    }
  }
  if (!m_bProcessingCommand && !m_bInProcessCommands) processCommands();
}

// Position 1 is a group with everything still to find, 4 one with a single thing left, 2 the cases
// between, and 7 a group of one, which gets no positional keys. The test for one item must come
// first, since such a group could also match the later tests.
int HiddenObjectCore::getGroupPosition(SmartPtr<HOItem> item) {
  QTRACE();
  int n = item->pGroup->lItems.size();
  int r = countItemsToFind(item->pGroup);
  if (n == 1) return 7;
  if (r == n) return 1;
  if (r == 1) return 4;
  return 2;
}

// Lists keys from the most specific to the most general, and queueItemAction takes the first that
// exists. Mixed case such as First still matches because hasAction and getAction lower-case the
// key.
List<String> HiddenObjectCore::actionKeys(SmartPtr<HOItem> item, const char* action,
                                          SmartPtr<HOItem> pSelectedItem) {
  QTRACE();
  String a = String(action).lower();
  const String& i = item->sName;
  String g = item->pGroup ? item->pGroup->sName : String();
  bool hasGroup = notNULL(item->pGroup);
  List<String> keys;
  if (a == "usedwith") {
    QASSERT(notNULL(pSelectedItem));
    const String& s = pSelectedItem->sName;
    keys.add(s + ":usedwith:" + i);
    keys.add(i + ":usedwith:" + s);
    if (hasGroup) {
      keys.add(s + ":usedwith:" + g);
      keys.add(g + ":usedwith:" + s);
    }
    keys.add(s + ":usedwith");
    keys.add(i + ":usedwith");
    if (hasGroup) keys.add(g + ":usedwith");
    keys.add("usedwith");
    return keys;
  }
  keys.add(i + ":" + a);
  if (hasGroup) {
    switch (getGroupPosition(item)) {
      case 1:
        keys.add(g + ":First" + a);
        break;
      case 4:
        keys.add(g + ":Last" + a);
        break;
      case 2: {
        int n = item->pGroup->lItems.size();
        // With five things and three to find this is 5 - 3 + 1 = 3, so a click tries Midclick,
        // then Item3click, then the plain group key.
        int ordinal = n - countItemsToFind(item->pGroup) + 1;
        keys.add(g + ":Mid" + a);
        keys.add(g + ":Item" + String::format("%d", ordinal) + a);
        break;
      }
      default:
        break;
    }
    keys.add(g + ":" + a);
  }
  keys.add(a);
  return keys;
}

void HiddenObjectCore::queueItemAction(SmartPtr<HOItem> item, const char* action, SmartPtr<HOItem> pSelectedItem) {
  QTRACE();
  if (String(action).lower() == "usedwith" && pSelectedItem) pSelectedItem->nPendingResult = pSelectedItem->nState;
  List<String> keys = actionKeys(item, action, pSelectedItem);
  for (int k = 0; k < keys.size(); ++k) {
    // Only the key's existence is tested here. Conditions are checked later in fetchNextCommands,
    // so if they fail then, no more general key is tried.
    if (hasAction(keys[k].getChars())) {
      item->lPendingActions.add(keys[k]);
      break;
    }
  }
  if (!m_lQueue.containsValue(item)) m_lQueue.add(item);
}

void HiddenObjectCore::processCommands() {
  QTRACE();
  // A running command ends only through its own report (completeCommand):
  // a run of the queue asked for meanwhile waits for it.
  if (m_bProcessingCommand) return;
  if (!m_bInProcessCommands) runQueue();
}

void HiddenObjectCore::completeCommand() {
  QTRACE();
  if (m_bProcessingCommand) finishCurrentCommand();
  if (!m_bInProcessCommands) runQueue();
}

void HiddenObjectCore::runQueue() {
  QTRACE();
  QASSERT(!m_bInProcessCommands);
  m_bInProcessCommands = true;
  m_nCommandsThisRun = 0;
  try {
    while (!m_lQueue.isEmpty()) {
      m_pProcessingItem = m_lQueue.getHead();
      QASSERT(!m_bProcessingCommand);
      // A true result with the flag still up means the command is waiting: the loop stops, and
      // completeCommand starts a new run. If the command has already finished, the same item goes
      // round again.
      if (processItem(m_pProcessingItem) && m_bProcessingCommand) break;
    }
  } catch (...) {
    // Lowered on failure too; otherwise processCommands and completeCommand would never start
    // another run.
    m_bInProcessCommands = false;
    throw;
  }
  m_bInProcessCommands = false;
}

bool HiddenObjectCore::processItem(SmartPtr<HOItem> pItem) {
  QTRACE();
  QASSERT(notNULL(pItem) && m_pProcessingItem == pItem);
  if (pItem->nState == HO_STATE_SUSPENDED &&
      (pItem->nPendingResult == HO_RESULT_NONE || pItem->nPendingResult == HO_RESULT_PLAY) &&
      !pItem->lActionCommands.isEmpty()) {
    // The postponed command was not removed from the list, so it is still the head and is started
    // again, with the item back in the state it had before.
    pItem->nState = pItem->nSuspendedState;
    startCommand(pItem);
    return true;
  }
  if (fetchNextCommands(pItem)) {
    startCommand(pItem);
    return true;
  }
  onItemCommandsDone(pItem);
  return false;
}

bool HiddenObjectCore::fetchNextCommands(SmartPtr<HOItem> pItem) {
  QTRACE();
  QASSERT(notNULL(pItem));
  while (pItem->lActionCommands.isEmpty()) {
    if (pItem->lPendingActions.isEmpty()) return false;
    String name = pItem->lPendingActions.removeHead();
    HOAction* action = getAction(name.getChars());
    // A name whose conditions fail adds nothing, and the loop goes on to the next pending action.
    if (action) pItem->lActionCommands.addAll(action->lCommands);
  }
  return true;
}

void HiddenObjectCore::startCommand(SmartPtr<HOItem> pItem) {
  QTRACE();
  QASSERT(notNULL(pItem) && m_pProcessingItem == pItem);
  QASSERT(!pItem->lActionCommands.isEmpty());
  // The count restarts with each run and a waiting command ends the run, so only a long chain of
  // commands that finish immediately reaches the limit.
  if (++m_nCommandsThisRun > MAX_COMMANDS_PER_RUN)
    QTHROWF(Qel::FatalErrorException, "Commands of item '%s' never wait and never end", pItem->sName.getChars());
  m_nBusy = 1;
  List<String> command = pItem->lActionCommands.getHead();
  const String place = commandPlace(command);
  // Tokens are replaced in the copy; the stored command keeps them, and finishCurrentCommand
  // substitutes again when the command ends.
  substituteTokens(pItem, command);
  Qel::TraceFrame::setNote(command.join(" ").getChars());
  QASSERT(!m_bProcessingCommand);
  // Raised before doCommand, because completeCommand finishes a command only while the flag is up,
  // even when called from inside doCommand.
  m_bProcessingCommand = true;
  try {
    doCommand(pItem, command);
  } catch (Qel::Exception& e) {
    Qel::placeMessage(e, place.getChars());
    throw;
  }
}

void HiddenObjectCore::finishCurrentCommand() {
  QTRACE();
  QASSERT(m_bProcessingCommand);
  m_bProcessingCommand = false;
  SmartPtr<HOItem> item = m_pProcessingItem;
  List<String> command = item->lActionCommands.getHead();
  const String place = commandPlace(command);
  substituteTokens(item, command);
  item->lActionCommands.removeHead();
  try {
    finishCommand(item, command);
  } catch (Qel::Exception& e) {
    Qel::placeMessage(e, place.getChars());
    throw;
  }
  QASSERT(!m_bProcessingCommand);
  onStateChanged();
}

void HiddenObjectCore::onItemCommandsDone(SmartPtr<HOItem> pItem) {
  QTRACE();
  QASSERT(m_pProcessingItem == pItem);
  switch (pItem->nPendingResult) {
    case HO_RESULT_PLAY:
      pItem->nState = HO_STATE_PLAY;
      break;
    case HO_RESULT_SUSPEND:
      pItem->nState = HO_STATE_SUSPENDED;
      break;
    case HO_RESULT_FOUND:
      itemFound(pItem);
      break;
    default:
      break;
  }
  pItem->nPendingResult = HO_RESULT_NONE;
  m_pProcessingItem = SmartPtr<HOItem>();
  m_nBusy = 0;
  m_lQueue.remove(pItem);
  onStateChanged();
  if (pItem->nState == HO_STATE_SUSPENDED) {
    // A postponed command does not pass through finishCurrentCommand, so its flag is lowered here.
    m_bProcessingCommand = false;
    return;
  }
  // Does nothing inside runQueue, whose loop carries on by itself; it matters when
  // onFinishedLoading gets here directly.
  processCommands();
}

void HiddenObjectCore::suspendProcessingItem(intptr_t mode) {
  QTRACE();
  SmartPtr<HOItem> item = m_pProcessingItem;
  if (!item) QTHROW(Qel::FatalErrorException, "Puzzle postponed with no processing item");
  if (!m_pModeManager) QTHROW(Qel::FatalErrorException, "Puzzle postponed without a mode manager");
  SuspendableMode* puzzle = reinterpret_cast<SuspendableMode*>(mode);
  if (!puzzle) QTHROW(Qel::FatalErrorException, "Puzzle postponed without its mode");
  // State, result, commands and actions are saved before anything is cleared; onItemClicked puts
  // the last three back and processItem the state.
  item->nSuspendedState = item->nState;
  item->nSuspendedResult = item->nPendingResult;
  item->lSuspendedCommands = item->lActionCommands;
  item->lActionCommands.clear();
  item->lSuspendedActions = item->lPendingActions;
  item->lPendingActions.clear();
  // What the puzzle showed over itself (a tip, a menu) goes with it.
  GameApp* app = GameApp::getInstance();
  bool onStack = false;
  // Modes are ended only if the puzzle is on the stack; without this test the loop below would end
  // every mode looking for it.
  for (int i = 0; i < app->getModeCount() && !onStack; ++i) onStack = app->getMode(i) == static_cast<GameMode*>(puzzle);
  while (onStack && app->getTopMode() && app->getTopMode() != static_cast<GameMode*>(puzzle)) app->getTopMode()->endMode();
  m_pModeManager->suspendMode(puzzle);
  item->nPendingResult = HO_RESULT_SUSPEND;
  onItemCommandsDone(item);
}

void HiddenObjectCore::onStateChanged() {}

void HiddenObjectCore::onFinishedLoading() {
  QTRACE();
  if (m_lQueue.isEmpty()) return;
  m_pProcessingItem = m_lQueue.getHead();
  // A command at the head is started again, as it leaves the list only on finishing. startCommand
  // runs outside the loop here, so completeCommand is what sets the rest of the queue going.
  if (!m_pProcessingItem->lActionCommands.isEmpty())
    startCommand(m_pProcessingItem);
  else
    onItemCommandsDone(m_pProcessingItem);
}

void HiddenObjectCore::queueStartActions() {
  QTRACE();
  if (!m_pGlobalItem) return;
  QASSERT(isNULL(m_pProcessingItem));
  m_pGlobalItem->nPendingResult = HO_RESULT_NONE;
  queueItemAction(m_pGlobalItem, "Start", SmartPtr<HOItem>());
  processCommands();
}

void HiddenObjectCore::queueEndActions() {
  QTRACE();
  // Set even when there is no global item and so no End action.
  m_bEnded = true;
  if (!m_pGlobalItem) return;
  QASSERT(isNULL(m_pProcessingItem));
  m_pGlobalItem->nPendingResult = HO_RESULT_NONE;
  queueItemAction(m_pGlobalItem, "End", SmartPtr<HOItem>());
  processCommands();
}

// --- finding ---

void HiddenObjectCore::itemFound(SmartPtr<HOItem> item) {
  QTRACE();
  markFound(item);
  onItemFound(item);
}

// Does not check the old state, so a second call for the same item would count it twice.
void HiddenObjectCore::markFound(SmartPtr<HOItem> item) {
  item->nState = HO_STATE_FOUND;
  ++m_nFoundCount;
}

void HiddenObjectCore::onItemFound(SmartPtr<HOItem> item) {
  QTRACE();
  SmartPtr<Sprite> sprite = item->pSprite;
  if (!sprite) return;
  // Read before the image is swapped and set again after, so the icon takes over the sprite's
  // scale.
  float s = sprite->getScaleX();
  if (item->pIcon) sprite->setImage(item->pIcon);
  sprite->setScale(s);
  resetItemPosition(item);
  sprite->setPosition(sprite->getPosition() + item->ptOffset);
  SCQueue* queue = new SCQueue();
  queue->add(new SCScale(s, 1.8f * s, 0.15f));
  queue->add(new SCScale(1.8f * s, s, 0.15f));
  queue->add(new SCLinearFade(1.0f, 0.0f, 1.0f, true));
  sprite->addController(queue);
  sprite->setLayer(FOUND_LAYER);
  m_pScopeTimer->setDuration(5.0f, true);
}
