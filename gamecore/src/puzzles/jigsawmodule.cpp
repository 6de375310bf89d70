/*
 * Runs a jigsaw puzzle. The init phase reads the script, turns the pieces at random if rotation is
 * on and scatters them; the play phase then alternates between two states. PieceState handles
 * dragging, snapping and the win test, while RotationState animates a quarter turn and hands the
 * turned piece back through PzJigsaw::stateCompleted, so it can snap like a dropped one. Joined
 * pieces share a SpriteGroup that is dragged as one, and pieces on the background live in a
 * separate snapped group.
 */
#include "puzzles/jigsawmodule.h"

#include <cmath>

#include <qel2/error.h>
#include <qel2/random.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/applog.h"
#include "puzzles/puzzlephases.h"
#include "puzzles/startclear.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

using PieceList = List<SmartPtr<PuzzlePiece>>;

const char* const kSnappedBG = "snappedBG";

void play(Puzzle* puzzle, const char* name) {
  SmartPtr<SoundSample> s = puzzle->getSfx(name);
  if (s) s->play();
}

// The container belongs to the piece's current state, so a pointer kept across changeState may
// refer to the old one; ask again after a change.
SmartPtr<ISpriteContainer> containerOf(const SmartPtr<PuzzlePiece>& piece) {
  return piece->getCurrentState()->getSprites();
}

// A quarter turn of p about the pivot; exact for whole numbers.
Point quarterTurn(const Point& p, const Point& pivot, bool forward) {
  // With pivot (10, 10) and p (14, 10), d is (4, 0): forward gives (10, 14), backward (10, 6).
  Point d = p - pivot;
  return pivot + (forward ? Point(-d.y, d.x) : Point(d.y, -d.x));
}

// The screen bounds the sprite will have after a quarter turn about the pivot.
// What the sprite covers on screen is its painted block: a piece that is a
// picture-sized layer holding one part turns where that part fits.
Rect turnedBounds(Sprite* sprite, const Point& pivot, bool forward) {
  // Two opposite corners are enough, because a quarter turn keeps the sides parallel to the axes.
  // A block from (0, 0) to (4, 2) turned forward about (0, 0) has its corners at (0, 0) and (-2,
  // 4), so left and right change roles.
  Rect b = sprite->getContentBounds();
  Point a = quarterTurn(Point(static_cast<float>(b.left), static_cast<float>(b.top)), pivot, forward);
  Point c = quarterTurn(Point(static_cast<float>(b.right), static_cast<float>(b.bottom)), pivot, forward);
  return Rect(a, c);
}

// Puts the image's insertion point on the image point at (x, y) of the image
// without moving the picture.
void setPivot(Sprite* sprite, int x, int y) {
  // The screen point has to be read before the insertion point changes, since the mapping depends
  // on it. The sprite must have an image; callers check that.
  Point at = sprite->localToScreen(Point(static_cast<float>(x), static_cast<float>(y)));
  sprite->getImage()->setInsPointXY(x, y);
  sprite->setPosition(at);
}

// Appends the leaves depth first, in element order. A null container or one of another kind adds
// nothing.
void collectLeaves(ISpriteContainer* c, List<SpriteContainer*>& out) {
  if (SpriteContainer* leaf = dynamic_cast<SpriteContainer*>(c)) {
    out.add(leaf);
    return;
  }
  SpriteGroup* g = dynamic_cast<SpriteGroup*>(c);
  if (!g) return;
  List<SmartPtr<ISpriteContainer>> elements = g->getElements();
  for (int i = 0; i < elements.size(); ++i) collectLeaves(elements[i].get(), out);
}

// After a turn about another point than their own the sprites stand
// elsewhere: the container follows its first sprite, the other leaves keep
// their sprites where they are.
void followSprites(ISpriteContainer* c) {
  List<SpriteContainer*> leaves;
  collectLeaves(c, leaves);
  if (leaves.isEmpty()) return;
  // The positions are saved first because moving the container, and then each leaf, would
  // otherwise carry the sprites along and lose them.
  List<Point> at;
  for (int i = 0; i < leaves.size(); ++i) at.add(leaves[i]->getSprite()->getPosition());
  // If the first leaf stands at (100, 100) and its sprite at (120, 90), the container moves by
  // (20, -10). The leaves are then set one by one from the saved screen positions, which are
  // converted only after that move.
  Point d = at[0] - leaves[0]->getGlobalPosition();
  c->setPosition(c->getPosition() + d);
  for (int i = 0; i < leaves.size(); ++i) leaves[i]->setPosition(leaves[i]->globalToLocal(at[i]));
}

}  // namespace

