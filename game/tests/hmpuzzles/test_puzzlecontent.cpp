// The sample case's puzzle room, over the built packs: the bell wheels run
// as "finishpainting" and the differences as "diffs" from the scene; one
// is closed to solve later, the other solved by clicks, then the first
// resumed and solved, and the scene goes on each time. The ring's outline
// is closed, resumed and skipped, and so are the framework's jigsaw,
// placing and grid rotate; every classic puzzle of the room runs
// with the game's customizer, is set aside and resumed, and its end
// reaches the scene. The game's own colours, route finder, riders, symbol
// paint and remove pairs are solved by their moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <SDL_ttf.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/applog.h"
#include "core/configfile.h"
#include "gametestkit.h"
#include "hmprofile.h"
#include "platform/sdlttffont.h"
#include "hmpuzzles/hmpuzzledecorator.h"
#include "classic/pz-classification.h"
#include "classic/pz-gear.h"
#include "classic/pz-itemplacing.h"
#include "classic/pz-jigsaw.h"
#include "classic/pz-klotski.h"
#include "classic/pz-matchstick.h"
#include "classic/pz-removepairs.h"
#include "classic/pz-swapsort.h"
#include "classic/pz-removeinorder.h"
#include "classic/pz-schedule.h"
#include "classic/pz-pipes.h"
#include "classic/pz-piclogic.h"
#include "classic/pz-differences.h"
#include "classic/pz-gridrotate.h"
#include "classic/pz-hocore.h"
#include "classic/pz-lock.h"
#include "classic/pz-memory.h"
#include "classic/pz-outline.h"
#include "classic/pz-oddoneout.h"
#include "classic/pz-news.h"
#include "classic/pz-graphwalking.h"
#include "classic/pz-simon.h"
#include "classic/pz-slider.h"
#include "classic/pz-tv.h"
#include "classic/pz-visualmatch.h"
#include "hmpuzzles/hmsmm.h"
#include "hmpuzzles/pz2-differences.h"
#include "hmpuzzles/pz2-finishpainting.h"
#include "hmpuzzles/pz2-outline.h"
#include "hmpuzzles/pz2-color.h"
#include "hmpuzzles/pz2-gps.h"
#include "hmpuzzles/pz2-riders.h"
#include "hmpuzzles/pz2-rmvpairs.h"
#include "hmpuzzles/pz2-symbolpaint.h"
#include "hmingamemenu.h"
#include "hmtipmode.h"
#include "puzzles/gridrotatemodule.h"
#include "puzzles/jigsawmodule.h"
#include "puzzles/startclear.h"
#include "puzzles/placingmodule.h"
#include "qel2/error.h"
#include "qel2/random.h"
#include "hmpuzzles/puzzlebar.h"
#include "hmpuzzles/puzzlehud.h"
#include "hmpuzzles/solvedplate.h"
#include "ui/label.h"
#include "ui/textarea.h"
#include "scene/labelmanager.h"
#include "scene/scenemode.h"

using gametest::TestHMApp;
using Qel::SmartPtr;

