/*
 * Runs a jigsaw whose pieces are dragged, turned and joined until the real ones lie on their
 * places or are linked to the partners they name. The script fills m_lPieces, and a piece's index
 * there is its number in CanSnap lines and group lists. A release and a finished turn both arrive
 * in onCallback and lead to onPieceDropped, which tries to place or link, otherwise lets the piece
 * go, and then tests for the win. m_nPhase decides whether pieces take the mouse. A linked set and
 * its members point at each other, so those links must be broken when pieces are discarded.
 */
#include "classic/pz-jigsaw.h"

#include <climits>
#include <cmath>

#include <qel2/error.h>
#include <qel2/random.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "anim/motioncontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "puzzles/puzzlemodecustomizer.h"
#include "puzzles/startclear.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

Point rounded(const Point& p) { return Point(std::round(p.x), std::round(p.y)); }

// Whether group lies at most one group beyond done; script numbers may be
// anything an int holds.
bool withinOneGroup(int group, int done) { return static_cast<long long>(group) - done <= 1; }

// Adds in long long and holds the result at the ends of int, since a script layer near INT_MAX
// plus a base would overflow.
int clampedSum(int a, int b) {
  const long long s = static_cast<long long>(a) + b;
  if (s > INT_MAX) return INT_MAX;
  if (s < INT_MIN) return INT_MIN;
  return static_cast<int>(s);
}

}  // namespace

// ---------------------------------------------------------------------------
// ItemPiece

ItemPiece::ItemPiece(SmartPtr<Sprite> sprite, int dragLayer, bool flyBack, bool snapToBackground)
    : Draggable(sprite, dragLayer, flyBack), m_bSnapToBackground(snapToBackground) {}

ItemPiece::~ItemPiece() {}

// A placed piece is never hit, so it cannot be picked up again.
bool ItemPiece::hitTest(const Point& p) {
  if (m_nState == STATE_PLACED) return false;
  return Draggable::hitTest(p);
}

void ItemPiece::setState(int state) {
  m_nState = state;
  // Placing resets the layer to the base; a caller that wants the piece's own placed layer must
  // set it afterwards, as placeOnBackground does for a single piece.
  if (state == STATE_PLACED) setLayer(PLACED_LAYER_BASE);
}

int ItemPiece::getState() { return m_nState; }

// ---------------------------------------------------------------------------
// JigsawGroupOverlay

void JigsawGroupOverlay::show() {
  QTRACE();
  pSprite->setVisible(true);
  // A lone picture is shown steady; the pulses are given only to a pair.
  if (!pSecondSprite) return;
  pSecondSprite->setVisible(true);
  // Adding a pulse at every release would stack them.
  if (pSprite->getControllerCount() == 0) pSprite->addController(new SCSinusoidAlpha(0.5f, 1.0f, 0.5f, 0.0f));
  if (pSecondSprite->getControllerCount() == 0)
    pSecondSprite->addController(new SCSinusoidAlpha(0.5f, 1.0f, 0.5f, 0.25f));
}

// The pulses stay attached while hidden, so the next show finds them and adds no second ones.
void JigsawGroupOverlay::hide() {
  pSprite->setVisible(false);
  if (pSecondSprite) pSecondSprite->setVisible(false);
}

// ---------------------------------------------------------------------------
// PuzzleJigsaw: set-up

PuzzleJigsaw::PuzzleJigsaw(const char* name, const List<String>& args)
    : PuzzleMode(name),
      m_sScriptName(args.get(0).lower()),
      m_pSfxSelect(emptySoundSample),
      m_pSfxSnap(emptySoundSample),
      m_pSfxRelease(emptySoundSample),
      m_pSfxDrag(emptySoundSample),
      m_pSfxRotate(emptySoundSample),
      m_pSfxSetComplete(emptySoundSample),
      m_hGroupOverlays(97) {
  // At least one argument is needed, the script name. The shared emptySoundSample stands for an
  // unset sound, so play can be called without a null test, and onPieceDropped compares against it
  // to see whether a set-complete sound was given.
  QTRACE();
}

PuzzleJigsaw::~PuzzleJigsaw() {
  QTRACE();
  m_hGroupOverlays.deleteAll();
  // Sets and their members hold each other.
  for (int i = 0; i < m_lPieces.size(); ++i) m_lPieces[i]->m_pLink = SmartPtr<LinkedDraggable>();
  // A turn cut short by the end of the mode leaves its record here.
  delete m_pPendingRotation;
  delete m_pInventory;
}

SuspendableMode* PuzzleJigsaw::create(const List<String>& args) { return new PuzzleJigsaw(TYPE_NAME, args); }

void PuzzleJigsaw::setRotationPivotMode(int mode) { m_nRotationPivotMode = mode; }

// Takes the pieces out of the dragger, then their sprites out of the mode, and breaks each link to
// a set before the list is emptied; otherwise sets and members would keep each other alive.
void PuzzleJigsaw::clearPieces() {
  QTRACE();
  m_pSpriteDragger->removeAllDraggables();
  for (int i = 0; i < m_lPieces.size(); ++i) {
    removeSprite(m_lPieces[i]->getSprite());
    m_lPieces[i]->m_pLink = SmartPtr<LinkedDraggable>();
  }
  m_lPieces.clear();
}

// Returns null for a group without an overlay.
JigsawGroupOverlay* PuzzleJigsaw::getGroupOverlay(int group) const {
  return m_hGroupOverlays.hasKey(group) ? m_hGroupOverlays.get(group) : nullptr;
}

void PuzzleJigsaw::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  // Hints are given unless the script says NonHintable.
  customizer()->showHintButton(true);
  {
    // Lives only while the script is read. It remembers the latest ItemPiece, so that the lines
    // after it can change that piece.
    JigSawLoadContext context;
    readScript(m_sScriptName.getChars(), &context);
  }
  // A number naming no piece would fail only when a rule first reads it.
  for (int i = 0; i < m_lPieces.size(); ++i) {
    const List<int>& with = m_lPieces[i]->m_lCanSnapWith;
    for (int k = 0; k < with.size(); ++k)
      if (with[k] < 0 || with[k] >= m_lPieces.size())
        QTHROWF(Qel::FatalErrorException, "CanSnap %d of ItemPiece %d names no piece (have %d pieces)", with[k], i,
                m_lPieces.size());
  }
  // In mode 1 the pieces start dimmed, and highlightPiece later gives them back full white.
  if (m_nHighlightMode == 1)
    for (int i = 0; i < m_lPieces.size(); ++i) m_lPieces[i]->getSprite()->setTint(Color(192, 192, 192, 255));
  // Without a strip the pieces are turned at random and spread over the start area. With one they
  // wear their strip pictures and the strip decides where they lie.
  if (!m_pInventory) {
    Qel::Random random;
    List<SmartPtr<Sprite>> sprites;
    for (int i = 0; i < m_lPieces.size(); ++i) {
      SmartPtr<Sprite> sprite = m_lPieces[i]->getSprite();
      sprites.add(sprite);
      // The start angle is a whole number of quarter turns, so the player's 90 degree turns can
      // bring the piece upright again.
      if (m_bRotatable) sprite->setRotation(90.0f * static_cast<float>(random.getInt(0, 3)));
    }
    // A start area without width or height is replaced by the whole screen.
    if (m_rcStartArea.top == m_rcStartArea.bottom || m_rcStartArea.left == m_rcStartArea.right) {
      GameApp* app = GameApp::getInstance();
      m_rcStartArea = Rect(0, 0, app->getScreenWidth(), app->getScreenHeight());
    }
    placePiecesAtStart(sprites);
    if (m_bRandomStartZOrder) m_pSpriteDragger->shuffleLayers();
  } else {
    for (int i = 0; i < m_lPieces.size(); ++i)
      if (m_lPieces[i]->m_pInventoryImage) m_lPieces[i]->getSprite()->setImage(m_lPieces[i]->m_pInventoryImage);
    m_pInventory->shuffle();
    m_pInventory->layout();
  }
  if (m_pCustomizer) m_pCustomizer->onPuzzleBuilt();
  // No release has happened yet, so the overlay of the group to begin with is chosen here.
  updateGroupOverlays();
}

