/*
 * Runs one GameApp at a time against real files in a temporary home, and checks what it holds in
 * memory, what reaches the disk and what it logs. Settings, profiles, resources, cached images,
 * language packs, string tables and scripts are covered. The base fixture opens the log and names
 * the configuration file before it creates the application, and the image and language fixtures
 * build on it. Profiles travel as one escaped text value in the application's settings, so a
 * profile test often goes from manager to settings to file and back. Resource tests fill in-memory
 * sources and hand them to the application.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "core/applog.h"
#include "core/configfile.h"
#include "core/gameapp.h"
#include "core/layout.h"
#include "core/profilemanager.h"
#include "core/savefile.h"
#include "qel2/error.h"
#include "qel2/memstream.h"
#include "qel2/resource.h"
#include "core/scriptreader.h"
#include "apptestkit.h"
#include "graphics/font.h"
#include "temphome.h"
#include "ui/theme.h"

namespace fs = std::filesystem;
using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// Copies the bytes of the text without a terminating zero. Adding a name the source already holds
// must make the new text the one that is found: the script error cases put a new main.txt in the
// same source for each case.
void addText(Qel::MemoryResourceProvider* source, const char* name, const std::string& text) {
  auto* r = new Qel::Resource(static_cast<int>(text.size()), nullptr, true);
  std::memcpy(r->getData(), text.data(), text.size());
  source->addResource(name, r);
}

// A temporary HOME with its own log and configuration file, and one
// application object.
class AppTest : public ::testing::Test {
 protected:
  // The order matters: the log is open and the configuration name is set before the application
  // exists. home is a member, so the temporary folder is there before the path in m_config is
  // worked out.
  void SetUp() override {
    m_log = home / "test.log";
    openLogPath(m_log.c_str());
    setConfigFileName("hm", "Brightwell\\Hollowmere");
    m_config = getConfigFileName().getChars();
    app = new GameApp();
  }
  // The application goes first, so that anything logged while it is destroyed still finds an open
  // log. A test that deletes app itself must put a new one in its place, or this would delete it
  // twice.
  void TearDown() override {
    delete app;
    closeLogFile();
  }
  // Reads the file while the log is still open, so the checks depend on each line reaching the
  // disk as it is logged.
  std::string logText() { return TempHome::read(m_log); }
  // The source is handed over empty and the test fills it through the returned pointer. That does
  // not work for alias files, which are read at the moment of adding; tests with aliases fill
  // their source first and add it themselves.
  Qel::MemoryResourceProvider* addSource(bool atFront = false) {
    auto* source = new Qel::MemoryResourceProvider();
    app->addResourceProvider(source, atFront);
    return source;
  }

  TempHome home;
  GameApp* app = nullptr;
  std::string m_log;
  std::string m_config;
};

// --- configuration ---

TEST_F(AppTest, MissingConfigGivesDefaultsAndWritesThem) {
  app->loadConfig();
  EXPECT_EQ(app->getConfigState(), CONFIG_MISSING);
  EXPECT_STREQ(app->getConfig("Fullscreen").getChars(), "TRUE");
  EXPECT_STREQ(app->getConfig("SoundVolume").getChars(), "255");
  EXPECT_STREQ(app->getConfig("MusicVolume").getChars(), "255");
  EXPECT_STREQ(app->getConfig("CustomCursor").getChars(), "YES");
  EXPECT_STREQ(app->getConfig("Unknown").getChars(), "");
  EXPECT_TRUE(app->isFullscreenConfigured());

  // Reads the file directly, so that the values held by the application can't hide a write that
  // never happened.
  Qel::Hash<String, String> onDisk;
  EXPECT_EQ(readConfigMap(m_config.c_str(), onDisk), CONFIG_READ);
  EXPECT_EQ(onDisk.size(), 4);  // getConfig of an unknown key added nothing
  EXPECT_STREQ(onDisk.get("CustomCursor").getChars(), "YES");
}

// Volumes are limited to 0..255 when they are loaded: 300 becomes 255 and -4 becomes 0.
// CustomCursor is not in the file and gets its default, while the key Player, which has no
// default, is kept as it is.
TEST_F(AppTest, ConfigRoundTripClampsVolumesAndKeepsDefaults) {
  Qel::Hash<String, String> file;
  file.set("MusicVolume", "300");
  file.set("SoundVolume", "-4");
  file.set("Fullscreen", "FALSE");
  file.set("Player", "Anna");
  writeConfigMap(m_config.c_str(), file);

  app->loadConfig();
  EXPECT_EQ(app->getConfigState(), CONFIG_READ);
  EXPECT_STREQ(app->getConfig("MusicVolume").getChars(), "255");
  EXPECT_STREQ(app->getConfig("SoundVolume").getChars(), "0");
  EXPECT_STREQ(app->getConfig("Fullscreen").getChars(), "FALSE");
  EXPECT_STREQ(app->getConfig("CustomCursor").getChars(), "YES");
  EXPECT_STREQ(app->getConfig("Player").getChars(), "Anna");

  app->setConfig("Player", "Bert");
  EXPECT_TRUE(app->saveConfig());
  // This value is never saved, so the reload has to replace it with "Bert" from the file.
  app->setConfig("Player", "changed in memory");
  app->loadConfig();
  EXPECT_STREQ(app->getConfig("Player").getChars(), "Bert");
  EXPECT_STREQ(app->getConfig("MusicVolume").getChars(), "255");
}

// A save of the settings the file already holds, flushed, writes nothing:
// each save replaces the file (a new inode).
TEST_F(AppTest, SettingsTheFileHoldsAreNotWrittenAgain) {
  // Gives 0 when the file can't be examined. The first result is therefore checked against 0, as
  // two missing files would otherwise compare as equal.
  const auto inode = [this] {
    struct stat info;
    return stat(m_config.c_str(), &info) == 0 ? info.st_ino : 0;
  };
  app->loadConfig();
  const auto written = inode();
  ASSERT_NE(written, 0u);
  EXPECT_TRUE(app->saveConfig());
  EXPECT_EQ(inode(), written);
  // A new application knows nothing of the earlier save, so it has to learn from loading that the
  // file already matches its settings.
  delete app;
  app = new GameApp();
  app->loadConfig();
  EXPECT_TRUE(app->saveConfig());
  EXPECT_EQ(inode(), written);

  app->setConfig("Player", "Anna");
  EXPECT_TRUE(app->saveConfig());
  const auto changed = inode();
  EXPECT_NE(changed, written);
  Qel::Hash<String, String> onDisk;
  ASSERT_EQ(readConfigMap(m_config.c_str(), onDisk), CONFIG_READ);
  EXPECT_STREQ(onDisk.get("Player").getChars(), "Anna");
  // After a save to the latest file the file is older: it is written again.
  EXPECT_TRUE(app->saveLatestConfig());
  EXPECT_TRUE(app->saveConfig());
  // Compared with the file just replaced and not with the first one, whose inode number the file
  // system is free to hand out again.
  EXPECT_NE(inode(), changed);
}

TEST_F(AppTest, BadConfigIsSetAsideAndReplacedByDefaults) {
  std::string junk;
  // The fixed seed gives the same 500 bytes in every run, zeros and line ends included if they
  // occur.
  std::mt19937 gen(11);
  for (int i = 0; i < 500; ++i) junk += static_cast<char>(gen());
  TempHome::write(m_config, junk);

  app->loadConfig();
  EXPECT_EQ(app->getConfigState(), CONFIG_BAD);
  EXPECT_NE(logText().find("G: ** Bad config, using defaults **\n"), std::string::npos);
  EXPECT_STREQ(app->getConfig("SoundVolume").getChars(), "255");
  // The damaged file is kept byte for byte under a numbered name before the defaults take its
  // place.
  EXPECT_EQ(TempHome::read(m_config + ".1.bad"), junk);
  Qel::Hash<String, String> onDisk;
  EXPECT_EQ(readConfigMap(m_config.c_str(), onDisk), CONFIG_READ);

  // A second damaged file leaves the first copy alone.
  TempHome::write(m_config, "damaged again");
  app->loadConfig();
  EXPECT_EQ(app->getConfigState(), CONFIG_BAD);
  EXPECT_EQ(TempHome::read(m_config + ".1.bad"), junk);
  EXPECT_EQ(TempHome::read(m_config + ".2.bad"), "damaged again");
}

TEST_F(AppTest, InterruptedSavesAreRemovedAtStart) {
  // A name of this form beside the configuration file is taken for the remains of a save. Its
  // content is never used as settings, so the state below is still CONFIG_MISSING.
  std::string left = m_config + ".tmp-Ab12Cd";
  TempHome::write(left, "half a save");
  app->loadConfig();
  EXPECT_FALSE(TempHome::exists(left));
  EXPECT_NE(logText().find("G: Removed interrupted save " + left + "\n"), std::string::npos);
  EXPECT_EQ(app->getConfigState(), CONFIG_MISSING);
}

TEST_F(AppTest, ConfigPathThatIsAFolderIsReportedOnce) {
  // With a folder at the path itself, the load, the save and the exit each meet the same obstacle,
  // yet the message may appear only once among the three.
  fs::create_directories(m_config);
  app->loadConfig();
  EXPECT_EQ(app->getConfigState(), CONFIG_BAD);
  EXPECT_FALSE(app->saveConfig());
  app->onExitApp();
  std::string log = logText();
  std::string line = "G: ** Config " + m_config + " is a folder, settings are not saved **\n";
  size_t at = log.find(line);
  ASSERT_NE(at, std::string::npos) << log;
  // Searching on from one past the first hit finds a second copy if there is one.
  EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
  EXPECT_EQ(log.find("Config not saved"), std::string::npos) << log;
  EXPECT_EQ(log.find("Bad config"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_directory(m_config));
  // The folder standing at the path is the only entry beside which nothing else was left: no
  // temporary file and no copy set aside.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(m_config).parent_path()), fs::directory_iterator()), 1);
}

TEST_F(AppTest, UnwritableConfigFolderDoesNotStopTheProgram) {
  // The per-user folder is gone and a file stands in its place.
  fs::remove_all(fs::path(m_config).parent_path());
  // A plain file in place of the folder makes every write below it fail, even for a user whom
  // permission bits would not stop.
  TempHome::write(fs::path(m_config).parent_path().string(), "not a folder");
  app->loadConfig();
  EXPECT_EQ(app->getConfigState(), CONFIG_MISSING);
  app->setConfig("SoundVolume", "12");
  EXPECT_FALSE(app->saveConfig());
  // A failed save leaves the value in memory, so the running program goes on with it.
  EXPECT_STREQ(app->getConfig("SoundVolume").getChars(), "12");
  EXPECT_NE(logText().find("G: ** Config not saved : "), std::string::npos);
}

// Loading gave Fullscreen its default TRUE, so FALSE in the file shows that the exit stored the
// real screen state over the setting. The volumes are written as configured, 77 and the default
// 255.
TEST_F(AppTest, ExitStoresTheScreenStateAndKeepsSilentVolumes) {
  app->loadConfig();
  app->setConfig("SoundVolume", "77");
  app->onExitApp();
  Qel::Hash<String, String> onDisk;
  ASSERT_EQ(readConfigMap(m_config.c_str(), onDisk), CONFIG_READ);
  EXPECT_STREQ(onDisk.get("Fullscreen").getChars(), "FALSE");  // no video driver: windowed
  EXPECT_STREQ(onDisk.get("SoundVolume").getChars(), "77");
  EXPECT_STREQ(onDisk.get("MusicVolume").getChars(), "255");
}

// --- profiles ---

struct TestProfile : ProfileData {
  int score = 0;
  // The base part goes first and the score after it. The fields carry no names in the stream, so
  // persistFrom has to read them in exactly this order.
  void persistTo(Qel::ObjectStreamer* s) override {
    ProfileData::persistTo(s);
    s->writeInt(score);
  }
  void persistFrom(Qel::ObjectStreamer* s) override {
    ProfileData::persistFrom(s);
    s->readInt(score);
  }
};
using TestProfiles = ProfileManagerImpl<TestProfile>;

// Profiles are keyed by the trimmed, lower-case name, while the profile keeps the name as it was
// given. "Anna " is stored under "anna", so "  anna" is a duplicate and asserts, "ANNA" finds it,
// and getName still returns the trailing space.
TEST_F(AppTest, ProfilesRoundTripThroughTheConfigFile) {
  {
    TestProfiles profiles;
    profiles.createProfile("Anna ")->score = 7;
    profiles.createProfile("Bert")->score = -3;
    EXPECT_THROW(profiles.createProfile("  anna"), Qel::AssertFailException);
    EXPECT_EQ(profiles.getProfile("ANNA")->score, 7);
  }  // the destructor saves
  // Reads the file again, so that the profiles below come from the disk and not from settings
  // still in memory.
  app->loadConfig();
  TestProfiles profiles;
  profiles.loadProfiles();
  List<String> names = profiles.getProfileNames();
  ASSERT_EQ(names.size(), 2);
  EXPECT_STREQ(names[0].getChars(), "anna");
  EXPECT_STREQ(names[1].getChars(), "bert");
  EXPECT_STREQ(profiles.getProfile("anna")->getName().getChars(), "Anna ");
  EXPECT_EQ(profiles.getProfile("bert")->score, -3);
  profiles.deleteProfile("ANNA");
  EXPECT_FALSE(profiles.hasProfile("anna"));
  // Asking for an absent profile throws instead of returning null; hasProfile is the way to ask
  // first.
  EXPECT_THROW(profiles.getProfile("anna"), Qel::FatalErrorException);
}

// TestProfiles saved often go to the latest file only, without waiting for the
// disk; the next start reads them, until a flushed save is later.
TEST_F(AppTest, ProfilesSavedToTheLatestFileAreReadByTheNextStart) {
  app->loadConfig();
  std::string flushed, latest;
  {
    TestProfiles profiles;
    profiles.createProfile("Anna")->score = 1;
    ASSERT_TRUE(profiles.saveProfiles());
    // This text holds score 1. The save with false below must leave it untouched and put score 2
    // in the .latest file only.
    flushed = TempHome::read(m_config);
    profiles.getProfile("anna")->score = 2;
    ASSERT_TRUE(profiles.saveProfiles(false));
    EXPECT_EQ(TempHome::read(m_config), flushed);
    latest = TempHome::read(m_config + ".latest");
    EXPECT_FALSE(latest.empty());
  }
  // A kill leaves the files as they were: the store's own save at its end
  // is undone.
  delete app;
  // Both files are put back after the application is gone and before the next one loads, so
  // nothing can overwrite them in between.
  TempHome::write(m_config, flushed);
  TempHome::write(m_config + ".latest", latest);
  app = new GameApp();
  app->loadConfig();
  EXPECT_NE(logText().find("G: Config read from the latest save\n"), std::string::npos);
  {
    TestProfiles profiles;
    profiles.loadProfiles();
    EXPECT_EQ(profiles.getProfile("anna")->score, 2);
    // Score 3 is saved with a flush, which makes the main file newer than the .latest file that
    // still tells of 2. The third start must therefore take the main file and find 3.
    profiles.getProfile("anna")->score = 3;
    ASSERT_TRUE(profiles.saveProfiles());
  }
  delete app;
  app = new GameApp();
  app->loadConfig();
  TestProfiles profiles;
  profiles.loadProfiles();
  EXPECT_EQ(profiles.getProfile("anna")->score, 3);
}

// Builds by hand the bytes a manager would store: the number of profiles, then for each one its
// name, a zero byte, the name again and the score. The loader must cope with the order of the
// bytes by itself, since nothing here tells it which was used.
TEST_F(AppTest, ProfilesWrittenInTheOtherByteOrderAreRead) {
  Qel::MemStream bytes;
  bytes.setByteOrder(false);
  {
    Qel::ObjectStreamer s(&bytes, false);
    s.writeInt(2);
    for (const char* name : {"Cleo", "Dan"}) {
      s.writeString(name);
      s.writeChar(0);
      s.writeString(name);
      // The score depends on the length of the name, 1004 for Cleo and 1003 for Dan, so swapped
      // profiles or wrongly ordered bytes show up in the checks.
      s.writeInt(1000 + static_cast<int>(std::strlen(name)));
    }
  }
  // The raw bytes contain zeros, which would end a value passed as a C string, so they are escaped
  // into plain text first.
  app->setConfig(ProfileManager::CONFIG_KEY, Qel::escapeBytes(bytes.getData(), bytes.size()).getChars());
  TestProfiles profiles;
  profiles.loadProfiles();
  EXPECT_FALSE(profiles.isStoredDataUnreadable());
  ASSERT_EQ(profiles.getProfileCount(), 2);
  EXPECT_EQ(profiles.getProfile("cleo")->score, 1004);
  EXPECT_EQ(profiles.getProfile("dan")->score, 1003);
}

// An empty value and an unreadable one are treated differently: the first leaves the held profiles
// alone, the second empties the list and raises the flag. While the flag is up and nothing has
// changed, a save must write the unreadable text back and not an empty list.
TEST_F(AppTest, UnreadableProfileDataIsKeptUntilTheProfilesChange) {
  TestProfiles profiles;
  profiles.createProfile("Keep");
  app->setConfig(ProfileManager::CONFIG_KEY, "");
  profiles.loadProfiles();  // an empty value leaves the held profiles
  EXPECT_EQ(profiles.getProfileCount(), 1);

  // A good blob cut short, and a count that the bytes can't hold.
  profiles.saveProfiles();
  String good = app->getConfig(ProfileManager::CONFIG_KEY);
  Qel::MemStream counted;
  {
    Qel::ObjectStreamer s(&counted, false);
    // Announces 50 profiles and then ends, so the loader has to notice that the data can't hold
    // what the count promises.
    s.writeInt(50);
  }
  String bigCount = Qel::escapeBytes(counted.getData(), counted.size());
  for (const String& bad : {good.left(good.length() - 2), bigCount}) {
    app->setConfig(ProfileManager::CONFIG_KEY, bad.getChars());
    profiles.loadProfiles();
    EXPECT_TRUE(profiles.isStoredDataUnreadable());
    EXPECT_EQ(profiles.getProfileCount(), 0);
    profiles.saveProfiles();
    EXPECT_STREQ(app->getConfig(ProfileManager::CONFIG_KEY).getChars(), bad.getChars());
    Qel::Hash<String, String> onDisk;
    ASSERT_EQ(readConfigMap(m_config.c_str(), onDisk), CONFIG_READ);
    EXPECT_STREQ(onDisk.get(ProfileManager::CONFIG_KEY).getChars(), bad.getChars());
  }
  // A change made by the user of the manager is what allows the unreadable value to be replaced.
  // It is compared with bigCount because that was the last bad value set in the loop.
  profiles.createProfile("New");
  profiles.saveProfiles();
  EXPECT_STRNE(app->getConfig(ProfileManager::CONFIG_KEY).getChars(), bigCount.getChars());
  profiles.loadProfiles();
  EXPECT_EQ(profiles.getProfileCount(), 1);
}

// A manager that has neither loaded nor changed anything can't tell an empty list from profiles it
// never read. Its save still succeeds, but it must leave the stored value as it found it.
TEST_F(AppTest, ManagerThatNeverLoadedLeavesTheStoredProfiles) {
  {
    TestProfiles first;
    first.createProfile("Anna")->score = 5;
  }  // changed: the destructor saves
  String stored = app->getConfig(ProfileManager::CONFIG_KEY);
  // Makes sure the comparison below is not one between two empty strings.
  ASSERT_GT(stored.length(), 0);
  {
    TestProfiles idle;
    EXPECT_TRUE(idle.saveProfiles());  // the file, but not an empty list
  }
  EXPECT_STREQ(app->getConfig(ProfileManager::CONFIG_KEY).getChars(), stored.getChars());
  app->loadConfig();
  TestProfiles profiles;
  profiles.loadProfiles();
  ASSERT_EQ(profiles.getProfileCount(), 1);
  EXPECT_EQ(profiles.getProfile("anna")->score, 5);
  profiles.deleteProfile("anna");
}  // a manager that loaded saves what it holds, even nothing

TEST_F(AppTest, ManagerThatLoadedSavesEvenNoProfiles) {
  {
    TestProfiles first;
    first.createProfile("Anna");
  }
  {
    TestProfiles profiles;
    profiles.loadProfiles();
    profiles.deleteProfile("anna");
  }
  TestProfiles after;
  // An empty list that was saved on purpose reads back as good data with no profiles, not as
  // damage.
  after.loadProfiles();
  EXPECT_EQ(after.getProfileCount(), 0);
  EXPECT_FALSE(after.isStoredDataUnreadable());
}

TEST_F(AppTest, FailedProfileSaveIsReported) {
  TestProfiles profiles;
  profiles.createProfile("Anna");
  EXPECT_TRUE(profiles.saveProfiles());
  fs::remove_all(fs::path(m_config).parent_path());
  TempHome::write(fs::path(m_config).parent_path().string(), "not a folder");
  // The new profile makes the settings differ from the last save. Without a change there might be
  // nothing to write, and the save would not run into the missing folder.
  profiles.createProfile("Bert");
  EXPECT_FALSE(profiles.saveProfiles());
}

// The copy is made when loading finds the damage, before any save. Once it exists, the next change
// may replace the value in the settings; the copy itself is never overwritten, and other damage
// gets the next free number.
TEST_F(AppTest, UnreadableProfileDataIsCopiedBeforeItIsReplaced) {
  const std::string copy = m_config + ".profiles.1.bad";
  const char* bad = "not profile data";
  app->setConfig(ProfileManager::CONFIG_KEY, bad);
  TestProfiles profiles;
  profiles.loadProfiles();
  ASSERT_TRUE(profiles.isStoredDataUnreadable());
  EXPECT_EQ(TempHome::read(copy), bad);
  EXPECT_STREQ(profiles.getUnreadableCopyName().getChars(), copy.c_str());
  EXPECT_NE(logText().find("G: ** Bad profile data copied to " + copy + " **\n"), std::string::npos);
  profiles.loadProfiles();  // the same data again: the copy is there already
  EXPECT_FALSE(TempHome::exists(m_config + ".profiles.2.bad"));

  profiles.createProfile("New");
  EXPECT_TRUE(profiles.saveProfiles());
  EXPECT_STRNE(app->getConfig(ProfileManager::CONFIG_KEY).getChars(), bad);
  EXPECT_EQ(TempHome::read(copy), bad);

  // Other damaged data gets a copy of its own.
  app->setConfig(ProfileManager::CONFIG_KEY, "other damage");
  profiles.loadProfiles();
  profiles.createProfile("Newer");
  profiles.saveProfiles();
  EXPECT_EQ(TempHome::read(copy), bad);
  EXPECT_EQ(TempHome::read(m_config + ".profiles.2.bad"), "other damage");
}

TEST_F(AppTest, UnreadableProfileDataStaysWhileNoCopyCanBeMade) {
  app->setConfig(ProfileManager::CONFIG_KEY, "not profile data");
  TestProfiles profiles;
  // From here on writes fail, until -1 turns that off again. The switch is not part of the
  // application object, so it has to be reset before the test ends or it would reach later tests.
  // The check in between is an EXPECT, which does not leave the test when it fails.
  detail::setSaveFailureAfter(0);
  profiles.loadProfiles();
  profiles.createProfile("New");
  EXPECT_FALSE(profiles.saveProfiles());
  detail::setSaveFailureAfter(-1);
  EXPECT_STREQ(app->getConfig(ProfileManager::CONFIG_KEY).getChars(), "not profile data");
  EXPECT_TRUE(profiles.getUnreadableCopyName().length() == 0);
  // The save tries the copy again by itself, without another load, and replaces the stored value
  // only once the copy is on the disk.
  EXPECT_TRUE(profiles.saveProfiles());
  EXPECT_EQ(TempHome::read(m_config + ".profiles.1.bad"), "not profile data");
  EXPECT_STRNE(app->getConfig(ProfileManager::CONFIG_KEY).getChars(), "not profile data");
}

// --- resources ---

TEST_F(AppTest, SourceOrderAndAliases) {
  auto* first = new Qel::MemoryResourceProvider();
  addText(first, "shared.txt", "first");
  addText(first, "story.txt", "without suffix");
  app->addResourceProvider(first, false);
  // Alias files are read when their source is added.
  auto* second = new Qel::MemoryResourceProvider();
  addText(second, "shared.txt", "second");
  addText(second, "story.txt.en", "with suffix");
  // A line starting with # is skipped, and words after the second one on a line are ignored, so
  // "missing" stands for story.txt.
  addText(second, "resource-alias.txt", "# aliases\nOld.TXT  shared.txt\nmissing  story.txt extra\n");
  app->addResourceProvider(second, false);
  EXPECT_STREQ(app->getResource("shared.txt")->toString().getChars(), "first");
  auto* front = new Qel::MemoryResourceProvider();
  addText(front, "shared.txt", "front");
  app->addResourceProvider(front, true);
  EXPECT_STREQ(app->getResource("shared.txt")->toString().getChars(), "front");

  // Sources first, then suffixes: the earlier source wins with its suffix.
  const char* const suffixes[] = {".en", "", nullptr};
  Qel::ResourceProvider* found = nullptr;
  // The first source has no story.txt.en but does have story.txt, through the empty suffix. Trying
  // each suffix over all sources would have found story.txt.en in the second source instead.
  EXPECT_STREQ(app->locateResource("story.txt", &found, suffixes).getChars(), "story.txt");
  EXPECT_EQ(found, first);
  EXPECT_THROW(app->locateResource("x", nullptr, nullptr), Qel::AssertFailException);

  // The alias file is lower-cased; aliases apply to lower-case names only.
  EXPECT_STREQ(app->getResource("old.txt")->toString().getChars(), "front");
  EXPECT_FALSE(app->hasResource("Old.TXT"));
  EXPECT_STREQ(app->getResource("missing")->toString().getChars(), "without suffix");
  try {
    app->getResource("Nowhere");
    FAIL() << "no exception";
  } catch (const Qel::ResourceException& e) {
    EXPECT_STREQ(e.getMessage(), "GameApp::getResource() : Resource 'Nowhere' not found");
  }
  // Two names from the first source, three from the second with its alias file, and one from the
  // front source; shared.txt is counted three times.
  EXPECT_EQ(app->getResourceNames().size(), 6);  // duplicates kept
}

// The name and the suffix must be joined before the case is folded. In the last case the name is
// only the first byte of a two-byte UTF-8 letter and the suffix brings the second, so folding the
// parts one by one would miss the letter.
TEST_F(AppTest, NameAndSuffixFoldCaseAsOneText) {
  auto* source = new Qel::MemoryResourceProvider();
  addText(source, "ёлка.png", "tree");
  app->addResourceProvider(source, false);
  struct Case {
    const char* name;
    const char* suffixes[3];
  } cases[] = {
      {"ЁЛКА", {".jpg", ".PNG", nullptr}},
      {"Ё", {"ЛКА.png", nullptr, nullptr}},
      // A suffix beginning inside a letter that starts at the name's end.
      {"\xD0", {".png", "\x81лка.png", nullptr}},
  };
  // In the first case .jpg finds nothing and the search goes on to .PNG, which gives ёлка.png.
  for (const Case& c : cases) {
    Qel::ResourceProvider* found = nullptr;
    EXPECT_STRNE(app->locateResource(c.name, &found, c.suffixes).getChars(), "") << c.name;
    EXPECT_EQ(found, source) << c.name;
  }
}

TEST_F(AppTest, FolderSourcesFindNamesInAnyCase) {
  std::string folder = home / "content";
  TempHome::write(folder + "/Upper.PNG.txt", "picture");
  app->addResourceFolder(folder.c_str(), false);
  // Image names arrive lower-cased.
  EXPECT_TRUE(app->hasResource("upper.png.txt"));
  EXPECT_STREQ(app->getResource("upper.png.txt")->toString().getChars(), "picture");
  const char* const suffixes[] = {".txt", nullptr};
  // The result is the path with the spelling found on the disk, not the name as it was asked for.
  EXPECT_EQ(std::string(app->findResourceName("upper.png", suffixes).getChars()), folder + "/Upper.PNG.txt");
  const char* const several[] = {".jpg", ".PNG", ".png.TXT", nullptr};
  // UPPER with .jpg or with .PNG names no file, as a match has to cover the whole file name; only
  // .png.TXT completes it.
  EXPECT_EQ(std::string(app->findResourceName("UPPER", several).getChars()), folder + "/Upper.PNG.txt");
}

TEST_F(AppTest, MissingPackIsFatal) {
  std::string pack = home / "nope.dat";
  try {
    app->addResourceFile(pack.c_str(), false);
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& e) {
    // Only the start of the message is compared: rfind with position 0 can match nowhere but at
    // the beginning. The name is logged with a plus sign even though the file turns out to be
    // missing.
    EXPECT_EQ(std::string(e.getMessage()).rfind("Resource file " + pack + " not found [", 0), 0u);
  }
  EXPECT_NE(logText().find("G: +" + pack + "\n"), std::string::npos);
}

TEST_F(AppTest, ImageCacheGuardsNestAndPositionsResolve) {
  EXPECT_TRUE(app->setImageCacheEnabled(true));
  {
    DisableImageCache outer;
    {
      DisableImageCache inner;
      EXPECT_FALSE(app->getImageCache().isStoringEnabled());
    }
    // The end of the inner guard must bring back the state it found, which was already off, and
    // not simply switch storing on.
    EXPECT_FALSE(app->getImageCache().isStoringEnabled());
  }
  EXPECT_TRUE(app->getImageCache().isStoringEnabled());

  SmartPtr<Image> image = app->createImage(200, 100, false);
  struct Case {
    const char* text;
    bool horizontal;
    int expected;
  };
  // The image is 200 by 100. "right-10" is 200 - 10 = 190 and "center+5" is 100 + 5 = 105. In
  // "left+5-3" only the first offset counts, giving 5. Words are matched in lower case only, so
  // "Right" gives 0. The flag chooses the side that is measured, so "bottom" taken horizontally is
  // the width, 200.
  for (const Case& c : {Case{"right-10", true, 190}, Case{"center+5", true, 105}, Case{"-20", true, -20},
                        Case{"10+5", true, 15}, Case{"left+5-3", true, 5}, Case{"Right", true, 0},
                        Case{"middle", false, 50}, Case{"bottom", true, 200}, Case{"top", false, 0},
                        Case{"contents_center", false, 50}})
    EXPECT_EQ(resolvePosition(c.text, image.get(), c.horizontal), c.expected) << c.text;
}

// Blank images through the factory; names starting with "missing" are not
// found and "corrupt" fails to decode.
struct BlankImageLoader : IResourceLoader<Image> {
  // Notes each call that reaches the loader, so a test can tell a load from an image served by the
  // cache.
  std::vector<std::string> loads;
  Image* load(const char* name) override {
    loads.push_back(name);
    if (std::string(name).rfind("missing", 0) == 0) QTHROWF(Qel::ResourceException, "Image '%s' not found", name);
    if (std::string(name) == "corrupt") QTHROW(Qel::BadStreamFormatException, "bad PNG data");
    return GameApp::getInstance()->getImageFactory()->create(4, 4, false);
  }
  // Has to agree with load about names starting with "missing". "corrupt" counts as loadable and
  // fails only later, in load.
  bool canLoad(const char* name) override { return std::string(name).rfind("missing", 0) != 0; }
};

class ImageCacheTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    app->getImageCache().setLoader(&loader);
  }
  // Returns the text of the fatal error, or a fixed text when nothing was thrown. Exceptions of
  // other kinds pass through and fail the test.
  std::string failure(const char* name, bool sample = false) {
    try {
      if (sample)
        app->getSample(name);
      else
        app->getImage(name);
    } catch (const Qel::FatalErrorException& e) {
      return e.getMessage();
    }
    return "no exception";
  }
  // Belongs to the fixture and so outlives the application, which TearDown deletes while the
  // loader still exists.
  BlankImageLoader loader;
};

TEST_F(ImageCacheTest, AliasesCachingAndUnloading) {
  auto* source = new Qel::MemoryResourceProvider();
  addText(source, "image-alias.txt", "A b\n");
  app->addResourceProvider(source, false);

  SmartPtr<Image> image = app->getImage("A");
  // Both spellings lead through the alias to "b", so the loader is called only once. The cache
  // stores the image under that final name: isImageCached ignores case but does not follow
  // aliases, hence false for "a" and true for "B".
  EXPECT_EQ(app->getImage("a"), image);
  EXPECT_EQ(loader.loads, std::vector<std::string>{"b"});
  EXPECT_FALSE(app->isImageCached("a"));
  EXPECT_TRUE(app->isImageCached("B"));
  EXPECT_FALSE(app->unloadImage("b"));  // still held here
  // Gives up the last reference outside the cache; until then the image can't be unloaded.
  image.release();
  EXPECT_TRUE(app->unloadImage("B"));
  EXPECT_FALSE(app->isImageCached("b"));

  app->registerImage("Kept", app->createImage(2, 2, true), true);
  // The results are dropped at once, so only the cache holds these three and they are free to be
  // unloaded.
  for (const char* n : {"c", "d", "e"}) app->getImage(n);
  List<String> keep;
  List<String> cached = app->getCachedImageNames();
  for (int i = 0; i < cached.size(); ++i)
    if (cached[i] == "d") keep.add(cached[i]);
  app->unloadImagesExcept(keep);
  EXPECT_TRUE(app->isImageCached("d"));
  EXPECT_FALSE(app->isImageCached("c"));
  EXPECT_FALSE(app->isImageCached("e"));
  app->unloadImagesExcept(List<String>());
  EXPECT_FALSE(app->isImageCached("d"));
  EXPECT_TRUE(app->isImageCached("kept"));  // kept images never go
}

TEST_F(ImageCacheTest, StoringOffLoadsEveryTime) {
  DisableImageCache guard;
  SmartPtr<Image> one = app->getImage("x");
  SmartPtr<Image> two = app->getImage("x");
  // Both images are held at the same time, so different pointers really mean two objects and not
  // one address used twice.
  EXPECT_NE(one, two);
  EXPECT_EQ(loader.loads.size(), 2u);
  EXPECT_FALSE(app->isImageCached("x"));
}

// Normally a failed load throws. With the warning level at 5 an image failure gives a placeholder
// instead, which is cached like a loaded image, while a sample failure gives null.
TEST_F(ImageCacheTest, FailuresAreFatalUnlessTheLevelIsLowered) {
  EXPECT_EQ(failure("Missing1"),
            "[image] Missing1 not found (tried missing1.png, missing1.jpg, missing1.tga, missing1.subimage)");
  EXPECT_EQ(failure("corrupt").rfind("[image] corrupt (bad PNG data [", 0), 0u);
  EXPECT_EQ(failure("snd", true).rfind("[sample] snd (", 0), 0u);

  app->setRuntimeWarningLevel(5);
  SmartPtr<Image> placeholder = app->getImage("missing2");
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(placeholder->getWidth(), 100);
  EXPECT_EQ(placeholder->getHeight(), 25);
  placeholder->lock();
  // Two opposite corners and two edge points of the 100 by 25 image. The four channels add up to
  // 1020 only if each is 255, so these points are opaque white; the point in the middle, checked
  // after the loop, is not.
  for (auto [x, y] : {std::pair{0, 0}, {99, 24}, {50, 0}, {0, 12}}) {
    Color c = placeholder->getPixel(x, y);
    EXPECT_EQ(c.r + c.g + c.b + c.a, 4 * 255) << x << "," << y;
  }
  EXPECT_EQ(placeholder->getPixel(50, 12).r, 0);
  placeholder->unlock();
  EXPECT_TRUE(app->isImageCached("missing2"));
  EXPECT_FALSE(app->getSample("snd"));
}

// Draws every text as a solid bar of its measured size; copies note their
// drawing in the original's list.
class BarFont : public Font {
 public:
  std::vector<std::string> drawn;
  // Points to the font that keeps the list. The pointer does not own it, so that font has to
  // outlive its copies.
  BarFont* original = this;
  SmartPtr<Font> clone() override {
    BarFont* copy = new BarFont();
    // Passes on the first font and not this one, so even a copy of a copy notes its drawing in the
    // same list.
    copy->original = original;
    return SmartPtr<Font>(copy);
  }
  void draw(SmartPtr<Image> target, int x, int y, const char* text) override {
    original->drawn.push_back(std::to_string(x) + "," + std::to_string(y) + " " + text);
    target->lock();
    for (int dy = 0; dy < getLineHeight(); ++dy)
      for (int dx = 0; dx < getTextWidth(text); ++dx) target->setPixel(x + dx, y + dy, Color(200, 100, 50, 255));
    target->unlock();
  }
  bool hasGlyph(char) override { return true; }
  int getTextWidth(const char* text) override { return 3 * static_cast<int>(std::strlen(text)); }
  int getLineHeight() override { return 8; }
  int getSize() override { return 8; }
  String getName() override { return "bars"; }
};

class StartedAppTest : public ::testing::Test, public apptest::AppFixture {};

TEST_F(StartedAppTest, PlaceholderShowsTheMissingNameInTheThemeFont) {
  start();
  app->setRuntimeWarningLevel(5);
  SmartPtr<BarFont> font(new BarFont());
  app->getTheme()->addFont("System::DefaultFont", font);

  SmartPtr<Image> placeholder = app->getImage("Missing/Pic");
  ASSERT_TRUE(placeholder);
  // The name is drawn in the spelling that was asked for, 5 pixels in from the left and the top.
  EXPECT_EQ(font->drawn, std::vector<std::string>{"5,5 Missing/Pic"});
  // The name has 11 characters of 3 pixels each, and a margin of 5 on both sides gives 43 by 18.
  // The bar therefore covers x 5 to 37 and y 5 to 12, which makes (37, 12) its last pixel and (42,
  // 17) the last corner of the white frame. (3, 3) lies between the frame and the bar and is
  // black.
  EXPECT_EQ(placeholder->getWidth(), 3 * 11 + 10);
  EXPECT_EQ(placeholder->getHeight(), 8 + 10);
  EXPECT_FALSE(placeholder->hasAlpha());
  placeholder->lock();
  EXPECT_EQ(placeholder->getPixel(0, 0), Color(255, 255, 255, 255));
  EXPECT_EQ(placeholder->getPixel(42, 17), Color(255, 255, 255, 255));
  EXPECT_EQ(placeholder->getPixel(5, 5), Color(200, 100, 50, 255));
  EXPECT_EQ(placeholder->getPixel(37, 12), Color(200, 100, 50, 255));
  EXPECT_EQ(placeholder->getPixel(3, 3), Color(0, 0, 0, 255));
  placeholder->unlock();
}

// --- languages and string tables ---

class LanguageTest : public AppTest {
 protected:
  // The packs are looked for by bare file name in the current folder, so each test runs inside a
  // folder of its own.
  void SetUp() override {
    AppTest::SetUp();
    m_oldCwd = fs::current_path();
    fs::create_directories(home / "game");
    fs::current_path(home / "game");
  }
  // The old folder comes back before the temporary home is removed; otherwise the process would be
  // left standing in a deleted folder for the tests that follow.
  void TearDown() override {
    fs::current_path(m_oldCwd);
    AppTest::TearDown();
  }
  // An empty file is enough, as these tests choose languages by the names of the packs alone.
  void touch(const char* name) { TempHome::write(home / (std::string("game/") + name), ""); }
  fs::path m_oldCwd;
};

TEST_F(LanguageTest, ChosenFromAFolderOfPacks) {
  for (const char* f : {"cutscenes.dat", "lang.dat", "cutscenes_de.dat", "LANG_DE.dat", "lang_fr.dat", "other.dat"})
    touch(f);
  List<String> packs(String("cutscenes"), String("lang"));
  // Packs without a language ending count as the given default, "en". German is complete although
  // LANG_DE.dat is in capitals, and the file names are returned as they stand on the disk, in the
  // order of the packs. With true as the last argument the incomplete French counts too, which
  // makes three.
  auto installed = app->findInstalledLanguages(packs, "en", false);
  EXPECT_EQ(installed.size(), 2);  // fr lacks the cutscenes pack
  ASSERT_TRUE(installed.hasKey("de"));
  EXPECT_STREQ(installed.get("de")[1].getChars(), "LANG_DE.dat");
  EXPECT_EQ(app->findInstalledLanguages(packs, "en", true).size(), 3);

  List<String> files = app->selectLanguage(packs, List<String>(String("de")), "en");
  EXPECT_STREQ(app->getLanguage().getChars(), "de");
  ASSERT_EQ(files.size(), 2);
  EXPECT_STREQ(files[0].getChars(), "cutscenes_de.dat");
  // "EN" is not "en": the first installed language in table order is taken.
  app->selectLanguage(packs, List<String>(String("EN")), "en");
  EXPECT_STREQ(app->getLanguage().getChars(), installed.getKeys()[0].getChars());
  // No preference: the command line decides.
  app->setArguments(List<String>(String("game"), String("--lang"), String("de")));
  app->selectLanguage(packs, List<String>(), "en");
  EXPECT_STREQ(app->getLanguage().getChars(), "de");
  // The option comes last and has no value, so nothing is read past the end of the list.
  app->setArguments(List<String>(String("game"), String("--lang")));
  EXPECT_STREQ(app->getLanguageArg().getChars(), "en");
}

TEST_F(LanguageTest, NoInstalledLanguageIsFatal) {
  // Only one of the two packs is there, so no language is complete, not even the default one.
  touch("lang_de.dat");
  try {
    app->selectLanguage(List<String>(String("cutscenes"), String("lang")), List<String>(), "en");
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "No installed languages found");
  }
}

TEST_F(AppTest, StringTablesFromTextAndXmlResources) {
  Qel::MemoryResourceProvider* source = addSource();
  addText(source, "messages.txt", "Title Main menu\nintro Hello\n");
  addText(source, "more.XML",
          "<Workbook><Table><Row><Cell><Data>intro</Data></Cell><Cell><Data>Welcome</Data></Cell></Row>"
          "</Table></Workbook>");
  app->loadStringTable("messages.txt");
  // A table loaded later replaces texts with the same key, so intro changes from Hello to Welcome
  // while title stays. The ending is recognised in capitals too.
  app->loadStringTable("more.XML");
  EXPECT_STREQ(app->getString("title"), "Main menu");
  EXPECT_STREQ(app->getString("Intro"), "Welcome");
  EXPECT_TRUE(app->hasString("TITLE"));
  const char* key = "untranslated_key";
  // Compares the pointers and not the texts: an unknown key comes back as the very pointer passed
  // in, so the result lives only as long as the caller's key.
  EXPECT_EQ(app->getString(key), key);
  EXPECT_THROW(app->loadStringTable("absent.txt"), Qel::ResourceException);
}

// --- scripts through the resources ---

class CollectingReader : public ScriptReader {
 public:
  std::string lines;
  // Receives the lines left after includes and templates have been dealt with, which is why those
  // commands never appear in the collected text.
  bool processLine(ScriptReaderContext*, List<String>& tokens, Qel::TokenFileReader*) override {
    for (int i = 0; i < tokens.size(); ++i) lines += std::string(i ? "|" : "") + tokens[i].getChars();
    lines += "\n";
    return true;
  }
};

// The included file uses a template that main.txt defined before the Include, and main.txt then
// uses one defined in the included file. So "@pair a b" becomes Pair|a|b, and "@fromPart [x y]"
// becomes Show|x|y.
TEST_F(AppTest, IncludesShareTemplatesBothWays) {
  Qel::MemoryResourceProvider* source = addSource();
  addText(source, "main.txt",
          "DefTemplate pair\nPair $1 $2\nEndTemplate\nbefore\nInclude part.txt\n@fromPart [x y]\nafter\n");
  addText(source, "part.txt", "@pair a b\nDefTemplate fromPart\nShow [$1]\nEndTemplate\n");
  addText(source, "loop.txt", "Include loop.txt\n");
  CollectingReader reader;
  reader.readScript("main.txt", nullptr);
  EXPECT_EQ(reader.lines, "before\nPair|a|b\nShow|x|y\nafter\n");
  // A script that includes itself has to end in an error at a fixed depth instead of using up the
  // stack.
  try {
    reader.readScript("loop.txt", nullptr);
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "loop.txt:1: Templates and includes nested deeper than 64 levels (include 'loop.txt')");
  }
}

// A line script with mistakes: each message names the file and the line as
// an editor counts them (comments, blank lines and every kind of line end
// included); an include's lines their own file, a template's lines the line
// that calls it.
TEST_F(AppTest, ScriptErrorsNameTheFileAndTheLine) {
  class CheckingReader : public ScriptReader {
   public:
    bool processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) override {
      m_iSRToken = 1;
      const String command = getString(tokens, 0, true);
      if (command == "name") {
        // The count includes the command word, so 2 means one argument, which is how the message
        // puts it.
        requireTokens(tokens, 2);
        return true;
      }
      if (command == "speed") {
        getInt(tokens, 1);
        return true;
      }
      // Commands not handled above go to the base class, which reports them as unknown.
      return ScriptReader::processLine(context, tokens, reader);
    }
  };
  Qel::MemoryResourceProvider* source = addSource();
  addText(source, "part.txt", "# a part\nName a\nName\n");
  addText(source, "twice.txt", "Include part.txt\n");
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"# speeds\r\n\r\nSpeed 3\r\nBogus 1\r\n", "main.txt:4: Unknown command 'Bogus'"},
      {"Speed 1\rSpeed 2\r\rBogus", "main.txt:4: Unknown command 'Bogus'"},
      {"Speed\n", "main.txt:1: 'Speed' needs 1 argument, has 0"},
      {"Name a\nInclude part.txt\nName b\n", "part.txt:3: 'Name' needs 1 argument, has 0"},
      {"\n\nInclude twice.txt\n", "part.txt:3: 'Name' needs 1 argument, has 0"},
      {"DefTemplate t\nName $1\nEndTemplate\n# call\n@t\n", "main.txt:5: 'Name' needs 1 argument, has 0"},
      {"Include\n", "main.txt:1: 'Include' needs 1 argument, has 0"},
      {"Name a\n\n@nothere 1\n", "main.txt:3: Undefined template 'nothere'"},
      {"first\nDefTemplate tail\nlast\n", "main.txt:2: DefTemplate tail without matching EndTemplate"},
      {"Name [a b\n", "main.txt:1: Unclosed group '[a b'"},
      {"\nInclude missing.txt\n", "main.txt:2: GameApp::getResource() : Resource 'missing.txt' not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    addText(source, "main.txt", c.script);
    // A new reader for each case, so that templates defined by one script are not known to the
    // next.
    CheckingReader reader;
    try {
      reader.readScript("main.txt", nullptr);
      // Notes the failure and goes on, so the remaining cases still run; FAIL would leave the test
      // here.
      ADD_FAILURE() << "no exception";
    } catch (const Qel::Exception& e) {
      EXPECT_STREQ(e.getMessage(), c.message);
    }
  }
}

}  // namespace
