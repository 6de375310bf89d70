/*
 * Steps sprite controllers that show a changing cut of a picture and compares the piece on screen
 * with the part of the whole picture it should be. Reveals and progress bars get their picture by
 * name from the cache the fixture fills, while wipes cut the image their sprite already has, and
 * their sprites join the mode before the wipe is attached. The picture's pixels encode their own
 * coordinates, so one helper can check size, place and content of a piece against a canvas
 * rectangle. Expected rectangles follow from speed or duration times the elapsed time, in whole
 * pixels.
 */
#include <gtest/gtest.h>

#include <string>

#include "anim/cuttingcontrollers.h"
#include "controllertestkit.h"
#include "core/gamemode.h"
#include "imagetestutil.h"
#include "qel2/error.h"

using controllertest::framesUntilDone;
using controllertest::runFrames;
using Qel::SmartPtr;

namespace {

// Every pixel tells where it sits.
Color marker(int x, int y) { return Color(x, y, (x * 7 + y * 13) & 255, 255); }

class CuttingTest : public ::testing::Test {
 protected:
  // A name puts the picture in the cache, where a controller built with that name can find it.
  // Pass nullptr when the sprite gets the image directly.
  SmartPtr<Image> picture(int w, int h, const char* name) {
    SmartPtr<Image> image = imagetest::makeImage(w, h, true, marker);
    if (name) scope.services.cache.set(name, image);
    return image;
  }

  // The sprite shows a piece of the canvas rectangle r of the full image as
  // drawn at the position of the full picture (full at fullX, fullY): the
  // same size, and the corner pixels where they sit in the whole picture.
  void expectShows(Sprite* s, Image* full, const Rect& r, float fullX, float fullY) {
    SmartPtr<Image> piece = s->getImage();
    // A failed ASSERT leaves only this helper, before the null piece is used; the calling test
    // goes on.
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->getWidth(), r.getWidth());
    EXPECT_EQ(piece->getHeight(), r.getHeight());
    // Screen position of the piece's corner, and of the rectangle's corner.
    float px = s->getPosition().x - piece->getInsX();
    // Subtracting the insertion point makes the check independent of how the piece is placed: a
    // moved sprite and a shifted insertion point both pass if the corner lands right. For Rect(0,
    // 40, 100, 80) of a picture drawn at (10, 20) with insertion point (0, 0), the corner must be
    // at (10, 60).
    float py = s->getPosition().y - piece->getInsY();
    EXPECT_FLOAT_EQ(px, fullX - full->getInsX() + r.left);
    EXPECT_FLOAT_EQ(py, fullY - full->getInsY() + r.top);
    // An empty piece has no corner pixels to read, but its size and position have been checked by
    // now.
    if (r.isEmpty()) return;
    EXPECT_EQ(piece->getCanvasPixel(0, 0), marker(r.left, r.top));
    // Right and bottom are exclusive, so Rect(0, 25, 200, 50) ends at pixel (199, 49). Only two
    // opposite corners are compared, not the pixels between.
    EXPECT_EQ(piece->getCanvasPixel(r.getWidth() - 1, r.getHeight() - 1), marker(r.right - 1, r.bottom - 1));
  }

  // Members are destroyed in reverse order, so the mode and its hold on sprites go before the
  // resource services.
  imagetest::ScopedResourceServices scope;
  GameMode mode;
};

