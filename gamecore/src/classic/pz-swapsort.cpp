/*
 * Runs a puzzle of swapping: script lines build groups of containers and items, the items are
 * dealt out of place, and mouse picks exchange two items of a group. Index ties a group's lists
 * together: item i stands at item place i and is judged against container i, so a swap must
 * reorder the list as well as move sprites. onBeginMode() reads, checks, places and scrambles,
 * then refresh() works out matches, looks, highlights and the solved state. A click goes through
 * selectFirst() or selectSecond() to swapItems(), whose animation ends in onCallback(), which
 * clears the picks and refreshes again.
 */
#include "classic/pz-swapsort.h"

#include <qel2/error.h>
#include <qel2/random.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "anim/motioncontrollers.h"
#include "anim/spritecontroller.h"

using Qel::List;
using Qel::notNULL;
using Qel::SmartPtr;
using Qel::String;

// The 'SubGroup' line is compared with these after lower-casing its words, so entries must be
// lower case. A word that is not listed here is dropped without an error.
List<String> swapSortFlagWords = [] {
  List<String> words;
  words.add("allocate");
  words.add("lock");
  words.add("noeffect");
  return words;
}();

// Takes the script's name from the first argument; the script itself is read in onBeginMode(). The
// sounds start as the empty sample, so the play() calls need no null check when the script names
// no sound.
PuzzleSwapSort::PuzzleSwapSort(const char* name, const List<String>& args)
    : PuzzleMode(name),
      m_sScriptFile(args.get(0)),
      pSfxPickUp(emptySoundSample),
      pSfxSwap(emptySoundSample),
      pSfxCorrect(emptySoundSample) {
  QTRACE();
}

PuzzleSwapSort::~PuzzleSwapSort() = default;

SuspendableMode* PuzzleSwapSort::create(const List<String>& args) { return new PuzzleSwapSort(TYPE_NAME, args); }

// The records are made through virtual methods, so a derived puzzle can supply its own extended
// group, sub-group or item while processLine() stays as it is.
SmartPtr<SwapSortGroup> PuzzleSwapSort::createGroup() { return SmartPtr<SwapSortGroup>(new SwapSortGroup()); }
SmartPtr<SwapSortSubGroup> PuzzleSwapSort::createSubGroup() {
  return SmartPtr<SwapSortSubGroup>(new SwapSortSubGroup());
}
SmartPtr<SwapSortItem> PuzzleSwapSort::createItem() { return SmartPtr<SwapSortItem>(new SwapSortItem()); }

// Works on a clone because alignInsPoint() changes the image, and the one from getImage() should
// keep its own insertion point. With the point at the centre, setPosition() puts the middle of the
// picture on a place. A picture that cannot be found is a fatal error.
SmartPtr<Sprite> PuzzleSwapSort::makeSprite(const String& picture, int layer) {
  QTRACE();
  SmartPtr<Image> image = getImage(picture.getChars());
  if (!image) QTHROWF(Qel::FatalErrorException, "Image '%s' not found", picture.getChars());
  SmartPtr<Image> copy = image->clone(false);
  copy->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
  return SmartPtr<Sprite>(new Sprite(copy, m_ptOffset, layer));
}

// The order matters: checkSlots() must pass before the lists are walked by a common index, the
// containers must have their final order before scrambleItems() compares items with them, and
// refresh() needs both orders settled.
void PuzzleSwapSort::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  {
    // Needed just while the script is read; the groups live on in lGroups.
    SwapSortCtx context;
    readScript(m_sScriptFile.getChars(), &context);
  }
  checkSlots();
  placeContainers();
  scrambleItems();
  refresh();
}

