/*
 * Answers requests for resources, images, frame counts and pixel formats through one replaceable
 * object. setImageServices installs it; until then, or after a null, getImageServices hands out a
 * built-in default, so callers never get null.
 */
#include "imageservices.h"

#include "image.h"
#include "platform/ivideodriver.h"
#include "platform/resourceloader.h"
#include "platform/sdlimage.h"
#include "qel2/error.h"
#include "qel2/trace.h"

namespace {
ImageServices s_defaultServices;
ImageServices* s_services = nullptr;
}  // namespace

ImageServices::~ImageServices() {}

bool ImageServices::hasResource(const char*) { return false; }

// Throws for whatever name it gets, in step with hasResource's constant false; a null name prints
// as empty text.
Qel::SmartPtr<Qel::Resource> ImageServices::getResource(const char* name) {
  QTRACE();
  QTHROWF(Qel::ResourceException, "GameApp::getResource() : Resource '%s' not found", name ? name : "");
}

Qel::String ImageServices::findResourceName(const char* name, const char* const* suffixes) {
  QTRACE();
  return resolveResourceName(name, suffixes);
}

Qel::SmartPtr<Image> ImageServices::getImage(const char* name) {
  QTRACE();
  return Qel::SmartPtr<Image>(getImageFactory()->load(name));
}

ImageFactory* ImageServices::getImageFactory() {
  // Built on the first call and shared afterwards; callers must not delete it.
  static SDLImageFactory factory;
  return &factory;
}

int ImageServices::getFrameCounter() { return 0; }

VideoPixelFormat ImageServices::getDisplayFormat(bool alpha) {
  // Red, green, blue (and alpha) in byte order.
  if (alpha) return VideoPixelFormat{32, 0xFF000000u, 0x000000FFu, 0x0000FF00u, 0x00FF0000u};
  return VideoPixelFormat{24, 0, 0x000000FFu, 0x0000FF00u, 0x00FF0000u};
}

// Keeps only the pointer, so the object must outlive its use here.
void setImageServices(ImageServices* services) { s_services = services; }

ImageServices* getImageServices() { return s_services ? s_services : &s_defaultServices; }
