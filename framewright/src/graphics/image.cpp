/*
 * Keeps a picture's geometry in step while its pixels are loaded, shared, mirrored, clipped and
 * edited through the virtual pixel calls. loadImage either loads pixels or cuts a region out of a
 * parent image, then applies the canvas side file. Copies share their parent's surface until
 * materializeShared separates them, and a flip changes only offsets and a flag until
 * applyPendingFlips turns the pixels. clipBlitArea settles both on the two images before it works
 * out which pixels a blit touches. Hit shapes and masks are built on demand, cached, and dropped
 * by invalidate.
 */
#include "graphics/image.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "core/contentlimits.h"
#include "platform/resourceservices.h"
#include "platform/ivideodriver.h"
#include "qel2/error.h"
#include "qel2/list.h"
#include "qel2/tokenfilereader.h"
#include "qel2/trace.h"
#include "graphics/hitmask.h"
#include "graphics/shape.h"

using Qel::SmartPtr;
using Qel::String;

namespace {

// Deepest chain of sub-images of sub-images.
constexpr int kMaxSubImageDepth = 32;

// The names whose ".subimage" is being followed right now, outermost first.
std::vector<String> s_subImageChain;

// Follows one more ".subimage" for the life of the object; raises
// ResourceException naming the chain when the name is in it already or the
// chain grows too long.
class SubImageLink {
 public:
  explicit SubImageLink(const char* name) {
    // Lower-cased, so names that differ only in case count as the same link.
    String key = String(name).lower();
    bool cycle = false;
    for (const String& link : s_subImageChain) cycle = cycle || link == key;
    // Up to 32 names may be open at once; the next one raises.
    if (cycle || static_cast<int>(s_subImageChain.size()) >= kMaxSubImageDepth) {
      String chain;
      for (const String& link : s_subImageChain) chain += link + " -> ";
      chain += key;
      if (cycle) QTHROWF(Qel::ResourceException, "Sub-image cycle : %s", chain.getChars());
      QTHROWF(Qel::ResourceException, "Sub-images nested deeper than %d : %s", kMaxSubImageDepth, chain.getChars());
    }
    // Pushed only after the checks: when the constructor throws, the destructor does not run, so a
    // name pushed earlier would stay in the chain and make later loads look like cycles.
    s_subImageChain.push_back(key);
  }
  ~SubImageLink() { s_subImageChain.pop_back(); }
  SubImageLink(const SubImageLink&) = delete;
  SubImageLink& operator=(const SubImageLink&) = delete;
};

// The nearest int: regions far off keep their edges within int.
int clampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// The data coordinates (px, py) of canvas point (x, y) for stored pixels of
// w by h at (dataX, dataY); false outside them. In 64 bits: a side file may
// make a canvas as large as int.
bool canvasToData(int x, int y, int dataX, int dataY, int w, int h, int& px, int& py) {
  const long long lx = static_cast<long long>(x) - dataX;
  const long long ly = static_cast<long long>(y) - dataY;
  if (lx < 0 || ly < 0 || lx >= w || ly >= h) return false;
  px = static_cast<int>(lx);
  py = static_cast<int>(ly);
  return true;
}

}  // namespace

Image::Image() {}

Image::~Image() {}

void Image::blendFrom(Image* src, int x, int y) {
  QTRACE();
  blendFrom(src, Rect(0, 0, src->getWidth(), src->getHeight()), x, y);
}

void Image::copyFrom(Image* src, int x, int y) {
  QTRACE();
  copyFrom(src, Rect(0, 0, src->getWidth(), src->getHeight()), x, y);
}

bool Image::getPixelBytes(PixelBytes&) { return false; }

void Image::touch() {}

// The next getHitShape or getHitMask then builds from the new pixels.
void Image::invalidate() {
  m_pHitShape.release();
  m_pHitMask.release();
}

void Image::getSize(int& w, int& h) const {
  w = m_iWidth;
  h = m_iHeight;
}

