// The sample case's map as it opens after its first cutscenes, read back
// under a virtual X server: the first tip's arrows point at each open place,
// the sparks of a place that opens or is done burst at that place, and a
// done place stays dimmed under a tick. The places are pictures on
// screen-sized canvases, so the middle of a canvas is the middle of the
// screen, never a place.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include <SDL.h>
// Xlib clashes with the engine's names: only what the test calls.
extern "C" int XSync(struct _XDisplay*, int);
extern "C" struct _XDisplay* glXGetCurrentDisplay();

#include "glapptestkit.h"
#include "hmprofile.h"
#include "hmtipmode.h"
#include "scenemanager.h"
#include "sceneplayseam.h"
#include "smokekit.h"
#include "ui/button.h"
#include "ui/textarea.h"

namespace {

// The open places of the sample map's first normal stage, where the map
// script puts them (the belfry stays locked).
struct Place {
  const char* file;
  int x, y;
};
constexpr Place kOpenPlaces[] = {{"c01_01a.hos", 300, 420},
                                 {"c01_02a.hos", 690, 300},
                                 {"c01_puzzles.hos", 830, 580},
                                 {"c01_04c.hos", 170, 230},
                                 {"c01_03a.hos", 600, 500}};
constexpr Place kLockedBelfry = {"c01_03b.hos", 905, 150};

// The cutscenes of the push stage stand in as plain modes the test ends.
GameMode* standInCutscene(const char*) { return new GameMode(); }
GameMode* standInRealtime(ICallbackTarget*, const char*) { return new GameMode(); }
GameMode* standInScene(const char*, bool) { return new GameMode(); }

class GLMapTipsTest : public glapptest::GLAppTest {
 protected:
  void SetUp() override { m_hooks = getScenePlayHooks(); }
  void TearDown() override {
    getScenePlayHooks() = m_hooks;
    glapptest::GLAppTest::TearDown();
  }

  // A new player of case 1 whose first place does not start by itself
  // opens the map: the cutscenes of the push stage end and the places of
  // the next stage appear.
  void openTheMapAfterTheCutscenes(bool tips, bool firstSceneStarted = true) {
    ASSERT_NO_FATAL_FAILURE(startOverContent());
    HMProfile* profile = makePlayer();
    profile->setCaseNumber(1);
    profile->setCurrentCase(profile->getCases()[1]);
    profile->setTipsAsked(true);
    profile->setTipsEnabled(tips);
    profile->setFirstSceneStarted(firstSceneStarted);
    setCurrentProfile(profile);
    ScenePlayHooks& hooks = getScenePlayHooks();
    hooks = ScenePlayHooks();
    hooks.createCutscenePlayer = standInCutscene;
    hooks.createRealtimeCutscene = standInRealtime;
    hooks.createSceneMode = standInScene;
    pushBase();
    try {
      map = new SceneManager();
      app->pushMode(map);
      frame();
      // Both cutscenes end, the last first.
      for (int i = 0; i < 2 && app->getTopMode() != map && currentCaseStage() == 0; ++i) {
        app->getTopMode()->endMode();
        frame();
      }
    } catch (const Qel::Exception& e) {
      FAIL() << e.getMessage();
    }
    ASSERT_EQ(currentCaseStage(), 1);
  }
  int currentCaseStage() { return getCurrentProfile()->getCurrentCase()->getStage(); }
  // The box covers no open place of the first normal stage, nor its name.
  void expectNoOpenPlaceUnder(const Rect& box) {
  Qel::SmartPtr<HMStage> stage = map->getStages().get(1);
  int open = 0;
  for (int i = 0; i < stage->lScenes.size(); ++i) {
    Qel::SmartPtr<HMScene> scene = stage->lScenes.get(i);
    if (scene->state != HMScene::STATE_ENABLED) continue;
    ++open;
    SCOPED_TRACE(scene->file.getChars());
    const Rect place = scene->button->getDrawnBounds().unite(scene->label->getDrawnBounds());
    EXPECT_FALSE(box.intersects(place)) << box.toString().getChars() << " " << place.toString().getChars();
  }
  EXPECT_EQ(open, static_cast<int>(std::size(kOpenPlaces)));
  }

