/*
 * Runs a puzzle in which cards are dragged from a start area into a row of slots until every card
 * obeys its rules. A card has two draggables, a loose one and a placed one, and just one of them
 * is registered with the dragger at a time. The dragger's callbacks drive the game: a drag start
 * lifts a placed card out, a move updates a half-transparent preview, and a drop puts the card
 * into a slot. After a start or a drop the rules are checked again, which also sets or clears the
 * pulse on cards that break them.
 */
#include "classic/pz-schedule.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

const Color kWhite(255, 255, 255, 255);
const Color kPulse(255, 150, 150, 255);
constexpr float kPulseSpeed = 3.0f;

// Drops the rule-break pulse, if that is the sprite's only controller.
void clearPulse(const SmartPtr<Sprite>& sprite) {
  // With any other number of controllers something else is at work on the sprite, and nothing is
  // touched.
  if (sprite->getControllerCount() != 1) return;
  sprite->removeController(sprite->getController(0));
  // The pulse may stop at any point between its two colours, so the tint is set back by hand.
  sprite->setTint(kWhite);
}

}  // namespace

PuzzleSchedule::PuzzleSchedule(const List<String>& args) : PuzzleMode(TYPE_NAME) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptName = args.get(0);
}

// Slots and items point at each other without owning; both kinds are deleted just here.
PuzzleSchedule::~PuzzleSchedule() {
  for (int i = 0; i < m_lSlots.size(); ++i) delete m_lSlots[i];
  for (int i = 0; i < m_lItems.size(); ++i) delete m_lItems[i];
}

SuspendableMode* PuzzleSchedule::create(const List<String>& args) { return new PuzzleSchedule(args); }

void PuzzleSchedule::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  // The default comes before the script, so that a startarea line can replace it.
  m_rcStartArea = Rect(0, 0, 800, 600);
  TaskLoadContext context;
  readScript(m_sScriptName.getChars(), &context);
  // A rule naming no item would otherwise fail at the first drag.
  for (int i = 0; i < m_lItems.size(); ++i) {
    ScheduleItem* item = m_lItems[i];
    for (int k = 0; k < item->lBefore.size(); ++k)
      if (!findItem(item->lBefore[k]))
        QTHROWF(Qel::FatalErrorException, "Schedule item '%s': Before names no item '%s'", item->sName.getChars(),
                item->lBefore[k].getChars());
    for (int k = 0; k < item->lAfter.size(); ++k)
      if (!findItem(item->lAfter[k]))
        QTHROWF(Qel::FatalErrorException, "Schedule item '%s': After names no item '%s'", item->sName.getChars(),
                item->lAfter[k].getChars());
  }
  List<SmartPtr<Sprite>> cards;
  // Just the loose cards are scattered. The placed ones are hidden and get their position from a
  // slot.
  for (int i = 0; i < m_lItems.size(); ++i) cards.add(m_lItems[i]->pLooseDraggable->getSprite());
  scatterSprites(cards, m_rcStartArea, 200);
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleScheduleKeywords[] = {"startarea", "slot", "item", "slots", "forbidden", "before", "after",
                                               "sfxitempick", "sfxitemrelease", nullptr};
}  // namespace

List<String> PuzzleSchedule::getKeywords() { return wordList(kPuzzleScheduleKeywords); }

