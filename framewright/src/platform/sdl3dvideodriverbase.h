// What every 3D renderer shares: the pixel formats of uploaded images, the
// cutting of surfaces into power-of-two texture tiles, the per-image quads
// cut from them, the render pass over the modes with the cursor drawn last,
// the cursor sprite and the render-state cache. The renderer fills in the
// device, textures, scene and drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/alphablocks.h"
#include "platform/sdlimage.h"
#include "platform/sdlvideodriverbase.h"
#include "platform/surface.h"
#include "graphics/sprite.h"

// The geometry of one set of texture tiles: four corners per tile in the
// order top-left, top-right, bottom-right, bottom-left.
class Drv3DTileData {
 public:
  Drv3DTileData();
  virtual ~Drv3DTileData();
  // Makes room for count tiles.
  virtual void allocate(int count);
  // Releases the geometry; built-at frame, generation and build -1.
  virtual void free();
  virtual void releaseTextures() = 0;
  // Takes the texture of another set's tile for one of this set's tiles.
  virtual void shareTile(int index, Drv3DTileData* other, int otherIndex) = 0;

  // Frame of the last build, compared with the owner's changed-at frame.
  int builtAt;
  // Texture generation of the last build: the set is stale once a reset
  // started a new one.
  int generation;
  // A surface's set: the number of its last build, unique in the process.
  // An image's set: the number of the surface build its quads were cut from.
  int build;
  int count;
  std::vector<float> u;
  std::vector<float> v;
  std::vector<float> x;
  std::vector<float> y;
  // Per tile, the rectangle of its texels that are not fully transparent,
  // left, top, right, bottom in the coordinates of x and y; empty (right
  // not past left) when the tile draws nothing.
  std::vector<float> drawn;
  // Padded size of the whole picture.
  int textureWidth;
  int textureHeight;
  // Unique in the process for each build of the set: the same version
  // draws the same texels at the same places.
  uint64_t version;
  // Where the surface's texels are opaque or transparent (null when not
  // known), shared by the images cut from it.
  std::shared_ptr<const AlphaBlocks> alphaBlocks;
  // An image's set: its rectangle in the surface, and whether its texels
  // are drawn as they lie there (neither mirrored nor scaled).
  Rect surfaceRect;
  bool plain;
};

class SDL3DVideoDriverBase : public SDLVideoDriverBase {
 public:
  // Draw-mode bits of a sprite.
  static constexpr int DRAW_COLOR = 0x01;
  static constexpr int DRAW_STENCIL_WRITE = 0x02;
  static constexpr int DRAW_STENCIL_CLEAR = 0x04;

  SDL3DVideoDriverBase();
  ~SDL3DVideoDriverBase() override;

  bool setVideoMode(int width, int height, int flags) override;
  void render() override;
  // A null image keeps the previous cursor sprite.
  void setCursorImage(Qel::SmartPtr<Image> image) override;
  Qel::SmartPtr<Sprite> getCursorSprite() override;
  void prepareImage(Image* image) override;
  void repaint() override;

  virtual void initPixelFormats();
  virtual void prepareImageTiles(SDLImage* image);
  // True when the surface's tiles were rebuilt.
  virtual bool prepareSurfaceTiles(Surface* surface);
  virtual bool beginScene();
  virtual void endScene();
  virtual void drawSprite(Sprite* sprite) = 0;
  // Whether drawing the sprite now sets every pixel of the view without
  // reading what lies below, so that nothing drawn before it shows.
  virtual bool coversView(Sprite* sprite);
  virtual DrvImageData* createImageData() = 0;
  virtual DrvSurfaceData* createSurfaceData() = 0;
  // Makes the texture of one tile from the rectangle (x0, y0) - (x1, y1) of
  // the pixels and fills the tile's corners.
  virtual void createTileTexture(Drv3DTileData* tiles, int index, SDL_Surface* pixels, int x0, int y0, int x1,
                                 int y1, bool alpha) = 0;
  virtual void applyRenderStates() = 0;
  // The tile sets inside the driver's data.
  virtual Drv3DTileData* surfaceTiles(DrvSurfaceData* data) = 0;
  virtual Drv3DTileData* imageTiles(DrvImageData* data) = 0;

