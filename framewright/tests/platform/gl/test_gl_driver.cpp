// The OpenGL driver drawing real frames on a virtual X server; the pictures
// are checked through the driver's read-back of the logical frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL/SDL.h>

#include "imagetestutil.h"
#include "videotesthost.h"
#include "platform/glvideodriver.h"
#include "platform/sdlimage.h"
#include "qel2/error.h"
#include "graphics/sprite.h"
#include "platform/gl/testwindow.h"
#include "platform/gl/windowpixels.h"

namespace {

using Qel::SmartPtr;

struct Pixel {
  int r, g, b;
};

// One 1024 x 768 window with a stencil for the whole suite.
class GLDriverTest : public GLWindowSuite<GLDriverTest> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(opened);
    host.frame++;
  }
  void TearDown() override { host.modes.clear(); }

  // One sprite mode on a cleared screen.
  TestVideoHost::Mode& scene() {
    host.modes.clear();
    host.modes.emplace_back();
    host.modes[0].flags |= IVideoHost::MODE_CLEAR;
    return host.modes[0];
  }

  SmartPtr<Sprite> add(SDL_Surface* pixels, int x, int y) { return add(SmartPtr<Image>(new SDLImage(pixels)), x, y); }
  SmartPtr<Sprite> add(SmartPtr<Image> image, int x, int y) {
    SmartPtr<Sprite> sprite = new Sprite(image, x, y, 0);
    host.modes[0].sprites.push_back(sprite);
    return sprite;
  }
  // A picture made in the test, loaded by name as the game loads it.
  SmartPtr<Image> picture(const char* file, const std::string& bytes, bool convert = true) {
    pictures.services.add(file, bytes);
    // Found under its bare name or with a picture suffix.
    std::string name(file);
    if (name.size() > 4 && (name.substr(name.size() - 4) == ".png" || name.substr(name.size() - 4) == ".tga"))
      name.resize(name.size() - 4);
    return SmartPtr<Image>(pictures.services.getImageFactory()->loadConverted(name.c_str(), convert));
  }
  // Pixels of the frame that differ from the picture drawn at (x, y).
  int wrongPixels(int x, int y, int w, int h, const imagetest::PixelFn& want) const {
    int wrong = 0;
    for (int py = 0; py < h; ++py)
      for (int px = 0; px < w; ++px) {
        const Color c = want(px, py);
        const Pixel p = at(x + px, y + py);
        if (p.r != c.r || p.g != c.g || p.b != c.b) ++wrong;
      }
    return wrong;
  }

  void renderFrame() {
    driver->setCustomCursor(false);
    driver->render();
    host.frame++;
    int w = 0, h = 0;
    ASSERT_TRUE(driver->readFrame(frame, w, h));
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
  }

  Pixel at(int x, int y) const {
    const uint8_t* p = &frame[(static_cast<size_t>(y) * 1024 + x) * 4];
    return Pixel{p[0], p[1], p[2]};
  }

  void expectNear(int x, int y, Pixel want, int tolerance = 1) const {
    const Pixel got = at(x, y);
    EXPECT_NEAR(got.r, want.r, tolerance) << "red at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tolerance) << "blue at " << x << "," << y;
  }

  std::vector<uint8_t> frame;
  imagetest::ScopedResourceServices pictures;
};

TEST_F(GLDriverTest, OpensAWindowWithAFramebufferTarget) {
  EXPECT_TRUE(driver->hasFramebuffer());
  // Shown pixel for pixel, frames go straight into the back buffer: the
  // drawing states compiled ahead draw no mask, nor make the target.
  driver->finishWarmUp();
  EXPECT_TRUE(driver->isDrawingDirect());
  EXPECT_FALSE(driver->hasTargetStorage());
  // The window's size, a column more (see anySizeSide): the software
  // renderer takes textures of any size.
  EXPECT_EQ(driver->getTargetWidth(), 1025);
  EXPECT_EQ(driver->getTargetHeight(), 768);
  EXPECT_FALSE(driver->isFullscreen());
  EXPECT_EQ(driver->getModeFlags() & 0x20, 0x20);
  // The stencil is the target's: the window the frame is copied onto has
  // none (nor depth), which lets a software renderer copy rows.
  EXPECT_FALSE(driver->hasWindowStencil());
  // An alpha channel as the target's: copying the frame onto the window
  // takes the states that copy opaque sprites into the target.
  EXPECT_TRUE(driver->hasWindowAlpha());
}

TEST_F(GLDriverTest, UnscaledSpriteIsAnExactTexelCopyAcrossTiles) {
  scene();
  // 100 x 30 is cut into two tiles; every texel differs from its neighbours.
  auto colour = [](int x, int y) { return rgba((x * 7 + y * 3) & 255, (x * 13) & 255, (y * 29 + x) & 255, 255); };
  add(makeRGBASurface(100, 30, colour), 17, 33);
  renderFrame();
  int wrong = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x) {
      const Uint32 c = colour(x, y);
      const Pixel p = at(17 + x, 33 + y);
      if (p.r != int(c & 255) || p.g != int((c >> 8) & 255) || p.b != int((c >> 16) & 255)) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  expectNear(16, 33, {0, 0, 0}, 0);
  expectNear(117, 62, {0, 0, 0}, 0);
  expectNear(17, 63, {0, 0, 0}, 0);
}

TEST_F(GLDriverTest, OpacityAndTintMultiplyTheTexels) {
  scene();
  add(makeRGBASurface(64, 64, [](int, int) { return rgba(200, 100, 50, 255); }), 0, 0);
  SmartPtr<Sprite> tinted = add(makeRGBASurface(64, 64, [](int, int) { return rgba(200, 200, 200, 255); }), 100, 0);
  tinted->setAlpha(0.5f);
  tinted->setTint(Color(255, 128, 0, 255));
  // Half of the texel's own alpha.
  add(makeRGBASurface(64, 64, [](int, int) { return rgba(255, 255, 255, 128); }), 200, 0);
  renderFrame();
  expectNear(10, 10, {200, 100, 50}, 0);
  // Colour 0x7FFF8000 over black: 200 x 127/255, 200 x 128/255 x 127/255, 0.
  expectNear(120, 10, {100, 50, 0}, 2);
  expectNear(220, 10, {128, 128, 128}, 2);
}

// Unscaled draws take a shader and cover only their tiles' drawn texels
// (between pixels, and one texel round them for the filtering): every pixel
// must come out as the fixed pipeline over whole tiles draws it, exactly
// where texels land on pixels, and within the row filter's rounding (3 of
// 255) between pixels.
TEST_F(GLDriverTest, FastUnscaledDrawsMatchTheFixedPipeline) {
  ASSERT_TRUE(driver->hasExactShader());
  // 300 x 200 in several tiles: transparent rows and columns round a soft
  // picture, and its right part (a whole tile) fully transparent.
  auto colour = [](int x, int y) {
    if (x < 20 || x >= 256 || y < 9 || y > 170) return rgba(0, 0, 0, 0);
    return rgba((x * 7 + y * 3) & 255, (x * 13) & 255, (y * 29 + x) & 255, (x * 5 + y * 11) & 255);
  };
  auto draw = [&](bool fast) {
    scene();
    add(makeRGBASurface(1024, 768, [](int x, int y) { return rgba(x & 255, y & 255, (x + y) & 255, 255); }), 0, 0);
    SmartPtr<Image> picture(new SDLImage(makeRGBASurface(300, 200, colour)));
    add(picture, 40, 50);
    SmartPtr<Sprite> faded = add(picture, 400, 60);
    faded->setAlpha(0.6f);
    faded->setTint(Color(255, 128, 40, 255));
    add(picture, 100, 300)->setBlendingMode(1);
    add(picture, 600, 400)->setPositionFloats(600.5f, 400.25f);
    add(picture, 650, 100)->setScale(1.5f);
    driver->setFastExactDraws(fast);
    renderFrame();
    driver->setFastExactDraws(true);
    return driver->getQuadCount();
  };
  const int fastQuads = draw(true);
  const std::vector<uint8_t> fast = frame;
  const int plainQuads = draw(false);
  EXPECT_LT(fastQuads, plainQuads);
  ASSERT_EQ(fast.size(), frame.size());
  // The sprite between pixels covers (600, 400) - (901, 601).
  auto between = [](size_t pixel) {
    const size_t x = pixel % 1024, y = pixel / 1024;
    return x >= 600 && x <= 901 && y >= 400 && y <= 601;
  };
  int differing = 0, farOff = 0;
  for (size_t i = 0; i < frame.size(); i += 4) {
    int most = 0;
    for (int c = 0; c < 4; ++c) most = std::max(most, std::abs(int(fast[i + c]) - int(frame[i + c])));
    if (!between(i / 4))
      differing += most != 0;
    else
      farOff += most > 3;
  }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(farOff, 0);
}

