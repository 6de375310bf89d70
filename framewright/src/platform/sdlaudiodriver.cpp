#include "platform/sdlaudiodriver.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/applog.h"
#include "platform/soundfile.h"
#include "qel2/error.h"
#include "qel2/phasetimer.h"
#include "qel2/resource.h"
#include "qel2/trace.h"

namespace {

const char* const kSampleEndings[] = {".ogg", ".wav", ".voc", nullptr};
const char* const kMusicEndings[] = {".ogg", ".wav", ".xm", nullptr};

// Float to int, truncating toward zero, held within [lo, hi].
int truncClamped(float value, int lo, int hi) {
  QTRACE();
  if (!(value >= static_cast<float>(lo))) return lo;  // also NaN
  if (value >= static_cast<float>(hi)) return hi;
  return static_cast<int>(value);
}

// The bytes of a resolved name, from the installed resource services.
Qel::SmartPtr<Qel::Resource> soundResource(const char* resolvedName) {
  QTRACE();
  return getResourceServices()->getResource(resolvedName);
}

// Opens a read-only SDL stream over a resource's bytes; null on failure.
SDL_RWops* openResourceStream(const Qel::SmartPtr<Qel::Resource>& pResource) {
  QTRACE();
  return SDL_RWFromMem(pResource->getData(), pResource->getSize());
}

// The bytes in a form SDL_mixer reads: the resource itself, or a new one
// holding the rewritten WAVE or AIFF chunks. Raises ResourceException
// "<who> : Can't load <name> [<reason>]" when the file lacks a chunk
// SDL_mixer needs.
Qel::SmartPtr<Qel::Resource> readableSound(const Qel::SmartPtr<Qel::Resource>& pResource, const char* who,
                                           const char* sName) {
  QTRACE();
  std::vector<uint8_t> rewritten;
  std::string reason;
  switch (SoundFile::prepare(pResource->getData(), static_cast<size_t>(std::max(pResource->getSize(), 0)),
                             rewritten, reason)) {
    case SoundFile::Check::Unchanged:
      return pResource;
    case SoundFile::Check::Broken:
      QTHROWF(Qel::ResourceException, "%s : Can't load %s [%s]", who, sName, reason.c_str());
    case SoundFile::Check::Rewritten:
      break;
  }
  Qel::SmartPtr<Qel::Resource> pCopy(new Qel::Resource(static_cast<int>(rewritten.size()), nullptr, true));
  std::copy(rewritten.begin(), rewritten.end(), pCopy->getData());
  return pCopy;
}

}  // namespace

// ---------------------------------------------------------------------------
// SDLSample

SDLSample::SDLSample(const char* sName) : Sample(""), m_pMixChunk(nullptr) {
  QTRACE();
  QASSERT(sName);
  if (!SDLAudioDriver::isAudioEnabled()) return;
  m_sName = sName;
  Qel::String resolved = getResourceServices()->findResourceName(sName, kSampleEndings);
  if (resolved.length() == 0)
    QTHROWF(Qel::ResourceException, "SDLSample::Sample : Resource %s not found [%s]", sName, SDL_GetError());
  Qel::SmartPtr<Qel::Resource> pResource = soundResource(resolved.getChars());
  QASSERT(pResource);
  pResource = readableSound(pResource, "SDLSample::Sample", sName);
  SDL_RWops* pStream = openResourceStream(pResource);
  if (!pStream)
    QTHROWF(Qel::ResourceException, "SDLSample::Sample : Can't create RWOps for %s, size %d [%s]", sName,
            pResource->getSize(), SDL_GetError());
  {
    Qel::PhaseTimer timer("sounds");
    m_pMixChunk = Mix_LoadWAV_RW(pStream, 0);
  }
  SDL_FreeRW(pStream);
  if (!m_pMixChunk) QTHROWF(Qel::ResourceException, "SDLSample::Sample : Can't load %s [%s]", sName, SDL_GetError());
}

