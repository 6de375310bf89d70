#include "hmpuzzles/solvedplate.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "anim/appearancecontrollers.h"
#include "classic/puzzlemode.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/image.h"
#include "graphics/sprite.h"
#include "hmpuzzles/hmpuzzledecorator.h"
#include "hmpuzzles/puzzlehud.h"
#include "puzzles/puzzle.h"
#include "ui/label.h"
#include "ui/textarea.h"

namespace solvedplate {

namespace {

Qel::List<Qel::SmartPtr<Sprite>> backgroundsOf(GameMode* mode) {
  if (auto* tree = dynamic_cast<Puzzle*>(mode)) return tree->getBackgrounds();
  if (auto* classic = dynamic_cast<PuzzleMode*>(mode)) return classic->getBackgrounds();
  return Qel::List<Qel::SmartPtr<Sprite>>();
}

int64_t area(const Rect& r) { return int64_t(r.getWidth()) * r.getHeight(); }

// A picture as large as half the screen: a backdrop, a frame, a dimmer.
bool isLarge(const Rect& drawn) {
  GameApp* app = GameApp::getInstance();
  return 2 * area(drawn) >= int64_t(app->getScreenWidth()) * app->getScreenHeight();
}

bool isPlate(Sprite* sprite) {
  return sprite->getLayer() == LAYER && sprite->getImage() && sprite->getImage()->getName() == IMAGE;
}

int difference(const Color& a, const Color& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
}

// Counts, for any rectangle of the screen, the pixels of the backgrounds
// and other large pictures (a frame) that differ from a neighbour: words,
// lines and edges drawn into a picture.
class Detail {
 public:
  Detail(GameMode* mode, int w, int h) : m_w(w), m_h(h), m_sum(size_t(w + 1) * (h + 1), 0) {
    std::vector<char> busy(size_t(w) * h, 0);
    const Qel::List<Qel::SmartPtr<Sprite>> backgrounds = backgroundsOf(mode);
    for (int i = 0; i < backgrounds.size(); ++i) mark(backgrounds[i].get(), busy);
    Qel::List<Qel::SmartPtr<Sprite>> sprites = mode->getSprites();
    for (int i = 0; i < sprites.size(); ++i)
      if (!backgrounds.containsValue(sprites[i]) && !isPlate(sprites[i].get()) &&
          isLarge(sprites[i]->getContentBounds()))
        mark(sprites[i].get(), busy);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        at(x + 1, y + 1) = busy[size_t(y) * w + x] + at(x, y + 1) + at(x + 1, y) - at(x, y);
  }
  int64_t count(const Rect& r) const {
    const int l = std::clamp(r.getLeft(), 0, m_w), t = std::clamp(r.getTop(), 0, m_h);
    const int rr = std::clamp(r.getRight(), 0, m_w), b = std::clamp(r.getBottom(), 0, m_h);
    if (rr <= l || b <= t) return 0;
    return cell(rr, b) - cell(l, b) - cell(rr, t) + cell(l, t);
  }

 private:
  int64_t& at(int x, int y) { return m_sum[size_t(y) * (m_w + 1) + x]; }
  int64_t cell(int x, int y) const { return m_sum[size_t(y) * (m_w + 1) + x]; }
  void mark(Sprite* sprite, std::vector<char>& busy) {
    Qel::SmartPtr<Image> image = sprite->getImage();
    if (!image || !sprite->getOwnerMode() || !sprite->isVisible() || sprite->getAlpha() <= 0.0f) return;
    const int dw = image->getDataWidth(), dh = image->getDataHeight();
    const Rect drawn = sprite->getDrawnBounds();
    if (dw <= 0 || dh <= 0 || drawn.isEmpty()) return;
    std::vector<Color> above(static_cast<size_t>(dw));
    image->lockForRead();
    for (int py = 0; py < dh; ++py) {
      Color left;
      for (int px = 0; px < dw; ++px) {
        const Color c = image->getPixel(px, py);
        const bool edge = (px > 0 && difference(c, left) > DETAIL_STEP) ||
                          (py > 0 && difference(c, above[size_t(px)]) > DETAIL_STEP);
        left = c;
        above[size_t(px)] = c;
        if (!edge) continue;
        const int x = drawn.getLeft() + int(int64_t(px) * drawn.getWidth() / dw);
        const int y = drawn.getTop() + int(int64_t(py) * drawn.getHeight() / dh);
        if (x >= 0 && y >= 0 && x < m_w && y < m_h) busy[size_t(y) * m_w + x] = 1;
      }
    }
    image->unlock();
  }