// PzJigsaw

PzJigsaw::PzJigsaw(Puzzle* puzzle) : PuzzlePieceHandler(puzzle) {}

PzJigsaw::~PzJigsaw() {
  // The callback target is the piece state, which this object holds; the dragger must not call it
  // once it is gone.
  getDragger()->setCallbackTarget(nullptr);
  // The play phase may never have begun, and then there is no group to empty.
  if (!m_pPieceState) return;
  // The puzzle's groups may be gone already: the pieces on the picture
  // leave the group of their own before the piece layer lets them go.
  SmartPtr<SpriteGroup> snapped = m_pPieceState->getSnappedGroup();
  snapped->setParent(nullptr);
  snapped->removeAll();
}

void PzJigsaw::parseTree(SmartPtr<Object> root) {
  QTRACE();
  // The base class must read the pieces first, because the canSnap lists below are attached to
  // them by index.
  PuzzlePieceHandler::parseTree(root);
  SmartPtr<Value> pv = root->getPath("/puzzle");
  Object* puzzle = pv ? pv->asObject() : nullptr;
  // The mere presence of the rotation node switches turning on; its settings may be left out and
  // then take these defaults.
  if (root->getPath("/puzzle/rotation")) {
    m_bRotation = true;
    m_bDoubleClick = root->getBool("/puzzle/rotation/doubleClick", false);
    m_nDoubleClickTime = root->getInt("/puzzle/rotation/doubleClickTime", 300);
    m_fRotationTime = root->getFloat("/puzzle/rotation/rotationTime", 0.25f);
  }
  m_bSequentialBuild = root->getBool("/puzzle/sequentialBuild", false);
  m_bSnapIndividualPieces = root->getBool("/puzzle/snapIndividualPieces", false);
  m_bSnapToBackground = root->getBool("/puzzle/snapToBackground", false);
  SmartPtr<Value> area = root->getPath("/puzzle/startArea");
  if (area) {
    if (!area->asArray()) QTHROW(Qel::FatalErrorException, "Puzzle script: '/puzzle/startArea' must be an array");
    m_rStartArea = area->asArray()->toRect();
    // The script gives the area relative to the puzzle, while the pieces are scattered on the
    // screen, so the puzzle's offset is added, cut to whole numbers.
    Point offset = getPuzzle()->getOffset();
    m_rStartArea.offset(static_cast<int>(offset.x), static_cast<int>(offset.y));
  }
  if (puzzle && puzzle->has("highlightMode")) {
    String mode = puzzle->getString("/highlightMode", "");
    if (mode == "off")
      m_nHighlightMode = 0;
    else if (mode == "dim")
      m_nHighlightMode = 1;
    else if (mode == "custom")
      m_nHighlightMode = 2;
    else
      QTHROW(Qel::FatalErrorException, (String("Unknown Highlight type '") + mode + "'").getChars());
  }
  SmartPtr<Value> cv = root->getPath("/puzzle/canSnap");
  Array* canSnap = cv ? cv->asArray() : nullptr;
  if (!canSnap) QTHROW(Qel::FatalErrorException, "Puzzle script: missing array '/puzzle/canSnap'");
  PieceList pieces = getPuzzlePieces();
  // Element i lists the pieces that piece i may join, as indexes into getPuzzlePieces(). The list
  // may be shorter than the pieces, which leaves the rest without partners of their own, but not
  // longer.
  for (int i = 0; i < canSnap->size(); ++i) {
    SmartPtr<Value> e = canSnap->get(i);
    Array* partners = e ? e->asArray() : nullptr;
    if (!partners) QTHROWF(Qel::FatalErrorException, "Puzzle script: element %d of '/puzzle/canSnap' is no array", i);
    if (i >= pieces.size())
      QTHROWF(Qel::FatalErrorException, "Puzzle script: '/puzzle/canSnap' has %d elements for %d pieces",
              canSnap->size(), pieces.size());
    SmartPtr<PuzzlePiece> piece = pieces.get(i);
    for (int k = 0; k < partners->size(); ++k) {
      SmartPtr<Value> n = partners->get(k);
      if (!n || !n->asLiteral())
        QTHROWF(Qel::FatalErrorException, "Puzzle script: element %d of '/puzzle/canSnap' holds no piece number", i);
      piece->m_lCanSnap.add(n->asLiteral()->toInt());
    }
  }
}