namespace {

namespace fs = std::filesystem;

// Milliseconds from a framework puzzle's solve or skip until it has gone:
// its plate's while and its closing, with a margin.
constexpr int kEndMs = static_cast<int>((solvedplate::HOLD_SECONDS + HMPuzzleDecorator::CLOSE_SECONDS) * 1000) + 500;

std::string stateOf(const SmartPtr<PuzzlePiece>& p) {
  return p && p->getCurrentState() ? p->getCurrentState()->getId().getChars() : "null";
}

class Scene : public SceneMode {
 public:
  explicit Scene(const char* file) : SceneMode(file) {}
  using HiddenObjectCore::m_lConditions;
  using HiddenObjectCore::m_lSceneItems;
  using HiddenObjectCore::m_hEmitters;
};

class PuzzleContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_old = fs::current_path();
    fs::current_path(fs::path(HM_GAME_EXE).parent_path());
    openLogPath((home / "test.log").c_str());
    setConfigFileName("hm", "Brightwell\\Hollowmere");
    ASSERT_EQ(TTF_Init(), 0);
    registerFontFactory("TrueType", SmartPtr<FontFactory>(new SDLTTFFactory()));
    app = new TestHMApp();
    try {
      app->onInitApp();
    } catch (const Qel::Exception& e) {
      FAIL() << e.getMessage() << "\n" << TempHome::read(home / "test.log");
    }
    store = gametest::useProfileStore(ownStore);
    if (store->hasProfile("Ann")) store->deleteProfile("Ann");
    HMProfile* profile = store->createProfile("Ann");
    profile->setCurrentCase(profile->getCases()[1]);
    // The player has declined the tutorial: its question and tips would
    // otherwise come up over the scene.
    profile->setTipsAsked(true);
    profile->setTipsEnabled(false);
    setCurrentProfile(profile);
    app->pushMode(new GameMode());
    scene = new Scene("c01_puzzles.hos");
    app->pushMode(scene);
    run(100);
  }
  void TearDown() override {
    gametest::dropOwnStore(ownStore);
    delete app;
    unregisterFontFactory("TrueType");
    TTF_Quit();
    closeLogFile();
    fs::current_path(m_old);
  }
  void run(int ms) {
    for (; ms > 0; ms -= 20) {
      app->platform->advanceTicks(20);
      app->frameStep(last, next, false);
    }
  }
  void click(const Point& p) {
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    app->platform->pushMouseMove(x, y);
    run(20);
    app->platform->pushMouseButtonDown(1, x, y);
    app->platform->pushMouseButtonUp(1, x, y);
    run(20);
  }
  Point centreOf(PuzzleListener* module, const char* piece) {
    auto* pieces = dynamic_cast<IPuzzlePieceHandler*>(module);
    return pieces->getPiece(piece)->getCurrentState()->getSprites()->getSprites().get(0)->getBounds().getCenter();
  }
  // Presses, moves along the points one frame each and releases.
  void stroke(const std::vector<Point>& path) {
    auto x = [](const Point& p) { return static_cast<int>(p.x); };
    auto y = [](const Point& p) { return static_cast<int>(p.y); };
    app->platform->pushMouseMove(x(path[0]), y(path[0]));
    run(20);
    app->platform->setMouseButtonDown(1, true);
    app->platform->pushMouseButtonDown(1, x(path[0]), y(path[0]));
    run(20);
    for (const Point& p : path) {
      app->platform->pushMouseMove(x(p), y(p));
      run(20);
    }
    app->platform->setMouseButtonDown(1, false);
    app->platform->pushMouseButtonUp(1, x(path.back()), y(path.back()));
    run(40);
  }
  // A drag in ten steps.
  void drag(const Point& from, const Point& to) {
    std::vector<Point> path;
    for (int i = 0; i <= 10; ++i) path.push_back(from + (to - from) * (i / 10.0f));
    stroke(path);
  }
  Puzzle* use(const char* item) {
    scene->queueItemAction(scene->getItem(item), "click", SmartPtr<HOItem>());
    scene->processCommands();
    run(600);  // the opening
    return dynamic_cast<Puzzle*>(app->getTopMode());
  }
  HMSMM* host() { return dynamic_cast<HMSMM*>(scene->getModeManager()); }
  // Sets the puzzle aside: a classic one by Solve later, a framework one by
  // its close button.
  void setAside(GameMode* mode) {
    if (auto* classic = dynamic_cast<PuzzleMode*>(mode))
      click(dynamic_cast<HMPMC*>(classic->getCustomizer())->getSolveLaterButton()->getBounds().getCenter());
    else
      click(dynamic_cast<HMPuzzleDecorator*>(host()->getDecorator(dynamic_cast<Puzzle*>(mode)))
                ->getCloseButton()
                ->getBounds()
                .getCenter());
  }
  // The "Solved!" plate of the mode, or null.
  static SmartPtr<Sprite> plateOf(GameMode* mode) {
    Qel::List<SmartPtr<Sprite>> sprites = mode->getSprites();
    for (int i = 0; i < sprites.size(); ++i)
      if (sprites[i]->getLayer() == solvedplate::LAYER) return sprites[i];
    return SmartPtr<Sprite>();
  }
  // The plate once it shows, or null when the mode ends without one.
  SmartPtr<Sprite> awaitPlate(GameMode* mode) {
    SmartPtr<Sprite> plate = plateOf(mode);
    for (int ms = 0; ms < 6000 && !plate && app->getTopMode() == mode; ms += 100) {
      run(100);
      if (app->getTopMode() == mode) plate = plateOf(mode);
    }
    return plate;
  }
  // Where the loose pieces of a jigsaw, classic or of the framework, stand.
  Qel::List<Rect> loosePieces(GameMode* mode) {
    Qel::List<Rect> loose;
    if (auto* classic = dynamic_cast<PuzzleJigsaw*>(mode)) {
      for (int k = 0; k < classic->getPieces().size(); ++k)
        if (classic->getPieces()[k]->getSprite()->isVisible())
          loose.add(classic->getPieces()[k]->getSprite()->getDrawnBounds());
    } else if (auto* jigsaw = dynamic_cast<PzJigsaw*>(host()->getModule(dynamic_cast<Puzzle*>(mode)))) {
      const Qel::List<SmartPtr<PuzzlePiece>> pieces = jigsaw->getPuzzlePieces();
      for (int k = 0; k < pieces.size(); ++k) loose.add(pieces[k]->getCurrentState()->getSprites()->getContentsRect());
    }
    return loose;
  }
  // The opening of the mode's gold frame on the screen: from its middle out
  // to the frame's first opaque pixels.
  static Rect panelOf(GameMode* mode) {
    Qel::List<SmartPtr<Sprite>> sprites = mode->getSprites();
    for (int i = 0; i < sprites.size(); ++i) {
      SmartPtr<Image> image = sprites[i]->getImage();
      if (!image || image->getName() != HMPuzzleDecorator::FRAME_IMAGE) continue;
      const Rect at = sprites[i]->getBounds();
      image->lockForRead();
      auto opaque = [&](int x, int y) { return image->getCanvasPixel(x - at.left, y - at.top).a > 128; };
      const int cx = 512, cy = 384;
      Rect r(cx, cy, cx, cy);
      while (r.left > at.left && !opaque(r.left - 1, cy)) --r.left;
      while (r.right < at.right && !opaque(r.right, cy)) ++r.right;
      while (r.top > at.top && !opaque(cx, r.top - 1)) --r.top;
      while (r.bottom < at.bottom && !opaque(cx, r.bottom)) ++r.bottom;
      image->unlock();
      return r;
    }
    return Rect();
  }
  // The puzzle's title: its pale gold letters in the top band of the
  // screen, empty when it has none.
  static Rect titleOf(GameMode* mode) {
    Rect title;
    Qel::List<SmartPtr<Sprite>> sprites = mode->getSprites();
    for (int i = 0; i < sprites.size(); ++i) {
      SmartPtr<Image> image = sprites[i]->getImage();
      const Rect at = sprites[i]->getBounds();
      if (!image || sprites[i]->getLayer() >= HMPuzzleDecorator::FRAME_LAYER || !sprites[i]->isVisible()) continue;
      if (at.getWidth() != image->getWidth() || at.getHeight() != image->getHeight()) continue;  // scaled
      int dx = 0, dy = 0, dw = 0, dh = 0;
      image->getDataOffsetXY(dx, dy);
      image->getDataSize(dw, dh);
      image->lockForRead();
      for (int y = std::max(-at.top, dy); y < std::min(140 - at.top, dy + dh); ++y)
        for (int x = std::max(40 - at.left, dx); x < std::min(984 - at.left, dx + dw); ++x) {
          const Color c = image->getCanvasPixel(x, y);
          if (c.a > 200 && std::abs(c.r - 250) < 12 && std::abs(c.g - 230) < 12 && std::abs(c.b - 170) < 12) {
            const Rect dot(at.left + x, at.top + y, at.left + x + 1, at.top + y + 1);
            title = title.isEmpty() ? dot : title.unite(dot);
          }
        }
      image->unlock();
    }
    return title;
  }
  // The mode's plate stands across the middle, wholly inside the frame's
  // opening and clear of the title, low on the panel unless something of
  // the board lies there, over no piece or mark, over a veil that covers the
  // screen above all else the mode shows; nothing under them changes (a
  // mark that came with the last move fades in on). Returns where it stands.
  Rect expectPlateCentredOverAVeil(GameMode* mode) {
    SmartPtr<Sprite> plate = awaitPlate(mode);
    EXPECT_TRUE(plate);
    if (!plate) return Rect();
    Qel::List<SmartPtr<Sprite>> sprites = mode->getSprites();
    std::vector<float> alphas;
    std::vector<bool> fading;
    for (int i = 0; i < sprites.size(); ++i) {
      alphas.push_back(sprites[i]->getAlpha());
      fading.push_back(sprites[i]->getAlpha() < 1.0f && sprites[i]->getControllerCount() > 0);
    }
    for (int ms = 0; ms < 3000 && plate->getAlpha() < 1.0f; ms += 20) run(20);
    EXPECT_EQ(mode, app->getTopMode());
    if (mode != app->getTopMode()) return Rect();
    EXPECT_FLOAT_EQ(1.0f, plate->getAlpha());
    // Across the middle, at full size or smaller, inside the panel, below
    // the title.
    const Rect centred = solvedplate::plateRect(), at = plate->getBounds();
    EXPECT_NEAR(centred.left + centred.right, at.left + at.right, 1);
    EXPECT_LE(at.getHeight(), centred.getHeight());
    EXPECT_GE(at.getHeight(), static_cast<int>(solvedplate::MIN_SCALE * static_cast<float>(centred.getHeight())));
    EXPECT_NEAR(at.getWidth() * centred.getHeight(), at.getHeight() * centred.getWidth(), centred.getHeight());
    const Rect panel = panelOf(mode), title = titleOf(mode);
    EXPECT_GT(panel.getHeight(), 500) << panel.toString().getChars();
    EXPECT_EQ(at, at.intersect(panel)) << at.toString().getChars() << " in " << panel.toString().getChars();
    EXPECT_FALSE(at.intersects(title)) << at.toString().getChars() << " over " << title.toString().getChars();
    int veils = 0;
    for (int i = 0; i < sprites.size(); ++i) {
      Sprite* s = sprites[i].get();
      if (s == plate.get()) continue;
      if (s->getLayer() == solvedplate::VEIL_LAYER) {
        ++veils;
        EXPECT_EQ(Rect(0, 0, app->getScreenWidth(), app->getScreenHeight()), s->getBounds());
        continue;
      }
      EXPECT_LT(s->getLayer(), solvedplate::VEIL_LAYER) << s->getBounds().toString().getChars();
      if (fading[size_t(i)])
        EXPECT_GE(s->getAlpha(), alphas[size_t(i)]) << "at " << s->getBounds().toString().getChars();
      else
        EXPECT_EQ(alphas[size_t(i)], s->getAlpha()) << "at " << s->getBounds().toString().getChars();
    }
    EXPECT_EQ(1, veils);
    // No piece or mark of the board lies under it: no picture on the panel
    // up to a sixteenth of the screen, words, the HUD and sparkles aside. It
    // stands low unless some picture smaller than the panel lies there or
    // within the plate's gap of it.
    const Rect screen(0, 0, app->getScreenWidth(), app->getScreenHeight());
    const int gap = solvedplate::PIECE_GAP;
    const Rect low(centred.left, solvedplate::LOW_BOTTOM - centred.getHeight(), centred.right,
                   solvedplate::LOW_BOTTOM);
    const Rect nearLow(low.left - gap, low.top - gap, low.right + gap, low.bottom + gap);
    bool lowTaken = false;
    const Qel::List<SmartPtr<Sprite>> board = mode->getSprites();
    for (int i = 0; i < board.size(); ++i) {
      Sprite* s = board[i].get();
      if (!s->isVisible() || s->getAlpha() <= 0.0f || !s->getImage() || s->getLayer() >= solvedplate::EFFECT_LAYER)
        continue;
      if (!startclear::wordsOf(s).isEmpty() || puzzlehud::holds(board[i])) continue;
      const Rect r = s->getContentBounds();
      if (!r.intersects(panel)) continue;
      const Rect onPanel = r.intersect(panel);
      const float share = static_cast<float>(onPanel.getWidth() * onPanel.getHeight()) /
                          static_cast<float>(panel.getWidth() * panel.getHeight());
      lowTaken = lowTaken || (r.intersects(nearLow) && share < solvedplate::BACKDROP_SHARE);
      if (r.getWidth() * r.getHeight() * 16 > screen.getWidth() * screen.getHeight()) continue;
      EXPECT_FALSE(r.intersects(at)) << "the plate at " << at.toString().getChars() << " over "
                                     << s->getImage()->getName().getChars() << " at " << r.toString().getChars();
    }
    if (!lowTaken) EXPECT_EQ(low, at);
    // Nothing shown since lies over them either.
    const Qel::List<SmartPtr<Sprite>> now = mode->getSprites();
    for (int i = 0; i < now.size(); ++i) {
      Sprite* s = now[i].get();
      if (s == plate.get() || !s->isVisible() || s->getAlpha() <= 0.0f) continue;
      EXPECT_LE(s->getLayer(), solvedplate::VEIL_LAYER) << "added at " << s->getBounds().toString().getChars();
    }
    return at;
  }

  TempHome home;
  TestHMApp* app = nullptr;
  HMProfileManager* store = nullptr;
  HMProfileManager* ownStore = nullptr;
  Scene* scene = nullptr;
  int last = 0, next = 0;
  fs::path m_old;
};

TEST_F(PuzzleContentTest, OnePuzzleIsSolvedTheOtherClosedResumedAndSolved) {
  // The bell wheels: closed to solve later.
  Puzzle* bells = use("cup");
  ASSERT_NE(bells, nullptr);
  ASSERT_NE(dynamic_cast<PuzzleFinishPainting*>(host()->getModule(bells)), nullptr);
  auto* decorator = dynamic_cast<HMPuzzleDecorator*>(host()->getDecorator(bells));
  click(decorator->getCloseButton()->getBounds().getCenter());
  run(700);
  ASSERT_EQ(scene, app->getTopMode());
  EXPECT_FALSE(scene->m_lConditions.containsValue("bells_done"));

  // The differences, solved by clicks.
  Puzzle* diffs = use("candle");
  ASSERT_NE(diffs, nullptr);
  PuzzleListener* finder = host()->getModule(diffs);
  ASSERT_NE(dynamic_cast<PzDifferences*>(finder), nullptr);
  for (const char* spot : {"hotspot_flower", "hotspot_bird", "hotspot_window"}) click(centreOf(finder, spot));
  expectPlateCentredOverAVeil(diffs);
  run(kEndMs);
  ASSERT_EQ(scene, app->getTopMode());
  EXPECT_TRUE(scene->m_lConditions.containsValue("diffs_done"));

  // The bell wheels again, as they were: each wheel twice round to its number.
  ASSERT_EQ(bells, use("cup"));
  PuzzleListener* wheels = host()->getModule(bells);
  for (const char* wheel : {"wheel1", "wheel2", "wheel3"})
    for (int i = 0; i < 2; ++i) {
      click(centreOf(wheels, wheel));
      run(400);
    }
  run(1000);
  click(Point(512, 384));  // past the solved picture
  expectPlateCentredOverAVeil(bells);
  run(5000);
  ASSERT_EQ(scene, app->getTopMode());
  EXPECT_TRUE(scene->m_lConditions.containsValue("bells_done"));
}

