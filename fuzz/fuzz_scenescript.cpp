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

namespace {

class FuzzScene : public SceneMode {
 public:
  FuzzScene() : SceneMode("scene.txt") {}
  Qel::List<Qel::String> groupTokens(const Qel::List<Qel::String>& tokens) override {
    budget.spend(tokens);
    return ScriptReader::groupTokens(tokens);
  }
  fuzz::ExpansionBudget budget;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<fuzz::File> files = fuzz::splitFiles(data, size, "scene.txt");
  if (fuzz::hasHugeTemplateParameter(files)) return 0;
  if (!fuzz::useFiles(files)) return 0;
  try {
    Qel::SmartPtr<FuzzScene> scene(new FuzzScene());
    scene->loadScene("scene.txt");
  } catch (const fuzz::SkipInput&) {
  } catch (const Qel::FatalErrorException&) {
  } catch (const Qel::AssertFailException&) {
  } catch (const Qel::ResourceException&) {
  } catch (const AnimationParserException&) {
  }
  return 0;
}
