/*
 * Carries out the commands of a puzzle piece's action. An action runs its commands in list order,
 * and a command finds what it works on by going from its action to the owning state, then the
 * piece, then that piece's handler. Where a link of that chain is null, the command does nothing,
 * so an action that was released can still be applied without effect. Commands that switch pieces
 * look their target up by id, while particles and sounds need the puzzle behind the handler.
 */
#include "puzzles/puzzlecommand.h"

#include <qel2/trace.h>

#include "puzzles/puzzle.h"
#include "puzzles/puzzlelayers.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

void PuzzlePieceAction::apply() {
  QTRACE();
  // A command may change state or release this action, which can drop the last outside reference,
  // so self keeps the object alive until the loop ends.
  SmartPtr<PuzzlePieceAction> self(this);
  List<SmartPtr<PuzzlePieceCommand>> commands = getCommands();
  for (int i = 0; i < commands.size(); ++i) commands[i]->apply();
}

// Copies the list before clearing it, because the commands still have to be told to let go of the
// action. The caller must hold its own reference, since m_pState is written after the commands
// have dropped theirs.
void PuzzlePieceAction::release() {
  List<SmartPtr<PuzzlePieceCommand>> commands = getCommands();
  clearCommands();
  for (int i = 0; i < commands.size(); ++i) commands[i]->release();
  m_pState = SmartPtr<PuzzlePieceState>();
}

IPuzzlePieceHandler* PuzzlePieceCommand::handler() const {
  if (!m_pAction || !m_pAction->getPieceState()) return nullptr;
  PuzzlePiece* piece = m_pAction->getPieceState()->getPiece();
  return piece ? piece->getPieceHandler() : nullptr;
}

SmartPtr<PuzzlePiece> PuzzlePieceCommand::targetPiece(const String& id) const {
  IPuzzlePieceHandler* h = handler();
  return h ? h->getPiece(id.getChars()) : SmartPtr<PuzzlePiece>();
}

namespace {

Puzzle* puzzleOf(IPuzzlePieceHandler* h) {
  // The cast gives null both for a null handler and for one that is not a PuzzleListener, so
  // callers need a single check.
  PuzzleListener* module = dynamic_cast<PuzzleListener*>(h);
  return module ? module->getPuzzle() : nullptr;
}

}  // namespace

void AddPieceCommand::apply() {
  QTRACE();
  SmartPtr<PuzzlePiece> piece = targetPiece(m_sTarget);
  if (piece) handler()->addPieceToMode(piece.get(), "");
}

void RemovePieceCommand::apply() {
  QTRACE();
  SmartPtr<PuzzlePiece> piece = targetPiece(m_sTarget);
  if (piece) handler()->removePieceFromMode(piece.get(), "");
}

void ChangePieceStateCommand::apply() {
  QTRACE();
  SmartPtr<PuzzlePiece> piece = targetPiece(m_sTarget);
  if (!piece) return;
  SmartPtr<PuzzlePieceState> state = piece->getState(m_sStateId.getChars());
  // A player can repeat a move (a paint onto the bowl that already holds
  // it): the piece already stands where the script sends it.
  if (state == piece->getCurrentState()) return;
  piece->changeState(state, true);
}

void ShootParticlesCommand::apply() {
  QTRACE();
  Puzzle* puzzle = puzzleOf(handler());
  if (!puzzle) return;
  SmartPtr<ParticleEmitter> emitter(new ParticleEmitter(puzzle));
  emitter->loadEmitter(m_sEmitter.getChars());
  // One layer above the owning state's topmost sprite: a last layer of 14 puts the burst on 15.
  emitter->setLayer(getAction()->getPieceState()->getSprites()->getLastLayer() + 1);
  emitter->setPosition(m_position);
  emitter->emit(m_iParticles);
  // The emitter goes away at the end of this method, so its particles are handed to the puzzle,
  // which must happen after emit() has made them.
  puzzle->addParticles(emitter->detachParticles());
}

void SoundCommand::apply() {
  QTRACE();
  Puzzle* puzzle = puzzleOf(handler());
  if (!puzzle) return;
  SmartPtr<SoundSample> sound = puzzle->getSfx(m_sName.getChars());
  if (!sound) return;
  // A mode other than LOOP or STOP, PLAY included, plays the sound once.
  if (m_iMode == LOOP)
    sound->playLooped();
  else if (m_iMode == STOP)
    sound->stop();
  else
    sound->play();
}
