/*
 * Checks how sound handles and random groups of them report and control their channels. Most tests
 * run on a scripted driver that notes each call as a line of text: a test acts on a handle, reads
 * the notes with take(), which also empties them, and ends sounds itself with finish(). Time
 * passes only through update() calls, so delays can be checked to the step. Later tests repeat the
 * handle checks on real SDL_mixer channels and start the application where no sound device can be
 * opened.
 */
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audiotestapp.h"
#include "audiotestdata.h"
#include "platform/sdlaudiodriver.h"
#include "platform/soundsample.h"
#include "platform/soundtrackmanager.h"

using audiotest::AudioTestApp;
using audiotest::ScriptedAudioDriver;

namespace {

// A constant seed, so the delays and the members drawn do not change from run to run.
uint32_t fixedSeed() { return 4242; }

// Handles and groups over the scripted driver.
class SoundSampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Qel::Random::setSeedSource(fixedSeed);
    driver.sampleLoader.names = {"a", "b", "c", "door"};
    app = std::make_unique<AudioTestApp>(&driver);
    // Drops whatever was noted while the application started, so a test sees only its own events.
    driver.take();
  }
  void TearDown() override {
    app.reset();
    Qel::Random::setSeedSource(nullptr);
  }

  GameApp* game() const { return app->get(); }

  // Declared before app, which gets its address: members are destroyed in reverse order, so the
  // driver outlives the application.
  ScriptedAudioDriver driver;
  std::unique_ptr<AudioTestApp> app;
};

TEST_F(SoundSampleTest, EmptyNameNeverPlays) {
  for (SoundSample* s : {emptySoundSample.get(), new SoundSample("")}) {
    // Holds a reference for one pass, so the new handle is freed at the end of it. The shared
    // emptySoundSample goes through the same wrapping and must survive it, which needs the
    // reference count to live in the object.
    Qel::SmartPtr<SoundSample> keep(s);
    s->play();
    s->playLooped();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->getChannel(), -1);
    s->pause();
    s->resume();
    s->stop();
  }
  EXPECT_TRUE(driver.take().empty());
}

TEST_F(SoundSampleTest, HandleFollowsItsChannel) {
  Qel::SmartPtr<SoundSample> door(new SoundSample("door"));
  door->play();
  int ch = door->getChannel();
  ASSERT_GE(ch, 0);
  EXPECT_TRUE(door->isPlaying());
  door->pause();
  EXPECT_TRUE(driver.channels[ch].paused);
  door->resume();
  EXPECT_FALSE(driver.channels[ch].paused);

  // Ended, and the channel given to another sound: the handle leaves it alone.
  driver.finish(ch);
  EXPECT_EQ(game()->playSample(game()->getSample("a"), false, ch), ch);
  EXPECT_FALSE(door->isPlaying());
  // Removes the play event of "a"; otherwise the check after stop() and pause() would find it.
  driver.take();
  door->stop();
  door->pause();
  EXPECT_TRUE(driver.take().empty());
  EXPECT_FALSE(driver.channels[ch].paused);
  EXPECT_EQ(door->getChannel(), ch);  // a handle that no longer plays keeps it

  // A playing handle stops at once and forgets its channel.
  door->playLooped();
  ch = door->getChannel();
  door->stop();
  // The list also holds the play event of playLooped(), hence back(). The last number of a stop
  // event is 0 for an immediate stop.
  EXPECT_EQ(driver.take().back(), "stop " + std::to_string(ch) + " 0");
  EXPECT_EQ(door->getChannel(), -1);
  // With the channel at -1 there is nothing to resume, so the driver must not be called.
  door->resume();
  EXPECT_TRUE(driver.take().empty());
}

TEST_F(SoundSampleTest, DestroyingAPlayingHandleStopsIt) {
  int ch;
  {
    // The only reference to the handle ends with this block. The channel is copied out and the
    // play event taken before that, which leaves the stop as the single event.
    Qel::SmartPtr<SoundSample> door(new SoundSample("door"));
    door->playLooped();
    ch = door->getChannel();
    driver.take();
  }
  EXPECT_EQ(driver.take(), std::vector<std::string>{"stop " + std::to_string(ch) + " 0"});
}

TEST_F(SoundSampleTest, PlaySampleByNameKeepsNoHandle) {
  EXPECT_EQ(playSampleByName("a", true, 3), 3);
  // A play event reads: sample, loop flag, channel asked for, channel given. Here "a" is looped on
  // channel 3 and gets 3; asking for -1 leaves the choice to the driver.
  EXPECT_EQ(driver.take(), std::vector<std::string>{"play a 1 3 -> 3"});
}