void PzJigsaw::phaseChanged(Phase* previous, Phase* current) {
  QTRACE();
  if (dynamic_cast<PhaseInit*>(current)) {
    parseTree(getPuzzle()->getRootObject());
    SmartPtr<SoundSample> select = getPuzzle()->getSfx("select");
    SmartPtr<SoundSample> drag = getPuzzle()->getSfx("drag");
    if (select) getDragger()->setSelectSound(select);
    if (drag) getDragger()->setDragSound(drag);
    PieceList pieces = getPuzzlePieces();
    // Loose pieces keep off the words shown and off the board: the places
    // of the pieces, where they stand before they are scattered.
    List<Rect> keepClear = startclear::shownWords(getPuzzle());
    for (int i = 0; i < pieces.size(); ++i) {
      const Rect place = containerOf(pieces[i])->getContentsRect();
      keepClear.add(Rect(place.left - BOARD_MARGIN, place.top - BOARD_MARGIN, place.right + BOARD_MARGIN,
                         place.bottom + BOARD_MARGIN));
    }
    // Turned only after the places were recorded, so keepClear holds the outlines of the untouched
    // board.
    if (m_bRotation) {
      Qel::Random random;
      for (int i = 0; i < pieces.size(); ++i)
        containerOf(pieces[i])->setRotation(static_cast<float>(random.getInt(0, 3) * 90));
    }
    // An empty rectangle stands for a script without a start area; the whole screen is used
    // instead.
    if (m_rStartArea.isEmpty()) {
      GameApp* app = GameApp::getInstance();
      m_rStartArea = Rect(0, 0, app->getScreenWidth(), app->getScreenHeight());
    }
    distributePieces(startclear::onScreen(m_rStartArea), START_TRIES, keepClear);
    getPuzzle()->phaseCompleted(this);
    return;
  }
  if (dynamic_cast<PhasePlay*>(current)) {
    m_pPieceState = SmartPtr<PieceState>(new PieceState(this, getDragger()));
    m_pRotationState = SmartPtr<RotationState>(new RotationState(this));
    // The two are tied both ways: the state passes its input to the dragger, and the dragger
    // reports the start and end of a drag to the state's onCallback.
    m_pPieceState->addInputHandler(getDragger());
    getDragger()->setCallbackTarget(m_pPieceState.get());
    current->registerState(m_pPieceState.get());
    current->registerState(m_pRotationState.get());
    getPuzzle()->requestStateChange(m_pPieceState);
    return;
  }
  PuzzleListener::phaseChanged(previous, current);
}

void PzJigsaw::stateCompleted(State* state) {
  QTRACE();
  if (dynamic_cast<RotationState*>(state)) {
    logPrintf("stateCompleted RotationState\n");
    // A piece turned upright near its place snaps as if dropped there.
    m_pPieceState->setTurned(m_pRotationState->takeTurned());
    // The turned piece must be handed over before this request, since entering PieceState runs
    // processSnapping, which reads it. After a refused turn it is null.
    getPuzzle()->requestStateChange(m_pPieceState);
    logPrintf("requested change from RotationState to m_pPieceState\n");
  } else if (dynamic_cast<PieceState*>(state)) {
    logPrintf("stateCompleted PieceState\n");
    getPuzzle()->phaseCompleted(this);
    logPrintf("phase completed\n");
  }
}

void PzJigsaw::changedPieceState(PuzzlePiece* piece, SmartPtr<PuzzlePieceState> previous) {
  // For a piece going to the background the base handling is skipped, because snapToBackground
  // places the new container in the snapped group itself.
  if (piece->getCurrentState()->getId() != kSnappedBG) PuzzlePieceHandler::changedPieceState(piece, previous);
}

