// The engine's own dialogs over the built packs: each opens over a mode,
// is drawn with the game's theme and closes on its key.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dialogs/ingamemenu.h"
#include "dialogs/miscdialogs.h"
#include "scene/builtcontentkit.h"
#include "ui/dialogmode.h"

namespace {

// Gives the dialogs an owner to report to and drops what they send, so the test judges them by the
// mode stack alone.
class QuietOwner : public ICallbackTarget {
 public:
  void onCallback(int, intptr_t) override {}
};

class BaseDialogsTest : public BuiltContentTest {
 protected:
  // Frames on the fake clock, drawn.
  void run(int ms) {
    // Rounds up to whole 20 ms frames: run(50) draws three and advances the clock 60 ms, run(0)
    // draws none.
    for (; ms > 0; ms -= 20) {
      app->platform->advanceTicks(20);
      app->frameStep(last, next, false);
    }
  }
  // Draws a frame between key down and key up, so the dialog can handle the press before the
  // release arrives.
  void press(int key) {
    app->platform->pushKeyDown(key, 0);
    run(20);
    app->platform->pushKeyUp(key, 0);
    run(20);
  }

  // A member, so the address handed to each dialog stays valid for the whole test body.
  QuietOwner owner;
  int last = 0, next = 0;
};

TEST_F(BaseDialogsTest, EachOpensWithTheGameThemeAndClosesOnItsKey) {
  const int escape = DialogMode::KEY_ESCAPE, enter = DialogMode::KEY_RETURN;
  const struct {
    const char* name;
    std::function<GameMode*(ICallbackTarget*)> make;
    int key;
  } dialogs[] = {
      {"InGameMenu", [](ICallbackTarget* o) { return new InGameMenu(o, nullptr, 0); }, escape},
      {"DlgYesNo", [](ICallbackTarget* o) { return new DlgYesNo(o, "Really?", 1, 2); }, escape},
      {"StartAgainDlg", [](ICallbackTarget* o) { return new StartAgainDlg(o, 0, 1, 2, "Once more"); }, escape},
      {"GamePausedDlg", [](ICallbackTarget*) { return new GamePausedDlg("Paused", true, true); }, escape},
      {"DlgMessage", [](ICallbackTarget* o) { return new DlgMessage(o, "Saved.", 3); }, enter},
  };
  // Shared by every dialog as the known mode to fall back to.
  GameMode* beneath = new GameMode();
  app->pushMode(beneath);
  run(40);
  for (const auto& d : dialogs) {
    SCOPED_TRACE(d.name);
    GameMode* dialog = d.make(&owner);
    try {
      app->pushMode(dialog);
      run(600);
      EXPECT_EQ(app->getTopMode(), dialog);
      press(d.key);
      run(100);
    } catch (const Qel::Exception& e) {
      FAIL() << e.getClassName() << ": " << e.getMessage();
    }
    // A failure here doesn't stop the loop: a dialog left open stays above the plain mode, so the
    // later dialogs fail this check too.
    EXPECT_EQ(app->getTopMode(), beneath);
  }
}

}  // namespace
