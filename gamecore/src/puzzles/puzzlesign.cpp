#include "puzzles/puzzlesign.h"

#include <qel2/trace.h>

#include <algorithm>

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

void drop(SmartPtr<Sprite>& s) {
  if (s && s->getOwnerMode()) s->getOwnerMode()->removeSprite(s);
  s = nullptr;
}

}  // namespace

void show(GameMode* mode, const String& text, const Rect& box, float seconds, Sign& sign) {
  QTRACE();
  hide(sign);
  SmartPtr<Image> dark = GameApp::getInstance()->createImage(box.getWidth(), box.getHeight(), false);
  dark->fill(Color(20, 16, 12, 255));
  SmartPtr<Sprite> plate(new Sprite(dark, box.left, box.top, LAYER));
  plate->setAlpha(0.8f);
  mode->addSprite(plate);
  SmartPtr<TextArea> line(new TextArea("Theme::Button", text.getChars(), box.getWidth() - 16, box.getHeight()));
  line->setLayer(LAYER + 1);
  line->setPositionInts(box.left + 8, box.top);
  mode->addSprite(SmartPtr<Sprite>(line));
  if (seconds >= 0.0f) {
    fadeAfter(plate, seconds, 0.8f);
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
  if (shows.top - titleBottom < height + 2 * gap)
    top = std::min(shows.bottom + gap, GameApp::getInstance()->getScreenHeight() - height);
  return Rect(left, top, left + width, top + height);
}

void showRound(GameMode* mode, int round, const Rect& shows, float seconds, Sign& sign) {
  GameApp* app = GameApp::getInstance();
  const String word = app->hasString("puzzle_round") ? String(app->getString("puzzle_round")) : String("Round");
  show(mode, word + String::format(" %d", round), boxOver(shows, 300, 40), seconds, sign);
}

void hide(Sign& sign) {
  drop(sign.plate);
  drop(sign.text);
}

String shown(const Sign& sign) {
  auto* text = dynamic_cast<TextArea*>(sign.text.get());
  if (!text || !text->getOwnerMode() || text->getAlpha() <= 0.0f) return String();
  return text->getText();
}

}  // namespace puzzlesign
