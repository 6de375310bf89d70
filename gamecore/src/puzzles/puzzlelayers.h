// The layers a tree-script puzzle module is stacked from: each is a class
// template over its base, adds one capability and reads its own keys in
// parseTree after its base. This header holds the interfaces the layers
// offer, the holders they share, the factories of commands and transitions
// and the lowest layer, PuzzleDragger.
#pragma once

#include <qel2/error.h>
#include <qel2/list.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "core/listeners.h"
#include "puzzles/puzzledragging.h"
#include "puzzles/puzzle.h"
#include "puzzles/puzzlecommand.h"
#include "puzzles/puzzleparts.h"
#include "puzzles/spot.h"
#include "puzzles/treevalues.h"

// Makes commands from script objects by type name. A module can hold several factories, which is
// how a game adds types of its own beside the default ones.
class PuzzlePieceCommandFactory : public Qel::RefCountedObject {
 public:
  // The module holds its factories by counted pointers, so a counted pointer back would keep both
  // alive for ever. The plain one must not be used after the module is gone.
  explicit PuzzlePieceCommandFactory(PuzzleModule* owner) : m_pOwner(owner) {}
  virtual bool hasCommandType(const char* type) = 0;
  // The action is the one the command will belong to; the default factory takes the target from
  // its piece when the script names none.
  virtual Qel::SmartPtr<PuzzlePieceCommand> createCommand(const char* type, Object* command,
                                                          Qel::SmartPtr<PuzzlePieceAction> action) = 0;
  PuzzleModule* getOwner() const { return m_pOwner; }

 protected:
  PuzzleModule* m_pOwner;  // not counted
};

// The counterpart for transitions, with the same plain pointer to its owner. A transition is made
// for a piece, where a command is made for an action.
class PuzzlePieceTransitionFactory : public Qel::RefCountedObject {
 public:
  explicit PuzzlePieceTransitionFactory(PuzzleModule* owner) : m_pOwner(owner) {}
  virtual bool hasTransitionType(const char* type) = 0;
  virtual Qel::SmartPtr<PPTransition> createTransition(const char* type, Object* transition,
                                                       Qel::SmartPtr<PuzzlePiece> piece) = 0;
  PuzzleModule* getOwner() const { return m_pOwner; }

 protected:
  PuzzleModule* m_pOwner;  // not counted
};

// "add", "remove", "stateChange", "shootParticles" and "sfx".
class DefaultPuzzlePieceCommandFactory : public PuzzlePieceCommandFactory {
 public:
  using PuzzlePieceCommandFactory::PuzzlePieceCommandFactory;
  bool hasCommandType(const char* type) override;
  Qel::SmartPtr<PuzzlePieceCommand> createCommand(const char* type, Object* command,
                                                  Qel::SmartPtr<PuzzlePieceAction> action) override;
};

// "fadeIn" and "fadeOut".
class DefaultPuzzlePieceTransitionFactory : public PuzzlePieceTransitionFactory {
 public:
  using PuzzlePieceTransitionFactory::PuzzlePieceTransitionFactory;
  bool hasTransitionType(const char* type) override;
  Qel::SmartPtr<PPTransition> createTransition(const char* type, Object* transition,
                                               Qel::SmartPtr<PuzzlePiece> piece) override;
};

// Keeps the registered factories alive through counted pointers. Nothing here checks for a factory
// registered twice.
class PuzzlePieceCommandFactoryHolder {
 public:
  virtual ~PuzzlePieceCommandFactoryHolder() = default;
  virtual void registerCommandFactory(Qel::SmartPtr<PuzzlePieceCommandFactory> f) { m_lFactories.add(f); }
  virtual void unregisterCommandFactory(Qel::SmartPtr<PuzzlePieceCommandFactory> f) { m_lFactories.remove(f); }
  virtual Qel::List<Qel::SmartPtr<PuzzlePieceCommandFactory>> getCommandFactories() { return m_lFactories; }

 private:
  Qel::List<Qel::SmartPtr<PuzzlePieceCommandFactory>> m_lFactories;
};

// Its methods carry names different from those of the command holder, so IPuzzlePieceHandler can
// inherit both without ambiguous calls.
class PuzzlePieceTransitionFactoryHolder {
 public:
  virtual ~PuzzlePieceTransitionFactoryHolder() = default;
  virtual void registerTransitionFactory(Qel::SmartPtr<PuzzlePieceTransitionFactory> f) { m_lFactories.add(f); }
  virtual void unregisterTransitionFactory(Qel::SmartPtr<PuzzlePieceTransitionFactory> f) {
    m_lFactories.remove(f);
  }
  virtual Qel::List<Qel::SmartPtr<PuzzlePieceTransitionFactory>> getTransitionFactories() { return m_lFactories; }

 private:
  Qel::List<Qel::SmartPtr<PuzzlePieceTransitionFactory>> m_lFactories;
};

// Base of IPuzzleSpotHandler, which adds the questions about pieces to this plain list.
class SpotHolder {
 public:
  virtual ~SpotHolder() = default;
  virtual void registerSpot(Qel::SmartPtr<Spot> spot) { m_lSpots.add(spot); }
  virtual void unregisterSpot(Qel::SmartPtr<Spot> spot) { m_lSpots.remove(spot); }
  virtual Qel::List<Qel::SmartPtr<Spot>> getSpots() { return m_lSpots; }

