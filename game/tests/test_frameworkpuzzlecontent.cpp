// The sample case's framework puzzles over the built packs: the placing
// puzzle solved by drags, the jigsaw put together, the grid-rotate tiles
// turned upright, each played to its end.
#include <gtest/gtest.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/applog.h"
#include "core/configfile.h"
#include "graphics/font.h"
#include "gametestkit.h"
#include "platform/sdlttffont.h"
#include "puzzles/gridrotatemodule.h"
#include "hmpuzzles/hmsmm.h"
#include "puzzles/jigsawmodule.h"
#include "puzzles/placingmodule.h"
#include "puzzles/puzzlephases.h"
#include "qel2/error.h"
#include "ui/theme.h"

using gametest::TestHMApp;
using Qel::List;
using Qel::SmartPtr;

namespace {

namespace fs = std::filesystem;

class FrameworkPuzzleContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_old = fs::current_path();
    fs::current_path(fs::path(HM_GAME_EXE).parent_path());
    m_log = home / "test.log";
    openLogPath(m_log.c_str());
    setConfigFileName("hm", "Brightwell\\Hollowmere");
    ASSERT_EQ(TTF_Init(), 0);
    registerFontFactory("TrueType", SmartPtr<FontFactory>(new SDLTTFFactory()));
    app = new TestHMApp();
    try {
      app->onInitApp();
    } catch (const Qel::Exception& e) {
      FAIL() << e.getMessage() << "\n" << TempHome::read(m_log);
    }
  }
  void TearDown() override {
    delete app;
    unregisterFontFactory("TrueType");
    TTF_Quit();
    closeLogFile();
    fs::current_path(m_old);
  }

  template <class M>
  M* open(const char* tree) {
    puzzle = new Puzzle(tree);
    M* module = new M(puzzle);
    puzzle->adoptListener(module);
    app->pushMode(puzzle);
    frames(2);
    return module;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      app->platform->advanceTicks(50);
      app->update(0.05f);
    }
  }
  bool open() const { return app->getTopMode() == static_cast<GameMode*>(puzzle); }
  // Plays out the ending; true when the puzzle left the stack.
  bool ends() {
    for (int i = 0; i < 200 && open(); ++i) frames(1);
    return !open();
  }
  void drag(const Point& from, const Point& to) {
    app->platform->setMouseButtonDown(1, true);
    app->dispatchMouseButtonDown(1, static_cast<int>(from.x), static_cast<int>(from.y));
    frames(1);
    app->dispatchMouseMove(static_cast<int>(to.x), static_cast<int>(to.y), true);
    app->platform->setMouseButtonDown(1, false);
    app->dispatchMouseButtonUp(1, static_cast<int>(to.x), static_cast<int>(to.y));
    frames(1);
  }
  static Point centre(const SmartPtr<PuzzlePiece>& p) {
    Rect r = p->getCurrentState()->getSprites()->getSprites()[0]->getBounds();
    return Point((r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f);
  }

  // The tree puzzles that the sample case's scenes start.
  std::vector<gametest::StartedPuzzle> startedTreePuzzles() {
    std::vector<gametest::StartedPuzzle> trees;
    for (const gametest::StartedPuzzle& p : gametest::startedPuzzles(app))
      if (p.type == "Puzzle") trees.push_back(p);
    return trees;
  }
  // The top of the HUD bar: nothing of a puzzle's play belongs below it.
  int hudTop() {
    return std::min(app->getImage("interface_bg")->getDataRect().top,
                    app->getImage("interface_frame_decoration")->getDataRect().top);
  }

  TempHome home;
  TestHMApp* app = nullptr;
  Puzzle* puzzle = nullptr;  // owned by the app
  std::string m_log;
  fs::path m_old;
};