  // Pixels of the tip arrow's yellow in the rectangle.
  int arrowPixels(int left, int top, int right, int bottom) const {
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, 768); ++y)
      for (int x = std::max(left, 0); x < std::min(right, 1024); ++x) {
        const uint8_t* p = at(x, y);
        n += p[0] >= 235 && p[1] >= 180 && p[1] <= 215 && p[2] <= 90;
      }
    return n;
  }
  // Pixels of the sparks (pale gold to white, brighter than anything the map
  // and its places are painted with) within the radius of the point.
  int sparkPixels(int cx, int cy, int radius) const {
    int n = 0;
    for (int y = std::max(cy - radius, 0); y < std::min(cy + radius, 768); ++y)
      for (int x = std::max(cx - radius, 0); x < std::min(cx + radius, 1024); ++x) {
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius) continue;
        const uint8_t* p = at(x, y);
        n += p[0] >= 248 && p[1] >= 232 && p[2] >= 140;
      }
    return n;
  }

  // The places done as their scenes tell the map on its return.
  void doneAndBack(std::initializer_list<const char*> files) {
    for (const char* file : files) {
      Qel::SmartPtr<HMSceneData> done = new HMSceneData();
      done->setCompleted(true);
      getCurrentProfile()->getCurrentCase()->getSceneTable().set(file, done);
    }
    getCurrentProfile()->setSceneResultCode(SRC_COMPLETED);
    try {
      app->pushMode(new GameMode());
      frame();
      app->getTopMode()->endMode();
      frames(40);
    } catch (const Qel::Exception& e) {
      FAIL() << e.getMessage();
    }
    ASSERT_EQ(app->getTopMode(), map);
  }
  // Pixels of a done place's green tick around its picture's lower right.
  int tickPixels(const Place& place) const {
    int n = 0;
    for (int y = place.y; y < std::min(place.y + 70, 768); ++y)
      for (int x = place.x; x < std::min(place.x + 70, 1024); ++x) {
        const uint8_t* p = at(x, y);
        n += p[1] >= 130 && p[0] <= 100 && p[2] <= 100;
      }
    return n;
  }

  // Pixels that differ between two pictures of the screen (RGBA), and the
  // rectangle round them.
  static int differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, Rect& where) {
    int n = 0;
    where = Rect();
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x) {
        const size_t i = (static_cast<size_t>(y) * 1024 + x) * 4;
        if (std::abs(a[i] - b[i]) <= 2 && std::abs(a[i + 1] - b[i + 1]) <= 2 && std::abs(a[i + 2] - b[i + 2]) <= 2)
          continue;
        ++n;
        where = where.unite(Rect(x, y, x + 1, y + 1));
      }
    return n;
  }
  // What the game's window shows, as RGBA.
  static std::vector<uint8_t> windowPicture() {
    XSync(glXGetCurrentDisplay(), 0);  // what the game sent is done
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    const unsigned long window = smoke::findWindow(1024, 768);
    if (!window || !smoke::grabWindow(window, width, height, rgb) || width != 1024 || height != 768) return {};
    std::vector<uint8_t> rgba(static_cast<size_t>(1024) * 768 * 4, 255);
    for (size_t i = 0; i < static_cast<size_t>(1024) * 768; ++i)
      for (int c = 0; c < 3; ++c) rgba[i * 4 + c] = rgb[i * 3 + c];
    return rgba;
  }
  // The frame drawn last, only where it changed, as the window shows it and
  // as the frame drawn whole: the pixels that differ from that, and where.
  ::testing::AssertionResult shownAsDrawnWhole() {
    draw();
    const std::vector<uint8_t> drawn = rgba;
    const std::vector<uint8_t> window = readWindow ? windowPicture() : std::vector<uint8_t>();
    if (readWindow && window.empty()) return ::testing::AssertionFailure() << "the window cannot be read";
    // The same frame drawn again whole, with no update between: a still
    // frame's update takes its time from the real clock.
    video->repaint();
    video->render();
    draw();
    Rect where;
    if (const int n = differences(drawn, rgba, where))
      return ::testing::AssertionFailure() << "drawn: " << n << " pixels differ in " << where.toString().getChars();
    if (readWindow && keepWindowAs != "") {
      const std::vector<uint8_t> whole = rgba;
      rgba = window;
      keep(keepWindowAs);
      rgba = whole;
      keepWindowAs = "";
    }
    if (readWindow && differences(window, rgba, where) > 0)
      return ::testing::AssertionFailure() << "shown: " << differences(window, rgba, where) << " pixels differ in "
                                           << where.toString().getChars();
    return ::testing::AssertionSuccess();
  }
  // Frames of play (at most "most") until "until" holds after one, each
  // before that the same as when drawn whole.
  template <class Until>
  void framesAsDrawnWhole(const char* name, int most, Until until) {
    for (int i = 0; i < most; ++i) {
      frame();
      if (until()) return;
      // The window in the midst of the sparks and the fades, to be looked at.
      if (i == 12) keepWindowAs = std::string(name) + "_window";
      const ::testing::AssertionResult same = shownAsDrawnWhole();
      if (same) continue;
      keep(name);
      FAIL() << name << " frame " << i << ": " << same.message();
    }
  }

  // The chapel's niche leads up to the belfry, then both are done.
  void chapelThenBelfryFrameByFrame();
  // Whether shownAsDrawnWhole reads the window too, and the name it keeps
  // the window's picture under once.
  bool readWindow = false;
  std::string keepWindowAs;
  SceneManager* map = nullptr;
  ScenePlayHooks m_hooks;
};

