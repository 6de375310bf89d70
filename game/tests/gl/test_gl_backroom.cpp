// The back room drawn by the OpenGL driver and read back, with a few of its
// puzzles done through its script: each done thing wears its tick, and the
// locked door's message and a done thing's "Solved already" are drawn whole
// inside the message box; the puzzles' ends, the cards' wrong pair and the
// chimes' first tune as the player sees them. Each screen is kept in the
// build's smoke folder to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "classic/puzzlemode.h"
#include "classic/pz-gear.h"
#include "classic/pz-lock.h"
#include "classic/pz-memory.h"
#include "classic/pz-simon.h"
#include "classic/pz-oddoneout.h"
#include "hmpuzzles/puzzleskip.h"
#include "puzzles/puzzlesign.h"
#include "glapptestkit.h"
#include "hmpuzzles/hmpuzzledecorator.h"
#include "hmpuzzles/hmsmm.h"
#include "hmpuzzles/pz2-riders.h"
#include "hmpuzzles/puzzlehud.h"
#include "hmpuzzles/solvedplate.h"
#include "hmtipmanager.h"
#include "hmtipmode.h"
#include "scene/hint.h"
#include "puzzles/puzzle.h"
#include "scene/hud.h"
#include "scene/labelmanager.h"
#include "scene/scenemode.h"

