/*
 * Plays a matching game read from a script: clicks pick items, and the pick that fills the group
 * size has them judged together as a match or an error. The puzzle owns its steps, a step its
 * groups and a group its items. A click goes from the puzzle to the current step, which finds the
 * topmost item, keeps the picks and has the groups show the new states. Sprite controllers call
 * back into the group when an effect ends, and the group reports that to the puzzle. Updates poll
 * the current step and move on once it is complete.
 */
#include "classic/pz-removepairs.h"

#include <algorithm>
#include <cmath>

#include <qel2/error.h>
#include <qel2/random.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "anim/motioncontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "puzzles/puzzlesign.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// Throws a fatal error that carries the name when the image is null, so a wrong name in a script
// stops the load instead of failing later at the clone.
SmartPtr<Image> copyOf(SmartPtr<Image> image, const String& name) {
  if (!image) QTHROWF(Qel::FatalErrorException, "Image '%s' not found", name.getChars());
  return image->clone(false);
}

SmartPtr<Image> copyOfNamed(const String& name) {
  return copyOf(GameApp::getInstance()->getImage(name.getChars()), name);
}

// The draws of the grid deal, shared by every deal of the program.
Qel::Random& gridDrawGenerator() {
  // Built at the first call and kept, so a later step's deal goes on in the same sequence. The
  // tilts in begin() come from a separate generator and do not advance this one.
  static Qel::Random s_random;
  return s_random;
}

}  // namespace

// ---------------------------------------------------------------- PRPGroup

PRPGroup::PRPGroup(PRPStep* step, int mode) : m_pStep(step), m_nMode(mode) {}

// Items are raw pointers owned here. Controller callbacks carry them as plain integers, so an item
// has to live as long as a controller that may still report it.
PRPGroup::~PRPGroup() {
  for (int i = 0; i < m_lItems.size(); ++i) delete m_lItems[i];
}

void PRPGroup::setRemoveOnEnd(bool remove) { m_bRemoveOnEnd = remove; }

void PRPGroup::addItemByNames(const Point& position, int layer, const String& normal, const String& selected,
                              const String& matched, const String& error) {
  QTRACE();
  SmartPtr<Image> normalImage = copyOfNamed(normal);
  // An empty name falls back to the normal image, so that state looks no different from the
  // resting one.
  SmartPtr<Image> selectedImage = selected.length() ? copyOfNamed(selected) : normalImage;
  SmartPtr<Image> matchedImage = matched.length() ? copyOfNamed(matched) : normalImage;
  SmartPtr<Image> errorImage = error.length() ? copyOfNamed(error) : normalImage;
  // The flag is read while items are added, so a highlightcorrect line affects just the items read
  // after it. A matched image named in the script still wins over it.
  if (m_pStep->m_pOwner->getHighlightCorrect() && matched.length() == 0) matchedImage = selectedImage;
  addItem(position, layer, normalImage, selectedImage, matchedImage, errorImage);
}

void PRPGroup::addItem(const Point& position, int layer, SmartPtr<Image> normal, SmartPtr<Image> selected,
                       SmartPtr<Image> matched, SmartPtr<Image> error) {
  QTRACE();
  PRPItem* item = new PRPItem();
  item->pNormalImage = normal;
  item->pSelectedImage = selected;
  item->pMatchedImage = matched;
  item->pErrorImage = error;
  // Taken before the add, so the index equals the item's place in the list. onCallback() hands it
  // back to setItemState() and relies on that.
  item->nIndex = m_lItems.size();
  item->pGroup = this;
  item->pSprite = new Sprite(normal, position, layer);
  const Point c = item->pSprite->getDrawnBounds().getCenter();
  item->pSprite->setAnchorPosition(c, true);
  if (m_nMode == MODE_HIGHLIGHTS) {
    // A highlight layer of 0 stands for "not set" and puts the highlight right above its item: an
    // item on layer 24 gets its highlight on 25.
    const int hlLayer = m_pStep->m_nHighlightLayer ? m_pStep->m_nHighlightLayer : layer + 1;
    item->pHighlightSprite = new Sprite(selected, position + m_pStep->m_ptHighlightOffset, hlLayer);
    item->pHighlightSprite->setAnchorPosition(c, true);
  }
  m_lItems.add(item);
}

