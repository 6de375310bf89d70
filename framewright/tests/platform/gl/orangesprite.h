// One frame with an orange sprite on black, drawn and read back.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "imagetestutil.h"
#include "videotesthost.h"
#include "graphics/sprite.h"
#include "platform/glvideodriver.h"
#include "platform/sdlimage.h"

// Puts one 64 by 32 orange sprite at (100, 50) on a cleared mode, renders it and checks a point
// inside it, (120, 60), and one outside, (10, 10). The host's earlier modes are dropped, and the
// driver must already be able to render from this host.
inline void expectOrangeSpriteFrame(GLVideoDriver& driver, TestVideoHost& host) {
  host.modes.clear();
  host.modes.emplace_back();
  host.modes[0].flags |= IVideoHost::MODE_CLEAR;
  host.modes[0].sprites.push_back(new Sprite(
      Qel::SmartPtr<Image>(new SDLImage(makeRGBASurface(64, 32, [](int, int) { return rgba(255, 128, 0, 255); }))),
      100, 50, 0));
  host.frame++;
  driver.render();
  std::vector<uint8_t> frame;
  int w = 0, h = 0;
  ASSERT_TRUE(driver.readFrame(frame, w, h));
  ASSERT_EQ(w, 1024);
  // The fixed row length of 1024 relies on the width asserted above; c picks one of four bytes per
  // pixel.
  auto at = [&](int x, int y, int c) { return frame[(static_cast<size_t>(y) * 1024 + x) * 4 + c]; };
  EXPECT_EQ(at(120, 60, 0), 255);
  EXPECT_EQ(at(120, 60, 1), 128);
  EXPECT_EQ(at(120, 60, 2), 0);
  EXPECT_EQ(at(10, 10, 0), 0);
}