void Image::getDataSize(int& w, int& h) const {
  w = m_iDataWidth;
  h = m_iDataHeight;
}

Point Image::getDataSizePoint() const {
  return Point(static_cast<float>(m_iDataWidth), static_cast<float>(m_iDataHeight));
}

void Image::getDataOffsetXY(int& x, int& y) const {
  x = m_iDataX;
  y = m_iDataY;
}

Point Image::getDataOffset() const { return Point(static_cast<float>(m_iDataX), static_cast<float>(m_iDataY)); }

void Image::setCanvas(int x, int y, int width, int height) {
  m_iDataX = x;
  m_iDataY = y;
  m_iWidth = width;
  m_iHeight = height;
}

void Image::getInsPointXY(int& x, int& y) const {
  x = m_iInsX;
  y = m_iInsY;
}

Point Image::getInsPoint() const { return Point(static_cast<float>(m_iInsX), static_cast<float>(m_iInsY)); }

void Image::setInsPointXY(int x, int y) {
  m_iInsX = x;
  m_iInsY = y;
}

void Image::setInsPoint(const Point& p) {
  m_iInsX = ContentLimits::truncToInt(p.x);
  m_iInsY = ContentLimits::truncToInt(p.y);
}

void Image::getSurfacePos(int& x, int& y) const {
  x = m_iSurfaceX;
  y = m_iSurfaceY;
}

void Image::getPendingFlips(bool& h, bool& v) const {
  h = m_bPendingFlipH;
  v = m_bPendingFlipV;
}

void Image::setSurfacePos(int x, int y) {
  m_iSurfaceX = x;
  m_iSurfaceY = y;
}

void Image::setDataSize(int w, int h) {
  m_iDataWidth = w;
  m_iDataHeight = h;
}

// With data at (10, 5) and the insertion point at (20, 20), the rectangle starts at (-10, -15).
Rect Image::getDataRect() const {
  int left = m_iDataX - m_iInsX;
  int top = m_iDataY - m_iInsY;
  return Rect(left, top, left + m_iDataWidth, top + m_iDataHeight);
}

Rect Image::getBounds() const { return Rect(-m_iInsX, -m_iInsY, m_iWidth - m_iInsX, m_iHeight - m_iInsY); }

void Image::alignInsPoint(int flags) {
  QTRACE();
  Rect r(0, 0, m_iWidth, m_iHeight);
  // ALIGN_DATA is the highest flag, so the comparison holds for every combination of flags that
  // includes it.
  if (flags >= ALIGN_DATA) {
    r = getDataRect();
    // getDataRect is relative to the insertion point; adding that point back gives canvas
    // coordinates, as in the other case.
    r.offset(m_iInsX, m_iInsY);
  }
  // Left is the default, and right wins over centre when both flags are set. On a width of 100,
  // right gives 99, the last pixel, and centre gives 50. The vertical choice below works the same
  // way.
  int x = r.left;
  if (flags & ALIGN_RIGHT)
    x = r.right - 1;
  else if (flags & ALIGN_HCENTER)
    x = r.left + (r.right - r.left) / 2;
  int y = r.top;
  if (flags & ALIGN_BOTTOM)
    y = r.bottom - 1;
  else if (flags & ALIGN_VCENTER)
    y = r.top + (r.bottom - r.top) / 2;
  setInsPointXY(x, y);
}

void Image::flipH() {
  QTRACE();
  // A toggle, so a second flip before the pixels are turned cancels the first.
  m_bPendingFlipH = !m_bPendingFlipH;
  m_iInsX = m_iWidth - m_iInsX;
  // The stored block moves to its mirrored place at once, although its pixels are not turned yet.
  // On a canvas 100 wide, a block of 30 at 10 moves to 60, and an insertion point at 20 moves to
  // 80.
  m_iDataX = m_iWidth - m_iDataWidth - m_iDataX;
  touch();
}

void Image::flipV() {
  QTRACE();
  m_bPendingFlipV = !m_bPendingFlipV;
  m_iInsY = m_iHeight - m_iInsY;
  m_iDataY = m_iHeight - m_iDataHeight - m_iDataY;
  touch();
}