// The exact draws' programs are assembly programs: once anything is
// compiled in the shading language, Mesa keeps that language's built-in
// functions for the context's life (about 8 MB under the software renderer).
TEST_F(GLDriverTest, ExactDrawsMakeNoProgramOfTheShadingLanguage) {
  ASSERT_TRUE(driver->hasExactShader());
  using IsProgramFn = GLboolean (*)(GLuint);
  const auto isProgram = reinterpret_cast<IsProgramFn>(SDL_GL_GetProcAddress("glIsProgram"));
  ASSERT_NE(isProgram, nullptr);
  scene();
  add(makeRGBASurface(64, 64, [](int x, int y) { return rgba(x * 4, y * 4, 90, 255); }), 10, 10);
  renderFrame();
  expectNear(20, 20, {40, 40, 90}, 0);
  int programs = 0;
  for (GLuint name = 1; name <= 64; ++name) programs += isProgram(name) == GL_TRUE;
  EXPECT_EQ(programs, 0);
}

// Textures of sides of powers of two are made a texel larger (the software
// renderer then draws every picture with the same states); filtering at a
// stretched picture's last row and column must still read its own texels.
TEST_F(GLDriverTest, StretchedPicturesOfEverySideKeepTheirEdgeColour) {
  struct Case {
    int w, h;
    bool alpha;
  };
  for (const Case c : {Case{64, 64, false}, Case{64, 64, true}, Case{64, 50, false}, Case{50, 32, true}}) {
    scene();
    add(imagetest::makeImage(c.w, c.h, c.alpha, imagetest::solid(Color(200, 120, 40, 255))), 100, 100)->setScale(2.0f);
    renderFrame();
    const int right = 100 + 2 * c.w - 1, bottom = 100 + 2 * c.h - 1;
    for (const auto& [x, y] : {std::pair{right, 150}, std::pair{150, bottom}, std::pair{right, bottom}})
      expectNear(x, y, {200, 120, 40}, 0);
    expectNear(right + 2, 150, {0, 0, 0}, 0);
  }
}

TEST_F(GLDriverTest, AdditiveBlendingAddsToTheScreen) {
  scene();
  add(makeRGBASurface(64, 64, [](int, int) { return rgba(200, 0, 40, 255); }), 0, 0);
  SmartPtr<Sprite> glow = add(makeRGBASurface(64, 64, [](int, int) { return rgba(100, 180, 40, 255); }), 32, 0);
  glow->setBlendingMode(1);
  renderFrame();
  expectNear(10, 10, {200, 0, 40}, 0);
  expectNear(40, 10, {255, 180, 80}, 1);
  expectNear(80, 10, {100, 180, 40}, 1);
}

TEST_F(GLDriverTest, StencilMaskLimitsMaskedSpritesAndIsClearedNextFrame) {
  scene();
  // The mask's left half is opaque, its right half transparent.
  SmartPtr<Sprite> mask =
      add(makeRGBASurface(64, 64, [](int x, int) { return x < 32 ? rgba(255, 0, 0, 255) : rgba(0, 0, 0, 0); }), 0, 0);
  mask->setDrawMode(2);
  SmartPtr<Sprite> masked = add(makeRGBASurface(64, 64, [](int, int) { return rgba(0, 255, 0, 255); }), 0, 0);
  masked->setStencilTest(true);
  renderFrame();
  expectNear(10, 10, {0, 255, 0}, 0);  // inside the mask
  expectNear(50, 10, {0, 0, 0}, 0);    // outside: neither sprite shows
  // Without the mask sprite the next frame starts with a clear stencil.
  host.modes[0].sprites.erase(host.modes[0].sprites.begin());
  renderFrame();
  expectNear(10, 10, {0, 0, 0}, 0);
  expectNear(50, 10, {0, 0, 0}, 0);
}

// A mask's stencil is a byte a pixel: no depth is stored beside it.
TEST_F(GLDriverTest, AMasksStencilKeepsNoDepth) {
  using IsFn = GLboolean (*)(GLuint);
  using BindFn = void (*)(GLenum, GLuint);
  using ParameterFn = void (*)(GLenum, GLenum, GLint*);
  const auto isRenderbuffer = reinterpret_cast<IsFn>(SDL_GL_GetProcAddress("glIsRenderbuffer"));
  const auto bindRenderbuffer = reinterpret_cast<BindFn>(SDL_GL_GetProcAddress("glBindRenderbuffer"));
  const auto parameter = reinterpret_cast<ParameterFn>(SDL_GL_GetProcAddress("glGetRenderbufferParameteriv"));
  ASSERT_TRUE(isRenderbuffer && bindRenderbuffer && parameter);
  scene();
  SmartPtr<Sprite> mask = add(makeRGBASurface(64, 64, [](int, int) { return rgba(255, 0, 0, 255); }), 0, 0);
  mask->setDrawMode(2);
  add(makeRGBASurface(64, 64, [](int, int) { return rgba(0, 255, 0, 255); }), 0, 0)->setStencilTest(true);
  renderFrame();
  int stencils = 0;
  for (GLuint name = 1; name <= 64; ++name) {
    if (!isRenderbuffer(name)) continue;
    bindRenderbuffer(GL_RENDERBUFFER, name);
    GLint depth = -1, stencil = -1;
    parameter(GL_RENDERBUFFER, GL_RENDERBUFFER_DEPTH_SIZE, &depth);
    parameter(GL_RENDERBUFFER, GL_RENDERBUFFER_STENCIL_SIZE, &stencil);
    EXPECT_EQ(depth, 0) << name;
    stencils += stencil == 8;
  }
  EXPECT_GE(stencils, 1);
}