void PuzzleJigsaw::onEndMode() {}

// Finds the first real piece in script order that belongs on the background and is not placed, and
// lets a copy of its picture glow twice at its place. Returns false outside play or when no such
// piece is left.
bool PuzzleJigsaw::showHint() {
  QTRACE();
  if (m_nPhase != PHASE_PLAYING) return false;
  SmartPtr<ItemPiece> piece;
  for (int i = 0; i < m_lPieces.size() && !piece; ++i)
    if (m_lPieces[i]->m_bReal && m_lPieces[i]->m_bSnapToBackground && m_lPieces[i]->m_nState != ItemPiece::STATE_PLACED)
      piece = m_lPieces[i];
  if (!piece || !piece->m_pImage) return false;
  // The piece's own picture may have its pivot moved by a turn: the copy's
  // insertion point is the centre of the stored pixels again.
  SmartPtr<Image> image = piece->m_pImage->clone(false);
  image->setInsPointXY(0, 0);
  const Point centre = image->getDataRect().getCenter();
  image->setInsPoint(centre);
  // A new hint replaces the former one, so two never glow together.
  if (m_pHintSprite) removeSprite(m_pHintSprite);
  m_pHintSprite = new Sprite(image, m_ptOffset + centre, HINT_LAYER);
  addSprite(m_pHintSprite);
  // Starts invisible, so that the picture does not flash at full strength before the first fade.
  m_pHintSprite->setAlpha(0.0f);
  SCQueue* glow = new SCQueue();
  for (int i = 0; i < 2; ++i) {
    glow->add(new SCLinearFade(0.0f, 0.8f, 0.5f, true));
    glow->add(new SCLinearFade(0.8f, 0.0f, 0.7f, true));
  }
  glow->add(new SCRemove());
  m_pHintSprite->addController(glow);
  return true;
}

// Uses one of three ways: random picks from the possible positions, fixed positions in script
// order, or a scatter for whatever is left. The list is taken by value, so removing from it does
// not touch the caller's.
void PuzzleJigsaw::placePiecesAtStart(List<SmartPtr<Sprite>> sprites) {
  QTRACE();
  // If there are possible positions they settle every piece. Each pick is independent, so several
  // pieces may get the same spot.
  if (!m_lPossibleStartPositions.isEmpty()) {
    Qel::Random random;
    for (int i = 0; i < sprites.size(); ++i)
      sprites[i]->setPosition(m_ptOffset +
                              m_lPossibleStartPositions.get(random.getInt(0, m_lPossibleStartPositions.size() - 1)));
    return;
  }
  // Uses up the fixed positions from the front: three positions for five pieces leave the last two
  // to the scatter. More positions than pieces is an error and throws.
  while (!m_lStartPositions.isEmpty()) {
    if (sprites.isEmpty()) QTHROWF(Qel::FatalErrorException, "List index out of range : %d (have %d)", 0, 0);
    SmartPtr<Sprite> sprite = sprites.removeHead();
    sprite->setPosition(m_ptOffset + m_lStartPositions.removeHead());
  }
  if (sprites.isEmpty()) return;
  // Loose pieces keep off the words shown and off the board: off the
  // places of the pieces and the frame drawn round them.
  const int frame = BOARD_MARGIN;
  List<Rect> board = startclear::shownWords(this);
  for (int i = 0; i < m_lPieces.size(); ++i) {
    if (!m_lPieces[i]->m_pImage) continue;
    // A copy is used so that the piece's own pivot stays. With the pivot at zero the data
    // rectangle is in canvas coordinates: contents from x 120 to 180 with an offset of 10 are kept
    // clear from 130 to 190, plus the margin.
    SmartPtr<Image> image = m_lPieces[i]->m_pImage->clone(false);
    image->setInsPointXY(0, 0);
    const Rect place = image->getDataRect();
    const int dx = static_cast<int>(m_ptOffset.x), dy = static_cast<int>(m_ptOffset.y);
    board.add(Rect(place.left + dx - frame, place.top + dy - frame, place.right + dx + frame, place.bottom + dy + frame));
  }
  scatterSpritesClearOf(sprites, startclear::onScreen(m_rcStartArea), 200, board);
}

// ---------------------------------------------------------------------------
// The rules

Point PuzzleJigsaw::canvasOrigin(SmartPtr<ItemPiece> piece) {
  // Piece pictures share one canvas, so position minus pivot is where the canvas corner lies.
  // Pieces that fit have equal origins, and a piece on its place has m_ptOffset. A sprite at (300,
  // 200) with pivot (120, 80) has origin (180, 120).
  SmartPtr<Sprite> sprite = piece->getSprite();
  return sprite->getPosition() - sprite->getImage()->getInsPoint();
}

// The fraction is cut off first, so 0.9 and 360.4 count as upright but 359.9 does not. Full turns
// in either direction pass.
bool PuzzleJigsaw::isAtRotationZero(float degrees) { return static_cast<int>(degrees) % 360 == 0; }

// The number is the index in m_lPieces, the same one CanSnap lines use, so pieces must not be
// reordered after loading.
int PuzzleJigsaw::pieceNumber(SmartPtr<ItemPiece> piece) const { return m_lPieces.indexOf(piece); }

// Gives null for a linked set as well as for a null pointer, so callers must test the result.
SmartPtr<ItemPiece> PuzzleJigsaw::asPiece(SmartPtr<Draggable> d) {
  return SmartPtr<ItemPiece>(dynamic_cast<ItemPiece*>(d.get()));
}

// Members of a set have already left the dragger, hence the question before the removal.
void PuzzleJigsaw::removeFromDragger(SmartPtr<Draggable> d) {
  if (m_pSpriteDragger->hasDraggable(d)) m_pSpriteDragger->removeDraggable(d);
}

// Distance is measured between canvas origins, so the size and pivot of the picture do not matter.
// A distance equal to the goal radius is already too far.
bool PuzzleJigsaw::canSnapToBackground(SmartPtr<ItemPiece> piece) {
  if (!piece->m_bSnapToBackground || !piece->m_bReal || piece->m_nState == ItemPiece::STATE_PLACED) return false;
  if ((m_ptOffset - canvasOrigin(piece)).length() >= m_fGoalRadius) return false;
  return isAtRotationZero(piece->getSprite()->getRotation());
}