void Image::materialize() {
  QTRACE();
  // The image needs a surface of its own before the pixels are mirrored in place; otherwise the
  // images sharing the surface would see their pixels turned as well.
  materializeShared();
  applyPendingFlips();
}

void Image::materializeShared() {
  QTRACE();
  if (m_bShared) {
    unshare();
    m_bShared = false;
  }
}

void Image::applyPendingFlips() {
  QTRACE();
  if (m_bPendingFlipH) {
    mirrorPixelsH();
    m_bPendingFlipH = false;
  }
  if (m_bPendingFlipV) {
    mirrorPixelsV();
    m_bPendingFlipV = false;
  }
}

void Image::blit(Image* src, int x, int y) {
  QTRACE();
  blitRect(src, Rect(0, 0, src->getWidth(), src->getHeight()), x, y);
}

void Image::blitRect(Image* src, const Rect& r, int x, int y) {
  QTRACE();
  // Only when both sides have alpha must the destination's own alpha accumulate; in the other
  // cases a plain blend is enough.
  if (hasAlpha() && src->hasAlpha())
    compositeFrom(src, r.left, r.top, r.getWidth(), r.getHeight(), x, y);
  else
    blendFrom(src, r, x, y);
}

bool Image::clipBlitArea(Image* src, int& sx, int& sy, int& w, int& h, int& dx, int& dy) {
  QTRACE();
  // Both images are settled before any geometry is read: the clipping below assumes that stored
  // pixels lie in canvas order, which a pending flip would break, and the destination is about to
  // be written, so it must not share its surface.
  materialize();
  src->materialize();

  // Edges in 64 bits: a side file may make canvases and offsets as large as
  // int. What survives both clippings lies within the stored pixels of the
  // source and the canvas of this image, so it fits in int again.
  const long long srcLeft = static_cast<long long>(sx) - src->m_iDataX;
  const long long srcTop = static_cast<long long>(sy) - src->m_iDataY;
  const long long srcRight = srcLeft + w;
  const long long srcBottom = srcTop + h;
  if (srcLeft >= src->m_iDataWidth || 0 >= srcRight || srcTop >= src->m_iDataHeight || 0 >= srcBottom) return false;
  const long long physLeft = std::max(srcLeft, 0LL);
  const long long physTop = std::max(srcTop, 0LL);
  const long long physRight = std::min<long long>(srcRight, src->m_iDataWidth);
  const long long physBottom = std::min<long long>(srcBottom, src->m_iDataHeight);
  // What was cut off the source's left or top moves the destination by the same amount. Take a
  // source block 10 wide at canvas x 5, with sx 0, w 20 and dx -8: the source range -5 to 15 is
  // cut to 0 to 10, and the destination becomes -3 to 7. Clipping that to the canvas gives sx 3,
  // dx 0 and w 7.
  const long long dstLeft = dx + (physLeft - srcLeft);
  const long long dstTop = dy + (physTop - srcTop);
  const long long dstRight = dstLeft + (physRight - physLeft);
  const long long dstBottom = dstTop + (physBottom - physTop);
  if (dstLeft >= m_iWidth || 0 >= dstRight || dstTop >= m_iHeight || 0 >= dstBottom) return false;
  const long long clipLeft = std::max(dstLeft, 0LL);
  const long long clipTop = std::max(dstTop, 0LL);
  sx = static_cast<int>(physLeft + (clipLeft - dstLeft));
  sy = static_cast<int>(physTop + (clipTop - dstTop));
  dx = static_cast<int>(clipLeft);
  dy = static_cast<int>(clipTop);
  w = static_cast<int>(std::min<long long>(dstRight, m_iWidth) - clipLeft);
  h = static_cast<int>(std::min<long long>(dstBottom, m_iHeight) - clipTop);
  Rect pDst(dx, dy, dx + w, dy + h, false);
  Rect pDstVirt(0, 0, m_iWidth, m_iHeight);
  QASSERT(pDst.intersect(pDstVirt) == pDst);

  Rect stored(m_iDataX, m_iDataY, m_iDataX + m_iDataWidth, m_iDataY + m_iDataHeight, false);
  // The destination reaches beyond the stored pixels, as it can on a trimmed image, so the block
  // grows to take in both. A block from 0 to 10 and a destination from 20 to 30 give 0 to 30.
  if (stored.intersect(pDst) != pDst) {
    Rect grown = pDst;
    // An empty block has a position but no pixels; joining it in would stretch the new block to
    // that position for nothing.
    if (m_iDataWidth > 0 && m_iDataHeight > 0) {
      grown = stored;
      grown.extend(pDst);
    }
    resizeData(grown.left, grown.top, grown.getWidth(), grown.getHeight());
  }
  // Must follow resizeData, which may move the data offset; only then does the subtraction give
  // coordinates in the block as it now is.
  dx -= m_iDataX;
  dy -= m_iDataY;
  return true;
}

