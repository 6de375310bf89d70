// Theme files: any text loaded as a theme in an application over the fake
// platform, with a few pictures in memory; then a button picture of every
// button style (each state, fitted and at a set width) and a frame picture
// and frame table of every frame style.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/image.h"
#include "qel2/error.h"
#include "qel2/resource.h"
#include "testing/fakeapp.h"
#include "testing/fakeplatform.h"
#include "testing/recordingvideodriver.h"
#include "ui/theme.h"
#include "ui/uitable.h"

// Every theme makes its pictures anew: they pass through a smaller
// quarantine much faster.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace {

struct World {
  World() {
    app = startFakeApp("/dev/null", 1024, 768);
    files = new Qel::MemoryResourceProvider();
    app->addResourceProvider(files, false);
    mode = new GameMode();
    app->pushMode(mode);
    keep = app->getCachedImageNames();
    plain = app->getTheme();
  }

  // Fresh pictures each run: theme lines change insertion points.
  void addPictures() {
    const struct {
      const char* name;
      int w, h;
      bool alpha;
    } pictures[] = {{"a", 10, 4, true}, {"b", 4, 10, false}, {"c", 4, 4, false}, {"d", 8, 8, true}, {"e", 60, 20, true}};
    for (const auto& p : pictures) {
      Qel::SmartPtr<Image> image = app->createImage(p.w, p.h, p.alpha);
      image->fill(Color(p.w * 20, p.h * 10, 90, 200));
      app->registerImage(p.name, image, false);
    }
  }

  GameApp* app;
  Qel::MemoryResourceProvider* files;
  GameMode* mode;
  Qel::List<Qel::String> keep;
  // The application's theme between inputs.
  Qel::SmartPtr<Theme> plain;
};

World& world() {
  static World w;
  return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = world();
  w.addPictures();
  auto* r = new Qel::Resource(static_cast<int>(size), nullptr, true);
  for (size_t i = 0; i < size; ++i) r->getData()[i] = data[i];
  w.files->addResource("f.theme", r);

  Qel::SmartPtr<Theme> theme(new Theme());
  try {
    theme->load("f.theme");
  } catch (const Qel::Exception&) {
  }
  w.app->setTheme(theme);
  Qel::List<Qel::String> buttons = theme->getButtonStyleNames();
  for (int i = 0; i < buttons.size(); ++i)
    for (int state = 0; state < 4; ++state)
      for (int width : {-1, 90}) {
        try {
          theme->createButtonImage("Ok", state, width, buttons.get(i).getChars());
        } catch (const Qel::Exception&) {
        }
      }
  Qel::List<Qel::String> frames = theme->getFrameStyleNames();
  for (int i = 0; i < frames.size(); ++i) {
    try {
      theme->createFrameImage(60, 40, frames.get(i).getChars());
    } catch (const Qel::Exception&) {
    }
    try {
      Qel::SmartPtr<Table> table = theme->createFrameTable(w.mode, 60, 40, frames.get(i).getChars());
      table->setPositionInts(5, 5);
      table->destroyContent();
    } catch (const Qel::Exception&) {
    }
  }
  // Nothing of the input outlives it: libFuzzer runs an input that
  // allocates more than it frees again and searches the heap for leaks.
  w.mode->removeAllSprites();
  w.app->setTheme(w.plain);
  theme = Qel::SmartPtr<Theme>();
  w.app->unloadImagesExcept(w.keep);
  static_cast<FakePlatform*>(w.app->getPlatform())->getRecordingVideoDriver()->clearCalls();
  return 0;
}
