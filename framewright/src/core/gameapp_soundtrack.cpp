// The application's side of the soundtrack manager: making, updating,
// stopping and deleting it.
#include "core/gameapp.h"
#include "qel2/trace.h"
#include "platform/soundtrackmanager.h"

// The caller owns the new manager.
SoundtrackManager* GameApp::createSoundtrackManager() {
  QTRACE();
  return new SoundtrackManager();
}

// The pointer is cleared so that updateSoundtrack and stopSoundtrack do nothing afterwards.
void GameApp::deleteSoundtrackManager() {
  QTRACE();
  delete m_pSoundtrackManager;
  m_pSoundtrackManager = nullptr;
}

void GameApp::updateSoundtrack(float dt) {
  QTRACE();
  if (m_pSoundtrackManager) m_pSoundtrackManager->update(dt);
}

void GameApp::stopSoundtrack() {
  QTRACE();
  if (m_pSoundtrackManager) m_pSoundtrackManager->stop();
}

// Needs an existing manager, as does playSoundtrack; there is no null test here.
Qel::String GameApp::getSoundtrackMusicName() {
  QTRACE();
  return m_pSoundtrackManager->getMusicName();
}

// Asking for the music that is already current changes nothing, not even its looping. Otherwise
// the old music stops and a context with this single track replaces it.
void GameApp::playSoundtrack(const char* musicName, bool loop) {
  QTRACE();
  if (m_pSoundtrackManager->getMusicName() == musicName) return;
  m_pSoundtrackManager->stop();
  m_pSoundtrackManager->defineContext("TEMP-CONTEXT");
  m_pSoundtrackManager->addMusic(musicName);
  // Without loop the track is never started again.
  const float delay = loop ? 0.0f : SoundtrackManager::NO_MORE_MUSIC;
  m_pSoundtrackManager->setMusicDelay(delay, delay);
  m_pSoundtrackManager->setContext("TEMP-CONTEXT", 0);
}
