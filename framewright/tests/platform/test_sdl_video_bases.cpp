// The SDL video bases through a recording renderer: mode search, letterbox,
// mouse mapping, tile cutting, image quads, the state cache and the render
// pass. SDL runs its dummy video driver.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "qel2/error.h"

#include <cstdlib>
#include <string>

#include "platform/resourceservices.h"
#include "platform/sdlimage.h"
#include "recording3ddriver.h"
#include "graphics/sprite.h"
#include "videotesthost.h"

namespace {

using Qel::SmartPtr;

// Images date their changes by the host's frame counter.
class FrameServices : public ResourceServices {
 public:
  // The host pointer is borrowed, so the host must outlive these services. The fixture sees to
  // this by declaring its host first.
  explicit FrameServices(TestVideoHost* host) : m_pHost(host) {}
  // Tests move time by assigning host.frame. Nothing advances it by itself, so two calls without
  // an assignment in between fall in the same frame.
  int getFrameCounter() override { return m_pHost->frame; }

 private:
  TestVideoHost* m_pHost;
};

// Sets up a recording driver on a test host and swaps the global resource services for ones that
// read the host's frame number. The driver has its host before init runs. No video mode is set
// here, so tests that need one call setVideoMode themselves.
class SDLVideoBasesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.setHost(&host);
    driver.init(SmartPtr<Image>());
    m_pOldServices = getResourceServices();
    setResourceServices(&services);
  }
  // The previous services go back before the fixture's members are destroyed, so the global
  // pointer does not outlast the object it points to.
  void TearDown() override { setResourceServices(m_pOldServices); }

  // Cuts a plain surface of the given size with the driver.
  void cut(int w, int h) {
    // The surface is freed as soon as the tiles are built, so whatever a test checks after a cut
    // must come from the recorded tiles and not from the pixels.
    SDL_Surface* s = makeRGBASurface(w, h, [](int, int) { return rgba(1, 2, 3, 255); });
    driver.buildSurfaceTiles(&surfaceTiles, s, true);
    SDL_FreeSurface(s);
  }

  // Members are destroyed in reverse order, so the host goes last, after the services that point
  // to it and the driver that was given it.
  TestVideoHost host;
  FrameServices services{&host};
  ResourceServices* m_pOldServices = nullptr;
  Recording3DDriver driver;
  // Kept across cuts: a second cut in the same test replaces the tiles of the first, which is how
  // the release of old textures gets tested.
  RecordingTiles surfaceTiles{true};
};

// The expected sizes fit a cost of whole tiles plus a remainder rounded up to a power of two. For
// 800, tiles of 256 cost 3 * 256 + 32 = 800, while 512 would cost 1024. For 600, tiles of 64 cost
// 576 + 32 = 608, against 640 for the larger sizes. For 1000 the sizes all cost 1024 and the
// largest, 512, is expected. Lengths below 128 expect 64.
TEST_F(SDLVideoBasesTest, TileSizesWasteLeastTexture) {
  struct Case {
    int length, tile;
  } cases[] = {{1024, 512}, {768, 512}, {800, 256}, {600, 64}, {30, 64}, {127, 64}, {1000, 512}, {1, 64}};
  for (const Case& c : cases) EXPECT_EQ(SDL3DVideoDriverBase::chooseTileSize(c.length), c.tile) << c.length;
  // Zero gives 1, so an empty length still yields a valid texture size. Exact powers stay as they
  // are: 512 must not become 1024.
  EXPECT_EQ(SDL3DVideoDriverBase::nextPowerOfTwo(0), 1);
  EXPECT_EQ(SDL3DVideoDriverBase::nextPowerOfTwo(1), 1);
  EXPECT_EQ(SDL3DVideoDriverBase::nextPowerOfTwo(36), 64);
  EXPECT_EQ(SDL3DVideoDriverBase::nextPowerOfTwo(512), 512);
}

