/*
 * Changes sprites over time through controllers, each of which takes a time step and answers true
 * once it is done. A plain controller advances its timer and then applies itself, while queues,
 * sets, loops and delays pass the step to children they own. onStart prepares a controller for its
 * run, and finish carries it to its end at once. Controllers that wait for the others to be done
 * look at how many the sprite still has.
 */
#include "anim/spritecontroller.h"

#include <cstring>

#include <typeinfo>

#include "anim/appearancecontrollers.h"
#include "anim/controllerstep.h"
#include "anim/motioncontrollers.h"
#include "core/gamemode.h"
#include "qel2/error.h"
#include "qel2/trace.h"

using Qel::SmartPtr;

void removeFromOwnerMode(const SmartPtr<Sprite>& sprite) {
  // A sprite that belongs to no mode is left as it is.
  GameMode* owner = sprite->getOwnerMode();
  if (owner) owner->removeSprite(sprite);
}

SpriteController::SpriteController() {}

SmartPtr<Timer> SpriteController::getTimer() const {
  // The Timer object is made only when somebody asks for it, and takes over the state of the
  // built-in clock, so time already run is kept. The stored kind is reset because kindOf judges a
  // controller with a Timer differently.
  if (!m_pTimer) {
    m_pTimer = new Timer(0.0f, 0);
    m_pTimer->clock() = m_clock;
    m_eKind = KIND_UNKNOWN;
  }
  return m_pTimer;
}

SpriteController::~SpriteController() {}

void SpriteController::onStart(const SmartPtr<Sprite>&) {}

bool SpriteController::apply(const SmartPtr<Sprite>&) { return false; }

// Runs for every animated sprite in every frame: no trace frame.
bool SpriteController::update(float dt, const SmartPtr<Sprite>& sprite) {
  // The time moves first, so apply sees the state at the end of this step, including the moment of
  // expiry.
  advanceTimer(dt);
  return apply(sprite);
}

SpriteController::Kind SpriteController::kindOf(const SpriteController* c) {
  // Compares the exact type, so a class derived from one of these counts as KIND_OTHER and keeps
  // its own behaviour. The pointer must not be null: typeid would throw.
  const std::type_info& type = typeid(*c);
  if (type == typeid(SCSet)) return KIND_SET;
  // A shared timer calls back, and other flags count otherwise.
  if (c->m_pTimer || c->m_clock.getFlags() != TimerClock::CLAMP) return KIND_OTHER;
  if (type == typeid(SCLinearPath)) return KIND_PATH;
  if (type == typeid(SCLinearFade)) return KIND_FADE;
  return KIND_OTHER;
}

bool SpriteController::finish(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  // One step over all the time that is left: with a duration of 2 and 1.5 elapsed, it is a step of
  // 0.5.
  return update(timer().getRemaining(), sprite);
}

void SpriteController::setClampedDuration(float duration) {
  timer().setDuration(duration, true);
  setTimerFlags(Timer::CLAMP);
}

// Children.

ControllerArray::ControllerArray(const Qel::List<SpriteController*>& children) {
  QTRACE();
  for (int i = 0; i < children.size(); ++i) add(children.get(i));
}

ControllerArray::~ControllerArray() {
  deleteAll();
  // A grown array emptied by removals.
  if (m_pItems != m_aInline) delete[] m_pItems;
}

void ControllerArray::add(SpriteController* child) {
  QTRACE();
  // The first two children fit in the object itself; after that the room doubles to 4, 8 and so
  // on. The inline array is part of the object, so only a heap array may be deleted.
  if (m_iCount == m_iCapacity) {
    int capacity = m_iCapacity * 2;
    SpriteController** items = new SpriteController*[capacity];
    std::memcpy(items, m_pItems, sizeof(SpriteController*) * m_iCount);
    if (m_pItems != m_aInline) delete[] m_pItems;
    m_pItems = items;
    m_iCapacity = capacity;
  }
  m_pItems[m_iCount++] = child;
}

void ControllerArray::removeAt(int index) {
  QTRACE();
  // As unsigned, a negative index becomes a huge number, so one comparison catches both ends. The
  // child is taken out but not deleted; that is left to the caller.
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_iCount)) rangeError(index);
  --m_iCount;
  std::memmove(m_pItems + index, m_pItems + index + 1, sizeof(SpriteController*) * (m_iCount - index));
}