void PzJigsaw::processRotation(int x, int y, const PieceList& excluded, bool forward) {
  QTRACE();
  // The rotation state exists only from the play phase on.
  if (!m_bRotation || !m_pRotationState) return;
  Point p(static_cast<float>(x), static_cast<float>(y));
  SmartPtr<PuzzlePiece> piece = findPiece(p, excluded);
  if (!piece) return;
  SmartPtr<ISpriteContainer> c = containerOf(piece);
  if (SpriteGroup* parent = c->getParent()) {
    // The local pointer c keeps the container alive between leaving the group and coming back.
    parent->removeElement(c);
    parent->addElement(c, true);
  }
  // Piece, pivot and direction must be set first, because entering the state starts the turn with
  // them at once.
  m_pRotationState->setRotationData(piece, p, forward);
  getPuzzle()->requestStateChange(m_pRotationState);
}

// PieceState

PieceState::PieceState(PzJigsaw* jigsaw, PuzzlePieceDragger* dragger)
    : State(jigsaw),
      m_pDragger(dragger),
      m_pJigsaw(jigsaw),
      m_pSnappedGroup(new SpriteGroup("JigsawPieceState", List<SmartPtr<ISpriteContainer>>())) {
  jigsaw->getPuzzle()->addSpriteContainer(m_pSnappedGroup, 1, false);
}

PieceState::~PieceState() = default;

// Reached when play begins and again after each turn, so a piece that has just become upright is
// tested without being dragged.
void PieceState::enter(SmartPtr<State>) { processSnapping(); }

void PieceState::onCallback(int id, intptr_t) {
  QTRACE();
  if (id == PuzzlePieceDragger::CB_DRAG_STARTED) {
    unsigned int now = GameApp::getInstance()->getTicks();
    // The unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32. The span counts from the last press or release, as both store the time; with the
    // default 300, a press 299 ticks later is a double click and one at 300 is not.
    if (m_pJigsaw->getDoubleClick() && static_cast<int>(now - m_nLastClickTime) < m_pJigsaw->getDoubleClickTime()) {
      Point start = m_pDragger->getDragStartMouse();
      // The second press has already begun a drag, which must end before the piece turns, or it
      // would be dragged and turned together.
      m_pDragger->endDrag();
      m_pJigsaw->processRotation(static_cast<int>(start.x), static_cast<int>(start.y),
                                 getPieces(m_pSnappedGroup.get()), true);
    }
    m_nLastClickTime = now;
  } else if (id == PuzzlePieceDragger::CB_DRAG_ENDED) {
    processSnapping();
  }
}

bool PieceState::stateMouseButtonUp(int button, int x, int y) {
  QTRACE();
  // Zero means the button does not turn anything. Button 0x04 turns backward when a double click
  // already provides the forward turn, otherwise forward.
  int direction = 0;
  if (button == 0x04)
    direction = m_pJigsaw->getDoubleClick() ? -1 : 1;
  else if (button == 0x08)
    direction = 1;
  else if (button == 0x10)
    direction = -1;
  if (direction != 0) {
    if (m_pDragger->isDragging()) m_pDragger->endDrag();
    // Pieces in the snapped group are excluded, so one that has found its place cannot be turned
    // away from it.
    m_pJigsaw->processRotation(x, y, getPieces(m_pSnappedGroup.get()), direction > 0);
  }
  m_nLastClickTime = GameApp::getInstance()->getTicks();
  return true;
}

PieceList PieceState::getPieces(ISpriteContainer* container) { return piecehandler::getPieces(container); }

bool PieceState::isUpright(const SmartPtr<PuzzlePiece>& piece) {
  // The angle is cut to a whole number first: 360.4 counts as upright, 359.9 does not.
  return static_cast<int>(containerOf(piece)->getRotation()) % 360 == 0;
}

bool PieceState::isNear(const Point& a, const Point& b) {
  float d = m_pJigsaw->getSnapDistance();
  // Squares are compared to avoid a root, and the limit itself is excluded: with a snap distance
  // of 20, a difference of (12, 16) gives 400 < 400 and is not near.
  return (a - b).lengthSquared() < d * d;
}

bool PieceState::canSnapBG(SmartPtr<PuzzlePiece> piece) {
  if (!isUpright(piece)) return false;
  // All pieces have the same home, the puzzle's offset, because a container's position stands for
  // the origin of the whole picture and not for the piece's own part of it.
  return isNear(containerOf(piece)->getGlobalPosition(), m_pJigsaw->getPuzzle()->getOffset());
}

