#include "hmpuzzles/solvedplate.h"

#include "anim/appearancecontrollers.h"
#include "core/gamemode.h"
#include "graphics/image.h"
#include "graphics/sprite.h"
#include "ui/label.h"
#include "ui/textarea.h"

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
  // Words the plate would half cover go as it comes.
  const Rect bounds = plate->getBounds();
  Qel::List<Qel::SmartPtr<Sprite>> sprites = mode->getSprites();
  for (int i = 0; i < sprites.size(); ++i) {
    Sprite* sprite = sprites[i].get();
    if (!dynamic_cast<TextArea*>(sprite) && !dynamic_cast<Label*>(sprite)) continue;
    if (!sprite->getBounds().intersects(bounds)) continue;
    sprite->addController(new SCLinearFade(sprite->getAlpha(), 0.0f, FADE_IN_SECONDS, true));
  }
  return plate;
}

}  // namespace solvedplate
