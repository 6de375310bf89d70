#include "hmpuzzles/solvedplate.h"

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/image.h"
#include "graphics/sprite.h"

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

Qel::SmartPtr<Sprite> show(GameMode* mode, const char* image) {
  GameApp* app = GameApp::getInstance();
  // At its own size, not scaled up: a closing that shrinks what the puzzle
  // shows sets the scale of each picture anew.
  Qel::SmartPtr<Image> black = app->createImage(app->getScreenWidth(), app->getScreenHeight(), false);
  black->fill(Color(0, 0, 0, 255));
  Qel::SmartPtr<Sprite> veil(new Sprite(black, 0, 0, VEIL_LAYER));
  mode->addSprite(veil);
  fadeIn(veil.get(), VEIL_ALPHA);

  Qel::SmartPtr<Sprite> plate = makePlate(image);
  mode->addSprite(plate);
  fadeIn(plate.get(), 1.0f);
  return plate;
}

}  // namespace solvedplate
