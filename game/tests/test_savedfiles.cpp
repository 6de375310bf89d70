// Configuration files with saved profiles, written by an earlier build of
// the game in player bot runs, by the scale benchmark (a player who has
// entered every place of the sample, and of a case of 120 places) and the
// smoke test's file of a rope in flight, read and written again: the
// configuration comes back byte for byte, and so do the profiles once the
// store has read and saved them, as that build wrote them (its copies of the
// re-saved files lie beside the files where they differ). The tables of the
// configuration, the cases' scene tables and their flags keep their stored
// order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/applog.h"
#include "core/configfile.h"
#include "hmapp.h"
#include "hmprofile.h"
#include "temphome.h"

namespace {

namespace fs = std::filesystem;

class SavedFilesTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    openLogPath((home / "test.log").c_str());
    setConfigFileName("hm", "Brightwell\\Hollowmere");
  }
  void TearDown() override { closeLogFile(); }
  TempHome home;
};

TEST_P(SavedFilesTest, ReadAndWrittenAgainAsBefore) {
  const fs::path data(HM_TEST_DATA_DIR);
  const fs::path input = data / GetParam();
  fs::path resaved = input;
  resaved.replace_extension(".resaved.dat");
  if (!fs::exists(resaved)) resaved = input;
  const std::string config = getConfigFileName().getChars();
  TempHome::write(config, TempHome::read(input));

  HMApp app;
  app.loadConfig();  // writes the configuration back
  EXPECT_TRUE(TempHome::read(config) == TempHome::read(input)) << "the configuration changed on its way";
  {
    HMProfileManager store;
    store.loadProfiles();
    ASSERT_FALSE(store.isStoredDataUnreadable());
    ASSERT_GT(store.getProfileCount(), 0);
    ASSERT_TRUE(store.saveProfiles());
  }
  EXPECT_TRUE(TempHome::read(config) == TempHome::read(resaved)) << "the profiles were written otherwise";
}

INSTANTIATE_TEST_SUITE_P(EarlierBuild, SavedFilesTest,
                         ::testing::Values("saved/bot1.dat", "saved/bot2.dat", "saved/bot3.dat", "saved/bot4.dat",
                                           "saved/scale_sample.dat", "saved/scale_large.dat", "rope_in_flight.dat"));

}  // namespace
