/*
 * Base state shared by platforms: one display scale, 1.0 until set.
 */
#include "platform/iplatform.h"

#include "platform/ivideodriver.h"
#include "qel2/trace.h"

IPlatform::IPlatform() : m_fDisplayScale(1.0f) {}

IPlatform::~IPlatform() {}

void IPlatform::setDisplayScale(float scale) {
  QTRACE();
  // Stored before the driver check, so the scale survives a null driver.
  m_fDisplayScale = scale;
  if (IVideoDriver* driver = getVideoDriver()) driver->setDisplayScale(scale);
}

void IPlatform::deliverQueuedEvents() {}

float IPlatform::getDisplayScale() {
  QTRACE();
  return m_fDisplayScale;
}
