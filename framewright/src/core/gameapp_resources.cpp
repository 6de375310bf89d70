// GameApp: resource sources, alias tables, lookup and the caches of images,
// samples, music and animations.
#include <cerrno>
#include <cstring>
#include <memory>

#include "anim/animationrw.h"
#include "core/applog.h"
#include "core/gameapp.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "platform/resourceservices.h"
#include "platform/iaudiodriver.h"
#include "platform/iplatform.h"
#include "platform/resourceloader.h"
#include "qel2/error.h"
#include "qel2/file.h"
#include "qel2/resourcefile.h"
#include "qel2/tokenfilereader.h"
#include "qel2/trace.h"
#include "ui/theme.h"
#include "platform/surface.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// The order matters: addResourceProvider sends index 0 to the image aliases and index 1 to the
// resource aliases.
const char* const kAliasFiles[] = {"image-alias.txt", "resource-alias.txt"};

// Lower engine code reaches the application's sources through these.
class GameAppResourceServices : public ResourceServices {
 public:
  // Keeps a plain pointer to the application, which creates this object in installResourceServices
  // and deletes it in deleteResourceSources.
  explicit GameAppResourceServices(GameApp* app) : m_pApp(app) {}
  bool hasResource(const char* name) override { return m_pApp->hasResource(name); }
  SmartPtr<Qel::Resource> getResource(const char* name) override { return m_pApp->getResource(name); }
  String findResourceName(const char* name, const char* const* suffixes) override {
    return m_pApp->findResourceName(name, suffixes);
  }
  SmartPtr<Image> getImage(const char* name) override { return m_pApp->getImage(name); }
  ImageFactory* getImageFactory() override { return m_pApp->getImageFactory(); }
  int getFrameCounter() override { return m_pApp->getFrameCounter(); }

 private:
  GameApp* m_pApp;
};

// The failure text of an image or sample load: "[kind] name", with the
// exception's detail unless it says "not found".
String loadFailureText(const char* kind, const char* name, const Qel::Exception& e) {
  QTRACE();
  String message = String(kind) + name;
  String detail = String::format("%s [%s:%d]\n", e.getMessage(), e.getFile(), e.getLine());
  // A "not found" detail is left out here because getImage puts its own, more exact note in that
  // place.
  if (detail.find("not found") < 0) message += String(" (") + detail + ")";
  return message;
}

// What a failure to find a picture adds to "[image] name": the names the
// picture was looked for under, or the detail when it names another
// picture (the parent of a sub-image).
String missingPictureNote(const String& key, const char* detail) {
  // A detail without the key speaks of some other picture, so it is passed on; otherwise the list
  // of tried file names tells more.
  if (String(detail).find(key.getChars()) < 0) return String(" (") + detail + ")";
  const char* k = key.getChars();
  return String::format(" not found (tried %s.png, %s.jpg, %s.tga, %s.subimage)", k, k, k, k);
}

// The names a lookup tries, name + each suffix, and their lower-cased
// forms, made once for every source; on the stack unless they are long or
// many.
class TriedNames {
 public:
  // Two passes: the first counts the suffixes and adds up the bytes, the second writes each full
  // name followed by its lowered twin into one block. For "gfx/logo" with ".png" and ".jpg" each
  // suffix takes 2 * (8 + 4 + 1) = 26 bytes, 52 in total, so the local buffer is enough. The
  // suffix array must end with a null pointer.
  TriedNames(const char* name, const char* const* suffixes) {
    const size_t n = std::strlen(name);
    size_t size = 0;
    for (m_count = 0; suffixes[m_count]; ++m_count) size += 2 * (n + std::strlen(suffixes[m_count]) + 1);
    if (size > sizeof(m_localText)) m_heapText.reset(new char[size]);
    // One array holds both halves, the names first and the lowered forms from index m_count on,
    // hence twice the count.
    if (m_count > kLocalCount) m_heapNames.reset(new const char*[2 * m_count]);
    char* p = m_heapText ? m_heapText.get() : m_localText;
    const char** names = this->names();
    const char** lowered = names + m_count;
    const char* loweredName = nullptr;
    for (int s = 0; s < m_count; ++s) {
      const char* suffix = suffixes[s];
      const size_t k = std::strlen(suffix);
      char* full = p;
      std::memcpy(full, name, n);
      std::memcpy(full + n, suffix, k + 1);
      char* low = full + n + k + 1;
      // A suffix that begins with an ASCII byte starts no letter with the
      // name's last byte: the lowered name and the lowered suffix make it.
      const bool ascii = static_cast<unsigned char>(suffix[0]) < 0x80;
      // Once a lowered name exists it is copied and just the suffix is lowered, which saves
      // lowering the same name again for each suffix.
      if (loweredName && ascii) {
        std::memcpy(low, loweredName, n);
        std::memcpy(low + n, suffix, k + 1);
        String::lowerInPlace(low + n);
      } else {
        std::memcpy(low, full, n + k + 1);
        String::lowerInPlace(low);
        // After a non-ASCII suffix the end of the lowered name may depend on that suffix, so such
        // a result is not kept for reuse.
        if (ascii) loweredName = low;
      }
      names[s] = full;
      lowered[s] = low;
      // Steps over the lowered text and its terminator; the layout relies on lowering not making a
      // text longer.
      p = low + n + k + 1;
    }
  }

