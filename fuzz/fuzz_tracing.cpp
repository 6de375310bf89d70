// Tracing puzzle trees: any text read as the tree of the outline puzzle and
// then of the symbol-paint puzzle. Every word of the text is also served as
// a small mask picture of four colour sections (one of them half clear) and
// a clear half, so that any image name resolves. Each puzzle is pushed,
// updated, and stroked over a grid of points with presses, moves, long
// jumps and releases, then run to its end (or ended by the harness). Script
// errors are the puzzle's fatal errors and assertions and a missing sound
// the resource lookup's error; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/gameapp.h"
#include "enginekit.h"
#include "puzzles/puzzle.h"
#include "hmpuzzles/pz2-outline.h"
#include "hmpuzzles/pz2-symbolpaint.h"
#include "qel2/error.h"

namespace {

// An 18 by 18 mask of four colour sections (one of them half clear) and a
// clear half.
Color sectionAt(int x, int y) {
  if (x >= 12) return Color(0, 0, 0, 0);
  if (y < 6) return x < 6 ? Color(200, 0, 0, 255) : Color(0, 200, 0, 255);
  if (y < 12) return x < 6 ? Color(0, 0, 200, 255) : Color(200, 0, 0, 128);
  return Color(200, 200, 0, 255);
}

bool onStack(GameApp* app, Puzzle* puzzle) { return app->getTopMode() == static_cast<GameMode*>(puzzle); }

void stroke(GameApp* app, Puzzle* puzzle, int x, int y, int step) {
  app->dispatchMouseButtonDown(step % 7 == 0 ? 3 : 1, x, y);
  for (int k = 1; k <= 6 && onStack(app, puzzle); ++k) app->dispatchMouseMove(x + k * (step % 4), y + k * 2, true);
  if (!onStack(app, puzzle)) return;
  // A long jump, then a return near the start.
  app->dispatchMouseMove(x + 40, y - 30, true);
  app->dispatchMouseMove(x + 1, y + 1, true);
  if (step % 3 != 0) app->dispatchMouseButtonUp(1, x + 1, y + 1);
}

template <class M>
void play(GameApp* app, const std::vector<fuzz::File>& files) {
  if (!fuzz::useFiles(files)) return;
  fuzz::servePictures(fuzz::wordsOf(files[0].bytes, ",[]{}=", true), 18, 18, sectionAt);
  // The stack owns the puzzle from the push on, also when the push raises.
  Puzzle* puzzle = new Puzzle("t.tree");
  puzzle->adoptListener(Qel::SmartPtr<PuzzleListener>(new M(puzzle)));
  try {
    app->pushMode(puzzle);
    int step = 0;
    for (int y = 0; y < 120 && onStack(app, puzzle); y += 12) {
      for (int x = 0; x < 120 && onStack(app, puzzle); x += 12) {
        puzzle->update(0.05f);
        if (!onStack(app, puzzle)) break;
        stroke(app, puzzle, x, y, ++step);
      }
    }
    for (int frame = 0; frame < 20 && onStack(app, puzzle); ++frame) puzzle->update(0.3f);
  } catch (const Qel::FatalErrorException&) {
  } catch (const Qel::AssertFailException&) {
  } catch (const Qel::ResourceException&) {
  }
  // Whatever is left ends here, with all else of the input.
  fuzz::endInput();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<fuzz::File> files{{"t.tree", text}};
  GameApp* app = fuzz::app();
  play<PzOutline>(app, files);
  play<PzSymbolPaint>(app, files);
  return 0;
}
