// A 3D video driver that records what the bases ask of a renderer instead of
// drawing: the window attempts of a mode search, the tile textures made, the
// sprites drawn and the render states applied. It opens SDL windows under
// SDL's dummy video driver and pretends to have the desktop it is given.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl3dvideodriverbase.h"

// Plain integer ids take the place of textures, so tests can compare which tiles share one.
class RecordingTiles : public Drv3DTileData {
 public:
  explicit RecordingTiles(bool own) : ownTextures(own) {}
  void allocate(int n) override {
    Drv3DTileData::allocate(n);
    // 0 marks a tile without a texture; real ids start at 1.
    textures.assign(static_cast<size_t>(n), 0);
  }
  void releaseTextures() override {
    // Counts slots, including those still 0. The list is cleared afterwards, so a second release
    // adds nothing.
    if (ownTextures) released += static_cast<int>(textures.size());
    textures.clear();
  }
  // Copies the id and leaves ownership as it was. Both indices must lie within what allocate()
  // made, and other must be a RecordingTiles, as the cast is unchecked.
  void shareTile(int index, Drv3DTileData* other, int otherIndex) override {
    textures[static_cast<size_t>(index)] = static_cast<RecordingTiles*>(other)->textures[static_cast<size_t>(otherIndex)];
  }
  bool ownTextures;
  std::vector<int> textures;  // texture ids
  int released = 0;
};

class RecordingSurfaceData : public DrvSurfaceData {
 public:
  RecordingTiles tiles{true};
};

class RecordingImageData : public DrvImageData {
 public:
  // Does not own its ids, so releasing an image's tiles leaves the released count at 0.
  RecordingTiles tiles{false};
};

class Recording3DDriver : public SDL3DVideoDriverBase {
 public:
  struct Tile {
    int id, x0, y0, x1, y1, textureWidth, textureHeight;
  };

  ~Recording3DDriver() override { shutdown(); }

  void init(Qel::SmartPtr<Image>) override { SDL_InitSubSystem(SDL_INIT_VIDEO); }
  void shutdown() override {
    // The guard lets a test call shutdown() itself before the destructor does so again.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  const char* getName() override { return "recording"; }
  bool isAvailable() override { return true; }
  int getColorDepth() override { return depth; }
  void present() override {}
  void clear(Color) override { calls.push_back("clear"); }
  void clearTo(Color color) override { clear(color); }
  void setViewOrigin(int, int) override {}
  void createRenderer() override {}
  // The attempt is noted before it is judged, so refused modes are listed too, for example
  // "800x600 32 full". SDL gets depth 0, meaning the current one; bpp therefore matters only to
  // the record and to accept.
  bool trySetMode(int w, int h, int bpp, bool full, int, int) override {
    attempts.push_back(std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(bpp) +
                       (full ? " full" : " wnd"));
    if (accept && !accept(w, h, bpp, full)) return false;
    return SDL_SetVideoMode(w, h, 0, SDL_SWSURFACE) != nullptr;
  }
  Point getDesktopSize() override {
    // Hands the base the same size that is returned.
    setDesktop(desktopWidth, desktopHeight);
    return Point(static_cast<float>(desktopWidth), static_cast<float>(desktopHeight));
  }
  // The three states are cached before they are applied, so statesApplied rises here only if the
  // changed flag is set by then.
  void drawSprite(Sprite* sprite) override {
    cacheBlendingMode(sprite->getBlendingMode());
    cacheDrawMode(sprite->getDrawMode());
    cacheStencilTest(sprite->hasStencilTest());
    applyRenderStates();
    auto named = names.find(sprite);
    calls.push_back(named != names.end() ? named->second : "sprite@" + std::to_string(sprite->getX()) + "," +
                                                               std::to_string(sprite->getY()));
  }
  bool coversView(Sprite* sprite) override { return covering.count(sprite) > 0; }
  DrvImageData* createImageData() override { return new RecordingImageData(); }
  DrvSurfaceData* createSurfaceData() override { return new RecordingSurfaceData(); }
  void createTileTexture(Drv3DTileData* tiles, int index, SDL_Surface*, int x0, int y0, int x1, int y1,
                         bool) override {
    // x1 and y1 are exclusive. The texture is rounded up to powers of two, so a 100 x 60 tile is
    // recorded with a 128 x 64 texture.
    const int tw = nextPowerOfTwo(x1 - x0);
    const int th = nextPowerOfTwo(y1 - y0);
    fillTileCorners(tiles, index, x0, y0, x1, y1, tw, th);
    // The slot must exist already, so allocate() has to come first.
    static_cast<RecordingTiles*>(tiles)->textures[static_cast<size_t>(index)] = ++lastTexture;
    made.push_back(Tile{lastTexture, x0, y0, x1, y1, tw, th});
  }
  // Clearing the flag makes repeated calls without a change in between count once.
  void applyRenderStates() override {
    if (!m_bStatesChanged) return;
    m_bStatesChanged = false;
    ++statesApplied;
  }
  Drv3DTileData* surfaceTiles(DrvSurfaceData* data) override {
    return &static_cast<RecordingSurfaceData*>(data)->tiles;
  }
  Drv3DTileData* imageTiles(DrvImageData* data) override { return &static_cast<RecordingImageData*>(data)->tiles; }

  bool statesChanged() const { return m_bStatesChanged; }

  int desktopWidth = 1600;
  int desktopHeight = 1200;
  int depth = 32;
  // Which attempts succeed; all when empty.
  std::function<bool(int w, int h, int bpp, bool full)> accept;
  std::vector<std::string> attempts;
  std::vector<Tile> made;
  int lastTexture = 0;
  std::vector<std::string> calls;
  // Names a test gives to sprites for readable entries in calls; other sprites are listed by
  // position.
  std::map<Sprite*, std::string> names;
  std::set<Sprite*> covering;  // sprites that answer that they cover the view
  int statesApplied = 0;
};
