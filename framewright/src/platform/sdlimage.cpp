/*
 * Keeps an image's pixels as a rectangle of a reference-counted Surface and does the drawing,
 * conversion and pixel access on it through SDL. Three coordinate systems meet here: data
 * coordinates start at the image's own stored pixels, getSurfacePos shifts them into the Surface,
 * and getDataOffsetXY places them on the canvas. Direct pixel access needs lock or lockForRead
 * first and unlock afterwards, and code that changes pixels then calls invalidate. Methods that
 * swap in a new Surface go through setSurface, which resets the geometry, so those that keep the
 * old canvas read it before and set it again after. The factory at the end wraps the constructors
 * for callers that know only Image.
 */
#include "platform/sdlimage.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/resourceservices.h"
#include "platform/ivideodriver.h"
#include "qel2/error.h"
#include "qel2/trace.h"

using Qel::SmartPtr;
using Qel::String;

namespace {

// The list is passed without a count, so the null entry marks its end.
const char* const kExistsSuffixes[] = {".jpg", ".png", ".subimage", nullptr};

// Returns null when SDL cannot create the surface; callers check for it and raise the error with
// their own details.
SDL_Surface* createSurface(int w, int h, const VideoPixelFormat& f) {
  return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f.bitsPerPixel, f.redMask, f.greenMask, f.blueMask,
                              f.alphaMask);
}

// Copies a rectangle without blending: the source's SDL_SRCALPHA is switched
// off for the blit and restored afterwards.
void copyRectNoBlend(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect) {
  bool srcAlpha = (src->flags & SDL_SRCALPHA) != 0;
  // Saved because SDL_SetAlpha overwrites the surface's alpha value along with the flag.
  Uint8 alpha = src->format->alpha;
  // With SDL_SRCALPHA set, SDL would blend an RGBA source and leave the destination's alpha as it
  // was, so a copy onto a new transparent surface would stay invisible.
  if (srcAlpha) SDL_SetAlpha(src, 0, 255);
  SDL_UpperBlit(src, srcRect, dst, dstRect);
  if (srcAlpha) SDL_SetAlpha(src, SDL_SRCALPHA, alpha);
}

}  // namespace

DrvImageData::~DrvImageData() {}

SDLImage::SDLImage() {}

SDLImage::SDLImage(const char* name, bool convert, bool alphaFile) {
  QTRACE();
  loadImage(name, convert, alphaFile);
}

SDLImage::SDLImage(SDL_Surface* pSurf) {
  QTRACE();
  QASSERT(pSurf);
  setSurface(SmartPtr<Surface>(new Surface(pSurf)));
}

SDLImage::SDLImage(int width, int height, bool alpha, bool clear) {
  QTRACE();
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  VideoPixelFormat f = getResourceServices()->getDisplayFormat(alpha);
  SDL_Surface* s = createSurface(width, height, f);
  if (!s) QTHROWF(Qel::FatalErrorException, "SDLImage::SDLImage failed for %dx%d [%s]", width, height, SDL_GetError());
  if (alpha) SDL_SetAlpha(s, SDL_SRCALPHA, 255);
  if (alpha && clear) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
  setSurface(SmartPtr<Surface>(new Surface(s)));
}

SDLImage::~SDLImage() { delete m_pDriverData; }

void SDLImage::setDriverData(DrvImageData* data) {
  // Setting the same object again must not reach the delete, which would leave the field pointing
  // at freed memory.
  if (data == m_pDriverData) return;
  delete m_pDriverData;
  m_pDriverData = data;
}

// Makes the whole surface this image's data: position 0, data size and canvas equal to the
// surface, not shared. The surface must not be null. Callers that want to keep an older canvas
// call setCanvas after this.
void SDLImage::setSurface(SmartPtr<Surface> surface) {
  m_pSurface = surface;
  setSurfacePos(0, 0);
  setDataSize(surface->getWidth(), surface->getHeight());
  setCanvas(0, 0, surface->getWidth(), surface->getHeight());
  setShared(false);
}

void SDLImage::setPixelScale(float scale) {
  QTRACE();
  if (m_pSurface) m_pSurface->setPixelScale(scale);
}

float SDLImage::getPixelScale() { return m_pSurface ? m_pSurface->getPixelScale() : 1.0f; }

