/*
 * Drives a puzzle through its phases and switches the state in which play happens. Entering a
 * phase puts every listener on a waiting list and tells each of the change; listeners take
 * themselves off through phaseCompleted, and the first update that finds the list empty moves to
 * the next phase. After the last phase the listeners hear that the puzzle closed and the mode
 * ends. Mode events are passed on to separate listener lists, and sprites go into layer groups
 * under one root.
 */
#include "puzzles/puzzle.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "core/gameapp.h"
#include "puzzles/puzzlephases.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

// PuzzleListener

PuzzleListener::PuzzleListener(Puzzle* puzzle) : m_pPuzzle(puzzle) {
  // The puzzle gets a plain pointer and no reference, so something else must keep the listener
  // alive.
  if (m_pPuzzle) m_pPuzzle->addPuzzleListener(this);
}

PuzzleListener::~PuzzleListener() = default;

void PuzzleListener::phaseChanged(Phase*, Phase*) { m_pPuzzle->phaseCompleted(this); }

// With an offset of (10, 20), screen point (110, 70) is puzzle point (100, 50); puzzleToScreen is
// the reverse.
Point PuzzleListener::screenToPuzzle(const Point& p) const { return p - m_pPuzzle->getOffset(); }

Point PuzzleListener::puzzleToScreen(const Point& p) const { return p + m_pPuzzle->getOffset(); }

// Puzzle

namespace {

// A group that starts no lower than its floor however its parent lays it out.
class FlooredGroup : public SpriteGroup {
 public:
  FlooredGroup(const char* name, int floor) : SpriteGroup(name, List<SmartPtr<ISpriteContainer>>()), m_iFloor(floor) {}
  // With a floor of 10010, a requested layer of 300 becomes 10010, while 10020 is kept.
  void setStartLayer(int layer) override { SpriteGroup::setStartLayer(layer < m_iFloor ? m_iFloor : layer); }

 private:
  int m_iFloor;
};

}  // namespace

Puzzle::Puzzle(const char* scriptName)
    : m_sScriptName(scriptName ? scriptName : ""),
      m_hSfx(new Qel::Hash<String, SmartPtr<SoundSample>>(97)),
      m_pRootGroup(new SpriteGroup("PuzzleRoot", List<SmartPtr<ISpriteContainer>>())) {
  QTRACE();
  addFlags(FLAG_SEE_THROUGH);
  // Groups are added in index order because addSpriteContainer finds them by their position in the
  // root group.
  for (int i = 0; i < GROUP_COUNT; ++i) {
    String name = String::format("PuzzleGroup[%d]", i);
    ISpriteContainer* group = i == FOREGROUND_GROUP
                                  ? new FlooredGroup(name.getChars(), FOREGROUND_LAYER)
                                  : new SpriteGroup(name.getChars(), List<SmartPtr<ISpriteContainer>>());
    m_pRootGroup->addElement(SmartPtr<ISpriteContainer>(group), true);
  }
  // The order here is the order of play, as m_iPhase indexes this list. The puzzle owns the phases
  // and deletes them in its destructor.
  m_lPhases.add(new PhaseNone(this));
  m_lPhases.add(new PhaseInit(this));
  m_lPhases.add(new PhasePlay(this));
  m_lPhases.add(new PhaseEnding(this));
  m_lPhases.add(new PhaseClose(this));
}

Puzzle::~Puzzle() {
  QTRACE();
  for (int i = 0; i < m_lPhases.size(); ++i) delete m_lPhases[i];
  m_lPhases.clear();
}

SmartPtr<SoundSample> Puzzle::getSfx(const char* id) {
  String key(id ? id : "");
  return m_hSfx->hasKey(key) ? m_hSfx->get(key) : SmartPtr<SoundSample>();
}

SmartPtr<Sprite> Puzzle::getSprite(const char* imageName) {
  QTRACE();
  List<SmartPtr<Sprite>> sprites = GameMode::getSprites();
  for (int i = 0; i < sprites.size(); ++i) {
    // Sprites without an image are skipped rather than compared.
    SmartPtr<Image> image = sprites[i]->getImage();
    if (image && image->getName() == imageName) return sprites[i];
  }
  return SmartPtr<Sprite>();
}

// Needs at least one background; the first one added gives the bounds.
void Puzzle::getBackgroundBounds(Rect& out) {
  QTRACE();
  out = m_lBackgrounds.get(0)->getBounds();
}

void Puzzle::addSpriteContainer(SmartPtr<ISpriteContainer> container, int group, bool atEnd) {
  QTRACE();
  SmartPtr<ISpriteContainer> g = m_pRootGroup->getElements().get(group);
  // The cast relies on the root group's first elements being the SpriteGroups the constructor put
  // there.
  static_cast<SpriteGroup*>(g.get())->addElement(container, atEnd);
}

// Valid only until the last phase is over: m_iPhase is then 5, past the end of the list.
Phase* Puzzle::getPhase() const { return m_lPhases.get(m_iPhase); }

void Puzzle::requestStateChange(SmartPtr<State> state) {
  QTRACE();
  if (!state) QTHROW(Qel::BadParmException, "Puzzle::requestStateChange() : no state");
  changeState(state);
}

