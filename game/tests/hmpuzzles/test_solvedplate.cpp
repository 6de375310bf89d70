// The "Solved!" plate stands across the middle, low on the panel unless it
// would hide some of the board there (its pieces, marks and the parts they
// lie on), then at the free place nearest to that at the largest size that
// has one, else small where it hides no piece and least of the board, over
// a dark veil that covers the whole screen above everything else the
// puzzle shows; nothing under them changes.
#include <gtest/gtest.h>

#include <functional>

#include "core/gameapp.h"
#include "graphics/image.h"
#include "puzzlehostkit.h"
#include "ui/textarea.h"

using namespace puzzlehost;

namespace {

class SolvedPlateTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    begin({});
    ownHost();
    puzzle = startPuzzle("finishpainting", "pz_solved.tree");
    run(600);
    // The puzzle's own end (its solution is empty): the cases show theirs.
    List<SmartPtr<Sprite>> own = puzzle->getSprites();
    for (int i = 0; i < own.size(); ++i)
      if (own[i]->getLayer() >= solvedplate::VEIL_LAYER) puzzle->removeSprite(own[i]);
  }

 public:
  // A 40 px spot picture centred on the point.
  SmartPtr<Sprite> piece(int x, int y, int layer = 10) {
    SmartPtr<Sprite> s(new Sprite("spot", x - 20, y - 20, layer));
    puzzle->addSprite(s);
    return s;
  }
  // Four pieces side by side across the middle, at the height.
  void row(int y) {
    for (int x : {392, 472, 552, 632}) piece(x, y);
  }
  // A plain part of the board over the rect.
  void part(const Rect& r) {
    SmartPtr<Image> image = GameApp::getInstance()->createImage(r.getWidth(), r.getHeight(), false);
    image->fill(Color(90, 60, 30, 255));
    puzzle->addSprite(SmartPtr<Sprite>(new Sprite(image, r.left, r.top, 5)));
  }
  void words(int x, int y) {
    SmartPtr<TextArea> text(new TextArea("HM::PuzzleHint", "Words", 400, 60));
    text->setPositionInts(x, y);
    puzzle->addSprite(text);
  }
  Puzzle* puzzle = nullptr;
};

TEST_F(SolvedPlateTest, ThePlateStandsLowOverAVeilUnlessItWouldHideTheBoard) {
  const Rect centred(312, 324, 712, 444);  // the 400 x 120 picture on the 1024 x 768 screen
  EXPECT_EQ(centred, solvedplate::plateRect());
  const Rect low(312, 534, 712, 654);
  // Rows of pieces from the height down every 80 px to 600.
  auto rows = [](int from) {
    return [from](SolvedPlateTest* t) {
      for (int y = from; y <= 600; y += 80) t->row(y);
    };
  };
  const struct {
    const char* name;
    std::function<void(SolvedPlateTest*)> lay;
    Rect at;
  } cases[] = {
      {"an empty board", [](SolvedPlateTest*) {}, low},
      {"a board in the middle", [](SolvedPlateTest* t) { t->row(350); }, low},
      {"words low", [](SolvedPlateTest* t) { t->words(312, 560); }, low},
      {"a sparkle low", [](SolvedPlateTest* t) { t->piece(500, 600, 150000); }, low},
      {"a backdrop over the panel", [](SolvedPlateTest* t) { t->part(Rect(0, 0, 1024, 768)); }, low},
      {"a board low", [](SolvedPlateTest* t) { t->row(600); }, Rect(312, 454, 712, 574)},
      {"one piece low", [](SolvedPlateTest* t) { t->piece(420, 570); }, Rect(312, 424, 712, 544)},
      {"a board low and a little above",
       [](SolvedPlateTest* t) {
         t->row(600);
         t->row(500);
       },
       Rect(312, 354, 712, 474)},
      {"room only below the rows, less than the plate's height", rows(230), Rect(392, 582, 632, 654)},
      {"a part of the board low", [](SolvedPlateTest* t) { t->part(Rect(150, 560, 874, 660)); },
       Rect(312, 440, 712, 560)},
      {"a board filling the panel, a piece low on it",
       [](SolvedPlateTest* t) {
         t->part(Rect(150, 150, 874, 640));
         t->piece(512, 620);
       },
       Rect(412, 534, 612, 594)},
      {"pieces everywhere: full size where it hides least", rows(200), low},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const List<SmartPtr<Sprite>> before = puzzle->getSprites();
    c.lay(this);
    const List<SmartPtr<Sprite>> board = puzzle->getSprites();
    std::vector<float> alphas;
    for (int i = 0; i < board.size(); ++i) alphas.push_back(board[i]->getAlpha());
    SmartPtr<Sprite> plate = solvedplate::show(puzzle);
    run(static_cast<int>((solvedplate::DELAY_SECONDS + solvedplate::FADE_IN_SECONDS) * 1000) + 100);
    EXPECT_EQ(c.at, plate->getBounds());
    EXPECT_FLOAT_EQ(1.0f, plate->getAlpha());
    // One veil, over the whole screen, over every other thing, under the plate.
    SmartPtr<Sprite> veil;
    const List<SmartPtr<Sprite>> after = puzzle->getSprites();
    for (int i = 0; i < after.size(); ++i)
      if (after[i] != plate && !board.containsValue(after[i])) {
        EXPECT_FALSE(veil) << "a second new sprite";
        veil = after[i];
      }
    ASSERT_TRUE(veil);
    EXPECT_EQ(Rect(0, 0, 1024, 768), veil->getBounds());
    EXPECT_FLOAT_EQ(solvedplate::VEIL_ALPHA, veil->getAlpha());
    EXPECT_LT(veil->getLayer(), plate->getLayer());
    for (int i = 0; i < board.size(); ++i) {
      EXPECT_LT(board[i]->getLayer(), veil->getLayer());
      EXPECT_FLOAT_EQ(alphas[size_t(i)], board[i]->getAlpha());
    }
    // The fixture's board back as it was.
    for (int i = 0; i < after.size(); ++i)
      if (!before.containsValue(after[i])) puzzle->removeSprite(after[i]);
  }
}

}  // namespace
