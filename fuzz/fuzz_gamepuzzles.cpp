// The game's colours, route-finder, riders and remove-pairs puzzles: the
// input's first line names the kind ("colors", "laptop", "riders" or
// "rmvpairs"), the rest is the puzzle's tree file. Every word of the tree is
// also served as a small picture, opaque in its left half, so that any
// image name resolves; the route finder's arrows are always there. The
// puzzle is pushed with its module, clicked, scrolled and dragged over a
// grid of points and updated on the way. Script errors are the tree's
// fatal errors and assertions and a missing resource the lookup's error;
// anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/gameapp.h"
#include "enginekit.h"
#include "hmpuzzles/pz2-color.h"
#include "hmpuzzles/pz2-gps.h"
#include "hmpuzzles/pz2-riders.h"
#include "hmpuzzles/pz2-rmvpairs.h"
#include "qel2/error.h"

namespace {

// A 16 by 16 picture, opaque in its left half.
Color leftHalf(int x, int) { return x < 8 ? Color(200, 40, 40, 255) : Color(0, 0, 0, 0); }

PuzzleModule* makeModule(const std::string& kind, Puzzle* puzzle) {
  if (kind == "colors") return new PuzzleColors(puzzle);
  if (kind == "laptop") return new PuzzleGPS(puzzle);
  if (kind == "riders") return new PuzzleRiders(puzzle);
  if (kind == "rmvpairs") return new PzRemovePairs(puzzle);
  return nullptr;
}

bool onStack(GameApp* app, Puzzle* puzzle) { return app->getTopMode() == static_cast<GameMode*>(puzzle); }

void play(GameApp* app, Puzzle* puzzle, PuzzleModule* module) {
  app->pushMode(puzzle);
  PuzzleGPS* gps = dynamic_cast<PuzzleGPS*>(module);
  int step = 0;
  for (int y = 0; y < 600 && onStack(app, puzzle); y += 60) {
    for (int x = 0; x < 800 && onStack(app, puzzle); x += 60) {
      app->update(0.1f);
      if (!onStack(app, puzzle)) break;
      ++step;
      const int dx = 9 * (step % 3);
      app->dispatchMouseMove(x, y, true);
      app->dispatchMouseButtonDown(1, x, y);
      app->dispatchMouseMove(x + dx, y + 4, true);
      app->dispatchMouseButtonUp(step % 7 == 0 ? 3 : 1, x + dx, y + 4);
      if (gps && step % 4 == 0) gps->onCallback(step % 8 == 0 ? PuzzleGPS::ARROW_BACK : PuzzleGPS::ARROW_FORWARD, 0);
    }
  }
  for (int frame = 0; frame < 50 && onStack(app, puzzle); ++frame) app->update(0.5f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const size_t eol = text.find('\n');
  if (eol == std::string::npos) return 0;
  const std::string kind = text.substr(0, eol);
  const std::string tree = text.substr(eol + 1);
  if (kind != "colors" && kind != "laptop" && kind != "riders" && kind != "rmvpairs") return 0;
  std::vector<fuzz::File> files{{"p.tree", tree}};
  if (!fuzz::useFiles(files)) return 0;
  GameApp* app = fuzz::app();
  std::set<std::string> pictures = fuzz::wordsOf(tree, ",=[]{}", true);
  pictures.insert({"pz_gps_arrow_1_normal", "pz_gps_arrow_2_normal"});
  fuzz::servePictures(pictures, 16, 16, leftHalf);

  Puzzle* puzzle = new Puzzle("p.tree");
  PuzzleModule* module = makeModule(kind, puzzle);
  puzzle->adoptListener(module);
  try {
    play(app, puzzle, module);
  } catch (const Qel::FatalErrorException&) {
  } catch (const Qel::AssertFailException&) {
  } catch (const Qel::ResourceException&) {
  }
  // Whatever is left of the puzzle ends here, with all else of the input.
  fuzz::endInput();
  return 0;
}
