// Theme: the user interface's look. The engine core uses its cursors and the
// button images that tooltips are drawn with; the theme file, its fonts and
// its frames come with the user-interface controls.
#pragma once

#include "qel2/refcount.h"
#include "qel2/str.h"

class Image;

class Theme : public Qel::RefCountedObject {
 public:
  Theme();
  ~Theme() override;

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
};
