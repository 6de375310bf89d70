#include "casecheck/checkimages.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/resourceservices.h"
#include "qel2/error.h"
#include "qel2/resource.h"

using Qel::SmartPtr;
using Qel::String;

namespace {

// The picture endings the game's surfaces look for, in their order.
const char* const kPictureEndings[] = {"", ".jpg", ".png", ".tga", nullptr};

uint32_t bigEndian(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Width and height from a picture's head; false when the bytes are no
// picture the game decodes (PNG, JPEG, TGA).
bool measure(const unsigned char* bytes, int size, int& width, int& height) {
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= 24 && std::memcmp(bytes, kPng, 8) == 0 && std::memcmp(bytes + 12, "IHDR", 4) == 0) {
    width = static_cast<int>(bigEndian(bytes + 16));
    height = static_cast<int>(bigEndian(bytes + 20));
    return width > 0 && height > 0;
  }
  if (size >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
    // JPEG: the first start-of-frame segment holds the size.
    for (int at = 2; at + 9 < size;) {
      if (bytes[at] != 0xFF) return false;
      const unsigned char marker = bytes[at + 1];
      const int length = bytes[at + 2] << 8 | bytes[at + 3];
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        height = bytes[at + 5] << 8 | bytes[at + 6];
        width = bytes[at + 7] << 8 | bytes[at + 8];
        return width > 0 && height > 0;
      }
      at += 2 + length;
    }
    return false;
  }
  if (size >= 18) {
    // TGA: no signature; its head gives the size.
    width = bytes[12] | bytes[13] << 8;
    height = bytes[14] | bytes[15] << 8;
    return width > 0 && height > 0 && (bytes[2] == 2 || bytes[2] == 3 || bytes[2] == 10 || bytes[2] == 11);
  }
  return false;
}

// One stored pixel on a canvas of the picture's size.
class CheckImage : public SDLImage {
 public:
  CheckImage() : SDLImage(1, 1, true, true) {}
  void load(const char* name, bool, bool) override {
    ResourceServices* services = getResourceServices();
    const String resolved = services->findResourceName(name, kPictureEndings);
    if (resolved.length() == 0) QTHROWF(Qel::BadParmException, "Surface::loadFromFiles : resource %s not found", name);
    SmartPtr<Qel::Resource> file = services->getResource(resolved.getChars());
    int width = 0, height = 0;
    if (!measure(static_cast<const unsigned char*>(file->getData()), file->getSize(), width, height))
      QTHROWF(Qel::ResourceException, "%s is no PNG, JPEG or TGA picture", resolved.getChars());
    setCanvas(0, 0, width, height);
  }
};

Image* loadChecked(const char* name) {
  std::unique_ptr<CheckImage> image(new CheckImage());
  image->loadImage(name, true, true);
  return image.release();
}

}  // namespace

// The engine's own pictures ("framewright::...") are always decoded.
bool CheckImageFactory::decodes(const char* name) const { return m_bDecoding || std::strstr(name, "::"); }

Image* CheckImageFactory::load(const char* name) {
  return decodes(name) ? SDLImageFactory::load(name) : loadChecked(name);
}

Image* CheckImageFactory::loadConverted(const char* name, bool convert) {
  return decodes(name) ? SDLImageFactory::loadConverted(name, convert) : loadChecked(name);
}