void PieceState::snapToBackground(SmartPtr<PuzzlePiece> piece) {
  QTRACE();
  SmartPtr<ISpriteContainer> c = containerOf(piece);
  // Must happen while c is still the container of the current state; after changeState the piece
  // has the container of the new state.
  if (SpriteGroup* parent = c->getParent()) parent->removeElement(c);
  piece->changeState(piece->getState(kSnappedBG), true);
  SmartPtr<ISpriteContainer> now = containerOf(piece);
  m_pSnappedGroup->addElement(now, true);
  // Converted only after joining the group, since the local position depends on the parent.
  now->setPosition(now->globalToLocal(m_pJigsaw->getPuzzle()->getOffset()));
}

bool PieceState::isSnappedToPiece(SmartPtr<PuzzlePiece> a, SmartPtr<PuzzlePiece> b) {
  // Two pieces on the background both have no draggable parent and so count as snapped together,
  // which also keeps them from joining again.
  return m_pDragger->getDraggableParent(containerOf(a).get()) == m_pDragger->getDraggableParent(containerOf(b).get());
}

bool PieceState::canSnapPieces(SmartPtr<PuzzlePiece> a, SmartPtr<PuzzlePiece> b) {
  if (isSnappedToPiece(a, b)) return false;
  // A piece on the background never joins.
  if (!m_pDragger->getDraggableParent(containerOf(a).get()) || !m_pDragger->getDraggableParent(containerOf(b).get()))
    return false;
  PieceList all = m_pJigsaw->getPuzzlePieces();
  int ia = all.indexOf(a);
  int ib = all.indexOf(b);
  // It is enough that one of the two lists the other.
  if (!a->m_lCanSnap.containsValue(ib) && !b->m_lCanSnap.containsValue(ia)) return false;
  if (!isUpright(a) || !isUpright(b)) return false;
  // Fitting pieces have the same container position, not neighbouring ones, so the distance
  // between the two containers is the error of the drop.
  return isNear(containerOf(a)->getGlobalPosition(), containerOf(b)->getGlobalPosition());
}

void PieceState::snapPieces(SmartPtr<PuzzlePiece> a, SmartPtr<PuzzlePiece> b) {
  QTRACE();
  SmartPtr<ISpriteContainer> ca = containerOf(a);
  SmartPtr<ISpriteContainer> cb = containerOf(b);
  // Counted references, because removeDraggable below may drop the dragger's hold on a container
  // that is still needed.
  SmartPtr<ISpriteContainer> pa(m_pDragger->getDraggableParent(ca.get()));
  SmartPtr<ISpriteContainer> pb(m_pDragger->getDraggableParent(cb.get()));
  if (!pa || !pb) return;
  // A free piece is its own draggable; one in a set has the set's group as its parent. The four
  // combinations follow, and each leaves exactly one draggable for both pieces.
  bool aFree = ca == pa;
  bool bFree = cb == pb;
  SpriteGroup* setA = dynamic_cast<SpriteGroup*>(pa.get());
  SpriteGroup* setB = dynamic_cast<SpriteGroup*>(pb.get());
  if (aFree && bFree) {
    // Both leave the dragger before they enter the group, so that they move only as a set from now
    // on.
    m_pDragger->removeDraggable(ca);
    m_pDragger->removeDraggable(cb);
    SmartPtr<SpriteGroup> group(new SpriteGroup("SnapGroup", List<SmartPtr<ISpriteContainer>>()));
    group->addElement(ca, true);
    group->addElement(cb, true);
    m_pDragger->addDraggable(group);
    cb->setPosition(ca->getPosition());
  } else if (aFree && setB) {
    m_pDragger->removeDraggable(ca);
    setB->addElement(ca, true);
    // Members of a set share one position, so that of the first element fits the newcomer as well.
    ca->setPosition(setB->getElements().get(0)->getPosition());
  } else if (bFree && setA) {
    m_pDragger->removeDraggable(cb);
    setA->addElement(cb, true);
    cb->setPosition(setA->getElements().get(0)->getPosition());
  } else if (setA && setB) {
    // Set B is dissolved into set A. With two pieces in each, A ends up with four and B is no
    // longer draggable; pb keeps B alive while its members move over.
    m_pDragger->removeDraggable(pb);
    Point first = setA->getElements().get(0)->getPosition();
    List<SmartPtr<ISpriteContainer>> members = setB->getElements();
    for (int i = 0; i < members.size(); ++i) {
      setA->addElement(members[i], true);
      members[i]->setPosition(first);
    }
  }
}

