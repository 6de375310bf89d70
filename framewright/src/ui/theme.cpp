#include "ui/theme.h"

#include "graphics/font.h"
#include "core/gameapp.h"
#include "graphics/image.h"
#include "platform/resourceservices.h"
#include "qel2/error.h"
#include "qel2/trace.h"
#include "graphics/simplefont.h"
#include "graphics/systemfontsheet.h"

namespace {
const char* const kDefaultFont = "System::DefaultFont";
}

Theme::Theme() {
  QTRACE();
  if (!GameApp::getInstance()) return;
  Qel::SmartPtr<SimpleFont> font(new SimpleFont());
  font->loadSheet(GameApp::getInstance()->getImage(kSystemFontSheetImage));
  setFont(kDefaultFont, font);
}

Qel::SmartPtr<Font> Theme::getFont(const char* name) {
  QTRACE();
  Qel::String key(name);
  if (m_hFonts.hasKey(key)) return m_hFonts.get(key);
  GameApp* app = GameApp::getInstance();
  if (app) app->runtimeWarning(0, "[font] %s", key.getChars());
  Qel::String fallback(kDefaultFont);
  return m_hFonts.hasKey(fallback) ? m_hFonts.get(fallback) : Qel::SmartPtr<Font>();
}

void Theme::setFont(const char* name, Qel::SmartPtr<Font> font) {
  QTRACE();
  m_hFonts.set(Qel::String(name), font);
}

Qel::SmartPtr<Font> getThemeFont(const char* name) {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  QASSERT(app);
  Qel::SmartPtr<Theme> theme = app->getTheme();
  QASSERT(notNULL(theme));
  return theme->getFont(name);
}

Qel::SmartPtr<Font> findFittingFont(const char* fontName, int maxWidth, int maxHeight, const char* text,
                                    Qel::String* wrappedText, bool countLines) {
  QTRACE();
  Qel::SmartPtr<Font> fitted = fitFontToBox(getThemeFont(fontName), maxWidth, maxHeight, text, wrappedText, countLines);
  if (notNULL(fitted)) return fitted;
  return getThemeFont(kDefaultFont);
}

Theme::~Theme() {}

Qel::SmartPtr<Image> Theme::getCursor(const char* name) {
  QTRACE();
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
