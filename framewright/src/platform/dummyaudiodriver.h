// The audio driver that plays nothing: samples and music still load as
// silent objects, volumes are remembered, and nothing is ever playing.
#pragma once

#include "platform/iaudiodriver.h"
#include "platform/resourceloader.h"

// Its volume is fixed at 1, whatever setVolume is given. The driver's sample loader is typed to
// supply this class where a Sample is asked for.
class DummySample : public Sample {
 public:
  DummySample();
  float getVolume() override;
  void setVolume(float volume) override;
};

class DummyMusic : public Music {
 public:
  float getVolume() override;
  void setVolume(float volume) override;
};

// Owns both loaders from open to close. The destructor closes as well, so a pointer taken from a
// loader getter must not outlive either. Playback calls change no member, so nothing has to be
// stopped before closing.
class DummyAudioDriver : public IAudioDriver {
 public:
  DummyAudioDriver();
  ~DummyAudioDriver() override;

  // Creates the two silent loaders.
  bool open() override;
  // Deletes the loaders.
  void close() override;
  void setMuted(bool muted) override;
  // Returns -1 whatever the arguments are.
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
  // Null before open.
  IResourceLoader<Sample>* getSampleLoader() override;
  // Null before open, and again after close.
  IResourceLoader<Music>* getMusicLoader() override;

 private:
  // Both volumes start at 1 and are stored as given, without clamping.
  float m_fSoundVolume;
  float m_fMusicVolume;
  // Null means not open: open tests each pointer by itself and creates only what is absent.
  ResourceLoaderImpl<Sample, DummySample>* m_pSampleLoader;
  ResourceLoaderImpl<Music, DummyMusic>* m_pMusicLoader;
};
