// Named scene emitters, one-shot emitters and the frame update that ends
// waiting commands and forgets finished sounds.
#include <memory>

#include "core/gameapp.h"
#include "hocore/hiddenobjectcore.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

constexpr int kEmitterLayerBase = 11022;

template <class T>
void dropStopped(List<SmartPtr<T>>& samples) {
  for (int i = samples.size() - 1; i >= 0; --i)
    if (!samples[i]->isPlaying()) samples.removeAt(i);
}

}  // namespace

void HiddenObjectCore::cmdAddParticleEmitter(const char* file, int x, int y, int layer, const char* name, int delay) {
  QTRACE();
  String key(name);
  if (m_hEmitters.hasKey(key)) cmdRemoveParticleEmitter(name, true);
  std::unique_ptr<HOParticleEmitter> emitter(new HOParticleEmitter());
  emitter->sFile = file;
  emitter->nX = x;
  emitter->nY = y;
  emitter->nLayer = layer;
  emitter->nDelay = delay;
  emitter->start(this);
  m_hEmitters.set(key, emitter.release());
}

void HiddenObjectCore::cmdRemoveParticleEmitter(const char* name, bool keepParticles) {
  QTRACE();
  String key(name);
  if (!m_hEmitters.hasKey(key)) {
    GameMode::getApp()->runtimeWarning(0, "cmdRemoveParticleEmitter() : emitter %s not found\n", name);
    return;
  }
  HOParticleEmitter* emitter = m_hEmitters.remove(key);
  if (keepParticles && emitter->pEmitter) addParticles(emitter->pEmitter->detachParticles());
  delete emitter;
}

void HiddenObjectCore::cmdEmitterOnce(const char* file, int x, int y, int layer, int count) {
  QTRACE();
  ParticleEmitter emitter(this);
  emitter.loadEmitter(file);
  emitter.setPositionXY(x, y);
  emitter.setLayer(layer + kEmitterLayerBase);
  emitter.emit(count);
  addParticles(emitter.detachParticles());
}

void HiddenObjectCore::onUpdate(float dt) {
  QTRACE();
  // 1. Named emitters, each after its delay.
  List<String> names = m_hEmitters.getKeys();
  for (int i = 0; i < names.size(); ++i) {
    if (!m_hEmitters.hasKey(names[i])) continue;
    HOParticleEmitter* emitter = m_hEmitters.get(names[i]);
    if (emitter->pTimer && emitter->pTimer->advance(dt) && emitter->pEmitter) emitter->pEmitter->onUpdate(dt);
  }
  // 2-5. Sounds.
  dropStopped(m_lRandomGroups);
  dropStopped(m_lSamples);
  dropStopped(m_lLoopingSamples);
  for (int i = 0; i < m_lRandomGroups.size(); ++i) m_lRandomGroups[i]->update(dt);
  // 6. A waited sample that stopped ends its command.
  if (m_pWaitSample && !m_pWaitSample->isPlaying()) {
    m_pWaitSample = SmartPtr<SoundSample>();
    commandDone();
  }
  // 7. A wait that ran out ends its command.
  if (m_pWaitTimer && m_pWaitTimer->advance(dt)) {
    m_pWaitTimer = SmartPtr<Timer>();
    commandDone();
  }
  // 8. The scope follows the found animation while the scope timer runs.
  if (!m_pScopeTimer->advance(dt)) updateScopeEffect();
  // 9. The held thing stays at the pointer, also where an overlay (the bar)
  // took the move.
  GameApp* app = GameMode::getApp();
  if (m_pCursorSprite && app->getTopMode() == static_cast<GameMode*>(this))
    m_pCursorSprite->setPosition(app->getMousePoint());
}
