// Clicks around a puzzle's close in the back room: what the player does
// while the puzzle goes away, up to the drawing of the first frame without
// it, does not act on the room; a click once the room is on show does.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "classic/puzzlemode.h"
#include "hmpuzzles/hmpuzzledecorator.h"
#include "hmpuzzles/hmsmm.h"
#include "hudcontentkit.h"
#include "puzzles/puzzle.h"
#include "realgamekit.h"
#include "scene/openscenekit.h"
#include "testing/recordingvideodriver.h"

namespace {

// The room, with the presses and releases it is given.
class Room : public OpenScene {
 public:
  using OpenScene::OpenScene;
  bool onMouseButtonDown(int button, int x, int y) override {
    heard += "down ";
    return OpenScene::onMouseButtonDown(button, x, y);
  }
  bool onMouseButtonUp(int button, int x, int y) override {
    heard += "up ";
    return OpenScene::onMouseButtonUp(button, x, y);
  }
  std::string heard;
};

class PuzzleCloseTest : public realgame::RealGameTest {
 protected:
  void SetUp() override {
    RealGameTest::SetUp();
    getScenePlayHooks().createSceneMode = [](const char* file, bool) -> GameMode* { return new Room(file); };
  }
  // The room with the puzzle of one of its things open and shown.
  GameMode* openPuzzle(const char* thing) {
    start();
    play();
    room = dynamic_cast<Room*>(enter("c01_puzzles.hos"));
    EXPECT_NE(room, nullptr);
    if (!room) return nullptr;
    at = hudcontent::pictureCentre(room->getItem(thing)->pSprite);
    clickItem(room, thing);
    GameMode* puzzle = app->getTopMode();
    EXPECT_NE(puzzle, static_cast<GameMode*>(room)) << modes();
    if (auto* framework = dynamic_cast<Puzzle*>(puzzle)) {
      decorator = dynamic_cast<HMPuzzleDecorator*>(dynamic_cast<HMSMM*>(room->getModeManager())->getDecorator(framework));
      EXPECT_TRUE(until([&] { return !decorator->isInitPending(); }));
    }
    room->heard.clear();
    return puzzle;
  }
  // A new game over a new player's files.
  void startOver() {
    TearDown();
    for (const auto& entry : std::filesystem::directory_iterator(home.path()))
      if (entry.path().filename() != "test.log") std::filesystem::remove_all(entry.path());
    SetUp();
  }
  void press(Point p) { app->platform->pushMouseButtonDown(1, static_cast<int>(p.x), static_cast<int>(p.y)); }
  void release(Point p) { app->platform->pushMouseButtonUp(1, static_cast<int>(p.x), static_cast<int>(p.y)); }
  // Runs what the player does while the first frame with the room on top
  // is drawn; frames until the room is top and that input is taken.
  void whileTheRoomComesBack(const std::function<void()>& input) {
    RecordingVideoDriver* video = app->platform->getRecordingVideoDriver();
    video->whileRendering = [this, video, input] {
      if (app->getTopMode() != static_cast<GameMode*>(room)) return;
      video->whileRendering = nullptr;
      input();
    };
    ASSERT_TRUE(until([&] { return !video->whileRendering; })) << modes();
    frame();
  }

  Room* room = nullptr;
  HMPuzzleDecorator* decorator = nullptr;
  Point at;  // the thing whose puzzle it is
};

// The puzzle is closed with its button, or solved (its play ends and the
// "Solved!" plate shows); the player clicks the puzzle's thing as the room
// comes back, and again once it is on show.
TEST_F(PuzzleCloseTest, AClickMadeAsTheRoomComesBackDoesNotActOnIt) {
  for (const bool closeButton : {true, false}) {
    SCOPED_TRACE(closeButton ? "closed" : "solved");
    auto* puzzle = dynamic_cast<Puzzle*>(openPuzzle("cup"));
    ASSERT_NE(puzzle, nullptr);
    if (closeButton) {
      const Point close = decorator->getCloseButton()->getBounds().getCenter();
      press(close);
      release(close);
    } else {
      puzzle->onCallback(0, 0);
    }
    ASSERT_NO_FATAL_FAILURE(whileTheRoomComesBack([&] {
      press(at);
      release(at);
    }));
    EXPECT_EQ(room->heard, "");
    EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(room));
    EXPECT_FALSE(room->isMessageShowing());
    // Once on show, the room takes the click at once: the puzzle resumes,
    // or the solved thing says so.
    press(at);
    release(at);
    frame();
    EXPECT_EQ(room->heard, "down up ");
    if (closeButton)
      EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(puzzle));
    else
      EXPECT_TRUE(room->isMessageShowing());
    startOver();
  }
}

// A press cuts a solved line-script puzzle's end display short; its release
// and a second click of the same double click come as the room comes back.
TEST_F(PuzzleCloseTest, TheClickThatEndsASolvedDisplayDoesNotActOnTheRoom) {
  GameMode* puzzle = openPuzzle("jars");
  ASSERT_NE(dynamic_cast<PuzzleMode*>(puzzle), nullptr) << modes();
  puzzle->onCallback(PuzzleMode::ID_SOLVED, 0);
  for (int i = 0; i < 30; ++i) frame();
  ASSERT_EQ(app->getTopMode(), puzzle);
  press(at);
  ASSERT_NO_FATAL_FAILURE(whileTheRoomComesBack([&] {
    release(at);
    press(at);
    release(at);
  }));
  EXPECT_EQ(room->heard, "");
  EXPECT_FALSE(room->isMessageShowing());
  press(at);
  release(at);
  frame();
  EXPECT_EQ(room->heard, "down up ");
  EXPECT_TRUE(room->isMessageShowing());
}

}  // namespace