class RandomSampleGroupTest : public SoundSampleTest {
 protected:
  Qel::SmartPtr<RandomSampleGroup> makeGroup(float minDelay, float maxDelay) {
    Qel::SmartPtr<RandomSampleGroup> g(new RandomSampleGroup("birds", minDelay, maxDelay));
    for (const char* name : {"a", "b", "c"}) g->addSample(new SoundSample(name));
    return g;
  }
  // Steps of 0.25 s until something plays; the seconds waited.
  float stepUntilPlay(RandomSampleGroup* g, float limit) {
    // Expects no events to be pending, or it would return after the first step.
    float t = 0.0f;
    while (t < limit) {
      g->update(0.25f);
      t += 0.25f;
      // Looks at the events without taking them, so the caller can still examine what played.
      if (!driver.events.empty()) break;
    }
    return t;
  }
};

TEST_F(RandomSampleGroupTest, PlayStartsOneMemberOnceAfterTheDelay) {
  Qel::SmartPtr<RandomSampleGroup> g = makeGroup(1.0f, 2.0f);
  EXPECT_EQ(g->getName(), "birds");
  EXPECT_EQ(g->getChannel(), -1);
  EXPECT_FALSE(g->isPlaying());
  g->play();
  EXPECT_TRUE(g->isPlaying());
  float waited = stepUntilPlay(g.get(), 10.0f);
  EXPECT_GE(waited, 1.0f);
  // A delay of at most 2.0 s ends no later than the step that reaches 2.0, so 2.25 is the first
  // value that is too late. Quarter seconds add up exactly in a float.
  EXPECT_LT(waited, 2.25f);
  std::vector<std::string> events = driver.take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].rfind("play ", 0), 0u);
  int ch = g->getChannel();
  ASSERT_GE(ch, 0);
  EXPECT_TRUE(g->isPlaying());
  driver.finish(ch);
  // A group counts as playing while its delay runs and while the chosen member sounds; after
  // play() nothing follows that.
  EXPECT_FALSE(g->isPlaying());
  // 40 steps are 10 s, five times the longest delay, so a second start would show.
  for (int i = 0; i < 40; ++i) g->update(0.25f);
  EXPECT_TRUE(driver.take().empty());
}

TEST_F(RandomSampleGroupTest, LoopedGroupKeepsAnExactInterval) {
  Qel::SmartPtr<RandomSampleGroup> g = makeGroup(1.5f, 1.5f);
  g->playLooped();
  std::vector<float> starts;
  float t = 0.0f;
  while (t < 9.0f) {
    g->update(0.25f);
    t += 0.25f;
    if (!driver.take().empty()) {
      starts.push_back(t);
      // Ends the member at once, so that only the delay decides when the next one starts.
      driver.finish(g->getChannel());
    }
  }
  // 9 s hold six intervals of 1.5 s: starts at 1.5, 3.0, 4.5, 6.0, 7.5 and 9.0, the last in the
  // final step. A drift of one step would break the exact comparison below.
  ASSERT_EQ(starts.size(), 6u);
  for (size_t i = 0; i < starts.size(); ++i) EXPECT_FLOAT_EQ(starts[i], 1.5f * (i + 1));
}

TEST_F(RandomSampleGroupTest, LoopedDelaysRunFromStartToStart) {
  Qel::SmartPtr<RandomSampleGroup> g = makeGroup(1.0f, 3.0f);
  g->playLooped();
  float last = 0.0f, t = 0.0f;
  int plays = 0, previous = -1;
  std::set<std::string> members;
  while (t < 60.0f) {
    g->update(0.25f);
    t += 0.25f;
    std::vector<std::string> events = driver.take();
    if (events.empty()) continue;
    ASSERT_EQ(events.size(), 1u);
    // The text after "play " begins with the member's one-letter name, at index 5.
    members.insert(events[0].substr(5, 1));
    // Each member sounds until the next one has started.
    EXPECT_GE(t - last, 1.0f);
    EXPECT_LT(t - last, 3.25f);
    // The earlier member is ended only now, after its successor started. A delay that waited for
    // the end of the sound would never get this far.
    if (previous >= 0) driver.finish(previous);
    previous = g->getChannel();
    last = t;
    ++plays;
  }
  // With gaps of at most 3 s, 60 s hold at least 60 / 3 = 20 starts.
  EXPECT_GE(plays, 20);
  EXPECT_EQ(members, (std::set<std::string>{"a", "b", "c"}));

  // Stopped, a looped group stops its member and reports silence.
  g->stop();
  EXPECT_EQ(driver.take(), std::vector<std::string>{"stop " + std::to_string(previous) + " 0"});
  EXPECT_FALSE(g->isPlaying());
  for (int i = 0; i < 40; ++i) g->update(0.25f);
  EXPECT_TRUE(driver.take().empty());
}

TEST_F(RandomSampleGroupTest, StopCancelsThePendingDelay) {
  Qel::SmartPtr<RandomSampleGroup> g = makeGroup(1.0f, 1.0f);
  g->play();
  g->update(0.5f);
  g->stop();
  EXPECT_FALSE(g->isPlaying());
  // Far beyond the 0.5 s that were left of the delay.
  g->update(5.0f);
  EXPECT_TRUE(driver.take().empty());
}

