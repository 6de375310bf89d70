#include "hmpuzzles/solvedplate.h"

#include "anim/appearancecontrollers.h"
#include "core/gamemode.h"
#include "graphics/image.h"
#include "graphics/sprite.h"

namespace solvedplate {

Qel::SmartPtr<Sprite> show(GameMode* mode) {
  Qel::SmartPtr<Sprite> plate(new Sprite(IMAGE, CENTRE_X, CENTRE_Y, LAYER));
  if (Qel::SmartPtr<Image> image = plate->getImage()) {
    Qel::SmartPtr<Image> centred = image->clone(false);
    centred->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
    plate->setImage(centred);
  }
  mode->addSprite(plate);
  plate->setAlpha(0.0f);
  plate->addController(new SCLinearFade(0.0f, 1.0f, FADE_IN_SECONDS, true));
  return plate;
}

}  // namespace solvedplate
