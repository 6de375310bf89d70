// The HUD under test: its pictures placed in the 1024 x 768 canvas by side
// files, inventory pictures, one HUD made as the case map makes it, and
// exact update steps of the app on the fake clock.
#pragma once

#include <string>

#include "scene/hint.h"
#include "scene/hud.h"
#include "scenetestkit.h"

namespace hudtest {

using namespace scenetest;

// A w x h picture whose stored pixels lie at (x, y) of the screen canvas.
inline void placed(gametest::Files& f, const std::string& name, int x, int y, int w, int h, Color c) {
  f[name + ".png"] = imagetest::makePng(w, h, 6, imagetest::solid(c));
  f[name + ".spec"] = "vcanvas 1024 768 " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

inline void plain(gametest::Files& f, const std::string& name, int w, int h, Color c) {
  f[name + ".png"] = imagetest::makePng(w, h, 6, imagetest::solid(c));
}

// Inventory pictures of the tests: "inv1" .. "inv9", "key", "coin", "gem".
inline const char* const kInventoryNames[] = {"inv1", "inv2", "inv3", "inv4", "inv5", "inv6",
                                              "inv7", "inv8", "inv9", "key",  "coin", "gem"};

inline gametest::Files hudPictures() {
  gametest::Files f;
  placed(f, "interface_bg", 0, 740, 1024, 28, Color(30, 20, 40, 255));
  placed(f, "interface_frame_decoration", 0, 738, 1024, 2, Color(200, 180, 120, 255));
  placed(f, "interface_frame_hidden_object", 140, 690, 744, 2, Color(150, 120, 80, 255));
  // Faint: under the hit test's alpha threshold of 25.
  placed(f, "hud_clues", 116, 696, 10, 10, Color(240, 210, 140, 20));
  placed(f, "interface_menu_normal", 900, 692, 100, 30, Color(90, 60, 130, 255));
  placed(f, "interface_map_normal", 900, 700, 100, 30, Color(90, 130, 60, 255));
  placed(f, "interface_frame_inventory", 140, 678, 744, 90, Color(74, 56, 40, 255));
  placed(f, "hud_bag_handle", 452, 748, 120, 20, Color(96, 72, 50, 255));
  placed(f, "hud_tasks_tab_normal", 447, 664, 130, 24, Color(96, 72, 50, 255));
  for (const char* arrow : {"hud_arrow_1", "hud_arrow_2"}) {
    const int x = arrow[10] == '1' ? 150 : 850;
    placed(f, std::string(arrow) + "_normal", x, 706, 24, 32, Color(240, 210, 140, 255));
    placed(f, std::string(arrow) + "_disabled", x, 706, 24, 32, Color(110, 110, 110, 255));
  }
  plain(f, "hud_moon_empty", 110, 112, Color(30, 34, 60, 255));
  plain(f, "moon_fill_mask", 100, 104, Color(255, 255, 255, 255));
  plain(f, "moon_fill_1", 92, 110, Color(255, 240, 170, 255));
  f["moon_fill.anim"] = "fps 4\nload moon_fill_1\nseq default\nadd all\n";
  plain(f, "moon_cover", 100, 104, Color(200, 190, 150, 255));
  plain(f, "moon_glow2", 40, 40, Color(255, 240, 160, 255));
  plain(f, "hud_moon_normal", 110, 112, Color(255, 238, 170, 255));
  placed(f, "interface_hint_normal", 22, 736, 78, 26, Color(90, 60, 130, 255));
  placed(f, "interface_hint_disabled", 22, 736, 78, 26, Color(110, 110, 110, 255));
  f["hint_explosion.emitter"] = "image inv1\nemissionrate 0\nmaxparticles 100\nlifetimerange 5 5\n";
  for (const char* sound : {"hint_recharged", "bees", "wrong_click", "click_penalty", "collect_object_inventory",
                            "item_found1", "item_found2", "item_found3", "item_found4", "item_found5",
                            "hm_sting_ho_complete", "get_interactive_item"})
    f[std::string(sound) + ".wav"] = dialogtest::silentWav();
  for (const char* name : kInventoryNames) plain(f, name, 40, 30, Color(20, 200, 20, 255));
  return f;
}

// A mode that records the callbacks it receives.
class RecordingMode : public GameMode {
 public:
  void onCallback(int id, intptr_t) override { ids.push_back(id); }
  std::vector<int> ids;
};

class HudTest : public SceneTest {
 protected:
  // The game started with the HUD's pictures and the scripts; the HUD made.
  // A HUD and game begun before in the same test end first, the HUD first.
  void beginHud(const gametest::Files& scripts = {}) {
    delete hud;
    hud = nullptr;
    HUD::current = nullptr;
    gametest::Files files = hudPictures();
    for (const auto& [name, text] : scripts) files[name] = text;
    begin(files);
    hud = new HUD();
    HUD::current = hud;
  }
  void TearDown() override {
    delete hud;
    hud = nullptr;
    HUD::current = nullptr;
    SceneTest::TearDown();
  }
  // One update of every mode on the stack with exactly dt.
  void step(float dt, int count = 1) {
    for (int i = 0; i < count; ++i) app->update(dt);
  }
  // An inventory item with its picture, as the core's loading makes it.
  SmartPtr<HOItem> invItem(const char* name) {
    SmartPtr<HOItem> item(new HOItem());
    item->sName = name;
    item->nClass = HO_INVENTORY;
    item->pIcon = app->getImage(name)->clone(true);
    item->pIcon->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
    return item;
  }
  std::vector<std::string> slotNames() {
    std::vector<std::string> names;
    for (int i = 0; i < hud->getItems().size(); ++i) names.push_back(hud->getItems()[i]->m_sName.getChars());
    return names;
  }
  Point slotPosition(int index) { return hud->getItems()[index]->m_pSprite->getPosition(); }

  HUD* hud = nullptr;
};

}  // namespace hudtest
