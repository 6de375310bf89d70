// Simon started by its type name: sequences from the script, the
// demonstration and its timing, repeating to the solution, errors and the
// restart both ways, key times shrinking to their floor, hover and script
// errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/pz-simon.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// Three keys side by side at y 100: key i spans x 100 + 100 i .. + 50.
const char* kKeys =
    "Offset 100 100\nKey k0 k0lit k0hov ok\nOffset 200 100\nKey k1 k1lit k1hov no\n"
    "Offset 300 100\nKey k2 k2lit k2hov win\nOffset 0 0\n";

class SimonTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    for (int i = 0; i < 3; ++i) {
      const std::string k = "k" + std::to_string(i);
      solid(k.c_str(), 50, 50, Color(40 * i, 0, 0, 255));
      solid((k + "lit").c_str(), 50, 50, Color(40 * i, 200, 0, 255));
      solid((k + "hov").c_str(), 50, 50, Color(40 * i, 0, 200, 255));
    }
  }
  // Started and, unless asked to keep it, past the pause before the first
  // tune.
  PuzzleSimon* run(const std::string& script, bool fast = false, bool keepPause = false) {
    sm = start<PuzzleSimon>("Simon", std::string(kKeys) + script, fast);
    for (int f = 0; !keepPause && sm && f < 200 && sm->getStartPause() > 0.0f; ++f) frame(kFrameMs);
    return sm;
  }
  Key* key(int i) { return sm->getKeys()[i].get(); }
  std::string image(int i) {
    for (const char* suffix : {"", "lit", "hov"}) {
      const std::string n = "k" + std::to_string(i) + suffix;
      if (key(i)->pSprite->getImage().get() == app->getImage(n.c_str()).get()) return suffix;
    }
    return "?";
  }
  // Frames until the puzzle listens; the keys lit on the way, in order.
  std::vector<int> watch() {
    std::vector<int> lit;
    std::vector<int> before(sm->getKeys().size(), 0);
    for (int f = 0; f < 2000 && sm->getState() == 0; ++f) {
      frame(kFrameMs);
      for (int i = 0; i < sm->getKeys().size(); ++i) {
        if (key(i)->nState == 1 && before[i] != 1) lit.push_back(i);
        before[i] = key(i)->nState;
      }
    }
    return lit;
  }
  static std::vector<int> vec(const Qel::List<int>& l) {
    std::vector<int> v;
    for (int i = 0; i < l.size(); ++i) v.push_back(l[i]);
    return v;
  }
  void clickKey(int i) { click(125 + 100 * i, 125); }
  // Shows and repeats the current sequence.
  void playBack() {
    const std::vector<int> seq = vec(sm->getSequences()[sm->getSequenceIndex()]);
    EXPECT_EQ(watch(), seq);
    for (int k : seq) clickKey(k);
  }
  PuzzleSimon* sm = nullptr;
};

TEST_F(SimonTest, TheScriptGivesKeysSequencesAndTheRestartButton) {
  run("Sequence 0 2 1\nSong 0 2 1\nSong 1\nKeyDownTime 0.5\nKeyDownTimeDecrease 0.1\n");
  EXPECT_EQ(sm->getModeName(), Qel::String("Simon"));
  ASSERT_EQ(sm->getKeys().size(), 3);
  EXPECT_EQ(key(1)->pSprite->getPosition(), Point(200, 100));
  EXPECT_EQ(key(1)->pSprite->getLayer(), 10011);
  EXPECT_EQ(std::string(key(1)->pSound->getName().getChars()), "no");
  const std::vector<std::vector<int>> want = {{0}, {0, 2}, {0, 2, 1}, {0, 2, 1}, {1}};
  ASSERT_EQ(sm->getSequences().size(), 5);
  for (int s = 0; s < 5; ++s) {
    EXPECT_EQ(vec(sm->getSequences()[s]), want[s]);
  }
  EXPECT_FLOAT_EQ(sm->getKeyDownTime(), 0.5f);
  EXPECT_FLOAT_EQ(sm->getKeyDownTimeDecrease(), 0.1f);
  EXPECT_TRUE(sm->getRestartOnError());
  SmartPtr<Button> restart = sm->getRestartButton();
  EXPECT_EQ(restart->getPosition(), Point(260, 540));
  EXPECT_EQ(restart->getLayer(), 10012);
  EXPECT_FALSE(restart->isEnabled());
  EXPECT_TRUE(sm->hasSprite(restart));
  EXPECT_EQ(restart->getCallbackId(), 509);
  EXPECT_EQ(sm->getState(), 0);
}

