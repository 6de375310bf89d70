// The audio driver over SDL_mixer: 32 mixing channels for samples and one
// music stream, with volumes, panning, positional sound, fades, pausing, and a
// pause of everything while the application is in the background. Samples
// and music are decoded from the application's resources in memory.
#pragma once

#include "platform/iaudiodriver.h"
#include "platform/resourceloader.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/refcount.h"
#include "qel2/str.h"
#include "core/timer.h"

namespace Qel {
class Resource;
}
struct Mix_Chunk;
struct _Mix_Music;
struct SDL_RWops;

// A sound decoded in full when it is loaded.
class SDLSample : public Sample {
 public:
  // Resolves the name with the endings ".ogg", ".wav", ".voc". While the
  // mixer is closed the sample stays empty (no name, no sound). Raises
  // ResourceException when the resource is missing or cannot be decoded.
  explicit SDLSample(const char* sName);
  ~SDLSample() override;

  float getVolume() override;
  void setVolume(float volume) override;

  // Null for an empty sample.
  Mix_Chunk* getChunk() const { return m_pMixChunk; }

 private:
  Mix_Chunk* m_pMixChunk;
};

// A piece of music streamed from the resource's bytes while it plays; the
// bytes are held for as long as the music exists.
class SDLMusic : public Music {
 public:
  // Resolves the name with the endings ".ogg", ".wav", ".xm". While the mixer
  // is closed the music stays empty. Raises ResourceException when the
  // resource is missing or cannot be decoded.
  explicit SDLMusic(const char* sName);
  ~SDLMusic() override;

  // Its own volume, applied when it is next started.
  float getVolume() override;
  void setVolume(float volume) override;

  // Null for an empty music.
  _Mix_Music* getHandle() const { return m_pMixMusic; }

 private:
  _Mix_Music* m_pMixMusic;
  // The stream over the resource's bytes that the music reads.
  SDL_RWops* m_pStream;
  Qel::SmartPtr<Qel::Resource> m_pResource;
  float m_fVolume;
};

class SDLAudioDriver : public IAudioDriver {
 public:
  static constexpr int CHANNEL_COUNT = 32;
  // Seconds between two sweeps of the finished channels.
  static constexpr float SWEEP_PERIOD = 15.0f;

  SDLAudioDriver();
  // Deletes the loaders; does not close the device.
  ~SDLAudioDriver() override;

  // Used before open. A buffer size below 1 leaves the choice to open.
  void setFrequency(int frequency) { m_iFrequency = frequency; }
  void setBufferSize(int frames) { m_iBufferSize = frames; }
  int getFrequency() const { return m_iFrequency; }
  int getBufferSize() const { return m_iBufferSize; }
  // The mixer chunk size open asks for.
  int getChunkSize() const;

  // Whether the mixer device is open, that is, an open succeeded and no
  // close followed. Everything that touches the mixer asks this first.
  static bool isAudioEnabled();

  // Drops the channel's record, releasing its sample.
  void forgetChannel(int channel);
  // With the frame clock (tests), a sample plays for its length of the time
  // that update is given, not of the mixer's real time: whether a channel
  // still plays, and which channel a new sound takes, follow the frames
  // played, however fast the mixer runs beside them.
  void setClockByFrames(bool on) { m_bClockByFrames = on; }
  // Restarts the current music when it loops and has ended.
  void checkMusicLoop();

  bool open() override;
  void close() override;
  void setMuted(bool muted) override;
  int playSample(Qel::SmartPtr<Sample> pSample, bool loop, int channel) override;
  void playMusic(Qel::SmartPtr<Music> pMusic, bool loop) override;
  void setMusicPosition(float seconds) override;
  float getSoundVolume() override;
  void setSoundVolume(float volume) override;
  float getMusicVolume() override;
  void setMusicVolume(float volume) override;
  void setPanning(int channel, int left, int right) override;
  void setPosition(int channel, float angle, float distance) override;
  Qel::String getChannelSampleName(int channel) override;
  bool isPlaying(int channel) override;
  void stop(int channel, float fadeSeconds) override;
  void pause(int channel) override;
  void resume(int channel) override;
  bool isMusicPlaying() override;
  void stopMusic(float fadeSeconds) override;
  void pauseMusic() override;
  void resumeMusic() override;
  void setPaused(bool paused) override;
  IResourceLoader<Sample>* getSampleLoader() override;
  IResourceLoader<Music>* getMusicLoader() override;
  void update(float dt) override;

 private:
  // A channel number the mixer knows: 0 .. allocated - 1, or -1 when
  // allowAll.
  static bool isValidChannel(int channel, bool allowAll);
  // Seconds of sound in the chunk, at the mixer's rate.
  static float chunkSeconds(const Mix_Chunk* chunk);
  // Under the frame clock: the first channel whose sound has ended by the
  // frames (-1 when none has), and the channel's time marked paused.
  int freeFrameChannel() const;
  void pauseFrameTime(int channel, bool paused);

  // A channel's sound by the frame clock: seconds left, looping, paused.
  struct FrameTime {
    float left = 0.0f;
    bool loop = false;
    bool paused = false;
  };
  bool m_bClockByFrames = false;
  FrameTime m_aFrameTimes[CHANNEL_COUNT];

  int m_iFrequency;
  int m_iBufferSize;
  float m_fSoundVolume;
  float m_fMusicVolume;
  float m_fMusicOwnVolume;
  bool m_bAllPaused;
  Qel::List<int> m_lPausedChannels;
  bool m_bMusicPaused;
  Qel::Hash<int, Qel::SmartPtr<Sample>> m_hChannelSamples;
  Qel::SmartPtr<Timer> m_pSweepTimer;
  Qel::SmartPtr<Music> m_pCurrentMusic;
  bool m_bMusicLoop;
  ResourceLoaderImpl<Sample, SDLSample>* m_pSampleLoader;
  ResourceLoaderImpl<Music, SDLMusic>* m_pMusicLoader;
  bool m_bMuted;
  int m_iMaxChannel;
};