int PRPGroup::hitTest(int x, int y) {
  const Point p(static_cast<float>(x), static_cast<float>(y));
  // The best layer starts at 0 and has to be exceeded, so a sprite on layer 0 or below can't be
  // hit. Of two items on the same layer the earlier one wins.
  int best = -1, bestLayer = 0;
  for (int i = 0; i < m_lItems.size(); ++i) {
    Sprite* s = m_lItems[i]->pSprite.get();
    if (s->hitTestPixels(p, 0) && s->getLayer() > bestLayer) {
      best = i;
      bestLayer = s->getLayer();
    }
  }
  return best;
}

// Highlights join the holder at once but hidden. setSpriteImage() makes them visible when a state
// needs them, so later state changes add no sprites.
void PRPGroup::addToMode(ISpriteHolder* holder) {
  for (int i = 0; i < m_lItems.size(); ++i) {
    holder->addSprite(m_lItems[i]->pSprite);
    if (m_nMode == MODE_HIGHLIGHTS && m_lItems[i]->pHighlightSprite) {
      holder->addSprite(m_lItems[i]->pHighlightSprite);
      m_lItems[i]->pHighlightSprite->setVisible(false);
    }
  }
}

bool PRPGroup::isDone() {
  // A group of one item or none has nothing to match and must not hold up the step.
  if (m_lItems.size() <= 1) return true;
  for (int i = 0; i < m_lItems.size(); ++i) {
    if (m_lItems[i]->nState != STATE_MATCHED) return false;
    // The alpha limit keeps the step open until the matched item has nearly faded. Groups that
    // stay on the board are done as soon as all their items are matched.
    if (m_bRemoveOnEnd && m_lItems[i]->pSprite->getAlpha() > 0.1f) return false;
  }
  return true;
}

void PRPGroup::setSpriteImage(SmartPtr<Sprite> sprite, SmartPtr<Image> image) {
  // Read before setImage() replaces the old image. A sprite without an image gets a default point
  // instead.
  const Point ins = sprite->getImage() ? sprite->getImage()->getInsPoint() : Point();
  // The insertion point is written to the image itself, and one image may serve several states of
  // an item, so the sprite gets a copy of its own.
  SmartPtr<Image> copy = image->clone(false);
  sprite->setImage(copy);
  copy->setInsPoint(ins);
  // In alternatives mode this also runs from the ID_ERROR_SHOWN callback, whose queue sits on this
  // same sprite, and there the controllers are kept. In highlights mode a fade left over from an
  // earlier error is dropped, or it would go on fading the new highlight.
  if (m_nMode != MODE_ALTERNATIVES) sprite->clearControllers();
  // An earlier effect may have left the sprite faded or hidden.
  sprite->setAlpha(1.0f);
  sprite->setVisible(true);
}

void PRPGroup::resetScale(int index) {
  Sprite* s = m_lItems.get(index)->pSprite.get();
  // The scale is read before the pulse is cleared, so the item eases back from wherever the pulse
  // had taken it. Caught at 1.1, it goes from 1.1 to 1.0 in a quarter of a second without a jump.
  const float from = s->getScaleX();
  s->clearControllers();
  s->addController(new SCScale(from, 1.0f, 0.25f));
}

void PRPGroup::playRemoveEffect(SmartPtr<Sprite> sprite, PRPItem* item, bool flyAllowed) {
  QTRACE();
  // Leaves before the counter is raised: without an effect no callback will come, and selectItem()
  // learns that from the unchanged count.
  if (!m_bRemoveOnEnd) return;
  ++m_pStep->m_nEffectsStarted;
  SCQueue* queue = new SCQueue();
  if (flyAllowed && m_pStep->m_nRemoveEffect == 1) {
    const Point p = sprite->getPosition();
    const Point target(50, 300);
    // The control height lies above both ends by a third of their distance. From y 400 it is 300 -
    // 100 * 0.33 = 267, from y 100 it is 100 - 200 * 0.33 = 34, and from y 300 it is 300, a flat
    // path.
    const float control = std::min(300.0f, p.y) - std::fabs(300.0f - p.y) * 0.33f;
    queue->add(new SCVerticalParabola(p, target, control, 1.0f));
    // Added to the sprite beside the queue, not into it, so it runs during the flight: half a
    // second of delay and a quarter of fading end at 0.75 of the one second in the air.
    sprite->addController(new SCDelayController(0.5f, new SCLinearFade(1.0f, 0.0f, 0.25f, true)));
    sprite->setLayer(FLY_LAYER);
  } else {
    queue->add(new SCLinearFade(1.0f, 0.0f, FADE_TIME, true));
  }
  // Last in the queue, so it fires after the flight or fade before it.
  queue->add(new SCCallback(this, ID_REMOVED, reinterpret_cast<intptr_t>(item)));
  sprite->addController(queue);
}

