// A short caption on a dark plate with a golden edge, centred across the
// screen at a given top: a place's name as it is entered, or where the map
// goes. It fades in, stays, and fades out.
#pragma once

#include "graphics/rect.h"
#include "qel2/list.h"
#include "qel2/refcount.h"
#include "qel2/str.h"

class GameMode;
class Sprite;
class TextArea;

struct CaptionPlate {
  Qel::SmartPtr<Sprite> edge;
  Qel::SmartPtr<Sprite> plate;
  Qel::SmartPtr<TextArea> text;

  // Made and added to the mode, its edge just under backLayer; it shows for
  // `seconds` fully (never goes with a negative time). Nothing when the
  // theme lacks the font. It moves the least off its place to cover none of
  // keepClear where it can.
  void show(GameMode* mode, const Qel::String& words, int top, int backLayer, int textLayer, float seconds,
            const Qel::List<Rect>& keepClear = Qel::List<Rect>());
  // Taken off the mode at once.
  void drop(GameMode* mode);
  // On screen, or still coming or going.
  bool isShowing() const;
};