// The differences' count of found ones heads the HUD's task panel, and it
// and every line under it (the introduction, each hint) keep the margin
// from the panel's rim that the scene's task list keeps, clear of each other.
TEST_F(PuzzleContentTest, TheDifferencesCountStandsInTheHudPanelClearOfTheIntroduction) {
  Puzzle* diffs = use("candle");
  ASSERT_NE(diffs, nullptr);
  auto* finder = dynamic_cast<PzDifferences*>(host()->getModule(diffs));
  auto* decorator = dynamic_cast<HMPuzzleDecorator*>(host()->getDecorator(diffs));
  ASSERT_TRUE(finder && decorator && finder->getCountText() && decorator->getHint(0));
  // The drawn text of an area on the screen.
  auto written = [](const SmartPtr<TextArea>& area) {
    int x = 0, y = 0;
    area->getPositionInts(x, y);
    const Rect r = area->getTextRect();
    return Rect(x + r.left, y + r.top, x + r.right, y + r.bottom);
  };
  // The room's list: the panel less its margin.
  ASSERT_NE(scene->getLabelManager(), nullptr);
  const Rect lines = scene->getLabelManager()->getRect();
  const Rect panel = app->getImage("interface_frame_hidden_object")->getDataRect();
  ASSERT_TRUE(panel.contains(lines.getTopLeft()) && panel.contains(lines.getBottomRight()));
  ASSERT_GT(lines.top, panel.top + 2);
  const Rect count = written(finder->getCountText());
  EXPECT_NEAR(count.getCenter().x, 512, 2);
  for (int i = 0; i <= 3; ++i) {
    const Rect line = written(decorator->getHint(i));
    SCOPED_TRACE(testing::Message() << "line " << i << " " << line.toString().getChars() << ", count "
                                    << count.toString().getChars() << ", lines in " << lines.toString().getChars());
    ASSERT_GT(line.getHeight(), 0);
    for (const Rect& r : {count, line}) {
      EXPECT_GE(r.left, lines.left);
      EXPECT_LE(r.right, lines.right);
      EXPECT_GE(r.top, lines.top);
      EXPECT_LE(r.bottom, lines.bottom);
    }
    EXPECT_FALSE(count.intersects(line));
  }
}

// The ring's outline: the game's module and decorator; closed, resumed, and
// skipped once the skip is ready.
TEST_F(PuzzleContentTest, TheOutlineIsClosedResumedAndSkipped) {
  Puzzle* ring = use("brooch");
  ASSERT_NE(ring, nullptr);
  ASSERT_NE(dynamic_cast<PzOutline*>(host()->getModule(ring)), nullptr);
  auto* decorator = dynamic_cast<HMPuzzleDecorator*>(host()->getDecorator(ring));
  ASSERT_NE(decorator, nullptr);
  EXPECT_FALSE(decorator->getSkipButton()->isEnabled());
  click(decorator->getCloseButton()->getBounds().getCenter());
  run(700);
  ASSERT_EQ(scene, app->getTopMode());
  EXPECT_EQ(ring, host()->getSuspended("outline"));
  EXPECT_FALSE(scene->m_lConditions.containsValue("outline_done"));

  ASSERT_EQ(ring, use("brooch"));
  run(static_cast<int>(HMPuzzleDecorator::SKIP_SECONDS * 1000) + 200);
  ASSERT_TRUE(decorator->getSkipButton()->isEnabled());
  click(decorator->getSkipButton()->getBounds().getCenter());
  run(kEndMs);
  ASSERT_EQ(scene, app->getTopMode());
  EXPECT_TRUE(scene->m_lConditions.containsValue("outline_done"));
  EXPECT_EQ(nullptr, host()->getSuspended("outline"));
}

// A skipped puzzle, classic or of the framework, says so before it goes:
// the "Skipped" plate stands where "Solved!" does, over its veil.
TEST_F(PuzzleContentTest, ASkippedPuzzleSaysSoOnThePlateBeforeItGoes) {
  for (const char* item : {"planks", "brooch"}) {
    SCOPED_TRACE(item);
    use(item);
    GameMode* mode = app->getTopMode();
    if (auto* classic = dynamic_cast<PuzzleMode*>(mode)) {
      classic->onCallback(PuzzleMode::ID_SKIP, 0);
    } else {
      auto* decorator = dynamic_cast<HMPuzzleDecorator*>(host()->getDecorator(dynamic_cast<Puzzle*>(mode)));
      ASSERT_NE(decorator, nullptr);
      // Past the burst that tells the skip is ready.
      run(static_cast<int>(HMPuzzleDecorator::SKIP_SECONDS * 1000) + 3000);
      ASSERT_TRUE(decorator->getSkipButton()->isEnabled());
      click(decorator->getSkipButton()->getBounds().getCenter());
    }
    expectPlateCentredOverAVeil(mode);
    SmartPtr<Sprite> plate = plateOf(mode);
    ASSERT_TRUE(plate && plate->getImage());
    EXPECT_EQ(std::string(solvedplate::SKIPPED_IMAGE), plate->getImage()->getName().getChars());
    run(6000);
    ASSERT_EQ(scene, app->getTopMode());
  }
}

// The gears solved: under the plate the board stays as the player left it,
// every gear in sight where it stands, none of them under the plate.
TEST_F(PuzzleContentTest, TheSolvedGearsStayInSightBesideThePlate) {
  use("gears");
  auto* gears = dynamic_cast<PuzzleGear*>(app->getTopMode());
  ASSERT_NE(gears, nullptr);
  // The three loose gears onto the middle row between the brass ones.
  for (const int x : {412, 512, 612}) drag(Point(x, 600), Point(x == 412 ? 432 : x == 612 ? 592 : 512, 384));
  SmartPtr<Sprite> plate = awaitPlate(gears);
  ASSERT_TRUE(plate);
  for (int ms = 0; ms < 3000 && plate->getAlpha() < 1.0f; ms += 20) run(20);
  ASSERT_EQ(static_cast<GameMode*>(gears), app->getTopMode());
  const Rect over = plate->getDrawnBounds();
  int placed = 0;
  for (int i = 0; i < gears->getGears().size(); ++i) {
    const GearPiece* gear = gears->getGears()[i];
    placed += gear->bPlaced;
    ASSERT_TRUE(gear->pSprite->getOwnerMode() && gear->pSprite->isVisible()) << i;
    EXPECT_GT(gear->pSprite->getAlpha(), 0.9f) << i;
    const Rect r = gear->pSprite->getDrawnBounds();
    EXPECT_FALSE(r.intersects(over)) << "gear " << i << " at " << r.toString().getChars() << " under the plate at "
                                     << over.toString().getChars();
  }
  EXPECT_EQ(placed, 5);
}

// The framework's jigsaw, placing and grid rotate: each item starts its
// kind with the game's decorator; closed, it waits under its kind, the item
// resumes it, and its skip ends it with the item's condition.
TEST_F(PuzzleContentTest, EveryTreePuzzleRunsFromItsItemAndReportsBack) {
  using Is = std::function<bool(PuzzleListener*)>;
  auto is = [](auto* typed) -> Is {
    using T = std::remove_pointer_t<decltype(typed)>;
    return [](PuzzleListener* m) { return dynamic_cast<T*>(m) != nullptr; };
  };
  const struct {
    const char* item;
    const char* kind;
    const char* condition;
    Is isModule;
  } puzzles[] = {
      {"picturebox", "jigsaw2", "jigsaw2_done", is(static_cast<PzJigsaw*>(nullptr))},
      {"balltray", "pieceplacing", "placing_done", is(static_cast<PzPiecePlacing*>(nullptr))},
      {"turnboard", "gridrotate", "gridrotate2_done", is(static_cast<PzGridRotate*>(nullptr))},
  };
  for (const auto& p : puzzles) {
    SCOPED_TRACE(p.item);
    Puzzle* puzzle = use(p.item);
    ASSERT_NE(puzzle, nullptr);
    EXPECT_TRUE(p.isModule(host()->getModule(puzzle)));
    auto* decorator = dynamic_cast<HMPuzzleDecorator*>(host()->getDecorator(puzzle));
    ASSERT_NE(decorator, nullptr);
    click(decorator->getCloseButton()->getBounds().getCenter());
    run(700);
    ASSERT_EQ(scene, app->getTopMode());
    EXPECT_EQ(puzzle, host()->getSuspended(p.kind));
    EXPECT_FALSE(scene->m_lConditions.containsValue(p.condition));

    ASSERT_EQ(puzzle, use(p.item));
    run(static_cast<int>(HMPuzzleDecorator::SKIP_SECONDS * 1000) + 200);
    ASSERT_TRUE(decorator->getSkipButton()->isEnabled());
    click(decorator->getSkipButton()->getBounds().getCenter());
    // The solved plate shows for up to two seconds.
    run(4500);
    ASSERT_EQ(scene, app->getTopMode());
    EXPECT_TRUE(scene->m_lConditions.containsValue(p.condition));
    EXPECT_EQ(nullptr, host()->getSuspended(p.kind));
  }
}

