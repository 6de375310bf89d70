// PuzzlePieceHandler: the layer that gives a puzzle module its pieces. It
// builds them from "/puzzle/pieces", shows and hides their pictures, swaps
// them on state changes, and turns clicks and drops into piece actions.
#pragma once

#include <qel2/error.h>
#include <qel2/hash.h>
#include <qel2/list.h>
#include <qel2/str.h>

#include "core/gameapp.h"
#include "puzzles/puzzlelayers.h"

namespace piecehandler {

using PieceList = Qel::List<Qel::SmartPtr<PuzzlePiece>>;

// The pictures of a state object, one container per name.
Qel::List<Qel::SmartPtr<ISpriteContainer>> parseSprites(Object* state);
// Takes the handler as well as the state, since the handler is what holds the command factories;
// parseEmitter needs only the puzzle.
void parseActions(IPuzzlePieceHandler* handler, Object* state, Qel::SmartPtr<PuzzlePieceState> pieceState);
void parseEmitter(Puzzle* puzzle, Object* state, Qel::SmartPtr<PuzzlePieceState> pieceState);
void parseTransitions(IPuzzlePieceHandler* handler, Object* piece, Qel::SmartPtr<PuzzlePiece> p);
void startEmitter(Puzzle* puzzle, Qel::SmartPtr<PuzzlePieceState> state);
void stopEmitter(Puzzle* puzzle, Qel::SmartPtr<PuzzlePieceState> state);
void attachPlayAnimControllers(const Qel::List<Qel::SmartPtr<Sprite>>& sprites, float delay);
// Takes the running play queues off the mode's animated sprites and starts
// them again after the delay.
void restartAnimations(Puzzle* puzzle, float delay);
Qel::SmartPtr<PuzzlePiece> findPiece(Puzzle* puzzle, const Point& p, const PieceList& exclude);
PieceList getPieces(ISpriteContainer* container);
// Reads one "/puzzle/pieces" entry into a new piece with its states.
Qel::SmartPtr<PuzzlePiece> readPiece(IPuzzlePieceHandler* handler, Puzzle* puzzle, Object* o,
                                     Qel::List<Qel::SmartPtr<Image>>& keep);
// The drop judging of onDragEnd; the hooks get the pieces to report.
struct UsedWith {
  // The pair goes to the hooks in this order, a first. Both may be left null, so they mean
  // something only when one of the flags is set.
  Qel::SmartPtr<PuzzlePiece> a, b;
  // onDragEnd tests fired and wrong one after the other, not as alternatives, so a drop that sets
  // both reaches both hooks, onUsedWith first.
  bool fired = false;
  bool wrong = false;
};
// Returns its verdict instead of calling the hooks: onUsedWith and onWrongUsedWith belong to the
// class template, and this function sees only the IPuzzlePieceHandler interface.
UsedWith judgeDrop(IPuzzlePieceHandler* handler, PuzzlePieceDragger* dragger, Qel::SmartPtr<ISpriteContainer> c,
                   Puzzle* puzzle);
void runAction(Qel::SmartPtr<PuzzlePiece> piece, const char* name);
// Deals the pieces over the screen area clear of each other and of the
// rectangles to keep clear (startclear::deal, maxTries random places each).
void distributePieces(const PieceList& pieces, const Rect& area, int maxTries,
                      const Qel::List<Rect>& keepClear = Qel::List<Rect>());

}  // namespace piecehandler

// Base has to supply getPuzzle, getDragger, a virtual parseTree and the drag events this layer
// overrides; PuzzleDragger over a PuzzleModule does. Every piece read is registered with the
// inherited holder, while m_hPieces indexes only those with an id. Work that does not depend on
// Base is left to the functions of namespace piecehandler.
template <class Base = PuzzleDragger<PuzzleModule>>
class PuzzlePieceHandler : public IPuzzlePieceHandler, public SuspendableModeListener, public Base {
 public:
  // The default factories are registered here so that they are in place before parseTree reads the
  // first piece. They get this as a plain owner pointer. A null puzzle skips the listener
  // registration, and the destructor makes the same test.
  explicit PuzzlePieceHandler(Puzzle* puzzle) : SuspendableModeListener(puzzle), Base(puzzle), m_hPieces(97) {
    this->registerCommandFactory(
        Qel::SmartPtr<PuzzlePieceCommandFactory>(new DefaultPuzzlePieceCommandFactory(this)));
    this->registerTransitionFactory(
        Qel::SmartPtr<PuzzlePieceTransitionFactory>(new DefaultPuzzlePieceTransitionFactory(this)));
    if (puzzle) puzzle->addSuspendableModeListener(this);
  }
  // Undoes the links in both directions. Pieces are counted and may be held elsewhere, so each
  // loses its pointer to this handler before the handler goes away.
  ~PuzzlePieceHandler() override {
    if (this->getPuzzle()) this->getPuzzle()->removeSuspendableModeListener(this);
    // The puzzle's own groups may be gone already when it releases the module.
    this->getDragger()->getSpriteGroup()->setParent(nullptr);
    // The loop walks this local list because unregisterPuzzlePiece takes entries out of the holder
    // while it runs.
    Qel::List<Qel::SmartPtr<PuzzlePiece>> pieces = this->getPuzzlePieces();
    for (int i = 0; i < pieces.size(); ++i) {
      pieces[i]->setPieceHandler(nullptr);
      pieces[i]->unregisterAllStates();
      this->unregisterPuzzlePiece(pieces[i]);
    }
    m_hPieces.clear();
  }