void PuzzleJigsaw::placeOnBackground(SmartPtr<ItemPiece> piece) {
  QTRACE();
  // A linked piece takes its whole set along: the set leaves the dragger and each member goes to
  // its own place. The local pointer keeps the set alive while the members give up their links.
  if (SmartPtr<LinkedDraggable> set = piece->m_pLink) {
    removeFromDragger(SmartPtr<Draggable>(set.get()));
    List<SmartPtr<Draggable>> members = set->getMembers();
    for (int i = 0; i < members.size(); ++i) {
      SmartPtr<ItemPiece> m = asPiece(members[i]);
      if (!m) continue;
      m->getSprite()->setPosition(m_ptOffset + m->getSprite()->getImage()->getInsPoint());
      // highlightPiece ignores pieces that are not free, so a linked member is made free for that
      // one call.
      m->setState(ItemPiece::STATE_FREE);
      highlightPiece(m);
      m->setState(ItemPiece::STATE_PLACED);
      m->m_pLink = SmartPtr<LinkedDraggable>();
    }
    return;
  }
  SmartPtr<Sprite> sprite = piece->getSprite();
  sprite->setPosition(m_ptOffset + sprite->getImage()->getInsPoint());
  highlightPiece(piece);
  piece->setState(ItemPiece::STATE_PLACED);
  // Must follow setState, which has just put the sprite on the base layer.
  sprite->setLayer(clampedSum(ItemPiece::PLACED_LAYER_BASE, piece->m_nPlacedLayer));
  removeFromDragger(SmartPtr<Draggable>(piece.get()));
  // The dragger must not go on holding a placed piece; onPieceDropped has taken its own pointer
  // before this.
  m_pSpriteDragger->setDraggable(SmartPtr<Draggable>(), false);
  // A piece taken from the strip is out of it already once dragged away.
  if (m_pInventory && m_pInventory->getItems().containsValue(SmartPtr<Draggable>(piece.get())))
    m_pInventory->removeItem(SmartPtr<Draggable>(piece.get()));
}

void PuzzleJigsaw::highlightPiece(SmartPtr<ItemPiece> piece) {
  QTRACE();
  // Linked and placed pieces are left alone, so a caller must highlight before it changes the
  // state.
  if (piece->m_nState != ItemPiece::STATE_FREE) return;
  SmartPtr<Sprite> sprite = piece->getSprite();
  if (m_nHighlightMode == 2) {
    // Mode 2 swaps in the picture whose name has _h added: corner becomes corner_h.
    sprite->setImage(getImage((piece->m_sImageName + "_h").getChars()));
    if (piece->m_bSnapToBackground) sprite->setPosition(m_ptOffset);
  } else if (m_nHighlightMode == 1) {
    sprite->setTint(Color(255, 255, 255, 255));
  }
  sprite->setLayer(clampedSum(ItemPiece::PLACED_LAYER_BASE, piece->m_nPlacedLayer));
}

// False whenever a is in no set, even if b is in one.
bool PuzzleJigsaw::inSameLinkedSet(SmartPtr<ItemPiece> a, SmartPtr<ItemPiece> b) {
  if (!a->m_pLink) return false;
  return a->m_pLink->hasMember(SmartPtr<Draggable>(b.get()));
}

// A linked piece speaks for its whole set, so the set can join by the partners of any member. The
// result may repeat numbers and may name pieces already in the set.
List<int> PuzzleJigsaw::linkedSetCanSnapIndices(SmartPtr<ItemPiece> piece) {
  if (!piece->m_pLink) return piece->m_lCanSnapWith;
  List<int> all;
  List<SmartPtr<Draggable>> members = piece->m_pLink->getMembers();
  for (int i = 0; i < members.size(); ++i)
    if (SmartPtr<ItemPiece> m = asPiece(members[i])) all.addAll(m->m_lCanSnapWith);
  return all;
}

// Leaves out the piece itself, which canLink adds on its own; a piece without a set gives an empty
// list.
List<int> PuzzleJigsaw::otherLinkedIndices(SmartPtr<ItemPiece> piece) {
  List<int> out;
  if (!piece->m_pLink) return out;
  List<SmartPtr<Draggable>> members = piece->m_pLink->getMembers();
  for (int i = 0; i < members.size(); ++i) {
    SmartPtr<ItemPiece> m = asPiece(members[i]);
    if (m && m.get() != piece.get()) out.add(pieceNumber(m));
  }
  return out;
}

bool PuzzleJigsaw::sharesIndex(const List<int>& a, const List<int>& b) {
  for (int i = 0; i < a.size(); ++i)
    if (b.containsValue(a[i])) return true;
  return false;
}

// Follows the CanSnap lists until a full pass adds nothing. If 0 names 1 and 1 names 2, starting
// from 0 gives 0, 1 and 2. Lists are followed only in the direction written, so starting from a 2
// that names nobody gives 2 alone. The containment test also ends loops.
void PuzzleJigsaw::addCanSnapClosure(List<SmartPtr<ItemPiece>>& pieces) {
  for (bool added = true; added;) {
    added = false;
    for (int i = 0; i < pieces.size(); ++i) {
      const List<int> with = pieces[i]->m_lCanSnapWith;
      for (int k = 0; k < with.size(); ++k) {
        SmartPtr<ItemPiece> other = m_lPieces.get(with[k]);
        if (!pieces.containsValue(other)) {
          pieces.add(other);
          added = true;
        }
      }
    }
  }
}

bool PuzzleJigsaw::canLink(SmartPtr<ItemPiece> a, SmartPtr<ItemPiece> b) {
  if (a.get() == b.get()) return false;
  // In a sequential build the partner must be placed already; otherwise it must not be placed.
  if (m_bSequentialBuild != (b->m_nState == ItemPiece::STATE_PLACED)) return false;
  if (m_bRotatable &&
      (!isAtRotationZero(a->getSprite()->getRotation()) || !isAtRotationZero(b->getSprite()->getRotation())))
    return false;
  // Without this test a piece would be joined again to its own set.
  if (inSameLinkedSet(a, b)) return false;
  if ((canvasOrigin(a) - canvasOrigin(b)).length() >= m_fGoalRadius) return false;
  // Side A holds the partners named by a's set, side B the numbers in b's set, and one common
  // number is enough. The naming counts from a towards b: of two loose pieces, if 4 lists 7 but 7
  // does not list 4, canLink(4, 7) can hold while canLink(7, 4) cannot.
  List<int> sideA = linkedSetCanSnapIndices(a);
  sideA.add(pieceNumber(a));
  List<int> sideB = otherLinkedIndices(b);
  sideB.add(pieceNumber(b));
  for (int i = 0; i < sideA.size(); ++i) m_lPieces.get(sideA[i]);
  return sharesIndex(sideA, sideB);
}

bool PuzzleJigsaw::canLinkToAny(SmartPtr<ItemPiece> piece) {
  for (int i = 0; i < m_lPieces.size(); ++i)
    if (canLink(piece, m_lPieces[i])) return true;
  return false;
}

