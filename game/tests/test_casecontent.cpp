// The case's content as its own files tell it, for any correct case: the
// sample, and the sample with a place added as an author adds one (from
// tests/data/newplace). The case check gives the facts (places, close-ups,
// the bag, each scene's groups and items); the tests hold the game's files
// and readers to them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "casecheck/casecheck.h"
#include "casecheckkit.h"
#include "gametestkit.h"
#include "journalmode.h"
#include "qel2/error.h"
#include "qel2/tokenfilereader.h"
#include "scene/scenemode.h"
#include "scenemanager.h"
#include "scene/builtcontentkit.h"
#include "scene/openscenekit.h"

using gametest::TestHMApp;

namespace {

namespace fs = std::filesystem;

// A scene file read as the game reads it, its insides open to the test.
using FactScene = OpenScene;

// The sample's game folder, or one of the test's own: links to the built
// packs and the language folder, and the added place's files in the game's
// first source, its own folder.
class CaseFolder {
 public:
  explicit CaseFolder(bool newPlace) {
    m_built = fs::path(HM_GAME_EXE).parent_path();
    if (!newPlace) {
      m_path = m_built;
      return;
    }
    m_own = m_home.path() + "/game";
    m_path = m_own;
    fs::create_directories(m_path);
    for (const auto& entry : fs::directory_iterator(m_built))
      if (entry.path().extension() == ".dat") fs::create_symlink(entry.path(), m_path / entry.path().filename());
    addPlace();
  }
  const fs::path& path() const { return m_path; }

 private:
  void addPlace() {
    const std::string data = std::string(HM_TEST_DATA_DIR) + "/newplace/";
    write("c01_05a.hos", TempHome::read(data + "c01_05a.hos"));
    // The map: its line after the last place.
    std::string map = casechecktest::sampleFile("case1/c01_map.txt");
    const size_t last = map.rfind("\nscene ho ");
    const size_t end = map.find('\n', last + 1);
    map.insert(end + 1, TempHome::read(data + "map-line.txt"));
    write("c01_map.txt", map);
    // The texts in the language folder, which comes before the packs.
    fs::create_directories(m_path / "lang");
    write("lang/messages.txt",
          casechecktest::sampleFile("cutscenes/messages.txt") + TempHome::read(data + "messages.txt"));
    // Its pictures, as the author draws them.
    write("c01_05a_bg.png", gametest::png(1024, 768, 40, 70, 90));
    for (const char* name : {"anchor_f", "lamp_f", "crate", "loc_docks", "loc_docks_p", "loc_docks_h"})
      write(std::string(name) + ".png", gametest::png(48, 40, 150, 120, 60));
  }
  void write(const std::string& name, const std::string& bytes) { TempHome::write((m_path / name).string(), bytes); }

  TempHome m_home;
  fs::path m_built, m_own, m_path;
};

class CaseContentTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    m_folder.reset(new CaseFolder(GetParam()));
    m_old = enterTheProgramsFolder(home, m_folder->path());
    app = new TestHMApp();
    try {
      app->onInitApp();
      report = casecheck::checkCase(1);
    } catch (const Qel::Exception& e) {
      FAIL() << e.getMessage() << "\n" << TempHome::read(home / "test.log");
    }
  }
  void TearDown() override {
    delete app;
    leaveTheProgramsFolder(m_old);
    m_folder.reset();
  }

  TempHome home;
  TestHMApp* app = nullptr;
  casecheck::Report report;
  std::unique_ptr<CaseFolder> m_folder;
  fs::path m_old;
};

INSTANTIATE_TEST_SUITE_P(Cases, CaseContentTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithANewPlace" : "Sample";
                         });

TEST_P(CaseContentTest, TheCasePassesItsCheck) {
  std::string faults;
  for (const std::string& fault : report.faults) faults += fault + "\n";
  EXPECT_TRUE(report.faults.empty()) << faults;
  EXPECT_FALSE(report.facts.places.empty());
  if (GetParam()) {
    EXPECT_EQ(report.facts.places.back(), "c01_05a.hos");
    EXPECT_EQ(report.facts.placeNames.back(), "Docks");
  }
}