namespace {

class Room : public SceneMode {
 public:
  using SceneMode::SceneMode;
  using HiddenObjectCore::m_hEmitters;
  using SceneMode::m_pMessageBack;
  using SceneMode::m_pMessageLabel;
};

// The game's HUD over puzzles while it lives, the hooks as they were after.
struct PuzzleHudUsed {
  PuzzleHudHooks saved = getPuzzleHudHooks();
  PuzzleHudUsed() {
    getPuzzleHudHooks() = PuzzleHudHooks();
    registerPuzzleHUD();
  }
  ~PuzzleHudUsed() { getPuzzleHudHooks() = saved; }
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
  // The bowls' odd-one-out opened, up to its skip's button shown.
  void openBowls(PuzzleOddOneOut*& odd, PuzzleSkip*& skip) {
    click("bowls");
    odd = dynamic_cast<PuzzleOddOneOut*>(app->getTopMode());
    ASSERT_NE(odd, nullptr);
    auto* customizer = dynamic_cast<HMPMC*>(odd->getCustomizer());
    ASSERT_NE(customizer, nullptr);
    for (int i = 0; i < 200 && !(customizer->getSkip() && customizer->getSkip()->getButton()); ++i) frame();
    skip = customizer->getSkip();
    ASSERT_TRUE(skip && skip->getButton());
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

  // A click as the player makes it, the pointer there.
  void press(int x, int y) {
    app->getPlatform()->setMousePosition(x, y);
    app->dispatchMouseMove(x, y, true);
    frame();
    app->dispatchMouseButtonDown(1, x, y);
    app->dispatchMouseButtonUp(1, x, y);
  }
  void press(const Point& p) { press(static_cast<int>(p.x), static_cast<int>(p.y)); }
  // Where the top mode's plate stands, or where it stands by default.
  Rect plateAt() const {
    GameMode* top = app->getTopMode();
    const Qel::List<Qel::SmartPtr<Sprite>> sprites = top ? top->getSprites() : Qel::List<Qel::SmartPtr<Sprite>>();
    for (int i = 0; i < sprites.size(); ++i)
      if (sprites[i]->getLayer() == solvedplate::LAYER) return sprites[i]->getBounds();
    return solvedplate::plateRect();
  }
  // Frames drawn until the room is on top again, the player clicking on
  // now and then; how many of them showed the "Solved!" plate in full.
  int plateFrames(const std::string& name) {
    const glapptest::Rgb face{244, 219, 134};
    int full = 0;
    for (int i = 0; i < 600 && app->getTopMode() != static_cast<GameMode*>(room); ++i) {
      frame();
      if (app->getTopMode() == static_cast<GameMode*>(room)) break;
      draw();
      const Rect plate = plateAt();
      if (pixelIs(plate.left + 60, plate.top + 20, face, 6)) {
        if (full == 10) keep("backroom_plate_" + name);
        ++full;
      }
      if (i % 10 == 5) {
        app->dispatchMouseButtonDown(1, 512, 640);
        app->dispatchMouseButtonUp(1, 512, 640);
      }
    }
    return full;
  }

  Room* room = nullptr;
};

// The room and a puzzle under the HUD with the moon part full: drawn
// straight into the back buffer, the moon's mask through a target of its
// own, they are the frames drawn through the whole off-screen target. Both
// are kept to be looked at.
TEST_F(GLBackRoomTest, TheMoonsMaskDrawnDirectLooksAsThroughTheWholeTarget) {
  PuzzleHudUsed hudOverPuzzles;
  auto compare = [&](const std::string& name) {
    for (int i = 0; i < 400 && !video->isDrawingDirect(); ++i) frame();
    ASSERT_TRUE(video->isDrawingDirect()) << name;
    hud->setHintState(0, 40.0f);
    frames(2);
    stillFrame();
    draw();
    // The fill stands below the empty moon.
    EXPECT_NE(std::memcmp(at(58, 700), at(58, 650), 3), 0) << name;
    keep(name);
    const std::vector<uint8_t> direct = rgba;
    video->setFrameCapture(true);
    stillFrame();
    draw();
    video->setFrameCapture(false);
    EXPECT_FALSE(video->isDrawingDirect()) << name;
    size_t wrong = 0;
    for (size_t b = 0; b < rgba.size(); b += 4) wrong += std::memcmp(&rgba[b], &direct[b], 3) != 0;
    EXPECT_EQ(wrong, 0u) << name;
  };
  ASSERT_NO_FATAL_FAILURE(compare("backroom_moon_part_full"));
  click("tokentray");
  ASSERT_NE(app->getTopMode(), static_cast<GameMode*>(room));
  ASSERT_EQ(hud->getParentMode(), app->getTopMode());
  ASSERT_NO_FATAL_FAILURE(compare("tokentray_moon_part_full"));
}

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

// The room's name, shown as it is entered, leaves its door clear, and a
// click on the door while the name shows opens the door's message.
TEST_F(GLBackRoomTest, TheRoomsNameLeavesTheDoorToClick) {
  room->endMode();
  frame();
  room = new Room("c01_puzzles.hos");
  room->setPlaceName("Back room");
  app->pushMode(room);
  frames(25);
  ASSERT_TRUE(room->isPlaceNameShowing());
  draw();
  keep("backroom_place_name");
  const Rect plate = room->getPlaceNameCaption().edge->getDrawnBounds();
  const Rect door = room->getItem("roomdoor")->pSprite->getDrawnBounds();
  EXPECT_FALSE(plate.intersects(door)) << plate.toString().getChars() << " " << door.toString().getChars();
  const Point at = door.getCenter();
  room->onMouseButtonDown(1, static_cast<int>(at.x), static_cast<int>(at.y));
  room->onMouseButtonUp(1, static_cast<int>(at.x), static_cast<int>(at.y));
  frames(20);
  EXPECT_EQ(std::string(room->m_pMessageLabel->getText().getChars()).rfind("The door is locked", 0), 0u);
}

// A puzzle's skip, half charged, is half filled with its amber charge, and
// says under the pointer that it can be used once full; each round's word
// stands on a plate like the game's boards, the first one's too. Kept to be
// looked at.
TEST_F(GLBackRoomTest, TheSkipShowsItsChargeAndARoundItsPlate) {
  PuzzleOddOneOut* odd = nullptr;
  PuzzleSkip* skip = nullptr;
  ASSERT_NO_FATAL_FAILURE(openBowls(odd, skip));
  ASSERT_EQ(std::string("Round 1 of 2"), puzzlesign::shown(odd->getRoundSign()).getChars());
  draw();
  keep("looks_round_first");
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
  const std::string second = "Round 2 of 2";
  for (int i = 0; i < 400 && second != puzzlesign::shown(odd->getRoundSign()).getChars(); ++i) frame();
  ASSERT_EQ(second, puzzlesign::shown(odd->getRoundSign()).getChars());
  frames(5);
  draw();
  keep("looks_round_plate");
}

// The skip's word lies over its charge: each pixel of the word as the
// greyed button shows it before the charge starts stays light as the amber
// passes under it, a quarter, half and nearly all the way across.
TEST_F(GLBackRoomTest, TheSkipsWordStaysOverItsChargeAtEveryStage) {
  PuzzleOddOneOut* odd = nullptr;
  PuzzleSkip* skip = nullptr;
  ASSERT_NO_FATAL_FAILURE(openBowls(odd, skip));
  ASSERT_LT(skip->getCounted(), 1.0f);
  const Rect button = skip->getButton()->getDrawnBounds();
  draw();
  // The word's ink: the light pixels inside the grey button's rim.
  std::vector<Point> ink;
  for (int y = button.top + 6; y < button.bottom - 6; ++y)
    for (int x = button.left + 6; x < button.right - 6; ++x) {
      const glapptest::Rgb p = rgbAt(x, y);
      if (std::min({p.r, p.g, p.b}) >= 180) ink.push_back(Point(static_cast<float>(x), static_cast<float>(y)));
    }
  ASSERT_GT(ink.size(), 60u);
  for (const float part : {0.25f, 0.5f, 0.95f}) {
    SCOPED_TRACE(part);
    for (int i = 0; i < 9000 && skip->getCounted() < PuzzleSkip::SECONDS * part; ++i) frame();
    ASSERT_FALSE(skip->isReady());
    draw();
    keep("looks_skip_charge_" + std::to_string(static_cast<int>(part * 100)));
    // The amber has reached the word's left edge (at a half and beyond, its middle).
    const int filledTo = button.left + static_cast<int>(button.getWidth() * part) - 4;
    EXPECT_GT(rgbAt(filledTo, button.top + 8).r, 180);
    size_t dark = 0, covered = 0;
    for (const Point& p : ink) {
      const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
      covered += x < filledTo;
      const glapptest::Rgb c = rgbAt(x, y);
      dark += std::min({c.r, c.g, c.b}) < 170;
    }
    if (part >= 0.5f) EXPECT_GT(covered, ink.size() / 3);
    EXPECT_LE(dark, ink.size() / 20) << dark << " of the word's " << ink.size() << " pixels hidden";
  }
}

// The gears solved: the board as the player left it, every gear in sight
// beside the plate. Kept to be looked at.
TEST_F(GLBackRoomTest, TheSolvedGearsShowBesideTheirPlate) {
  click("gears");
  auto* gears = dynamic_cast<PuzzleGear*>(app->getTopMode());
  ASSERT_NE(gears, nullptr);
  int column = 1;
  for (int i = 0; i < gears->getGears().size(); ++i)
    if (!gears->getGears()[i]->bPlaced) ASSERT_TRUE(gears->placeGear(gears->getGears()[i], column++, 1));
  for (int i = 0; i < 200 && plateAt() == solvedplate::plateRect(); ++i) frame();
  frames(static_cast<int>((solvedplate::DELAY_SECONDS + solvedplate::FADE_IN_SECONDS) * 50) + 5);
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(gears));
  draw();
  keep("looks_gears_solved");
  const Rect plate = plateAt();
  for (int i = 0; i < gears->getGears().size(); ++i)
    EXPECT_FALSE(gears->getGears()[i]->pSprite->getDrawnBounds().intersects(plate)) << i;
}

// Twelve puzzles done, the door stands open: light in its doorway where
// the shut door's planks were. Kept to be looked at.
TEST_F(GLBackRoomTest, TheUnlockedDoorShowsOpen) {
  Qel::SmartPtr<HOItem> door = room->getItem("roomdoor");
  const Rect doorBounds = door->pSprite->getDrawnBounds();
  const int x = (doorBounds.left + doorBounds.right) / 2 + 10, y = doorBounds.top + 40;
  for (const char* item : {"candle", "tokentray", "planks", "padlock", "magnifier", "gears", "bowls", "cards",
                           "chimes", "tiles", "matches", "blocks"})
    ASSERT_NO_FATAL_FAILURE(skip(item));
  frames(10);
  draw();
  keep("backroom_door_open");
  const glapptest::Rgb doorway = rgbAt(x, y);
  EXPECT_GT(doorway.r, 200);
  EXPECT_GT(doorway.g, 200);
}

// A puzzle that gives no hints says why when its Hint is clicked; skipped,
// it says so on the plate before it goes. Both are kept to be looked at.
TEST_F(GLBackRoomTest, APuzzleWithoutHintsSaysWhyAndASkippedOneSaysSo) {
  // The HUD goes over puzzles as in the game.
  PuzzleHudUsed hudOverPuzzles;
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
  const Rect plate = plateAt();
  const glapptest::Rgb face = rgbAt(plate.left + 60, plate.top + 20);
  EXPECT_GT(face.r, 200);
  EXPECT_GT(face.g, 170);
}

// Over a puzzle that gives hints the moon is full and bright and its button
// lit; over one that gives none (the sticks) the moon is as full but grey,
// its button grey, and hovering on it says no hints are given here. Both
// screens and the hover text are kept to be looked at.
TEST_F(GLBackRoomTest, APuzzleWithoutHintsShowsTheMoonGreyedAtItsFill) {
  PuzzleHudUsed hudOverPuzzles;
  const double cx = 59.0, cy = 672.0;
  const int inside = 40;
  struct Look {
    double lit = 0;     // share of the moon's inside lit as a full moon is
    double shown = 0;   // share of it brighter than an empty moon's dark
    double colour = 0;  // mean spread of the channels inside the moon
    double button = 0;  // the same over the button's face
  };
  auto spread = [](const glapptest::Rgb& p) { return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}); };
  auto look = [&](const std::string& name) {
    frames(20);
    draw();
    keep(name);
    Look l;
    int all = 0;
    for (int y = 672 - inside; y < 672 + inside; ++y)
      for (int x = 59 - inside; x < 59 + inside; ++x) {
        if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > inside) continue;
        const glapptest::Rgb p = rgbAt(x, y);
        ++all;
        l.lit += p.r > 180 && p.g > 140;
        l.shown += p.r + p.g + p.b > 240;
        l.colour += spread(p);
      }
    l.lit /= all;
    l.shown /= all;
    l.colour /= all;
    const Rect face = hud->getHint()->getButton()->getDrawnBounds();
    int n = 0;
    for (int y = face.top + 4; y < face.bottom - 4; ++y)
      for (int x = face.left + 6; x < face.right - 6; ++x, ++n) l.button += spread(rgbAt(x, y));
    l.button /= std::max(n, 1);
    return l;
  };
  click("tokentray");
  ASSERT_NE(app->getTopMode(), static_cast<GameMode*>(room));
  ASSERT_TRUE(hud->isHintEnabled());
  const Look hints = look("backroom_moon_hints");
  app->getTopMode()->endMode();
  for (int i = 0; i < 600 && app->getTopMode() != static_cast<GameMode*>(room); ++i) frame();
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(room));
  click("matches");
  GameMode* sticks = app->getTopMode();
  ASSERT_NE(sticks, static_cast<GameMode*>(room));
  ASSERT_EQ(hud->getParentMode(), sticks);
  ASSERT_FALSE(hud->isHintEnabled());
  const Look none = look("backroom_moon_no_hints");
  SCOPED_TRACE(testing::Message() << "hints: lit " << hints.lit << " shown " << hints.shown << " colour "
                                  << hints.colour << " button " << hints.button << "; none: lit " << none.lit
                                  << " shown " << none.shown << " colour " << none.colour << " button "
                                  << none.button);
  EXPECT_GT(hints.lit, 0.9);
  // As full, but not lit: grey.
  EXPECT_GT(none.shown, 0.9);
  EXPECT_LT(none.lit, 0.05);
  EXPECT_LT(none.colour, hints.colour / 2);
  EXPECT_LT(none.button, hints.button / 2);
  // Hovering on the moon says why.
  app->getPlatform()->setMousePosition(59, 672);
  app->dispatchMouseMove(59, 672, true);
  frames(20);
  Tooltip* said = sticks->getShownTooltip();
  ASSERT_NE(said, nullptr);
  const std::string off = app->getString("Tooltip_HintOff");
  EXPECT_EQ(std::string(said->text.getChars()), off);
  EXPECT_NE(off.find("No hints"), std::string::npos) << off;
  draw();
  keep("backroom_moon_no_hints_hover");
  // Above the moon, inside the screen and clear of the panel.
  const Rect box = said->sprite->getDrawnBounds();
  EXPECT_GE(box.left, 0);
  EXPECT_LE(box.bottom, 616);
}

