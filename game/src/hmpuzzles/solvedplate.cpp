#include "hmpuzzles/solvedplate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/image.h"
#include "graphics/sprite.h"
#include "hmpuzzles/puzzlehud.h"
#include "puzzles/startclear.h"

namespace solvedplate {

namespace {

// The plate's picture with its insertion point at its middle.
Qel::SmartPtr<Sprite> makePlate(const char* image = IMAGE) {
  Qel::SmartPtr<Sprite> plate(new Sprite(image, 0, 0, LAYER));
  if (Qel::SmartPtr<Image> image = plate->getImage()) {
    Qel::SmartPtr<Image> centred = image->clone(false);
    centred->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
    plate->setImage(centred);
  }
  GameApp* app = GameApp::getInstance();
  plate->setPositionInts(app->getScreenWidth() / 2, app->getScreenHeight() / 2);
  return plate;
}

// The plate's picture drawn anew at the size of the rect, each pixel the
// mean of those it covers, with its insertion point at its middle. A
// picture, not a scale: a closing sets the scale of each picture anew.
Qel::SmartPtr<Image> shrunk(const Qel::SmartPtr<Image>& from, const Rect& to) {
  if (!from) return from;
  const int w = to.getWidth(), h = to.getHeight(), fw = from->getWidth(), fh = from->getHeight();
  Qel::SmartPtr<Image> out = GameApp::getInstance()->createImage(w, h, true);
  from->lockForRead();
  out->lock();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int x0 = x * fw / w, x1 = std::max(x0 + 1, (x + 1) * fw / w);
      const int y0 = y * fh / h, y1 = std::max(y0 + 1, (y + 1) * fh / h);
      long r = 0, g = 0, b = 0, a = 0, n = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx, ++n) {
          const Color c = from->getCanvasPixel(sx, sy);
          r += c.r * c.a;
          g += c.g * c.a;
          b += c.b * c.a;
          a += c.a;
        }
      out->setPixel(x, y, a > 0 ? Color(r / a, g / a, b / a, a / n) : Color(0, 0, 0, 0));
    }
  out->unlock();
  from->unlock();
  out->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
  return out;
}

// Shows the sprite from nothing to the alpha after the delay.
void fadeIn(Sprite* sprite, float alpha) {
  sprite->setAlpha(0.0f);
  SCQueue* q = new SCQueue();
  q->add(new SCDelay(DELAY_SECONDS));
  q->add(new SCLinearFade(0.0f, alpha, FADE_IN_SECONDS, true));
  sprite->addController(q);
}

// Sets the plate in its place over its mode, at its size there, and is done.
class Place : public SpriteController {
 public:
  explicit Place(const char* image) : m_image(image) {}
  bool update(float, const Qel::SmartPtr<Sprite>& plate) override {
    const Rect at = placeIn(plate->getOwnerMode());
    if (at.getWidth() != plate->getBounds().getWidth()) plate->setImage(shrunk(makePlate(m_image)->getImage(), at));
    plate->setPositionInts(at.left + at.getWidth() / 2, at.top + at.getHeight() / 2);
    return true;
  }
  bool finish(const Qel::SmartPtr<Sprite>& plate) override { return update(0.0f, plate); }

 private:
  const char* m_image;
};

}  // namespace

Rect plateRect() { return makePlate()->getBounds(); }