// Requires as many items as containers, item places and container places in each group, since
// later code indexes all four lists with the same i. For example, 4 items, 4 containers and 4
// container places with 3 item places stop the puzzle here. A group with nothing in it passes. The
// message counts groups from 1.
void PuzzleSwapSort::checkSlots() {
  QTRACE();
  for (int g = 0; g < lGroups.size(); ++g) {
    SwapSortGroup* group = lGroups[g].get();
    const int items = group->lItems.size(), containers = group->lContainers.size();
    const int itemPlaces = group->lItemLocations.size(), containerPlaces = group->lContainerLocations.size();
    if (items != containers || items != itemPlaces || containers != containerPlaces)
      QTHROWF(Qel::FatalErrorException,
              "SwapSort group %d: %d items, %d containers, %d container places and %d item places do not pair up",
              g + 1, items, containers, containerPlaces, itemPlaces);
  }
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleSwapSortKeywords[] = {"group", "randomizecontainers", "container", "contlocation",
                                               "itemlocation", "subgroup", "subforeground", "item", "itemcontainer",
                                               "itemhighlight", "sfxpickup", "sfxswap", "sfxcorrect", "highlightboth",
                                               "individuallock", "autogeneratehighlight", nullptr};
}  // namespace

List<String> PuzzleSwapSort::getKeywords() { return wordList(kPuzzleSwapSortKeywords); }

