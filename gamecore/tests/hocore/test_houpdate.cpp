// The frame update: named emitters and their delays, one-shot emitters,
// waits for sounds and timers.
#include "hoplaykit.h"

using namespace hotest;

namespace {

class HOUpdateTest : public HOPlayTest {
 protected:
  void SetUp() override {
    HOPlayTest::SetUp();
    solid("dot", 2, 2, 255);
    addFile("smoke.emitter", "emissionrate 10\nmaxparticles 100\nlifetimerange 50 50\nimage dot\n");
    ParticleEmitter::clearCache();
  }
  void TearDown() override {
    ParticleEmitter::clearCache();
    HOPlayTest::TearDown();
  }
  int emitted(const char* name) {
    HOParticleEmitter* e = live->m_hEmitters.get(name);
    return e->pEmitter->getParticleCount();
  }
  int free() { return live->getParticles().size(); }
};

TEST_F(HOUpdateTest, EmittersStartAfterTheirDelay) {
  start();
  live->cmdAddParticleEmitter("smoke.emitter", 50, 60, 3, "smoke_emitter", 3);
  live->cmdAddParticleEmitter("smoke.emitter", 10, 10, -2, "now_emitter", 0);
  HOParticleEmitter* smoke = live->m_hEmitters.get("smoke_emitter");
  EXPECT_EQ(smoke->pEmitter->getLayer(), 3 + 11022);
  EXPECT_EQ(smoke->pEmitter->getPosition(), Point(50, 60));
  live->update(1.0f);
  live->update(1.0f);
  live->update(0.5f);
  EXPECT_EQ(emitted("smoke_emitter"), 0);
  EXPECT_GT(emitted("now_emitter"), 0);
  live->update(0.5f);
  EXPECT_GT(emitted("smoke_emitter"), 0);
}

// An emitter with a least population holds it from the moment it starts,
// so the first frame drawn after shows it; one with a delay waits.
TEST_F(HOUpdateTest, AStartedEmitterHoldsItsLeastPopulationAtOnce) {
  addFile("mark.emitter", "emissionrate 0\nminparticles 3\nmaxparticles 3\nlifetimerange 50 50\nimage dot\n");
  start();
  live->cmdAddParticleEmitter("mark.emitter", 40, 40, 0, "mark_emitter", 0);
  live->cmdAddParticleEmitter("mark.emitter", 40, 40, 0, "later_emitter", 2);
  EXPECT_EQ(emitted("mark_emitter"), 3);
  EXPECT_EQ(emitted("later_emitter"), 0);
  live->update(0.1f);
  EXPECT_EQ(emitted("mark_emitter"), 3);
}

TEST_F(HOUpdateTest, RemovedParticlesFlyOnAndKilledOnesVanish) {
  start();
  live->cmdAddParticleEmitter("smoke.emitter", 50, 60, 0, "a_emitter", 0);
  live->cmdAddParticleEmitter("smoke.emitter", 50, 60, 0, "b_emitter", 0);
  live->update(1.0f);
  int a = emitted("a_emitter");
  int b = emitted("b_emitter");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  // Removed: its particles go to the mode and live on.
  live->cmdRemoveParticleEmitter("a_emitter", true);
  EXPECT_FALSE(live->m_hEmitters.hasKey("a_emitter"));
  EXPECT_EQ(free(), a);
  live->update(0.1f);
  EXPECT_EQ(free(), a);
  // Killed: they go with the emitter.
  live->cmdRemoveParticleEmitter("b_emitter", false);
  EXPECT_FALSE(live->m_hEmitters.hasKey("b_emitter"));
  EXPECT_EQ(free(), a);
  // Added again under a used name: the old one's particles fly on.
  live->cmdAddParticleEmitter("smoke.emitter", 50, 60, 0, "c_emitter", 0);
  live->update(1.0f);
  int c = emitted("c_emitter");
  live->cmdAddParticleEmitter("smoke.emitter", 1, 2, 0, "c_emitter", 0);
  EXPECT_EQ(free(), a + c);
  EXPECT_EQ(emitted("c_emitter"), 0);
  // Unknown names warn and change nothing.
  live->cmdRemoveParticleEmitter("none_emitter", true);
  EXPECT_NE(readLog().find("cmdRemoveParticleEmitter() : emitter none_emitter not found"), std::string::npos);
  // Once: the particles only, handed to the mode.
  live->cmdEmitterOnce("smoke.emitter", 5, 5, 1, 7);
  EXPECT_EQ(free(), a + c + 7);
}

TEST_F(HOUpdateTest, WaitsEndAtTheFirstFrameThatReachesThem) {
  start("Global\nAction Start\nDo playsample nosuchsound wait\nDo setcondition heard\nDo wait 0.5\n"
        "Do setcondition waited\n");
  live->queueStartActions();
  // A sample that cannot play ends its wait at the next update.
  EXPECT_TRUE(live->m_pWaitSample);
  EXPECT_TRUE(live->m_lConditions.isEmpty());
  live->update(0.01f);
  EXPECT_EQ(join(live->m_lConditions), "heard");
  live->update(0.25f);
  EXPECT_EQ(join(live->m_lConditions), "heard");
  live->update(0.25f);
  EXPECT_EQ(join(live->m_lConditions), "heard waited");
  EXPECT_FALSE(live->m_pWaitTimer);
  EXPECT_FALSE(live->m_pWaitSample);
  EXPECT_TRUE(live->m_lSamples.isEmpty());
}

TEST_F(HOUpdateTest, TheScopeFollowsWhileTheScopeTimerRuns) {
  TestCore* c = play(kFixtureScript);
  c->m_pScopeTimer->setDuration(1.0f, true);
  c->update(0.5f);
  EXPECT_EQ(c->takeCalls(), std::vector<std::string>{"scope off"});
  c->update(0.5f);
  c->update(0.5f);
  EXPECT_TRUE(c->takeCalls().empty());
}

}  // namespace