  // The pointers lead into the object's own buffers, so a member-wise copy would point into the
  // source object.
  TriedNames(const TriedNames&) = delete;
  TriedNames& operator=(const TriedNames&) = delete;

  int count() const { return m_count; }
  const char* const* names() const { return m_heapNames ? m_heapNames.get() : m_localNames; }
  const char* const* lowered() const { return names() + m_count; }

 private:
  static constexpr int kLocalCount = 8;

  const char** names() { return m_heapNames ? m_heapNames.get() : m_localNames; }

  int m_count = 0;
  char m_localText[1024];
  const char* m_localNames[2 * kLocalCount];
  std::unique_ptr<char[]> m_heapText;
  std::unique_ptr<const char*[]> m_heapNames;
};

}  // namespace

// May be called repeatedly: the adapter is made once and installed again on each call. Both
// addResourceProvider and connectResourceLoaders come through here, so either may run first.
void GameApp::installResourceServices() {
  QTRACE();
  if (!m_pResourceServices) m_pResourceServices = new GameAppResourceServices(this);
  setResourceServices(m_pResourceServices);
}

// The platform is asked on each call, so its factory takes over from the default one as soon as it
// has one to give.
ImageFactory* GameApp::getImageFactory() {
  QTRACE();
  if (getPlatform() && getPlatform()->getImageFactory()) return getPlatform()->getImageFactory();
  // The default services' factory, not ours (which would ask us again).
  static ResourceServices s_defaults;
  return s_defaults.getImageFactory();
}

void GameApp::connectResourceLoaders() {
  QTRACE();
  installResourceServices();
  m_imageCache.setLoader(getImageFactory());
  IAudioDriver* audio = getAudioDriver();
  // Without an audio driver the loader is null, and sampleExists and musicExists then answer from
  // the cache alone.
  m_sampleCache.setLoader(audio ? audio->getSampleLoader() : nullptr);
  m_musicCache.setLoader(audio ? audio->getMusicLoader() : nullptr);
}

// The steps go from users to owners: prefetched pictures are dropped before the sources whose
// files they hold, and the caches end up without loaders, so connectResourceLoaders has to run
// again before they can load.
void GameApp::deleteResourceSources() {
  QTRACE();
  // Prefetched pictures hold files of the sources.
  Surface::dropPrefetchedPictures();
  for (int i = 0; i < m_lResourceSources.size(); ++i) delete m_lResourceSources[i];
  m_lResourceSources.clear();
  if (m_pResourceServices) {
    // Services that someone else installed in the meantime stay in place; just our own are taken
    // out before they are deleted.
    if (getResourceServices() == m_pResourceServices) setResourceServices(nullptr);
    delete m_pResourceServices;
    m_pResourceServices = nullptr;
  }
  m_imageCache.setLoader(nullptr);
  m_sampleCache.setLoader(nullptr);
  m_musicCache.setLoader(nullptr);
}