// Tiles are expected row by row from the top left. A tile keeps its true edges while its texture
// is rounded up: 100 x 30 is cut at x = 64, leaving 36 columns in a texture 64 wide, and 30 rows
// take a texture 32 high.
TEST_F(SDLVideoBasesTest, SurfacesAreCutIntoPowerOfTwoTiles) {
  struct Case {
    int w, h;
    std::vector<Recording3DDriver::Tile> tiles;
    // The texture totals add up the rounded tiles, not the surface: 100 columns take 64 + 64 =
    // 128, and 1000 take 512 + 512 = 1024.
    int textureWidth, textureHeight;
  } cases[] = {
      {1024, 768,
       {{0, 0, 0, 512, 512, 512, 512},
        {0, 512, 0, 1024, 512, 512, 512},
        {0, 0, 512, 512, 768, 512, 256},
        {0, 512, 512, 1024, 768, 512, 256}},
       1024, 768},
      {100, 30, {{0, 0, 0, 64, 30, 64, 32}, {0, 64, 0, 100, 30, 64, 32}}, 128, 32},
      {64, 64, {{0, 0, 0, 64, 64, 64, 64}}, 64, 64},
      {1000, 1, {{0, 0, 0, 512, 1, 512, 1}, {0, 512, 0, 1000, 1, 512, 1}}, 1024, 1},
  };
  for (const Case& c : cases) {
    // The driver appends to this list on each cut, so it is emptied to let the indexes below start
    // at the case's own first tile.
    driver.made.clear();
    cut(c.w, c.h);
    // This must stop the test on a mismatch, because the loop below indexes both lists by the
    // expected count.
    ASSERT_EQ(driver.made.size(), c.tiles.size()) << c.w << "x" << c.h;
    ASSERT_EQ(surfaceTiles.count, static_cast<int>(c.tiles.size()));
    for (size_t i = 0; i < c.tiles.size(); ++i) {
      const auto& got = driver.made[i];
      const auto& want = c.tiles[i];
      EXPECT_EQ(got.x0, want.x0) << c.w << "x" << c.h << " tile " << i;
      EXPECT_EQ(got.y0, want.y0) << c.w << "x" << c.h << " tile " << i;
      EXPECT_EQ(got.x1, want.x1) << c.w << "x" << c.h << " tile " << i;
      EXPECT_EQ(got.y1, want.y1) << c.w << "x" << c.h << " tile " << i;
      EXPECT_EQ(got.textureWidth, want.textureWidth) << c.w << "x" << c.h << " tile " << i;
      EXPECT_EQ(got.textureHeight, want.textureHeight) << c.w << "x" << c.h << " tile " << i;
    }
    // The totals belong to the tile set as a whole, so they are checked once per case, after its
    // tiles.
    EXPECT_EQ(surfaceTiles.textureWidth, c.textureWidth);
    EXPECT_EQ(surfaceTiles.textureHeight, c.textureHeight);
  }
  // The corner tile of 100 x 30 fills 36 / 64 by 30 / 32 of its texture.
  EXPECT_FLOAT_EQ(surfaceTiles.u[4 + 2], 0.0f + 488.0f / 512.0f);  // the last case: 1000 x 1
  // The tile set holds just the latest cut, so 100 x 30 is cut again. In the index 4 + 2, the 4
  // skips the first tile's four corners and the 2 picks the bottom right one, since corners run
  // top left, top right, bottom right, bottom left.
  cut(100, 30);
  EXPECT_FLOAT_EQ(surfaceTiles.u[4 + 2], 36.0f / 64.0f);
  EXPECT_FLOAT_EQ(surfaceTiles.v[4 + 2], 30.0f / 32.0f);
  // Rebuilding releases the previous textures.
  EXPECT_GT(surfaceTiles.released, 0);
}

// A source rectangle is split where it crosses a tile edge, and each piece becomes one quad with
// the texture of its tile. Positions are relative to the rectangle's top left corner, while u and
// v are relative to the tile's texture.
TEST_F(SDLVideoBasesTest, ImageQuadsAreClippedFromTheTilesTheyCross) {
  cut(1024, 768);
  RecordingTiles quads{false};
  // Across the boundary between the two top tiles.
  driver.buildImageQuads(&surfaceTiles, &quads, Rect(500, 100, 530, 120), false, false, 1.0f);
  // The source runs from x = 500 to 530 and the tile edge is at 512, so 12 columns come from the
  // first tile and 18 from the second.
  ASSERT_EQ(quads.count, 2);
  EXPECT_EQ(quads.textures[0], surfaceTiles.textures[0]);
  EXPECT_EQ(quads.textures[1], surfaceTiles.textures[1]);
  // The second quad starts at x = 12, exactly where the first ends. A gap or overlap here would
  // show as a seam in the drawn image.
  const float x0[4] = {0, 12, 12, 0}, x1[4] = {12, 30, 30, 12}, y[4] = {0, 0, 20, 20};
  // The first quad reads from 500 / 512 to the right edge of its texture, and the second restarts
  // at 0 in the next texture and ends at 18 / 512.
  const float u0[4] = {500.f / 512, 1, 1, 500.f / 512}, u1[4] = {0, 18.f / 512, 18.f / 512, 0};
  const float v[4] = {100.f / 512, 100.f / 512, 120.f / 512, 120.f / 512};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(quads.x[k], x0[k]);
    EXPECT_FLOAT_EQ(quads.x[4 + k], x1[k]);
    EXPECT_FLOAT_EQ(quads.y[k], y[k]);
    EXPECT_FLOAT_EQ(quads.u[k], u0[k]);
    EXPECT_FLOAT_EQ(quads.u[4 + k], u1[k]);
    EXPECT_FLOAT_EQ(quads.v[k], v[k]);
    EXPECT_FLOAT_EQ(quads.v[4 + k], v[k]);
  }
  // Inside one tile: one quad. In the bottom-right tile, v runs to 256 rows.
  driver.buildImageQuads(&surfaceTiles, &quads, Rect(600, 600, 700, 640), false, false, 1.0f);
  // The same quad set is reused, so the count must fall from 2 to 1 rather than grow.
  ASSERT_EQ(quads.count, 1);
  // Tiles are numbered row by row, so index 3 is the bottom right one, which starts at (512, 512).
  // Source row 600 is its row 88, and its texture is 256 high, which gives 88 / 256.
  EXPECT_EQ(quads.textures[0], surfaceTiles.textures[3]);
  EXPECT_FLOAT_EQ(quads.v[0], 88.0f / 256.0f);
  EXPECT_FLOAT_EQ(quads.x[2], 100.0f);
  EXPECT_FLOAT_EQ(quads.y[2], 40.0f);
}

