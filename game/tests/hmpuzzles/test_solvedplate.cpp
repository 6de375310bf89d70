// The "Solved!" plate stands at the first of its spots that covers nothing
// of the board, its words or what is drawn on its backgrounds, nudged a
// little up or down or made smaller when that clears it, else at the
// nearest clear place of the screen; backgrounds, large pictures and what
// is not shown do not count as the board, and nothing under it fades.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "puzzlehostkit.h"
#include "ui/label.h"
#include "ui/textarea.h"

using namespace puzzlehost;

namespace {

// A screen-sized background in a plain vertical shade; `marked` draws a
// dark band (a line of words) at 560 to 590 across the middle.
std::string shadedBackground(bool marked) {
  return imagetest::makePng(1024, 768, 6, [marked](int x, int y) {
    if (marked && y >= 560 && y < 590 && x >= 420 && x < 600) return Color(20, 20, 20, 255);
    return Color(60, 50, static_cast<uint8_t>(40 + y / 8), 255);
  });
}

class SolvedPlateTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    begin({{"plain.png", shadedBackground(false)}, {"marked.png", shadedBackground(true)}});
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
  SmartPtr<Sprite> background(const char* image) {
    SmartPtr<Sprite> s(new Sprite(image, 0, 0, 1));
    puzzle->addSprite(s);
    puzzle->addBackground(s);
    return s;
  }
  SmartPtr<TextArea> words(int x, int y) {
    SmartPtr<TextArea> text(new TextArea("HM::PuzzleHint", "Words", 400, 60));
    text->setPositionInts(x, y);
    puzzle->addSprite(text);
    return text;
  }
  Puzzle* puzzle = nullptr;
};

TEST_F(SolvedPlateTest, ThePlateTakesTheFirstSpotClearOfTheBoardItsWordsAndItsBackgroundsDrawing) {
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
      {"words under the low spot", [](SolvedPlateTest* t) { t->words(312, 540); }, SPOTS[1]},
      {"a label under the low spot",
       [](SolvedPlateTest* t) {
         SmartPtr<Label> label(new Label("Noon", 490, 560, 10));
         t->puzzle->addSprite(label);
       },
       SPOTS[1]},
      {"words drawn on the background under the low spot",
       [](SolvedPlateTest* t) { t->background("marked"); }, SPOTS[1]},
      {"a plain background, a large picture, words not shown and unseen pieces under the low spot",
       [](SolvedPlateTest* t) {
         t->background("plain");
         t->piece(512, 384)->setScaleXY(20.0f, 15.0f);
         t->piece(400, 560)->setVisible(false);
         t->piece(600, 560)->setAlpha(0.0f);
         t->words(312, 540)->setAlpha(0.0f);
       },
       SPOTS[0]},
      {"room for the smaller plate only, over the instruction line",
       [](SolvedPlateTest* t) {
         for (const solvedplate::Spot& s : SPOTS)
           if (s.x != SPOTS[1].x || s.y != SPOTS[1].y) t->piece(s.x, s.y);
         t->piece(512, 160);
       },
       SPOTS[1], 0.8f},
      {"no room anywhere: the smallest plate, covering least, at the first of equals",
       [](SolvedPlateTest* t) {
         for (int x = 0; x < 1024; x += 512)
           for (int y = 0; y < 768; y += 384) t->piece(x + 20, y + 20)->setScaleXY(12.8f, 9.6f);
       },
       SPOTS[0], solvedplate::SMALLEST_SCALE},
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

// Where every spot is taken, the plate finds the clear place of the screen
// nearest the first spot, and the words beside it stay as they were.
TEST_F(SolvedPlateTest, WithEverySpotTakenThePlateFindsTheNearestClearPlace) {
  for (const solvedplate::Spot& s : solvedplate::SPOTS) piece(s.x, s.y);
  piece(512, 160);
  piece(512, 500);
  SmartPtr<TextArea> text = words(312, 380);
  SmartPtr<Sprite> plate = solvedplate::show(puzzle);
  run(static_cast<int>(solvedplate::FADE_IN_SECONDS * 1000) + 100);
  const Rect at = plate->getBounds();
  const List<Rect> board = solvedplate::boardRects(puzzle);
  for (int i = 0; i < board.size(); ++i) EXPECT_FALSE(board[i].intersects(at)) << board[i].toString().getChars();
  EXPECT_GE(at.top, solvedplate::EDGE);
  EXPECT_LE(at.bottom, 768 - solvedplate::EDGE);
  EXPECT_EQ(400, at.getWidth());
  EXPECT_FLOAT_EQ(1.0f, text->getAlpha());
}

}  // namespace