void Image::initSubImage(Image* parent, int x, int y, int w, int h) {
  QTRACE();
  Rect stored(parent->m_iDataX, parent->m_iDataY, parent->m_iDataX + parent->m_iDataWidth,
              parent->m_iDataY + parent->m_iDataHeight, false);
  // Only the part that the parent stores can be shared, while the canvas keeps the full requested
  // size. Asking for x -10 and width 30 from a parent stored at 0 to 50 shares pixels 0 to 20,
  // placed at 10 on a canvas 30 wide.
  Rect r(x, y, clampToInt(static_cast<long long>(x) + w), clampToInt(static_cast<long long>(y) + h), false);
  r.clipTo(stored);
  shareSurface(parent);
  m_iSurfaceX = parent->m_iSurfaceX + (r.left - parent->m_iDataX);
  m_iSurfaceY = parent->m_iSurfaceY + (r.top - parent->m_iDataY);
  m_iDataWidth = r.getWidth();
  m_iDataHeight = r.getHeight();
  // A region empty in one direction is made empty in both, so later loops and size tests see a
  // single form of "no pixels".
  if (m_iDataWidth * m_iDataHeight == 0) {
    m_iDataWidth = 0;
    m_iDataHeight = 0;
  }
  m_iInsX = 0;
  m_iInsY = 0;
  // Makes the first materializeShared take a private copy before the pixels are changed.
  m_bShared = true;
  m_bPendingFlipH = parent->m_bPendingFlipH;
  m_bPendingFlipV = parent->m_bPendingFlipV;
  setCanvas(clampToInt(static_cast<long long>(r.left) - x), clampToInt(static_cast<long long>(r.top) - y), w, h);
  copySurfaceAlpha(parent);
}

SmartPtr<Image> Image::copyRegion(int x, int y, int w, int h, bool ownPixels) {
  QTRACE();
  SmartPtr<Image> copy(getResourceServices()->getImageFactory()->createEmpty());
  copy->initSubImage(this, x, y, w, h);
  // Only the sharing is ended; a pending flip is carried over and stays pending in the copy.
  if (ownPixels) copy->materializeShared();
  return copy;
}

SmartPtr<Image> Image::copyRect(const Rect& r, bool ownPixels) {
  QTRACE();
  return copyRegion(r.left, r.top, r.getWidth(), r.getHeight(), ownPixels);
}

SmartPtr<Image> Image::clone(bool ownPixels) {
  QTRACE();
  SmartPtr<Image> copy = copyRegion(0, 0, m_iWidth, m_iHeight, ownPixels);
  // initSubImage puts the insertion point at (0, 0), so it is restored here.
  copy->m_iInsX = m_iInsX;
  copy->m_iInsY = m_iInsY;
  copy->m_sName = m_sName;
  copy->m_pHitShape = m_pHitShape;
  copy->m_pHitMask = m_pHitMask;
  // getHitMask compares this state with the pending flips; without it, the clone of a mirrored
  // picture would discard the mask it was just given.
  copy->m_bMaskFlipH = m_bMaskFlipH;
  copy->m_bMaskFlipV = m_bMaskFlipV;
  return copy;
}