// Flipping changes where the corners go and leaves the texture coordinates alone. With a 30 x 20
// source, x becomes 30 - x and y becomes 20 - y. The pixel scale divides positions, so 2.0 halves
// them.
TEST_F(SDLVideoBasesTest, FlipsMirrorPositionsOverTheSameTexturesAndPixelScaleShrinks) {
  cut(1024, 768);
  RecordingTiles plain{false};
  RecordingTiles flipped{false};
  RecordingTiles scaled{false};
  // The first tile's drawn texels are a small rectangle; the second's are
  // all of it.
  const float drawn[4] = {505, 105, 512, 110};
  // This overwrites the first tile's four values, in surface coordinates, after the cut has filled
  // them in. Cutting again would lose them.
  std::copy(drawn, drawn + 4, surfaceTiles.drawn.begin());
  driver.buildImageQuads(&surfaceTiles, &plain, Rect(500, 100, 530, 120), false, false, 1.0f);
  driver.buildImageQuads(&surfaceTiles, &flipped, Rect(500, 100, 530, 120), true, true, 1.0f);
  driver.buildImageQuads(&surfaceTiles, &scaled, Rect(500, 100, 530, 120), false, false, 2.0f);
  ASSERT_EQ(flipped.count, 2);
  // The tile order is kept under a flip, so corner k of the flipped set can be compared with
  // corner k of the plain one below.
  EXPECT_EQ(flipped.textures, plain.textures);
  for (int k = 0; k < 8; ++k) {
    EXPECT_FLOAT_EQ(flipped.x[k], 30.0f - plain.x[k]);
    EXPECT_FLOAT_EQ(flipped.y[k], 20.0f - plain.y[k]);
    EXPECT_FLOAT_EQ(flipped.u[k], plain.u[k]);
    EXPECT_FLOAT_EQ(scaled.x[k], plain.x[k] / 2.0f);
    EXPECT_FLOAT_EQ(scaled.y[k], plain.y[k] / 2.0f);
  }
  // Drawn rectangles follow the quads: left, top, right, bottom.
  const std::vector<float> plainDrawn = {5, 5, 12, 10, 12, 0, 30, 20};
  // The mirrored edges swap roles to keep left below right. The plain 5 to 12 becomes 30 - 12 = 18
  // to 30 - 5 = 25, and 5 to 10 vertically becomes 20 - 10 = 10 to 20 - 5 = 15.
  const std::vector<float> flippedDrawn = {18, 10, 25, 15, 0, 0, 18, 20};
  const std::vector<float> scaledDrawn = {2.5f, 2.5f, 6, 5, 6, 0, 15, 10};
  EXPECT_EQ(plain.drawn, plainDrawn);
  EXPECT_EQ(flipped.drawn, flippedDrawn);
  EXPECT_EQ(scaled.drawn, scaledDrawn);
}

// The cache calls record the wanted state, and applyRenderStates passes it on just when something
// differs from what was last applied. The statesApplied counter shows whether that happened.
TEST_F(SDLVideoBasesTest, StateCacheMarksOnlyRealChanges) {
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0));
  driver.applyRenderStates();
  // Setting the mode leaves the cache marked as changed, so it is applied once first and later
  // counts are taken relative to this value.
  const int base = driver.statesApplied;
  EXPECT_FALSE(driver.statesChanged());
  driver.cacheBlendingMode(0);
  driver.cacheDrawMode(1);
  driver.cacheStencilTest(false);
  driver.applyRenderStates();
  // Three cached settings cost a single application.
  EXPECT_EQ(driver.statesApplied, base + 1);
  driver.cacheBlendingMode(0);
  driver.cacheDrawMode(1);
  driver.cacheStencilTest(false);
  // Caching the values already in force must not mark a change, or every sprite with equal states
  // would cost another application.
  EXPECT_FALSE(driver.statesChanged());
  driver.applyRenderStates();
  EXPECT_EQ(driver.statesApplied, base + 1);
  driver.cacheBlendingMode(1);
  EXPECT_TRUE(driver.statesChanged());
  driver.applyRenderStates();
  EXPECT_EQ(driver.statesApplied, base + 2);
  // A new mode marks the cache changed again.
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0));
  EXPECT_TRUE(driver.statesChanged());
}

