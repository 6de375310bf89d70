// The per-frame update of the controllers that animate many sprites at once
// (a set, a linear path, a linear fade), inline for the sprite's walk.
#pragma once

#include "anim/appearancecontrollers.h"
#include "anim/motioncontrollers.h"
#include "anim/spritecontroller.h"

[[gnu::always_inline]] inline SpriteController::Kind SpriteController::kindFor(SpriteController* c) {
  Kind kind = c->m_eKind;
  if (kind == KIND_UNKNOWN) [[unlikely]]
    kind = c->m_eKind = kindOf(c);
  return kind;
}

template <bool kBase>
[[gnu::always_inline]] inline bool SpriteController::stepLeaf(SpriteController* c, Kind kind, float dt, Sprite* sprite) {
  bool done;
  if (kind == KIND_PATH) {
    SCLinearPath* path = static_cast<SCLinearPath*>(c);
    const float p = path->advanceClampedClock(dt, done);
    return path->step<kBase>(sprite, p, done);
  }
  SCLinearFade* fade = static_cast<SCLinearFade*>(c);
  const float p = fade->advanceClampedClock(dt, done);
  return fade->step<kBase>(sprite, p, done);
}

[[gnu::always_inline]] inline bool SpriteController::updateChild(SpriteController* c, float dt,
                                                                 const Qel::SmartPtr<Sprite>& sprite) {
  const Kind kind = kindFor(c);
  if (kind == KIND_PATH || kind == KIND_FADE) return stepLeaf<false>(c, kind, dt, sprite.get());
  return c->update(dt, sprite);
}

// Runs for every animated sprite in every frame: no trace frame.
[[gnu::always_inline]] inline bool SCSet::step(float dt, const Qel::SmartPtr<Sprite>& sprite, int from) {
  for (int i = from; i < m_children.size();) {
    SpriteController* c = m_children.item(i);
    if (SpriteController::updateChild(c, dt, sprite)) {
      m_children.removeAt(i);
      delete c;
    } else {
      ++i;
    }
  }
  return m_children.isEmpty();
}

[[gnu::always_inline]] inline bool SpriteController::updateOf(SpriteController* c, float dt,
                                                              const Qel::SmartPtr<Sprite>& sprite, int fromChild) {
  if (c->m_eKind == KIND_SET) return static_cast<SCSet*>(c)->step(dt, sprite, fromChild);
  return updateChild(c, dt, sprite);
}

// The leaves' steps change only the sprite's position and opacity, through
// the base class's own operations: nothing else runs, so the children and
// their count stay as they are but for the removals made here.
[[gnu::always_inline]] inline int SpriteController::updateOnBaseSprite(SpriteController* c, float dt, Sprite* sprite,
                                                                       int& resume) {
  const Kind kind = kindFor(c);
  if (kind == KIND_PATH || kind == KIND_FADE) return stepLeaf<true>(c, kind, dt, sprite);
  resume = 0;
  if (kind != KIND_SET) return -1;
  ControllerArray& children = static_cast<SCSet*>(c)->m_children;
  int n = children.size();
  for (int i = 0; i < n;) {
    SpriteController* child = children.item(i);
    const Kind k = kindFor(child);
    if (k != KIND_PATH && k != KIND_FADE) [[unlikely]] {
      resume = i;
      return -1;
    }
    if (stepLeaf<true>(child, k, dt, sprite)) {
      children.removeAt(i);
      --n;
      delete child;
    } else {
      ++i;
    }
  }
  return n == 0;
}