// Takes each numbered piece in turn, tries its place on the background if allowed, and otherwise
// tries every piece as a partner. True means that at least one piece was placed or joined.
bool PuzzleJigsaw::linkPieces(const List<int>& numbers, bool allowBackground) {
  QTRACE();
  bool success = false;
  for (int n = 0; n < numbers.size(); ++n) {
    SmartPtr<ItemPiece> h = m_lPieces.get(numbers[n]);
    if (allowBackground && canSnapToBackground(h)) {
      placeOnBackground(h);
      success = true;
      continue;
    }
    if (h->m_pInventoryImage) h->getSprite()->setImage(h->m_pInventoryImage);
    for (int k = 0; k < m_lPieces.size(); ++k) {
      SmartPtr<ItemPiece> g = m_lPieces[k];
      if (!canLink(h, g)) continue;
      // Read before any set changes. The dropped side is laid on this origin, so it moves to its
      // partner and not the other way round.
      const Point origin = canvasOrigin(g);
      // Here the partner is already placed, so h goes onto the board too and no set is made. One
      // such partner is enough, hence the break.
      if (m_bSequentialBuild) {
        if (allowBackground) {
          placeOnBackground(h);
          highlightPiece(h);
          success = true;
        }
        break;
      }
      if (m_bHighlightSnapped) {
        highlightPiece(h);
        highlightPiece(g);
      }
      SmartPtr<Draggable> hd(h.get()), gd(g.get());
      // Two loose pieces leave the dragger and their new set enters in their place, so that from
      // now on they are dragged as one.
      if (!h->m_pLink && !g->m_pLink) {
        List<SmartPtr<Draggable>> pair;
        pair.add(hd);
        pair.add(gd);
        SmartPtr<LinkedDraggable> set(new LinkedDraggable(pair));
        h->m_pLink = set;
        g->m_pLink = set;
        removeFromDragger(hd);
        removeFromDragger(gd);
        m_pSpriteDragger->addDraggable(SmartPtr<Draggable>(set.get()));
        m_pSpriteDragger->setDraggable(SmartPtr<Draggable>(set.get()), true);
      } else if (h->m_pLink && !g->m_pLink) {
        // A loose g joins the set of h, which is already in the dragger; only the single piece has
        // to leave it.
        h->m_pLink->addMember(gd);
        g->m_pLink = h->m_pLink;
        removeFromDragger(gd);
        m_pSpriteDragger->setDraggable(SmartPtr<Draggable>(h->m_pLink.get()), false);
      } else if (!h->m_pLink && g->m_pLink) {
        g->m_pLink->addMember(hd);
        h->m_pLink = g->m_pLink;
        removeFromDragger(hd);
        m_pSpriteDragger->setDraggable(SmartPtr<Draggable>(g->m_pLink.get()), false);
      } else {
        // Two sets become one. The old set is held here while its members move to the set of h and
        // have their links redirected. canLink has ruled out that both are the same set.
        SmartPtr<LinkedDraggable> old = g->m_pLink;
        removeFromDragger(SmartPtr<Draggable>(old.get()));
        List<SmartPtr<Draggable>> members = old->getMembers();
        for (int i = 0; i < members.size(); ++i) {
          h->m_pLink->addMember(members[i]);
          if (SmartPtr<ItemPiece> m = asPiece(members[i])) m->m_pLink = h->m_pLink;
        }
        m_pSpriteDragger->setDraggable(SmartPtr<Draggable>(h->m_pLink.get()), false);
      }
      // The search goes on after a join, so one drop can link h to several neighbours; those now
      // in its set are refused by canLink.
      success = true;
      h->setState(ItemPiece::STATE_LINKED);
      g->setState(ItemPiece::STATE_LINKED);
      h->getSprite()->setPosition(origin + h->getSprite()->getImage()->getInsPoint());
      // In each of the four cases h and g now share one set. Every member is laid on the same
      // origin plus its own pivot, which removes any small gap left by the drop.
      List<SmartPtr<Draggable>> members = g->m_pLink->getMembers();
      for (int i = 0; i < members.size(); ++i) {
        SmartPtr<Sprite> s = members[i]->getSprite();
        s->setPosition(origin + s->getImage()->getInsPoint());
      }
    }
  }
  return success;
}

List<int> PuzzleJigsaw::groupMemberIndices(SmartPtr<ItemPiece> piece) {
  List<int> out;
  // Group -1 means no group, so the piece stands alone instead of being gathered with all other
  // ungrouped ones.
  if (piece->m_nGroup == -1) {
    out.add(pieceNumber(piece));
    return out;
  }
  for (int i = 0; i < m_lPieces.size(); ++i)
    if (m_lPieces[i]->m_nGroup == piece->m_nGroup) out.add(i);
  return out;
}

// A group is ready only if each member could snap at this moment. With two of three pieces near
// their places and the third far away the answer is false. A placed member fails the background
// test, so it needs a possible link to pass.
bool PuzzleJigsaw::isGroupReady(int group) {
  if (group == -1) return true;
  for (int i = 0; i < m_lPieces.size(); ++i) {
    SmartPtr<ItemPiece> q = m_lPieces[i];
    if (q->m_nGroup != group) continue;
    const bool onBackground = canSnapToBackground(q);
    if (m_bGroupSnapOnlyBackground) {
      if (!onBackground) return false;
    } else if (!onBackground && !canLinkToAny(q)) {
      return false;
    }
  }
  return true;
}

// Gives the highest group number whose pieces are all placed, or -1. Pieces that are linked but
// not placed do not count. Lower groups are not looked at: with 0 and 2 complete and 1 open, the
// answer is 2.
int PuzzleJigsaw::highestCompletedGroup() {
  Qel::Hash<int, bool> complete;
  List<int> groups;
  for (int i = 0; i < m_lPieces.size(); ++i) {
    const int g = m_lPieces[i]->m_nGroup;
    const bool placed = m_lPieces[i]->m_nState == ItemPiece::STATE_PLACED;
    if (!complete.hasKey(g)) {
      complete.set(g, placed);
      groups.add(g);
    } else if (!placed) {
      // One open piece settles the matter, since no later piece sets the entry back to true.
      complete.set(g, false);
    }
  }
  int best = -1;
  for (int i = 0; i < groups.size(); ++i)
    if (complete.get(groups[i]) && groups[i] > best) best = groups[i];
  return best;
}

// Compares the size of the set with the number of pieces reached through the CanSnap lists. An
// unlinked piece has 0 members against at least 1, so it is not complete; neither is a piece just
// placed from a set, whose link is gone.
bool PuzzleJigsaw::isSetComplete(SmartPtr<ItemPiece> piece) {
  const int members = piece->m_pLink ? piece->m_pLink->getMembers().size() : 0;
  List<SmartPtr<ItemPiece>> closure;
  closure.add(piece);
  addCanSnapClosure(closure);
  return members == closure.size();
}

