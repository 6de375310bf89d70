/*
 * Moves a puzzle piece from one named state to the next and fires the actions tied to the end of
 * the visible change. changeState makes the new state current, then resets and applies a
 * transition, which has the piece handler change what the mode shows and queues controllers on the
 * sprites. Those controllers call back into the transition, and sideEffect looks up the matching
 * actions in whatever state is current by then. States and transitions point to their piece
 * without counting it, while queued controllers do hold the transition.
 */
#include "puzzles/puzzleparts.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/animation.h"
#include "anim/animsprite.h"
#include "anim/appearancecontrollers.h"
#include "anim/effectcontrollers.h"
#include "anim/spritecontroller.h"
#include "puzzles/puzzlecommand.h"
#include "puzzles/puzzlelayers.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

// ---- PuzzlePieceState

PuzzlePieceState::PuzzlePieceState(PuzzlePiece* piece, const char* id, SmartPtr<ISpriteContainer> sprites,
                                   bool canDrag)
    : m_pPiece(piece), m_sId(id ? id : ""), m_pSprites(sprites), m_bCanDrag(canDrag), m_hActions(97) {}

// Defined here because the header only forward-declares PuzzlePieceAction, and dropping the stored
// pointers needs the full type.
PuzzlePieceState::~PuzzlePieceState() = default;

void PuzzlePieceState::setAction(const char* name, SmartPtr<PuzzlePieceAction> action) {
  m_hActions.set(name, action);
}

SmartPtr<PuzzlePieceAction> PuzzlePieceState::getAction(const char* name) { return m_hActions.get(name); }

bool PuzzlePieceState::hasAction(const char* name) const { return m_hActions.hasKey(name); }

// The copied list keeps each action alive after the hash is cleared, so release() can drop
// references without destroying the action it runs on, and the state already reports no actions
// meanwhile.
void PuzzlePieceState::releaseActions() {
  List<SmartPtr<PuzzlePieceAction>> actions = m_hActions.getValues();
  m_hActions.clear();
  for (int i = 0; i < actions.size(); ++i) actions[i]->release();
}

// ---- PuzzlePiece

PuzzlePiece::PuzzlePiece() : m_hStates(97), m_hTransitions(97) {}

// Sprite containers leave their parents first; then each state drops its actions, since an action
// and its commands can hold each other and would outlive the piece.
PuzzlePiece::~PuzzlePiece() {
  unregisterAllStates();
  List<SmartPtr<PuzzlePieceState>> states = m_hStates.getValues();
  for (int i = 0; i < states.size(); ++i) states[i]->releaseActions();
}

bool PuzzlePiece::isDraggable(intptr_t) { return m_bInputEnabled && m_pState && m_pState->canDrag(); }

// Making a state current here calls enter with a null predecessor but runs no transition and tells
// no handler, so showing its sprites is up to the caller.
void PuzzlePiece::addState(SmartPtr<PuzzlePieceState> state, bool makeCurrent) {
  QTRACE();
  m_hStates.set(state->getId(), state);
  if (makeCurrent) {
    m_pState = state;
    state->enter(SmartPtr<PuzzlePieceState>());
  }
}

SmartPtr<PuzzlePieceState> PuzzlePiece::getState(const char* id) { return m_hStates.get(id); }

// Transitions are filed by source state, then by target: "a" to "b" and "a" to "c" share the table
// under "a", which is made on first use.
void PuzzlePiece::addTransition(SmartPtr<PPTransition> transition) {
  QTRACE();
  String from = transition->getFromState();
  if (!m_hTransitions.hasKey(from)) m_hTransitions.set(from, Qel::Hash<String, SmartPtr<PPTransition>>(97));
  m_hTransitions.get(from).set(transition->getToState(), transition);
}

// Both levels are tested before get, because a missing key makes the hash raise an error.
SmartPtr<PPTransition> PuzzlePiece::getTransition(const char* from, const char* to) {
  if (m_hTransitions.hasKey(from) && m_hTransitions.get(from).hasKey(to)) return m_hTransitions.get(from).get(to);
  return SmartPtr<PPTransition>(new PPTrnDefault(this, from, to));
}

