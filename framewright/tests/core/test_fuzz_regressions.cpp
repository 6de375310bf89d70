// Inputs the fuzz targets (fuzz/) found faults with, kept as tests once the
// faults were fixed.
#include <gtest/gtest.h>

#include <string>

#include "core/applog.h"
#include "core/configfile.h"
#include "core/gameapp.h"
#include "core/profilemanager.h"
#include "qel2/memstream.h"
#include "qel2/objectstreamer.h"
#include "temphome.h"

namespace {

class FuzzRegressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    openLogPath((home / "test.log").c_str());
    setConfigFileName("hm", "Brightwell\\Hollowmere");
    app = new GameApp();
  }
  void TearDown() override {
    delete app;
    closeLogFile();
  }

  TempHome home;
  GameApp* app = nullptr;
};

using Profiles = ProfileManagerImpl<ProfileData>;

// An entry written under one name whose profile holds another: the listed
// name of the profile would not find it.
TEST_F(FuzzRegressionTest, ProfileWhoseNameDiffersFromItsEntryIsDamage) {
  Qel::MemStream bytes;
  {
    Qel::ObjectStreamer s(&bytes, false);
    s.writeInt(2);
    struct Entry {
      const char* entry;
      const char* own;
    } entries[] = {{"Aina ", "Anna "}, {"Bert", "Bert"}};
    for (const Entry& e : entries) {
      s.writeString(e.entry);
      s.writeChar(0);
      s.writeString(e.own);
    }
  }
  app->setConfig(ProfileManager::CONFIG_KEY, Qel::escapeBytes(bytes.getData(), bytes.size()).getChars());
  Profiles profiles;
  profiles.loadProfiles();
  EXPECT_TRUE(profiles.isStoredDataUnreadable());
  EXPECT_EQ(profiles.getProfileCount(), 0);
}

}  // namespace
