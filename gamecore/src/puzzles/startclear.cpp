#include "puzzles/startclear.h"

#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/sprite.h"
#include "ui/label.h"
#include "ui/textarea.h"

namespace startclear {

Rect wordsOf(Sprite* sprite) {
  if (!sprite->isVisible() || sprite->getAlpha() <= 0.0f) return Rect(0, 0, 0, 0);
  if (auto* area = dynamic_cast<TextArea*>(sprite)) {
    if (area->getText().length() == 0 || area->getWidth() <= 0 || area->getHeight() <= 0) return Rect(0, 0, 0, 0);
    // The box on the screen, and the letters' part of it.
    const Rect box = area->getBounds(), text = area->getTextRect();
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
    if (!r.isEmpty()) out.add(Rect(r.left - WORDS_GAP, r.top - WORDS_GAP, r.right + WORDS_GAP, r.bottom + WORDS_GAP));
  }
  return out;
}

Rect onScreen(const Rect& area) {
  GameApp* app = GameApp::getInstance();
  return area.intersect(Rect(0, 0, app->getScreenWidth(), app->getScreenHeight()));
}

}  // namespace startclear
