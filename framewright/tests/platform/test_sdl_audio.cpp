#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/applog.h"
#include "audiotestdata.h"
#include "platform/sdlaudiodriver.h"
#include "qel2/error.h"

using audiotest::aiffCommon;
using audiotest::aiffSound;
using audiotest::makeForm;
using audiotest::waitFor;
using audiotest::wavData;
using audiotest::wavFormat;

namespace {

// Ends the test process should a load never return.
class Watchdog {
 public:
  explicit Watchdog(unsigned seconds) { alarm(seconds); }
  ~Watchdog() { alarm(0); }
};

class SDLAudioTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { audiotest::useDummyAudioDevice(); }

  // Made once: long enough that nothing ends between two statements of a
  // test.
  static const std::map<std::string, audiotest::Bytes>& sounds() {
    static const std::map<std::string, audiotest::Bytes> s = {
        {"beep.wav", audiotest::makeWav(22050, 150)},  {"tone.ogg", audiotest::makeOgg(22050, 150)},
        {"long.wav", audiotest::makeWav(22050, 3000)}, {"tune.wav", audiotest::makeWav(22050, 150)},
        {"jingle.ogg", audiotest::makeOgg(22050, 250)}, {"song.ogg", audiotest::makeOgg(22050, 3000)},
        {"junk.wav", audiotest::Bytes(64, 0x5A)},      {"empty.wav", audiotest::Bytes()},
        // The tone of beep.wav with a chunk of odd size (and its pad byte)
        // before the sound data; the AIFF one is found by its bytes.
        {"oddinfo.wav", makeForm("RIFF", "WAVE", {wavFormat(22050), {"LIST", {'I', 'N', 'F', 'O', 'x'}}, wavData(22050, 150)}, false)},
        {"oddfirst.wav", makeForm("RIFF", "WAVE", {{"junk", {1, 2, 3}}, wavFormat(22050), wavData(22050, 150)}, false)},
        {"oddaiff.wav", makeForm("FORM", "AIFF", {{"NAME", {'t', 'o', 'n'}}, aiffCommon(22050, 150), aiffSound(22050, 150, 2)}, true)},
        {"nodata.wav", makeForm("RIFF", "WAVE", {wavFormat(22050), {"LIST", {'I', 'N', 'F', 'O'}}}, false)},
    };
    return s;
  }

  void SetUp() override {
    for (const auto& [name, bytes] : sounds()) resources.add(name, bytes);
    driver.setBufferSize(512);
    ASSERT_TRUE(driver.open()) << SDL_GetError();
    // SDL_mixer stores a pause as the tick count it happened at, so a pause
    // in the first millisecond after the audio starts would read as none.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
  }
  void TearDown() override { driver.close(); }

  Qel::SmartPtr<Sample> sample(const char* name) { return driver.getSampleLoader()->load(name); }
  Qel::SmartPtr<Music> music(const char* name) { return driver.getMusicLoader()->load(name); }

  audiotest::Resources resources;
  SDLAudioDriver driver;
};

TEST(SDLAudioDriverSetup, ChunkSizeFollowsBufferSizeAndRate) {
  struct Case {
    int bufferSize, frequency, chunk;
  } cases[] = {{-1, 22050, 2048}, {-1, 44100, 4096}, {2048, 44100, 2048}, {2048, 22050, 2048}, {0, 11025, 4096}};
  for (const Case& c : cases) {
    SDLAudioDriver d;
    d.setBufferSize(c.bufferSize);
    d.setFrequency(c.frequency);
    EXPECT_EQ(d.getChunkSize(), c.chunk) << c.bufferSize << " " << c.frequency;
  }
}