// Handles the keywords listed above and returns true for them; other lines, an empty one included,
// go to PuzzleMode. The context carries the latest group, sub-group and item from line to line, so
// the order of the script's lines decides what a line applies to.
bool PuzzleSwapSort::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  // With a template set in the context the line goes straight to ScriptReader, before any keyword
  // here can act on it.
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleSwapSortKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);
  // The cast gives null for a missing context or one of another type. Branches that use the
  // context assert it through needCtx(); the sound and switch keywords work without one.
  SwapSortCtx* pCtx = dynamic_cast<SwapSortCtx*>(context);
  auto needCtx = [&]() { QASSERT(pCtx); };

  if (command == "group") {
    needCtx();
    SmartPtr<SwapSortGroup> group = createGroup();
    lGroups.add(group);
    pCtx->pGroup = group;
    // Forgetting the old sub-group and item keeps later lines from attaching to the previous
    // group: the next 'Item' gets a sub-group of its own, and an 'ItemHighlight' before it applies
    // to the new group.
    pCtx->pSubGroup = SmartPtr<SwapSortSubGroup>();
    pCtx->pItem = SmartPtr<SwapSortItem>();
    return true;
  }
  if (command == "randomizecontainers") {
    needCtx();
    requireScope(notNULL(pCtx->pGroup), tokens, "after a 'Group'");
    pCtx->pGroup->bRandomizeContainers = true;
    return true;
  }
  if (command == "container") {
    requireTokens(tokens, 3);
    needCtx();
    requireScope(notNULL(pCtx->pGroup), tokens, "after a 'Group'");
    SmartPtr<SwapSortContainer> container(new SwapSortContainer());
    container->pSprite = makeSprite(tokens[1], CONTAINER_LAYER);
    container->sName = tokens[2];
    // The optional fourth word names the look for a matched container; without it the pointer
    // stays null and the container keeps one look.
    if (tokens.size() >= 4) container->pMatchedSprite = makeSprite(tokens[3], CONTAINER_LAYER);
    pCtx->pGroup->lContainers.add(container);
    return true;
  }
  if (command == "contlocation" || command == "itemlocation") {
    requireTokens(tokens, 3);
    needCtx();
    requireScope(notNULL(pCtx->pGroup), tokens, "after a 'Group'");
    // Script coordinates count from the puzzle's offset: with an offset of (10, 20), the words 120
    // and 80 give the place (130, 100). Places pair with containers or items by the order of their
    // lines.
    const Point p = m_ptOffset + Point(static_cast<float>(intAt(tokens, 1)),
                                       static_cast<float>(intAt(tokens, 2)));
    (command == "contlocation" ? pCtx->pGroup->lContainerLocations : pCtx->pGroup->lItemLocations).add(p);
    return true;
  }
  if (command == "subgroup") {
    needCtx();
    requireScope(notNULL(pCtx->pGroup), tokens, "after a 'Group'");
    SmartPtr<SwapSortSubGroup> sub = createSubGroup();
    for (int i = 1; i < tokens.size(); ++i) {
      const String word = tokens[i].lower();
      // The hash serves as a set: the key's presence is the flag, and the value is not used.
      if (swapSortFlagWords.containsValue(word)) sub->hFlags.set(word, String());
    }
    pCtx->pGroup->lSubGroups.add(sub);
    pCtx->pSubGroup = sub;
    pCtx->pItem = SmartPtr<SwapSortItem>();
    return true;
  }
  if (command == "subforeground") {
    requireTokens(tokens, 2);
    needCtx();
    requireScope(notNULL(pCtx->pSubGroup), tokens, "after a 'SubGroup'");
    SmartPtr<Image> image = getImage(tokens[1].getChars());
    if (!image) QTHROWF(Qel::FatalErrorException, "Image '%s' not found", tokens[1].getChars());
    // Unlike makeSprite(), this uses the image as it is, uncentred, at the offset. The sprite is
    // not shown yet; updateSubGroups() adds it when the sub-group is complete.
    pCtx->pSubGroup->lForegrounds.add(SmartPtr<Sprite>(new Sprite(image, m_ptOffset, FOREGROUND_LAYER_BASE)));
    return true;
  }
  if (command == "item") {
    requireTokens(tokens, 2);
    needCtx();
    requireScope(notNULL(pCtx->pGroup), tokens, "after a 'Group'");
    // An item needs a sub-group, because getItemSprite() and refresh() follow its pointer
    // unchecked. When the script gives none, a bare 'SubGroup' line is run through this same
    // method, which makes one without flags and stores it in the context.
    if (!pCtx->pSubGroup) {
      List<String> line;
      line.add("SubGroup");
      processLine(context, line, reader);
    }
    SwapSortGroup* group = pCtx->pGroup.get();
    SmartPtr<SwapSortItem> item = createItem();
    pCtx->pItem = item;
    item->pGroup = group;
    item->pSubGroup = pCtx->pSubGroup.get();
    item->bMatched = false;
    // The item's index in the group is added to the layer, so the first item gets 103, the second
    // 104 and so on. Both looks of one item share the layer.
    const int layer = ITEM_LAYER + group->lItems.size();
    item->pMatchedSprite = makeSprite(tokens[1], layer);
    addSprite(item->pMatchedSprite);
    // With one picture, the unmatched look is the same picture at half opacity; a third word gives
    // it a picture of its own.
    if (tokens.size() == 2) {
      item->pNormalSprite = makeSprite(tokens[1], layer);
      item->pNormalSprite->setAlpha(0.5f);
    } else {
      item->pNormalSprite = makeSprite(tokens[2], layer);
    }
    // Both looks of an item stay added for good and are switched by visibility, whereas a
    // container's two looks are added and removed.
    addSprite(item->pNormalSprite);
    // The flag is tested while reading, so it affects only items whose lines come after
    // 'AutogenerateHighlight'. The highlight is an untinted copy of the matched picture, which
    // stands out against the item's grey tint.
    if (bAutogenerateHighlight) {
      item->pHighlight = makeSprite(tokens[1], GENERATED_HIGHLIGHT_LAYER);
      item->pMatchedSprite->setTint(Color(210, 210, 210, 255));
      item->pNormalSprite->setTint(Color(210, 210, 210, 255));
    }
    // The item goes into two lists: the sub-group's, which keeps script order, and the group's,
    // whose order is the current arrangement.
    pCtx->pSubGroup->lItems.add(item);
    group->lItems.add(item);
    return true;
  }
  if (command == "itemcontainer") {
    requireTokens(tokens, 2);
    needCtx();
    requireScope(notNULL(pCtx->pGroup), tokens, "after a 'Group'");
    requireScope(notNULL(pCtx->pItem), tokens, "after an 'Item'");
    pCtx->pItem->lContainerNames.add(tokens[1]);
    return true;
  }
  // After an 'Item' the picture belongs to that item alone. Before the first item of a group or
  // sub-group it becomes the group's shared highlight, made twice because both picks can be
  // highlighted at once.
  if (command == "itemhighlight") {
    requireTokens(tokens, 2);
    needCtx();
    requireScope(notNULL(pCtx->pGroup), tokens, "after a 'Group'");
    if (pCtx->pItem) {
      pCtx->pItem->pHighlight = makeSprite(tokens[1], HIGHLIGHT_LAYER);
    } else {
      pCtx->pGroup->pHighlight1 = makeSprite(tokens[1], HIGHLIGHT_LAYER);
      pCtx->pGroup->pHighlight2 = makeSprite(tokens[1], HIGHLIGHT_LAYER);
    }
    return true;
  }
  if (command == "sfxpickup" || command == "sfxswap" || command == "sfxcorrect") {
    requireTokens(tokens, 2);
    SmartPtr<SoundSample> sample(new SoundSample(getString(tokens, 1, true).getChars()));
    (command == "sfxpickup" ? pSfxPickUp : command == "sfxswap" ? pSfxSwap : pSfxCorrect) = sample;
    return true;
  }
  if (command == "highlightboth") {
    bHighlightBoth = 1;
    return true;
  }
  if (command == "individuallock") {
    bIndividualLock = true;
    return true;
  }
  if (command == "autogeneratehighlight") {
    // No value: the list's index error.
    tokens.get(1);
    bAutogenerateHighlight = getBool(tokens, 1);
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

void PuzzleSwapSort::placeContainers() {
  QTRACE();
  for (int g = 0; g < lGroups.size(); ++g) {
    SwapSortGroup* group = lGroups[g].get();
    // Container i goes to place i, so shuffling the list changes which container stands where.
    // This has to happen before the items are dealt.
    if (group->bRandomizeContainers) Qel::shuffleList(group->lContainers);
    for (int i = 0; i < group->lContainers.size(); ++i) {
      SwapSortContainer* c = group->lContainers[i].get();
      const Point p = group->lContainerLocations.get(i);
      c->pSprite->setPosition(p);
      // The matched look is positioned now although it is not added yet, so setContainerMatched()
      // can exchange the sprites without moving anything.
      if (c->pMatchedSprite) c->pMatchedSprite->setPosition(p);
      addSprite(c->pSprite);
    }
  }
}

// Compares by index and name, so containers that share a name are interchangeable. With containers
// A, B, B and items that accept B, A and B in that order, just the third is in place and the
// result is 1. The container list must be at least as long as the item list.
int PuzzleSwapSort::countInPlace(const List<SmartPtr<SwapSortItem>>& items,
                                 const List<SmartPtr<SwapSortContainer>>& containers) {
  int d = 0;
  for (int i = 0; i < items.size(); ++i)
    if (items[i]->lContainerNames.containsValue(containers.get(i)->sName)) ++d;
  return d;
}

// Shuffles until no item is in place, keeping the order with the fewest in place so far. For
// containers A, A, B and items that accept A, A and B, some item always fits, so zero is never
// reached; once an order with one in place is found, the loop ends after SCRAMBLE_TRIES shuffles.
void PuzzleSwapSort::scrambleItems() {
  QTRACE();
  for (int g = 0; g < lGroups.size(); ++g) {
    SwapSortGroup* group = lGroups[g].get();
    const int n = group->lItems.size();
    // Starting at n means an order is taken over only if it leaves at least one item out of place,
    // so a shuffle that solves the group is not kept.
    int best = n;
    List<SmartPtr<SwapSortItem>> candidate = group->lItems;
    // The hard stop ends groups in which no order leaves an item out of
    // place; the best order found (or the script's) stays.
    for (int attempt = 0; attempt < SCRAMBLE_MAX_TRIES; ++attempt) {
      if (attempt >= SCRAMBLE_TRIES && best < n) break;
      Qel::shuffleList(candidate);
      const int d = countInPlace(candidate, group->lContainers);
      if (d < best) {
        best = d;
        group->lItems = candidate;
      }
      if (d == 0) break;
    }
    // Sprites are placed once, after the search, because only the final order matters.
    for (int i = 0; i < n; ++i) placeItem(group->lItems[i].get(), group->lItemLocations.get(i));
  }
}

// ptLocation is the item's resting place, which swaps and highlights rely on. The item starts in
// its unmatched look until refresh() judges it.
void PuzzleSwapSort::placeItem(SwapSortItem* item, const Point& p) {
  item->ptLocation = p;
  item->pMatchedSprite->setPosition(p);
  item->pNormalSprite->setPosition(p);
  item->pMatchedSprite->setVisible(false);
  item->pNormalSprite->setVisible(true);
}

// Gives the look now in use. In an 'allocate' sub-group that depends on the whole sub-group, so a
// single item in its right place does not give itself away.
SmartPtr<Sprite> PuzzleSwapSort::getItemSprite(SwapSortItem* item) {
  SwapSortSubGroup* sub = item->pSubGroup;
  const bool matchedLook = sub->hasFlag("allocate") ? sub->bComplete : item->bMatched;
  return matchedLook ? item->pMatchedSprite : item->pNormalSprite;
}

// The item's own highlight comes first; otherwise the group's shared one is chosen by the pick
// slot the item holds. With a shared highlight the answer is null once the item is no longer
// picked, so ask before clearing the slot.
SmartPtr<Sprite> PuzzleSwapSort::getHighlightSprite(SwapSortItem* item) {
  if (item->pHighlight) return item->pHighlight;
  SwapSortGroup* g = item->pGroup;
  if (g->pSelected1.get() == item) return g->pHighlight1;
  if (g->pSelected2.get() == item) return g->pHighlight2;
  return SmartPtr<Sprite>();
}

void PuzzleSwapSort::setItemMatched(SwapSortItem* item) {
  item->pNormalSprite->setVisible(false);
  // A swap animates just the look that was showing, so the other one is still at its old place and
  // must be moved before it appears.
  item->pMatchedSprite->setPosition(item->ptLocation);
  item->pMatchedSprite->setVisible(true);
}

void PuzzleSwapSort::setItemUnmatched(SwapSortItem* item) {
  item->pMatchedSprite->setVisible(false);
  item->pNormalSprite->setPosition(item->ptLocation);
  item->pNormalSprite->setVisible(true);
}

// refresh() calls this again and again for the same container, so the hasSprite() checks keep a
// sprite from being added or removed twice.
void PuzzleSwapSort::setContainerMatched(SwapSortContainer* container) {
  if (!container->pMatchedSprite) return;
  if (hasSprite(container->pSprite)) removeSprite(container->pSprite);
  if (!hasSprite(container->pMatchedSprite)) addSprite(container->pMatchedSprite);
}

void PuzzleSwapSort::setContainerUnmatched(SwapSortContainer* container) {
  if (!container->pMatchedSprite) return;
  if (!hasSprite(container->pSprite)) addSprite(container->pSprite);
  if (hasSprite(container->pMatchedSprite)) removeSprite(container->pMatchedSprite);
}

// A group without sub-groups counts as complete.
bool PuzzleSwapSort::isGroupComplete(SwapSortGroup* group) {
  for (int i = 0; i < group->lSubGroups.size(); ++i)
    if (!group->lSubGroups[i]->bComplete) return false;
  return true;
}

// Consumes every click. The first item hit that may be picked takes it: a repeated click on the
// first pick drops it, a click on another item of that group starts the swap, and otherwise the
// item becomes the first pick. Each group keeps its own picks, so a pick in one does not pair with
// an item of another.
bool PuzzleSwapSort::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  if (PuzzleMode::onMouseButtonDown(button, x, y) || m_bEnded || bSolved == 1) return true;
  const Point p(static_cast<float>(x), static_cast<float>(y));
  for (int g = 0; g < lGroups.size(); ++g) {
    SwapSortGroup* group = lGroups[g].get();
    // While its two items are moving, a group takes no picks; other groups still do.
    if (group->bBusy) continue;
    for (int s = 0; s < group->lSubGroups.size(); ++s) {
      SwapSortSubGroup* sub = group->lSubGroups[s].get();
      if (sub->hasFlag("lock") && sub->bComplete) continue;
      for (int i = 0; i < sub->lItems.size(); ++i) {
        SwapSortItem* item = sub->lItems[i].get();
        if (!getItemSprite(item)->hitTestPixels(p, 0)) continue;
        // The search goes on past a locked item, so another item under the same point can still be
        // picked.
        if (bIndividualLock && item->bMatched) continue;
        if (group->pSelected1.get() == item)
          deselect(item);
        else if (group->pSelected1)
          selectSecond(item);
        else
          selectFirst(item);
        return true;
      }
    }
  }
  return true;
}

