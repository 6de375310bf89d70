#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/configfile.h"
#include "qel2/error.h"
#include "core/savefile.h"
#include "temphome.h"

namespace fs = std::filesystem;
using Qel::Hash;
using Qel::String;

namespace {

Hash<String, String> sampleSettings() {
  Hash<String, String> map;
  map.set("Fullscreen", "FALSE");
  map.set("SoundVolume", "17");
  map.set("Name", "Anna \x01\x02 with bytes");
  map.set("", "empty key");
  return map;
}

void expectSame(const Hash<String, String>& a, const Hash<String, String>& b) {
  ASSERT_EQ(a.size(), b.size());
  Qel::List<String> keys = a.getKeys();
  for (int i = 0; i < keys.size(); ++i) {
    ASSERT_TRUE(b.hasKey(keys[i])) << keys[i].getChars();
    EXPECT_STREQ(a.get(keys[i]).getChars(), b.get(keys[i]).getChars());
  }
}

int filesIn(const std::string& folder) {
  int n = 0;
  for (auto& e : fs::directory_iterator(folder)) {
    (void)e;
    ++n;
  }
  return n;
}

TEST(ConfigFileTest, RoundTripAndMerge) {
  TempHome home;
  std::string path = home / "config.dat";
  writeConfigMap(path.c_str(), sampleSettings());
  EXPECT_EQ(filesIn(home.path()), 1);  // no temporary file stays

  Hash<String, String> read;
  read.set("CustomCursor", "YES");  // a default the file lacks stays
  read.set("Fullscreen", "TRUE");   // a default the file has is replaced
  EXPECT_EQ(readConfigMap(path.c_str(), read), CONFIG_READ);
  Hash<String, String> expected = sampleSettings();
  expected.set("CustomCursor", "YES");
  expectSame(read, expected);
}

TEST(ConfigFileTest, MissingFileIsStateThree) {
  TempHome home;
  Hash<String, String> read;
  read.set("a", "b");
  EXPECT_EQ(readConfigMap((home / "none.dat").c_str(), read), CONFIG_MISSING);
  EXPECT_EQ(read.size(), 1);
  EXPECT_EQ(listBadCopies((home / "none.dat").c_str()).size(), 0);
}

TEST(ConfigFileTest, EveryBadFileKeepsItsOwnCopyAndTheNewestFewStay) {
  TempHome home;
  std::string path = home / "config.dat";
  TempHome::write(path + ".bad", "from an older version");
  TempHome::write(path + ".7.bad", "a copy of another number");
  TempHome::write(path + ".profiles.1.bad", "profile data");
  const int bad = kKeptBadCopies + 3;
  for (int i = 0; i < bad; ++i) {
    TempHome::write(path, "damaged " + std::to_string(i));
    Hash<String, String> read;
    EXPECT_EQ(readConfigMap(path.c_str(), read), CONFIG_BAD);
  }
  // Numbered after the highest in use; older numbered ones give way.
  Qel::List<String> copies = listBadCopies(path.c_str());
  ASSERT_EQ(copies.size(), kKeptBadCopies);
  for (int k = 0; k < kKeptBadCopies; ++k) {
    int i = bad - kKeptBadCopies + k;
    EXPECT_EQ(std::string(copies[k].getChars()), path + "." + std::to_string(8 + i) + ".bad");
    EXPECT_EQ(TempHome::read(copies[k].getChars()), "damaged " + std::to_string(i));
  }
  EXPECT_EQ(TempHome::read(path + ".bad"), "from an older version");
  EXPECT_EQ(TempHome::read(path + ".profiles.1.bad"), "profile data");
}

TEST(ConfigFileTest, BadCopiesOfBytesAreNewUnlessTheNewestHoldsThem) {
  TempHome home;
  std::string base = home / "hm.dat.profiles";
  String first = saveBadCopy(base.c_str(), "one", 3);
  EXPECT_EQ(std::string(first.getChars()), base + ".1.bad");
  EXPECT_STREQ(saveBadCopy(base.c_str(), "one", 3).getChars(), first.getChars());
  EXPECT_EQ(std::string(saveBadCopy(base.c_str(), "two", 3).getChars()), base + ".2.bad");
  EXPECT_EQ(std::string(saveBadCopy(base.c_str(), "one", 3).getChars()), base + ".3.bad");
  EXPECT_EQ(TempHome::read(base + ".1.bad"), "one");
  EXPECT_EQ(TempHome::read(base + ".2.bad"), "two");
  EXPECT_EQ(filesIn(home.path()), 3);
  // A copy that can't be written is an error, and nothing stays behind.
  detail::setSaveFailureAfter(1);
  EXPECT_THROW(saveBadCopy(base.c_str(), "three", 5), Qel::FileAccessException);
  detail::setSaveFailureAfter(-1);
  EXPECT_EQ(filesIn(home.path()), 3);
}

TEST(ConfigFileTest, TemporaryFilesOfInterruptedSavesAreRemoved) {
  TempHome home;
  std::string path = home / "hm.dat";
  for (const char* name : {"hm.dat.tmp-a1B2c3", "hm.dat.profiles.tmp-Zz09yX"}) TempHome::write(home / name, "part");
  for (const char* name : {"hm.dat", "hm.dat.tmp-short", "other.dat.tmp-a1B2c3", "hm.dat.1.bad"})
    TempHome::write(home / name, "keep");
  fs::create_directory(home / "hm.dat.tmp-folder");
  Qel::List<String> removed = removeInterruptedSaves(path.c_str());
  EXPECT_EQ(removed.size(), 2);
  EXPECT_FALSE(TempHome::exists(home / "hm.dat.tmp-a1B2c3"));
  EXPECT_FALSE(TempHome::exists(home / "hm.dat.profiles.tmp-Zz09yX"));
  EXPECT_EQ(filesIn(home.path()), 5);
}

// Damaged files give state 2, leave the map alone and are set aside.
class BadConfigTest : public ::testing::TestWithParam<const char*> {};

TEST_P(BadConfigTest, BadFileIsSetAsideWithItsBytes) {
  TempHome home;
  std::string path = home / "config.dat";
  writeConfigMap(path.c_str(), sampleSettings());
  std::string good = TempHome::read(path);
  std::string bytes;
  std::string kind = GetParam();
  if (kind == "random") {
    std::mt19937 gen(7);
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>(gen());
  } else if (kind == "truncated-half") {
    bytes = good.substr(0, good.size() / 2);
  } else if (kind == "truncated-tail") {
    bytes = good.substr(0, good.size() - 3);  // only the checksum is cut
  } else if (kind == "trailer-flipped") {
    bytes = good;
    bytes[bytes.size() - 1] ^= 0x40;
  }
  TempHome::write(path, bytes);

  Hash<String, String> read;
  read.set("SoundVolume", "255");
  EXPECT_EQ(readConfigMap(path.c_str(), read), CONFIG_BAD);
  EXPECT_EQ(read.size(), 1);
  EXPECT_STREQ(read.get("SoundVolume").getChars(), "255");
  EXPECT_FALSE(TempHome::exists(path));
  EXPECT_EQ(TempHome::read(path + ".1.bad"), bytes);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BadConfigTest,
                         ::testing::Values("random", "truncated-half", "truncated-tail", "trailer-flipped", "empty"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string n = info.param;
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

TEST(ConfigFileTest, FailureInTheMiddleOfASaveKeepsTheOldFile) {
  TempHome home;
  std::string path = home / "config.dat";
  writeConfigMap(path.c_str(), sampleSettings());
  std::string old = TempHome::read(path);

  Hash<String, String> bigger = sampleSettings();
  for (int i = 0; i < 200; ++i) bigger.set(String::format("key%d", i), String::format("value %d", i * 7919));
  detail::setSaveFailureAfter(static_cast<int>(old.size() / 2));
  EXPECT_THROW(writeConfigMap(path.c_str(), bigger), Qel::FileAccessException);
  detail::setSaveFailureAfter(-1);

  EXPECT_EQ(TempHome::read(path), old);
  EXPECT_EQ(filesIn(home.path()), 1);
  Hash<String, String> read;
  EXPECT_EQ(readConfigMap(path.c_str(), read), CONFIG_READ);
  expectSame(read, sampleSettings());
}

TEST(ConfigFileTest, UnwritableFolderRaisesTheFileError) {
  TempHome home;
  TempHome::write(home / "blocker", "a file, not a folder");
  std::string path = home / "blocker/config.dat";
  EXPECT_THROW(writeConfigMap(path.c_str(), sampleSettings()), Qel::FileAccessException);
}

TEST(ConfigFileTest, FileNameFollowsTheUserFolder) {
  TempHome home;
  setConfigFileName("hm", "Brightwell\\Hollowmere");
  EXPECT_STREQ(getConfigFileName().getChars(), (home / "data/Brightwell/Hollowmere/hm.dat").c_str());
  EXPECT_TRUE(fs::is_directory(home / "data/Brightwell/Hollowmere"));
}

}  // namespace