// The host's modes are indexed from the top. The driver looks down through modes that show what is
// below, stops at the first drawn mode that does not, and then draws upwards from there. The
// recorded calls give the resulting order.
TEST_F(SDLVideoBasesTest, RenderPassDrawsFromTheLowestDrawnModeUpWithTheCursorLast) {
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0));
  // The recorder looks names up by sprite address, so a sprite gets its name here, before it can
  // be drawn.
  auto sprite = [this](const char* name, int layer) {
    SmartPtr<Image> image = new SDLImage(makeRGBASurface(8, 8, [](int, int) { return rgba(0, 0, 0, 255); }));
    SmartPtr<Sprite> s = new Sprite(image, 0, 0, layer);
    driver.names[s.get()] = name;
    return s;
  };
  host.modes.resize(4);
  // Top: shows the modes below.
  host.modes[0].flags = IVideoHost::MODE_ACTIVE | IVideoHost::MODE_VISIBLE | TestVideoHost::MODE_SHOW_BELOW;
  host.modes[0].sprites = {sprite("top-1", 0), sprite("top-2", 5)};
  // Inactive: skipped though below shows through.
  host.modes[1].flags = IVideoHost::MODE_VISIBLE | TestVideoHost::MODE_SHOW_BELOW;
  // Mode 1 is visible but not active. Its sprite stays out of the calls, yet the search still goes
  // on to mode 2.
  host.modes[1].sprites = {sprite("inactive", 0)};
  // The lowest drawn mode clears the screen first.
  host.modes[2].flags = IVideoHost::MODE_ACTIVE | IVideoHost::MODE_VISIBLE | IVideoHost::MODE_CLEAR;
  // Neither the hidden sprite nor the one built without an image may appear in the calls, though
  // they come before the others in the mode's list.
  SmartPtr<Sprite> hidden = sprite("hidden", 0);
  hidden->setVisible(false);
  SmartPtr<Sprite> empty = new Sprite(0, 0, 0);
  host.modes[2].sprites = {hidden, empty, sprite("low-1", 0), sprite("low-2", 1)};
  // Below the lowest drawn mode: not drawn.
  host.modes[3].sprites = {sprite("covered", 0)};

  driver.setCursorImage(new SDLImage(makeRGBASurface(4, 4, [](int, int) { return rgba(0, 0, 0, 255); })));
  // The cursor sprite comes into being when a cursor image is set, so it can be named for the
  // recorder no sooner than this.
  ASSERT_TRUE(notNULL(driver.getCursorSprite()));
  driver.names[driver.getCursorSprite().get()] = "cursor";
  // The position is set on the host, not on the sprite. Rendering copies it to the cursor, as the
  // checks on 33 and 44 confirm.
  host.mouseX = 33;
  host.mouseY = 44;
  driver.render();
  const std::vector<std::string> want = {"clear", "low-1", "low-2", "top-1", "top-2", "cursor"};
  EXPECT_EQ(driver.calls, want);
  EXPECT_EQ(driver.getCursorSprite()->getX(), 33);
  EXPECT_EQ(driver.getCursorSprite()->getY(), 44);
  // Same states for every sprite: applied once.
  EXPECT_EQ(driver.statesApplied, 1);

  // A null cursor image keeps the sprite; without the custom cursor or when
  // hidden it is not drawn.
  SmartPtr<Sprite> cursor = driver.getCursorSprite();
  driver.setCursorImage(SmartPtr<Image>());
  EXPECT_EQ(driver.getCursorSprite().get(), cursor.get());
  driver.calls.clear();
  // The two switches are tested one at a time: the custom cursor goes back on before showCursor
  // turns it off. The calls are cleared before each render so that back() cannot find an entry of
  // an earlier frame.
  driver.setCustomCursor(false);
  driver.render();
  EXPECT_EQ(driver.calls.back(), "top-2");
  driver.setCustomCursor(true);
  driver.showCursor(false);
  driver.calls.clear();
  driver.render();
  EXPECT_EQ(driver.calls.back(), "top-2");
}