void GameApp::addResourceFile(const char* path, bool atFront) {
  QTRACE();
  logPrintf("G: +%s\n", path);
  // Checked before the ResourceFile is made, so a missing file ends here with the path and errno
  // in the message.
  if (!Qel::fileExists(path)) QTHROWF(Qel::FatalErrorException, "Resource file %s not found [%d]", path, errno);
  addResourceProvider(new Qel::ResourceFile(path), atFront);
}

void GameApp::addResourceFolder(const char* path, bool atFront) {
  QTRACE();
  logPrintf("G: +%s\n", path);
  addResourceProvider(new Qel::FilesystemResourceProvider(path), atFront);
}

// Takes ownership of the source; deleteResourceSources deletes it. A source at the front is
// searched first and so hides resources of the same name in the others.
void GameApp::addResourceProvider(Qel::ResourceProvider* source, bool atFront) {
  QTRACE();
  QASSERT(source);
  installResourceServices();
  if (atFront)
    m_lResourceSources.addHead(source);
  else
    m_lResourceSources.add(source);
  for (int i = 0; i < 2; ++i) {
    String name(kAliasFiles[i]);
    // The alias file is read from this very source, not through getResource, because a file of the
    // same name in another source would otherwise be found in its place.
    if (!source->hasResource(name)) continue;
    SmartPtr<Qel::Resource> resource(source->getResource(name));
    if (resource) loadAliasFile(resource.get(), i == 0 ? m_hImageAliases : m_hResourceAliases, name.getChars());
  }
}

void GameApp::loadAliasFile(Qel::Resource* resource, Qel::Hash<String, String>& table, const char* fileName) {
  QTRACE();
  // The whole text is lowered, keys and values alike, which is why getImage and imageExists lower
  // a name before they look for its alias.
  String text = resource->toString().lower();
  Qel::TokenFileReader reader(text.getChars());
  reader.setName(fileName);
  table.addAll(reader.readKeyValues());
}

// Resolves one alias step, then asks the sources in list order. Since the loop over sources is the
// outer one, a source near the front that has the name with any of the suffixes wins over a later
// source that has it with the first suffix. An alias is not followed further: with a to b and b to
// c, asking for a looks for b.
String GameApp::locateResource(const char* name, Qel::ResourceProvider** pResFile, const char* const* suffixes) {
  QTRACE();
  QASSERT(pResFile);
  *pResFile = nullptr;
  if (!name) name = "";
  if (const auto* alias = m_hResourceAliases.findText(name)) name = alias->value.getChars();
  // No suffixes means one try with the empty suffix, that is, the name as it stands.
  static const char* const kNoSuffix[] = {"", nullptr};
  if (!suffixes || !suffixes[0]) suffixes = kNoSuffix;
  const TriedNames tried(name, suffixes);
  for (const auto* node = m_lResourceSources.getHeadNode(); node; node = node->next) {
    Qel::ResourceProvider* source = node->value;
    *pResFile = source;
    const int s = source->findFirstResource(tried.names(), tried.lowered(), tried.count());
    if (s >= 0) return source->getResourcePath(tried.names()[s]);
  }
  // After a miss pResFile still points to the last source asked, so callers must judge by the
  // empty path and not by the pointer.
  return String();
}

String GameApp::findResourceName(const char* name, const char* const* suffixes) {
  QTRACE();
  Qel::ResourceProvider* source = nullptr;
  return locateResource(name, &source, suffixes);
}

bool GameApp::hasResource(const char* name) {
  QTRACE();
  return findResourceName(name, nullptr).length() > 0;
}

// Gives a resource or throws. If the source that claimed the name then hands out nothing, the
// later sources are not tried.
SmartPtr<Qel::Resource> GameApp::getResource(const char* name) {
  QTRACE();
  Qel::TraceFrame::setNote(name);
  Qel::ResourceProvider* source = nullptr;
  String path = locateResource(name, &source, nullptr);
  if (path.length() > 0 && source) {
    SmartPtr<Qel::Resource> resource(source->getResource(path));
    if (resource) return resource;
  }
  QTHROWF(Qel::ResourceException, "GameApp::getResource() : Resource '%s' not found", name);
}

