// The sample case's first scene from the built packs: its task list with a
// label for each thing and a task line, a ghost entry, a found dialogue and
// pop-up; labels struck stay struck when the scene is left and entered again.
#include <gtest/gtest.h>
#include <SDL_ttf.h>

#include <filesystem>

#include "core/applog.h"
#include "core/configfile.h"
#include "builtcontentkit.h"
#include "gametestkit.h"
#include "hmdialog.h"
#include "hmprofile.h"
#include "platform/sdlttffont.h"
#include "qel2/error.h"
#include "scene/ghostitem.h"
#include "scene/labelmanager.h"
#include "scene/scenemode.h"
#include "temphome.h"

using Qel::SmartPtr;

namespace {

namespace fs = std::filesystem;

class Beneath : public GameMode {};

class SampleSceneTest : public BuiltContentTest {
 protected:
  void SetUp() override {
    BuiltContentTest::SetUp();
    if (HasFatalFailure()) return;
    app->pushMode(new Beneath());
  }
  SceneMode* enter() {
    auto* scene = new SceneMode("c01_01a.hos");
    app->pushMode(scene);
    return scene;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) app->update(0.02f);
  }
  void click(SceneMode* scene, const char* item) {
    scene->queueItemAction(scene->getItem(item), "click", SmartPtr<HOItem>());
    scene->processCommands();
  }

};

TEST_F(SampleSceneTest, TaskListFoundEventsAndStruckLabelsAfterReturning) {
  SceneMode* scene = nullptr;
  try {
    scene = enter();
  } catch (const Qel::Exception& e) {
    FAIL() << e.getMessage();
  }
  KLLabelManager* list = scene->getLabelManager();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getLabels().size(), 4);
  // The list's own font of the theme.
  EXPECT_NE(dynamic_cast<SDLTrueTypeFont*>(list->getLabels()[0]->getTextArea()->getFont().get()), nullptr);
  // A label for each thing to find, named as the thing, and the task line.
  const char* texts[][2] = {{"key", "Key"}, {"bell", "Bell"}, {"feather", "Feather"}, {"boat", "Tie the boat to the post"}};
  for (const auto& t : texts) {
    SmartPtr<KLHOUILabel> label = list->findLabel(t[0]);
    ASSERT_TRUE(notNULL(label)) << t[0];
    EXPECT_EQ(std::string(label->getTextArea()->getText().getChars()), t[1]);
  }
  ASSERT_EQ(scene->getGhostItems().size(), 1);
  EXPECT_EQ(scene->getGhostItems()[0]->getState(), GhostItem::STATE_RUNNING);

  // The key's find shows its dialogue after the animation.
  click(scene, "key");
  steps(100);
  ASSERT_NE(scene->getDialog(), nullptr);
  EXPECT_NE(std::string(scene->getDialog()->getText().getChars()).find("keepsake"), std::string::npos);
  scene->onCallback(SceneMode::CB_DIALOG_CLOSED, 0);
  // The bell strikes its own label; the boat is still to be tied.
  click(scene, "bell");
  steps(100);
  EXPECT_EQ(list->findLabel("bell")->getState(), KLHOUILabel::STATE_DONE);
  EXPECT_EQ(list->findLabel("boat")->getState(), KLHOUILabel::STATE_OPEN);
  // The feather ends its ghost and shows its pop-up.
  click(scene, "feather");
  EXPECT_EQ(scene->getGhostItems()[0]->getState(), GhostItem::STATE_DONE);
  steps(100);
  ASSERT_NE(scene->getDialog(), nullptr);
  EXPECT_NE(std::string(scene->getDialog()->getText().getChars()).find("heron"), std::string::npos);
  scene->onCallback(SceneMode::CB_DIALOG_CLOSED, 0);

  scene->onCallback(SceneMode::CB_MENU_SAVE_EXIT, 0);
  steps(2);
  SceneMode* again = enter();
  ASSERT_TRUE(again->isRestored());
  KLLabelManager* back = again->getLabelManager();
  for (const char* name : {"key", "bell", "feather"}) {
    SCOPED_TRACE(name);
    SmartPtr<KLHOUILabel> label = back->findLabel(name);
    EXPECT_EQ(label->getState(), KLHOUILabel::STATE_DONE);
    EXPECT_FLOAT_EQ(label->getStrikes()[0]->getAlpha(), 0.75f);
  }
  EXPECT_EQ(back->findLabel("boat")->getState(), KLHOUILabel::STATE_OPEN);
}

}  // namespace
