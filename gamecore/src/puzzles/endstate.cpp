/*
 * Plays a puzzle's end sequence step by step. When an ending phase starts, the listener registers
 * its states with that phase and requests the first; a state that calls finishedState() comes back
 * through stateCompleted, which requests the next one or completes the phase. Some states finish
 * inside enter, others wait for a controller callback, a timer, a click or a sound. The order of
 * getStates() is the order of play.
 */
#include "puzzles/endstate.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/effectcontrollers.h"
#include "core/gameapp.h"
#include "platform/soundtrackmanager.h"
#include "puzzles/puzzlephases.h"

using Qel::List;
using Qel::SmartPtr;

// EndStateListener

EndStateListener::EndStateListener(Puzzle* puzzle) : PuzzleListener(puzzle) {}

EndStateListener::~EndStateListener() = default;

void EndStateListener::registerState(State* state) {
  // The owning reference is taken before the base class sees the plain pointer, so the state is
  // already kept alive when it is registered.
  m_lOwned.add(SmartPtr<State>(state));
  StateHolder::registerState(state);
}

void EndStateListener::phaseChanged(Phase* oldPhase, Phase* newPhase) {
  QTRACE();
  List<State*> states = getStates();
  // Without any states there is nothing to wait for, so the base listener handles the ending phase
  // like the others.
  if (!dynamic_cast<PhaseEnding*>(newPhase) || states.isEmpty()) {
    PuzzleListener::phaseChanged(oldPhase, newPhase);
    return;
  }
  // The new phase must know the states before one of them is requested.
  for (int i = 0; i < states.size(); ++i) newPhase->registerState(states[i]);
  m_pPuzzle->requestStateChange(SmartPtr<State>(states[0]));
}

void EndStateListener::stateCompleted(State* state) {
  QTRACE();
  List<State*> states = getStates();
  int index = states.indexOf(state);
  // A state that is not part of this sequence must not advance it.
  if (index < 0) return;
  if (index + 1 < states.size())
    m_pPuzzle->requestStateChange(SmartPtr<State>(states[index + 1]));
  else
    m_pPuzzle->phaseCompleted(this);
}

// The kinds

void EndState::showInGroup3(SmartPtr<Sprite> sprite) {
  puzzle()->addSprite(sprite);
  puzzle()->addSpriteContainer(SmartPtr<ISpriteContainer>(new SpriteContainer(sprite)), 3, true);
}

void SpriteState::enter(SmartPtr<State>) {
  QTRACE();
  showInGroup3(m_pSprite);
  finishedState();
}

void AnimState::enter(SmartPtr<State>) {
  QTRACE();
  showInGroup3(m_pSprite);
  SCQueue* queue = new SCQueue();
  // The queue runs in order: optional delay, animation, then callback 0, which finishes the state.
  // A zero or negative delay adds no controller.
  if (m_fDelay > 0.0f) queue->add(new SCDelay(m_fDelay));
  queue->add(new SCPlayAnimation(false, true));
  queue->add(new SCCallback(this, 0, 0));
  m_pSprite->addController(queue);
}

void AnimState::onCallback(int id, intptr_t) {
  if (id == 0) finishedState();
}

ClickState::ClickState(EndStateListener* owner, float minTime, float maxTime)
    : EndState(owner), m_bClickable(minTime <= 0.0f) {
  // With minTime 2 and maxTime 10, clicks are refused until callback 0 at 2, and callback 1
  // finishes the state at 10 if nobody clicked. A maxTime of zero or less makes no timer, so only
  // a click ends the state.
  if (minTime > 0.0f) {
    m_pMinTimer = new Timer(minTime, 0);
    m_pMinTimer->setCallback(this, 0, 0);
    addUpdateTarget(m_pMinTimer.get());
  }
  if (maxTime > 0.0f) {
    m_pMaxTimer = new Timer(maxTime, 0);
    m_pMaxTimer->setCallback(this, 1, 0);
    addUpdateTarget(m_pMaxTimer.get());
  }
}

ClickState::~ClickState() = default;

bool ClickState::stateMouseButtonDown(int, int, int) {
  if (!m_bClickable) return false;
  finishedState();
  return true;
}

void ClickState::onCallback(int id, intptr_t) {
  if (id == 0) m_bClickable = true;
  if (id == 1) finishedState();
}

ControllerState::~ControllerState() { delete m_pController; }

void ControllerState::enter(SmartPtr<State>) {
  QTRACE();
  SmartPtr<Sprite> sprite = puzzle()->getSprite(m_sImageName.getChars());
  // The check comes before the controller is handed over, so on a throw the state still owns it
  // and its destructor deletes it.
  if (!sprite)
    QTHROWF(Qel::FatalErrorException, "End sequence: no sprite shows the image '%s'", m_sImageName.getChars());
  SCQueue* queue = new SCQueue();
  // The sprite takes the controller; it runs once.
  if (m_pController) queue->add(m_pController);
  // Cleared because the queue has it now; otherwise the destructor would delete it a second time.
  m_pController = nullptr;
  queue->add(new SCCallback(this, 0, 0));
  sprite->addController(queue);
}

void ControllerState::onCallback(int id, intptr_t) {
  if (id == 0) finishedState();
}

void SfxState::enter(SmartPtr<State>) {
  QTRACE();
  SmartPtr<SoundSample> sound = puzzle()->getSfx(m_sId.getChars());
  if (sound) sound->play();
  // A missing sound finishes at once even when blocking, as there is nothing to wait for.
  if (!m_bBlock || !sound) finishedState();
}

void SfxState::stateUpdate(float) {
  SmartPtr<SoundSample> sound = puzzle()->getSfx(m_sId.getChars());
  if (!sound || !sound->isPlaying()) finishedState();
}

void EmitterState::enter(SmartPtr<State>) {
  QTRACE();
  m_pEmitter->emit(m_iShoot);
  // The particles are detached after emitting and given to the puzzle, so they do not depend on
  // the emitter while the sequence moves on.
  puzzle()->addParticles(m_pEmitter->detachParticles());
  finishedState();
}

void FadeoutSoundState::enter(SmartPtr<State>) {
  QTRACE();
  SoundtrackManager* music = GameApp::getInstance()->getSoundtrackManager();
  if (music) music->setContext("None", 2);
  // The timer was made with the state, perhaps long before its turn, so its time counts from here.
  // It runs even when there is no music manager.
  m_pTimer->restart();
}

void FadeoutSoundState::stateUpdate(float dt) {
  if (m_pTimer->advance(dt)) finishedState();
}
