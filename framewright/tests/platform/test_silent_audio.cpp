/*
 * Checks an audio driver that plays nothing but still has to behave like a real one for its
 * callers. A fake resource service replaces the global one and resolves names against a small
 * list, noting the endings it was asked to try. The driver tests open the driver, take its
 * loaders, and pass what they load back to it, checking results and reference counts. The last
 * tests use the loader template directly, with and without endings. The name list and the log are
 * globals, so the fixture resets them before each of its tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dummyaudiodriver.h"

namespace {

// Resolves names against a small in-memory set of resource names.
std::vector<std::string> g_resources;
std::vector<std::string> g_resolvedSuffixLists;  // suffixes seen, joined by '|'

// Tries the name with each ending and returns the first full name in the list, or an empty string
// when nothing matches. With endings ".ogg" and ".wav", "theme" becomes "theme.ogg" and is found
// at once.
Qel::String fakeResolve(const char* name, const char* const* suffixes) {
  static const char* const kNone[] = {"", nullptr};
  // A null list and a list with no entries both mean the bare name, which is logged as a single
  // "|".
  if (!suffixes || !suffixes[0]) suffixes = kNone;
  std::string seen;
  for (const char* const* s = suffixes; *s; ++s) seen += std::string(*s) + "|";
  g_resolvedSuffixLists.push_back(seen);
  // Endings are the outer loop, so an earlier ending wins over a later one whatever the order of
  // the resources.
  for (const char* const* s = suffixes; *s; ++s) {
    std::string candidate = std::string(name) + *s;
    for (const std::string& r : g_resources)
      if (r == candidate) return Qel::String(candidate.c_str());
  }
  return Qel::String("");
}

class FakeResolveServices : public ResourceServices {
 public:
  Qel::String findResourceName(const char* name, const char* const* suffixes) override {
    return fakeResolve(name, suffixes);
  }
};

class SilentAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The previous services are kept and put back in TearDown, before the fake ones are destroyed
    // with the fixture.
    m_previous = getResourceServices();
    setResourceServices(&m_services);
    g_resources = {"click", "theme.ogg"};
    g_resolvedSuffixLists.clear();
  }
  void TearDown() override { setResourceServices(m_previous); }

  DummyAudioDriver driver;

 private:
  FakeResolveServices m_services;
  ResourceServices* m_previous = nullptr;
};

// A sample that notes its own destruction.
struct TrackedSample : Sample {
  // The flag belongs to the test and must outlive the sample, since the destructor writes to it.
  explicit TrackedSample(bool* destroyed) : Sample("tracked"), m_destroyed(destroyed) {}
  ~TrackedSample() override { *m_destroyed = true; }
  float getVolume() override { return 0.5f; }
  void setVolume(float) override {}
  bool* m_destroyed;
};

// The loaders exist from open to close. Closing twice is allowed, and the second call finds
// nothing left to release.
TEST_F(SilentAudioTest, LoadersExistOnlyWhileOpen) {
  EXPECT_EQ(driver.getSampleLoader(), nullptr);
  EXPECT_EQ(driver.getMusicLoader(), nullptr);
  EXPECT_TRUE(driver.open());
  IResourceLoader<Sample>* samples = driver.getSampleLoader();
  ASSERT_NE(samples, nullptr);
  ASSERT_NE(driver.getMusicLoader(), nullptr);
  // Opening again keeps the loaders that caches may hold.
  EXPECT_TRUE(driver.open());
  EXPECT_EQ(driver.getSampleLoader(), samples);
  driver.close();
  EXPECT_EQ(driver.getSampleLoader(), nullptr);
  EXPECT_EQ(driver.getMusicLoader(), nullptr);
  driver.close();
}

// Loading does not depend on whether the name resolves: an unknown name still gives an object,
// with an empty name and a volume fixed at 1.
TEST_F(SilentAudioTest, LoadsSilentObjectsForAnyName) {
  ASSERT_TRUE(driver.open());
  Qel::SmartPtr<Sample> sample(driver.getSampleLoader()->load("no/such/sound"));
  ASSERT_NE(sample.get(), nullptr);
  EXPECT_EQ(sample->getName(), "");
  EXPECT_EQ(sample->getVolume(), 1.0f);
  sample->setVolume(0.1f);
  EXPECT_EQ(sample->getVolume(), 1.0f);

  Qel::SmartPtr<Music> music(driver.getMusicLoader()->load("anything"));
  ASSERT_NE(music.get(), nullptr);
  EXPECT_EQ(music->getVolume(), 1.0f);
}

TEST_F(SilentAudioTest, PlayingDropsTheReferenceAndAnswersMinusOne) {
  ASSERT_TRUE(driver.open());
  Qel::SmartPtr<Sample> sample(driver.getSampleLoader()->load("click"));
  EXPECT_EQ(driver.playSample(sample, true, -1), -1);
  EXPECT_EQ(driver.playSample(sample, false, 3), -1);
  // The count is back to 1, the test's own reference, so the driver has kept none for the looped
  // play or the plain one.
  EXPECT_EQ(sample->getRefCount(), 1);

  // A sample handed over as the only reference is gone afterwards.
  bool destroyed = false;
  // The temporary pointer is the sample's sole owner. Had the driver stored a copy, the flag would
  // still be false below.
  EXPECT_EQ(driver.playSample(Qel::SmartPtr<Sample>(new TrackedSample(&destroyed)), false, -1), -1);
  EXPECT_TRUE(destroyed);

  Qel::SmartPtr<Music> music(driver.getMusicLoader()->load("theme"));
  driver.playMusic(music, true);
  EXPECT_EQ(music->getRefCount(), 1);
  EXPECT_FALSE(driver.isMusicPlaying());
}

TEST_F(SilentAudioTest, NothingIsEverPlaying) {
  ASSERT_TRUE(driver.open());
  driver.playSample(driver.getSampleLoader()->load("click"), false, 0);
  // The values include the -1 that other calls use as a channel, and channels on which nothing was
  // started.
  for (int channel : {-1, 0, 1, 31}) {
    EXPECT_FALSE(driver.isPlaying(channel)) << channel;
    EXPECT_EQ(driver.getChannelSampleName(channel), "") << channel;
  }
  EXPECT_FALSE(driver.isMusicPlaying());
  // The rest are accepted and change nothing.
  driver.setMuted(true);
  driver.setPanning(0, 10, 200);
  driver.setPosition(0, 90.0f, 0.5f);
  driver.stop(-1, 1.0f);
  driver.pause(-1);
  driver.resume(-1);
  driver.stopMusic(0.0f);
  driver.pauseMusic();
  driver.resumeMusic();
  driver.setPaused(true);
  driver.setMusicPosition(3.0f);
  driver.update(0.016f);
  EXPECT_FALSE(driver.isPlaying(0));
  EXPECT_FALSE(driver.isMusicPlaying());
}

// The driver is not opened here, so the volumes must work without the loaders.
TEST_F(SilentAudioTest, VolumesAreRemembered) {
  EXPECT_EQ(driver.getSoundVolume(), 1.0f);
  EXPECT_EQ(driver.getMusicVolume(), 1.0f);
  driver.setSoundVolume(0.25f);
  driver.setMusicVolume(0.75f);
  EXPECT_EQ(driver.getSoundVolume(), 0.25f);
  EXPECT_EQ(driver.getMusicVolume(), 0.75f);
}

// The silent loaders resolve the bare name only.
TEST_F(SilentAudioTest, SilentLoadersResolveNamesWithoutEndings) {
  ASSERT_TRUE(driver.open());
  struct Case {
    const char* name;
    // "theme" fails although "theme.ogg" is in the list, because no ending is added. The full name
    // succeeds, and the empty name matches nothing.
    bool sample, music;
  } cases[] = {{"click", true, true}, {"theme", false, false}, {"theme.ogg", true, true}, {"", false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(driver.getSampleLoader()->canLoad(c.name), c.sample) << c.name;
    EXPECT_EQ(driver.getMusicLoader()->canLoad(c.name), c.music) << c.name;
  }
  for (const std::string& seen : g_resolvedSuffixLists) EXPECT_EQ(seen, "|");
}

// A sample kind built from its name, as a real driver's samples are.
struct NamedSample : Sample {
  explicit NamedSample(const char* name) : Sample(name) {}
  float getVolume() override { return 1.0f; }
  void setVolume(float) override {}
};

TEST_F(SilentAudioTest, LoaderWithEndingsTriesEachEnding) {
  static const char* const kEndings[] = {".ogg", ".wav", nullptr};
  ResourceLoaderImpl<Sample, NamedSample> loader(kEndings);
  EXPECT_TRUE(loader.canLoad("theme"));
  EXPECT_FALSE(loader.canLoad("missing"));
  // The last entry is from "missing", which matched nothing under either ending.
  EXPECT_EQ(g_resolvedSuffixLists.back(), ".ogg|.wav|");

  Qel::SmartPtr<Sample> sample(loader.load("theme"));
  // The sample gets the name that was asked for, not the resolved "theme.ogg".
  EXPECT_EQ(sample->getName(), "theme");
  EXPECT_EQ(sample->getRefCount(), 1);
}

// Runs without the fixture, so it saves and restores the services itself. With none set, a known
// name and a null name must both answer false.
TEST(ResourceLoaderTest, NothingResolvesWithTheDefaultServices) {
  ResourceServices* previous = getResourceServices();
  setResourceServices(nullptr);
  ResourceLoaderImpl<Sample, DummySample> loader(nullptr);
  EXPECT_FALSE(loader.canLoad("click"));
  EXPECT_FALSE(loader.canLoad(nullptr));
  setResourceServices(previous);
}

}  // namespace