SDLSample::~SDLSample() {
  QTRACE();
  if (!m_pMixChunk) return;
  if (SDLAudioDriver::isAudioEnabled()) {
    // Also halts the channels that still play it.
    Mix_FreeChunk(m_pMixChunk);
  } else {
    // The mixer's own free walks its channel table, which is gone once the
    // device is closed; nothing can play the chunk then.
    if (m_pMixChunk->allocated) SDL_free(m_pMixChunk->abuf);
    SDL_free(m_pMixChunk);
  }
  m_pMixChunk = nullptr;
}

float SDLSample::getVolume() {
  QTRACE();
  if (!m_pMixChunk) return 0.0f;
  return static_cast<float>(Mix_VolumeChunk(m_pMixChunk, -1)) / 128.0f;
}

void SDLSample::setVolume(float volume) {
  QTRACE();
  if (m_pMixChunk) Mix_VolumeChunk(m_pMixChunk, truncClamped(volume * 128.0f, 0, MIX_MAX_VOLUME));
}

// ---------------------------------------------------------------------------
// SDLMusic

SDLMusic::SDLMusic(const char* sName) : m_pMixMusic(nullptr), m_pStream(nullptr), m_fVolume(1.0f) {
  QTRACE();
  QASSERT(sName);
  if (!SDLAudioDriver::isAudioEnabled()) return;
  Qel::String resolved = getResourceServices()->findResourceName(sName, kMusicEndings);
  if (resolved.length() == 0) QTHROWF(Qel::ResourceException, "SDLMusic::Music : Resource %s not found", sName);
  Qel::SmartPtr<Qel::Resource> pResource = soundResource(resolved.getChars());
  if (pResource) pResource = readableSound(pResource, "SDLMusic::Music", sName);
  // A missing resource fails like bytes that cannot be read.
  SDL_RWops* pStream = pResource ? openResourceStream(pResource) : nullptr;
  if (!pStream)
    QTHROWF(Qel::ResourceException, "SDLMusic::Music : Can't create RWOps for %s, size %d [%s]", sName,
            pResource ? pResource->getSize() : 0, SDL_GetError());
  // The mixer decodes from the stream while the music plays but never frees
  // it: the music keeps it, with the bytes under it, until the end.
  m_pMixMusic = Mix_LoadMUS_RW(pStream);
  if (!m_pMixMusic) {
    SDL_FreeRW(pStream);
    QTHROWF(Qel::ResourceException, "SDLMusic::Music : Can't load %s [%s]", sName, SDL_GetError());
  }
  m_pStream = pStream;
  m_pResource = pResource;
}

SDLMusic::~SDLMusic() {
  QTRACE();
  // The music goes first: it reads the stream and the bytes until it is freed.
  if (m_pMixMusic) Mix_FreeMusic(m_pMixMusic);
  m_pMixMusic = nullptr;
  if (m_pStream) SDL_FreeRW(m_pStream);
  m_pStream = nullptr;
  m_pResource.release();
}

float SDLMusic::getVolume() {
  QTRACE();
  return m_fVolume;
}

void SDLMusic::setVolume(float volume) {
  QTRACE();
  m_fVolume = volume;
}

// ---------------------------------------------------------------------------
// SDLAudioDriver

SDLAudioDriver::SDLAudioDriver()
    : m_iFrequency(22050),
      m_iBufferSize(-1),
      m_fSoundVolume(1.0f),
      m_fMusicVolume(1.0f),
      m_fMusicOwnVolume(1.0f),
      m_bAllPaused(false),
      m_bMusicPaused(false),
      m_hChannelSamples(97),
      m_pSweepTimer(new Timer(SWEEP_PERIOD, 0)),
      m_bMusicLoop(false),
      m_pSampleLoader(new ResourceLoaderImpl<Sample, SDLSample>(kSampleEndings)),
      m_pMusicLoader(new ResourceLoaderImpl<Music, SDLMusic>(kMusicEndings)),
      m_bMuted(false),
      m_iMaxChannel(0) {}