TEST_F(GLMapTipsTest, TheFirstTipPointsAtEachOpenPlaceWhileThePlacesAppear) {
  ASSERT_NO_FATAL_FAILURE(openTheMapAfterTheCutscenes(true));
  auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(tip, nullptr);
  // The arrows are there at once; the box fades in among them at its full
  // size.
  stillFrame();
  draw();
  keep("maptips_first_tip");
  const Rect first = tip->getBox()->getDrawnBounds();
  // Each arrow points down at its place from 70 pixels above the place's
  // middle, its tip bobbing up to 12 pixels higher.
  for (const Place& place : kOpenPlaces) {
    SCOPED_TRACE(place.file);
    EXPECT_GT(arrowPixels(place.x - 16, place.y - 70 - 80, place.x + 17, place.y - 70 + 1), 250);
    // Nothing of it to the side: the arrow stands over the place's middle.
    EXPECT_LT(arrowPixels(place.x + 17, place.y - 70 - 80, place.x + 60, place.y - 70 + 1), 20);
  }
  EXPECT_LT(arrowPixels(kLockedBelfry.x - 16, kLockedBelfry.y - 150, kLockedBelfry.x + 17, kLockedBelfry.y), 20);
  EXPECT_EQ(tip->getArrowSprites().size(), static_cast<int>(std::size(kOpenPlaces)));

  // Faded in, the box covers no open place, its name or an arrow: the
  // places' drawn pixels, their names and the arrows' pictures lie outside
  // it, and none of the arrows' yellow shows through it.
  frames(30);
  draw();
  keep("maptips_first_tip_grown");
  const Rect box = tip->getBox()->getDrawnBounds();
  ASSERT_GT(box.getWidth(), 200);
  EXPECT_EQ(first, box);
  expectNoOpenPlaceUnder(box);
  for (int i = 0; i < tip->getArrowSprites().size(); ++i)
    EXPECT_FALSE(box.intersects(tip->getArrowSprites()[i]->getBounds())) << i;
  EXPECT_EQ(arrowPixels(box.left, box.top, box.right, box.bottom), 0);
}