// The tree puzzles whose moves are played elsewhere (the ring's outline,
// the jigsaw, the placing, the grid rotate), ended here as their module
// ends a solved board: the plate stands centred over its veil.
TEST_F(PuzzleContentTest, TheTreePuzzlesEndedSolvedShowTheCentredPlate) {
  for (const char* item : {"brooch", "picturebox", "balltray", "turnboard"}) {
    SCOPED_TRACE(item);
    Puzzle* puzzle = use(item);
    ASSERT_NE(puzzle, nullptr);
    puzzle->phaseCompleted(host()->getModule(puzzle));
    expectPlateCentredOverAVeil(puzzle);
    run(4000);
    ASSERT_EQ(scene, app->getTopMode());
  }
}

// The game's own framework puzzles of the room: each item starts its kind
// with the game's module and decorator, the puzzle is solved by its moves
// and the item's condition is set.
TEST_F(PuzzleContentTest, EveryGamePuzzleIsSolvedFromItsItemByItsMoves) {
  // A loop through the points of a closed path, from the first back to it.
  auto loop = [](const std::vector<Point>& corners) {
    std::vector<Point> path;
    for (size_t i = 0; i < corners.size(); ++i) {
      const Point a = corners[i], b = corners[(i + 1) % corners.size()];
      for (int k = 0; k < 20; ++k) path.push_back(a + (b - a) * (k / 20.0f));
    }
    path.push_back(corners[0]);
    return path;
  };
  std::vector<Point> ring;
  for (int degrees = -45; degrees < 315; degrees += 10) {
    const double a = degrees * 3.14159265 / 180.0;
    ring.push_back(Point(static_cast<float>(320 + 105 * std::cos(a)), static_cast<float>(420 + 105 * std::sin(a))));
  }
  const std::vector<Point> square = {Point(809, 370), Point(809, 525), Point(599, 525), Point(599, 315),
                                     Point(809, 315)};
  using Solve = std::function<void(PuzzleListener*)>;
  const struct {
    const char* item;
    const char* kind;
    const char* condition;
    Solve solve;
  } puzzles[] = {
      {"paintpots", "colors", "colors_done",
       [&](PuzzleListener* m) {
         ASSERT_NE(dynamic_cast<PuzzleColors*>(m), nullptr);
         auto* pieces = dynamic_cast<IPuzzlePieceHandler*>(m);
         // A paint dragged onto a bowl that already holds it changes nothing.
         drag(centreOf(m, "red_paint"), centreOf(m, "bowl_1"));
         drag(centreOf(m, "red_paint"), centreOf(m, "bowl_1"));
         EXPECT_EQ("red", stateOf(pieces->getPiece("bowl_1")));
         // A mix the painting takes stays in the middle bowl until the next
         // pour; a plain one, or one it has, is poured away.
         const char* pairs[][3] = {{"red", "red", "default"},
                                   {"red", "blue", "violet"},
                                   {"blue", "red", "default"},
                                   {"yellow", "red", "orange"},
                                   {"blue", "yellow", "green"}};
         for (const auto& pair : pairs) {
           drag(centreOf(m, (std::string(pair[0]) + "_paint").c_str()), centreOf(m, "bowl_1"));
           drag(centreOf(m, (std::string(pair[1]) + "_paint").c_str()), centreOf(m, "bowl_2"));
           run(1000);
           EXPECT_EQ(pair[2], stateOf(pieces->getPiece("center_bowl"))) << pair[0] << " + " << pair[1];
           EXPECT_EQ("default", stateOf(pieces->getPiece("bowl_1")));
           EXPECT_EQ("default", stateOf(pieces->getPiece("bowl_2")));
         }
         for (const char* c : {"violet", "orange", "green"}) EXPECT_EQ("color", stateOf(pieces->getPiece(c)));
       }},
      {"laptop", "laptop", "laptop_done",
       [&](PuzzleListener* m) {
         auto* gps = dynamic_cast<PuzzleGPS*>(m);
         ASSERT_NE(gps, nullptr);
         // Dropped on a gap it does not fill, a square flies back; the one
         // that fills it stays there.
         const Point cross = centreOf(m, "cross");
         drag(cross, centreOf(m, "gap_a"));
         run(1000);
         EXPECT_EQ("default", stateOf(gps->getPiece("gap_a")));
         EXPECT_EQ(cross, centreOf(m, "cross"));
         drag(centreOf(m, "curve"), centreOf(m, "gap_a"));
         EXPECT_EQ("found", stateOf(gps->getPiece("gap_a")));
         click(Point(810, 530));  // the forward arrow brings the bridge into view
         EXPECT_EQ(1, gps->getOffset());
         EXPECT_EQ(Point(612, 480), centreOf(m, "bridge") - Point(50, 50));
         drag(centreOf(m, "bridge"), centreOf(m, "gap_b"));
         EXPECT_EQ("found", stateOf(gps->getPiece("gap_b")));
       }},
      {"figurines", "riders", "riders_done",
       [&](PuzzleListener* m) {
         auto* riders = dynamic_cast<PuzzleRiders*>(m);
         ASSERT_NE(riders, nullptr);
         drag(centreOf(m, "sword"), centreOf(m, "angel_famine"));  // not his: it flies back
         run(1000);
         EXPECT_EQ("default", stateOf(riders->getPiece("angel_famine")));
         const char* gifts[][2] = {{"sword", "angel_war"}, {"wheat", "angel_famine"}, {"flask", "angel_plague"},
                                   {"hourglass", "angel_death"}};
         for (const auto& g : gifts) drag(centreOf(m, g[0]), centreOf(m, g[1]));
         EXPECT_TRUE(riders->areAngelsAwake());
         EXPECT_EQ("lit", stateOf(riders->getPiece("hangedman")));
       }},
      {"signpaper", "symbolpaint", "symbolpaint_done",
       [&](PuzzleListener* m) {
         auto* paint = dynamic_cast<PzSymbolPaint*>(m);
         ASSERT_NE(paint, nullptr);
         std::vector<Point> closed = ring;
         closed.push_back(ring[0]);
         stroke(closed);
         run(1500);
         EXPECT_EQ(1, paint->getSymbolIndex());
         stroke(loop(square));
         run(1500);
         EXPECT_TRUE(paint->isSequenceOver());
       }},
      {"tokentray", "rmvpairs", "rmvpairs_done",
       [&](PuzzleListener* m) {
         auto* pairs = dynamic_cast<PzRemovePairs*>(m);
         ASSERT_NE(pairs, nullptr);
         click(centreOf(m, "t0"));  // a moon and a star: they drop back
         click(centreOf(m, "t3"));
         EXPECT_EQ("default", stateOf(pairs->getPiece("t0")));
         EXPECT_TRUE(pairs->getSelected().isEmpty());
         for (const char* t : {"t1", "t5", "t8", "t0", "t4", "t3", "t7", "t2", "t6"}) click(centreOf(m, t));
         EXPECT_EQ(0, pairs->getSetsLeft());
       }},
  };
  for (const auto& p : puzzles) {
    SCOPED_TRACE(p.item);
    Puzzle* puzzle = use(p.item);
    if (auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode())) {
      tip->onCallback(0, 0);  // the colours' tip
      run(600);
      puzzle = dynamic_cast<Puzzle*>(app->getTopMode());
    }
    ASSERT_NE(puzzle, nullptr);
    ASSERT_NE(dynamic_cast<HMPuzzleDecorator*>(host()->getDecorator(puzzle)), nullptr);
    p.solve(host()->getModule(puzzle));
    expectPlateCentredOverAVeil(puzzle);
    run(kEndMs);
    ASSERT_EQ(scene, app->getTopMode());
    EXPECT_TRUE(scene->m_lConditions.containsValue(p.condition));
    EXPECT_EQ(nullptr, host()->getSuspended(p.kind));
  }
}

