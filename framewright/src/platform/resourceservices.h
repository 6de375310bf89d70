// What lower engine code (images, sprites, fonts, sound loaders) needs from
// the application: resources by name, the image cache, the image factory,
// the frame counter and the display formats. The application object
// installs its own services when it starts, tests their own; until then the
// defaults below answer (no resources, the SDL image factory, frame 0, the
// byte-order display formats).
#pragma once

#include "qel2/refcount.h"
#include "qel2/resource.h"
#include "qel2/str.h"

class Image;
class ImageFactory;
struct VideoPixelFormat;

class ResourceServices {
 public:
  virtual ~ResourceServices();

  virtual bool hasResource(const char* name);
  // Raises ResourceException when no source holds the name.
  virtual Qel::SmartPtr<Qel::Resource> getResource(const char* name);
  // The name under which a source holds the resource, trying the suffixes of
  // the null-terminated list in order (a null list: the name alone); "" when
  // none does. The default resolves nothing.
  virtual Qel::String findResourceName(const char* name, const char* const* suffixes);
  // The image of that name from the application's image cache, loaded on a
  // miss. The default loads it through the image factory without caching.
  virtual Qel::SmartPtr<Image> getImage(const char* name);
  virtual ImageFactory* getImageFactory();
  virtual int getFrameCounter();
  // The video driver's pixel format for images with or without alpha.
  virtual VideoPixelFormat getDisplayFormat(bool alpha);
};

// Installs the services (not owned; null restores the defaults).
void setResourceServices(ResourceServices* services);
ResourceServices* getResourceServices();
