// Particle: one element of a particle effect, updated with its mode. The
// emitters that make particles come with the effects code.
#pragma once

#include "qel2/list.h"
#include "qel2/refcount.h"

class Particle : public Qel::RefCountedObject {
 public:
  Particle();
  ~Particle() override;
  // Advances the particle by dt seconds.
  virtual void advance(float dt);
  virtual bool isDead();
  // The particles its own emitter releases when it dies; empty without one.
  virtual Qel::List<Qel::SmartPtr<Particle>> takeEmitterParticles();
};

// Advances every particle of the list in order; a dead particle first appends
// its emitter's particles to the list, then leaves it.
void updateParticles(Qel::List<Qel::SmartPtr<Particle>>& particles, float dt);