TEST_F(CuttingTest, RevealFromEachEdge) {
  struct Case {
    // The edge the reveal starts from: 0 bottom, 1 top, 2 left, 3 right.
    int direction;
    // Pixels per second. 100 uncovers 25 of the 50 rows in 0.25 s, and 400 uncovers 100 of the 200
    // columns, so the four cases all take 0.5 s.
    float speed;
    Rect half;  // canvas rows or columns shown after 0.25 s
  };
  const Case cases[] = {
      {0, 100.0f, Rect(0, 25, 200, 50)},
      {1, 100.0f, Rect(0, 0, 200, 25)},
      {2, 400.0f, Rect(0, 0, 100, 50)},
      {3, 400.0f, Rect(100, 0, 200, 50)},
  };
  SmartPtr<Image> full = picture(200, 50, "pic");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    SmartPtr<Sprite> s(new Sprite(10, 20, 0));
    s->addController(new SCReveal(c.direction, c.speed, "pic"));
    // Start: the empty piece at the start edge.
    EXPECT_EQ(s->getImage()->getWidth() * s->getImage()->getHeight(), 0);
    runFrames(s.get(), 0.125f, 2);
    expectShows(s.get(), full.get(), c.half, 10, 20);
    EXPECT_EQ(framesUntilDone(s.get(), 0.125f, 10), 2);
    expectShows(s.get(), full.get(), Rect(0, 0, 200, 50), 10, 20);
  }
}

TEST_F(CuttingTest, RevealOfAnImageAnchoredElsewhereStaysInPlace) {
  SmartPtr<Image> full = picture(200, 50, "centred");
  // With the insertion point off the corner, a piece drawn without correcting for it would land in
  // the wrong place. The two updates below uncover 10 and then 30 rows from the bottom, so the
  // piece starts at row 40 and then at row 20.
  full->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
  SmartPtr<Sprite> s(new Sprite(300, 300, 0));
  s->addController(new SCReveal(0, 100.0f, "centred"));
  s->updateControllers(0.1f);
  expectShows(s.get(), full.get(), Rect(0, 40, 200, 50), 300, 300);
  s->updateControllers(0.2f);
  expectShows(s.get(), full.get(), Rect(0, 20, 200, 50), 300, 300);
}

TEST_F(CuttingTest, RevealCutsOnlyOnWholePixelsAndDoesNotJumpOnFinish) {
  picture(200, 50, "pic");
  SmartPtr<Sprite> s(new Sprite(0, 0, 0));
  s->addController(new SCReveal(1, 100.0f, "pic"));
  s->updateControllers(0.1f);
  Image* piece = s->getImage().get();
  // 0.4 pixels a frame: the edge stays in row 10 for two frames.
  s->updateControllers(0.004f);
  s->updateControllers(0.004f);
  // At 10.4 and 10.8 rows the cut is still 10, so the very same image object must stay in the
  // sprite; the next step reaches 11.2 and needs a new one.
  EXPECT_EQ(s->getImage().get(), piece);
  s->updateControllers(0.004f);
  EXPECT_NE(s->getImage().get(), piece);
  EXPECT_EQ(s->getImage()->getHeight(), 11);
  // Finish redraws the piece and leaves the reveal running.
  s->finishControllers();
  EXPECT_EQ(s->getControllerCount(), 1);
  EXPECT_EQ(s->getImage()->getHeight(), 11);
  // 0.112 s have passed of the 0.5 s needed for 50 rows, so four more frames of 0.1 s end it. Had
  // finish jumped ahead, fewer would do.
  EXPECT_EQ(framesUntilDone(s.get(), 0.1f, 10), 4);
}

TEST_F(CuttingTest, WipeWithoutSplit) {
  struct Case {
    // The edge the picture shrinks towards: 0 top, 1 bottom, 2 left, 3 right.
    int direction;
    Rect half;  // canvas rectangle shown after half the time
  };
  const Case cases[] = {
      {0, Rect(0, 0, 200, 40)},
      {1, Rect(0, 40, 200, 80)},
      {2, Rect(0, 0, 100, 80)},
      {3, Rect(100, 0, 200, 80)},
  };
  SmartPtr<Image> full = picture(200, 80, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    SmartPtr<Sprite> s(new Sprite(full, 10, 20, 0));
    mode.addSprite(s);
    // The arguments are direction, split, duration in seconds and whether the sprite leaves the
    // mode at the end. Here it stays, showing an empty piece, so the loop removes it by hand.
    s->addController(new SCWipe(c.direction, false, 2.5f, false));
    runFrames(s.get(), 0.625f, 2);
    expectShows(s.get(), full.get(), c.half, 10, 20);
    EXPECT_EQ(framesUntilDone(s.get(), 0.625f, 5), 2);
    EXPECT_EQ(s->getImage()->getWidth() * s->getImage()->getHeight(), 0);
    EXPECT_TRUE(mode.hasSprite(s));
    mode.removeSprite(s);
  }
}