void PuzzleSwapSort::selectFirst(SwapSortItem* item) {
  QTRACE();
  item->pGroup->pSelected1 = SmartPtr<SwapSortItem>(item);
  pSfxPickUp->play();
  // Must follow the setting of pSelected1, since refresh() adds the highlight for picked items.
  // The layers are set afterwards, on the sprites then in use.
  refresh();
  SmartPtr<Sprite> highlight = getHighlightSprite(item);
  if (bAutogenerateHighlight) {
    if (highlight) highlight->setLayer(FIRST_ITEM_LAYER);
  } else {
    getItemSprite(item)->setLayer(FIRST_ITEM_LAYER);
    if (highlight) highlight->setLayer(FIRST_HIGHLIGHT_LAYER);
  }
}

// Needs a first pick in the same group and starts the swap at once. The second item's highlight is
// shown and raised only with 'HighlightBoth'.
void PuzzleSwapSort::selectSecond(SwapSortItem* item) {
  QTRACE();
  SwapSortGroup* group = item->pGroup;
  if (!group->pSelected1) QTHROW(Qel::FatalErrorException, "Selecting second item without first");
  group->pSelected2 = SmartPtr<SwapSortItem>(item);
  refresh();
  if (!bAutogenerateHighlight) getItemSprite(item)->setLayer(SECOND_ITEM_LAYER);
  if (bHighlightBoth == 1) {
    SmartPtr<Sprite> highlight = getHighlightSprite(item);
    if (highlight) highlight->setLayer(bAutogenerateHighlight ? SECOND_ITEM_LAYER : SECOND_HIGHLIGHT_LAYER);
  }
  swapItems(group->pSelected1.get(), group->pSelected2.get());
}

