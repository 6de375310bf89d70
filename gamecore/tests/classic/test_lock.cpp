// Lock started by its type name: reel frames from the formats and the
// transition modes, the solution rule, the scrambled start, the spin delay,
// the opening sequence and script errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/pz-lock.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;

// Drives a reel lock with script text and simulated clicks, then checks its frames, pictures,
// sounds and reported end state. The run helper puts a fixed preamble before a test's own lines
// and keeps the started lock in lk, which the other helpers read, so they need a start first.
// Tests of the preamble's own commands call start directly. Since the start is scrambled, tests
// that turn reels first put them on known frames with setFrame. Reel indices count from 0 in the
// helpers, but from 1 in picture names.
class LockTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    for (int r = 1; r <= 2; ++r)
      for (int p = 1; p <= 4; ++p) {
        // 50 * p gives each position its own shade and ends at 200 for p = 4, which still fits a
        // colour byte.
        solid(("r" + std::to_string(r) + "p" + std::to_string(p)).c_str(), 30, 30, Color(50 * p, 0, 0, 255));
        solid(("t" + std::to_string(r) + "p" + std::to_string(p)).c_str(), 30, 30, Color(0, 50 * p, 0, 255));
        solid(("p" + std::to_string(p) + "r" + std::to_string(r)).c_str(), 30, 30, Color(0, 50 * p, 50, 255));
      }
    solid("open", 30, 30, Color(0, 0, 200, 255));
    solid("front", 10, 10, Color(0, 0, 100, 255));
  }
  // Reels laid apart: reel r at (100 + 50 r, 100).
  PzLock* run(const std::string& script, bool fast = true) {
    // The preamble supplies two reels and their picture names, so a test has to add at least
    // PositionNumber; without it the start fails.
    lk = start<PzLock>("Lock", "SfxSelect endsfx\nSfxAnimStart ok\nReelNumber 2\nSlotImagesFormat r%dp%d\n" + script, fast);
    // The pictures are 30 wide, so steps of 50 leave gaps of 20 and a click can hit one reel
    // alone.
    if (lk)
      for (int r = 0; r < lk->getReelSprites().size(); ++r) lk->getReelSprites()[r]->setPositionInts(100 + 50 * r, 100);
    return lk;
  }
  std::vector<std::string> frames(int reel) {
    std::vector<std::string> out;
    const Qel::List<Qel::String>& l = lk->getReelImages()[reel];
    for (int i = 0; i < l.size(); ++i) out.push_back(l[i].getChars());
    return out;
  }
  int reelFrame(int r) { return lk->getFrames()[r]; }
  // Aims 10 pixels inside the picture: reel 1 spans x 150 to 180 and is clicked at 160. This holds
  // only while the reels stay where run put them.
  void turn(int r) { click(110 + 50 * r, 110); }
  Image* shown(int r) { return lk->getReelSprites()[r]->getImage().get(); }
  PzLock* lk = nullptr;
};

TEST_F(LockTest, FramesFromTheFormatsAndTransitionModes) {
  using V = std::vector<std::string>;
  // Script positions count from 1, stored solutions are frames counted from 0. With two frames per
  // position, Solution 2 1 becomes (2 - 1) * 2 = 2 and (1 - 1) * 2 = 0. After odd or even each
  // picture is one frame, so 3 1 becomes 2 and 0. Without a Solution line both reels expect frame
  // 0.
  const struct {
    const char* script;
    V reel2;
    std::vector<int> solution;
  } cases[] = {
      {"PositionNumber 2\n", V{"r2p1", "r2p1", "r2p2", "r2p2"}, {0, 0}},
      {"PositionNumber 2\nSolution 2 1\n", V{"r2p1", "r2p1", "r2p2", "r2p2"}, {2, 0}},
      {"PositionNumber 2\nTransitionImages t%dp%d\nSolution 2 1\n", V{"r2p1", "t2p1", "r2p2", "t2p2"}, {2, 0}},
      {"PositionNumber 2\nTransitionImages p%dt%d reverse\n", V{"r2p1", "p1t2", "r2p2", "p2t2"}, {0, 0}},
      {"PositionNumber 2\nSlotImagesFormat p%dr%d REVERSE\n", V{"p1r2", "p1r2", "p2r2", "p2r2"}, {0, 0}},
      {"PositionNumber 4\nTransitionImages EVEN\nSolution 3 1\n", V{"r2p1", "r2p2", "r2p3", "r2p4"}, {2, 0}},
      {"PositionNumber 4\nTransitionImages odd\nSolution 2 4\n", V{"r2p2", "r2p1", "r2p4", "r2p3"}, {1, 3}},
      // Read before the transitions, the solution doubles.
      {"PositionNumber 4\nSolution 2 1\nTransitionImages even\n", V{"r2p1", "r2p2", "r2p3", "r2p4"}, {2, 0}},
  };
  for (const auto& c : cases) {
    std::string got = uitest::failure([&] {
      start<PzLock>("Lock", std::string("ReelNumber 2\nSlotImagesFormat r%dp%d\n") + c.script, true);
    });
    // The reversed transition case names p1t2, which SetUp does not draw, and still expects no
    // failure: only the frame names matter here.
    ASSERT_EQ(got, "") << c.script;
    lk = dynamic_cast<PzLock*>(pz);
    EXPECT_EQ(frames(1), c.reel2) << c.script;
    EXPECT_EQ(lk->getSolution()[0], c.solution[0]) << c.script;
    EXPECT_EQ(lk->getSolution()[1], c.solution[1]) << c.script;
  }
}

