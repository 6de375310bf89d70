// Surface: the pixels behind platform images, one SDL surface decoded from a
// picture by SDL_image or made in memory. A surface loaded by name that was
// never changed may drop its pixels once the video driver has uploaded them
// and reloads them, alpha mask and per-surface alpha included, when they are
// needed again. Hit tests of dropped pixels read one bit a pixel instead.
// Loaded pixels that nothing draws or reads are dropped as well (see
// dropIdlePixels).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/color.h"
#include "qel2/refcount.h"
#include "qel2/str.h"
#include "graphics/rect.h"

// Per-surface data of the video driver (its textures); the driver derives
// from it. Deleted with the surface.
class DrvSurfaceData {
 public:
  virtual ~DrvSurfaceData();
  // Frame at which the pixels last changed; textures older than it are rebuilt.
  int changedAtFrame = 0;
  // Frame at which a draw last used the textures; -1 while there are none.
  int usedAtFrame = -1;
  // Lets the textures go: they are made again when next drawn.
  virtual void releaseTextures() {}
};

struct VideoPixelFormat;

// A deep copy of an SDL pixel format, palette included.
class PixelFormatCopy {
 public:
  PixelFormatCopy();
  ~PixelFormatCopy();
  PixelFormatCopy(const PixelFormatCopy&) = delete;
  PixelFormatCopy& operator=(const PixelFormatCopy&) = delete;
  void assign(const SDL_PixelFormat* format);
  SDL_PixelFormat* get() { return &m_format; }
  const SDL_PixelFormat* get() const { return &m_format; }

 private:
  void freePalette();
  SDL_PixelFormat m_format;
};