TEST_F(CuttingTest, SplitWipeOpensLikeDoors) {
  SmartPtr<Image> full = picture(100, 80, nullptr);
  SmartPtr<Sprite> s(new Sprite(full, 10, 20, 3));
  mode.addSprite(s);
  SCWipe* wipe = new SCWipe(0, true, 1.0f, true);
  s->addController(wipe);
  // The helper sprite exists as soon as the wipe is attached. Holding it here lets the test still
  // ask the mode about it after the wipe has ended.
  SmartPtr<Sprite> lower = wipe->getSecondSprite();
  ASSERT_TRUE(lower);
  EXPECT_TRUE(mode.hasSprite(lower));
  EXPECT_EQ(lower->getLayer(), 3);
  expectShows(s.get(), full.get(), Rect(0, 0, 100, 40), 10, 20);
  EXPECT_EQ(lower->getPosition(), Point(10, 60));
  expectShows(lower.get(), full.get(), Rect(0, 40, 100, 80), 10, 20);

  // Only the first sprite is updated, yet both halves change: one controller drives the two. Each
  // half shrinks from 40 to 20 rows towards its outer edge, so the lower one moves down from y 60
  // to 80.
  s->updateControllers(0.5f);
  expectShows(s.get(), full.get(), Rect(0, 0, 100, 20), 10, 20);
  EXPECT_EQ(lower->getPosition(), Point(10, 80));
  expectShows(lower.get(), full.get(), Rect(0, 60, 100, 80), 10, 20);
  EXPECT_EQ(s->getPosition(), Point(10, 20));

  EXPECT_EQ(framesUntilDone(s.get(), 0.5f, 5), 1);
  EXPECT_FALSE(mode.hasSprite(s));
  EXPECT_FALSE(mode.hasSprite(lower));

  // Sideways, kept in the mode: the helper sprite still goes.
  SmartPtr<Sprite> t(new Sprite(full, 0, 0, 0));
  mode.addSprite(t);
  SCWipe* sideways = new SCWipe(3, true, 1.0f, false);
  t->addController(sideways);
  SmartPtr<Sprite> right = sideways->getSecondSprite();
  t->updateControllers(0.75f);
  // Each half is 50 columns wide and a quarter of the time is left, so 12.5 columns remain, cut to
  // 12 on both sides.
  expectShows(t.get(), full.get(), Rect(0, 0, 12, 80), 0, 0);
  expectShows(right.get(), full.get(), Rect(88, 0, 100, 80), 0, 0);
  t->finishControllers();
  EXPECT_EQ(t->getControllerCount(), 0);
  EXPECT_TRUE(mode.hasSprite(t));
  EXPECT_FALSE(mode.hasSprite(right));
}

TEST_F(CuttingTest, UnstartedWipeIsDoneAtOnce) {
  SmartPtr<Image> full = picture(100, 80, nullptr);
  SmartPtr<Sprite> s(new Sprite(full, 0, 0, 0));
  mode.addSprite(s);
  // The second child of a queue is never started.
  s->addController(new SCQueue(Qel::List<SpriteController*>(new SCDelay(0.1f), new SCWipe(0, true, 1.0f, true))));
  EXPECT_EQ(framesUntilDone(s.get(), 0.1f, 10), 3);
  // The wipe never cut anything, so the sprite keeps its full image, but the removal flag still
  // takes it out of the mode. The empty sprite list shows that no helper was left behind.
  EXPECT_EQ(s->getImage().get(), full.get());
  EXPECT_FALSE(mode.hasSprite(s));
  EXPECT_EQ(mode.getSprites().size(), 0);
}

