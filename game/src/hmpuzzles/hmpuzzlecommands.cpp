/*
 * Gives puzzle scripts a text pop-up and a picture reveal. The factories turn a script object into
 * a command or transition, whose apply does the work and whose onCallback hears of the end. A
 * dialog reports its closing directly, while the reveals report through one CountedEvent that
 * waits for the last sprite. A static pointer shared by the dialog commands holds the dialog last
 * shown, so that showing another can close it first.
 */
#include "hmpuzzles/hmpuzzlecommands.h"

#include <cstring>

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/cuttingcontrollers.h"
#include "anim/particle.h"
#include "core/applog.h"
#include "core/gameapp.h"
#include "graphics/image.h"
#include "hmcursormanager.h"
#include "hmdialog.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

// --- CountedEvent

CountedEvent::CountedEvent(ICallbackTarget* target, int id, intptr_t value) { setCallback(target, id, value); }

// Counts at hand-out, so make all the callbacks before the first can arrive, or the count reaches
// zero early. With three sprites it goes 3, 2, 1, 0 and the third arrival fires. A callback that
// never runs holds the event back for good.
SpriteController* CountedEvent::newCallback() {
  ++m_nCount;
  return new SCCallback(this, 0, 0);
}

void CountedEvent::onCallback(int, intptr_t) {
  QTRACE();
  if (--m_nCount == 0) triggerCallback();
}

// --- factories

bool HMCommandFactory::hasCommandType(const char* type) { return type && std::strcmp(type, "dialog") == 0; }

SmartPtr<PuzzlePieceCommand> HMCommandFactory::createCommand(const char* type, Object* command,
                                                             SmartPtr<PuzzlePieceAction> action) {
  QTRACE();
  if (!hasCommandType(type)) return SmartPtr<PuzzlePieceCommand>();
  // A null command gives an empty key, which is looked up like any other.
  String key = command ? command->getString("/id", "") : String();
  GameApp* app = GameApp::getInstance();
  const char* text = nullptr;
  if (app->hasString(key.getChars()))
    text = app->getString(key.getChars());
  else
    logPrintf("Dialog command: no text for id '%s'\n", key.getChars());
  return SmartPtr<PuzzlePieceCommand>(new DialogPieceCommand(m_pOwner->getPuzzle(), action, text));
}

bool HMTransitionFactory::hasTransitionType(const char* type) { return type && std::strcmp(type, "rainbow") == 0; }

SmartPtr<PPTransition> HMTransitionFactory::createTransition(const char*, Object* transition,
                                                             SmartPtr<PuzzlePiece> piece) {
  QTRACE();
  // An empty object stands in for a null transition; its type reads as "", so the call ends in the
  // exception below. The object's own type decides, not the first argument.
  Qel::SmartPtr<Object> empty(new Object());
  Object* t = transition ? transition : empty.get();
  if (t->getString("/type", "") != "rainbow") QTHROW(Qel::FatalErrorException, "Transitions type not found\n");
  return SmartPtr<PPTransition>(new PPTrnRainbow(piece.get(), t->getString("/from", "").getChars(),
                                                 t->getString("/to", "").getChars(),
                                                 t->getString("/color", "").getChars(), t->getFloat("/speed", 100.0f)));
}

// --- DialogPieceCommand

HMDialog* DialogPieceCommand::s_pCurrentDialog = nullptr;

DialogPieceCommand::DialogPieceCommand(Puzzle* puzzle, SmartPtr<PuzzlePieceAction> action, const char* text)
    : PuzzlePieceCommand(action), m_pPuzzle(puzzle) {
  // A line without a speaker is shown as a plain line ("none" has no portrait).
  const List<String> lines = String(text ? text : "").split("%");
  // For example "Hello%guard|Hi" becomes "none|Hello%guard|Hi".
  for (int i = 0; i < lines.size(); ++i) {
    if (i > 0) m_sText += "%";
    m_sText += lines[i].find("|", 0) < 0 ? "none|" + lines[i] : lines[i];
  }
}

