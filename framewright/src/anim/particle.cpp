#include "anim/particle.h"

#include "qel2/trace.h"

Particle::Particle() {}

Particle::~Particle() {}

void Particle::advance(float dt) { (void)dt; }

bool Particle::isDead() { return false; }

Qel::List<Qel::SmartPtr<Particle>> Particle::takeEmitterParticles() { return Qel::List<Qel::SmartPtr<Particle>>(); }

void updateParticles(Qel::List<Qel::SmartPtr<Particle>>& particles, float dt) {
  QTRACE();
  int i = 0;
  while (i < particles.size()) {
    Qel::SmartPtr<Particle> p = particles.get(i);
    p->advance(dt);
    if (p->isDead()) {
      particles.addAll(p->takeEmitterParticles());
      particles.removeAt(i);
    } else {
      ++i;
    }
  }
}
