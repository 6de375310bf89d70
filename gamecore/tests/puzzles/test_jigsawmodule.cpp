#include <gtest/gtest.h>

#include "moduletestkit.h"
#include "puzzles/jigsawmodule.h"
#include "puzzles/startclear.h"
#include "ui/label.h"

namespace {

using namespace moduletest;

using Pieces = List<SmartPtr<PuzzlePiece>>;

const Point kOffset(100, 100);

std::vector<int> ints(const List<int>& l) {
  std::vector<int> out;
  for (int i = 0; i < l.size(); ++i) out.push_back(l[i]);
  return out;
}

// Piece i is a 40 x 40 picture drawn 40 * i pixels right of its container,
// so the pieces lie side by side in the picture when their containers stand
// at the offset (100, 100).
class JigsawModuleTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    for (int i = 0; i < 4; ++i)
      solid(("j" + std::to_string(i)).c_str(), 40, 40, Color(40 + 50 * i, 200, 90, 255))->setInsPointXY(-40 * i, 0);
    solid("jb", 40, 40, Color(10, 10, 200, 255))->setInsPointXY(-40, 0);
    solid("jwide", 100, 40);
  }
  static std::string tree(int n, const std::string& canSnap, const std::string& more = "",
                          const std::vector<std::string>& extra = {}) {
    std::string pieces;
    for (int i = 0; i < n; ++i) {
      std::string image = "j" + std::to_string(i);
      pieces += " { id = p" + std::to_string(i) + ", states = { default = { image = " + image +
                ", drag = true }, snappedBG = { image = " + image + " } }" +
                (i < static_cast<int>(extra.size()) ? ", " + extra[i] : "") + " }\n";
    }
    return " mode = { offset = [100, 100] }\n canSnap = " + canSnap + "\n" + more + "\n pieces = [\n" + pieces + " ]";
  }
  // The puzzle in play, pieces upright at (300 + 200 i, 300), a second past
  // the start so no drag start counts as a double click.
  PzJigsaw* play(int n, const std::string& canSnap, const std::string& more = "",
                 const std::vector<std::string>& extra = {}) {
    PzJigsaw* m = open<PzJigsaw>(tree(n, canSnap, more, extra));
    pieces = m->getPuzzlePieces();
    for (int i = 0; i < n; ++i) {
      box(pieces[i])->setRotation(0);
      box(pieces[i])->setPosition(Point(300.0f + 200 * i, 300));
    }
    frame(1000);
    take();
    return m;
  }
  SmartPtr<Sprite> sprite(int i, int k = 0) { return box(pieces[i])->getSprites()[k]; }
  // The middle of the piece's picture.
  Point grab(int i) {
    Rect b = sprite(i)->getBounds();
    return Point((b.left + b.right) / 2.0f, (b.top + b.bottom) / 2.0f);
  }
  // Drags the piece's draggable so that the piece's container ends at the point.
  void dropAt(int i, const Point& container) {
    Point from = grab(i);
    Point to = from + container - box(pieces[i])->getGlobalPosition();
    dragNow(static_cast<int>(from.x), static_cast<int>(from.y), static_cast<int>(to.x), static_cast<int>(to.y));
  }
  ISpriteContainer* parentOf(PzJigsaw* m, int i) { return m->getDragger()->getDraggableParent(box(pieces[i]).get()); }
  void rightClick(const Point& p, int button = 0x04) {
    press(static_cast<int>(p.x), static_cast<int>(p.y), button);
    release(static_cast<int>(p.x), static_cast<int>(p.y), button);
  }
  bool pieceStateIsCurrent(PzJigsaw* m) { return puzzle->getCurrentState() == SmartPtr<State>(m->getPieceState().get()); }

  Pieces pieces;
};

// --- keys