TEST_F(CuttingTest, VerticalProgressGrowsFromTheBottom) {
  SmartPtr<Image> full = picture(40, 100, "bar");
  SmartPtr<Sprite> s(new Sprite(5, 5, 0));
  // A target of 30 rows at 60 rows per second takes 0.5 s. After 0.25 s, 15 rows show, from row 85
  // down, and progress is 15 / 30 = 0.5, measured against the target and not the picture's height.
  SCVerticalProgress* bar = new SCVerticalProgress(30, 60.0f, "bar");
  s->addController(bar);
  expectShows(s.get(), full.get(), Rect(0, 100, 40, 100), 5, 5);
  s->updateControllers(0.25f);
  expectShows(s.get(), full.get(), Rect(0, 85, 40, 100), 5, 5);
  EXPECT_FLOAT_EQ(bar->getProgress(), 0.5f);
  EXPECT_EQ(framesUntilDone(s.get(), 0.125f, 10), 2);  // 0.5 s in all
  expectShows(s.get(), full.get(), Rect(0, 70, 40, 100), 5, 5);

  SmartPtr<Sprite> t(new Sprite(5, 5, 0));
  SCVerticalProgress* other = new SCVerticalProgress(30, 60.0f, "bar");
  t->addController(other);
  // Progress is clamped to the range 0 to 1.
  other->setProgress(2.0f);
  EXPECT_FLOAT_EQ(other->getProgress(), 1.0f);
  other->setProgress(-1.0f);
  EXPECT_FLOAT_EQ(other->getProgress(), 0.0f);
  other->setTarget(50);
  // Finishing ends this controller, unlike a reveal, and shows all 100 rows rather than stopping
  // at the target of 50.
  t->finishControllers();
  EXPECT_EQ(t->getControllerCount(), 0);
  expectShows(t.get(), full.get(), Rect(0, 0, 40, 100), 5, 5);
}

TEST_F(CuttingTest, PiecesOfImagesAnchoredElsewhereStayInPlace) {
  SmartPtr<Image> full = picture(100, 80, nullptr);
  full->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
  SmartPtr<Sprite> s(new Sprite(full, 200, 200, 0));
  mode.addSprite(s);
  // Split with direction 1 gives a top and a bottom half, as direction 0 does. At 0.75 s each has
  // 10 of its 40 rows left.
  SCWipe* wipe = new SCWipe(1, true, 1.0f, false);
  s->addController(wipe);
  expectShows(s.get(), full.get(), Rect(0, 0, 100, 40), 200, 200);
  expectShows(wipe->getSecondSprite().get(), full.get(), Rect(0, 40, 100, 80), 200, 200);
  s->updateControllers(0.75f);
  expectShows(s.get(), full.get(), Rect(0, 0, 100, 10), 200, 200);
  expectShows(wipe->getSecondSprite().get(), full.get(), Rect(0, 70, 100, 80), 200, 200);

  SmartPtr<Image> bar = picture(40, 100, "bottom");
  bar->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_BOTTOM);
  SmartPtr<Sprite> t(new Sprite(50, 50, 0));
  t->addController(new SCVerticalProgress(30, 60.0f, "bottom"));
  t->updateControllers(0.25f);
  expectShows(t.get(), bar.get(), Rect(0, 85, 40, 100), 50, 50);
}

TEST_F(CuttingTest, DirectionsOutsideTheRangeAreRefused) {
  picture(10, 10, "pic");
  // The nearest values on either side of the valid 0 to 3. The constructors themselves throw, so
  // no sprite is needed.
  for (int direction : {-1, 4}) {
    EXPECT_THROW(SCReveal(direction, 1.0f, "pic"), Qel::FatalErrorException);
    EXPECT_THROW(SCWipe(direction, false, 1.0f, false), Qel::FatalErrorException);
  }
}

}  // namespace