// Undoes the raised layers, takes the highlight away and empties the pick slot. An item in neither
// slot is a fatal error.
void PuzzleSwapSort::deselect(SwapSortItem* item) {
  QTRACE();
  SwapSortGroup* group = item->pGroup;
  getItemSprite(item)->setLayer(ITEM_LAYER);
  const bool first = group->pSelected1.get() == item;
  // Fetched before the slot is emptied, because a shared highlight is found through the slot.
  SmartPtr<Sprite> highlight = getHighlightSprite(item);
  if (highlight && hasSprite(highlight) && (bHighlightBoth == 1 || first)) {
    highlight->setLayer(bAutogenerateHighlight ? GENERATED_HIGHLIGHT_LAYER : HIGHLIGHT_LAYER);
    removeSprite(highlight);
  }
  if (first) {
    group->pSelected1 = SmartPtr<SwapSortItem>();
  } else if (group->pSelected2.get() == item) {
    group->pSelected2 = SmartPtr<SwapSortItem>();
  } else {
    SmartPtr<Image> image = item->pMatchedSprite->getImage();
    QTHROWF(Qel::FatalErrorException, "Deselecting not selected Item: %s\n",
            image ? image->getName().getChars() : "");
  }
}

// The model changes at once and the picture follows: places and list positions are exchanged here,
// while the sprites take SWAP_TIME to glide there. Swapping slots 0 and 2 makes a the item judged
// against container 2 if it began in slot 0. Both must belong to the same group.
void PuzzleSwapSort::swapItems(SwapSortItem* a, SwapSortItem* b) {
  QTRACE();
  SwapSortGroup* group = a->pGroup;
  SmartPtr<SwapSortItem> pItemA(a), pItemB(b);
  QASSERT(pItemA->pGroup->lItems.indexOf(pItemB) != -1);
  const Point t = a->ptLocation;
  a->ptLocation = b->ptLocation;
  b->ptLocation = t;
  SmartPtr<Sprite> spriteA = getItemSprite(a), highlightA = getHighlightSprite(a);
  SmartPtr<Sprite> spriteB = getItemSprite(b), highlightB = getHighlightSprite(b);

  // The callback waits in the queue behind a's path. Only this sprite carries one, so a swap
  // reports its end once, and b's path lasts equally long.
  SCQueue* queue = new SCQueue();
  queue->add(new SCLinearPath(spriteA->getPosition(), a->ptLocation, SWAP_TIME, SCLinearPath::BY_DURATION));
  queue->add(new SCCallback(this, ID_SWAP_DONE, reinterpret_cast<intptr_t>(group)));
  spriteA->addController(queue);
  if (highlightA)
    highlightA->addController(
        new SCLinearPath(highlightA->getPosition(), a->ptLocation, SWAP_TIME, SCLinearPath::BY_DURATION));
  spriteB->addController(
      new SCLinearPath(spriteB->getPosition(), b->ptLocation, SWAP_TIME, SCLinearPath::BY_DURATION));
  if (bHighlightBoth == 1 && highlightB)
    highlightB->addController(
        new SCLinearPath(highlightB->getPosition(), b->ptLocation, SWAP_TIME, SCLinearPath::BY_DURATION));

  group->lItems.swap(group->lItems.indexOf(pItemA), group->lItems.indexOf(pItemB));
  group->bBusy = true;
  pSfxSwap->play();
}