// Placed pieces and dummies never block the win. A piece bound to the background blocks it until
// placed, and any other must share a set with every partner it lists. One that lists no partner
// does not block either.
bool PuzzleJigsaw::isSolved() {
  for (int i = 0; i < m_lPieces.size(); ++i) {
    SmartPtr<ItemPiece> p = m_lPieces[i];
    if (!p->m_bReal || p->m_nState == ItemPiece::STATE_PLACED) continue;
    if (p->m_bSnapToBackground) return false;
    for (int k = 0; k < p->m_lCanSnapWith.size(); ++k) {
      SmartPtr<ItemPiece> other = m_lPieces.get(p->m_lCanSnapWith[k]);
      if (!p->m_pLink || !p->m_pLink->hasMember(SmartPtr<Draggable>(other.get()))) return false;
    }
  }
  return true;
}

void PuzzleJigsaw::updateGroupOverlays() {
  // Only the group after the highest completed one has its overlay shown; with nothing complete
  // that is group 0.
  const int done = highestCompletedGroup();
  List<int> groups = m_hGroupOverlays.getKeys();
  for (int i = 0; i < groups.size(); ++i) {
    JigsawGroupOverlay* overlay = m_hGroupOverlays.get(groups[i]);
    if (groups[i] == done + 1)
      overlay->show();
    else
      overlay->hide();
  }
}

// ---------------------------------------------------------------------------
// Play

bool PuzzleJigsaw::onKeyDown(int key, int modifiers) { return PuzzleMode::onKeyDown(key, modifiers); }

bool PuzzleJigsaw::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  // The base class comes first; a press it uses never reaches the pieces.
  if (PuzzleMode::onMouseButtonDown(button, x, y)) return true;
  if (m_nPhase != PHASE_PLAYING) return false;
  if (button != GameApp::BUTTON_LEFT || isSolved()) return true;
  if (!m_pSpriteDragger->onMouseButtonDown(button, x, y)) return true;
  SmartPtr<Draggable> carried = m_pSpriteDragger->getDraggable();
  if (SmartPtr<ItemPiece> piece = asPiece(carried)) {
    // A piece still gliding back to the strip stops where it is taken.
    if (m_pInventory && m_pInventory->getItems().containsValue(carried)) piece->getSprite()->clearControllers();
    m_pSfxSelect->play();
    // The drag sound waits for the first move, so a press without movement plays only the select
    // sound.
    m_bDragSoundPending = true;
    SmartPtr<Sprite> sprite = piece->getSprite();
    // A piece lifted off the strip changes from its strip picture to its full one.
    if (piece->m_pInventoryImage && sprite->getImage().get() == piece->m_pInventoryImage.get())
      sprite->setImage(piece->m_pImage);
  } else if (carried) {
    m_pSfxSelect->play();
  }
  return true;
}

bool PuzzleJigsaw::onMouseMove(int x, int y) {
  QTRACE();
  if (PuzzleMode::onMouseMove(x, y)) return true;
  if (m_nPhase != PHASE_PLAYING || !m_pSpriteDragger->isDragging()) return false;
  if (m_bDragSoundPending) {
    m_pSfxDrag->play();
    m_bDragSoundPending = false;
  }
  m_pSpriteDragger->onMouseMove(x, y);
  return true;
}

bool PuzzleJigsaw::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  if (PuzzleMode::onMouseButtonUp(button, x, y)) return true;
  if (m_nPhase != PHASE_PLAYING) return false;
  GameApp* app = GameApp::getInstance();
  const bool dragging = m_pSpriteDragger->isDragging();
  if (button == GameApp::BUTTON_LEFT) {
    // The seen flag keeps the very first release from being paired with a time no release has set.
    // A gap equal to the double-click time is too long.
    const bool doubleClick = m_bDoubleClickRotate && m_bClickSeen &&
                             app->getTicks() - m_nLastClickTicks < static_cast<unsigned int>(m_nDoubleClickTime);
    if (doubleClick) {
      // The second click has picked the piece up again, so the drag is ended without a drop before
      // the turn. With nothing carried, the double click does nothing.
      if (dragging) {
        m_pSpriteDragger->endDrag();
        rotatePieceAt(x, y, true);
      }
    } else {
      m_pSpriteDragger->onMouseButtonUp(button, x, y);
    }
  } else if (button == GameApp::BUTTON_RIGHT && !dragging) {
    // The right button turns by +90 degrees, or by -90 when double clicks already give +90.
    rotatePieceAt(x, y, !m_bDoubleClickRotate);
  } else if (button == GameApp::BUTTON_WHEEL_UP && !dragging) {
    rotatePieceAt(x, y, true);
  } else if (button == GameApp::BUTTON_WHEEL_DOWN && !dragging) {
    rotatePieceAt(x, y, false);
  } else {
    m_pSpriteDragger->onMouseButtonUp(button, x, y);
  }
  updateGroupOverlays();
  // Any release that gets this far, wheel and right button included, restarts the double-click
  // time.
  m_nLastClickTicks = app->getTicks();
  m_bClickSeen = true;
  return true;
}

void PuzzleJigsaw::onLosingTop(GameMode* newTop) {
  QTRACE();
  PuzzleMode::onLosingTop(newTop);
  // Only a carried piece is dropped; an idle release could pick one up.
  if (!m_pSpriteDragger->isDragging()) return;
  const Point mouse = GameApp::getInstance()->getMousePoint();
  m_pSpriteDragger->onMouseButtonUp(GameApp::BUTTON_LEFT, static_cast<int>(mouse.x), static_cast<int>(mouse.y));
}

// Turns the topmost free piece under the point by a quarter. Linked and placed pieces do not turn,
// and a turn whose result would stick out of the allowed area is refused without change.
void PuzzleJigsaw::rotatePieceAt(int x, int y, bool positive) {
  QTRACE();
  if (!m_bRotatable) return;
  const Point at(static_cast<float>(x), static_cast<float>(y));
  SmartPtr<ItemPiece> piece;
  int bestLayer = -1;
  for (int i = 0; i < m_lPieces.size(); ++i) {
    SmartPtr<ItemPiece> p = m_lPieces[i];
    SmartPtr<Sprite> s = p->getSprite();
    // The layer must be strictly higher, so of two pieces on one layer the earlier in the list
    // wins.
    if (p->m_nState == ItemPiece::STATE_FREE && s->getLayer() > bestLayer && s->hitTestPixels(at, 0)) {
      piece = p;
      bestLayer = s->getLayer();
    }
  }
  if (!piece) return;
  // The piece becomes the dragger's current item because onPieceDropped, which runs when the turn
  // ends, asks the dragger which piece to judge.
  m_pSpriteDragger->setDraggable(SmartPtr<Draggable>(piece.get()), false);
  m_pSpriteDragger->bringDraggedToFront();
  SmartPtr<Sprite> sprite = piece->getSprite();
  const float angle = sprite->getRotation();
  // Angles are not wrapped: a piece at 270 turns to 360, which isAtRotationZero accepts as
  // upright.
  const float target = positive ? angle + 90.0f : angle - 90.0f;
  RotationRecord* record = nullptr;
  if (m_nRotationPivotMode == 1) {
    // Mode 1 turns about the clicked point; the record keeps the old pivot, so that it can be put
    // back when the turn ends or is refused.
    record = new RotationRecord();
    record->pPiece = piece.get();
    sprite->getImage()->getInsPointXY(record->x, record->y);
  }
  const Point position = sprite->getPosition();
  if (record) {
    // The picture stays; the clicked point becomes the pivot. The trial
    // turns about it too: a turn about a corner moves the piece, and one
    // that left the area could carry it where no pointer reaches.
    const Point local = rounded(sprite->screenToLocal(at));
    sprite->getImage()->setInsPoint(local);
    sprite->setPosition(at);
  }
  // The target angle is set only to measure the turned contents, and the old angle is back before
  // the method goes on.
  sprite->setRotation(target);
  const Rect trial = sprite->getContentBounds();
  sprite->setRotation(angle);
  Rect area = m_pSpriteDragger->getDragArea();
  if (!m_lBackgrounds.isEmpty()) area = area.intersect(m_lBackgrounds.get(0)->getBounds());
  // Equality means that nothing was cut off, so the turned piece lies wholly inside the drag area
  // and the first background.
  if (!(trial.intersect(area) == trial)) {
    // The pivot and the position were moved together and must go back together, or the picture
    // would jump.
    if (record) {
      sprite->getImage()->setInsPointXY(record->x, record->y);
      sprite->setPosition(position);
    }
    delete record;
    return;
  }
  // Only the newest record is kept; onCallback compares its value with this pointer before reading
  // it.
  delete m_pPendingRotation;
  m_pPendingRotation = record;
  SCQueue* turn = new SCQueue();
  turn->add(new SCRotate(angle, target, m_fRotationTime));
  // Being in the same queue, the callback comes after the turn. Its value is null when the pivot
  // was not moved.
  turn->add(new SCCallback(static_cast<GameMode*>(this), ID_ROTATED, reinterpret_cast<intptr_t>(record)));
  sprite->addController(turn);
  m_pSfxRotate->play();
  // Until ID_ROTATED arrives this phase keeps presses, moves and releases away from the pieces.
  m_nPhase = PHASE_ROTATING;
}

