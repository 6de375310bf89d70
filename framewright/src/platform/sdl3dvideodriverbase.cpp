/*
 * Cuts surfaces into texture tiles and derives from them the quads that draw an image's part of a
 * surface. A surface is built first; its images then share its tiles and copy its build number,
 * which later shows whether their quads still belong to the surface's latest build. Each build is
 * stamped with the frame and the reset generation, which decide whether it is still current. The
 * rest caches drawing states, noting only real changes, and resets them when a video mode is set.
 */
#include "platform/sdl3dvideodriverbase.h"

#include <algorithm>

#include "qel2/trace.h"

int SDL3DVideoDriverBase::s_iResetGeneration = 0;
// Both counters are raised before use, so real builds and versions start at 1, apart from the -1
// and 0 of tiles not built.
int SDL3DVideoDriverBase::s_iLastBuild = 0;
uint64_t SDL3DVideoDriverBase::s_iLastVersion = 0;

Drv3DTileData::Drv3DTileData()
    : builtAt(-1), generation(-1), build(-1), count(0), textureWidth(0), textureHeight(0), version(0), plain(false) {}

Drv3DTileData::~Drv3DTileData() {}

// Each tile takes four consecutive entries in every array: its corners in u, v, x and y, and left,
// top, right, bottom in drawn. Old contents are overwritten with zeros.
void Drv3DTileData::allocate(int n) {
  QTRACE();
  count = n;
  u.assign(static_cast<size_t>(n) * 4, 0.0f);
  v.assign(static_cast<size_t>(n) * 4, 0.0f);
  x.assign(static_cast<size_t>(n) * 4, 0.0f);
  y.assign(static_cast<size_t>(n) * 4, 0.0f);
  drawn.assign(static_cast<size_t>(n) * 4, 0.0f);
}

// Returns the geometry and stamps to their unbuilt values; the textures themselves are not
// released here.
void Drv3DTileData::free() {
  QTRACE();
  u.clear();
  v.clear();
  x.clear();
  y.clear();
  drawn.clear();
  count = 0;
  textureWidth = 0;
  textureHeight = 0;
  builtAt = -1;
  generation = -1;
  build = -1;
  version = 0;
  alphaBlocks.reset();
  plain = false;
}

SDL3DVideoDriverBase::SDL3DVideoDriverBase()
    : m_bStencilWritten(false),
      m_iBlendingMode(-1),
      m_bStencilTest(true),
      m_iDrawMode(-1),
      m_bStatesChanged(false),
      m_bRepaint(true) {}

SDL3DVideoDriverBase::~SDL3DVideoDriverBase() {}

bool SDL3DVideoDriverBase::setVideoMode(int width, int height, int flags) {
  QTRACE();
  // On failure the formats, generation and cached states stay as they were.
  if (!SDLVideoDriverBase::setVideoMode(width, height, flags)) return false;
  initPixelFormats();
  startNewGeneration();
  m_bStatesChanged = true;
  m_bStencilWritten = false;
  // The new mode holds no earlier picture, so the next frame cannot be drawn as changes over the
  // last.
  m_bRepaint = true;
  return true;
}

Qel::SmartPtr<Sprite> SDL3DVideoDriverBase::getCursorSprite() {
  QTRACE();
  return m_pCursorSprite;
}

void SDL3DVideoDriverBase::initPixelFormats() {
  QTRACE();
  m_opaqueFormat = VideoPixelFormat{24, 0, 0x000000FF, 0x0000FF00, 0x00FF0000};
  m_alphaFormat = VideoPixelFormat{32, 0xFF000000, 0x000000FF, 0x0000FF00, 0x00FF0000};
}

// An override returning false makes render() give up the frame and ask for a full repaint later.
bool SDL3DVideoDriverBase::beginScene() {
  QTRACE();
  return true;
}

void SDL3DVideoDriverBase::endScene() { QTRACE(); }

// Only records the mode; the flag tells later drawing that the states differ. Asking for the
// current mode again leaves the flag alone.
void SDL3DVideoDriverBase::cacheBlendingMode(int mode) {
  QTRACE();
  if (mode == m_iBlendingMode) return;
  m_iBlendingMode = mode;
  m_bStatesChanged = true;
}

void SDL3DVideoDriverBase::cacheDrawMode(int mode) {
  QTRACE();
  if (mode == m_iDrawMode) return;
  m_iDrawMode = mode;
  m_bStatesChanged = true;
}

void SDL3DVideoDriverBase::cacheStencilTest(bool on) {
  QTRACE();
  if (on == m_bStencilTest) return;
  m_bStencilTest = on;
  m_bStatesChanged = true;
}

// A build is stale once the pixels changed in a later frame, or when it belongs to another reset
// generation, even with unchanged pixels.
bool SDL3DVideoDriverBase::tilesCurrent(const Drv3DTileData* tiles, int changedAt) {
  QTRACE();
  return tiles->builtAt >= changedAt && tiles->generation == s_iResetGeneration;
}