TEST_F(JigsawModuleTest, TreeKeysAndTheirDefaults) {
  PzJigsaw* m = open<PzJigsaw>(tree(2, "[ [1], [0] ]"));
  EXPECT_FALSE(m->getRotation());
  EXPECT_FALSE(m->getDoubleClick());
  EXPECT_EQ(300, m->getDoubleClickTime());
  EXPECT_FLOAT_EQ(0.25f, m->getRotationTime());
  EXPECT_EQ(1, m->getHighlightMode());
  EXPECT_FLOAT_EQ(40.0f, m->getSnapDistance());
  EXPECT_FALSE(m->getSnapToBackground() || m->getSnapIndividualPieces() || m->getSequentialBuild());
  EXPECT_EQ(std::vector<int>({1}), ints(m->getPuzzlePieces()[0]->m_lCanSnap));

  m = open<PzJigsaw>(tree(1, "[ [ ] ]", "rotation = { }"));
  EXPECT_TRUE(m->getRotation());
  EXPECT_FALSE(m->getDoubleClick());
  EXPECT_EQ(300, m->getDoubleClickTime());

  m = open<PzJigsaw>(tree(1, "[ [2, 7] ]",
                          "rotation = { doubleClick = true, doubleClickTime = 500, rotationTime = 1.5 }\n"
                          " highlightMode = custom, sequentialBuild = true, snapIndividualPieces = true,\n"
                          " snapToBackground = true, startArea = [300, 200, 10, 20]"));
  EXPECT_TRUE(m->getDoubleClick());
  EXPECT_EQ(500, m->getDoubleClickTime());
  EXPECT_FLOAT_EQ(1.5f, m->getRotationTime());
  EXPECT_EQ(2, m->getHighlightMode());
  EXPECT_TRUE(m->getSnapToBackground() && m->getSnapIndividualPieces() && m->getSequentialBuild());
  EXPECT_EQ(Rect(110, 120, 400, 300), m->getStartArea());
  EXPECT_EQ(std::vector<int>({2, 7}), ints(m->getPuzzlePieces()[0]->m_lCanSnap));
  EXPECT_EQ(0, open<PzJigsaw>(tree(1, "[ [ ] ]", "highlightMode = off"))->getHighlightMode());
}

