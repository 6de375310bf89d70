// Differences started by its type name: the background's half width, the
// pictures and their layers, mirrored clicks, wrong clicks and the penalty,
// markers, the hint and script errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/pz-differences.h"
#include "classicbench.h"
#include "testing/recordingvideodriver.h"
#include "puzzles/puzzlemodecustomizer.h"

namespace {

using classicbench::ClassicBench;

// A background 400 wide: the pictures lie 200 apart. Difference 0 has a
// picture on each side, difference 1 only on the left.
const char* kScene =
    "Background bg\nSfxCorrect ok\nSfxWrong no\nMarker mark\nHint hint\nEnableSecondCursor\n"
    "Diff ui0 spot spot\nDiff ui1 spot\n";

class DifferencesTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    solid("bg", 400, 100, Color(90, 90, 90, 255));
    solid("spot", 20, 20, Color(200, 0, 0, 255));
    solid("mark", 10, 10, Color(0, 200, 0, 255));
    solid("hint", 10, 10, Color(0, 0, 200, 255));
    solid("ui0", 8, 8, Color(0, 100, 0, 255));
    solid("ui1", 8, 8, Color(0, 0, 100, 255));
  }
  // The pictures are moved apart: difference 0 at (50, 20) and (250, 20),
  // difference 1 at (100, 50).
  PuzzleDifferences* run(const std::string& script, bool fast = true) {
    df = start<PuzzleDifferences>("Differences", script, fast);
    if (df && df->getDiffs().size() >= 2 && df->getDiffs()[0]->lSprites.size() == 2) {
      pic(0, 0)->setPositionInts(50, 20);
      pic(0, 1)->setPositionInts(250, 20);
      pic(1, 0)->setPositionInts(100, 50);
    }
    return df;
  }
  Sprite* pic(int d, int i) { return df->getDiffs()[d]->lSprites[i].get(); }
  Diff* diff(int d) { return df->getDiffs()[d]; }
  int wrongClicks() { return customizer->getClickTimes().size(); }
  PuzzleDifferences* df = nullptr;
};

TEST_F(DifferencesTest, TheSceneIsBuiltFromTheScript) {
  run(kScene);
  EXPECT_EQ(df->getHalfWidth(), 200);
  EXPECT_EQ(df->getBackgroundRect(), Rect(0, 0, 400, 100));
  ASSERT_EQ(df->getDiffs().size(), 2);
  EXPECT_EQ(pic(0, 0)->getLayer(), 10);
  EXPECT_EQ(pic(0, 1)->getLayer(), 11);
  EXPECT_EQ(pic(1, 0)->getLayer(), 12);
  EXPECT_EQ(diff(1)->pUIMarker.get(), app->getImage("ui1").get());
  EXPECT_EQ(pic(1, 0)->getProperty("diff"), diff(1));
  ASSERT_TRUE(df->getSecondCursor());
  EXPECT_EQ(df->getSecondCursor()->getLayer(), 2000);
  ASSERT_TRUE(customizer->getHintButton());
  EXPECT_TRUE(customizer->getHintButton()->isVisible());
}

TEST_F(DifferencesTest, WithoutABackgroundThePicturesAre512Apart) {
  run("NoUImarkers\nDiff spot\n");
  EXPECT_EQ(df->getHalfWidth(), 512);
  EXPECT_EQ(diff(0)->pUIMarker.get(), nullptr);
  EXPECT_EQ(diff(0)->lSprites.size(), 1);
}

TEST_F(DifferencesTest, NoUIMarkersAppliesToTheLinesAfterIt) {
  run("Diff ui0 spot\nNoUImarkers\nDiff spot spot\n");
  EXPECT_EQ(diff(0)->lSprites.size(), 1);
  EXPECT_EQ(diff(1)->lSprites.size(), 2);
  EXPECT_EQ(diff(1)->pUIMarker.get(), nullptr);
}

