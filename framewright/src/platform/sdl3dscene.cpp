// The render pass of the 3D base and the bringing up to date of the tiles
// behind surfaces and images.
#include "platform/sdl3dvideodriverbase.h"
#include "platform/videohost.h"
#include "qel2/trace.h"

void SDL3DVideoDriverBase::render() {
  QTRACE();
  if (!beginScene()) return;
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
  for (size_t i = start; i < steps.size(); ++i) {
    if (steps[i])
      drawSprite(steps[i]);
    else
      clear(Color(0, 0, 0, 255));
  }
  if (m_bCursorShown && m_bCustomCursor && notNULL(m_pCursorSprite)) {
    int x = 0;
    int y = 0;
    if (m_pHost) m_pHost->getMousePosition(&x, &y);
    m_pCursorSprite->setPositionInts(x, y);
    drawSprite(m_pCursorSprite.get());
  }
  endScene();
}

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
  Drv3DTileData* tiles = surfaceTiles(data);
  if (tilesCurrent(tiles, data->changedAtFrame)) return false;
  SDL_Surface* pixels = surface->getSDLSurface();
  // Colour-keyed pixels are transparent, as in SDL's own blits.
  buildSurfaceTiles(tiles, pixels, surface->hasAlphaChannel() || (pixels->flags & SDL_SRCCOLORKEY) != 0);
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