TEST(SDLAudioDriverSetup, NoDeviceLogsAndStaysInert) {
  std::string logPath = ::testing::TempDir() + "audio_nodevice.log";
  std::remove(logPath.c_str());
  openLogPath(logPath.c_str());
  const char* previous = getenv("SDL_AUDIODRIVER");
  std::string saved = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "no-such-device", 1);

  audiotest::Resources resources;
  resources.add("beep.wav", audiotest::makeWav(22050, 20));
  SDLAudioDriver d;
  EXPECT_FALSE(d.open());
  if (previous)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  // SDL keeps its audio part up without a device; the next open starts afresh.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  closeLogFile();

  std::ifstream in(logPath);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("A: Audio init failed : ", 0), 0u) << text.str();
  EXPECT_EQ(text.str().back(), '\n');

  // Nothing touches the closed mixer; samples load empty.
  EXPECT_FALSE(SDLAudioDriver::isAudioEnabled());
  Qel::SmartPtr<Sample> s(d.getSampleLoader()->load("beep"));
  EXPECT_EQ(s->getName(), "");
  EXPECT_EQ(s->getVolume(), 0.0f);
  EXPECT_EQ(d.playSample(s, false, -1), -1);
  Qel::SmartPtr<Music> m(d.getMusicLoader()->load("beep"));
  d.playMusic(m, true);
  EXPECT_FALSE(d.isMusicPlaying());
  EXPECT_FALSE(d.isPlaying(0));
  d.pause(3);
  d.resume(3);
  d.stop(3, 0.0f);
  d.setPanning(3, 10, 20);
  d.setPosition(3, 45.0f, 0.5f);
  d.setPaused(true);
  d.setPaused(false);
  d.update(20.0f);
  d.close();
}

TEST_F(SDLAudioTest, LoadersResolveWithTheirEndings) {
  EXPECT_TRUE(driver.getSampleLoader()->canLoad("beep"));
  EXPECT_TRUE(driver.getSampleLoader()->canLoad("tone"));
  EXPECT_FALSE(driver.getSampleLoader()->canLoad("nothing"));
  EXPECT_TRUE(driver.getMusicLoader()->canLoad("song"));
  EXPECT_FALSE(driver.getMusicLoader()->canLoad("nothing"));
}

TEST_F(SDLAudioTest, LoadFailuresRaiseResourceErrors) {
  struct Case {
    bool isMusic;
    const char* name;
    const char* messageStart;
  } cases[] = {
      {false, "nothing", "SDLSample::Sample : Resource nothing not found ["},
      {false, "junk", "SDLSample::Sample : Can't load junk ["},
      {true, "nothing", "SDLMusic::Music : Resource nothing not found"},
      {true, "junk", "SDLMusic::Music : Can't load junk ["},
      {false, "empty", "SDLSample::Sample : Can't load empty ["},
      {true, "empty", "SDLMusic::Music : Can't load empty ["},
      {false, "nodata", "SDLSample::Sample : Can't load nodata [WAVE file without a data chunk]"},
      {true, "nodata", "SDLMusic::Music : Can't load nodata [WAVE file without a data chunk]"},
  };
  // The mixer's music reader looked for the missing chunk for ever.
  Watchdog watchdog(30);
  for (const Case& c : cases) {
    try {
      if (c.isMusic)
        music(c.name);
      else
        sample(c.name);
      ADD_FAILURE() << "no exception for " << c.name;
    } catch (const Qel::ResourceException& e) {
      EXPECT_EQ(std::string(e.getMessage()).rfind(c.messageStart, 0), 0u) << e.getMessage();
    }
  }
  // Nothing of the failed loads is left behind.
  EXPECT_EQ(audiotest::Resources::liveCopies(), 0);
}

TEST_F(SDLAudioTest, NullSampleIsSilentAndNullMusicAnAssertion) {
  // As on the silent driver: a missing sound plays nothing.
  EXPECT_EQ(driver.playSample(Qel::SmartPtr<Sample>(), false, -1), -1);
  EXPECT_EQ(driver.playSample(Qel::SmartPtr<Sample>(), true, 3), -1);
  EXPECT_EQ(driver.getChannelSampleName(3), "");
  try {
    driver.playMusic(Qel::SmartPtr<Music>(), false);
    ADD_FAILURE();
  } catch (const Qel::AssertFailException& e) {
    EXPECT_STREQ(e.getMessage(), "Assertion failed : notNULL(pMusic)");
  }
}