TEST_F(JigsawModuleTest, BadKeysAreScriptErrors) {
  const std::pair<std::string, std::string> cases[] = {
      {tree(1, "[ [ ] ]", "highlightMode = Dim"), "FatalErrorException: m.tree: Unknown Highlight type 'Dim'"},
      {tree(1, "[ [ ] ]", "highlightMode = bright"), "FatalErrorException: m.tree: Unknown Highlight type 'bright'"},
      {tree(2, "[ [ ], [ ], [ ] ]"), "FatalErrorException: m.tree: Puzzle script: '/puzzle/canSnap' has 3 elements for 2 pieces"},
      {tree(1, "3"), "FatalErrorException: m.tree: Puzzle script: missing array '/puzzle/canSnap'"},
      {" canSnap = [ ]\n pieces = [ ]", ""},
      {" pieces = [ ]", "FatalErrorException: m.tree: Puzzle script: missing array '/puzzle/canSnap'"},
      {tree(2, "[ [ 1 ], 1 ]"), "FatalErrorException: m.tree: Puzzle script: element 1 of '/puzzle/canSnap' is no array"},
      {tree(1, "[ [ [ 1 ] ] ]"), "FatalErrorException: m.tree: Puzzle script: element 0 of '/puzzle/canSnap' holds no piece number"},
      {tree(1, "[ [ ] ]", "startArea = 5"), "FatalErrorException: m.tree: Puzzle script: '/puzzle/startArea' must be an array"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.second, failure([&] { open<PzJigsaw>(c.first); })) << c.first;
}

// --- scattering

TEST_F(JigsawModuleTest, WithoutAStartAreaThePiecesSpreadOverTheScreen) {
  FixedSeed seed(77);
  PzJigsaw* m = open<PzJigsaw>(tree(4, "[ [ ], [ ], [ ], [ ] ]", "startArea = [5, 5, 5, 90]"));
  EXPECT_EQ(Rect(0, 0, 1024, 768), m->getStartArea());
  Qel::Random r = FixedSeed::fresh();
  int x = r.getInt(0, 1024 - 40), y = r.getInt(0, 768 - 40);
  Pieces p = m->getPuzzlePieces();
  EXPECT_EQ(Point(x, y), box(p[0])->getContentsRect().getTopLeft());
  for (int i = 0; i < 4; ++i) {
    Rect r1 = box(p[i])->getContentsRect();
    EXPECT_EQ(r1, r1.intersect(Rect(0, 0, 1024, 768))) << i;
    for (int k = 0; k < i; ++k) {
      Rect r2 = box(p[k])->getContentsRect();
      EXPECT_FALSE(r1.left < r2.right && r2.left < r1.right && r1.top < r2.bottom && r2.top < r1.bottom) << i << " " << k;
    }
  }
}

TEST_F(JigsawModuleTest, APieceWiderThanTheAreaLiesAtItsEdge) {
  FixedSeed seed(3);
  PzJigsaw* m = open<PzJigsaw>(
      " mode = { offset = [100, 100] }\n canSnap = [ [ ] ]\n startArea = [0, 0, 60, 300]\n"
      " pieces = [ { states = { default = { image = jwide, drag = true }, snappedBG = { image = jwide } } } ]");
  Qel::Random r = FixedSeed::fresh();
  int y = r.getInt(100, 100 + 300 - 40);
  EXPECT_EQ(Point(100, y), box(m->getPuzzlePieces()[0])->getContentsRect().getTopLeft());
}

TEST_F(JigsawModuleTest, APieceWithoutRoomKeepsItsLastTry) {
  FixedSeed seed(11);
  PzJigsaw* m = open<PzJigsaw>(tree(2, "[ [ ], [ ] ]", "startArea = [300, 300, 360, 360]"));
  // Every place of the 40 x 40 pieces in the 60 x 60 area overlaps.
  Qel::Random r = FixedSeed::fresh();
  auto draw = [&r] {
    int x = r.getInt(400, 420);
    int y = r.getInt(400, 420);
    return Point(static_cast<float>(x), static_cast<float>(y));
  };
  // Each random round the first piece takes its first try and the second
  // its every try; the last round packs the first at the area's corner.
  Point last;
  for (int round = 0; round + 1 < startclear::DEAL_ROUNDS; ++round) {
    draw();
    for (int t = 0; t < PzJigsaw::START_TRIES; ++t) last = draw();
  }
  Pieces p = m->getPuzzlePieces();
  EXPECT_EQ(Point(400, 400), box(p[0])->getContentsRect().getTopLeft());
  EXPECT_EQ(last, box(p[1])->getContentsRect().getTopLeft());
}

// Scattered pieces start off the words shown (a label across the start
// area), off the pieces' places, on the screen (the start area reaches past
// its right edge) and off each other, over many deals.
TEST_F(JigsawModuleTest, ScatteredPiecesStartOffTheWordsAndTheBoardOnTheScreen) {
  const Rect screen(0, 0, app->getScreenWidth(), app->getScreenHeight());
  const int m = PzJigsaw::BOARD_MARGIN;
  const Rect board(100 - m, 100 - m, 260 + m, 140 + m);
  for (int deal = 0; deal < 20; ++deal) {
    SmartPtr<Label> rule;
    PzJigsaw* jigsaw = open<PzJigsaw>(tree(4, "[ [ ], [ ], [ ], [ ] ]", "startArea = [-100, -100, 1000, 600]"),
                                      [&rule](Puzzle* p) {
                                        rule = new Label("Right-click a piece to turn it.", 0, 300, 5, 1000, 1);
                                        rule->setScaleXY(1.0f, 6.0f);
                                        p->addSprite(rule);
                                      });
    const Rect words = startclear::wordsOf(rule.get());
    ASSERT_GT(words.getHeight(), 60);
    Pieces p = jigsaw->getPuzzlePieces();
    for (int i = 0; i < 4; ++i) {
      const Rect r1 = box(p[i])->getContentsRect();
      EXPECT_FALSE(r1.intersects(words)) << "deal " << deal << ", piece " << i << " " << r1.toString().getChars();
      EXPECT_FALSE(r1.intersects(board)) << "deal " << deal << ", piece " << i;
      EXPECT_EQ(r1, r1.intersect(screen)) << "deal " << deal << ", piece " << i;
      for (int k = 0; k < i; ++k) EXPECT_FALSE(r1.intersects(box(p[k])->getContentsRect())) << deal << " " << i << k;
    }
  }
}

// A start area with room for the pieces only side by side, in a row or a
// square: every deal still lays them apart inside it.
TEST_F(JigsawModuleTest, ScatteredPiecesFindTheRoomThatOnlyAPackingLeaves) {
  const struct {
    const char* tree;
    Rect room;  // moved by the puzzle's offset
  } areas[] = {{"startArea = [200, 200, 360, 240]", Rect(300, 300, 460, 340)},
               {"startArea = [200, 200, 280, 280]", Rect(300, 300, 380, 380)}};
  for (const auto& area : areas)
    for (uint32_t deal = 1; deal <= 10; ++deal) {
      SCOPED_TRACE(std::string(area.tree) + " deal " + std::to_string(deal));
      FixedSeed seed(deal);
      Pieces p = open<PzJigsaw>(tree(4, "[ [ ], [ ], [ ], [ ] ]", area.tree))->getPuzzlePieces();
      for (int i = 0; i < 4; ++i) {
        const Rect r1 = box(p[i])->getContentsRect();
        EXPECT_EQ(r1, r1.intersect(area.room)) << i;
        for (int k = 0; k < i; ++k) EXPECT_FALSE(r1.intersects(box(p[k])->getContentsRect())) << i << " " << k;
      }
    }
}

TEST_F(JigsawModuleTest, RotationTurnsThePiecesBySeededQuarterTurns) {
  FixedSeed seed(5);
  PzJigsaw* m = open<PzJigsaw>(tree(4, "[ [ ], [ ], [ ], [ ] ]", "rotation = { }"));
  Qel::Random r = FixedSeed::fresh();
  Pieces p = m->getPuzzlePieces();
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(r.getInt(0, 3) * 90.0f, box(p[i])->getRotation()) << i;
  // Without rotation nothing turns.
  m = open<PzJigsaw>(tree(4, "[ [ ], [ ], [ ], [ ] ]"));
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(0.0f, box(m->getPuzzlePieces()[i])->getRotation());
}

// --- snapping

TEST_F(JigsawModuleTest, BackgroundSnapsNeedUprightAndStrictlyNear) {
  struct Case {
    Point d;
    float angle;
    bool snaps;
  };
  const Case cases[] = {{Point(39, 0), 0, true},    {Point(40, 0), 0, false},  {Point(0, -39), 0, true},
                        {Point(28, 28), 0, true},   {Point(29, 28), 0, false}, {Point(0, 0), 90, false},
                        {Point(0, 0), 360, true},   {Point(5, 5), -720, true}, {Point(0, 0), 450, false},
                        {Point(0, 0), 359.5f, false}};
  for (const Case& c : cases) {
    PzJigsaw* m = play(1, "[ [ ] ]");
    box(pieces[0])->setRotation(c.angle);
    dropAt(0, kOffset + c.d);
    std::string what = std::to_string(c.d.x) + "," + std::to_string(c.d.y) + " " + std::to_string(c.angle);
    EXPECT_EQ(c.snaps ? "snappedBG" : "default", stateOf(pieces[0])) << what;
    EXPECT_EQ(c.snaps ? Log{"snap"} : Log{"release"}, take()) << what;
    if (!c.snaps) continue;
    EXPECT_EQ(kOffset, box(pieces[0])->getGlobalPosition()) << what;
    EXPECT_EQ(m->getPieceState()->getSnappedGroup().get(), box(pieces[0])->getParent());
    EXPECT_TRUE(shown(pieces[0]));
    EXPECT_FALSE(parentOf(m, 0));
  }
}

TEST_F(JigsawModuleTest, PartnersJoinWhenEitherNamesTheOther) {
  // p0 names p1; p1 and p2 name nobody.
  for (int dropped : {0, 1}) {
    PzJigsaw* m = play(3, "[ [1], [ ], [ ] ]");
    int other = 1 - dropped;
    dropAt(dropped, box(pieces[other])->getGlobalPosition() + Point(10, 39 - 10));
    EXPECT_EQ(Log{"snap"}, take()) << dropped;
    ASSERT_TRUE(parentOf(m, 0)) << dropped;
    EXPECT_EQ(parentOf(m, 0), parentOf(m, 1)) << dropped;
    auto* set = dynamic_cast<SpriteGroup*>(parentOf(m, 0));
    ASSERT_TRUE(set);
    EXPECT_EQ(String("SnapGroup"), set->getName());
    // The partner moved to the dropped piece.
    EXPECT_EQ(box(pieces[dropped])->getGlobalPosition(), box(pieces[other])->getGlobalPosition());
    // The set drags as one.
    dropAt(0, Point(600, 500));
    EXPECT_EQ(Point(600, 500), box(pieces[1])->getGlobalPosition());
    // p2 is nobody's partner.
    dropAt(2, Point(605, 505));
    EXPECT_EQ(Log({"release", "release"}), take());
    EXPECT_EQ(box(pieces[2]).get(), parentOf(m, 2));
  }
}

TEST_F(JigsawModuleTest, ADroppedSetMergesTheOtherAndSnapsOnce) {
  PzJigsaw* m = play(4, "[ [1], [0, 2], [1, 3], [2] ]");
  dropAt(1, Point(300, 300));  // p1 joins p0
  dropAt(3, Point(700, 300));  // p3 joins p2
  // Held here: the dragger lets the merged set go.
  SmartPtr<ISpriteContainer> setB(parentOf(m, 2));
  EXPECT_EQ(setB.get(), parentOf(m, 3));
  take();
  dropAt(1, Point(710, 310));  // set {p0, p1} onto p2
  EXPECT_EQ(Log{"snap"}, take());
  auto* set = dynamic_cast<SpriteGroup*>(parentOf(m, 0));
  ASSERT_TRUE(set);
  EXPECT_EQ(4, set->getElements().size());
  for (int i = 1; i < 4; ++i) EXPECT_EQ(set, parentOf(m, i)) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Point(710, 310), box(pieces[i])->getGlobalPosition()) << i;
  // The merged set is out of the dragger and empty.
  EXPECT_EQ(0, static_cast<SpriteGroup*>(setB.get())->getElements().size());
  EXPECT_FALSE(m->getDragger()->hasDraggable(setB));
  EXPECT_FALSE(m->getPieceState()->isPuzzleComplete());
}

