/*
 * Puts a line of text on a painted plate as two sprites, the plate below and the text one layer
 * above, and adds both to the game mode. The caller's Sign keeps references to the pair, which is
 * how a later call finds the old sign and takes it down before the new one goes up. With a time of
 * zero or more, each sprite gets its own controller queue that waits, fades and removes it.
 */
#include "puzzles/puzzlesign.h"

#include <qel2/trace.h>

#include <algorithm>
#include <cmath>

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "ui/textarea.h"

using Qel::SmartPtr;
using Qel::String;

namespace puzzlesign {

namespace {

void fadeAfter(const SmartPtr<Sprite>& s, float seconds, float alpha) {
  SCQueue* q = new SCQueue();
  q->add(new SCDelay(seconds));
  q->add(new SCLinearFade(alpha, 0.0f, 0.5f, true));
  q->add(new SCRemove());
  s->addController(q);
}

// A plate like the game's boards: rounded, a warm brown darkening downwards
// inside a gold rim.
SmartPtr<Image> platePicture(int w, int h) {
  // Width and height must be at least 25 (2 * radius + 1), since std::clamp needs a lower bound no
  // higher than its upper one.
  constexpr int radius = 12, rim = 3;
  const Color top(92, 70, 48, 255), bottom(52, 38, 26, 255), gold(205, 172, 100, 255);
  SmartPtr<Image> image = GameApp::getInstance()->createImage(w, h, true);
  image->lock();
  for (int y = 0; y < h; ++y) {
    const float t = h > 1 ? static_cast<float>(y) / static_cast<float>(h - 1) : 0.0f;
    auto mixed = [t](uint8_t a, uint8_t b) { return static_cast<int>(a + (b - a) * t); };
    const Color inside(mixed(top.r, bottom.r), mixed(top.g, bottom.g), mixed(top.b, bottom.b), 255);
    for (int x = 0; x < w; ++x) {
      // Distance inside the rounded outline.
      const int cx = std::clamp(x, radius, w - 1 - radius), cy = std::clamp(y, radius, h - 1 - radius);
      // Both offsets are zero unless the pixel lies within 12 of a side. Pixel (0, 0) is about 17
      // from the arc's centre (12, 12), so its depth is about -5 and it stays transparent; (4, 4)
      // gives 0.7, gold; (6, 6) gives 3.5, the inside colour.
      const float dx = static_cast<float>(x - cx), dy = static_cast<float>(y - cy);
      const float depth = static_cast<float>(radius) - std::sqrt(dx * dx + dy * dy);
      const int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
      const float in = (dx != 0.0f || dy != 0.0f) ? depth : static_cast<float>(edge);
      Color c(0, 0, 0, 0);
      if (in >= static_cast<float>(rim))
        c = inside;
      else if (in >= 0.0f)
        c = gold;
      image->setPixel(x, y, c);
    }
  }
  image->unlock();
  return image;
}

void drop(SmartPtr<Sprite>& s) {
  if (s && s->getOwnerMode()) s->getOwnerMode()->removeSprite(s);
  s = nullptr;
}

}  // namespace

void show(GameMode* mode, const String& text, const Rect& box, float seconds, Sign& sign) {
  QTRACE();
  hide(sign);
  SmartPtr<Sprite> plate(new Sprite(platePicture(box.getWidth(), box.getHeight()), box.left, box.top, LAYER));
  mode->addSprite(plate);
  SmartPtr<TextArea> line(new TextArea("Theme::Button", text.getChars(), box.getWidth() - 16, box.getHeight()));
  line->setLayer(LAYER + 1);
  line->setPositionInts(box.left + 8, box.top);
  mode->addSprite(SmartPtr<Sprite>(line));
  if (seconds >= 0.0f) {
    fadeAfter(plate, seconds, 1.0f);
    fadeAfter(SmartPtr<Sprite>(line), seconds, 1.0f);
  }
  sign.plate = plate;
  sign.text = SmartPtr<Sprite>(line);
}

Rect boxOver(const Rect& shows, int width, int height) {
  constexpr int gap = 12, titleBottom = 110;
  const int left = (shows.left + shows.right - width) / 2;
  // Midway between the title and the pictures, or under them without room.
  int top = (titleBottom + shows.top - height) / 2;
  // A height of 40 needs 64 free above the pictures. Pictures starting at 200 leave 90, so the box
  // spans 135 to 175; starting at 150 they leave 40, so the box goes 12 below them, or higher if
  // the screen ends first.
  if (shows.top - titleBottom < height + 2 * gap)
    top = std::min(shows.bottom + gap, GameApp::getInstance()->getScreenHeight() - height);
  return Rect(left, top, left + width, top + height);
}

void showRound(GameMode* mode, int round, int rounds, const Rect& shows, float seconds, Sign& sign) {
  GameApp* app = GameApp::getInstance();
  const String word = app->hasString("puzzle_round") ? String(app->getString("puzzle_round")) : String("Round");
  show(mode, word + String::format(" %d of %d", round, rounds), boxOver(shows, 300, 40), seconds, sign);
}

void hide(Sign& sign) {
  drop(sign.plate);
  drop(sign.text);
}

String shown(const Sign& sign) {
  auto* text = dynamic_cast<TextArea*>(sign.text.get());
  // A sign that faded by itself is still held in the Sign, so the mode and the alpha decide here,
  // not the pointer alone.
  if (!text || !text->getOwnerMode() || text->getAlpha() <= 0.0f) return String();
  return text->getText();
}

}  // namespace puzzlesign
