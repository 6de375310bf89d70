// Cursor contexts: the priority order after the game's registrations and
// the choice of image and visibility, seen by the video driver.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "apptestkit.h"
#include "graphics/sprite.h"
#include "hmcursormanager.h"
#include "qel2/error.h"
#include "ui/theme.h"

using Qel::SmartPtr;

namespace {

// Like the OpenGL driver: the cursor image becomes a cursor sprite, whose
// picture the theme contexts change.
class CursorSpriteDriver : public RecordingVideoDriver {
 public:
  // The base class still records the raw image, so getCursorImage() can be checked with or without
  // a sprite. Each call builds a new sprite, which drops any picture set on the old one, and a
  // null image leaves no sprite at all.
  void setCursorImage(SmartPtr<Image> image) override {
    RecordingVideoDriver::setCursorImage(image);
    sprite = image ? SmartPtr<Sprite>(new Sprite(image, 0, 0, 0)) : SmartPtr<Sprite>();
  }
  SmartPtr<Sprite> getCursorSprite() override { return sprite; }
  // The picture drawn as the cursor.
  Image* shown() { return sprite ? sprite->getImage().get() : getCursorImage(); }

  SmartPtr<Sprite> sprite;
};

class CursorPlatform : public apptest::TestPlatform {
 public:
  // Chooses the driver at every call, so a test can change useSprite between updates.
  IVideoDriver* getVideoDriver() override { return useSprite ? &driver : FakePlatform::getVideoDriver(); }
  CursorSpriteDriver driver;
  bool useSprite = true;
};

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side from sharing one log file.
    m_log = "/tmp/hm_cursortest_" + std::to_string(::getpid()) + ".log";
    openLogPath(m_log.c_str());
    app = new apptest::TestApp();
    platform = new CursorPlatform();
    platform->createDrivers();
    app->setPlatform(platform);
    app->initApp(1024, 768, 0, SmartPtr<Image>());
    SmartPtr<Theme> theme(new Theme());
    // Every name gets its own image object, because the tests tell cursors apart by pointer and
    // not by pixels.
    images["default"] = app->createImage(8, 8, true);
    theme->setDefaultCursor(images["default"]);
    for (const char* name : {"cursor_hourglass", "cursor-examine", "cursor-gears", "cursor-zoomin", "cursor-left",
                             "cursor-right", "cursor-up", "cursor-down"}) {
      images[name] = app->createImage(8, 8, true);
      theme->addCursor(name, images[name]);
    }
    app->setTheme(theme);
    manager = new HMCursorManager();
    addGameCursorContexts(manager.get());
  }
  void TearDown() override {
    // Drops the fixture's reference to the manager while the app still exists.
    manager = nullptr;
    delete app;
    closeLogFile();
    std::remove(m_log.c_str());
  }
  // Finds the name by looking up each known one and comparing pointers. A context under no known
  // name becomes "?", which makes the order comparison fail visibly.
  std::string nameOf(CursorContext* context) {
    for (const char* name : kNames)
      if (manager->getContext(name) == context) return name;
    return "?";
  }

  // All 13 registered names, in no priority order. A name missing here would show as "?" in the
  // order test and would not be reset between the cursor cases.
  static constexpr const char* kNames[] = {"DEFAULT_CURSOR", "HMMenu",       "HMHourglass",  "HMTool",
                                           "HMHud",          "cursor-examine", "cursor-gears", "cursor-zoomin",
                                           "cursor-left",    "cursor-right", "cursor-up",    "cursor-down",
                                           "HMSpriteHole"};
  std::string m_log;
  apptest::TestApp* app = nullptr;
  CursorPlatform* platform = nullptr;
  SmartPtr<HMCursorManager> manager;
  std::map<std::string, SmartPtr<Image>> images;
};