class Surface : public Qel::RefCountedObject {
 public:
  // Loads the picture by name (suffixes "", ".jpg", ".png", ".tga"), with
  // its ".alpha" mask when alphaFile is set. Converting turns a colour key
  // into transparent pixels of the alpha format.
  Surface(const char* name, bool convert, bool alphaFile);
  // Adopts the SDL surface (freed with this object); never dropped.
  explicit Surface(SDL_Surface* surface);
  ~Surface() override;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Surface coordinates; they lock and unlock around the access (getPixel
  // for reading).
  virtual Color getPixel(int x, int y);
  virtual void setPixel(int x, int y, Color color);

  void getSize(int& w, int& h) const;
  int getWidth() const { return m_iWidth; }
  int getHeight() const { return m_iHeight; }
  const SDL_PixelFormat* getFormat() const { return m_format.get(); }
  bool hasAlphaChannel() const { return m_format.get()->Amask != 0; }
  bool hasPalette() const { return m_format.get()->palette != nullptr; }
  int getSurfaceAlpha() const;
  void setSurfaceAlpha(int alpha);
  void setPixelScale(float scale);
  float getPixelScale() const { return m_fPixelScale; }
  void markModified();
  bool isModified() const { return m_bModified; }
  // The pixels, reloaded first when they were dropped.
  SDL_Surface* getSDLSurface();
  bool hasPixels() const { return m_pSurface != nullptr; }
  // The pixels are the kept picture's, shared (see setKeepingLoadedPictures).
  bool sharesPixels() const { return m_pSurface && (m_pPixelOwner || m_pSurface->refcount > 1); }
  // The pixels for reading only: shared pixels stay shared, so nothing may
  // be written through them.
  SDL_Surface* getSDLSurfaceForRead();
  // A lock for writing gives the surface pixels of its own first; a lock for
  // reading leaves shared pixels shared. Either ends with unlock.
  enum class Access { Read, Write };
  void lock(Access access = Access::Write);
  void unlock();
  void lockRect(const Rect& r, uint8_t** pixels, int* pitch, Access access = Access::Write);
  void unlockRect();
  // Frees the pixels of an unmodified surface that has a name.
  void dropPixelsIfReloadable();
  // Drops again pixels that a lock for reading reloaded, once no lock holds
  // them: for reads that derive something once (hit masks and shapes).
  void dropReadBackPixels();
  // Whether the pixel's alpha is at most the threshold (surface
  // coordinates, inside the surface). Dropped pixels are answered from one
  // bit a pixel, made once per threshold from pixels read back and dropped
  // again.
  bool isTransparent(int x, int y, int threshold);
  Qel::SmartPtr<Surface> convertForDisplay();
  // Raise FatalErrorException with SDL's reason when the conversion fails.
  void convertToAlphaFormat();
  void convertToOpaqueFormat();
  void applyAlphaMask(Surface* mask);
  const Qel::String& getResourcePrefix() const { return m_sResourcePrefix; }
  DrvSurfaceData* getDriverData() const { return m_pDriverData; }
  // Takes ownership of the driver's data.
  void setDriverData(DrvSurfaceData* data);

  // Raw access at a pixel address of a locked surface.
  static Color readPixel(const uint8_t* p, const SDL_PixelFormat* format);
  static void writePixel(uint8_t* p, const SDL_PixelFormat* format, Color color);

  // While on, every picture loaded from files is kept, decoded, converted
  // and masked, and a later load of the same files with the same settings
  // shares the kept pixels instead of decoding them again; a surface copies
  // shared pixels before anything can change them (getSDLSurface, lock,
  // surface alpha, conversion). For a program
  // that loads the same pictures again and again (the player bot, which
  // restarts the game in one process). Turning it off drops what was kept;
  // off by default.
  static void setKeepingLoadedPictures(bool on);
  // Starts decoding the pictures by name (and their ".alpha" masks) on
  // worker threads; their loads then take the decoded pixels, the same as
  // they decode here. Names not found and pictures kept (see
  // setKeepingLoadedPictures) are left out. Called from the thread that
  // loads.
  static void prefetchPictures(const std::vector<std::string>& names);
  // Drops the prefetched pictures no load took and stops the workers.
  static void dropPrefetchedPictures();
  // Drops the pixels of every surface loaded by name before the given frame
  // whose pixels nothing has asked for since (no upload, read or write):
  // they are loaded again when asked for. Called by the video driver each
  // frame once the frame's pictures are uploaded.
  static void dropIdlePixels(int loadedBefore);
  // Surfaces holding pixels that dropIdlePixels may drop.
  static int idleSurfaceCount();
  // Lets go of the textures of every surface that no draw has used since the
  // given frame: they are made again, from the pixels or the files, when
  // next drawn.
  static void releaseUnusedTextures(int usedBefore);
  // Gives freed heap memory back to the system once a megabyte or more of
  // pixels was dropped since the last time, and once when no picture has
  // loaded for a second of frames (what loading freed: files, decoders,
  // the driver's own): freed blocks amid the heap stay resident otherwise.
  static void releaseDroppedMemory(int frame);

 private:
  // Pixels of its own in that format, with no colour key: no conversion
  // needed.
  bool isInFormat(const VideoPixelFormat& format) const;
  void loadFromFiles(const char* name, bool convert, bool alphaFile);
  void adopt(SDL_Surface* surface);
  void reload();
  // Pixels shared with the kept pictures become a copy of this surface's own.
  void unshare();
  // Shared pixels stay shared under a surface of this one's own, whose alpha
  // may change.
  void showSharedPixels();
  // Frees the surface and the owner of the pixels it shows.
  void freeSurface();
  // Joins or leaves the list of surfaces whose loaded pixels nothing asked for.
  void markIdle();
  void unmarkIdle();

  // Above-threshold bits of dropped pixels, row after row.
  struct AlphaBits {
    int threshold;
    std::vector<uint64_t> bits;
  };
  const AlphaBits& alphaBits(int threshold);

  int m_iWidth = 0;
  int m_iHeight = 0;
  float m_fPixelScale = 1.0f;
  int m_iLocks = 0;
  bool m_bReadBack = false;
  std::vector<AlphaBits> m_alphaBits;
  SDL_Surface* m_pSurface = nullptr;
  // The kept picture whose pixels m_pSurface shows with an alpha of its own
  // (a reference held), else null.
  SDL_Surface* m_pPixelOwner = nullptr;
  PixelFormatCopy m_format;
  bool m_bOwnSurface = true;
  bool m_bModified = false;
  Qel::String m_sResourcePrefix;
  bool m_bConvert = false;
  bool m_bAlphaFile = false;
  DrvSurfaceData* m_pDriverData = nullptr;
  // Frame of the load; neighbours in the list of idle surfaces.
  int m_iLoadedAt = 0;
  bool m_bIdle = false;
  Surface* m_pPrevIdle = nullptr;
  Surface* m_pNextIdle = nullptr;
  // Neighbours in the list of surfaces with driver data.
  Surface* m_pPrevDriven = nullptr;
  Surface* m_pNextDriven = nullptr;
};

// Converts a surface to the pixel layout given by masks; the result is new.
// Raises the conversion errors of surfaces.
SDL_Surface* convertSurfaceTo(SDL_Surface* surface, int bitsPerPixel, uint32_t r, uint32_t g, uint32_t b,
                              uint32_t a, uint32_t flags);