TEST_F(JigsawModuleTest, ASetSnapsToThePicturePieceByPiece) {
  PzJigsaw* m = play(2, "[ [1], [0] ]");
  dropAt(1, Point(300, 300));
  box(pieces[1])->setRotation(90);
  take();
  dropAt(0, kOffset + Point(5, 5));
  EXPECT_EQ(Log{"snap"}, take());
  EXPECT_EQ("snappedBG", stateOf(pieces[0]));
  EXPECT_EQ("default", stateOf(pieces[1]));
  auto* set = dynamic_cast<SpriteGroup*>(parentOf(m, 1));
  ASSERT_TRUE(set);
  EXPECT_EQ(1, set->getElements().size());
  // Two pieces on the picture count as joined and never join each other.
  box(pieces[1])->setRotation(360);
  dropAt(1, kOffset + Point(-3, 0));
  EXPECT_EQ("snappedBG", stateOf(pieces[1]));
  EXPECT_TRUE(m->getPieceState()->isSnappedToPiece(pieces[0], pieces[1]));
  EXPECT_FALSE(m->getPieceState()->canSnapPieces(pieces[0], pieces[1]));
  // Everything on the picture: the play ends.
  EXPECT_TRUE(m->getPieceState()->isFinished());
  frame(10);
  EXPECT_NE(std::string::npos, readLog().find("stateCompleted PieceState\nphase completed\n"));
}