  // Cuts the pixels into tiles, replacing the set's textures; stamps the set
  // with the current frame, generation and a new build number.
  void buildSurfaceTiles(Drv3DTileData* tiles, SDL_Surface* pixels, bool alpha);
  // Cuts the quads of the rectangle r of a surface from the surface's tiles;
  // positions are relative to r's top-left corner, mirrored by the flips and
  // divided by the pixel scale.
  void buildImageQuads(Drv3DTileData* surfaceTiles, Drv3DTileData* imageTiles, const Rect& r, bool flipH,
                       bool flipV, float pixelScale);

  // Whether a tile set is up to date: built at or after the owner's last
  // change and since the last reset.
  static bool tilesCurrent(const Drv3DTileData* tiles, int changedAt);

  // Each stores the value and marks the cache changed when it differs.
  void cacheBlendingMode(int mode);
  void cacheDrawMode(int mode);
  void cacheStencilTest(bool on);

  // The part of the target the last render drew, in target pixels from the
  // top-left corner: empty when the frame was the same as the one before
  // and nothing was drawn nor shown.
  const Rect& getLastDrawnArea() const { return m_lastDrawnArea; }

  static int nextPowerOfTwo(int n);
  // The power of two from smallest to largest that wastes least texture
  // along one axis of the given length.
  static int chooseTileSize(int length, int smallest = 64, int largest = 512);

  // The texture generation: 0 before the first mode, one more at every
  // reset (a mode set, or every texture released). Tile sets built in an
  // earlier generation are stale, whatever the frame.
  static int getResetGeneration() { return s_iResetGeneration; }
  static void startNewGeneration() { ++s_iResetGeneration; }

 protected:
  // Describes what drawing the sprite now would do, for comparing frames:
  // key words that differ whenever the pixels it draws could, and the part
  // of the target it may touch. False when the driver cannot tell; such a
  // frame is drawn whole.
  virtual bool describeSprite(Sprite* sprite, std::vector<uint32_t>& key, Rect& area);
  // The target still holds the last frame drawn, so that a frame can be
  // drawn over it only where it changed.
  virtual bool keepsFrame();
  // The target's size in pixels.
  virtual Rect targetRect();
  // Limits the drawing of the frame between beginScene and endScene to the
  // area of the target.
  virtual void limitDrawing(const Rect& area);
  // The frame's steps (a null sprite clears) about to be drawn in the area,
  // in order: a renderer may leave out what they hide.
  virtual void planSteps(const std::vector<Sprite*>& steps, const Rect& area);

  // Positions and texture coordinates of a tile that fills the top-left
  // corner of its texture; all of it counts as drawn.
  static void fillTileCorners(Drv3DTileData* tiles, int index, int x0, int y0, int x1, int y1, int textureWidth,
                              int textureHeight);

  Qel::SmartPtr<Sprite> m_pCursorSprite;
  bool m_bStencilWritten;
  int m_iBlendingMode;
  bool m_bStencilTest;
  int m_iDrawMode;
  bool m_bStatesChanged;

 private:
  // One step of a frame: its words in the frame's key and the part of the
  // target it may touch.
  struct FrameStep {
    size_t begin;
    size_t end;
    Rect area;
  };
  // Describes the frame's steps (a null sprite clears); false when one
  // cannot be.
  bool describeFrame(const std::vector<Sprite*>& steps, std::vector<uint32_t>& key, std::vector<FrameStep>& out);
  // What differs between the last frame and this one: the areas of the
  // steps between their common first and last ones.
  Rect changedArea(const std::vector<uint32_t>& key, const std::vector<FrameStep>& steps);

  std::vector<uint32_t> m_lastKey;
  std::vector<FrameStep> m_lastSteps;
  bool m_bRepaint;
  Rect m_lastDrawnArea;
  static uint64_t s_iLastVersion;
  static int s_iResetGeneration;
  static int s_iLastBuild;
};
