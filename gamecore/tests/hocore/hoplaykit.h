// The main-road fixture with an inventory item and a "usedwith" action,
// played with the core's own operations.
#pragma once

#include <string>
#include <vector>

#include "hotestkit.h"

namespace hotest {

// Coin is an inventory item; using it on the rug sets a condition and waits.
inline const char* kPlayExtra =
    "Group Bag\n"
    "Class inventory\n"
    "Item Coin\n"
    "Item Lens\n"
    "SelectedOffset 2 3\n"
    "EndGroup\n"
    "Group Rugs\n"
    "Class sceneitem\n"
    "Item Mat\n"
    "Action usedwith:coin\n"
    "Do setcondition mat_paid\n"
    "Do wait 2\n"
    "Do setcondition mat_done\n"
    "EndGroup\n";

class HOPlayTest : public HOTest {
 protected:
  void SetUp() override {
    HOTest::SetUp();
    block("coin", 0, 0, 8, 6);
    block("lens", 0, 0, 8, 6);
    block("mat", 150, 100, 180, 130);
  }
  // The fixture without its pool, so that every hidden object is placed.
  static std::string script(const std::string& extra = "") {
    std::string s = kFixtureScript;
    s.replace(s.find("Pool 3\n"), 7, "");
    return s + kPlayExtra + extra;
  }
  PlayCore* start(const std::string& extra = "") {
    live = playLive(script(extra));
    return live;
  }
  void moveTo(int x, int y) {
    platform->setMousePosition(x, y);
    platform->pushMouseMove(x, y);
    frame(10);
  }
  std::vector<SmartPtr<Sprite>> onLayer(int layer) {
    std::vector<SmartPtr<Sprite>> out;
    List<SmartPtr<Sprite>> all = live->getSprites();
    for (int i = 0; i < all.size(); ++i)
      if (all[i]->getLayer() == layer) out.push_back(all[i]);
    return out;
  }
  int spriteCount() { return live->getSprites().size(); }
  PlayCore* live = nullptr;  // owned by the app
};

}  // namespace hotest
