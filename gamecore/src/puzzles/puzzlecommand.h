// Piece actions: named lists of small commands on the puzzle (show, hide or
// switch a piece, burst particles, play a sound), run in order.
#pragma once

#include <qel2/list.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "core/point.h"
#include "puzzles/puzzleparts.h"

// Declared early because the holder and the action keep smart pointers to commands, while the
// command class below needs the action.
class PuzzlePieceCommand;

// Keeps commands in the order they were added, which is the order an action runs them in.
class PuzzlePieceCommandHolder {
 public:
  virtual ~PuzzlePieceCommandHolder() = default;
  virtual void addCommand(Qel::SmartPtr<PuzzlePieceCommand> command) { m_lCommands.add(command); }
  virtual void removeCommand(Qel::SmartPtr<PuzzlePieceCommand> command) { m_lCommands.remove(command); }
  // Returns the list by value, so a caller can loop over it while the holder's own list is changed
  // or cleared.
  virtual Qel::List<Qel::SmartPtr<PuzzlePieceCommand>> getCommands() { return m_lCommands; }

 protected:
  // Drops the holder's references only; the commands still point at their action until their own
  // release() is called.
  void clearCommands() { m_lCommands.clear(); }

 private:
  Qel::List<Qel::SmartPtr<PuzzlePieceCommand>> m_lCommands;
};

// Holds its owner state and its commands, while each command holds the action back. Reference
// counts alone cannot free such a ring, so whoever discards an action has to call release() first.
class PuzzlePieceAction : public virtual Qel::RefCountedObject, public PuzzlePieceCommandHolder {
 public:
  explicit PuzzlePieceAction(Qel::SmartPtr<PuzzlePieceState> owner) : m_pState(owner) {}

  Qel::SmartPtr<PuzzlePieceState> getPieceState() const { return m_pState; }
  Qel::String getTarget() const { return m_sTarget; }
  // Null is stored as an empty target. The drop rules read an empty target as fitting a piece of
  // any id.
  void setTarget(const char* target) { m_sTarget = target ? target : ""; }
  // Runs a copy of the command list in order.
  void apply();
  // Drops the commands and the owner: ends the reference cycles.
  void release();

 private:
  Qel::SmartPtr<PuzzlePieceState> m_pState;
  Qel::String m_sTarget;
};

// Base of the commands. Constructing one does not put it in the action's list; the creator must
// also call addCommand().
class PuzzlePieceCommand : public virtual Qel::RefCountedObject {
 public:
  explicit PuzzlePieceCommand(Qel::SmartPtr<PuzzlePieceAction> action) : m_pAction(action) {}
  // May run after release() or with a target that does not exist, so an implementation has to
  // check what handler() or targetPiece() returns before using it.
  virtual void apply() = 0;
  Qel::SmartPtr<PuzzlePieceAction> getAction() const { return m_pAction; }
  // Breaks the command's half of the ring. From then on handler() returns null.
  void release() { m_pAction = Qel::SmartPtr<PuzzlePieceAction>(); }

 protected:
  // The handler of the piece that owns the action; null once released.
  IPuzzlePieceHandler* handler() const;
  // The handler's piece of that id, or null.
  Qel::SmartPtr<PuzzlePiece> targetPiece(const Qel::String& id) const;

 private:
  Qel::SmartPtr<PuzzlePieceAction> m_pAction;
};

// Looks its target up when it runs, not when it is built, so the script may name a piece that is
// read in later.
class AddPieceCommand : public PuzzlePieceCommand {
 public:
  AddPieceCommand(Qel::SmartPtr<PuzzlePieceAction> action, const char* target)
      : PuzzlePieceCommand(action), m_sTarget(target) {}
  void apply() override;
  Qel::String getTarget() const { return m_sTarget; }

 private:
  Qel::String m_sTarget;
};

// Counterpart of AddPieceCommand: same lookup, but the piece is taken out of the handler's mode.
class RemovePieceCommand : public PuzzlePieceCommand {
 public:
  RemovePieceCommand(Qel::SmartPtr<PuzzlePieceAction> action, const char* target)
      : PuzzlePieceCommand(action), m_sTarget(target) {}
  void apply() override;
  Qel::String getTarget() const { return m_sTarget; }

 private:
  Qel::String m_sTarget;
};

// Does nothing if the target already stands in the wanted state, so repeating the action does not
// trigger the change again.
class ChangePieceStateCommand : public PuzzlePieceCommand {
 public:
  ChangePieceStateCommand(Qel::SmartPtr<PuzzlePieceAction> action, const char* target, const char* stateId)
      : PuzzlePieceCommand(action), m_sTarget(target), m_sStateId(stateId) {}
  void apply() override;
  Qel::String getTarget() const { return m_sTarget; }
  Qel::String getStateId() const { return m_sStateId; }

 private:
  Qel::String m_sTarget;
  Qel::String m_sStateId;
};

// Fires one burst of m_iParticles. The position goes to the emitter as it stands, without adding
// the piece's own position, unlike a state's emitter with an offset.
class ShootParticlesCommand : public PuzzlePieceCommand {
 public:
  ShootParticlesCommand(Qel::SmartPtr<PuzzlePieceAction> action, const char* emitter, const Point& position,
                        int particles)
      : PuzzlePieceCommand(action), m_sEmitter(emitter), m_position(position), m_iParticles(particles) {}
  void apply() override;
  Qel::String getEmitter() const { return m_sEmitter; }
  Point getPosition() const { return m_position; }
  int getParticles() const { return m_iParticles; }

 private:
  Qel::String m_sEmitter;
  Point m_position;
  int m_iParticles;
};

// Looks the sound up by name in the puzzle on each run and stays silent if there is none.
class SoundCommand : public PuzzlePieceCommand {
 public:
  static constexpr int PLAY = 0;
  static constexpr int LOOP = 1;
  static constexpr int STOP = 2;
  SoundCommand(Qel::SmartPtr<PuzzlePieceAction> action, const char* name, int mode)
      : PuzzlePieceCommand(action), m_sName(name), m_iMode(mode) {}
  void apply() override;
  Qel::String getName() const { return m_sName; }
  int getMode() const { return m_iMode; }

 private:
  Qel::String m_sName;
  // PLAY, LOOP or STOP; other values behave like PLAY.
  int m_iMode;
};
