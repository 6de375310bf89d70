// Saved scene states: the input is the bytes of a state stream. Each input
// is restored as a scene part and as a global part, each into the fixture
// scene freshly loaded (hostatefixture.h), which is then played for a few
// frames and clicks. A damaged state is the core's fatal error or
// assertion, the stream's format error, or the resource lookup's error for
// a file that the state names and the scene lacks; anything else is a
// finding.
#include <cstddef>
#include <cstdint>

#include "hostatefixture.h"
#include "qel2/error.h"

namespace {

void play(fuzz::StateScene* scene) {
  for (int i = 0; i < 12; ++i) {
    scene->update(0.5f);
    if (scene->waiting()) {
      Qel::SmartPtr<HOItem> item = scene->processing();
      scene->onCallback(HiddenObjectCore::CB_COMMAND_DONE, reinterpret_cast<intptr_t>(item.get()));
    }
    scene->onMouseButtonUp(i % 5 == 4 ? 4 : 1, (i * 37) % 128, (i * 23) % 96);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::useHostateFixture();
  HOSaveData record;
  record.sState = Qel::escapeBytes(data, static_cast<int>(size));
  for (int part = 0; part < 2; ++part) {
    Qel::SmartPtr<fuzz::StateScene> scene(new fuzz::StateScene());
    // The fixture itself must load.
    scene->loadScene("scene.txt");
    try {
      if (part == 0)
        scene->restoreState(record);
      else
        scene->restoreFromSaveData(record);
      play(scene.get());
    } catch (const Qel::FatalErrorException&) {
    } catch (const Qel::AssertFailException&) {
    } catch (const Qel::BadStreamFormatException&) {
    } catch (const Qel::ResourceException&) {
    }
  }
  return 0;
}