DialogPieceCommand::~DialogPieceCommand() {
  QTRACE();
  for (int i = 0; i < m_lDialogs.size(); ++i) {
    HMDialog* dialog = m_lDialogs[i];
    // Clears the shared pointer before the delete, or the next apply of another command would
    // close a dialog that is gone.
    if (dialog == s_pCurrentDialog) s_pCurrentDialog = nullptr;
    dialog->detach();
    delete dialog;
  }
  m_lDialogs.clear();
}

// Only detaches: the object stays in its command's m_lDialogs until the destructor, since the
// dialog may still be running the code that called back.
void DialogPieceCommand::closeDialog(HMDialog* dialog) {
  dialog->detach();
  if (HMCursorManager* cursors = getCursorManager())
    if (cursors->hasContext("HMHourglass")) cursors->setContext("HMHourglass", false);
}

void DialogPieceCommand::apply() {
  QTRACE();
  if (m_sText.length() == 0) return;  // nothing to show
  if (s_pCurrentDialog) closeDialog(s_pCurrentDialog);
  HMDialog* dialog = new HMDialog(m_pPuzzle, m_sText.getChars(), "", Point(0.0f, 0.0f), nullptr, false);
  s_pCurrentDialog = dialog;
  m_lDialogs.add(dialog);
  // The dialog's own address travels as the value, so onCallback knows which one was closed;
  // nothing else may be sent with id 0.
  dialog->setCallback(this, 0, reinterpret_cast<intptr_t>(dialog));
}

void DialogPieceCommand::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id != 0 || !value) return;
  closeDialog(reinterpret_cast<HMDialog*>(value));
}

// --- PPTrnRainbow

PPTrnRainbow::PPTrnRainbow(PuzzlePiece* piece, const char* from, const char* to, const char* color, float speed)
    : PPTransition(piece, from, to), m_fSpeed(speed), m_sColor(color ? color : "") {}

void PPTrnRainbow::apply() {
  QTRACE();
  if (IPuzzlePieceHandler* h = m_pPiece->getPieceHandler()) h->addPieceToMode(m_pPiece, m_sTo.getChars());
  List<SmartPtr<Sprite>> sprites = m_pPiece->getState(m_sTo.getChars())->getSprites()->getSprites();
  // A fresh event for each run starts its count at zero.
  m_pEvent = new CountedEvent(this, 0, 0);
  // The colour "red" loads "rainbow_control_red.emitter".
  const String emitterFile = "rainbow_control_" + m_sColor + ".emitter";
  for (int i = 0; i < sprites.size(); ++i) {
    SmartPtr<Sprite> s = sprites[i];
    SmartPtr<Image> image = s->getImage();
    SCQueue* q = new SCQueue();
    q->add(new SCReveal(SCReveal::FROM_LEFT, m_fSpeed, image ? image->getName().getChars() : ""));
    // Queued behind the reveal, so it arrives only when that sprite is fully shown.
    q->add(m_pEvent->newCallback());
    s->addController(q);
    GameMode* mode = s->getOwnerMode();
    // A sprite without a mode gets no particles, but its callback is already queued and still
    // counts.
    if (!mode) continue;
    ParticleEmitter emitter(mode);
    emitter.loadEmitter(emitterFile.getChars());
    emitter.setLayer(s->getLayer() + 1);
    emitter.emit(-1);
    // The emitter is local and ends with this pass, so the mode takes over its particles.
    mode->addParticles(emitter.detachParticles());
  }
}

void PPTrnRainbow::finishTransition() {
  QTRACE();
  List<SmartPtr<Sprite>> sprites = m_pPiece->getState(m_sTo.getChars())->getSprites()->getSprites();
  // Finishing the queues also runs their callbacks, so the end is reported through the event, not
  // by a call here.
  for (int i = 0; i < sprites.size(); ++i) sprites[i]->finishControllers();
}

void PPTrnRainbow::onCallback(int id, intptr_t) {
  QTRACE();
  // The side effect is given the name of the state left, not the one reached.
  if (id == 0) sideEffect("onRainbowEnd", m_sFrom.getChars());
}