void ControllerArray::remove(SpriteController* child) {
  QTRACE();
  for (int i = 0; i < m_iCount; ++i) {
    if (m_pItems[i] == child) {
      removeAt(i);
      return;
    }
  }
}

void ControllerArray::deleteAll() {
  QTRACE();
  // Taken out first, so that a child's destructor sees an empty composite.
  while (m_iCount > 0) {
    // The inline slots are copied away because a child's destructor could add new children and
    // reuse them. The outer loop then runs again for such latecomers.
    SpriteController* inlineItems[2];
    SpriteController** items = m_pItems;
    int count = m_iCount;
    if (items == m_aInline) {
      std::memcpy(inlineItems, m_aInline, sizeof(inlineItems));
      items = inlineItems;
    }
    m_pItems = m_aInline;
    m_iCount = 0;
    m_iCapacity = 2;
    for (int i = 0; i < count; ++i) delete items[i];
    if (items != inlineItems) delete[] items;
  }
}

void ControllerArray::rangeError(int index) const {
  QTHROWF(Qel::FatalErrorException, "List index out of range : %d (have %d)", index, m_iCount);
}

// Queue.

SCQueue::SCQueue() {}

SCQueue::SCQueue(const Qel::List<SpriteController*>& children) : m_children(children) {}

SCQueue::~SCQueue() {}

void SCQueue::add(SpriteController* child) { m_children.add(child); }

void SCQueue::onStart(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  if (!m_children.isEmpty()) m_children[0]->onStart(sprite);
}

bool SCQueue::update(float dt, const SmartPtr<Sprite>& sprite) {
  QTRACE();
  // An empty queue is done. The step that removes the last child still returns false, so the queue
  // reports its end one update later.
  if (m_children.isEmpty()) return true;
  SpriteController* first = m_children[0];
  // Taken out by pointer and not by position, which finds the right child even if its step changed
  // the queue. It is deleted only after it has left the list.
  if (updateChild(first, dt, sprite)) {
    m_children.remove(first);
    delete first;
  }
  return false;
}

bool SCQueue::finish(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  for (int i = 0; i < m_children.size(); ++i) m_children[i]->finish(sprite);
  return true;
}

int SCQueue::getControllerCount() { return m_children.size(); }

SpriteController* SCQueue::getController(int index) {
  QTRACE();
  return m_children[index];
}

// Set.

SCSet::SCSet() {}

SCSet::SCSet(const Qel::List<SpriteController*>& children) : m_children(children) {}

SCSet::~SCSet() {}

void SCSet::add(SpriteController* child) { m_children.add(child); }

void SCSet::onStart(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  for (int i = 0; i < m_children.size(); ++i) m_children[i]->onStart(sprite);
}

bool SCSet::update(float dt, const SmartPtr<Sprite>& sprite) { return step(dt, sprite); }

bool SCSet::finish(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  for (int i = 0; i < m_children.size(); ++i) m_children[i]->finish(sprite);
  return true;
}

int SCSet::getControllerCount() { return m_children.size(); }

SpriteController* SCSet::getController(int index) {
  QTRACE();
  return m_children[index];
}

// Loop.

SCLoop::SCLoop() {}

SCLoop::SCLoop(const Qel::List<SpriteController*>& children) : m_children(children) {}

SCLoop::~SCLoop() {}

void SCLoop::add(SpriteController* child) { m_children.add(child); }

void SCLoop::onStart(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  if (!m_children.isEmpty()) m_children[0]->onStart(sprite);
}

bool SCLoop::update(float dt, const SmartPtr<Sprite>& sprite) {
  QTRACE();
  if (updateChild(m_children[m_iCurrent], dt, sprite)) {
    // Goes back to the first child after the last: three children run 0, 1, 2, 0.
    m_iCurrent = m_iCurrent + 1 < m_children.size() ? m_iCurrent + 1 : 0;
    SpriteController* next = m_children[m_iCurrent];
    // Children are used again each round, so the old elapsed time has to go before onStart;
    // otherwise a timed child would still be expired.
    next->timer().setElapsed(0.0f);
    next->onStart(sprite);
  }
  return false;
}

bool SCLoop::finish(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  for (int i = 0; i < m_children.size(); ++i) m_children[i]->finish(sprite);
  return true;
}

// Delays.

SCDelay::SCDelay(float duration) { timer().setDuration(duration, true); }