TEST_F(RandomSampleGroupTest, AGroupWithoutMembersFailsWhenItsDelayEnds) {
  Qel::SmartPtr<RandomSampleGroup> g(new RandomSampleGroup("none", 0.5f, 0.5f));
  g->play();
  g->update(0.25f);
  // The first update reaches 0.25 s of 0.5 and must pass quietly. This one completes the delay,
  // and only then is a member needed.
  EXPECT_THROW(g->update(0.25f), Qel::FatalErrorException);
}

// A handle over the SDL_mixer driver and generated sounds.
class SoundSampleMixerTest : public ::testing::Test {
 protected:
  // Runs once before the tests of this suite, so the dummy device is chosen before a driver is
  // opened.
  static void SetUpTestSuite() { audiotest::useDummyAudioDevice(); }
  void SetUp() override {
    driver.setBufferSize(512);
    app = std::make_unique<AudioTestApp>(&driver);
    // A fatal failure in SetUp() makes GoogleTest skip the test body, which could not work without
    // audio.
    ASSERT_TRUE(game()->isAudioEnabled());
    app->add("beep.wav", audiotest::makeWav(22050, 150));
    app->add("chime.ogg", audiotest::makeOgg(22050, 1500));
  }
  void TearDown() override {
    // The application goes before the driver is closed, as it works through that driver.
    app.reset();
    driver.close();
  }

  GameApp* game() const { return app->get(); }

  SDLAudioDriver driver;
  std::unique_ptr<AudioTestApp> app;
};

TEST_F(SoundSampleMixerTest, HandleNoticesItsChannelPlaysAnotherSample) {
  Qel::SmartPtr<SoundSample> beep(new SoundSample("beep"));
  beep->play();
  int ch = beep->getChannel();
  ASSERT_GE(ch, 0);
  EXPECT_TRUE(beep->isPlaying());
  EXPECT_TRUE(audiotest::waitFor([&] { return !beep->isPlaying(); }));

  // The mixer gives the same channel to another sample.
  ASSERT_EQ(game()->playSample(game()->getSample("chime"), false, ch), ch);
  // The channel is busy again, so asking only whether it plays would give the wrong answer: the
  // handle also has to notice that the sample is not its own.
  EXPECT_FALSE(beep->isPlaying());
  beep->pause();
  EXPECT_EQ(Mix_Paused(ch), 0);
  beep->stop();
  EXPECT_TRUE(driver.isPlaying(ch));
  EXPECT_EQ(driver.getChannelSampleName(ch), "chime");

  // The chime's own handle pauses, resumes and stops it.
  Qel::SmartPtr<SoundSample> chime(new SoundSample("chime"));
  chime->play();
  // The chime started above may still sound on ch, so this handle can get a different channel.
  int own = chime->getChannel();
  ASSERT_GE(own, 0);
  chime->pause();
  EXPECT_NE(Mix_Paused(own), 0);
  chime->resume();
  EXPECT_EQ(Mix_Paused(own), 0);
  chime->stop();
  EXPECT_EQ(chime->getChannel(), -1);
  EXPECT_FALSE(driver.isPlaying(own));
}

// Without a sound device the application runs on the silent driver.
TEST(SoundWithoutDevice, GameRunsSilent) {
  const char* previous = getenv("SDL_AUDIODRIVER");
  // Copied because setenv() may invalidate the text getenv() returned. Afterwards the old pointer
  // serves only to tell whether the variable was set.
  std::string saved = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "no-such-device", 1);
  SDLAudioDriver driver;
  {
    AudioTestApp app(&driver);
    EXPECT_FALSE(app->isAudioEnabled());
    // The application has put another driver in place of the one it was given.
    EXPECT_NE(app->getAudioDriver(), &driver);
    app.add("beep", audiotest::makeWav(22050, 150));
    app.addText("silent.txt", "Context Hall\nBackgroundMusic beep\nEnvironmentSound beep\nRandomSound beep 1 1\n");

    Qel::SmartPtr<SoundSample> beep(new SoundSample("beep"));
    beep->play();
    EXPECT_EQ(beep->getChannel(), -1);
    EXPECT_FALSE(beep->isPlaying());
    SoundtrackManager* sm = app->getSoundtrackManager();
    sm->readScript("silent.txt", nullptr);
    sm->setContext("hall", SoundtrackManager::MODE_FADE);
    // 5 s in all, enough for the fade to end and for the random sound's delay of 1 s to run out on
    // the silent driver.
    for (int i = 0; i < 20; ++i) sm->update(0.25f);
    // The manager keeps its state without a device: the music has its name, while the environment
    // sound has no channel.
    EXPECT_EQ(sm->getMusicName(), "beep");
    EXPECT_EQ(sm->getCurrentContext()->hEnvironmentSounds.get("beep"), -1);
  }
  if (previous)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