TEST_F(SDLAudioTest, FilesWithOddChunksPlayAsSamplesAndAsMusic) {
  // The mixer's music reader used to loop for ever on these.
  Watchdog watchdog(30);
  Qel::SmartPtr<Sample> plain = sample("beep");
  const Mix_Chunk* want = static_cast<SDLSample*>(plain.get())->getChunk();
  for (const char* name : {"oddinfo", "oddfirst", "oddaiff"}) {
    SCOPED_TRACE(name);
    Qel::SmartPtr<Sample> s = sample(name);
    const Mix_Chunk* got = static_cast<SDLSample*>(s.get())->getChunk();
    ASSERT_NE(got, nullptr);
    // Every sample of the tone and nothing else.
    ASSERT_EQ(got->alen, want->alen);
    EXPECT_EQ(std::memcmp(got->abuf, want->abuf, want->alen), 0);
    const int ch = driver.playSample(s, false, -1);
    ASSERT_GE(ch, 0);
    EXPECT_TRUE(waitFor([&] { return !driver.isPlaying(ch); }));

    Qel::SmartPtr<Music> m = music(name);
    driver.playMusic(m, false);
    EXPECT_TRUE(driver.isMusicPlaying());
    EXPECT_TRUE(waitFor([&] { return !driver.isMusicPlaying(); }));
    driver.stopMusic(0.0f);
  }
}

class SDLAudioFormatTest : public SDLAudioTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SDLAudioFormatTest, SamplePlaysAndFinishes) {
  Qel::SmartPtr<Sample> s = sample(GetParam());
  EXPECT_EQ(s->getName(), GetParam());
  // The decoded chunk is all a sample keeps.
  EXPECT_EQ(audiotest::Resources::liveCopies(), 0);
  int ch = driver.playSample(s, false, -1);
  ASSERT_GE(ch, 0);
  ASSERT_LT(ch, SDLAudioDriver::CHANNEL_COUNT);
  EXPECT_TRUE(driver.isPlaying(ch));
  EXPECT_EQ(driver.getChannelSampleName(ch), GetParam());
  EXPECT_TRUE(waitFor([&] { return !driver.isPlaying(ch); }));
  // An ended sample keeps its record until the next sweep.
  EXPECT_EQ(driver.getChannelSampleName(ch), GetParam());
}

INSTANTIATE_TEST_SUITE_P(WavAndOgg, SDLAudioFormatTest, ::testing::Values("beep", "tone"));

TEST_F(SDLAudioTest, MutedPlaysNothingAndRecordsNothing) {
  driver.setMuted(true);
  EXPECT_EQ(driver.playSample(sample("beep"), false, -1), -1);
  EXPECT_EQ(driver.playSample(sample("beep"), false, 4), -1);
  EXPECT_EQ(driver.getChannelSampleName(4), "");
  EXPECT_EQ(Mix_Playing(-1), 0);
  driver.playMusic(music("song"), true);
  EXPECT_FALSE(driver.isMusicPlaying());
  driver.update(0.016f);
  EXPECT_FALSE(driver.isMusicPlaying());

  driver.setMuted(false);
  EXPECT_GE(driver.playSample(sample("beep"), false, -1), 0);
}

TEST_F(SDLAudioTest, BackgroundPauseKeepsTheGamesOwnPauses) {
  Qel::SmartPtr<Sample> s = sample("long");
  int gamePaused = driver.playSample(s, true, 2);
  int running = driver.playSample(s, true, 5);
  ASSERT_EQ(gamePaused, 2);
  ASSERT_EQ(running, 5);
  driver.pause(gamePaused);
  Qel::SmartPtr<Music> m = music("song");
  driver.playMusic(m, true);
  ASSERT_TRUE(driver.isMusicPlaying());

  driver.setPaused(true);
  EXPECT_NE(Mix_Paused(gamePaused), 0);
  EXPECT_NE(Mix_Paused(running), 0);
  EXPECT_NE(Mix_PausedMusic(), 0);
  // A sound started in the background waits; a second pause changes nothing.
  int late = driver.playSample(s, false, -1);
  ASSERT_GE(late, 0);
  EXPECT_NE(Mix_Paused(late), 0);
  driver.setPaused(true);

  driver.setPaused(false);
  EXPECT_NE(Mix_Paused(gamePaused), 0);
  EXPECT_EQ(Mix_Paused(running), 0);
  EXPECT_EQ(Mix_Paused(late), 0);
  EXPECT_EQ(Mix_PausedMusic(), 0);
  // A paused channel still counts as playing.
  EXPECT_TRUE(driver.isPlaying(gamePaused));

  // The same for a music the game paused.
  driver.pauseMusic();
  driver.setPaused(true);
  driver.setPaused(false);
  EXPECT_NE(Mix_PausedMusic(), 0);
  driver.resumeMusic();
  EXPECT_EQ(Mix_PausedMusic(), 0);
}