// The tool says the same as the check in process.
TEST_P(CaseContentTest, TheToolPassesTheCase) {
  // The author's folders first: the language folder, then the game's own.
  std::vector<std::string> sources;
  if (GetParam()) sources = {(m_folder->path() / "lang").string(), m_folder->path().string()};
  for (const std::string& pack : casechecktest::samplePacks()) sources.push_back(pack);
  const casechecktest::Run run = casechecktest::casecheck(sources);
  EXPECT_EQ(run.code, 0) << run.text();
}

TEST_P(CaseContentTest, EveryPlaceAndCloseUpReadsAsTheCheckFoundIt) {
  ASSERT_FALSE(report.facts.scenes.empty());
  for (const auto& [file, facts] : report.facts.scenes) {
    SCOPED_TRACE(file);
    std::unique_ptr<FactScene> scene(new FactScene(file.c_str()));
    try {
      scene->loadScene(file.c_str());
      EXPECT_EQ(scene->m_lGroups.size(), facts.groups);
      EXPECT_EQ(scene->m_lItems.size(), facts.items);
      ASSERT_TRUE(scene->m_pBackground);
      EXPECT_EQ(std::string(scene->m_pBackground->getImage()->getName().getChars()), facts.background);
      EXPECT_TRUE(app->imageExists(facts.background.c_str()));
    } catch (const Qel::Exception& e) {
      ADD_FAILURE() << e.getMessage();
    }
  }
}

TEST_P(CaseContentTest, TheMapsPlacesAndTheJournalNameWhatExists) {
  const casecheck::CaseFacts& facts = report.facts;
  ASSERT_EQ(facts.places.size(), facts.placeNames.size());
  std::set<std::string> names;
  for (size_t i = 0; i < facts.places.size(); ++i) {
    SCOPED_TRACE(facts.places[i]);
    EXPECT_TRUE(app->hasResource(facts.places[i].c_str()));
    EXPECT_TRUE(facts.scenes.count(facts.places[i]));
    EXPECT_FALSE(facts.placeNames[i].empty());
    EXPECT_TRUE(names.insert(facts.placeNames[i]).second) << facts.placeNames[i];
    for (const char* suffix : {"", "_p", "_h"})
      EXPECT_TRUE(app->imageExists((facts.placeButtons[i] + suffix).c_str())) << facts.placeButtons[i] << suffix;
  }
  // A stage of places to play, and every close-up opened from a scene.
  EXPECT_NE(std::find(facts.stages.begin(), facts.stages.end(), "set"), facts.stages.end());
  for (const std::string& closeUp : facts.closeUps) EXPECT_TRUE(facts.scenes.count(closeUp)) << closeUp;
  // The journal's pages, each with its pictures.
  JournalMode journal;
  journal.loadJournal();
  EXPECT_EQ(static_cast<size_t>(journal.getPageDefinitions().size()), facts.journalPages.size());
  for (const std::string& page : facts.journalPages) {
    const Qel::List<Qel::String>* pictures = journal.getPageDefinitions().get(page.c_str());
    ASSERT_NE(pictures, nullptr) << page;
    for (int i = 0; i < pictures->size(); ++i) EXPECT_TRUE(app->imageExists((*pictures)[i].getChars())) << page;
  }
}

// Each place and close-up knows every thing of the bag (the case check names
// a scene that does not), and each thing has its tooltip.
TEST_P(CaseContentTest, EveryPlaceAndCloseUpKnowsEveryThingOfTheBag) {
  const casecheck::CaseFacts& facts = report.facts;
  ASSERT_FALSE(facts.bag.empty());
  std::vector<std::string> scenes = facts.places;
  scenes.insert(scenes.end(), facts.closeUps.begin(), facts.closeUps.end());
  for (const std::string& scene : scenes)
    for (const std::string& thing : facts.bag) {
      ASSERT_TRUE(facts.scenes.count(scene)) << scene;
      const std::vector<std::string>& known = facts.scenes.at(scene).bag;
      EXPECT_NE(std::find(known.begin(), known.end(), thing), known.end()) << scene << " does not know " << thing;
    }
  for (const std::string& thing : facts.bag) EXPECT_TRUE(app->hasString(("Tooltip_" + thing).c_str())) << thing;
}

}  // namespace