void PuzzleSwapSort::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id != ID_SWAP_DONE) {
    PuzzleMode::onCallback(id, value);
    return;
  }
  // The pointer was put into the callback by swapItems(); lGroups keeps the group alive.
  SwapSortGroup* group = reinterpret_cast<SwapSortGroup*>(value);
  // Both picks are dropped before refresh(), while getItemSprite() still gives the look that was
  // raised. If refresh() changed the look first, the layer would be reset on the wrong sprite.
  if (group->pSelected1) deselect(group->pSelected1.get());
  if (group->pSelected2) deselect(group->pSelected2.get());
  group->bBusy = false;
  refresh();
}

void PuzzleSwapSort::onUpdate(float dt) { PuzzleMode::onUpdate(dt); }

// Recomputes everything from the current order, so it can be called after any change. Items in
// 'allocate' sub-groups get bMatched here, but their looks are left to updateSubGroups(). A puzzle
// without groups counts as solved.
void PuzzleSwapSort::refresh() {
  QTRACE();
  bool allDone = true, newMatch = false;
  for (int g = 0; g < lGroups.size(); ++g) {
    SwapSortGroup* group = lGroups[g].get();
    if (!group->pSelected1 && group->pHighlight1 && hasSprite(group->pHighlight1)) removeSprite(group->pHighlight1);
    if (!group->pSelected2 && group->pHighlight2 && hasSprite(group->pHighlight2)) removeSprite(group->pHighlight2);
    for (int i = 0; i < group->lItems.size(); ++i) {
      SwapSortItem* item = group->lItems[i].get();
      SwapSortContainer* container = group->lContainers.get(i).get();
      const bool allocate = item->pSubGroup->hasFlag("allocate");
      if (item->lContainerNames.containsValue(container->sName)) {
        // Must be tested before bMatched is set: it notes a change from unmatched to matched, so
        // the sound is not repeated for items that were already right.
        if (!item->bMatched) newMatch = true;
        item->bMatched = true;
        if (!allocate) {
          setItemMatched(item);
          setContainerMatched(container);
        }
      } else {
        item->bMatched = false;
        if (!allocate) {
          setItemUnmatched(item);
          setContainerUnmatched(container);
        }
      }
      const bool shows = group->pSelected1.get() == item || (bHighlightBoth == 1 && group->pSelected2.get() == item);
      if (shows) {
        SmartPtr<Sprite> highlight = getHighlightSprite(item);
        if (highlight && !hasSprite(highlight)) {
          addSprite(highlight);
          // A shared highlight may last have been at another item, so it is moved to this one's
          // place.
          highlight->setPosition(item->ptLocation);
        }
      }
    }
    // Called for every group even after one has failed, because checkGroup() also updates the
    // sub-groups' looks.
    if (!checkGroup(group)) allDone = false;
  }
  if (newMatch && bIndividualLock) pSfxCorrect->play();
  if (allDone && bSolved != 1) {
    // Set before the callback, so that a refresh() arising from it cannot report the solution a
    // second time.
    bSolved = 1;
    onCallback(ID_SOLVED, 0);
  }
}

