// The side files of images and the alias files: the input is an image alias
// table ("image-alias.txt") and further files ("== NAME" lines,
// enginekit.h): ".subimage" and ".spec" side files, "resource-alias.txt",
// pictures ("picture W H" in a ".png" file). The memory source is added as
// the application adds one (reading the alias files); then every image that
// a side file, an alias or a picture names is fetched through the image
// cache and used: pixels read, copied, blitted. Bad side files raise the
// image's fatal errors and assertions; an image that can't be loaded is the
// lookup's fatal error; anything else is a finding.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/gameapp.h"
#include "enginekit.h"
#include "graphics/image.h"
#include "platform/resourceservices.h"
#include "qel2/error.h"

namespace {

constexpr size_t kMaxImages = 12;

// Names are compared lower-cased, as the memory source stores them.
bool cutSuffix(std::string& name, const char* suffix) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string s(suffix);
  if (name.size() <= s.size() || name.compare(name.size() - s.size(), s.size(), s) != 0) return false;
  name.resize(name.size() - s.size());
  return true;
}

// The application's services, counting how deep parent images are
// fetched; the engine refuses cycles and deep chains, so a deeper fetch is a
// finding.
class CycleGuard : public ResourceServices {
 public:
  explicit CycleGuard(ResourceServices* next) : m_pNext(next) { setResourceServices(this); }
  ~CycleGuard() override { setResourceServices(m_pNext); }
  CycleGuard(const CycleGuard&) = delete;
  CycleGuard& operator=(const CycleGuard&) = delete;

  bool hasResource(const char* name) override { return m_pNext->hasResource(name); }
  Qel::SmartPtr<Qel::Resource> getResource(const char* name) override { return m_pNext->getResource(name); }
  Qel::String findResourceName(const char* name, const char* const* suffixes) override {
    return m_pNext->findResourceName(name, suffixes);
  }
  Qel::SmartPtr<Image> getImage(const char* name) override {
    if (m_iDepth >= kMaxDepth) __builtin_trap();
    ++m_iDepth;
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{m_iDepth};
    return m_pNext->getImage(name);
  }
  ImageFactory* getImageFactory() override { return m_pNext->getImageFactory(); }
  int getFrameCounter() override { return m_pNext->getFrameCounter(); }

 private:
  static constexpr int kMaxDepth = 64;
  ResourceServices* m_pNext;
  int m_iDepth = 0;
};

void use(GameApp* app, Image* image) {
  const int w = image->getWidth();
  const int h = image->getHeight();
  Rect data = image->getDataRect();
  Rect bounds = image->getBounds();
  (void)data;
  (void)bounds;
  // Corners, middle and just outside (a side file may give any size).
  const int xs[] = {-1, 0, w / 2, w == INT_MIN ? w : w - 1, w};
  const int ys[] = {-1, 0, h / 2, h == INT_MIN ? h : h - 1, h};
  for (int x : xs)
    for (int y : ys) {
      (void)image->getCanvasPixel(x, y);
      (void)image->isTransparentAtXY(x, y, 0);
    }
  Qel::SmartPtr<Image> own = image->clone(true);
  Qel::SmartPtr<Image> target = app->createImage(24, 24, true);
  target->blit(image, 3, 4);
  target->blit(own.get(), -5, 7);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GameApp* app = fuzz::app();
  std::vector<fuzz::File> files = fuzz::splitFiles(data, size, "image-alias.txt");
  if (!fuzz::useFiles(files)) return 0;
  CycleGuard guard(getResourceServices());

  std::set<std::string> images;
  std::set<std::string> resources;
  for (const fuzz::File& f : files) {
    std::string name = f.name;
    if (cutSuffix(name, ".subimage") || cutSuffix(name, ".spec") || cutSuffix(name, ".png")) images.insert(name);
  }
  Qel::List<Qel::String> aliases = app->getImageAliases().getKeys();
  for (int i = 0; i < aliases.size(); ++i) images.insert(aliases[i].getChars());
  aliases = app->getResourceAliases().getKeys();
  for (int i = 0; i < aliases.size(); ++i) resources.insert(aliases[i].getChars());

  size_t fetched = 0;
  for (const std::string& name : images) {
    if (++fetched > kMaxImages) break;
    try {
      Qel::SmartPtr<Image> image = app->getImage(name.c_str());
      if (!image) __builtin_trap();
      use(app, image.get());
    } catch (const Qel::FatalErrorException&) {
    } catch (const Qel::AssertFailException&) {
    }
  }
  for (const std::string& name : resources) {
    if (app->hasResource(name.c_str()) && !app->getResource(name.c_str())) __builtin_trap();
  }
  return 0;
}