// The differences' count and the line under it keep off the task panel's
// rim by the margin of the scene's list: nothing of their words is drawn in
// the band between the rim and the list's first row, nor below its last.
TEST_F(GLBackRoomTest, TheDifferencesLinesKeepThePanelsMargin) {
  PuzzleHudUsed hudOverPuzzles;
  ASSERT_NE(room->getLabelManager(), nullptr);
  const Rect rows = room->getLabelManager()->getRect();
  // Inside the rim (2 px at y 688 and 762).
  const Rect above(rows.left, 690, rows.right, rows.top), below(rows.left, rows.bottom, rows.right, 762);
  click("candle");
  ASSERT_NE(app->getTopMode(), static_cast<GameMode*>(room));
  frames(40);
  draw();
  keep("backroom_diffs_lines");
  // Words are drawn brighter than the rim's gold (350).
  EXPECT_GT(brightest(rows), 500);
  EXPECT_LE(brightest(above), 350);
  EXPECT_LE(brightest(below), 350);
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

// The "Solved!" plate stands in full view as long at the end of every
// puzzle, framework or classic, whether its last move was a click or not
// and however the player clicks on meanwhile.
TEST_F(GLBackRoomTest, EveryPuzzlesPlateStandsInFullViewAsLong) {
  const int want = static_cast<int>(solvedplate::SEEN_SECONDS * 50);
  // The riders: the gifts given, the last by its drop's action.
  click("figurines");
  {
    auto* puzzle = dynamic_cast<Puzzle*>(app->getTopMode());
    ASSERT_NE(puzzle, nullptr);
    auto* riders = dynamic_cast<PuzzleRiders*>(dynamic_cast<HMSMM*>(room->getModeManager())->getModule(puzzle));
    ASSERT_NE(riders, nullptr);
    const char* gifts[][2] = {{"sword", "usedWith!angel_war"}, {"wheat", "usedWith!angel_famine"},
                              {"flask", "usedWith!angel_plague"}, {"hourglass", "usedWith!angel_death"}};
    for (const auto& g : gifts) {
      riders->getPiece(g[0])->getCurrentState()->getAction(g[1])->apply();
      frames(5);
    }
  }
  EXPECT_NEAR(plateFrames("riders"), want, 3);
  // The sticks: the spare stick picked up and put down by clicks.
  click("matches");
  press(432, 500);
  frames(20);
  press(652, 270);
  EXPECT_NEAR(plateFrames("matches"), want, 3);
  // The padlock: each reel clicked round to its digit, the last click the
  // solving one.
  click("padlock");
  auto* lock = dynamic_cast<PzLock*>(app->getTopMode());
  ASSERT_NE(lock, nullptr);
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 20 && lock->getFrames()[r] != lock->getSolution()[r]; ++k) {
      press(432 + 100 * r, 390);
      frames(10);
    }
  EXPECT_NEAR(plateFrames("padlock"), want, 3);
  // The cards: the pairs turned over; the last card turns by itself.
  click("cards");
  auto* memory = dynamic_cast<PuzzleMemory*>(app->getTopMode());
  ASSERT_NE(memory, nullptr);
  const Qel::List<MemoryPiece*> pieces = memory->getPieces();
  for (int i = 0; i < pieces.size(); ++i)
    for (int k = i + 1; k < pieces.size(); ++k)
      if (pieces[i] != memory->getLastPiece() && pieces[i]->sName == pieces[k]->sName) {
        press(pieces[i]->pCover->getBounds().getCenter());
        frames(5);
        press(pieces[k]->pCover->getBounds().getCenter());
        frames(75);
      }
  EXPECT_NEAR(plateFrames("cards"), want, 3);
}

