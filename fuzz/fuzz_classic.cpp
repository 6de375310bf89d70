// Classic puzzle scripts: the input's first line names the puzzle type,
// the rest is its script ("classic.txt"). Every word of the script is also
// served as a small picture, opaque in its left half, so that any image
// name resolves. The puzzle is made through the mode registry, given the
// base customizer, pushed, clicked and dragged over a grid of points,
// updated, skipped and run to its end (or ended by the harness). Script
// errors are the puzzle's fatal errors and assertions and a missing sound
// the resource lookup's error; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "classic/puzzlemode.h"
#include "core/gameapp.h"
#include "enginekit.h"
#include "puzzles/puzzlemodecustomizer.h"
#include "puzzles/suspendablemode.h"
#include "qel2/error.h"
#include "ui/theme.h"

namespace {

// A 16 by 16 picture, opaque in its left half.
Color leftHalf(int x, int) { return x < 8 ? Color(200, 40, 40, 255) : Color(0, 0, 0, 0); }

// The base customizer's Skip and Solve later buttons look the same in every
// puzzle: their pictures are made once for the run.
void makeCustomizerButtons() {
  fuzz::useFiles({});
  GameApp* app = fuzz::app();
  const Qel::String texts[] = {app->getString("PZSolveLater"),
                               PuzzleModeCustomizer::formatSkipText(app->getString("PZSkip"), 0)};
  for (const Qel::String& text : texts)
    for (int state = 0; state < BUTTON_STATE_COUNT; ++state)
      app->getTheme()->createButtonImage(text.getChars(), state, -1, nullptr);
  fuzz::keepCachedImages();
  fuzz::endInput();
}

bool onStack(GameApp* app, PuzzleMode* puzzle) { return app->getTopMode() == static_cast<GameMode*>(puzzle); }

void play(GameApp* app, PuzzleMode* puzzle) {
  app->pushMode(puzzle);
  int step = 0;
  for (int y = 0; y < 600 && onStack(app, puzzle); y += 60) {
    for (int x = 0; x < 800 && onStack(app, puzzle); x += 60) {
      puzzle->update(0.1f);
      if (!onStack(app, puzzle)) break;
      ++step;
      const int dx = 7 * (step % 3);
      puzzle->onMouseMove(x, y);
      puzzle->onMouseButtonDown(1, x, y);
      puzzle->onMouseMove(x + dx, y + 5);
      puzzle->onMouseButtonUp(step % 5 == 0 ? 4 : 1, x + dx, y + 5);
    }
  }
  if (onStack(app, puzzle)) puzzle->onCallback(PuzzleMode::ID_SKIP, 0);
  for (int frame = 0; frame < 100 && onStack(app, puzzle); ++frame) {
    puzzle->update(0.5f);
    if (onStack(app, puzzle)) puzzle->onMouseButtonDown(1, 10, 10);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SuspendableModeManager* const manager = [] {
    makeCustomizerButtons();
    return new SuspendableModeManager();
  }();
  std::string text(reinterpret_cast<const char*>(data), size);
  const size_t eol = text.find('\n');
  if (eol == std::string::npos) return 0;
  const std::string type = text.substr(0, eol);
  const std::string script = text.substr(eol + 1);
  if (type.find('\0') != std::string::npos || !SuspendableModeManager::hasFactory(type.c_str())) return 0;
  std::vector<fuzz::File> files{{"classic.txt", script}};
  if (!fuzz::useFiles(files)) return 0;
  GameApp* app = fuzz::app();
  fuzz::servePictures(fuzz::wordsOf(script, "", true), 16, 16, leftHalf);

  Qel::List<Qel::String> args;
  args.add("classic.txt");
  SuspendableMode* made = manager->createMode(type.c_str(), "fuzz", args);
  PuzzleMode* puzzle = dynamic_cast<PuzzleMode*>(made);
  if (!puzzle) {
    delete made;
    fuzz::endInput();
    return 0;
  }
  PuzzleModeCustomizer customizer(nullptr, puzzle);
  puzzle->setCustomizer(&customizer);
  try {
    play(app, puzzle);
  } catch (const Qel::FatalErrorException&) {
  } catch (const Qel::AssertFailException&) {
  } catch (const Qel::ResourceException&) {
  }
  // Whatever is left of the puzzle ends here, with all else of the input.
  fuzz::endInput();
  return 0;
}