void PieceState::processSnapping() {
  QTRACE();
  SmartPtr<ISpriteContainer> dragged = m_pDragger->getDraggable();
  // After a turn the piece to test is the turned one with its whole set, and not whatever was
  // dragged last.
  if (m_pTurned) {
    ISpriteContainer* c = containerOf(m_pTurned).get();
    ISpriteContainer* parent = m_pDragger->getDraggableParent(c);
    dragged = SmartPtr<ISpriteContainer>(parent ? parent : c);
    // Used once; if it stayed, the next drop would test this piece instead of the dragged one.
    m_pTurned = SmartPtr<PuzzlePiece>();
  }
  // Taken before any snapping, so the loop still covers all pieces that moved even when their set
  // breaks up or grows.
  PieceList moved = getPieces(dragged.get());
  PieceList all = m_pJigsaw->getPuzzlePieces();
  bool snapped = false;
  for (int i = 0; i < moved.size(); ++i) {
    SmartPtr<PuzzlePiece> e = moved[i];
    // The background comes first, and a piece placed there skips the search for partners.
    if (canSnapBG(e)) {
      snapToBackground(e);
      snapped = true;
      continue;
    }
    for (int k = 0; k < all.size(); ++k) {
      // Pieces that moved together are not tested against each other. canSnapPieces looks at the
      // current groups, so it also sees joins made earlier in this loop.
      if (moved.containsValue(all[k]) || !canSnapPieces(e, all[k])) continue;
      snapPieces(e, all[k]);
      snapped = true;
    }
  }
  if (snapped) {
    // The containers are fetched anew, since a piece on the background has changed its state and
    // with it its container.
    for (int i = 0; i < moved.size(); ++i) containerOf(moved[i])->setFlyBackEnabled(false);
    // The dragged container itself may be one the pieces have left.
    if (dragged) dragged->setFlyBackEnabled(false);
    play(m_pJigsaw->getPuzzle(), "snap");
  } else {
    play(m_pJigsaw->getPuzzle(), "release");
  }
  if (isPuzzleComplete()) finishedState();
}

bool PieceState::isPuzzleComplete() {
  QTRACE();
  PieceList pieces = m_pJigsaw->getPuzzlePieces();
  for (int i = 0; i < pieces.size(); ++i) {
    SmartPtr<PuzzlePiece> p = pieces[i];
    // Dummy pieces and those already on the background need nothing more.
    if (!p->isNotDummy() || p->getCurrentState()->getId() == kSnappedBG) continue;
    if (p->getSnapToBackground()) return false;
    SmartPtr<ISpriteContainer> c = containerOf(p);
    ISpriteContainer* parent = m_pDragger->getDraggableParent(c.get());
    if (!parent) return false;
    if (parent == c.get()) {
      // A piece standing alone is finished only if its own list names no partners.
      if (!p->m_lCanSnap.isEmpty()) return false;
    } else {
      SpriteGroup* set = dynamic_cast<SpriteGroup*>(parent);
      // The set must hold the piece and as many others as its list has entries. In a picture of
      // four pieces that must all join, each list therefore needs the three others, not just the
      // direct neighbours.
      if (!set || set->getElements().size() != p->m_lCanSnap.size() + 1) return false;
    }
  }
  return true;
}

// RotationState

RotationState::RotationState(PzJigsaw* jigsaw) : State(jigsaw), m_pJigsaw(jigsaw) {}

RotationState::~RotationState() {
  // A turn still running loses its report.
  for (int i = 0; i < m_lTurns.size(); ++i) {
    dropQueue(m_lTurns[i]);
    delete m_lTurns[i];
  }
}

// Stops a turn early and puts the sprite at its final angle. The queue is only compared by address
// until it is found among the sprite's controllers, because one that has ended may no longer
// exist; in that case nothing changes.
void RotationState::dropQueue(Turn* t) {
  for (int c = 0; c < t->sprite->getControllerCount(); ++c) {
    if (t->sprite->getController(c) != t->queue) continue;
    t->sprite->removeController(t->queue);
    t->sprite->setRotation(t->to);
    return;
  }
}

void RotationState::setRotationData(SmartPtr<PuzzlePiece> piece, const Point& pivot, bool forward) {
  m_pPiece = piece;
  m_ptPivot = pivot;
  m_bForward = forward;
}