void SDLImage::blitSurface(Image* src, const Rect& srcRect, int x, int y, bool blend) {
  QTRACE();
  // Both images must be SDLImages, since the blit works on their SDL surfaces directly;
  // compositeFrom has no such need.
  SDLImage* s = dynamic_cast<SDLImage*>(src);
  QASSERT(s);
  int sx = srcRect.left;
  int sy = srcRect.top;
  int w = srcRect.getWidth();
  int h = srcRect.getHeight();
  // The source's insets are taken off the target position: x = 10 with an inset of 3 gives dx = 7.
  int dx = x - src->getInsX();
  int dy = y - src->getInsY();
  // When clipping leaves nothing to draw, the image is not invalidated either.
  if (!clipBlitArea(src, sx, sy, w, h, dx, dy)) return;
  int ssx, ssy, dsx, dsy;
  s->getSurfacePos(ssx, ssy);
  getSurfacePos(dsx, dsy);
  // SDL_Rect has 16-bit fields, so positions within the surface must fit in them.
  SDL_Rect sr{static_cast<Sint16>(ssx + sx), static_cast<Sint16>(ssy + sy), static_cast<Uint16>(w),
              static_cast<Uint16>(h)};
  // SDL takes the size of a blit from the source rectangle and ignores the one given here.
  SDL_Rect dr{static_cast<Sint16>(dsx + dx), static_cast<Sint16>(dsy + dy), 0, 0};
  SDL_Surface* ds = m_pSurface->getSDLSurface();
  SDL_Surface* ss = s->m_pSurface->getSDLSurfaceForRead();
  if (blend)
    SDL_UpperBlit(ss, &sr, ds, &dr);
  else
    copyRectNoBlend(ss, &sr, ds, &dr);
  invalidate();
}

void SDLImage::blendFrom(Image* src, const Rect& srcRect, int x, int y) {
  QTRACE();
  blitSurface(src, srcRect, x, y, true);
}

void SDLImage::copyFrom(Image* src, const Rect& srcRect, int x, int y) {
  QTRACE();
  blitSurface(src, srcRect, x, y, false);
}

void SDLImage::fill(Color color) {
  QTRACE();
  if (!m_pSurface) return;
  SDL_Surface* s = m_pSurface->getSDLSurface();
  int sx, sy;
  getSurfacePos(sx, sy);
  SDL_Rect r{static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(getDataWidth()),
             static_cast<Uint16>(getDataHeight())};
  // SDL_FillRect stores the value without blending, so a translucent colour replaces the pixels,
  // alpha included. The rectangle keeps the fill off other parts of the surface.
  SDL_FillRect(s, &r, SDL_MapRGBA(s->format, color.r, color.g, color.b, color.a));
  invalidate();
}

VideoPixelFormat SDLImage::getPixelFormat() {
  if (!m_pSurface) return VideoPixelFormat{0, 0, 0, 0, 0};
  const SDL_PixelFormat* f = m_pSurface->getFormat();
  // The fields go bits, alpha, red, green, blue, with alpha ahead of the colours, unlike the
  // argument order of SDL's own calls.
  return VideoPixelFormat{f->BitsPerPixel, f->Amask, f->Rmask, f->Gmask, f->Bmask};
}

Image* SDLImage::convertTo(const VideoPixelFormat& format) {
  QTRACE();
  // The new image holds only this image's own pixels, already mirrored.
  materialize();
  SDL_Surface* converted = convertSurfaceTo(m_pSurface->getSDLSurface(), format.bitsPerPixel, format.redMask,
                                            format.greenMask, format.blueMask, format.alphaMask, 0);
  // The constructor asserts on a null surface, so a null conversion result never becomes an image.
  // The new image belongs to the caller.
  SDLImage* image = new SDLImage(converted);
  image->copyProperties(this);
  return image;
}

bool SDLImage::hasAlpha() { return m_pSurface && m_pSurface->hasAlphaChannel(); }

void SDLImage::convertToDisplayAlpha() {
  QTRACE();
  // Comes first for the same reason as in convertTo: the conversion acts on the whole Surface, not
  // just on this image's rectangle.
  materialize();
  m_pSurface->convertToAlphaFormat();
  invalidate();
}

void SDLImage::convertToDisplay() {
  QTRACE();
  materialize();
  m_pSurface->convertToOpaqueFormat();
  invalidate();
}

