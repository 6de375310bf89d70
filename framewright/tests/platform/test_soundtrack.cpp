/*
 * Drives the soundtrack manager frame by frame and checks which music and sounds it starts and
 * stops. The fixture reads one script of contexts into the manager of a test application; a test
 * then switches context in restart, follow or fade mode, advances time with step() and compares
 * the text events of the scripted driver. Taking events empties the list, so each check covers
 * only what happened since the last one, and a take in the wrong place hides events from a later
 * check. The closing tests cover music that fails to load and the messages for faulty scripts.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audiotestapp.h"
#include "qel2/error.h"
#include "platform/soundtrackmanager.h"

using audiotest::AudioTestApp;
using audiotest::ScriptedAudioDriver;

namespace {

// Keeps the order of pieces, the pauses and the random periods the same from run to run; the tests
// that ask for several different pauses rely on it.
uint32_t trackSeed() { return 1234567; }

// Mixes letter case (Town, M2, Wind) and names a piece and a sample that the loaders do not know,
// which must be left out. Waits has bounds with fractions, to show what becomes of them.
const char* const kScript =
    "# the test soundtrack\n"
    "Context Town\n"
    "BackgroundMusic m1\n"
    "BackgroundMusic M2\n"
    "BackgroundMusic m3\n"
    "BackgroundMusic missing\n"
    "Loop true\n"
    "Context Forest\n"
    "BackgroundMusic f1\n"
    "EnvironmentSound Wind\n"
    "EnvironmentSound nosuchsample\n"
    "Loop true\n"
    "Context Birds\n"
    "RandomSound bird 2 4\n"
    "Context Quiet\n"
    "BackgroundMusic q1\n"
    "Loop false\n"
    "Context Waits\n"
    "BackgroundMusic w1\n"
    "BackgroundMusicDelay 2.5 3.9\n"
    "Context Slow\n"
    "BackgroundMusic s1\n"
    "BackgroundMusicDelay 5 10\n"
    "FadeIn 3\n";

class SoundtrackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Qel::Random::setSeedSource(trackSeed);
    // The loaders get their names before the script is read, since what they do not know is left
    // out of the contexts.
    driver.musicLoader.names = {"m1", "m2", "m3", "f1", "q1", "w1", "s1"};
    driver.sampleLoader.names = {"wind", "bird"};
    app = std::make_unique<AudioTestApp>(&driver);
    app->addText("soundtrack.txt", kScript);
    sm = app->get()->getSoundtrackManager();
    ASSERT_NE(sm, nullptr);
    sm->readScript("soundtrack.txt", nullptr);
    // Events from the start and from reading the script are dropped, so tests begin with an empty
    // list.
    driver.take();
  }
  void TearDown() override {
    app.reset();
    Qel::Random::setSeedSource(nullptr);
  }

  // One frame: the soundtrack, then the driver, as the frame loop runs them.
  void step(float dt) {
    sm->update(dt);
    driver.update(dt);
  }
  // The music pieces started in the events since the last take.
  std::vector<std::string> musicStarted() {
    std::vector<std::string> names;
    // Takes all events, so stops and sound plays are lost to later checks. The prefix is matched
    // at position 0 with its space, which keeps "stopMusic 0" out.
    for (const std::string& e : driver.take())
      if (e.rfind("music ", 0) == 0) names.push_back(e.substr(6));
    return names;
  }
  // Ends the piece that plays and steps until the next one starts; the
  // seconds that passed (steps of 0.25), or -1 when nothing started.
  float pauseAfterPiece(float limit) {
    // Music events must have been taken before the call, or the first step would seem to start a
    // piece. The step that notices the end counts towards the pause: a pause of 2 s gives 2.0
    // after eight steps, and no pause gives 0.25.
    driver.endMusic();
    for (float t = 0.25f; t <= limit; t += 0.25f) {
      step(0.25f);
      if (!musicStarted().empty()) return t;
    }
    return -1.0f;
  }

  // Outlives app, which holds its address, because members are destroyed in reverse order.
  ScriptedAudioDriver driver;
  std::unique_ptr<AudioTestApp> app;
  SoundtrackManager* sm = nullptr;
};

TEST_F(SoundtrackTest, ScriptDefinesContextsAndLeavesNoneCurrent) {
  EXPECT_EQ(sm->getCurrentContext(), nullptr);
  EXPECT_FALSE(driver.isMusicPlaying());
  EXPECT_TRUE(sm->hasContext("town"));
  EXPECT_TRUE(sm->hasContext("TOWN"));
  // FadeIn stands in the script as a setting and must not have become a context.
  EXPECT_FALSE(sm->hasContext("fadein"));

  sm->setContext("Town", SoundtrackManager::MODE_RESTART);
  SMContext* town = sm->getCurrentContext();
  ASSERT_NE(town, nullptr);
  // Names are lower-cased; the missing piece was skipped.
  std::vector<std::string> pieces;
  for (int i = 0; i < town->lMusic.size(); ++i) pieces.push_back(town->lMusic.get(i).getChars());
  // Sorted because the order in which the context holds its pieces is not part of this check.
  std::sort(pieces.begin(), pieces.end());
  EXPECT_EQ(pieces, (std::vector<std::string>{"m1", "m2", "m3"}));

  sm->setContext("forest", SoundtrackManager::MODE_RESTART);
  SMContext* forest = sm->getCurrentContext();
  // Only wind is left; nosuchsample is unknown to the loader.
  EXPECT_EQ(forest->hEnvironmentSounds.size(), 1);
  EXPECT_TRUE(forest->hEnvironmentSounds.hasKey("wind"));
  sm->setContext("birds", SoundtrackManager::MODE_RESTART);
  EXPECT_EQ(sm->getCurrentContext()->lRandomSounds.size(), 1);
}

TEST_F(SoundtrackTest, LoopTruePlaysEveryPieceOncePerCycleWithoutPause) {
  sm->setContext("town", SoundtrackManager::MODE_RESTART);
  std::vector<std::string> played = musicStarted();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(sm->getMusicName(), played[0].c_str());
  // The first piece and 11 more make 12, four cycles of three.
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(pauseAfterPiece(1.0f), 0.25f);
    played.push_back(sm->getMusicName().getChars());
  }
  for (int cycle = 0; cycle < 4; ++cycle) {
    // Cycle 1, for example, covers indices 3 to 5. Three plays can only give a set of three names
    // if none repeats within the cycle.
    std::set<std::string> names(played.begin() + 3 * cycle, played.begin() + 3 * cycle + 3);
    EXPECT_EQ(names, (std::set<std::string>{"m1", "m2", "m3"})) << "cycle " << cycle;
  }
}

TEST_F(SoundtrackTest, LoopFalsePlaysOnePieceThenStaysSilent) {
  sm->setContext("quiet", SoundtrackManager::MODE_RESTART);
  EXPECT_EQ(musicStarted(), std::vector<std::string>{"q1"});
  driver.endMusic();
  // 2000 s of silence, to show that no pause is running that would bring the piece back.
  for (int i = 0; i < 200; ++i) step(10.0f);
  EXPECT_TRUE(musicStarted().empty());
}

TEST_F(SoundtrackTest, PausesBetweenPiecesAreWholeSeconds) {
  struct Case {
    const char* context;
    // Both bounds lose their fraction and both can be drawn: 2.5 to 3.9 gives 2 or 3, and 5 to 10
    // gives whole seconds up to and including 10.
    std::set<float> allowed;
  } cases[] = {{"waits", {2.0f, 3.0f}}, {"slow", {5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f}}};
  for (const Case& c : cases) {
    sm->setContext(c.context, SoundtrackManager::MODE_RESTART);
    // The first piece of a context starts at once; the pause applies only between pieces.
    ASSERT_EQ(musicStarted().size(), 1u);
    std::set<float> seen;
    for (int i = 0; i < 40; ++i) {
      // The limit of 12 s lies above the longest pause, so -1 would mean that the music stopped
      // for good.
      float pause = pauseAfterPiece(12.0f);
      EXPECT_TRUE(c.allowed.count(pause)) << c.context << " " << pause;
      seen.insert(pause);
    }
    // Out of 40 pauses both values of Waits must turn up, and at least four of the six of Slow.
    // Without std::string the comparison would be between pointers, not texts.
    EXPECT_GE(seen.size(), c.context == std::string("waits") ? 2u : 4u) << c.context;
  }
}

TEST_F(SoundtrackTest, SwitchingToTheCurrentContext) {
  sm->setContext("town", SoundtrackManager::MODE_RESTART);
  driver.take();
  // Its music plays: nothing happens.
  sm->setContext("TOWN", SoundtrackManager::MODE_RESTART);
  EXPECT_TRUE(driver.take().empty());
  // Silent: the next piece starts at once, in either mode.
  driver.endMusic();
  sm->setContext("town", SoundtrackManager::MODE_RESTART);
  // No step() runs between the end of the music and this check, so the piece can only have been
  // started by setContext() itself.
  EXPECT_EQ(musicStarted().size(), 1u);
  driver.endMusic();
  sm->setContext("town", SoundtrackManager::MODE_FOLLOW);
  EXPECT_EQ(musicStarted().size(), 1u);
}

TEST_F(SoundtrackTest, FollowModeLetsThePiecePlayOut) {
  sm->setContext("town", SoundtrackManager::MODE_RESTART);
  driver.take();
  sm->setContext("quiet", SoundtrackManager::MODE_FOLLOW);
  EXPECT_TRUE(driver.take().empty());
  // 2.5 s, longer than a fade would take, so a switch on a timer would show here.
  for (int i = 0; i < 10; ++i) step(0.25f);
  EXPECT_TRUE(musicStarted().empty());
  driver.endMusic();
  // One short frame after the end is enough: the waiting context starts without a pause.
  step(0.016f);
  EXPECT_EQ(musicStarted(), std::vector<std::string>{"q1"});
}

TEST_F(SoundtrackTest, EnvironmentSoundsLoopAndAreRestarted) {
  sm->setContext("forest", SoundtrackManager::MODE_RESTART);
  std::vector<std::string> events = driver.take();
  // Searched for, since the music events are in the same list. The sound is looped (1), asks for
  // any channel (-1) and gets 0.
  EXPECT_NE(std::find(events.begin(), events.end(), "play wind 1 -1 -> 0"), events.end());
  step(0.016f);
  EXPECT_TRUE(driver.take().empty());
  // Its sample ended: it starts again on its channel in the next frame.
  driver.finish(0);
  step(0.016f);
  // The restart asks for channel 0, the one it had, instead of any free one.
  EXPECT_EQ(driver.take(), std::vector<std::string>{"play wind 1 0 -> 0"});
  // Leaving the context stops it.
  sm->setContext("quiet", SoundtrackManager::MODE_RESTART);
  events = driver.take();
  ASSERT_FALSE(events.empty());
  // The old sound is stopped before anything else of the change happens, and at once: the last
  // number is 0.
  EXPECT_EQ(events[0], "stop 0 0");
}

TEST_F(SoundtrackTest, FadingChangeKeepsTheOldContextForASecond) {
  sm->setContext("forest", SoundtrackManager::MODE_RESTART);
  SMContext* forest = sm->getCurrentContext();
  // The order counts too: the old music is stopped, even if none was playing, then the new music
  // starts, then the environment sounds.
  EXPECT_EQ(driver.take(), (std::vector<std::string>{"stopMusic 0", "music f1", "play wind 1 -1 -> 0"}));

  sm->setContext("quiet", SoundtrackManager::MODE_FADE);
  // The 1 at the end of both events asks for a fade, where an immediate change sends 0.
  EXPECT_EQ(driver.take(), (std::vector<std::string>{"stop 0 1", "stopMusic 1"}));
  EXPECT_EQ(sm->getCurrentContext(), forest);
  // Its environment sound comes back during the fade...
  step(0.25f);
  // It asks for any channel here, unlike a sound that ended by itself: the fading stop made the
  // manager forget the old channel.
  EXPECT_EQ(driver.take(), std::vector<std::string>{"play wind 1 -1 -> 0"});
  // Two steps take the fade to 0.75 s, still short of the second, so the old context must stay
  // current.
  step(0.25f);
  step(0.25f);
  EXPECT_TRUE(driver.take().empty());
  EXPECT_EQ(sm->getCurrentContext(), forest);
  // ...and is cut when the second is over.
  step(0.25f);
  // The fourth step completes 4 x 0.25 = 1 s. The sound that came back is cut before the new music
  // starts.
  EXPECT_EQ(driver.take(), (std::vector<std::string>{"stop 0 0", "stopMusic 0", "music q1"}));
  EXPECT_NE(sm->getCurrentContext(), forest);
  EXPECT_EQ(sm->getMusicName(), "q1");
  for (int i = 0; i < 8; ++i) step(0.25f);
  EXPECT_TRUE(driver.take().empty());
}

TEST_F(SoundtrackTest, ALaterFadingChangeWins) {
  sm->setContext("town", SoundtrackManager::MODE_RESTART);
  driver.take();
  sm->setContext("quiet", SoundtrackManager::MODE_FADE);
  step(0.25f);
  step(0.25f);
  // Comes 0.5 s into the first fade and replaces its target, so q1 must not start at all.
  sm->setContext("slow", SoundtrackManager::MODE_FADE);
  std::vector<std::string> started;
  // 3 s, long enough for either fade to finish, so a leftover switch to quiet would be seen.
  for (int i = 0; i < 12; ++i) {
    step(0.25f);
    for (const std::string& name : musicStarted()) started.push_back(name);
  }
  EXPECT_EQ(started, std::vector<std::string>{"s1"});
}

TEST_F(SoundtrackTest, AnImmediateChangeOrStopCancelsAFade) {
  sm->setContext("town", SoundtrackManager::MODE_RESTART);
  driver.take();
  sm->setContext("quiet", SoundtrackManager::MODE_FADE);
  step(0.5f);
  sm->setContext("slow", SoundtrackManager::MODE_RESTART);
  EXPECT_EQ(musicStarted(), std::vector<std::string>{"s1"});
  // The cancelled fade had 0.5 s left; 3 s more would bring out q1 if it were still pending.
  for (int i = 0; i < 12; ++i) step(0.25f);
  EXPECT_TRUE(musicStarted().empty());
  EXPECT_EQ(sm->getMusicName(), "s1");

  sm->setContext("quiet", SoundtrackManager::MODE_FADE);
  step(0.5f);
  // Stopping must clear the target of the fade as well, or quiet would start after the stop.
  sm->stop();
  for (int i = 0; i < 12; ++i) step(0.25f);
  EXPECT_TRUE(musicStarted().empty());
  EXPECT_EQ(sm->getCurrentContext(), nullptr);
}

TEST_F(SoundtrackTest, RandomSoundsRecurUnlessStillSounding) {
  sm->setContext("birds", SoundtrackManager::MODE_RESTART);
  driver.take();
  // The first play falls within the first period.
  float t = 0.0f, last = 0.0f;
  int plays = 0;
  while (t < 60.0f) {
    step(0.25f);
    t += 0.25f;
    std::vector<std::string> events = driver.take();
    if (events.empty()) continue;
    ASSERT_EQ(events.size(), 1u);
    // Not looped and on any channel; the channel given is left out of the comparison.
    EXPECT_EQ(events[0].rfind("play bird 0 -1 -> ", 0), 0u);
    EXPECT_LE(t - last, 4.0f);
    // The first play may come sooner than the shortest period, so only the gaps after it have a
    // lower bound.
    if (plays > 0) {
      EXPECT_GE(t - last, 2.0f);
    }
    last = t;
    ++plays;
    // A sound that still plays makes the manager skip its turn, so it is ended here to keep the
    // gaps within one period.
    driver.finish(sm->getCurrentContext()->lRandomSounds.get(0)->iChannel);
  }
  // Gaps of at most 4 s give 60 / 4 = 15 plays; the bound leaves one to spare.
  EXPECT_GE(plays, 14);

  // A play that still sounds is not started again; its timer runs on.
  while (driver.take().empty()) step(0.25f);
  // 20 s, at least five periods of at most 4 s, all of which must be skipped.
  for (int i = 0; i < 80; ++i) step(0.25f);
  EXPECT_TRUE(driver.take().empty());
  driver.finish(sm->getCurrentContext()->lRandomSounds.get(0)->iChannel);
  // 17 steps are 4.25 s, one step more than the longest period, so the timer must run out. The new
  // play is not ended, so there can be no second one.
  for (int i = 0; i < 17; ++i) step(0.25f);
  EXPECT_EQ(driver.take().size(), 1u);
}

TEST_F(SoundtrackTest, NamesAreKeptInOneLetterCase) {
  sm->stop();
  sm->defineContext("TEMP-CONTEXT");
  // Goes into the context defined last, as the music lines of a script do.
  sm->addMusic("m2");
  sm->setMusicDelay(0.0f, 0.0f);
  EXPECT_TRUE(sm->hasContext("temp-context"));
  sm->setContext("TEMP-CONTEXT", SoundtrackManager::MODE_RESTART);
  EXPECT_EQ(musicStarted(), std::vector<std::string>{"m2"});
  // Defined again, it replaces the old one.
  sm->stop();
  // In code a second definition replaces the first, while a script that names a context twice is
  // refused.
  sm->defineContext("Temp-Context");
  sm->addMusic("m3");
  sm->setContext("temp-context", SoundtrackManager::MODE_RESTART);
  EXPECT_EQ(musicStarted(), std::vector<std::string>{"m3"});
}

TEST_F(SoundtrackTest, StopSilencesMusicButNotSounds) {
  sm->setContext("forest", SoundtrackManager::MODE_RESTART);
  driver.take();
  sm->stop();
  EXPECT_EQ(driver.take(), std::vector<std::string>{"stopMusic 0"});
  EXPECT_EQ(sm->getMusicName(), "");
  EXPECT_EQ(sm->getCurrentContext(), nullptr);
  // The wind plays on, but with no current context nothing looks after it any more, and the next
  // step must not touch it.
  EXPECT_TRUE(driver.isPlaying(0));
  step(1.0f);
  EXPECT_TRUE(driver.take().empty());
}

TEST_F(SoundtrackTest, MusicThatFailsToLoadIsLoggedOnceAndLeftOut) {
  // The process id keeps test runs at the same time from sharing a log file.
  const std::string logPath = ::testing::TempDir() + "soundtrack_dropped_" + std::to_string(getpid()) + ".log";
  std::remove(logPath.c_str());
  openLogPath(logPath.c_str());
  driver.musicLoader.broken = {"broken1"};
  sm->defineContext("Shaky");
  sm->addMusic("broken1");
  sm->addMusic("m1");
  sm->setMusicDelay(0.0f, 0.0f);
  std::vector<std::string> started;
  // Each round ends with silence, so the next setContext() starts another piece instead of leaving
  // the current one alone. Eight rounds give the broken piece ample turns to be tried.
  for (int i = 0; i < 8; ++i) {
    EXPECT_NO_THROW(sm->setContext("shaky", SoundtrackManager::MODE_RESTART));
    for (int k = 0; k < 3; ++k) EXPECT_NO_THROW(step(0.25f));
    for (const std::string& name : musicStarted()) started.push_back(name);
    driver.endMusic();
  }
  // One failure in eight rounds: the piece is removed at the first attempt and not tried again.
  EXPECT_EQ(driver.musicLoader.failedLoads, 1);
  // Eight starts in eight rounds, so in the round that met the broken piece m1 took its place.
  EXPECT_EQ(started, std::vector<std::string>(8, "m1"));
  SMContext* shaky = sm->getCurrentContext();
  ASSERT_EQ(shaky->lMusic.size(), 1);
  EXPECT_EQ(shaky->lMusic.get(0), "m1");
  // With one piece left, 0 is the only index inside the list.
  EXPECT_EQ(shaky->iShuffleIndex, 0);
  // Closed before it is read, so that the lines written are in the file.
  closeLogFile();
  std::ifstream log(logPath);
  int said = 0;
  for (std::string line; std::getline(log, line);)
    if (line == "S: Music broken1 dropped : Can't load broken1 [bad data]") ++said;
  EXPECT_EQ(said, 1);
  std::remove(logPath.c_str());
}

TEST_F(SoundtrackTest, ScriptAndContextErrors) {
  // Each message names the file, the line and the fault in the script's terms.
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"Context a\nContext A\n", "bad0.txt:2: Context a already defined"},
      {"BackgroundMusic m1\n", "bad1.txt:1: 'BackgroundMusic' must come after a 'Context'"},
      {"EnvironmentSound wind\n", "bad2.txt:1: 'EnvironmentSound' must come after a 'Context'"},
      {"Context a\n\nLoop\n", "bad3.txt:3: 'Loop' needs 1 argument, has 0"},
      {"Context\n", "bad4.txt:1: 'Context' needs 1 argument, has 0"},
      {"Context a\nBackgroundMusicDelay 3\n", "bad5.txt:2: 'BackgroundMusicDelay' needs 2 arguments, has 1"},
      {"Context a\nRandomSound bird 2\n", "bad6.txt:2: 'RandomSound' needs 3 arguments, has 2"},
      {"Context a\nRandomSound bird 4 2\n", "bad7.txt:2: 'RandomSound': the shortest delay 4 is longer than the longest 2"},
      {"Context a\nBackgroundMusicDelay 4 2\n",
       "bad8.txt:2: 'BackgroundMusicDelay': the shortest delay 4 is longer than the longest 2"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The file name comes from the position in the table and appears in the expected message, so a
    // row put in the middle renumbers those after it.
    std::string name = "bad" + std::to_string(n++) + ".txt";
    app->addText(name, c.script);
    // A new manager for each case, because several scripts define a context "a" and would
    // otherwise clash.
    SoundtrackManager reader;
    try {
      reader.readScript(name.c_str(), nullptr);
      // Reached only if nothing was thrown. It records a failure without leaving the loop, so the
      // other cases still run.
      ADD_FAILURE() << c.script;
    } catch (const Qel::FatalErrorException& e) {
      EXPECT_STREQ(e.getMessage(), c.message);
    }
  }
  try {
    sm->setContext("Nowhere", SoundtrackManager::MODE_RESTART);
    ADD_FAILURE();
  } catch (const Qel::FatalErrorException& e) {
    // The name appears in lower case, as it was looked up, not as it was passed.
    EXPECT_STREQ(e.getMessage(), "Music context 'nowhere' not defined");
  }
}

}  // namespace