void RotationState::enter(SmartPtr<State>) { processRotation(); }

// Gives the piece away once. Only endTurn sets it, so a turn that was refused yields null.
SmartPtr<PuzzlePiece> RotationState::takeTurned() {
  SmartPtr<PuzzlePiece> p = m_pTurned;
  m_pTurned = SmartPtr<PuzzlePiece>();
  return p;
}

void RotationState::processRotation() {
  QTRACE();
  List<SmartPtr<Sprite>> sprites;
  if (m_pPiece) sprites = containerOf(m_pPiece)->getSprites();
  // Finishing at once returns control to PieceState; without it the puzzle would stay in a state
  // that no callback ends.
  if (sprites.isEmpty()) {
    m_pPiece = SmartPtr<PuzzlePiece>();
    finishedState();
    return;
  }
  // Every sprite must stay inside the drag area, or none turns.
  Rect area = m_pJigsaw->getDragger()->getDragArea();
  for (int i = 0; i < sprites.size(); ++i) {
    Rect bounds = turnedBounds(sprites[i].get(), m_ptPivot, m_bForward);
    // A rectangle cut to the area changes if any part lies outside: with an area ending at 800,
    // bounds from 790 to 830 become 790 to 800. The check covers all sprites before the first one
    // starts to turn.
    if (bounds.intersect(area) != bounds) {
      m_pPiece = SmartPtr<PuzzlePiece>();
      finishedState();
      return;
    }
  }
  float step = m_bForward ? 90.0f : -90.0f;
  for (int i = 0; i < sprites.size(); ++i) {
    Sprite* s = sprites[i].get();
    SmartPtr<Image> image = s->getImage();
    float from = s->getRotation();
    // Keeps the image's own insertion point, because it is moved to the pivot for the turn and
    // endTurn must restore it. The target angle is not wrapped, so 270 may go on to 360.
    Turn* t = new Turn{sprites[i], image ? image->getInsX() : 0, image ? image->getInsY() : 0, from + step, nullptr};
    m_lTurns.add(t);
    SCQueue* queue = new SCQueue();
    queue->add(new SCRotate(from, t->to, m_pJigsaw->getRotationTime()));
    // The address of the turn serves as its identity when the callback reports; the callback comes
    // after the rotation because the queue runs in order.
    queue->add(new SCCallback(this, CB_TURN_DONE, reinterpret_cast<intptr_t>(t)));
    t->queue = queue;
    s->addController(queue);
    if (image) {
      // A sprite turns about its insertion point, so that is put under the pivot. It takes whole
      // numbers only, hence the rounding: 12.6 becomes 13.
      Point local = s->screenToLocal(m_ptPivot);
      setPivot(s, static_cast<int>(std::lround(local.x)), static_cast<int>(std::lround(local.y)));
    }
    play(m_pJigsaw->getPuzzle(), "rotate");
  }
}

void RotationState::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id != CB_TURN_DONE) return;
  // The value is matched against the turns still listed and never used as a pointer directly, so a
  // report for a deleted turn is ignored.
  for (int i = 0; i < m_lTurns.size(); ++i)
    if (reinterpret_cast<intptr_t>(m_lTurns[i]) == value) return endTurn(m_lTurns[i]);
}

// The first sprite to report ends the turn for the whole piece; the others are brought to their
// final angle here.
void RotationState::endTurn(Turn* reporting) {
  QTRACE();
  List<Turn*> turns = m_lTurns;
  // Emptied before the turns are deleted, so neither a callback nor the destructor can find one
  // that is gone.
  m_lTurns.clear();
  for (int i = 0; i < turns.size(); ++i) {
    Turn* t = turns[i];
    // The other sprites' queues go, so no later report of this turn comes.
    if (t != reporting) dropQueue(t);
    // Only now that the final angle is set can the old insertion point be restored, since its
    // place on screen depends on that angle.
    if (t->sprite->getImage()) setPivot(t->sprite.get(), t->insX, t->insY);
    delete t;
  }
  // Restoring the insertion points has changed the sprites' positions, so the containers must
  // catch up before snapping measures them.
  if (m_pPiece) followSprites(containerOf(m_pPiece).get());
  m_pTurned = m_pPiece;
  m_pPiece = SmartPtr<PuzzlePiece>();
  // Has to come last: completing the state makes PzJigsaw fetch the turned piece.
  finishedState();
}