void SDLImage::setSurfaceAlpha(int alpha) {
  QTRACE();
  if (m_pSurface) m_pSurface->setSurfaceAlpha(alpha);
}

int SDLImage::getSurfaceAlpha() { return m_pSurface ? m_pSurface->getSurfaceAlpha() : 255; }

void SDLImage::touch() {
  // The stamp makes the driver's older quads count as out of date. Without driver data there are
  // no quads to rebuild.
  if (m_pDriverData) m_pDriverData->changedAtFrame = getResourceServices()->getFrameCounter();
}

void SDLImage::invalidate() {
  QTRACE();
  Image::invalidate();
  // The mark is set on the Surface itself, so it holds for other images that share it too.
  if (m_pSurface) m_pSurface->markModified();
}

void SDLImage::lockData(uint8_t** pixels, int* pitch, Surface::Access access) {
  QTRACE();
  int sx, sy;
  getSurfacePos(sx, sy);
  // The rectangle is given in surface coordinates, but the pointer handed back is used as this
  // image's own pixel (0, 0).
  m_pSurface->lockRect(Rect(sx, sy, sx + getDataWidth(), sy + getDataHeight()), pixels, pitch, access);
}

void SDLImage::lock() {
  QTRACE();
  // Keeps the pointer and pitch that getPixel, setPixel, getPixelBytes and the mirroring methods
  // work from until unlock.
  lockData(&m_pLockedPixels, &m_iLockedPitch);
}

void SDLImage::lockForRead() {
  QTRACE();
  lockData(&m_pLockedPixels, &m_iLockedPitch, Surface::Access::Read);
}

void SDLImage::unlock() {
  QTRACE();
  m_pSurface->unlockRect();
  // A null pointer is how getPixelBytes tells that the image is not locked.
  m_pLockedPixels = nullptr;
}

void SDLImage::dropReadBackPixels() {
  if (m_pSurface) m_pSurface->dropReadBackPixels();
}

bool SDLImage::isDataPixelTransparent(int x, int y, int threshold) {
  int sx, sy;
  getSurfacePos(sx, sy);
  return m_pSurface->isTransparent(sx + x, sy + y, threshold);
}

// Needs a lock and does not check the range. With a pitch of 256 and 4 bytes a pixel, (3, 2) is
// read at byte 2 * 256 + 3 * 4 = 524.
Color SDLImage::getPixel(int x, int y) {
  const SDL_PixelFormat* f = m_pSurface->getFormat();
  return Surface::readPixel(m_pLockedPixels + y * m_iLockedPitch + x * f->BytesPerPixel, f);
}

// Needs lock() and coordinates inside the data. It does not invalidate, so the caller does that
// once after its last pixel.
void SDLImage::setPixel(int x, int y, Color color) {
  const SDL_PixelFormat* f = m_pSurface->getFormat();
  Surface::writePixel(m_pLockedPixels + y * m_iLockedPitch + x * f->BytesPerPixel, f, color);
}

// Describes the locked pixels for direct byte access, or returns false if the layout does not
// allow it; the caller then falls back to getPixel and setPixel. A red mask of 0x00FF0000 has
// shift 16 and so gives byte 2. On false, the offsets may be partly filled in and must not be
// used.
bool SDLImage::getPixelBytes(PixelBytes& bytes) {
  if (!m_pLockedPixels) return false;
  const SDL_PixelFormat* f = m_pSurface->getFormat();
  const int n = f->BytesPerPixel;
  if (f->palette || (n != 3 && n != 4)) return false;
  const uint32_t masks[4] = {f->Rmask, f->Gmask, f->Bmask, f->Amask};
  const int shifts[4] = {f->Rshift, f->Gshift, f->Bshift, f->Ashift};
  const int losses[4] = {f->Rloss, f->Gloss, f->Bloss, f->Aloss};
  int used = 0;
  for (int c = 0; c < 4; ++c) {
    // Only alpha may be absent; -1 tells compositeBytes to treat the pixels as opaque.
    if (c == 3 && masks[3] == 0) {
      bytes.offset[3] = -1;
      continue;
    }
    // Pixels are read and written as little-endian values (Surface::readPixel).
    int byte = shifts[c] / 8;
    // Each channel must have all 8 bits, start on a byte boundary, lie inside the pixel and share
    // its byte with no other channel.
    if (losses[c] != 0 || shifts[c] % 8 != 0 || byte >= n || masks[c] != 0xFFu << shifts[c] ||
        (used & (1 << byte)))
      return false;
    used |= 1 << byte;
    bytes.offset[c] = byte;
  }
  // The pointer is good only until unlock.
  bytes.pixels = m_pLockedPixels;
  bytes.pitch = m_iLockedPitch;
  bytes.bytesPerPixel = n;
  return true;
}

