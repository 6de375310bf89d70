// TV started by its type name: sets rolled at the start, knobs paired
// with sets, presses rolling rows, the win, the static animation and its
// sound, and script errors.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classic/pz-tv.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// A set of three rows and a set of two, a knob each, three static frames.
const char* kTwoSets =
    "SfxSelect OK\n"
    "Offset 100 100\nStaticAnim s0 s1 s2\nSet\nRow n0 d0\nRow n1 d1\nRow n2 d2\n"
    "Offset 400 100\nSet\nRow n0 d0\nRow n1 d1\nOffset 0 0\n"
    "Knob knob 100 500 0.5 f0 f1 f2\nKnob knob 300 500 1 f0 f1\n";

// Counts what the puzzle does with its static sound.
class ProbeSample : public SoundSample {
 public:
  ProbeSample() : SoundSample("endsfx") {}
  void playLooped() override {
    // Counting the starts apart from the flag shows a sound that was started twice, which the flag
    // alone would hide.
    ++loops;
    playing = true;
  }
  void stop() override { playing = false; }
  bool isPlaying() override { return playing; }
  int loops = 0;
  bool playing = false;
};

// A TV whose static sound is a probe, unless the script names another.
class ProbeTV : public PuzzleTV {
 public:
  // The base constructor runs first, then the probe takes the place of the static sound, before
  // any script is read. The puzzle and this class share the probe, so a test can look at the same
  // object that the puzzle plays and stops.
  explicit ProbeTV(const Qel::List<Qel::String>& args) : PuzzleTV("TV", args), probe(new ProbeSample()) {
    m_pSfxStatic = probe;
  }
  static SuspendableMode* create(const Qel::List<Qel::String>& args) { return new ProbeTV(args); }
  SmartPtr<ProbeSample> probe;
};

