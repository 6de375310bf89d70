// Saved play of the sample case's bridge: left while the rope flies to the
// bag (in play and from a file the program wrote in such a run), and a
// damaged shared record of the case.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/configfile.h"
#include "core/savefile.h"
#include "hmprofile.h"
#include "hudcontentkit.h"
#include "qel2/memstream.h"

using namespace hudcontent;

namespace {

namespace fs = std::filesystem;

class Bridge : public SceneMode {
 public:
  using SceneMode::SceneMode;
  using HiddenObjectCore::m_lInventory;
  using HiddenObjectCore::m_nBusy;
  using HiddenObjectCore::m_pProcessingItem;
};

class SavedPlayTest : public HudContentTest {
 protected:
  // The layer of a thing flying to the bar.
  static constexpr int kFlightLayer = 11144;
  Bridge* enterBridge() {
    auto* scene = new Bridge("c01_01a.hos");
    app->pushMode(scene);
    return scene;
  }
  // Frames until the rope has reached the bar and its flight is over; what
  // was raised meanwhile.
  std::string untilTheRopeIsInTheBag(Bridge* bridge) {
    const auto flying = [&] {
      const Qel::List<SmartPtr<Sprite>> sprites = bridge->getSprites();
      for (int i = 0; i < sprites.size(); ++i)
        if (sprites[i]->getLayer() == kFlightLayer) return true;
      return false;
    };
    return failure([&] {
      for (int i = 0; i < 60 && (flying() || !hud->findItem("rope")); ++i) steps(0.1f, 1);
      steps(0.1f, 3);
    });
  }
  // The rope in the bag once, on the bar once, and the boat done with.
  void expectTheRopeInTheBag(Bridge* bridge) {
    ASSERT_EQ(bridge->m_lInventory.size(), 1);
    EXPECT_EQ(std::string(bridge->m_lInventory[0]->sName.getChars()), "rope");
    EXPECT_EQ(hud->getItems().size(), 1);
    EXPECT_NE(hud->findItem("rope"), nullptr);
    EXPECT_FALSE(bridge->getItem("boat")->hTags.hasKey("hintable"));
    EXPECT_FALSE(bridge->m_pProcessingItem);
    EXPECT_EQ(bridge->m_nBusy, 0);
  }
  void leaveToMap() {
    click(Point(955.0f, 708.0f));  // the HUD's Map
    steps(0.1f, 2);
  }
  Case* theCase() { return getCurrentProfile()->getCurrentCase().get(); }
};

TEST_F(SavedPlayTest, LeftWhileTheRopeFliesTheBridgeOpensAgainAndTheRopeEndsInTheBag) {
  Bridge* bridge = enterBridge();
  steps(0.1f, 6);
  click(itemAt(bridge, "boat"));
  steps(0.1f, 3);
  ASSERT_EQ(hud->findItem("rope"), nullptr) << "the rope has landed already";
  leaveToMap();
  ASSERT_NE(app->getTopMode(), static_cast<GameMode*>(bridge));
  // Every later visit opens the bridge; the rope lands once.
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    Bridge* again = nullptr;
    ASSERT_EQ(failure([&] { again = enterBridge(); }), "");
    EXPECT_TRUE(again->isRestored());
    EXPECT_EQ(untilTheRopeIsInTheBag(again), "");
    expectTheRopeInTheBag(again);
    leaveToMap();
  }
}

