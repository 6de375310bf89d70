// The "Solved!" plate stands at the first of its spots that covers nothing
// of the board, nudged a little up or down or made smaller when that
// clears it; words, backgrounds, large pictures and what is not shown
// do not count as the board.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "puzzlehostkit.h"
#include "ui/textarea.h"

using namespace puzzlehost;

namespace {

class SolvedPlateTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    begin();
    ownHost();
    puzzle = startPuzzle("finishpainting", "pz_solved.tree");
    run(600);
  }

 public:
  // A 40 px spot picture centred on the point.
  SmartPtr<Sprite> piece(int x, int y) {
    SmartPtr<Sprite> s(new Sprite("spot", x - 20, y - 20, 10));
    puzzle->addSprite(s);
    return s;
  }
  Puzzle* puzzle = nullptr;
};

TEST_F(SolvedPlateTest, ThePlateTakesTheFirstSpotClearOfTheBoard) {
  using solvedplate::SPOTS;
  const struct {
    const char* name;
    std::function<void(SolvedPlateTest*)> lay;
    solvedplate::Spot want;
    float scale = 1.0f;
  } cases[] = {
      {"an empty board", [](SolvedPlateTest*) {}, SPOTS[0]},
      {"a piece under the low spot", [](SolvedPlateTest* t) { t->piece(512, 575); }, SPOTS[1]},
      {"a piece just over the low spot: a little lower",
       [](SolvedPlateTest* t) { t->piece(512, 500); },
       {SPOTS[0].x, SPOTS[0].y + solvedplate::NUDGE_PIXELS}},
      {"pieces under the low spot and the instruction line",
       [](SolvedPlateTest* t) {
         t->piece(512, 575);
         t->piece(512, 88);
       },
       SPOTS[2]},
      {"words, a background, a large picture and unseen pieces under the low spot",
       [](SolvedPlateTest* t) {
         SmartPtr<TextArea> words(new TextArea("HM::PuzzleHint", "Words", 400, 60));
         words->setPositionInts(312, 540);
         t->puzzle->addSprite(words);
         SmartPtr<Sprite> back = t->piece(512, 575);
         t->puzzle->addBackground(back);
         t->piece(512, 384)->setScaleXY(20.0f, 15.0f);
         t->piece(400, 560)->setVisible(false);
         t->piece(600, 560)->setAlpha(0.0f);
       },
       SPOTS[0]},
      {"room for the smaller plate only, over the instruction line",
       [](SolvedPlateTest* t) {
         for (const solvedplate::Spot& s : SPOTS)
           if (s.x != SPOTS[1].x || s.y != SPOTS[1].y) t->piece(s.x, s.y);
         t->piece(512, 160);
       },
       SPOTS[1], 0.8f},
      {"something under every spot: the least covered, the first of equals",
       [](SolvedPlateTest* t) {
         for (const solvedplate::Spot& s : SPOTS) t->piece(s.x, s.y);
         t->piece(SPOTS[0].x + 100, SPOTS[0].y);
       },
       SPOTS[1]},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    List<SmartPtr<Sprite>> before = puzzle->getSprites();
    c.lay(this);
    SmartPtr<Sprite> plate = solvedplate::show(puzzle);
    EXPECT_EQ(Point(static_cast<float>(c.want.x), static_cast<float>(c.want.y)), plate->getBounds().getCenter());
    EXPECT_EQ(static_cast<int>(400 * c.scale), plate->getBounds().getWidth());
    // The fixture's board back as it was.
    List<SmartPtr<Sprite>> after = puzzle->getSprites();
    for (int i = 0; i < after.size(); ++i)
      if (!before.containsValue(after[i])) puzzle->removeSprite(after[i]);
  }
}

}  // namespace