// The stencil's storage goes back once no draw used it for a while and is
// made again, clear, for the next mask.
TEST_F(GLDriverTest, AStencilLeftUnusedIsGivenBackAndMadeAgainWhenNeeded) {
  // The capture keeps frames in the target.
  driver->setFrameCapture(true);
  scene();
  SmartPtr<Sprite> plain = add(makeRGBASurface(64, 64, [](int, int) { return rgba(0, 0, 255, 255); }), 100, 0);
  auto masked = [&] {
    SmartPtr<Sprite> mask = add(
        makeRGBASurface(64, 64, [](int x, int) { return x < 32 ? rgba(255, 0, 0, 255) : rgba(0, 0, 0, 0); }), 0, 0);
    mask->setDrawMode(2);
    add(makeRGBASurface(64, 64, [](int, int) { return rgba(0, 255, 0, 255); }), 0, 0)->setStencilTest(true);
  };
  masked();
  renderFrame();
  EXPECT_TRUE(driver->hasStencilStorage());
  host.modes[0].sprites.resize(1);
  // Each frame differs from the last, so each is drawn.
  for (int i = 0; i < 200 && driver->hasStencilStorage(); ++i) {
    plain->setPositionInts(100 + (i & 1), 0);
    renderFrame();
  }
  EXPECT_FALSE(driver->hasStencilStorage());
  masked();
  renderFrame();
  EXPECT_TRUE(driver->hasStencilStorage());
  expectNear(10, 10, {0, 255, 0}, 0);
  expectNear(50, 10, {0, 0, 0}, 0);
  driver->setFrameCapture(false);
}

TEST_F(GLDriverTest, NinetyDegreesTurnsTheRightEdgeDownwards) {
  scene();
  // A bar 40 wide and 8 high whose right end is red, turned about its left
  // end (the insertion point).
  SmartPtr<Sprite> bar = add(
      makeRGBASurface(40, 8, [](int x, int) { return x >= 30 ? rgba(255, 0, 0, 255) : rgba(0, 0, 255, 255); }), 500,
      300);
  bar->setRotation(90.0f);
  renderFrame();
  // The bar now runs from y = 300 down to y = 340 to the left of x = 500.
  expectNear(496, 335, {255, 0, 0}, 0);
  expectNear(496, 305, {0, 0, 255}, 0);
  expectNear(520, 300, {0, 0, 0}, 0);
  expectNear(496, 265, {0, 0, 0}, 0);
}

TEST_F(GLDriverTest, FadeToBlackScalesThePicture) {
  scene();
  add(makeRGBASurface(64, 64, [](int, int) { return rgba(240, 120, 60, 255); }), 0, 0);
  SmartPtr<Sprite> curtain = add(makeRGBASurface(64, 64, [](int, int) { return rgba(0, 0, 0, 255); }), 0, 0);
  const float steps[] = {0.0f, 0.25f, 0.5f, 1.0f};
  for (float a : steps) {
    curtain->setAlpha(a);
    renderFrame();
    const int keep = 255 - static_cast<int>(a * 255.0f);
    expectNear(20, 20, {240 * keep / 255, 120 * keep / 255, 60 * keep / 255}, 2);
  }
}

TEST_F(GLDriverTest, TexturesAreRebuiltAfterAFullScreenToggle) {
  scene();
  SmartPtr<Sprite> sprite = add(makeRGBASurface(100, 30, [](int x, int) { return rgba(x * 2, 50, 90, 255); }), 5, 5);
  renderFrame();
  expectNear(60, 10, {110, 50, 90}, 0);
  SDLImage* image = static_cast<SDLImage*>(sprite->getImage().get());
  GLTileData* tiles = &static_cast<GLSurfaceData*>(image->getSurface()->getDriverData())->tiles;
  const int builtBefore = tiles->builtAt;

  driver->setFullscreen(true);
  ASSERT_TRUE(driver->isFullscreen());
  EXPECT_FALSE(GLVideoDriver::tilesCurrent(tiles, 0));
  host.frame++;
  renderFrame();
  EXPECT_GT(tiles->builtAt, builtBefore);
  expectNear(60, 10, {110, 50, 90}, 0);

  driver->setFullscreen(false);
  EXPECT_FALSE(driver->isFullscreen());
  EXPECT_EQ(driver->getModeFlags() & 0x20, 0x20);
  host.frame++;
  renderFrame();
  expectNear(60, 10, {110, 50, 90}, 0);
}

// Pictures loaded by name keep no pixels in memory: a drawn one drops them
// once uploaded, one that nothing draws or reads at the next frame drawn;
// both come back from their files for a new window's textures, a draw, or
// a draw after their textures were let go.
TEST_F(GLDriverTest, LoadedPicturesKeepNoPixelsAndDrawAfterAFullScreenToggle) {
  scene();
  auto drawnFn = [](int x, int y) { return Color(x * 2, 40 + y, 90, 255); };
  auto laterFn = [](int x, int y) { return Color(200, x, y * 3, 255); };
  pictures.services.frame = host.frame;
  SmartPtr<Image> drawn = picture("drawn.png", imagetest::makePng(100, 30, 2, drawnFn));
  SmartPtr<Image> later = picture("later.png", imagetest::makePng(40, 20, 2, laterFn));
  SmartPtr<Surface> drawnPixels = static_cast<SDLImage*>(drawn.get())->getSurface();
  SmartPtr<Surface> laterPixels = static_cast<SDLImage*>(later.get())->getSurface();
  add(drawn, 5, 5);
  renderFrame();
  EXPECT_FALSE(drawnPixels->hasPixels());
  EXPECT_FALSE(laterPixels->hasPixels());
  EXPECT_EQ(wrongPixels(5, 5, 100, 30, drawnFn), 0);

  driver->setFullscreen(true);
  ASSERT_TRUE(driver->isFullscreen());
  add(later, 300, 300);
  renderFrame();
  EXPECT_EQ(wrongPixels(5, 5, 100, 30, drawnFn), 0);
  EXPECT_EQ(wrongPixels(300, 300, 40, 20, laterFn), 0);
  EXPECT_FALSE(drawnPixels->hasPixels());
  EXPECT_FALSE(laterPixels->hasPixels());
  // Hit tests answer from one bit a pixel and leave the pixels dropped.
  EXPECT_FALSE(later->isTransparentAtXY(3, 4, 0));
  EXPECT_FALSE(laterPixels->hasPixels());

  driver->setFullscreen(false);
  renderFrame();
  EXPECT_EQ(wrongPixels(5, 5, 100, 30, drawnFn), 0);
  EXPECT_EQ(wrongPixels(300, 300, 40, 20, laterFn), 0);

  // A texture no frame has drawn for a while is let go, and made again
  // from the file when drawn again.
  GLTileData* laterTiles = &static_cast<GLSurfaceData*>(laterPixels->getDriverData())->tiles;
  host.modes[0].sprites.pop_back();
  renderFrame();
  EXPECT_GT(laterTiles->count, 0);
  host.frame += 200;
  renderFrame();
  EXPECT_EQ(laterTiles->count, 0);
  EXPECT_GT(static_cast<GLSurfaceData*>(drawnPixels->getDriverData())->tiles.count, 0);
  add(later, 600, 100);
  renderFrame();
  EXPECT_EQ(wrongPixels(600, 100, 40, 20, laterFn), 0);
  EXPECT_FALSE(laterPixels->hasPixels());
}

TEST_F(GLDriverTest, PointListsAreDrawnAsUntexturedStripsInTheSpriteColour) {
  scene();
  SmartPtr<Sprite> shape = add(makeRGBASurface(4, 4, [](int, int) { return rgba(255, 0, 0, 255); }), 300, 300);
  Qel::List<Point>& points = shape->getPointList();
  points.add(Point(0, 0));
  points.add(Point(20, 0));
  points.add(Point(0, 10));
  points.add(Point(20, 10));
  shape->setTint(Color(0, 255, 0, 255));
  renderFrame();
  expectNear(310, 305, {0, 255, 0}, 0);
  expectNear(302, 302, {0, 255, 0}, 0);  // no texture: not the image's red
  expectNear(325, 305, {0, 0, 0}, 0);
  expectNear(310, 312, {0, 0, 0}, 0);
}