TEST_F(CursorTest, PriorityListAfterTheGamesRegistrations) {
  std::vector<std::string> order;
  const auto& list = manager->getPriorityList();
  for (int i = 0; i < list.size(); ++i) order.push_back(nameOf(list[i]));
  // Index 0 is the most urgent and the default comes last, so it decides only when nothing above
  // it does.
  EXPECT_EQ(order, (std::vector<std::string>{"HMMenu", "HMHourglass", "HMTool", "HMHud", "HMSpriteHole", "cursor-up",
                                             "cursor-left", "cursor-gears", "cursor-examine", "cursor-zoomin",
                                             "cursor-right", "cursor-down", "DEFAULT_CURSOR"}));
  // Only asking about an unknown name is harmless and gives false; setContext raises for one.
  EXPECT_TRUE(manager->getContextOn("DEFAULT_CURSOR"));
  EXPECT_FALSE(manager->getContextOn("HMMenu"));
  EXPECT_FALSE(manager->getContextOn("not registered"));
}

struct CursorCase {
  const char* what;
  // Switched on in addition to DEFAULT_CURSOR, unless defaultOff is set.
  std::vector<const char*> on;
  bool defaultOff;
  const char* image;  // null: whatever was shown before
  bool visible;
};

// Between HMMenu and HMTool the earlier in the list wins, but between cursor-gears and
// cursor-zoomin the later one does, so list position alone does not settle hover cursors.
TEST_F(CursorTest, TheMostUrgentContextsDecide) {
  const CursorCase cases[] = {
      {"only the default", {}, false, "default", true},
      {"menu beats a held tool", {"HMMenu", "HMTool"}, false, "default", true},
      {"a held tool alone hides the cursor", {"HMTool"}, false, nullptr, false},
      {"spotlight and examine: the examine image, shown", {"HMSpriteHole", "cursor-examine"}, false,
       "cursor-examine", true},
      {"the hourglass beats a hover cursor", {"cursor-up", "HMHourglass"}, false, "cursor_hourglass", true},
      {"the HUD beats a hover cursor", {"cursor-left", "HMHud"}, false, "default", true},
      {"of two hover cursors the later in the list wins", {"cursor-gears", "cursor-zoomin"}, false, "cursor-zoomin",
       true},
      {"the default switched off hides the cursor", {}, true, nullptr, false},
  };
  for (bool sprite : {true, false}) {
    platform->useSprite = sprite;
    for (const CursorCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (sprite ? " (cursor sprite)" : " (no cursor sprite)"));
      // One manager serves all 16 runs, eight cases with each driver, so contexts left on by the
      // previous case must be cleared first.
      for (const char* name : kNames) manager->setContext(name, false);
      manager->setContext("DEFAULT_CURSOR", !c.defaultOff);
      for (const char* name : c.on) manager->setContext(name, true);
      // A marker image that no case asks for. If it is still there after the update, the contexts
      // left the image alone: with HMTool on, the cursor is hidden and cursor-down stays set.
      app->setCursorImage(images["cursor-down"]);
      manager->onUpdate(0.016f);
      IVideoDriver* video = app->getVideoDriver();
      EXPECT_EQ(video->isCursorShown(), c.visible);
      // With a cursor sprite the change shows in the sprite's picture; without one it shows in the
      // image recorded by the driver.
      Image* shown = sprite ? platform->driver.shown() : platform->getRecordingVideoDriver()->getCursorImage();
      EXPECT_EQ(shown, c.image ? images[c.image].get() : images["cursor-down"].get());
    }
  }
}

TEST_F(CursorTest, SwitchingAnUnregisteredNameRaises) {
  try {
    manager->setContext("cursor-sideways", true);
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& e) {
    // The message must carry the offending name in quotes.
    EXPECT_STREQ(e.getMessage(), "Hash key not found : \"cursor-sideways\"");
  }
}

TEST_F(CursorTest, ReplacedAndRemovedContextsLeaveBothTables) {
  CursorContext* replacement = new DefaultCursor(3);
  manager->addContext("HMMenu", replacement);
  // Adding under a name in use replaces the entry: the list stays at 13 instead of growing to 14,
  // and the new context takes index 0.
  EXPECT_EQ(manager->getPriorityList().size(), 13);
  EXPECT_EQ(manager->getContext("HMMenu"), replacement);
  EXPECT_EQ(manager->getPriorityList()[0], replacement);
  manager->removeContext("HMMenu");
  EXPECT_FALSE(manager->hasContext("HMMenu"));
  EXPECT_EQ(manager->getPriorityList().size(), 12);
  // Removing a name that is already gone must pass without raising.
  manager->removeContext("HMMenu");
}

}  // namespace