// A wrong pair of cards stands face up, drawn, long enough to be seen and
// remembered before both turn back.
TEST_F(GLBackRoomTest, AWrongPairOfCardsStandsFaceUpLongEnoughToRemember) {
  click("cards");
  auto* memory = dynamic_cast<PuzzleMemory*>(app->getTopMode());
  ASSERT_NE(memory, nullptr);
  const Qel::List<MemoryPiece*> pieces = memory->getPieces();
  MemoryPiece* a = pieces[0];
  MemoryPiece* b = nullptr;
  for (int i = 1; i < pieces.size() && !b; ++i)
    if (pieces[i]->sName != a->sName) b = pieces[i];
  ASSERT_NE(b, nullptr);
  const Point at = b->pCover->getBounds().getCenter();
  const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
  frame();
  draw();
  const glapptest::Rgb cover = rgbAt(x, y);
  press(a->pCover->getBounds().getCenter());
  frames(10);
  press(at);
  app->getPlatform()->setMousePosition(1000, 20);
  app->dispatchMouseMove(1000, 20, true);
  // The face drawn at the card's middle from the click's frame on.
  frame();
  draw();
  keep("backroom_cards_wrong_pair");
  const glapptest::Rgb face = rgbAt(x, y);
  ASSERT_FALSE(pixelIs(x, y, cover, 10)) << "the second card is not face up";
  int shown = 1;
  for (; shown < 200; ++shown) {
    frame();
    draw();
    if (!pixelIs(x, y, face, 6)) break;
  }
  EXPECT_GE(shown, static_cast<int>(PuzzleMemory::WRONG_PAIR_SECONDS * 50) - 2);
  EXPECT_TRUE(pixelIs(x, y, cover, 10)) << "turned back";
}