TEST_F(GLDriverTest, SpritesOfOneTextureShareADrawCall) {
  scene();
  SmartPtr<Image> sheet = new SDLImage(makeRGBASurface(64, 64, [](int, int) { return rgba(9, 9, 9, 255); }));
  for (int i = 0; i < 10; ++i) host.modes[0].sprites.push_back(new Sprite(sheet, i * 70, 0, 0));
  SmartPtr<Image> other = new SDLImage(makeRGBASurface(64, 64, [](int, int) { return rgba(7, 7, 7, 255); }));
  host.modes[0].sprites.push_back(new Sprite(other, 0, 100, 0));
  renderFrame();
  EXPECT_EQ(driver->getQuadCount(), 11);
  EXPECT_EQ(driver->getBatchCount(), 2);
  // A picture of many tiles: one texture, so one draw call for them all.
  auto colour = [](int x, int y) { return rgba(x & 255, y & 255, (x ^ y) & 255, 255); };
  scene();
  add(makeRGBASurface(300, 200, colour), 10, 10);
  renderFrame();
  EXPECT_GT(driver->getQuadCount(), 4);
  EXPECT_EQ(driver->getBatchCount(), 1);
  EXPECT_EQ(wrongPixels(10, 10, 300, 200, [&](int x, int y) {
              const Uint32 c = colour(x, y);
              return Color(c & 255, (c >> 8) & 255, (c >> 16) & 255, 255);
            }), 0);
}

// A picture of many tiles with alpha keeps in its one texture only the part
// round its drawn texels; drawn as is or scaled, nothing outside that part
// shows, and the drawn texels do.
TEST_F(GLDriverTest, APictureWithAlphaKeepsOnlyItsDrawnPartInItsTexture) {
  // Drawn texels at x 140-189, y 70-99 of 300 x 200, on the edge of a tile.
  auto colour = [](int x, int y) {
    if (x < 140 || x >= 190 || y < 70 || y >= 100) return rgba(0, 0, 0, 0);
    return rgba(200, (x * 5) & 255, (y * 3) & 255, 255);
  };
  auto want = [&](int x, int y) {
    const Uint32 c = colour(x, y);
    return Color(c & 255, (c >> 8) & 255, (c >> 16) & 255, 255);
  };
  SmartPtr<Image> picture(new SDLImage(makeRGBASurface(300, 200, colour)));
  scene();
  add(makeRGBASurface(1024, 768, [](int, int) { return rgba(0, 0, 255, 255); }), 0, 0);
  add(picture, 10, 10);
  add(picture, 350, 10)->setScale(2.0f);
  renderFrame();
  SmartPtr<Surface> pixels = static_cast<SDLImage*>(picture.get())->getSurface();
  GLTileData* tiles = &static_cast<GLSurfaceData*>(pixels->getDriverData())->tiles;
  ASSERT_GT(tiles->count, 1);
  glBindTexture(GL_TEXTURE_2D, tiles->texture(0));
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  // The drawn part with a clear texel round it: 52 x 32, a side that is a
  // power of two taking one texel more.
  EXPECT_EQ(w, 52);
  EXPECT_EQ(h, 33);
  EXPECT_EQ(wrongPixels(150, 80, 50, 30, [&](int x, int y) { return want(140 + x, 70 + y); }), 0);
  // Round the drawn part, as is and scaled (filtered one pixel further).
  int shown = 0;
  for (int y = 0; y < 420; ++y)
    for (int x = 0; x < 950; ++x) {
      const bool scaled = x >= 350;
      const int px = scaled ? (x - 350) / 2 : x - 10, py = scaled ? (y - 10) / 2 : y - 10;
      const int reach = scaled ? 1 : 0;
      if (px >= 140 - reach && px < 190 + reach && py >= 70 - reach && py < 100 + reach) continue;
      const Pixel p = at(x, y);
      shown += p.r != 0 || p.g != 0 || p.b != 255;
    }
  EXPECT_EQ(shown, 0);
  expectNear(350 + 2 * 165, 10 + 2 * 85, {200, (165 * 5) & 255, (85 * 3) & 255}, 3);
}

// Vertices stream through a buffer that fills up and starts afresh, and a
// batch too large for it is drawn from client memory: every sprite of every
// frame lands where it should.
TEST_F(GLDriverTest, BatchesOfEverySizeDrawEverySpriteFrameAfterFrame) {
  SmartPtr<Image> dot = new SDLImage(makeRGBASurface(2, 2, [](int, int) { return rgba(250, 40, 90, 255); }));
  for (const int count : {300, 700, 2000}) {
    for (int round = 0; round < 3; ++round) {
      scene();
      // A shift per round: a frame the same as the last is not drawn.
      for (int i = 0; i < count; ++i) add(dot, (i % 50) * 20 + round, (i / 50) * 16);
      renderFrame();
      EXPECT_EQ(driver->getBatchCount(), 1) << count;
      int missing = 0;
      for (int i = 0; i < count; ++i) {
        const Pixel p = at((i % 50) * 20 + round + 1, (i / 50) * 16 + 1);
        if (p.r != 250 || p.g != 40 || p.b != 90) ++missing;
      }
      EXPECT_EQ(missing, 0) << count << " sprites, round " << round;
      expectNear((count % 50) * 20 + round + 1, (count / 50) * 16 + 1, {0, 0, 0}, 0);
    }
  }
}

Color texel(int x, int y) { return Color((x * 37 + y * 11) & 255, (x * 13 + y * 71) & 255, (x * 5 + y * 3 + 50) & 255, 255); }

TEST_F(GLDriverTest, OpaquePicturesOfEveryRowPaddingDrawExactly) {
  scene();
  // Rows of three-byte pixels padded to four bytes: widths of every
  // remainder, from RGB, grey, palette and BMP pictures.
  std::vector<Color> palette;
  for (int i = 0; i < 16; ++i) palette.push_back(Color(i * 16, 255 - i * 9, (i * 77) & 255, 255));
  auto indexed = [&](int x, int y) { return palette[(x + 2 * y) % 16]; };
  auto grey = [](int x, int y) {
    const int v = texel(x, y).r;
    return Color(v, v, v, 255);
  };
  struct Case {
    SmartPtr<Image> image;
    int w;
    imagetest::PixelFn want;
  } cases[] = {
      {picture("w5.png", imagetest::makePng(5, 7, 2, texel)), 5, texel},
      {picture("w6.png", imagetest::makePng(6, 7, 2, texel)), 6, texel},
      {picture("w7.png", imagetest::makePng(7, 7, 2, texel)), 7, texel},
      {picture("w101.png", imagetest::makePng(101, 7, 2, texel)), 101, texel},
      {picture("grey.png", imagetest::makePng(9, 7, 0, grey)), 9, grey},
      {picture("pal.png", imagetest::makePalettePng(13, 7, palette, {}, [](int x, int y) { return (x + 2 * y) % 16; })),
       13, indexed},
      {picture("pic.bmp", imagetest::makeBmp(10, 7, texel)), 10, texel},
  };
  int y = 20;
  for (const Case& c : cases) {
    ASSERT_EQ(c.image->getWidth(), c.w);
    add(c.image, 30, y);
    y += 10;
  }
  renderFrame();
  y = 20;
  for (const Case& c : cases) {
    EXPECT_EQ(wrongPixels(30, y, c.w, 7, c.want), 0) << "width " << c.w;
    y += 10;
  }
}