int SDL3DVideoDriverBase::nextPowerOfTwo(int n) {
  QTRACE();
  int p = 1;
  while (p < n) p <<= 1;
  return p;
}

// Picks the tile size that covers the length with the fewest texels, the remainder being padded to
// a power of two. With sizes 64 to 256, a length of 200 costs 192 + 8 = 200 at 64 but 128 + 128 =
// 256 at 128, so 64 stays. A length of 300 costs 320 at 64, 128 and 256; ties go to the larger
// tile, so 256 wins and fewer textures are needed.
int SDL3DVideoDriverBase::chooseTileSize(int length, int smallest, int largest) {
  QTRACE();
  auto cost = [length](int t) { return t * (length / t) + nextPowerOfTwo(length % t); };
  int choice = smallest;
  int best = cost(smallest);
  for (int t = smallest * 2; t <= largest && t <= length; t *= 2) {
    const int c = cost(t);
    if (c <= best) choice = t;
    if (c < best) best = c;
  }
  return choice;
}

void SDL3DVideoDriverBase::buildSurfaceTiles(Drv3DTileData* tiles, SDL_Surface* pixels, bool alpha) {
  QTRACE();
  tiles->releaseTextures();
  const int w = pixels->w;
  const int h = pixels->h;
  const int tw = chooseTileSize(w);
  const int th = chooseTileSize(h);
  const int cols = w / tw;
  const int rows = h / th;
  // Zero means no partial column. For a width of 300 and tiles of 256, cols is 1 and pw is 64 for
  // the 44 pixels left, giving a textureWidth of 320.
  const int pw = (w % tw) >= 1 ? nextPowerOfTwo(w % tw) : 0;
  const int ph = (h % th) >= 1 ? nextPowerOfTwo(h % th) : 0;
  tiles->allocate((cols + (pw > 0 ? 1 : 0)) * (rows + (ph > 0 ? 1 : 0)));
  tiles->textureWidth = pw + tw * cols;
  tiles->textureHeight = ph + th * rows;
  int index = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c)
      createTileTexture(tiles, index++, pixels, c * tw, r * th, (c + 1) * tw, (r + 1) * th, alpha);
  // Partial tiles stop at the surface's edge, w or h, not at the padded texture size. Right
  // column, bottom row and corner follow the full tiles, filling exactly the count allocated.
  if (pw > 0)
    for (int r = 0; r < rows; ++r) createTileTexture(tiles, index++, pixels, cols * tw, r * th, w, (r + 1) * th, alpha);
  if (ph > 0)
    for (int c = 0; c < cols; ++c) createTileTexture(tiles, index++, pixels, c * tw, rows * th, (c + 1) * tw, h, alpha);
  if (pw > 0 && ph > 0) createTileTexture(tiles, index++, pixels, cols * tw, rows * th, w, h, alpha);
  tiles->builtAt = frameCounter();
  tiles->generation = s_iResetGeneration;
  tiles->build = ++s_iLastBuild;
  tiles->version = ++s_iLastVersion;
}

