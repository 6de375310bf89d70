// The game's dialogs under test: the start-up over fixture packs that also
// hold the dialogs' pictures, a profile store with one current profile, an
// audio driver whose channels keep playing until stopped, and frame steps
// on the fake clock.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/applog.h"
#include "core/configfile.h"
#include "gametestkit.h"
#include "hmcursormanager.h"
#include "hmprofile.h"
#include "hmtipmanager.h"
#include "imagetestutil.h"
#include "qel2/error.h"

namespace dialogtest {

// A channel plays from its start until stopped or finished by the test.
class PlayingAudioDriver : public apptest::RecordingAudioDriver {
 public:
  std::set<int> playing;
  int starts = 0;

  int playSample(Qel::SmartPtr<Sample> sample, bool, int) override {
    ++starts;
    names.push_back(sample ? std::string(sample->getName().getChars()) : std::string());
    samples.push_back(sample.get());
    int channel = ++lastChannel;
    playing.insert(channel);
    return channel;
  }
  Qel::String getChannelSampleName(int channel) override { return playing.count(channel) ? clickName : ""; }
  bool isPlaying(int channel) override { return playing.count(channel) != 0; }
  void stop(int channel, float) override { playing.erase(channel); }
  void finishAll() { playing.clear(); }

  std::vector<std::string> names;
  std::vector<const Sample*> samples;
  Qel::String clickName = "button_click";
  int lastChannel = 0;
};

class DialogApp : public gametest::TestHMApp {
 public:
  PlayingAudioDriver* audio = nullptr;

 protected:
  IPlatform* createPlatform() override {
    IPlatform* made = gametest::TestHMApp::createPlatform();
    delete platform->audio;
    audio = new PlayingAudioDriver();
    platform->audio = audio;
    return made;
  }
};

// A short silent PCM WAV sound (16-bit mono, 22050 Hz).
inline std::string silentWav(int samples = 64) {
  auto u32 = [](uint32_t v) {
    std::string b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return b;
  };
  auto u16 = [](uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; };
  const uint32_t data = static_cast<uint32_t>(samples) * 2;
  return "RIFF" + u32(36 + data) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(22050) + u32(44100) + u16(2) +
         u16(16) + "data" + u32(data) + std::string(data, '\0');
}

// The packs of the start-up with the dialogs' pictures added to "common.dat".
inline std::map<std::string, gametest::Files> dialogPacks(const gametest::Files& extra = {}) {
  auto packs = gametest::defaultPacks();
  gametest::Files& common = packs["common.dat"];
  const struct {
    const char* name;
    int w, h;
    uint8_t r, g, b;
  } pictures[] = {
      {"popup_game_options", 400, 320, 10, 20, 30}, {"btn_ok_normal", 90, 40, 200, 200, 0},
      {"btn_round_selected", 20, 20, 0, 255, 0},    {"btn_round_unselected", 20, 20, 255, 0, 0},
      {"slider_handle", 10, 20, 255, 255, 0},       {"slider_full_bar", 150, 10, 0, 128, 0},
      {"slider_empty_bar", 150, 10, 128, 0, 0},     {"popup_menu", 300, 280, 40, 40, 90},
      {"btn_options_normal", 120, 40, 0, 200, 200}, {"btn_save_exit_normal", 120, 40, 200, 0, 200},
      {"btn_continue_normal", 120, 40, 0, 0, 200},  {"popup_quit", 320, 200, 90, 40, 40},
      {"btn_yes_normal", 80, 40, 0, 220, 0},        {"btn_no_normal", 80, 40, 220, 0, 0},
      {"popup_tip", 300, 300, 60, 60, 60},          {"arrow", 40, 20, 255, 128, 0},
      {"dialog_box_l", 600, 120, 30, 30, 100},      {"dialog_box_r", 600, 120, 100, 30, 30},
      {"empty", 4, 4, 0, 0, 0},                     {"ann_portrait_l", 100, 100, 250, 200, 150},
      {"ann_portrait_r", 100, 100, 150, 200, 250},  {"bob_portrait_l", 100, 100, 50, 200, 50},
      {"bob_portrait_r", 100, 100, 50, 100, 50},    {"interface_popup_bg", 200, 160, 120, 80, 40},
      {"inv_key", 60, 40, 255, 215, 0},             {"journal_bg", 1024, 768, 90, 70, 50},
      {"journal_close_normal", 40, 40, 255, 0, 0},  {"journal_leftarrow_normal", 50, 30, 0, 0, 255},
      {"journal_rightarrow_normal", 50, 30, 0, 255, 0}, {"journal_pagecircle", 60, 60, 255, 255, 255},
      {"page_a", 100, 100, 1, 1, 1},                {"page_b", 100, 100, 2, 2, 2},
      {"page_c", 100, 100, 3, 3, 3},
  };
  for (const auto& p : pictures)
    common[std::string(p.name) + ".png"] = imagetest::makePng(p.w, p.h, 6, imagetest::solid(Color(p.r, p.g, p.b, 255)));
  common["help_arrow.anim"] = "seq default fps 10\nload arrow\nadd arrow\nadd arrow\n";
  for (const char* sample : {"button_click.wav", "pop_up_open.wav", "pop_up_close.wav"}) common[sample] = silentWav();
  for (const auto& [name, bytes] : extra) common[name] = bytes;
  return packs;
}

// The game started over the dialog packs, with a profile store holding the
// current profile "Ann".
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    openLogPath((home / "test.log").c_str());
    setConfigFileName("hm", "Brightwell\\Hollowmere");
  }
  void TearDown() override {
    // The title screen's store goes with the title screen.
    gametest::dropOwnStore(ownStore);
    delete app;
    app = nullptr;
    closeLogFile();
  }
  // Starts the game over the packs; false with the error reported. A game
  // started before in the same test ends first.
  void start(const gametest::Files& extra = {}) {
    if (app) {
      gametest::dropOwnStore(ownStore);
      delete app;
      app = nullptr;
    }
    folder.writePacks(dialogPacks(extra));
    app = new DialogApp();
    try {
      app->onInitApp();
    } catch (const Qel::Exception& e) {
      FAIL() << e.getMessage();
    }
    // The title screen made the store; one of our own only without it.
    store = gametest::useProfileStore(ownStore);
    // A fresh "Ann" even when an earlier start in this home saved one.
    if (store->hasProfile("Ann")) store->deleteProfile("Ann");
    profile = store->createProfile("Ann");
    setCurrentProfile(profile);
  }
  // One frame of ms milliseconds on the fake clock.
  void frame(unsigned ms = 20) {
    app->platform->advanceTicks(ms);
    app->frameStep(last, next, false);
  }
  void frames(int count, unsigned ms = 20) {
    for (int i = 0; i < count; ++i) frame(ms);
  }
  bool menuCursor() { return getCursorManager()->getContextOn("HMMenu"); }

  TempHome home;
  gametest::GameFolder folder;
  DialogApp* app = nullptr;
  HMProfileManager* store = nullptr;
  HMProfileManager* ownStore = nullptr;
  HMProfile* profile = nullptr;
  int last = 0, next = 0;
};

}  // namespace dialogtest
