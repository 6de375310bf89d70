/*
 * Translates between colour depths and the depth code held in the mode flags, and gives drivers
 * their default behaviour: a stored display scale, notification hooks that do nothing, and no
 * window.
 */
#include "platform/ivideodriver.h"

#include "qel2/trace.h"

int IVideoDriver::depthCodeFromBits(int bits) {
  QTRACE();
  switch (bits) {
    // 15 shares the code of 16, so it reads back from the flags as 16.
    case 15:
    case 16:
      return 4;
    case 24:
      return 8;
    case 32:
      return 12;
    default:
      return 0;
  }
}

int IVideoDriver::bitsFromDepthCode(int flags) {
  QTRACE();
  switch (flags & MODE_DEPTH_MASK) {
    case 4:
      return 16;
    case 8:
      return 24;
    case 12:
      return 32;
    default:
      return 0;
  }
}

IVideoDriver::IVideoDriver() : m_fDisplayScale(1.0f) {}

IVideoDriver::~IVideoDriver() {}

void IVideoDriver::setDisplayScale(float scale) {
  QTRACE();
  m_fDisplayScale = scale;
}

float IVideoDriver::getDisplayScale() {
  QTRACE();
  return m_fDisplayScale;
}

void IVideoDriver::onAppActivate() { QTRACE(); }

void IVideoDriver::onAppDeactivate() { QTRACE(); }

void IVideoDriver::repaint() { QTRACE(); }

bool IVideoDriver::hasWindow() { return false; }
