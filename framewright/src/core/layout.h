// Layout helpers shared by data-file readers and screens.
#pragma once

class Image;

// A position word of a data file measured against an image: "left"/"top" 0,
// "center"/"middle" half the canvas extent, "right"/"bottom" the extent,
// "contents_center" the middle of the stored pixels, or a number; then an
// offset from the first "+" (else the first "-") to the end.
int resolvePosition(const char* position, Image* image, bool horizontal);

// Keeps newly loaded images out of the application's image cache while it
// lives; nested guards restore the state each one found.
class DisableImageCache {
 public:
  DisableImageCache();
  virtual ~DisableImageCache();

  DisableImageCache(const DisableImageCache&) = delete;
  DisableImageCache& operator=(const DisableImageCache&) = delete;

 private:
  bool m_bWasEnabled;
};