  // IPuzzlePieceHandler.
  void addPieceToMode(PuzzlePiece* piece, const char* stateId) override {
    // An empty id picks the current state; any other id must name a state the piece has.
    Qel::SmartPtr<PuzzlePieceState> s = stateOf(piece, stateId);
    Qel::List<Qel::SmartPtr<Sprite>> sprites = s->getSprites()->getSprites();
    this->getPuzzle()->addSprites(sprites);
    Qel::String tip = s->getTooltip();
    // A state without a tooltip text leaves the tooltips of its sprites as they were.
    if (tip.length() > 0)
      for (int i = 0; i < sprites.size(); ++i) sprites[i]->setTooltip(tip.getChars(), Point(-1000, -1000));
  }
  void removePieceFromMode(PuzzlePiece* piece, const char* stateId) override {
    Qel::SmartPtr<PuzzlePieceState> s = stateOf(piece, stateId);
    this->getPuzzle()->removeSprites(s->getSprites()->getSprites());
    piecehandler::stopEmitter(this->getPuzzle(), s);
  }
  // Called once the piece has already switched: getCurrentState gives the new state, and the one
  // it left is known only from the argument.
  void changedPieceState(PuzzlePiece* piece, Qel::SmartPtr<PuzzlePieceState> oldState) override {
    Qel::SmartPtr<PuzzlePieceState> now = piece->getCurrentState();
    SpriteGroup* parent = oldState->getSprites()->getParent();
    // The new pictures take the place of the old ones in whatever group holds them, so a piece
    // changed while dragged stays in the group it is in. Pictures without a parent are not
    // swapped, and only the emitters change over.
    if (parent) parent->replaceElement(oldState->getSprites(), now->getSprites());
    piecehandler::stopEmitter(this->getPuzzle(), oldState);
    piecehandler::startEmitter(this->getPuzzle(), now);
  }
  // Finds only pieces that were given an id. The others are still registered, drawn and draggable,
  // but cannot be reached by name.
  Qel::SmartPtr<PuzzlePiece> getPiece(const char* id) override {
    return m_hPieces.hasKey(id) ? m_hPieces.get(id) : Qel::SmartPtr<PuzzlePiece>();
  }
  Qel::SmartPtr<PuzzlePiece> findPiece(const Point& p, const Qel::List<Qel::SmartPtr<PuzzlePiece>>& exclude) override {
    return piecehandler::findPiece(this->getPuzzle(), p, exclude);
  }
  // Only the one piece findPiece gives is asked. If its current state has no "onClick" action the
  // click is reported as unused, and no piece beneath it is tried.
  bool onMouseButtonUp(int button, int x, int y) override {
    if (button != 1) return false;
    Qel::SmartPtr<PuzzlePiece> piece = findPiece(Point(static_cast<float>(x), static_cast<float>(y)), {});
    if (!piece || !piece->getCurrentState() || !piece->getCurrentState()->hasAction("onClick")) return false;
    piece->getCurrentState()->getAction("onClick")->apply();
    return true;
  }

  // Hooks for the game class.
  virtual void onUsedWith(Qel::SmartPtr<PuzzlePiece>, Qel::SmartPtr<PuzzlePiece>) {}
  virtual void onWrongUsedWith(Qel::SmartPtr<PuzzlePiece>, Qel::SmartPtr<PuzzlePiece>) {}

  // DragListener.
  void onDragStart(Qel::SmartPtr<ISpriteContainer> c) override { runAll(c.get(), "onDragStart"); }
  // The drop is judged completely before a hook runs, so a hook may change pieces without
  // affecting the verdict.
  void onDragEnd(Qel::SmartPtr<ISpriteContainer> c) override {
    piecehandler::UsedWith r = piecehandler::judgeDrop(this, this->getDragger(), c, this->getPuzzle());
    if (r.fired) onUsedWith(r.a, r.b);
    if (r.wrong) onWrongUsedWith(r.a, r.b);
  }
  // The number is the returning container's address. The cast back adjusts nothing, so the sender
  // must have converted an ISpriteContainer pointer and not one to a derived class.
  void onItemReturnStart(intptr_t value) override {
    runAll(reinterpret_cast<ISpriteContainer*>(value), "onItemReturnStart");
  }
  void onItemReturnEnd(intptr_t value) override { runAll(reinterpret_cast<ISpriteContainer*>(value), "onItemReturnEnd"); }

