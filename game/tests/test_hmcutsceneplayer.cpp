// The game's timeline cutscene player: backdrop, skip button, cursor and music.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cutscenegamekit.h"
#include "hmcutsceneplayer.h"

using Qel::SmartPtr;

namespace {

// Plays a tiny timeline scene in the game's cutscene player at two screen widths and checks its
// backdrop, skip button, cursor context and music. The scene pauses itself at time 1 and has
// nothing to resume it, so a player stays up until Skip ends it. push() stores this scene under
// the name a test asks for, since the backdrop depends on the name alone, and puts the player on
// top of the stack.
const char* kCutsceneScene =
    "<Scene version=\"1.2.0\" length=\"2\"><Timeline type=\"ControlTimeline\">"
    "<KeyFrame time=\"1\" action=\"pause\"/></Timeline></Scene>";

class HMCutscenePlayerTest : public hmcstest::GameCutsceneTest, public ::testing::WithParamInterface<int> {
 protected:
  // Set in the constructor, which runs before SetUp(), so the base fixture's SetUp() already finds
  // the width.
  HMCutscenePlayerTest() { screenWidth = GetParam(); }
  void SetUp() override {
    GameCutsceneTest::SetUp();
    solid("cs_btn_skip_normal", 70, 30, Color(200, 200, 200, 255));
    solid("cs_btn_skip_pressed", 70, 30, Color(100, 100, 100, 255));
    solid("cs_btn_skip_high", 70, 30, Color(250, 250, 250, 255));
  }
  HMCutscenePlayer* push(const char* name) {
    addFile(name, kCutsceneScene);
    HMCutscenePlayer* p = new HMCutscenePlayer(name);
    // Set before the push, so the player has its target from its first moment on the stack. The 3
    // is the id that the skip test expects back.
    p->setCallback(&target, 3, 4);
    app->pushMode(p);
    return p;
  }
  cstest::RecTarget target;
};

TEST_P(HMCutscenePlayerTest, BlackBackdropExceptForOneScene) {
  struct Case {
    const char* scene;
    bool backdrop;
  };
  // The exception is an exact match: other capitals or a missing extension bring the backdrop
  // back.
  const Case cases[] = {{"cs01_01.mcs", true}, {"cs01_03a.mcs", false}, {"CS01_03A.mcs", true}, {"cs01_03a", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    HMCutscenePlayer* p = push(c.scene);
    EXPECT_NE(p->getFlags() & GameMode::FLAG_SEE_THROUGH, 0);
    ASSERT_EQ(bool(p->getBackdrop()), c.backdrop);
    if (c.backdrop) {
      Sprite* b = p->getBackdrop().get();
      EXPECT_TRUE(p->hasSprite(p->getBackdrop()));
      EXPECT_EQ(b->getLayer(), -1000);
      EXPECT_EQ(b->getImage()->getWidth(), 128);
      EXPECT_EQ(b->getImage()->getHeight(), 64);
      // 128 x 10 = 1280 and 64 x 12 = 768, as wide as the wider of the two screens; the scale is
      // the same at 1024.
      EXPECT_EQ(b->getScaleX(), 10.0f);
      EXPECT_EQ(b->getScaleY(), 12.0f);
      EXPECT_EQ(b->getPosition().x, 0.0f);
      const Color black = b->getImage()->getCanvasPixel(64, 32);
      EXPECT_EQ(black.r + black.g + black.b, 0);
      EXPECT_EQ(black.a, 255);
    }
    // Ends this case's player before the next case pushes its own.
    p->onCallback(CutscenePlayer::CB_SKIP, 0);
  }
}

TEST_P(HMCutscenePlayerTest, OneSkipPictureAtTheTopRightAndNoNext) {
  HMCutscenePlayer* p = push("cs01_01.mcs");
  ASSERT_TRUE(p->getSkipButton());
  EXPECT_FALSE(p->getNextButton());
  EXPECT_EQ(p->getControls().size(), 1);
  // Where the dialogue cutscenes have theirs: 29 pixels from the right edge,
  // 5 from the top.
  EXPECT_EQ(p->getSkipButton()->getX() + p->getSkipButton()->getWidth(), GetParam() - 29);
  // With the check above this fixes the width at the picture's 70: x is 925 on a 1024 screen and
  // 1181 on a 1280 one.
  EXPECT_EQ(p->getSkipButton()->getX(), GetParam() - 29 - 70);
  EXPECT_EQ(p->getSkipButton()->getY(), 5);
  EXPECT_EQ(p->getSkipButton()->getLayer(), 10000);
  // A pause point is left only by Skip.
  steps(5);
  EXPECT_EQ(p->getPlayState(), CutscenePlayer::STATE_PAUSED);
  p->getSkipButton()->triggerCallback();
  EXPECT_EQ(p->getState(), GameMode::STATE_ENDED);
  // Asserted before the element is read, and exactly one call: Skip must not report twice.
  ASSERT_EQ(target.calls.size(), 1u);
  EXPECT_EQ(target.calls[0].first, 3);
}

TEST_P(HMCutscenePlayerTest, MenuCursorAndCinematicMusicWhileOnTop) {
  // Filled in before the push, because the switch to the cinematic music is expected as soon as
  // the player is on top.
  music()->contexts = {"cinematic"};
  HMCutscenePlayer* p = push("cs01_01.mcs");
  EXPECT_EQ(takeCursors(), std::vector<std::string>({"HMMenu on"}));
  EXPECT_EQ(music()->switches, std::vector<std::string>({"Cinematic 2"}));
  app->pushMode(new apptest::RecMode("over", &events));
  // Each expected list holds only what happened since the last takeCursors(): covering the player
  // turns its context off, uncovering turns it on again.
  EXPECT_EQ(takeCursors(), std::vector<std::string>({"HMMenu off"}));
  app->getTopMode()->endMode();
  EXPECT_EQ(takeCursors(), std::vector<std::string>({"HMMenu on"}));
  p->onCallback(CutscenePlayer::CB_SKIP, 0);
  // The context goes off with the skip itself, before the next update.
  EXPECT_EQ(takeCursors(), std::vector<std::string>({"HMMenu off"}));
  app->update(0.0f);
}

// Each test above runs once for each width. A screen wider than 1280 would outgrow the scaled
// backdrop.
INSTANTIATE_TEST_SUITE_P(ScreenWidths, HMCutscenePlayerTest, ::testing::Values(1024, 1280));

}  // namespace
