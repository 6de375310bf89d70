/*
 * Loads pictures into SDL surfaces, drops pixels that can be read again from their files and
 * reloads them when they are next asked for. The pixels may belong to one surface, be shared
 * through SDL's reference count, or be shown through a second SDL surface over an owner's pixels;
 * getSDLSurface() reloads and unshares before it hands them out, while getSDLSurfaceForRead()
 * leaves them shared. Two linked lists, of untouched pictures and of surfaces with driver data,
 * serve the sweeps that free memory. The lists, the map of kept pictures and the counters are
 * plain globals without a lock.
 */
#include "platform/surface.h"

#include <malloc.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ivideodriver.h"
#include "platform/picturedecoder.h"
#include "platform/resourceservices.h"
#include "qel2/error.h"
#include "qel2/phasetimer.h"
#include "qel2/trace.h"

using Qel::SmartPtr;
using Qel::String;

namespace {

// The empty entry tries the name as given, for callers that already include the suffix; the null
// ends the list.
const char* const kPictureSuffixes[] = {"", ".jpg", ".png", ".tga", nullptr};
const char* const kMaskSuffixes[] = {".jpg", ".png", nullptr};

// TGA data has no signature at its start, so the decoder has to be told from the name.
bool hasTgaSuffix(const String& name) {
  const int n = name.length();
  return n >= 4 && String(name.getChars() + n - 4).lower() == ".tga";
}

// The pictures kept while keeping is on, by the files they were loaded
// from and the load's settings.
std::map<std::string, SDL_Surface*>* s_kept = nullptr;

// Surfaces whose loaded pixels nothing has asked for yet, newest first.
Surface* s_idle = nullptr;
int s_idleCount = 0;
// Bytes of pixels and textures let go since the heap was last trimmed.
size_t s_droppedBytes = 0;
// The frame of the last picture loaded, and whether the heap was trimmed
// since loads stopped.
int s_lastLoad = 0;
// True at the start, so that releaseDroppedMemory() does not trim before a first picture has been
// loaded.
bool s_trimmedSinceLoads = true;
// Frames without a load after which loading is taken as done.
constexpr int kSettleFrames = 60;
// Surfaces with driver data (textures), newest first.
Surface* s_driven = nullptr;
// Frames between two sweeps for unused textures.
constexpr int kSweepFrames = 16;
// The frame given to the last sweep for unused textures.
int s_lastSweep = 0;

// A file's name, size and a hash of its bytes.
std::string fileKey(const String& name, Qel::Resource& file) {
  // The size and hash make a file whose contents changed under the same name miss the entry kept
  // for its old contents.
  const std::string_view bytes(reinterpret_cast<const char*>(file.getData()), static_cast<size_t>(file.getSize()));
  return std::string(name.getChars()) + "|" + std::to_string(bytes.size()) + "|" +
         std::to_string(std::hash<std::string_view>()(bytes));
}

// A picture of this file is kept (with any settings).
bool isKept(const String& resolved) {
  if (!s_kept) return false;
  const std::string prefix = std::string(resolved.getChars()) + "|";
  // The map is sorted, so if a key begins with the prefix, the first key not below the prefix
  // does. The closing bar keeps "a.png" from matching a key of "a.png2".
  const auto found = s_kept->lower_bound(prefix);
  return found != s_kept->end() && found->first.compare(0, prefix.size(), prefix) == 0;
}

// The display's formats, which the conversions take.
std::string displayKey(ResourceServices* services) {
  // Part of the key of a kept picture: after a change of display format, pictures converted for
  // the old one are no longer found.
  std::string key;
  for (bool alpha : {true, false}) {
    const VideoPixelFormat f = services->getDisplayFormat(alpha);
    for (uint32_t v : {static_cast<uint32_t>(f.bitsPerPixel), f.alphaMask, f.redMask, f.greenMask, f.blueMask})
      key += "|" + std::to_string(v);
  }
  return key;
}

// A new surface of the same size, format, pixels, colour key and
// per-surface alpha.
SDL_Surface* copySurface(SDL_Surface* s) {
  const SDL_PixelFormat* f = s->format;
  SDL_Surface* copy =
      SDL_CreateRGBSurface(SDL_SWSURFACE, s->w, s->h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
  if (!copy) QTHROWF(Qel::FatalErrorException, "SDL_CreateRGBSurface failed : %s", SDL_GetError());
  // A new palettised surface does not have the source's colours, and the copied pixels are mere
  // indices into them.
  if (f->palette && copy->format->palette) SDL_SetColors(copy, f->palette->colors, 0, f->palette->ncolors);
  SDL_LockSurface(s);
  SDL_LockSurface(copy);
  // Rows are copied one at a time without their padding, because the two pitches may differ.
  const size_t row = static_cast<size_t>(s->w) * f->BytesPerPixel;
  for (int y = 0; y < s->h; ++y)
    std::memcpy(static_cast<uint8_t*>(copy->pixels) + static_cast<ptrdiff_t>(y) * copy->pitch,
                static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch, row);
  SDL_UnlockSurface(copy);
  SDL_UnlockSurface(s);
  SDL_SetColorKey(copy, s->flags & (SDL_SRCCOLORKEY | SDL_RLEACCELOK), f->colorkey);
  SDL_SetAlpha(copy, s->flags & (SDL_SRCALPHA | SDL_RLEACCELOK), f->alpha);
  return copy;
}

}  // namespace

DrvSurfaceData::~DrvSurfaceData() {}

PixelFormatCopy::PixelFormatCopy() { std::memset(&m_format, 0, sizeof(m_format)); }

PixelFormatCopy::~PixelFormatCopy() { freePalette(); }

void PixelFormatCopy::freePalette() {
  if (m_format.palette) {
    delete[] m_format.palette->colors;
    delete m_format.palette;
    m_format.palette = nullptr;
  }
}

// The struct copy would leave the palette pointer aimed at memory that SDL frees with its surface,
// so the palette is duplicated. Assigning the format to itself has to return first, or
// freePalette() would destroy the source.
void PixelFormatCopy::assign(const SDL_PixelFormat* format) {
  if (format == &m_format) return;
  freePalette();
  m_format = *format;
  m_format.palette = nullptr;
  if (format->palette) {
    SDL_Palette* pal = new SDL_Palette;
    pal->ncolors = format->palette->ncolors;
    pal->colors = new SDL_Color[pal->ncolors > 0 ? pal->ncolors : 1];
    if (pal->ncolors > 0) std::memcpy(pal->colors, format->palette->colors, sizeof(SDL_Color) * pal->ncolors);
    m_format.palette = pal;
  }
}

SDL_Surface* convertSurfaceTo(SDL_Surface* surface, int bitsPerPixel, uint32_t r, uint32_t g, uint32_t b,
                              uint32_t a, uint32_t flags) {
  QTRACE();
  // An empty surface serves to have SDL build a pixel format from the masks; it is freed once the
  // conversion is done. The source is left to the caller, who also owns the result.
  SDL_Surface* target = SDL_CreateRGBSurface(SDL_SWSURFACE, 0, 0, bitsPerPixel, r, g, b, a);
  if (!target)
    QTHROWF(Qel::FatalErrorException, "SDL_CreateRGBSurface failed for %d BPP [%08X %08X %08X %08X] : %s",
            bitsPerPixel, r, g, b, a, SDL_GetError());
  SDL_Surface* converted = SDL_ConvertSurface(surface, target->format, flags);
  SDL_FreeSurface(target);
  if (!converted) QTHROWF(Qel::FatalErrorException, "SDL_ConvertSurface failed : %s", SDL_GetError());
  return converted;
}

Surface::Surface(const char* name, bool convert, bool alphaFile) {
  QTRACE();
  try {
    loadFromFiles(name, convert, alphaFile);
  } catch (...) {
    // No destructor runs for a surface that failed to load.
    unmarkIdle();
    if (m_pSurface && m_bOwnSurface) freeSurface();
    m_pSurface = nullptr;
    delete m_pDriverData;
    m_pDriverData = nullptr;
    throw;
  }
}

Surface::Surface(SDL_Surface* surface) {
  QTRACE();
  adopt(surface);
  // These pixels have no file to come back from. Counting them as modified keeps
  // dropPixelsIfReloadable() from dropping them.
  m_bModified = true;
}

Surface::~Surface() {
  unmarkIdle();
  // Its textures go with it: their memory is given back with the dropped
  // pixels'.
  if (m_pDriverData) s_droppedBytes += static_cast<size_t>(m_iWidth) * static_cast<size_t>(m_iHeight) * 4;
  setDriverData(nullptr);
  if (m_pSurface && m_bOwnSurface) freeSurface();
}

void Surface::freeSurface() {
  // A shown surface points into its owner's pixels, so it goes before the owner. For a shared
  // surface SDL merely lowers the reference count, and the other holders keep the pixels.
  SDL_FreeSurface(m_pSurface);
  m_pSurface = nullptr;
  if (m_pPixelOwner) SDL_FreeSurface(m_pPixelOwner);
  m_pPixelOwner = nullptr;
}

// Takes over the caller's reference. Size and format are copied into members, so they can still be
// answered after the pixels are dropped.
void Surface::adopt(SDL_Surface* surface) {
  if (m_pSurface && m_pSurface != surface && m_bOwnSurface) freeSurface();
  m_pSurface = surface;
  m_format.assign(surface->format);
  m_iWidth = surface->w;
  m_iHeight = surface->h;
}

// Finds the picture and its optional mask, then tries the kept pictures, a prefetched decode and a
// decode of its own, in that order. Conversion and mask follow, and the finished surface is what
// gets kept, so a later hit skips all of that work. Serves both the constructor and reload().
void Surface::loadFromFiles(const char* name, bool convert, bool alphaFile) {
  QTRACE();
  ResourceServices* services = getResourceServices();
  String resolved = services->findResourceName(name, kPictureSuffixes);
  if (resolved.length() == 0)
    QTHROWF(Qel::BadParmException, "Surface::loadFromFiles : resource %s not found", name);
  String maskName;
  // For "hero" the mask is looked for as "hero.alpha" with a mask suffix. A name that already
  // contains ".alpha" gets no mask of its own.
  if (alphaFile && String(name).find(".alpha") < 0)
    maskName = services->findResourceName((String(name) + ".alpha").getChars(), kMaskSuffixes);
  bool hasMask = maskName.length() > 0;

  SDL_Surface* decoded = nullptr;
  std::string keptKey;
  {
    SmartPtr<Qel::Resource> res = services->getResource(resolved.getChars());
    if (s_kept) {
      keptKey = fileKey(resolved, *res) + (convert ? "|convert" : "") + displayKey(services);
      // The mask's contents belong to the key because the kept pixels already have the mask
      // applied.
      if (hasMask) keptKey += "|" + fileKey(maskName, *services->getResource(maskName.getChars()));
      const auto kept = s_kept->find(keptKey);
      if (kept != s_kept->end()) {
        // Shared until either holder writes (see unshare).
        ++kept->second->refcount;
        adopt(kept->second);
        m_sResourcePrefix = name;
        m_bConvert = convert;
        m_bAlphaFile = alphaFile;
        m_bOwnSurface = true;
        markIdle();
        return;
      }
    }
    Qel::PhaseTimer timer("decode");
    // A prefetched picture is taken from the decoder if there is one; otherwise it is decoded here
    // and now.
    decoded = PictureDecoder::take(resolved.getChars());
    if (!decoded) decoded = decodePicture(res->getData(), res->getSize(), hasTgaSuffix(resolved));
  }
  if (!decoded)
    QTHROWF(Qel::ResourceException, "Surface::loadFromResource : Can't load %s [%s]", resolved.getChars(),
            SDL_GetError());
  adopt(decoded);
  m_sResourcePrefix = name;
  m_bConvert = convert;
  m_bAlphaFile = alphaFile;
  m_bOwnSurface = true;

  // A mask forces the alpha format even on an opaque picture, since applyAlphaMask() needs a
  // channel to write to.
  if (convert) {
    // A colour key becomes transparent pixels, as SDL's own blits show it.
    if (hasAlphaChannel() || hasMask || (decoded->flags & SDL_SRCCOLORKEY))
      convertToAlphaFormat();
    else
      convertToOpaqueFormat();
  }
  if (hasMask) {
    Qel::TraceFrame::appendNote((String("; ") + maskName).getChars());
    // Loaded without conversion, so its channels stay as the file has them, and without a mask
    // search, so the load goes one level deep.
    SmartPtr<Surface> mask(new Surface(maskName.getChars(), false, false));
    applyAlphaMask(mask.get());
  }
  if (s_kept) {
    // The extra reference belongs to the map. The pixels therefore count as shared from now on,
    // and the first write through this surface copies them.
    ++m_pSurface->refcount;
    (*s_kept)[keptKey] = m_pSurface;
  }
  markIdle();
}

void Surface::markIdle() {
  m_iLoadedAt = getResourceServices()->getFrameCounter();
  // A load served from the kept pictures counts too and puts off the trim that waits for loads to
  // settle.
  s_lastLoad = m_iLoadedAt;
  s_trimmedSinceLoads = false;
  if (m_bIdle) return;
  m_bIdle = true;
  m_pPrevIdle = nullptr;
  m_pNextIdle = s_idle;
  if (s_idle) s_idle->m_pPrevIdle = this;
  s_idle = this;
  ++s_idleCount;
}

// Does nothing for a surface that is not listed, so callers need not test. The destructor relies
// on it: a destroyed surface left in the list would be followed by the next sweep.
void Surface::unmarkIdle() {
  if (!m_bIdle) return;
  m_bIdle = false;
  if (m_pPrevIdle)
    m_pPrevIdle->m_pNextIdle = m_pNextIdle;
  else
    s_idle = m_pNextIdle;
  if (m_pNextIdle) m_pNextIdle->m_pPrevIdle = m_pPrevIdle;
  m_pPrevIdle = m_pNextIdle = nullptr;
  --s_idleCount;
}

void Surface::dropIdlePixels(int loadedBefore) {
  QTRACE();
  Surface* s = s_idle;
  while (s) {
    // Read before the drop, because unmarkIdle() clears the link.
    Surface* next = s->m_pNextIdle;
    if (s->m_iLoadedAt < loadedBefore) {
      s->unmarkIdle();
      s->dropPixelsIfReloadable();
    }
    s = next;
  }
}

int Surface::idleSurfaceCount() { return s_idleCount; }

void Surface::releaseDroppedMemory(int frame) {
  const bool settled = frame - s_lastLoad >= kSettleFrames;
  // Trims when at least 1 MiB has been let go, or once after loading has settled. With the last
  // load at frame 100, the first call at frame 160 or later trims even for a few bytes, and the
  // flag then holds that trigger back until another load.
  if (s_droppedBytes < (size_t(1) << 20) && (!settled || s_trimmedSinceLoads)) return;
  s_droppedBytes = 0;
  if (settled) s_trimmedSinceLoads = true;
  // The C library may hold on to freed heap memory; this asks it to return what it can to the
  // system.
  malloc_trim(0);
}

void Surface::unshare() {
  if (!sharesPixels()) return;
  // The copy is made before the shared surface is let go, so a failed copy leaves this surface as
  // it was.
  SDL_Surface* own = copySurface(m_pSurface);
  freeSurface();
  m_pSurface = own;
  m_format.assign(own->format);
}

void Surface::showSharedPixels() {
  SDL_Surface* owner = m_pSurface;
  const SDL_PixelFormat* f = owner->format;
  // SDL neither copies nor frees pixels passed in this way. The result is a second set of surface
  // settings over the same memory, which lets this surface have its own alpha while the owner must
  // stay alive.
  SDL_Surface* shown = SDL_CreateRGBSurfaceFrom(owner->pixels, owner->w, owner->h, f->BitsPerPixel, owner->pitch,
                                                f->Rmask, f->Gmask, f->Bmask, f->Amask);
  if (!shown) QTHROWF(Qel::FatalErrorException, "SDL_CreateRGBSurfaceFrom failed : %s", SDL_GetError());
  if (f->palette && shown->format->palette) SDL_SetColors(shown, f->palette->colors, 0, f->palette->ncolors);
  SDL_SetColorKey(shown, owner->flags & SDL_SRCCOLORKEY, f->colorkey);
  SDL_SetAlpha(shown, owner->flags & SDL_SRCALPHA, f->alpha);
  // The reference this surface held on the owner is now the shown one's.
  m_pSurface = shown;
  m_pPixelOwner = owner;
}

// Resolves names with the same suffix lists as loadFromFiles(), so that the decoder is later asked
// for the very names queued here. The mask is queued without knowing whether the load will want
// one.
void Surface::prefetchPictures(const std::vector<std::string>& names) {
  QTRACE();
  ResourceServices* services = getResourceServices();
  auto queue = [services](const String& resolved) {
    // An empty name means that no such resource was found, which is the usual case for a mask.
    if (resolved.length() == 0) return;
    SmartPtr<Qel::Resource> file = services->getResource(resolved.getChars());
    PictureDecoder::queue(resolved.getChars(), file, hasTgaSuffix(resolved));
  };
  for (const std::string& name : names) {
    const String resolved = services->findResourceName(name.c_str(), kPictureSuffixes);
    // A kept picture's load decodes neither it nor its mask.
    if (isKept(resolved)) continue;
    queue(resolved);
    if (String(name.c_str()).find(".alpha") < 0)
      queue(services->findResourceName((name + ".alpha").c_str(), kMaskSuffixes));
  }
}

void Surface::dropPrefetchedPictures() { PictureDecoder::clear(); }

void Surface::setKeepingLoadedPictures(bool on) {
  if (on && !s_kept) s_kept = new std::map<std::string, SDL_Surface*>();
  if (on || !s_kept) return;
  // Gives back the map's own references; a picture that a surface still uses lives on with that
  // surface.
  for (auto& kept : *s_kept) SDL_FreeSurface(kept.second);
  delete s_kept;
  s_kept = nullptr;
}

Color Surface::readPixel(const uint8_t* p, const SDL_PixelFormat* format) {
  uint32_t v;
  switch (format->BytesPerPixel) {
    case 1:
      v = p[0];
      break;
    case 2:
      // Put together byte by byte with the lowest first, so the address needs no alignment: the
      // bytes 34 12 give 0x1234. writePixel() stores in the same order.
      v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
      break;
    case 3:
      v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
      break;
    case 4:
      v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
          (static_cast<uint32_t>(p[3]) << 24);
      break;
    default:
      QTHROWF(Qel::BadStateException, "Surface::getPixel : Unknown surface bpp %d", format->BytesPerPixel);
  }
  Uint8 r, g, b, a;
  SDL_GetRGBA(v, const_cast<SDL_PixelFormat*>(format), &r, &g, &b, &a);
  return Color(r, g, b, a);
}

void Surface::writePixel(uint8_t* p, const SDL_PixelFormat* format, Color c) {
  uint32_t v = SDL_MapRGBA(const_cast<SDL_PixelFormat*>(format), c.r, c.g, c.b, c.a);
  int n = format->BytesPerPixel;
  // Other pixel sizes are left unwritten, whereas readPixel() raises for them.
  if (n < 1 || n > 4) return;
  for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The position must lie inside the surface, since the address is computed from it without a test.
Color Surface::getPixel(int x, int y) {
  QTRACE();
  lock(Access::Read);
  const uint8_t* p = static_cast<const uint8_t*>(m_pSurface->pixels) + y * m_pSurface->pitch +
                     x * m_pSurface->format->BytesPerPixel;
  Color c;
  // readPixel() raises for an unknown pixel size; the surface must not stay locked then.
  try {
    c = readPixel(p, m_pSurface->format);
  } catch (...) {
    unlock();
    throw;
  }
  unlock();
  return c;
}

void Surface::setPixel(int x, int y, Color color) {
  QTRACE();
  lock();
  uint8_t* p = static_cast<uint8_t*>(m_pSurface->pixels) + y * m_pSurface->pitch +
               x * m_pSurface->format->BytesPerPixel;
  writePixel(p, m_pSurface->format, color);
  unlock();
}

void Surface::getSize(int& w, int& h) const {
  w = m_iWidth;
  h = m_iHeight;
}

int Surface::getSurfaceAlpha() const {
  // SDL ignores the per-surface alpha of a surface that has an alpha channel, so such a surface
  // counts as fully opaque here.
  if (hasAlphaChannel()) return 255;
  return m_format.get()->alpha;
}

void Surface::setSurfaceAlpha(int alpha) {
  QTRACE();
  // Noted in the format copy first, so a surface whose pixels are dropped remembers it and
  // reload() can apply it.
  m_format.get()->alpha = static_cast<Uint8>(alpha);
  if (m_pSurface) {
    // The alpha it has already: nothing changes, shared pixels stay shared.
    if ((m_pSurface->flags & (SDL_SRCALPHA | SDL_RLEACCELOK)) == SDL_SRCALPHA && m_pSurface->format->alpha == alpha)
      return;
    // Another alpha over the same pixels needs no copy of them (unless SDL
    // may encode them in runs).
    if (m_pSurface->refcount > 1 && !(m_pSurface->flags & (SDL_RLEACCELOK | SDL_RLEACCEL)))
      showSharedPixels();
    else
      unshare();
    SDL_SetAlpha(m_pSurface, SDL_SRCALPHA, static_cast<Uint8>(alpha));
    m_format.assign(m_pSurface->format);
  }
}

void Surface::setPixelScale(float scale) {
  QTRACE();
  m_fPixelScale = scale;
  markModified();
}

// Ends the surface's tie to its file: from here on dropPixelsIfReloadable() keeps the pixels,
// since a reload would lose the change. The cached alpha bits describe the old pixels and go, and
// the driver data gets the frame of the change.
void Surface::markModified() {
  QTRACE();
  unmarkIdle();
  m_bModified = true;
  m_alphaBits.clear();
  if (m_pDriverData) m_pDriverData->changedAtFrame = getResourceServices()->getFrameCounter();
}

void Surface::setDriverData(DrvSurfaceData* data) {
  if (data == m_pDriverData) return;
  delete m_pDriverData;
  m_pDriverData = data;
  // The head of the list has no predecessor either, so it is recognised by comparing it with
  // s_driven.
  const bool listed = m_pPrevDriven || s_driven == this;
  // Replacing one data object by another leaves the surface at its place in the list; only a
  // change from or to null links or unlinks it.
  if (data && !listed) {
    m_pNextDriven = s_driven;
    if (s_driven) s_driven->m_pPrevDriven = this;
    s_driven = this;
  } else if (!data && listed) {
    if (m_pPrevDriven)
      m_pPrevDriven->m_pNextDriven = m_pNextDriven;
    else
      s_driven = m_pNextDriven;
    if (m_pNextDriven) m_pNextDriven->m_pPrevDriven = m_pPrevDriven;
    m_pPrevDriven = m_pNextDriven = nullptr;
  }
}

void Surface::releaseUnusedTextures(int usedBefore) {
  QTRACE();
  // A sweep every few frames: a texture may stay that long beyond its time.
  if (usedBefore >= s_lastSweep && usedBefore < s_lastSweep + kSweepFrames) return;
  s_lastSweep = usedBefore;
  for (Surface* s = s_driven; s; s = s->m_pNextDriven) {
    DrvSurfaceData* data = s->m_pDriverData;
    // A negative frame marks data whose textures are not in use, as set below, so the same
    // textures are not counted as dropped twice.
    if (data->usedAtFrame < 0 || data->usedAtFrame >= usedBefore) continue;
    // Frees the textures but keeps the data object, so the surface stays listed and the loop's
    // link stays valid.
    data->releaseTextures();
    data->usedAtFrame = -1;
    // An estimate of four bytes a pixel, whatever format the driver uses.
    s_droppedBytes += static_cast<size_t>(s->m_iWidth) * static_cast<size_t>(s->m_iHeight) * 4;
  }
}

SDL_Surface* Surface::getSDLSurface() {
  QTRACE();
  // The reload comes first because it can mark the surface idle and hand it a shared kept picture;
  // the two calls after it undo both before the caller may write.
  if (!m_pSurface) reload();
  unmarkIdle();
  unshare();
  return m_pSurface;
}

void Surface::reload() {
  QTRACE();
  QASSERT(m_bOwnSurface && m_sResourcePrefix != "");
  // Saved because adopting the loaded surface overwrites the format copy, and with it an alpha set
  // by setSurfaceAlpha().
  int alpha = m_format.get()->alpha;
  // A copy, because loadFromFiles() assigns to m_sResourcePrefix from the pointer it was given,
  // which would otherwise point into that same string.
  String name = m_sResourcePrefix;
  loadFromFiles(name.getChars(), m_bConvert, m_bAlphaFile);
  if (m_pSurface->format->alpha != alpha) setSurfaceAlpha(alpha);
}

// The pixels may be shared with the kept pictures or with other surfaces, so the caller must not
// write to them.
SDL_Surface* Surface::getSDLSurfaceForRead() {
  QTRACE();
  if (!m_pSurface) reload();
  unmarkIdle();
  return m_pSurface;
}

void Surface::lock(Access access) {
  QTRACE();
  // Noted before the reload: pixels fetched back merely for reading can be dropped again by
  // dropReadBackPixels().
  if (!m_pSurface && access == Access::Read) m_bReadBack = true;
  SDL_LockSurface(access == Access::Read ? getSDLSurfaceForRead() : getSDLSurface());
  ++m_iLocks;
}

void Surface::unlock() {
  QTRACE();
  if (m_pSurface) SDL_UnlockSurface(m_pSurface);
  if (m_iLocks > 0) --m_iLocks;
}

void Surface::dropReadBackPixels() {
  QTRACE();
  // While a lock is held the mark stays set, so a later call can still drop the pixels.
  if (!m_bReadBack || m_iLocks > 0) return;
  m_bReadBack = false;
  dropPixelsIfReloadable();
}

bool Surface::isTransparent(int x, int y, int threshold) {
  if (m_pSurface) {
    lock(Access::Read);
    const SDL_PixelFormat* f = m_pSurface->format;
    const uint8_t* p = static_cast<const uint8_t*>(m_pSurface->pixels) + static_cast<ptrdiff_t>(y) * m_pSurface->pitch +
                       static_cast<ptrdiff_t>(x) * f->BytesPerPixel;
    const bool clear = readPixel(p, f).a <= threshold;
    unlock();
    return clear;
  }
  // Without pixels the answer comes from a bit table, which spares a reload for each query. At
  // width 100 the point (5, 2) is pixel 205: word 3, bit 13. A set bit means alpha above the
  // threshold.
  const size_t i = static_cast<size_t>(y) * static_cast<size_t>(m_iWidth) + static_cast<size_t>(x);
  return !((alphaBits(threshold).bits[i >> 6] >> (i & 63)) & 1u);
}

// Builds one table for each threshold asked for and keeps it until markModified() clears them. The
// reference is for immediate use, as the table may go with the next change.
const Surface::AlphaBits& Surface::alphaBits(int threshold) {
  for (const AlphaBits& made : m_alphaBits)
    if (made.threshold == threshold) return made;
  AlphaBits made{threshold, {}};
  const size_t n = static_cast<size_t>(m_iWidth) * static_cast<size_t>(m_iHeight);
  // Rounded up to whole words: 64 pixels take one, 65 take two.
  made.bits.assign((n + 63) / 64, 0);
  lock(Access::Read);
  const SDL_PixelFormat* f = m_pSurface->format;
  for (int y = 0; y < m_iHeight; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(m_pSurface->pixels) + static_cast<ptrdiff_t>(y) * m_pSurface->pitch;
    const size_t base = static_cast<size_t>(y) * static_cast<size_t>(m_iWidth);
    for (int x = 0; x < m_iWidth; ++x)
      if (readPixel(row + static_cast<ptrdiff_t>(x) * f->BytesPerPixel, f).a > threshold)
        made.bits[(base + x) >> 6] |= uint64_t(1) << ((base + x) & 63);
  }
  unlock();
  // Pixels that the lock above had to fetch back are let go again once the table holds the
  // answers.
  dropReadBackPixels();
  m_alphaBits.push_back(std::move(made));
  return m_alphaBits.back();
}

// Uses the left and top of the rectangle and leaves its extent to the caller. The pitch is that of
// the whole surface, so adding it moves one row down within the rectangle. The pointer holds until
// unlockRect().
void Surface::lockRect(const Rect& r, uint8_t** pixels, int* pitch, Access access) {
  QTRACE();
  lock(access);
  *pixels = static_cast<uint8_t*>(m_pSurface->pixels) + r.top * m_pSurface->pitch +
            r.left * m_pSurface->format->BytesPerPixel;
  *pitch = m_pSurface->pitch;
}

void Surface::unlockRect() {
  QTRACE();
  unlock();
}

void Surface::dropPixelsIfReloadable() {
  QTRACE();
  unmarkIdle();
  // Pixels go only if they are unchanged, come from a file and belong to this surface; size and
  // format stay known without them.
  if (m_bModified || m_sResourcePrefix.length() == 0 || !m_pSurface || !m_bOwnSurface) return;
  // Shared pixels stay in memory with their other holders, so they do not count as dropped.
  if (!sharesPixels()) s_droppedBytes += static_cast<size_t>(m_pSurface->pitch) * m_pSurface->h;
  freeSurface();
}

// Leaves this surface's format alone and returns a new surface. That one has no file behind it, so
// its pixels are not dropped.
SmartPtr<Surface> Surface::convertForDisplay() {
  QTRACE();
  SDL_Surface* src = getSDLSurface();
  VideoPixelFormat f = getResourceServices()->getDisplayFormat(hasAlphaChannel());
  SDL_Surface* converted = nullptr;
  SDL_Surface* target =
      SDL_CreateRGBSurface(SDL_SWSURFACE, 0, 0, f.bitsPerPixel, f.redMask, f.greenMask, f.blueMask, f.alphaMask);
  if (target) {
    converted = SDL_ConvertSurface(src, target->format, f.alphaMask ? SDL_SRCALPHA : 0);
    SDL_FreeSurface(target);
  }
  if (!converted) QTHROWF(Qel::FatalErrorException, "Surface::displayFormat() failed : %s", SDL_GetError());
  SmartPtr<Surface> result(new Surface(converted));
  result->setSurfaceAlpha(getSurfaceAlpha());
  result->m_fPixelScale = m_fPixelScale;
  return result;
}

bool Surface::isInFormat(const VideoPixelFormat& f) const {
  const SDL_Surface* s = m_pSurface;
  const SDL_PixelFormat* p = s->format;
  // A palette or a colour key rules out the shortcut even if the masks agree, since the conversion
  // has to resolve them. The pixels must be present when this is called.
  return m_bOwnSurface && !p->palette && !(s->flags & SDL_SRCCOLORKEY) && p->BitsPerPixel == f.bitsPerPixel &&
         p->Rmask == f.redMask && p->Gmask == f.greenMask && p->Bmask == f.blueMask && p->Amask == f.alphaMask;
}

// A failed conversion raises the conversion's error with SDL's reason.
// Pixels of the surface's own in the display format already (a decoded
// picture, mostly) are kept as they are: a conversion would only copy them.
void Surface::convertToAlphaFormat() {
  QTRACE();
  Qel::PhaseTimer timer("convert");
  // Dropped pixels come back first.
  getSDLSurface();
  VideoPixelFormat f = getResourceServices()->getDisplayFormat(true);
  if (isInFormat(f)) {
    // SDL_SetAlpha changes the SDL surface itself, which would also show in its other holders.
    unshare();
    SDL_SetAlpha(m_pSurface, SDL_SRCALPHA, 255);
    m_format.assign(m_pSurface->format);
    return;
  }
  // adopt() frees the old surface only after the conversion has succeeded; if that raises, the old
  // pixels stay in place.
  adopt(convertSurfaceTo(getSDLSurface(), f.bitsPerPixel, f.redMask, f.greenMask, f.blueMask, f.alphaMask,
                         SDL_SRCALPHA));
}

void Surface::convertToOpaqueFormat() {
  QTRACE();
  Qel::PhaseTimer timer("convert");
  // Dropped pixels come back first.
  getSDLSurface();
  VideoPixelFormat f = getResourceServices()->getDisplayFormat(false);
  if (isInFormat(f)) {
    unshare();
    // Clears the alpha flag, so that blits copy the opaque pixels without blending.
    SDL_SetAlpha(m_pSurface, 0, 255);
    m_format.assign(m_pSurface->format);
    return;
  }
  adopt(convertSurfaceTo(getSDLSurface(), f.bitsPerPixel, f.redMask, f.greenMask, f.blueMask, f.alphaMask, 0));
}

void Surface::applyAlphaMask(Surface* mask) {
  QTRACE();
  // The surface needs an alpha channel to take the mask, so this comes before the lock and before
  // the format is read.
  if (!hasAlphaChannel()) convertToAlphaFormat();
  lock();
  mask->lock(Access::Read);
  SDL_Surface* s = m_pSurface;
  SDL_Surface* m = mask->m_pSurface;
  // Only the pixels that both surfaces have are touched.
  int w = s->w < m->w ? s->w : m->w;
  int h = s->h < m->h ? s->h : m->h;
  const SDL_PixelFormat* sf = s->format;
  const SDL_PixelFormat* mf = m->format;
  int sb = sf->BytesPerPixel;
  int mb = mf->BytesPerPixel;
  try {
    // A mask without alpha gives its red channel, otherwise its alpha.
    bool fromRed = mf->Amask == 0;
    // Both masks name a byte position in a little-endian pixel: red at byte 0 of the mask, alpha
    // at byte 3 of the surface.
    if (fromRed && (mb == 3 || mb == 4) && sb == 4 && sf->Amask == 0xFF000000u && mf->Rmask == 0x000000FFu) {
      // Byte loop when alpha is the surface's fourth byte and red the mask's first.
      for (int y = 0; y < h; ++y) {
        uint8_t* sp = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        const uint8_t* mp = static_cast<const uint8_t*>(m->pixels) + y * m->pitch;
        // With a mask of three bytes a pixel, x = 2 copies mask byte 6 to surface byte 11. The
        // colour bytes are not touched.
        for (int x = 0; x < w; ++x) sp[x * 4 + 3] = mp[x * mb];
      }
    } else {
      for (int y = 0; y < h; ++y) {
        uint8_t* sp = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        const uint8_t* mp = static_cast<const uint8_t*>(m->pixels) + y * m->pitch;
        for (int x = 0; x < w; ++x) {
          // The general way for other layouts unpacks the pixel and packs it again, keeping its
          // colour and replacing its alpha.
          Color c = readPixel(sp + x * sb, sf);
          Color mc = readPixel(mp + x * mb, mf);
          writePixel(sp + x * sb, sf, Color(c.r, c.g, c.b, fromRed ? mc.r : mc.a));
        }
      }
    }
  } catch (...) {
    // A pixel size that readPixel() refuses must not leave either surface locked.
    mask->unlock();
    unlock();
    throw;
  }
  mask->unlock();
  unlock();
}