// The file was written by the program itself: a new player "Ada" clicked
// the boat at (600, 480) and, while the rope flew, the HUD's Map.
TEST_F(SavedPlayTest, AFileSavedWithTheRopeInFlightOpensTheBridgeAndTheRopeEndsInTheBag) {
  const fs::path config(getConfigFileName().getChars());
  fs::create_directories(config.parent_path());
  fs::copy_file(fs::path(HM_TEST_DATA_DIR) / "rope_in_flight.dat", config, fs::copy_options::overwrite_existing);
  setCurrentProfile(nullptr);
  app->loadConfig();
  store->loadProfiles();
  HMProfile* ada = store->getProfile("ada");
  ASSERT_NE(ada, nullptr);
  if (!ada->getCurrentCase()) ada->setCurrentCase(ada->getCases()[1]);
  setCurrentProfile(ada);
  ASSERT_TRUE(theCase()->getSceneTable().hasKey("c01_01a.hos"));

  Bridge* bridge = nullptr;
  ASSERT_EQ(failure([&] { bridge = enterBridge(); }), "");
  EXPECT_TRUE(bridge->isRestored()) << TempHome::read(home / "test.log");
  EXPECT_EQ(untilTheRopeIsInTheBag(bridge), "");
  expectTheRopeInTheBag(bridge);
}

// Added again, the rope stays one thing in one slot.
TEST_F(SavedPlayTest, TheRopeAddedAgainStaysOneThingInOneSlot) {
  Bridge* bridge = enterBridge();
  steps(0.1f, 6);
  click(itemAt(bridge, "boat"));
  ASSERT_EQ(untilTheRopeIsInTheBag(bridge), "");
  EXPECT_EQ(failure([&] {
              bridge->cmdAddToInventory("rope");
              steps(0.1f, 3);
            }),
            "");
  expectTheRopeInTheBag(bridge);
  ASSERT_EQ(failure([&] { leaveToMap(); }), "");
  Bridge* again = enterBridge();
  steps(0.1f, 3);
  expectTheRopeInTheBag(again);
}

// The case's shared record after the rope went into the bag, and its bytes.
std::string sharedBytes(Case* c) {
  HMSceneData* shared = c->getSharedSceneData().get();
  EXPECT_TRUE(shared && shared->isStored());
  if (!shared) return "";
  std::unique_ptr<Qel::MemStream> bytes(Qel::unescapeToMemStream(shared->getState().getChars()));
  return std::string(reinterpret_cast<const char*>(bytes->getData()), static_cast<size_t>(bytes->size()));
}

void setSharedBytes(Case* c, const std::string& raw) {
  c->getSharedSceneData()->setState(Qel::escapeBytes(raw.data(), static_cast<int>(raw.size())).getChars());
}

// A bag listing the rope twice (as a second "addtoinventory" of it used to
// write) holds one rope: nothing is set aside.
TEST_F(SavedPlayTest, ABagListingTheRopeTwiceHoldsOneRope) {
  Bridge* bridge = enterBridge();
  steps(0.1f, 6);
  click(itemAt(bridge, "boat"));
  ASSERT_EQ(untilTheRopeIsInTheBag(bridge), "");
  leaveToMap();
  std::string raw = sharedBytes(theCase());
  const std::string once("\x14\x01\x12\x04rope", 8);
  const size_t at = raw.find(once);
  ASSERT_NE(at, std::string::npos);
  raw.replace(at, once.size(), std::string("\x14\x02\x12\x04rope\x12\x04rope", 14));
  setSharedBytes(theCase(), raw);
  Bridge* again = enterBridge();
  steps(0.1f, 3);
  expectTheRopeInTheBag(again);
  EXPECT_EQ(TempHome::read(home / "test.log").find("set aside"), std::string::npos);
}