namespace {

// compositeFrom over pixels laid out a whole byte a channel: the same sums
// as through getPixel and setPixel, without a call per pixel.
void compositeBytes(const Image::PixelBytes& sb, const Image::PixelBytes& db, int sx, int sy, int w, int h, int dx,
                    int dy) {
  const int sn = sb.bytesPerPixel, dn = db.bytesPerPixel;
  // A negative offset means no alpha channel, and such pixels count as 255. The offsets 0 to 3 add
  // up to 6, which is how the spare byte is found below: colours at 2, 1 and 0 leave 6 - 3 = 3.
  const int sa = sb.offset[3], da = db.offset[3];
  // The byte of a four-byte destination pixel that no channel uses.
  const int pad = dn == 4 && da < 0 ? 6 - db.offset[0] - db.offset[1] - db.offset[2] : -1;
  for (int j = 0; j < h; ++j) {
    // The cast widens the row product before it is multiplied, so a large image cannot overflow an
    // int.
    const uint8_t* s = sb.pixels + static_cast<ptrdiff_t>(sy + j) * sb.pitch + sx * sn;
    uint8_t* d = db.pixels + static_cast<ptrdiff_t>(dy + j) * db.pitch + dx * dn;
    for (int i = 0; i < w; ++i, s += sn, d += dn) {
      const int sw = sa < 0 ? 255 : s[sa];
      // A fully transparent source pixel changes nothing, and skipping it also keeps total from
      // being 0 in the division.
      if (sw == 0) continue;
      int v = da < 0 ? 255 : d[da];
      // The destination gets at most the weight the source leaves over, so total stays between 1
      // and 255. With source alpha 128 over an opaque pixel, v is 127, and 200 over 100 gives (100
      // * 127 + 200 * 128) / 255 = 150. Over a transparent pixel v is 0 and the source colour is
      // taken unchanged.
      if (v > 255 - sw) v = 255 - sw;
      const int total = sw + v;
      for (int c = 0; c < 3; ++c)
        d[db.offset[c]] = static_cast<uint8_t>((d[db.offset[c]] * v + s[sb.offset[c]] * sw) / total);
      if (da >= 0)
        d[da] = static_cast<uint8_t>(total > 255 ? 255 : total);
      else if (pad >= 0)
        d[pad] = 0;
    }
  }
}

}  // namespace

void SDLImage::compositeFrom(Image* src, int sx, int sy, int w, int h, int dx, int dy) {
  QTRACE();
  dx -= src->getInsX();
  dy -= src->getInsY();
  if (!clipBlitArea(src, sx, sy, w, h, dx, dy)) return;
  lock();
  src->lockForRead();
  PixelBytes sb, db;
  // The byte path needs both images in a suitable layout; one palette or 16-bit image sends the
  // pair through the slower loop below.
  if (src->getPixelBytes(sb) && getPixelBytes(db)) {
    compositeBytes(sb, db, sx, sy, w, h, dx, dy);
    src->unlock();
    unlock();
    invalidate();
    return;
  }
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      Color s = src->getPixel(sx + i, sy + j);
      int sw = s.a;
      if (sw == 0) continue;
      Color d = getPixel(dx + i, dy + j);
      int v = d.a;
      if (v > 255 - sw) v = 255 - sw;
      int total = sw + v;
      setPixel(dx + i, dy + j,
               Color((d.r * v + s.r * sw) / total, (s.g * sw + d.g * v) / total, (s.b * sw + d.b * v) / total,
                     total > 255 ? 255 : total));
    }
  }
  src->unlock();
  unlock();
  invalidate();
}

void SDLImage::shareSurface(Image* other) {
  QTRACE();
  SDLImage* o = dynamic_cast<SDLImage*>(other);
  QASSERT(o);
  // Only the surface is taken over. Position, data size, canvas and the shared flag stay as they
  // were and are the caller's to set.
  m_pSurface = o->m_pSurface;
}