TEST_F(GLDriverTest, ColourKeyedPicturesShowWhatLiesBelowTheirKey) {
  scene();
  add(makeRGBASurface(300, 40, [](int, int) { return rgba(255, 255, 255, 255); }), 0, 0);
  const std::vector<Color> palette = {Color(255, 0, 255, 255), Color(10, 20, 30, 255), Color(200, 100, 0, 255)};
  auto index = [](int x, int y) { return (x + y) % 3; };
  const std::string pal = imagetest::makePalettePng(7, 5, palette, {255, 0}, index);
  const Color key(0, 255, 0, 255);
  auto keyed = [&](int x, int) { return x % 3 == 1 ? key : texel(x, 0); };
  // Converted as the game loads them, and one left in its palette form.
  add(picture("pal.png", pal), 10, 10);
  add(picture("rgb.png", imagetest::makePng(7, 5, 2, keyed, &key)), 30, 10);
  add(picture("raw.png", pal, false), 50, 10);
  renderFrame();
  const Color white(255, 255, 255, 255);
  auto palettePicture = [&](int x, int y) { return index(x, y) == 1 ? white : palette[index(x, y)]; };
  EXPECT_EQ(wrongPixels(10, 10, 7, 5, palettePicture), 0);
  EXPECT_EQ(wrongPixels(30, 10, 7, 5, [&](int x, int y) { return keyed(x, y) == key ? white : keyed(x, y); }), 0);
  EXPECT_EQ(wrongPixels(50, 10, 7, 5, palettePicture), 0);
}

TEST_F(GLDriverTest, TgaPicturesDraw) {
  scene();
  add(picture("shot.tga", imagetest::makeTga(11, 6, texel)), 40, 40);
  renderFrame();
  EXPECT_EQ(wrongPixels(40, 40, 11, 6, texel), 0);
}

TEST_F(GLDriverTest, AModeChangeAndAFrameInOneFrameUploadEachSheetOnce) {
  // As at start-up: the mode is set and drawn in the same frame.
  ASSERT_TRUE(driver->setVideoMode(1024, 768, 0x20));
  ASSERT_EQ(GLVideoDriver::getLiveTextureCount(), 0);
  scene();
  SmartPtr<SDLImage> sheet = new SDLImage(makeRGBASurface(100, 30, [](int x, int y) { return texel(x, y).r | rgba(0, 0, 0, 255) | (y << 8); }));
  const int xs[] = {0, 16, 32, 48, 70};
  for (int x : xs) {
    SmartPtr<SDLImage> part = new SDLImage();
    part->initSubImage(sheet.get(), x, 0, 16, 30);
    add(SmartPtr<Image>(part.get()), 200 + x * 2, 100);
  }
  renderFrame();
  // The sheet's texture (one for its two tiles), made once and shared by
  // its five parts.
  EXPECT_EQ(GLVideoDriver::getLiveTextureCount(), 1);
  for (int x : xs) EXPECT_EQ(wrongPixels(200 + x * 2, 100, 16, 30, [&](int px, int py) {
                      return Color(texel(x + px, py).r, py, 0, 255);
                    }), 0) << "part at " << x;
  // Changed later: rebuilt, and the textures of the first build released.
  sheet->invalidate();
  host.frame++;
  renderFrame();
  EXPECT_EQ(GLVideoDriver::getLiveTextureCount(), 1);
  EXPECT_EQ(wrongPixels(200, 100, 16, 30, [&](int px, int py) { return Color(texel(px, py).r, py, 0, 255); }), 0);
}

TEST_F(GLDriverTest, AnOpaquePictureMadeAfterOneOfItsSidesWasDroppedTakesItsTextureAndDrawsItsOwnPixels) {
  // Sides of powers of two: the texture has a column and a row more.
  auto first = [](int x, int y) { return texel(x, y).r | (y << 8) | (200 << 16); };
  auto second = [](int x, int y) { return (x * 3) | (((x + y) & 255) << 8) | (17 << 16); };
  auto colour = [](Uint32 c) { return Color(c & 255, (c >> 8) & 255, (c >> 16) & 255, 255); };
  scene();
  renderFrame();
  const int before = GLVideoDriver::getLiveTextureCount();
  add(makeRGBSurface(64, 32, first), 100, 100);
  renderFrame();
  ASSERT_EQ(GLVideoDriver::getLiveTextureCount(), before + 1);
  // The next logo as the game shows it: the picture dropped, another of its
  // sides drawn in the next frame.
  scene();
  EXPECT_EQ(GLVideoDriver::getSpareTextureCount(), 1);
  add(makeRGBSurface(64, 32, second), 300, 200);
  renderFrame();
  EXPECT_EQ(GLVideoDriver::getSpareTextureCount(), 0);
  EXPECT_EQ(GLVideoDriver::getLiveTextureCount(), before + 1);
  EXPECT_EQ(wrongPixels(300, 200, 64, 32, [&](int x, int y) { return colour(second(x, y)); }), 0);
  expectNear(100, 100, {0, 0, 0}, 0);
  // One not taken goes at the end of the next frame; pictures with alpha
  // are not kept (their texels round the drawn part are clear).
  scene();
  add(makeRGBASurface(64, 32, [](int x, int y) { return texel(x, y).r | rgba(0, 0, 0, 255); }), 10, 10);
  renderFrame();
  EXPECT_EQ(GLVideoDriver::getSpareTextureCount(), 0);
  scene();
  renderFrame();
  EXPECT_EQ(GLVideoDriver::getSpareTextureCount(), 0);
  EXPECT_EQ(GLVideoDriver::getLiveTextureCount(), before);
}

TEST_F(GLDriverTest, AModeThatNeitherClearsNorCoversShowsNoOldFrame) {
  scene();
  add(makeRGBASurface(1024, 768, [](int, int) { return rgba(255, 255, 255, 255); }), 0, 0);
  renderFrame();
  expectNear(500, 500, {255, 255, 255}, 0);
  // Next frames: a mode without the clear flag and a small sprite.
  for (int i = 0; i < 3; ++i) {
    host.modes.clear();
    host.modes.emplace_back();
    add(makeRGBASurface(8, 8, [](int, int) { return rgba(255, 0, 0, 255); }), 10, 10);
    renderFrame();
    expectNear(12, 12, {255, 0, 0}, 0);
    expectNear(500, 500, {0, 0, 0}, 0);
  }
}

// Only an opaque picture that lands on whole pixels over the whole view,
// drawn at full opacity in the normal mode, covers what was drawn before it.
TEST_F(GLDriverTest, AnOpaqueWholeViewPictureCoversWhatIsBelow) {
  scene();
  auto grey = [](int, int) { return Color(90, 90, 90, 255); };
  SmartPtr<Image> full = imagetest::makeImage(1024, 768, false, grey);
  struct Case {
    const char* what;
    SmartPtr<Image> image;
    float x, y;
    std::function<void(Sprite&)> change;
    bool covers;
  } cases[] = {
      {"opaque, whole view", full, 0, 0, nullptr, true},
      {"larger than the view", imagetest::makeImage(1100, 800, false, grey), -20, -10, nullptr, true},
      {"half a pixel off", full, 0.5f, 0, nullptr, false},
      {"a pixel short", full, 0, 1, nullptr, false},
      {"with an alpha channel", imagetest::makeImage(1024, 768, true, grey), 0, 0, nullptr, false},
      {"not quite opaque", full, 0, 0, [](Sprite& s) { s.setAlpha(0.99f); }, false},
      {"added", full, 0, 0, [](Sprite& s) { s.setBlendingMode(1); }, false},
      {"masked", full, 0, 0, [](Sprite& s) { s.setStencilTest(true); }, false},
      {"scaled", full, 0, 0, [](Sprite& s) { s.setScale(1.5f); }, false},
  };
  for (const Case& c : cases) {
    Sprite sprite(c.image, 0, 0, 0);
    sprite.setPositionFloats(c.x, c.y);
    if (c.change) c.change(sprite);
    EXPECT_EQ(driver->coversView(&sprite), c.covers) << c.what;
  }
  // Drawn over a picture, the cover shows alone, as drawn over black.
  add(makeRGBASurface(64, 64, [](int, int) { return rgba(255, 0, 0, 255); }), 0, 0);
  add(full, 0, 0);
  renderFrame();
  expectNear(10, 10, {90, 90, 90}, 0);
  expectNear(1000, 700, {90, 90, 90}, 0);
}

