// Wind and chaos over a scene: the gust cycle with seeded durations, the
// single gust and burst, their ends, particles in flight finishing, the
// chaos loop, and a restored scene resuming.
#include <gtest/gtest.h>

#include "sceneextrastestkit.h"

using namespace scenetest;

namespace {

const char* kEffectsScene =
    "Background bg\nGroup Fx\nClass sceneitem\nItem Lamp\n"
    "Action sw\nDo StartWind\nAction tw\nDo TriggerWindOnce\nAction ew\nDo EndWind\n"
    "Action sc\nDo StartChaos\nAction tc\nDo TriggerChaosOnce\nAction ec\nDo EndChaos\nEndGroup\n";

const char* kEmitter = "image pic\nmaxparticles 200\nlifetimerange 3 3\n";

class EffectsTest : public ExtrasTest {
 protected:
  void SetUp() override {
    ExtrasTest::SetUp();
    begin({{"fx.hos", kEffectsScene},
           {"wind.emitter", kEmitter},
           {"chaos.emitter", kEmitter},
           {"chaosRight.emitter", kEmitter},
           {"chaos_loop.wav", dialogtest::silentWav()}});
    // Every channel of the test driver plays the chaos loop.
    app->audio->clickName = "chaos_loop";
  }
  // The scene's entry drops the held item with its one-shot click; the test
  // driver keeps it playing until finished, so it is finished here.
  ExtrasAccess* enterFx() {
    scene = enterExtras("fx.hos");
    app->audio->finishAll();
    return scene;
  }
  std::string run(const char* action) {
    return failure([&] {
      scene->queueItemAction(scene->item("lamp"), action, SmartPtr<HOItem>());
      scene->processCommands();
    });
  }
  // Frames of 50 ms until the timer field changes; the seconds it took.
  float untilReplaced(SmartPtr<Timer>& field) {
    Timer* old = field.get();
    float t = 0.0f;
    for (int i = 0; i < 400 && field.get() == old; ++i) {
      frame(50);
      t += 0.05f;
    }
    return t;
  }
  float chaosRate(int i) { return scene->m_lChaosEmitters[i]->getEmissionRate(); }
  // The test driver's samples carry no names: plays are counted.
  int plays() { return app->audio->starts; }
  bool loopPlaying() { return scene->m_pChaosSound && app->audio->isPlaying(scene->m_pChaosSound->getChannel()); }
  ExtrasAccess* scene = nullptr;
};

TEST_F(EffectsTest, EmittersAreMadeSilent) {
  enterFx();
  ASSERT_TRUE(scene->m_pWindEmitter);
  EXPECT_EQ(scene->m_pWindEmitter->getLayer(), 11009);
  EXPECT_EQ(scene->m_pWindEmitter->getEmissionRate(), 0.0f);
  ASSERT_EQ(scene->m_lChaosEmitters.size(), 2);
  EXPECT_EQ(scene->m_lChaosEmitters[0]->getPosition().x, -100.0f);
  EXPECT_EQ(scene->m_lChaosEmitters[1]->getPosition().x, 1124.0f);
  EXPECT_EQ(chaosRate(0), 0.0f);
}

TEST_F(EffectsTest, GustCyclePausesThreeToTenGustsFiveToTen) {
  CountingSeeds seeds;
  enterFx();
  EXPECT_EQ(run("sw"), "");
  EXPECT_TRUE(scene->m_bWind);
  std::vector<float> durations;
  for (int phase = 0; phase < 8; ++phase) {
    SCOPED_TRACE(phase);
    const bool gust = phase % 2 == 1;
    ASSERT_TRUE(scene->m_pWindTimer);
    EXPECT_EQ(scene->m_pWindTimer->getCallbackId(), gust ? SceneMode::CB_WIND_GUST_OFF : SceneMode::CB_WIND_GUST_ON);
    const float d = scene->m_pWindTimer->getDuration();
    durations.push_back(d);
    EXPECT_GE(d, gust ? 5.0f : 3.0f);
    EXPECT_LT(d, 10.0f);
    EXPECT_EQ(scene->m_pWindEmitter->getEmissionRate(), gust ? 20.0f : 0.0f);
    const float took = untilReplaced(scene->m_pWindTimer);
    EXPECT_NEAR(took, d, 0.051f);
  }
  // Each duration comes from a generator of its own: they differ.
  std::sort(durations.begin(), durations.end());
  EXPECT_EQ(std::unique(durations.begin(), durations.end()), durations.end());
  EXPECT_TRUE(scene->m_bWind);
}

TEST_F(EffectsTest, SingleGustBlowsOneSecondAndItsParticlesFinish) {
  enterFx();
  EXPECT_EQ(run("tw"), "");
  EXPECT_TRUE(scene->m_bWind);
  EXPECT_EQ(scene->m_pWindEmitter->getEmissionRate(), 20.0f);
  frames(19, 50);
  EXPECT_EQ(scene->m_pWindEmitter->getEmissionRate(), 20.0f);
  const int flying = scene->m_pWindEmitter->getParticleCount();
  EXPECT_GT(flying, 10);
  frames(2, 50);
  EXPECT_EQ(scene->m_pWindEmitter->getEmissionRate(), 0.0f);
  EXPECT_FALSE(scene->m_bWind);
  EXPECT_FALSE(scene->m_pWindTimer);
  // The live particles now belong to the scene and fly on.
  EXPECT_EQ(scene->m_pWindEmitter->getParticleCount(), 0);
  EXPECT_GE(scene->getParticles().size(), flying);
  frames(80, 50);
  EXPECT_EQ(scene->getParticles().size(), 0);
  EXPECT_EQ(scene->m_pWindEmitter->getParticleCount(), 0);
}

TEST_F(EffectsTest, EndWindLeavesNoWindAndLaterWindVerbsAreErrors) {
  enterFx();
  run("sw");
  EXPECT_EQ(run("ew"), "");
  EXPECT_FALSE(scene->m_bWind);
  EXPECT_FALSE(scene->m_pWindEmitter);
  EXPECT_FALSE(scene->m_pWindTimer);
  // Each error names the line of the script that gives the verb.
  for (const auto& [action, verb] :
       {std::pair{"sw", "fx.hos:6: StartWind"}, {"tw", "fx.hos:8: TriggerWindOnce"}, {"ew", "fx.hos:10: EndWind"}}) {
    SCOPED_TRACE(verb);
    scene->m_pProcessingItem = SmartPtr<HOItem>();
    scene->m_lQueue.clear();
    EXPECT_EQ(run(action), std::string("FatalErrorException: ") + verb + ": the wind of scene fx.hos has ended (EndWind)");
  }
}

TEST_F(EffectsTest, SingleBurstTwoSecondsWithOnePlay) {
  enterFx();
  const int before = plays();
  EXPECT_EQ(run("tc"), "");

  EXPECT_TRUE(scene->m_bChaos);
  EXPECT_EQ(chaosRate(0), 20.0f);
  EXPECT_EQ(chaosRate(1), 20.0f);
  EXPECT_EQ(plays(), before + 1);
  frames(39, 50);
  EXPECT_EQ(chaosRate(1), 20.0f);
  const int flying = scene->m_lChaosEmitters[0]->getParticleCount();
  EXPECT_GT(flying, 0);
  frames(2, 50);
  EXPECT_EQ(chaosRate(0), 0.0f);
  EXPECT_EQ(chaosRate(1), 0.0f);
  EXPECT_FALSE(scene->m_bChaos);
  EXPECT_FALSE(scene->m_pChaosTimer);
  EXPECT_EQ(scene->m_lChaosEmitters[0]->getParticleCount(), 0);
  EXPECT_GE(scene->getParticles().size(), flying);
  EXPECT_EQ(plays(), before + 1);
  EXPECT_FALSE(scene->m_pChaosSound);
}

TEST_F(EffectsTest, ChaosLoopsUntilEndChaosAndARestartReplacesTheLoop) {
  enterFx();
  // "EndChaos" before any chaos has nothing to stop.
  EXPECT_EQ(run("ec"), "");
  scene->m_lChaosEmitters.add(SmartPtr<ParticleEmitter>(new ParticleEmitter(scene)));
  scene->m_lChaosEmitters[0]->loadEmitter("chaos.emitter");
  EXPECT_EQ(run("sc"), "");
  EXPECT_TRUE(scene->m_bChaos);
  ASSERT_TRUE(scene->m_pChaosSound);
  const int firstChannel = scene->m_pChaosSound->getChannel();
  EXPECT_TRUE(app->audio->isPlaying(firstChannel));
  frames(100, 50);
  EXPECT_TRUE(loopPlaying());
  EXPECT_EQ(chaosRate(0), 20.0f);
  // Started again: the old loop stops first.
  EXPECT_EQ(run("sc"), "");
  EXPECT_FALSE(app->audio->isPlaying(firstChannel));
  EXPECT_EQ(app->audio->playing.size(), 1u);
  ParticleEmitter* emitter = scene->m_lChaosEmitters[0].get();
  const int flying = emitter->getParticleCount();
  EXPECT_GT(flying, 0);
  SmartPtr<SoundSample> loop = scene->m_pChaosSound;
  EXPECT_EQ(run("ec"), "");
  EXPECT_FALSE(scene->m_bChaos);
  EXPECT_TRUE(scene->m_lChaosEmitters.isEmpty());
  EXPECT_FALSE(app->audio->isPlaying(loop->getChannel()));
  EXPECT_GE(scene->getParticles().size(), flying);
}

TEST_F(EffectsTest, TheLoopStopsWhenTheSceneEnds) {
  enterFx();
  run("sc");
  ASSERT_EQ(app->audio->playing.size(), 1u);
  // (The ended scene is deleted with the frame: its mode is taken before.)
  GameMode* const mode = scene;
  scene->endMode();
  frame();
  EXPECT_NE(app->getTopMode(), mode);
  EXPECT_TRUE(app->audio->playing.empty());
}

TEST_F(EffectsTest, ARestoredSceneResumesWindAndChaos) {
  auto* restored = new ExtrasAccess("fx.hos");
  restored->m_bWind = true;
  restored->m_bChaos = true;
  app->pushMode(restored);
  scene = restored;
  ASSERT_TRUE(scene->m_pWindTimer);
  EXPECT_EQ(scene->m_pWindTimer->getCallbackId(), SceneMode::CB_WIND_GUST_ON);
  EXPECT_GE(scene->m_pWindTimer->getDuration(), 3.0f);
  EXPECT_LT(scene->m_pWindTimer->getDuration(), 10.0f);
  EXPECT_EQ(scene->m_pWindEmitter->getEmissionRate(), 0.0f);
  EXPECT_EQ(chaosRate(0), 20.0f);
  EXPECT_EQ(chaosRate(1), 20.0f);
  EXPECT_TRUE(loopPlaying());
  untilReplaced(scene->m_pWindTimer);
  EXPECT_EQ(scene->m_pWindEmitter->getEmissionRate(), 20.0f);
}

}  // namespace