// Re-cuts the stored pixels to the canvas rectangle (x, y, w, h) while the canvas size stays the
// same. The result is in the display format, whatever the old surface had, whereas unshare keeps
// the format.
void SDLImage::resizeData(int x, int y, int w, int h) {
  QTRACE();
  bool alpha = hasAlpha();
  VideoPixelFormat f = getResourceServices()->getDisplayFormat(alpha);
  SDL_Surface* ns = createSurface(w, h, f);
  if (!ns)
    QTHROWF(Qel::FatalErrorException, "SDL_CreateRGBSurface failed for %d BPP [%08X %08X %08X %08X] : %s",
            f.bitsPerPixel, f.redMask, f.greenMask, f.blueMask, f.alphaMask, SDL_GetError());
  if (alpha) SDL_SetAlpha(ns, SDL_SRCALPHA, 255);
  int oldX, oldY;
  // The old geometry, opacity and scale are read here because setSurface below replaces the
  // surface and resets the geometry.
  getDataOffsetXY(oldX, oldY);
  int oldW = getWidth();
  int oldH = getHeight();
  int surfaceAlpha = getSurfaceAlpha();
  float scale = getPixelScale();
  if (m_pSurface && getDataWidth() > 0 && getDataHeight() > 0) {
    int sx, sy;
    getSurfacePos(sx, sy);
    SDL_Rect sr{static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(getDataWidth()),
                static_cast<Uint16>(getDataHeight())};
    // Old pixels keep their place on the canvas. Data that began at 10 lands at column 6 when the
    // new x is 4; with a new x of 15 it lands at -5, and SDL clips off the first five columns.
    SDL_Rect dr{static_cast<Sint16>(oldX - x), static_cast<Sint16>(oldY - y), 0, 0};
    copyRectNoBlend(m_pSurface->getSDLSurface(), &sr, ns, &dr);
  }
  SmartPtr<Surface> surface(new Surface(ns));
  // The picture keeps its opacity and scale when its pixels are re-cut.
  if (!alpha && surfaceAlpha != 255) surface->setSurfaceAlpha(surfaceAlpha);
  if (scale != 1.0f) surface->setPixelScale(scale);
  setSurface(surface);
  setCanvas(x, y, oldW, oldH);
}

void SDLImage::load(const char* name, bool convert, bool alphaFile) {
  QTRACE();
  // The new Surface is built before the old one is let go, so an exception while loading leaves
  // the image as it was.
  setSurface(SmartPtr<Surface>(new Surface(name, convert, alphaFile)));
}

void SDLImage::trim() {
  QTRACE();
  int w = getDataWidth();
  int h = getDataHeight();
  int top = 0;
  while (top < h && isRowTransparent(top, 0)) ++top;
  int dataX, dataY;
  getDataOffsetXY(dataX, dataY);
  // Every row is transparent, or there are none: the data becomes empty and the canvas keeps its
  // size.
  if (top == h) {
    resizeData(dataX, dataY, 0, 0);
    return;
  }
  // Row top is known to hold a visible pixel, so the scan can stop there without testing it. If
  // left ends at 2 and right at 7, the new width is 7 - 2 + 1 = 6.
  int bottom = h - 1;
  while (bottom > top && isRowTransparent(bottom, 0)) --bottom;
  int left = 0;
  while (left < w - 1 && isColumnTransparent(left, 0)) ++left;
  int right = w - 1;
  while (right > left && isColumnTransparent(right, 0)) --right;
  // The box is found in data coordinates; resizeData takes canvas ones.
  resizeData(dataX + left, dataY + top, right - left + 1, bottom - top + 1);
}