void PuzzlePiece::changeState(SmartPtr<PuzzlePieceState> state, bool keepPosition) {
  QTRACE();
  // Actions and the handler may drop the last outside reference to the piece; this one keeps it
  // alive until the change is complete.
  SmartPtr<PuzzlePiece> self(this);
  if (!m_pState) QTHROW(Qel::AssertFailException, "Assertion failed : notNULL(m_pState)");
  // The running transition ends before the old state is read, because its end actions still belong
  // to that state and may change it themselves.
  if (m_pTransition) m_pTransition->finish();
  QASSERT(m_pState != state);
  SmartPtr<PuzzlePieceState> old = m_pState;
  m_pState = state;
  old->exit(state);
  state->enter(old);
  m_pTransition = getTransition(old->getId().getChars(), state->getId().getChars());
  // A stored transition is reused, so the flags left from its last run must be cleared or finish()
  // would return at once.
  m_pTransition->reset();
  m_pTransition->apply();
  if (keepPosition) state->getSprites()->setPosition(old->getSprites()->getPosition());
  if (m_pHandler) m_pHandler->changedPieceState(this, old);
}

// Only detaches the sprite containers from their parents; the states stay in the hash and can
// still be looked up.
void PuzzlePiece::unregisterAllStates() {
  List<SmartPtr<PuzzlePieceState>> states = m_hStates.getValues();
  for (int i = 0; i < states.size(); ++i) {
    SmartPtr<ISpriteContainer> c = states[i]->getSprites();
    if (c && c->getParent()) c->getParent()->removeElement(c);
  }
}

// ---- PPTransition

PPTransition::PPTransition(PuzzlePiece* piece, const char* from, const char* to)
    : m_pPiece(piece), m_sFrom(from ? from : ""), m_sTo(to ? to : "") {}

PPTransition::~PPTransition() = default;

void PPTransition::finish() {
  QTRACE();
  if (m_bFinished) return;
  // When an end action has already run, only the finished flag is set. Otherwise the flag goes up
  // before finishTransition, so a nested finish() does not drive the controllers a second time.
  if (!m_bSideEffectDone) {
    m_bSideEffectDone = true;
    finishTransition();
  }
  m_bFinished = true;
}

void PPTransition::sideEffect(const char* name, const char* qualifier) {
  QTRACE();
  SmartPtr<PPTransition> self(this);
  List<String> names;
  // With name "onAnimEnd" and qualifier "spin" the names tried are "onAnimEnd!spin" and then
  // "onAnimEnd"; an empty qualifier leaves only the plain one.
  if (qualifier && *qualifier) names.add(String::format("%s!%s", name, qualifier));
  names.add(name);
  for (int i = 0; i < names.size(); ++i) {
    // Read anew for each name, since the first action may have changed the state.
    SmartPtr<PuzzlePieceState> state = m_pPiece->getCurrentState();
    if (!state || !state->hasAction(names[i].getChars())) continue;
    // Set before the action runs, so a changeState from inside it does not make finish() push the
    // controllers to their end again.
    m_bSideEffectDone = true;
    state->getAction(names[i].getChars())->apply();
  }
}

namespace {

// A state the piece lacks gives an empty list instead of the hash's key error.
List<SmartPtr<Sprite>> stateSprites(PuzzlePiece* piece, const String& id) {
  if (!piece->hasState(id.getChars())) return List<SmartPtr<Sprite>>();
  return piece->getState(id.getChars())->getSprites()->getSprites();
}

// Calls the transition back with id 0, keeping it alive until then: a
// default transition is no longer held once the next change replaces it.
class SCTransitionCallback : public SpriteController {
 public:
  SCTransitionCallback(PPTransition* t, intptr_t value) : m_pTransition(t), m_iValue(value) {}
  bool apply(const SmartPtr<Sprite>&) override {
    SmartPtr<PPTransition> t = m_pTransition;
    // Cleared before the call, so the callback happens once and the controller no longer holds the
    // transition.
    m_pTransition = SmartPtr<PPTransition>();
    if (t) t->onCallback(0, m_iValue);
    return true;
  }

 private:
  SmartPtr<PPTransition> m_pTransition;
  intptr_t m_iValue;
};

}  // namespace

// ---- PPTrnDefault

void PPTrnDefault::apply() {
  QTRACE();
  IPuzzlePieceHandler* h = m_pPiece->getPieceHandler();
  if (h) {
    h->removePieceFromMode(m_pPiece, m_sFrom.getChars());
    h->addPieceToMode(m_pPiece, m_sTo.getChars());
  }
  List<SmartPtr<Sprite>> sprites = stateSprites(m_pPiece, m_sTo);
  for (int i = 0; i < sprites.size(); ++i) {
    AnimSprite* a = dynamic_cast<AnimSprite*>(sprites[i].get());
    // Still sprites get no queue, so a state without animated sprites never reports "onAnimEnd";
    // one with two reports it once for each.
    if (!a) continue;
    SCQueue* q = new SCQueue();
    q->add(new SCPlayAnimation(false, true));
    q->add(new SCTransitionCallback(this, reinterpret_cast<intptr_t>(a)));
    a->addController(q);
  }
}

