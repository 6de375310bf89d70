/*
 * Checks the controllers that change a sprite's look: opacity, visibility, tint, scale, rotation,
 * image and layer. Tests add a controller to a Sprite, pass time with updateControllers or the
 * frame helpers, and compare the sprite with values worked out by hand. Many kinds already act
 * when added, so the state is often read before the first update too. A timed controller leaves
 * the sprite's list at its end, seen through getControllerCount; finishControllers brings timed
 * kinds to their end state and leaves endless ones attached.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "anim/appearancecontrollers.h"
#include "controllertestkit.h"
#include "core/gamemode.h"
#include "imagetestutil.h"

using controllertest::framesUntilDone;
using controllertest::runFrames;
using Qel::SmartPtr;

namespace {

class AppearanceTest : public ::testing::Test {
 protected:
  SmartPtr<Sprite> sprite{new Sprite()};
};

void expectTint(Sprite* s, Color want) { EXPECT_EQ(s->getTint(), want) << s->getTint().toString().getChars(); }

TEST_F(AppearanceTest, AbsoluteFade) {
  sprite->addController(new SCLinearFade(0.0f, 1.0f, 0.5f, true));
  EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.0f);
  sprite->updateControllers(0.25f);
  EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.5f);
  sprite->finishControllers();
  EXPECT_FLOAT_EQ(sprite->getAlpha(), 1.0f);
  EXPECT_EQ(sprite->getControllerCount(), 0);
}

TEST_F(AppearanceTest, RelativeFadeCompoundsEveryFrame) {
  sprite->setAlpha(0.8f);
  // With false as the last argument each update multiplies the sprite's current opacity by the
  // fade's value, here 0.75, 0.5, 0.25 and 0. The result therefore depends on the number of
  // frames, not just on the time passed.
  sprite->addController(new SCLinearFade(1.0f, 0.0f, 1.0f, false));
  EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.8f);
  const float expected[] = {0.8f * 0.75f, 0.8f * 0.75f * 0.5f, 0.8f * 0.75f * 0.5f * 0.25f};
  for (float want : expected) {
    sprite->updateControllers(0.25f);
    EXPECT_FLOAT_EQ(sprite->getAlpha(), want);
  }
  EXPECT_EQ(framesUntilDone(sprite.get(), 0.25f, 5), 1);
  EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.0f);
}

TEST_F(AppearanceTest, SinusoidAlphaEndsAtItsEndTimeWithThatMomentsOpacity) {
  // The pulse swings by 0.2 around 0.4, once per second. The sprite owns the controller and
  // deletes it when done, so this pointer may be used only while the controller is attached.
  SCSinusoidAlpha* pulse = new SCSinusoidAlpha(0.2f, 0.6f, 1.0f, 0.0f);
  sprite->addController(pulse);
  EXPECT_NEAR(sprite->getAlpha(), 0.4f, 1e-6f);  // applied at start
  sprite->updateControllers(0.25f);
  EXPECT_NEAR(sprite->getAlpha(), 0.6f, 1e-5f);
  runFrames(sprite.get(), 0.25f, 40);
  EXPECT_EQ(sprite->getControllerCount(), 1);  // endless
  pulse->setDuration(12.0f);
  // The time so far is 0.25 + 40 * 0.25 = 10.25 s, so 1.75 s or 7 frames remain until 12.
  EXPECT_EQ(framesUntilDone(sprite.get(), 0.25f, 20), 7);  // at t = 12
  // The controller counts 6.28 per turn, not two pi. After 12 turns the sine is about -0.038 and
  // the opacity about 0.392, so this tolerance would reject an exact 0.4.
  const float atEnd = 0.4f + 0.2f * std::sin(12.0f * 6.28f);
  EXPECT_NEAR(sprite->getAlpha(), atEnd, 1e-5f);

  // The two-argument form swings between 0 and 1.
  SmartPtr<Sprite> other(new Sprite());
  SCSinusoidAlpha* full = new SCSinusoidAlpha(1.0f, 3.14159265f / 2.0f);
  other->addController(full);
  EXPECT_NEAR(other->getAlpha(), 1.0f, 1e-6f);
  full->setDuration(2.0f);
  other->updateControllers(0.5f);
  // At the current t = 0.5 the opacity is near 0, at t = 2 near 1, so the check shows that
  // finishing moves the time to the end first.
  other->finishControllers();  // jumps to t = 2
  EXPECT_EQ(other->getControllerCount(), 0);
  EXPECT_NEAR(other->getAlpha(), 0.5f + 0.5f * std::sin(2.0f * 6.28f + 3.14159265f / 2.0f), 1e-5f);
}

TEST_F(AppearanceTest, BlinkPhasesAndEnd) {
  sprite->addController(new SCBlink(0.3f, 0.3f, 1.8f));
  // Sampled in the middle of each phase: every period starts visible.
  const bool visible[] = {true, false, true, false, true, false};
  // Samples fall at 0.15, 0.45, 0.75 and so on up to 1.65 s, far from the phase borders where
  // rounding could decide the result.
  sprite->updateControllers(0.15f);
  for (bool want : visible) {
    EXPECT_EQ(sprite->isVisible(), want) << sprite->getControllerCount();
    sprite->updateControllers(0.3f);
  }
  // t = 1.95: visible and done.
  EXPECT_EQ(sprite->getControllerCount(), 0);
  EXPECT_TRUE(sprite->isVisible());

  // Done in the first frame past the duration, not at it.
  SmartPtr<Sprite> exact(new Sprite());
  exact->addController(new SCBlink(0.25f, 0.25f, 1.5f));
  // Twelve frames of 0.125 s reach 1.5 s exactly and do not end the blink; the thirteenth, at
  // 1.625 s, does. All these times are exact in binary.
  EXPECT_EQ(framesUntilDone(exact.get(), 0.125f, 20), 13);
}

TEST_F(AppearanceTest, LinearTintKeepsAlphaOpaqueUntilTheExactEnd) {
  sprite->addController(new SCLinearTint(Color(255, 0, 0, 128), Color(0, 0, 255, 64), 1.0f));
  expectTint(sprite.get(), Color(255, 0, 0, 128));
  sprite->updateControllers(0.5f);
  // Halfway each colour channel is 127.5 cut to 127. Alpha is 255 here, not the 96 that blending
  // 128 and 64 would give; the given alphas show only at the start and the end.
  expectTint(sprite.get(), Color(127, 0, 127, 255));
  EXPECT_EQ(framesUntilDone(sprite.get(), 0.5f, 5), 1);
  expectTint(sprite.get(), Color(0, 0, 255, 64));
}

TEST_F(AppearanceTest, PulseColorKeepsTheLowEightBits) {
  // The first colour is the middle of the swing and its distance to the second the full amplitude:
  // green is 150 plus or minus 105, so it runs from 45 to 255.
  sprite->addController(new SCPulseColor(Color(255, 150, 150, 255), Color(255, 255, 255, 255), 3.0f));
  const float quarter = 3.14159265f / 6.0f;  // sin(3 t) = 1
  sprite->updateControllers(quarter);
  Color c = sprite->getTint();
  EXPECT_EQ(c.r, 255);
  EXPECT_NEAR(c.g, 255, 1);
  EXPECT_EQ(c.b, c.g);
  EXPECT_EQ(c.a, 255);
  sprite->updateControllers(2.0f * quarter);  // sin = -1
  c = sprite->getTint();
  EXPECT_EQ(c.r, 255);
  EXPECT_NEAR(c.g, 45, 1);

  // Beyond 0..255 the channel wraps instead of clamping.
  SmartPtr<Sprite> wrap(new Sprite());
  wrap->addController(new SCPulseColor(Color(5, 5, 5, 255), Color(26, 5, 5, 255), 1.0f));
  wrap->updateControllers(7.0f * 3.14159265f / 6.0f);  // sin = -0.5: 5 - 10.5 cut to -5
  // -5 kept to its low eight bits is 256 - 5 = 251, where clamping would give 0.
  EXPECT_EQ(wrap->getTint().r, 251);
  wrap->finishControllers();
  EXPECT_EQ(wrap->getControllerCount(), 1);
}

TEST_F(AppearanceTest, PaletteTintsFromTheTopRow) {
  // Declared before the palette, so it is destroyed after it.
  imagetest::ScopedResourceServices services;
  const Color cols[] = {Color(10, 0, 0, 255), Color(20, 0, 0, 255), Color(30, 0, 0, 200), Color(40, 0, 0, 255)};
  // The second row is white, so a read from the wrong row shows up as a wrong tint.
  SmartPtr<Image> palette = imagetest::makeImage(4, 2, true, [&](int x, int y) { return y == 0 ? cols[x] : Color::White; });
  sprite->addController(new SCApplyPalette(palette, 1.0f));
  expectTint(sprite.get(), Color(255, 255, 255, 255));  // nothing at start
  // The column is the elapsed share times the width less one: 0.5 * 3 = 1.5, then 0.75 * 3 = 2.25
  // cut to 2, and 3 only at the very end.
  sprite->updateControllers(0.5f);                      // x = 1.5 cut to 1
  expectTint(sprite.get(), cols[1]);
  sprite->updateControllers(0.25f);
  expectTint(sprite.get(), cols[2]);
  EXPECT_EQ(framesUntilDone(sprite.get(), 0.25f, 5), 1);
  expectTint(sprite.get(), cols[3]);

  // With one column the factor is 0, so the same pixel is used at any time and no read goes past
  // the image.
  SmartPtr<Image> single = imagetest::makeImage(1, 1, true, imagetest::solid(Color(1, 2, 3, 4)));
  SmartPtr<Sprite> other(new Sprite());
  other->addController(new SCApplyPalette(single, 1.0f));
  for (int i = 0; i < 4; ++i) {
    other->updateControllers(0.25f);
    expectTint(other.get(), Color(1, 2, 3, 4));
  }
  EXPECT_EQ(other->getControllerCount(), 0);
}

TEST_F(AppearanceTest, LinearScale) {
  sprite->addController(new SCScale(1.0f, 3.0f, 1.0f));
  EXPECT_EQ(sprite->getScale(), Point(1, 1));
  sprite->updateControllers(0.25f);
  EXPECT_EQ(sprite->getScale(), Point(1.5f, 1.5f));
  sprite->finishControllers();
  EXPECT_EQ(sprite->getScale(), Point(3, 3));

  SmartPtr<Sprite> axes(new Sprite());
  // The five-argument form takes start and end for x, then for y, then the duration: x goes from 1
  // to 2 while y goes from -1 to 0.
  axes->addController(new SCScale(1.0f, 2.0f, -1.0f, 0.0f, 0.5f));
  EXPECT_EQ(axes->getScale(), Point(1, -1));
  axes->updateControllers(0.25f);
  EXPECT_EQ(axes->getScale(), Point(1.5f, -0.5f));
  EXPECT_EQ(framesUntilDone(axes.get(), 0.25f, 5), 1);
  EXPECT_EQ(axes->getScale(), Point(2, 0));
}

TEST_F(AppearanceTest, SinusoidScaleAndRotation) {
  // The last argument is the duration, and 0 makes the swing endless. The scale moves by 0.5
  // around 1.5; the rotation below moves by 20 around 10, at half a turn of the sine per second.
  sprite->addController(new SCSinusoidScale(1.0f, 2.0f, 1.0f, 0.0f, 0.0f));
  sprite->addController(new SCSinusoidRotate(-10.0f, 30.0f, 0.5f));
  EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.5f);
  EXPECT_FLOAT_EQ(sprite->getRotation(), 10.0f);
  sprite->updateControllers(0.25f);
  EXPECT_NEAR(sprite->getScaleX(), 2.0f, 1e-5f);
  EXPECT_NEAR(sprite->getRotation(), 10.0f + 20.0f * std::sin(0.25f * 6.28f * 0.5f), 1e-4f);
  // 1.5 s at 0.5 per second is three quarters of a period, where the sine is -1: 10 - 20 = -10.
  sprite->updateControllers(1.25f);  // t = 1.5: the rotation at its lowest
  EXPECT_NEAR(sprite->getRotation(), -10.0f, 1e-3f);

  SmartPtr<Sprite> timed(new Sprite());
  timed->addController(new SCSinusoidScale(1.0f, 2.0f, 2.0f, 0.0f, 1.0f));
  EXPECT_EQ(framesUntilDone(timed.get(), 0.25f, 10), 4);
}

TEST_F(AppearanceTest, GrowBounceKeepsAMirroredSpriteMirrored) {
  // The negative x scale mirrors the sprite. That sign must survive the bounce, even though the
  // bounce starts at scale 0.
  sprite->setScaleXY(-1.0f, 1.0f);
  sprite->addController(new SCGrowBounce(0.0f, 1.2f, 1.0f, 0.5f));
  float peak = 0.0f;
  int frames = 0;
  // The limit of 10 frames ends the test even if the controller never finishes; 0.5 s in steps of
  // 0.125 s should take 4.
  while (sprite->getControllerCount() > 0 && frames < 10) {
    sprite->updateControllers(0.125f);
    ++frames;
    EXPECT_LT(sprite->getScaleX(), 0.0f) << frames;
    EXPECT_FLOAT_EQ(sprite->getScaleY(), -sprite->getScaleX());
    peak = std::max(peak, sprite->getScaleY());
  }
  EXPECT_EQ(frames, 4);
  EXPECT_GT(peak, 1.19f);
  EXPECT_NEAR(sprite->getScaleX(), -1.0f, 1e-5f);
  EXPECT_NEAR(sprite->getScaleY(), 1.0f, 1e-5f);
}

TEST_F(AppearanceTest, GrowBounceOutsideItsPeakIsNeverNaN) {
  struct Case {
    float start, peak, end, duration;
  };
  // In the first four cases the start or end divided by the peak lies outside -1..1 or is a
  // division by zero, such as 1.5 / 1, 0.5 / 0 and -3 / 1. The last case has no duration.
  const Case cases[] = {{1.5f, 1.0f, 2.0f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f},
                        {-3.0f, 1.0f, 0.5f, 1.0f}, {0.5f, 1.0f, 0.8f, 0.0f}};
  for (const Case& c : cases) {
    SmartPtr<Sprite> s(new Sprite());
    s->addController(new SCGrowBounce(c.start, c.peak, c.end, c.duration));
    // Five updates of 0.25 s pass 1.25 s, more than the longest duration in the table.
    for (int i = 0; i < 5 && s->getControllerCount() > 0; ++i) {
      EXPECT_FALSE(std::isnan(s->getScaleX()) || std::isnan(s->getScaleY())) << c.start << " " << c.peak;
      s->updateControllers(0.25f);
    }
    EXPECT_EQ(s->getControllerCount(), 0);
    EXPECT_FALSE(std::isnan(s->getScaleX()));
    // The final scale is limited by the peak: the first case asks for 2 but may end at 1 at most,
    // and the cases with peak 0 end at 0.
    EXPECT_LE(std::fabs(s->getScaleX()), std::fabs(c.peak) + 1e-6f);
  }
  // An end above the peak ends at the peak.
  SmartPtr<Sprite> s(new Sprite());
  s->addController(new SCGrowBounce(0.5f, 1.0f, 2.0f, 1.0f));
  s->finishControllers();
  EXPECT_NEAR(s->getScaleX(), 1.0f, 1e-5f);
}

TEST_F(AppearanceTest, RotateTurnsTheShortWay) {
  // From 350 to 10 the short way is 20 degrees forward, not 340 back. The angle is not brought
  // back below 360, so the turn passes 360 and ends at 370.
  sprite->addController(new SCRotate(350.0f, 10.0f, 1.0f));
  EXPECT_FLOAT_EQ(sprite->getRotation(), 350.0f);
  sprite->updateControllers(0.5f);
  EXPECT_FLOAT_EQ(sprite->getRotation(), 360.0f);
  EXPECT_EQ(framesUntilDone(sprite.get(), 0.5f, 5), 1);
  EXPECT_FLOAT_EQ(sprite->getRotation(), 370.0f);

  SmartPtr<Sprite> spin(new Sprite());
  spin->setRotation(5.0f);
  // With a single argument the controller turns endlessly by that many degrees per second,
  // starting from the sprite's own rotation: 5 + 90 * 1.5 = 140.
  spin->addController(new SCRotate(90.0f));
  EXPECT_FLOAT_EQ(spin->getRotation(), 5.0f);
  runFrames(spin.get(), 0.5f, 3);
  EXPECT_FLOAT_EQ(spin->getRotation(), 140.0f);
  spin->finishControllers();
  EXPECT_FLOAT_EQ(spin->getRotation(), 140.0f);
  EXPECT_EQ(spin->getControllerCount(), 1);
}

TEST_F(AppearanceTest, OneStepKindsActAtTheirFirstUpdate) {
  imagetest::ScopedResourceServices services;
  SmartPtr<Image> a = imagetest::makeImage(8, 6, false, imagetest::solid(Color::Red));
  SmartPtr<Image> b = imagetest::makeImage(4, 4, false, imagetest::solid(Color::Blue));
  // The replacement by name below finds its image under this cache key.
  services.services.cache.set("named", b);
  GameMode mode;
  mode.addSprite(sprite);
  // Sits on layer 2 so that moving the first sprite to layer 5 must place it second in the mode's
  // order.
  SmartPtr<Sprite> other(new Sprite(0, 0, 2));
  mode.addSprite(other);

  sprite->addController(new SCSetImage(a, Point(7, 8), 0.25f));
  EXPECT_FALSE(sprite->getImage());  // nothing at start
  EXPECT_EQ(framesUntilDone(sprite.get(), 0.1f, 3), 1);
  EXPECT_EQ(sprite->getImage().get(), a.get());
  EXPECT_EQ(sprite->getPosition(), Point(7, 8));
  EXPECT_FLOAT_EQ(sprite->getAlpha(), 0.25f);

  // Hidden on purpose: replacing the image must also make the sprite visible again.
  sprite->setVisible(false);
  SCReplaceImage* byName = new SCReplaceImage("named");
  // The name alone gives no image yet; the sprite receives it at the controller's first update.
  EXPECT_FALSE(byName->getImage());
  sprite->addController(byName);
  EXPECT_EQ(framesUntilDone(sprite.get(), 0.1f, 3), 1);
  EXPECT_EQ(sprite->getImage().get(), b.get());
  EXPECT_TRUE(sprite->isVisible());
  SCReplaceImage* byImage = new SCReplaceImage(a);
  EXPECT_EQ(byImage->getImage().get(), a.get());
  sprite->addController(byImage);
  // Controllers run in the order they were added, so this one already finds the 8 by 6 image a on
  // the sprite. Added before the replacement, it would move the point of b instead.
  sprite->addController(new SCSetInsPoint(Image::ALIGN_RIGHT | Image::ALIGN_VCENTER));
  sprite->addController(new SCSetZOrder(5));
  EXPECT_EQ(framesUntilDone(sprite.get(), 0.1f, 3), 1);
  EXPECT_EQ(sprite->getImage().get(), a.get());
  // Right is the last column, 8 - 1 = 7, and the vertical centre is 6 / 2 = 3. The point is stored
  // in the image itself, so everything that shows a shares it.
  EXPECT_EQ(a->getInsX(), 7);
  EXPECT_EQ(a->getInsY(), 3);
  EXPECT_EQ(sprite->getLayer(), 5);
  Qel::List<SmartPtr<Sprite>> order = mode.getSprites();
  EXPECT_EQ(order.get(1).get(), sprite.get());  // re-sorted above layer 2
}

// Endless kinds stay attached after finishControllers; timed ones land on
// their end state and go.
TEST_F(AppearanceTest, FinishTable) {
  // One row of the table: make builds a fresh controller, which the sprite then owns, stays tells
  // whether it must survive finishing, and check looks at the sprite afterwards.
  struct Case {
    const char* name;
    std::function<SpriteController*()> make;
    bool stays;
    std::function<void(Sprite*)> check;
  };
  // The timed sinusoid scale ends half a period in, at 1.5 + 0.5 * sin(3.14), about 1.5008. This
  // is why its tolerance is 1e-3 and not tighter.
  const std::vector<Case> cases = {
      {"fade", [] { return new SCLinearFade(1, 0.25f, 3, true); }, false,
       [](Sprite* s) { EXPECT_FLOAT_EQ(s->getAlpha(), 0.25f); }},
      {"sinusoid alpha", [] { return new SCSinusoidAlpha(1, 0); }, true, [](Sprite*) {}},
      {"untimed blink", [] { return new SCBlink(0.1f, 0.1f, 0); }, true, [](Sprite*) {}},
      {"timed blink", [] { return new SCBlink(0.1f, 0.1f, 5); }, false,
       [](Sprite* s) { EXPECT_TRUE(s->isVisible()); }},
      {"tint", [] { return new SCLinearTint(Color::Red, Color(1, 2, 3, 4), 3); }, false,
       [](Sprite* s) { EXPECT_EQ(s->getTint(), Color(1, 2, 3, 4)); }},
      {"pulse", [] { return new SCPulseColor(Color::Red, Color::White, 3); }, true, [](Sprite*) {}},
      {"scale", [] { return new SCScale(1, 2, 0.5f, 0.25f, 3); }, false,
       [](Sprite* s) { EXPECT_EQ(s->getScale(), Point(2, 0.25f)); }},
      {"sinusoid scale", [] { return new SCSinusoidScale(1, 2, 1, 0, 0); }, true, [](Sprite*) {}},
      {"timed sinusoid scale", [] { return new SCSinusoidScale(1, 2, 1, 0, 0.5f); }, false,
       [](Sprite* s) { EXPECT_NEAR(s->getScaleX(), 1.5f, 1e-3f); }},
      {"grow bounce", [] { return new SCGrowBounce(0, 2, 1, 3); }, false,
       [](Sprite* s) { EXPECT_NEAR(s->getScaleX(), 1.0f, 1e-5f); }},
      {"rotate", [] { return new SCRotate(10, 50, 3); }, false,
       [](Sprite* s) { EXPECT_FLOAT_EQ(s->getRotation(), 50.0f); }},
      {"speed rotation", [] { return new SCRotate(45); }, true, [](Sprite*) {}},
      {"sinusoid rotation", [] { return new SCSinusoidRotate(0, 10, 1); }, true, [](Sprite*) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmartPtr<Sprite> s(new Sprite());
    s->addController(c.make());
    // 0.3 s is shorter than every duration in the table, the smallest being 0.5, so a timed kind
    // is still running here and only finishControllers can bring it to its end state.
    s->updateControllers(0.3f);
    s->finishControllers();
    EXPECT_EQ(s->getControllerCount(), c.stays ? 1 : 0);
    c.check(s.get());
  }
}

}  // namespace
