// Dialogue texts paged through the game's dialogue overlay to its close.
// The first byte chooses a timed dialog (bit 0) and an item picture (bit 1);
// the rest is the text. The overlay lies over a mode of an application on
// the fake platform with the dialogue pictures in memory; the harness
// advances time and clicks. A malformed line is the overlay's own error,
// a portrait that is not there fails as the image lookup does; otherwise
// the owner hears the end exactly once, within a bounded number
// of steps, and never again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/gameapp.h"
#include "core/gamemode.h"
#include "enginekit.h"
#include "graphics/image.h"
#include "hmdialog.h"
#include "qel2/error.h"
#include "ui/theme.h"

namespace {

class Owner : public ICallbackTarget {
 public:
  void onCallback(int id, intptr_t) override {
    if (id != 3014) __builtin_trap();
    ++calls;
  }
  int calls = 0;
};

GameMode* parentMode() {
  static GameMode* const made = [] {
    GameApp* app = fuzz::app();
    app->setTheme(Qel::SmartPtr<Theme>(new Theme()));
    GameMode* mode = new GameMode();
    app->pushMode(mode);
    return mode;
  }();
  return made;
}

void addPictures() {
  GameApp* app = fuzz::app();
  const struct {
    const char* name;
    int w, h;
  } pictures[] = {{"dialog_box_l", 60, 12}, {"dialog_box_r", 60, 12},   {"empty", 2, 2},
                  {"ann_portrait_l", 10, 10}, {"ann_portrait_r", 10, 10}, {"interface_popup_bg", 20, 16},
                  {"inv_key", 6, 4}};
  for (const auto& p : pictures) {
    Qel::SmartPtr<Image> image = app->createImage(p.w, p.h, true);
    image->fill(Color(200, 100, 50, 255));
    app->registerImage(p.name, image, false);
  }
}

// A frame of 0.25 s as the frame loop runs it: the overlay's update, then
// the mode's sprites.
void step25(GameMode* parent, const Qel::SmartPtr<HMDialog>& dialog) {
  dialog->onUpdate(0.25f);
  parent->update(0.25f);
}

// Detaches the overlay however the run ends.
struct Detach {
  Qel::SmartPtr<HMDialog>& dialog;
  ~Detach() {
    if (dialog) dialog->detach();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  GameMode* parent = parentMode();
  if (!fuzz::useFiles({})) return 0;
  addPictures();
  const bool timed = (data[0] & 1) != 0;
  const char* item = (data[0] & 2) != 0 ? "inv_key" : nullptr;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (text.find('\0') != std::string::npos) return 0;

  Owner owner;
  Qel::SmartPtr<HMDialog> dialog;
  Detach detach{dialog};
  try {
    dialog = new HMDialog(parent, text.c_str(), item, Point(0, 0), nullptr, timed);
    dialog->setCallback(&owner, 3014, 0);
    // Each line takes at most one click; opening and closing a few steps.
    const int limit = dialog->getLines().size() + 12;
    for (int step = 0; step < limit && owner.calls == 0; ++step) {
      step25(parent, dialog);
      dialog->onMouseButtonUp(1, 0, 0);
    }
    if (owner.calls != 1) __builtin_trap();
    for (int step = 0; step < 4; ++step) {
      step25(parent, dialog);
      dialog->onMouseButtonUp(1, 0, 0);
    }
    if (owner.calls != 1) __builtin_trap();
  } catch (const Qel::FatalErrorException& e) {
    // A malformed line, or a portrait that the image lookup does not find.
    const std::string message = e.getMessage();
    if (message != "Malformed dialogue line" && message.rfind("[image] ", 0) != 0) __builtin_trap();
  }
  return 0;
}