// Each of these frames has exactly one clear, whether a mode asks for it or not. A second clear
// would wipe modes already drawn, and a missing one would leave the last frame's pixels around the
// sprites.
TEST_F(SDLVideoBasesTest, FramesStartFromBlackWhereNoModeBelowClears) {
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0));
  auto sprite = [this](const char* name) {
    SmartPtr<Sprite> s =
        new Sprite(new SDLImage(makeRGBASurface(8, 8, [](int, int) { return rgba(0, 0, 0, 255); })), 0, 0, 0);
    driver.names[s.get()] = name;
    return s;
  };
  const int shown = IVideoHost::MODE_ACTIVE | IVideoHost::MODE_VISIBLE;
  struct Case {
    std::vector<int> flags;  // top first
    std::vector<std::string> calls;
  } cases[] = {
      // Nothing below clears: the frame starts from black.
      {{shown | TestVideoHost::MODE_SHOW_BELOW, shown}, {"clear", "m1", "m0"}},
      // The lowest mode clears; a mode above clears once more, hiding what is
      // below it, which is not drawn.
      {{shown | IVideoHost::MODE_CLEAR | TestVideoHost::MODE_SHOW_BELOW, shown | IVideoHost::MODE_CLEAR},
       {"clear", "m0"}},
      // The lowest drawn mode is hidden: the first mode drawn does not clear.
      {{shown | TestVideoHost::MODE_SHOW_BELOW, IVideoHost::MODE_ACTIVE | IVideoHost::MODE_CLEAR}, {"clear", "m0"}},
      // No mode at all.
      {{}, {"clear"}},
  };
  for (const Case& c : cases) {
    // Assigning fresh modes drops the flags and sprites of the previous case. The last case leaves
    // the list empty.
    host.modes.assign(c.flags.size(), TestVideoHost::Mode());
    for (size_t i = 0; i < c.flags.size(); ++i) {
      host.modes[i].flags = c.flags[i];
      host.modes[i].sprites = {sprite(i == 0 ? "m0" : "m1")};
    }
    driver.calls.clear();
    driver.render();
    EXPECT_EQ(driver.calls, c.calls);
  }
}

// Sprites that hide the whole view let the driver skip what lies under them, the clear included.
// The recorder takes a sprite as covering when it is in its covering set, which the helper fills
// for names that begin with "cover".
TEST_F(SDLVideoBasesTest, WhatASpriteCoveringTheViewHidesIsNotDrawn) {
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0));
  auto sprite = [this](const std::string& name, int drawMode = SDL3DVideoDriverBase::DRAW_COLOR) {
    SmartPtr<Sprite> s =
        new Sprite(new SDLImage(makeRGBASurface(8, 8, [](int, int) { return rgba(0, 0, 0, 255); })), 0, 0, 0);
    s->setDrawMode(drawMode);
    driver.names[s.get()] = name;
    if (name.rfind("cover", 0) == 0) driver.covering.insert(s.get());
    return s;
  };
  const int shown = IVideoHost::MODE_ACTIVE | IVideoHost::MODE_VISIBLE;
  // Sprites with this draw mode write the stencil, which a covering sprite does not undo. Skipping
  // one could therefore change how later sprites are drawn.
  const int mask = SDL3DVideoDriverBase::DRAW_STENCIL_WRITE;
  struct Case {
    std::vector<std::vector<std::pair<std::string, int>>> modes;  // bottom first
    std::vector<std::string> calls;
  } cases[] = {
      // Drawing starts at the last cover, in whichever mode it stands.
      {{{{"a", 1}, {"cover1", 1}, {"b", 1}}, {{"cover2", 1}, {"c", 1}}}, {"cover2", "c"}},
      {{{{"a", 1}, {"cover1", 1}, {"b", 1}}, {{"c", 1}}}, {"cover1", "b", "c"}},
      // A mask drawn before a cover may be tested after it: all is drawn.
      {{{{"m", mask}, {"cover1", 1}, {"b", 1}}}, {"clear", "m", "cover1", "b"}},
      // A mask between two covers: drawing starts at the first.
      {{{{"a", 1}, {"cover1", 1}, {"m", mask}, {"cover2", 1}}}, {"cover1", "m", "cover2"}},
  };
  for (const Case& c : cases) {
    host.modes.assign(c.modes.size(), TestVideoHost::Mode());
    for (size_t i = 0; i < c.modes.size(); ++i) {
      // The table lists modes from the bottom and the host from the top. With two modes, i = 0
      // gives index 1, the bottom one.
      const size_t index = c.modes.size() - 1 - i;  // the host counts from the top
      // All modes but the bottom one show what is below. Without that flag the search would stop
      // early and the lower modes would be left out for a reason other than the cover.
      host.modes[index].flags = shown | (index + 1 < c.modes.size() ? TestVideoHost::MODE_SHOW_BELOW : 0);
      for (const auto& [name, mode] : c.modes[i]) host.modes[index].sprites.push_back(sprite(name, mode));
    }
    driver.calls.clear();
    driver.render();
    EXPECT_EQ(driver.calls, c.calls);
  }
}