// Each classic puzzle of the room: its type with the game's customizer;
// solve later (502) sets it aside without the condition, the item resumes
// the same puzzle, and its solved end (501) runs the rest of the action.
TEST_F(PuzzleContentTest, EveryClassicPuzzleRunsFromItsItemAndReportsBack) {
  using Is = std::function<bool(GameMode*)>;
  auto is = [](auto* typed) -> Is {
    using T = std::remove_pointer_t<decltype(typed)>;
    return [](GameMode* m) { return dynamic_cast<T*>(m) != nullptr; };
  };
  const struct {
    const char* item;
    const char* condition;
    Is isType;
  } puzzles[] = {
      {"jars", "swapsort_done", is(static_cast<PuzzleSwapSort*>(nullptr))},
      {"tiles", "removepairs_done", is(static_cast<PuzzleRemovePairs*>(nullptr))},
      {"easel", "jigsaw_done", is(static_cast<PuzzleJigsaw*>(nullptr))},
      {"frame", "jigsawstrip_done", is(static_cast<PuzzleJigsaw*>(nullptr))},
      {"matches", "matchsticks_done", is(static_cast<PuzzleMatchstick*>(nullptr))},
      {"blocks", "klotski_done", is(static_cast<PuzzleKlotski*>(nullptr))},
      {"crates", "itemplacing_done", is(static_cast<PuzzleItemPlacing*>(nullptr))},
      {"gears", "gears_done", is(static_cast<PuzzleGear*>(nullptr))},
      {"basket", "classification_done", is(static_cast<PuzzleClassification*>(nullptr))},
      {"planks", "removeinorder_done", is(static_cast<PuzzleRemoveInOrder*>(nullptr))},
      {"calendar", "schedule_done", is(static_cast<PuzzleSchedule*>(nullptr))},
      {"mosaic", "piclogic_done", is(static_cast<PuzzlePictureLogic*>(nullptr))},
      {"cards", "memory_done", is(static_cast<PuzzleMemory*>(nullptr))},
      {"tileboard", "gridrotate_done", is(static_cast<PuzzleGridRotate*>(nullptr))},
      {"padlock", "lock_done", is(static_cast<PzLock*>(nullptr))},
      {"twinpictures", "differences_done", is(static_cast<PuzzleDifferences*>(nullptr))},
      {"tabletop", "hiddenobjects_done", is(static_cast<PzHoCore*>(nullptr))},
      {"stencil", "tracing_done", is(static_cast<PuzzleOutline*>(nullptr))},
      {"bowls", "oddoneout_done", is(static_cast<PuzzleOddOneOut*>(nullptr))},
      {"letters", "news_done", is(static_cast<PuzzleNews*>(nullptr))},
      {"signpost", "graphwalking_done", is(static_cast<PuzzleGraphWalking*>(nullptr))},
      {"lampbox", "sliders_done", is(static_cast<PuzzleSlider*>(nullptr))},
      {"ledger", "visualmatch_done", is(static_cast<PuzzleVisualMatch*>(nullptr))},
      {"tvset", "tv_done", is(static_cast<PuzzleTV*>(nullptr))},
      {"chimes", "simon_done", is(static_cast<PuzzleSimon*>(nullptr))},
  };
  for (const auto& p : puzzles) {
    SCOPED_TRACE(p.item);
    use(p.item);
    auto* puzzle = dynamic_cast<PuzzleMode*>(app->getTopMode());
    ASSERT_NE(puzzle, nullptr);
    EXPECT_TRUE(p.isType(puzzle));
    // The game's "Solved!" plate is the one end sign, and no fixed picture
    // stays over the board until the end (a pointer there outlives the piece
    // it points at).
    EXPECT_TRUE(puzzle->getEndForegrounds().isEmpty());
    EXPECT_TRUE(puzzle->getForegroundsUntilEnd().isEmpty());
    auto* customizer = dynamic_cast<HMPMC*>(puzzle->getCustomizer());
    ASSERT_NE(customizer, nullptr);
    // A skip that counts towards being usable, and a way out.
    SmartPtr<Button> skip = customizer->getSkipButton();
    ASSERT_TRUE(skip && skip->isVisible());
    EXPECT_FALSE(skip->isEnabled());
    EXPECT_GT(customizer->getSkipCounted(), 0.0f);
    SmartPtr<Button> later = customizer->getSolveLaterButton();
    ASSERT_TRUE(later && later->isVisible());
    click(later->getBounds().getCenter());
    run(200);
    ASSERT_EQ(scene, app->getTopMode());
    EXPECT_FALSE(scene->m_lConditions.containsValue(p.condition));
    use(p.item);
    ASSERT_EQ(puzzle, app->getTopMode());
    // Resumed, it plays on: its win test sees no end yet.
    EXPECT_EQ(PuzzleMode::END_NONE, puzzle->getEndState());
    GameMode* mode = puzzle;  // an ended puzzle is deleted
    // The differences found by clicks, so their marks show at the end.
    if (auto* differences = dynamic_cast<PuzzleDifferences*>(puzzle))
      for (int k = 0; k < differences->getDiffs().size(); ++k)
        click(differences->getDiffs()[k]->lSprites[0]->getDrawnBounds().getCenter());
    if (puzzle->getEndState() == PuzzleMode::END_NONE) puzzle->onCallback(PuzzleMode::ID_SOLVED, 0);
    EXPECT_EQ(PuzzleMode::ID_SOLVED, puzzle->getEndState());
    // The plate comes with the win sequence, centred over its veil.
    expectPlateCentredOverAVeil(puzzle);
    run(5500);
    if (app->getTopMode() == mode) {
      click(Point(512, 384));  // past a picture that waits for a click, then its win sequence
      run(4000);
    }
    ASSERT_EQ(scene, app->getTopMode());
    EXPECT_TRUE(scene->m_lConditions.containsValue(p.condition));
  }
}

// A player who clicks on at the end (on the memory's last card, say) still
// sees the "Solved!" plate: no click ends a classic puzzle before the plate
// has stood in full view for a while.
TEST_F(PuzzleContentTest, ClicksAtTheEndOfAClassicPuzzleLeaveThePlateSeen) {
  for (const char* item : {"jars", "tiles", "easel", "frame", "matches", "blocks", "crates", "gears", "basket",
                           "planks", "calendar", "mosaic", "cards", "tileboard", "padlock", "twinpictures",
                           "tabletop", "stencil", "bowls", "letters", "signpost", "lampbox", "ledger", "tvset",
                           "chimes"}) {
    SCOPED_TRACE(item);
    use(item);
    auto* puzzle = dynamic_cast<PuzzleMode*>(app->getTopMode());
    ASSERT_NE(puzzle, nullptr);
    GameMode* mode = puzzle;
    puzzle->onCallback(PuzzleMode::ID_SOLVED, 0);
    int fullMs = 0;
    // An ended puzzle is deleted: it is looked at only while on top.
    for (int ms = 0; ms < 6000 && app->getTopMode() == mode && !puzzle->isFinished(); ms += 40) {
      SmartPtr<Sprite> plate = plateOf(mode);
      if (plate && plate->getAlpha() >= 1.0f) fullMs += 40;
      click(Point(512, 384));
    }
    EXPECT_GE(fullMs, static_cast<int>(solvedplate::SEEN_SECONDS * 1000) - 40);
    for (int ms = 0; ms < 6000 && app->getTopMode() != scene; ms += 100) run(100);
    ASSERT_EQ(scene, app->getTopMode());
  }
}

// The memory played by clicks: a wrong pair stays face up long enough to
// be seen and remembered, and the last pair brings the plate, which stays
// seen.
TEST_F(PuzzleContentTest, TheMemoryPlayedByClicksShowsWrongPairsAndEndsUnderThePlate) {
  use("cards");
  auto* memory = dynamic_cast<PuzzleMemory*>(app->getTopMode());
  ASSERT_NE(memory, nullptr);
  GameMode* mode = memory;
  const Qel::List<MemoryPiece*>& pieces = memory->getPieces();
  auto at = [](MemoryPiece* p) { return p->pCover->getBounds().getCenter(); };
  MemoryPiece* a = nullptr;
  MemoryPiece* b = nullptr;
  for (int i = 0; i < pieces.size() && !b; ++i)
    for (int k = i + 1; k < pieces.size() && !b; ++k)
      if (pieces[i] != memory->getLastPiece() && pieces[k] != memory->getLastPiece() &&
          pieces[i]->sName != pieces[k]->sName) {
        a = pieces[i];
        b = pieces[k];
      }
  ASSERT_TRUE(b);
  click(at(a));
  click(at(b));
  int faceUp = 20;  // the click's last frame
  for (; faceUp < 3000 && b->pPicture->isVisible(); faceUp += 20) run(20);
  EXPECT_GE(faceUp, static_cast<int>(PuzzleMemory::WRONG_PAIR_SECONDS * 1000) - 20);
  EXPECT_FALSE(b->pPicture->isVisible());
  // Every pair, clicking on at the end as a player does.
  for (int i = 0; i < pieces.size(); ++i)
    for (int k = i + 1; k < pieces.size(); ++k)
      if (pieces[i] != memory->getLastPiece() && pieces[i]->sName == pieces[k]->sName) {
        click(at(pieces[i]));
        click(at(pieces[k]));
        run(1500);
      }
  int fullMs = 0;
  for (int ms = 0; ms < 8000 && app->getTopMode() == mode && !memory->isFinished(); ms += 40) {
    SmartPtr<Sprite> plate = plateOf(mode);
    if (plate && plate->getAlpha() >= 1.0f) fullMs += 40;
    click(Point(512, 384));
  }
  EXPECT_GE(fullMs, static_cast<int>(solvedplate::SEEN_SECONDS * 1000) - 40);
  for (int ms = 0; ms < 6000 && app->getTopMode() != scene; ms += 100) run(100);
  ASSERT_EQ(scene, app->getTopMode());
  EXPECT_TRUE(scene->m_lConditions.containsValue("memory_done"));
}

// The chimes' button stands centred, and each chime of the tune stays lit
// long enough to be seen, in the last and
// quickest round too: a quarter of the key time, 0.6 s or more.
TEST_F(PuzzleContentTest, EveryChimeOfTheTuneStaysLitLongEnoughToSee) {
  use("chimes");
  auto* chimes = dynamic_cast<PuzzleSimon*>(app->getTopMode());
  ASSERT_NE(chimes, nullptr);
  // The lone button centred under the chimes.
  EXPECT_NEAR(512.0f, chimes->getRestartButton()->getBounds().getCenter().x, 1.0f);
  const int rounds = chimes->getSequences().size();
  const float last = chimes->getKeyDownTime() - chimes->getKeyDownTimeDecrease() * static_cast<float>(rounds - 1);
  EXPECT_GE(std::max(last, PuzzleSimon::MIN_KEY_TIME) / 4.0f, 0.6f - 1e-4f);
  // Seen on the screen: a shown chime stays lit that long.
  int litFrames = 0, longest = 0;
  for (int ms = 0; ms < 4000; ms += 20) {
    run(20);
    bool lit = false;
    for (int k = 0; k < chimes->getKeys().size(); ++k) lit = lit || chimes->getKeys()[k]->nState == 1;
    litFrames = lit ? litFrames + 20 : 0;
    longest = std::max(longest, litFrames);
  }
  EXPECT_GE(longest, 600);
}

