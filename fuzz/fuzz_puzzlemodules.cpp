// The framework's jigsaw, piece-placing and grid-rotate modules: the first
// byte of the input chooses the module ('j', 'p' or 'g'; any other byte by
// its value), the rest is the puzzle's tree file. Every word of the tree is
// also served as a small opaque picture, so that any image name resolves.
// The puzzle is pushed with the module, dragged, clicked with every button
// and updated over a grid of points, and ended. Script errors are the
// fatal errors and assertions, and a missing resource the lookup's error;
// anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/gameapp.h"
#include "enginekit.h"
#include "puzzles/gridrotatemodule.h"
#include "puzzles/jigsawmodule.h"
#include "puzzles/placingmodule.h"
#include "qel2/error.h"
#include "testing/fakeplatform.h"

namespace {

// A 24 by 24 opaque picture.
Color opaque(int, int) { return Color(200, 40, 40, 255); }

bool onStack(GameApp* app, GameMode* mode) { return app->getTopMode() == mode; }

void frame(GameApp* app, int ms) {
  static_cast<FakePlatform*>(app->getPlatform())->advanceTicks(static_cast<unsigned int>(ms));
  int last = 0, next = 0;
  app->frameStep(last, next, false);
}

// The puzzle is deleted by the frame step after it ends: only the mode
// pointer taken while it lived is compared afterwards.
void play(GameApp* app, GameMode* puzzle) {
  FakePlatform* platform = static_cast<FakePlatform*>(app->getPlatform());
  app->pushMode(puzzle);
  frame(app, 20);
  const int buttons[] = {1, 4, 1, 8, 1, 16, 2};
  int step = 0;
  for (int y = 10; y < 600 && onStack(app, puzzle); y += 75) {
    for (int x = 10; x < 800 && onStack(app, puzzle); x += 75) {
      const int button = buttons[step++ % 7];
      const int dx = 13 * (step % 4), dy = 9 * (step % 3);
      platform->setMouseButtonDown(1, button == 1);
      app->dispatchMouseButtonDown(button, x, y);
      app->dispatchMouseMove(x + dx, y + dy, true);
      platform->setMouseButtonDown(1, false);
      app->dispatchMouseButtonUp(button, x + dx, y + dy);
      frame(app, step % 5 == 0 ? 280 : 40);
    }
  }
  for (int i = 0; i < 10 && onStack(app, puzzle); ++i) frame(app, 100);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const char kind = static_cast<char>(data[0]);
  const std::string tree(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (tree.find('\0') != std::string::npos) return 0;
  std::vector<fuzz::File> files{{"m.tree", tree}};
  if (!fuzz::useFiles(files)) return 0;
  GameApp* app = fuzz::app();
  fuzz::servePictures(fuzz::wordsOf(tree, "=,{}[]\"", false), 24, 24, opaque);

  Puzzle* puzzle = new Puzzle("m.tree");
  const int which = kind == 'j' ? 0 : kind == 'p' ? 1 : kind == 'g' ? 2 : static_cast<unsigned char>(kind) % 3;
  PuzzleListener* module = nullptr;
  if (which == 0)
    module = new PzJigsaw(puzzle);
  else if (which == 1)
    module = new PzPiecePlacing(puzzle);
  else
    module = new PzGridRotate(puzzle);
  puzzle->adoptListener(module);
  GameMode* mode = puzzle;
  try {
    play(app, mode);
  } catch (const Qel::FatalErrorException&) {
  } catch (const Qel::AssertFailException&) {
  } catch (const Qel::ResourceException&) {
  }
  // Whatever is left of the puzzle ends here, with all else of the input.
  fuzz::endInput();
  return 0;
}
