// The sample case's scenes from the built packs with the HUD, played by
// clicks through the application.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "builtcontentkit.h"
#include "hmtipmode.h"
#include "qel2/error.h"
#include "scene/hud.h"
#include "scene/scenemode.h"
#include "ui/uitestkit.h"

namespace hudcontent {

using Qel::SmartPtr;

using uitest::failure;

// A point on the sprite's picture, nearest its centre.
inline Point pictureCentre(const SmartPtr<Sprite>& sprite) {
  const Rect r = sprite->getContentBounds();
  const Point c = r.getCenter();
  for (int d = 0; d < 40; ++d)
    for (int dy = -d; dy <= d; ++dy)
      for (int dx = -d; dx <= d; ++dx) {
        Point p(c.x + dx, c.y + dy);
        if (sprite->hitTestPixels(p, 128)) return p;
      }
  return c;
}

class HudContentTest : public BuiltContentTest {
 protected:
  void SetUp() override {
    BuiltContentTest::SetUp();
    if (HasFatalFailure()) return;
    // Tips answered "no": the first scene asks nothing.
    profile->setTipsAsked(true);
    profile->setTipsEnabled(false);
    hud = new HUD();
    HUD::current = hud;
    app->pushMode(new GameMode());
  }
  void TearDown() override {
    delete hud;
    HUD::current = nullptr;
    BuiltContentTest::TearDown();
  }
  SceneMode* enter(const char* file) {
    auto* scene = new SceneMode(file);
    app->pushMode(scene);
    steps(0.1f, 6);
    return scene;
  }
  // The scene entered by a player with tips on, its first tips read and
  // closed.
  SceneMode* enterPastTips(const char* file) {
    profile->setTipsEnabled(true);
    SceneMode* scene = enter(file);
    // Each tip comes once the pointer has rested after the one before.
    for (int i = 0; i < 3 && dynamic_cast<HMTipMode*>(app->getTopMode()); ++i) {
      app->getTopMode()->endMode();
      for (int k = 0; k < 10 && !dynamic_cast<HMTipMode*>(app->getTopMode()); ++k) steps(0.1f, 1);
    }
    return scene;
  }
  void steps(float dt, int n) {
    for (int i = 0; i < n; ++i) app->update(dt);
  }
  // A click through the application, as the platform delivers it.
  void click(Point p) {
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    app->dispatchMouseMove(x, y, true);
    app->dispatchMouseButtonDown(1, x, y);
    app->dispatchMouseButtonUp(1, x, y);
  }
  // The pointer moved there, as the platform reports it.
  void pointAt(Point p) {
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    app->getPlatform()->setMousePosition(x, y);
    app->dispatchMouseMove(x, y, true);
  }
  Point centreOf(const SmartPtr<Sprite>& sprite) { return pictureCentre(sprite); }
  Point itemAt(SceneMode* scene, const char* name) { return centreOf(scene->getItem(name)->pSprite); }
  Point slotOf(const char* name) {
    HUDInvItem* slot = hud->findItem(name);
    return slot ? centreOf(slot->m_pSprite) : Point(-1.0f, -1.0f);
  }
  // The bridge entered, the boat's rope taken into the bag and its message
  // gone; the player has looked at the rope's slot.
  SceneMode* ropeInTheBag() {
    SceneMode* scene = enter("c01_01a.hos");
    click(itemAt(scene, "boat"));
    steps(0.1f, 15);
    for (int i = 0; i < 200 && scene->isMessageShowing(); ++i) steps(0.1f, 1);
    pointAt(slotOf("rope"));
    steps(0.1f, 2);
    return scene;
  }

  HUD* hud = nullptr;
};

}  // namespace hudcontent
