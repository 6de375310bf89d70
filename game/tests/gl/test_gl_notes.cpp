// The back room's notes close-up from the sample case's packs, drawn by the
// OpenGL driver and read back: the small drawings on the page are seen
// through the magnifying glass until they are found.
#include <gtest/gtest.h>

#include <vector>

#include "glapptestkit.h"
#include "scene/scenemode.h"

using Qel::SmartPtr;

namespace {

class GLNotesTest : public glapptest::GLAppTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startOverContent());
    HMProfile* profile = makePlayer();
    profile->setCurrentCase(profile->getCases()[1]);
    profile->setTipsEnabled(false);
    setCurrentProfile(profile);
    pushBase();
    try {
      notes = new SceneMode("c01_puzzles_notes.hos");
      app->pushMode(notes);
    } catch (const Qel::Exception& e) {
      FAIL() << e.getMessage();
    }
    frames(50);
  }
  // The glass held over the point, drawn and read back.
  void glassAt(Point p) {
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    app->getPlatform()->setMousePosition(x, y);
    app->dispatchMouseMove(x, y, true);
    frames(5);
    draw();
  }
  // The points of the drawings' blue ink within d of the point.
  std::vector<Point> ink(Point p, int d) const {
    std::vector<Point> found;
    for (int y = static_cast<int>(p.y) - d; y <= static_cast<int>(p.y) + d; ++y)
      for (int x = static_cast<int>(p.x) - d; x <= static_cast<int>(p.x) + d; ++x) {
        const uint8_t* q = at(x, y);
        if (q[0] < 110 && q[2] > q[0] + 40) found.push_back(Point(static_cast<float>(x), static_cast<float>(y)));
      }
    return found;
  }
  int inkNear(Point p, int d) const { return static_cast<int>(ink(p, d).size()); }
  // The box around them (empty: none).
  Rect inkBox(Point p, int d) const {
    Rect box;
    for (const Point& q : ink(p, d)) {
      const Rect one(q, q + Point(1.0f, 1.0f));
      box = box.isEmpty() ? one : box.unite(one);
    }
    return box;
  }

  SceneMode* notes = nullptr;
};

TEST_F(GLNotesTest, TheDrawingsAreSeenThroughTheGlassUntilFound) {
  for (const char* name : {"inkkey", "inkbell"}) {
    SCOPED_TRACE(name);
    SmartPtr<HOItem> item = notes->getItem(name);
    ASSERT_TRUE(item);
    const Point middle = item->pSprite->getContentBounds().getCenter();
    // Under the glass the drawing shows at twice its size on the page.
    glassAt(middle);
    keep(std::string("notes_glass_on_") + name);
    EXPECT_GT(inkNear(middle, 30), 40);
    // The page beside it holds no ink.
    glassAt(middle + Point(0.0f, middle.y < 384 ? 60.0f : -60.0f));
    EXPECT_EQ(inkNear(middle + Point(0.0f, middle.y < 384 ? 60.0f : -60.0f), 30), 0);
    // Found, it leaves the page.
    notes->queueItemAction(item, "click", SmartPtr<HOItem>());
    notes->processCommands();
    frames(150);
    glassAt(middle);
    EXPECT_EQ(inkNear(middle, 30), 0);
  }
}

// Under the glass a drawing is seen enlarged where it lies, wherever the
// glass is, and a click where it is seen finds it.
TEST_F(GLNotesTest, ADrawingIsSeenWhereItLiesAndFoundWhereItIsSeen) {
  for (const char* name : {"inkkey", "inkbell"}) {
    SCOPED_TRACE(name);
    SmartPtr<HOItem> item = notes->getItem(name);
    ASSERT_TRUE(item);
    const Point middle = item->pSprite->getContentBounds().getCenter();
    Rect seen[3];
    const Point glass[3] = {middle, middle + Point(0.0f, 16.0f), middle + Point(-13.0f, -9.0f)};
    for (int i = 0; i < 3; ++i) {
      glassAt(glass[i]);
      if (i == 1) keep(std::string("notes_glass_below_") + name);
      seen[i] = inkBox(middle, 40);
      ASSERT_FALSE(seen[i].isEmpty()) << i;
      EXPECT_NEAR(seen[i].getCenter().x, middle.x, 2.0f) << i;
      EXPECT_NEAR(seen[i].getCenter().y, middle.y, 2.0f) << i;
      EXPECT_NEAR(seen[i].getWidth(), seen[0].getWidth(), 2) << i;
    }
    // The drawing's ends as seen find it.
    glassAt(middle);
    for (const int x : {seen[0].left, seen[0].right - 1}) {
      int y = seen[0].top;
      while (y < seen[0].bottom && inkBox(Point(static_cast<float>(x), static_cast<float>(y)), 0).isEmpty()) ++y;
      const Point end(static_cast<float>(x), static_cast<float>(y));
      glassAt(end);
      EXPECT_EQ(notes->hitTest(end, Qel::List<int>(HO_STATE_PLAY)), item) << x << "," << y;
    }
  }
}

}  // namespace