TEST_F(FrameworkPuzzleContentTest, ThePlacingPuzzleIsSolvedByDrags) {
  PzPiecePlacing* m = open<PzPiecePlacing>("pz2_placing.txt");
  List<SmartPtr<Spot>> spots = m->getSpots();
  ASSERT_EQ(3, spots.size());
  List<SmartPtr<PuzzlePiece>> balls = m->getPuzzlePieces();
  ASSERT_EQ(3, balls.size());
  // A ball dropped on another's ring lies there; the puzzle waits.
  const Point offset = puzzle->getOffset();
  drag(centre(balls[0]), spots[1]->getPosition() + offset + Point(10, -8));
  EXPECT_EQ(spots[1], m->getPieceSpot(balls[0]));
  frames(2);
  EXPECT_TRUE(open());
  EXPECT_EQ(PuzzlePieceDragger::STATE_IDLE, m->getDragger()->getState());
  // Each ball to its own ring.
  for (int i : {0, 1, 2}) drag(centre(balls[i]), spots[i]->getPosition() + offset + Point(-12, 9));
  for (int i : {0, 1, 2}) EXPECT_EQ(spots[i], m->getPieceSpot(balls[i])) << i;
  EXPECT_TRUE(ends());
}

TEST_F(FrameworkPuzzleContentTest, TheJigsawsQuartersAreTurnedUprightAndPutTogether) {
  PzJigsaw* m = open<PzJigsaw>("pz2_jigsaw.txt");
  List<SmartPtr<PuzzlePiece>> quarters = m->getPuzzlePieces();
  ASSERT_EQ(4, quarters.size());
  EXPECT_TRUE(m->getRotation());  // dealt turned by quarter turns
  const Point offset = puzzle->getOffset();
  for (int k = 0; k < 4; ++k) {
    // Scattered below the picture, inside the puzzle's frame (its bottom
    // line at canvas y 692, the frame drawn 18 px up).
    Rect r = quarters[k]->getCurrentState()->getSprites()->getContentsRect();
    EXPECT_GE(r.top, 440) << k;
    EXPECT_LE(r.bottom, 692 - 18 - 2) << k;
    EXPECT_LE(r.bottom, hudTop()) << k;
  }
  // Laid out apart (the scattering may overlap them) where a turn keeps
  // the whole 300 px layer on the screen, each quarter turned upright by
  // the right button at its middle (where it stays), then dragged by its
  // middle to a few pixels off its place.
  const Point spots[] = {Point(187, 225), Point(687, 225), Point(187, 405), Point(687, 405)};
  for (int k = 0; k < 4; ++k) {
    SmartPtr<ISpriteContainer> c = quarters[k]->getCurrentState()->getSprites();
    c->setPosition(c->getPosition() + spots[k] - c->getContentsRect().getTopLeft());
  }
  for (int k = 0; k < 4; ++k) {
    SmartPtr<ISpriteContainer> c = quarters[k]->getCurrentState()->getSprites();
    const Rect before = c->getContentsRect();
    const Point middle = before.getCenter();
    // (Turned once at least, however it was dealt.)
    for (int t = 0; t < 5 && (t == 0 || static_cast<int>(c->getRotation()) % 360 != 0); ++t) {
      const float angle = c->getRotation();
      app->dispatchMouseButtonDown(4, static_cast<int>(middle.x), static_cast<int>(middle.y));
      app->dispatchMouseButtonUp(4, static_cast<int>(middle.x), static_cast<int>(middle.y));
      frames(20);
      EXPECT_FLOAT_EQ(std::fabs(c->getRotation() - angle), 90.0f) << k;
    }
    EXPECT_EQ(0, static_cast<int>(c->getRotation()) % 360) << k;
    const Rect after = c->getContentsRect();
    EXPECT_LE(std::fabs(after.getCenter().x - middle.x) + std::fabs(after.getCenter().y - middle.y), 2.0f) << k;
  }
  for (int k = 0; k < 4; ++k) {
    SmartPtr<ISpriteContainer> c = quarters[k]->getCurrentState()->getSprites();
    Point grab = c->getContentsRect().getCenter();
    drag(grab, grab + offset + Point(6, -4) - c->getGlobalPosition());
    EXPECT_EQ("snappedBG", std::string(quarters[k]->getCurrentState()->getId().getChars())) << k;
  }
  EXPECT_TRUE(ends());
}