// Fixture for the TV tests. run starts a ProbeTV and keeps its probe; centre, home and dull then
// read where the rows stand and which look they have. A set with n rows is described by its shift:
// row i stands where row (i + shift) % n belongs, and shift 0 is solved.
class TVTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    // The factory list outlasts a single test, so the type is registered only the first time.
    if (!SuspendableModeManager::hasFactory("ProbeTV")) SuspendableModeManager::registerFactory("ProbeTV", ProbeTV::create);
    // Row i of a picture stands 20 pixels below row i - 1.
    for (int i = 0; i < 3; ++i) {
      // The insertion point lies above the picture. All rows of a set can therefore share the
      // set's position, and row 2, with its point at -40, is still drawn 40 pixels below row 0.
      solid(("n" + std::to_string(i)).c_str(), 200, 20, Color(0, 200, 0, 255))->setInsPointXY(0, -20 * i);
      solid(("d" + std::to_string(i)).c_str(), 200, 20, Color(90, 90, 90, 255))->setInsPointXY(0, -20 * i);
      solid(("s" + std::to_string(i)).c_str(), 200, 60, Color(i * 50, i * 50, i * 50, 255));
      solid(("f" + std::to_string(i)).c_str(), 40, 40, Color(200, 0, i * 50, 255));
    }
    solid("knob", 80, 80, Color(20, 20, 200, 255));
  }
  PuzzleTV* run(const std::string& script, bool fast = false) {
    tv = start<ProbeTV>("ProbeTV", script, fast);
    // The fixture holds its own reference, so the probe can still be read once the puzzle is gone.
    probe = tv ? tv->probe : SmartPtr<ProbeSample>();
    return tv;
  }
  // Centre of row i's picture on the screen.
  static Point centre(PuzzleTVSet* set, int i) { return set->m_lRows[i]->m_pSprite->getBounds().getCenter(); }
  // Where row i stood in the script's arrangement.
  static Point home(PuzzleTVSet* set, int i) {
    // The rows are 200 by 20, so the centre is 100 to the right and 10 down within the row. For
    // the set at (100, 100), row 1 belongs at (200, 130).
    return set->m_ptPosition + Point(100, static_cast<float>(20 * i + 10));
  }
  bool dull(PuzzleTVSet* set, int i) {
    // Compares the picture object itself, so the look is read from what the sprite shows and not
    // from the set's state.
    return set->m_lRows[i]->m_pSprite->getImage().get() == set->m_lRows[i]->m_hImages.get("dull").get();
  }
  void pressKnob(int k) {
    // The click goes through the mouse at the knob's own position, so it works whichever place the
    // shuffle gave the knob.
    const Point p = tv->getKnobs()[k]->m_pSprite->getPosition();
    click(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  ProbeTV* tv = nullptr;
  SmartPtr<ProbeSample> probe;
};

TEST_F(TVTest, TheScriptBuildsSetsKnobsAndStatic) {
  run(kTwoSets);
  ASSERT_EQ(tv->getSets().size(), 2);
  ASSERT_EQ(tv->getKnobs().size(), 2);
  PuzzleTVKnob* knob = tv->getKnobs()[0];
  EXPECT_EQ(knob->m_pSprite->getLayer(), 10070);
  // The face is one layer above the knob it is drawn on, and the script's scale applies to it,
  // here 0.5.
  EXPECT_EQ(knob->m_pStateSprite->getLayer(), 10071);
  EXPECT_FLOAT_EQ(knob->m_pStateSprite->getScaleX(), 0.5f);
  EXPECT_EQ(knob->m_pStateSprite->getImage(), knob->m_lStates[0]);
  EXPECT_EQ(knob->m_lStates.size(), 3);
  // Knob i drives set i after the shuffle.
  EXPECT_EQ(tv->getKnobs()[0]->m_pTvSet, tv->getSets()[0]);
  EXPECT_EQ(tv->getKnobs()[1]->m_pTvSet, tv->getSets()[1]);
  // One layer above the rows, which are on 10, so the static is drawn over the picture.
  EXPECT_EQ(tv->getStaticAnim()->m_pSprite->getLayer(), 11);
  // The Offset in force at the StaticAnim line sets its place; the later Offset lines do not move
  // it.
  EXPECT_EQ(tv->getStaticAnim()->m_pSprite->getPosition(), Point(100, 100));
  EXPECT_TRUE(tv->hasSprite(tv->getStaticAnim()->m_pSprite));
  EXPECT_TRUE(probe->isPlaying());
  EXPECT_EQ(probe->loops, 1);
  EXPECT_EQ(std::string(tv->getSfxSelect()->getName().getChars()), "ok");
  for (int s = 0; s < 2; ++s) {
    PuzzleTVSet* set = tv->getSets()[s];
    EXPECT_EQ(set->m_lRows[0]->m_pSprite->getLayer(), 10);
    for (int i = 0; i < set->m_lRows.size(); ++i) {
      // Dull but where the start left the set in place (two rows rolled twice).
      EXPECT_EQ(dull(set, i), !set->isSolved());
      // With shift 1 in a set of three, row 0 stands at home 1, row 1 at home 2, and row 2 wraps
      // round to home 0.
      EXPECT_EQ(centre(set, i), home(set, (i + set->m_nShift) % set->m_lRows.size()));
    }
  }
}

// Whichever knob drives a set stands where the script put that set's knob.
TEST_F(TVTest, EachKnobStandsBesideTheSetItRolls) {
  // The pairing of knobs and sets is shuffled at each start, so a dozen starts make it likely that
  // both pairings are seen.
  for (int round = 0; round < 12; ++round) {
    run(kTwoSets);
    for (int k = 0; k < 2; ++k) {
      const PuzzleTVKnob* knob = tv->getKnobs()[k];
      // The expected place follows the set: the script's first set, at (100, 100), goes with its
      // first knob at (100, 500), and the other set with (300, 500).
      const Point place = knob->m_pTvSet->m_ptPosition == Point(100, 100) ? Point(100, 500) : Point(300, 500);
      EXPECT_EQ(knob->m_pSprite->getPosition(), place) << round;
      EXPECT_EQ(knob->m_pStateSprite->getPosition(), place) << round;
    }
  }
}

TEST_F(TVTest, AThreeRowSetNeverStartsSolved) {
  // The starting roll is random, so one start would prove little. For three rows shift 0 must not
  // come up.
  for (int round = 0; round < 20; ++round) {
    run("StaticAnim s0\nSet\nRow n0 d0\nRow n1 d1\nRow n2 d2\nKnob knob 10 10 1 f0\n");
    const int shift = tv->getSets()[0]->m_nShift;
    EXPECT_TRUE(shift == 1 || shift == 2) << shift;
  }
}

TEST_F(TVTest, PressingEachKnobPerSetSolvesItOnce) {
  run(kTwoSets);
  // The end callback carries the puzzle's own address, which is compared at the end.
  intptr_t self = reinterpret_cast<intptr_t>(tv);
  heard();
  for (int k = 0; k < 2; ++k) {
    PuzzleTVSet* set = tv->getKnobs()[k]->m_pTvSet;
    const int n = set->m_lRows.size();
    // Presses still missing to shift 0: a set of three with shift 1 needs 2, with shift 2 it needs
    // 1. A solved set needs none.
    int presses = (n - set->m_nShift) % n;
    // A set of two may start in place. If the first knob drives it, it gets a full turn of two
    // presses, which ends at shift 0 again.
    if (k == 0 && presses == 0) presses = n;
    for (int p = 0; p < presses; ++p) {
      // Checked before each press, so the puzzle must not end before the last one that is needed.
      EXPECT_EQ(tv->getEndState(), 500);
      pressKnob(k);
    }
  }
  EXPECT_EQ(heard().front(), "ok");
  EXPECT_EQ(tv->getEndState(), 501);
  EXPECT_FALSE(probe->isPlaying());
  for (int s = 0; s < 2; ++s)
    for (int i = 0; i < tv->getSets()[s]->m_lRows.size(); ++i) {
      EXPECT_FALSE(dull(tv->getSets()[s], i));
      EXPECT_EQ(centre(tv->getSets()[s], i), home(tv->getSets()[s], i));
    }
  // The report comes only after a delay, and the full list is compared so that a second 501 would
  // fail.
  wait(3100);
  EXPECT_EQ(target.calls, (std::vector<std::pair<int, intptr_t>>{{501, self}}));
}

// A set in place shows its clear picture at once while the other half
// stays dull; rolled on out of place it is dull again.
TEST_F(TVTest, ASetInPlaceShowsItsClearPicture) {
  // Both sets have three rows, so neither can start in place, and the zero counts below hold at
  // any roll.
  run("Offset 100 100\nStaticAnim s0\nSet\nRow n0 d0\nRow n1 d1\nRow n2 d2\n"
      "Offset 400 100\nSet\nRow n0 d0\nRow n1 d1\nRow n2 d2\nOffset 0 0\n"
      "Knob knob 100 500 1 f0\nKnob knob 300 500 1 f0\n");
  PuzzleTVSet* set = tv->getKnobs()[0]->m_pTvSet;
  PuzzleTVSet* other = tv->getKnobs()[1]->m_pTvSet;
  auto clearRows = [&](PuzzleTVSet* s) {
    int n = 0;
    for (int i = 0; i < s->m_lRows.size(); ++i) n += dull(s, i) ? 0 : 1;
    return n;
  };
  EXPECT_EQ(clearRows(set), 0);
  EXPECT_EQ(clearRows(other), 0);
  // A start at shift 1 or 2 needs at most two presses; the bound of three keeps a broken knob from
  // looping for ever.
  for (int n = 0; n < 3 && !set->isSolved(); ++n) pressKnob(0);
  ASSERT_TRUE(set->isSolved());
  EXPECT_EQ(clearRows(set), 3);
  EXPECT_EQ(clearRows(other), 0);
  // One solved set of two does not end the puzzle.
  EXPECT_EQ(tv->getEndState(), 500);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(centre(set, i), home(set, i)) << i;
  // From shift 0 this goes to shift 1, so all three rows must lose their clear picture again.
  pressKnob(0);
  EXPECT_EQ(clearRows(set), 0);
}

TEST_F(TVTest, NPressesOfAKnob) {
  // The second set is not touched and starts out of place, so the puzzle stays open when the first
  // one passes shift 0 on its way round.
  run("StaticAnim s0\nSet\nRow n0 d0\nRow n1 d1\nRow n2 d2\nKnob knob 10 10 1 f0 f1\n"
      "Set\nRow n0 d0\nRow n1 d1\nRow n2 d2\nKnob knob 200 10 1 f0\n");
  PuzzleTVKnob* knob = tv->getKnobs()[0];
  PuzzleTVSet* set = knob->m_pTvSet;
  const int start = set->m_nShift;
  for (int k = 1; k <= 3; ++k) {
    const int face = knob->m_nCurrent;
    // Calls the knob directly, without a click, to look at the effect of one press alone.
    knob->onPressed();
    // The face has its own cycle of two and the set one of three, so they do not come round
    // together.
    EXPECT_EQ(knob->m_nCurrent, (face + 1) % 2);
    EXPECT_EQ(set->m_nShift, (start + k) % 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(centre(set, i), home(set, (i + start + k) % 3)) << k;
  }
  // Three presses bring back the start.
  EXPECT_EQ(set->m_nShift, start);
}

TEST_F(TVTest, ASolvedStartIsReportedOnlyAfterAPress) {
  // A set of one row can have no shift but 0, so it is solved from the start.
  run("StaticAnim s0\nSet\nRow n0 d0\nKnob knob 100 100 1 f0\n");
  EXPECT_TRUE(tv->getSets()[0]->isSolved());
  // Time alone must not bring the win: it is looked for when a knob is pressed.
  wait(200);
  EXPECT_EQ(tv->getEndState(), 500);
  pressKnob(0);
  EXPECT_EQ(tv->getEndState(), 501);
}

TEST_F(TVTest, OnlyTheFirstOfOverlappingKnobsIsPressed) {
  run("StaticAnim s0\nSet\nRow n0 d0\nRow n1 d1\nRow n2 d2\nSet\nRow n0 d0\nRow n1 d1\nRow n2 d2\n"
      "Knob knob 100 300 1 f0\nKnob knob 120 300 1 f0\n");
  // Both shifts are noted first, since the start is random and only the change can be checked.
  const int first = tv->getKnobs()[0]->m_pTvSet->m_nShift;
  const int second = tv->getKnobs()[1]->m_pTvSet->m_nShift;
  // x 110 is 10 pixels from either knob's position and hits both. The first in the list takes the
  // click and the second must not turn.
  click(110, 300);
  EXPECT_EQ(tv->getKnobs()[0]->m_pTvSet->m_nShift, (first + 1) % 3);
  EXPECT_EQ(tv->getKnobs()[1]->m_pTvSet->m_nShift, second);
  // Other buttons and clicks beside the knobs do nothing.
  rightClick(110, 300);
  click(700, 50);
  // The event for button 2 is still answered with true, though no knob turns.
  EXPECT_TRUE(tv->onMouseButtonUp(2, 110, 300));
  EXPECT_EQ(tv->getKnobs()[0]->m_pTvSet->m_nShift, (first + 1) % 3);
}

TEST_F(TVTest, TheStaticChangesFrameEveryHalfSecondUntilTheEnd) {
  run("StaticAnim s0 s1 s2\nSet\nRow n0 d0\nKnob knob 100 100 1 f0\n");
  PuzzleTVStatic* anim = tv->getStaticAnim();
  int changes = 0, last = anim->m_nCurrent;
  // 100 frames of 20 ms make 2 s, which holds four half-second steps.
  for (int t = 0; t < 100; ++t) {
    frame(kFrameMs);
    if (anim->m_nCurrent != last) {
      ++changes;
      // The index and the picture on the sprite must change together.
      EXPECT_EQ(anim->m_pSprite->getImage(), anim->m_lFrames[anim->m_nCurrent]);
    }
    last = anim->m_nCurrent;
  }
  // 2 s in 20 ms frames: a change every 25 frames, never to the same frame.
  EXPECT_EQ(changes, 4);
  // The single row is already in place, so one press ends the puzzle.
  pressKnob(0);
  ASSERT_TRUE(tv->isEnded());
  const int frameShown = anim->m_nCurrent;
  // One second more would show two changes if the static were still running.
  for (int t = 0; t < 50; ++t) {
    frame(kFrameMs);
    EXPECT_EQ(anim->m_nCurrent, frameShown);
  }
}

TEST_F(TVTest, SolveLaterStopsTheStaticSoundFirst) {
  run(kTwoSets);
  ASSERT_TRUE(probe->isPlaying());
  // The callback is sent by hand. Only the sound is checked here: it must be silent as soon as the
  // call returns.
  tv->onCallback(502, 0);
  EXPECT_FALSE(probe->isPlaying());
}

TEST_F(TVTest, SkipStopsTheStaticSound) {
  run(kTwoSets);
  tv->onCallback(503, 0);
  EXPECT_FALSE(probe->isPlaying());
  // A skip is kept as its own end state and does not turn into 501.
  EXPECT_EQ(tv->getEndState(), 503);
}

TEST_F(TVTest, TheStaticSoundStopsWhenTheModeEndsOrIsDeleted) {
  run(kTwoSets);
  tv->endMode();
  EXPECT_FALSE(probe->isPlaying());
  run(kTwoSets);
  // A fresh puzzle is needed for this, since the one before was already silent after endMode.
  tv->suspendMode();
  EXPECT_FALSE(probe->isPlaying());
  delete tv;
  // Keeps the probe alive past the puzzle, so that its flag can be read after the destructor has
  // run.
  SmartPtr<ProbeSample> kept;
  {
    Qel::List<Qel::String> args;
    args.add("bench.txt");
    std::unique_ptr<ProbeTV> alone(new ProbeTV(args));
    kept = alone->probe;
    // This puzzle is built but not started, so nothing has set the sound going; the flag is set by
    // hand to give the destructor something to stop.
    kept->playing = true;
  }
  EXPECT_FALSE(kept->isPlaying());
}

TEST_F(TVTest, TheRegistryMakesTheType) {
  // The name is given in lower case and still finds the type; the mode then reports its own
  // spelling, "TV". This is the plain puzzle and not the probe.
  PuzzleTV* made = start<PuzzleTV>("tv", kTwoSets);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getModeName(), Qel::String("TV"));
}

TEST_F(TVTest, ScriptErrors) {
  // The count of arguments is checked first, so a short Row fails on that even without a Set,
  // while "Knob knob 1 2 1" has its four and fails on the missing face. A missing StaticAnim or
  // unequal numbers of knobs and sets can be known only after the last line, so those messages
  // carry no line number.
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"Row n0\n", "FatalErrorException: bench.txt:1: 'Row' needs 2 arguments, has 1"},
      {"Knob knob 1 2\n", "FatalErrorException: bench.txt:1: 'Knob' needs 4 arguments, has 3"},
      {"StaticAnim\n", "FatalErrorException: bench.txt:1: 'StaticAnim' needs 1 argument, has 0"},
      {"SfxSelect\n", "FatalErrorException: bench.txt:1: 'SfxSelect' needs 1 argument, has 0"},
      {"SfxStatic\n", "FatalErrorException: bench.txt:1: 'SfxStatic' needs 1 argument, has 0"},
      {"Row n0 d0\n", "FatalErrorException: bench.txt:1: PuzzleTV : Row before any Set"},
      {"Knob knob 1 2 1\n", "FatalErrorException: bench.txt:1: PuzzleTV : Knob needs at least one face picture"},
      {"Set\nRow n0 d0\nKnob knob 1 2 1 f0\n", "FatalErrorException: PuzzleTV : the script has no StaticAnim line"},
      {"StaticAnim s0\nSet\nSet\nKnob knob 1 2 1 f0\n", "FatalErrorException: PuzzleTV : 1 knobs for 2 sets"},
      {"StaticAnim s0\nKnob knob 1 2 1 f0\n", "FatalErrorException: PuzzleTV : 1 knobs for 0 sets"},
  };
  for (const auto& c : cases) EXPECT_EQ(uitest::failure([&] { run(c.script); }), c.error) << c.script;
}

}  // namespace
