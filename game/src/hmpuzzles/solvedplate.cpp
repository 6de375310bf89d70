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

// A place for the plate: its centre and scale.
struct Place {
  Spot at;
  float scale;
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
  Qel::SmartPtr<Sprite> plate(new Sprite(IMAGE, SPOTS[0].x, SPOTS[0].y, LAYER));
  if (Qel::SmartPtr<Image> image = plate->getImage()) {
    Qel::SmartPtr<Image> centred = image->clone(false);
    centred->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
    plate->setImage(centred);
  }
  GameApp* app = GameApp::getInstance();
  const int screenW = app->getScreenWidth(), screenH = app->getScreenHeight();
  const Qel::List<Rect> board = boardRects(mode);
  const Detail detail(mode, screenW, screenH);
  const Point size = plate->getBounds().getSize();
  // The places in the order they are tried: the spots, a few pixels above
  // or below each, the whole plate before the smaller; then the screen's
  // points, nearest the first spot first; then the smallest plate.
  std::vector<Place> places;
  auto spots = [&](float scale) {
    for (const Spot& spot : SPOTS)
      for (int step = 0; step <= 2 * NUDGE_STEPS; ++step)
        places.push_back({{spot.x, spot.y + (step % 2 ? -1 : 1) * ((step + 1) / 2) * NUDGE_PIXELS}, scale});
  };
  auto screen = [&](float scale) {
    std::vector<Place> grid;
    for (int y = EDGE; y <= screenH - EDGE; y += SEARCH_STEP)
      for (int x = EDGE; x <= screenW - EDGE; x += SEARCH_STEP) grid.push_back({{x, y}, scale});
    auto far = [](const Place& p) {
      const int64_t dx = p.at.x - SPOTS[0].x, dy = p.at.y - SPOTS[0].y;
      return dx * dx + dy * dy;
    };
    std::stable_sort(grid.begin(), grid.end(), [&](const Place& a, const Place& b) { return far(a) < far(b); });
    places.insert(places.end(), grid.begin(), grid.end());
  };
  spots(1.0f);
  spots(SMALL_SCALE);
  screen(1.0f);
  screen(SMALL_SCALE);
  spots(SMALLEST_SCALE);
  screen(SMALLEST_SCALE);
  // The first place that covers least of the board, then least of what is
  // drawn on the backgrounds, keeping off the screen's edge.
  Place best = {SPOTS[0], 1.0f};
  int64_t leastBoard = -1, leastDetail = -1;
  for (const Place& place : places) {
    const int w = static_cast<int>(size.x * place.scale), h = static_cast<int>(size.y * place.scale);
    const Rect bounds(place.at.x - w / 2, place.at.y - h / 2, place.at.x - w / 2 + w, place.at.y - h / 2 + h);
    if (bounds.getLeft() < EDGE || bounds.getTop() < EDGE || bounds.getRight() > screenW - EDGE ||
        bounds.getBottom() > screenH - EDGE)
      continue;
    int64_t covered = 0;
    for (int i = 0; i < board.size(); ++i) covered += area(board[i].intersect(bounds));
    if (leastBoard >= 0 && covered > leastBoard) continue;
    const int64_t drawn = detail.count(bounds);
    if (leastBoard >= 0 && covered == leastBoard && drawn >= leastDetail) continue;
    leastBoard = covered;
    leastDetail = drawn;
    best = place;
    if (covered == 0 && drawn == 0) break;
  }
  plate->setPositionInts(best.at.x, best.at.y);
  plate->setScaleXY(best.scale, best.scale);
  mode->addSprite(plate);
  plate->setAlpha(0.0f);
  plate->addController(new SCLinearFade(0.0f, 1.0f, FADE_IN_SECONDS, true));
  return plate;
}

}  // namespace solvedplate