Rect placeIn(GameMode* mode) {
  GameApp* app = GameApp::getInstance();
  const Rect full = plateRect();
  const int cx = app->getScreenWidth() / 2;
  // The plate of the scale with its bottom at y.
  auto plateAt = [&](float scale, int bottom) {
    const int w = static_cast<int>(std::lround(full.getWidth() * scale));
    const int h = static_cast<int>(std::lround(full.getHeight() * scale));
    return Rect(cx - w / 2, bottom - h, cx - w / 2 + w, bottom);
  };
  const Rect low = plateAt(1.0f, LOW_BOTTOM);
  if (!mode) return low;
  // What the board shows: its pieces and marks, and the bigger parts they
  // lie on.
  const Rect panel(PANEL_LEFT, PANEL_TOP, PANEL_RIGHT, PANEL_BOTTOM);
  const long screen = static_cast<long>(app->getScreenWidth()) * app->getScreenHeight();
  auto area = [](const Rect& r) { return static_cast<long>(r.getWidth()) * r.getHeight(); };
  std::vector<Rect> pieces, parts;
  const Qel::List<Qel::SmartPtr<Sprite>> sprites = mode->getSprites();
  for (int i = 0; i < sprites.size(); ++i) {
    Sprite* s = sprites[i].get();
    if (!s->isVisible() || s->getAlpha() <= 0.0f || s->getLayer() >= EFFECT_LAYER || !s->getImage()) continue;
    // Words say what to do; the HUD is no part of the board.
    if (!startclear::wordsOf(s).isEmpty() || puzzlehud::holds(sprites[i])) continue;
    Rect r = s->getContentBounds();
    // A turning picture (a gear) reaches as far as its farthest corner from
    // its pivot, whichever way it stands next.
    if (std::fmod(std::fabs(s->getRotation()), 90.0f) > 0.01f) {
      const Rect data = s->getImage()->getDataRect();
      float sx = 1.0f, sy = 1.0f;
      s->getScaleXY(sx, sy);
      float reach = 0.0f;
      for (const int x : {data.left, data.right})
        for (const int y : {data.top, data.bottom}) reach = std::max(reach, std::hypot(x * sx, y * sy));
      const Point pivot = s->getPosition();
      const int px = static_cast<int>(pivot.x), py = static_cast<int>(pivot.y), d = static_cast<int>(std::ceil(reach));
      r = Rect(px - d, py - d, px + d, py + d);
    }
    if (r.getWidth() <= 0 || r.getHeight() <= 0 || !r.intersects(panel)) continue;
    if (area(r.intersect(panel)) >= static_cast<long>(BACKDROP_SHARE * static_cast<float>(area(panel)))) continue;
    if (area(r) <= static_cast<long>(PIECE_SHARE * static_cast<float>(screen)))
      pieces.push_back(Rect(r.left - PIECE_GAP, r.top - PIECE_GAP, r.right + PIECE_GAP, r.bottom + PIECE_GAP));
    else
      parts.push_back(r);
  }
  auto hidden = [&](const std::vector<Rect>& under, const Rect& at) {
    long sum = 0;
    for (const Rect& r : under)
      if (r.intersects(at)) sum += area(r.intersect(at));
    return sum;
  };
  // Each place of the scale from low on the panel up to below the title,
  // the nearest to the low place first.
  auto places = [&](float scale) {
    std::vector<Rect> out;
    const int h = plateAt(scale, LOW_BOTTOM).getHeight();
    for (int bottom = LOW_BOTTOM; bottom - h >= TITLE_BOTTOM; bottom -= 2) out.push_back(plateAt(scale, bottom));
    return out;
  };
  for (int tenths = 10; tenths >= static_cast<int>(std::lround(MIN_SCALE * 10)); --tenths)
    for (const Rect& at : places(static_cast<float>(tenths) / 10.0f))
      if (hidden(pieces, at) == 0 && hidden(parts, at) == 0) return at;
  Rect best;
  long least = -1;
  for (const Rect& at : places(MIN_SCALE)) {
    if (hidden(pieces, at) > 0) continue;
    const long c = hidden(parts, at);
    if (least < 0 || c < least) {
      least = c;
      best = at;
    }
  }
  if (least >= 0) return best;
  for (const Rect& at : places(1.0f)) {
    const long c = hidden(pieces, at) + hidden(parts, at);
    if (least < 0 || c < least) {
      least = c;
      best = at;
    }
  }
  return best;
}

Qel::SmartPtr<Sprite> show(GameMode* mode, const char* image) {
  GameApp* app = GameApp::getInstance();
  // At its own size, not scaled up: a closing that shrinks what the puzzle
  // shows sets the scale of each picture anew.
  Qel::SmartPtr<Image> black = app->createImage(app->getScreenWidth(), app->getScreenHeight(), false);
  black->fill(Color(0, 0, 0, 255));
  Qel::SmartPtr<Sprite> veil(new Sprite(black, 0, 0, VEIL_LAYER));
  mode->addSprite(veil);
  fadeIn(veil.get(), VEIL_ALPHA);

  // Low on the panel until the last move has landed (a mark may come with
  // it); then in its place.
  Qel::SmartPtr<Sprite> plate = makePlate(image);
  const Rect low = placeIn(nullptr);
  plate->setPositionInts(low.left + low.getWidth() / 2, low.top + low.getHeight() / 2);
  mode->addSprite(plate);
  plate->setAlpha(0.0f);
  SCQueue* q = new SCQueue();
  q->add(new SCDelay(DELAY_SECONDS));
  q->add(new Place(image));
  q->add(new SCLinearFade(0.0f, 1.0f, FADE_IN_SECONDS, true));
  plate->addController(q);
  return plate;
}

}  // namespace solvedplate
