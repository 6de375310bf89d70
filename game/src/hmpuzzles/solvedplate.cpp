#include "hmpuzzles/solvedplate.h"

#include "anim/appearancecontrollers.h"
#include "classic/puzzlemode.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/image.h"
#include "graphics/sprite.h"
#include "puzzles/puzzle.h"
#include "ui/label.h"
#include "ui/textarea.h"

namespace solvedplate {

namespace {

bool isWords(Sprite* sprite) { return dynamic_cast<TextArea*>(sprite) || dynamic_cast<Label*>(sprite); }

Qel::List<Qel::SmartPtr<Sprite>> backgroundsOf(GameMode* mode) {
  if (auto* tree = dynamic_cast<Puzzle*>(mode)) return tree->getBackgrounds();
  if (auto* classic = dynamic_cast<PuzzleMode*>(mode)) return classic->getBackgrounds();
  return Qel::List<Qel::SmartPtr<Sprite>>();
}

int64_t area(const Rect& r) { return int64_t(r.getWidth()) * r.getHeight(); }

}  // namespace

Qel::List<Rect> boardRects(GameMode* mode) {
  GameApp* app = GameApp::getInstance();
  const int64_t screen = int64_t(app->getScreenWidth()) * app->getScreenHeight();
  const Qel::List<Qel::SmartPtr<Sprite>> backgrounds = backgroundsOf(mode);
  Qel::List<Rect> rects;
  Qel::List<Qel::SmartPtr<Sprite>> sprites = mode->getSprites();
  for (int i = 0; i < sprites.size(); ++i) {
    Sprite* sprite = sprites[i].get();
    if (!sprite->isVisible() || sprite->getAlpha() <= 0.0f || isWords(sprite)) continue;
    if (sprite->getLayer() == LAYER && sprite->getImage() && sprite->getImage()->getName() == IMAGE) continue;
    if (backgrounds.containsValue(sprites[i])) continue;
    const Rect drawn = sprite->getContentBounds();
    if (drawn.isEmpty() || 2 * area(drawn) >= screen) continue;
    rects.add(drawn);
  }
  return rects;
}

Qel::SmartPtr<Sprite> show(GameMode* mode) {
  Qel::SmartPtr<Sprite> plate(new Sprite(IMAGE, SPOTS[0].x, SPOTS[0].y, LAYER));
  if (Qel::SmartPtr<Image> image = plate->getImage()) {
    Qel::SmartPtr<Image> centred = image->clone(false);
    centred->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
    plate->setImage(centred);
  }
  // The first spot, or a few pixels above or below it, where the plate
  // covers nothing of the board and keeps off the screen's edge; failing
  // that the same for a smaller plate; failing that where it covers least.
  GameApp* app = GameApp::getInstance();
  const Qel::List<Rect> board = boardRects(mode);
  const Point size = plate->getBounds().getSize();
  Spot best = SPOTS[0];
  float bestScale = 1.0f;
  int64_t least = -1;
  for (const float scale : {1.0f, SMALL_SCALE}) {
    const int w = static_cast<int>(size.x * scale), h = static_cast<int>(size.y * scale);
    for (const Spot& spot : SPOTS) {
      for (int step = 0; step <= 2 * NUDGE_STEPS && least != 0; ++step) {
        const Spot at = {spot.x, spot.y + (step % 2 ? -1 : 1) * ((step + 1) / 2) * NUDGE_PIXELS};
        const Rect bounds(at.x - w / 2, at.y - h / 2, at.x - w / 2 + w, at.y - h / 2 + h);
        if (bounds.getLeft() < EDGE || bounds.getTop() < EDGE || bounds.getRight() > app->getScreenWidth() - EDGE ||
            bounds.getBottom() > app->getScreenHeight() - EDGE)
          continue;
        int64_t covered = 0;
        for (int i = 0; i < board.size(); ++i) covered += area(board[i].intersect(bounds));
        if (least < 0 || covered < least) {
          least = covered;
          best = at;
          bestScale = scale;
        }
      }
    }
  }
  plate->setPositionInts(best.x, best.y);
  plate->setScaleXY(bestScale, bestScale);
  mode->addSprite(plate);
  plate->setAlpha(0.0f);
  plate->addController(new SCLinearFade(0.0f, 1.0f, FADE_IN_SECONDS, true));
  // Words the plate would half cover go as it comes.
  const Rect bounds = plate->getBounds();
  Qel::List<Qel::SmartPtr<Sprite>> sprites = mode->getSprites();
  for (int i = 0; i < sprites.size(); ++i) {
    Sprite* sprite = sprites[i].get();
    if (!isWords(sprite)) continue;
    if (!sprite->getBounds().intersects(bounds)) continue;
    sprite->addController(new SCLinearFade(sprite->getAlpha(), 0.0f, FADE_IN_SECONDS, true));
  }
  return plate;
}

}  // namespace solvedplate
