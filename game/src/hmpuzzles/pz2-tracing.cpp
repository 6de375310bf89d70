/*
 * Checks the script values of a tracing puzzle, sets up its brush, cursor and hidden sprites, and
 * turns mouse strokes into dot positions, mask colours and a verdict on whether an outline is
 * traced. The readers throw FatalErrorException on a bad value, so a caller that gets a result can
 * use it without a further check. No state is kept here between calls: the visited colours,
 * section colours and hint walk belong to the caller and are changed in place.
 */
#include "hmpuzzles/pz2-tracing.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include <cmath>

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "hmpuzzles/puzzlehud.h"
#include "puzzles/puzzle.h"
#include "puzzles/strokefeedback.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace pztrace {

// A missing key reads as an empty name and ends in the same error as a name without an image. The
// where text is only the prefix that completes the path in the message.
SmartPtr<Image> requireImage(Object* object, const char* path, const char* where) {
  QTRACE();
  String name = object->getString(path, "");
  GameApp* app = GameApp::getInstance();
  if (name.length() == 0 || !app->imageExists(name.getChars()))
    QTHROWF(Qel::FatalErrorException, "Puzzle script: no image '%s' for '%s%s'", name.getChars(), where, path);
  return app->getImage(name.getChars());
}

// The returned pointer is not counted and the local reference ends with the call, so the tree that
// holds the array must outlive its use. The same holds for elementObject.
Array* requireArray(Object* object, const char* path, const char* where) {
  QTRACE();
  SmartPtr<Value> v = object->getPath(path);
  Array* a = v ? v->asArray() : nullptr;
  if (!a || a->size() == 0)
    QTHROWF(Qel::FatalErrorException, "Puzzle script: '%s%s' must be an array that is not empty", where, path);
  return a;
}

Object* elementObject(Array* array, int index, const char* where) {
  QTRACE();
  SmartPtr<Value> v = array->get(index);
  Object* o = v ? v->asObject() : nullptr;
  if (!o) QTHROWF(Qel::FatalErrorException, "Puzzle script: '%s[%d]' must be an object", where, index);
  return o;
}

int readSections(Object* outline, const char* where) {
  QTRACE();
  // The default of 0 makes a missing key fail the same test as a number that is too small.
  int n = outline->getInt("/sections", 0);
  if (n < 1) QTHROWF(Qel::FatalErrorException, "Puzzle script: '%s/sections' must be at least 1", where);
  return n;
}

// Unlike requireArray this accepts an empty array and then returns an empty list; only a missing
// or malformed one throws.
List<Color> readStartColors(Object* outline, const char* where) {
  QTRACE();
  SmartPtr<Value> v = outline->getPath("/startColors");
  Array* a = v ? v->asArray() : nullptr;
  if (!a) QTHROWF(Qel::FatalErrorException, "Puzzle script: '%s/startColors' must be an array", where);
  List<Color> colors;
  for (int i = 0; i < a->size(); ++i) {
    SmartPtr<Value> e = a->get(i);
    Array* rgb = e ? e->asArray() : nullptr;
    if (!rgb || rgb->size() < 3)
      QTHROWF(Qel::FatalErrorException, "Puzzle script: '%s/startColors[%d]' must be three numbers", where, i);
    colors.add(rgb->toColor());
  }
  return colors;
}

Rect readBoundary(Object* root, const char* path, const Point& offset) {
  QTRACE();
  Rect r = root->getRect(path, Rect(0, 0, 0, 0));
  // An all-zero rectangle, which a missing key also gives, is left unmoved so that it still
  // compares equal to zero afterwards.
  if (r != Rect(0, 0, 0, 0)) r.offset(static_cast<int>(offset.x), static_cast<int>(offset.y));
  return r;
}

int prepareBrush(Image* brush) {
  QTRACE();
  brush->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
  int w = brush->getWidth(), h = brush->getHeight();
  int side = h < w ? h : w;
  // The fraction is dropped: a brush of 32 by 20 gives 20 / 3 = 6 pixels, close enough for
  // neighbouring dots to overlap.
  int step = static_cast<int>(static_cast<float>(side) / 3.0f);
  // A brush under 3 pixels would give no spacing at all.
  return step < 1 ? 1 : step;
}

SmartPtr<Sprite> makeCursor(Puzzle* puzzle, SmartPtr<Image> image, const Point& offset) {
  QTRACE();
  // This changes the image passed in, not a copy of it.
  image->setInsPoint(offset);
  SmartPtr<Sprite> cursor(new Sprite(image, GameApp::getInstance()->getMousePoint(), CURSOR_LAYER));
  puzzle->addSprite(cursor);
  cursor->setVisible(false);
  return cursor;
}

