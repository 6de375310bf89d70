// Dialogue cutscenes: the input is the script of a dialogue scene
// ("scene.txt") and the files it may include or name ("== NAME" lines,
// enginekit.h), with pictures of the characters "maid" and "guard" and a
// background "bg". The scene is begun on the fake platform and clicked
// through frame by frame, then skipped if it still runs; it must end soon
// after. Script errors are the reader's fatal errors and assertions and the
// resource lookups' errors; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cutscenefuzzkit.h"
#include "screens/cutscenemode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<fuzz::File> files = fuzz::splitFiles(data, size, "scene.txt");
  if (!cutscenefuzz::useFiles(files)) return 0;
  GameApp* app = fuzz::app();
  CutsceneMode* mode = new CutsceneMode(nullptr, "scene.txt");
  try {
    app->pushMode(mode);
    for (int i = 0; i < 200 && cutscenefuzz::onStack(mode); ++i) {
      app->update(0.1f);
      if (cutscenefuzz::onStack(mode)) mode->onCallback(CutsceneMode::CB_CONTINUE, 0);
    }
    if (cutscenefuzz::onStack(mode)) {
      mode->onCallback(CutsceneMode::CB_END, 0);
      // The closing fade, after an opening one that may still run.
      for (int i = 0; i < 30 && cutscenefuzz::onStack(mode); ++i) app->update(0.1f);
      if (cutscenefuzz::onStack(mode)) __builtin_trap();
    }
  } catch (const Qel::Exception& e) {
    if (!cutscenefuzz::expected(e)) __builtin_trap();
  }
  cutscenefuzz::dropMode(mode);
  return 0;
}
