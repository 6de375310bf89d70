/*
 * Exercises Animation directly, without the text loader. The fixture provides resource services
 * and two one-colour pictures, and each test builds its own Animation from them, so no sequence
 * carries over between tests. Expected failures are compared as text, the exception's class and
 * message, which errorOf collects.
 */
#include <gtest/gtest.h>

#include <string>

#include "anim/animation.h"
#include "anim/animtestutil.h"
#include "imagetestutil.h"

using animtest::errorText;
using animtest::pictureOf;
using Qel::SmartPtr;
using Qel::String;

namespace {

class AnimationTest : public ::testing::Test {
 protected:
  // Declared first, so it is constructed before the two pictures and destroyed after them.
  imagetest::ScopedResourceServices res;
  SmartPtr<Image> red = pictureOf(Color(255, 0, 0, 255));
  SmartPtr<Image> blue = pictureOf(Color(0, 0, 255, 255));
};

// Turns the outcome of a call into text. A call that fails to throw gives "no error", so the
// comparison at the caller reports it; exceptions of other types pass through to the test
// framework.
template <class F>
std::string errorOf(F f) {
  try {
    f();
  } catch (const Qel::Exception& e) {
    return errorText(e);
  }
  return "no error";
}

// Index -1 addresses the sequence itself. A lookup tries the frame, then its sequence, then the
// animation, so "sound" gives "seq" on frame 0 although the animation says "anim".
TEST_F(AnimationTest, FramesInheritFromSequenceAndAnimation) {
  SmartPtr<Animation> anim(new Animation(30));
  anim->setProp("sound", "anim");
  anim->setProp("only", "top");
  anim->addFrame("walk", red, 1);
  anim->addFrame("walk", blue, 2);
  anim->setFrameProp("walk", -1, "sound", "seq");
  EXPECT_TRUE(anim->hasFrameProp("walk", 0, "sound"));
  EXPECT_EQ(anim->getFrameProp("walk", 0, "sound"), "seq");
  EXPECT_EQ(anim->getFrameProp("walk", 0, "only"), "top");
  anim->setFrameProp("walk", 1, "sound", "frame");
  EXPECT_EQ(anim->getFrameProp("walk", 1, "sound"), "frame");
  EXPECT_FALSE(anim->hasFrameProp("walk", 1, "missing"));
  EXPECT_EQ(anim->getFrameProp("walk", 1, "missing"), "");
  EXPECT_EQ(anim->getFrameRepeat("walk", 1), 2);
  EXPECT_EQ(anim->getFrameImage("walk", 1), blue);
  // Inheritance happens at lookup: frame 0 answers for "sound" and "only" without holding either
  // of them itself.
  EXPECT_TRUE(anim->getFrame("walk", 0)->getPropNames().isEmpty());
}

TEST_F(AnimationTest, SequenceSettingsAndReplacement) {
  SmartPtr<Animation> anim(new Animation(0));
  EXPECT_EQ(anim->getFps(), 60.0f);  // the frame loop's rate without an application
  // A rate of 0 takes the animation's rate at the time of the call, so "early" keeps 60 after
  // setFps(10), while "late", added afterwards, gets 10.
  anim->addSequence("early", false, 0, 0, 0);
  anim->setFps(10);
  anim->addSequence("late", true, 0, 1, 3);
  EXPECT_EQ(anim->getSequenceFps("early"), 60.0f);
  EXPECT_EQ(anim->getSequenceFps("late"), 10.0f);
  EXPECT_TRUE(anim->getSequenceLoop("late"));
  float lo = 0, hi = 0;
  anim->getSequenceLoopRandomWait("late", &lo, &hi);
  EXPECT_EQ(lo, 1.0f);
  EXPECT_EQ(hi, 3.0f);

  anim->addFrame("late", red, 1);
  anim->addSequence("late", false, 5, 0, 0);  // replaces the entry and its frames
  EXPECT_EQ(anim->getFrameCount("late"), 0);
  EXPECT_EQ(anim->getSequenceFps("late"), 5.0f);

  anim->setName("hero");
  // This overload enters the same sequence object under a second name. Unlike the overload taking
  // settings, it refuses a name already in use and leaves the old entry in place.
  anim->addSequence("other", anim->getSequence("early"));
  EXPECT_EQ(anim->getSequence("other"), anim->getSequence("early"));
  EXPECT_EQ(errorOf([&] { anim->addSequence("other", anim->getSequence("late")); }),
            "FatalErrorException: hero already has seq other");
  EXPECT_EQ(anim->getSequence("other"), anim->getSequence("early"));
}

TEST_F(AnimationTest, MissingSequencesAndFrames) {
  SmartPtr<Animation> anim(new Animation(12));
  anim->addFrame("a", red, 1);
  // Count and has-queries answer for unknown names and indexes; the getters and setters below
  // throw.
  EXPECT_EQ(anim->getFrameCount("nope"), 0);
  EXPECT_FALSE(anim->hasFrame("nope", 0));
  EXPECT_FALSE(anim->hasFrame("a", 1));
  EXPECT_FALSE(anim->hasFrame("a", -1));
  EXPECT_EQ(errorOf([&] { anim->getFrame("nope", 0); }), "FatalErrorException: Hash key not found : \"nope\"");
  EXPECT_EQ(errorOf([&] { anim->setFrameProp("nope", -1, "k", "v"); }),
            "FatalErrorException: Hash key not found : \"nope\"");
  EXPECT_EQ(errorOf([&] { anim->getFrameImage("a", 3); }),
            "FatalErrorException: List index out of range : 3 (have 1)");
  SmartPtr<Animation> empty(new Animation(12));
  EXPECT_TRUE(empty->isEmpty());
  EXPECT_EQ(errorOf([&] { empty->getDefaultSequence(); }),
            "FatalErrorException: List index out of range : 0 (have 0)");
}

TEST_F(AnimationTest, DefaultSequenceIsTheFirstListedAndThenRemembered) {
  SmartPtr<Animation> anim(new Animation(12));
  anim->addSequence("a", false, 0, 0, 0);
  anim->addSequence("b", false, 0, 0, 0);
  // The test takes the first name from the listing instead of assuming "a", as the table decides
  // the order.
  String first = anim->getSequenceNames().get(0);
  EXPECT_EQ(anim->getDefaultSequence(), first);
  // Four more names could change which one is listed first; the default must stay as first
  // answered.
  for (const char* more : {"c", "d", "e", "f"}) anim->addSequence(more, false, 0, 0, 0);
  EXPECT_EQ(anim->getDefaultSequence(), first);
  anim->setDefaultSequence("ghost");  // accepted without a sequence
  EXPECT_EQ(anim->getDefaultSequence(), "ghost");
}

TEST_F(AnimationTest, ImagesListsEachImageOnceInOrderOfFirstUse) {
  SmartPtr<Animation> anim(new Animation(12));
  SmartPtr<Image> green = pictureOf(Color(0, 255, 0, 255));
  anim->addFrame("a", red, 1);
  anim->addFrame("a", blue, 1);
  anim->addFrame("a", red, 1);
  anim->addFrame("b", blue, 1);
  anim->addFrame("b", green, 1);
  // "c" shares the frames of "a", so eight uses still come down to three images.
  anim->addSequence("c", anim->getSequence("a"));
  Qel::List<SmartPtr<Image>> images = anim->getImages();
  ASSERT_EQ(images.size(), 3);
  // The order follows the table's listing of the sequences.
  Qel::List<String> names = anim->getSequenceNames();
  SmartPtr<Image> firstUsed = anim->getFrameImage(names[0].getChars(), 0);
  EXPECT_EQ(images[0], firstUsed);
  EXPECT_TRUE(images.containsValue(red));
  EXPECT_TRUE(images.containsValue(blue));
  EXPECT_TRUE(images.containsValue(green));
}

}  // namespace