// A sprite at no opacity leaves the frame as it was, and sets no mask.
TEST_F(GLDriverTest, ASpriteAtNoOpacityDrawsNothing) {
  scene();
  SmartPtr<Sprite> mask = add(makeRGBASurface(64, 64, [](int, int) { return rgba(255, 255, 255, 255); }), 0, 0);
  mask->setAlpha(0.0f);
  mask->setDrawMode(SDL3DVideoDriverBase::DRAW_COLOR | SDL3DVideoDriverBase::DRAW_STENCIL_WRITE);
  SmartPtr<Sprite> masked = add(makeRGBASurface(128, 64, [](int, int) { return rgba(0, 255, 0, 255); }), 0, 0);
  masked->setStencilTest(true);
  renderFrame();
  expectNear(10, 10, {0, 0, 0}, 0);
  expectNear(100, 10, {0, 0, 0}, 0);
}

TEST_F(GLDriverTest, TheWindowShowsTheFramePixelForPixel) {
  scene();
  add(makeRGBASurface(300, 200, [](int x, int y) { return rgba(x & 255, y & 255, (x * y) & 255, 255); }), 5, 7);
  // Blended over the picture and the black around it.
  add(makeRGBASurface(100, 100, [](int x, int y) { return rgba(255, x, y, (x + y) & 255); }), 250, 100);
  driver->setFrameCapture(true);
  renderFrame();
  driver->setFrameCapture(false);
  std::vector<uint8_t> window;
  int w = 0, h = 0;
  ASSERT_TRUE(driver->readWindow(window, w, h));
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 768);
  EXPECT_TRUE(window == frame);
  expectNear(5 + 299, 7 + 199, {299 & 255, 199, (299 * 199) & 255}, 0);
}

// A frame is drawn only where it differs from the last one, over it, and
// not at all (nor shown again) when nothing differs: every kind of change
// still draws, to the pixels of the same frame drawn whole, and the window
// shows them.
// Without a picture over the whole view, a frame drawn in part clears that
// part first: it comes out as the whole frame drawn again.
TEST_F(GLDriverTest, APartOfAFrameIsClearedBeforeItIsDrawn) {
  scene();
  SmartPtr<Sprite> moving = add(imagetest::makeImage(50, 40, true, imagetest::solid(Color(250, 200, 0, 200))), 100, 100);
  add(imagetest::makeImage(30, 30, false, imagetest::solid(Color(0, 90, 250, 255))), 400, 300);
  renderFrame();
  moving->setPositionInts(130, 110);
  renderFrame();
  EXPECT_FALSE(driver->getLastDrawnArea().isEmpty());
  EXPECT_LT(driver->getLastDrawnArea().right, 400);
  const std::vector<uint8_t> part = frame;
  driver->repaint();
  renderFrame();
  EXPECT_TRUE(part == frame);
  expectNear(110, 105, {0, 0, 0}, 0);
  expectNear(150, 130, {196, 157, 0}, 1);
  expectNear(410, 310, {0, 90, 250}, 0);
}

TEST_F(GLDriverTest, FramesAreDrawnOnlyWhereTheyChanged) {
  scene();
  add(makeRGBASurface(1024, 768, [](int x, int y) { return rgba(x & 255, y & 255, (x ^ y) & 255, 255); }), 0, 0);
  SmartPtr<Sprite> ghost =
      add(makeRGBASurface(120, 150, [](int x, int y) { return rgba(230, 240, 255, (x * 2 + y) & 255); }), 300, 200);
  ghost->setAlpha(0.5f);
  // Over the ghost.
  SmartPtr<Image> sheet = imagetest::makeImage(64, 64, false, imagetest::solid(Color(200, 60, 20, 255)));
  SmartPtr<Sprite> label = add(sheet, 340, 250);
  SmartPtr<Image> other = imagetest::makeImage(64, 64, false, imagetest::solid(Color(20, 60, 200, 255)));
  SmartPtr<Sprite> shape = add(makeRGBASurface(4, 4, [](int, int) { return rgba(255, 255, 255, 255); }), 700, 500);
  for (const Point& p : {Point(0, 0), Point(30, 0), Point(0, 20), Point(30, 20)}) shape->getPointList().add(p);
  // A faint veil over the whole view, unchanged between changes below and
  // above it.
  add(makeRGBASurface(1024, 768, [](int, int) { return rgba(10, 20, 30, 40); }), 0, 0);
  SmartPtr<Sprite> extra = new Sprite(other, 100, 600, 0);
  driver->setCursorImage(imagetest::makeImage(16, 16, true, imagetest::solid(Color(255, 255, 0, 255))));
  driver->setCustomCursor(true);
  driver->showCursor(true);
  host.mouseX = 50;
  host.mouseY = 60;
  auto draw = [&] {
    driver->render();
    host.frame++;
    pictures.services.frame = host.frame;
    int w = 0, h = 0;
    ASSERT_TRUE(driver->readFrame(frame, w, h));
  };
  ASSERT_NO_FATAL_FAILURE(draw());
  // WHOLE draws a different picture, AGAIN the same one.
  enum Drawn { NOTHING, PART, WHOLE, AGAIN };
  struct Case {
    const char* what;
    std::function<void()> change;
    Drawn drawn;
  } cases[] = {
      {"the capture turned on", [] { driver->setFrameCapture(true); }, AGAIN},
      {"nothing", [] {}, NOTHING},
      {"nothing again", [] {}, NOTHING},
      {"a sprite moved a pixel", [&] { ghost->setPositionFloats(301.0f, 200.0f); }, PART},
      {"a sprite moved half a pixel", [&] { ghost->setPositionFloats(301.5f, 200.0f); }, PART},
      {"a step of a fade", [&] { ghost->setAlpha(0.52f); }, PART},
      {"a tint", [&] { ghost->setTint(Color(255, 200, 100, 255)); }, PART},
      {"a turn", [&] { ghost->setRotation(5.0f); }, PART},
      {"a scale", [&] { ghost->setScale(1.1f); }, PART},
      {"additive blending", [&] { ghost->setBlendingMode(1); }, PART},
      {"the picture's pixels", [&] { sheet->fill(Color(90, 200, 20, 255)); }, PART},
      {"the picture's opacity", [&] { sheet->setSurfaceAlpha(128); }, PART},
      {"another picture", [&] { label->setImage(other); }, PART},
      {"a sprite hidden", [&] { label->setVisible(false); }, PART},
      {"a sprite shown", [&] { label->setVisible(true); }, PART},
      {"a sprite added", [&] { host.modes[0].sprites.push_back(extra); }, PART},
      {"two sprites swapped", [&] { std::swap(host.modes[0].sprites[1], host.modes[0].sprites[2]); }, PART},
      {"a point moved",
       [&] {
         shape->getPointList()[1] = Point(40, 0);
         shape->setPointListStamp(host.frame);
       },
       PART},
      {"the cursor moved", [&] { host.mouseX += 3; }, PART},
      {"a fade below the veil and the cursor over it",
       [&] {
         ghost->setAlpha(0.4f);
         host.mouseX += 3;
       },
       PART},
      {"the cursor hidden", [] { driver->showCursor(false); }, PART},
      {"the view moved", [] { driver->setViewOrigin(4, 0); }, WHOLE},
      {"the window repainted", [] { driver->repaint(); }, AGAIN},
      {"nothing after all that", [] {}, NOTHING},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> before = frame;
    c.change();
    ASSERT_NO_FATAL_FAILURE(draw());
    const Rect area = driver->getLastDrawnArea();
    const Rect whole(0, 0, 1024, 768);
    EXPECT_EQ(area.isEmpty(), c.drawn == NOTHING) << c.what;
    if (c.drawn == PART) {
      EXPECT_LT(area.getWidth() * area.getHeight(), 1024 * 768 / 4) << c.what;
    }
    if (c.drawn == WHOLE || c.drawn == AGAIN) {
      EXPECT_EQ(area, whole) << c.what;
    }
    // What changed shows; the window shows the frame, drawn or not.
    EXPECT_EQ(frame != before, c.drawn == PART || c.drawn == WHOLE) << c.what;
    std::vector<uint8_t> window;
    int w = 0, h = 0;
    ASSERT_TRUE(driver->readWindow(window, w, h));
    EXPECT_TRUE(window == frame) << c.what;
    // The same frame drawn whole.
    const std::vector<uint8_t> drawn = frame;
    driver->repaint();
    ASSERT_NO_FATAL_FAILURE(draw());
    EXPECT_EQ(driver->getLastDrawnArea(), whole) << c.what;
    EXPECT_TRUE(frame == drawn) << c.what;
  }
  driver->setFrameCapture(false);
  driver->setViewOrigin(0, 0);
  driver->showCursor(false);
  driver->setCustomCursor(false);
}