// Tiles and mode changes are dated by frame, and here both fall in the same one. Tiles built after
// the change must count as current, or each part would rebuild the shared sheet and release
// textures that other parts still use.
TEST_F(SDLVideoBasesTest, TilesBuiltInTheFrameOfAModeChangeAreCurrent) {
  // As at start-up: the mode is set and the first frame drawn in one frame.
  host.frame = 20;
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0));
  SmartPtr<SDLImage> sheet = new SDLImage(makeRGBASurface(100, 30, [](int, int) { return rgba(0, 0, 0, 255); }));
  std::vector<SmartPtr<SDLImage>> parts;
  // The sheet is cut at x = 64. The first four parts, 16 wide, end at 64 or before, and the part
  // at 70 lies in the second tile, so none crosses the edge and each has one quad.
  for (int x : {0, 16, 32, 48, 70}) {
    parts.push_back(new SDLImage());
    parts.back()->initSubImage(sheet.get(), x, 0, 16, 30);
  }
  for (auto& part : parts) driver.prepareImage(part.get());
  // The second pass, still in frame 20, must find everything current and cut nothing.
  for (auto& part : parts) driver.prepareImage(part.get());
  // The sheet's two tiles once, shared by every part.
  EXPECT_EQ(driver.made.size(), 2u);
  auto* surfaceData = static_cast<RecordingSurfaceData*>(sheet->getSurface()->getDriverData());
  EXPECT_EQ(surfaceData->tiles.released, 0);
  for (auto& part : parts) {
    auto* quads = static_cast<RecordingImageData*>(part->getDriverData());
    ASSERT_EQ(quads->tiles.count, 1);
    // Texture numbers count up from 1, so a value of 1 or 2 means the part still uses the textures
    // of the first build.
    EXPECT_LE(quads->tiles.textures[0], 2);
  }
  // Still current in the frames after.
  host.frame = 21;
  for (auto& part : parts) driver.prepareImage(part.get());
  EXPECT_EQ(driver.made.size(), 2u);
  // Two mode changes in one frame: rebuilt once more after each.
  host.frame = 22;
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0));
  for (auto& part : parts) driver.prepareImage(part.get());
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0));
  for (auto& part : parts) driver.prepareImage(part.get());
  // Two tiles from the first build and two after each mode change make 6, although both changes
  // share frame 22. The parts must then hold texture 5 or 6, not the released 3 or 4.
  EXPECT_EQ(driver.made.size(), 6u);
  for (auto& part : parts) EXPECT_GT(static_cast<RecordingImageData*>(part->getDriverData())->tiles.textures[0], 4);
}

// The flags ask for a window, since the full screen bit 0x01 is not set, but one of this size
// would fill the desktop. The very first attempt is already full screen.
TEST_F(SDLVideoBasesTest, WindowAsLargeAsTheDesktopGoesFullScreen) {
  driver.desktopWidth = 1024;
  driver.desktopHeight = 768;
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0x0C));
  EXPECT_TRUE(driver.isFullscreen());
  EXPECT_EQ(driver.attempts.front(), "1024x768 32 full");
  EXPECT_EQ(driver.getViewportRect(), Rect(0, 0, 1024, 768));
}

// The picture is scaled to the desktop's height by 1080 / 768 = 1.40625, which makes it 1024 *
// 1.40625 = 1440 wide. The remaining 480 columns are shared as bars of 240, so the viewport runs
// from 240 to 1680. The mouse mapping uses the same scale and offset.
TEST_F(SDLVideoBasesTest, FullScreenOnAWideDesktopTakesTheDesktopSizeWithSideBars) {
  driver.desktopWidth = 1920;
  driver.desktopHeight = 1080;
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0x01 | 0x20));
  EXPECT_TRUE(driver.isFullscreen());
  EXPECT_EQ(driver.attempts.front(), "1920x1080 32 full");
  EXPECT_EQ(driver.getModeWidth(), 1920);
  EXPECT_EQ(driver.getViewportRect(), Rect(240, 0, 1680, 1080));
  EXPECT_FLOAT_EQ(driver.getMouseScale().x, 1080.0f / 768.0f);
  EXPECT_FLOAT_EQ(driver.getMouseOffset().x, 240.0f);
  EXPECT_FLOAT_EQ(driver.getMouseOffset().y, 0.0f);

  // Back to a window: the stencil bit stays.
  driver.attempts.clear();
  // Leaving full screen sets the mode again at the requested 1024 x 768, so the desktop size and
  // the bars do not carry over.
  driver.setFullscreen(false);
  EXPECT_FALSE(driver.isFullscreen());
  EXPECT_EQ(driver.getModeFlags(), 0x20);
  EXPECT_EQ(driver.attempts.front(), "1024x768 32 wnd");
  EXPECT_EQ(driver.getViewportRect(), Rect(0, 0, 1024, 768));
}