void PRPGroup::moveToSelectedPosition(PRPItem* item) {
  // An item that is already selected has been moved. Moving it again would overwrite the saved
  // position with the selected one, and it could not return to its place.
  if (!m_pStep->m_bHasSelectedPositions || item->nState == STATE_SELECTED) return;
  item->ptSavedPosition = item->pSprite->getPosition();
  const Point c = item->pSprite->getDrawnBounds().getCenter();
  // The number of picks so far is the index of the position, so the caller must add the item to
  // the selection after this, not before. The first pick takes position 0, and the one that
  // completes a group of two takes position 1.
  const Point t = m_pStep->m_lSelectedPositions.get(m_pStep->m_lSelectedIndices.size());
  // Shifts the sprite by the distance between the centres. At (100, 100) with its centre at (130,
  // 120) and a target of (400, 300), it goes to (370, 280), which puts the centre on the target.
  item->pSprite->setPosition(item->ptSavedPosition + t - c);
}

void PRPGroup::setItemState(int state, int index) {
  QTRACE();
  PRPItem* item = m_lItems.get(index);
  // Plain groups show their states by scale alone and have no highlight sprite, so they are dealt
  // with before the code below picks one.
  if (m_nMode == MODE_PLAIN) {
    if (state == STATE_SELECTED) {
      item->pSprite->addController(new SCSinusoidScale(0.9f, 1.25f, 1.0f, 0.0f, 0.0f));
    } else {
      resetScale(index);
      if (state == STATE_MATCHED) playRemoveEffect(item->pSprite, item, false);
    }
    item->nState = state;
    return;
  }
  // Alternatives swap the picture of the item itself, while highlights leave it alone and change
  // the sprite lying over it.
  SmartPtr<Sprite> shown = m_nMode == MODE_ALTERNATIVES ? item->pSprite : item->pHighlightSprite;
  switch (state) {
    case STATE_NORMAL:
      // Relies on the position saved when the item was picked or judged.
      if (m_pStep->m_bHasSelectedPositions) item->pSprite->setPosition(item->ptSavedPosition);
      if (m_nMode == MODE_HIGHLIGHTS)
        item->pHighlightSprite->setVisible(false);
      else
        setSpriteImage(item->pSprite, item->pNormalImage);
      break;
    case STATE_SELECTED:
      moveToSelectedPosition(item);
      setSpriteImage(shown, item->pSelectedImage);
      break;
    case STATE_MATCHED:
      moveToSelectedPosition(item);
      setSpriteImage(shown, item->pMatchedImage);
      // Both sprites get an effect and both report back, so one item raises two callbacks here.
      // Just the item may fly; its highlight fades where it is.
      if (m_nMode == MODE_HIGHLIGHTS) playRemoveEffect(item->pHighlightSprite, item, false);
      playRemoveEffect(item->pSprite, item, true);
      break;
    case STATE_ERROR:
      moveToSelectedPosition(item);
      setSpriteImage(shown, item->pErrorImage);
      if (m_nMode == MODE_HIGHLIGHTS) {
        // The fade's ID_REMOVED callback finds the item in the error state and sets it back to
        // normal.
        playRemoveEffect(item->pHighlightSprite, item, false);
      } else {
        SCQueue* queue = new SCQueue();
        // There is no overlay to fade here, so the error picture stays for half a second and the
        // callback then brings the normal one back.
        queue->add(new SCDelay(0.5f));
        queue->add(new SCCallback(this, ID_ERROR_SHOWN, reinterpret_cast<intptr_t>(item)));
        shown->addController(queue);
      }
      break;
    default:
      break;
  }
  // Stored last, because moveToSelectedPosition() above has to see the state the item is leaving.
  item->nState = state;
}

void PRPGroup::onCallback(int id, intptr_t value) {
  QTRACE();
  PRPItem* item = reinterpret_cast<PRPItem*>(value);
  if (id == ID_REMOVED) {
    // The state is checked because it may have changed while the effect ran: a matched item stays
    // matched, and one picked again in the meantime keeps its selection.
    if (item->nState == STATE_ERROR) setItemState(STATE_NORMAL, item->nIndex);
    // Sent once per finished effect, not per group, so the first effect to end already reopens a
    // waiting board.
    m_pStep->m_pOwner->onCallback(PuzzleRemovePairs::ID_EFFECT_DONE, 0);
  } else if (id == ID_ERROR_SHOWN) {
    // The puzzle isn't told here. This delay doesn't count as an effect, so a waiting board was
    // released right after the judgement.
    if (item->nState == STATE_ERROR) setItemState(STATE_NORMAL, item->nIndex);
  }
}

