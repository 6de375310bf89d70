// The back room drawn by the OpenGL driver and read back, with a few of its
// puzzles done through its script: each done thing wears its tick, and the
// locked door's message and a done thing's "Solved already" are drawn whole
// inside the message box. Each screen is kept in the build's smoke folder
// to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "classic/puzzlemode.h"
#include "classic/pz-oddoneout.h"
#include "hmpuzzles/puzzleskip.h"
#include "puzzles/puzzlesign.h"
#include "glapptestkit.h"
#include "hmpuzzles/hmsmm.h"
#include "hmpuzzles/puzzlehud.h"
#include "hmpuzzles/solvedplate.h"
#include "hmtipmanager.h"
#include "hmtipmode.h"
#include "scene/hint.h"
#include "puzzles/puzzle.h"
#include "scene/hud.h"
#include "scene/scenemode.h"

namespace {

class Room : public SceneMode {
 public:
  using SceneMode::SceneMode;
  using HiddenObjectCore::m_hEmitters;
  using SceneMode::m_pMessageBack;
  using SceneMode::m_pMessageLabel;
};

class GLBackRoomTest : public glapptest::GLContentTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(GLContentTest::SetUp());
    room = new Room("c01_puzzles.hos");
    app->pushMode(room);
    app->getPlatform()->setMousePosition(1000, 20);
    frames(20);
  }
  void click(const char* item) {
    room->queueItemAction(room->getItem(item), "click", Qel::SmartPtr<HOItem>());
    room->processCommands();
    frames(30);
  }
  // The thing's puzzle opened and skipped (a tree puzzle's end is its
  // mode's end; the notes' two drawings are found), up to the room on top
  // again.
  void skip(const char* item) {
    click(item);
    for (int i = 0; i < 600 && app->getTopMode() != static_cast<GameMode*>(room); ++i) {
      GameMode* top = app->getTopMode();
      if (auto* notes = dynamic_cast<SceneMode*>(top)) {
        for (const char* drawing : {"inkkey", "inkbell"}) {
          if (notes->getItem(drawing)->nState != HO_STATE_PLAY) continue;
          notes->queueItemAction(notes->getItem(drawing), "click", Qel::SmartPtr<HOItem>());
          notes->processCommands();
        }
      } else if (auto* classic = dynamic_cast<PuzzleMode*>(top)) {
        if (classic->getEndState() == PuzzleMode::END_NONE) classic->onCallback(PuzzleMode::ID_SKIP, 0);
      } else if (dynamic_cast<Puzzle*>(top)) {
        top->endMode();
      }
      frame();
    }
    ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(room)) << item;
  }
  // The message shown in full: its words lie inside the box.
  void expectMessageWhole() {
    ASSERT_TRUE(room->isMessageShowing());
    const Rect box = room->m_pMessageBack->getDrawnBounds();
    const Rect words = room->m_pMessageLabel->getDrawnBounds();
    EXPECT_TRUE(box.contains(words.getTopLeft()) && box.contains(words.getBottomRight() - Point(1.0f, 1.0f)))
        << words.toString().getChars() << " in " << box.toString().getChars();
  }

  Room* room = nullptr;
};

TEST_F(GLBackRoomTest, DoneThingsWearTicksAndTheDoorSaysHowManyAreLeft) {
  for (const char* item : {"candle", "tokentray", "planks", "padlock", "magnifier"}) {
    ASSERT_NO_FATAL_FAILURE(skip(item));
    ASSERT_TRUE(room->m_hEmitters.hasKey((std::string(item) + "_done").c_str())) << item;
  }
  frames(10);
  draw();
  keep("backroom_ticks");
  click("roomdoor");
  frames(20);
  draw();
  keep("backroom_door_locked");
  EXPECT_EQ(std::string(room->m_pMessageLabel->getText().getChars()),
            "The door is locked. Still to solve: 7 more puzzles, any of the things without a tick.");
  expectMessageWhole();
  click("tokentray");
  frames(20);
  draw();
  keep("backroom_solved_already");
  EXPECT_EQ(std::string(room->m_pMessageLabel->getText().getChars()),
            "Solved already: the tray of sun and moon tiles - clear the board.");
  expectMessageWhole();
}

