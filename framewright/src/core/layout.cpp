#include "core/layout.h"

#include "core/gameapp.h"
#include "graphics/image.h"
#include "qel2/error.h"
#include "qel2/str.h"
#include "qel2/trace.h"
#include "graphics/rect.h"

using Qel::String;

int resolvePosition(const char* position, Image* image, bool horizontal) {
  QTRACE();
  String text(position);
  int sign = text.findChar('+');
  if (sign < 0) sign = text.findChar('-');
  int offset = 0;
  String word = text;
  if (sign >= 0) {
    offset = Qel::stringToInt(text.getChars() + sign);
    word = text.left(sign);
  }
  if (word == "contents_center") {
    QASSERT(image);
    Rect data = image->getDataRect();
    if (horizontal) return image->getInsX() + data.getLeft() + (data.getRight() - data.getLeft()) / 2 + offset;
    return image->getInsY() + data.getTop() + (data.getBottom() - data.getTop()) / 2 + offset;
  }
  if (word == "center" || word == "middle" || word == "right" || word == "bottom") {
    QASSERT(image);
    int extent = horizontal ? image->getWidth() : image->getHeight();
    if (word == "center" || word == "middle") return extent / 2 + offset;
    return extent + offset;
  }
  if (word == "left" || word == "top") return offset;
  return Qel::stringToInt(word.getChars()) + offset;
}

DisableImageCache::DisableImageCache() : m_bWasEnabled(true) {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  QASSERT(app);
  m_bWasEnabled = app->setImageCacheEnabled(false);
}

DisableImageCache::~DisableImageCache() {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  if (app) app->setImageCacheEnabled(m_bWasEnabled);
}
