/*
 * Builds a caption from an edge, a plate and the words, sized by the measured text and moved
 * together away from the rectangles to keep clear. Each part gets its own equal queue of fades, so
 * they come and go as one. show() begins with drop(), so a plate holds one caption at a time. The
 * pointers keep the sprites after they have faded, until the next show() or drop().
 */
#include "captionplate.h"

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/font.h"
#include "hmtipmode.h"
#include "ui/textarea.h"

using Qel::List;
using Qel::SmartPtr;

namespace {

constexpr const char* kFont = "HM::WelcomePlayer";

SmartPtr<Sprite> filledBox(GameApp* app, const Rect& r, const Color& colour, int layer) {
  SmartPtr<Image> image = app->createImage(8, 8, true);
  image->fill(colour);
  SmartPtr<Sprite> sprite = new Sprite(image, r.left, r.top, layer);
  // The small picture is stretched to the rectangle: a width of 400 gives a scale of 50.
  sprite->setScaleXY(r.getWidth() / 8.0f, r.getHeight() / 8.0f);
  return sprite;
}

}  // namespace

void CaptionPlate::show(GameMode* mode, const Qel::String& words, int top, int backLayer, int textLayer,
                        float seconds, const List<Rect>& keepClear) {
  drop(mode);
  GameApp* app = GameApp::getInstance();
  SmartPtr<TextArea> area = new TextArea(kFont, words.getChars(), app->getScreenWidth() - 80, 40);
  // Leaving before the member is set keeps all three pointers empty, so isShowing() is false.
  if (!area->getFont()) return;
  text = area;
  const int w = text->getFont()->getTextWidth(words.getChars());
  const int h = text->getFont()->getLineHeight();
  int left = (app->getScreenWidth() - w) / 2;
  Rect inner(left - 28, top - 10, left + w + 28, top + h + 10);
  const Rect outer(inner.left - 2, inner.top - 2, inner.right + 2, inner.bottom + 2);
  const Point at = clearPlace(outer, outer.getCenter(), keepClear, app->getScreenWidth(), app->getScreenHeight());
  // One shift in whole pixels serves plate, edge and words, so they stay aligned.
  const int dx = static_cast<int>(at.x - outer.getCenter().x), dy = static_cast<int>(at.y - outer.getCenter().y);
  inner.offset(dx, dy);
  left += dx;
  top += dy;
  edge = filledBox(app, Rect(inner.left - 2, inner.top - 2, inner.right + 2, inner.bottom + 2),
                   Color(230, 200, 130, 255), backLayer - 1);
  plate = filledBox(app, inner, Color(40, 28, 52, 240), backLayer);
  text->setLayer(textLayer);
  text->setPositionInts(left, top);
  Sprite* sprites[] = {edge.get(), plate.get(), text.get()};
  for (Sprite* sprite : sprites) {
    mode->addSprite(sprite);
    sprite->setAlpha(0.0f);
    List<SpriteController*> steps;
    steps.add(new SCLinearFade(0.0f, 1.0f, 0.4f, true));
    // With a negative time the queue ends after the fade in, and the caption stays until drop().
    if (seconds < 0.0f) {
      sprite->addController(new SCQueue(steps));
      continue;
    }
    steps.add(new SCDelay(seconds));
    steps.add(new SCLinearFade(1.0f, 0.0f, 0.6f, true));
    sprite->addController(new SCQueue(steps));
  }
}

void CaptionPlate::drop(GameMode* mode) {
  Sprite* sprites[] = {edge.get(), plate.get(), text.get()};
  for (Sprite* sprite : sprites)
    if (sprite && mode->hasSprite(sprite)) mode->removeSprite(sprite);
  edge = plate = SmartPtr<Sprite>();
  text = SmartPtr<TextArea>();
}

// A caption just added has alpha zero but already its queue, so alpha alone would call it gone.
bool CaptionPlate::isShowing() const { return text && (text->getControllerCount() > 0 || text->getAlpha() > 0.0f); }