// A new player is taken into the bridge by itself and comes back to the map
// from it: the first tip then covers no open place, the bridge among them.
TEST_F(GLMapTipsTest, TheFirstTipAfterTheBridgeCoversNoOpenPlace) {
  ASSERT_NO_FATAL_FAILURE(openTheMapAfterTheCutscenes(true, false));
  GameMode* bridge = app->getTopMode();
  ASSERT_NE(bridge, map);
  ASSERT_EQ(dynamic_cast<HMTipMode*>(bridge), nullptr);
  frames(20);
  getCurrentProfile()->setSceneResultCode(SRC_BACK_TO_MAP);
  bridge->endMode();
  frames(30);
  auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(tip, nullptr);
  stillFrame();
  draw();
  keep("maptips_first_tip_after_bridge");
  const Rect box = tip->getBox()->getDrawnBounds();
  expectNoOpenPlaceUnder(box);
}

// The bridge the game took a new player into is done: back on the map, the
// first tip covers no place, the done bridge among them.
TEST_F(GLMapTipsTest, TheFirstTipAfterTheBridgeIsDoneCoversNoPlace) {
  ASSERT_NO_FATAL_FAILURE(openTheMapAfterTheCutscenes(true, false));
  GameMode* bridge = app->getTopMode();
  ASSERT_NE(bridge, map);
  frames(20);
  Qel::SmartPtr<HMSceneData> done = new HMSceneData();
  done->setCompleted(true);
  getCurrentProfile()->getCurrentCase()->getSceneTable().set("c01_01a.hos", done);
  getCurrentProfile()->setSceneResultCode(SRC_COMPLETED);
  bridge->endMode();
  for (int i = 0; i < 40 && !dynamic_cast<HMTipMode*>(app->getTopMode()); ++i) frame();
  auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(tip, nullptr);
  // Its OK takes a click at once: once the box is in full view, the OK
  // shows its enabled, green picture whole.
  Qel::SmartPtr<Sprite> ok = tip->getOkButton();
  ASSERT_TRUE(ok);
  for (int i = 0; i < 100 && tip->getBox()->getAlpha() < 1.0f; ++i) frame();
  stillFrame();
  draw();
  keep("maptips_first_tip_after_bridge_done");
  EXPECT_EQ(dynamic_cast<Button*>(ok.get())->getState(), BUTTON_NORMAL);
  EXPECT_FLOAT_EQ(ok->getAlpha(), 1.0f);
  const Rect okBounds = ok->getDrawnBounds();
  int green = 0;
  for (int y = std::max(okBounds.top, 0); y < std::min(okBounds.bottom, 768); ++y)
    for (int x = std::max(okBounds.left, 0); x < std::min(okBounds.right, 1024); ++x) {
      const uint8_t* p = at(x, y);
      green += p[1] > p[0] + 30 && p[1] > p[2] + 30;
    }
  EXPECT_GT(green, okBounds.getWidth() * okBounds.getHeight() / 3) << okBounds.toString().getChars();
  const Rect box = tip->getBox()->getDrawnBounds();
  Qel::SmartPtr<HMStage> stage = map->getStages().get(1);
  int places = 0, bridgeState = -1;
  for (int i = 0; i < stage->lScenes.size(); ++i) {
    Qel::SmartPtr<HMScene> scene = stage->lScenes.get(i);
    if (scene->file == "c01_01a.hos") bridgeState = scene->state;
    if (scene->state != HMScene::STATE_ENABLED && scene->state != HMScene::STATE_DONE) continue;
    ++places;
    SCOPED_TRACE(scene->file.getChars());
    const Rect place = scene->button->getDrawnBounds().unite(scene->label->getDrawnBounds());
    EXPECT_FALSE(box.intersects(place)) << box.toString().getChars() << " " << place.toString().getChars();
  }
  EXPECT_EQ(places, static_cast<int>(std::size(kOpenPlaces)));
  EXPECT_EQ(bridgeState, HMScene::STATE_DONE);
}

