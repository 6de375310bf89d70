#include "hmpuzzles/solvedplate.h"

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/image.h"
#include "graphics/sprite.h"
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

// Shows the sprite from nothing to the alpha after the delay.
void fadeIn(Sprite* sprite, float alpha) {
  sprite->setAlpha(0.0f);
  SCQueue* q = new SCQueue();
  q->add(new SCDelay(DELAY_SECONDS));
  q->add(new SCLinearFade(0.0f, alpha, FADE_IN_SECONDS, true));
  sprite->addController(q);
}

}  // namespace

Rect plateRect() { return makePlate()->getBounds(); }

int plateCentreY(GameMode* mode) {
  GameApp* app = GameApp::getInstance();
  const Rect plate = plateRect();
  const int half = plate.getHeight() / 2;
  const int low = LOW_BOTTOM - half;
  if (!mode) return low;
  const int screen = app->getScreenWidth() * app->getScreenHeight();
  const Qel::List<Qel::SmartPtr<Sprite>> sprites = mode->getSprites();
  // How much of the board's pictures the plate would hide with its middle at y.
  auto covered = [&](int y) {
    const Rect at(plate.left, y - half, plate.right, y - half + plate.getHeight());
    long sum = 0;
    for (int i = 0; i < sprites.size(); ++i) {
      Sprite* s = sprites[i].get();
      if (!s->isVisible() || s->getAlpha() <= 0.0f || s->getLayer() >= VEIL_LAYER || !s->getImage()) continue;
      // Words say what to do; they are no part of the board.
      if (!startclear::wordsOf(s).isEmpty()) continue;
      const Rect r = s->getContentBounds();
      // A backdrop or the frame lies under every place alike.
      if (r.getWidth() <= 0 || r.getHeight() <= 0 || r.getWidth() * r.getHeight() > screen / 2) continue;
      if (!r.intersects(at)) continue;
      const Rect both = r.intersect(at);
      sum += static_cast<long>(both.getWidth()) * both.getHeight();
    }
    return sum;
  };
  long best = covered(low);
  if (best <= static_cast<long>(HIDES_SHARE * static_cast<float>(plate.getWidth() * plate.getHeight()))) return low;
  int bestY = low;
  for (const int y : {(PANEL_TOP + PANEL_BOTTOM) / 2, TITLE_BOTTOM + half}) {
    const long c = covered(y);
    if (c < best) {
      best = c;
      bestY = y;
    }
  }
  return bestY;
}

Qel::SmartPtr<Sprite> show(GameMode* mode, const char* image) {
  GameApp* app = GameApp::getInstance();
  const int plateY = plateCentreY(mode);
  // At its own size, not scaled up: a closing that shrinks what the puzzle
  // shows sets the scale of each picture anew.
  Qel::SmartPtr<Image> black = app->createImage(app->getScreenWidth(), app->getScreenHeight(), false);
  black->fill(Color(0, 0, 0, 255));
  Qel::SmartPtr<Sprite> veil(new Sprite(black, 0, 0, VEIL_LAYER));
  mode->addSprite(veil);
  fadeIn(veil.get(), VEIL_ALPHA);

  Qel::SmartPtr<Sprite> plate = makePlate(image);
  plate->setPositionInts(app->getScreenWidth() / 2, plateY);
  mode->addSprite(plate);
  fadeIn(plate.get(), 1.0f);
  return plate;
}

}  // namespace solvedplate