SDLAudioDriver::~SDLAudioDriver() {
  QTRACE();
  delete m_pSampleLoader;
  m_pSampleLoader = nullptr;
  delete m_pMusicLoader;
  m_pMusicLoader = nullptr;
}

int SDLAudioDriver::getChunkSize() const {
  QTRACE();
  if (m_iBufferSize >= 1) return m_iBufferSize;
  return m_iFrequency == 22050 ? 2048 : 4096;
}

bool SDLAudioDriver::isAudioEnabled() {
  QTRACE();
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  return Mix_QuerySpec(&frequency, &format, &channels) != 0;
}

bool SDLAudioDriver::isValidChannel(int channel, bool allowAll) {
  QTRACE();
  if (channel == -1) return allowAll;
  return channel >= 0 && channel < Mix_AllocateChannels(-1);
}

float SDLAudioDriver::chunkSeconds(const Mix_Chunk* chunk) {
  QTRACE();
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  if (!chunk || !Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0) return 0.0f;
  const int bytes = std::max((format & 0xFF) / 8, 1);
  return static_cast<float>(static_cast<double>(chunk->alen) / (static_cast<double>(frequency) * channels * bytes));
}

int SDLAudioDriver::freeFrameChannel() const {
  QTRACE();
  const int count = std::min(Mix_AllocateChannels(-1), static_cast<int>(CHANNEL_COUNT));
  for (int ch = 0; ch < count; ++ch)
    if (!m_aFrameTimes[ch].loop && m_aFrameTimes[ch].left <= 0.0f) return ch;
  return -1;
}

void SDLAudioDriver::pauseFrameTime(int channel, bool paused) {
  QTRACE();
  for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
    if (channel == -1 || channel == ch) m_aFrameTimes[ch].paused = paused;
}

void SDLAudioDriver::forgetChannel(int channel) {
  QTRACE();
  if (m_hChannelSamples.hasKey(channel)) m_hChannelSamples.remove(channel);
}

void SDLAudioDriver::checkMusicLoop() {
  QTRACE();
  if (!isMusicPlaying() && m_bMusicLoop && notNULL(m_pCurrentMusic)) playMusic(m_pCurrentMusic, true);
}

bool SDLAudioDriver::open() {
  QTRACE();
  if (isAudioEnabled()) return true;
  if (Mix_OpenAudio(m_iFrequency, AUDIO_S16LSB, 2, getChunkSize()) < 0) {
    logPrintf("%s", "A: Audio init failed : ");
    logPrintf("%s", SDL_GetError());
    logPrintf("%s", "\n");
    return false;
  }
  Mix_AllocateChannels(CHANNEL_COUNT);
  setSoundVolume(1.0f);
  setMusicVolume(1.0f);
  m_fMusicOwnVolume = 1.0f;
  setMusicVolume(1.0f);
  return true;
}

void SDLAudioDriver::close() {
  QTRACE();
  if (isAudioEnabled()) Mix_CloseAudio();
  for (FrameTime& time : m_aFrameTimes) time = FrameTime();
}

void SDLAudioDriver::setMuted(bool muted) {
  QTRACE();
  m_bMuted = muted;
}

int SDLAudioDriver::playSample(Qel::SmartPtr<Sample> pSample, bool loop, int channel) {
  QTRACE();
  // A missing sound plays nothing, as on the silent driver.
  if (m_bMuted || !isAudioEnabled() || isNULL(pSample)) return -1;
  SDLSample* pSdlSample = dynamic_cast<SDLSample*>(pSample.get());
  if (!pSdlSample || !pSdlSample->getChunk() || !isValidChannel(channel, true)) return -1;
  int ch = channel;
  // The frame clock picks the channel, from the sounds ended by the frames.
  if (m_bClockByFrames && ch == -1 && (ch = freeFrameChannel()) < 0) return -1;
  ch = Mix_PlayChannelTimed(ch, pSdlSample->getChunk(), loop ? -1 : 0, -1);
  if (ch < 0) return -1;
  if (m_bClockByFrames && ch < CHANNEL_COUNT) {
    FrameTime& time = m_aFrameTimes[ch];
    time.left = chunkSeconds(pSdlSample->getChunk());
    time.loop = loop;
    time.paused = false;
  }
  if (m_bAllPaused) pause(ch);
  m_hChannelSamples.set(ch, pSample);
  if (ch > m_iMaxChannel) m_iMaxChannel = ch;
  return ch;
}