// The names come in search order, and nothing here filters out a name that several sources share.
List<String> GameApp::getResourceNames() {
  QTRACE();
  List<String> names;
  for (int i = 0; i < m_lResourceSources.size(); ++i) names.addAll(m_lResourceSources[i]->getResourceNames());
  return names;
}

// --- images ---

SmartPtr<Image> GameApp::makeImagePlaceholder(const char* name) {
  QTRACE();
  // The missing name in the theme's default font, 5 pixels from each edge;
  // without a theme, a blank 100 x 25 image.
  SmartPtr<Font> font;
  if (notNULL(m_pTheme)) font = m_pTheme->getFont("System::DefaultFont");
  SmartPtr<Image> image;
  if (notNULL(font)) {
    // The 10 extra pixels are the 5 pixel margin on both sides: a text 60 wide with a line height
    // of 16 gives a 70 x 26 image.
    image = createImage(font->getTextWidth(name) + 10, font->getLineHeight() + 10, false);
    font->draw(image, 5, 5, name);
  } else {
    image = createImage(100, 25, false);
  }
  int w = image->getWidth();
  int h = image->getHeight();
  Color white(255, 255, 255, 255);
  // The frame is written pixel by pixel between lock and unlock: top and bottom rows first, then
  // the left and right columns, so the corners are set twice.
  image->lock();
  for (int x = 0; x < w; ++x) {
    image->setPixel(x, 0, white);
    image->setPixel(x, h - 1, white);
  }
  for (int y = 0; y < h; ++y) {
    image->setPixel(0, y, white);
    image->setPixel(w - 1, y, white);
  }
  image->unlock();
  return image;
}

// Lowers the name, follows its alias and asks the cache, which loads through the image factory. A
// Qel exception becomes a notice and a placeholder, so callers get an image to draw even when the
// picture is missing.
SmartPtr<Image> GameApp::getImage(const char* name) {
  QTRACE();
  String key = String(name).lower();
  if (const auto* alias = m_hImageAliases.findText(key.getChars())) key = alias->value;
  String message;
  try {
    return m_imageCache.get(key.getChars());
  } catch (const Qel::Exception& e) {
    message = loadFailureText("[image] ", name, e);
    if (String(e.getMessage()).find("not found") >= 0) message += missingPictureNote(key, e.getMessage());
  }
  debugNotify(message.getChars());
  // At a warning level of 6 or more a missing picture is fatal; at 5 or less the placeholder
  // stands in.
  if (getRuntimeWarningLevel() > 5) QTHROW(Qel::FatalErrorException, message);
  SmartPtr<Image> placeholder = makeImagePlaceholder(name);
  m_imageCache.add(name, placeholder, false);
  return placeholder;
}

// Unlike the one-argument form it makes no placeholder: an exception from the loader reaches the
// caller. The convert flag matters for a fresh load; an image already cached comes back as it is.
SmartPtr<Image> GameApp::getImage(const char* name, bool convert) {
  QTRACE();
  String key = String(name).lower();
  if (m_hImageAliases.hasKey(key)) {
    String alias = m_hImageAliases.get(key);
    if (m_imageCache.has(alias.getChars())) return m_imageCache.find(alias.getChars());
  }
  if (m_imageCache.has(name)) return m_imageCache.find(name);
  SmartPtr<Image> image(getImageFactory()->loadConverted(name, convert));
  registerImage(name, image, false);
  return image;
}

// Answers without loading the picture, from the cache first and then from the factory.
bool GameApp::imageExists(const char* name) {
  QTRACE();
  String key = String(name).lower();
  if (const auto* alias = m_hImageAliases.findText(key.getChars())) key = alias->value;
  if (m_imageCache.has(key.getChars())) return true;
  return getImageFactory()->exists(key.getChars());
}

// Does not follow aliases, in contrast to imageExists: it asks about the cache entry of this very
// name.
bool GameApp::isImageCached(const char* name) {
  QTRACE();
  return m_imageCache.has(String(name).lower().getChars());
}

// Stores under the lowered name because getImage looks images up that way.
void GameApp::registerImage(const char* name, SmartPtr<Image> image, bool keep) {
  QTRACE();
  m_imageCache.add(String(name).lower().getChars(), image, keep);
}