// ----------------------------------------------------------------- PRPStep

PRPStep::PRPStep(PuzzleRemovePairs* owner)
    : m_pOwner(owner), m_pSfxError(emptySoundSample), m_pSfxMatch(emptySoundSample), m_pSfxSelect(emptySoundSample) {}

// Groups take their items with them. Steps that are over stay alive until the puzzle goes, so late
// callbacks still find their items.
PRPStep::~PRPStep() {
  for (int i = 0; i < m_lGroups.size(); ++i) delete m_lGroups[i];
}

int PRPStep::countItems() const {
  int n = 0;
  for (int i = 0; i < m_lGroups.size(); ++i) n += m_lGroups[i]->getItems().size();
  return n;
}

void PRPStep::begin() {
  QTRACE();
  for (int i = 0; i < m_lBackgrounds.size(); ++i) m_pOwner->addSprite(m_lBackgrounds[i]);
  for (int i = 0; i < m_lGroups.size(); ++i) m_lGroups[i]->addToMode(m_pOwner);
  m_lPool.clear();
  for (int g = 0; g < m_lGroups.size(); ++g)
    for (int i = 0; i < m_lGroups[g]->getItems().size(); ++i) m_lPool.add(m_lGroups[g]->getItems()[i]);
  if (m_pGrid) {
    Qel::Random tilts;
    const Grid& grid = *m_pGrid;
    for (int r = 0; r < grid.rows; ++r) {
      for (int c = 0; c < grid.columns; ++c) {
        // Drawing by removal deals no item twice. The pool must hold at least one item per cell,
        // which checkSteps() has made sure of; with more items than cells, the rest keep the place
        // and layer from the script.
        PRPItem* item = m_lPool.removeAt(gridDrawGenerator().getInt(0, m_lPool.size() - 1));
        const float tilt = static_cast<float>(tilts.getInt(-30, 30));
        Sprite* s = item->pSprite.get();
        s->setRotation(tilt);
        s->setPosition(m_pOwner->getOffset() + grid.origin +
                       Point(grid.cellWidth * static_cast<float>(c), grid.cellHeight * static_cast<float>(r)));
        // The factor of 2 leaves the odd layers to the highlights. In a grid of 3 rows and 4
        // columns the first cell gets 22 + 2 * (0 + 4) = 30, the last of that row 24, and the
        // first of the second row 22 + 2 * (2 + 4) = 34, so a tile lies above its right neighbour.
        s->setLayer(22 + 2 * (r * (grid.rows - r) + grid.columns - c));
        if (item->pHighlightSprite) {
          // The highlight was placed beside the item's old position when the script was read, so
          // it has to follow the deal in place, tilt and layer.
          item->pHighlightSprite->setPosition(m_ptHighlightOffset + s->getPosition());
          item->pHighlightSprite->setRotation(tilt);
          item->pHighlightSprite->setLayer(s->getLayer() + 1);
        }
      }
    }
  }
  m_lRemaining.clear();
  // Matched groups leave this list, which takes them out of the hit test. The full list stays as
  // it is for isComplete() and end().
  m_lRemaining.addAll(m_lGroups);
}

void PRPStep::end() {
  QTRACE();
  // The board goes whole: its items and their highlights, faded or not.
  for (int g = 0; g < m_lGroups.size(); ++g)
    for (int i = 0; i < m_lGroups[g]->getItems().size(); ++i) {
      PRPItem* item = m_lGroups[g]->getItems()[i];
      // The highlight is null outside highlights mode, and a sprite the puzzle no longer holds is
      // skipped.
      for (const SmartPtr<Sprite>& s : {item->pSprite, item->pHighlightSprite})
        if (s && m_pOwner->hasSprite(s)) m_pOwner->removeSprite(s);
    }
  m_pOwner->removeSprites(m_lBackgrounds);
}