// Copies the placement but neither the pixels nor the data size, so the copied offset fits only
// where this image's stored block matches the other's.
void Image::copyProperties(Image* other) {
  QTRACE();
  copySurfaceAlpha(other);
  m_iInsX = other->m_iInsX;
  m_iInsY = other->m_iInsY;
  m_iDataX = other->m_iDataX;
  m_iDataY = other->m_iDataY;
  m_iWidth = other->m_iWidth;
  m_iHeight = other->m_iHeight;
}

void Image::copySurfaceAlpha(Image* other) {
  QTRACE();
  setSurfaceAlpha(other->getSurfaceAlpha());
}

Color Image::getCanvasPixel(int x, int y) {
  QTRACE();
  int px, py;
  if (!canvasToData(x, y, m_iDataX, m_iDataY, m_iDataWidth, m_iDataHeight, px, py)) return Color(0, 0, 0, 255);
  // Each call takes its own lock; loops over many pixels do better with one lock around getPixel,
  // as isRowTransparent does.
  lockForRead();
  Color c = getPixel(px, py);
  unlock();
  return c;
}

void Image::setCanvasPixel(int x, int y, Color color) {
  QTRACE();
  int px, py;
  if (!canvasToData(x, y, m_iDataX, m_iDataY, m_iDataWidth, m_iDataHeight, px, py)) return;
  lock();
  setPixel(px, py, color);
  unlock();
}

bool Image::isTransparentAtXY(int x, int y, int threshold) {
  QTRACE();
  int px, py;
  // Tested before hasAlpha, so points outside the stored block are transparent even on a picture
  // without alpha.
  if (!canvasToData(x, y, m_iDataX, m_iDataY, m_iDataWidth, m_iDataHeight, px, py)) return true;
  if (!hasAlpha()) return false;
  return isDataPixelTransparent(px, py, threshold);
}

bool Image::isDataPixelTransparent(int x, int y, int threshold) {
  lockForRead();
  bool transparent = isPixelTransparent(x, y, threshold);
  unlock();
  return transparent;
}

bool Image::isTransparentAt(const Point& p, int threshold) {
  QTRACE();
  return isTransparentAtXY(static_cast<int>(p.x), static_cast<int>(p.y), threshold);
}

bool Image::isPixelTransparent(int x, int y, int threshold) {
  if (!hasAlpha()) return false;
  // The threshold itself still counts as transparent: 0 accepts only fully clear pixels, and 255
  // accepts all of them. HitMask applies the same limit from the other side, with alpha >
  // threshold.
  return getPixel(x, y).a <= threshold;
}

bool Image::isRowTransparent(int y, int threshold) {
  QTRACE();
  lockForRead();
  bool transparent = true;
  for (int x = 0; x < m_iDataWidth; ++x) {
    if (!isPixelTransparent(x, y, threshold)) {
      transparent = false;
      // Leaves the loop rather than the method, so that unlock is still reached. A row without
      // stored pixels counts as transparent.
      break;
    }
  }
  unlock();
  return transparent;
}

bool Image::isColumnTransparent(int x, int threshold) {
  QTRACE();
  lockForRead();
  bool transparent = true;
  for (int y = 0; y < m_iDataHeight; ++y) {
    if (!isPixelTransparent(x, y, threshold)) {
      transparent = false;
      break;
    }
  }
  unlock();
  return transparent;
}

void Image::multiplyAlpha(uint8_t factor) {
  QTRACE();
  // The shift divides by 256, not 255, so a factor of 255 would turn alpha 255 into 254; returning
  // here keeps full strength exact and avoids unsharing the surface.
  if (factor == 255) return;
  // Flips may stay pending, because each pixel is changed without regard to its position.
  materializeShared();
  lock();
  for (int y = 0; y < m_iDataHeight; ++y) {
    for (int x = 0; x < m_iDataWidth; ++x) {
      Color c = getPixel(x, y);
      if (c.a == 0) continue;
      // For example, alpha 200 with factor 128 gives 25600 >> 8 = 100.
      c.a = static_cast<uint8_t>((c.a * factor) >> 8);
      setPixel(x, y, c);
    }
  }
  unlock();
  invalidate();
}

