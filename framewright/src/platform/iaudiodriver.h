// The engine's audio: short sounds on numbered mixing channels and one music
// stream. Volumes run from 0.0 to 1.0, fades are in seconds (0 or less: at
// once). Channel -1 means any free channel when playing, every channel when
// stopping, pausing or resuming.
#pragma once

#include "platform/resourceloader.h"
#include "qel2/refcount.h"
#include "qel2/str.h"

class Sample : public Qel::RefCountedObject {
 public:
  // The resource name the sample was loaded under ("" for a silent one).
  explicit Sample(const char* name);
  ~Sample() override;
  virtual float getVolume() = 0;
  virtual void setVolume(float volume) = 0;

  const Qel::String& getName() const { return m_sName; }

 protected:
  Qel::String m_sName;
};

class Music : public Qel::RefCountedObject {
 public:
  ~Music() override;
  virtual float getVolume() = 0;
  virtual void setVolume(float volume) = 0;
};

class IAudioDriver {
 public:
  virtual ~IAudioDriver();
  // False when the device cannot be opened.
  virtual bool open() = 0;
  virtual void close() = 0;
  // While muted nothing starts playing.
  virtual void setMuted(bool muted) = 0;
  // Answers the channel used, -1 when nothing was started.
  virtual int playSample(Qel::SmartPtr<Sample> pSample, bool loop, int channel) = 0;
  virtual void playMusic(Qel::SmartPtr<Music> pMusic, bool loop) = 0;
  virtual void setMusicPosition(float seconds) = 0;
  virtual float getSoundVolume() = 0;
  virtual void setSoundVolume(float volume) = 0;
  virtual float getMusicVolume() = 0;
  virtual void setMusicVolume(float volume) = 0;
  // Left and right levels 0..255.
  virtual void setPanning(int channel, int left, int right) = 0;
  // Angle in degrees, distance 0.0 (at the listener) to 1.0.
  virtual void setPosition(int channel, float angle, float distance) = 0;
  // Name of the sample last started on the channel, "" when none.
  virtual Qel::String getChannelSampleName(int channel) = 0;
  virtual bool isPlaying(int channel) = 0;
  virtual void stop(int channel, float fadeSeconds) = 0;
  virtual void pause(int channel) = 0;
  virtual void resume(int channel) = 0;
  virtual bool isMusicPlaying() = 0;
  // Stops the music and forgets it.
  virtual void stopMusic(float fadeSeconds) = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  // Pauses or resumes everything at once, keeping what the game paused.
  virtual void setPaused(bool paused) = 0;
  // Owned by the driver.
  virtual IResourceLoader<Sample>* getSampleLoader() = 0;
  virtual IResourceLoader<Music>* getMusicLoader() = 0;
  // Once per frame with the elapsed seconds.
  virtual void update(float dt);
};