TEST_F(SDLAudioTest, LoopingMusicRestartsUntilStopped) {
  Qel::SmartPtr<Music> m = music("tune");
  driver.playMusic(m, true);
  ASSERT_TRUE(driver.isMusicPlaying());
  ASSERT_TRUE(waitFor([] { return Mix_PlayingMusic() == 0; }));
  driver.update(0.016f);
  EXPECT_TRUE(driver.isMusicPlaying());

  driver.stopMusic(0.0f);
  EXPECT_FALSE(driver.isMusicPlaying());
  driver.update(0.016f);
  EXPECT_FALSE(driver.isMusicPlaying());

  // Played once, it stays silent after its end.
  driver.playMusic(m, false);
  ASSERT_TRUE(waitFor([] { return Mix_PlayingMusic() == 0; }));
  driver.update(0.016f);
  EXPECT_FALSE(driver.isMusicPlaying());
}

TEST_F(SDLAudioTest, MusicStreamsFromBytesOnlyItHolds) {
  // The fetched copy is referenced by nothing but the music.
  Qel::SmartPtr<Music> m = music("jingle");
  EXPECT_EQ(audiotest::Resources::liveCopies(), 1);
  driver.playMusic(m, false);
  m.release();
  EXPECT_TRUE(driver.isMusicPlaying());
  EXPECT_TRUE(waitFor([&] { return !driver.isMusicPlaying(); }));
  driver.stopMusic(0.0f);
  EXPECT_EQ(audiotest::Resources::liveCopies(), 0);
}

TEST_F(SDLAudioTest, VolumesScaleToTheMixer) {
  Qel::SmartPtr<Music> m = music("song");
  EXPECT_EQ(m->getVolume(), 1.0f);
  m->setVolume(0.5f);
  driver.playMusic(m, false);
  driver.setMusicVolume(0.5f);
  EXPECT_EQ(Mix_VolumeMusic(-1), 32);
  EXPECT_EQ(driver.getMusicVolume(), 0.5f);
  // The music's own volume is taken when it starts.
  m->setVolume(1.0f);
  driver.setMusicVolume(0.75f);
  EXPECT_EQ(Mix_VolumeMusic(-1), 48);
  driver.playMusic(m, false);
  EXPECT_EQ(Mix_VolumeMusic(-1), 96);

  driver.setSoundVolume(0.3f);
  EXPECT_EQ(driver.getSoundVolume(), 0.3f);
  EXPECT_EQ(Mix_Volume(0, -1), 38);
  EXPECT_EQ(Mix_Volume(31, -1), 38);

  Qel::SmartPtr<Sample> s = sample("beep");
  EXPECT_EQ(s->getVolume(), 1.0f);
  s->setVolume(0.25f);
  EXPECT_EQ(s->getVolume(), 0.25f);
}

TEST_F(SDLAudioTest, SweepForgetsFinishedChannelsOnly) {
  int ended = driver.playSample(sample("beep"), false, -1);
  int looping = driver.playSample(sample("beep"), true, -1);
  ASSERT_GE(ended, 0);
  ASSERT_GE(looping, 0);
  ASSERT_TRUE(waitFor([&] { return !driver.isPlaying(ended); }));

  driver.update(SDLAudioDriver::SWEEP_PERIOD - 0.5f);
  EXPECT_EQ(driver.getChannelSampleName(ended), "beep");
  driver.update(0.5f);
  EXPECT_EQ(driver.getChannelSampleName(ended), "");
  EXPECT_EQ(driver.getChannelSampleName(looping), "beep");

  // The next sweep comes a whole period later.
  driver.stop(looping, 0.0f);
  EXPECT_FALSE(driver.isPlaying(looping));
  EXPECT_EQ(driver.getChannelSampleName(looping), "");
}