void SDLAudioDriver::playMusic(Qel::SmartPtr<Music> pMusic, bool loop) {
  QTRACE();
  if (m_bMuted || !isAudioEnabled()) return;
  m_pCurrentMusic = pMusic;
  m_bMusicLoop = loop;
  QASSERT(notNULL(pMusic));
  SDLMusic* pSdlMusic = dynamic_cast<SDLMusic*>(pMusic.get());
  if (!pSdlMusic || !pSdlMusic->getHandle()) return;
  // Always once: update restarts a looping music when it has ended.
  Mix_PlayMusic(pSdlMusic->getHandle(), 0);
  m_fMusicOwnVolume = pMusic->getVolume();
  setMusicVolume(m_fMusicVolume);
  if (m_bAllPaused) Mix_PauseMusic();
}

void SDLAudioDriver::setMusicPosition(float seconds) {
  QTRACE();
  if (isMusicPlaying()) Mix_SetMusicPosition(static_cast<double>(seconds));
}

float SDLAudioDriver::getSoundVolume() {
  QTRACE();
  return m_fSoundVolume;
}

void SDLAudioDriver::setSoundVolume(float volume) {
  QTRACE();
  m_fSoundVolume = volume;
  if (isAudioEnabled()) Mix_Volume(-1, truncClamped(volume * 128.0f, 0, MIX_MAX_VOLUME));
}

float SDLAudioDriver::getMusicVolume() {
  QTRACE();
  return m_fMusicVolume;
}

void SDLAudioDriver::setMusicVolume(float volume) {
  QTRACE();
  m_fMusicVolume = volume;
  if (isAudioEnabled()) Mix_VolumeMusic(truncClamped(volume * m_fMusicOwnVolume * 128.0f, 0, MIX_MAX_VOLUME));
}

void SDLAudioDriver::setPanning(int channel, int left, int right) {
  QTRACE();
  if (!isAudioEnabled() || !isValidChannel(channel, true)) return;
  Mix_SetPanning(channel, static_cast<Uint8>(left), static_cast<Uint8>(right));
}

void SDLAudioDriver::setPosition(int channel, float angle, float distance) {
  QTRACE();
  if (!isAudioEnabled() || !isValidChannel(channel, true)) return;
  if (distance == 0.0f) {
    Mix_SetPosition(channel, 0, 0);
    return;
  }
  Sint16 mixAngle = static_cast<Sint16>(truncClamped(90.0f - angle, -32768, 32767));
  Uint8 mixDistance = static_cast<Uint8>(truncClamped(distance * 255.0f, 0, 255));
  Mix_SetPosition(channel, mixAngle, mixDistance);
}

Qel::String SDLAudioDriver::getChannelSampleName(int channel) {
  QTRACE();
  if (!m_hChannelSamples.hasKey(channel)) return Qel::String("");
  const Qel::SmartPtr<Sample>& pSample = m_hChannelSamples.get(channel);
  return isNULL(pSample) ? Qel::String("") : pSample->getName();
}

bool SDLAudioDriver::isPlaying(int channel) {
  QTRACE();
  if (!isAudioEnabled() || !isValidChannel(channel, false)) return false;
  if (m_bClockByFrames) {
    if (channel >= CHANNEL_COUNT) return false;
    return m_aFrameTimes[channel].loop || m_aFrameTimes[channel].left > 0.0f;
  }
  return Mix_Playing(channel) != 0;
}