TEST_F(SimonTest, WithoutKeyDownTimeTheKeyTimeIsOneSecond) {
  run("Song 1\n");
  EXPECT_FLOAT_EQ(sm->getKeyDownTime(), 1.0f);
  EXPECT_FLOAT_EQ(sm->getTimer()->getDuration(), 1.0f);
}

TEST_F(SimonTest, RestartOnErrorSpellings) {
  const struct {
    const char* line;
    bool restart;
    bool warns;
  } cases[] = {
      {"RestartOnError false\n", false, false},
      {"RestartOnError yes\n", true, false},
      {"RestartOnError 1\n", true, false},
      {"RestartOnError 0\nRestartOnError True\n", true, false},
      {"DontRestartOnError\n", false, true},
  };
  for (const auto& c : cases) {
    readLog();
    run(std::string("Song 1\n") + c.line);
    EXPECT_EQ(sm->getRestartOnError(), c.restart) << c.line;
    const bool warned =
        readLog().find("PuzzleSimon : please change 'DontRestartOnError' to 'RestartOnError False' in script") !=
        std::string::npos;
    EXPECT_EQ(warned, c.warns) << c.line;
  }
}

TEST_F(SimonTest, TheDemonstrationTiming) {
  // Key time 1 s, 20 ms frames, the timer counted twice a frame: the first
  // key lights after 0.5 s, stays lit 0.25 s, the next follows 0.5 s later.
  run("KeyDownTime 1.0\nSong 0 1\n");
  heard();
  std::vector<int> states;
  for (int f = 1; f <= 80; ++f) {
    frame(kFrameMs);
    states.push_back(key(0)->nState * 10 + key(1)->nState);
  }
  // The start frame was the first: frame 26 is 0.5 s in.
  EXPECT_EQ(states[23], 0);
  EXPECT_EQ(states[24], 10);
  EXPECT_EQ(states[37], 10);
  EXPECT_EQ(states[38], 0);  // released past half the key time
  EXPECT_EQ(states[49], 0);
  EXPECT_EQ(states[50], 1);  // the timer ran out at the second count of the frame before
  EXPECT_EQ(sm->getState(), 1);  // listening half a key time after the last key
  EXPECT_EQ(heard(), (std::vector<std::string>{"ok", "no"}));
}

// The first tune waits for the puzzle in full view, nothing over it, and
// then a pause there; Restart plays it at once.
TEST_F(SimonTest, TheFirstTuneWaitsForThePuzzleInFullViewAndAPause) {
  run("KeyDownTime 0.2\nSong 0 1\n", false, true);
  auto anyLit = [&] { return key(0)->nState == 1 || key(1)->nState == 1; };
  GameMode* over = new GameMode();
  app->pushMode(over);
  const float pause = sm->getStartPause();
  EXPECT_GT(pause, PuzzleSimon::START_PAUSE_SECONDS - 0.05f);
  for (int f = 0; f < 150; ++f) {
    frame(kFrameMs);
    ASSERT_FALSE(anyLit()) << f;
  }
  EXPECT_FLOAT_EQ(sm->getStartPause(), pause);
  over->endMode();
  int f = 0;
  for (; f < 200 && !anyLit(); ++f) frame(kFrameMs);
  EXPECT_GE(f * kFrameMs, static_cast<int>(PuzzleSimon::START_PAUSE_SECONDS * 1000));
  EXPECT_EQ(key(0)->nState, 1);
  // Restart during the pause: the tune begins at once.
  run("KeyDownTime 0.2\nSong 1 0\n", false, true);
  ASSERT_TRUE(sm->getRestartButton()->isEnabled());
  clickControl(sm->getRestartButton().get());
  EXPECT_EQ(sm->getStartPause(), 0.0f);
  EXPECT_FALSE(sm->getRestartButton()->isEnabled());
  EXPECT_EQ(watch(), std::vector<int>({1, 0}));
}

