// The render pass of the 3D base, drawn only where the frame changed, and
// the bringing up to date of the tiles behind surfaces and images.
#include <algorithm>
#include <cstddef>

#include "platform/sdl3dvideodriverbase.h"
#include "platform/surface.h"
#include "platform/videohost.h"
#include "qel2/trace.h"

namespace {
// Frames a texture may go undrawn before it is let go.
constexpr int kTextureIdleFrames = 60;
}  // namespace

void SDL3DVideoDriverBase::render() {
  QTRACE();
  // Pixels loaded by name that the frame does not draw and nothing read
  // are dropped before it is drawn (drawing may need much memory for a
  // while), and textures no frame has drawn for a while are let go: they
  // load again when asked for.
  struct DropIdle {
    int frame;
    void now() {
      Surface::dropIdlePixels(frame + 1);
      Surface::releaseUnusedTextures(frame - kTextureIdleFrames);
      Surface::releaseDroppedMemory(frame);
    }
    ~DropIdle() { now(); }
  } dropIdle{frameCounter()};
  if (!beginScene()) {
    m_bRepaint = true;
    m_lastDrawnArea = Rect();
    return;
  }
  // The frame's steps from the bottom up: a null sprite clears. The picture
  // starts from black unless the first mode drawn clears it itself: what the
  // buffer held before is not part of this frame.
  std::vector<Sprite*> steps;
  steps.push_back(nullptr);
  if (m_pHost) {
    std::vector<Sprite*> sprites;
    bool first = true;
    const int count = m_pHost->getModeCount();
    for (int index = m_pHost->getLowestDrawnMode(); index >= 0 && index < count; --index) {
      const int flags = m_pHost->getModeFlags(index);
      if (!(flags & IVideoHost::MODE_ACTIVE) || !(flags & IVideoHost::MODE_VISIBLE)) continue;
      if ((flags & IVideoHost::MODE_CLEAR) && !first) steps.push_back(nullptr);
      first = false;
      sprites.clear();
      m_pHost->getModeSprites(index, sprites);
      for (Sprite* sprite : sprites)
        if (sprite->isVisible() && notNULL(sprite->getDisplayImage())) steps.push_back(sprite);
    }
  }
  // What a clear or a sprite that covers the view hides is not drawn, unless
  // it touched the stencil that a later sprite may test.
  size_t start = 0;
  bool stencilTouched = false;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (!steps[i]) {
      start = i;
      stencilTouched = false;
      continue;
    }
    if (!stencilTouched && coversView(steps[i])) start = i;
    if (steps[i]->getDrawMode() != DRAW_COLOR) stencilTouched = true;
  }
  steps.erase(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(start));
  if (m_bCursorShown && m_bCustomCursor && notNULL(m_pCursorSprite)) {
    int x = 0;
    int y = 0;
    if (m_pHost) m_pHost->getMousePosition(&x, &y);
    m_pCursorSprite->setPositionInts(x, y);
    steps.push_back(m_pCursorSprite.get());
  }
  // Only what changed since the last frame is drawn, over it; a frame the
  // same as the last one is neither drawn nor shown again.
  std::vector<uint32_t> key;
  std::vector<FrameStep> described;
  const bool known = describeFrame(steps, key, described);
  const Rect whole = targetRect();
  Rect area = whole;
  if (known && !m_bRepaint) {
    area = changedArea(key, described);
    if (area.isEmpty()) {
      m_lastDrawnArea = Rect();
      return;
    }
    if (!keepsFrame()) area = whole;
  }
  // Until it is drawn through, the target holds no frame described.
  m_bRepaint = true;
  dropIdle.now();
  if (area != whole) limitDrawing(area);
  planSteps(steps, area);
  for (Sprite* step : steps) {
    if (step)
      drawSprite(step);
    else
      clear(Color(0, 0, 0, 255));
  }
  endScene();
  m_lastDrawnArea = area;
  m_bRepaint = !known;
  m_lastKey.swap(key);
  m_lastSteps.swap(described);
}

bool SDL3DVideoDriverBase::describeFrame(const std::vector<Sprite*>& steps, std::vector<uint32_t>& key,
                                         std::vector<FrameStep>& out) {
  QTRACE();
  const Rect whole = targetRect();
  for (Sprite* sprite : steps) {
    FrameStep step{key.size(), 0, whole};
    key.push_back(sprite ? 1u : 0u);
    if (sprite && !describeSprite(sprite, key, step.area)) return false;
    step.end = key.size();
    out.push_back(step);
  }
  return true;
}

