// Hidden-object scene scripts: the input is a scene script ("scene.txt")
// and the files it names ("== NAME" lines, enginekit.h; pictures as
// ".png" files). The scene is loaded, built with a fixed draw, started,
// clicked on a grid of points, its waiting commands reported done and its
// controllers run for a few frames, then ended. Script and data errors
// are the scene's fatal errors and assertions, a missing picture or file
// the resource lookup's error and a broken animation text its parser's
// error; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "anim/animationrw.h"
#include "core/gameapp.h"
#include "enginekit.h"
#include "hocore/hiddenobjectcore.h"
#include "puzzles/suspendablemode.h"
#include "qel2/error.h"

namespace {

class FuzzManager : public SuspendableModeManager {
 public:
  SuspendableMode* activateSuspendableMode(const char*, const char*, const Qel::List<Qel::String>&) override {
    ++started;
    return nullptr;
  }
  void suspendMode(SuspendableMode*) override { ++suspended; }
  int started = 0;
  int suspended = 0;
};

class FuzzScene : public HiddenObjectCore {
 public:
  Qel::SmartPtr<HOItem> processing() { return m_pProcessingItem; }
  bool waiting() { return m_bProcessingCommand; }
  void seed(uint32_t s) { m_random.seed(s); }
};

void play(FuzzScene* scene, FuzzManager* manager) {
  scene->setModeManager(manager);
  scene->loadScene("scene.txt");
  scene->seed(1);
  scene->buildScene();
  scene->processCommands();
  scene->queueStartActions();
  Qel::SmartPtr<SuspendableMode> puzzle(new SuspendableMode());
  puzzle->setName("puzzle");
  int step = 0;
  for (int y = 0; y < 600; y += 40) {
    for (int x = 0; x < 800; x += 40) {
      scene->update(0.25f);
      if (scene->waiting()) {
        // Waits end by report; a puzzle is now and then put aside.
        Qel::SmartPtr<HOItem> item = scene->processing();
        if (manager->started > manager->suspended && ++step % 3 == 0)
          scene->onCallback(HiddenObjectCore::CB_PUZZLE_POSTPONED, reinterpret_cast<intptr_t>(puzzle.get()));
        else
          scene->onCallback(HiddenObjectCore::CB_COMMAND_DONE, reinterpret_cast<intptr_t>(item.get()));
      }
      scene->onMouseButtonUp(step % 7 == 0 ? 4 : 1, x, y);
    }
  }
  while (scene->waiting()) {
    Qel::SmartPtr<HOItem> item = scene->processing();
    scene->onCallback(HiddenObjectCore::CB_COMMAND_DONE, reinterpret_cast<intptr_t>(item.get()));
  }
  scene->queueEndActions();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<fuzz::File> files = fuzz::splitFiles(data, size, "scene.txt");
  if (!fuzz::useFiles(files)) return 0;
  FuzzManager manager;
  Qel::SmartPtr<FuzzScene> scene(new FuzzScene());
  try {
    play(scene.get(), &manager);
  } catch (const Qel::FatalErrorException&) {
  } catch (const Qel::AssertFailException&) {
  } catch (const Qel::ResourceException&) {
  } catch (const AnimationParserException&) {
  }
  return 0;
}