TEST_F(SimonTest, RepeatingEverySequenceSolvesItOnce) {
  run("KeyDownTime 0.2\nSequence 0 2 1\n");
  intptr_t self = reinterpret_cast<intptr_t>(sm);
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(sm->getSequenceIndex(), s);
    playBack();
  }
  EXPECT_EQ(sm->getState(), 4);
  EXPECT_EQ(sm->getEndState(), 501);
  EXPECT_FALSE(sm->getRestartButton()->isVisible());
  EXPECT_FALSE(sm->getRestartButton()->isEnabled());
  // Clicks after the solve do nothing.
  clickKey(0);
  EXPECT_EQ(sm->getPosition(), 3);
  wait(3100);
  EXPECT_EQ(target.calls, (std::vector<std::pair<int, intptr_t>>{{501, self}}));
}

TEST_F(SimonTest, KeyTimesShrinkToTheirFloor) {
  const struct {
    const char* decrease;
    std::vector<float> times;
  } cases[] = {
      {"0.4", {1.0f, 0.6f, 0.2f, 0.1f}},
      {"0.95", {1.0f, 0.1f, 0.1f, 0.1f}},
  };
  for (const auto& c : cases) {
    run(std::string("KeyDownTime 1.0\nKeyDownTimeDecrease ") + c.decrease + "\nSequence 0 1 2 0\n");
    for (int s = 0; s < 4; ++s) {
      // The pause before the first key runs on the previous key time.
      frame(kFrameMs);
      if (s > 0) {
        EXPECT_FLOAT_EQ(sm->getTimer()->getDuration(), c.times[s - 1]) << c.decrease << " " << s;
      }
      EXPECT_FLOAT_EQ(sm->getKeyDownTime(), c.times[s]) << c.decrease << " " << s;
      playBack();
      if (s < 3) {
        EXPECT_FLOAT_EQ(sm->getTimer()->getDuration(), c.times[s]);
      }
    }
    EXPECT_EQ(sm->getEndState(), 501);
    wait(3100);
  }
}