void SDLAudioDriver::stop(int channel, float fadeSeconds) {
  QTRACE();
  if (!isAudioEnabled() || !isValidChannel(channel, true)) return;
  if (m_bClockByFrames)
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
      if (channel != -1 && channel != ch) continue;
      FrameTime& time = m_aFrameTimes[ch];
      // A fade plays on for its time at most.
      const float left = time.loop ? fadeSeconds : std::min(time.left, fadeSeconds);
      time.left = std::max(left, 0.0f);
      time.loop = false;
    }
  if (fadeSeconds > 0.0f)
    Mix_FadeOutChannel(channel, truncClamped(fadeSeconds * 1000.0f, 0, 0x7FFFFFFF));
  else
    Mix_HaltChannel(channel);
  forgetChannel(channel);
}

void SDLAudioDriver::pause(int channel) {
  QTRACE();
  if (!isAudioEnabled() || !isValidChannel(channel, true)) return;
  Mix_Pause(channel);
  pauseFrameTime(channel, true);
}

void SDLAudioDriver::resume(int channel) {
  QTRACE();
  if (!isAudioEnabled() || !isValidChannel(channel, true)) return;
  Mix_Resume(channel);
  pauseFrameTime(channel, false);
}

bool SDLAudioDriver::isMusicPlaying() {
  QTRACE();
  return isAudioEnabled() && Mix_PlayingMusic() != 0;
}

void SDLAudioDriver::stopMusic(float fadeSeconds) {
  QTRACE();
  if (!isAudioEnabled()) return;
  m_bMusicLoop = false;
  // The music is halted before it is released: freeing a music that fades
  // out would wait for the fade to end.
  Qel::SmartPtr<Music> pStopped = m_pCurrentMusic;
  m_pCurrentMusic.release();
  if (fadeSeconds > 0.0f)
    Mix_FadeOutMusic(truncClamped(fadeSeconds * 1000.0f, 0, 0x7FFFFFFF));
  else
    Mix_HaltMusic();
}

void SDLAudioDriver::pauseMusic() {
  QTRACE();
  if (!isAudioEnabled()) return;
  Mix_PauseMusic();
  m_bMusicPaused = true;
}

void SDLAudioDriver::resumeMusic() {
  QTRACE();
  if (!isAudioEnabled()) return;
  Mix_ResumeMusic();
  m_bMusicPaused = false;
}

void SDLAudioDriver::setPaused(bool paused) {
  QTRACE();
  if (!isAudioEnabled() || paused == m_bAllPaused) return;
  m_bAllPaused = paused;
  if (paused) {
    // Remember what the game paused itself, so that coming back keeps it.
    m_lPausedChannels.clear();
    for (int ch = 0; ch <= m_iMaxChannel; ++ch)
      if (isValidChannel(ch, false) &&
          (m_bClockByFrames ? ch < CHANNEL_COUNT && m_aFrameTimes[ch].paused : Mix_Paused(ch) != 0))
        m_lPausedChannels.add(ch);
    bool musicPaused = m_bMusicPaused;
    pauseMusic();
    m_bMusicPaused = musicPaused;
    pause(-1);
  } else {
    if (!m_bMusicPaused) resumeMusic();
    resume(-1);
    for (int i = 0; i < m_lPausedChannels.size(); ++i) pause(m_lPausedChannels.get(i));
    m_lPausedChannels.clear();
  }
}

IResourceLoader<Sample>* SDLAudioDriver::getSampleLoader() {
  QTRACE();
  return m_pSampleLoader;
}

IResourceLoader<Music>* SDLAudioDriver::getMusicLoader() {
  QTRACE();
  return m_pMusicLoader;
}

void SDLAudioDriver::update(float dt) {
  QTRACE();
  IAudioDriver::update(dt);
  if (m_bClockByFrames)
    for (FrameTime& time : m_aFrameTimes)
      if (!time.paused && !time.loop) time.left = std::max(time.left - dt, 0.0f);
  checkMusicLoop();
  if (m_pSweepTimer->advance(dt)) {
    m_pSweepTimer->restart();
    Qel::List<int> channels = m_hChannelSamples.getKeys();
    for (int i = 0; i < channels.size(); ++i)
      if (!isPlaying(channels.get(i))) forgetChannel(channels.get(i));
  }
}
