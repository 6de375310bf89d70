/*
 * Plays samples through the application while holding no more than a name and a channel number, so
 * a handle owns neither the sample nor the channel. Starts go through playSampleByName() to the
 * application; status, pause and resume ask the audio driver directly. A group lays a delay timer
 * over other handles: starting it merely arms the timer, and the sound begins in a later update().
 */
#include "platform/soundsample.h"

#include "core/gameapp.h"
#include "platform/iaudiodriver.h"
#include "qel2/error.h"
#include "qel2/trace.h"

// Created during static initialisation, perhaps before an application exists. The empty name makes
// isPlaying() answer false before it asks for the driver, so the destructor's stop() needs
// neither.
Qel::SmartPtr<SoundSample> emptySoundSample(new SoundSample(""));

namespace {

// The application's audio driver; null without an application.
IAudioDriver* audioDriver() {
  QTRACE();
  GameApp* pApp = GameApp::getInstance();
  return pApp ? pApp->getAudioDriver() : nullptr;
}

GameApp* application() {
  QTRACE();
  GameApp* pApp = GameApp::getInstance();
  QASSERT(pApp);
  return pApp;
}

}  // namespace

int playSampleByName(const char* name, bool loop, int channel) {
  QTRACE();
  GameApp* pApp = application();
  return pApp->playSample(pApp->getSample(name), loop, channel);
}

// ---------------------------------------------------------------------------
// SoundSample

SoundSample::SoundSample(const char* name) : m_sName(name), m_iChannel(-1) {}

// A derived part is already destroyed here, so this stops the handle's own channel and no member
// of a group.
SoundSample::~SoundSample() {
  QTRACE();
  SoundSample::stop();
}

int SoundSample::getChannel() {
  QTRACE();
  return m_iChannel;
}

Qel::String SoundSample::getName() {
  QTRACE();
  return m_sName;
}

void SoundSample::play() {
  QTRACE();
  if (m_sName.length() == 0) return;
  m_iChannel = playSampleByName(m_sName.getChars(), false, -1);
}

void SoundSample::playLooped() {
  QTRACE();
  if (m_sName.length() == 0) return;
  m_iChannel = playSampleByName(m_sName.getChars(), true, -1);
}

bool SoundSample::isPlaying() {
  QTRACE();
  if (m_sName.length() == 0 || m_iChannel == -1) return false;
  IAudioDriver* pDriver = audioDriver();
  if (!pDriver) return false;
  return pDriver->isPlaying(m_iChannel) && pDriver->getChannelSampleName(m_iChannel) == m_sName;
}

void SoundSample::stop() {
  QTRACE();
  if (!isPlaying()) return;
  // A true isPlaying() has shown that the application and its driver exist, so neither is tested
  // again.
  GameApp::getInstance()->stopSound(m_iChannel);
  m_iChannel = -1;
}

void SoundSample::pause() {
  QTRACE();
  if (isPlaying()) audioDriver()->pause(m_iChannel);
}

void SoundSample::resume() {
  QTRACE();
  // A paused channel is what is resumed, so only the sample's name counts.
  if (m_sName.length() == 0 || m_iChannel == -1) return;
  IAudioDriver* pDriver = audioDriver();
  if (pDriver && pDriver->getChannelSampleName(m_iChannel) == m_sName) pDriver->resume(m_iChannel);
}

// ---------------------------------------------------------------------------
// RandomSampleGroup

RandomSampleGroup::RandomSampleGroup(const char* name, float minDelay, float maxDelay)
    : SoundSample(name), m_fMinDelay(minDelay), m_fMaxDelay(maxDelay), m_bLooping(false) {}

RandomSampleGroup::~RandomSampleGroup() {
  QTRACE();
  RandomSampleGroup::stop();
}

int RandomSampleGroup::getChannel() {
  QTRACE();
  return notNULL(m_pCurrent) ? m_pCurrent->getChannel() : -1;
}

Qel::String RandomSampleGroup::getName() {
  QTRACE();
  return m_sName;
}

// Replaces a pending timer, so a second play() starts the wait afresh.
void RandomSampleGroup::scheduleNext() {
  QTRACE();
  float delay = static_cast<float>(m_rRandom.getDouble(m_fMinDelay, m_fMaxDelay));
  m_pDelayTimer = new Timer(delay, 0);
}

void RandomSampleGroup::play() {
  QTRACE();
  scheduleNext();
  m_bLooping = false;
}

void RandomSampleGroup::playLooped() {
  QTRACE();
  scheduleNext();
  m_bLooping = true;
}

void RandomSampleGroup::stop() {
  QTRACE();
  if (notNULL(m_pCurrent)) m_pCurrent->stop();
  m_pDelayTimer.release();
  // Nothing is scheduled any more, so a looped group no longer plays.
  m_bLooping = false;
}

bool RandomSampleGroup::isPlaying() {
  QTRACE();
  if (m_bLooping || notNULL(m_pDelayTimer)) return true;
  return notNULL(m_pCurrent) && m_pCurrent->isPlaying();
}

void RandomSampleGroup::update(float dt) {
  QTRACE();
  if (isNULL(m_pDelayTimer)) return;
  if (!m_pDelayTimer->advance(dt)) return;
  // The member is started once even in a looped group; the repetition comes from the timer alone.
  m_pCurrent = Qel::randomElement(m_lSamples);
  m_pCurrent->play();
  // The next delay gets a new timer, so time by which this step overshot the old one is not
  // carried over.
  if (m_bLooping)
    scheduleNext();
  else
    m_pDelayTimer.release();
}

void RandomSampleGroup::addSample(Qel::SmartPtr<SoundSample> sample) {
  QTRACE();
  m_lSamples.add(sample);
}