// A puzzle's skip, half charged, is half filled with its amber charge, and
// says under the pointer that it can be used once full; the second round's
// word stands on a plate like the game's boards. Kept to be looked at.
TEST_F(GLBackRoomTest, TheSkipShowsItsChargeAndARoundItsPlate) {
  click("bowls");
  auto* odd = dynamic_cast<PuzzleOddOneOut*>(app->getTopMode());
  ASSERT_NE(odd, nullptr);
  auto* customizer = dynamic_cast<HMPMC*>(odd->getCustomizer());
  ASSERT_NE(customizer, nullptr);
  for (int i = 0; i < 200 && !(customizer->getSkip() && customizer->getSkip()->getButton()); ++i) frame();
  PuzzleSkip* skip = customizer->getSkip();
  ASSERT_TRUE(skip && skip->getButton());
  for (int i = 0; i < 6000 && skip->getCounted() < PuzzleSkip::SECONDS / 2; ++i) frame();
  const Rect button = skip->getButton()->getDrawnBounds();
  draw();
  // Amber a quarter of the way across, grey three quarters across.
  const int y = (button.top + button.bottom) / 2 + 8;
  const glapptest::Rgb filled = rgbAt(button.left + button.getWidth() / 4, y);
  const glapptest::Rgb empty = rgbAt(button.left + button.getWidth() * 3 / 4, y);
  EXPECT_GT(filled.r, 180);
  EXPECT_LT(filled.b, 120);
  EXPECT_LT(std::abs(empty.r - empty.b), 20);
  app->getPlatform()->setMousePosition(button.left + 20, button.top + 20);
  app->dispatchMouseMove(button.left + 20, button.top + 20, true);
  frames(30);
  draw();
  keep("looks_skip_half_charged");
  EXPECT_EQ(std::string("Skip: usable once the bar across it is full"), skip->getTooltipText().getChars());
  app->getPlatform()->setMousePosition(1000, 700);
  app->dispatchMouseMove(1000, 700, true);
  // The first grid takes its pick once it has shown.
  frames(100);
  ASSERT_EQ(odd->getStepIndex(), 1);
  const int k = odd->getOddIndex();
  const Point p = odd->getItemSprites()[k]->getPosition();
  app->dispatchMouseMove(static_cast<int>(p.x), static_cast<int>(p.y), true);
  app->dispatchMouseButtonDown(1, static_cast<int>(p.x), static_cast<int>(p.y));
  app->dispatchMouseButtonUp(1, static_cast<int>(p.x), static_cast<int>(p.y));
  for (int i = 0; i < 400 && puzzlesign::shown(odd->getRoundSign()).length() == 0; ++i) frame();
  ASSERT_EQ(std::string("Round 2"), puzzlesign::shown(odd->getRoundSign()).getChars());
  frames(5);
  draw();
  keep("looks_round_plate");
}

// A puzzle that gives no hints says why when its Hint is clicked; skipped,
// it says so on the plate before it goes. Both are kept to be looked at.
TEST_F(GLBackRoomTest, APuzzleWithoutHintsSaysWhyAndASkippedOneSaysSo) {
  // The HUD goes over puzzles as in the game.
  const PuzzleHudHooks saved = getPuzzleHudHooks();
  struct Restore {
    PuzzleHudHooks hooks;
    ~Restore() { getPuzzleHudHooks() = hooks; }
  } restore{saved};
  getPuzzleHudHooks() = PuzzleHudHooks();
  registerPuzzleHUD();
  click("planks");
  auto* planks = dynamic_cast<PuzzleMode*>(app->getTopMode());
  ASSERT_NE(planks, nullptr);
  auto* customizer = dynamic_cast<HMPMC*>(planks->getCustomizer());
  ASSERT_NE(customizer, nullptr);
  customizer->showHintButton(false);
  frames(5);
  ASSERT_EQ(hud->getParentMode(), static_cast<GameMode*>(planks));
  const Point button = hud->getHint()->getButton()->getDrawnBounds().getCenter();
  const int x = static_cast<int>(button.x), y = static_cast<int>(button.y);
  app->dispatchMouseMove(x, y, true);
  app->dispatchMouseButtonDown(1, x, y);
  app->dispatchMouseButtonUp(1, x, y);
  auto* said = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(said, nullptr);
  frames(40);
  draw();
  keep("backroom_puzzle_no_hints");
  said->onCallback(0, 0);
  frames(5);
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(planks));
  planks->onCallback(PuzzleMode::ID_SKIP, 0);
  frames(static_cast<int>((solvedplate::DELAY_SECONDS + solvedplate::FADE_IN_SECONDS) * 50) + 5);
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(planks));
  draw();
  keep("backroom_puzzle_skipped");
  // The plate's face shows bright over the veiled board.
  const Rect plate = solvedplate::plateRect();
  const glapptest::Rgb face = rgbAt(plate.left + 60, plate.top + 20);
  EXPECT_GT(face.r, 200);
  EXPECT_GT(face.g, 170);
}