  int m_w, m_h;
  std::vector<int64_t> m_sum;
};

}  // namespace

Rect wordsRect(Sprite* sprite) {
  if (!sprite->isVisible() || sprite->getAlpha() <= 0.0f) return Rect(0, 0, 0, 0);
  if (auto* area = dynamic_cast<TextArea*>(sprite)) {
    if (area->getText().length() == 0 || area->getWidth() <= 0 || area->getHeight() <= 0) return Rect(0, 0, 0, 0);
    // The box on the screen, and the letters' part of it.
    const Rect box = area->getBounds(), text = area->getTextRect();
    const int w = area->getWidth(), h = area->getHeight();
    return Rect(box.getLeft() + text.getLeft() * box.getWidth() / w, box.getTop() + text.getTop() * box.getHeight() / h,
                box.getLeft() + text.getRight() * box.getWidth() / w,
                box.getTop() + text.getBottom() * box.getHeight() / h);
  }
  if (auto* label = dynamic_cast<Label*>(sprite)) {
    if (label->getText().length() == 0) return Rect(0, 0, 0, 0);
    return label->getContentBounds();
  }
  return Rect(0, 0, 0, 0);
}

Qel::List<Rect> boardRects(GameMode* mode) {
  const Qel::List<Qel::SmartPtr<Sprite>> backgrounds = backgroundsOf(mode);
  Qel::List<Rect> rects;
  Qel::List<Qel::SmartPtr<Sprite>> sprites = mode->getSprites();
  for (int i = 0; i < sprites.size(); ++i) {
    Sprite* sprite = sprites[i].get();
    if (!sprite->isVisible() || sprite->getAlpha() <= 0.0f || isPlate(sprite)) continue;
    if (dynamic_cast<TextArea*>(sprite) || dynamic_cast<Label*>(sprite)) {
      const Rect words = wordsRect(sprite);
      if (!words.isEmpty()) rects.add(words);
      continue;
    }
    if (backgrounds.containsValue(sprites[i])) continue;
    const Rect drawn = sprite->getContentBounds();
    if (drawn.isEmpty() || isLarge(drawn)) continue;
    rects.add(drawn);
  }
  return rects;
}

Qel::SmartPtr<Sprite> show(GameMode* mode) {
  Qel::SmartPtr<Sprite> plate(new Sprite(IMAGE, 0, 0, LAYER));
  if (Qel::SmartPtr<Image> image = plate->getImage()) {
    Qel::SmartPtr<Image> centred = image->clone(false);
    centred->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
    plate->setImage(centred);
  }
  GameApp* app = GameApp::getInstance();
  const int screenW = app->getScreenWidth(), screenH = app->getScreenHeight();
  const Detail detail(mode, screenW, screenH);
  const Point size = plate->getBounds().getSize();
  // The board's things and the words, apart; the board's extent leaves out
  // the HUD and the frame's buttons, which still keep the plate off.
  Qel::List<Rect> things, words;
  Rect board(0, 0, 0, 0);
  const Qel::List<Qel::SmartPtr<Sprite>> backgrounds = backgroundsOf(mode);
  Qel::List<Qel::SmartPtr<Sprite>> sprites = mode->getSprites();
  for (int i = 0; i < sprites.size(); ++i) {
    Sprite* sprite = sprites[i].get();
    if (!sprite->isVisible() || sprite->getAlpha() <= 0.0f || isPlate(sprite)) continue;
    if (dynamic_cast<TextArea*>(sprite) || dynamic_cast<Label*>(sprite)) {
      const Rect r = wordsRect(sprite);
      if (!r.isEmpty()) words.add(r);
      continue;
    }
    if (backgrounds.containsValue(sprites[i])) continue;
    const Rect drawn = sprite->getContentBounds();
    if (drawn.isEmpty() || isLarge(drawn)) continue;
    things.add(drawn);
    if (puzzlehud::holds(sprites[i]) || sprite->getLayer() >= HMPuzzleDecorator::FRAME_LAYER) continue;
    board = board.isEmpty() ? drawn : board.unite(drawn);
  }
  if (board.isEmpty()) board = Rect(screenW / 2, screenH / 2, screenW / 2, screenH / 2, false);
  const int middleX = (board.left + board.right) / 2, middleY = (board.top + board.bottom) / 2;
  // What a row of the screen holds across the plate's width: 0 nothing,
  // 1 the board or drawing, 2 words.
  auto rowHolds = [&](int left, int right, int y) {
    const Rect row(left - GAP, y, right + GAP, y + 1);
    for (int i = 0; i < words.size(); ++i)
      if (Rect(words[i].left, words[i].top - GAP, words[i].right, words[i].bottom + GAP).intersects(row)) return 2;
    for (int i = 0; i < things.size(); ++i)
      if (things[i].intersects(row)) return 1;
    return detail.count(row) > 0 ? 1 : 0;
  };
  const int steps = static_cast<int>((1.0f - SMALLEST_SCALE) / SCALE_STEP + 0.5f);
  // The first run of free rows under (down) or over the board that takes
  // the plate, largest plate first; over the board, none past words (the
  // title). The plate stands in the run's middle.
  auto inBand = [&](bool down, float& scale, int& cy) {
    for (int s = 0; s <= steps; ++s) {
      scale = 1.0f - s * SCALE_STEP;
      const int w = static_cast<int>(size.x * scale), h = static_cast<int>(size.y * scale);
      const int left = std::clamp(middleX - w / 2, EDGE, screenW - EDGE - w);
      const int dir = down ? 1 : -1, from = down ? board.bottom + GAP : board.top - GAP - 1;
      const int end = down ? screenH - EDGE : EDGE - 1;
      int start = from;
      for (int y = from; down ? y <= end : y >= end; y += dir) {
        const int holds = y == end ? 2 : rowHolds(left, left + w, y);
        if (holds == 0) continue;
        if (std::abs(y - start) - 2 * GAP >= h) {
          cy = down ? (start + y) / 2 : (y + 1 + start + 1) / 2;
          return true;
        }
        if (holds == 2 && !down) break;
        start = y + dir;
      }
    }
    return false;
  };
  float scale = 1.0f;
  int cy = middleY;
  int cx = middleX;
  if (!inBand(true, scale, cy) && !inBand(false, scale, cy)) {
    // No band: the clear place of the screen nearest the board's middle,
    // largest plate first; else over the board's middle.
    auto clear = [&](const Rect& r) {
      const Rect wide(r.left - GAP, r.top - GAP, r.right + GAP, r.bottom + GAP);
      for (int i = 0; i < things.size(); ++i)
        if (things[i].intersects(wide)) return false;
      for (int i = 0; i < words.size(); ++i)
        if (words[i].intersects(wide)) return false;
      return detail.count(wide) == 0;
    };
    bool found = false;
    for (int s = 0; s <= steps && !found; ++s) {
      const float sc = 1.0f - s * SCALE_STEP;
      const int w = static_cast<int>(size.x * sc), h = static_cast<int>(size.y * sc);
      int64_t nearest = -1;
      for (int y = EDGE + h / 2; y <= screenH - EDGE - h / 2; y += SEARCH_STEP)
        for (int x = EDGE + w / 2; x <= screenW - EDGE - w / 2; x += SEARCH_STEP) {
          const int64_t dx = x - middleX, dy = y - middleY;
          if (nearest >= 0 && dx * dx + dy * dy >= nearest) continue;
          if (!clear(Rect(x - w / 2, y - h / 2, x - w / 2 + w, y - h / 2 + h))) continue;
          nearest = dx * dx + dy * dy;
          cx = x;
          cy = y;
          scale = sc;
          found = true;
        }
    }
    if (!found) {
      scale = 1.0f;
      cx = middleX;
      cy = middleY;
    }
  }
  const int w = static_cast<int>(size.x * scale);
  cx = std::clamp(cx, EDGE + w / 2, screenW - EDGE - w / 2);
  plate->setPositionInts(cx, cy);
  plate->setScaleXY(scale, scale);
  mode->addSprite(plate);
  plate->setAlpha(0.0f);
  plate->addController(new SCLinearFade(0.0f, 1.0f, FADE_IN_SECONDS, true));
  return plate;
}

}  // namespace solvedplate
