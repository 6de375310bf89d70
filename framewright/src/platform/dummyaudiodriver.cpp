/*
 * Meets the audio driver interface with fixed answers and empty bodies. The driver's only state is
 * two volumes, which are stored and given back, and two loaders, which open creates and close
 * deletes. Callers must therefore open the driver before they ask for a loader.
 */
#include "platform/dummyaudiodriver.h"

#include "qel2/trace.h"

DummySample::DummySample() : Sample("") {}

float DummySample::getVolume() {
  QTRACE();
  return 1.0f;
}

// The value is dropped and getVolume goes on returning 1, unlike the driver's own volumes, which
// are remembered.
void DummySample::setVolume(float) { QTRACE(); }

float DummyMusic::getVolume() {
  QTRACE();
  return 1.0f;
}

void DummyMusic::setVolume(float) { QTRACE(); }

DummyAudioDriver::DummyAudioDriver()
    : m_fSoundVolume(1.0f), m_fMusicVolume(1.0f), m_pSampleLoader(nullptr), m_pMusicLoader(nullptr) {}

DummyAudioDriver::~DummyAudioDriver() {
  QTRACE();
  // Frees the loaders when the driver was never closed; after an earlier close both pointers are
  // null and the deletes do nothing.
  close();
}

bool DummyAudioDriver::open() {
  QTRACE();
  // A second open keeps the loaders: caches may hold them.
  if (!m_pSampleLoader) m_pSampleLoader = new ResourceLoaderImpl<Sample, DummySample>(nullptr);
  if (!m_pMusicLoader) m_pMusicLoader = new ResourceLoaderImpl<Music, DummyMusic>(nullptr);
  return true;
}

void DummyAudioDriver::close() {
  QTRACE();
  delete m_pSampleLoader;
  // Nulled so that a later open makes a new loader and a second close does not delete the old one
  // again.
  m_pSampleLoader = nullptr;
  delete m_pMusicLoader;
  m_pMusicLoader = nullptr;
}

void DummyAudioDriver::setMuted(bool) { QTRACE(); }

int DummyAudioDriver::playSample(Qel::SmartPtr<Sample> pSample, bool, int) {
  QTRACE();
  pSample.release();
  // No channel is taken, in keeping with isPlaying, which answers false for whatever number it
  // gets.
  return -1;
}

void DummyAudioDriver::playMusic(Qel::SmartPtr<Music> pMusic, bool) {
  QTRACE();
  pMusic.release();
}

void DummyAudioDriver::setMusicPosition(float) { QTRACE(); }

float DummyAudioDriver::getSoundVolume() {
  QTRACE();
  return m_fSoundVolume;
}

void DummyAudioDriver::setSoundVolume(float volume) {
  QTRACE();
  m_fSoundVolume = volume;
}

float DummyAudioDriver::getMusicVolume() {
  QTRACE();
  return m_fMusicVolume;
}

void DummyAudioDriver::setMusicVolume(float volume) {
  QTRACE();
  m_fMusicVolume = volume;
}

void DummyAudioDriver::setPanning(int, int, int) { QTRACE(); }

void DummyAudioDriver::setPosition(int, float, float) { QTRACE(); }

Qel::String DummyAudioDriver::getChannelSampleName(int) {
  QTRACE();
  return Qel::String("");
}

bool DummyAudioDriver::isPlaying(int) {
  QTRACE();
  return false;
}

void DummyAudioDriver::stop(int, float) { QTRACE(); }
void DummyAudioDriver::pause(int) { QTRACE(); }
void DummyAudioDriver::resume(int) { QTRACE(); }

bool DummyAudioDriver::isMusicPlaying() {
  QTRACE();
  return false;
}

void DummyAudioDriver::stopMusic(float) { QTRACE(); }
void DummyAudioDriver::pauseMusic() { QTRACE(); }
void DummyAudioDriver::resumeMusic() { QTRACE(); }
void DummyAudioDriver::setPaused(bool) { QTRACE(); }

IResourceLoader<Sample>* DummyAudioDriver::getSampleLoader() {
  QTRACE();
  // The driver keeps ownership: close deletes the loader, so callers must neither delete it nor
  // use it after that.
  return m_pSampleLoader;
}

IResourceLoader<Music>* DummyAudioDriver::getMusicLoader() {
  QTRACE();
  return m_pMusicLoader;
}