bool PRPStep::onMouseButtonUp(int, int x, int y) {
  QTRACE();
  PRPGroup* bestGroup = nullptr;
  int bestIndex = -1, bestLayer = 0;
  // Goes from the last group to the first and replaces the best hit just for a higher layer, so on
  // equal layers the later group wins.
  for (int g = m_lRemaining.size() - 1; g >= 0; --g) {
    PRPGroup* group = m_lRemaining[g];
    const int index = group->hitTest(x, y);
    if (index < 0) continue;
    const int layer = group->getItems()[index]->pSprite->getLayer();
    if (layer > bestLayer) {
      bestGroup = group;
      bestIndex = index;
      bestLayer = layer;
    }
  }
  if (bestGroup) selectItem(bestGroup, bestIndex);
  // A miss also counts as handled.
  return true;
}

void PRPStep::selectItem(PRPGroup* group, int index) {
  QTRACE();
  // A second click on a picked item takes it back. This comes before the count below, or the
  // repeated click would complete the selection with the same item twice.
  for (int i = 0; i < m_lSelectedGroups.size(); ++i) {
    if (m_lSelectedGroups[i] == group && m_lSelectedIndices[i] == index) {
      m_lSelectedGroups.removeAt(i);
      m_lSelectedIndices.removeAt(i);
      group->setItemState(PRPGroup::STATE_NORMAL, index);
      return;
    }
  }
  // With a group size of 2 the first click gives 0 + 1 < 2 and is kept; the second gives 1 + 1 <
  // 2, which fails, and is judged. The judged item never enters the lists.
  if (m_lSelectedGroups.size() + 1 < m_nGroupSize) {
    m_pSfxSelect->play();
    group->setItemState(PRPGroup::STATE_SELECTED, index);
    m_lSelectedGroups.add(group);
    m_lSelectedIndices.add(index);
    return;
  }
  // Must be read before the states change, as those calls start the effects that are compared with
  // it below.
  const int effectsBefore = m_nEffectsStarted;
  if (m_pOwner->getWaitMode()) m_pOwner->setState(PuzzleRemovePairs::STATE_WAITING);
  // In order means from the back: just the last group still on the board, so the last one in the
  // script first, counts as right.
  bool match = !m_bRemoveInOrder || (!m_lRemaining.isEmpty() && group == m_lRemaining.getTail());
  for (int i = 0; i < m_lSelectedGroups.size(); ++i)
    if (m_lSelectedGroups[i] != group) match = false;
  const int state = match ? PRPGroup::STATE_MATCHED : PRPGroup::STATE_ERROR;
  (match ? m_pSfxMatch : m_pSfxError)->play();
  // The last pick goes first and the lists are cleared afterwards, since their length tells it
  // which selected position to take.
  group->setItemState(state, index);
  for (int i = 0; i < m_lSelectedGroups.size(); ++i) m_lSelectedGroups[i]->setItemState(state, m_lSelectedIndices[i]);
  m_lSelectedGroups.clear();
  m_lSelectedIndices.clear();
  if (match) m_lRemaining.remove(group);
  // Nothing will call back: the board takes clicks again.
  if (m_pOwner->getWaitMode() && m_nEffectsStarted == effectsBefore &&
      m_pOwner->getState() == PuzzleRemovePairs::STATE_WAITING)
    m_pOwner->setState(PuzzleRemovePairs::STATE_PLAYING);
}

void PRPStep::deselectAll() {
  for (int i = 0; i < m_lSelectedGroups.size(); ++i)
    m_lSelectedGroups[i]->setItemState(PRPGroup::STATE_NORMAL, m_lSelectedIndices[i]);
  m_lSelectedGroups.clear();
  m_lSelectedIndices.clear();
}

// A step without groups is complete at once.
bool PRPStep::isComplete() {
  for (int i = 0; i < m_lGroups.size(); ++i)
    if (!m_lGroups[i]->isDone()) return false;
  return true;
}

// ------------------------------------------------------- PuzzleRemovePairs

PuzzleRemovePairs::PuzzleRemovePairs(const List<String>& args) : PuzzleMode(TYPE_NAME), m_sScriptName(args.get(0)) {
  QTRACE();
}

PuzzleRemovePairs::~PuzzleRemovePairs() {
  for (int i = 0; i < m_lSteps.size(); ++i) delete m_lSteps[i];
}

SuspendableMode* PuzzleRemovePairs::create(const List<String>& args) { return new PuzzleRemovePairs(args); }

