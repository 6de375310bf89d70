// The video driver: SDL opens an OpenGL window and fixed-function OpenGL
// draws into it. Shown pixel for pixel, frames go straight into the back
// buffer, which copies to the window keep; the part of the frame a mask
// covers is drawn in a target of that size with a stencil and copied back.
// Stretched or captured, frames go into an off-screen framebuffer at
// window resolution (with a stencil when masks are wanted), which is then
// copied onto the window, or stretched and centred for full screen with
// side bars. Quads are
// batched while texture and render states stay the same; where textures may
// be of any size, the tiles of a surface share one texture, and the batches'
// vertices stream through a buffer object. Colours reach the
// blender multiplied by their alpha. Textures and the target hold BGRA
// bytes (where textures may be of any size, a side of a power of two is a
// texel longer, so that a software renderer draws every picture and the
// frame shown with the same compiled states; opaque pictures drawn as they
// are take the copy shader that shows the frame), the target's stencil is
// attached only while a draw uses it, and
// texels that land exactly on pixels are drawn by a plain texture-times-
// colour shader over the tiles' drawn texels only: a software renderer
// copies and blends such screen-aligned quads row by row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl3dvideodriverbase.h"

class GLContextLoan;
class Sprite;

// A set of texture tiles whose textures live in cells: a surface's set owns
// its cells, an image's set shares its surface's.
class GLTileData : public Drv3DTileData {
 public:
  explicit GLTileData(bool ownTextures);
  ~GLTileData() override;
  void allocate(int count) override;
  void free() override;
  void releaseTextures() override;
  void shareTile(int index, Drv3DTileData* other, int otherIndex) override;

  // The texture name of a tile, 0 when released.
  unsigned int texture(int index) const { return *cells[static_cast<size_t>(index)]; }

  bool bOwnTextures;
  // The textures have no alpha channel (copied from the surface's set).
  bool bOpaque = false;
  // The part of the surface that its one texture holds (see createTileTexture).
  Rect box;
  std::vector<std::shared_ptr<unsigned int>> cells;
};

class GLSurfaceData : public DrvSurfaceData {
 public:
  GLSurfaceData();
  ~GLSurfaceData() override;
  void releaseTextures() override;
  GLTileData tiles;
};

class GLImageData : public DrvImageData {
 public:
  GLImageData();
  ~GLImageData() override;
  GLTileData tiles;
};

// Vertex cache of a sprite drawn from a point list.
class GLSpriteData : public DrvSpriteData {
 public:
  ~GLSpriteData() override;
  std::vector<float> points;  // x, y pairs
  int builtAt = -1;
};

// What one draw of a sprite needs, read from the sprite and its image.
struct SpriteDraw {
  float x = 0.0f;  // sprite position
  float y = 0.0f;
  // Offset of the stored pixels from the insertion point, in drawn pixels:
  // (data offset - insertion point) / pixel scale.
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  float pixelScale = 1.0f;  // stored pixels per drawn pixel
  float rotation = 0.0f;    // degrees, clockwise on screen
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float opacity = 1.0f;  // surface alpha / 255 x sprite alpha, clamped here
  uint8_t tintR = 255;
  uint8_t tintG = 255;
  uint8_t tintB = 255;
  int blendingMode = 0;
  int drawMode = DRAW_COLOR_BIT;
  bool stencilTest = false;

  static constexpr int DRAW_COLOR_BIT = 0x01;
};

class GLVideoDriver : public SDL3DVideoDriverBase {
 public:
  GLVideoDriver();
  ~GLVideoDriver() override;

  void init(Qel::SmartPtr<Image> icon) override;
  void shutdown() override;
  const char* getName() override;
  bool isAvailable() override;
  bool setVideoMode(int width, int height, int flags) override;
  int getColorDepth() override;
  void present() override;
  void clear(Color color) override;
  void clearTo(Color color) override;
  void setViewOrigin(int x, int y) override;
  void releaseAllTextures() override;
  void createRenderer() override;
  bool trySetMode(int width, int height, int bpp, bool fullscreen, int flags, int sdlFlags) override;
  Point getDesktopSize() override;
  bool beginScene() override;
  void endScene() override;
  void drawSprite(Sprite* sprite) override;
  bool coversView(Sprite* sprite) override;
  DrvImageData* createImageData() override;
  DrvSurfaceData* createSurfaceData() override;
  void createTileTexture(Drv3DTileData* tiles, int index, SDL_Surface* pixels, int x0, int y0, int x1, int y1,
                         bool alpha) override;
  void applyRenderStates() override;
  Drv3DTileData* surfaceTiles(DrvSurfaceData* data) override;
  Drv3DTileData* imageTiles(DrvImageData* data) override;