// A shared record that can't be read is set aside once, as a copy of it
// beside the configuration; the scenes' own records stay and every scene
// opens. A scene's own record that can't be read is set aside likewise and
// the scene entered fresh.
TEST_F(SavedPlayTest, UnreadableRecordsAreSetAsideAsCopiesAndTheScenesGoOn) {
  Bridge* bridge = enterBridge();
  steps(0.1f, 6);
  click(itemAt(bridge, "boat"));
  ASSERT_EQ(untilTheRopeIsInTheBag(bridge), "");
  leaveToMap();
  const std::string damaged = theCase()->getSharedSceneData()->getState().getChars();
  setSharedBytes(theCase(), sharedBytes(theCase()).substr(0, 9));
  const std::string unreadable = theCase()->getSharedSceneData()->getState().getChars();
  ASSERT_NE(unreadable, damaged);

  for (const char* file : {"c01_04c.hos", "c01_01a.hos", "c01_01a.hos"}) {
    SCOPED_TRACE(file);
    SceneMode* scene = nullptr;
    EXPECT_EQ(failure([&] {
                scene = new SceneMode(file);
                app->pushMode(scene);
                steps(0.1f, 5);
              }),
              "");
    ASSERT_EQ(app->getTopMode(), static_cast<GameMode*>(scene));
    leaveToMap();
  }
  const std::string base = getConfigFileName().getChars();
  const std::string copy = base + ".shared.1.bad";
  EXPECT_EQ(TempHome::read(copy), unreadable);
  // The bridge's own record is kept: the boat stays done with.
  EXPECT_TRUE(theCase()->getSceneTable().hasKey("c01_01a.hos"));
  Bridge* again = enterBridge();
  EXPECT_TRUE(again->isRestored());
  EXPECT_FALSE(again->getItem("boat")->hTags.hasKey("hintable"));
  std::string log = TempHome::read(home / "test.log");
  const std::string line = "Scene Load: damaged shared record set aside in c01_04c.hos as " + copy + ": ";
  const size_t first = log.find(line);
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("damaged shared record", first + line.size()), std::string::npos);
  leaveToMap();

  // The bridge's record cut short.
  HMSceneData* own = theCase()->getSceneTable().get("c01_01a.hos").get();
  std::unique_ptr<Qel::MemStream> bytes(Qel::unescapeToMemStream(own->getState().getChars()));
  own->setState(Qel::escapeBytes(bytes->getData(), bytes->size() / 2).getChars());
  const std::string cut = own->getState().getChars();
  Bridge* fresh = enterBridge();
  EXPECT_FALSE(fresh->isRestored());
  EXPECT_EQ(TempHome::read(base + ".c01_01a.hos.1.bad"), cut);
  log = TempHome::read(home / "test.log");
  EXPECT_NE(log.find("Scene Load: damaged record of c01_01a.hos set aside as " + base + ".c01_01a.hos.1.bad: "),
            std::string::npos)
      << log;
}

// When no copy of an unreadable record can be kept, the record stays as it
// was: the scene plays on (fresh) and never writes over it.
TEST_F(SavedPlayTest, AnUnreadableRecordWithoutACopyIsNeverWrittenOver) {
  Bridge* bridge = enterBridge();
  steps(0.1f, 6);
  click(itemAt(bridge, "boat"));
  ASSERT_EQ(untilTheRopeIsInTheBag(bridge), "");
  leaveToMap();
  setSharedBytes(theCase(), sharedBytes(theCase()).substr(0, 9));
  HMSceneData* own = theCase()->getSceneTable().get("c01_01a.hos").get();
  own->setState("7");
  const std::string shared = theCase()->getSharedSceneData()->getState().getChars();
  detail::setSaveFailureAfter(0);
  Bridge* again = nullptr;
  EXPECT_EQ(failure([&] {
              again = enterBridge();
              steps(0.1f, 6);
              click(itemAt(again, "boat"));
              untilTheRopeIsInTheBag(again);
              leaveToMap();
            }),
            "");
  detail::setSaveFailureAfter(-1);
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->isRestored());
  EXPECT_EQ(std::string(theCase()->getSharedSceneData()->getState().getChars()), shared);
  EXPECT_EQ(std::string(theCase()->getSceneTable().get("c01_01a.hos")->getState().getChars()), "7");
  const std::string log = TempHome::read(home / "test.log");
  EXPECT_NE(log.find("Scene Load: damaged shared record kept as it is in c01_01a.hos: "), std::string::npos) << log;
  EXPECT_NE(log.find("Scene Load: damaged record of c01_01a.hos kept as it is: "), std::string::npos) << log;
}

}  // namespace