// The gears' pictures as drawn: set in a row by the player's drags, each
// gear's teeth stand in its neighbours' gaps as the chain turns; half a
// tooth off, they would run into each other.
TEST_F(PuzzleContentTest, TheGearsTeethInterlockAsTheChainTurns) {
  use("gears");
  auto* gears = dynamic_cast<PuzzleGear*>(app->getTopMode());
  ASSERT_NE(gears, nullptr);
  // Pixels opaque in both pictures, each drawn at its sprite's angle.
  auto overlap = [](const GearPiece* a, const GearPiece* b) {
    auto solid = [](const GearPiece* g, double x, double y) {
      const Point at = g->pSprite->getPosition(), ins = g->pSprite->getImage()->getInsPoint();
      const double turn = -g->pSprite->getRotation() * M_PI / 180.0, dx = x - at.x, dy = y - at.y;
      const int u = static_cast<int>(std::floor(ins.x + dx * std::cos(turn) - dy * std::sin(turn)));
      const int v = static_cast<int>(std::floor(ins.y + dx * std::sin(turn) + dy * std::cos(turn)));
      return !g->pSprite->getImage()->isTransparentAtXY(u, v, 128);
    };
    const Rect box = a->pSprite->getBounds().intersect(b->pSprite->getBounds());
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) n += solid(a, x + 0.5, y + 0.5) && solid(b, x + 0.5, y + 0.5);
    return n;
  };
  auto worst = [&] {
    int most = 0;
    for (int i = 0; i < gears->getGears().size(); ++i) {
      GearPiece* g = gears->getGears()[i];
      const Qel::List<GearPiece*> next = g->bPlaced ? gears->meshing(g) : Qel::List<GearPiece*>();
      for (int k = 0; k < next.size(); ++k) most = std::max(most, overlap(g, next[k]));
    }
    return most;
  };
  // The loose gears onto the middle row, one after another while the
  // chain turns; the last one solves it, and the chain turns on through the
  // win sequence.
  auto set = [&](int i) {
    drag(gears->getGears()[i]->pSprite->getPosition(), gears->peg(i - 1, 1)->ptPosition);
    ASSERT_TRUE(gears->getGears()[i]->bPlaced) << i;
    EXPECT_EQ(worst(), 0) << "set " << i;
  };
  set(2);
  run(220);
  set(3);
  for (int f = 0; f < 30; ++f) {
    run(60);
    ASSERT_EQ(worst(), 0) << f;
  }
  GearPiece* driven = gears->getGears()[2];
  ASSERT_TRUE(driven->bTurning);
  const float angle = driven->pSprite->getRotation();
  driven->pSprite->setRotation(angle + 18.0f);
  EXPECT_GT(worst(), 20);
  driven->pSprite->setRotation(angle);
  set(4);
  ASSERT_EQ(PuzzleMode::ID_SOLVED, gears->getEndState());
  for (int f = 0; f < 10; ++f) {
    run(60);
    ASSERT_EQ(worst(), 0) << f;
  }
}

// Every puzzle script has a line for the instruction bar, and every puzzle
// of the room, classic or framework, shows one there from its start, in
// the game's gold frame.
TEST_F(PuzzleContentTest, EveryPuzzleShowsALineInTheInstructionBarInTheFrame) {
  int scripts = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(HM_CONTENT_DIR) / "puzzles")) {
    if (entry.path().extension() != ".txt") continue;
    ++scripts;
    const std::string name = entry.path().filename().string();
    EXPECT_NE(0, puzzlebar::keyFor(Qel::String(name.c_str())).length()) << name;
  }
  EXPECT_GT(scripts, 0);
  auto barLine = [&](GameMode* mode) {
    Qel::List<SmartPtr<Sprite>> sprites = mode->getSprites();
    for (int i = 0; i < sprites.size(); ++i) {
      auto* text = dynamic_cast<TextArea*>(sprites[i].get());
      if (text && text->getAlpha() > 0.0f && text->getBounds().top >= puzzlebar::Y &&
          text->getText().length() > 0)
        return std::string(text->getText().getChars());
    }
    return std::string();
  };
  for (const char* item : {"gears", "padlock", "stencil", "chimes", "bowls", "picturebox", "easel"}) {
    SCOPED_TRACE(item);
    use(item);
    GameMode* mode = app->getTopMode();
    EXPECT_NE("", barLine(mode));
    int frames = 0;
    Qel::List<SmartPtr<Sprite>> sprites = mode->getSprites();
    for (int i = 0; i < sprites.size(); ++i)
      frames += sprites[i]->isVisible() && sprites[i]->getAlpha() > 0.0f && sprites[i]->getImage() &&
                sprites[i]->getImage()->getName() == HMPuzzleDecorator::FRAME_IMAGE &&
                sprites[i]->getLayer() == HMPuzzleDecorator::FRAME_LAYER;
    EXPECT_EQ(1, frames);
    if (auto* classic = dynamic_cast<PuzzleMode*>(mode)) {
      auto* customizer = dynamic_cast<HMPMC*>(classic->getCustomizer());
      ASSERT_NE(customizer, nullptr);
      click(customizer->getSolveLaterButton()->getBounds().getCenter());
    } else {
      auto* decorator = dynamic_cast<HMPuzzleDecorator*>(host()->getDecorator(dynamic_cast<Puzzle*>(mode)));
      ASSERT_NE(decorator, nullptr);
      click(decorator->getCloseButton()->getBounds().getCenter());
    }
    run(700);
    ASSERT_EQ(scene, app->getTopMode());
  }
}

// The easel's finished picture comes with the "Solved!" plate, not seconds
// before it, and the puzzle then ends into the room.
TEST_F(PuzzleContentTest, TheEaselsFinishedPictureComesWithThePlate) {
  use("easel");
  auto* jigsaw = dynamic_cast<PuzzleJigsaw*>(app->getTopMode());
  ASSERT_NE(jigsaw, nullptr);
  GameMode* mode = jigsaw;
  jigsaw->showEndImage();
  run(100);
  EXPECT_EQ(PuzzleJigsaw::PHASE_END_IMAGE, jigsaw->getPhase());
  EXPECT_TRUE(plateOf(mode));
  // One plate only, through the win sequence too.
  run(static_cast<int>(PuzzleJigsaw::END_IMAGE_TIME * 1000) + 200);
  if (app->getTopMode() == mode) {
    int plates = 0;
    Qel::List<SmartPtr<Sprite>> sprites = mode->getSprites();
    for (int i = 0; i < sprites.size(); ++i) plates += sprites[i]->getLayer() == solvedplate::LAYER ? 1 : 0;
    EXPECT_EQ(1, plates);
  }
  for (int ms = 0; ms < 10000 && app->getTopMode() != scene; ms += 500) run(500);
  ASSERT_EQ(scene, app->getTopMode());
  EXPECT_TRUE(scene->m_lConditions.containsValue("jigsaw_done"));
}

// Escape in a classic puzzle opens the scene's own menu over it, as the
// scene's Escape does; the menu's Escape closes it and the puzzle plays on.
TEST_F(PuzzleContentTest, EscapeInAClassicPuzzleOpensTheScenesMenu) {
  auto escape = [this] {
    app->platform->pushKeyDown(27, 0);
    run(20);
    app->platform->pushKeyUp(27, 0);
    run(20);
  };
  for (const char* item : {"jars", "tabletop", "lampbox"}) {
    SCOPED_TRACE(item);
    use(item);
    auto* puzzle = dynamic_cast<PuzzleMode*>(app->getTopMode());
    ASSERT_NE(puzzle, nullptr);
    try {
      escape();
      run(600);
      EXPECT_NE(dynamic_cast<HMInGameMenu*>(app->getTopMode()), nullptr);
      escape();
      run(200);
    } catch (const Qel::Exception& e) {
      FAIL() << e.getClassName() << ": " << e.getMessage();
    }
    ASSERT_EQ(static_cast<GameMode*>(puzzle), app->getTopMode());
    puzzle->onCallback(PuzzleMode::ID_SKIP, 0);
    run(6000);
    ASSERT_EQ(scene, app->getTopMode());
  }
}

// The pipes: the item starts them, and their solved end reaches the scene.
TEST_F(PuzzleContentTest, ThePipesRunFromTheirItemAndReportBack) {
  use("pipework");
  auto* pipes = dynamic_cast<PuzzlePipes*>(app->getTopMode());
  ASSERT_NE(pipes, nullptr);
  ASSERT_NE(dynamic_cast<HMPMC*>(pipes->getCustomizer()), nullptr);
  EXPECT_EQ(pipes->getPipes().size(), 3);
  GameMode* mode = pipes;
  pipes->onCallback(PuzzleMode::ID_SOLVED, 0);
  run(6000);
  if (app->getTopMode() == mode) {
    click(Point(512, 384));
    run(2000);
  }
  ASSERT_EQ(scene, app->getTopMode());
  EXPECT_TRUE(scene->m_lConditions.containsValue("pipes_done"));
}