  // SuspendableModeListener.
  void onActivateEvent() override { piecehandler::restartAnimations(this->getPuzzle(), m_fAnimStartDelay); }

  // Base goes first, as each layer reads its own keys after those below it. The delay is read
  // before the pieces because addPiecesToMode, the last step, passes it on to the animations.
  void parseTree(Qel::SmartPtr<Object> root) override {
    Base::parseTree(root);
    m_fAnimStartDelay = root->getFloat("/puzzle/mode/animStartDelay", 0.0f);
    Qel::SmartPtr<Value> v = root->getPath("/puzzle/pieces");
    Array* pieces = v ? v->asArray() : nullptr;
    for (int i = 0; pieces && i < pieces->size(); ++i) {
      Qel::SmartPtr<Value> e = pieces->get(i);
      Qel::SmartPtr<Object> empty(new Object());
      // An entry that is not an object is read as an empty one, so it still yields a piece, made
      // of defaults.
      Object* o = e && e->asObject() ? e->asObject() : empty.get();
      Qel::SmartPtr<PuzzlePiece> piece = piecehandler::readPiece(this, this->getPuzzle(), o, m_lKeptImages);
      if (piece->getId().length() > 0) m_hPieces.set(piece->getId(), piece);
      this->registerPuzzlePiece(piece);
      this->getDragger()->setMoveToTopOnEnd(o->getBool("/dragMoveToTopOnEnd", false));
      // Needs a current state, so readPiece has to leave one set on every piece it returns.
      this->getDragger()->addDraggable(piece->getCurrentState()->getSprites());
      piece->setPieceHandler(this);
    }
    addPiecesToMode(this->getPuzzle());
  }

  Qel::List<Qel::SmartPtr<PuzzlePiece>> getPieces(ISpriteContainer* container) {
    return piecehandler::getPieces(container);
  }
  // Pieces that are not starting are passed over here; they stay registered, and addPieceToMode
  // can show them later. The sprites go to the given mode, but the emitters start on the module's
  // own puzzle whichever mode is passed.
  void addPiecesToMode(GameMode* mode) {
    Qel::List<Qel::SmartPtr<PuzzlePiece>> pieces = this->getPuzzlePieces();
    for (int i = 0; i < pieces.size(); ++i) {
      if (!pieces[i]->isStarting()) continue;
      Qel::SmartPtr<PuzzlePieceState> s = pieces[i]->getCurrentState();
      Qel::List<Qel::SmartPtr<Sprite>> sprites = s->getSprites()->getSprites();
      mode->addSprites(sprites);
      attachPlayAnimControllers(sprites);
      piecehandler::startEmitter(this->getPuzzle(), s);
    }
  }
  void attachPlayAnimControllers(const Qel::List<Qel::SmartPtr<Sprite>>& sprites) {
    piecehandler::attachPlayAnimControllers(sprites, m_fAnimStartDelay);
  }
  float getAnimStartDelay() const { return m_fAnimStartDelay; }
  // Deals every registered piece, including those not shown yet.
  void distributePieces(const Rect& area, int maxTries, const Qel::List<Rect>& keepClear = Qel::List<Rect>()) {
    piecehandler::distributePieces(this->getPuzzlePieces(), area, maxTries, keepClear);
  }

 private:
  // A null id counts as empty, so both mean the current state.
  Qel::SmartPtr<PuzzlePieceState> stateOf(PuzzlePiece* piece, const char* stateId) {
    if (!stateId || !*stateId) return piece->getCurrentState();
    return piece->getState(stateId);
  }
  // A dragged container can belong to several pieces, and the named action is run for each of
  // them.
  void runAll(ISpriteContainer* c, const char* name) {
    Qel::List<Qel::SmartPtr<PuzzlePiece>> pieces = getPieces(c);
    for (int i = 0; i < pieces.size(); ++i) piecehandler::runAction(pieces[i], name);
  }

  Qel::Hash<Qel::String, Qel::SmartPtr<PuzzlePiece>> m_hPieces;
  // Used when the pieces are first added and again each time the mode is activated.
  float m_fAnimStartDelay = 0.0f;
  Qel::List<Qel::SmartPtr<Image>> m_lKeptImages;  // drag images named by sprite properties
};
