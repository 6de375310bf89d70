// Image: the engine's reference-counted picture. It keeps the geometry of a
// picture in three frames:
//  - canvas: the virtual picture, width x height, what callers see;
//  - data: the stored pixels, dataWidth x dataHeight at (dataX, dataY) in
//    the canvas (a trimmed picture stores only its visible block);
//  - surface: the stored pixels lie at (surfaceX, surfaceY) of the pixel
//    surface, which sub-images share with their parent.
// The insertion point (canvas coordinates) lands on a sprite's position and
// is the centre of its scaling and rotation. Mirroring is deferred until the
// pixels are read or written through a blit. Every operation on real pixel
// memory is left to the platform image (SDLImage).
#pragma once

#include <cstdint>

#include "core/color.h"
#include "core/point.h"
#include "platform/resourceloader.h"
#include "qel2/refcount.h"
#include "qel2/str.h"
#include "graphics/rect.h"

class HitMask;
class Shape;
struct VideoPixelFormat;

class Image : public Qel::RefCountedObject {
 public:
  // Alignment flags of alignInsPoint.
  static constexpr int ALIGN_LEFT = 0x01;
  static constexpr int ALIGN_RIGHT = 0x02;
  static constexpr int ALIGN_HCENTER = 0x04;
  static constexpr int ALIGN_TOP = 0x08;
  static constexpr int ALIGN_BOTTOM = 0x10;
  static constexpr int ALIGN_VCENTER = 0x20;
  static constexpr int ALIGN_DATA = 0x40;

  Image();
  ~Image() override;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  virtual void setPixelScale(float scale) = 0;
  virtual float getPixelScale() = 0;
  // Draws srcRect of src (source canvas coordinates) with its top-left
  // corner at (x - src insX, y - src insY), blending by the source's alpha.
  virtual void blendFrom(Image* src, const Rect& srcRect, int x, int y) = 0;
  virtual void blendFrom(Image* src, int x, int y);
  // As blendFrom, but copies the pixels, alpha included.
  virtual void copyFrom(Image* src, const Rect& srcRect, int x, int y) = 0;
  virtual void copyFrom(Image* src, int x, int y);
  virtual void fill(Color color) = 0;
  virtual VideoPixelFormat getPixelFormat() = 0;
  // A new image with the pixels in the format and this image's properties.
  virtual Image* convertTo(const VideoPixelFormat& format) = 0;
  virtual bool hasAlpha() = 0;
  virtual void convertToDisplayAlpha() = 0;
  virtual void convertToDisplay() = 0;
  virtual void setSurfaceAlpha(int alpha) = 0;
  virtual int getSurfaceAlpha() = 0;
  // The look changed without a pixel write.
  virtual void touch();
  // The pixels were written; drops what was derived from them.
  virtual void invalidate();
  virtual void lock() = 0;
  // A lock for reading only, ended by unlock: pixels shared with other
  // images stay shared, so nothing may be written until then.
  virtual void lockForRead() { lock(); }
  virtual void unlock() = 0;
  // Pixels that a lock for reading brought back after their upload are
  // dropped again (for what is derived from them once).
  virtual void dropReadBackPixels() {}
  // Data coordinates, between lock and unlock; no range check.
  virtual Color getPixel(int x, int y) = 0;
  virtual void setPixel(int x, int y, Color color) = 0;
  // The stored pixels in memory, for layouts of one whole byte per channel:
  // data row y starts at pixels + y * pitch, and channel c (red, green,
  // blue, alpha) of pixel x is byte x * bytesPerPixel + offset[c]. Without
  // alpha, offset[3] is -1: alpha reads as 255, and setPixel writes 0 to a
  // byte that no channel uses.
  struct PixelBytes {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    int bytesPerPixel = 0;
    int offset[4] = {0, 0, 0, -1};
  };
  // Between lock and unlock; false when the pixels are not laid out so
  // (getPixel and setPixel always work).
  virtual bool getPixelBytes(PixelBytes& bytes);
  // Alpha composite of the source rectangle placed as in blendFrom; this
  // image's alpha accumulates.
  virtual void compositeFrom(Image* src, int sx, int sy, int w, int h, int dx, int dy) = 0;
  virtual void shareSurface(Image* other) = 0;
  // Reallocates the stored pixels to the canvas rectangle (x, y, w, h),
  // keeping the old ones in their place.
  virtual void resizeData(int x, int y, int w, int h) = 0;
  virtual void load(const char* name, bool convert, bool alphaFile) = 0;
  // Shrinks the stored pixels to their non-transparent block.
  virtual void trim() = 0;
  // Gives the image a surface of its own.
  virtual void unshare() = 0;
  virtual void mirrorPixelsH() = 0;
  virtual void mirrorPixelsV() = 0;

