// SceneMode: the wind's gust cycle, single gusts, the chaos storm with its
// looping sound, single bursts, and their ends.
#include "platform/soundsample.h"
#include "qel2/error.h"
#include "qel2/random.h"
#include "scene/scenemode.h"

using Qel::SmartPtr;
using Qel::String;

namespace {

// Runs the wind and chaos effects as chains of callbacks. finishEffectVerb sets a flag and starts
// a chain, and onEffectCallback changes the emission rates and, where a next step follows, arms a
// timer with that step's id. The flags m_bWind and m_bChaos, not the timers, tell resumeEffects
// what to start again.
constexpr float kRate = 20.0f;

// A fresh generator for every duration.
float randomSeconds(double min, double max) {
  Qel::Random random;
  return static_cast<float>(random.getDouble(min, max));
}

}  // namespace

// Hands the emitter's particles to the scene, so that the caller can drop the emitter without
// taking them along. A null emitter is ignored.
void SceneMode::releaseParticles(ParticleEmitter* emitter) {
  if (!emitter) return;
  addParticles(emitter->detachParticles());
}

// False means the id is not an effect's, and onCallback goes on with its other default handling.
bool SceneMode::onEffectCallback(int id) {
  switch (id) {
    case CB_WIND_GUST_ON:
      if (m_pWindEmitter) m_pWindEmitter->setEmissionRate(kRate);
      // Gust and lull arm each other: 5 to 10 seconds of wind, then 3 to 10 without, until the
      // timer is replaced or dropped.
      m_pWindTimer = makeTimer(randomSeconds(5.0, 10.0), CB_WIND_GUST_OFF);
      return true;
    case CB_WIND_GUST_OFF:
      if (m_pWindEmitter) m_pWindEmitter->setEmissionRate(0.0f);
      m_pWindTimer = makeTimer(randomSeconds(3.0, 10.0), CB_WIND_GUST_ON);
      return true;
    case CB_WIND_ONCE_ON:
      if (m_pWindEmitter) m_pWindEmitter->setEmissionRate(kRate);
      m_pWindTimer = makeTimer(1.0f, CB_WIND_ONCE_OFF);
      return true;
    case CB_WIND_ONCE_OFF:
      if (m_pWindEmitter) m_pWindEmitter->setEmissionRate(0.0f);
      // With the flag down resumeEffects starts no gust cycle. The emitter itself is kept, so a
      // later wind verb still works.
      m_bWind = false;
      releaseParticles(m_pWindEmitter.get());
      m_pWindTimer = SmartPtr<Timer>();
      return true;
    case CB_CHAOS_ON:
      // No timer is armed here: the storm lasts until another verb or callback ends it.
      for (int i = 0; i < m_lChaosEmitters.size(); ++i) m_lChaosEmitters[i]->setEmissionRate(kRate);
      // A loop already playing stops before it is replaced.
      if (m_pChaosSound) m_pChaosSound->stop();
      m_pChaosSound = new SoundSample("chaos_loop");
      m_pChaosSound->playLooped();
      return true;
    case CB_CHAOS_ONCE_ON:
      for (int i = 0; i < m_lChaosEmitters.size(); ++i) m_lChaosEmitters[i]->setEmissionRate(kRate);
      m_pChaosTimer = makeTimer(2.0f, CB_CHAOS_ONCE_OFF);
      playSampleByName("chaos_loop", false, -1);
      return true;
    case CB_CHAOS_ONCE_OFF:
      for (int i = 0; i < m_lChaosEmitters.size(); ++i) {
        m_lChaosEmitters[i]->setEmissionRate(0.0f);
        releaseParticles(m_lChaosEmitters[i].get());
      }
      m_bChaos = false;
      m_pChaosTimer = SmartPtr<Timer>();
      return true;
    default:
      return false;
  }
}

void SceneMode::finishEffectVerb(const String& verb, const String& written) {
  QTRACE();
  const bool wind = verb == "startwind" || verb == "triggerwindonce" || verb == "endwind";
  // The wind ended by "EndWind" does not come back in this scene.
  if (wind && !m_pWindEmitter)
    QTHROWF(Qel::FatalErrorException, "%s: the wind of scene %s has ended (EndWind)", written.getChars(),
            m_sSceneName.getChars());
  if (verb == "startwind") {
    m_bWind = true;
    // The cycle opens with a lull, so the first gust comes after 3 to 10 seconds.
    m_pWindTimer = makeTimer(randomSeconds(3.0, 10.0), CB_WIND_GUST_ON);
  } else if (verb == "triggerwindonce") {
    m_bWind = true;
    onCallback(CB_WIND_ONCE_ON, 0);
  } else if (verb == "endwind") {
    m_bWind = false;
    // The particles must be released before the pointer is cleared; the null emitter then makes
    // later wind verbs throw.
    releaseParticles(m_pWindEmitter.get());
    m_pWindEmitter = SmartPtr<ParticleEmitter>();
    m_pWindTimer = SmartPtr<Timer>();
  } else if (verb == "startchaos") {
    m_bChaos = true;
    onCallback(CB_CHAOS_ON, 0);
  } else if (verb == "triggerchaosonce") {
    m_bChaos = true;
    onCallback(CB_CHAOS_ONCE_ON, 0);
  } else if (verb == "endchaos") {
    m_bChaos = false;
    for (int i = 0; i < m_lChaosEmitters.size(); ++i) releaseParticles(m_lChaosEmitters[i].get());
    m_lChaosEmitters.clear();
    m_pChaosTimer = SmartPtr<Timer>();
    if (m_pChaosSound) {
      m_pChaosSound->stop();
      m_pChaosSound = SmartPtr<SoundSample>();
    }
  }
}

void SceneMode::resumeEffects() {
  // The time left before the pause is not kept: a new lull is drawn.
  if (m_bWind && m_pWindEmitter) m_pWindTimer = makeTimer(randomSeconds(3.0, 10.0), CB_WIND_GUST_ON);
  if (m_bChaos) onCallback(CB_CHAOS_ON, 0);
}