bool PuzzleSwapSort::checkGroup(SwapSortGroup* group) {
  QTRACE();
  // isGroupComplete() reads the bComplete flags, so they have to be brought up to date first.
  updateSubGroups(group);
  if (!isGroupComplete(group)) return false;
  for (int g = 0; g < lGroups.size(); ++g) {
    SwapSortGroup* each = lGroups[g].get();
    for (int s = 0; s < each->lSubGroups.size(); ++s) {
      SwapSortSubGroup* sub = each->lSubGroups[s].get();
      if (sub->hasFlag("noeffect")) continue;
      for (int i = 0; i < sub->lItems.size(); ++i) {
        SmartPtr<Sprite> sprite = sub->lItems[i]->pMatchedSprite;
        // With the anchor at the centre of the drawn area the sprite grows around its middle, to
        // 1.8 times its size and back in 0.3 seconds.
        sprite->setAnchorPosition(sprite->getDrawnBounds().getCenter(), true);
        SCQueue* queue = new SCQueue();
        queue->add(new SCScale(1.0f, 1.8f, 0.15f));
        queue->add(new SCScale(1.8f, 1.0f, 0.15f));
        // The matched things stay in sight to the end: the solved board is
        // what the player made, not an empty one.
        sprite->addController(queue);
      }
    }
  }
  return true;
}

