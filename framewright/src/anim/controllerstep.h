// The per-frame update of the controllers that animate many sprites at once
// (a set, a linear path, a linear fade), inline for the sprite's walk.
#pragma once

#include "anim/appearancecontrollers.h"
#include "anim/motioncontrollers.h"
#include "anim/spritecontroller.h"

[[gnu::always_inline]] inline bool SpriteController::updateChild(SpriteController* c, float dt,
                                                                 const Qel::SmartPtr<Sprite>& sprite) {
  Kind kind = c->m_eKind;
  if (kind == KIND_UNKNOWN) [[unlikely]]
    kind = c->m_eKind = kindOf(c);
  bool done;
  if (kind == KIND_PATH) {
    SCLinearPath* path = static_cast<SCLinearPath*>(c);
    const float p = path->advanceClampedClock(dt, done);
    return path->step(sprite, p, done);
  }
  if (kind == KIND_FADE) {
    SCLinearFade* fade = static_cast<SCLinearFade*>(c);
    const float p = fade->advanceClampedClock(dt, done);
    return fade->step(sprite, p, done);
  }
  return c->update(dt, sprite);
}

// Runs for every animated sprite in every frame: no trace frame.
[[gnu::always_inline]] inline bool SCSet::step(float dt, const Qel::SmartPtr<Sprite>& sprite) {
  for (int i = 0; i < m_children.size();) {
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
                                                              const Qel::SmartPtr<Sprite>& sprite) {
  if (c->m_eKind == KIND_SET) return static_cast<SCSet*>(c)->step(dt, sprite);
  return updateChild(c, dt, sprite);
}