TEST_F(GLMapTipsTest, SparksBurstAtThePlacesThatOpenAndAtThePlaceThatIsDone) {
  ASSERT_NO_FATAL_FAILURE(openTheMapAfterTheCutscenes(false));
  ASSERT_EQ(app->getTopMode(), map);
  frame();
  draw();
  keep("maptips_places_open");
  // The middle of the screen, away from every place, holds no sparks.
  const int middle = sparkPixels(512, 384, 90);
  int atPlaces = 0;
  for (const Place& place : kOpenPlaces) {
    SCOPED_TRACE(place.file);
    const int here = sparkPixels(place.x, place.y, 80);
    EXPECT_GT(here, 20);
    atPlaces += here;
  }
  EXPECT_LT(middle * 10, atPlaces) << middle;

  // The places have appeared and their sparks are gone; then the mill is
  // done.
  frames(150);
  ASSERT_EQ(map->getStages().get(1)->lScenes.get(1)->state, HMScene::STATE_ENABLED);
  Qel::SmartPtr<HMSceneData> done = new HMSceneData();
  done->setCompleted(true);
  getCurrentProfile()->getCurrentCase()->getSceneTable().set("c01_02a.hos", done);
  getCurrentProfile()->setSceneResultCode(SRC_COMPLETED);
  try {
    app->pushMode(new GameMode());
    frame();
    app->getTopMode()->endMode();
    frame();
  } catch (const Qel::Exception& e) {
    FAIL() << e.getMessage();
  }
  ASSERT_EQ(app->getTopMode(), map);
  EXPECT_EQ(map->getStages().get(1)->lScenes.get(1)->state, HMScene::STATE_DONE);
  frames(25);  // the sparks fade in
  draw();
  keep("maptips_mill_done");
  const Place& mill = kOpenPlaces[1];
  EXPECT_GT(sparkPixels(mill.x, mill.y, 80), 10);
  EXPECT_EQ(sparkPixels(512, 384, 90), 0);
}

// The map as the case goes on: each place done stays where it was, its
// picture dimmed under a green tick, and the open ones have none.
TEST_F(GLMapTipsTest, EachDonePlaceStaysDimmedUnderATickAsTheCaseGoesOn) {
  ASSERT_NO_FATAL_FAILURE(openTheMapAfterTheCutscenes(false));
  frames(150);
  const auto look = [&](const char* name, std::initializer_list<const char*> done) {
    SCOPED_TRACE(name);
    stillFrame();
    draw();
    keep(name);
    std::vector<Place> places(std::begin(kOpenPlaces), std::end(kOpenPlaces));
    places.push_back(kLockedBelfry);
    for (const Place& place : places) {
      SCOPED_TRACE(place.file);
      bool isDone = false;
      for (const char* file : done) isDone = isDone || std::string(file) == place.file;
      if (isDone)
        EXPECT_GT(tickPixels(place), 300);
      else
        EXPECT_EQ(tickPixels(place), 0);
    }
  };
  look("map_1_start", {});
  ASSERT_NO_FATAL_FAILURE(doneAndBack({"c01_01a.hos"}));
  look("map_2_after_bridge", {"c01_01a.hos"});
  // The plaque read opens the belfry.
  getCurrentProfile()->getCurrentCase()->getSceneFlags().set("c01_03b.hos", true);
  ASSERT_NO_FATAL_FAILURE(doneAndBack({"c01_03a.hos"}));
  look("map_3_after_chapel", {"c01_01a.hos", "c01_03a.hos"});
  ASSERT_NO_FATAL_FAILURE(doneAndBack({"c01_02a.hos", "c01_04c.hos", "c01_03b.hos"}));
  look("map_4_near_the_end", {"c01_01a.hos", "c01_03a.hos", "c01_02a.hos", "c01_04c.hos", "c01_03b.hos"});
}

