/*
 * Checks how an AnimSprite steps through the sequences of an Animation: frame times, loop pauses,
 * visibility, frame properties and sequences without length. Tests fill the shared anim through
 * sequence(), build a sprite on it, start a sequence with play() or by construction, and pass time
 * with update(), by hand or in kStep slices through run(). Comparing getImage() with an entry of
 * frames tells which picture is shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "anim/animation.h"
#include "anim/animsprite.h"
#include "anim/animtestutil.h"
#include "imagetestutil.h"
#include "qel2/random.h"

using animtest::pictureOf;
using Qel::SmartPtr;

namespace {

// Frame steps of 1/64 s, exact in binary.
constexpr float kStep = 1.0f / 64.0f;

uint32_t seedSeven() { return 7; }
uint32_t seedNine() { return 9; }

class AnimSpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Red values 0, 50, 100, 150 and 200 keep the five pictures apart. sequence() indexes this
    // list, so a sequence can have at most five frames.
    for (int i = 0; i < 5; ++i) frames.push_back(pictureOf(Color(i * 50, 0, 0, 255)));
    anim = SmartPtr<Animation>(new Animation(10));
  }
  // The seed source is global. Resetting it here also covers a test that leaves early through a
  // failed ASSERT.
  void TearDown() override { Qel::Random::setSeedSource(nullptr); }

  // A sequence of n frames of the pictures 0, 1, ... with the repeats given
  // (1 for the rest).
  void sequence(const char* name, int n, float fps, bool loop, float waitMin = 0, float waitMax = 0,
                std::vector<int> repeats = {}) {
    anim->addSequence(name, loop, fps, waitMin, waitMax);
    for (int i = 0; i < n; ++i) anim->addFrame(name, frames[i], i < static_cast<int>(repeats.size()) ? repeats[i] : 1);
  }

  // The (time, frame) of every frame change over the given time, stepping
  // by kStep; the end of a sequence is reported with frame -1.
  std::vector<std::pair<float, int>> run(AnimSprite& s, float seconds) {
    std::vector<std::pair<float, int>> out;
    float t = 0;
    // Steps of 1/64 s add up without rounding, which lets the tests compare times with ==. A span
    // of 3 s gives 192 steps.
    for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
      s.update(kStep);
      t += kStep;
      // Both flags describe the latest update only, so they are read before the next step.
      if (s.hasFrameChanged()) out.push_back({t, s.getFrameIndex()});
      if (s.hasEnded()) out.push_back({t, -1});
    }
    return out;
  }

  // Declared first, so it is destroyed after the pictures and the animation below.
  imagetest::ScopedResourceServices res;
  std::vector<SmartPtr<Image>> frames;
  SmartPtr<Animation> anim;
};

using Changes = std::vector<std::pair<float, int>>;

TEST_F(AnimSpriteTest, FrameTimes) {
  sequence("four", 4, 10, false);
  sequence("slow", 3, 8, false, 0, 0, {1, 3, 1});
  AnimSprite s(anim, 0, 0, 0);
  // The -2 overrides the 10 frames per second: 2 s over four frames is 0.5 s each. A 0 there, as
  // below, keeps the sequence's own speed.
  s.play("four", -2, 0, 0, 0);  // the whole sequence lasts 2 s
  EXPECT_EQ(run(s, 3), (Changes{{0.5f, 1}, {1.0f, 2}, {1.5f, 3}, {2.0f, -1}}));
  s.play("slow", 0, -1, 0, 0);  // 1/8 s per period, frame 1 for three
  // Frame 0 lasts 0.125 s, frame 1 three periods up to 0.5 s, frame 2 up to 0.625 s. The last
  // picture stays after the end.
  EXPECT_EQ(run(s, 1), (Changes{{0.125f, 1}, {0.5f, 2}, {0.625f, -1}}));
  EXPECT_EQ(s.getImage(), frames[2]);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(AnimSpriteTest, JustStartedSkippedFramesAndTheEnd) {
  sequence("four", 4, 10, false);
  AnimSprite s(anim, 0, 0, 0);
  s.play("four", 0, -1, 0, 0);
  EXPECT_EQ(s.getImage(), frames[0]);
  EXPECT_TRUE(s.update(0.05f));  // just started
  EXPECT_EQ(s.getFrameIndex(), 0);
  EXPECT_FALSE(s.update(0.01f));

  // Of the 0.25 s, 0.04 finish frame 0 and 0.2 pass frames 1 and 2. The 0.01 left over does not
  // shorten frame 3.
  EXPECT_TRUE(s.update(0.25f));  // 0.04 left, then 0.1 per frame: lands on 3
  EXPECT_EQ(s.getFrameIndex(), 3);
  EXPECT_EQ(s.getPreviousFrameIndex(), 0);
  EXPECT_TRUE(s.hasSkippedFrames());
  EXPECT_TRUE(s.hasFrameChanged());
  EXPECT_FLOAT_EQ(s.getTimeLeft(), 0.1f);  // the overshoot is dropped
  EXPECT_EQ(s.getImage(), frames[3]);

  // The ending update answers true although the frame stays the same; hasEnded() is cleared again
  // by the next update.
  EXPECT_TRUE(s.update(0.1f));
  EXPECT_TRUE(s.hasEnded());
  EXPECT_FALSE(s.hasFrameChanged());
  EXPECT_EQ(s.getFrameIndex(), 3);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_FALSE(s.update(1.0f));
  EXPECT_FALSE(s.hasEnded());
}

TEST_F(AnimSpriteTest, RandomLoopPause) {
  sequence("blink", 2, 10, true, 1, 3);
  for (auto source : {&seedSeven, &seedNine}) {
    Qel::Random::setSeedSource(source);
    // Seeded from the same source as the sprite's generator, so its first draw predicts the
    // sprite's pause. The source must be set before either is made.
    Qel::Random same;
    float pause = static_cast<float>(same.getDouble(1, 3));
    ASSERT_GE(pause, 1.0f);
    ASSERT_LE(pause, 3.0f);

    AnimSprite s(anim, 0, 0, 0);  // the default sequence, waiting first
    ASSERT_TRUE(s.getLoopTimer());
    EXPECT_EQ(s.getLoopTimer()->getDuration(), pause);
    // Two pauses and 1 s leave room for three changes: to frame 1, back to 0, and to 1 again.
    Changes changes = run(s, 2 * pause + 1);
    ASSERT_GE(changes.size(), 3u);
    // Frame 0 until the pause is over, then 0.1 s a frame, then frame 0 and
    // the same pause again.
    EXPECT_GE(changes[0].first, pause);
    EXPECT_LT(changes[0].first, pause + 0.1f + 2 * kStep);
    EXPECT_EQ(changes[0].second, 1);
    EXPECT_EQ(changes[1].second, 0);
    EXPECT_NEAR(changes[1].first - changes[0].first, 0.1f, kStep);
    EXPECT_GE(changes[2].first - changes[1].first, pause);
    EXPECT_LT(changes[2].first - changes[1].first, pause + 0.1f + 2 * kStep);
  }

  // All the while the sprite counts as playing.
  Qel::Random::setSeedSource(&seedSeven);
  AnimSprite s(anim, 0, 0, 0);
  for (int i = 0; i < 64 * 8; ++i) {
    s.update(kStep);
    ASSERT_TRUE(s.isPlaying()) << i;
  }
}

TEST_F(AnimSpriteTest, MissingSequenceHidesTheSprite) {
  sequence("a", 2, 10, true);
  AnimSprite s(anim, 0, 0, 0);
  s.play("a", 0, -1, 0, 0);
  EXPECT_TRUE(s.isVisible());
  // An unknown name hides the sprite and drops its image but keeps the old sequence name. Playing
  // a known sequence must undo the hiding.
  s.play("ghost", 0, -1, 0, 0);
  EXPECT_FALSE(s.isVisible());
  EXPECT_FALSE(s.getImage());
  EXPECT_EQ(s.getSequenceName(), "a");
  EXPECT_FALSE(s.isPlaying());
  s.play("a", 0, -1, 0, 0);
  EXPECT_TRUE(s.isVisible());
  EXPECT_EQ(s.getImage(), frames[0]);
}

TEST_F(AnimSpriteTest, InvisibleSpriteDoesNotAdvance) {
  sequence("a", 3, 10, true);
  AnimSprite s(anim, 0, 0, 0);
  s.play("a", 0, -1, 0, 0);
  s.setVisible(false);
  EXPECT_FALSE(s.update(5.0f));
  EXPECT_EQ(s.getFrameIndex(), 0);
  s.setVisible(true);
  // The 5 s spent hidden are not caught up: 0.1 s leads just to frame 1.
  EXPECT_TRUE(s.update(0.1f));
  EXPECT_EQ(s.getFrameIndex(), 1);
}

TEST_F(AnimSpriteTest, PropertiesOfTheCurrentOrAnEarlierFrame) {
  sequence("a", 5, 10, false);
  anim->setFrameProp("a", 1, "sound", "step");
  anim->setFrameProp("a", -1, "mood", "calm");
  AnimSprite s(anim, 0, 0, 0);
  s.play("a", 0, -1, 0, 0);
  EXPECT_EQ(s.getProp("sound"), "");
  s.setFrameIndex(3, 0);
  // getProp() looks back from frame 3 to the value on frame 1, while hasFrameProp() asks about the
  // current frame alone.
  EXPECT_EQ(s.getProp("sound"), "step");
  EXPECT_FALSE(s.hasFrameProp("sound"));
  EXPECT_EQ(s.getFrameProp("mood"), "calm");
  EXPECT_EQ(s.getProp("mood"), "calm");
  // A value on an earlier frame wins over the one set with index -1.
  anim->setFrameProp("a", 2, "mood", "wild");
  EXPECT_EQ(s.getProp("mood"), "wild");
  s.setFrameIndex(1, 0.01f);
  EXPECT_FLOAT_EQ(s.getTimeLeft(), 0.01f);
  EXPECT_TRUE(s.hasFrameProp("sound"));
}

TEST_F(AnimSpriteTest, FramesWithoutLengthDoNotHang) {
  sequence("zero", 3, 10, true, 0, 0, {0, 0, 0});
  // The repeats -1 and 1 add up to 0, so a whole round takes no time, as in "zero". Catching up
  // frame by frame would never use up the step.
  sequence("cancel", 2, 10, true, 0, 0, {-1, 1});
  AnimSprite s(anim, 0, 0, 0);
  for (const char* seq : {"zero", "cancel"}) {
    s.play(seq, 0, -1, 0, 0);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(s.update(0.1f)) << seq;
    EXPECT_TRUE(s.isPlaying());
  }
  // A step far longer than the sequence.
  sequence("long", 2, 10, true);
  s.play("long", 0, -1, 0, 0);
  // Taking 0.2 s per round off 1e30 does not change the float, so repeated subtraction would never
  // end.
  EXPECT_TRUE(s.update(1e30f));
}

TEST_F(AnimSpriteTest, ConstructionPlaysTheDefaultSequence) {
  sequence("default", 2, 10, false);
  sequence("idle", 3, 5, true, 0, 0);
  anim->setDefaultSequence("idle");
  AnimSprite s(anim, Point(3, 4), 2);
  EXPECT_EQ(s.getSequenceName(), "idle");
  EXPECT_TRUE(s.isLooping());
  EXPECT_FLOAT_EQ(s.getFrameDuration(), 0.2f);
  EXPECT_EQ(s.getX(), 3);
  EXPECT_EQ(s.getLayer(), 2);

  // Setting an unknown default is accepted; it takes effect when the next sprite is constructed.
  anim->setDefaultSequence("ghost");  // no frames: nothing shown
  AnimSprite hidden(anim, 0, 0, 0);
  EXPECT_FALSE(hidden.isVisible());

  AnimSprite empty(SmartPtr<Animation>(new Animation(10)), 0, 0, 0);
  EXPECT_FALSE(empty.isVisible());
  EXPECT_FALSE(empty.isPlaying());

  sequence("still", 2, 0, true);  // a speed of 0 never advances
  anim->setSequenceFps("still", 0);
  s.play("still", 0, -1, 0, 0);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_FALSE(s.update(10));
  EXPECT_EQ(s.getImage(), frames[0]);
}

}  // namespace
