/*
 * Runs a sorting puzzle in which the script defines named areas and the items that belong in them.
 * onBeginMode reads the script, gives the containers their areas and judges the starting layout.
 * From then on the mouse handlers feed the shared sprite dragger, and each drop runs checkItems
 * again. Once every item is judged correct, the release handler starts the closing animation and
 * raises ID_SOLVED, which hands over to the end sequence in PuzzleMode.
 */
#include "classic/pz-classification.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

const Color kWhite(255, 255, 255, 255);
const Color kPulseFrom(255, 150, 150, 255);
const Color kPulseTo(255, 170, 170, 255);
constexpr float kPulseSpeed = 3.0f;
constexpr float kPopScale = 1.8f;
constexpr float kPopTime = 0.15f;
constexpr float kFadeTime = 1.0f;

}  // namespace

PuzzleClassification::PuzzleClassification(const List<String>& args) : PuzzleMode(TYPE_NAME) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptName = args.get(0);
}

// Containers and items are plain allocations owned by these lists. The context's pItem only points
// into m_lItems and must not be deleted.
PuzzleClassification::~PuzzleClassification() {
  for (int i = 0; i < m_lContainers.size(); ++i) delete m_lContainers[i];
  for (int i = 0; i < m_lItems.size(); ++i) delete m_lItems[i];
}

SuspendableMode* PuzzleClassification::create(const List<String>& args) { return new PuzzleClassification(args); }

void PuzzleClassification::onBeginMode() {
  QTRACE();
  // The base comes first because it shows the buttons that script lines may then hide.
  PuzzleMode::onBeginMode();
  ClassificationCtx context;
  readScript(m_sScriptName.getChars(), &context);
  // A Container line stores its area only in m_lRects, so holds gives no useful answer until this
  // copy is made. Both lists grow together, which is why the indices match.
  for (int i = 0; i < m_lContainers.size() && i < m_lRects.size(); ++i) m_lContainers[i]->rcArea = m_lRects[i];
  checkItems();
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleClassificationKeywords[] = {"container", "item", "itemcontainer", "sfxitempick",
                                                     "sfxitemrelease", nullptr};
}  // namespace

List<String> PuzzleClassification::getKeywords() { return wordList(kPuzzleClassificationKeywords); }