void PuzzleJigsaw::onCallback(int id, intptr_t value) {
  QTRACE();
  switch (id) {
    case ID_ROTATED: {
      RotationRecord* record = reinterpret_cast<RotationRecord*>(value);
      if (record && record == m_pPendingRotation && m_nRotationPivotMode == 1) {
        SmartPtr<Sprite> sprite = record->pPiece->getSprite();
        const Point back(static_cast<float>(record->x), static_cast<float>(record->y));
        // Finds where the old pivot lies on screen after the turn. This must be read before the
        // pivot is restored; then pivot and position change together and the picture stays where
        // it is.
        const Point screen = rounded(sprite->localToScreen(back));
        sprite->getImage()->setInsPointXY(record->x, record->y);
        sprite->setPosition(screen);
      }
      if (record && record == m_pPendingRotation) {
        delete m_pPendingRotation;
        m_pPendingRotation = nullptr;
      }
      // Set before the drop is judged, because onPieceDropped may move the phase on to the end
      // image or the solved state.
      m_nPhase = PHASE_PLAYING;
      // A finished turn counts as a drop, so a piece can snap by being turned upright on its
      // place.
      onPieceDropped();
      return;
    }
    case SpriteDragger::CB_SD_DROP:
      onPieceDropped();
      return;
    case ID_SOLVED:
    case ID_SKIP:
      // The strip's arrows have nothing left to scroll at the end.
      for (const SmartPtr<Button>& arrow : {m_pPrevButton, m_pNextButton})
        if (arrow) {
          arrow->setEnabled(false);
          arrow->setVisible(false);
        }
      PuzzleMode::onCallback(id, value);
      return;
    case ID_PREVIOUS:
    case ID_NEXT:
      // The strip must not change its layout while a piece is carried or on its way back.
      if (m_pSpriteDragger->isDragging() || m_pSpriteDragger->isFlyingBack()) return;
      // A piece gliding back reaches its slot before the strip moves on.
      if (m_pInventory)
        for (int i = 0; i < m_pInventory->getItems().size(); ++i)
          if (SmartPtr<Sprite> s = m_pInventory->getItems()[i]->getSprite()) s->finishControllers();
      if (m_pInventory)
        m_pInventory->onCallback(id == ID_PREVIOUS ? Inventory::ID_PREVIOUS : Inventory::ID_NEXT, 0);
      return;
    default:
      PuzzleMode::onCallback(id, value);
  }
}

void PuzzleJigsaw::onPieceDropped() {
  QTRACE();
  SmartPtr<Draggable> carried = m_pSpriteDragger->getDraggable();
  if (!carried) return;
  // Taken before anything snaps, so that a group finished by this drop can be noticed when the
  // sound is chosen.
  const int before = highestCompletedGroup();
  SmartPtr<ItemPiece> p = asPiece(carried);
  // For a set, the member that was grabbed speaks for all; its group and number decide the rules
  // below.
  if (!p) {
    LinkedDraggable* set = dynamic_cast<LinkedDraggable*>(carried.get());
    if (set) p = asPiece(set->getHitMember());
  }
  if (!p) return;
  List<int> members = groupMemberIndices(p);
  const int g = p->m_nGroup;
  bool done = false;
  // The whole group is tried first, and only when its turn has come: with group 1 as the highest
  // completed, group 2 may snap but group 3 must wait.
  if (isGroupReady(g) && withinOneGroup(g, highestCompletedGroup())) {
    done = linkPieces(members, true);
  } else if (m_bSnapIndividualPieces && canSnapToBackground(p) && withinOneGroup(g, highestCompletedGroup())) {
    // Lets one member be placed although the rest of its group is not ready.
    placeOnBackground(p);
    done = true;
  }
  // When groups snap only to the background, isGroupReady ignores links. This step still joins the
  // dropped piece alone to a neighbour, with the background not allowed.
  if (!done && m_bGroupSnapOnlyBackground && canLinkToAny(p)) {
    members.clear();
    members.add(pieceNumber(p));
    done = linkPieces(members, false);
  }
  if (!done) {
    m_pSfxRelease->play();
    // A piece let go square on its place but not upright is left a little
    // aside, so that it does not look placed; upright, it still snaps.
    if (!p->m_pLink && p->m_bSnapToBackground && p->m_bReal && p->m_nState != ItemPiece::STATE_PLACED &&
        (m_ptOffset - canvasOrigin(p)).length() < m_fGoalRadius / 4) {
      // With a goal radius of 30, a piece refused within 7.5 of its place is set 10 to the right
      // and 10 below it. That is about 14.1 away and still inside the radius.
      const float aside = m_fGoalRadius / 3;
      const Point off = canvasOrigin(p) - m_ptOffset;
      p->getSprite()->setPosition(p->getSprite()->getPosition() - off + Point(aside, aside));
    }
    // A strip piece not placed goes back to its slot, small again, gliding
    // from where it was let go so that the player sees it was not taken.
    if (m_pInventory && m_pInventory->getItems().containsValue(SmartPtr<Draggable>(p.get()))) {
      SmartPtr<Sprite> sprite = p->getSprite();
      // refresh moves the sprite into its slot, so the drop point is saved first. The sprite is
      // then put back there to glide; a gap under one pixel gets no glide.
      const Point dropped = sprite->getPosition();
      if (p->m_pInventoryImage) sprite->setImage(p->m_pInventoryImage);
      // The slot is the piece's place itself, not shifted by where it was held.
      p->setGrabOffset(Point());
      m_pInventory->refresh();
      const Point slot = sprite->getPosition();
      if ((slot - dropped).length() >= 1.0f) {
        sprite->setPosition(dropped);
        sprite->addController(new SCLinearPath(dropped, slot, STRIP_RETURN_SECONDS, SCLinearPath::BY_DURATION));
      }
    }
  } else {
    // Pieces that have snapped no longer fly back when dragged again.
    for (int i = 0; i < members.size(); ++i) m_lPieces.get(members[i])->setFlyBack(false);
    // Without a SfxSetComplete line the snap sound serves every success. With one, it plays when
    // this drop completes a set or changes the highest completed group.
    if (m_pSfxSetComplete.get() == emptySoundSample.get())
      m_pSfxSnap->play();
    else if (isSetComplete(p) || highestCompletedGroup() != before)
      m_pSfxSetComplete->play();
    else
      m_pSfxSnap->play();
  }
  if (isSolved()) {
    if (m_pEndImage) {
      showEndImage();
    } else {
      // The phase changes before the callback, so no further piece can be taken while the end is
      // handled.
      m_nPhase = PHASE_SOLVED;
      onCallback(ID_SOLVED, 0);
    }
  }
}

