/*
 * Turns entries of a puzzle's tree script into command and transition objects, and passes the
 * script's drag area and sounds to the dragger. Each factory picks a class by type name, fills
 * missing settings with defaults and throws a FatalErrorException for a name it does not know, so
 * callers do well to ask its has...Type method first. The drag keys are read separately, by the
 * lowest layer of the module.
 */
#include "puzzles/puzzlelayers.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "puzzles/puzzlelimits.h"

using Qel::SmartPtr;
using Qel::String;

namespace {

// Goes from the action to its state to its piece, and gives an empty string where a link is
// missing. The action must therefore be attached to its state before its commands are created, or
// they lose their default target.
String ownerPieceId(SmartPtr<PuzzlePieceAction> action) {
  SmartPtr<PuzzlePieceState> state = action ? action->getPieceState() : SmartPtr<PuzzlePieceState>();
  return state && state->getPiece() ? state->getPiece()->getId() : String();
}

}  // namespace

// Has to list the same names as the branches of createCommand.
bool DefaultPuzzlePieceCommandFactory::hasCommandType(const char* type) {
  String t(type);
  return t == "add" || t == "remove" || t == "stateChange" || t == "shootParticles" || t == "sfx";
}

SmartPtr<PuzzlePieceCommand> DefaultPuzzlePieceCommandFactory::createCommand(const char* type, Object* o,
                                                                             SmartPtr<PuzzlePieceAction> action) {
  QTRACE();
  String t(type);
  String self = ownerPieceId(action);
  // Without "/target" a command acts on the piece that owns the action: an "add" in an action of
  // piece "key" adds "key".
  if (t == "add") return SmartPtr<PuzzlePieceCommand>(new AddPieceCommand(action, o->getString("/target", self.getChars()).getChars()));
  if (t == "remove")
    return SmartPtr<PuzzlePieceCommand>(new RemovePieceCommand(action, o->getString("/target", self.getChars()).getChars()));
  if (t == "stateChange")
    return SmartPtr<PuzzlePieceCommand>(new ChangePieceStateCommand(
        action, o->getString("/target", self.getChars()).getChars(), o->getString("/state", "").getChars()));
  if (t == "shootParticles") {
    // Script positions are relative to the puzzle: "/pos" 10,20 with an offset of 100,50 shoots at
    // 110,70.
    Point offset = m_pOwner && m_pOwner->getPuzzle() ? m_pOwner->getPuzzle()->getOffset() : Point();
    return SmartPtr<PuzzlePieceCommand>(new ShootParticlesCommand(action, o->getString("/emitter", "").getChars(),
                                                                  o->getPoint("/pos", Point()) + offset,
                                                                  PuzzleLimits::intWithin(o, "/particles", 10, -1,
                                                                                  PuzzleLimits::MAX_SHOOT)));
  }
  if (t == "sfx") {
    Qel::Hash<String, int> modes;
    modes.set("play", SoundCommand::PLAY);
    modes.set("loop", SoundCommand::LOOP);
    modes.set("stop", SoundCommand::STOP);
    return SmartPtr<PuzzlePieceCommand>(
        new SoundCommand(action, o->getString("/name", "").getChars(), o->getEnum("/action", 0, modes)));
  }
  QTHROW(Qel::FatalErrorException, "Type not found\n");
}

bool DefaultPuzzlePieceTransitionFactory::hasTransitionType(const char* type) {
  String t(type);
  return t == "fadeIn" || t == "fadeOut";
}

// The type argument is ignored; the name is read from the object's own "/type".
SmartPtr<PPTransition> DefaultPuzzlePieceTransitionFactory::createTransition(const char*, Object* o,
                                                                             SmartPtr<PuzzlePiece> piece) {
  QTRACE();
  String t = o->getString("/type", "");
  String from = o->getString("/from", "");
  String to = o->getString("/to", "");
  float time = o->getFloat("/time", 0.5f);
  // One class serves both directions, and the last argument is true for "fadeIn" only.
  if (t == "fadeIn" || t == "fadeOut")
    return SmartPtr<PPTransition>(new PPTrnFade(piece.get(), from.getChars(), to.getChars(), time, t == "fadeIn"));
  QTHROW(Qel::FatalErrorException, "Transitions type not found\n");
}

namespace puzzlelayers {

void readDragKeys(Puzzle* puzzle, PuzzlePieceDragger* dragger, Object* root) {
  QTRACE();
  if (!puzzle || !root) return;
  SmartPtr<Value> area = root->getPath("/puzzle/dragArea");
  // The area is either the word "background" or an array of at least four numbers. Another word
  // throws, while a missing key or a shorter array leaves the dragger's area alone.
  if (area && area->asLiteral()) {
    String text = area->asLiteral()->getString();
    if (text != "background") QTHROWF(Qel::FatalErrorException, "Unknown dragAreaType '%s'", text.getChars());
    Rect r;
    puzzle->getBackgroundBounds(r);
    dragger->setDragArea(r);
  } else if (area && area->asArray() && area->asArray()->size() >= 4) {
    dragger->setDragArea(area->asArray()->toRect());
  }
  // A sound the table lacks keeps the dragger's silent one.
  SmartPtr<SoundSample> s = puzzle->getSfx("select");
  if (s) dragger->setSelectSound(s);
  s = puzzle->getSfx("drag");
  if (s) dragger->setDragSound(s);
  s = puzzle->getSfx("release");
  if (s) dragger->setReleaseSound(s);
}

}  // namespace puzzlelayers