bool PuzzleSchedule::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleScheduleKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);
  TaskLoadContext* pCtx = dynamic_cast<TaskLoadContext*>(context);
  auto num = [&tokens](int i) { return intAt(tokens, i); };
  // The offset is cut to whole pixels, as the areas are shifted by integers.
  const int dx = static_cast<int>(m_ptOffset.x), dy = static_cast<int>(m_ptOffset.y);

  if (command == "startarea") {
    requireTokens(tokens, 5);
    m_rcStartArea = Rect(num(1), num(2), num(3), num(4), true);
    m_rcStartArea.offset(dx, dy);
    return true;
  }
  if (command == "slot") {
    requireTokens(tokens, 5);
    // Numbers first: a word where one belongs throws before anything is owned.
    Rect area(0, 0, num(1), num(2), true);
    // The line gives the size first and the position after it: 100 40 200 300 makes an area 100
    // wide and 40 high at (200, 300), plus the offset.
    area.offset(num(3) + dx, num(4) + dy);
    Slot* slot = new Slot();
    // Equal to the slot's place in the list, so the order of the slot lines is the order of the
    // schedule. The rules in isValid() compare these numbers.
    slot->nIndex = m_lSlots.size();
    slot->rcArea = area;
    slot->bForbidden = tokens.size() > 5 && tokens[5].lower() == "forbidden";
    m_lSlots.add(slot);
    return true;
  }
  if (command == "item") {
    requireTokens(tokens, 3);
    QASSERT(pCtx);
    ScheduleItem* item = new ScheduleItem();
    item->sName = tokens[1];
    const int n = m_lItems.size();
    // The list owns the item before its sprites are made, so an exception from them doesn't leak
    // it.
    m_lItems.add(item);
    SmartPtr<Sprite> loose(new Sprite(item->sName.getChars(), 0, 0, n + LOOSE_LAYER_BASE));
    SmartPtr<Sprite> placed(new Sprite(tokens[2].getChars(), 0, 0, n + PLACED_LAYER_BASE));
    item->pLooseDraggable = new Draggable(loose, DRAG_LAYER, false);
    item->pPlacedDraggable = new Draggable(placed, DRAG_LAYER, false);
    addSprite(loose);
    addSprite(placed);
    placed->setVisible(false);
    // The placed draggable isn't registered yet; placeItem() does that when the card first goes
    // into a slot.
    m_pSpriteDragger->addDraggable(item->pLooseDraggable);
    // The rule lines that follow apply to this item until the next item line.
    pCtx->pScheduleItem = item;
    return true;
  }
  if (command == "slots" || command == "forbidden" || command == "before" || command == "after") {
    requireTokens(tokens, command == "forbidden" ? 3 : 2);
    QASSERT(pCtx);
    requireScope(pCtx->pScheduleItem, tokens, "after an 'Item'");
    ScheduleItem* item = pCtx->pScheduleItem;
    if (command == "slots") {
      item->nLength = num(1);
      // With a length of 0 the card would occupy no slot, and its last slot in isValid() would
      // come before its first.
      if (item->nLength < 1)
        QTHROWF(Qel::FatalErrorException, "Schedule item '%s': Slots must be at least 1 (have %d)",
                item->sName.getChars(), item->nLength);
    } else if (command == "forbidden") {
      // The point holds the first and last slot index of the range, both included and counted from
      // 0.
      item->lForbiddenRanges.add(Point(static_cast<float>(num(1)), static_cast<float>(num(2))));
    } else if (command == "before") {
      item->lBefore.add(tokens[1]);
    } else {
      item->lAfter.add(tokens[1]);
    }
    return true;
  }
  if (command == "sfxitempick" || command == "sfxitemrelease") {
    requireTokens(tokens, 2);
    SmartPtr<SoundSample> sample(new SoundSample(getString(tokens, 1, true).getChars()));
    if (command == "sfxitempick")
      m_pSpriteDragger->setPickSample(sample);
    else
      m_pSpriteDragger->setDropSample(sample);
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

bool PuzzleSchedule::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  // Just new drags are blocked after the end. Moves and releases still reach the dragger, so a
  // drag that is under way can finish.
  if (!m_bEnded) m_pSpriteDragger->onMouseButtonDown(button, x, y);
  return true;
}

bool PuzzleSchedule::onMouseMove(int x, int y) {
  QTRACE();
  m_pSpriteDragger->onMouseMove(x, y);
  return true;
}

bool PuzzleSchedule::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  if (passEndDisplayClick(button, x, y)) return true;
  m_pSpriteDragger->onMouseButtonUp(button, x, y);
  return true;
}

bool PuzzleSchedule::fits(Slot* slot, ScheduleItem* item) {
  const int nSlot = m_lSlots.indexOf(slot);
  QASSERT(nSlot != -1);
  // Of 8 slots, a card of length 3 at index 6 would need 3 but has 8 - 6 = 2, so it doesn't fit.
  // The test also keeps the loop below inside the list.
  if (item->nLength > m_lSlots.size() - nSlot) return false;
  for (int k = nSlot; k < nSlot + item->nLength; ++k)
    if (m_lSlots[k]->pOccupant) return false;
  return true;
}