TEST_F(GLBackRoomTest, TheDoorFirstSaysHowToFindThePuzzles) {
  frames(10);
  click("roomdoor");
  frames(20);
  draw();
  keep("backroom_door_first");
  EXPECT_EQ(std::string(room->m_pMessageLabel->getText().getChars()),
            "The door is locked: solve 12 puzzles to open it. Click the things in the room to find them: each one "
            "solved gets a tick.");
  expectMessageWhole();
}

// The locked door clicked with the pointer: its message stands clear of the
// door, on the screen and above the HUD, and the door shows.
TEST_F(GLBackRoomTest, TheDoorsMessageLeavesTheDoorInSight) {
  Qel::SmartPtr<HOItem> door = room->getItem("roomdoor");
  const Rect doorBounds = door->pSprite->getDrawnBounds();
  const Point at = doorBounds.getCenter();
  app->dispatchMouseMove(static_cast<int>(at.x), static_cast<int>(at.y), true);
  frame();
  app->dispatchMouseButtonDown(1, static_cast<int>(at.x), static_cast<int>(at.y));
  app->dispatchMouseButtonUp(1, static_cast<int>(at.x), static_cast<int>(at.y));
  frames(20);
  draw();
  keep("backroom_door_message_placed");
  ASSERT_TRUE(room->isMessageShowing());
  const Rect box = room->m_pMessageBack->getDrawnBounds();
  EXPECT_FALSE(box.intersects(doorBounds)) << box.toString().getChars();
  EXPECT_GE(box.top, 0);
  EXPECT_LE(box.bottom, hud->getShownTop(box.left, box.right));
  expectMessageWhole();
  // The door's brown, not the box's paper, at its middle.
  const glapptest::Rgb p = rgbAt(static_cast<int>(at.x), static_cast<int>(at.y) - 20);
  EXPECT_LT(p.r + p.g + p.b, 450) << p.r << "," << p.g << "," << p.b;
  // The next message, not on a thing, is back at its usual place, at the top.
  room->showMessage("Elsewhere.");
  EXPECT_LT(room->m_pMessageBack->getDrawnBounds().bottom, 384);
}

// The paint pots' puzzle: a paint dragged into a small bowl shows there;
// the second shows too as both pour into the middle bowl, which keeps a mix
// the painting takes until the next pour and drains one it refuses.
TEST_F(GLBackRoomTest, ThePaintBowlsShowWhatIsInThem) {
  getCurrentProfile()->getTipManager()->setTipShown("TipGhostVisionPuzzle", true);
  click("paintpots");
  ASSERT_NE(dynamic_cast<Puzzle*>(app->getTopMode()), nullptr);
  // A press on the pot, a move onto the bowl and the release there.
  auto pour = [&](int potX, int bowlX, int bowlY) {
    app->dispatchMouseMove(potX, 620, true);
    frame();
    app->dispatchMouseButtonDown(1, potX, 620);
    frame();
    app->dispatchMouseMove(bowlX, bowlY, true);
    app->dispatchMouseButtonUp(1, bowlX, bowlY);
  };
  const int red = 322, blue = 502;
  const glapptest::Rgb empty{120, 115, 110}, redPaint{210, 50, 40}, violet{140, 70, 180};
  // The paint's middle in the left, right and middle bowls.
  const int left = 310, right = 714, top = 394, middle = 512, middleTop = 444;
  pixelTolerance = 12;
  pour(red, left, 400);
  frames(10);
  draw();
  keep("colors_one_paint");
  EXPECT_TRUE(pixelIs(left, top, redPaint));
  EXPECT_TRUE(pixelIs(right, top, empty));
  EXPECT_TRUE(pixelIs(middle, middleTop, empty));
  pour(blue, right, 400);
  frames(5);
  draw();
  keep("colors_pouring");
  const glapptest::Rgb second = rgbAt(right, top);
  EXPECT_GT(second.b, second.r + 60) << second.r << "," << second.g << "," << second.b;
  frames(100);
  draw();
  keep("colors_violet_mixed");
  EXPECT_TRUE(pixelIs(left, top, empty));
  EXPECT_TRUE(pixelIs(right, top, empty));
  EXPECT_TRUE(pixelIs(middle, middleTop, violet));
  frames(250);
  draw();
  EXPECT_TRUE(pixelIs(middle, middleTop, violet));
  // Red with red: the painting refuses it; it shows, then drains.
  pour(red, left, 400);
  pour(red, right, 400);
  frames(5);
  draw();
  keep("colors_red_refused");
  const glapptest::Rgb refused = rgbAt(middle, middleTop);
  EXPECT_GT(refused.r, refused.b + 60) << refused.r << "," << refused.g << "," << refused.b;
  frames(100);
  draw();
  EXPECT_TRUE(pixelIs(middle, middleTop, empty));
}

}  // namespace