TEST_F(JigsawModuleTest, CompletionCountsDummiesAndSetsOfPartnersPlusOne) {
  // All dummies: complete as play starts.
  PzJigsaw* m = open<PzJigsaw>(tree(2, "[ [ ], [ ] ]", "", {"dummy = true", "dummy = true"}));
  EXPECT_TRUE(m->getPieceState()->isFinished());
  EXPECT_EQ(Log{"release"}, take());
  // A free piece that never snaps to the picture and names nobody is done where it lies.
  m = open<PzJigsaw>(tree(1, "[ [ ] ]", "", {"snapToBackground = false"}));
  EXPECT_TRUE(m->getPieceState()->isFinished());
  // p0 names two partners (one of them no piece at all): done only in a set of three.
  m = play(3, "[ [1, 9], [ ], [0] ]", "", {"snapToBackground = false", "dummy = true", "dummy = true"});
  EXPECT_FALSE(m->getPieceState()->isPuzzleComplete());
  dropAt(1, Point(305, 300));
  EXPECT_FALSE(m->getPieceState()->isFinished());
  dropAt(2, Point(300, 300));
  EXPECT_EQ(3, static_cast<SpriteGroup*>(parentOf(m, 0))->getElements().size());
  EXPECT_TRUE(m->getPieceState()->isFinished());
}

// --- turning

class JigsawTurnTest : public JigsawModuleTest {
 protected:
  PzJigsaw* turning(int n = 1, const std::string& rotation = "rotation = { }", const std::string& more = "") {
    std::string canSnap = "[";
    for (int i = 0; i < n; ++i) canSnap += i ? ", [ ]" : " [ ]";
    return play(n, canSnap + " ]", rotation + "\n" + more);
  }
  // Runs the turn out and hands back to the piece state.
  void finishTurn() { run(400); }
};