bool SCDelay::apply(const SmartPtr<Sprite>&) { return timer().isExpired(); }

SCRandomDelay::SCRandomDelay(float minDuration, float maxDuration, int seed)
    : m_fMin(minDuration), m_fMax(maxDuration) {
  // Seed 0 leaves the generator in its initial state; another seed gives a repeatable series of
  // delays.
  if (seed != 0) m_random.seed(static_cast<uint32_t>(seed));
}

void SCRandomDelay::onStart(const SmartPtr<Sprite>&) {
  QTRACE();
  // Drawn at each start, so inside a loop every round can wait for a different time.
  timer().setDuration(static_cast<float>(m_random.getDouble(m_fMin, m_fMax)), true);
}

bool SCRandomDelay::apply(const SmartPtr<Sprite>&) { return timer().isExpired(); }

SCDelayController::SCDelayController(float delay, SpriteController* child) : m_fDelay(delay), m_pChild(child) {}

SCDelayController::~SCDelayController() { delete m_pChild; }

bool SCDelayController::update(float dt, const SmartPtr<Sprite>& sprite) {
  QTRACE();
  if (!m_pChild) return true;
  if (m_fDelay > 0.0f) {
    m_fDelay -= dt;
    if (m_fDelay <= 0.0f) {
      m_pChild->onStart(sprite);
      // The time beyond the delay goes to the child: 0.1 left and a dt of 0.25 give it a first
      // step of 0.15.
      m_pChild->update(-m_fDelay, sprite);
    }
    return false;
  }
  if (m_pChild->update(dt, sprite)) {
    delete m_pChild;
    // Cleared so that the destructor does not delete the child again and later calls report done.
    m_pChild = nullptr;
    return true;
  }
  return false;
}

bool SCDelayController::finish(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  if (!m_pChild) return true;
  // While the delay is still running the child has not been started, so that is made up for first.
  if (m_fDelay > 0.0f) m_pChild->onStart(sprite);
  return m_pChild->finish(sprite);
}

// Callbacks.

SCCallback::SCCallback(ICallbackTarget* target, int id, intptr_t value)
    : m_pTarget(target), m_life(target ? target->lifeToken() : std::weak_ptr<void>()), m_iId(id), m_iValue(value) {}

bool SCCallback::apply(const SmartPtr<Sprite>&) {
  QTRACE();
  // The target is not owned and may be gone by now; the token shows whether it still exists.
  // Without a live target the controller simply ends.
  if (m_pTarget && !m_life.expired()) m_pTarget->onCallback(m_iId, m_iValue);
  return true;
}

SCCallbackWhenDone::SCCallbackWhenDone(ICallbackTarget* target, int id, intptr_t value)
    : m_pTarget(target), m_life(target ? target->lifeToken() : std::weak_ptr<void>()), m_iId(id), m_iValue(value) {}

bool SCCallbackWhenDone::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  // A count of 1 means this controller is the last one on the sprite. Two that wait this way on
  // the same sprite hold each other up.
  if (sprite->getControllerCount() != 1) return false;
  if (m_pTarget && !m_life.expired()) m_pTarget->onCallback(m_iId, m_iValue);
  return true;
}

// When done.

SCWhenDone::SCWhenDone(SpriteController* next) : m_pNext(next) {}

SCWhenDone::~SCWhenDone() { delete m_pNext; }

bool SCWhenDone::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  // It must also be the sprite's own controller, so one nested in a composite does not fire here.
  if (sprite->getControllerCount() != 1 || sprite->getController(0) != this) return false;
  SpriteController* next = m_pNext;
  // Cleared before the handover, since the sprite takes the controller on and the destructor must
  // not delete it.
  m_pNext = nullptr;
  if (next) sprite->addController(next);
  return true;
}

bool SCWhenDone::finish(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  // Hands over the next controller without waiting for the others to end.
  SpriteController* next = m_pNext;
  m_pNext = nullptr;
  if (next) sprite->addController(next);
  return true;
}

// Removal.

bool SCRemove::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  removeFromOwnerMode(sprite);
  return true;
}

bool SCRemoveWhenDone::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  if (sprite->getControllerCount() != 1) return false;
  removeFromOwnerMode(sprite);
  return true;
}

SCBlendingMode::SCBlendingMode(int mode) : m_iMode(mode) {}

bool SCBlendingMode::apply(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  sprite->setBlendingMode(m_iMode);
  return true;
}
