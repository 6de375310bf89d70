/*
 * Checks how a map of settings is written to disk, read back and recovered when a save or a file
 * goes bad. Each test builds its own TempHome, writes files through the config functions or as raw
 * bytes, then looks both at the returned state and at what is left in the folder. The map passed
 * to a read may already hold defaults, so several tests fill it first and check what became of
 * them. The save failure switch in detail outlives a single call, so a test that sets it must put
 * it back to -1 before other saves run.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/configfile.h"
#include "qel2/error.h"
#include "qel2/memstream.h"
#include "qel2/objectstreamer.h"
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
  // Control bytes here and the empty key below are content a text format could lose or misparse;
  // the round trip must keep both.
  map.set("Name", "Anna \x01\x02 with bytes");
  map.set("", "empty key");
  return map;
}

// Equal sizes plus every key of a being found in b make the key sets equal, so b need not be
// walked as well. A failed ASSERT leaves only this helper; the calling test carries on.
void expectSame(const Hash<String, String>& a, const Hash<String, String>& b) {
  ASSERT_EQ(a.size(), b.size());
  Qel::List<String> keys = a.getKeys();
  for (int i = 0; i < keys.size(); ++i) {
    ASSERT_TRUE(b.hasKey(keys[i])) << keys[i].getChars();
    EXPECT_STREQ(a.get(keys[i]).getChars(), b.get(keys[i]).getChars());
  }
}

// Counts the direct entries of the folder, subfolders included, without going down into them.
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

// A missing file leaves the caller's map as it was and, having no bytes to keep, produces no bad
// copy.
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
  // This sets the highest number in use to 7, so the first damaged file below becomes .8.bad.
  TempHome::write(path + ".7.bad", "a copy of another number");
  TempHome::write(path + ".profiles.1.bad", "profile data");
  // Three more than the limit, so that the oldest numbered copies have to be dropped.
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
    // The list runs from oldest to newest. For k = 0, i is 3 whatever the limit is, so the first
    // copy left is .11.bad holding "damaged 3"; .7.bad to .10.bad are gone.
    int i = bad - kKeptBadCopies + k;
    EXPECT_EQ(std::string(copies[k].getChars()), path + "." + std::to_string(8 + i) + ".bad");
    EXPECT_EQ(TempHome::read(copies[k].getChars()), "damaged " + std::to_string(i));
  }
  // The copy without a number and the one of the profiles share the prefix but not the numbering,
  // so they neither count towards the limit nor get removed.
  EXPECT_EQ(TempHome::read(path + ".bad"), "from an older version");
  EXPECT_EQ(TempHome::read(path + ".profiles.1.bad"), "profile data");
}

TEST(ConfigFileTest, BadCopiesOfBytesAreNewUnlessTheNewestHoldsThem) {
  TempHome home;
  std::string base = home / "hm.dat.profiles";
  String first = saveBadCopy(base.c_str(), "one", 3);
  EXPECT_EQ(std::string(first.getChars()), base + ".1.bad");
  // The newest copy already holds these bytes, so its name comes back and no file is added.
  EXPECT_STREQ(saveBadCopy(base.c_str(), "one", 3).getChars(), first.getChars());
  EXPECT_EQ(std::string(saveBadCopy(base.c_str(), "two", 3).getChars()), base + ".2.bad");
  // Only the newest copy is compared: .1.bad also holds "one", but .2.bad came after it, so a
  // third copy is made.
  EXPECT_EQ(std::string(saveBadCopy(base.c_str(), "one", 3).getChars()), base + ".3.bad");
  EXPECT_EQ(TempHome::read(base + ".1.bad"), "one");
  EXPECT_EQ(TempHome::read(base + ".2.bad"), "two");
  EXPECT_EQ(filesIn(home.path()), 3);
  // A copy that can't be written is an error, and nothing stays behind.
  detail::setSaveFailureAfter(1);
  EXPECT_THROW(saveBadCopy(base.c_str(), "three", 5), Qel::FileAccessException);
  // EXPECT_THROW doesn't end the test when it fails, so this reset is reached either way.
  detail::setSaveFailureAfter(-1);
  EXPECT_EQ(filesIn(home.path()), 3);
}

TEST(ConfigFileTest, TemporaryFilesOfInterruptedSavesAreRemoved) {
  TempHome home;
  std::string path = home / "hm.dat";
  for (const char* name : {"hm.dat.tmp-a1B2c3", "hm.dat.profiles.tmp-Zz09yX"}) TempHome::write(home / name, "part");
  // These must stay: the ending "short" has five characters where the removed files have six,
  // other.dat belongs to another base name, and the last is a bad copy.
  for (const char* name : {"hm.dat", "hm.dat.tmp-short", "other.dat.tmp-a1B2c3", "hm.dat.1.bad"})
    TempHome::write(home / name, "keep");
  // The name fits the pattern, as "folder" has six letters, but a directory is not an interrupted
  // save.
  fs::create_directory(home / "hm.dat.tmp-folder");
  Qel::List<String> removed = removeInterruptedSaves(path.c_str());
  EXPECT_EQ(removed.size(), 2);
  EXPECT_FALSE(TempHome::exists(home / "hm.dat.tmp-a1B2c3"));
  EXPECT_FALSE(TempHome::exists(home / "hm.dat.profiles.tmp-Zz09yX"));
  // Four kept files and the folder make five entries.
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
    // A fixed seed gives the same 300 bytes on every run, so a failure can be repeated.
    std::mt19937 gen(7);
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>(gen());
  } else if (kind == "truncated-half") {
    bytes = good.substr(0, good.size() / 2);
  } else if (kind == "truncated-tail") {
    bytes = good.substr(0, good.size() - 3);  // only the checksum is cut
  } else if (kind == "trailer-flipped") {
    bytes = good;
    // Flipping one bit changes the last byte whatever its value, while the length stays right. The
    // kind "empty" matches no branch and leaves bytes empty.
    bytes[bytes.size() - 1] ^= 0x40;
  }
  TempHome::write(path, bytes);

  Hash<String, String> read;
  // This differs from the 17 in the good file, so a partly applied read would show up.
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
                           // Test names may hold only letters, digits and underscores, so
                           // "truncated-half" becomes "truncated_half".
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
  // The map has to be large and varied enough that its compressed form still passes the failure
  // point, half the size of the old file.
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
  // A regular file stands where the path needs a folder, so the save can't create anything beneath
  // it.
  TempHome::write(home / "blocker", "a file, not a folder");
  std::string path = home / "blocker/config.dat";
  EXPECT_THROW(writeConfigMap(path.c_str(), sampleSettings()), Qel::FileAccessException);
}

TEST(ConfigFileTest, FileNameFollowsTheUserFolder) {
  TempHome home;
  setConfigFileName("hm", "Brightwell\\Hollowmere");
  // The backslash in the given folder comes out as a path separator, and .dat is added to the
  // name.
  EXPECT_STREQ(getConfigFileName().getChars(), (home / "data/Brightwell/Hollowmere/hm.dat").c_str());
  EXPECT_TRUE(fs::is_directory(home / "data/Brightwell/Hollowmere"));
}

}  // namespace

namespace {

// Saves made often go to the latest file beside the configuration; a start
// reads whichever of the two holds the later save, and a latest file that
// can't be read is set aside.
TEST(ConfigFileTest, AStartReadsTheLaterOfTheFileAndItsLatestSave) {
  TempHome home;
  const std::string path = home / "hm.dat";
  const std::string latest = latestConfigFileOf(path.c_str()).getChars();
  EXPECT_EQ(latest, path + ".latest");
  Hash<String, String> older = sampleSettings(), newer = sampleSettings();
  // Only this entry differs between the two maps, so it tells which file was read.
  older.set("Progress", "older");
  newer.set("Progress", "newer");
  struct Case {
    const char* name;
    uint32_t fileSerial, latestSerial;
    const char* file;    // the file's bytes: "" written, else as given
    const char* latest;  // likewise; null: none
    const char* progress;
    bool fromLatest;
  };
  // The higher number wins, and a tie goes to the main file. A damaged or missing file loses even
  // with the higher number, as in the fifth case, where 4 is read although the latest save was 5.
  const Case cases[] = {
      {"the latest save is later", 4, 5, "", "", "newer", true},
      {"the file is later", 6, 5, "", "", "older", false},
      {"the same save", 5, 5, "", "", "older", false},
      {"no latest file", 5, 0, "", nullptr, "older", false},
      {"the latest file damaged", 4, 5, "", "damaged", "older", false},
      {"the file damaged", 4, 5, "damaged", "", "newer", true},
      {"no file", 0, 5, nullptr, "", "newer", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the folder also removes earlier bad copies, so that numbering starts at 1 again for
    // the check at the end of the loop.
    for (const auto& entry : fs::directory_iterator(home.path())) fs::remove(entry.path());
    if (c.file && !*c.file) writeConfigMap(path.c_str(), older, c.fileSerial);
    if (c.file && *c.file) TempHome::write(path, c.file);
    if (c.latest && !*c.latest) writeLatestConfigMap(path.c_str(), newer, c.latestSerial);
    if (c.latest && *c.latest) TempHome::write(latest, c.latest);
    Hash<String, String> read;
    const SavedConfig found = readSavedConfig(path.c_str(), read);
    EXPECT_EQ(found.state, CONFIG_READ);
    EXPECT_EQ(found.fromLatest, c.fromLatest);
    EXPECT_EQ(found.serial, c.fromLatest ? c.latestSerial : c.fileSerial);
    EXPECT_STREQ(read.get("Progress").getChars(), c.progress);
    if (c.latest && *c.latest) {
      // The overall state is still CONFIG_READ, since the main file was usable; the damage is
      // reported separately and the copy is named after the latest file.
      EXPECT_EQ(found.latestState, CONFIG_BAD);
      EXPECT_FALSE(fs::exists(latest));
      EXPECT_EQ(TempHome::read(latest + ".1.bad"), c.latest);
    }
  }
}

// The number of the save follows the map: a file without it (written before
// it was kept) reads as save 0, and a reader that stops after the map reads
// a file with it as before.
TEST(ConfigFileTest, TheSavesNumberFollowsTheMapAndMayBeMissing) {
  TempHome home;
  const std::string path = home / "hm.dat";
  writeConfigMap(path.c_str(), sampleSettings(), 7);
  std::string bytes = TempHome::read(path);
  std::vector<unsigned char> inflated(1 << 16);
  // uncompress takes the buffer's capacity in size and replaces it with the real length, which the
  // steps below rely on.
  uLongf size = static_cast<uLongf>(inflated.size());
  ASSERT_EQ(uncompress(inflated.data(), &size, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()), Z_OK);
  {
    Qel::MemStream view(inflated.data(), static_cast<int>(size));
    Qel::ObjectStreamer streamer(&view, false);
    // Starts at 1 so that the 0 expected below can only come from the stream.
    char version = 1;
    streamer.readChar(version);
    EXPECT_EQ(version, 0);
    Hash<String, String> map;
    map.persistFrom(streamer);
    expectSame(map, sampleSettings());
    // After the version byte and the map, just the four bytes of the save's number remain.
    EXPECT_EQ(view.remainingBytes(), 4);
  }
  // The same file without its number.
  std::vector<unsigned char> cut(compressBound(size - 4));
  uLongf cutSize = static_cast<uLongf>(cut.size());
  ASSERT_EQ(compress(cut.data(), &cutSize, inflated.data(), size - 4), Z_OK);
  TempHome::write(path, std::string(reinterpret_cast<const char*>(cut.data()), cutSize));
  Hash<String, String> read;
  // A value that is neither 0 nor the 7 saved above shows that the read really sets it.
  uint32_t serial = 99;
  EXPECT_EQ(readConfigMap(path.c_str(), read, &serial), CONFIG_READ);
  EXPECT_EQ(serial, 0u);
  expectSame(read, sampleSettings());
}

}  // namespace