// A desktop with the same proportions as the picture needs no bars, so the search asks for 1024 x
// 768 itself and not for 1600 x 1200.
TEST_F(SDLVideoBasesTest, FullScreenOnAFourThreeDesktopUsesTheWindowSize) {
  driver.desktopWidth = 1600;
  driver.desktopHeight = 1200;
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0x01));
  EXPECT_FALSE(driver.isDesktopWide());
  EXPECT_EQ(driver.attempts.front(), "1024x768 32 full");
  EXPECT_EQ(driver.getViewportRect(), Rect(0, 0, 1024, 768));
}

TEST_F(SDLVideoBasesTest, EveryDepthIsTriedBeforeTheOtherWindowKind) {
  // The accept hook decides whether an attempt with this width, height, depth and full screen
  // choice succeeds. Refusing windows makes the search run through all of its window depths.
  driver.accept = [](int, int, int, bool full) { return full; };
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0));
  const std::vector<std::string> want = {"1024x768 32 wnd", "1024x768 24 wnd", "1024x768 16 wnd", "1024x768 0 wnd",
                                         "1024x768 32 full"};
  EXPECT_EQ(driver.attempts, want);
  // The driver reports the kind of mode it got, not the window that was asked for.
  EXPECT_TRUE(driver.isFullscreen());

  driver.attempts.clear();
  driver.accept = [](int, int, int bpp, bool) { return bpp == 0; };
  // The preferred depth moves to the front, and the other depths follow before the final 0.
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0x04));  // 16 bits first
  const std::vector<std::string> want16 = {"1024x768 16 wnd", "1024x768 24 wnd", "1024x768 32 wnd",
                                           "1024x768 0 wnd"};
  EXPECT_EQ(driver.attempts, want16);

  driver.accept = [](int, int, int, bool) { return false; };
  // When no attempt is accepted the call returns false. It does not throw, unlike the case of an
  // unusable depth.
  EXPECT_FALSE(driver.setVideoMode(1024, 768, 0));
}

TEST_F(SDLVideoBasesTest, ModeSearchIsLoggedAndOddDepthsAreFatal) {
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0x08));
  ASSERT_GE(host.logLines.size(), 2u);
  EXPECT_EQ(host.logLines[0], "V: Set 1024x768 Wnd, 24 BPP [log 1024x768]\n");
  EXPECT_EQ(host.logLines[1], "V: Got 1024x768 Wnd, 32 BPP\n");
  // From here the recorder reports 8 bits for the mode it got. That is not a refused attempt, so
  // the search ends in an exception instead of trying the next depth.
  driver.depth = 8;
  try {
    driver.setVideoMode(1024, 768, 0);
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "Couldn't get a direct color video mode [actual BPP = 8]");
  }
}

// The window is the logical size times the scale: 1024 * 1.25 = 1280 and 768 * 1.25 = 960. The
// logical width stays 1024, so the mouse scale has to map between the two.
TEST_F(SDLVideoBasesTest, DisplayScaleSizesTheWindowAndTheMouseMapping) {
  driver.setDisplayScale(1.25f);
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0));
  EXPECT_EQ(driver.attempts.front(), "1280x960 32 wnd");
  EXPECT_EQ(driver.getWidth(), 1024);
  EXPECT_EQ(driver.getWindowWidth(), 1280);
  EXPECT_FLOAT_EQ(driver.getMouseScale().x, 1.25f);
  EXPECT_FLOAT_EQ(driver.getMouseScale().y, 1.25f);
  EXPECT_FLOAT_EQ(driver.getMouseOffset().x, 0.0f);
}

// Red sits in the lowest byte of the pixel value, blue in the third and alpha in the highest. The
// opaque format has no alpha byte at all, hence 24 bits and an empty mask.
TEST_F(SDLVideoBasesTest, PixelFormatsAreRGBBytes) {
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0));
  const VideoPixelFormat opaque = driver.getOpaqueFormat();
  const VideoPixelFormat alpha = driver.getAlphaFormat();
  EXPECT_EQ(opaque.bitsPerPixel, 24);
  EXPECT_EQ(opaque.alphaMask, 0u);
  EXPECT_EQ(opaque.redMask, 0x000000FFu);
  EXPECT_EQ(alpha.bitsPerPixel, 32);
  EXPECT_EQ(alpha.alphaMask, 0xFF000000u);
  EXPECT_EQ(alpha.blueMask, 0x00FF0000u);
}

