// The chapel's bell rope talk from the built packs: a click while Mara
// comes in only brings her in; her line is shown at once and waits to be
// read.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "builtcontentkit.h"
#include "hmrealtimecutscene.h"
#include "scene/openscenekit.h"

namespace {

// Fixture that runs the app by hand: time passes only through steps, and a click goes in through
// the app's mouse dispatch.
class DialogueClicksTest : public BuiltContentTest {
 protected:
  // Fifty steps make one second, at 0.02 s a frame.
  void steps(int n) {
    for (int i = 0; i < n; ++i) app->update(0.02f);
  }
  void click(int x, int y) {
    app->dispatchMouseMove(x, y, true);
    app->dispatchMouseButtonDown(1, x, y);
    app->dispatchMouseButtonUp(1, x, y);
  }
};

TEST_F(DialogueClicksTest, AClickAsMaraComesInShowsHerLineAndItWaits) {
  profile->setTipsAsked(true);
  profile->setTipsEnabled(false);
  app->pushMode(new GameMode());
  const struct {
    const char* when;
    std::function<bool(HMRealtimeCutscene*, Sprite*)> now;
  } cases[] = {
      {"she fades in", [](HMRealtimeCutscene*, Sprite* mara) { return mara->getAlpha() > 0.3f; }},
      {"her words fade in",
       [](HMRealtimeCutscene* talk, Sprite*) { return talk->isReady() && talk->getTextLabel()->getAlpha() < 1.0f; }},
  };
  // Each case stops the talk at another moment of its fade-in, with a fresh chapel scene.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    auto* chapel = new OpenScene("c01_03a.hos");
    try {
      app->pushMode(chapel);
      chapel->queueItemAction(chapel->getItem("bellrope"), "click", Qel::SmartPtr<HOItem>());
      chapel->processCommands();
    } catch (const Qel::Exception& e) {
      FAIL() << e.getMessage();
    }
    HMRealtimeCutscene* talk = nullptr;
    CSCharacter* mara = nullptr;
    for (int f = 0; f < 500; ++f) {
      talk = dynamic_cast<HMRealtimeCutscene*>(app->getTopMode());
      mara = talk ? talk->findCharacter("mara") : nullptr;
      // Leaves before the next step, so the fade stands still at the wanted moment for the click.
      if (mara && c.now(talk, mara->sprite.get())) break;
      steps(1);
    }
    ASSERT_NE(mara, nullptr);
    const Qel::SmartPtr<Label> words = talk->getTextLabel();
    // The words must still be fading here, or the check after the click would pass without the
    // click doing anything.
    ASSERT_LT(words->getAlpha(), 1.0f);
    const std::string line = app->getString("vo_mara_03");
    ASSERT_EQ(line.substr(0, 14), "The bell rope!");
    const auto shown = [&] {
      return app->getTopMode() == talk && mara->sprite->getAlpha() == 1.0f && words->isVisible() &&
             words->getAlpha() == 1.0f && std::string(words->getText().getChars()) == line;
    };
    // No step comes between the click and the check, so the click itself has to finish the fades.
    click(512, 300);
    EXPECT_TRUE(shown());
    // The line stays until a click on it, however long it is left there.
    int frames = 0;
    // 500 frames are ten seconds; the loop ends early if the talk closes, and the count goes into
    // the message.
    for (; frames < 500 && app->getTopMode() == talk; ++frames) steps(1);
    ASSERT_EQ(app->getTopMode(), talk) << "the talk ended after " << frames << " frames, its line unread";
    EXPECT_TRUE(shown());
    click(512, 300);
    // Two seconds for the talk to close and leave the chapel on top.
    steps(100);
    EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(chapel));
    chapel->endMode();
    steps(10);
  }
}

}  // namespace
