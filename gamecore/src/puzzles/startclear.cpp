/*
 * Finds the screen rectangles covered by visible text and deals boxes to places clear of them and
 * of each other. shownWords() gathers the padded rectangles that deal() can take as its keepClear
 * list, and onScreen() can trim the area beforehand. deal() tries random places first and falls
 * back to a row-by-row scan, starting over when a box finds no room.
 */
#include "puzzles/startclear.h"

#include <algorithm>

#include <qel2/random.h>

#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/sprite.h"
#include "ui/label.h"
#include "ui/textarea.h"

namespace startclear {

Rect wordsOf(Sprite* sprite) {
  if (!sprite->isVisible() || sprite->getAlpha() <= 0.0f) return Rect(0, 0, 0, 0);
  if (auto* area = dynamic_cast<TextArea*>(sprite)) {
    // Besides skipping empty text, this keeps zero out of the divisions below.
    if (area->getText().length() == 0 || area->getWidth() <= 0 || area->getHeight() <= 0) return Rect(0, 0, 0, 0);
    // The box on the screen, and the letters' part of it.
    const Rect box = area->getBounds(), text = area->getTextRect();
    // The text rectangle is scaled from the area's own size to its size on screen. With w 200, a
    // box 100 wide at left 50 and text.left 40, the left edge is 50 + 40 * 100 / 200 = 70.
    const int w = area->getWidth(), h = area->getHeight();
    return Rect(box.left + text.left * box.getWidth() / w, box.top + text.top * box.getHeight() / h,
                box.left + text.right * box.getWidth() / w, box.top + text.bottom * box.getHeight() / h);
  }
  if (auto* label = dynamic_cast<Label*>(sprite))
    if (label->getText().length() > 0) return label->getContentBounds();
  return Rect(0, 0, 0, 0);
}

Qel::List<Rect> shownWords(GameMode* mode) {
  Qel::List<Rect> out;
  const Qel::List<Qel::SmartPtr<Sprite>> sprites = mode->getSprites();
  for (int i = 0; i < sprites.size(); ++i) {
    const Rect r = wordsOf(sprites[i].get());
    // Empty results are dropped before widening; otherwise (0, 0, 0, 0) would grow into a 16 by 16
    // block around the origin.
    if (!r.isEmpty()) out.add(Rect(r.left - WORDS_GAP, r.top - WORDS_GAP, r.right + WORDS_GAP, r.bottom + WORDS_GAP));
  }
  return out;
}

Rect onScreen(const Rect& area) {
  GameApp* app = GameApp::getInstance();
  return area.intersect(Rect(0, 0, app->getScreenWidth(), app->getScreenHeight()));
}

namespace {

// Both strictly overlap.
bool overlaps(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

Qel::List<Rect> deal(const Qel::List<Rect>& boxes, const Rect& area, int tries, const Qel::List<Rect>& keepClear) {
  // The largest first, so that the room a large one needs is not cut up by
  // the small ones.
  Qel::List<int> order;
  // An insertion sort of indices by area: sizes 4, 9, 6 give the order 1, 2, 0. Equal sizes keep
  // their input order.
  for (int i = 0; i < boxes.size(); ++i) {
    order.add(i);
    const auto size = [&](int k) { return boxes[k].getWidth() * boxes[k].getHeight(); };
    for (int k = order.size() - 1; k > 0 && size(order[k]) > size(order[k - 1]); --k) {
      const int t = order[k];
      order[k] = order[k - 1];
      order[k - 1] = t;
    }
  }
  Qel::List<Rect> placed = boxes;
  Qel::Random random;
  for (int round = 0; round < DEAL_ROUNDS; ++round) {
    const bool packed = round == DEAL_ROUNDS - 1;
    bool allClear = true;
    for (int n = 0; n < order.size(); ++n) {
      const int w = boxes[order[n]].getWidth(), h = boxes[order[n]].getHeight();
      // Looks only at boxes placed earlier in this round; later ones still hold places from the
      // round before.
      const auto clearAt = [&](const Rect& r) {
        for (int k = 0; k < n; ++k)
          if (overlaps(placed[order[k]], r)) return false;
        for (int k = 0; k < keepClear.size(); ++k)
          if (overlaps(keepClear[k], r)) return false;
        return true;
      };
      Rect& at = placed[order[n]];
      bool clear = false;
      for (int tried = 0; !packed && !clear && tried < std::max(tries, 1); ++tried) {
        const int x = area.getWidth() > w ? random.getInt(area.left, area.right - w) : area.left;
        const int y = area.getHeight() > h ? random.getInt(area.top, area.bottom - h) : area.top;
        at = Rect(x, y, x + w, y + h);
        clear = clearAt(at);
      }
      const int step = 4;
      // The max() lets an oversized box get exactly one try, at the area's edge. A box 90 wide in
      // an area of 100 is tried at offsets 0, 4 and 8.
      for (int y = area.top; !clear && y + h <= std::max(area.bottom, area.top + h); y += step)
        for (int x = area.left; !clear && x + w <= std::max(area.right, area.left + w); x += step)
          if (clearAt(Rect(x, y, x + w, y + h))) {
            at = Rect(x, y, x + w, y + h);
            clear = true;
          }
      allClear = allClear && clear;
    }
    if (allClear) break;
  }
  return placed;
}

}  // namespace startclear