TEST_F(JigsawTurnTest, ButtonsTurnInTheirDirections) {
  struct Case {
    bool doubleClick;
    int button;
    float angle;
  };
  const Case cases[] = {{false, 0x04, 90}, {true, 0x04, -90}, {false, 0x08, 90}, {true, 0x08, 90},
                        {false, 0x10, -90}, {true, 0x10, -90}, {false, 0x02, 0},  {false, 0x01, 0}};
  for (const Case& c : cases) {
    PzJigsaw* m = turning(1, c.doubleClick ? "rotation = { doubleClick = true }" : "rotation = { }");
    rightClick(grab(0), c.button);
    std::string what = std::to_string(c.doubleClick) + " " + std::to_string(c.button);
    EXPECT_EQ(c.angle != 0, puzzle->getCurrentState() == SmartPtr<State>(m->getRotationState().get())) << what;
    finishTurn();
    EXPECT_FLOAT_EQ(c.angle, box(pieces[0])->getRotation()) << what;
    EXPECT_TRUE(pieceStateIsCurrent(m)) << what;
    EXPECT_EQ(c.angle != 0 ? 1 : 0, count("rotate")) << what;
    take();
  }
}

TEST_F(JigsawTurnTest, WithoutRotationNothingTurns) {
  PzJigsaw* m = play(1, "[ [ ] ]");
  rightClick(grab(0));
  EXPECT_TRUE(pieceStateIsCurrent(m));
  EXPECT_FLOAT_EQ(0.0f, box(pieces[0])->getRotation());
}

TEST_F(JigsawTurnTest, ADoubleClickIsASecondDragStartWithinTheTime) {
  for (int gap : {299, 300}) {
    PzJigsaw* m = turning(1, "rotation = { doubleClick = true }");
    dragNow(320, 320, 330, 320);  // a drag start at t, then a drop
    frame(gap);
    take();
    press(330, 320);
    if (gap < 300) {
      // The drag ends at once as a drop and the piece turns forward.
      EXPECT_EQ((Log{"release", "rotate"}), take());
      EXPECT_EQ(PuzzlePieceDragger::STATE_IDLE, m->getDragger()->getState());
      release(330, 320);
      finishTurn();
      EXPECT_FLOAT_EQ(90.0f, box(pieces[0])->getRotation());
    } else {
      EXPECT_TRUE(take().empty());
      EXPECT_EQ(PuzzlePieceDragger::STATE_DRAGGING, m->getDragger()->getState());
      release(330, 320);
      EXPECT_FLOAT_EQ(0.0f, box(pieces[0])->getRotation());
    }
  }
}

TEST_F(JigsawTurnTest, ATurnLeavingTheDragAreaByOnePixelIsRefused) {
  for (int x : {40, 39}) {
    PzJigsaw* m = turning();
    box(pieces[0])->setPosition(Point(static_cast<float>(x), 300));
    // About the picture's top-left corner the turned piece spans x - 40 .. x.
    rightClick(Point(static_cast<float>(x), 300));
    finishTurn();
    EXPECT_FLOAT_EQ(x == 40 ? 90.0f : 0.0f, box(pieces[0])->getRotation()) << x;
    EXPECT_EQ(x == 40 ? 1 : 0, count("rotate")) << x;
    EXPECT_TRUE(pieceStateIsCurrent(m)) << x;
    EXPECT_EQ(0, sprite(0)->getImage()->getInsX());
    take();
  }
}

TEST_F(JigsawTurnTest, APieceThatIsALayerTurnsWhereItsPaintedPartFits) {
  // A 120 x 120 layer whose painted part is its bottom-right 40 x 40 block,
  // lying with that block at the right of a 500 x 500 area: turned about
  // the block's middle, the layer's empty part would leave the area.
  SmartPtr<Image> layer = app->createImage(120, 120, true);
  layer->lock();
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) layer->setPixel(x, y, x >= 80 && y >= 80 ? Color(200, 90, 40, 255) : Color(0, 0, 0, 0));
  layer->unlock();
  layer->trim();
  app->registerImage("jlayer", layer, true);
  PzJigsaw* m = open<PzJigsaw>(
      " mode = { offset = [100, 100] }\n canSnap = [ [ ] ]\n rotation = { }\n dragArea = [0, 0, 500, 500]\n"
      " pieces = [ { states = { default = { image = jlayer, drag = true }, snappedBG = { image = jlayer } } } ]");
  pieces = m->getPuzzlePieces();
  box(pieces[0])->setRotation(0);
  box(pieces[0])->setPosition(Point(370, 300));
  frame(1000);
  take();
  const Rect before = sprite(0)->getContentBounds();
  ASSERT_EQ(before.right, 490);
  const Point middle((before.left + before.right) / 2.0f, (before.top + before.bottom) / 2.0f);
  rightClick(middle);
  finishTurn();
  EXPECT_FLOAT_EQ(90.0f, sprite(0)->getRotation());
  EXPECT_EQ(1, count("rotate"));
  // Turned about its own middle, the painted block stays where it was.
  EXPECT_EQ(sprite(0)->getContentBounds(), before);
  EXPECT_TRUE(pieceStateIsCurrent(m));
}