// A puzzle left unfinished keeps what its skip has counted: set aside after
// 40 seconds, reopened, left with the room after 20 more and started again
// on coming back, it offers the skip half a minute later, and the skip ends
// it with the item's condition.
TEST_F(PuzzleContentTest, APuzzleLeftUnfinishedKeepsItsSkipsCount) {
  const struct {
    const char* item;
    const char* condition;
  } puzzles[] = {{"balltray", "placing_done"}, {"blocks", "klotski_done"}};
  for (const auto& p : puzzles) {
    SCOPED_TRACE(p.item);
    auto skip = [&]() -> SmartPtr<Button> {
      GameMode* top = app->getTopMode();
      if (auto* tree = dynamic_cast<Puzzle*>(top))
        return dynamic_cast<HMPuzzleDecorator*>(host()->getDecorator(tree))->getSkipButton();
      return dynamic_cast<PuzzleMode*>(top)->getCustomizer()->getSkipButton();
    };
    auto close = [&]() {
      GameMode* top = app->getTopMode();
      SmartPtr<Button> button;
      if (auto* tree = dynamic_cast<Puzzle*>(top))
        button = dynamic_cast<HMPuzzleDecorator*>(host()->getDecorator(tree))->getCloseButton();
      else
        button = dynamic_cast<PuzzleMode*>(top)->getCustomizer()->getSolveLaterButton();
      click(button->getBounds().getCenter());
      run(700);
      ASSERT_EQ(scene, app->getTopMode());
    };
    use(p.item);
    run(40000);
    close();
    run(5000);
    use(p.item);
    run(20000);
    close();
    // Out of the room and back.
    scene->endMode();
    run(100);
    scene = new Scene("c01_puzzles.hos");
    app->pushMode(scene);
    run(100);
    use(p.item);
    ASSERT_NE(scene, app->getTopMode());
    run(28000);
    EXPECT_FALSE(skip()->isEnabled());
    run(3000);
    ASSERT_TRUE(skip()->isEnabled());
    click(skip()->getBounds().getCenter());
    run(5000);
    ASSERT_EQ(scene, app->getTopMode());
    EXPECT_TRUE(scene->m_lConditions.containsValue(p.condition));
  }
}

// Over a classic puzzle that gives hints the HUD's hint button is the one
// hint button, and it asks the puzzle: the differences point at one, the
// jigsaws show where a piece goes.
TEST_F(PuzzleContentTest, TheHudsHintOverAClassicPuzzleShowsThePuzzlesHint) {
  for (const char* item : {"twinpictures", "easel", "frame"}) {
    SCOPED_TRACE(item);
    use(item);
    auto* puzzle = dynamic_cast<PuzzleMode*>(app->getTopMode());
    ASSERT_NE(puzzle, nullptr);
    auto* customizer = dynamic_cast<HMPMC*>(puzzle->getCustomizer());
    ASSERT_NE(customizer, nullptr);
    EXPECT_TRUE(customizer->isHintable());
    EXPECT_FALSE(customizer->getHintButton());
    EXPECT_TRUE(puzzlehud::triggerClassicHint(puzzle));
    SmartPtr<Sprite> hint;
    if (auto* df = dynamic_cast<PuzzleDifferences*>(puzzle)) hint = df->getHintSprite();
    if (auto* jigsaw = dynamic_cast<PuzzleJigsaw*>(puzzle)) hint = jigsaw->getHintSprite();
    ASSERT_TRUE(hint);
    EXPECT_TRUE(puzzle->hasSprite(hint));
    puzzle->onCallback(PuzzleMode::ID_SKIP, 0);
    run(6000);
    ASSERT_EQ(scene, app->getTopMode());
  }
}

// No thing of the room lies over the middle of another puzzle's thing: a
// click at the middle of each (where a hint points) starts that puzzle, or,
// over a hole of its picture, nothing else.
TEST_F(PuzzleContentTest, NoThingOfTheRoomCoversTheMiddleOfAnother) {
  Qel::List<int> states;
  states.add(HO_STATE_PLAY);
  states.add(HO_STATE_SUSPENDED);
  int things = 0;
  for (int i = 0; i < scene->m_lSceneItems.size(); ++i) {
    const SmartPtr<HOItem>& item = scene->m_lSceneItems[i];
    if (!item->pSprite || !item->pGroup || item->pGroup->sName.lower() != "puzzles") continue;
    ++things;
    const Point middle = item->pSprite->getContentBounds().getCenter();
    SmartPtr<HOItem> hit = scene->hitTest(middle, states);
    EXPECT_TRUE(!hit || hit == item) << item->sName.getChars() << " under " << (hit ? hit->sName.getChars() : "");
  }
  EXPECT_GE(things, 38);
}

// The locked door says how many puzzles are still to solve, one fewer once
// one is done. A puzzle done (here skipped) is ticked, also when the room is
// entered again, and its thing says it is solved instead of starting it
// again.
TEST_F(PuzzleContentTest, TheDoorSaysHowManyAreLeftAndADonePuzzleSaysSo) {
  // The message the door's click gives now.
  auto says = [&](const char* key) -> std::string {
    HOAction* action = scene->getAction(key);
    if (!action || action->lCommands.isEmpty()) return "";
    return action->lCommands[0].join(" ").getChars();
  };
  EXPECT_NE(says("roomdoor:click").find("solve 12 puzzles"), std::string::npos) << says("roomdoor:click");
  use("planks");
  auto* planks = dynamic_cast<PuzzleMode*>(app->getTopMode());
  ASSERT_NE(planks, nullptr);
  planks->onCallback(PuzzleMode::ID_SKIP, 0);
  run(6000);
  ASSERT_EQ(scene, app->getTopMode());
  ASSERT_TRUE(scene->m_lConditions.containsValue("removeinorder_done"));
  EXPECT_TRUE(scene->m_hEmitters.hasKey("planks_done"));
  EXPECT_NE(says("roomdoor:click").find("Still to solve: 11 more puzzles,"), std::string::npos)
      << says("roomdoor:click");
  // Out of the room and back: the tick is there, and the planks do not
  // start again.
  scene->endMode();
  run(100);
  scene = new Scene("c01_puzzles.hos");
  app->pushMode(scene);
  run(100);
  EXPECT_TRUE(scene->m_hEmitters.hasKey("planks_done"));
  EXPECT_EQ("message Solved already: the little crate under a plank - clear the crate.", says("planks:click"));
  use("planks");
  EXPECT_EQ(scene, app->getTopMode());
}

// The hint of each tracing puzzle of the room lays its dots on its band:
// every pixel of every dot's disc over the band's pixels, all the way from
// the first (larger) dot to the last.
TEST_F(PuzzleContentTest, TheTracingHintsLayTheirDotsOnTheBand) {
  const char* items[] = {"brooch", "signpaper", "stencil", "stencil"};
  for (int k = 0; k < 4; ++k) {
    const char* item = items[k];
    SCOPED_TRACE(std::string(item) + " " + std::to_string(k));
    use(item);
    GameMode* mode = app->getTopMode();
    Sprite* mask = nullptr;
    int layer = 0;
    if (auto* puzzle = dynamic_cast<Puzzle*>(mode)) {
      PuzzleListener* module = host()->getModule(puzzle);
      if (auto* outline = dynamic_cast<PzOutline*>(module)) {
        mask = outline->getPaths()[0]->m_pMask.get();
        layer = PzOutline::HINT_LAYER;
      }
      if (auto* paint = dynamic_cast<PzSymbolPaint*>(module)) {
        mask = paint->getSymbols()[0]->getPaths()[0]->m_pMask.get();
        layer = PzSymbolPaint::HINT_LAYER;
      }
      ASSERT_NE(mask, nullptr);
      module->triggerHint();
    } else {
      auto* stencil = dynamic_cast<PuzzleOutline*>(mode);
      ASSERT_NE(stencil, nullptr);
      // The square band, then the round one once the square is traced.
      if (k == 3) stencil->getOutlines()[0]->bDone = true;
      mask = stencil->getOutlines()[k == 3 ? 1 : 0]->pMaskSprite.get();
      layer = PuzzleOutline::HINT_LAYER;
      ASSERT_TRUE(stencil->showHint());
    }
    run(100);
    int x = 0, y = 0;
    mask->getPositionInts(x, y);
    Qel::List<SmartPtr<Sprite>> sprites = mode->getSprites();
    int dots = 0;
    for (int i = 0; i < sprites.size(); ++i) {
      Sprite* dot = sprites[i].get();
      if (dot->getLayer() != layer) continue;
      ++dots;
      const Rect r = dot->getBounds();
      const float cx = (r.left + r.right) / 2.0f, cy = (r.top + r.bottom) / 2.0f, radius = r.getWidth() / 2.0f - 1.0f;
      int off = 0;
      for (int py = r.top; py < r.bottom; ++py)
        for (int px = r.left; px < r.right; ++px) {
          const float dx = px + 0.5f - cx, dy = py + 0.5f - cy;
          if (dx * dx + dy * dy > radius * radius) continue;
          off += mask->getImage()->getCanvasPixel(px - x, py - y).a == 255 ? 0 : 1;
        }
      EXPECT_EQ(0, off) << "dot " << dots << " at " << cx << "," << cy;
    }
    EXPECT_GT(dots, 5);
    setAside(mode);
    run(700);
    ASSERT_EQ(scene, app->getTopMode());
  }
}

// The room's two jigsaws start their loose pieces clear of every word the
// puzzle shows (the rule, the bar's line) and on the screen.
TEST_F(PuzzleContentTest, TheJigsawsLoosePiecesStartClearOfEveryShownWord) {
  const Rect screen(0, 0, app->getScreenWidth(), app->getScreenHeight());
  for (const char* item : {"easel", "picturebox"}) {
    SCOPED_TRACE(item);
    use(item);
    GameMode* mode = app->getTopMode();
    const Qel::List<Rect> loose = loosePieces(mode);
    ASSERT_EQ(4, loose.size());
    int words = 0;
    const Qel::List<SmartPtr<Sprite>> sprites = mode->getSprites();
    for (int i = 0; i < sprites.size(); ++i) {
      const Rect w = startclear::wordsOf(sprites[i].get());
      if (w.isEmpty()) continue;
      ++words;
      for (int k = 0; k < loose.size(); ++k)
        EXPECT_FALSE(loose[k].intersects(w)) << loose[k].toString().getChars() << " over " << w.toString().getChars();
    }
    EXPECT_GE(words, 1);
    for (int k = 0; k < loose.size(); ++k) EXPECT_EQ(loose[k], loose[k].intersect(screen));
    setAside(mode);
    run(700);
    ASSERT_EQ(scene, app->getTopMode());
  }
}