List<SmartPtr<Sprite>> PuzzleRemovePairs::getStepBackgrounds() { return getCurrentStep()->m_lBackgrounds; }
void PuzzleRemovePairs::setState(int state) { m_nState = state; }
int PuzzleRemovePairs::getState() { return m_nState; }
int PuzzleRemovePairs::getStepNumber() { return m_nStepIndex + 1; }
PRPStep* PuzzleRemovePairs::getCurrentStep() { return m_lSteps.get(m_nStepIndex); }

void PuzzleRemovePairs::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  {
    RemovePairsContext context;
    // The first step exists before the script is read, so settings and groups that come before any
    // step line have a place to go.
    PRPStep* first = new PRPStep(this);
    m_lSteps.add(first);
    context.pCurrentStep = first;
    readScript(m_sScriptName.getChars(), &context);
  }
  // Has to run before begin(), which draws an item for each grid cell without looking whether any
  // are left.
  checkSteps();
  getCurrentStep()->begin();
  m_nState = STATE_PLAYING;
  if (m_lSteps.size() > 1) sayRound();
}

void PuzzleRemovePairs::checkSteps() {
  QTRACE();
  for (int s = 0; s < m_lSteps.size(); ++s) {
    PRPStep* step = m_lSteps[s];
    if (step->m_pGrid) {
      // Multiplied in 64 bits, as two large script numbers could overflow an int. A zero or
      // negative size gives 0 cells, matching the loops in begin(), which then deal nothing. A
      // grid of 4 by 3 needs 12 items: 10 throw, 12 or more pass.
      const int64_t cells = step->m_pGrid->columns > 0 && step->m_pGrid->rows > 0
                                ? static_cast<int64_t>(step->m_pGrid->columns) * step->m_pGrid->rows
                                : 0;
      if (cells > step->countItems())
        QTHROWF(Qel::FatalErrorException, "RemovePairs step %d: the grid has %lld cells for %d items", s + 1,
                static_cast<long long>(cells), step->countItems());
    }
    // A full selection uses one position per pick, so there must be as many as the group size.
    // Plain groups never move to them and are let through.
    if (!step->m_bHasSelectedPositions || step->m_lSelectedPositions.size() >= step->m_nGroupSize) continue;
    for (int g = 0; g < step->m_lGroups.size(); ++g)
      if (step->m_lGroups[g]->getMode() != PRPGroup::MODE_PLAIN)
        QTHROWF(Qel::FatalErrorException, "RemovePairs step %d: %d selected positions for groups of %d", s + 1,
                step->m_lSelectedPositions.size(), step->m_nGroupSize);
  }
}

bool PuzzleRemovePairs::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  if (PuzzleMode::onMouseButtonUp(button, x, y)) return true;
  // While the board waits or after the end, a click is swallowed without reaching the step.
  if (button == 1 && m_nState == STATE_PLAYING && !m_lSteps.isEmpty()) return getCurrentStep()->onMouseButtonUp(button, x, y);
  return true;
}

void PuzzleRemovePairs::onUpdate(float dt) {
  // isSolved() stands before the state test on purpose of order: it is also what moves the puzzle
  // to its next step, whatever the state.
  if (!m_lSteps.isEmpty() && isSolved() && m_nState == STATE_PLAYING) {
    // Set before the callback, so the next update doesn't report the end again.
    m_nState = STATE_SOLVED;
    onCallback(ID_SOLVED, 0);
  }
  PuzzleMode::onUpdate(dt);
}

void PuzzleRemovePairs::onCallback(int id, intptr_t value) {
  if (id == ID_EFFECT_DONE) {
    // An effect that ends after the puzzle is solved must not open the board again.
    if (m_nState != STATE_SOLVED) m_nState = STATE_PLAYING;
    return;
  }
  // The round's sign goes as the end's plate comes.
  if (id == ID_SOLVED) puzzlesign::hide(m_roundSign);
  PuzzleMode::onCallback(id, value);
}

bool PuzzleRemovePairs::isSolved() {
  if (!getCurrentStep()->isComplete()) return false;
  // The index counts from 0: with three steps, 2 + 1 >= 3 ends the puzzle, while at index 1 the
  // next step begins and is judged from the following update on.
  if (m_nStepIndex + 1 >= m_lSteps.size()) return true;
  nextStep();
  return false;
}

void PuzzleRemovePairs::nextStep() {
  QTRACE();
  // The old board goes before the index moves, since getCurrentStep() follows the index. The
  // caller must know that another step exists.
  getCurrentStep()->end();
  ++m_nStepIndex;
  getCurrentStep()->begin();
  sayRound();
}

