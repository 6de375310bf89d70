/*
 * Drives sprite controllers through timed updates and checks what they leave on the sprite, in the
 * mode and in the audio driver. The first fixture steps a whole mode with one carrier sprite, so
 * emitters, loose particles and growing sprites can be counted there. The second updates animation
 * controllers and drains a scripted driver's event log after the updates, which gives the order of
 * the frame sounds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/animsprite.h"
#include "anim/effectcontrollers.h"
#include "anim/particletestkit.h"
#include "audiotestapp.h"
#include "controllertestkit.h"

using Qel::SmartPtr;

namespace {

// A sixteenth is exact in binary, so steps add up without drift: 8 frames are exactly 0.5 s.
constexpr float kEffectStep = 1.0f / 16.0f;

// --- emitters and particles on sprites ---

class AttachTest : public particletest::ParticleFixture {
 protected:
  void SetUp() override {
    ParticleFixture::SetUp();
    // Rate 8 at this step makes one particle due in two frames, and the fixed lifetime of 3 s
    // makes the deaths countable too.
    addText("fx.emitter", "image dot\nemissionrate 8\nlifetimerange 3 3\n");
    carrier = SmartPtr<Sprite>(new Sprite(app->getImage("dot"), 100, 100, 10));
    mode->addSprite(carrier);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) mode->update(kEffectStep);
  }
  // Sprites of the mode other than the carrier.
  int particleSprites() { return mode->getSprites().size() - 1; }

  SmartPtr<Sprite> carrier;
};

TEST_F(AttachTest, TimedEmitterFollowsTheSpriteThenItsParticlesLiveOn) {
  SCAttachEmitter* c = new SCAttachEmitter("fx.emitter", 2, mode, 10, 100);
  // Held by smart pointer, since the test goes on using the emitter after its controller has left
  // the carrier.
  SmartPtr<ParticleEmitter> emitter = c->getEmitter();
  carrier->addController(c);
  // One above the fourth constructor argument: 10 + 1.
  EXPECT_EQ(emitter->getLayer(), 11);
  frames(1);
  EXPECT_EQ(emitter->getPosition(), Point(101, 101));  // the centre of the 2 x 2 picture
  carrier->setPositionInts(200, 50);
  frames(1);
  EXPECT_EQ(emitter->getPosition(), Point(201, 51));
  frames(30);  // 2 s
  EXPECT_EQ(carrier->getControllerCount(), 0);
  EXPECT_EQ(emitter->getParticleCount(), 0);
  int live = mode->getParticles().size();
  // 32 frames at half a particle would give 16. The frame in which the 2 s run out adds none, so
  // 15 remain.
  EXPECT_EQ(live, 15);
  EXPECT_EQ(particleSprites(), 15);
  EXPECT_EQ(mode->getParticles().get(0)->getSprite()->getLayer(), 11);
  emitter = SmartPtr<ParticleEmitter>();  // the emitter is gone, its particles not
  frames(24);  // those born in the first half second have died
  EXPECT_EQ(mode->getParticles().size(), live - 4);
  // 80 frames are 5 s. The last particle was born at frame 30 (1.875 s) and died at 4.875 s.
  frames(24);
  EXPECT_TRUE(mode->getParticles().isEmpty());
  EXPECT_EQ(particleSprites(), 0);
}

TEST_F(AttachTest, UntimedEmitterStaysUntilRemoved) {
  SCAttachEmitter* c = new SCAttachEmitter("fx.emitter", 0, mode, 0, 0);
  carrier->addController(c);
  frames(8);
  // With 0 as the last argument the emitter sits at the sprite's own position, not at the
  // picture's centre as with 100 above.
  EXPECT_EQ(c->getEmitter()->getPosition(), Point(100, 100));
  carrier->finishControllers();
  // Duration 0 has no end, so finishing leaves the controller attached. c is a raw pointer, hence
  // the assertion before it is used again.
  ASSERT_EQ(carrier->getControllerCount(), 1);
  ASSERT_TRUE(c->getEmitter());
  EXPECT_EQ(particleSprites(), 4);
  // Removed, it takes its particles along.
  carrier->clearControllers();
  EXPECT_EQ(particleSprites(), 0);
  EXPECT_TRUE(mode->getParticles().isEmpty());
}

TEST_F(AttachTest, FinishHandsTheParticlesOverAtOnce) {
  SmartPtr<ParticleEmitter> made(new ParticleEmitter(mode));
  made->loadEmitter("fx.emitter");
  SCAttachEmitter* c = new SCAttachEmitter(made, 5, mode, 3, 0);
  // The constructor sets the layer (3 + 1), before the controller is attached.
  EXPECT_EQ(made->getLayer(), 4);
  carrier->addController(c);
  frames(8);
  // Only 0.5 of the 5 s have passed. Finishing moves the 4 particles into the mode and leaves the
  // emitter empty.
  carrier->finishControllers();
  EXPECT_EQ(carrier->getControllerCount(), 0);
  EXPECT_EQ(mode->getParticles().size(), 4);
  EXPECT_EQ(made->getParticleCount(), 0);
}

TEST_F(AttachTest, AttachParticleReleasesAPreparedParticle) {
  SmartPtr<Particle> p(new Particle(mode, 5, 5, app->getImage("dot"), 0));
  p->getSprite()->setVisible(false);
  carrier->addController(new SCQueue(Qel::List<SpriteController*>(new SCDelay(0.5f), new SCAttachParticle(p, mode))));
  // The delay uses up all 8 frames, so the queue reaches the particle on the ninth.
  frames(8);
  EXPECT_TRUE(mode->getParticles().isEmpty());
  frames(1);
  ASSERT_EQ(mode->getParticles().size(), 1);
  EXPECT_EQ(mode->getParticles().get(0), p);
  EXPECT_TRUE(p->getSprite()->isVisible());
}

// --- grow and bounce ---

TEST_F(AttachTest, GrowBounceAnchorsACopyAtThePivot) {
  SmartPtr<Image> shared = carrier->getImage();
  // A sprite without an image has nothing to anchor and gets no controller.
  SmartPtr<Sprite> blank(new Sprite(300, 300, 0));
  mode->addSprite(blank);
  growBounceContainerSprites(mode, Point(101, 101), 0, 1.1f, 1, 0.5f);
  EXPECT_EQ(blank->getControllerCount(), 0);
  ASSERT_EQ(carrier->getControllerCount(), 1);
  // Anchoring changes the image itself, which other sprites may show, so the sprite gets a copy.
  // Its position moves to the pivot while the bounds below stay put.
  EXPECT_NE(carrier->getImage(), shared);
  EXPECT_EQ(carrier->getPosition(), Point(101, 101));
  EXPECT_EQ(controllertest::framesUntilDone(carrier.get(), kEffectStep, 20), 8);
  EXPECT_NEAR(carrier->getScaleX(), 1, 1e-5);
  EXPECT_EQ(carrier->getBounds(), Rect(100, 100, 102, 102));  // in place on screen
}

TEST_F(AttachTest, GrowBounceWithFadeRestoresTheSprite) {
  SmartPtr<Image> shared = carrier->getImage();
  carrier->setAlpha(0.8f);
  SmartPtr<Sprite> scaled(new Sprite(app->getImage("dot"), 0, 0, 0));
  // A sprite already scaled and a hidden one are passed over.
  scaled->setScale(2);
  SmartPtr<Sprite> hidden(new Sprite(app->getImage("dot"), 0, 0, 0));
  hidden->setVisible(false);
  mode->addSprite(scaled);
  mode->addSprite(hidden);
  growBounceContainerSpritesWithFade(mode, Point(101, 101), 0, 1.1f, 0, 1, 0.5f);
  EXPECT_EQ(scaled->getControllerCount(), 0);
  EXPECT_EQ(hidden->getControllerCount(), 0);
  ASSERT_EQ(carrier->getControllerCount(), 1);
  EXPECT_FLOAT_EQ(carrier->getAlpha(), 0);
  controllertest::runFrames(carrier.get(), kEffectStep, 4);
  // 4 of the 8 frames in 0.5 s: half of the sprite's own opacity, 0.8 / 2. The fade aims at that
  // value, not at 1.
  EXPECT_NEAR(carrier->getAlpha(), 0.4f, 1e-5);
  // 4 + 6 makes ten frames, against eight without the fade. By then the shared image, the position
  // and the opacity are back.
  EXPECT_EQ(controllertest::framesUntilDone(carrier.get(), kEffectStep, 20), 6);
  EXPECT_EQ(carrier->getImage(), shared);
  EXPECT_EQ(carrier->getPosition(), Point(100, 100));
  EXPECT_FLOAT_EQ(carrier->getAlpha(), 0.8f);
  EXPECT_NEAR(carrier->getScaleX(), 1, 1e-5);

  // Fading from above the opacity leaves the fade out.
  Qel::List<SmartPtr<Sprite>> one(carrier);
  growBounceSpritesWithFade(one, Point(101, 101), 0, 1.1f, 0.9f, 1, 0.5f);
  controllertest::runFrames(carrier.get(), kEffectStep, 4);
  EXPECT_FLOAT_EQ(carrier->getAlpha(), 0.8f);
  // Halfway through, the scale is still on its way, so the missing fade has not stopped the
  // growing.
  EXPECT_LT(carrier->getScaleX(), 1.1f);
  EXPECT_GT(carrier->getScaleX(), 0.5f);
}

// --- animations and their frame sounds ---

class PlayAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app = std::make_unique<audiotest::AudioTestApp>(&driver);
    driver.sampleLoader.names = {"s0", "s1", "s3"};
    mode = new GameMode();
    (*app)->pushMode(mode);
  }

  // Four frames at 8 per second; sounds on frames 0, 1 and 3.
  SmartPtr<AnimSprite> sprite(bool loop) {
    SmartPtr<Animation> anim(new Animation(8));
    anim->addSequence("default", loop, 8, 0, 0);
    SmartPtr<Image> picture = (*app)->createImage(2, 2, true);
    for (int i = 0; i < 4; ++i) anim->addFrame("default", picture, 1);
    // Frame 2 stays silent, so a test can tell passing a frame from landing on one.
    for (int i : {0, 1, 3}) anim->setFrameProp("default", i, "sound", ("s" + std::to_string(i)).c_str());
    SmartPtr<AnimSprite> s(new AnimSprite(anim, 0, 0, 0));
    mode->addSprite(s);
    return s;
  }

  // The samples played by one update.
  std::vector<std::string> step(SpriteController* c, const SmartPtr<AnimSprite>& s, float dt) {
    c->update(dt, s);
    std::vector<std::string> names;
    // Events begin "play sN", so characters 5 and 6 are the sample's name.
    for (const std::string& e : driver.take()) names.push_back(e.substr(5, 2));
    return names;
  }

  using Names = std::vector<std::string>;

  // Must stay above app, which is given a pointer to it: members are destroyed in reverse order.
  audiotest::ScriptedAudioDriver driver;
  std::unique_ptr<audiotest::AudioTestApp> app;
  GameMode* mode = nullptr;
};

TEST_F(PlayAnimationTest, FrameSoundsInOrderAcrossAWrap) {
  SmartPtr<AnimSprite> s = sprite(true);
  SCPlayAnimation c(false, false);
  c.onStart(s);
  // A frame lasts 0.125 s, so 0.3 s is 2.4 frames. Frame 0 was not entered by the update and makes
  // no sound.
  EXPECT_EQ(step(&c, s, 0.3f), (Names{"s1"}));  // lands on 2
  EXPECT_EQ(s->getFrameIndex(), 2);
  EXPECT_EQ(step(&c, s, 0.3f), (Names{"s3", "s0"}));  // 3, then 0
  EXPECT_EQ(s->getFrameIndex(), 0);
  c.update(0.15f, s);
  std::vector<std::string> events = driver.take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].substr(0, 12), "play s1 0 -1");  // once, on any free channel
}

TEST_F(PlayAnimationTest, SpeedFactor) {
  SmartPtr<AnimSprite> s = sprite(true);
  SCPlayAnimation c(false, false);
  EXPECT_EQ(c.getSpeed(), 1.0f);
  c.setSpeed(2);
  // Doubled, 0.15 s counts as 0.3 s and again lands on frame 2.
  EXPECT_EQ(step(&c, s, 0.15f), (Names{"s1"}));
  EXPECT_EQ(s->getFrameIndex(), 2);
  c.setSpeed(0);
  EXPECT_EQ(step(&c, s, 1.0f), Names{});
  EXPECT_EQ(s->getFrameIndex(), 2);
  EXPECT_FALSE(c.update(1.0f, s));
  // A looping animation has no end to jump to, so finishing is refused.
  EXPECT_FALSE(c.finish(s));
}

TEST_F(PlayAnimationTest, RestartPlaysOnceAndLeavesTheMode) {
  SmartPtr<AnimSprite> s = sprite(false);
  s->setFrameIndex(3, -1);
  s->stop();
  // The rewind and the start happen on attaching, before any update.
  s->addController(new SCPlayAnimation(true, true));
  EXPECT_EQ(s->getFrameIndex(), 0);
  EXPECT_TRUE(s->isPlaying());
  std::vector<std::string> played;
  int frames = 0;
  // The cap of 40 ends the loop if the controller never does.
  while (s->getControllerCount() > 0 && frames < 40) {
    s->updateControllers(kEffectStep);
    for (const std::string& e : driver.take()) played.push_back(e.substr(5, 2));
    ++frames;
  }
  EXPECT_EQ(played, (Names{"s1", "s3"}));
  // Four frames of 0.125 s are 0.5 s, or 8 steps.
  EXPECT_EQ(frames, 8);
  EXPECT_FALSE(mode->hasSprite(s));
}

TEST_F(PlayAnimationTest, NeedsAnAnimatedSprite) {
  SmartPtr<Sprite> plain(new Sprite(0, 0, 0));
  SCPlayAnimation c(false, true);
  // Starting on a plain sprite passes; the assertion comes with the update. Its message quotes the
  // checked expression, so renaming that variable changes the text expected here.
  c.onStart(plain);
  try {
    c.update(0.1f, plain);
    FAIL() << "no exception";
  } catch (const Qel::AssertFailException& e) {
    EXPECT_STREQ(e.getMessage(), "Assertion failed : pAS");
  }
}

}  // namespace
