/*
 * Runs a series of grids in which the player looks for the one cell that differs. onBeginMode
 * reads and checks the script, and from then on the game moves through onCallback: nextStep fades
 * out the old grid and has buildStep make a new one, a click goes through highlight to judge, and
 * revealOdd's animation ends by asking for the next step. The lists of item sprites, containers
 * and image names run in parallel, so one cell index serves all three. m_bInputLocked is set by a
 * pick and cleared only when a new grid takes input, so a grid gets one pick.
 */
#include "classic/pz-oddoneout.h"

#include <algorithm>

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "anim/cuttingcontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "puzzles/puzzlemodecustomizer.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {
// A grid after another waits this long for the one before to fade out.
constexpr float kLaterGridWait = 0.5f;
}  // namespace

PuzzleOddOneOut::PuzzleOddOneOut(const List<String>& args)
    : PuzzleMode(TYPE_NAME),
      m_pSfxSelect(emptySoundSample),
      m_pSfxCorrect(emptySoundSample),
      m_pSfxWrong(emptySoundSample),
      m_pSfxWipe(emptySoundSample) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptName = args.get(0);
}

PuzzleOddOneOut::~PuzzleOddOneOut() {
  // m_lItems owns the items; m_lPendingItems holds the same pointers and must not delete them.
  for (int i = 0; i < m_lItems.size(); ++i) delete m_lItems[i];
}

SuspendableMode* PuzzleOddOneOut::create(const List<String>& args) { return new PuzzleOddOneOut(args); }

// Changes the image itself, which is why highlight works on a clone.
void PuzzleOddOneOut::centre(const SmartPtr<Image>& image) {
  if (image) image->alignInsPoint(CENTRED);
}

void PuzzleOddOneOut::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  PuzzleOddOneOutContext context;
  readScript(m_sScriptName.getChars(), &context);
  if (m_nGridRows <= 0 || m_nGridColumns <= 0 || m_nGridWidth <= 0 || m_nGridHeight <= 0)
    QTHROWF(Qel::FatalErrorException,
            "OddOneOut : GridRows, GridColumns, GridWidth and GridHeight must be given and positive "
            "(have %d, %d, %d, %d)",
            m_nGridRows, m_nGridColumns, m_nGridWidth, m_nGridHeight);
  requireGrid("OddOneOut", m_nGridColumns, m_nGridRows);
  requireDistance("OddOneOut", "GridWidth", m_nGridWidth);
  requireDistance("OddOneOut", "GridHeight", m_nGridHeight);
  // buildStep draws a random variant from each item it uses, which needs at least one.
  for (int i = 0; i < m_lItems.size(); ++i)
    if (m_lItems[i]->lVariants.isEmpty())
      QTHROWF(Qel::FatalErrorException, "OddOneOut : Item '%s' has no Variant", m_lItems[i]->sName.getChars());
  // Each right pick takes its item out of the pending list, so three steps need three items: the
  // draws are made from 3, then 2, then 1.
  if (m_lItems.size() < m_lSteps.size())
    QTHROWF(Qel::FatalErrorException, "OddOneOut : %d steps need as many items (have %d)", m_lSteps.size(),
            m_lItems.size());
  // finishSteps plays the wipe on the background at index 1.
  if (m_bWipeEffect && m_lBackgrounds.size() < 2)
    QTHROWF(Qel::FatalErrorException, "OddOneOut : WipeEffect needs two backgrounds (have %d)", m_lBackgrounds.size());
  for (int i = 0; i < m_lSteps.size(); ++i) {
    // A step of 0 cells would give 0 rows in buildStep, which then divides by the number of rows.
    if (m_lSteps[i] < 1) QTHROWF(Qel::FatalErrorException, "OddOneOut : step %d has %d cells", i, m_lSteps[i]);
    // The odd cell of the reversed form must be among the cells made.
    if (m_bNormalItemIsOdd && m_lSteps[i] > m_nGridRows * m_nGridColumns)
      QTHROWF(Qel::FatalErrorException, "OddOneOut : step %d has %d cells, the grid only %d", i, m_lSteps[i],
              m_nGridRows * m_nGridColumns);
  }
  // Fills the pending list from the items just read, so it has to come before the first step is
  // built.
  restart();
  onCallback(CB_NEXT_STEP, 0);
}