// A loose quarter wears a pale frame that a quarter locked into the
// picture does not: the two looks differ at the rim, not inside.
TEST_F(FrameworkPuzzleContentTest, ALockedQuarterLosesTheFrameOfALooseOne) {
  PzJigsaw* m = open<PzJigsaw>("pz2_jigsaw.txt");
  List<SmartPtr<PuzzlePiece>> quarters = m->getPuzzlePieces();
  ASSERT_EQ(4, quarters.size());
  for (int k = 0; k < 4; ++k) {
    auto image = [&](const char* state) {
      return quarters[k]->getState(state)->getSprites()->getSprites()[0]->getImage();
    };
    const SmartPtr<Image> loose = image("default"), locked = image("snappedBG");
    const int qx = (k % 2) * 150, qy = (k / 2) * 150;
    const auto same = [](Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    for (const auto& [x, y] : {std::pair{1, 75}, std::pair{75, 1}, std::pair{148, 75}, std::pair{75, 148}})
      EXPECT_FALSE(same(loose->getCanvasPixel(qx + x, qy + y), locked->getCanvasPixel(qx + x, qy + y))) << k;
    EXPECT_TRUE(same(loose->getCanvasPixel(qx + 75, qy + 75), locked->getCanvasPixel(qx + 75, qy + 75))) << k;
  }
}

// A quarter dragged toward the bar, or turned about a point near its
// bottom edge at the frame's bottom, stays inside the frame above the bar.
TEST_F(FrameworkPuzzleContentTest, TheJigsawsQuartersStayAboveTheBar) {
  PzJigsaw* m = open<PzJigsaw>("pz2_jigsaw.txt");
  List<SmartPtr<PuzzlePiece>> quarters = m->getPuzzlePieces();
  ASSERT_EQ(4, quarters.size());
  // The others out of the way, right of the picture; the first low on the left.
  const Point places[] = {Point(60, 500), Point(690, 120), Point(840, 120), Point(690, 280)};
  for (int k = 0; k < 4; ++k) {
    SmartPtr<ISpriteContainer> q = quarters[k]->getCurrentState()->getSprites();
    q->setPosition(q->getPosition() + places[k] - q->getContentsRect().getTopLeft());
  }
  SmartPtr<ISpriteContainer> c = quarters[0]->getCurrentState()->getSprites();
  const Point grab = c->getContentsRect().getCenter();
  drag(grab, grab + Point(0, 100));
  EXPECT_LE(c->getContentsRect().bottom, hudTop());
  const Rect r = c->getContentsRect();
  const int x = (r.left + r.right) / 2, y = r.bottom - 6;
  app->dispatchMouseButtonDown(4, x, y);
  app->dispatchMouseButtonUp(4, x, y);
  frames(20);
  EXPECT_LE(c->getContentsRect().bottom, hudTop());
}

TEST_F(FrameworkPuzzleContentTest, TheGridRotateTilesAreTurnedUpright) {
  PzGridRotate* m = open<PzGridRotate>("pz2_gridrotate.txt");
  List<SmartPtr<PuzzlePiece>> tiles = m->getPuzzlePieces();
  ASSERT_EQ(4, tiles.size());
  ASSERT_TRUE(m->getGrid());
  // A tile that starts upright is turned round once.
  for (int k = 0; k < 4 && open(); ++k) {
    SmartPtr<ISpriteContainer> c = tiles[k]->getCurrentState()->getSprites();
    Point at = centre(tiles[k]);
    int turns = (360 - static_cast<int>(c->getRotation()) % 360) / 90;
    if (turns == 0) turns = 4;
    for (int t = 0; t < turns && tiles[k]->getCurrentState()->getId() == "default"; ++t) {
      app->dispatchMouseButtonDown(1, static_cast<int>(at.x), static_cast<int>(at.y));
      app->dispatchMouseButtonUp(1, static_cast<int>(at.x), static_cast<int>(at.y));
    }
  }
  for (int k = 0; k < 4; ++k) EXPECT_EQ(0, static_cast<int>(tiles[k]->getCurrentState()->getSprites()->getRotation()) % 360);
  EXPECT_TRUE(ends());
}

// The grid rotate locks a column once its two tiles stand upright: a click
// on a locked tile no longer turns it.
TEST_F(FrameworkPuzzleContentTest, TheGridRotateLocksAColumnOnceItStandsUpright) {
  PzGridRotate* m = open<PzGridRotate>("pz2_gridrotate.txt");
  List<SmartPtr<PuzzlePiece>> tiles = m->getPuzzlePieces();
  ASSERT_EQ(4, tiles.size());
  auto angle = [&](int k) { return static_cast<int>(tiles[k]->getCurrentState()->getSprites()->getRotation()); };
  auto click = [&](int k) {
    Point at = centre(tiles[k]);
    app->dispatchMouseButtonDown(1, static_cast<int>(at.x), static_cast<int>(at.y));
    app->dispatchMouseButtonUp(1, static_cast<int>(at.x), static_cast<int>(at.y));
  };
  // Dealt a quarter turn off each (a dealt upright row or column would
  // lock at the first click anywhere), then the left column turned upright.
  for (int k = 0; k < 4; ++k) tiles[k]->getCurrentState()->getSprites()->setRotation(90.0f);
  for (int k : {0, 2})
    for (int t = 0; t < 4 && angle(k) % 360 != 0; ++t) click(k);
  for (int k : {0, 2}) EXPECT_EQ("lock", std::string(tiles[k]->getCurrentState()->getId().getChars())) << k;
  for (int k : {1, 3}) EXPECT_EQ("default", std::string(tiles[k]->getCurrentState()->getId().getChars())) << k;
  const int before = angle(0);
  click(0);
  EXPECT_EQ(before, angle(0));
}

// Every tree puzzle of the sample case draws its backdrops inside the
// screen: a backdrop is placed at the puzzle's offset, so a screen-sized
// one needs the offset 0.
TEST_F(FrameworkPuzzleContentTest, EveryStartedTreePuzzlesBackdropLiesOnTheScreen) {
  const auto started = startedTreePuzzles();
  ASSERT_GE(started.size(), 11u);
  const Rect screen(0, 0, app->getScreenWidth(), app->getScreenHeight());
  for (const gametest::StartedPuzzle& p : started) {
    SCOPED_TRACE(p.script);
    HMSMM host(nullptr);
    puzzle = new Puzzle(p.script.c_str());
    puzzle->adoptListener(host.createPuzzleInstance(Qel::String(p.instance.c_str()), puzzle));
    app->pushMode(puzzle);
    frames(2);
    List<SmartPtr<Sprite>> backdrops = puzzle->getBackgrounds();
    EXPECT_FALSE(backdrops.isEmpty());
    for (int i = 0; i < backdrops.size(); ++i) {
      const Rect r = backdrops[i]->getBounds();
      EXPECT_TRUE(r.left >= screen.left && r.top >= screen.top && r.right <= screen.right && r.bottom <= screen.bottom)
          << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
    }
    puzzle->endMode();
    frames(1);
  }
}

// Each of them has an introduction and three hints in the string table.
TEST_F(FrameworkPuzzleContentTest, EveryStartedTreePuzzleHasAnIntroductionAndThreeHints) {
  const auto started = startedTreePuzzles();
  ASSERT_GE(started.size(), 11u);
  for (const gametest::StartedPuzzle& p : started)
    for (int i = 0; i < 4; ++i) {
      const std::string key = p.script + "_hint" + std::to_string(i);
      EXPECT_TRUE(app->hasString(key.c_str())) << key;
      EXPECT_STRNE(app->getString(key.c_str()), key.c_str());
    }
}

// A puzzle's introduction and hints are read inside the HUD's message panel,
// where a scene's task labels stand, not cut by the panel's top edge.
TEST_F(FrameworkPuzzleContentTest, EveryPuzzleHintStandsInsideTheMessagePanel) {
  SmartPtr<Font> font = app->getTheme()->getFont("HM::PuzzleHint");
  ASSERT_TRUE(font);
  const Rect box(147, 685, 147 + 730, 685 + 70);
  const Rect panel(147, 690, 877, 750);
  for (const gametest::StartedPuzzle& p : startedTreePuzzles())
    for (int i = 0; i < 4; ++i) {
      const std::string key = p.script + "_hint" + std::to_string(i);
      const Rect r = font->getTextBounds(box, app->getString(key.c_str()));
      EXPECT_TRUE(r.left >= panel.left && r.top >= panel.top && r.right <= panel.right && r.bottom <= panel.bottom)
          << key << " at " << r.left << "," << r.top << " .. " << r.right << "," << r.bottom;
    }
}

}  // namespace
