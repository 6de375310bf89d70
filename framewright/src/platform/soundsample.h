// Sound handles for game code: a SoundSample names a sample resource, plays
// it through the application and remembers the channel it got. Channels are
// reused by the mixer, so every channel operation first checks that the
// channel still carries a sample of this name. A RandomSampleGroup plays one
// random member of a set after a random delay, once or over and over.
#pragma once

#include "qel2/list.h"
#include "qel2/random.h"
#include "qel2/refcount.h"
#include "qel2/str.h"
#include "core/timer.h"

class SoundSample : public Qel::RefCountedObject {
 public:
  // An empty name stands for no sound.
  explicit SoundSample(const char* name);
  // Stops the sound if this handle still plays it.
  ~SoundSample() override;

  // The channel of the last start, -1 when none.
  virtual int getChannel();
  virtual Qel::String getName();
  // Starts the sample once on any free channel. A sound already playing from
  // this handle goes on; the handle follows the newest start.
  virtual void play();
  virtual void pause();
  virtual void resume();
  // Stops at once and forgets the channel, when this handle still plays.
  virtual void stop();
  virtual void playLooped();
  // Whether the channel is sounding and still carries this handle's sample.
  virtual bool isPlaying();

 protected:
  Qel::String m_sName;
  int m_iChannel;
};

class RandomSampleGroup : public SoundSample {
 public:
  RandomSampleGroup(const char* name, float minDelay, float maxDelay);
  ~RandomSampleGroup() override;

  // The channel of the member that played last, -1 before the first.
  int getChannel() override;
  Qel::String getName() override;
  // One member, once, after a delay in [min, max).
  void play() override;
  // Stops the member that plays and drops the pending delay.
  void stop() override;
  // A member after every delay; each delay runs from one start to the next.
  void playLooped() override;
  // True while looping or while a delay is pending, else while the last
  // member plays.
  bool isPlaying() override;

  // To be called every frame while the group lives.
  virtual void update(float dt);
  virtual void addSample(Qel::SmartPtr<SoundSample> sample);

 private:
  void scheduleNext();

  float m_fMinDelay;
  float m_fMaxDelay;
  Qel::Random m_rRandom;
  Qel::SmartPtr<Timer> m_pDelayTimer;
  Qel::SmartPtr<SoundSample> m_pCurrent;
  bool m_bLooping;
  Qel::List<Qel::SmartPtr<SoundSample>> m_lSamples;
};

// Plays a sample by name without keeping a handle; the channel used or -1.
int playSampleByName(const char* name, bool loop, int channel);

// The value of sound members that have no sound: never null, plays nothing.
extern Qel::SmartPtr<SoundSample> emptySoundSample;