TEST_F(SimonTest, AWrongKeyWithRestartOnErrorGoesBackToTheFirstSequence) {
  run("KeyDownTime 0.5\nKeyDownTimeDecrease 0.1\nSequence 0 2 1\n");
  playBack();
  playBack();
  watch();
  heard();
  clickKey(1);  // 0 expected
  EXPECT_EQ(sm->getState(), 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(key(i)->nState, 1);
  EXPECT_EQ(heard(), (std::vector<std::string>{"ok", "no", "win"}));
  EXPECT_EQ(sm->getSequenceIndex(), 0);
  EXPECT_FALSE(sm->getRestartButton()->isEnabled());
  wait(520);
  EXPECT_EQ(sm->getState(), 3);
  EXPECT_TRUE(sm->getRestartButton()->isEnabled());
  wait(500);
  EXPECT_EQ(sm->getState(), 3);
  EXPECT_EQ(key(2)->nState, 1);
  clickControl(sm->getRestartButton().get());
  EXPECT_EQ(sm->getState(), 0);
  EXPECT_FALSE(sm->getRestartButton()->isEnabled());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(key(i)->nState, 0);
  EXPECT_FLOAT_EQ(sm->getKeyDownTime(), 0.3f);
  EXPECT_TRUE(target.calls.empty());
  playBack();
  EXPECT_EQ(sm->getSequenceIndex(), 1);
}

// A player who missed the tune can hear it again while the puzzle listens,
// from the first sequence on.
TEST_F(SimonTest, TheButtonReplaysTheTuneWhileThePuzzleListens) {
  run("KeyDownTime 0.2\nSequence 0 2 1\n");
  EXPECT_FALSE(sm->getRestartButton()->isEnabled());
  watch();
  ASSERT_EQ(sm->getState(), 1);
  EXPECT_TRUE(sm->getRestartButton()->isEnabled());
  clickControl(sm->getRestartButton().get());
  EXPECT_EQ(sm->getState(), 0);
  EXPECT_FALSE(sm->getRestartButton()->isEnabled());
  EXPECT_EQ(sm->getSequenceIndex(), 0);
  playBack();
  EXPECT_EQ(sm->getSequenceIndex(), 1);
}

TEST_F(SimonTest, AWrongKeyWithoutRestartOnErrorRepeatsTheFailedSequence) {
  run("KeyDownTime 0.2\nDontRestartOnError\nSequence 0 2 1\n");
  playBack();
  playBack();
  watch();
  clickKey(0);
  clickKey(0);  // 2 expected
  EXPECT_EQ(sm->getState(), 2);
  EXPECT_EQ(sm->getSequenceIndex(), 2);
  wait(300);
  sm->onCallback(509, 0);
  EXPECT_EQ(sm->getSequenceIndex(), 2);
  playBack();
  EXPECT_EQ(sm->getEndState(), 501);
}

TEST_F(SimonTest, ClicksOutsideListeningAreHandledAndDoNothing) {
  run("KeyDownTime 0.2\nSong 0\n");
  EXPECT_TRUE(sm->onMouseButtonDown(1, 125, 125));  // showing
  EXPECT_EQ(sm->getPosition(), 0);
  watch();
  EXPECT_TRUE(sm->onMouseButtonDown(1, 10, 10));  // beside the keys
  EXPECT_EQ(sm->getState(), 1);
  clickKey(1);
  EXPECT_EQ(sm->getState(), 2);
  EXPECT_TRUE(sm->onMouseButtonDown(1, 125, 125));
  EXPECT_EQ(sm->getState(), 2);
  wait(220);
  EXPECT_TRUE(sm->onMouseButtonDown(3, 125, 125));
  EXPECT_EQ(sm->getState(), 3);
  EXPECT_EQ(bench->downs, 0);
}

// The line over the keys: the round of how many, and whether the puzzle
// plays the tune, waits for the player or wants a restart; clear of the keys.
TEST_F(SimonTest, TheLineTellsTheRoundAndWhetherThePuzzlePlaysOrListens) {
  run("KeyDownTime 0.2\nSequence 0 2 1\n");
  auto said = [&] { return std::string(puzzlesign::shown(sm->getStatusSign()).getChars()); };
  EXPECT_EQ(said(), "Round 1 of 3: listen...");
  const Rect plate = sm->getStatusSign().plate->getBounds();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(plate.intersects(key(i)->pSprite->getBounds())) << i;
  // A click during the tune is not taken, and the line says so.
  clickKey(0);
  EXPECT_EQ(sm->getState(), PuzzleSimon::STATE_SHOWING);
  EXPECT_EQ(said(), "Round 1 of 3: wait, listen first");
  EXPECT_EQ(watch(), std::vector<int>{0});
  EXPECT_EQ(said(), "Round 1 of 3: your turn");
  clickKey(0);
  EXPECT_EQ(said(), "Round 2 of 3: listen...");
  // The line stays for as long as the tune takes.
  EXPECT_EQ(watch(), std::vector<int>({0, 2}));
  EXPECT_EQ(said(), "Round 2 of 3: your turn");
  wait(3000);
  EXPECT_EQ(said(), "Round 2 of 3: your turn");
  clickKey(1);  // 0 expected
  EXPECT_EQ(said(), "Wrong chime: click Restart");
  wait(300);
  ASSERT_EQ(sm->getState(), PuzzleSimon::STATE_WAITING_FOR_RESTART);
  EXPECT_EQ(said(), "Wrong chime: click Restart");
  clickControl(sm->getRestartButton().get());
  EXPECT_EQ(said(), "Round 1 of 3: listen...");
  for (int s = 0; s < 3; ++s) playBack();
  ASSERT_EQ(sm->getState(), PuzzleSimon::STATE_SOLVED);
  EXPECT_EQ(said(), "");
}

TEST_F(SimonTest, ARepeatedKeyIsAcceptedAndSoundsAgain) {
  run("KeyDownTime 0.2\nSong 1 1\n");
  watch();
  heard();
  clickKey(1);
  clickKey(1);
  EXPECT_EQ(heard(), (std::vector<std::string>{"no", "no"}));
  EXPECT_EQ(sm->getEndState(), 501);
}

TEST_F(SimonTest, ASequenceOfOneKeyTakesOneClick) {
  run("KeyDownTime 0.2\nSong 2\n");
  watch();
  clickKey(2);
  EXPECT_EQ(sm->getState(), 4);
}

TEST_F(SimonTest, OverlappingKeysJudgeOnlyTheFirstHit) {
  run("Offset 120 100\nKey k1 k1lit k1hov no\nKeyDownTime 0.2\nSong 0 3\n");
  watch();
  click(135, 125);  // key 0 and key 3 overlap here
  EXPECT_EQ(sm->getState(), 1);
  EXPECT_EQ(sm->getPosition(), 1);
}

TEST_F(SimonTest, HoverOnlyAtRest) {
  run("KeyDownTime 0.2\nSong 0 1\n");
  move(125, 125);  // during the demonstration: no hover
  EXPECT_NE(key(0)->nState, 2);
  watch();
  frame(kFrameMs);
  EXPECT_EQ(key(0)->nState, 2);
  EXPECT_EQ(image(0), "hov");
  move(225, 125);
  frame(kFrameMs);
  EXPECT_EQ(key(0)->nState, 0);
  EXPECT_EQ(image(0), "");
  EXPECT_EQ(image(1), "hov");
  click(125, 125);  // key 0 lights and keeps its lit picture under the pointer
  EXPECT_EQ(key(0)->nState, 1);
  EXPECT_EQ(image(0), "lit");
  frame(kFrameMs);
  EXPECT_EQ(image(0), "lit");
  EXPECT_EQ(key(1)->nState, 0);
}

TEST_F(SimonTest, BecomingTopStopsTheSoundtrack) {
  app->playSoundtrack("m1", true);
  app->soundtrack->calls.clear();
  run("Song 0\n");
  ASSERT_FALSE(app->soundtrack->calls.empty());
  EXPECT_EQ(app->soundtrack->calls.front(), "stop");
}

TEST_F(SimonTest, APuzzleSetAsideAndResumedPlaysTheTuneAgain) {
  run("Sequence 0 2 1\nKeyDownTime 0.5\n");
  playBack();
  EXPECT_EQ(watch(), std::vector<int>({0, 2}));
  clickKey(0);  // half of it repeated, then set aside
  setAsideAndResume();
  EXPECT_EQ(sm->getState(), PuzzleSimon::STATE_SHOWING);
  EXPECT_EQ(watch(), std::vector<int>({0, 2}));
  for (int k : {0, 2}) clickKey(k);
  playBack();
  EXPECT_EQ(sm->getState(), PuzzleSimon::STATE_SOLVED);
}

TEST_F(SimonTest, ScriptErrors) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"Key a b c\n", "FatalErrorException: bench.txt:8: 'Key' needs 4 arguments, has 3"},
      {"KeyDownTime\n", "FatalErrorException: bench.txt:8: 'KeyDownTime' needs 1 argument, has 0"},
      {"KeyDownTimeDecrease\n", "FatalErrorException: bench.txt:8: 'KeyDownTimeDecrease' needs 1 argument, has 0"},
      {"RestartOnError\n", "FatalErrorException: bench.txt:8: 'RestartOnError' needs 1 argument, has 0"},
      {"Song\n", "FatalErrorException: bench.txt:8: 'Song' needs 1 argument, has 0"},
      {"Sequence\n", "FatalErrorException: bench.txt:8: 'Sequence' needs 1 argument, has 0"},
      {"RestartOnError maybe\nSong 0\n", "FatalErrorException: bench.txt:8: Invalid boolean value 'maybe'"},
      {"KeyDownTime 0\nSong 0\n", "FatalErrorException: PuzzleSimon : KeyDownTime must be positive (got 0)"},
      {"KeyDownTime -1\nSong 0\n", "FatalErrorException: PuzzleSimon : KeyDownTime must be positive (got -1)"},
      {"KeyDownTime 1\n", "FatalErrorException: PuzzleSimon : the script has no Song or Sequence"},
      {"Song 0 3\n", "FatalErrorException: PuzzleSimon : key 3 of sequence 0 is out of range (have 3 keys)"},
      {"Song 1\nSequence -1\n", "FatalErrorException: PuzzleSimon : key -1 of sequence 1 is out of range (have 3 keys)"},
  };
  for (const auto& c : cases) EXPECT_EQ(uitest::failure([&] { run(c.script); }), c.error) << c.script;
}

}  // namespace