// The room's two jigsaws start every loose piece wholly inside the frame's
// opening, below the title and off the board's rim, at every start.
TEST_F(PuzzleContentTest, TheJigsawsLoosePiecesStartInsideThePanelOffTheBoardsRim) {
  const struct {
    const char* item;
    const char* condition;
    Rect rim;  // the board's rim on the backdrop
  } jigsaws[] = {{"easel", "jigsaw_done", Rect(352, 114, 672, 434)}, {"picturebox", "jigsaw2_done", Rect(352, 114, 672, 434)}};
  // Each deal from a seed of its own, the same in every run.
  static uint32_t seed = 0;
  for (const auto& j : jigsaws)
    for (int deal = 0; deal < 20; ++deal) {
      SCOPED_TRACE(std::string(j.item) + " deal " + std::to_string(deal));
      seed = static_cast<uint32_t>(deal + 1);
      Qel::Random::setSeedSource([] { return seed; });
      use(j.item);
      Qel::Random::setSeedSource(nullptr);
      GameMode* mode = app->getTopMode();
      const Qel::List<Rect> loose = loosePieces(mode);
      ASSERT_EQ(4, loose.size());
      const Rect panel = panelOf(mode), title = titleOf(mode);
      ASSERT_GT(panel.getHeight(), 500);
      ASSERT_FALSE(title.isEmpty());
      for (int k = 0; k < loose.size(); ++k) {
        const Rect& b = loose[k];
        const Rect inner(panel.left + 8, title.bottom + 8, panel.right - 8, panel.bottom - 8);
        EXPECT_EQ(b, b.intersect(inner)) << b.toString().getChars() << " in " << inner.toString().getChars();
        const Rect rim(j.rim.left - 8, j.rim.top - 8, j.rim.right + 8, j.rim.bottom + 8);
        EXPECT_FALSE(b.intersects(rim)) << b.toString().getChars();
      }
      if (auto* classic = dynamic_cast<PuzzleMode*>(mode))
        classic->onCallback(PuzzleMode::ID_SKIP, 0);
      else
        dynamic_cast<Puzzle*>(mode)->phaseCompleted(host()->getModule(dynamic_cast<Puzzle*>(mode)));
      for (int ms = 0; ms < 12000 && app->getTopMode() != scene; ms += 500) run(500);
      ASSERT_EQ(scene, app->getTopMode());
      scene->m_lConditions.remove(j.condition);
    }
}

// Every jigsaw of the room deals its loose pieces apart, a player seeing
// each whole: no two pieces' boxes overlap, over many deals (the strip's
// shown pieces neither).
TEST_F(PuzzleContentTest, EveryJigsawDealsItsLoosePiecesApart) {
  static uint32_t seed = 0;
  for (const char* item : {"easel", "picturebox", "frame"})
    for (int deal = 0; deal < 60; ++deal) {
      SCOPED_TRACE(std::string(item) + " deal " + std::to_string(deal));
      seed = static_cast<uint32_t>(1000 + deal);
      Qel::Random::setSeedSource([] { return seed; });
      use(item);
      Qel::Random::setSeedSource(nullptr);
      GameMode* mode = app->getTopMode();
      const Qel::List<Rect> loose = loosePieces(mode);
      ASSERT_GE(loose.size(), 2);
      for (int i = 0; i < loose.size(); ++i)
        for (int k = 0; k < i; ++k)
          EXPECT_FALSE(loose[i].intersects(loose[k])) << loose[i].toString().getChars() << " over "
                                                      << loose[k].toString().getChars();
      setAside(mode);
      for (int ms = 0; ms < 12000 && app->getTopMode() != scene; ms += 100) run(100);
      ASSERT_EQ(scene, app->getTopMode());
    }
}

// The room's two jigsaws, the easel (classic) and the picture box
// (framework), turn a piece the same way for the same button: the right
// button and the wheel up clockwise, the wheel down back; and their rule
// lines say so in the same words.
TEST_F(PuzzleContentTest, BothJigsawsTurnAPieceTheSameWayForTheSameButton) {
  EXPECT_STREQ(app->getString("pz_jigsaw_turn"), app->getString("pz2_jigsaw.txt_hint0"));
  const struct {
    int button;
    float turn;
  } presses[] = {{GameApp::BUTTON_RIGHT, 90.0f}, {GameApp::BUTTON_WHEEL_UP, 90.0f}, {GameApp::BUTTON_WHEEL_DOWN, -90.0f}};
  for (const char* item : {"easel", "picturebox"}) {
    SCOPED_TRACE(item);
    use(item);
    GameMode* mode = app->getTopMode();
    // A piece where a turn keeps it on the screen: its angle, and its middle.
    std::function<float()> angle;
    std::function<Point()> middle;
    if (auto* classic = dynamic_cast<PuzzleJigsaw*>(mode)) {
      // Laid apart, the first in the clear below the board.
      const Point apart[] = {Point(512, 520), Point(200, 450), Point(830, 450), Point(830, 220)};
      for (int k = 0; k < 4; ++k) {
        SmartPtr<Sprite> s = classic->getPieces()[k]->getSprite();
        s->setPosition(s->getPosition() + apart[k] - s->getContentBounds().getCenter());
      }
      SmartPtr<Sprite> piece = classic->getPieces()[0]->getSprite();
      angle = [piece] { return piece->getRotation(); };
      middle = [piece] { return piece->getContentBounds().getCenter(); };
    } else {
      auto* handler = dynamic_cast<IPuzzlePieceHandler*>(host()->getModule(dynamic_cast<Puzzle*>(mode)));
      ASSERT_NE(handler, nullptr);
      SmartPtr<ISpriteContainer> c = handler->getPiece("q0")->getCurrentState()->getSprites();
      c->setPosition(c->getPosition() + Point(187, 225) - c->getContentsRect().getTopLeft());
      angle = [c] { return c->getRotation(); };
      middle = [c] { return c->getContentsRect().getCenter(); };
    }
    for (const auto& press : presses) {
      SCOPED_TRACE(press.button);
      const Point at = middle();
      const float before = angle();
      app->platform->pushMouseMove(int(at.x), int(at.y));
      run(20);
      app->dispatchMouseButtonDown(press.button, int(at.x), int(at.y));
      app->dispatchMouseButtonUp(press.button, int(at.x), int(at.y));
      run(600);
      EXPECT_FLOAT_EQ(press.turn, angle() - before);
    }
    setAside(mode);
    run(700);
    ASSERT_EQ(scene, app->getTopMode());
  }
}

}  // namespace

// The strip's jigsaw takes a drag, quick or slow, from the strip to each
// piece's place, as the easel's does; solved, its plate and veil lie over
// all it shows, and the strip's arrows, with nothing left to scroll, go.
TEST_F(PuzzleContentTest, TheStripsPiecesAreDraggedToTheirPlacesAndTheEndIsUnderThePlate) {
  use("frame");
  auto* jigsaw = dynamic_cast<PuzzleJigsaw*>(app->getTopMode());
  ASSERT_NE(jigsaw, nullptr);
  ASSERT_TRUE(jigsaw->getInventory() && jigsaw->getPrevButton() && jigsaw->getNextButton());
  GameMode* mode = jigsaw;
  const Point offset(362, 124);
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    const Qel::List<SmartPtr<Draggable>> strip = jigsaw->getInventory()->getItems();
    SmartPtr<ItemPiece> piece(dynamic_cast<ItemPiece*>(strip[jigsaw->getInventory()->getFirstVisible()].get()));
    ASSERT_TRUE(piece && piece->getSprite()->isVisible());
    const int k = jigsaw->getPieces().indexOf(piece);
    const Point home = offset + Point(75.0f + 150.0f * (k % 2), 75.0f + 150.0f * (k / 2));
    const Point from = piece->getSprite()->getDrawnBounds().getCenter();
    if (n == 0) {
      // A quick drag: pressed, moved twice and let go within a tenth of a second.
      stroke({from, from + (home - from) * 0.5f, home});
    } else if (n == 1) {
      // Quicker still: pressed, moved and let go between two frames.
      app->platform->pushMouseMove(int(from.x), int(from.y));
      run(20);
      app->platform->setMouseButtonDown(1, true);
      app->platform->pushMouseButtonDown(1, int(from.x), int(from.y));
      app->platform->pushMouseMove(int(home.x), int(home.y));
      app->platform->setMouseButtonDown(1, false);
      app->platform->pushMouseButtonUp(1, int(home.x), int(home.y));
      run(40);
    } else {
      drag(from, home);
    }
    EXPECT_EQ(ItemPiece::STATE_PLACED, piece->m_nState);
  }
  expectPlateCentredOverAVeil(mode);
  EXPECT_FALSE(jigsaw->getPrevButton()->isVisible());
  EXPECT_FALSE(jigsaw->getNextButton()->isVisible());
  for (int ms = 0; ms < 10000 && app->getTopMode() != scene; ms += 500) run(500);
  ASSERT_EQ(scene, app->getTopMode());
  EXPECT_TRUE(scene->m_lConditions.containsValue("jigsawstrip_done"));
}