void PPTrnDefault::finishTransition() {
  QTRACE();
  List<SmartPtr<Sprite>> sprites = stateSprites(m_pPiece, m_sTo);
  for (int i = 0; i < sprites.size(); ++i) sprites[i]->finishControllers();
}

void PPTrnDefault::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id != 0 || !value) return;
  AnimSprite* a = reinterpret_cast<AnimSprite*>(value);
  SmartPtr<Animation> anim = a->getAnimation();
  // Without an animation the name is empty and sideEffect tries only the plain "onAnimEnd".
  String name = anim ? anim->getName() : String();
  sideEffect("onAnimEnd", name.getChars());
}

// ---- PPCountedEvent

namespace {

class SCCountDown : public SpriteController {
 public:
  explicit SCCountDown(PPCountedEvent* event) : m_pEvent(event) {}
  bool apply(const SmartPtr<Sprite>&) override {
    if (m_pEvent) {
      SmartPtr<PPCountedEvent> e = m_pEvent;
      m_pEvent = SmartPtr<PPCountedEvent>();
      e->countDown();
    }
    return true;
  }

 private:
  SmartPtr<PPCountedEvent> m_pEvent;
};

}  // namespace

// The count rises when a controller is made, not when it runs: after three calls the third
// countDown fires the target, and one that never runs holds the event back.
SpriteController* PPCountedEvent::createController() {
  ++m_iCount;
  return new SCCountDown(this);
}

void PPCountedEvent::countDown() {
  if (m_iCount <= 0) return;
  if (--m_iCount != 0) return;
  // Moved to a local, so the target survives its own callback and the event stops holding it
  // afterwards.
  SmartPtr<Qel::RefCountedObject> keep = m_pKeepAlive;
  m_pKeepAlive = SmartPtr<Qel::RefCountedObject>();
  if (m_pTarget) m_pTarget->onCallback(m_iId, m_iValue);
}

// ---- PPTrnFade

namespace {

// The fade's last step on an old sprite: takes it out of the mode, unless a
// later change has made its state current again (a change back during the
// fade's end actions), which shows it.
class SCFadeRemove : public SpriteController {
 public:
  explicit SCFadeRemove(PPTransition* t) : m_pTransition(t) {}
  bool apply(const SmartPtr<Sprite>& sprite) override {
    SmartPtr<PuzzlePieceState> now = m_pTransition->getPiece()->getCurrentState();
    if (!now || now->getId() != m_pTransition->getFromState()) removeFromOwnerMode(sprite);
    return true;
  }

 private:
  SmartPtr<PPTransition> m_pTransition;
};

}  // namespace

void PPTrnFade::apply() {
  QTRACE();
  IPuzzlePieceHandler* h = m_pPiece->getPieceHandler();
  if (h) h->addPieceToMode(m_pPiece, m_sTo.getChars());
  SmartPtr<PPCountedEvent> event(new PPCountedEvent(this, 0, 0, this));
  List<SmartPtr<Sprite>> from = stateSprites(m_pPiece, m_sFrom);
  List<SmartPtr<Sprite>> to = stateSprites(m_pPiece, m_sTo);
  // The old sprites stay in the mode during the fade, either waiting out its time or fading from 1
  // to 0. The count-down stands before the removal, so the end actions have run before the last
  // sprite decides whether to go.
  for (int i = 0; i < from.size(); ++i) {
    SCQueue* q = new SCQueue();
    if (m_bFadeIn)
      q->add(new SCDelay(m_fTime));
    else
      q->add(new SCLinearFade(1.0f, 0.0f, m_fTime, true));
    q->add(event->createController());
    q->add(new SCFadeRemove(this));
    from[i]->addController(q);
  }
  if (m_bFadeIn) {
    for (int i = 0; i < to.size(); ++i) {
      // Leftover controllers go first, so that none competes with the new fade for the sprite.
      to[i]->clearControllers();
      to[i]->addController(new SCLinearFade(0.0f, 1.0f, m_fTime, true));
    }
  }
}

void PPTrnFade::finishTransition() {
  QTRACE();
  List<SmartPtr<Sprite>> from = stateSprites(m_pPiece, m_sFrom);
  List<SmartPtr<Sprite>> to = stateSprites(m_pPiece, m_sTo);
  for (int i = 0; i < from.size(); ++i) from[i]->finishControllers();
  for (int i = 0; i < to.size(); ++i) to[i]->finishControllers();
}

void PPTrnFade::onCallback(int id, intptr_t) {
  QTRACE();
  if (id != 0) return;
  // The qualifier is the state being left, but the action is sought in the current one: state "b"
  // can carry "onFadeEnd!a" to react only when it was entered from "a".
  sideEffect("onFadeEnd", m_sFrom.getChars());
}
