// Configuration files with saved profiles, written by an earlier build of
// the game in player bot runs, by the scale benchmark (a player who has
// entered every place of the sample, and of a case of 120 places) and the
// smoke test's file of a rope in flight, read and written again: the
// configuration comes back byte for byte, and so do the profiles once the
// store has read and saved them, as that build wrote them (its copies of the
// re-saved files lie beside the files where they differ). The tables of the
// configuration, the cases' scene tables and their flags keep their stored
// order. Files are compared inflated: a file written now carries its save's
// number (four bytes) after the map, where that build's files end.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>

#include "core/applog.h"
#include "core/configfile.h"
#include "hmapp.h"
#include "hmprofile.h"
#include "temphome.h"

namespace {

namespace fs = std::filesystem;

std::string inflated(const std::string& file) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return "";
  std::string out;
  char buffer[16384];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data()));
  z.avail_in = static_cast<uInt>(file.size());
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  inflateEnd(&z);
  return status == Z_STREAM_END ? out : "";
}

// The file as written now holds what the earlier build wrote, then the save's
// number.
::testing::AssertionResult writtenAsBefore(const std::string& now, const std::string& before) {
  const std::string a = inflated(now), b = inflated(before);
  if (b.empty()) return ::testing::AssertionFailure() << "the earlier file does not inflate";
  if (a.size() != b.size() + 4 || a.compare(0, b.size(), b) != 0)
    return ::testing::AssertionFailure() << "inflated " << a.size() << " bytes against " << b.size() << " + 4";
  return ::testing::AssertionSuccess();
}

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
  EXPECT_TRUE(writtenAsBefore(TempHome::read(config), TempHome::read(input))) << "the configuration changed on its way";
  {
    HMProfileManager store;
    store.loadProfiles();
    ASSERT_FALSE(store.isStoredDataUnreadable());
    ASSERT_GT(store.getProfileCount(), 0);
    ASSERT_TRUE(store.saveProfiles());
  }
  EXPECT_TRUE(writtenAsBefore(TempHome::read(config), TempHome::read(resaved))) << "the profiles were written otherwise";
}

INSTANTIATE_TEST_SUITE_P(EarlierBuild, SavedFilesTest,
                         ::testing::Values("saved/bot1.dat", "saved/bot2.dat", "saved/bot3.dat", "saved/bot4.dat",
                                           "saved/scale_sample.dat", "saved/scale_large.dat", "rope_in_flight.dat"));

}  // namespace