SmartPtr<Sprite> addHiddenSprite(Puzzle* puzzle, SmartPtr<Image> image, int layer) {
  QTRACE();
  SmartPtr<Sprite> s(new Sprite(image, puzzle->getOffset(), layer));
  s->setAlpha(0.0f);
  puzzle->addSprite(s);
  return s;
}

List<Point> strokePoints(const Point& to, const Point& from, int step) {
  QTRACE();
  List<Point> points;
  Point d = to - from;
  // Comparing squares needs no root, and a move of zero length takes the other branch, so
  // normalize is not called on a zero vector.
  if (d.x * d.x + d.y * d.y > static_cast<float>(step * step)) {
    // With a step of 4 and a distance of 10, n is 3 and the dots lie 0, 4 and 8 pixels from the
    // start. The end point itself is not added.
    int n = static_cast<int>(d.length() / static_cast<float>(step) + 0.5f);
    Point u = d;
    u.normalize();
    for (int i = 0; i < n; ++i) points.add(from + u * static_cast<float>(i * step));
  } else {
    points.add(to);
  }
  return points;
}

Color maskColor(Sprite* mask, const Point& p, const Point& offset) {
  QTRACE();
  // Mask pixels count from the puzzle's corner: with an offset of (100, 50) the screen point (110,
  // 60) reads pixel (10, 10).
  Point q = p - offset;
  return mask->getImage()->getCanvasPixel(static_cast<int>(q.x), static_cast<int>(q.y));
}

bool maskHit(Sprite* mask, const Point& p) { return mask->hitTestPixels(p, 0); }

// Judges the colours in the order they were visited. For start A and three sections, the list A,
// B, C, A loses its last A and leaves three different colours, as many as asked for.
bool sectionsTraced(List<Color>& visited, const Color& start, int sections, List<Color>& sectionColors, bool lastLap) {
  QTRACE();
  int n = visited.size();
  if (n < sections) return false;
  // A lone start colour stays: one section is met by its own colour.
  if (n > 1 && visited.getTail() == start) {
    // This shortens the caller's own list, so the closing colour is gone from it even when the
    // test then fails.
    visited.removeAt(n - 1);
    --n;
  }
  int s = 0;
  if (lastLap)
    for (int k = n - 1; k >= 1; --k)
      if (visited[k] == start) {
        // The search runs backwards to find the latest return: in A, B, A, B, C the lap starts at
        // index 2 and counts A, B, C. Without a return it starts at index 0.
        s = k;
        break;
      }
  sectionColors.clear();
  for (int i = s; i < n; ++i)
    if (!sectionColors.containsValue(visited[i])) sectionColors.add(visited[i]);
  if (sectionColors.size() != sections || sections < 1) return false;
  // One section has no colour at index 1 to compare with.
  if (sectionColors.size() < 2) return true;
  return sectionColors.getTail() != sectionColors[1];
}

void playSfx(Puzzle* puzzle, const char* name) {
  QTRACE();
  SmartPtr<SoundSample> s = puzzle->getSfx(name);
  if (s) s->play();
}

void stopSfx(Puzzle* puzzle, const char* name) {
  QTRACE();
  SmartPtr<SoundSample> s = puzzle->getSfx(name);
  if (s) s->stop();
}

// Can be called again for each bit of a stroke: a sample that is still playing is not restarted.
void startPaintSound(Puzzle* puzzle) {
  QTRACE();
  SmartPtr<SoundSample> s = puzzle->getSfx("outline");
  if (s && !s->isPlaying()) s->play();
}

void addFreeDot(Puzzle* puzzle, SmartPtr<Image> brush, const Point& p, int layer) {
  QTRACE();
  SmartPtr<Sprite> dot(new Sprite(brush, p, layer));
  puzzle->addSprite(dot);
  SCQueue* queue = new SCQueue();
  queue->add(new SCLinearFade(1.0f, 0.0f, 1.0f, true));
  queue->add(new SCRemove());
  dot->addController(queue);
}

bool showPathHint(Puzzle* puzzle, Qel::List<Point>& walk, Sprite* mask, const Qel::List<Color>& starts,
                  Qel::SmartPtr<Image> brush, int step, int layer) {
  QTRACE();
  // An empty walk means not worked out yet, so a mask that yields none is searched again at the
  // next hint.
  if (walk.isEmpty()) walk = strokefeedback::hintWalk(mask, puzzle->getOffset(), starts);
  if (walk.isEmpty()) return false;
  strokefeedback::showWalk(puzzle, brush, walk, step, layer);
  puzzlehud::showHint(walk[0], 30.0f);
  return true;
}

}  // namespace pztrace