TEST_F(LockTest, TheStartIsNeverOnTheSolution) {
  // Solution 1 2 means frames 0 and 2. A reel rests on 0 or 2, so the one start with both reels
  // off the solution is 2 and 0. Repeating it gives the scramble a chance to break the rule.
  for (int i = 0; i < 20; ++i) {
    run("PositionNumber 2\nSolution 1 2\n", false);
    EXPECT_EQ(reelFrame(0), 2);
    EXPECT_EQ(reelFrame(1), 0);
    EXPECT_FALSE(lk->isSolved());
  }
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(LockTest, ADoubledFrameHoldsTheOldPictureForTheSpinDelay) {
  run("PositionNumber 2\nSpinDelay 0.5\n", false);
  // Frame 0 is the default solution for both reels. Reel 0 starts away from it, so turning reel 1
  // alone cannot solve the lock during the test.
  lk->setFrame(1, 0);
  turn(1);
  EXPECT_EQ(reelFrame(1), 1);
  EXPECT_EQ(shown(1), app->getImage("r2p1").get());
  EXPECT_EQ(heard(), std::vector<std::string>{"endsfx"});
  // 460 ms stays below the delay of 500, and the 60 that follow bring the total to 520, just past
  // it.
  wait(460);
  EXPECT_EQ(reelFrame(1), 1);
  wait(60);
  EXPECT_EQ(reelFrame(1), 2);
  EXPECT_EQ(shown(1), app->getImage("r2p2").get());
  // A click on a transition frame moves on at once.
  turn(1);
  // The turn before left reel 1 on transition frame 3. This one does not wait for the delay and
  // wraps from 3 to 0, as there are four frames.
  turn(1);
  EXPECT_EQ(reelFrame(1), 0);
}

TEST_F(LockTest, SolvedWithFormatTransitionsAndAnEndPicture) {
  run("PositionNumber 2\nTransitionImages t%dp%d\nSpinDelay 0\nSolution 1 2\nEndImage open\n", false);
  // The solution is frames 0 and 2, so each reel starts two frames short: reel 0 passes 3 and
  // wraps to 0, reel 1 passes 1 and stops at 2.
  lk->setFrame(0, 2);
  lk->setFrame(1, 0);
  turn(0);
  EXPECT_EQ(shown(0), app->getImage("t1p2").get());
  frame(kFrameMs);
  EXPECT_EQ(reelFrame(0), 0);
  turn(1);
  wait(40);
  heard();
  ASSERT_TRUE(lk->isSolved());
  EXPECT_TRUE(lk->hasEndStarted());
  ASSERT_TRUE(lk->getEndSprite());
  EXPECT_EQ(lk->getEndSprite()->getLayer(), 13);
  EXPECT_EQ(lk->getEndState(), 501);
  // Reels take no more clicks.
  turn(0);
  EXPECT_EQ(reelFrame(0), 0);
}

TEST_F(LockTest, SolvedWithOddAndEvenTransitions) {
  // Position 2 is frame 1 in both modes: the first picture after the swap
  // with odd, the second with even.
  for (const char* mode : {"odd", "even"}) {
    // TransitionImages must come before Solution here. In the other order position 2 would be
    // doubled to frame 2.
    run(std::string("PositionNumber 4\nTransitionImages ") + mode + "\nSolution 2 2\n", false);
    EXPECT_EQ(lk->getSolution()[0], 1);
    lk->setFrame(0, 0);
    lk->setFrame(1, 0);
    turn(0);
    EXPECT_EQ(shown(0), app->getImage(std::string(mode) == "odd" ? "r1p1" : "r1p2").get()) << mode;
    turn(1);
    EXPECT_EQ(reelFrame(0), 1);
    EXPECT_EQ(reelFrame(1), 1);
    // The next update finds it solved.
    frame(kFrameMs);
    EXPECT_EQ(lk->getEndState(), 501) << mode;
    wait(3100);
    // Only the latest report is compared, so one left from the odd pass does no harm.
    EXPECT_EQ(reported().back(), 501) << mode;
  }
}

TEST_F(LockTest, WithoutAnEndPictureItReportsAtOnce) {
  run("PositionNumber 2\nSpinDelay 0\nForeground front\n");
  // Both reels are put on the default solution without a click, so it is the update that has to
  // notice it.
  lk->setFrame(0, 0);
  lk->setFrame(1, 0);
  frame(kFrameMs);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(LockTest, ItsOwnForegroundAndTheOffset) {
  run("Offset 20 30\nPositionNumber 2\nForeground front\n");
  bool found = false;
  Qel::List<Qel::SmartPtr<Sprite>> sprites = lk->getSprites();
  for (int i = 0; i < sprites.size(); ++i)
    if (sprites[i]->getImage().get() == app->getImage("front").get()) {
      found = true;
      EXPECT_EQ(sprites[i]->getLayer(), 10071);
      EXPECT_EQ(sprites[i]->getPosition(), Point(20, 30));
    }
  EXPECT_TRUE(found);
  // The lock keeps this picture among its own sprites, so the list of foregrounds stays empty.
  EXPECT_TRUE(lk->getForegrounds().isEmpty());
}

TEST_F(LockTest, OverlappingReelsAndOtherClicksGoOn) {
  run("EndForegroundWaitClick true\nEndForeground front\nPositionNumber 2\nSolution 2 2\n", false);
  // Reel 1 now covers the same spot as reel 0, so one click hits both, and only reel 0 may turn.
  lk->getReelSprites()[1]->setPositionInts(100, 100);
  lk->setFrame(0, 0);
  lk->setFrame(1, 0);
  turn(0);
  EXPECT_EQ(reelFrame(0), 1);
  EXPECT_EQ(reelFrame(1), 0);
  // The right button and clicks between reels go to the base.
  platform->pushMouseButtonUp(4, 110, 110);
  frame(kFrameMs);
  EXPECT_EQ(reelFrame(0), 1);
  EXPECT_EQ(bench->ups, 1);
  click(300, 300);
  EXPECT_EQ(bench->ups, 2);
}

TEST_F(LockTest, ScriptErrors) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"Foreground\n", "FatalErrorException: bench.txt:2: 'Foreground' needs 1 argument, has 0"},
      {"SfxSelect\n", "FatalErrorException: bench.txt:2: 'SfxSelect' needs 1 argument, has 0"},
      {"ReelNumber\n", "FatalErrorException: bench.txt:2: 'ReelNumber' needs 1 argument, has 0"},
      {"SpinDelay\n", "FatalErrorException: bench.txt:2: 'SpinDelay' needs 1 argument, has 0"},
      {"SlotImagesFormat\n", "FatalErrorException: bench.txt:2: List index out of range : 1 (have 1)"},
      {"ReelNumber 2\nPositionNumber 2\nSolution 1\n", "FatalErrorException: Solution size doesn't match reel count"},
      {"SlotImagesFormat r%s\n", "FatalErrorException: bench.txt:2: Lock : SlotImagesFormat 'r%s' must hold exactly two %d fields"},
      {"SlotImagesFormat r%d\n", "FatalErrorException: bench.txt:2: Lock : SlotImagesFormat 'r%d' must hold exactly two %d fields"},
      {"SlotImagesFormat %d%d%d\n",
       "FatalErrorException: bench.txt:2: Lock : SlotImagesFormat '%d%d%d' must hold exactly two %d fields"},
      {"TransitionImages %d%n%d\n",
       "FatalErrorException: bench.txt:2: Lock : TransitionImages '%d%n%d' must hold exactly two %d fields"},
      {"ReelNumber 0\n", "FatalErrorException: bench.txt:2: Lock : ReelNumber must be at least 1 (have 0)"},
      {"ReelNumber 1\nPositionNumber -2\n", "FatalErrorException: bench.txt:3: Lock : PositionNumber must be at least 1 (have -2)"},
      {"SlotImagesFormat r%dp%d\nReelNumber 1\n", "FatalErrorException: Lock : PositionNumber must be at least 1 (have 0)"},
      {"PositionNumber 1\n", "FatalErrorException: Lock : ReelNumber must be at least 1 (have 0)"},
      {"SlotImagesFormat r%dp%d\nReelNumber 1\nPositionNumber 3\nTransitionImages odd\n",
       "FatalErrorException: Lock : odd transitions need an even PositionNumber (have 3)"},
      {"SlotImagesFormat r%dp%d\nReelNumber 1\nPositionNumber 1\n",
       "FatalErrorException: Lock : reel 1 cannot start away from its solution"},
      {"SlotImagesFormat r%dp%d\nReelNumber 1\nPositionNumber 1\nTransitionImages even\n",
       "FatalErrorException: Lock : reel 1 cannot start away from its solution"},
      {"SlotImagesFormat x%dp%d\nReelNumber 1\nPositionNumber 2\n", ""},
  };
  for (const auto& c : cases) {
    std::string got = uitest::failure([&] { start<PzLock>("Lock", c.script, true); });
    if (*c.error)
      EXPECT_EQ(got, c.error) << c.script;
    else
      EXPECT_NE(got, "") << c.script;
  }
}

TEST_F(LockTest, FormatNamesFillTwoFields) {
  // The doubled percent sign yields a single one and does not count as a field.
  EXPECT_EQ(PzLock::formatName("a%d_%d%%", 3, 12), Qel::String("a3_12%"));
}

TEST_F(LockTest, TheRegistryKnowsTheType) {
  EXPECT_TRUE(SuspendableModeManager::hasFactory("lock"));
  ASSERT_NE(run("PositionNumber 2\n"), nullptr);
  EXPECT_EQ(lk->getModeName(), Qel::String("Lock"));
}

}  // namespace