// A null image is passed on as null, which highlight takes to mean that there is no mark to show.
SmartPtr<Image> PuzzleOddOneOut::readImageCopy(List<String>& tokens) {
  SmartPtr<Image> image = getImage(tokens, 1);
  return image ? image->clone(false) : image;
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleOddOneOutKeywords[] = {"item", "variant", "steps", "containernormal", "containercorrect",
                                                "containerincorrect", "gridwidth", "gridheight", "gridcolumns",
                                                "gridrows", "gridoffset", "sfxselect", "sfxcorrect", "sfxwrong",
                                                "sfxwipe", "wipeeffect", "clickoncontainer", "normalitemisodd",
                                                "globalcorrecthighlight", "highlightselected", "highlightcorrect",
                                                "highlightincorrect", "highlightselectedsuffix",
                                                "highlightselectedtime", nullptr};
}  // namespace

List<String> PuzzleOddOneOut::getKeywords() { return wordList(kPuzzleOddOneOutKeywords); }

bool PuzzleOddOneOut::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleOddOneOutKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);
  PuzzleOddOneOutContext* pCtx = dynamic_cast<PuzzleOddOneOutContext*>(context);

  if (command == "item") {
    requireTokens(tokens, 2);
    QASSERT(pCtx);
    const String name = getString(tokens, 1, true);
    OddOneOutItem* item = new OddOneOutItem();
    item->sName = name;
    m_lItems.add(item);
    pCtx->pItem = item;
    return true;
  }
  if (command == "variant") {
    requireTokens(tokens, 2);
    QASSERT(pCtx);
    if (!pCtx->pItem) QTHROWF(Qel::FatalErrorException, "OddOneOut : Variant '%s' before any Item", tokens[1].getChars());
    pCtx->pItem->lVariants.add(getString(tokens, 1, true));
    return true;
  }
  if (command == "steps") {
    requireTokens(tokens, 2);
    // Values are appended, so several Steps lines add up to one run: "Steps 4 6" and then "Steps
    // 9" give three steps.
    for (int i = 1; i < tokens.size(); ++i) m_lSteps.add(getInt(tokens, i));
    return true;
  }
  if (command == "containernormal" || command == "containercorrect" || command == "containerincorrect") {
    requireTokens(tokens, 2);
    // The reference picks the field to set, so one assignment serves all the keywords of the
    // group. The last branch needs no test of its own because the outer condition lets no other
    // keyword in; the groups below work the same way.
    String& field = command == "containernormal"    ? m_sContainerNormal
                    : command == "containercorrect" ? m_sContainerCorrect
                                                    : m_sContainerIncorrect;
    field = getString(tokens, 1, true);
    return true;
  }
  if (command == "gridwidth" || command == "gridheight" || command == "gridcolumns" || command == "gridrows") {
    requireTokens(tokens, 2);
    int& field = command == "gridwidth"     ? m_nGridWidth
                 : command == "gridheight"  ? m_nGridHeight
                 : command == "gridcolumns" ? m_nGridColumns
                                            : m_nGridRows;
    field = getInt(tokens, 1);
    return true;
  }
  if (command == "gridoffset") {
    requireTokens(tokens, 3);
    m_ptGridOffset = getPoint(tokens, 1);
    return true;
  }
  if (command == "sfxselect" || command == "sfxcorrect" || command == "sfxwrong" || command == "sfxwipe") {
    requireTokens(tokens, 2);
    SmartPtr<SoundSample>& field = command == "sfxselect"    ? m_pSfxSelect
                                   : command == "sfxcorrect" ? m_pSfxCorrect
                                   : command == "sfxwrong"   ? m_pSfxWrong
                                                             : m_pSfxWipe;
    field = new SoundSample(getString(tokens, 1, true).getChars());
    return true;
  }
  if (command == "wipeeffect" || command == "clickoncontainer" || command == "normalitemisodd" ||
      command == "globalcorrecthighlight") {
    requireTokens(tokens, 2);
    bool& field = command == "wipeeffect"         ? m_bWipeEffect
                  : command == "clickoncontainer" ? m_bClickOnContainer
                  : command == "normalitemisodd"  ? m_bNormalItemIsOdd
                                                  : m_bGlobalCorrectHighlight;
    field = getBool(tokens, 1);
    return true;
  }
  if (command == "highlightselected" || command == "highlightcorrect" || command == "highlightincorrect") {
    requireTokens(tokens, 2);
    SmartPtr<Image>& field = command == "highlightselected" ? m_pHighlightSelected
                             : command == "highlightcorrect" ? m_pHighlightCorrect
                                                             : m_pHighlightIncorrect;
    field = readImageCopy(tokens);
    return true;
  }
  if (command == "highlightselectedsuffix") {
    requireTokens(tokens, 2);
    m_sHighlightSelectedSuffix = getString(tokens, 1, true);
    return true;
  }
  if (command == "highlightselectedtime") {
    requireTokens(tokens, 2);
    const float seconds = getFloat(tokens, 1);
    // A negative time would leave the pick never judged.
    if (seconds < 0.0f) QTHROWF(Qel::FatalErrorException, "OddOneOut : negative HighlightSelectedTime %g", seconds);
    // Written as a negated comparison so that NaN, for which every ordering test is false, is
    // refused too. It must come before the conversion to int, which is undefined for values that
    // do not fit.
    if (!(seconds <= static_cast<float>(MAX_SCRIPT_DISTANCE)))
      QTHROWF(Qel::FatalErrorException, "OddOneOut : HighlightSelectedTime %g is out of range", seconds);
    // The fraction is dropped: 2.7 becomes 2, and 0.5 becomes 0, which makes highlight judge the
    // pick at once.
    m_nHighlightSelectedTime = static_cast<int>(seconds);
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

// The index counts grids built, not grids solved, so this is already true while the last grid is
// being played. With three steps it is 3 from the moment the third grid is up.
bool PuzzleOddOneOut::areStepsDone() { return m_nStepIndex >= m_lSteps.size(); }

// As the index goes up when a grid is built, it is already the number of the current step counted
// from 1. Before the first grid it is 0 and is reported as 1.
int PuzzleOddOneOut::getStepNumber() { return m_nStepIndex == 0 ? 1 : m_nStepIndex; }

// Resets the run without touching the board. After a wrong pick the grid stays up until
// revealOdd's animation calls nextStep, which then builds step 0 with all items available again.
void PuzzleOddOneOut::restart() {
  QTRACE();
  m_nStepIndex = 0;
  m_lPendingItems = m_lItems;
}

void PuzzleOddOneOut::nextStep() {
  QTRACE();
  // The last board stays under the end sign, its odd object marked found.
  if (areStepsDone()) {
    finishSteps();
    return;
  }
  // Marks go out with the grid they lie on, since one may still be showing when the next step
  // comes. On the first call all three lists are empty and nothing fades.
  List<SmartPtr<Sprite>> old = m_lItemSprites;
  old.addAll(m_lContainerSprites);
  old.addAll(m_lMarks);
  m_lMarks.clear();
  m_lOldBoard = old;
  for (int i = 0; i < old.size(); ++i) {
    SCQueue* q = new SCQueue();
    q->add(new SCLinearFade(1.0f, 0.25f, 0.5f, true));
    q->add(new SCRemove());
    old[i]->addController(q);
  }
  // Emptying the lists makes a late CB_JUDGE for the old grid harmless, because judge looks for
  // its sprite in the current list only.
  m_lItemSprites.clear();
  m_lContainerSprites.clear();
  m_lItemImageNames.clear();

  OddOneOutItem* item = Qel::randomElement(m_lPendingItems);
  // The item stays in the pending list for now; judge removes it by this index if the pick is
  // right.
  m_nCurrentItemIndex = m_lPendingItems.indexOf(item);
  // Must be read before buildStep, which sets m_bGridShown.
  const bool later = m_bGridShown;
  buildStep(item);
  // Must follow buildStep, which reads the size of the step at the old index. The new value is the
  // round number counted from 1.
  ++m_nStepIndex;
  // Each grid says which round it is: the first at once, a later one once
  // the grid before has faded out.
  if (!later) showRound(m_nStepIndex);
  if (later && !m_lContainerSprites.isEmpty()) {
    SCQueue* q = new SCQueue();
    q->add(new SCDelay(kLaterGridWait));
    q->add(new SCCallback(this, CB_ROUND, m_nStepIndex));
    m_lContainerSprites[0]->addController(q);
  }
}

void PuzzleOddOneOut::showRound(int round) {
  QTRACE();
  // A sprite may already have been taken out by its own SCRemove, hence the owner test. This runs
  // before the early return so that a run without a sign still drops its old board.
  for (int i = 0; i < m_lOldBoard.size(); ++i)
    if (m_lOldBoard[i]->getOwnerMode() == this) removeSprite(m_lOldBoard[i]);
  m_lOldBoard.clear();
  if (m_lContainerSprites.isEmpty() || m_lSteps.size() < 2) return;
  // Clear of the grid's cells.
  Rect cells = m_lContainerSprites[0]->getDrawnBounds();
  for (int i = 1; i < m_lContainerSprites.size(); ++i) cells = cells.unite(m_lContainerSprites[i]->getDrawnBounds());
  puzzlesign::showRound(this, round, m_lSteps.size(), cells, ROUND_SECONDS, m_roundSign);
}

void PuzzleOddOneOut::finishSteps() {
  QTRACE();
  if (m_bWipeEffect) {
    // Skipping stays off while the wipe runs, because the solved callback comes only at its end.
    if (m_pCustomizer) m_pCustomizer->setSkipEnabled(false);
    m_pSfxWipe->play();
    SCQueue* q = new SCQueue();
    q->add(new SCWipe(2, false, 2.5f, false));
    q->add(new SCCallback(this, CB_FINISHED, 0));
    q->add(new SCRemove());
    m_lBackgrounds[1]->addController(q);
  } else {
    onCallback(ID_SOLVED, 0);
  }
}

// Makes the sprites of one step and chooses the odd cell. In the normal form all cells get the
// item's image and one is changed afterwards; in the reversed form the odd cell is drawn first,
// and the others get variants as they are made.
void PuzzleOddOneOut::buildStep(OddOneOutItem* item) {
  QTRACE();
  const int n = m_lSteps[m_nStepIndex];
  int reversedOdd = 0;
  if (m_bNormalItemIsOdd) reversedOdd = m_random.getInt(0, n - 1);
  List<String> pool;
  const bool first = !m_bGridShown;
  m_bGridShown = true;
  // A step of fewer cells than the grid fills as few rows as it can, the
  // cells shared out evenly among them; the cells stand centred in the grid.
  const int cells = std::min(n, m_nGridRows * m_nGridColumns);
  const int rows = (cells + m_nGridColumns - 1) / m_nGridColumns;
  const int perRow = (cells + rows - 1) / rows;
  int k = 0;
  for (int r = 0; r < rows && k < n; ++r) {
    const int inRow = std::min(perRow, cells - k);
    // Half of the unused width and height goes in front. With cells 100 wide and 4 columns, a row
    // of 3 starts at 50 and a row of 2 at 100.
    const float x0 = 0.5f * static_cast<float>(m_nGridWidth * (m_nGridColumns - inRow));
    const float y0 = 0.5f * static_cast<float>(m_nGridHeight * (m_nGridRows - rows));
    for (int c = 0; c < inRow && k < n; ++c, ++k) {
      String name = item->sName;
      if (m_bNormalItemIsOdd && k != reversedOdd) {
        // Variants are drawn without repeats until the pool is empty, then it is refilled. Three
        // variants over seven cells therefore appear at least twice each.
        if (pool.isEmpty()) pool = item->lVariants;
        const int at = m_random.getInt(0, pool.size() - 1);
        name = pool[at];
        pool.removeAt(at);
      }
      const Point at(x0 + static_cast<float>(m_nGridWidth * c), y0 + static_cast<float>(m_nGridHeight * r));
      const Point pos = at + m_ptOffset + m_ptGridOffset;
      SmartPtr<Sprite> sprites[2] = {new Sprite(name.getChars(), pos, ITEM_LAYER),
                                     new Sprite(m_sContainerNormal.getChars(), pos, CONTAINER_LAYER)};
      m_lItemSprites.add(sprites[0]);
      m_lItemImageNames.add(name);
      m_lContainerSprites.add(sprites[1]);
      for (SmartPtr<Sprite>& s : sprites) {
        centre(s->getImage());
        addSprite(s);
        // The first grid starts at the alpha its fade begins with. A later one stays invisible
        // through the wait, while the old grid fades out in the same place.
        s->setAlpha(first ? 0.25f : 0.0f);
        SCQueue* q = new SCQueue();
        if (!first) q->add(new SCDelay(kLaterGridWait));
        q->add(new SCLinearFade(0.25f, 1.0f, 1.0f, true));
        s->addController(q);
      }
    }
  }
  if (m_bNormalItemIsOdd) {
    m_nOddIndex = reversedOdd;
  } else {
    // Drawn from the sprites made, not from the step's size, so a step cut to the grid still gets
    // a valid index.
    m_nOddIndex = m_random.getInt(0, m_lItemSprites.size() - 1);
    SmartPtr<Sprite> odd = m_lItemSprites[m_nOddIndex];
    const String& variant = item->lVariants[m_random.getInt(0, item->lVariants.size() - 1)];
    odd->setImageByName(variant.getChars());
    // Keeps the name list true to what is shown, since onMouseButtonDown builds the name of the
    // selected mark from it.
    m_lItemImageNames.set(m_nOddIndex, variant);
    // The sprite now has another image, which needs centring like the first one.
    centre(odd->getImage());
  }
  // Picks count from when the grid starts to show: the first at once, a
  // later one once its wait is over, as it fades in.
  if (first) {
    m_bInputLocked = 0;
  } else {
    SCQueue* shown = new SCQueue();
    shown->add(new SCDelay(kLaterGridWait));
    shown->add(new SCCallback(this, CB_UNLOCK, 0));
    m_lItemSprites[m_nOddIndex]->addController(shown);
  }
}

bool PuzzleOddOneOut::onMouseButtonDown(int, int x, int y) {
  QTRACE();
  if (m_bEnded || m_bInputLocked) return true;
  const Point p(static_cast<float>(x), static_cast<float>(y));
  // Either list gives the same cell index, so the rest of the pick does not depend on which one
  // was tested.
  const List<SmartPtr<Sprite>>& tested = m_bClickOnContainer ? m_lContainerSprites : m_lItemSprites;
  int hit = -1;
  for (int k = 0; k < tested.size() && hit < 0; ++k)
    if (tested[k]->hitTestContent(p)) hit = k;
  // A miss is reported as not handled, while a click during the lock is swallowed above.
  if (hit < 0) return false;
  SmartPtr<Sprite> target = m_lItemSprites[hit];
  // The container and the lock must be set before highlight is called, because highlight may run
  // judge before it returns.
  m_pSelectedContainer = m_lContainerSprites[hit];
  m_pSfxSelect->play();
  m_bInputLocked = 1;
  SmartPtr<Image> mark = m_pHighlightSelected;
  if (m_sHighlightSelectedSuffix.length() > 0) {
    // The mark is looked up by the name of the image in the cell: "cup" with the suffix "_on" asks
    // for "cup_on". This replaces the general selected mark, even if the lookup gives null.
    String name = m_lItemImageNames[hit];
    name += m_sHighlightSelectedSuffix;
    mark = GameApp::getInstance()->getImage(name.getChars());
  }
  highlight(target, mark, false, true);
  return true;
}

// Shows a mark that removes itself, and with notify sees that the pick is judged once. Without an
// image, or with a time of 0, judge runs before this returns; otherwise it runs after the delay
// and the fade, so a time of 2 gives 2 + 0.5 = 2.5 seconds.
void PuzzleOddOneOut::highlight(SmartPtr<Sprite> target, SmartPtr<Image> image, bool global, bool notify) {
  QTRACE();
  const intptr_t value = reinterpret_cast<intptr_t>(target.get());
  if (!image) {
    if (notify) onCallback(CB_JUDGE, value);
    return;
  }
  // The clone can be centred without moving the insertion point of the image passed in, which is
  // used again for later marks.
  SmartPtr<Image> copy = image->clone(false);
  SmartPtr<Sprite> mark(new Sprite(copy, target->getPosition(), HIGHLIGHT_LAYER));
  addSprite(mark);
  // Lets nextStep fade the mark out with the board if it is still there.
  m_lMarks.add(mark);
  if (global)
    mark->setPosition(m_ptOffset);
  else
    centre(copy);
  const bool delayed = notify && m_nHighlightSelectedTime > 0;
  SCQueue* q = new SCQueue();
  q->add(new SCDelay(delayed ? static_cast<float>(m_nHighlightSelectedTime) : 1.8f));
  q->add(new SCLinearFade(1.0f, 0.25f, 0.5f, true));
  if (delayed) q->add(new SCCallback(this, CB_JUDGE, value));
  q->add(new SCRemove());
  mark->addController(q);
  if (notify && m_nHighlightSelectedTime == 0) onCallback(CB_JUDGE, value);
}

// Settles a pick. The value is only compared with the addresses of the current sprites and never
// used as a pointer, so it may belong to a sprite that has gone. Right or wrong, revealOdd shows
// the answer and brings on the next step.
void PuzzleOddOneOut::judge(intptr_t value) {
  QTRACE();
  // The pick belongs to the current grid; anything else is stale.
  SmartPtr<Sprite> target;
  for (int i = 0; i < m_lItemSprites.size(); ++i)
    if (reinterpret_cast<intptr_t>(m_lItemSprites[i].get()) == value) target = m_lItemSprites[i];
  if (!target || !m_pSelectedContainer) return;
  revealOdd();
  // The mark on the odd cell is shown after a wrong pick too. The global form waits for the test
  // below, as it stands for a right answer.
  if (!m_bGlobalCorrectHighlight) highlight(m_lItemSprites[m_nOddIndex], m_pHighlightCorrect, false, false);
  if (m_lContainerSprites.indexOf(m_pSelectedContainer) == m_nOddIndex) {
    if (m_bGlobalCorrectHighlight) highlight(m_lItemSprites[m_nOddIndex], m_pHighlightCorrect, true, false);
    m_lPendingItems.removeAt(m_nCurrentItemIndex);
    m_pSfxCorrect->play();
  } else {
    // Only resets the counters; the wrong container and its mark are still placed on the grid in
    // play.
    restart();
    m_pSelectedContainer->setImageByName(m_sContainerIncorrect.getChars());
    centre(m_pSelectedContainer->getImage());
    m_pSfxWrong->play();
    highlight(target, m_pHighlightIncorrect, m_bGlobalCorrectHighlight, false);
  }
  // Clearing the selection makes a second CB_JUDGE for the same pick do nothing.
  m_pSelectedContainer = SmartPtr<Sprite>();
}

void PuzzleOddOneOut::revealOdd() {
  QTRACE();
  SmartPtr<Sprite> container = m_lContainerSprites[m_nOddIndex];
  container->setImageByName(m_sContainerCorrect.getChars());
  centre(container->getImage());
  SmartPtr<Sprite> odd = m_lItemSprites[m_nOddIndex];
  // The odd object pulses as it is, never hidden nor like the others.
  SCQueue* q = new SCQueue();
  SCSinusoidAlpha* pulse = new SCSinusoidAlpha(0.45f, 1.0f, 1.0f / 0.6f, 0.0f);
  pulse->setDuration(1.8f);
  q->add(pulse);
  // Brings the alpha back to full after the pulse, which may end anywhere in its range. This
  // matters on the last board, which stays in view.
  q->add(new SCLinearFade(1.0f, 1.0f, 0.05f, true));
  // The only way on from a judged grid: it comes 1.8 + 0.05 seconds after the reveal, and the
  // input stays locked until then.
  q->add(new SCCallback(this, CB_NEXT_STEP, 0));
  odd->addController(q);
}

void PuzzleOddOneOut::onCallback(int id, intptr_t value) {
  QTRACE();
  switch (id) {
    case CB_NEXT_STEP:
      // Animations may still report after the mode has ended, and a late one must not build
      // another grid.
      if (!m_bEnded) nextStep();
      return;
    case CB_FINISHED:
      // Goes back through this method, not straight to the base, so that the round's sign is
      // hidden as well.
      onCallback(ID_SOLVED, 0);
      return;
    case CB_UNLOCK:
      m_bInputLocked = 0;
      return;
    case CB_JUDGE:
      judge(value);
      return;
    case CB_ROUND:
      if (!m_bEnded && getEndState() == END_NONE) showRound(static_cast<int>(value));
      return;
    case ID_SOLVED:  // the round's sign goes as the end's plate comes
      puzzlesign::hide(m_roundSign);
      PuzzleMode::onCallback(id, value);
      return;
    default:
      PuzzleMode::onCallback(id, value);
  }
}
