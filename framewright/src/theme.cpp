/*
 * Answers theme queries with defaults: the cursor is a null image, no button style exists, and
 * asking for a button image throws.
 */
#include "theme.h"

#include "gameapp.h"
#include "image.h"
#include "qel2/error.h"
#include "qel2/trace.h"

Theme::Theme() { QTRACE(); }

Theme::~Theme() {}

Qel::SmartPtr<Image> Theme::getCursor(const char* name) {
  QTRACE();
  // A null or empty name simply means the default cursor and gives no warning.
  if (name && *name) {
    GameApp* app = GameApp::getInstance();
    if (app) app->runtimeWarning(0, "[cursor] %s", name);
  }
  return getDefaultCursor();
}

Qel::SmartPtr<Image> Theme::getDefaultCursor() {
  QTRACE();
  return Qel::SmartPtr<Image>();
}

bool Theme::hasButtonStyle(const char* name) {
  QTRACE();
  (void)name;
  return false;
}

Qel::SmartPtr<Image> Theme::createButtonImage(const char* text, int state, int width, const char* style) {
  QTRACE();
  (void)text;
  (void)state;
  (void)width;
  QTHROWF(Qel::FatalErrorException, "Unknown button style '%s'", style ? style : "");
}
