/*
 * Checks controllers that move a sprite along lines, parabolas and sinusoids, or place it in one
 * step. Controllers are made with new and handed to a sprite, which is then stepped by fixed times
 * and compared with positions worked out by hand. Three things recur: where the sprite stands
 * right after attaching, where it is on the way, and where it lands when time runs out or the
 * motion is finished early.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "anim/motioncontrollers.h"
#include "controllertestkit.h"
#include "imagetestutil.h"
#include "qel2/error.h"

using controllertest::framesUntilDone;
using controllertest::runFrames;
using Qel::SmartPtr;

namespace {

class MotionTest : public ::testing::Test {
 protected:
  // Starts away from the origin, so absolute paths have to jump and relative ones have to add to
  // 50.
  SmartPtr<Sprite> sprite{new Sprite(50, 50, 0)};
};

void expectAt(Sprite* s, float x, float y, float tolerance = 1e-3f) {
  EXPECT_NEAR(s->getPosition().x, x, tolerance);
  EXPECT_NEAR(s->getPosition().y, y, tolerance);
}

TEST_F(MotionTest, AbsolutePathAtSpeedStartsAtFromAndEndsAtTo) {
  // Distance 500 at speed 100: five seconds.
  sprite->addController(new SCLinearPath(Point(0, 0), Point(300, 400), 100.0f, SCLinearPath::BY_SPEED));
  // Exact and before any step: attaching already puts the sprite at the start.
  expectAt(sprite.get(), 0, 0, 0);
  // 10 steps of 0.25 s are 2.5 of the 5 s, hence half the way.
  runFrames(sprite.get(), 0.25f, 10);
  expectAt(sprite.get(), 150, 200);
  EXPECT_EQ(framesUntilDone(sprite.get(), 0.25f, 20), 10);
  expectAt(sprite.get(), 300, 400, 0);
}

TEST_F(MotionTest, PathDurationsAndErrors) {
  struct Case {
    float value;
    int eType;
    float duration;
  };
  // Type 0 takes the value as the duration. Type 1 divides the distance by it, 500 / 50 = 10 s,
  // and speed 0 gives a very long duration instead of a division by zero.
  const Case cases[] = {{2.0f, 0, 2.0f}, {50.0f, 1, 10.0f}, {0.0f, 1, 100000.0f}, {-1.0f, 0, -1.0f}};
  for (const Case& c : cases) {
    SCLinearPath path(Point(0, 0), Point(300, 400), c.value, c.eType);
    EXPECT_FLOAT_EQ(path.getTimer()->getDuration(), c.duration) << c.value << " " << c.eType;
  }
  try {
    SCLinearPath bad(Point(10, 0), 1.0f, 2);
    FAIL();
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "Unsupported eType");
  }
  // A negative duration is expired from the start: the path jumps.
  sprite->addController(new SCLinearPath(Point(0, 0), Point(7, 9), -1.0f, 0));
  EXPECT_EQ(framesUntilDone(sprite.get(), 0.1f, 5), 1);
  expectAt(sprite.get(), 7, 9, 0);
}

TEST_F(MotionTest, RelativePathsAndOtherMotionsAddUp) {
  sprite->addController(new SCLinearPath(Point(100, 0), 1.0f, 0));
  sprite->addController(new SCLinearPath(Point(0, 100), 1.0f, 0));
  // Half of both paths: 50 to the right and 50 down, added to (50, 50).
  runFrames(sprite.get(), 0.25f, 2);
  expectAt(sprite.get(), 100, 100);
  // Dragged meanwhile: the drag stays, the paths go on from there.
  sprite->moveBy(Point(-20, 5));
  EXPECT_EQ(framesUntilDone(sprite.get(), 0.25f, 10), 2);
  // The drag leads to (80, 105), and the remaining halves add (50, 50).
  expectAt(sprite.get(), 130, 155);
}

TEST_F(MotionTest, Parabolas) {
  // B = -300 and C = 300: at p = 0.5 the vertical one stands at (50, -75).
  sprite->addController(new SCVerticalParabola(Point(0, 0), Point(100, 0), -100.0f, 1.0f));
  expectAt(sprite.get(), 50, 50, 0);  // no start of its own
  sprite->updateControllers(0.5f);
  // y = -300 * 0.5 + 300 * 0.25 = -75, while x runs evenly.
  expectAt(sprite.get(), 50, -75);
  EXPECT_EQ(framesUntilDone(sprite.get(), 0.5f, 5), 1);
  expectAt(sprite.get(), 100, 0);

  SmartPtr<Sprite> h(new Sprite(0, 0, 0));
  // The axes change roles: y runs evenly, 20 + 100 / 4 = 45, and x follows the curve.
  h->addController(new SCHorizontalParabola(Point(10, 20), Point(10, 120), 110.0f, 1.0f));
  h->updateControllers(0.25f);
  // B = 300, C = -300: x = 10 + 75 - 18.75.
  expectAt(h.get(), 66.25f, 45);
  h->finishControllers();
  EXPECT_EQ(h->getControllerCount(), 0);
  expectAt(h.get(), 10, 120);
}

TEST_F(MotionTest, SinusoidPath) {
  // Centre, turning point, 2 s for a full swing, and 0 for no time limit.
  SCSinusoidPath* swing = new SCSinusoidPath(Point(100, 100), Point(110, 90), 2.0f, 0.0f);
  sprite->addController(swing);
  expectAt(sprite.get(), 100, 100, 0);  // applied at start
  sprite->updateControllers(0.5f);      // a quarter swing
  expectAt(sprite.get(), 110, 90);
  sprite->updateControllers(1.0f);
  // 1.5 s are three quarters of a swing, so the sprite is at the opposite turning point.
  expectAt(sprite.get(), 90, 110);
  // Endless: finishing leaves it attached.
  runFrames(sprite.get(), 0.5f, 100);
  sprite->finishControllers();
  EXPECT_EQ(sprite->getControllerCount(), 1);

  SmartPtr<Sprite> timed(new Sprite());
  timed->addController(new SCSinusoidPath(Point(0, 0), Point(10, 0), 1.0f, 2.0f));
  EXPECT_EQ(framesUntilDone(timed.get(), 0.25f, 20), 8);
}

TEST_F(MotionTest, FinishLandsOnTheEnd) {
  struct Case {
    const char* name;
    SpriteController* controller;
    Point end;
  };
  // The end of the relative path counts from the sprite's start: 50 + 10 and 50 - 20. The
  // sinusoid's 0.5 s are half a swing, which is back at the centre.
  const Case cases[] = {
      {"relative path", new SCLinearPath(Point(10, -20), 4.0f, 0), Point(60, 30)},
      {"absolute path", new SCLinearPath(Point(1, 2), Point(3, 4), 1.0f, 1), Point(3, 4)},
      {"vertical parabola", new SCVerticalParabola(Point(0, 0), Point(8, 6), -30.0f, 2.0f), Point(8, 6)},
      {"timed sinusoid path", new SCSinusoidPath(Point(5, 5), Point(6, 5), 1.0f, 0.5f), Point(5, 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmartPtr<Sprite> s(new Sprite(50, 50, 0));
    s->addController(c.controller);
    s->updateControllers(0.1f);
    s->finishControllers();
    EXPECT_EQ(s->getControllerCount(), 0);
    expectAt(s.get(), c.end.x, c.end.y, 1e-2f);
  }
}

TEST_F(MotionTest, OneStepPositions) {
  imagetest::ScopedResourceServices services;
  SmartPtr<Image> image = imagetest::makeImage(10, 20, false, imagetest::solid(Color::Red));
  SmartPtr<Sprite> other(new Sprite(image, 0, 0, 0));
  sprite->setImage(image);
  sprite->addController(new SCSetScreenPosition(Point(30, 40), Image::ALIGN_HCENTER | Image::ALIGN_BOTTOM));
  EXPECT_EQ(framesUntilDone(sprite.get(), 0.1f, 3), 1);
  expectAt(sprite.get(), 30, 40, 0);
  // The image itself was re-anchored, for every sprite showing it.
  EXPECT_EQ(other->getImage()->getInsX(), 5);
  // The bottom is the last row of the picture, 20 - 1, not its height; the centre is 10 / 2.
  EXPECT_EQ(other->getImage()->getInsY(), 19);

  SmartPtr<Sprite> bare(new Sprite());
  // Without an image there is nothing to align, and the controller still completes.
  bare->addController(new SCSetScreenPosition(Point(3, 4), Image::ALIGN_RIGHT));
  bare->addController(new SCSetPosition(Point(-5, 6)));
  // Both act in the same step, and the one added later decides the position.
  EXPECT_EQ(framesUntilDone(bare.get(), 0.1f, 3), 1);
  expectAt(bare.get(), -5, 6, 0);
}

}  // namespace
