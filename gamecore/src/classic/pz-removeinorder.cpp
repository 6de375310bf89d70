/*
 * Builds a list of objects from a script and lets clicks take them away. A click goes to the
 * topmost object still present, whose predecessors are then looked up by index in the same list:
 * if one remains, the object flashes, otherwise it is taken. The bRemoved flag drives it all: it
 * hides an object from later clicks, unblocks those that wait for it and, once set on all of them,
 * ends the puzzle.
 */
#include "classic/pz-removeinorder.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

PuzzleRemoveInOrder::PuzzleRemoveInOrder(const List<String>& args)
    : PuzzleMode(TYPE_NAME), m_pSfxCorrect(emptySoundSample), m_pSfxWrong(emptySoundSample) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptName = args.get(0);
}

PuzzleRemoveInOrder::~PuzzleRemoveInOrder() {
  // The list owns its objects as plain pointers; the pItem of the reading context only borrows
  // one.
  for (int i = 0; i < m_lItems.size(); ++i) delete m_lItems[i];
}

SuspendableMode* PuzzleRemoveInOrder::create(const List<String>& args) { return new PuzzleRemoveInOrder(args); }

void PuzzleRemoveInOrder::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  // Needed only while the script is read: it carries the latest object from an OrderItem line to
  // the Predecessor lines after it.
  RemoveInOrderContext context;
  readScript(m_sScriptName.getChars(), &context);
  // An index outside the objects would fail at the click.
  for (int i = 0; i < m_lItems.size(); ++i) {
    // Checked after reading, because a line may name an object that comes later in the script.
    // With 5 objects, 0 to 4 are accepted and 5 is refused.
    const List<int>& before = m_lItems[i]->lPredecessors;
    for (int k = 0; k < before.size(); ++k)
      if (before[k] < 0 || before[k] >= m_lItems.size())
        QTHROWF(Qel::FatalErrorException, "Predecessor %d of OrderItem %d is out of range (have %d objects)",
                before[k], i, m_lItems.size());
  }
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleRemoveInOrderKeywords[] = {"orderitem", "predecessor", "predecesor", "sfxcorrect", "sfxwrong",
                                                    nullptr};
}  // namespace

List<String> PuzzleRemoveInOrder::getKeywords() { return wordList(kPuzzleRemoveInOrderKeywords); }

bool PuzzleRemoveInOrder::processLine(ScriptReaderContext* context, List<String>& tokens,
                                      Qel::TokenFileReader* reader) {
  QTRACE();
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleRemoveInOrderKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);
  // Null for any other kind of context. The object lines assert it, while the sound lines work
  // without it.
  RemoveInOrderContext* pCtx = dynamic_cast<RemoveInOrderContext*>(context);

  if (command == "orderitem") {
    requireTokens(tokens, 3);
    QASSERT(pCtx);
    OrderItem* item = new OrderItem();
    // Added to the list before its image is loaded, so the destructor still frees it if a later
    // step throws.
    m_lItems.add(item);
    item->sImageName = tokens[1];
    // A script layer of 2 becomes 13.
    const int layer = intAt(tokens, 2) + ITEM_LAYER_BASE;
    // Both names are optional and stay empty when absent; flashWrong and takeItem test for that.
    if (tokens.size() > 3) item->sRemovedImage = tokens[3];
    if (tokens.size() > 4) item->sWrongImage = tokens[4];
    item->pSprite = new Sprite(getImage(item->sImageName.getChars()), m_ptOffset, layer);
    addSprite(item->pSprite);
    pCtx->pItem = item;
    return true;
  }
  if (command == "predecessor" || command == "predecesor") {
    // The misspelt keyword still works like the correct one, with a warning.
    if (command == "predecesor")
      GameApp::getInstance()->runtimeWarning(
          0, "PuzzleRemoveInOrder : please change 'Predecesor' to 'Predecessor' in script");
    QASSERT(pCtx);
    requireScope(pCtx->pItem, tokens, "after an 'OrderItem'");
    pCtx->pItem->lPredecessors.add(intAt(tokens, 1));
    return true;
  }
  if (command == "sfxcorrect" || command == "sfxwrong") {
    requireTokens(tokens, 2);
    SmartPtr<SoundSample> sample(new SoundSample(getString(tokens, 1, true).getChars()));
    (command == "sfxcorrect" ? m_pSfxCorrect : m_pSfxWrong) = sample;
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

OrderItem* PuzzleRemoveInOrder::findItemAt(const Point& p) {
  QTRACE();
  OrderItem* best = nullptr;
  for (int i = 0; i < m_lItems.size(); ++i) {
    OrderItem* item = m_lItems[i];
    // Objects already taken are skipped at once, so one still fading out does not block a click on
    // what lies beneath it.
    if (item->bRemoved || !item->pSprite->hitTestPixels(p, 0)) continue;
    if (!best || item->pSprite->getLayer() > best->pSprite->getLayer()) best = item;
  }
  return best;
}

bool PuzzleRemoveInOrder::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  if (passEndDisplayClick(button, x, y)) return true;
  if (button != 1) return true;
  OrderItem* item = findItemAt(Point(static_cast<float>(x), static_cast<float>(y)));
  if (!item) return true;
  // Direct predecessors are enough: if object 2 waits for 1 and 1 waits for 0, then 1 can't be
  // gone while 0 remains.
  for (int i = 0; i < item->lPredecessors.size(); ++i) {
    if (!m_lItems.get(item->lPredecessors[i])->bRemoved) {
      flashWrong(item);
      return true;
    }
  }
  takeItem(item);
  return true;
}

void PuzzleRemoveInOrder::flashWrong(OrderItem* item) {
  QTRACE();
  // Falls back from the wrong image to the removed one, and to no flash if both are empty. The
  // sound plays in each case.
  const String image = item->sWrongImage.length() == 0 ? item->sRemovedImage : item->sWrongImage;
  // Without a picture to show there is nothing to flash.
  if (image.length() > 0) {
    SmartPtr<Sprite> flash(new Sprite(image.getChars(), item->pSprite->getPosition(), item->pSprite->getLayer()));
    addSprite(flash);
    // The flash fades in and out over 0.4 seconds each, while the object does the reverse, so the
    // two swap and swap back in 0.8 seconds.
    SCQueue* in = new SCQueue();
    in->add(new SCLinearFade(0.0f, 1.0f, 0.4f, true));
    in->add(new SCLinearFade(1.0f, 0.0f, 0.4f, true));
    flash->addController(in);
    flash->addController(new SCRemoveWhenDone());
    SCQueue* out = new SCQueue();
    out->add(new SCLinearFade(1.0f, 0.0f, 0.4f, true));
    out->add(new SCLinearFade(0.0f, 1.0f, 0.4f, true));
    item->pSprite->addController(out);
  }
  m_pSfxWrong->play();
}

void PuzzleRemoveInOrder::takeItem(OrderItem* item) {
  QTRACE();
  // Set before the fade starts, so the objects that waited for this one can be clicked right away,
  // not 0.6 seconds later.
  item->bRemoved = true;
  // A wrong flash still running would bring the object back.
  item->pSprite->clearControllers();
  if (item->sRemovedImage.length() > 0) item->pSprite->setImageByName(item->sRemovedImage.getChars());
  item->pSprite->addController(new SCLinearFade(1.0f, 0.0f, 0.6f, true));
  m_pSfxCorrect->play();
  // Any object still present ends the method here. Taking the last one reports the puzzle solved
  // as its fade begins.
  for (int i = 0; i < m_lItems.size(); ++i)
    if (!m_lItems[i]->bRemoved) return;
  onCallback(ID_SOLVED, 0);
}