void SDL3DVideoDriverBase::buildImageQuads(Drv3DTileData* surfaceTiles, Drv3DTileData* imageTiles, const Rect& r,
                                           bool flipH, bool flipV, float pixelScale) {
  QTRACE();
  // Corners 0 and 2 are a tile's top left and bottom right. Tiles that merely touch the
  // rectangle's edge do not count; both passes use this same test, so the count matches the quads
  // written.
  auto overlaps = [&r](const Drv3DTileData* t, int i) {
    return t->x[i * 4] < r.right && t->x[i * 4 + 2] > r.left && t->y[i * 4] < r.bottom && t->y[i * 4 + 2] > r.top;
  };
  int n = 0;
  for (int i = 0; i < surfaceTiles->count; ++i)
    if (overlaps(surfaceTiles, i)) ++n;
  imageTiles->releaseTextures();
  imageTiles->allocate(n);
  imageTiles->textureWidth = surfaceTiles->textureWidth;
  imageTiles->textureHeight = surfaceTiles->textureHeight;
  const float w = static_cast<float>(r.right - r.left);
  const float h = static_cast<float>(r.bottom - r.top);
  // A point of the surface in the image's drawn pixels.
  auto place = [&](float sx, float sy, float& px, float& py) {
    px = sx - static_cast<float>(r.left);
    py = sy - static_cast<float>(r.top);
    // Mirrored before scaling, because w and h are in surface pixels. In a 32 wide image at scale
    // 2, the left edge flips to 32 and is then drawn at 16.
    if (flipH) px = w - px;
    if (flipV) py = h - py;
    if (pixelScale != 1.0f) {
      px /= pixelScale;
      py /= pixelScale;
    }
  };
  int k = 0;
  for (int i = 0; i < surfaceTiles->count; ++i) {
    if (!overlaps(surfaceTiles, i)) continue;
    imageTiles->shareTile(k, surfaceTiles, i);
    const float tl = surfaceTiles->x[i * 4], tt = surfaceTiles->y[i * 4];
    const float tr = surfaceTiles->x[i * 4 + 2], tb = surfaceTiles->y[i * 4 + 2];
    const float ua = surfaceTiles->u[i * 4], va = surfaceTiles->v[i * 4];
    const float ub = surfaceTiles->u[i * 4 + 2], vb = surfaceTiles->v[i * 4 + 2];
    const float hl = std::max(tl, static_cast<float>(r.left)), hr = std::min(tr, static_cast<float>(r.right));
    const float ht = std::max(tt, static_cast<float>(r.top)), hb = std::min(tb, static_cast<float>(r.bottom));
    // Texture coordinates are cut in proportion to the clipped tile. A tile from 0 to 64 with u
    // from 0 to 1, clipped to 16 to 48, gets u0 = 0.25 and u1 = 0.75.
    const float u0 = ua + (ub - ua) * (hl - tl) / (tr - tl);
    const float u1 = u0 + (ub - ua) * (hr - hl) / (tr - tl);
    const float v0 = va + (vb - va) * (ht - tt) / (tb - tt);
    const float v1 = v0 + (vb - va) * (hb - ht) / (tb - tt);
    const float xs[4] = {hl, hr, hr, hl};
    const float ys[4] = {ht, ht, hb, hb};
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v0, v0, v1, v1};
    for (int c = 0; c < 4; ++c) {
      // Flips move only the positions; each corner keeps its texture coordinates, which is what
      // mirrors the picture.
      place(xs[c], ys[c], imageTiles->x[k * 4 + c], imageTiles->y[k * 4 + c]);
      imageTiles->u[k * 4 + c] = us[c];
      imageTiles->v[k * 4 + c] = vs[c];
    }
    // The drawn texels inside the image's rectangle, in its drawn pixels.
    const float* d = &surfaceTiles->drawn[static_cast<size_t>(i) * 4];
    float* to = &imageTiles->drawn[static_cast<size_t>(k) * 4];
    const float dl = std::max(d[0], hl), dr = std::min(d[2], hr);
    const float dt = std::max(d[1], ht), db = std::min(d[3], hb);
    if (dl < dr && dt < db) {
      float ax = 0.0f, ay = 0.0f, bx = 0.0f, by = 0.0f;
      place(dl, dt, ax, ay);
      place(dr, db, bx, by);
      // A flip swaps the ends, so they are sorted again to keep left below right and top below
      // bottom.
      to[0] = std::min(ax, bx);
      to[1] = std::min(ay, by);
      to[2] = std::max(ax, bx);
      to[3] = std::max(ay, by);
    } else {
      to[0] = to[1] = to[2] = to[3] = 0.0f;
    }
    ++k;
  }
  imageTiles->builtAt = frameCounter();
  imageTiles->generation = s_iResetGeneration;
  // Copied, not newly numbered: prepareImageTiles() compares it with the surface's build and cuts
  // the quads again when they differ.
  imageTiles->build = surfaceTiles->build;
  imageTiles->version = ++s_iLastVersion;
  imageTiles->alphaBlocks = surfaceTiles->alphaBlocks;
  imageTiles->surfaceRect = r;
  imageTiles->plain = !flipH && !flipV && pixelScale == 1.0f;
}

// Writes the corners in the order top left, top right, bottom right, bottom left, which
// buildImageQuads() relies on. The texture may be larger than the pixels: 44 pixels in a 64 wide
// texture end at u = 0.6875, leaving the padding out.
void SDL3DVideoDriverBase::fillTileCorners(Drv3DTileData* tiles, int index, int x0, int y0, int x1, int y1,
                                           int textureWidth, int textureHeight) {
  QTRACE();
  const float tu = static_cast<float>(x1 - x0) / static_cast<float>(textureWidth);
  const float tv = static_cast<float>(y1 - y0) / static_cast<float>(textureHeight);
  const float xs[4] = {float(x0), float(x1), float(x1), float(x0)};
  const float ys[4] = {float(y0), float(y0), float(y1), float(y1)};
  const float us[4] = {0.0f, tu, tu, 0.0f};
  const float vs[4] = {0.0f, 0.0f, tv, tv};
  for (int c = 0; c < 4; ++c) {
    tiles->x[index * 4 + c] = xs[c];
    tiles->y[index * 4 + c] = ys[c];
    tiles->u[index * 4 + c] = us[c];
    tiles->v[index * 4 + c] = vs[c];
  }
  // The whole tile counts as drawn at this point.
  const float whole[4] = {float(x0), float(y0), float(x1), float(y1)};
  std::copy(whole, whole + 4, &tiles->drawn[static_cast<size_t>(index) * 4]);
}