bool PuzzleClassification::processLine(ScriptReaderContext* context, List<String>& tokens,
                                       Qel::TokenFileReader* reader) {
  QTRACE();
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleClassificationKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);
  ClassificationCtx* pCtx = dynamic_cast<ClassificationCtx*>(context);
  auto num = [&tokens](int i) { return intAt(tokens, i); };

  if (command == "container") {
    requireTokens(tokens, 6);
    // Numbers first: a word where one belongs throws before anything is owned.
    const int capacity = tokens.size() > 6 ? num(6) : -1;
    Rect area(num(2), num(3), num(4), num(5), true);
    area.offset(static_cast<int>(m_ptOffset.x), static_cast<int>(m_ptOffset.y));
    ClassificationContainer* container = new ClassificationContainer();
    container->sName = tokens[1];
    container->nCapacity = capacity;
    m_lRects.add(area);
    m_lContainers.add(container);
    return true;
  }
  if (command == "item") {
    requireTokens(tokens, 2);
    ClassificationItem* item = new ClassificationItem();
    // Taken before the item joins the list, so the first item gets layer 102 and the second 103.
    // Up to fifty items stay below DRAG_LAYER.
    const int layer = ITEM_LAYER + m_lItems.size();
    // The item is listed before its image is fetched, so the destructor frees it even if a later
    // step throws.
    m_lItems.add(item);
    if (pCtx) pCtx->pItem = item;
    item->pSprite = new Sprite(getImage(tokens[1].getChars())->clone(false), m_ptOffset, layer);
    addSprite(item->pSprite);
    m_pSpriteDragger->addDraggable(SmartPtr<Draggable>(new Draggable(item->pSprite, DRAG_LAYER, false)));
    return true;
  }
  if (command == "itemcontainer") {
    requireTokens(tokens, 2);
    // Names attach to the latest Item line, so one that comes before any item is an error. Several
    // ItemContainer lines give an item several accepting containers.
    requireScope(pCtx && pCtx->pItem, tokens, "after an 'Item'");
    pCtx->pItem->lContainers.add(tokens[1]);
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

// With left 10 and right 110, x = 10 is inside and x = 110 is not, so containers that share an
// edge never both hold the same point.
bool PuzzleClassification::holds(const ClassificationContainer* container, const Point& p) {
  const Rect& a = container->rcArea;
  return static_cast<float>(a.left) <= p.x && p.x < static_cast<float>(a.right) && static_cast<float>(a.top) <= p.y &&
         p.y < static_cast<float>(a.bottom);
}

// Works in three passes: count the items in each limited container, judge each item, then update
// the pulses. Counting must be complete first, because one item too many makes every item in that
// container wrong: with capacity 2 and three items inside, none of the three is correct.
void PuzzleClassification::checkItems() {
  QTRACE();
  List<bool> overfull;
  for (int c = 0; c < m_lContainers.size(); ++c) {
    ClassificationContainer* container = m_lContainers[c];
    container->nCount = 0;
    if (container->nCapacity >= 0)
      for (int i = 0; i < m_lItems.size(); ++i)
        if (holds(container, m_lItems[i]->pSprite->getDrawnBounds().getCenter())) ++container->nCount;
    overfull.add(container->nCapacity >= 0 && container->nCapacity < container->nCount);
  }
  for (int i = 0; i < m_lItems.size(); ++i) {
    ClassificationItem* item = m_lItems[i];
    item->bCorrect = false;
    const Point centre = item->pSprite->getDrawnBounds().getCenter();
    for (int c = 0; c < m_lContainers.size(); ++c) {
      if (!holds(m_lContainers[c], centre)) continue;
      // An overfull container ends the search even if a later, overlapping one would accept the
      // item. One that merely does not accept it lets the search go on.
      if (overfull[c]) break;
      if (item->lContainers.indexOf(m_lContainers[c]->sName) != -1) {
        item->bCorrect = true;
        break;
      }
    }
  }
  for (int i = 0; i < m_lItems.size(); ++i) {
    SmartPtr<Sprite> sprite = m_lItems[i]->pSprite;
    // The controller count stands for the pulse state: one means pulsing, none means still.
    // Repeated checks therefore never stack pulses, but any other controller on an item would be
    // mistaken for one.
    if (m_lItems[i]->bCorrect && sprite->getControllerCount() == 1) {
      sprite->removeController(sprite->getController(0));
      // Clears the shade at which the pulse was stopped.
      sprite->setTint(kWhite);
    } else if (!m_lItems[i]->bCorrect && sprite->getControllerCount() == 0) {
      sprite->addController(new SCPulseColor(kPulseFrom, kPulseTo, kPulseSpeed));
    }
  }
}

bool PuzzleClassification::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  if (!m_pSpriteDragger->isDragging() && !m_bEnded) m_pSpriteDragger->onMouseButtonDown(button, x, y);
  return true;
}

bool PuzzleClassification::onMouseMove(int x, int y) {
  QTRACE();
  m_pSpriteDragger->onMouseMove(x, y);
  return true;
}

bool PuzzleClassification::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  // Comes first, so the release the end display waits for is not treated as a drop.
  if (passEndDisplayClick(button, x, y)) return true;
  if (!m_pSpriteDragger->isDragging()) return true;
  m_pSpriteDragger->onMouseButtonUp(button, x, y);
  // Must follow the dragger's release handling, so that items are judged where they were dropped.
  checkItems();
  for (int i = 0; i < m_lItems.size(); ++i)
    if (!m_lItems[i]->bCorrect) return true;
  // Only the drop that completes the sorting ends it.
  if (m_nEndState == ID_SOLVED) return true;
  for (int i = 0; i < m_lItems.size(); ++i) {
    SmartPtr<Sprite> sprite = m_lItems[i]->pSprite;
    // Anchored at the middle of the drawing, the item grows in place instead of drifting while it
    // scales.
    sprite->setAnchorPosition(sprite->getDrawnBounds().getCenter(), true);
    SCQueue* pop = new SCQueue();
    pop->add(new SCScale(1.0f, kPopScale, kPopTime));
    pop->add(new SCScale(kPopScale, 1.0f, kPopTime));
    // Growing, shrinking and fading take 0.15 + 0.15 + 1.0 = 1.3 seconds, which fits in the
    // default 3 seconds before the puzzle closes. A shorter TimeToEnd can cut the fade off.
    pop->add(new SCLinearFade(1.0f, 0.0f, kFadeTime, true));
    sprite->addController(pop);
  }
  onCallback(ID_SOLVED, 0);
  return true;
}