TEST_F(SDLAudioTest, StopFadeAndChannelReuse) {
  Qel::SmartPtr<Sample> a = sample("long");
  Qel::SmartPtr<Sample> b = sample("tone");
  int ch = driver.playSample(a, true, 7);
  ASSERT_EQ(ch, 7);
  driver.stop(ch, 0.05f);
  EXPECT_EQ(driver.getChannelSampleName(ch), "");
  EXPECT_TRUE(waitFor([&] { return !driver.isPlaying(ch); }));

  // A new sound on the same channel replaces the record.
  EXPECT_EQ(driver.playSample(a, false, 7), 7);
  EXPECT_EQ(driver.playSample(b, false, 7), 7);
  EXPECT_EQ(driver.getChannelSampleName(7), "tone");
  // Channels the mixer does not have are refused.
  EXPECT_EQ(driver.playSample(a, false, SDLAudioDriver::CHANNEL_COUNT), -1);
  EXPECT_EQ(driver.playSample(a, false, -2), -1);
  EXPECT_FALSE(driver.isPlaying(-1));
  EXPECT_FALSE(driver.isPlaying(SDLAudioDriver::CHANNEL_COUNT));
  driver.pause(99);
  driver.resume(99);
  driver.stop(99, 0.0f);
  driver.setPosition(3, 90.0f, 0.5f);
  driver.setPosition(3, 0.0f, 0.0f);
  driver.setPanning(3, 255, 0);
}

// Under the frame clock a sound lasts its length of the time update is
// given, whatever the mixer has played in real time meanwhile.
TEST_F(SDLAudioTest, FrameClockDecidesWhenASoundEnds) {
  driver.setClockByFrames(true);
  Qel::SmartPtr<Sample> beep = sample("beep");  // 150 ms
  const int ch = driver.playSample(beep, false, -1);
  ASSERT_GE(ch, 0);
  // Ended in real time, not by the frames.
  ASSERT_TRUE(waitFor([&] { return Mix_Playing(ch) == 0; }));
  EXPECT_TRUE(driver.isPlaying(ch));
  driver.update(0.1f);
  EXPECT_TRUE(driver.isPlaying(ch));
  // A paused sound's time stands still.
  driver.pause(ch);
  driver.update(1.0f);
  EXPECT_TRUE(driver.isPlaying(ch));
  driver.resume(ch);
  driver.update(0.06f);
  EXPECT_FALSE(driver.isPlaying(ch));

  // Ended by the frames while the mixer still plays it: its channel is the
  // one a new sound takes.
  const int first = driver.playSample(sample("long"), false, -1);  // 3 s
  ASSERT_EQ(first, ch);
  const int second = driver.playSample(beep, false, -1);
  ASSERT_NE(second, first);
  driver.update(1.0f);
  EXPECT_FALSE(driver.isPlaying(second));
  EXPECT_TRUE(driver.isPlaying(first));
  driver.update(2.1f);
  EXPECT_FALSE(driver.isPlaying(first));
  EXPECT_NE(Mix_Playing(first), 0);
  EXPECT_EQ(driver.playSample(beep, false, -1), first);

  // A loop plays until stopped; a fade plays on for its time.
  const int loop = driver.playSample(beep, true, 9);
  driver.update(5.0f);
  EXPECT_TRUE(driver.isPlaying(loop));
  driver.stop(loop, 0.5f);
  driver.update(0.4f);
  EXPECT_TRUE(driver.isPlaying(loop));
  driver.update(0.2f);
  EXPECT_FALSE(driver.isPlaying(loop));
}

TEST_F(SDLAudioTest, SamplesAndMusicOutliveTheDevice) {
  Qel::SmartPtr<Sample> s = sample("beep");
  Qel::SmartPtr<Music> m = music("song");
  ASSERT_GE(driver.playSample(s, true, -1), 0);
  driver.playMusic(m, true);
  driver.close();
  EXPECT_FALSE(SDLAudioDriver::isAudioEnabled());
  s.release();
  m.release();
  EXPECT_EQ(audiotest::Resources::liveCopies(), 1);  // the driver's current music
}

}  // namespace