// A picture under the opaque texels of another is not drawn, nor the
// transparent parts of one, whole frames and frames drawn in part alike;
// the pixels are those of the fixed pipeline drawing everything.
TEST_F(GLDriverTest, WhatOpaqueTexelsHideIsNotDrawn) {
  // Opaque but for a transparent border of 22 texels.
  auto framed = [](int x, int y) {
    const bool border = x < 22 || y < 22 || x >= 278 || y >= 278;
    return border ? rgba(0, 0, 0, 0) : rgba(x & 255, 90, y & 255, 255);
  };
  // Transparent on the left, soft on the right.
  auto half = [](int x, int y) { return x < 128 ? rgba(0, 0, 0, 0) : rgba(200, x & 255, y & 255, (x + y) & 255); };
  SmartPtr<Sprite> under;
  SmartPtr<Sprite> soft;
  auto build = [&] {
    scene();
    add(makeRGBASurface(1024, 768, [](int x, int y) { return rgba(x & 255, y & 255, (x + y) & 255, 255); }), 0, 0);
    under = add(makeRGBASurface(200, 200, [](int x, int y) { return rgba(255, x, y, (x * y) & 255); }), 100, 100);
    add(makeRGBASurface(300, 300, framed), 50, 50);
    soft = add(makeRGBASurface(256, 256, half), 600, 300);
  };
  build();
  renderFrame();
  const int quads = driver->getQuadCount();
  under->setVisible(false);
  driver->repaint();
  renderFrame();
  EXPECT_EQ(driver->getQuadCount(), quads);
  under->setVisible(true);
  driver->repaint();
  renderFrame();
  const std::vector<uint8_t> whole = frame;
  // Frames drawn in part: the hidden picture fades, the soft one moves.
  under->setAlpha(0.5f);
  renderFrame();
  EXPECT_TRUE(driver->getLastDrawnArea().isEmpty() || frame == whole);
  soft->setPositionFloats(590.0f, 310.0f);
  renderFrame();
  const std::vector<uint8_t> moved = frame;
  EXPECT_NE(moved, whole);
  // The same frame through the fixed pipeline, everything drawn whole.
  build();
  under->setAlpha(0.5f);
  soft->setPositionFloats(590.0f, 310.0f);
  driver->setFastExactDraws(false);
  renderFrame();
  driver->setFastExactDraws(true);
  EXPECT_TRUE(frame == moved);
}

// A frame drawn in part reaches the window only there, and the window then
// shows the whole frame; a repaint and the capture show it whole.
TEST_F(GLDriverTest, AFrameDrawnInPartIsShownInPart) {
  scene();
  add(makeRGBASurface(1024, 768, [](int x, int y) { return rgba(x & 255, y & 255, (x ^ y) & 255, 255); }), 0, 0);
  SmartPtr<Sprite> ghost =
      add(makeRGBASurface(120, 150, [](int x, int y) { return rgba(230, 240, 255, (x * 2 + y) & 255); }), 300, 200);
  const Rect whole(0, 0, 1024, 768);
  auto opaque = [](std::vector<uint8_t> rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    bool drawnInPart;
    bool shownInPart;
  } cases[] = {
      {"the first frame", [] { driver->repaint(); }, false, false},
      {"a fade", [&] { ghost->setAlpha(0.5f); }, true, true},
      {"a move", [&] { ghost->setPositionFloats(340.0f, 260.0f); }, true, true},
      {"a repaint", [] { driver->repaint(); }, false, false},
      {"a move with the capture on",
       [&] {
         driver->setFrameCapture(true);
         renderFrame();
         ghost->setPositionFloats(20.0f, 30.0f);
       },
       true, false},
  };
  for (const Case& c : cases) {
    c.change();
    ASSERT_NO_FATAL_FAILURE(renderFrame());
    const Rect drawn = driver->getLastDrawnArea();
    EXPECT_EQ(drawn != whole, c.drawnInPart) << c.what;
    EXPECT_EQ(driver->getLastShownArea(), c.shownInPart ? drawn : whole) << c.what;
    EXPECT_TRUE(sdlWindowPixels(1024, 768) == opaque(frame)) << c.what;
  }
  driver->setFrameCapture(false);
}

