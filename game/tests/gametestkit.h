// Shared set-up of the game's tests: fixture packs written by the pack
// tool's library into a temporary game folder, and the game's application
// over the fake platform.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "apptestkit.h"
#include "hmapp.h"
#include "hmprofile.h"
#include "imagetestutil.h"
#include "packtool.h"
#include "qel2/resource.h"
#include "temphome.h"

namespace gametest {

using Files = std::map<std::string, std::string>;

// An uncompressed 32-bit TGA picture of one colour (top-left origin).
inline std::string tga(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = static_cast<char>(width & 0xFF);
  bytes[13] = static_cast<char>(width >> 8);
  bytes[14] = static_cast<char>(height & 0xFF);
  bytes[15] = static_cast<char>(height >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;
  for (int i = 0; i < width * height; ++i) {
    bytes += static_cast<char>(b);
    bytes += static_cast<char>(g);
    bytes += static_cast<char>(r);
    bytes += static_cast<char>(a);
  }
  return bytes;
}

// PNG bytes of one colour (the image factory finds PNG pictures by name).
inline std::string png(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return imagetest::makePng(width, height, 6, [=](int, int) { return Color(r, g, b, a); });
}

// The pictures of the title screen, its bee, the first splash logo and the
// profile dialogs.
inline void addMenuFiles(Files& files) {
  for (const char* name : {"mm_layer_m_background", "mm_layer_l_fog_02", "mm_layer_d_fog_01", "mm_layer_j_ghost_03",
                           "mm_layer_h_ghost_02", "mm_layer_e_ghost_01", "mm_layer_k_trees_04", "mm_layer_i_trees_03",
                           "mm_layer_g_trees_02", "mm_layer_f_trees_01", "mm_layer_c_gradient_overlay",
                           "mm_layer_b_seer", "mm_layer_a_logo_02", "mm_bee_1", "splash_quarrystone"})
    files[std::string(name) + ".png"] = png(20, 10, 10, 20, 30);
  files["loadingbar_back.png"] = png(40, 8, 60, 60, 60);
  files["loadingbar_front.png"] = png(40, 8, 60, 200, 60);
  files["mm_bee.anim"] = "seq default fps 10\nload mm_bee_1\nadd mm_bee_1\n";
  for (const char* name : {"mm_play", "mm_options", "mm_exit", "mm_change_profile_normal", "popup_select_player",
                           "popup_create_profile", "popup_delete_player", "arrow_up_normal", "arrow_down_normal",
                           "btn_new_normal", "btn_delete_normal", "btn_select_normal", "btn_play_normal", "btn_ok",
                           "btn_no", "btn_yes", "btn_cancel"})
    files[std::string(name) + ".png"] = png(30, 20, 200, 100, 50);
}

// Packs the files into folder/pack with the pack tool's library.
inline void writePack(const std::string& folder, const std::string& pack, const Files& files) {
  std::string stage = folder + "/.stage-" + pack;
  for (const auto& [name, bytes] : files) TempHome::write(stage + "/" + name, bytes);
  std::filesystem::create_directories(stage);
  std::ostringstream err;
  QarPack::createPack(folder + "/" + pack, stage, QarPack::CreateOptions(), err);
  std::filesystem::remove_all(stage);
}

// The packs of the start-up: every pack holds a file of its own, the
// language pack ("cutscenes.dat") and "common.dat" both hold "shared.txt".
inline std::map<std::string, Files> defaultPacks() {
  std::map<std::string, Files> packs;
  for (const char* pack : {"scripts.dat", "music.dat", "audio.dat", "hud.dat", "journal.dat", "characters.dat",
                           "case1.dat", "case2.dat", "puzzles.dat", "cinematics.dat"})
    packs[pack] = Files{{std::string(pack) + ".txt", pack}};
  packs["common.dat"] = Files{
      {"default.theme",
       "defaultcursor cursor_arrow\ncursor cursor_hourglass cursor_hourglass\ncursor cursor-examine cursor_examine\n"
       "buttonimage normal button_normal\nbuttonimage pushed button_normal\nbuttonimage highlight button_normal\n"
       "buttonimage disabled button_normal\nsoundtrackscript soundtrack.txt\n"
       "frame back frame_back\n"
       "frame ul frame_back\nframe ur frame_back\nframe ll frame_back\nframe lr frame_back\n"
       "frame top frame_back\nframe bottom frame_back\nframe left frame_back\nframe right frame_back\n"
       "framestyle dialog\nframe back frame_back\n"},
      {"cursor_arrow.tga", tga(8, 8, 255, 255, 255)},
      {"cursor_hourglass.tga", tga(9, 9, 255, 0, 0)},
      {"cursor_examine.tga", tga(10, 10, 0, 255, 0)},
      {"button_normal.tga", tga(40, 20, 0, 0, 255)},
      {"frame_back.tga", tga(16, 16, 64, 64, 64)},
      {"icon.tga", tga(4, 4, 1, 2, 3)},
      {"nontranslated.txt", "VERSION test\n"},
      {"shared.txt", "from common"},
      {"soundtrack.txt", "context MainMenu\ncontext Map\n"}};
  addMenuFiles(packs["common.dat"]);
  packs["cutscenes.dat"] = Files{{"messages.txt", "CAPTION Hollowmere Test\n"}, {"shared.txt", "from language"}};
  return packs;
}

// A temporary game folder that the test works in: the packs are written
// there and it is the working folder while the object lives.
class GameFolder {
 public:
  GameFolder() {
    std::string pattern = "/tmp/hm-game-XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (made) m_path = made;
    m_old = std::filesystem::current_path();
    std::filesystem::current_path(m_path);
  }
  ~GameFolder() {
    std::error_code ec;
    std::filesystem::current_path(m_old, ec);
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  void writePacks(const std::map<std::string, Files>& packs) {
    for (const auto& [pack, files] : packs) writePack(m_path, pack, files);
    std::filesystem::create_directories(m_path + "/lang");
  }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  std::filesystem::path m_old;
};

// The game's application over the fake platform.
class TestHMApp : public HMApp {
 public:
  apptest::TestPlatform* platform = nullptr;
  apptest::AppSink sink;

 protected:
  IPlatform* createPlatform() override {
    platform = new apptest::TestPlatform();
    platform->setSink(&sink);
    return platform;
  }
};

// The profile store the title screen made; without one, a store of the
// test's own, kept in `own` for dropOwnStore.
inline HMProfileManager* useProfileStore(HMProfileManager*& own) {
  HMProfileManager* store = getProfileStore();
  if (!store) {
    store = own = new HMProfileManager();
    setProfileStore(store);
  }
  return store;
}

// Drops the test's own store, when it made one, before the application
// goes (the title screen's store goes with the title screen).
inline void dropOwnStore(HMProfileManager*& own) {
  if (!own) return;
  setCurrentProfile(nullptr);
  setProfileStore(nullptr);
  delete own;
  own = nullptr;
}

// A puzzle that a scene script starts: its type, instance and script.
struct StartedPuzzle {
  std::string type, instance, script;
};

// Every "startminigame" of the loaded scene scripts (".hos"): the type, the
// instance name ("Puzzle" only) and the first script name (".txt") after them.
inline std::vector<StartedPuzzle> startedPuzzles(GameApp* app) {
  std::vector<StartedPuzzle> found;
  const Qel::List<Qel::String> names = app->getResourceNames();
  for (int n = 0; n < names.size(); ++n) {
    const std::string name = names[n].getChars();
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".hos") != 0) continue;
    std::istringstream text(app->getResource(name.c_str())->toString().getChars());
    for (std::string line; std::getline(text, line);) {
      std::istringstream words(line);
      std::vector<std::string> tokens;
      for (std::string t; words >> t;) tokens.push_back(t);
      for (size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (tokens[i] != "startminigame") continue;
        StartedPuzzle p{tokens[i + 1], "", ""};
        size_t k = i + 2;
        if (p.type == "Puzzle") p.instance = tokens[k++];
        for (; k < tokens.size() && p.script.empty(); ++k)
          if (tokens[k].size() > 4 && tokens[k].compare(tokens[k].size() - 4, 4, ".txt") == 0) p.script = tokens[k];
        if (!p.script.empty()) found.push_back(p);
        break;
      }
    }
  }
  return found;
}

}  // namespace gametest