void Image::remapChannels(int r, int g, int b) {
  QTRACE();
  materializeShared();
  lock();
  for (int y = 0; y < m_iDataHeight; ++y) {
    for (int x = 0; x < m_iDataWidth; ++x) {
      Color c = getPixel(x, y);
      // The old channels are set aside, and r, g and b say which of them feeds each new one: (2,
      // 1, 0) swaps red and blue. The indices must lie in 0 to 2, as they are not checked.
      const uint8_t ch[3] = {c.r, c.g, c.b};
      setPixel(x, y, Color(ch[r], ch[g], ch[b], c.a));
    }
  }
  unlock();
  invalidate();
}

void Image::applyAlphaMask(Image* mask, int mode) {
  QTRACE();
  // The result is stored in this image's alpha, so it needs an alpha channel before the lock is
  // taken.
  if (!hasAlpha()) convertToDisplayAlpha();
  bool maskAlpha = mask->hasAlpha();
  // Only the pixels that both images store are read or written.
  int w = m_iWidth;
  int h = m_iHeight;
  if (w > m_iDataWidth) w = m_iDataWidth;
  if (h > m_iDataHeight) h = m_iDataHeight;
  if (w > mask->m_iDataWidth) w = mask->m_iDataWidth;
  if (h > mask->m_iDataHeight) h = mask->m_iDataHeight;
  lock();
  mask->lockForRead();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Color m = mask->getPixel(x, y);
      // A mask without alpha acts as a greyscale picture, read from its red channel.
      int value = maskAlpha ? m.a : m.r;
      // Both images are read at the same data coordinates: the top-left corners of the two stored
      // blocks are laid on each other, whatever their canvas offsets are.
      Color c = getPixel(x, y);
      if (mode == 0)
        c.a = static_cast<uint8_t>(value);
      else if (mode == 1)
        c.a = static_cast<uint8_t>((c.a * value) >> 8);
      else
        continue;
      setPixel(x, y, c);
    }
  }
  mask->unlock();
  unlock();
  touch();
}

SmartPtr<Shape> Image::getHitShape(int cellSize, int alphaThreshold, float fillFraction) {
  QTRACE();
  // Only the last parameter set is kept, so callers that alternate between two sets rebuild the
  // shape on each call.
  if (m_pHitShape && m_iShapeCellSize == cellSize && m_iShapeAlphaThreshold == alphaThreshold &&
      m_fShapeFillFraction == fillFraction)
    return m_pHitShape;
  m_pHitShape = SmartPtr<Shape>(new Shape(SmartPtr<Image>(this), cellSize, alphaThreshold / 255.0f, fillFraction));
  // Building the shape may have brought pixels back into memory; once it is made they are no
  // longer needed.
  dropReadBackPixels();
  m_iShapeCellSize = cellSize;
  m_iShapeAlphaThreshold = alphaThreshold;
  m_fShapeFillFraction = fillFraction;
  return m_pHitShape;
}

SmartPtr<HitMask> Image::getHitMask(int alphaThreshold, int margin) {
  QTRACE();
  // A mirrored picture moves its stored block: the mask is made again.
  if (m_pHitMask && m_pHitMask->getAlphaThreshold() == alphaThreshold && m_pHitMask->getMargin() == margin &&
      m_bMaskFlipH == m_bPendingFlipH && m_bMaskFlipV == m_bPendingFlipV)
    return m_pHitMask;
  m_pHitMask = SmartPtr<HitMask>(new HitMask(this, alphaThreshold, margin));
  dropReadBackPixels();
  // Recorded because flipH and flipV call touch rather than invalidate, so only this comparison
  // reveals that a kept mask is out of date.
  m_bMaskFlipH = m_bPendingFlipH;
  m_bMaskFlipV = m_bPendingFlipV;
  return m_pHitMask;
}

