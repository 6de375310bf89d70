/*
 * Tests single particles, then the emitters that make them. Particles are stepped by hand with
 * fractions of a second that are mostly exact in binary, so many results can be compared for
 * equality. Emitters are loaded from short texts and driven by emit or by frame updates. Where
 * chance is involved, a test seeds the emitters' shared generator and repeats the draws with its
 * own, so those tests depend on the order of draws in the emitter. The mode's sprite list shows
 * whether particles clean up after themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anim/particle.h"
#include "anim/particletestkit.h"

using particletest::errorText;
using particletest::paletteColor;
using Qel::SmartPtr;

namespace {

class ParticleTest : public particletest::ParticleFixture {
 protected:
  SmartPtr<Image> image(const char* name) { return app->getImage(name); }
  // A particle with no settings of its own, so a test sees the effect of just the ones it adds.
  SmartPtr<Particle> still(int x = 0, int y = 0) { return SmartPtr<Particle>(new Particle(mode, x, y, image("dot"), 0)); }
  // Gives an empty string when nothing is thrown, so a missing error shows up as a mismatch in the
  // caller.
  std::string emitError(ParticleEmitter* e) {
    try {
      e->emit(1);
      return "";
    } catch (const Qel::Exception& ex) {
      return errorText(ex);
    }
  }
};

// --- particles on their own ---

TEST_F(ParticleTest, StartDelayHoldsTheParticle) {
  SmartPtr<Particle> p = still(10, 20);
  p->setSpeed(10, 0);
  p->setDelay(2);
  // 31 steps are 1.9375 s, the last moment before the delay of 2 s is over.
  for (int i = 0; i < 31; ++i) p->update(1.0f / 16);
  EXPECT_EQ(p->getPosition(), Point(10, 20));
  EXPECT_EQ(p->getAge(), 0.0f);
  // The step in which the delay runs out counts in full.
  p->update(1.0f / 16);
  EXPECT_EQ(p->getAge(), 1.0f / 16);
  // One full step of movement: 10 + 10 / 16.
  EXPECT_EQ(p->getSprite()->getPosition(), Point(10.625f, 20));
}

TEST_F(ParticleTest, FadeFractionsOverTheLifetime) {
  struct Case {
    float fadeIn, fadeOut;
    std::vector<float> alphas;  // at 0.125, 0.25, ..., 1.0 s
  };
  // A fade-in up to 0.25 is half done at 0.125 s, and a fade-out from 0.75 is half done at 0.875
  // s. Fractions 0 and 1 mean no fading, even in the last step, where the formula's range is
  // empty.
  const Case cases[] = {
      {0.25f, 0.75f, {0.5f, 1, 1, 1, 1, 1, 0.5f, 0}},
      {0.0f, 1.0f, {1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SmartPtr<Particle> p = still();
    p->setLifetime(1);
    p->setMaxAlpha(1);
    p->setFade(c.fadeIn, c.fadeOut);
    std::vector<float> alphas;
    for (int i = 0; i < 8; ++i) {
      p->update(0.125f);
      alphas.push_back(p->getSprite()->getAlpha());
    }
    // Exact equality works because eighths of a second and the resulting alphas have no rounding.
    EXPECT_EQ(alphas, c.alphas) << c.fadeIn;
    EXPECT_TRUE(p->isDead());
  }
}

TEST_F(ParticleTest, SpeedWithAcceleration) {
  SmartPtr<Particle> p = still();
  p->setSpeed(10, 0);
  p->setAcceleration(0, 20);
  p->update(0.5f);
  EXPECT_EQ(p->getSpeed(), Point(10, 10));
  // The speed is changed first and the new value moves the particle: y = (20 * 0.5) * 0.5 = 5.
  // Moving with the average speed would give 2.5.
  EXPECT_EQ(p->getPosition(), Point(5, 5));
  EXPECT_EQ(p->getSprite()->getPosition(), Point(5, 5));
}

TEST_F(ParticleTest, RotationFollowsTheDirectionOrTheAngleRange) {
  SmartPtr<Particle> moving = still();
  moving->setSpeed(10, 0);
  moving->setRotateWithDirection(true, 90);
  moving->update(0.1f);
  EXPECT_FLOAT_EQ(moving->getSprite()->getRotation(), 90);
  SmartPtr<Particle> resting = still();
  resting->setRotateWithDirection(true, 45);
  resting->update(0.1f);
  // At rest there is no direction, so the offset alone remains.
  EXPECT_FLOAT_EQ(resting->getSprite()->getRotation(), 45);
  SmartPtr<Particle> turning = still();
  turning->setLifetime(2);
  turning->setAngleRange(10, 50);
  turning->update(0.5f);
  // A quarter of the lifetime: 10 + 40 / 4.
  EXPECT_FLOAT_EQ(turning->getSprite()->getRotation(), 20);
  // Without a setting the rotation is held at 0.
  SmartPtr<Particle> plain = still();
  plain->getSprite()->setRotation(33);
  plain->update(0.1f);
  EXPECT_EQ(plain->getSprite()->getRotation(), 0);
}

TEST_F(ParticleTest, PaletteColumnOverTheLifetime) {
  SmartPtr<Particle> p = still();
  p->setLifetime(1);
  p->setPalette(image("pal"));
  std::vector<Color> tints;
  for (int i = 0; i < 8; ++i) {
    p->update(0.125f);
    tints.push_back(p->getSprite()->getTint());
  }
  // The column is the part of the lifetime times four, cut to a whole number: 0.125 gives 0.5,
  // column 0, and 0.25 gives column 1. At the very end the result would be 4, so it is held at the
  // last column, 3.
  EXPECT_EQ(tints, (std::vector<Color>{paletteColor(0), paletteColor(1), paletteColor(1), paletteColor(2),
                                       paletteColor(2), paletteColor(3), paletteColor(3), paletteColor(3)}));
}

TEST_F(ParticleTest, LifetimeZeroDiesAtOnceWithItsEndState) {
  SmartPtr<Particle> p = still();
  // With no lifetime, the part lived cannot be found by division; the particle goes straight to
  // the end values of scale, angle and palette.
  p->setLifetime(0);
  p->setScaleRange(1, 3);
  p->setAngleRange(0, 90);
  p->setPalette(image("pal"));
  p->setFade(0, 0);
  p->update(0.01f);
  EXPECT_TRUE(p->isDead());
  EXPECT_EQ(p->getSprite()->getScaleX(), 3);
  EXPECT_EQ(p->getSprite()->getRotation(), 90);
  EXPECT_EQ(p->getSprite()->getTint(), paletteColor(3));
  // Unlike the other settings, the opacity does not go to a faded-out end here but stays at 1.
  EXPECT_EQ(p->getSprite()->getAlpha(), 1);
}

TEST_F(ParticleTest, AnimationParticleDiesWithItsAnimation) {
  SmartPtr<Particle> p(new Particle(mode, 0, 0, app->getAnimation("spark.anim"), 4));
  ASSERT_TRUE(p->getAnimSprite());
  EXPECT_EQ(p->getSprite()->getLayer(), 4);
  EXPECT_TRUE(mode->hasSprite(p->getSprite()));
  // No lifetime is set, so the animation alone decides: still running at 0.15 s, over at 0.25 s.
  p->update(0.15f);
  EXPECT_EQ(p->getAnimSprite()->getFrameIndex(), 1);
  EXPECT_FALSE(p->isDead());
  p->update(0.1f);
  EXPECT_TRUE(p->isDead());
}

TEST_F(ParticleTest, DestructorTakesTheSpriteOut) {
  SmartPtr<Particle> p = still();
  SmartPtr<Sprite> sprite = p->getSprite();
  EXPECT_TRUE(mode->hasSprite(sprite));
  // Drops the last reference and so runs the destructor. The sprite pointer held here keeps the
  // sprite itself alive for the question that follows.
  p = SmartPtr<Particle>();
  EXPECT_FALSE(mode->hasSprite(sprite));
  SmartPtr<Particle> kept = still();
  kept->setRemoveSpriteOnDestroy(false);
  sprite = kept->getSprite();
  kept = SmartPtr<Particle>();
  EXPECT_TRUE(mode->hasSprite(sprite));
  try {
    Particle orphan(nullptr, 0, 0, image("dot"), 0);
    FAIL() << "no exception";
  } catch (const Qel::AssertFailException& e) {
    // The message quotes the checked expression, so renaming that member changes this text.
    EXPECT_STREQ(e.getMessage(), "Assertion failed : m_pMode");
  }
}

TEST_F(ParticleTest, FarOffPositionsStayDefined) {
  SmartPtr<Particle> p = still();
  p->setSpeed(1e5f, -1e5f);  // the speed limit
  // The movement is about 1e35, still finite as a float but far outside int, where a plain
  // conversion is undefined in C++. The sprite's coordinates stop at the limits of int.
  p->update(1e30f);
  EXPECT_EQ(p->getSprite()->getX(), 2147483647);
  // Written as a difference because 2147483648 does not fit an int literal.
  EXPECT_EQ(p->getSprite()->getY(), -2147483647 - 1);
  SmartPtr<ParticleEmitter> e(new ParticleEmitter(mode));
  e->setPosition(Point(NAN, 1e20f));
  // NaN becomes 0 and 1e20 the upper limit. As a float, 2147483647 is rounded to 2147483648, on
  // both sides of the comparison.
  EXPECT_EQ(e->getPosition(), Point(0, 2147483647.0f));
}

// --- emission ---

TEST_F(ParticleTest, EmissionDrawsInOrder) {
  SmartPtr<ParticleEmitter> e = load("order.emitter",
                                     "image dot\nradiusrange 10 20\nlifetimerange 1 2\nstartscalerange 1 2\n"
                                     "endscalerange 3 4\nspeedtype radial\nspeedrange 5 6 7 8\n"
                                     "accelerationrange 1 2 3 4\ndelayrange 0 0.5\nstartanglerange 0 10\n"
                                     "endanglerange 20 30\neffectscale 2\n");
  e->setPositionXY(100, 200);
  // One generator serves all emitters, so it is seeded right before the emission; any draw in
  // between would shift the values.
  ParticleEmitter::getRandom().seed(42);
  e->emit(1);
  Qel::Random r;
  r.seed(42);
  // From here on the calls must match the emitter's draws in number and order. Adding, dropping or
  // moving one in the emitter changes all values after it, and with them the look of seeded
  // effects.
  double theta = r.getDouble(0, 6.2831855f);
  // effectscale 2 doubles the radius, the scales, the speed and the acceleration. Lifetime, delay
  // and angles stay as drawn.
  double radius = r.getDouble(10, 20) * 2;
  float life = static_cast<float>(r.getDouble(1, 2));
  float start = static_cast<float>(r.getDouble(1, 2)) * 2;
  float end = static_cast<float>(r.getDouble(3, 4)) * 2;
  // For radial speed, x and y have ranges of their own, and both are turned by the angle at which
  // the particle was placed.
  float vx = static_cast<float>(r.getDouble(5, 6)) * std::cos(static_cast<float>(theta)) * 2;
  float vy = static_cast<float>(r.getDouble(7, 8)) * std::sin(static_cast<float>(theta)) * 2;
  float ax = static_cast<float>(r.getDouble(1, 2)) * 2;
  float ay = static_cast<float>(r.getDouble(3, 4)) * 2;
  float delay = static_cast<float>(r.getDouble(0, 0.5));
  float sa = static_cast<float>(r.getDouble(0, 10));
  float ea = static_cast<float>(r.getDouble(20, 30));

  ASSERT_EQ(e->getParticleCount(), 1);
  SmartPtr<Particle> p = e->getParticles().get(0);
  // The starting point is cut to whole coordinates, while the origin checked below is the
  // emitter's position and not this point.
  EXPECT_EQ(p->getPosition().x, std::trunc(100 + static_cast<float>(radius) * std::cos(static_cast<float>(theta))));
  EXPECT_EQ(p->getPosition().y, std::trunc(200 + static_cast<float>(radius) * std::sin(static_cast<float>(theta))));
  EXPECT_EQ(p->getLifetime(), life);
  EXPECT_EQ(p->getStartScale(), start);
  EXPECT_EQ(p->getEndScale(), end);
  EXPECT_FLOAT_EQ(p->getSpeed().x, vx);
  EXPECT_FLOAT_EQ(p->getSpeed().y, vy);
  EXPECT_EQ(p->getAcceleration(), Point(ax, ay));
  EXPECT_EQ(p->getDelay(), delay);
  EXPECT_EQ(p->getStartAngle(), sa);
  EXPECT_EQ(p->getEndAngle(), ea);
  EXPECT_EQ(p->getOwnerEmitter(), e.get());
  EXPECT_EQ(p->getOrigin(), Point(100, 200));
}

TEST_F(ParticleTest, RateFillsToTheMaximumAndKeepsTheBacklog) {
  SmartPtr<ParticleEmitter> e = load("rate.emitter", "image dot\nemissionrate 10\nmaxparticles 5\nlifetimerange 10 10");
  // Ten a second for 0.5 s makes 5, which is already the maximum.
  run(e.get(), 8);  // 0.5 s
  EXPECT_EQ(e->getParticleCount(), 5);
  run(e.get(), 8);
  EXPECT_EQ(e->getParticleCount(), 5);
  // The second half second owes 5 more. They are kept, not dropped, because there is no room for
  // them.
  EXPECT_NEAR(e->getAccumulator(), 5.0f, 1e-4f);
  // Lifetime 0 makes them die at their next update.
  for (int i = 0; i < 5; ++i) e->getParticles().get(i)->setLifetime(0);
  e->onUpdate(1.0f / 16);  // they die after this frame's emission
  EXPECT_EQ(e->getParticleCount(), 0);
  e->onUpdate(1.0f / 16);  // the backlog comes out at once
  EXPECT_EQ(e->getParticleCount(), 5);
  // Two frames add 10 / 16 each to the 5 owed, and the 5 just made are taken off, which leaves
  // 1.25.
  EXPECT_NEAR(e->getAccumulator(), 5.0f + 2 * 0.625f - 5, 1e-4f);
}

TEST_F(ParticleTest, MinimumAndBursts) {
  // Rate 0 rules out ordinary emission, so the three can come from the minimum alone.
  SmartPtr<ParticleEmitter> e = load("min.emitter", "image dot\nminparticles 3\nemissionrate 0\n");
  e->onUpdate(0.01f);
  EXPECT_EQ(e->getParticleCount(), 3);
  SmartPtr<ParticleEmitter> two = load("two.emitter", "image dot\nanimation spark.anim\nmaxparticles 100");
  two->emit(0);
  EXPECT_EQ(two->getParticleCount(), 0);
  two->emit(-1);
  // The maximum counts for each type in a burst: two types make 2 * 100.
  EXPECT_EQ(two->getParticleCount(), 200);
  // The 3 of the first emitter plus these 200.
  EXPECT_EQ(mode->getSprites().size(), 203);
  // A minimum without a particle type adds nothing and stops.
  SmartPtr<ParticleEmitter> empty = load("empty.emitter", "minparticles 3");
  empty->onUpdate(0.01f);
  EXPECT_EQ(empty->getParticleCount(), 0);
}

TEST_F(ParticleTest, EmissionDelayEmitsOnceASecond) {
  SmartPtr<ParticleEmitter> e = load("timed.emitter", "image dot\nemissiondelay 1 1\n");
  std::vector<int> counts;
  for (int s = 0; s < 4; ++s) {
    // 15 frames stop just short of a full second and the 16th completes it, so the counts change
    // at the second of the two readings: 0, 1, then 1, 2.
    run(e.get(), 15);
    counts.push_back(e->getParticleCount());
    run(e.get(), 1);
    counts.push_back(e->getParticleCount());
  }
  EXPECT_EQ(counts, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 4}));
}

TEST_F(ParticleTest, TwoSegmentPath) {
  SmartPtr<ParticleEmitter> e = load("path.emitter",
                                     "image dot\nspeedtype bezier\nbeziersegment 0 0 0 10 10 10 10 0 1\n"
                                     "beziersegment 10 0 20 0 20 20 30 20 1\n");
  e->emit(1);
  SmartPtr<Particle> p = e->getParticles().get(0);
  ASSERT_EQ(p->getCurveCount(), 2);
  // 1.5 s: the first curve takes 1 s, which leaves the second at its middle.
  for (int i = 0; i < 3; ++i) p->update(0.5f);
  // The middle of the second curve: (P1 + 3 P2 + 3 P3 + P4) / 8.
  EXPECT_EQ(p->getPosition(), Point((10 + 60 + 60 + 30) / 8.0f, (0 + 0 + 60 + 20) / 8.0f));
  // At 2 s the particle stands on the last point and still lives. It takes one more update, with
  // no curve left, to end it.
  p->update(0.5f);
  EXPECT_FALSE(p->isDead());
  EXPECT_EQ(p->getPosition(), Point(30, 20));
  p->update(0.5f);
  EXPECT_TRUE(p->isDead());
}

TEST_F(ParticleTest, PathAdjustments) {
  SmartPtr<ParticleEmitter> e = load("adjust.emitter",
                                     "image dot\nspeedtype bezier\nbeziersegment 0 0 0 0 0 0 100 0 1 adjust_none 5\n"
                                     "beziersegment 0 0 0 0 0 0 0 0 1 adjust_first_point 0\n"
                                     "beziersegment 100 0 100 0 100 0 110 0 1 adjust_rotational 0\n");
  e->emit(1);
  SmartPtr<Particle> p = e->getParticles().get(0);
  // Curves number their points from p0, so p3 is the end point that the messages below call P4.
  Point displaced = p->getCurve(0)->p3;
  // The 5 after adjust_none moves the end point by that distance in a random direction, so the
  // length can be checked but not the place.
  EXPECT_NEAR((displaced - Point(100, 0)).length(), 5, 1e-4);
  // adjust_first_point starts the curve where the previous one really ended, though the file says
  // (0, 0).
  EXPECT_EQ(p->getCurve(1)->p0, displaced);
  // The third segment turns about the undisplaced end towards the displaced one.
  Point end = p->getCurve(2)->p3 - Point(100, 0);
  // Turning keeps the distance: (110, 0) is 10 from (100, 0) before and after. The angle must be
  // that of the displacement.
  EXPECT_NEAR(end.length(), 10, 1e-3);
  EXPECT_NEAR(end.angle(), (displaced - Point(100, 0)).angle(), 1e-2);

  // These texts load without complaint and fail on emission. Both adjustments need a previous
  // segment, and that segment must carry an adjustment value of its own.
  const char* const bad[][2] = {
      {"beziersegment 0 0 0 0 0 0 0 0 1 adjust_first_point 0",
       "FatalErrorException: Particle Bezier: First Point adjust without previous segment"},
      {"beziersegment 0 0 0 0 0 0 0 0 1\nbeziersegment 0 0 0 0 0 0 0 0 1 adjust_first_point 0",
       "FatalErrorException: Particle Bezier: First Point adjust without a previous P4 radius defined"},
      {"beziersegment 0 0 0 0 0 0 0 0 1 adjust_rotational 0",
       "FatalErrorException: Particle Bezier: Rotational adjust without previous segment"},
      {"beziersegment 0 0 0 0 0 0 0 0 1\nbeziersegment 0 0 0 0 0 0 0 0 1 adjust_rotational 0",
       "FatalErrorException: Particle Bezier: Rotational adjust without a previous P4 radius defined"},
  };
  int n = 0;
  for (const auto& c : bad) {
    // A new name for each text, as a name that has been loaded is not read again.
    std::string name = "bad" + std::to_string(++n) + ".emitter";
    SmartPtr<ParticleEmitter> b = load(name.c_str(), std::string("image dot\nspeedtype bezier\n") + c[0]);
    EXPECT_EQ(emitError(b.get()), c[1]);
  }
}

TEST_F(ParticleTest, PolarParticleAtItsOriginStays) {
  // The last pair, 0 and 10, is a radius. At the origin itself there is no direction to move in,
  // so the radial speed of 50 has no effect.
  SmartPtr<ParticleEmitter> e = load("polar.emitter", "image dot\nspeedtype polar\nspeedrange 50 50 0 0 0 10\n");
  e->setPositionXY(50, 50);
  e->emit(1);
  run(e.get(), 16);
  EXPECT_EQ(e->getParticles().get(0)->getPosition(), Point(50, 50));
  // Outside the radius it moves away from the origin at the radial speed.
  SmartPtr<ParticleEmitter> far = load("polarfar.emitter", "image dot\nspeedtype polar\nspeedrange 50 50 0 0\n"
                                                          "type rect\nrectsize 0 0\n");
  far->setPositionXY(50, 50);
  far->emit(1);
  SmartPtr<Particle> p = far->getParticles().get(0);
  p->attachToEmitter(far.get());
  // The origin is taken when the particle is attached, so moving the emitter needs a second attach
  // to have an effect.
  far->setPositionXY(40, 50);
  p->attachToEmitter(far.get());  // origin (40, 50), particle 10 to its right
  far->onUpdate(0.5f);
  // Half a second at 50 adds 25 to x = 50, straight away from the origin on the left.
  EXPECT_NEAR(p->getPosition().x, 75, 1e-3);
  EXPECT_NEAR(p->getPosition().y, 50, 1e-3);
}

TEST_F(ParticleTest, RelativeParticleFollowsItsEmitterUntilDetached) {
  SmartPtr<ParticleEmitter> e = load("rel.emitter", "image dot\nrelativeposition\n");
  e->setPositionXY(10, 10);
  e->emit(1);
  SmartPtr<Particle> p = e->getParticles().get(0);
  EXPECT_TRUE(p->isRelative());
  e->setPositionXY(30, 15);
  e->onUpdate(0.01f);
  // The particle was made at (10, 10) with no offset, so it lands exactly on the emitter's new
  // position.
  EXPECT_EQ(p->getSprite()->getPosition(), Point(30, 15));
  // Detaching turns the relative position into the one on screen. Without that the particle would
  // jump, having lost the emitter it is measured from.
  Qel::List<SmartPtr<Particle>> free = e->detachParticles();
  ASSERT_EQ(free.size(), 1);
  EXPECT_EQ(e->getParticleCount(), 0);
  EXPECT_FALSE(p->isRelative());
  EXPECT_EQ(p->getPosition(), Point(30, 15));
  // Moved once more before it goes, to show that the detached particle no longer listens.
  e->setPositionXY(50, 10);
  e = SmartPtr<ParticleEmitter>();  // the particle outlives its emitter
  // Steps the loose particles with no emitter involved, so none of them may still point to one.
  ParticleEmitter::updateParticleList(free, 0.01f);
  EXPECT_EQ(p->getSprite()->getPosition(), Point(30, 15));
  EXPECT_TRUE(mode->hasSprite(p->getSprite()));
}

TEST_F(ParticleTest, VisibilityRandomTintAndBlending) {
  SmartPtr<ParticleEmitter> e = load("look.emitter", "image dot\nrandomtint pal\nblendmode additive\n");
  e->setVisible(false);
  ParticleEmitter::getRandom().seed(5);
  e->emit(1);
  Qel::Random r;
  r.seed(5);
  for (int i = 0; i < 4; ++i) r.nextDouble();  // spawn (2), lifetime, delay
  // With a single row the result is 0 in any case, but the call stays so that the column is drawn
  // from the same place in the sequence as in the emitter.
  int row = r.getInt(0, 0);
  int column = r.getInt(0, 3);
  SmartPtr<Sprite> s = e->getParticles().get(0)->getSprite();
  EXPECT_EQ(row, 0);
  EXPECT_EQ(s->getTint(), paletteColor(column));
  EXPECT_FALSE(s->isVisible());
  EXPECT_EQ(s->getBlendingMode(), 1);
  // Reaches the particles already made, not just later ones.
  e->setVisible(true);
  EXPECT_TRUE(s->isVisible());
}

TEST_F(ParticleTest, EmitterParticlesAndNesting) {
  // Stored before the outer emitter is used, since its particles load this file by name.
  addText("sub.emitter", "image dot\nminparticles 2\n");
  SmartPtr<ParticleEmitter> e = load("outer.emitter", "emitter sub.emitter 3\nlifetimerange 0.5 0.5\n");
  e->setLayer(10);
  e->emit(1);
  SmartPtr<Particle> p = e->getParticles().get(0);
  ASSERT_TRUE(p->getSubEmitter());
  // The nested emitter takes the place of a sprite, so code handling particles must expect a null
  // one here.
  EXPECT_FALSE(p->getSprite());
  // The outer layer plus the offset in the file: 10 + 3.
  EXPECT_EQ(p->getSubEmitter()->getLayer(), 13);
  EXPECT_EQ(p->getSubEmitter()->getParticleCount(), 2);  // filled by its first step
  // A file that carries itself stops with an error instead of recursing.
  SmartPtr<ParticleEmitter> self = load("self.emitter", "emitter self.emitter\nminparticles 1\n");
  try {
    // Loading succeeds. The minimum of 1 makes every level create the next on its first step,
    // until the depth limit throws.
    self->onUpdate(0.01f);
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& ex) {
    EXPECT_STREQ(ex.getMessage(), "Emitter nesting too deep");
  }
}

TEST_F(ParticleTest, DeadParticlesLeaveTheEmitterAndTheMode) {
  SmartPtr<ParticleEmitter> e = load("short.emitter", "image dot\nlifetimerange 0.25 0.25\n");
  e->emit(3);
  EXPECT_EQ(mode->getSprites().size(), 3);
  // 4 frames are exactly the lifetime of 0.25 s, and a particle dies on reaching it. Its sprite
  // leaves the mode with it.
  run(e.get(), 4);
  EXPECT_EQ(e->getParticleCount(), 0);
  EXPECT_EQ(mode->getSprites().size(), 0);
  try {
    // -1 is the lowest count allowed and asks for the maximum; anything below is a caller's
    // mistake.
    e->emit(-2);
    FAIL() << "no exception";
  } catch (const Qel::AssertFailException& ex) {
    EXPECT_STREQ(ex.getMessage(), "Assertion failed : count >= -1");
  }
}

}  // namespace
