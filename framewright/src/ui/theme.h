// Theme: the user interface's look. The engine core uses its fonts, its
// cursors and the button images that tooltips are drawn with; the theme file
// and its frames come with the user-interface controls.
#pragma once

#include "qel2/hash.h"
#include "qel2/refcount.h"
#include "qel2/str.h"

class Font;
class Image;

class Theme : public Qel::RefCountedObject {
 public:
  // Holds the built-in font under "System::DefaultFont", loaded from the
  // image "Framewright::SystemFont" when an application is running.
  Theme();
  ~Theme() override;

  // A name the theme does not hold gives a "[font] " warning and the default
  // font.
  virtual Qel::SmartPtr<Font> getFont(const char* name);
  virtual void setFont(const char* name, Qel::SmartPtr<Font> font);

  // The cursor image of that name; a non-empty name the theme does not hold
  // gives a "[cursor] " warning and the default cursor.
  virtual Qel::SmartPtr<Image> getCursor(const char* name);
  // May be null.
  virtual Qel::SmartPtr<Image> getDefaultCursor();
  // The name is compared in lower case.
  virtual bool hasButtonStyle(const char* name);
  // The image of a text button in a style and state; width -1 fits the text.
  // A style the theme does not have raises FatalErrorException.
  virtual Qel::SmartPtr<Image> createButtonImage(const char* text, int state, int width, const char* style);

 private:
  Qel::Hash<Qel::String, Qel::SmartPtr<Font>> m_hFonts;
};

// The font of that name of the application's current theme.
Qel::SmartPtr<Font> getThemeFont(const char* name);

// The theme font of that name at the largest size (from its own down to 6)
// at which the text, wrapped to maxWidth, fits maxHeight pixels (or lines,
// with countLines); the wrapped lines go to wrappedText when given. A font
// without factory gives the default font; when no size fits, the font's copy.
Qel::SmartPtr<Font> findFittingFont(const char* fontName, int maxWidth, int maxHeight, const char* text,
                                    Qel::String* wrappedText, bool countLines);