// The chapel's niche leads up to the belfry: the map shows the belfry
// appear and goes there; with both done the player is back on the map, the
// two places dim under their ticks and the archives open. Every frame of
// that, drawn only where it changed, is the frame drawn whole: the dimmed
// pictures and the sparks show whole from the first frame to the last.
void GLMapTipsTest::chapelThenBelfryFrameByFrame() {
  ASSERT_NO_FATAL_FAILURE(openTheMapAfterTheCutscenes(false));
  getScenePlayHooks().createSceneMode = standInScene;
  frames(150);
  HMProfile* profile = getCurrentProfile();
  Qel::SmartPtr<HMScene> belfry = map->getStages().get(1)->lScenes.get(5);
  ASSERT_EQ(belfry->state, HMScene::STATE_LOCKED);
  GameMode* scene = nullptr;
  try {
    app->pushMode(new GameMode());
    frame();
    profile->getSceneRequest().add(kLockedBelfry.file);
    profile->setSceneResultCode(SRC_GO_TO_SCENE);
    app->getTopMode()->endMode();
    // Appeared, it stands with its name before the map goes there.
    const auto named = [&] { return belfry->label && belfry->label->isVisible(); };
    ASSERT_NO_FATAL_FAILURE(framesAsDrawnWhole("map_belfry_appearing", 100, named));
    ASSERT_TRUE(named());
    ASSERT_NO_FATAL_FAILURE(framesAsDrawnWhole("map_belfry_named", 40, [] { return false; }));
    EXPECT_EQ(app->getTopMode(), map);
    draw();
    keep("map_belfry_named");
    ASSERT_NO_FATAL_FAILURE(framesAsDrawnWhole("map_belfry_appearing", 200, [&] { return !map->getPlaceGoingTo(); }));
    EXPECT_EQ(belfry->state, HMScene::STATE_ENABLED);
    // On the way to the belfry, then there.
    frames(200);
    scene = app->getTopMode();
    ASSERT_NE(scene, map);
    for (const char* file : {"c01_03a.hos", "c01_03b.hos"}) {
      Qel::SmartPtr<HMSceneData> done = new HMSceneData();
      done->setCompleted(true);
      profile->getCurrentCase()->getSceneTable().set(file, done);
    }
    profile->setSceneResultCode(SRC_COMPLETED);
    scene->endMode();
    ASSERT_NO_FATAL_FAILURE(framesAsDrawnWhole("map_chapel_belfry_done", 150, [] { return false; }));
  } catch (const Qel::Exception& e) {
    FAIL() << e.getMessage();
  }
  EXPECT_EQ(app->getTopMode(), map);
  EXPECT_EQ(belfry->state, HMScene::STATE_DONE);
  EXPECT_EQ(map->getStages().get(1)->lScenes.get(4)->state, HMScene::STATE_DONE);
  stillFrame();
  draw();
  keep("map_chapel_belfry_done");
}

TEST_F(GLMapTipsTest, ThePlacesDoneAndOpenedAreDrawnWholeInEveryFrame) {
  ASSERT_NO_FATAL_FAILURE(chapelThenBelfryFrameByFrame());
}

// The same frames as the window shows them: a frame drawn only where it
// changed once left the window on the frame before it (the dimmed chapel
// cut to a rectangle, the belfry's sparks cut by a line).
TEST_F(GLMapTipsTest, ThePlacesDoneAndOpenedAreShownWholeInEveryFrame) {
  readWindow = true;
  ASSERT_NO_FATAL_FAILURE(chapelThenBelfryFrameByFrame());
}

}  // namespace
