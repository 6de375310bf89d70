// Pictures for a check of content: each is looked up as the game looks it
// up, with its side files, and measured, but its pixels are not decoded
// (a check of a case reads hundreds of pictures and draws none).
#pragma once

#include "platform/sdlimage.h"

class CheckImageFactory : public SDLImageFactory {
 public:
  Image* load(const char* name) override;
  Image* loadConverted(const char* name, bool convert) override;
  // While on, pictures are decoded as the game decodes them (a bitmap font
  // reads its glyphs from its sheet's pixels).
  void setDecoding(bool on) { m_bDecoding = on; }

 private:
  bool decodes(const char* name) const;
  bool m_bDecoding = false;
};