 private:
  Qel::List<Qel::SmartPtr<Spot>> m_lSpots;
};

// A group of pieces with an id. The membership comes from PuzzlePieceHolder, the same base a piece
// handler uses, and the counting lets PieceSetHolder share the set with others.
class PieceSet : public PuzzlePieceHolder, public Qel::RefCountedObject {
 public:
  // A null id is stored as an empty one.
  explicit PieceSet(const char* id) : m_sId(id ? id : "") {}
  Qel::String getId() const { return m_sId; }

 private:
  Qel::String m_sId;
};

class PieceSetHolder {
 public:
  virtual ~PieceSetHolder() = default;
  virtual void registerPieceSet(Qel::SmartPtr<PieceSet> set) { m_lSets.add(set); }
  virtual void unregisterPieceSet(Qel::SmartPtr<PieceSet> set) { m_lSets.remove(set); }
  virtual Qel::List<Qel::SmartPtr<PieceSet>> getPieceSets() { return m_lSets; }

 private:
  Qel::List<Qel::SmartPtr<PieceSet>> m_lSets;
};

// Lets code reach the dragger without knowing which Base the module's layers were built on.
class IPuzzleDragger {
 public:
  virtual ~IPuzzleDragger() = default;
  // The module stays the owner, so the pointer is not for deleting or for keeping beyond the
  // module's life.
  virtual PuzzlePieceDragger* getDragger() = 0;
};

// What commands, transitions and the functions of namespace piecehandler can see of a piece
// handler. They work through this interface because the handler itself is a template with a type
// for each Base.
class IPuzzlePieceHandler : public IInputHandler,
                            public PuzzlePieceHolder,
                            public PuzzlePieceCommandFactoryHolder,
                            public PuzzlePieceTransitionFactoryHolder {
 public:
  // An empty state id means the current state.
  virtual void addPieceToMode(PuzzlePiece* piece, const char* stateId) = 0;
  // Follows the same rule for the state id as addPieceToMode.
  virtual void removePieceFromMode(PuzzlePiece* piece, const char* stateId) = 0;
  // To be called after the piece has taken its new state, since implementations read that from the
  // piece.
  virtual void changedPieceState(PuzzlePiece* piece, Qel::SmartPtr<PuzzlePieceState> oldState) = 0;
  // Null for an id no piece has.
  virtual Qel::SmartPtr<PuzzlePiece> getPiece(const char* id) = 0;
  // The result can be null and has to be tested, as the click handling in PuzzlePieceHandler does.
  virtual Qel::SmartPtr<PuzzlePiece> findPiece(const Point& p, const Qel::List<Qel::SmartPtr<PuzzlePiece>>& exclude) = 0;
};

class IPuzzleSpotHandler : public SpotHolder {
 public:
  virtual Qel::SmartPtr<Spot> getPieceSpot(Qel::SmartPtr<PuzzlePiece> piece) = 0;
  virtual void movePieceToSpot(Qel::SmartPtr<PuzzlePiece> piece, Qel::SmartPtr<Spot> spot) = 0;
};

class IPuzzlePieceSetHandler {
 public:
  virtual ~IPuzzlePieceSetHandler() = default;
  virtual Qel::SmartPtr<PieceSet> getPieceSet(Qel::SmartPtr<PuzzlePiece> piece) = 0;
};

class IPuzzleSolutionHandler {
 public:
  virtual ~IPuzzleSolutionHandler() = default;
  virtual bool checkAllSolutions() = 0;
};

namespace puzzlelayers {
// The drag area of "/puzzle/dragArea" and the three drag sounds.
void readDragKeys(Puzzle* puzzle, PuzzlePieceDragger* dragger, Object* root);
}  // namespace puzzlelayers

// Gives the module a piece dragger whose group lies in layer group 2.
template <class Base>
class PuzzleDragger : public DragListener, public IPuzzleDragger, public Base {
 public:
  static constexpr int DRAG_LAYER = 10071;
  static constexpr int DRAG_GROUP = 2;

  // Registers itself for the drag events but overrides none of them; the layers stacked on top do
  // that. Without a puzzle the dragger still exists, only its group is not shown anywhere.
  explicit PuzzleDragger(Puzzle* puzzle) : Base(puzzle), m_pDragger(new PuzzlePieceDragger()) {
    m_pDragger->setDragLayer(DRAG_LAYER);
    // The puzzle now refers to a group that belongs to the dragger. PuzzlePieceHandler cuts the
    // group's parent link when it is destroyed.
    if (puzzle) puzzle->addSpriteContainer(m_pDragger->getSpriteGroup(), DRAG_GROUP, true);
    m_pDragger->addDragListener(this);
  }
  // The dragger is counted and may outlive this object, so the plain listener pointer has to come
  // off first. The member itself is released only after this body has run.
  ~PuzzleDragger() override { m_pDragger->removeDragListener(this); }

  PuzzlePieceDragger* getDragger() override { return m_pDragger.get(); }

  // The drag keys ask the puzzle for its background bounds and its sounds, so those should be
  // loaded before the module parses its tree.
  void parseTree(Qel::SmartPtr<Object> root) override {
    Base::parseTree(root);
    puzzlelayers::readDragKeys(this->getPuzzle(), m_pDragger.get(), root.get());
  }

 private:
  Qel::SmartPtr<PuzzlePieceDragger> m_pDragger;
};
