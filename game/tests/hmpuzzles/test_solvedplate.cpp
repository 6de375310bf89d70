// The "Solved!" plate stands centred across the board, in the free band
// under it (smaller to fit), else over it, else at the clear place nearest
// its middle, else over its middle, clear of
// words and of what is drawn on the backgrounds; backgrounds, large
// pictures and what is not shown are not the board; nothing under it fades.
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
    // The cases lay their own boards.
    List<SmartPtr<Sprite>> own = puzzle->getSprites();
    for (int i = 0; i < own.size(); ++i) own[i]->setVisible(false);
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

TEST_F(SolvedPlateTest, ThePlateStandsCentredAcrossTheBoardUnderItThenOverItThenOverItsMiddle) {
  const struct {
    const char* name;
    std::function<void(SolvedPlateTest*)> lay;
    Point centre;
    float scale;
  } cases[] = {
      {"room under the board: centred in the band",
       [](SolvedPlateTest* t) {
         t->piece(400, 200);
         t->piece(600, 300);
       },
       Point(500, 534), 1.0f},
      {"backgrounds, large pictures and what is not shown are not the board",
       [](SolvedPlateTest* t) {
         t->background("plain");
         t->piece(400, 200);
         t->piece(600, 300);
         t->piece(512, 384)->setScaleXY(20.0f, 15.0f);
         t->piece(400, 600)->setVisible(false);
         t->piece(600, 600)->setAlpha(0.0f);
         t->words(312, 600)->setAlpha(0.0f);
       },
       Point(500, 534), 1.0f},
      {"a line drawn under the board: the plate in the band under it",
       [](SolvedPlateTest* t) {
         t->background("marked");
         t->piece(512, 400);
       },
       Point(512, 665), 1.0f},
      {"a board near the screen's side: the plate stays on the screen",
       [](SolvedPlateTest* t) { t->piece(100, 200); },
       Point(solvedplate::EDGE + 200, 484), 1.0f},
      {"a board reaching the foot: the band over it",
       [](SolvedPlateTest* t) {
         t->piece(512, 400);
         t->piece(512, 720);
       },
       Point(512, 200), 1.0f},
      {"no band over or under: the clear place nearest the board's middle",
       [](SolvedPlateTest* t) {
         t->piece(512, 60);
         t->piece(512, 720);
       },
       Point(516, 392), 1.0f},
      {"no room anywhere: over the board's middle",
       [](SolvedPlateTest* t) {
         for (int x = 0; x < 1024; x += 512)
           for (int y = 0; y < 768; y += 384) t->piece(x + 20, y + 20)->setScaleXY(12.8f, 9.6f);
       },
       Point(512, 384), 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    List<SmartPtr<Sprite>> before = puzzle->getSprites();
    c.lay(this);
    SmartPtr<Sprite> plate = solvedplate::show(puzzle);
    EXPECT_EQ(c.centre, plate->getBounds().getCenter()) << plate->getBounds().toString().getChars();
    EXPECT_EQ(static_cast<int>(400 * c.scale), plate->getBounds().getWidth());
    // The fixture's board back as it was.
    List<SmartPtr<Sprite>> after = puzzle->getSprites();
    for (int i = 0; i < after.size(); ++i)
      if (!before.containsValue(after[i])) puzzle->removeSprite(after[i]);
  }
}

// A title over the board and words under it: the plate keeps clear of
// both, a little apart, and the words stay as they were.
TEST_F(SolvedPlateTest, ThePlateNeverTouchesTheWords) {
  SmartPtr<TextArea> title = words(312, 40);
  SmartPtr<TextArea> below = words(490, 560);
  piece(512, 300);
  piece(512, 500);
  SmartPtr<Sprite> plate = solvedplate::show(puzzle);
  run(static_cast<int>(solvedplate::FADE_IN_SECONDS * 1000) + 100);
  const Rect at = plate->getBounds();
  EXPECT_EQ(512, at.getCenter().x);
  for (TextArea* text : {title.get(), below.get()}) {
    const Rect w = solvedplate::wordsRect(text);
    EXPECT_FALSE(Rect(w.left, w.top - solvedplate::GAP, w.right, w.bottom + solvedplate::GAP).intersects(at))
        << w.toString().getChars() << " by " << at.toString().getChars();
    EXPECT_FLOAT_EQ(1.0f, text->getAlpha());
  }
}

}  // namespace