// The chimes play no tune under the game's menu: the first round begins
// only once the puzzle is back in full view, after a pause there.
TEST_F(GLBackRoomTest, TheChimesPlayTheirFirstRoundOnlyInFullViewAfterAPause) {
  click("chimes");
  auto* chimes = dynamic_cast<PuzzleSimon*>(app->getTopMode());
  ASSERT_NE(chimes, nullptr);
  auto anyLit = [&] {
    for (int k = 0; k < chimes->getKeys().size(); ++k)
      if (chimes->getKeys()[k]->nState == 1) return true;
    return false;
  };
  ASSERT_FALSE(anyLit());
  app->dispatchKeyDown(27, 0);  // Escape: the game's menu over the puzzle
  frames(2);
  GameMode* menu = app->getTopMode();
  ASSERT_NE(menu, static_cast<GameMode*>(chimes));
  for (int i = 0; i < 250; ++i) {
    frame();
    ASSERT_FALSE(anyLit()) << "a chime under the menu, " << i;
  }
  menu->endMode();
  frame();
  ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(chimes));
  int waited = 0;
  for (; waited < 300 && !anyLit(); ++waited) frame();
  EXPECT_GE(waited, static_cast<int>(PuzzleSimon::START_PAUSE_SECONDS * 50) - 2);
  ASSERT_TRUE(anyLit());
  draw();
  keep("backroom_chimes_first_chime");
}

}  // namespace