bool GameApp::unloadImage(const char* name) {
  QTRACE();
  return m_imageCache.unloadIfUnused(String(name).lower().getChars());
}

List<String> GameApp::getCachedImageNames() {
  QTRACE();
  return m_imageCache.getNames();
}

// Walks both lists side by side, so keep must hold names in the order getCachedImageNames gives
// them. With a, b, c cached and a, c to keep, a matches, b differs from c and is unloaded, then c
// matches. A name in keep that is not cached would hold k in place, and the names after it would
// not be spared.
void GameApp::unloadImagesExcept(const List<String>& keep) {
  QTRACE();
  List<String> cached = getCachedImageNames();
  int k = 0;
  for (int i = 0; i < cached.size(); ++i) {
    if (k < keep.size() && cached[i] == keep[k]) {
      ++k;
      continue;
    }
    unloadImage(cached[i].getChars());
  }
}

bool GameApp::setImageCacheEnabled(bool on) {
  QTRACE();
  return m_imageCache.setStoringEnabled(on);
}

SmartPtr<Image> GameApp::createImage(int width, int height, bool alpha) {
  QTRACE();
  return SmartPtr<Image>(getImageFactory()->create(width, height, alpha));
}

SmartPtr<Image> GameApp::createImageFromPixels(void* pixels, int width, int height, int depth, int pitch,
                                               unsigned redMask, unsigned greenMask, unsigned blueMask,
                                               unsigned alphaMask) {
  QTRACE();
  return SmartPtr<Image>(
      getImageFactory()->createFromPixels(pixels, width, height, depth, pitch, redMask, greenMask, blueMask, alphaMask));
}

// --- animations ---

SmartPtr<Animation> GameApp::getAnimation(const char* name) {
  QTRACE();
  return getAnimation(name, name, List<String>());
}

// The cache answers by key alone and does not look at params, so a caller who passes a key must
// use a different one for each set of parameters.
SmartPtr<Animation> GameApp::getAnimation(const char* name, const char* key, const List<String>& params) {
  QTRACE();
  String cacheKey(key);
  if (cacheKey.length() == 0) {
    cacheKey = name;
    // For example, "walk" with the parameters "left" and "2" gets the key "walk-left-2".
    for (int i = 0; i < params.size(); ++i) cacheKey += String("-") + params[i];
  }
  if (m_hAnimations.hasKey(cacheKey)) return m_hAnimations.get(cacheKey);
  SmartPtr<AnimationLoader> loader(new AnimationLoader());
  loader->setParams(params);
  SmartPtr<Animation> animation = loader->load(name);
  animation->setName(cacheKey.getChars());
  // Stored after loading and naming, so an exception on the way leaves no half-made entry.
  m_hAnimations.set(cacheKey, animation);
  return animation;
}

// Drops the caches' own references; the image cache is left alone.
void GameApp::clearAnimationAndSoundCaches() {
  QTRACE();
  m_hAnimations.clear();
  m_sampleCache.clear();
  m_musicCache.clear();
}

// --- samples and music ---

SmartPtr<Sample> GameApp::getSample(const char* name) {
  QTRACE();
  String message;
  try {
    return m_sampleCache.get(name);
  } catch (const Qel::Exception& e) {
    message = loadFailureText("[sample] ", name, e);
  }
  debugNotify(message.getChars());
  if (getRuntimeWarningLevel() > 5) QTHROW(Qel::FatalErrorException, message);
  return SmartPtr<Sample>();
}

bool GameApp::sampleExists(const char* name) {
  QTRACE();
  if (m_sampleCache.has(name)) return true;
  IResourceLoader<Sample>* loader = m_sampleCache.getLoader();
  return loader && loader->canLoad(name);
}

// Lets the cache's exceptions through, unlike getSample.
SmartPtr<Music> GameApp::getMusic(const char* name) {
  QTRACE();
  return m_musicCache.get(name);
}

bool GameApp::musicExists(const char* name) {
  QTRACE();
  if (m_musicCache.has(name)) return true;
  IResourceLoader<Music>* loader = m_musicCache.getLoader();
  return loader && loader->canLoad(name);
}