  int getWidth() const { return m_iWidth; }
  int getHeight() const { return m_iHeight; }
  void getSize(int& w, int& h) const;
  int getExtent(bool vertical) const { return vertical ? m_iHeight : m_iWidth; }
  int getDataWidth() const { return m_iDataWidth; }
  int getDataHeight() const { return m_iDataHeight; }
  void getDataSize(int& w, int& h) const;
  Point getDataSizePoint() const;
  void getDataOffsetXY(int& x, int& y) const;
  Point getDataOffset() const;
  // Sets data x, data y, width and height; nothing else.
  void setCanvas(int x, int y, int width, int height);
  int getInsX() const { return m_iInsX; }
  int getInsY() const { return m_iInsY; }
  void getInsPointXY(int& x, int& y) const;
  Point getInsPoint() const;
  void setInsPointXY(int x, int y);
  // Truncates toward zero.
  void setInsPoint(const Point& p);
  void getSurfacePos(int& x, int& y) const;
  void getPendingFlips(bool& h, bool& v) const;
  bool isShared() const { return m_bShared; }
  // The stored pixels relative to the insertion point.
  Rect getDataRect() const;
  // The canvas relative to the insertion point.
  Rect getBounds() const;
  Qel::String getName() const { return m_sName; }
  void alignInsPoint(int flags);
  void flipH();
  void flipV();
  void materialize();
  void materializeShared();
  void applyPendingFlips();
  void blit(Image* src, int x, int y);
  void blitRect(Image* src, const Rect& r, int x, int y);
  // Clips a blit of the source rectangle (sx, sy, w, h) placed at canvas
  // point (dx, dy), growing the stored pixels where the destination lies
  // outside them. On true, (sx, sy) is in source data and (dx, dy) in this
  // image's data coordinates.
  bool clipBlitArea(Image* src, int& sx, int& sy, int& w, int& h, int& dx, int& dy);
  void initSubImage(Image* parent, int x, int y, int w, int h);
  Qel::SmartPtr<Image> copyRegion(int x, int y, int w, int h, bool ownPixels);
  Qel::SmartPtr<Image> copyRect(const Rect& r, bool ownPixels);
  Qel::SmartPtr<Image> clone(bool ownPixels);
  void copyProperties(Image* other);
  void copySurfaceAlpha(Image* other);
  // Outside the stored pixels: opaque black.
  Color getCanvasPixel(int x, int y);
  // Outside the stored pixels: nothing.
  void setCanvasPixel(int x, int y, Color color);
  // Outside the stored pixels: true.
  bool isTransparentAtXY(int x, int y, int threshold);
  bool isTransparentAt(const Point& p, int threshold);
  // Data coordinates; the caller holds the lock.
  bool isPixelTransparent(int x, int y, int threshold);
  // Data coordinates inside the stored pixels, without a lock held.
  virtual bool isDataPixelTransparent(int x, int y, int threshold);
  bool isRowTransparent(int y, int threshold);
  bool isColumnTransparent(int x, int threshold);
  void multiplyAlpha(uint8_t factor);
  void remapChannels(int r, int g, int b);
  // Mode 0 sets the alpha to the mask value, mode 1 multiplies it.
  void applyAlphaMask(Image* mask, int mode);
  // The hit shape for the parameters, built once per parameter set.
  Qel::SmartPtr<Shape> getHitShape(int cellSize, int alphaThreshold, float fillFraction);
  // Where a click counts on the picture (see HitMask), built once per
  // parameter pair and again when the pixels change.
  Qel::SmartPtr<HitMask> getHitMask(int alphaThreshold, int margin);
  // Loads the picture with its ".subimage" and ".spec" side files.
  void loadImage(const char* name, bool convert, bool alphaFile);

 protected:
  // Surface origin and data size; for the platform image.
  void setSurfacePos(int x, int y);
  void setDataSize(int w, int h);
  void setShared(bool shared) { m_bShared = shared; }

 private:
  void readSpec(const char* specName);

  int m_iDataWidth = 0;
  int m_iDataHeight = 0;
  int m_iInsX = 0;
  int m_iInsY = 0;
  int m_iSurfaceX = 0;
  int m_iSurfaceY = 0;
  int m_iDataX = 0;
  int m_iDataY = 0;
  int m_iWidth = 0;
  int m_iHeight = 0;
  bool m_bShared = false;
  bool m_bPendingFlipH = false;
  bool m_bPendingFlipV = false;
  Qel::SmartPtr<Shape> m_pHitShape;
  int m_iShapeCellSize = 0;
  int m_iShapeAlphaThreshold = 0;
  float m_fShapeFillFraction = 0.0f;
  Qel::SmartPtr<HitMask> m_pHitMask;
  bool m_bMaskFlipH = false;
  bool m_bMaskFlipV = false;
  Qel::String m_sName;
};

// The maker of images; the platform owns one.
class ImageFactory : public IResourceLoader<Image> {
 public:
  ~ImageFactory() override;
  // Loads with conversion and the alpha-mask side file.
  Image* load(const char* name) override = 0;
  virtual bool exists(const char* name) = 0;
  virtual Image* loadConverted(const char* name, bool convert) = 0;
  // An image over pixel memory that must outlive it.
  virtual Image* createFromPixels(void* pixels, int width, int height, int depth, int pitch, uint32_t rMask,
                                  uint32_t gMask, uint32_t bMask, uint32_t aMask) = 0;
  virtual Image* create(int width, int height, bool alpha) = 0;
  // Without pixels, to be made a sub-image.
  virtual Image* createEmpty() = 0;
  bool canLoad(const char* name) override;
};