// The old state is detached from input and updates before the new one is attached, so the two
// never both receive them. m_pState is already the new state when exit and enter run, and the
// local reference keeps the old one alive until both are through. On the first change there is no
// old state, and enter gets null.
void Puzzle::changeState(SmartPtr<State> state) {
  QTRACE();
  SmartPtr<State> old = m_pState;
  if (old) {
    old->deactivate();
    removeInputHandler(old.get());
    removeUpdateTarget(old.get());
  }
  state->activate();
  addInputHandler(state.get());
  addUpdateTarget(state.get());
  m_pState = state;
  if (old) old->exit(state);
  state->enter(old);
}

// Each listener must report exactly once per phase, since the report removes its entry from the
// waiting list.
void Puzzle::phaseCompleted(PuzzleListener* listener) {
  QTRACE();
  m_lWaiting.removeAt(m_lWaiting.indexOf(listener));
}

// From index 0 this leaves the first phase and enters the init phase at 1. From 4 the index
// becomes 5, no phase is entered, and the puzzle closes instead.
void Puzzle::nextPhase() {
  QTRACE();
  ++m_iPhase;
  if (m_iPhase < PHASE_COUNT) {
    Phase* oldPhase = m_lPhases.get(m_iPhase - 1);
    Phase* newPhase = m_lPhases.get(m_iPhase);
    oldPhase->exit();
    // Runs before the listeners are collected, so one that joins during enter() is told of this
    // phase and waited for too.
    newPhase->enter();
    firePhaseChanged(oldPhase, newPhase);
    return;
  }
  firePuzzleClosed();
  endMode();
}

void Puzzle::firePhaseChanged(Phase* oldPhase, Phase* newPhase) {
  QTRACE();
  List<PuzzleListener*> listeners = getPuzzleListeners();
  // Filled before anyone is told, because a listener may report the phase done from inside
  // phaseChanged, as the default does. The loop walks the local list, as m_lWaiting shrinks
  // meanwhile.
  m_lWaiting = listeners;
  for (int i = 0; i < listeners.size(); ++i) listeners[i]->phaseChanged(oldPhase, newPhase);
}

void Puzzle::firePuzzleClosed() {
  QTRACE();
  List<PuzzleListener*> listeners = getPuzzleListeners();
  for (int i = 0; i < listeners.size(); ++i) listeners[i]->puzzleClosed();
}

// Stops at the first listener that gives a hint, so one request yields at most one, in joining
// order.
bool Puzzle::fireHint() {
  QTRACE();
  List<PuzzleListener*> listeners = getPuzzleListeners();
  for (int i = 0; i < listeners.size(); ++i)
    if (listeners[i]->triggerHint()) return true;
  return false;
}

void Puzzle::onBeginMode() {
  QTRACE();
  // The script is read here: an error that names no line of it names it.
  try {
    List<GameModeListener*> listeners = getGameModeListeners();
    for (int i = 0; i < listeners.size(); ++i) listeners[i]->onBeginModeEvent();
    // Moves from phase 0 to init at once, without waiting for an update.
    nextPhase();
  } catch (Qel::Exception& e) {
    Qel::placeMessage(e, getScriptName().getChars());
    // Rethrows the same exception object, now with the script's name placed in it.
    throw;
  }
}

void Puzzle::onBecomeTop() {
  QTRACE();
  List<GameModeListener*> listeners = getGameModeListeners();
  for (int i = 0; i < listeners.size(); ++i) listeners[i]->onBecomeTopEvent();
}

void Puzzle::onLosingTop(GameMode* newTop) {
  QTRACE();
  List<GameModeListener*> listeners = getGameModeListeners();
  for (int i = 0; i < listeners.size(); ++i) listeners[i]->onLosingTopEvent(newTop);
}

void Puzzle::onEndMode() {
  QTRACE();
  List<GameModeListener*> listeners = getGameModeListeners();
  for (int i = 0; i < listeners.size(); ++i) listeners[i]->onEndModeEvent();
  // The base class ends the mode only after the listeners have heard of it.
  GameMode::onEndMode();
}

void Puzzle::onActivate() {
  QTRACE();
  List<SuspendableModeListener*> listeners = getSuspendableModeListeners();
  for (int i = 0; i < listeners.size(); ++i) listeners[i]->onActivateEvent();
}

void Puzzle::onSuspend() {
  QTRACE();
  List<SuspendableModeListener*> listeners = getSuspendableModeListeners();
  for (int i = 0; i < listeners.size(); ++i) listeners[i]->onSuspendEvent();
}

// Moves on by at most one phase per update, even when the listeners report the new phase done at
// once.
void Puzzle::onUpdate(float) {
  QTRACE();
  if (!m_lWaiting.isEmpty() || m_iPhase >= PHASE_COUNT) return;
  // The end needs the puzzle on top: a mode over it that lets updates
  // through holds the end until it is gone.
  if (m_iPhase == PHASE_COUNT - 1 && GameApp::getInstance()->getTopMode() != this) return;
  nextPhase();
}

void Puzzle::onCallback(int id, intptr_t) {
  QTRACE();
  // Ends the wait for all listeners together, so the next update can go on to the next phase.
  if (id == 0) m_lWaiting.clear();
}

bool Puzzle::onKeyDown(int key, int) {
  QTRACE();
  // Other keys are left unhandled; this one fires the puzzle's callback and does not itself end
  // the mode.
  if (key != 27) return false;
  triggerCallback();
  return true;
}
