// What the two tracing puzzles (outline and symbol paint) share: reading
// their tree keys with clear errors, the dot layout of a stroke, the
// section test that decides when an outline is traced, and their sounds.
#pragma once

#include <qel2/list.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "core/color.h"
#include "core/point.h"
#include "graphics/image.h"
#include "graphics/rect.h"
#include "graphics/sprite.h"
#include "puzzles/treevalues.h"

class Puzzle;

namespace pztrace {

// Layer of the hidden cursor sprite.
constexpr int CURSOR_LAYER = 10010;
// Dot counter range: a counter of DOT_COUNT_WRAP becomes 0.
constexpr int DOT_COUNT_WRAP = 10010;
// Squared distance from the start point below which a loop is tested.
constexpr float LOOP_CLOSE_SQUARED = 36.0f;

// The image named by the key's string value; a script error naming the key
// when no image of that name exists.
Qel::SmartPtr<Image> requireImage(Object* object, const char* path, const char* where);
// The array at the path; a script error when it is missing, no array or
// empty.
Array* requireArray(Object* object, const char* path, const char* where);
// The element as an object; a script error naming the list when it is not.
Object* elementObject(Array* array, int index, const char* where);
// "/sections", at least 1.
int readSections(Object* outline, const char* where);
// Each element of "/startColors" (three ints) as an opaque colour.
Qel::List<Color> readStartColors(Object* outline, const char* where);
// The puzzle's rectangle at the path, moved by the offset unless all zero.
Rect readBoundary(Object* root, const char* path, const Point& offset);

// The brush's insertion point goes to its centre; the step is a third of
// its smaller side, at least 1.
int prepareBrush(Image* brush);
// The hidden cursor: its image's insertion point at the offset, a sprite at
// the mouse, added to the puzzle.
Qel::SmartPtr<Sprite> makeCursor(Puzzle* puzzle, Qel::SmartPtr<Image> image, const Point& offset);
// A sprite of the image at the puzzle offset on the layer, alpha 0, added.
Qel::SmartPtr<Sprite> addHiddenSprite(Puzzle* puzzle, Qel::SmartPtr<Image> image, int layer);

// Dot positions from `from` towards `to`: `to` alone for a move of at most
// one step, else distance / step (rounded) points from `from`, one step apart.
Qel::List<Point> strokePoints(const Point& to, const Point& from, int step);

// The mask colour under a screen point (minus the puzzle offset).
Color maskColor(Sprite* mask, const Point& p, const Point& offset);
bool maskHit(Sprite* mask, const Point& p);

// The completion test of a stroke. With lastLap, only the colours since the
// last return to the start colour count. sectionColors is rebuilt.
bool sectionsTraced(Qel::List<Color>& visited, const Color& start, int sections, Qel::List<Color>& sectionColors,
                    bool lastLap);

// Sounds of the puzzle's table; a name the table lacks plays nothing.
void playSfx(Puzzle* puzzle, const char* name);
void stopSfx(Puzzle* puzzle, const char* name);
// Plays "outline" when it is not playing.
void startPaintSound(Puzzle* puzzle);

// A dot of the brush that fades from 1 to 0 over 1 s and removes itself.
void addFreeDot(Puzzle* puzzle, Qel::SmartPtr<Image> brush, const Point& p, int layer);

// A path's hint: its walk (found on first use and kept in `walk`) laid out in
// the brush every `step` pixels and pointed at. False when the mask has none.
bool showPathHint(Puzzle* puzzle, Qel::List<Point>& walk, Sprite* mask, const Qel::List<Color>& starts,
                  Qel::SmartPtr<Image> brush, int step, int layer);

}  // namespace pztrace