TEST_F(DifferencesTest, SolvedWithAMirroredClick) {
  run(kScene, false);
  heard();
  click(60, 30);
  EXPECT_TRUE(diff(0)->bFound);
  EXPECT_EQ(heard(), std::vector<std::string>{"ok"});
  // A marker over each picture, centred, and the panel marker fading in.
  ASSERT_EQ(df->getMarkers().size(), 2);
  EXPECT_EQ(df->getMarkers()[1]->getPosition(), Point(260, 30));
  EXPECT_EQ(df->getMarkers()[0]->getLayer(), 110);
  wait(200);
  EXPECT_GT(df->getMarkers()[0]->getAlpha(), 0.1f);
  EXPECT_LT(df->getMarkers()[0]->getAlpha(), 0.5f);
  // A found difference answers with the wrong sound and no wrong click.
  click(260, 30);
  EXPECT_EQ(heard(), std::vector<std::string>{"no"});
  EXPECT_EQ(wrongClicks(), 0);
  // Difference 1 has no picture on the right: the mirror finds it, and it
  // is circled on both pictures.
  click(310, 60);
  EXPECT_TRUE(diff(1)->bFound);
  ASSERT_EQ(df->getMarkers().size(), 4);
  EXPECT_EQ(df->getMarkers()[2]->getPosition(), Point(110, 60));
  EXPECT_EQ(df->getMarkers()[3]->getPosition(), Point(310, 60));
  EXPECT_EQ(df->getEndState(), 501);
  wait(3100);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(DifferencesTest, WithoutASecondCursorOnlyThePicturesCount) {
  run("Background bg\nDiff ui0 spot spot\nDiff ui1 spot\n");
  click(310, 60);
  EXPECT_FALSE(diff(1)->bFound);
  EXPECT_EQ(wrongClicks(), 1);
}

TEST_F(DifferencesTest, WrongClicksCountUpToThePenalty) {
  run(kScene);
  for (int i = 1; i <= 4; ++i) {
    click(180, 90);
    EXPECT_EQ(wrongClicks(), i);
  }
  EXPECT_EQ(heard(), (std::vector<std::string>{"no", "no", "no", "no"}));
  // The fifth within the interval runs the penalty, which clears them.
  click(180, 90);
  EXPECT_EQ(wrongClicks(), 0);
  click(180, 90);
  click(180, 90);
  EXPECT_EQ(wrongClicks(), 2);
  // A find forgets them.
  click(60, 30);
  EXPECT_EQ(wrongClicks(), 0);
}

TEST_F(DifferencesTest, TheHigherLayerTakesTheClick) {
  run(kScene);
  pic(1, 0)->setPositionInts(55, 25);
  EXPECT_EQ(df->findDiffAt(Point(60, 30)), diff(1));
  EXPECT_EQ(df->findDiffAt(Point(52, 22)), diff(0));
  // Right edge excluded.
  EXPECT_EQ(df->findDiffAt(Point(70, 21)), nullptr);
}

TEST_F(DifferencesTest, OtherButtonsAreNotHandled) {
  run(kScene);
  EXPECT_FALSE(df->onMouseButtonUp(4, 60, 30));
  EXPECT_FALSE(diff(0)->bFound);
  EXPECT_EQ(wrongClicks(), 0);
}

TEST_F(DifferencesTest, TheHintPointsAtADifferenceNotFound) {
  run(kScene);
  click(60, 30);
  df->showHint();
  ASSERT_TRUE(df->getHintSprite());
  EXPECT_EQ(df->getHintSprite()->getPosition(), Point(110, 60));
  EXPECT_EQ(df->getHintSprite()->getLayer(), 110);
  Qel::SmartPtr<Sprite> first = df->getHintSprite();
  df->showHint();
  EXPECT_FALSE(df->hasSprite(first));
  EXPECT_TRUE(df->hasSprite(df->getHintSprite()));
  wait(1600);
  EXPECT_FLOAT_EQ(df->getHintSprite()->getAlpha(), 0.0f);
}

TEST_F(DifferencesTest, WithoutACursorPictureTheSecondCursorStaysHidden) {
  run(kScene);
  move(60, 30);
  EXPECT_FALSE(df->getSecondCursor()->getImage());
  EXPECT_FALSE(df->getSecondCursor()->isVisible() && df->getSecondCursor()->getImage());
}

// The pointer's copy shows the pointer's picture of the moment: the busy
// picture of a start goes once the pointer is the arrow again, even
// without a move.
TEST_F(DifferencesTest, TheSecondCursorFollowsThePointersPicture) {
  RecordingVideoDriver* driver = platform->getRecordingVideoDriver();
  SmartPtr<Image> busy = solid("busy", 10, 10, Color(200, 0, 0, 255), true);
  SmartPtr<Image> arrow = solid("arrow", 10, 10, Color(0, 0, 200, 255), true);
  driver->m_pCursorSprite = new Sprite(busy, 0, 0, 0);
  run(kScene);
  move(60, 30);
  ASSERT_TRUE(df->getSecondCursor()->getImage());
  EXPECT_EQ(df->getSecondCursor()->getImage()->getName(), busy->getName());
  driver->m_pCursorSprite->setImage(arrow);
  wait(100);
  EXPECT_EQ(df->getSecondCursor()->getImage()->getName(), arrow->getName());
  move(70, 40);
  EXPECT_EQ(df->getSecondCursor()->getImage()->getName(), arrow->getName());
  driver->m_pCursorSprite = SmartPtr<Sprite>();
}

// Over a band whose margins and gap are clear, the copy shows only while
// the pointer and its mirrored point both lie on the pictures.
TEST_F(DifferencesTest, TheSecondCursorShowsOnlyOverThePictures) {
  RecordingVideoDriver* driver = platform->getRecordingVideoDriver();
  driver->m_pCursorSprite = new Sprite(solid("arrow", 10, 10, Color(0, 0, 200, 255), true), 0, 0, 0);
  picture("gapbg", 400, 100, true, [](int x, int) {
    const bool onPicture = (x >= 10 && x < 190) || (x >= 210 && x < 390);
    return onPicture ? Color(90, 90, 90, 255) : Color(0, 0, 0, 0);
  });
  std::string script = kScene;
  script.replace(script.find("Background bg"), 13, "Background gapbg");
  run(script);
  EXPECT_EQ(df->getHalfWidth(), 200);
  const struct {
    int x;
    bool shown;
  } cases[] = {{60, true}, {385, true}, {195, false}, {205, false}, {5, false}, {395, false}, {15, true}};
  for (const auto& c : cases) {
    move(c.x, 30);
    EXPECT_EQ(static_cast<bool>(df->getSecondCursor()->getImage()), c.shown) << c.x;
    if (c.shown) {
      EXPECT_EQ(df->getSecondCursor()->getPosition().x, c.x < 200 ? c.x + 200 : c.x - 200) << c.x;
    }
  }
  driver->m_pCursorSprite = SmartPtr<Sprite>();
}

TEST_F(DifferencesTest, WithoutMarkerOrHintPicturesNothingIsDrawn) {
  run("Diff ui0 spot\nDiff ui1 spot\n", false);
  const int sprites = df->getSprites().size();
  click(10, 10);  // both at one spot: the later picture lies higher
  EXPECT_TRUE(diff(1)->bFound);
  EXPECT_TRUE(df->getMarkers().isEmpty());
  // Only the panel marker was added.
  EXPECT_EQ(df->getSprites().size(), sprites + 1);
  df->showHint();
  EXPECT_FALSE(df->getHintSprite());
}

TEST_F(DifferencesTest, MarkingTwiceIsAnError) {
  run(kScene);
  click(60, 30);
  EXPECT_EQ(uitest::failure([&] { df->markFound(diff(0)); }),
            "AssertFailException: Assertion failed : !pDiff->bFound");
}

TEST_F(DifferencesTest, TheEndDisplayWaitingForAClickGetsIt) {
  run("EndForegroundWaitClick true\nEndForeground hint\nDiff ui0 spot\n");
  click(10, 10);
  EXPECT_EQ(df->getEndState(), 501);
  click(600, 300);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(DifferencesTest, ScriptErrors) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"Background\n", "FatalErrorException: bench.txt:2: 'Background' needs 1 argument, has 0"},
      {"Diff\n", "FatalErrorException: bench.txt:2: 'Diff' needs 1 argument, has 0"},
      {"Marker\n", "FatalErrorException: bench.txt:2: 'Marker' needs 1 argument, has 0"},
      {"Hint\n", "FatalErrorException: bench.txt:2: 'Hint' needs 1 argument, has 0"},
      {"SfxWrong\n", "FatalErrorException: bench.txt:2: 'SfxWrong' needs 1 argument, has 0"},
      {"Diff ui0 nosuch\n", ""},
      {"Hint nosuch\n", ""},
  };
  for (const auto& c : cases) {
    std::string got = uitest::failure([&] { run(c.script); });
    if (*c.error)
      EXPECT_EQ(got, c.error) << c.script;
    else
      EXPECT_NE(got, "") << c.script;
  }
}

TEST_F(DifferencesTest, TheRegistryKnowsTheType) {
  EXPECT_TRUE(SuspendableModeManager::hasFactory("differences"));
  ASSERT_NE(run(kScene), nullptr);
  EXPECT_EQ(df->getModeName(), Qel::String("Differences"));
}

}  // namespace
