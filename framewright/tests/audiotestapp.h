// An application object for the sound tests: the fake platform with an audio
// driver chosen by the test (the SDL_mixer one or the scripted one below),
// and resources held in memory.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/applog.h"
#include "testing/fakeplatform.h"
#include "core/gameapp.h"
#include "graphics/image.h"
#include "platform/iaudiodriver.h"
#include "qel2/error.h"
#include "qel2/resource.h"

namespace audiotest {

// The fake platform, but with the audio driver of the test (not owned).
class AudioTestPlatform : public FakePlatform {
 public:
  explicit AudioTestPlatform(IAudioDriver* driver) : m_pDriver(driver) {}
  IAudioDriver* getAudioDriver() override { return m_pDriver; }

 private:
  IAudioDriver* m_pDriver;
};

// A started application over the driver; resources are added with add.
class AudioTestApp {
 public:
  explicit AudioTestApp(IAudioDriver* driver) {
    openLogPath((::testing::TempDir() + "audio_tests.log").c_str());
    m_pResources = new Qel::MemoryResourceProvider();
    AudioTestPlatform* platform = new AudioTestPlatform(driver);
    platform->createDrivers();
    m_pApp = new GameApp();
    m_pApp->setPlatform(platform);
    m_pApp->addResourceProvider(m_pResources, false);
    m_pApp->initApp(800, 600, 0, Qel::SmartPtr<Image>());
    m_pApp->setSoundVolume(255);
    m_pApp->setMusicVolume(255);
  }
  ~AudioTestApp() {
    delete m_pApp;
    closeLogFile();
  }
  AudioTestApp(const AudioTestApp&) = delete;
  AudioTestApp& operator=(const AudioTestApp&) = delete;

  GameApp* operator->() const { return m_pApp; }
  GameApp* get() const { return m_pApp; }

  void add(const std::string& name, const std::vector<unsigned char>& bytes) {
    Qel::Resource* r = new Qel::Resource(static_cast<int>(bytes.size()), nullptr, true);
    if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), r->getData());
    m_pResources->addResource(Qel::String(name.c_str()), r);
  }
  void addText(const std::string& name, const std::string& text) {
    add(name, std::vector<unsigned char>(text.begin(), text.end()));
  }

 private:
  GameApp* m_pApp = nullptr;
  Qel::MemoryResourceProvider* m_pResources = nullptr;  // owned by the app
};

// Samples and music that only carry a name.
class NamedSample : public Sample {
 public:
  explicit NamedSample(const char* name) : Sample(name) {}
  float getVolume() override { return 1.0f; }
  void setVolume(float) override {}
};

class NamedMusic : public Music {
 public:
  explicit NamedMusic(const char* name) : m_sName(name) {}
  float getVolume() override { return 1.0f; }
  void setVolume(float) override {}
  Qel::String m_sName;
};

// Names in broken are found but fail to load, counted in failedLoads.
template <class T, class Impl>
class NameSetLoader : public IResourceLoader<T> {
 public:
  T* load(const char* name) override {
    if (broken.count(name)) {
      ++failedLoads;
      QTHROWF(Qel::ResourceException, "Can't load %s [bad data]", name);
    }
    return new Impl(name);
  }
  bool canLoad(const char* name) override { return names.count(name) > 0 || broken.count(name) > 0; }
  std::set<std::string> names;
  std::set<std::string> broken;
  int failedLoads = 0;
};

// An audio driver whose sounds end when the test says so. Its music fades
// out over the driver's own update time, as the mixer's does. Every call
// that starts or stops something is written to events:
//   "music <name>", "stopMusic <fade>", "play <name> <loop> <asked> -> <used>",
//   "stop <channel> <fade>".
class ScriptedAudioDriver : public IAudioDriver {
 public:
  static constexpr int CHANNELS = 8;

  struct Channel {
    std::string name;  // the recorded sample, "" when forgotten
    bool playing = false;
    bool paused = false;
  };

  bool open() override { return true; }
  void close() override {}
  void setMuted(bool muted) override { m_bMuted = muted; }
  int playSample(Qel::SmartPtr<Sample> pSample, bool loop, int channel) override {
    if (m_bMuted || !pSample) return -1;
    int used = channel;
    if (used == -1) {
      for (int i = 0; i < CHANNELS && used == -1; ++i)
        if (!channels[i].playing) used = i;
    }
    if (used < 0 || used >= CHANNELS) return -1;
    channels[used] = Channel{pSample->getName().getChars(), true, false};
    events.push_back("play " + channels[used].name + " " + (loop ? "1" : "0") + " " + std::to_string(channel) +
                     " -> " + std::to_string(used));
    return used;
  }
  void playMusic(Qel::SmartPtr<Music> pMusic, bool) override {
    if (m_bMuted || !pMusic) return;
    NamedMusic* m = dynamic_cast<NamedMusic*>(pMusic.get());
    music = m ? m->m_sName.getChars() : "?";
    m_bMusicPlaying = true;
    m_fFadeLeft = 0.0f;
    events.push_back("music " + music);
  }
  void setMusicPosition(float) override {}
  float getSoundVolume() override { return 1.0f; }
  void setSoundVolume(float) override {}
  float getMusicVolume() override { return 1.0f; }
  void setMusicVolume(float) override {}
  void setPanning(int, int, int) override {}
  void setPosition(int, float, float) override {}
  Qel::String getChannelSampleName(int ch) override {
    return valid(ch) ? Qel::String(channels[ch].name.c_str()) : Qel::String("");
  }
  bool isPlaying(int ch) override { return valid(ch) && channels[ch].playing; }
  void stop(int ch, float fade) override {
    events.push_back("stop " + std::to_string(ch) + " " + fadeText(fade));
    if (!valid(ch)) return;
    channels[ch].playing = false;
    channels[ch].name = "";
  }
  void pause(int ch) override {
    if (valid(ch)) channels[ch].paused = true;
  }
  void resume(int ch) override {
    if (valid(ch)) channels[ch].paused = false;
  }
  bool isMusicPlaying() override { return m_bMusicPlaying; }
  void stopMusic(float fade) override {
    events.push_back("stopMusic " + fadeText(fade));
    if (fade > 0.0f && m_bMusicPlaying)
      m_fFadeLeft = fade;
    else
      m_bMusicPlaying = false;
  }
  void pauseMusic() override {}
  void resumeMusic() override {}
  void setPaused(bool) override {}
  IResourceLoader<Sample>* getSampleLoader() override { return &sampleLoader; }
  IResourceLoader<Music>* getMusicLoader() override { return &musicLoader; }
  void update(float dt) override {
    if (m_fFadeLeft > 0.0f) {
      m_fFadeLeft -= dt;
      if (m_fFadeLeft <= 0.0f) m_bMusicPlaying = false;
    }
  }

  // The sound on the channel ends by itself (the record stays).
  void finish(int ch) { channels[ch].playing = false; }
  void endMusic() { m_bMusicPlaying = false; }
  // The events since the last call.
  std::vector<std::string> take() {
    std::vector<std::string> e;
    e.swap(events);
    return e;
  }

  Channel channels[CHANNELS];
  std::string music;
  std::vector<std::string> events;
  NameSetLoader<Sample, NamedSample> sampleLoader;
  NameSetLoader<Music, NamedMusic> musicLoader;

 private:
  static bool valid(int ch) { return ch >= 0 && ch < CHANNELS; }
  static std::string fadeText(float fade) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%g", fade);
    return buf;
  }
  bool m_bMuted = false;
  bool m_bMusicPlaying = false;
  float m_fFadeLeft = 0.0f;
};

}  // namespace audiotest
