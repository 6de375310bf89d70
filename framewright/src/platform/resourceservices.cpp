/*
 * Answers requests for resources, images and display formats through one current services object,
 * falling back to a built-in default. The default finds no resources and raises when asked to get
 * one, but can still make images through the SDL factory.
 */
#include "platform/resourceservices.h"

#include "graphics/image.h"
#include "platform/ivideodriver.h"
#include "platform/sdlimage.h"
#include "qel2/error.h"
#include "qel2/trace.h"

namespace {
ResourceServices s_defaultServices;
ResourceServices* s_services = nullptr;
}  // namespace

ResourceServices::~ResourceServices() {}

bool ResourceServices::hasResource(const char*) { return false; }

Qel::SmartPtr<Qel::Resource> ResourceServices::getResource(const char* name) {
  QTRACE();
  QTHROWF(Qel::ResourceException, "GameApp::getResource() : Resource '%s' not found", name ? name : "");
}

Qel::String ResourceServices::findResourceName(const char*, const char* const*) { return Qel::String(); }

Qel::SmartPtr<Image> ResourceServices::getImage(const char* name) {
  QTRACE();
  // The factory call is virtual, so services that replace only the factory also change what this
  // loads.
  return Qel::SmartPtr<Image>(getImageFactory()->load(name));
}

ImageFactory* ResourceServices::getImageFactory() {
  // Made at the first call and shared by later ones; callers must not delete it.
  static SDLImageFactory factory;
  return &factory;
}

int ResourceServices::getFrameCounter() { return 0; }

VideoPixelFormat ResourceServices::getDisplayFormat(bool alpha) {
  // Red, green, blue (and alpha) in byte order.
  if (alpha) return VideoPixelFormat{32, 0xFF000000u, 0x000000FFu, 0x0000FF00u, 0x00FF0000u};
  return VideoPixelFormat{24, 0, 0x000000FFu, 0x0000FF00u, 0x00FF0000u};
}

void setResourceServices(ResourceServices* services) { s_services = services; }

// Never null, so callers such as ResourceLoaderImpl::canLoad use the result unchecked.
ResourceServices* getResourceServices() { return s_services ? s_services : &s_defaultServices; }