void PuzzleJigsaw::showEndImage() {
  QTRACE();
  m_nPhase = PHASE_END_IMAGE;
  m_pEndImage->setVisible(true);
  // Pieces joined without a background may lie anywhere, so the end image is laid on the canvas
  // origin of the first piece to cover them exactly.
  if (!m_lPieces.isEmpty()) m_pEndImage->setPosition(canvasOrigin(m_lPieces.get(0)));
  m_pEndImageTimer = new Timer(END_IMAGE_TIME, 0);
  if (m_pCustomizer) m_pCustomizer->onFinishedPicture();
}

void PuzzleJigsaw::onUpdate(float dt) {
  QTRACE();
  if (m_nPhase == PHASE_END_IMAGE && m_pEndImageTimer && m_pEndImageTimer->advance(dt)) {
    // Leaving the end-image phase first makes sure that the win is sent once.
    m_nPhase = PHASE_SOLVED;
    m_pEndImageTimer = SmartPtr<Timer>();
    onCallback(ID_SOLVED, 0);
  }
  PuzzleMode::onUpdate(dt);
}

// ---------------------------------------------------------------------------
// Script

SmartPtr<Button> PuzzleJigsaw::makeStripButton(List<String>& tokens, int id) {
  // Four tokens are the keyword, x, y and the style; a fifth gives the text, which is otherwise
  // empty.
  requireTokens(tokens, 4);
  const Point at = getPoint(tokens, 1);
  const String style = getString(tokens, -1, true);
  String text;
  if (tokens.size() >= 5) text = getString(tokens, -1, true);
  SmartPtr<Button> button(new Button(text.getChars(), id));
  button->setStyle(style.getChars());
  button->setPosition(m_ptOffset + at);
  button->setLayer(BUTTON_LAYER);
  addControl(SmartPtr<Sprite>(button.get()));
  return button;
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleJigsawKeywords[] = {"inventory", "itempiece", "itempiecegroup", "itempieceinv", "dummypiece",
                                             "cansnap", "piecescover", "endimage", "rotatablejigsaw", "rotationtime",
                                             "doubleclickrotate", "sequentialbuild", "snapindividualpieces",
                                             "snaptobackground", "startarea", "startposition", "possiblestartposition",
                                             "highlight", "nohighlight", "highlightmode", "sfxselect", "sfxsnap",
                                             "sfxrelease", "sfxdrag", "sfxrotate", "sfxsetcomplete", "flyback",
                                             "flybackspeed", "piecearea", "prevbutton", "nextbutton",
                                             "randomstartzorder", "groupsnaponlybackground", "validareabackground",
                                             "droponleavearea", "goalradius", "highlightsnapped", "groupoverlay",
                                             nullptr};
}  // namespace

List<String> PuzzleJigsaw::getKeywords() { return wordList(kPuzzleJigsawKeywords); }

