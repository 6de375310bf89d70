// AnimSprite: a Sprite that shows one sequence of an Animation frame by
// frame. Its owner advances it with update; at the end of a sequence it
// stops on the last frame or starts again, after a random pause when the
// sequence has one.
#pragma once

#include <cstdint>

#include "anim/animation.h"
#include "core/listeners.h"
#include "core/point.h"
#include "core/timer.h"
#include "graphics/sprite.h"
#include "qel2/refcount.h"
#include "qel2/str.h"

class AnimSprite : public Sprite, public ICallbackTarget {
 public:
  AnimSprite(Qel::SmartPtr<Animation> animation, int x, int y, int layer);
  AnimSprite(Qel::SmartPtr<Animation> animation, const Point& position, int layer);
  // The animation from the application's animation cache.
  AnimSprite(const char* name, const Point& position, int layer);
  ~AnimSprite() override;

  void init(Qel::SmartPtr<Animation> animation);
  // Plays the sequence named "default" with its own settings.
  void setAnimation(Qel::SmartPtr<Animation> animation);
  // fps 0: the sequence's speed; negative: the whole sequence lasts -fps
  // seconds. loop -1: the sequence's setting, 0 no, else yes. Both waits 0:
  // the sequence's pause bounds. A sequence with a pause waits it first.
  void play(const char* sequence, float fps, int loop, float loopWaitMin, float loopWaitMax);
  // True when a new frame is shown, the sequence has just started, or it
  // ended.
  bool update(float dt);
  void stop() { m_bPlaying = false; }
  void resume();
  // Playing, or a loop pause pending.
  bool isPlaying() const { return m_bPlaying || m_pLoopTimer; }
  // A timeLeft above 0 replaces the frame's full time.
  void setFrameIndex(int index, float timeLeft);
  int getFrameIndex() const { return m_iFrameIndex; }
  Qel::String getSequenceName() const { return m_sSequence; }
  float getTimeLeft() const { return m_fTimeLeft; }
  Qel::SmartPtr<Animation> getAnimation() const { return m_pAnimation; }
  // null: the sequence being played.
  int getFrameCount(const char* sequence);
  // Null when the current frame does not exist.
  Qel::SmartPtr<Image> getCurrentImage();
  bool hasFrameProp(const char* name);
  Qel::String getFrameProp(const char* name);
  // The value of the nearest frame at or before the current one that sets
  // the property itself, else the value the current frame inherits.
  Qel::String getProp(const char* name);
  bool hasSkippedFrames() const { return m_bSkippedFrames; }
  int getPreviousFrameIndex() const { return m_iPreviousFrameIndex; }
  bool hasFrameChanged() const { return m_bFrameChanged; }
  bool hasEnded() const { return m_bEnded; }
  bool isLooping() const { return m_bLoop; }
  float getFrameDuration() const { return m_fFrameDuration; }
  // The pending loop pause, null when none.
  Qel::SmartPtr<Timer> getLoopTimer() const { return m_pLoopTimer; }

  // Id 0: the loop pause is over.
  void onCallback(int id, intptr_t value) override;

 private:
  bool hasCurrentFrame();
  float frameTime(int index);
  void showFrame();
  void startPause();

  Qel::SmartPtr<Animation> m_pAnimation;
  float m_fFrameDuration = 0.0f;
  float m_fTimeLeft = 0.0f;
  int32_t m_iFrameIndex = 0;
  Qel::String m_sSequence;
  bool m_bPlaying = false;
  bool m_bLoop = false;
  float m_fLoopWaitMin = 0.0f;
  float m_fLoopWaitMax = 0.0f;
  Qel::SmartPtr<Timer> m_pLoopTimer;
  bool m_bSkippedFrames = false;
  int32_t m_iPreviousFrameIndex = 0;
  bool m_bFrameChanged = false;
  bool m_bEnded = false;
};
