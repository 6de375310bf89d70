// SDLImage: the platform image, whose stored pixels are a rectangle of a
// Surface; SDLImageFactory: the platform's image factory.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "graphics/image.h"
#include "platform/surface.h"

// Per-image data of the video driver (its quads); the driver derives from
// it. Deleted with the image.
class DrvImageData {
 public:
  virtual ~DrvImageData();
  // Frame at which the image's look last changed; quads older than it are rebuilt.
  int changedAtFrame = 0;
};

class SDLImage : public Image {
 public:
  // No surface, all geometry 0.
  SDLImage();
  // Loads the picture with its side files.
  SDLImage(const char* name, bool convert, bool alphaFile);
  // Adopts the SDL surface; a null surface raises AssertFailException.
  explicit SDLImage(SDL_Surface* surface);
  // A blank image; sizes below 1 become 1. With alpha and clear it is
  // filled with transparent black.
  SDLImage(int width, int height, bool alpha, bool clear);
  ~SDLImage() override;

  using Image::blendFrom;
  using Image::copyFrom;

  void setPixelScale(float scale) override;
  float getPixelScale() override;
  void blendFrom(Image* src, const Rect& srcRect, int x, int y) override;
  void copyFrom(Image* src, const Rect& srcRect, int x, int y) override;
  void fill(Color color) override;
  VideoPixelFormat getPixelFormat() override;
  Image* convertTo(const VideoPixelFormat& format) override;
  bool hasAlpha() override;
  void convertToDisplayAlpha() override;
  void convertToDisplay() override;
  void setSurfaceAlpha(int alpha) override;
  int getSurfaceAlpha() override;
  void touch() override;
  void invalidate() override;
  void lock() override;
  void lockForRead() override;
  void unlock() override;
  void dropReadBackPixels() override;
  bool isDataPixelTransparent(int x, int y, int threshold) override;
  Color getPixel(int x, int y) override;
  void setPixel(int x, int y, Color color) override;
  bool getPixelBytes(PixelBytes& bytes) override;
  void compositeFrom(Image* src, int sx, int sy, int w, int h, int dx, int dy) override;
  void shareSurface(Image* other) override;
  void resizeData(int x, int y, int w, int h) override;
  void load(const char* name, bool convert, bool alphaFile) override;
  void trim() override;
  void unshare() override;
  void mirrorPixelsH() override;
  void mirrorPixelsV() override;
  virtual void lockData(uint8_t** pixels, int* pitch, Surface::Access access = Surface::Access::Write);

  Qel::SmartPtr<Surface> getSurface() const { return m_pSurface; }
  DrvImageData* getDriverData() const { return m_pDriverData; }
  // Takes ownership of the driver's data.
  void setDriverData(DrvImageData* data);

 private:
  void setSurface(Qel::SmartPtr<Surface> surface);
  // A blit of srcRect of src placed at (x, y), with or without blending.
  void blitSurface(Image* src, const Rect& srcRect, int x, int y, bool blend);

  Qel::SmartPtr<Surface> m_pSurface;
  uint8_t* m_pLockedPixels = nullptr;
  int m_iLockedPitch = 0;
  DrvImageData* m_pDriverData = nullptr;
};

class SDLImageFactory : public ImageFactory {
 public:
  ~SDLImageFactory() override;
  Image* load(const char* name) override;
  // Whether the name resolves with ".jpg", ".png" or ".subimage" appended.
  bool exists(const char* name) override;
  Image* loadConverted(const char* name, bool convert) override;
  Image* createFromPixels(void* pixels, int width, int height, int depth, int pitch, uint32_t rMask, uint32_t gMask,
                          uint32_t bMask, uint32_t aMask) override;
  Image* create(int width, int height, bool alpha) override;
  Image* createEmpty() override;
};