bool PuzzleJigsaw::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleJigsawKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);
  // Null when the context is missing or of another type, so every use tests it first.
  JigSawLoadContext* pCtx = dynamic_cast<JigSawLoadContext*>(context);
  GameApp* app = GameApp::getInstance();
  // Lines that describe a piece apply to the ItemPiece read last, so their order in the script
  // counts.
  auto lastPiece = [&]() -> ItemPiece* {
    requireScope(pCtx && pCtx->pItem, tokens, "after an 'ItemPiece'");
    return pCtx->pItem.get();
  };
  auto sample = [&]() {
    requireTokens(tokens, 2);
    return SmartPtr<SoundSample>(new SoundSample(getString(tokens, 1, true).getChars()));
  };

  if (command == "inventory") {
    requireTokens(tokens, 6);
    // The strip is held by a plain pointer and earlier pieces may already be in it, so it cannot
    // be replaced.
    if (m_pInventory) QTHROW(Qel::FatalErrorException, "PuzzleJigsaw : a second Inventory line");
    const int count = getInt(tokens, 1);
    const Rect area = getRect(tokens, -1);
    m_pInventory = new Inventory(count, area);
    m_pInventory->setOffset(m_ptOffset);
  } else if (command == "itempiece") {
    requireTokens(tokens, 2);
    // Without a number the piece takes its index: the third piece gets n = 2, which sets its loose
    // layer and, unless a fourth token is given, its placed layer too.
    const int n = tokens.size() > 2 ? intAt(tokens, 2) : m_lPieces.size();
    const int layer = clampedSum(PIECE_LAYER_BASE, n);
    // A copy is made because the pivot is changed here and again by turns. The pivot is zeroed
    // first, so that the centre found is in canvas coordinates, which canvasOrigin depends on.
    SmartPtr<Image> image = getImage(tokens[1].getChars())->clone(false);
    image->setInsPointXY(0, 0);
    image->setInsPoint(image->getDataRect().getCenter());
    SmartPtr<Sprite> sprite(new Sprite(image, 0, 0, layer));
    sprite->setHitTestMode(m_nPieceHitMode);
    // Fly-back, its speed, the hit mode and the background default are read at this moment, so
    // their lines affect only the pieces that follow them.
    SmartPtr<ItemPiece> piece(new ItemPiece(sprite, DRAG_LAYER, m_bFlyback, m_bSnapToBackgroundDefault));
    if (pCtx) pCtx->pItem = piece;
    piece->setFlyBackSpeed(m_nFlybackSpeed);
    piece->m_nPlacedLayer = tokens.size() > 3 ? intAt(tokens, 3) : n;
    piece->m_nGroup = -1;
    piece->m_sImageName = tokens[1];
    piece->m_pImage = image;
    addSprite(sprite);
    m_lPieces.add(piece);
    m_pSpriteDragger->addDraggable(SmartPtr<Draggable>(piece.get()));
    // A piece enters the strip only if the Inventory line came before it.
    if (m_pInventory) m_pInventory->addItem(SmartPtr<Draggable>(piece.get()));
  } else if (command == "itempiecegroup") {
    requireTokens(tokens, 2);
    lastPiece()->m_nGroup = intAt(tokens, 1);
  } else if (command == "itempieceinv") {
    requireTokens(tokens, 2);
    ItemPiece* piece = lastPiece();
    SmartPtr<Image> image = getImage(getString(tokens, 1, true).getChars())->clone(false);
    image->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
    piece->m_pInventoryImage = image;
  } else if (command == "dummypiece") {
    lastPiece()->m_bReal = false;
  } else if (command == "cansnap") {
    requireTokens(tokens, 2);
    lastPiece()->m_lCanSnapWith.add(intAt(tokens, 1));
  } else if (command == "piecescover") {
    requireTokens(tokens, 2);
    addSprite(SmartPtr<Sprite>(new Sprite(tokens[1].getChars(), m_ptOffset, COVER_LAYER)));
  } else if (command == "endimage") {
    requireTokens(tokens, 2);
    m_pEndImage = new Sprite(tokens[1].getChars(), m_ptOffset, END_IMAGE_LAYER);
    addSprite(m_pEndImage);
    m_pEndImage->setVisible(false);
  } else if (command == "rotatablejigsaw") {
    m_bRotatable = true;
  } else if (command == "rotationtime") {
    requireTokens(tokens, 2);
    m_fRotationTime = getFloat(tokens, 1);
  } else if (command == "doubleclickrotate") {
    m_bRotatable = true;
    m_bDoubleClickRotate = true;
    if (tokens.size() >= 2) m_nDoubleClickTime = getInt(tokens, 1);
  } else if (command == "sequentialbuild") {
    m_bSequentialBuild = true;
  } else if (command == "snapindividualpieces") {
    m_bSnapIndividualPieces = true;
  } else if (command == "snaptobackground") {
    // After an ItemPiece this marks that piece alone; before the first one it sets the default for
    // all that follow.
    if (pCtx && pCtx->pItem)
      pCtx->pItem->m_bSnapToBackground = true;
    else
      m_bSnapToBackgroundDefault = true;
  } else if (command == "startarea") {
    requireTokens(tokens, 5);
    Rect r = getRect(tokens, 1);
    const int dx = static_cast<int>(m_ptOffset.x), dy = static_cast<int>(m_ptOffset.y);
    // Each edge is clamped on its own, since script numbers plus the offset may leave the range of
    // int.
    m_rcStartArea = Rect(clampedSum(r.left, dx), clampedSum(r.top, dy), clampedSum(r.right, dx), clampedSum(r.bottom, dy));
  } else if (command == "startposition") {
    requireTokens(tokens, 3);
    m_lStartPositions.add(getPoint(tokens, 1));
  } else if (command == "possiblestartposition") {
    requireTokens(tokens, 3);
    m_lPossibleStartPositions.add(getPoint(tokens, 1));
  } else if (command == "highlight") {
    requireTokens(tokens, 2);
    app->runtimeWarning(0, "PuzzleJigsaw : please change 'Highlight True' to 'HighlightMode Custom' in script");
    m_nHighlightMode = 2;
  } else if (command == "nohighlight") {
    app->runtimeWarning(0, "PuzzleJigsaw : please change 'NoHighlight' to 'HighlightMode Off' in script");
    m_nHighlightMode = 0;
  } else if (command == "highlightmode") {
    requireTokens(tokens, 2);
    const String word = getString(tokens, 1, true);
    if (word == "off")
      m_nHighlightMode = 0;
    else if (word == "dim")
      m_nHighlightMode = 1;
    else if (word == "custom")
      m_nHighlightMode = 2;
    else
      QTHROWF(Qel::FatalErrorException, "Unknown Highlight type '%s'", word.getChars());
  } else if (command == "sfxselect") {
    m_pSfxSelect = sample();
  } else if (command == "sfxsnap") {
    m_pSfxSnap = sample();
  } else if (command == "sfxrelease") {
    m_pSfxRelease = sample();
  } else if (command == "sfxdrag") {
    m_pSfxDrag = sample();
  } else if (command == "sfxrotate") {
    m_pSfxRotate = sample();
  } else if (command == "sfxsetcomplete") {
    m_pSfxSetComplete = sample();
  } else if (command == "flyback") {
    requireTokens(tokens, 2);
    m_bFlyback = getBool(tokens, 1);
  } else if (command == "flybackspeed") {
    requireTokens(tokens, 2);
    m_nFlybackSpeed = getInt(tokens, 1);
  } else if (command == "piecearea") {
    requireTokens(tokens, 2);
    const String word = getString(tokens, 1, true);
    if (word == "contents")
      m_nPieceHitMode = 1;
    else if (word == "opaque")
      m_nPieceHitMode = 0;
    else if (word == "image")
      m_nPieceHitMode = 2;
    else
      QTHROWF(Qel::FatalErrorException, "Unknown PieceArea type %s, expected Contents/Opaque/Image", word.getChars());
  } else if (command == "prevbutton") {
    m_pPrevButton = makeStripButton(tokens, ID_PREVIOUS);
  } else if (command == "nextbutton") {
    m_pNextButton = makeStripButton(tokens, ID_NEXT);
  } else if (command == "randomstartzorder") {
    m_bRandomStartZOrder = true;
  } else if (command == "groupsnaponlybackground") {
    m_bGroupSnapOnlyBackground = true;
  } else if (command == "validareabackground") {
    if (m_lBackgrounds.isEmpty())
      QTHROW(Qel::FatalErrorException, "PuzzleJigsaw : ValidAreaBackground needs a Background line before it");
    m_pSpriteDragger->setDragArea(m_lBackgrounds.get(m_lBackgrounds.size() - 1)->getBounds());
  } else if (command == "droponleavearea") {
    m_pSpriteDragger->setDropOutsideArea(true);
  } else if (command == "goalradius") {
    requireTokens(tokens, 2);
    m_fGoalRadius = getFloat(tokens, 1);
  } else if (command == "highlightsnapped") {
    // The keyword alone means true; a second token can turn it off.
    m_bHighlightSnapped = tokens.size() >= 2 ? getBool(tokens, 1) : true;
  } else if (command == "groupoverlay") {
    requireTokens(tokens, 3);
    const int group = getInt(tokens, 1);
    // The table owns its records, so overwriting an entry would lose the first one.
    if (m_hGroupOverlays.hasKey(group))
      QTHROWF(Qel::FatalErrorException, "GroupOverlay already set for group %d", group);
    const String first = getString(tokens, -1, true);
    JigsawGroupOverlay* overlay = new JigsawGroupOverlay();
    m_hGroupOverlays.set(group, overlay);
    overlay->pSprite = new Sprite(first.getChars(), m_ptOffset, COVER_LAYER);
    addSprite(overlay->pSprite);
    if (tokens.size() >= 4) {
      overlay->pSecondSprite = new Sprite(getString(tokens, -1, true).getChars(), m_ptOffset, SECOND_OVERLAY_LAYER);
      addSprite(overlay->pSecondSprite);
    }
    // Starts hidden; onBeginMode shows the right overlay once all pieces and their groups are
    // known.
    overlay->hide();
  } else {
    return PuzzleMode::processLine(context, tokens, reader);
  }
  return true;
}
