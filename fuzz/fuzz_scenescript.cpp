// The game's scene scripts: the input is a scene script ("scene.txt") and
// the files it names ("== NAME" lines, enginekit.h). The script is read by
// SceneMode, whose keywords come first and whose other lines go to the
// core. Script errors are the scene's fatal errors and assertions, a
// missing picture or file the resource lookup's error and a broken
// animation text its parser's error; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "anim/animationrw.h"
#include "enginekit.h"
#include "qel2/error.h"
#include "scene/scenemode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<fuzz::File> files = fuzz::splitFiles(data, size, "scene.txt");
  if (!fuzz::useFiles(files)) return 0;
  try {
    Qel::SmartPtr<SceneMode> scene(new SceneMode("scene.txt"));
    scene->loadScene("scene.txt");
  } catch (const Qel::FatalErrorException&) {
  } catch (const Qel::AssertFailException&) {
  } catch (const Qel::ResourceException&) {
  } catch (const AnimationParserException&) {
  }
  return 0;
}