// While a solved puzzle closes, the HUD over it looks as it does over the
// puzzle in play: the moon, its top over the panel and its bottom below it,
// is dimmed nowhere.
TEST_F(GLBackRoomTest, TheMoonLooksTheSameAllOverWhileASolvedPuzzleCloses) {
  PuzzleHudUsed hudOverPuzzles;
  click("brooch");
  auto* puzzle = dynamic_cast<Puzzle*>(app->getTopMode());
  ASSERT_NE(puzzle, nullptr);
  ASSERT_EQ(hud->getParentMode(), static_cast<GameMode*>(puzzle));
  frames(40);
  draw();
  // Inside the moon, over the panel (above 674) and below it.
  const int points[][2] = {{59, 640}, {40, 660}, {78, 660}, {59, 700}, {40, 690}, {78, 690}};
  std::vector<glapptest::Rgb> inPlay;
  for (const auto& p : points) inPlay.push_back(rgbAt(p[0], p[1]));
  EXPECT_GT(inPlay[0].r, 150) << "the moon is full";
  puzzle->phaseCompleted(dynamic_cast<HMSMM*>(room->getModeManager())->getModule(puzzle));
  Qel::SmartPtr<Sprite> plate;
  for (int i = 0; i < 100 && !plate; ++i) {
    frame();
    const Qel::List<Qel::SmartPtr<Sprite>> sprites = puzzle->getSprites();
    for (int k = 0; k < sprites.size(); ++k)
      if (sprites[k]->getLayer() == solvedplate::LAYER) plate = sprites[k];
  }
  ASSERT_TRUE(plate);
  // The closing takes the plate away with all the puzzle shows, and puts
  // shrinking copies in their place.
  for (int i = 0; i < 400 && plate->getOwnerMode(); ++i) frame();
  ASSERT_FALSE(plate->getOwnerMode());
  int closing = 0;
  for (; closing < 100 && app->getTopMode() == static_cast<GameMode*>(puzzle); ++closing) {
    draw();
    if (closing == 5) keep("backroom_moon_while_closing");
    for (size_t k = 0; k < std::size(points); ++k)
      EXPECT_TRUE(pixelIs(points[k][0], points[k][1], inPlay[k], 8)) << "frame " << closing << ", point " << k;
    if (HasFailure()) break;
    frame();
  }
  EXPECT_GE(closing, static_cast<int>(HMPuzzleDecorator::CLOSE_SECONDS * 50) - 2);
}
