// The task list drawn by the OpenGL driver on a virtual X server: open and
// struck labels with their bullets and strike line, and a ghost entry's
// blurred copy that gives way to the sharp label when it is found.
#include <gtest/gtest.h>

#include <cstdlib>

#include "glapptestkit.h"
#include "qel2/error.h"
#include "scene/ghostitem.h"
#include "scene/labelmanager.h"
#include "scene/scenemode.h"

using Qel::List;
using Qel::SmartPtr;

namespace {

const Color kBack(20, 40, 60, 255);

gametest::Files listFiles() {
  gametest::Files files;
  auto solid = [&](const char* name, int w, int h, Color c) {
    files[std::string(name) + ".png"] = imagetest::makePng(w, h, 6, imagetest::solid(c));
  };
  solid("bg", 1024, 768, kBack);
  solid("strike", 100, 4, Color(250, 0, 0, 255));
  solid("bullet", 8, 8, Color(255, 255, 0, 255));
  solid("lamp_f", 40, 30, Color(10, 200, 10, 255));
  for (const char* sample : {"get_interactive_item", "get_object", "face_found"})
    files[std::string(sample) + ".wav"] = dialogtest::silentWav();
  files["list.hos"] =
      "Background bg\n"
      "Group Lamps\nItem Lamp\nTag ghostitem\nEndGroup\n"
      "Taskline t1 Open task\nTaskline t2 Struck task\n";
  return files;
}

class GLTaskListTest : public glapptest::GLAppTest {
 protected:
  void SetUp() override {
    pixelTolerance = 4;
    ASSERT_NO_FATAL_FAILURE(startGame(listFiles()));
    HMProfile* profile = makePlayer();
    profile->setCurrentCase(profile->getCases()[1]);
    setCurrentProfile(profile);
    pushBase();
    scene = new SceneMode("list.hos");
    try {
      app->pushMode(scene);
    } catch (const Qel::Exception& e) {
      FAIL() << e.getMessage();
    }
    ASSERT_NE(scene->getLabelManager(), nullptr);
  }
  // The largest difference from the background inside the label's cell.
  int contrast(const SmartPtr<KLHOUILabel>& label) {
    const Point p = label->getPosition();
    int most = 0;
    for (int y = static_cast<int>(p.y) - 9; y <= static_cast<int>(p.y) + 9; ++y)
      for (int x = static_cast<int>(p.x) - 110; x <= static_cast<int>(p.x) + 110; ++x) {
        const uint8_t* q = at(x, y);
        most = std::max(most, std::abs(q[0] - kBack.r) + std::abs(q[1] - kBack.g) + std::abs(q[2] - kBack.b));
      }
    return most;
  }

  SceneMode* scene = nullptr;
};

TEST_F(GLTaskListTest, OpenAndStruckLabels) {
  KLLabelManager* list = scene->getLabelManager();
  list->scratchTask("t2");
  for (int i = 0; i < 100; ++i) frame();
  SmartPtr<KLHOUILabel> open = list->findLabel("t1");
  SmartPtr<KLHOUILabel> struck = list->findLabel("t2");
  ASSERT_EQ(struck->getState(), KLHOUILabel::STATE_DONE);
  draw();
  // The open label's text and bullet.
  EXPECT_GT(contrast(open), 100);
  const Point bullet = open->getBullet()->getPosition();
  EXPECT_TRUE(pixelIs(static_cast<int>(bullet.x), static_cast<int>(bullet.y), Color(255, 255, 0, 255)));
  // The struck label: a strike line at 0.75 over the background across its
  // text and no farther, the text dimmed to a quarter.
  const Point line = struck->getStrikes()[0]->getPosition();
  const int width = struck->getTextArea()->getTextRect().getWidth();
  const Color mixed(static_cast<int>(0.75f * 250 + 0.25f * kBack.r), static_cast<int>(0.25f * kBack.g),
                    static_cast<int>(0.25f * kBack.b), 255);
  const int y = static_cast<int>(line.y) + 1;
  EXPECT_TRUE(pixelIs(static_cast<int>(line.x) + 1, y, mixed, 6));
  EXPECT_TRUE(pixelIs(static_cast<int>(line.x) + width - 2, y, mixed, 6));
  EXPECT_TRUE(pixelIs(static_cast<int>(line.x) - 3, y, kBack));
  EXPECT_TRUE(pixelIs(static_cast<int>(line.x) + width + 3, y, kBack));
  EXPECT_TRUE(pixelIs(static_cast<int>(line.x) + 3, static_cast<int>(line.y) + 6, kBack));
  EXPECT_LT(contrast(struck), contrast(open));
}

TEST_F(GLTaskListTest, AGhostLabelIsABlurredCopyUntilFound) {
  SmartPtr<KLHOUILabel> ghostLabel = scene->getLabelManager()->findLabel("Lamps");
  ASSERT_EQ(scene->getGhostItems().size(), 1);
  SmartPtr<GhostItem> ghost = scene->getGhostItems()[0];
  ASSERT_EQ(ghost->getState(), GhostItem::STATE_RUNNING);
  frame();
  draw();
  const int blurred = contrast(ghostLabel);
  EXPECT_GT(blurred, 0);
  ghost->finish();
  frame();
  draw();
  const int sharp = contrast(ghostLabel);
  EXPECT_GT(sharp, blurred);
}

}  // namespace