Rect SDL3DVideoDriverBase::changedArea(const std::vector<uint32_t>& key, const std::vector<FrameStep>& steps) {
  QTRACE();
  auto same = [&](size_t now, size_t before) {
    const FrameStep& a = steps[now];
    const FrameStep& b = m_lastSteps[before];
    return a.area == b.area && a.end - a.begin == b.end - b.begin &&
           std::equal(key.begin() + static_cast<std::ptrdiff_t>(a.begin),
                      key.begin() + static_cast<std::ptrdiff_t>(a.end),
                      m_lastKey.begin() + static_cast<std::ptrdiff_t>(b.begin));
  };
  // A pixel outside every step that differs meets the same steps in the
  // same order in both frames.
  const size_t n = steps.size();
  const size_t m = m_lastSteps.size();
  if (n == m) {
    // Step for step: only the steps that differ, not those between them.
    Rect area;
    for (size_t i = 0; i < n; ++i)
      if (!same(i, i)) area = area.unite(steps[i].area).unite(m_lastSteps[i].area);
    return area.isEmpty() ? Rect() : area.intersect(targetRect());
  }
  size_t head = 0;
  while (head < n && head < m && same(head, head)) ++head;
  size_t tail = 0;
  while (tail < n - head && tail < m - head && same(n - 1 - tail, m - 1 - tail)) ++tail;
  Rect area;
  for (size_t i = head; i < n - tail; ++i) area = area.unite(steps[i].area);
  for (size_t i = head; i < m - tail; ++i) area = area.unite(m_lastSteps[i].area);
  return area.isEmpty() ? Rect() : area.intersect(targetRect());
}

void SDL3DVideoDriverBase::repaint() {
  QTRACE();
  m_bRepaint = true;
}

bool SDL3DVideoDriverBase::describeSprite(Sprite*, std::vector<uint32_t>&, Rect&) { return false; }

bool SDL3DVideoDriverBase::keepsFrame() { return false; }

Rect SDL3DVideoDriverBase::targetRect() { return Rect(0, 0, m_iWindowWidth, m_iWindowHeight); }

void SDL3DVideoDriverBase::limitDrawing(const Rect&) {}

void SDL3DVideoDriverBase::planSteps(const std::vector<Sprite*>&, const Rect&) {}

bool SDL3DVideoDriverBase::coversView(Sprite*) { return false; }

void SDL3DVideoDriverBase::setCursorImage(Qel::SmartPtr<Image> image) {
  QTRACE();
  SDLImage* sdlImage = dynamic_cast<SDLImage*>(image.get());
  SDLVideoDriverBase::setCursorImage(sdlImage ? image : Qel::SmartPtr<Image>());
  if (sdlImage) m_pCursorSprite = new Sprite(image, 0, 0, 0);
}

void SDL3DVideoDriverBase::prepareImage(Image* image) {
  QTRACE();
  if (SDLImage* sdlImage = dynamic_cast<SDLImage*>(image)) prepareImageTiles(sdlImage);
}

bool SDL3DVideoDriverBase::prepareSurfaceTiles(Surface* surface) {
  QTRACE();
  if (!surface->getDriverData()) surface->setDriverData(createSurfaceData());
  DrvSurfaceData* data = surface->getDriverData();
  data->usedAtFrame = frameCounter();
  Drv3DTileData* tiles = surfaceTiles(data);
  if (tilesCurrent(tiles, data->changedAtFrame)) return false;
  SDL_Surface* pixels = surface->getSDLSurface();
  // Colour-keyed pixels are transparent, as in SDL's own blits.
  const bool alpha = surface->hasAlphaChannel() || (pixels->flags & SDL_SRCCOLORKEY) != 0;
  tiles->alphaBlocks = AlphaBlocks::measure(pixels, alpha);
  buildSurfaceTiles(tiles, pixels, alpha);
  surface->dropPixelsIfReloadable();
  return true;
}

void SDL3DVideoDriverBase::prepareImageTiles(SDLImage* image) {
  QTRACE();
  Qel::SmartPtr<Surface> surface = image->getSurface();
  if (isNULL(surface)) return;
  const bool rebuilt = prepareSurfaceTiles(surface.get());
  if (!image->getDriverData()) image->setDriverData(createImageData());
  DrvImageData* data = image->getDriverData();
  Drv3DTileData* tiles = imageTiles(data);
  Drv3DTileData* fromSurface = surfaceTiles(surface->getDriverData());
  // Quads cut from an earlier build of the surface point at released
  // textures.
  if (!rebuilt && tilesCurrent(tiles, data->changedAtFrame) && tiles->build == fromSurface->build) return;
  int sx = 0;
  int sy = 0;
  int w = 0;
  int h = 0;
  image->getSurfacePos(sx, sy);
  image->getDataSize(w, h);
  bool flipH = false;
  bool flipV = false;
  image->getPendingFlips(flipH, flipV);
  buildImageQuads(fromSurface, tiles, Rect(sx, sy, sx + w, sy + h), flipH, flipV, image->getPixelScale());
}