  bool createDevice(int width, int height, int bpp, bool fullscreen, bool stencil);
  // Takes the window SDL opened and makes the device in it.
  bool openWindow(SDL_Surface* screen, int width, int height, int bpp, bool fullscreen, bool stencil);
  // The parent window's handle from the two decimal halves that follow
  // "--pw" (high 32 bits, then low); 0 when either is missing or malformed
  // or the handle is zero.
  static uint64_t parseParentWindow(const char* high, const char* low);
  // Uploads the rectangle of the pixels into the top-left corner of the
  // bound texture as BGRA bytes, colours multiplied by their alpha (opaque
  // ones at full alpha). With allocate the bound texture is made of the
  // rectangle's size with these pixels. Returns the rectangle's texels that
  // are not fully transparent, in the pixels' coordinates (empty when all
  // are). With pad, the last column and row are repeated up to the next
  // powers of two; toX, toY place the rectangle elsewhere in the texture.
  Rect copySurfaceToTexture(SDL_Surface* pixels, int x0, int y0, int x1, int y1, bool alpha, bool allocate,
                            bool pad = true, int toX = 0, int toY = 0);

  // Draws the tiles of an image (one quad per tile) as the sprite says.
  // Reads what drawing the sprite needs; null when its picture is not the
  // platform's.
  SDLImage* readDraw(Sprite* sprite, SpriteDraw& draw);
  // Texels land exactly on pixels.
  bool isPixelExact(const SpriteDraw& draw);
  // Texels are the size of pixels and upright, wherever they land.
  bool isUnscaled(const SpriteDraw& draw);
  void drawTiles(GLTileData* tiles, const SpriteDraw& draw);
  // Draws x, y pairs as one untextured triangle strip as the sprite says.
  void drawPoints(const std::vector<float>& points, const SpriteDraw& draw);