void PuzzleRemovePairs::sayRound() {
  // The board says which round it is, clear of its tiles.
  Rect tiles;
  bool any = false;
  const List<PRPGroup*>& groups = getCurrentStep()->m_lGroups;
  for (int g = 0; g < groups.size(); ++g)
    for (int i = 0; i < groups[g]->getItems().size(); ++i) {
      const Rect b = groups[g]->getItems()[i]->pSprite->getDrawnBounds();
      // The first bounds replace the empty start value; uniting with it could stretch the area
      // beyond the tiles. This has to follow begin(), which may deal the tiles to new places.
      tiles = any ? tiles.unite(b) : b;
      any = true;
    }
  // A step without items has no bounds, so a fixed area stands in.
  if (!any) tiles = Rect(362, 364, 662, 404);
  puzzlesign::showRound(this, getStepNumber(), m_lSteps.size(), tiles, ROUND_SECONDS, m_roundSign);
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleRemovePairsKeywords[] = {"step", "groupsize", "removeinorder", "removeitemeffect",
                                                  "stepbackgrounds", "globalhighlights", "globalhighlightsposition",
                                                  "globalselectedposition", "grid", "sfxselect", "sfxmatch", "sfxerror",
                                                  "alternatives", "highlights", "removeonend", "highlightcorrect",
                                                  "waitmode", "group", "pair", "item", nullptr};
}  // namespace

List<String> PuzzleRemovePairs::getKeywords() { return wordList(kPuzzleRemovePairsKeywords); }

