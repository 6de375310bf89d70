// Ghost items: one at a time, the blurred copy sharpening, finished while
// waiting, released and saved, and the record's pointer form.
#include <gtest/gtest.h>

#include "hmtipmode.h"
#include "qel2/containerstore.h"
#include "scene/scenelinks.h"
#include "qel2/memstream.h"
#include "tasklisttestkit.h"

using namespace tasklisttest;

namespace {

// Keeps the callback ids in arrival order and drops the second argument, so a test can tell both
// whether a ghost's trigger fired and how often.
struct Recorder : ICallbackTarget {
  void onCallback(int id, intptr_t) override { ids.push_back(id); }
  std::vector<int> ids;
};

// Enters a task scene with two ghosts and holds them in list order. The smart pointers keep both
// ghosts alive even when a test replaces the scene's list.
class GhostTest : public TaskListTest {
 protected:
  void SetUp() override {
    TaskListTest::SetUp();
    scene = enterTask("c01_06a.hos");
    // A fatal failure here ends SetUp before the list is indexed, and gtest then skips the test
    // body.
    ASSERT_EQ(scene->m_lGhostItems.size(), 2);
    coins = scene->m_lGhostItems[0];
    lamps = scene->m_lGhostItems[1];
  }
  TaskScene* scene = nullptr;
  SmartPtr<GhostItem> coins, lamps;
};

TEST_F(GhostTest, OneRunsAtATimeAndTheNextStartsWhenItEnds) {
  EXPECT_EQ(std::string(coins->getId().getChars()), "Coins");
  EXPECT_EQ(coins->getState(), GhostItem::STATE_RUNNING);
  EXPECT_EQ(lamps->getState(), GhostItem::STATE_WAITING);
  SmartPtr<Sprite> label(coins->getLabel()->getTextArea().get());
  // While the ghost is unfinished its label text lies at layer -1000 and the sprite at 11016 shows
  // in its place; when the ghost ends, the text moves to 11012 and the sprite is gone.
  EXPECT_EQ(label->getLayer(), -1000);
  ASSERT_TRUE(notNULL(coins->getSprite()));
  EXPECT_EQ(coins->getSprite()->getLayer(), 11016);
  EXPECT_TRUE(scene->hasSprite(coins->getSprite()));
  EXPECT_EQ(coins->getSprite()->getPosition(), coins->getLabel()->getPosition());
  // Held by its own pointer, because the address is still compared after the ghost has ended.
  SmartPtr<ParticleEmitter> sparkles = coins->getEmitter();
  ASSERT_TRUE(notNULL(sparkles));
  EXPECT_EQ(sparkles->getLayer(), 11017);
  EXPECT_EQ(sparkles->getPosition(), coins->getLabel()->getPosition() + Point(-20.0f, 0.0f));
  EXPECT_TRUE(isTarget(scene, sparkles.get()));
  // Half way the sparkles are half faded.
  runFor(30.0f, 25);
  EXPECT_NEAR(sparkles->getMaxAlpha(), 0.5f, 0.02f);
  // 30 s and 31 s make 61 s, just past the ghost's 60 s, so coins ends by its timer and lamps
  // takes over.
  runFor(31.0f, 25);
  EXPECT_EQ(coins->getState(), GhostItem::STATE_DONE);
  EXPECT_EQ(label->getLayer(), 11012);
  EXPECT_FALSE(notNULL(coins->getSprite()));
  EXPECT_FALSE(isTarget(scene, sparkles.get()));
  EXPECT_FALSE(isTarget(scene, coins.get()));
  EXPECT_EQ(lamps->getState(), GhostItem::STATE_RUNNING);
}

TEST_F(GhostTest, TheBlurredCopySharpensWithTheTimer) {
  SmartPtr<Image> label = coins->getLabel()->getTextArea()->getImage();
  // Sums the absolute alpha differences over the label's own width and height. Colour is ignored,
  // so a lower sum means the copy's outline is closer to the sharp text.
  auto difference = [&](const SmartPtr<Image>& image) {
    long sum = 0;
    for (int y = 0; y < label->getHeight(); ++y)
      for (int x = 0; x < label->getWidth(); ++x) {
        const Color a = label->getCanvasPixel(x, y);
        const Color b = image->getCanvasPixel(x, y);
        sum += std::abs(a.a - b.a);
      }
    return sum;
  };
  const long start = difference(coins->getSprite()->getImage());
  EXPECT_GT(start, 0);
  // 45 of the 60 s leaves the ghost still running; once it ends there is no sprite left to take an
  // image from.
  runFor(45.0f, 25);
  const long later = difference(coins->getSprite()->getImage());
  EXPECT_LT(later, start);
}

TEST_F(GhostTest, TheBlurredCopyIsMadeOncePerSharpeningStep) {
  // 64 steps over the 60 s: a copy is shown for 0.94 s.
  SmartPtr<Image> shown = coins->getSprite()->getImage();
  // Steps to the next change of image, so that the timing below starts at the edge of a step. The
  // 100 frames only bound the wait, and the assertion after the loop tells a change from a
  // timeout.
  for (int i = 0; i < 100 && coins->getSprite()->getImage() == shown; ++i) frames(1, 25);
  ASSERT_NE(coins->getSprite()->getImage(), shown);
  // Holding the image also keeps its address from being reused, so comparing pointers really tells
  // one copy from the next.
  shown = coins->getSprite()->getImage();
  // A step lasts 60 / 64 = 0.9375 s: after 0.8 s the same copy must still show, and after 1.0 s in
  // all a new one.
  runFor(0.8f, 25);
  EXPECT_EQ(coins->getSprite()->getImage(), shown);
  runFor(0.2f, 25);
  EXPECT_NE(coins->getSprite()->getImage(), shown);
}

TEST_F(GhostTest, FinishedWhileWaitingEndsInStateZeroWithoutTrigger) {
  Recorder recorder;
  lamps->setCallback(&recorder, SceneMode::CB_GHOST_DONE, 0);
  SmartPtr<Sprite> label(lamps->getLabel()->getTextArea().get());
  EXPECT_EQ(label->getLayer(), -1000);
  lamps->finish();
  EXPECT_EQ(lamps->getState(), GhostItem::STATE_FINISHED_EARLY);
  EXPECT_TRUE(recorder.ids.empty());
  EXPECT_EQ(label->getLayer(), 11012);
  EXPECT_FALSE(notNULL(lamps->getSprite()));
  // Finishing the running one fires its trigger; the next waiting one is
  // none, so nothing more starts.
  coins->setCallback(&recorder, SceneMode::CB_GHOST_DONE, 0);
  coins->finish();
  EXPECT_EQ(coins->getState(), GhostItem::STATE_DONE);
  EXPECT_EQ(recorder.ids, std::vector<int>({SceneMode::CB_GHOST_DONE}));
  // Finishing again after the end fires the trigger again.
  coins->finish();
  EXPECT_EQ(recorder.ids.size(), 2u);
}

TEST_F(GhostTest, FindingTheEntryFinishesItsGhost) {
  // The order matters: lamp is found while its ghost still waits. Were coin found first, the lamps
  // ghost would start running and then end as done instead.
  scene->itemFound(scene->item("lamp"));
  EXPECT_EQ(lamps->getState(), GhostItem::STATE_FINISHED_EARLY);
  EXPECT_EQ(coins->getState(), GhostItem::STATE_RUNNING);
  scene->itemFound(scene->item("coin"));
  EXPECT_EQ(coins->getState(), GhostItem::STATE_DONE);
}

TEST_F(GhostTest, SavedReleasedComesBackRunningWithItsElapsedTime) {
  runFor(10.0f, 25);
  coins->release();
  EXPECT_EQ(coins->getState(), GhostItem::STATE_RELEASED);
  // The release told the scene: the waiting one runs now.
  EXPECT_EQ(lamps->getState(), GhostItem::STATE_RUNNING);
  // Read after the release, which leaves the timer's elapsed time in place; this is the value the
  // restored ghost must carry on from.
  const float elapsed = coins->getTimer()->getElapsed();
  EXPECT_GT(elapsed, 9.5f);
  scene->onCallback(SceneMode::CB_MENU_SAVE_EXIT, 0);
  frame();
  TaskScene* again = enterTask("c01_06a.hos");
  ASSERT_TRUE(again->isRestored());
  ASSERT_EQ(again->m_lGhostItems.size(), 2);
  SmartPtr<GhostItem> back = again->m_lGhostItems[0];
  EXPECT_EQ(back->getState(), GhostItem::STATE_RUNNING);
  EXPECT_NEAR(back->getTimer()->getElapsed(), elapsed, 0.001f);
  EXPECT_FLOAT_EQ(back->getTimer()->getDuration(), 60.0f);
  // The label is looked up in the scene just entered, so the restored ghost must be tied to that
  // scene's label.
  EXPECT_EQ(back->getLabel().get(), again->label("coins").get());
  EXPECT_EQ(back->getLabel()->getTextArea()->getLayer(), -1000);
  EXPECT_TRUE(isTarget(again, back.get()));
  // Lamps was running when saved and coins was released, yet both come back running: a restore can
  // leave two ghosts running at once.
  EXPECT_EQ(again->m_lGhostItems[1]->getState(), GhostItem::STATE_RUNNING);
}

TEST_F(GhostTest, PointerFormWritesOnceAndABadBackReferenceFails) {
  auto* bytes = new Qel::MemStream();
  {
    Qel::ObjectStreamer out(bytes, false);
    Qel::ObjectStreamer::writeObject<GhostItem>(out, coins.get());
    Qel::ObjectStreamer::writeObject<GhostItem>(out, coins.get());
    Qel::ObjectStreamer::writeObject<GhostItem>(out, nullptr);
  }
  const unsigned char* data = bytes->getData();
  EXPECT_EQ(data[1], 0);  // after the stream's header byte: a new object
  Qel::MemStream view(bytes->getData(), bytes->size());
  Qel::ObjectStreamer in(&view, false);
  GhostItem* first = nullptr;
  GhostItem* second = nullptr;
  GhostItem* none = nullptr;
  Qel::ObjectStreamer::readObject<GhostItem>(in, first);
  // Takes hold of the raw pointer before the second read, which must return this same object and
  // not a second ghost.
  SmartPtr<GhostItem> held(first);
  Qel::ObjectStreamer::readObject<GhostItem>(in, second);
  Qel::ObjectStreamer::readObject<GhostItem>(in, none);
  EXPECT_EQ(first, second);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(std::string(first->getId().getChars()), "Coins");
  EXPECT_EQ(first->getState(), GhostItem::STATE_RUNNING);
  // Tag 1 with an id nothing was read under (after the header byte).
  const unsigned char bad[] = {data[0], 1, 9, 0, 0, 0};
  // The bad record borrows the real header byte and goes through a fresh streamer, so the failure
  // comes from the unknown id alone.
  Qel::MemStream badView(bad, sizeof bad);
  Qel::ObjectStreamer badIn(&badView, false);
  GhostItem* ghost = nullptr;
  EXPECT_EQ(failure([&] { Qel::ObjectStreamer::readObject<GhostItem>(badIn, ghost); }),
            "FatalErrorException: AlreadyLoaded failed");
  delete bytes;
}

TEST_F(GhostTest, ARestoredGhostWithoutItsLabelIsSkipped) {
  auto* bytes = new Qel::MemStream();
  {
    Qel::ObjectStreamer out(bytes, false);
    // The fields go out one by one in the order persistFrom reads them: id, state, duration,
    // elapsed. A change to the record's layout must be made here too.
    out.writeString("Gone");
    out.writeInt(GhostItem::STATE_RUNNING);
    out.writeFloat(60.0f);
    out.writeFloat(5.0f);
  }
  Qel::MemStream view(bytes->getData(), bytes->size());
  Qel::ObjectStreamer in(&view, false);
  SmartPtr<GhostItem> orphan(new GhostItem());
  orphan->persistFrom(in);
  delete bytes;
  scene->m_lGhostItems.add(orphan);
  // The list holds three ghosts at this point; only the one without a label is dropped, which
  // leaves the original two.
  scene->setupGhostItems(true);
  EXPECT_FALSE(scene->m_lGhostItems.containsValue(orphan));
  EXPECT_EQ(scene->m_lGhostItems.size(), 2);
  EXPECT_NE(log().find("ghost item 'Gone' has no task label; skipped"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(GhostTest, ARestoredRunningGhostWhoseTimeIsUpEnds) {
  auto* bytes = new Qel::MemStream();
  {
    Qel::ObjectStreamer out(bytes, false);
    out.writeString("Coins");
    // A released ghost normally comes back running, but here elapsed equals duration (60 of 60 s),
    // so setup must end it at once, with no sprite and no place among the scene's targets.
    out.writeInt(GhostItem::STATE_RELEASED);
    out.writeFloat(60.0f);
    out.writeFloat(60.0f);
  }
  Qel::MemStream view(bytes->getData(), bytes->size());
  Qel::ObjectStreamer in(&view, false);
  SmartPtr<GhostItem> late(new GhostItem());
  late->persistFrom(in);
  delete bytes;
  // As a read replaces the scene's ghosts: the old ones leave it.
  coins->detach();
  lamps->detach();
  scene->m_lGhostItems = List<SmartPtr<GhostItem>>();
  scene->m_lGhostItems.add(late);
  scene->setupGhostItems(true);
  EXPECT_EQ(late->getState(), GhostItem::STATE_DONE);
  EXPECT_FALSE(isTarget(scene, late.get()));
  EXPECT_FALSE(notNULL(late->getSprite()));
}

}  // namespace

namespace {

// The task scene as a hidden-object close-up: its ghost tip is due.
class GhostTipTest : public TaskListTest {
 protected:
  // Puts a SceneType line before the same task scene, so the ghosts and labels match those of the
  // other tests.
  gametest::Files extra() override { return {{"c01_06e.hos", std::string("SceneType hiddenobjects\n") + kTaskScene}}; }
};

TEST_F(GhostTipTest, TheTipPointsAtTheRunningGhostElseTheLastWaitingOne) {
  TaskScene* scene = enterTask("c01_06e.hos");
  ASSERT_EQ(scene->m_lGhostItems.size(), 2);
  SmartPtr<GhostItem> coins = scene->m_lGhostItems[0], lamps = scene->m_lGhostItems[1];
  // The table below forces states onto both ghosts; the real ones are put back afterwards, since
  // the arrow check needs coins running again.
  const int coinsWas = coins->getState(), lampsWas = lamps->getState();
  ASSERT_EQ(coinsWas, GhostItem::STATE_RUNNING);
  const int R = GhostItem::STATE_RUNNING, W = GhostItem::STATE_WAITING, D = GhostItem::STATE_DONE,
            L = GhostItem::STATE_RELEASED;
  // A running ghost wins, as in {R, W} giving Coins. With none running, the last waiting one in
  // list order is taken, so {W, W} gives Lamps and {W, D} gives Coins. Released and done ghosts
  // never count, so {L, D} finds nothing.
  const struct {
    int coins, lamps;
    const char* target;  // "" when none
  } cases[] = {{R, W, "Coins"}, {D, R, "Lamps"}, {W, W, "Lamps"}, {W, D, "Coins"},
               {L, W, "Lamps"}, {D, D, ""},      {L, D, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.coins) + " " + std::to_string(c.lamps));
    coins->setState(c.coins);
    lamps->setState(c.lamps);
    Point p(-1.0f, -1.0f);
    const bool found = getSceneLinks().ghostTipPoint(scene, p);
    // An empty target string starts with the terminating zero, so the right side is false exactly
    // for the rows that expect no point.
    EXPECT_EQ(found, *c.target != 0);
    if (found) {
      EXPECT_EQ(p, scene->label(c.target)->getPosition());
    }
  }
  coins->setState(coinsWas);
  lamps->setState(lampsWas);
  // Due after the tip timer and the ghost tip's own: the arrow 15 pixels
  // below the running ghost's label.
  scene->m_pTipTimer->setElapsed(15.0f);
  scene->m_pGhostTipTimer->setElapsed(20.0f);
  // A step of zero adds no time, so the tip is due purely from the elapsed times set above.
  scene->updateTips(0.0f);
  auto* tip = dynamic_cast<HMTipMode*>(app->getTopMode());
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(std::string(tip->getText().getChars()), "TipGhostFace");
  ASSERT_EQ(tip->getTipData()->arrows.size(), 1);
  EXPECT_EQ(tip->getTipData()->arrows[0]->getPosition(), scene->label("Coins")->getPosition() + Point(0.0f, 15.0f));
}

}  // namespace