  // The last frame as drawn, before it was stretched onto the window: RGBA
  // bytes, rows from the top, window width x window height. False when there
  // is nothing to read. Without framebuffer objects frames go straight into
  // the back buffer and can only be read when capture was on.
  bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height);
  // While capture is on, each frame is also kept as the window shows it
  // (mode width x mode height, side bars included) for readWindow.
  void setFrameCapture(bool on);
  bool readWindow(std::vector<uint8_t>& rgba, int& width, int& height);

  // The process's first window lends its context to a worker that draws
  // black frames with the drawing states start-up uses, so that a software
  // renderer compiles them while start-up goes on. This takes the context
  // back, waiting for the worker; every use of OpenGL here calls it first.
  void finishWarmUp();
  bool isWarmingUp() const { return m_pWarmUp != nullptr; }
  // Quads of the opaque picture the worker's last frame copies in one batch.
  static constexpr int kLargeBatchQuads = 320;

  bool hasFramebuffer() const { return m_iFramebuffer != 0; }
  // The off-screen target's colour has storage of the target's size.
  bool hasTargetStorage() const { return m_iFramebuffer != 0 && m_bTargetSized; }
  // The target's stencil has storage of the target's size.
  bool hasStencilStorage() const { return m_bStencilSized && m_iDepthStencil != 0; }
  // Width and height of the mask target's storage (0 before a mask drew
  // while drawing direct).
  int getMaskTargetWidth() const { return m_iMaskFramebuffer ? m_iMaskWidth : 0; }
  int getMaskTargetHeight() const { return m_iMaskFramebuffer ? m_iMaskHeight : 0; }
  // The window has a stencil of its own (only without framebuffer objects).
  bool hasWindowStencil() const { return m_bWindowStencil; }
  // The window's buffers have an alpha channel of 8 bits, as the target.
  bool hasWindowAlpha() const { return m_bWindowAlpha; }
  // Draws that land exactly on pixels use the texture-times-colour shader
  // and cover only their tiles' drawn texels; off, every draw takes the
  // fixed pipeline over whole tiles (for comparing the two).
  void setFastExactDraws(bool on);
  bool hasExactShader() const { return m_iProgram != 0; }
  // Frames go straight into the window's back buffer.
  bool isDrawingDirect() const { return m_bDirect; }
  int getTargetWidth() const { return m_iTargetWidth; }
  int getTargetHeight() const { return m_iTargetHeight; }
  // The part of the window the last frame updated, in target pixels from
  // the top-left corner: empty when nothing was shown.
  const Rect& getLastShownArea() const { return m_lastShownArea; }
  // Quads sent in the last frame and the draw calls they took.
  int getQuadCount() const { return m_iQuadCount; }
  int getBatchCount() const { return m_iBatchCount; }
  // Tile textures of the process made and not yet deleted.
  static int getLiveTextureCount();
  // Textures of opaque pictures given back and kept for a picture of their
  // sides made before the next frame ends.
  static int getSpareTextureCount();

 protected:
  bool describeSprite(Sprite* sprite, std::vector<uint32_t>& key, Rect& area) override;
  bool keepsFrame() override;
  void limitDrawing(const Rect& area) override;
  void planSteps(const std::vector<Sprite*>& steps, const Rect& area) override;

 private:
  // Pushes the quad (target pixels x0, y0 - x1, y1 with its texture
  // coordinates) to the batch, cut to the plan's cells that need it when
  // need is not null.
  void pushQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, uint32_t color,
                const uint8_t* need);
  // The points a sprite drawn from a point list draws, its cache brought up
  // to date.
  const std::vector<float>& spritePoints(Sprite* sprite);
  // Ends the limit of limitDrawing.
  void drawEverywhere();
  void flush();
  // Binds the target with its stencil or without it; drawing direct, a
  // stencil moves the part of the frame the masks cover into the mask
  // target (or, when there is none, the whole frame into the target).
  void bindTarget(bool stencil);
  // The mask target: the frame's pixels under the masks are copied into a
  // target of that size with a stencil, drawn there, and copied back when
  // a draw leaves the stencil alone. False when the frame has no mask area.
  bool enterMask();
  void leaveMask();
  // The frame moves from the back buffer into the target, or back (drawn
  // whole next).
  void leaveDirect();
  void enterDirect();
  // The target's colour alone, for reading it.
  unsigned int colorTarget() const { return m_iColorFramebuffer ? m_iColorFramebuffer : m_iFramebuffer; }
  bool statesUseStencil() const;
  void startWarmUp();
  void createExactShader();
  void createStreamBuffer();
  // Points the position, texture coordinate (when uv is not null) and
  // colour arrays at count vertices, streamed through the buffer object
  // when there is one.
  void setArrays(const float* xy, const float* uv, const uint32_t* colors, int count);
  // The shader with the alpha test off (with copy, the texture-alone one
  // where there is one), or the fixed pipeline with the test on.
  void useShader(bool on, bool copy = false);
  // Takes a sprite's blending, draw mode and stencil test, drawing the
  // batch so far first.
  void takeStates(const SpriteDraw& d);
  // Keeps the window's back buffer, rows from the top, while capture is on.
  void captureWindow();
  // An area of the frame in the window's own coordinates (rows from the
  // bottom), at the viewport.
  Rect windowRect(const Rect& view, const Rect& area) const;
  static void flipRows(std::vector<uint8_t>& rgba, int width, int height);
  void loadSceneProjection();
  void transformVertex(const SpriteDraw& draw, float px, float py, float& outX, float& outY) const;

  SDL_Surface* m_pScreen;
  // SDL_WINDOWID as it was before a parent window replaced it.
  bool m_bParentSet = false;
  bool m_bHadWindowId = false;
  std::string m_sOldWindowId;
  unsigned int m_iFramebuffer;       // the target with its stencil
  unsigned int m_iColorFramebuffer;  // the same colour texture alone
  unsigned int m_iBoundFramebuffer;
  unsigned int m_iTargetTexture;
  unsigned int m_iBlackTexture = 0;  // 3 x 3 opaque black texels
  unsigned int m_iDepthStencil;
  // The stencil's storage is made at the first draw that needs it, and
  // given back after frames that did not use it.
  bool m_bStencilSized = false;
  // The mask target (see enterMask), its storage's size, the part of the
  // frame the stencil writes of the frame may touch (target pixels), and
  // where that lies in the window while the target is bound.
  unsigned int m_iMaskFramebuffer = 0;
  unsigned int m_iMaskTexture = 0;
  unsigned int m_iMaskStencil = 0;
  int m_iMaskWidth = 0;
  int m_iMaskHeight = 0;
  Rect m_maskArea;
  Rect m_maskWindow;
  bool m_bInMask = false;
  // The target's colour is of the target's size (a pixel while drawing
  // direct).
  bool m_bTargetSized = true;
  // Frames shown by copies that keep the back buffer (see createDevice).
  bool m_bBackKept = false;
  int m_iFramesWithoutStencil = 0;
  static constexpr int kStencilIdleFrames = 120;
  int m_iTargetWidth;
  int m_iTargetHeight;
  // Textures may be of any size up to the largest: one holds a surface.
  bool m_bAnySizeTextures = false;
  int m_iMaxTextureSize = 0;
  bool m_bStencilBuffer;
  bool m_bWindowStencil;  // the window's own buffers have a stencil
  bool m_bWindowAlpha;    // the window's own buffers have 8 bits of alpha
  int m_iDrawableHeight;  // height of what SDL draws into
  int m_iViewX;
  int m_iViewY;
  // Presentation quad: x, y and u, v pairs per corner, in quad order.
  float m_presentXY[8];
  float m_presentUV[8];

  // Pending quads of one texture and one set of states.
  unsigned int m_iBatchTexture;
  bool m_bBatchNearest;
  bool m_bBatchUnscaled;  // texels the size of pixels: the shader draws them
  bool m_bBatchCopy;     // opaque texels drawn over: blending off
  bool m_bBatchReplace;  // white, opaque vertex colour: texels as they are
  bool m_bBlending;      // blending is on in GL
  unsigned int m_iProgram;  // texture times colour, 0 when not made
  unsigned int m_iCopyProgram = 0;  // the texture alone, 0 when not made
  unsigned int m_iVertexProgram = 0;  // colour and texture coordinate on
  bool m_bShaderWanted;
  bool m_bShaderOn;   // the program is in use (and the alpha test off)
  unsigned int m_iShaderProgram = 0;  // the fragment program bound
  // Vertices stream through this buffer object, 0 when there is none.
  unsigned int m_iStreamBuffer = 0;
  size_t m_iStreamOffset = 0;
  bool m_bStreamBound = false;
  static constexpr size_t kStreamBytes = 64 * 1024;
  std::vector<float> m_batchXY;
  std::vector<float> m_batchUV;
  std::vector<uint32_t> m_batchColor;
  int m_iQuadCount;
  int m_iBatchCount;

  // Frames are drawn straight into the back buffer (no off-screen target).
  bool m_bDirect;
  // The plan of the frame's steps: the area cut into square cells, and per
  // step the cells where it must be drawn. Steps hidden there by opaque
  // texels above them, or without a texel that shows there, are left out.
  static constexpr int kPlanCell = 16;
  std::vector<Sprite*> m_planSprites;
  size_t m_iPlanNext = 0;
  Rect m_planArea;
  int m_iPlanCols = 0;
  int m_iPlanRows = 0;
  std::vector<uint8_t> m_planNeed;   // steps x cells
  std::vector<uint8_t> m_planAny;    // per step: needed in some cell
  std::vector<uint8_t> m_planExact;  // per step: drawn cell by cell
  const uint8_t* m_pDrawNeed = nullptr;
  bool m_bScissor;  // the frame is drawn only where it changed
  Rect m_limitArea;  // there
  Rect m_lastShownArea;
  bool m_bCapture;
  std::vector<uint8_t> m_windowCapture;
  std::unique_ptr<GLContextLoan> m_pWarmUp;
  std::vector<Qel::SmartPtr<Sprite>> m_warmUpSprites;
};