// Sets bComplete from the items' bMatched, so refresh() must have judged the whole group first. A
// sub-group without items is complete.
void PuzzleSwapSort::updateSubGroups(SwapSortGroup* group) {
  QTRACE();
  for (int s = 0; s < group->lSubGroups.size(); ++s) {
    SwapSortSubGroup* sub = group->lSubGroups[s].get();
    // A completed 'lock' sub-group is final: its items can no longer be picked, and skipping it
    // here also keeps its sound from playing at every refresh.
    if (sub->hasFlag("lock") && sub->bComplete) continue;
    bool complete = true;
    for (int i = 0; i < sub->lItems.size(); ++i)
      if (!sub->lItems[i]->bMatched) complete = false;
    sub->bComplete = complete;
    if (sub->hasFlag("allocate")) {
      for (int i = 0; i < sub->lItems.size(); ++i) {
        SwapSortItem* item = sub->lItems[i].get();
        // The container is found through the item's position in the group's list, since its index
        // in the sub-group says nothing about its place. The first item of a second sub-group may
        // stand at group index 3 and so belong with container 3.
        SwapSortContainer* container = group->lContainers.get(group->lItems.indexOf(sub->lItems[i])).get();
        if (complete) {
          setItemMatched(item);
          setContainerMatched(container);
        } else {
          setItemUnmatched(item);
          setContainerUnmatched(container);
        }
      }
    }
    if (complete) {
      if (sub->hasFlag("lock")) pSfxCorrect->play();
      for (int i = 0; i < sub->lForegrounds.size(); ++i)
        if (!hasSprite(sub->lForegrounds[i])) addSprite(sub->lForegrounds[i]);
    }
  }
}