bool PuzzleRemovePairs::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  // While a template is set on the context, lines go to the script reader and are not carried out
  // here.
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleRemovePairsKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);
  // The cast gives null for any other kind of context. Branches that need it assert first,
  // directly or through step().
  RemovePairsContext* pCtx = dynamic_cast<RemovePairsContext*>(context);
  auto step = [&]() -> PRPStep* {
    QASSERT(pCtx);
    return pCtx->pCurrentStep;
  };

  if (command == "step") {
    // A new step starts with default settings. The group mode and the removal flag live in the
    // context and carry over, as do the puzzle's own flags.
    PRPStep* made = new PRPStep(this);
    m_lSteps.add(made);
    QASSERT(pCtx);
    pCtx->pCurrentStep = made;
    return true;
  }
  if (command == "groupsize") {
    requireTokens(tokens, 2);
    step()->m_nGroupSize = getInt(tokens, 1);
    return true;
  }
  if (command == "removeinorder") {
    step()->m_bRemoveInOrder = true;
    return true;
  }
  if (command == "removeitemeffect") {
    requireTokens(tokens, 2);
    const String effect = getString(tokens, 1, true);
    if (effect == "fadeout")
      step()->m_nRemoveEffect = 0;
    else if (effect == "flyout")
      step()->m_nRemoveEffect = 1;
    else
      QTHROW(Qel::FatalErrorException, "Unkown effect");
    return true;
  }
  if (command == "stepbackgrounds") {
    requireTokens(tokens, 2);
    PRPStep* s = step();
    // The layer is taken from the count before the add: 11, 12 and so on, which keeps up to eleven
    // backgrounds below the items, whose layers start at 22.
    for (int i = 1; i < tokens.size(); ++i)
      s->m_lBackgrounds.add(SmartPtr<Sprite>(new Sprite(getImage(tokens, i), m_ptOffset, 11 + s->m_lBackgrounds.size())));
    return true;
  }
  if (command == "globalhighlights") {
    requireTokens(tokens, 4);
    PRPStep* s = step();
    s->m_pGlobalSelectedImage = copyOf(getImage(tokens, 1), tokens[1]);
    s->m_pGlobalMatchedImage = copyOf(getImage(tokens, 2), tokens[2]);
    s->m_pGlobalErrorImage = copyOf(getImage(tokens, 3), tokens[3]);
    // Also switches the mode, so groups that follow need no highlights line.
    pCtx->nGroupMode = PRPGroup::MODE_HIGHLIGHTS;
    return true;
  }
  if (command == "globalhighlightsposition") {
    requireTokens(tokens, 3);
    PRPStep* s = step();
    // addItem() reads the offset and layer when it makes the highlight, so this line must come
    // before the items it is meant for.
    s->m_ptHighlightOffset = getPoint(tokens, 1);
    if (tokens.size() > 3) s->m_nHighlightLayer = getInt(tokens, 3);
    return true;
  }
  if (command == "globalselectedposition") {
    requireTokens(tokens, 3);
    PRPStep* s = step();
    s->m_bHasSelectedPositions = true;
    // getPoint() without an index reads at this cursor and moves it on, which is what ends the
    // loop. Starting at 1 skips the keyword.
    m_iSRToken = 1;
    while (m_iSRToken < tokens.size()) s->m_lSelectedPositions.add(getPoint(tokens) + m_ptOffset);
    return true;
  }
  if (command == "grid") {
    requireTokens(tokens, 7);
    PRPStep* s = step();
    m_iSRToken = 1;
    s->m_pGrid = getGrid(tokens);
    return true;
  }
  if (command == "sfxselect" || command == "sfxmatch" || command == "sfxerror") {
    requireTokens(tokens, 2);
    PRPStep* s = step();
    SmartPtr<SoundSample> sample(new SoundSample(getString(tokens, 1, true).getChars()));
    (command == "sfxselect" ? s->m_pSfxSelect : command == "sfxmatch" ? s->m_pSfxMatch : s->m_pSfxError) = sample;
    return true;
  }
  if (command == "alternatives" || command == "highlights") {
    QASSERT(pCtx);
    // A group takes its mode when it is made, so this changes the groups that follow, not those
    // already read.
    pCtx->nGroupMode = command == "alternatives" ? PRPGroup::MODE_ALTERNATIVES : PRPGroup::MODE_HIGHLIGHTS;
    return true;
  }
  if (command == "removeonend") {
    requireTokens(tokens, 2);
    QASSERT(pCtx);
    pCtx->bRemoveOnEnd = getBool(tokens, 1);
    return true;
  }
  if (command == "highlightcorrect") {
    // The bare keyword means true.
    m_bHighlightCorrect = tokens.size() > 1 ? getBool(tokens, 1) : true;
    return true;
  }
  if (command == "waitmode") {
    m_bWaitMode = true;
    return true;
  }
  if (command == "group") {
    PRPStep* s = step();
    PRPGroup* group = new PRPGroup(s, pCtx->nGroupMode);
    group->setRemoveOnEnd(pCtx->bRemoveOnEnd);
    s->m_lGroups.add(group);
    pCtx->pCurrentGroup = group;
    return true;
  }
  if (command == "pair") {
    PRPStep* s = step();
    PRPGroup* group = new PRPGroup(s, pCtx->nGroupMode);
    // Counted before the add: the first pair lies on layer 22, the next on 23.
    const int layer = s->m_lGroups.size() + 22;
    // Owned by the step before its items are read, so a bad name leaks nothing.
    s->m_lGroups.add(group);
    if (pCtx->nGroupMode == PRPGroup::MODE_ALTERNATIVES) {
      // Names come in twos, normal then selected, so four names make two items. A name left over
      // at the end is ignored.
      for (int i = 1; i + 1 < tokens.size(); i += 2)
        group->addItemByNames(m_ptOffset, layer, tokens[i], tokens[i + 1], String(), String());
    } else {
      for (int i = 1; i < tokens.size(); ++i) group->addItemByNames(m_ptOffset, layer, tokens[i], String(), String(), String());
    }
    pCtx->pCurrentGroup = group;
    return true;
  }
  if (command == "item") {
    requireTokens(tokens, 2);
    PRPStep* s = step();
    if (!pCtx->pCurrentGroup) QTHROW(Qel::FatalErrorException, "Item line before any Group or Pair line");
    // The group is already counted here, so items of the first group lie on 24 and those of the
    // second on 26. The odd layer between is free for highlights.
    const int layer = 2 * s->m_lGroups.size() + 22;
    if (pCtx->nGroupMode == PRPGroup::MODE_HIGHLIGHTS && s->m_pGlobalSelectedImage && s->m_pGlobalMatchedImage &&
        s->m_pGlobalErrorImage) {
      // With all three global images set, the line needs just the item's own name, and the item
      // gets its own copies of them. Otherwise it must name all four pictures.
      pCtx->pCurrentGroup->addItem(m_ptOffset, layer, copyOfNamed(tokens[1]), s->m_pGlobalSelectedImage->clone(false),
                                   s->m_pGlobalMatchedImage->clone(false), s->m_pGlobalErrorImage->clone(false));
    } else {
      requireTokens(tokens, 5);
      pCtx->pCurrentGroup->addItemByNames(m_ptOffset, layer, tokens[1], tokens[2], tokens[3], tokens[4]);
    }
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}