// Gives the image a surface of its own, holding just its data rectangle in the same pixel format,
// and puts the canvas back afterwards.
void SDLImage::unshare() {
  QTRACE();
  SDL_Surface* old = m_pSurface->getSDLSurface();
  const SDL_PixelFormat* f = old->format;
  int w = getDataWidth();
  int h = getDataHeight();
  SDL_Surface* ns = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
  if (!ns)
    QTHROWF(Qel::FatalErrorException, "SDL_CreateRGBSurface failed for %d BPP [%08X %08X %08X %08X] : %s",
            f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask, SDL_GetError());
  // Must come before the blit, which matches colours against the destination's palette.
  if (f->palette) SDL_SetColors(ns, f->palette->colors, 0, f->palette->ncolors);
  Uint8 alpha = f->alpha;
  if (w > 0 && h > 0) {
    int sx, sy;
    getSurfacePos(sx, sy);
    SDL_Rect sr{static_cast<Sint16>(sx), static_cast<Sint16>(sy), static_cast<Uint16>(w), static_cast<Uint16>(h)};
    SDL_Rect dr{0, 0, 0, 0};
    copyRectNoBlend(old, &sr, ns, &dr);
  }
  SDL_SetAlpha(ns, SDL_SRCALPHA, alpha);
  // Read before setSurface, which resets them and may free the old surface, and with it the format
  // f points to.
  int dataX, dataY;
  getDataOffsetXY(dataX, dataY);
  int width = getWidth();
  int height = getHeight();
  setSurface(SmartPtr<Surface>(new Surface(ns)));
  setCanvas(dataX, dataY, width, height);
}

void SDLImage::mirrorPixelsH() {
  QTRACE();
  int w = getDataWidth();
  int h = getDataHeight();
  lock();
  int bpp = m_pSurface->getFormat()->BytesPerPixel;
  // Four bytes are enough for the largest SDL pixel.
  uint8_t tmp[4];
  for (int y = 0; y < h; ++y) {
    uint8_t* row = m_pLockedPixels + y * m_iLockedPitch;
    // The ends swap and move inwards: with w = 5, columns 0 and 4 then 1 and 3 change places, and
    // column 2 stays.
    for (int i = 0, j = w - 1; i < j; ++i, --j) {
      std::memcpy(tmp, row + i * bpp, bpp);
      std::memcpy(row + i * bpp, row + j * bpp, bpp);
      std::memcpy(row + j * bpp, tmp, bpp);
    }
  }
  unlock();
  invalidate();
}

void SDLImage::mirrorPixelsV() {
  QTRACE();
  int w = getDataWidth();
  int h = getDataHeight();
  lock();
  // Only the image's own width is swapped, not the whole pitch, since the rest of a row can belong
  // to other parts of the surface.
  int bytes = w * m_pSurface->getFormat()->BytesPerPixel;
  // At least one byte, so that data() is a real pointer even for an empty image.
  std::vector<uint8_t> tmp(bytes > 0 ? bytes : 1);
  for (int i = 0, j = h - 1; i < j; ++i, --j) {
    uint8_t* a = m_pLockedPixels + i * m_iLockedPitch;
    uint8_t* b = m_pLockedPixels + j * m_iLockedPitch;
    std::memcpy(tmp.data(), a, bytes);
    std::memcpy(a, b, bytes);
    std::memcpy(b, tmp.data(), bytes);
  }
  unlock();
  invalidate();
}

SDLImageFactory::~SDLImageFactory() {}

Image* SDLImageFactory::load(const char* name) {
  QTRACE();
  return new SDLImage(name, true, true);
}

bool SDLImageFactory::exists(const char* name) {
  QTRACE();
  // Only the name is looked up; no picture is loaded.
  return getResourceServices()->findResourceName(name, kExistsSuffixes).length() > 0;
}

Image* SDLImageFactory::loadConverted(const char* name, bool convert) {
  QTRACE();
  return new SDLImage(name, convert, true);
}

Image* SDLImageFactory::createFromPixels(void* pixels, int width, int height, int depth, int pitch, uint32_t rMask,
                                         uint32_t gMask, uint32_t bMask, uint32_t aMask) {
  QTRACE();
  // SDL does not copy the pixels, so the buffer must stay valid while this surface uses it, and
  // SDL will not free it. A null result is caught by the constructor's assert.
  SDL_Surface* s = SDL_CreateRGBSurfaceFrom(pixels, width, height, depth, pitch, rMask, gMask, bMask, aMask);
  return new SDLImage(s);
}

Image* SDLImageFactory::create(int width, int height, bool alpha) {
  QTRACE();
  return new SDLImage(width, height, alpha, true);
}

Image* SDLImageFactory::createEmpty() {
  QTRACE();
  // Until it is given a surface, by load or shareSurface for instance, this image must not be
  // locked: lock uses the surface without checking for null.
  return new SDLImage();
}