TEST_F(JigsawTurnTest, EverySpriteMustStayInsideOrNoneTurns) {
  // The second picture of the piece would leave the 500 x 500 area.
  PzJigsaw* m = open<PzJigsaw>(
      " mode = { offset = [100, 100] }\n canSnap = [ [ ] ]\n rotation = { }\n dragArea = [0, 0, 500, 500]\n"
      " pieces = [ { states = { default = { image = [j0, jb], drag = true }, snappedBG = { image = j0 } } } ]");
  pieces = m->getPuzzlePieces();
  box(pieces[0])->setRotation(0);
  box(pieces[0])->setPosition(Point(100, 450));
  frame(1000);
  take();
  rightClick(Point(105, 455));
  finishTurn();
  EXPECT_FLOAT_EQ(0.0f, sprite(0)->getRotation());
  EXPECT_FLOAT_EQ(0.0f, sprite(0, 1)->getRotation());
  EXPECT_EQ(0, count("rotate"));
  EXPECT_TRUE(pieceStateIsCurrent(m));
  // Higher up both fit: both turn and the turn ends once.
  box(pieces[0])->setPosition(Point(100, 300));
  rightClick(Point(105, 305));
  EXPECT_EQ(2, count("rotate"));
  finishTurn();
  EXPECT_FLOAT_EQ(90.0f, sprite(0)->getRotation());
  EXPECT_FLOAT_EQ(90.0f, sprite(0, 1)->getRotation());
  EXPECT_EQ(0, sprite(0)->getControllerCount());
  EXPECT_EQ(0, sprite(0, 1)->getControllerCount());
  EXPECT_EQ(-40, sprite(0, 1)->getImage()->getInsX());
  std::string text = readLog();
  const std::string lines = "stateCompleted RotationState\nrequested change from RotationState to m_pPieceState\n";
  // Once for the refused turn, once for this one.
  int ends = 0;
  for (size_t at = text.find(lines); at != std::string::npos; at = text.find(lines, at + 1)) ++ends;
  EXPECT_EQ(2, ends);
}

TEST_F(JigsawTurnTest, TheTurnIsAboutTheClickPointAndThePieceStaysWhereItTurnedTo) {
  turning();
  // About the centre the picture stays in place; the container follows the
  // image's own insertion point, now at the top-right corner.
  rightClick(Point(320, 320));
  finishTurn();
  EXPECT_EQ(Point(340, 300), box(pieces[0])->getGlobalPosition());
  EXPECT_EQ(Point(340, 300), sprite(0)->getPosition());
  // About a point near a corner the picture moves, to 300..340 x 270..310,
  // with the image's corner (0, 0) at (340, 310).
  rightClick(Point(335, 305));
  finishTurn();
  EXPECT_FLOAT_EQ(180.0f, box(pieces[0])->getRotation());
  Point at = sprite(0)->getPosition();
  EXPECT_NEAR(340.0f, at.x, 0.01f);
  EXPECT_NEAR(310.0f, at.y, 0.01f);
  EXPECT_EQ(0, sprite(0)->getImage()->getInsX());
  EXPECT_EQ(0, sprite(0)->getImage()->getInsY());
  // A drag moves it from there, without a jump.
  Point container = box(pieces[0])->getGlobalPosition();
  EXPECT_NEAR(at.x, container.x, 0.01f);
  EXPECT_NEAR(at.y, container.y, 0.01f);
  dragNow(320, 290, 330, 300);
  EXPECT_NEAR(350.0f, sprite(0)->getPosition().x, 0.01f);
  EXPECT_NEAR(320.0f, sprite(0)->getPosition().y, 0.01f);
}

TEST_F(JigsawTurnTest, FourTurnsComeBackUprightAndSnap) {
  PzJigsaw* m = turning();
  for (int i = 0; i < 4; ++i) {
    rightClick(Point(320, 320));
    finishTurn();
  }
  EXPECT_FLOAT_EQ(360.0f, box(pieces[0])->getRotation());
  EXPECT_EQ(Point(300, 300), box(pieces[0])->getGlobalPosition());
  // Each turn's end plays "release".
  EXPECT_EQ(4, count("release"));
  dropAt(0, kOffset + Point(10, 10));
  EXPECT_EQ("snappedBG", stateOf(pieces[0]));
  // A piece on the picture is never found for a turn.
  take();
  rightClick(Point(120, 120));
  EXPECT_TRUE(pieceStateIsCurrent(m));
  EXPECT_EQ(0, count("rotate"));
  (void)m;
}

