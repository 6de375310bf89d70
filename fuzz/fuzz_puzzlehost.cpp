// The game's decorated tree puzzles: the input's first line is the kind
// ("diffs" or "finishpainting"), the rest its tree file ("fz.tree"). Every
// word of the tree is also served as a small picture, and so are the
// decorator's pictures. The puzzle is started through the game's puzzle
// host, updated, clicked over a grid of points, asked for hints, closed,
// resumed and skipped. Tree errors are the puzzle's fatal errors and
// assertions and a missing sound or file the resource lookup's error;
// anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/gameapp.h"
#include "enginekit.h"
#include "hmpuzzles/hmpuzzledecorator.h"
#include "hmpuzzles/hmsmm.h"
#include "qel2/error.h"

namespace {

const char* const kDecoratorPictures[] = {
    "interface_zoomin_frame",          "interface_zoomin_close_normal", "interface_zoomin_close_pressed",
    "interface_zoomin_close_highlight", "cs_btn_skip_normal",           "cs_btn_skip_pressed",
    "cs_btn_skip_high",                "cs_btn_skip_disabled"};

class Owner : public ICallbackTarget {
 public:
  void onCallback(int, intptr_t) override {}
};

// A 16 by 16 picture, opaque in its left half.
Color leftHalf(int x, int) { return x < 8 ? Color(200, 40, 40, 255) : Color(0, 0, 0, 0); }

bool onTop(GameApp* app, Puzzle* puzzle) { return puzzle && app->getTopMode() == static_cast<GameMode*>(puzzle); }

void updates(GameApp* app, Puzzle* puzzle, int n, float dt) {
  for (int i = 0; i < n && onTop(app, puzzle); ++i) puzzle->update(dt);
}

void play(GameApp* app, HMSMM* host, const char* kind) {
  Qel::List<Qel::String> args;
  args.add("fz.tree");
  auto* puzzle = dynamic_cast<Puzzle*>(host->activateSuspendableMode("Puzzle", kind, args));
  updates(app, puzzle, 12, 0.1f);
  int step = 0;
  for (int y = 0; y < 768 && onTop(app, puzzle); y += 64) {
    for (int x = 0; x < 1024 && onTop(app, puzzle); x += 64) {
      ++step;
      app->dispatchMouseMove(x, y, false);
      app->dispatchMouseButtonDown(1, x, y);
      app->dispatchMouseMove(x + 7, y + 5, true);
      app->dispatchMouseButtonUp(step % 7 == 0 ? 3 : 1, x + 7, y + 5);
      updates(app, puzzle, 1, 0.1f);
    }
  }
  for (int i = 0; i < 4 && onTop(app, puzzle); ++i) puzzle->triggerHint();
  if (!onTop(app, puzzle)) return;
  // Closed to solve later, set aside and resumed.
  auto* decorator = dynamic_cast<HMPuzzleDecorator*>(host->getDecorator(puzzle));
  if (decorator) {
    decorator->onCallback(HMPuzzleDecorator::ID_CLOSE, 0);
    updates(app, puzzle, 8, 0.1f);
    if (!onTop(app, puzzle)) return;
    host->suspendMode(puzzle);
    puzzle = dynamic_cast<Puzzle*>(host->activateSuspendableMode("Puzzle", kind, args));
    updates(app, puzzle, 8, 0.1f);
  }
  // The skip ends the phase the puzzle is in.
  for (int i = 0; i < 8 && onTop(app, puzzle); ++i) {
    puzzle->onCallback(0, 0);
    updates(app, puzzle, 10, 0.2f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Owner owner;
  std::string text(reinterpret_cast<const char*>(data), size);
  const size_t eol = text.find('\n');
  if (eol == std::string::npos) return 0;
  const std::string kind = text.substr(0, eol);
  if (kind != "diffs" && kind != "finishpainting") return 0;
  const std::string tree = text.substr(eol + 1);
  std::vector<fuzz::File> files{{"fz.tree", tree}};
  if (!fuzz::useFiles(files)) return 0;
  GameApp* app = fuzz::app();
  std::set<std::string> pictures = fuzz::wordsOf(tree, ",[]{}=", true);
  pictures.insert(std::begin(kDecoratorPictures), std::end(kDecoratorPictures));
  fuzz::servePictures(pictures, 16, 16, leftHalf);
  HMSMM* host = new HMSMM(&owner);
  try {
    play(app, host, kind.c_str());
  } catch (const Qel::FatalErrorException&) {
  } catch (const Qel::AssertFailException&) {
  } catch (const Qel::ResourceException&) {
  }
  // Whatever is left ends here, with all else of the input; the host goes
  // once its modes have ended.
  try {
    while (app->getTopMode()) app->getTopMode()->endMode();
  } catch (const Qel::Exception&) {
  }
  delete host;
  fuzz::endInput();
  return 0;
}
