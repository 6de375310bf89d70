#include "hmpuzzles/solvedplate.h"

#include "anim/appearancecontrollers.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/image.h"
#include "graphics/sprite.h"

namespace solvedplate {

namespace {

// The plate's picture with its insertion point at its middle.
Qel::SmartPtr<Sprite> makePlate() {
  Qel::SmartPtr<Sprite> plate(new Sprite(IMAGE, 0, 0, LAYER));
  if (Qel::SmartPtr<Image> image = plate->getImage()) {
    Qel::SmartPtr<Image> centred = image->clone(false);
    centred->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
    plate->setImage(centred);
  }
  GameApp* app = GameApp::getInstance();
  plate->setPositionInts(app->getScreenWidth() / 2, app->getScreenHeight() / 2);
  return plate;
}

}  // namespace

Rect plateRect() { return makePlate()->getBounds(); }

Qel::SmartPtr<Sprite> show(GameMode* mode) {
  GameApp* app = GameApp::getInstance();
  const int side = 100;
  Qel::SmartPtr<Image> black = app->createImage(side, side, false);
  black->fill(Color(0, 0, 0, 255));
  Qel::SmartPtr<Sprite> veil(new Sprite(black, 0, 0, VEIL_LAYER));
  veil->setScaleXY(static_cast<float>(app->getScreenWidth()) / side, static_cast<float>(app->getScreenHeight()) / side);
  mode->addSprite(veil);
  veil->setAlpha(0.0f);
  veil->addController(new SCLinearFade(0.0f, VEIL_ALPHA, FADE_IN_SECONDS, true));

  Qel::SmartPtr<Sprite> plate = makePlate();
  mode->addSprite(plate);
  plate->setAlpha(0.0f);
  plate->addController(new SCLinearFade(0.0f, 1.0f, FADE_IN_SECONDS, true));
  return plate;
}

}  // namespace solvedplate