// A 100 x 30 surface takes two tiles, so each rebuild adds two entries to the made list. The frame
// moves on between steps so that the date of a change is later than the date of the last build.
TEST_F(SDLVideoBasesTest, StaleTilesAreRebuiltAfterAChangeOrAReset) {
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0));
  host.frame = 10;
  SmartPtr<SDLImage> image = new SDLImage(makeRGBASurface(100, 30, [](int, int) { return rgba(0, 0, 0, 255); }));
  driver.prepareImage(image.get());
  const size_t first = driver.made.size();
  EXPECT_EQ(first, 2u);
  host.frame = 11;
  driver.prepareImage(image.get());
  EXPECT_EQ(driver.made.size(), first);  // up to date
  image->invalidate();                   // pixels changed at frame 11
  host.frame = 12;
  driver.prepareImage(image.get());
  EXPECT_EQ(driver.made.size(), first + 2);
  // A new mode makes every tile set stale.
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0));
  host.frame = 13;
  driver.prepareImage(image.get());
  EXPECT_EQ(driver.made.size(), first + 4);
  auto* quads = static_cast<RecordingImageData*>(image->getDriverData());
  // Three builds of two textures have taken numbers 1 to 6, and the image must hold the last pair,
  // 5 and 6.
  EXPECT_EQ(quads->tiles.textures, std::vector<int>({static_cast<int>(first) + 3, static_cast<int>(first) + 4}));
}

// The part shares the sheet's surface but keeps its own quads. Preparing the sheet makes the
// surface current again, so the part cannot rely on the surface being stale to learn that its
// quads are out of date.
TEST_F(SDLVideoBasesTest, ImagesOfASurfaceRebuiltByAnotherImageAreRecut) {
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0));
  host.frame = 10;
  SmartPtr<SDLImage> sheet = new SDLImage(makeRGBASurface(100, 30, [](int, int) { return rgba(0, 0, 0, 255); }));
  SmartPtr<SDLImage> part = new SDLImage();
  // Columns 70 to 100 lie wholly in the second tile, which starts at 64, so the part has one quad.
  part->initSubImage(sheet.get(), 70, 0, 30, 30);
  driver.prepareImage(sheet.get());
  driver.prepareImage(part.get());
  auto* quads = static_cast<RecordingImageData*>(part->getDriverData());
  ASSERT_EQ(quads->tiles.count, 1);
  const int before = quads->tiles.textures[0];
  // The sheet changes and is drawn first: the surface's textures are new, so
  // the part's quads must not keep the released ones.
  host.frame = 11;
  sheet->invalidate();
  host.frame = 12;
  // The sheet must be prepared before the part. The other way round, the part would trigger the
  // rebuild itself and the case would not be tested.
  driver.prepareImage(sheet.get());
  driver.prepareImage(part.get());
  ASSERT_EQ(quads->tiles.count, 1);
  EXPECT_NE(quads->tiles.textures[0], before);
  // The sheet's second tile is the last texture made, and it is the one under the part.
  EXPECT_EQ(quads->tiles.textures[0], driver.lastTexture);
}

// The first mode uses the video that init started; every later mode change
// reopens it, which can fail (the display went away): the change fails
// instead of going on with no video.
TEST_F(SDLVideoBasesTest, AVideoSubsystemThatCannotReopenFailsTheModeChange) {
  // The derived class can assign m_pIcon, which the test does after init and before the first
  // mode.
  class IconDriver : public Recording3DDriver {
   public:
    void setIcon(SmartPtr<Image> icon) { m_pIcon = icon; }
  };
  IconDriver lost;
  lost.setHost(&host);
  lost.init(SmartPtr<Image>());
  lost.setIcon(new SDLImage(makeRGBASurface(4, 4, [](int, int) { return rgba(1, 2, 3, 255); })));
  const char* old = std::getenv("SDL_VIDEODRIVER");
  // The value is copied because setenv may invalidate the string that getenv returned.
  const std::string saved = old ? old : "";
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  // The results are kept in variables and checked after the environment is restored, since the
  // variable belongs to the whole process and other tests need the dummy driver.
  const bool first = lost.setVideoMode(640, 480, 0);
  const bool changed = lost.setVideoMode(800, 600, 0);
  // A variable that was not set before is removed rather than set to an empty string.
  if (old)
    setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
  EXPECT_TRUE(first);
  EXPECT_FALSE(changed);
  // The failed change must also leave SDL's video closed, so that the next call starts from a
  // known state.
  EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
  // Once the display is back, the next change succeeds.
  EXPECT_TRUE(lost.setVideoMode(640, 480, 0));
}

}  // namespace