TEST_F(JigsawTurnTest, APieceTurnedUprightOnItsPlaceSnapsAndEndsThePuzzle) {
  // Dropped turned, its picture 5 pixels off its place; a drag since then
  // leaves no piece in the dragger's hand. Turned a quarter further about its
  // middle it is upright there and snaps, the last piece, so the puzzle ends.
  for (float angle : {270.0f, -90.0f}) {
    PzJigsaw* m = turning(2);
    box(pieces[0])->setRotation(angle);
    dropAt(0, kOffset + Point(5, 45));
    EXPECT_EQ("default", stateOf(pieces[0]));
    dropAt(1, Point(600, 300));
    ASSERT_EQ(2, count("release"));
    box(pieces[1])->setRotation(90);
    EXPECT_EQ(Point(105, 105), sprite(0)->getBounds().getTopLeft()) << angle;
    rightClick(grab(0));
    finishTurn();
    EXPECT_EQ("snappedBG", stateOf(pieces[0])) << angle;
    EXPECT_EQ(kOffset, box(pieces[0])->getGlobalPosition()) << angle;
    EXPECT_EQ(1, count("snap")) << angle;
    EXPECT_FALSE(m->getPieceState()->isFinished()) << angle;
    // The other, turned, let go where upright it lies 3 pixels off its place.
    dropAt(1, kOffset + Point(77, -38));
    rightClick(grab(1), 0x10);
    finishTurn();
    EXPECT_EQ("snappedBG", stateOf(pieces[1])) << angle;
    EXPECT_TRUE(m->getPieceState()->isFinished()) << angle;
    take();
  }
}

TEST_F(JigsawTurnTest, APieceTurnedAwayFromUprightOnItsPlaceStaysLoose) {
  // Upside down on its place, turned about its middle: a quarter off
  // upright it stays loose, the next quarter brings it upright and in.
  PzJigsaw* m = turning(2);
  box(pieces[0])->setRotation(180);
  dropAt(0, kOffset + Point(40, 40));
  ASSERT_EQ(Point(100, 100), sprite(0)->getBounds().getTopLeft());
  take();
  rightClick(grab(0));
  finishTurn();
  EXPECT_FLOAT_EQ(270.0f, box(pieces[0])->getRotation());
  EXPECT_EQ("default", stateOf(pieces[0]));
  EXPECT_EQ(0, count("snap"));
  EXPECT_EQ(box(pieces[0]).get(), parentOf(m, 0));
  rightClick(grab(0));
  finishTurn();
  EXPECT_EQ("snappedBG", stateOf(pieces[0]));
  EXPECT_EQ(1, count("snap"));
  EXPECT_FALSE(m->getPieceState()->isFinished());
}

TEST_F(JigsawTurnTest, APieceInASetTurnsAloneAndNoInputDuringATurn) {
  PzJigsaw* m = turning(2, "rotation = { }");
  pieces[0]->m_lCanSnap.add(1);
  dropAt(1, Point(300, 300));
  ISpriteContainer* set = parentOf(m, 0);
  ASSERT_EQ(set, parentOf(m, 1));
  take();
  rightClick(grab(1));
  EXPECT_FALSE(pieceStateIsCurrent(m));
  // While it turns, clicks and presses do nothing, nor do reports that are
  // no turn's.
  ASSERT_TRUE(m->getRotationState()->isTurning());
  m->getRotationState()->onCallback(RotationState::CB_TURN_DONE, 12345);
  m->getRotationState()->onCallback(11, 0);
  EXPECT_TRUE(m->getRotationState()->isTurning());
  EXPECT_FALSE(m->getRotationState()->isFinished());
  rightClick(grab(0));
  press(320, 320);
  EXPECT_EQ(PuzzlePieceDragger::STATE_IDLE, m->getDragger()->getState());
  release(320, 320);
  finishTurn();
  EXPECT_EQ(1, count("rotate"));
  EXPECT_FLOAT_EQ(90.0f, box(pieces[1])->getRotation());
  EXPECT_FLOAT_EQ(0.0f, box(pieces[0])->getRotation());
  EXPECT_EQ(set, parentOf(m, 1));
  // A turned piece in a set no longer snaps, its set still does.
  dropAt(0, kOffset);
  EXPECT_EQ("snappedBG", stateOf(pieces[0]));
  EXPECT_EQ("default", stateOf(pieces[1]));
}

}  // namespace