// Swaps the loose card for the placed one and marks all slots it covers. The caller must have
// asked fits() first, as occupants are overwritten without a check.
void PuzzleSchedule::placeItem(Slot* slot, ScheduleItem* item) {
  QTRACE();
  item->pSlot = slot;
  item->pLooseDraggable->getSprite()->setVisible(false);
  m_pSpriteDragger->removeDraggable(item->pLooseDraggable);
  SmartPtr<Sprite> placed = item->pPlacedDraggable->getSprite();
  placed->setVisible(true);
  // The preview may have left the same sprite at half alpha.
  placed->setAlpha(1.0f);
  placed->setPosition(slot->rcArea.getTopLeft());
  m_pSpriteDragger->addDraggable(item->pPlacedDraggable);
  const int k = m_lSlots.indexOf(slot);
  QASSERT(k != -1);
  for (int i = k; i < k + item->nLength && i < m_lSlots.size(); ++i) m_lSlots[i]->pOccupant = item;
}

// Undoes placeItem() in the middle of a drag and hands that drag over to the loose card. The item
// must be in a slot, or the assertion fails.
void PuzzleSchedule::takeOutItem(ScheduleItem* item) {
  QTRACE();
  item->pLooseDraggable->getSprite()->setVisible(true);
  m_pSpriteDragger->addDraggable(item->pLooseDraggable);
  item->pPlacedDraggable->getSprite()->setVisible(false);
  m_pSpriteDragger->removeDraggable(item->pPlacedDraggable);
  m_pSpriteDragger->setDraggable(item->pLooseDraggable, true);
  const int i = m_lSlots.indexOf(item->pSlot);
  QASSERT(i != -1);
  // The slots are freed so that fits() accepts the card's old place again. This needs the slot
  // pointer, which is cleared afterwards.
  for (int k = i; k < m_lSlots.size(); ++k)
    if (m_lSlots[k]->pOccupant == item) m_lSlots[k]->pOccupant = nullptr;
  item->pSlot = nullptr;
  // The two draggables are told of the change themselves: the placed one that its drag is over,
  // the loose one that a drag has begun.
  item->pPlacedDraggable->onCallback(SpriteDragger::CB_SD_DROP, 0);
  item->pLooseDraggable->onCallback(SpriteDragger::CB_SD_DRAG_START, reinterpret_cast<intptr_t>(m_pSpriteDragger));
}

ScheduleItem* PuzzleSchedule::draggedItem() {
  SmartPtr<Draggable> current = m_pSpriteDragger->getDraggable();
  if (!current) return nullptr;
  Sprite* sprite = current->getSprite().get();
  if (!sprite) return nullptr;
  for (int i = 0; i < m_lItems.size(); ++i) {
    ScheduleItem* item = m_lItems[i];
    // Either sprite counts, as the dragger may hold the loose or the placed card.
    if (item->pPlacedDraggable->getSprite().get() == sprite || item->pLooseDraggable->getSprite().get() == sprite)
      return item;
  }
  return nullptr;
}

// Borrows the placed sprite as a preview, which works because a dragged card has already been
// taken out of its slots.
void PuzzleSchedule::updatePreview() {
  QTRACE();
  ScheduleItem* item = draggedItem();
  if (!item) return;
  const Point mouse = GameApp::getInstance()->getMousePoint();
  SmartPtr<Sprite> placed = item->pPlacedDraggable->getSprite();
  for (int i = 0; i < m_lSlots.size(); ++i) {
    Slot* slot = m_lSlots[i];
    if (!slot->rcArea.contains(mouse) || !fits(slot, item)) continue;
    placed->setVisible(true);
    placed->setAlpha(0.5f);
    placed->setPosition(slot->rcArea.getTopLeft());
    // A card outside the slots breaks the rules, so isSolved() may have set its hidden placed
    // sprite pulsing. The preview is shown without that.
    clearPulse(placed);
    return;
  }
  placed->setVisible(false);
}

ScheduleItem* PuzzleSchedule::findItem(const String& name) {
  // With two items of the same name the first one is found, also by the rules.
  for (int i = 0; i < m_lItems.size(); ++i)
    if (m_lItems[i]->sName == name) return m_lItems[i];
  return nullptr;
}