void Image::loadImage(const char* name, bool convert, bool alphaFile) {
  QTRACE();
  m_sName = name;
  Qel::TraceFrame::setNote(name);
  ResourceServices* services = getResourceServices();
  String subName = String(name) + ".subimage";
  // A ".subimage" file takes precedence: the picture's own pixels are then not loaded, and convert
  // and alphaFile have no effect.
  if (services->hasResource(subName.getChars())) {
    String text = services->getResource(subName.getChars())->toString();
    Qel::List<String> toks = text.trim().split(" \t\r\n");
    // The text "sheet 32 0 16 16" means a 16 x 16 region at (32, 0) of sheet. Words after the
    // fifth are ignored.
    if (toks.size() < 5)
      QTHROW_AT(subName.getChars(), "needs 'parent x y width height', has %d word%s", toks.size(),
                toks.size() == 1 ? "" : "s");
    String parentName = toks[0];
    int x = Qel::stringToInt(toks[1].getChars());
    int y = Qel::stringToInt(toks[2].getChars());
    int w = Qel::stringToInt(toks[3].getChars());
    int h = Qel::stringToInt(toks[4].getChars());
    if (w < 0 || h < 0)
      QTHROWF(Qel::BadStreamFormatException, "Negative size %d x %d in %s", w, h, subName.getChars());
    // Must stay alive while the parent is fetched: a parent that is itself a sub-image adds its
    // name to the same chain, which is how a cycle gets noticed.
    SubImageLink link(name);
    SmartPtr<Image> parent = services->getImage(parentName.getChars());
    initSubImage(parent.get(), x, y, w, h);
  } else {
    load(name, convert, alphaFile);
  }
  // Read last, for loaded pictures and sub-images alike, so that its canvas replaces the one set
  // above.
  String specName = String(name) + ".spec";
  if (services->hasResource(specName.getChars())) readSpec(specName.getChars());
}

void Image::readSpec(const char* specName) {
  QTRACE();
  String text = getResourceServices()->getResource(specName)->toString();
  Qel::TokenFileReader reader(text.getChars());
  reader.setName(specName);
  while (!reader.atEnd()) {
    reader.nextLine();
    Qel::List<String>& lToks = reader.getTokens();
    if (!(lToks[0] == "vcanvas"))
      QTHROWF(Qel::FatalErrorException, "Unknown token %s at %s, line %d", lToks[0].getChars(), specName,
              reader.getFileLine());
    if (lToks.size() != 5)
      QTHROW_AT(reader.getPlace().getChars(), "'vcanvas' needs 4 numbers (width height x y), has %d",
                lToks.size() - 1);
    int width = Qel::stringToInt(lToks[1].getChars());
    int height = Qel::stringToInt(lToks[2].getChars());
    int x = Qel::stringToInt(lToks[3].getChars());
    int y = Qel::stringToInt(lToks[4].getChars());
    if (width < 0 || height < 0)
      QTHROWF(Qel::BadStreamFormatException, "Negative size %d x %d at %s, line %d", width, height, specName,
              reader.getFileLine());
    // Far beyond any picture: the edges worked out from it would overflow.
    const int limit = 1 << 20;
    for (int v : {width, height, x, y})
      if (v > limit || v < -limit)
        QTHROWF(Qel::BadStreamFormatException, "Canvas value %d out of range at %s, line %d", v, specName,
                reader.getFileLine());
    // The file gives the size first, while setCanvas takes the offset first: "vcanvas 100 80 10 5"
    // places the stored pixels at (10, 5) on a 100 x 80 canvas. With several such lines, the last
    // one holds.
    setCanvas(x, y, width, height);
  }
}

ImageFactory::~ImageFactory() {}

bool ImageFactory::canLoad(const char* name) {
  QTRACE();
  return exists(name);
}