// Shown pixel for pixel, frames go straight into the back buffer, masks
// too: only the part of the frame a mask covers goes through a target of
// that size, never the frame's whole target nor its stencil. Frames drawn
// in part with and without a mask come out as the same frames drawn whole,
// and the window shows them.
TEST_F(GLDriverTest, FramesStayInTheBackBufferWhileAMaskIsDrawn) {
  scene();
  add(makeRGBASurface(1024, 768, [](int x, int y) { return rgba(x & 255, y & 255, (x ^ y) & 255, 255); }), 0, 0);
  SmartPtr<Sprite> ghost =
      add(makeRGBASurface(120, 150, [](int x, int y) { return rgba(230, 240, 255, (x * 2 + y) & 255); }), 300, 200);
  int step = 0;
  auto move = [&] { ghost->setPositionInts(300 + (++step & 7) * 3, 200); };
  auto expectShown = [&](const char* what) {
    std::vector<uint8_t> shown = frame;
    for (size_t i = 3; i < shown.size(); i += 4) shown[i] = 255;
    EXPECT_TRUE(sdlWindowPixels(1024, 768) == shown) << what;
  };
  auto expectWhole = [&](const char* what) {
    ASSERT_NO_FATAL_FAILURE(renderFrame());
    EXPECT_NE(driver->getLastDrawnArea(), Rect(0, 0, 1024, 768)) << what;
    expectShown(what);
    const std::vector<uint8_t> part = frame;
    driver->repaint();
    ASSERT_NO_FATAL_FAILURE(renderFrame());
    EXPECT_TRUE(part == frame) << what;
  };
  auto untilDirect = [&] {
    for (int i = 0; i < 300 && !driver->isDrawingDirect(); ++i) {
      move();
      renderFrame();
    }
  };
  untilDirect();
  ASSERT_TRUE(driver->isDrawingDirect());
  EXPECT_FALSE(driver->hasTargetStorage());
  move();
  expectWhole("drawn direct");

  SmartPtr<Sprite> mask = add(
      makeRGBASurface(64, 64, [](int x, int) { return x < 32 ? rgba(255, 0, 0, 255) : rgba(0, 0, 0, 0); }), 500, 400);
  mask->setDrawMode(2);
  add(makeRGBASurface(64, 64, [](int, int) { return rgba(0, 255, 0, 255); }), 500, 400)->setStencilTest(true);
  renderFrame();
  EXPECT_TRUE(driver->isDrawingDirect());
  EXPECT_FALSE(driver->hasTargetStorage());
  EXPECT_FALSE(driver->hasStencilStorage());
  // The mask's pixels and one round them.
  EXPECT_EQ(driver->getMaskTargetWidth(), 66);
  EXPECT_EQ(driver->getMaskTargetHeight(), 66);
  // The mask's sprite is the frame's last draw: the window shows it too.
  expectShown("the mask's first frame");
  expectNear(510, 410, {0, 255, 0}, 0);
  expectNear(540, 410, {540 & 255, 410 & 255, (540 ^ 410) & 255}, 0);
  move();
  expectWhole("with a mask");

  host.modes[0].sprites.resize(2);
  untilDirect();
  ASSERT_TRUE(driver->isDrawingDirect());
  EXPECT_FALSE(driver->hasTargetStorage());
  EXPECT_FALSE(driver->hasStencilStorage());
  move();
  expectWhole("direct again");
}

// A mask drawn through its own small target leaves the pixels the frame's
// whole target leaves: masks and masked pictures on pixels and between
// them, scaled and turned, two masks apart, one partly off the frame, each
// frame drawn over the last only where it changed.
TEST_F(GLDriverTest, MasksDrawnDirectMatchMasksDrawnInTheWholeTarget) {
  scene();
  add(makeRGBASurface(1024, 768, [](int x, int y) { return rgba(x & 255, y & 255, (x ^ y) & 255, 255); }), 0, 0);
  // A soft round mask, a masked picture with alpha and a cover above both.
  auto round = [](int x, int y) {
    const int dx = x - 40, dy = y - 30, d = dx * dx + dy * dy;
    return rgba(255, 255, 255, d < 600 ? 255 : d < 900 ? (900 - d) * 255 / 300 : 0);
  };
  auto stripes = [](int x, int y) { return rgba((x * 7) & 255, 200, (y * 5) & 255, 128 + ((x + y) & 127)); };
  auto cover = [](int x, int) { return rgba(20, 20, 90, x < 40 ? 90 : 0); };
  SmartPtr<Sprite> masks[2], fills[2];
  for (int k = 0; k < 2; ++k) {
    masks[k] = add(makeRGBASurface(80, 60, round), 0, 0);
    masks[k]->setDrawMode(2);
    fills[k] = add(makeRGBASurface(90, 70, stripes), 0, 0);
    fills[k]->setStencilTest(true);
  }
  add(makeRGBASurface(80, 60, cover), 300, 200);
  struct Case {
    const char* what;
    float maskX, maskY, maskTurn, fillX, fillY, fillScale;
    bool second;
  };
  const Case cases[] = {
      {"on pixels", 300, 200, 0, 295, 195, 1, false},
      {"between pixels", 300, 200, 0, 295.5f, 195.25f, 1, false},
      {"scaled", 300, 200, 0, 290, 190, 1.3f, false},
      {"turned", 300.5f, 200, 30, 295, 195, 1, false},
      {"two masks apart", 300, 200, 0, 295, 195, 1, true},
      {"partly off the frame", 980, 730, 0, 975, 725, 1, true},
  };
  auto draw = [&](const Case& c) {
    masks[0]->setPositionFloats(c.maskX, c.maskY);
    masks[0]->setRotation(c.maskTurn);
    fills[0]->setPositionFloats(c.fillX, c.fillY);
    fills[0]->setScale(c.fillScale);
    masks[1]->setPositionInts(700, 100);
    fills[1]->setPositionInts(690, 95);
    masks[1]->setVisible(c.second);
    fills[1]->setVisible(c.second);
    renderFrame();
  };
  std::vector<std::vector<uint8_t>> direct;
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(draw(c));
    EXPECT_TRUE(driver->isDrawingDirect()) << c.what;
    direct.push_back(frame);
  }
  EXPECT_FALSE(driver->hasTargetStorage());
  // The capture keeps frames in the whole target.
  driver->setFrameCapture(true);
  for (size_t i = 0; i < direct.size(); ++i) {
    ASSERT_NO_FATAL_FAILURE(draw(cases[i]));
    ASSERT_FALSE(driver->isDrawingDirect());
    size_t wrong = 0;
    for (size_t b = 0; b < frame.size(); b += 4) wrong += std::memcmp(&frame[b], &direct[i][b], 3) != 0;
    EXPECT_EQ(wrong, 0u) << cases[i].what;
  }
  driver->setFrameCapture(false);
}

// Runs on a 1920 x 1080 screen.
TEST(GLWideDesktopTest, FullScreenOnAWideDesktopIsLetterboxed) {
  TestVideoHost host;
  GLVideoDriver driver;
  driver.setHost(&host);
  driver.init(SmartPtr<Image>());
  ASSERT_TRUE(driver.isDesktopWide());
  ASSERT_TRUE(driver.setVideoMode(1024, 768, 0x01));
  EXPECT_TRUE(driver.isFullscreen());
  EXPECT_EQ(driver.getModeWidth(), 1920);
  EXPECT_EQ(driver.getModeHeight(), 1080);
  EXPECT_EQ(driver.getViewportRect(), Rect(240, 0, 1680, 1080));

  host.modes.emplace_back();
  host.modes[0].flags |= IVideoHost::MODE_CLEAR;
  host.modes[0].sprites.push_back(
      new Sprite(SmartPtr<Image>(new SDLImage(makeRGBASurface(1024, 768, [](int, int) { return rgba(255, 255, 255, 255); }))),
                 0, 0, 0));
  driver.setFrameCapture(true);
  host.frame++;
  driver.render();
  // The window shows the picture between black side bars.
  std::vector<uint8_t> window;
  int w = 0, h = 0;
  ASSERT_TRUE(driver.readWindow(window, w, h));
  ASSERT_EQ(w, 1920);
  ASSERT_EQ(h, 1080);
  auto red = [&](int x, int y) { return window[(static_cast<size_t>(y) * 1920 + x) * 4]; };
  EXPECT_EQ(red(100, 540), 0);
  EXPECT_EQ(red(239, 540), 0);
  EXPECT_EQ(red(241, 2), 255);
  EXPECT_EQ(red(960, 540), 255);
  EXPECT_EQ(red(1678, 1077), 255);
  EXPECT_EQ(red(1680, 540), 0);
  EXPECT_EQ(red(1900, 540), 0);
  // Stretched from the off-screen target, which holds the logical frame.
  EXPECT_FALSE(driver.isDrawingDirect());
  std::vector<uint8_t> frame;
  ASSERT_TRUE(driver.readFrame(frame, w, h));
  ASSERT_EQ(w, 1024);
  ASSERT_EQ(h, 768);
  EXPECT_EQ(frame[0], 255);
  EXPECT_EQ(frame[(static_cast<size_t>(767) * 1024 + 1023) * 4 + 2], 255);
}

}  // namespace