bool PuzzleSchedule::isValid(ScheduleItem* item) {
  if (!item->pSlot) return false;
  const int s = item->pSlot->nIndex;
  // The last slot covered, included: a card of length 3 in slot 2 ends at 4.
  const int e = s + item->nLength - 1;
  for (int k = s; k <= e && k < m_lSlots.size(); ++k)
    if (m_lSlots[k]->bForbidden) return false;
  for (int r = 0; r < item->lForbiddenRanges.size(); ++r) {
    const int a = static_cast<int>(item->lForbiddenRanges[r].x), b = static_cast<int>(item->lForbiddenRanges[r].y);
    // True for any overlap. For a card on 2 to 4, the range 3 to 5 is caught because it holds the
    // card's end, and 3 to 3 by the last part because it lies within the card.
    if ((a <= s && s <= b) || (a <= e && e <= b) || (s <= a && b <= e)) return false;
  }
  for (int k = 0; k < item->lAfter.size(); ++k) {
    ScheduleItem* pOther = findItem(item->lAfter[k]);
    QASSERT(pOther != NULL);
    // A card that isn't placed yet breaks no order rule here; it fails on its own for lack of a
    // slot. Comparing first slots is enough, since placed cards don't share slots.
    if (pOther->pSlot && pOther->pSlot->nIndex > s) return false;
  }
  for (int k = 0; k < item->lBefore.size(); ++k) {
    ScheduleItem* pOther = findItem(item->lBefore[k]);
    QASSERT(pOther != NULL);
    if (pOther->pSlot && pOther->pSlot->nIndex < s) return false;
  }
  return true;
}

bool PuzzleSchedule::isSolved() {
  QTRACE();
  // The loop doesn't stop at the first invalid card, because each card's pulse has to be brought
  // up to date.
  bool solved = true;
  for (int i = 0; i < m_lItems.size(); ++i) {
    ScheduleItem* item = m_lItems[i];
    const bool valid = isValid(item);
    SmartPtr<Sprite> placed = item->pPlacedDraggable->getSprite();
    // Just a sprite without controllers gets a pulse, so repeated checks don't pile them up.
    if (!valid && placed->getControllerCount() == 0)
      placed->addController(new SCPulseColor(kPulse, kWhite, kPulseSpeed));
    else if (valid)
      clearPulse(placed);
    solved = solved && valid;
  }
  return solved;
}

void PuzzleSchedule::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id == SpriteDragger::CB_SD_DRAG_START) {
    SmartPtr<Draggable> current = m_pSpriteDragger->getDraggable();
    Sprite* sprite = current ? current->getSprite().get() : nullptr;
    for (int i = 0; sprite && i < m_lItems.size(); ++i) {
      // Just a placed card has to be taken out; a loose one is already free.
      if (m_lItems[i]->pPlacedDraggable->getSprite().get() == sprite) {
        takeOutItem(m_lItems[i]);
        break;
      }
    }
    // The lifted card changes what the others are measured against, so their pulses are refreshed.
    // The preview follows, since this check may set a pulse that it has to clear.
    if (isSolved()) onCallback(ID_SOLVED, 0);
    updatePreview();
    return;
  }
  if (id == SpriteDragger::CB_SD_DRAG_MOVE) {
    updatePreview();
    return;
  }
  if (id == SpriteDragger::CB_SD_DROP) {
    ScheduleItem* item = draggedItem();
    if (item) {
      const Point mouse = GameApp::getInstance()->getMousePoint();
      for (int i = 0; i < m_lSlots.size(); ++i) {
        // The first slot under the mouse with room for the card takes it as its first slot. If
        // there is none, the card stays loose.
        if (m_lSlots[i]->rcArea.contains(mouse) && fits(m_lSlots[i], item)) {
          placeItem(m_lSlots[i], item);
          break;
        }
      }
    }
    // Checked after the card is in place, so the last correct drop ends the puzzle. The solved id
    // passes through the tests above to the base class.
    if (isSolved()) onCallback(ID_SOLVED, 0);
    return;
  }
  PuzzleMode::onCallback(id, value);
}
