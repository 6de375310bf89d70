// PictureLogic started by its type name: the grid from the script, the edge
// markers and looks, select, deselect and swap with their glides, the win,
// and script errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/pz-piclogic.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// A 2 x 2 board with cells 50 apart, cell (0, 0) centred on (100, 100)
// (offset 10, 0 included). Solved as A B / C D; it starts as B A / C D.
std::string logicBoard(const char* d = "6 0 2 0") {
  // The four numbers of a Piece are its top, bottom, left and right edges, and neighbours match
  // when the facing numbers are equal. Solved, A's right 1 meets B's left 1, A's bottom 5 meets
  // C's top 5, B's bottom 6 meets D's top 6 and C's right 2 meets D's left 2. As started, only C
  // and D match. The parameter d holds D's four edges, so a test can spoil a match.
  return std::string("Offset 10 0\nBoxWidth 2\nGridSpecs 90 100 50 50\nActiveMarker lamp\nHighlight sel\n"
                     "SfxSelect ok\nSfxSwap no\nSfxCorrect win\n"
                     "Piece tb 0 6 1 8\nPieceMarkers mt mb ml mr\n"
                     "Piece ta 0 5 7 1\nPieceMarkers mt mb ml mr\n"
                     "Piece tc 5 0 0 2\nPieceMarkers mt mb ml mr\n"
                     "piece td ") +
         d + "\npiecemarkers mt mb ml mr\n";
}

// The helpers read the puzzle that the last run() stored in pl, so run() has to come first; until
// then pl is null.
class PictureLogicTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    for (const char* n : {"ta", "tb", "tc", "td"}) solid(n, 40, 40, Color(0, 120, 0, 255), true);
    // The script says only "lamp"; the two lamp pictures carry that name with _off and _active
    // added.
    for (const char* n : {"mt", "mb", "ml", "mr", "lamp_off", "lamp_active", "sel"})
      solid(n, 10, 10, Color(200, 200, 0, 255), true);
  }
  PuzzlePictureLogic* run(const std::string& script, bool fast = true) {
    pl = start<PuzzlePictureLogic>("PictureLogic", script, fast);
    return pl;
  }
  // Tiles are numbered row by row, so with two columns index 3 is column 1, row 1. An index stands
  // for a place, not a tile: after a swap it yields the other tile.
  PictureLogicTile* tile(int i) { return pl->getTiles()[i].get(); }
  // Visible markers as "tblr" letters, '-' for hidden.
  std::string markers(int i) {
    PictureLogicTile* t = tile(i);
    std::string s;
    s += t->pTopMarker->isVisible() ? 't' : '-';
    s += t->pBottomMarker->isVisible() ? 'b' : '-';
    s += t->pLeftMarker->isVisible() ? 'l' : '-';
    s += t->pRightMarker->isVisible() ? 'r' : '-';
    return s;
  }
  // These hold only while cell (0, 0) is centred on (100, 100). The scripts below that don't use
  // logicBoard() get there with GridSpecs 100 100 and no Offset.
  static int cellX(int c) { return 100 + 50 * c; }
  static int cellY(int r) { return 100 + 50 * r; }
  PuzzlePictureLogic* pl = nullptr;
};

TEST_F(PictureLogicTest, TilesStandCentredInTheirCells) {
  run(logicBoard());
  ASSERT_EQ(pl->getTiles().size(), 4);
  EXPECT_EQ(pl->getColumns(), 2);
  EXPECT_EQ(pl->getGridOrigin(), Point(100, 100));
  EXPECT_EQ(tile(3)->nColumn, 1);
  EXPECT_EQ(tile(3)->nRow, 1);
  EXPECT_EQ(tile(0)->nBottomEdge, 6);
  EXPECT_EQ(tile(0)->nRightEdge, 8);
  // Column 1, row 1 adds 50 each way to (100, 100). Positions are centres, so the 40 x 40 picture
  // spans 130 to 170 and the 10 x 10 marker 145 to 155.
  EXPECT_EQ(tile(3)->pSprite->getPosition(), Point(150, 150));
  EXPECT_EQ(tile(3)->pSprite->getBounds(), Rect(130, 130, 170, 170));
  EXPECT_EQ(tile(3)->pLeftMarker->getBounds(), Rect(145, 145, 155, 155));
  // A tile's sprites share one centre, so the layers decide what covers what: look and markers lie
  // above the picture, and the highlight on 14 above them.
  EXPECT_EQ(tile(1)->pSprite->getLayer(), 11);
  EXPECT_EQ(tile(1)->pOffSprite->getLayer(), 12);
  EXPECT_EQ(tile(1)->pTopMarker->getLayer(), 12);
  // Copies sharing the loaded pixels; the loaded image keeps its point.
  EXPECT_NE(tile(0)->pSprite->getImage().get(), app->getImage("tb").get());
  ASSERT_EQ(pl->getSelectionMarkers().size(), 2);
  EXPECT_EQ(pl->getSelectionMarkers()[0]->getLayer(), 14);
  EXPECT_EQ(pl->getSelectionMarkers()[0]->getImage().get(), pl->getSelectionMarkers()[1]->getImage().get());
  EXPECT_FALSE(pl->getSelectionMarkers()[0]->isVisible());
  // State 0 is a board at rest, 1 a swap still gliding and 2 a solved board. An index of -1 means
  // that nothing is selected.
  EXPECT_EQ(pl->getSwapState(), 0);
  EXPECT_EQ(pl->getSelectedIndex(), -1);
}

TEST_F(PictureLogicTest, MarkersShowMatchedEdgesAndBorders) {
  run(logicBoard());
  // A marker also shows on an outer side of the grid, whatever the tile's number there. B gets t
  // and l from the borders; its bottom 6 faces C's top 5, so b stays hidden.
  EXPECT_EQ(markers(0), "t-l-");  // B: right differs from A's left
  EXPECT_EQ(markers(1), "t--r");
  EXPECT_EQ(markers(2), "-blr");  // C: top differs from B's bottom
  // D's bottom and right are borders and its left 2 equals C's right 2, but its top 6 faces A's
  // bottom 5.
  EXPECT_EQ(markers(3), "-blr");
  for (int i = 0; i < 4; ++i) {
    // The active look needs all four markers, and no tile has more than three yet.
    EXPECT_TRUE(tile(i)->pOffSprite->isVisible()) << i;
    EXPECT_FALSE(tile(i)->pActiveSprite->isVisible()) << i;
  }
  EXPECT_TRUE(heard().empty());
}

TEST_F(PictureLogicTest, SwappingIntoPlaceSolvesItAndClicksDuringTheGlideAreIgnored) {
  run(logicBoard());
  // heard() returns the sounds since its previous call, so this call drops those of the start and
  // the next one sees the click alone.
  heard();
  click(cellX(0), cellY(0));
  EXPECT_EQ(pl->getSelectedIndex(), 0);
  SmartPtr<Sprite> sel0 = pl->getSelectionMarkers()[0], sel1 = pl->getSelectionMarkers()[1];
  EXPECT_TRUE(sel0->isVisible());
  EXPECT_EQ(sel0->getPosition(), Point(100, 100));
  EXPECT_EQ(heard(), std::vector<std::string>{"ok"});
  // Raw pointers will do, since the tile list keeps holding both. They show that the tiles
  // themselves change places in the list at the second click, before their sprites have arrived.
  PictureLogicTile* b = tile(0);
  PictureLogicTile* a = tile(1);
  click(cellX(1), cellY(0));
  EXPECT_EQ(heard(), std::vector<std::string>{"no"});
  EXPECT_EQ(pl->getSwapState(), 1);
  EXPECT_TRUE(sel1->isVisible());
  EXPECT_EQ(tile(0), a);
  EXPECT_EQ(tile(1), b);
  // The selection is cleared as the swap starts, although both highlights stay visible until the
  // glide ends.
  EXPECT_EQ(pl->getSelectedIndex(), -1);
  EXPECT_GT(pl->getMovesInFlight(), 0);
  click(cellX(0), cellY(1));  // ignored
  EXPECT_EQ(pl->getSelectedIndex(), -1);
  EXPECT_TRUE(target.calls.empty());
  // The win is reported only once the glide is over. 600 outlasts it: the next test finds a swap
  // still gliding after 240 and landed by 540.
  wait(600);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(PictureLogicTest, ASwapStartsSixteenGlidesThatLandExactly) {
  run(logicBoard());
  click(cellX(0), cellY(0));
  click(cellX(0), cellY(1));  // B and C: not solved
  // A tile's picture and markers are separate sprites with controllers of their own, so two tiles
  // make far more than two moves.
  EXPECT_EQ(pl->getMovesInFlight(), 16);
  EXPECT_EQ(tile(0)->pSprite->getControllerCount(), 1);
  EXPECT_EQ(tile(0)->pTopMarker->getControllerCount(), 1);
  wait(240);
  click(cellX(1), cellY(1));
  EXPECT_EQ(pl->getSelectedIndex(), -1);
  EXPECT_EQ(pl->getSwapState(), 1);
  wait(300);
  EXPECT_EQ(pl->getMovesInFlight(), 0);
  EXPECT_EQ(pl->getSwapState(), 0);
  EXPECT_FALSE(pl->getSelectionMarkers()[0]->isVisible());
  EXPECT_FALSE(pl->getSelectionMarkers()[1]->isVisible());
  EXPECT_EQ(tile(0)->pSprite->getPosition(), Point(100, 100));
  // Index 2 now holds B, which has come down from row 0; its markers and look must land on the
  // same centre as its picture.
  EXPECT_EQ(tile(2)->pSprite->getPosition(), Point(100, 150));
  EXPECT_EQ(tile(2)->pBottomMarker->getPosition(), Point(100, 150));
  EXPECT_EQ(tile(2)->pOffSprite->getPosition(), Point(100, 150));
  // The next click is taken.
  click(cellX(1), cellY(1));
  // Had the click at 240 been kept for later, tile 3 would already be selected here and this click
  // would undo it, giving -1.
  EXPECT_EQ(pl->getSelectedIndex(), 3);
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(PictureLogicTest, SelectionIsUndoneByTheSameTileOrEmptySpace) {
  run(logicBoard());
  click(cellX(1), cellY(1));
  EXPECT_EQ(pl->getSelectedIndex(), 3);
  click(cellX(1), cellY(1));
  EXPECT_EQ(pl->getSelectedIndex(), -1);
  EXPECT_FALSE(pl->getSelectionMarkers()[0]->isVisible());
  click(cellX(1), cellY(1));
  // The grid covers 75 to 175 both ways, so this point is in no cell.
  click(400, 400);
  EXPECT_EQ(pl->getSelectedIndex(), -1);
  EXPECT_FALSE(pl->getSelectionMarkers()[0]->isVisible());
  EXPECT_EQ(pl->getSwapState(), 0);
  rightClick(cellX(0), cellY(0));  // any button
  EXPECT_EQ(pl->getSelectedIndex(), 0);
  EXPECT_EQ(bench->ups, 0);
}

// Tiles one above the other must match too: side-by-side pairs alone would
// call a board solved while some of its tiles keep their off look.
TEST_F(PictureLogicTest, TilesWithDifferingTopsKeepTheBoardUnsolved) {
  // After the swap the board reads A B / C D and every facing pair matches except B's bottom 6
  // over D's top 9.
  run(logicBoard("9 0 2 0"), false);  // D's top matches nothing
  click(cellX(0), cellY(0));
  click(cellX(1), cellY(0));
  wait(600);
  EXPECT_EQ(pl->getSwapState(), 0);
  EXPECT_TRUE(reported().empty());
  EXPECT_EQ(markers(1), "t-lr");  // B, over D
  EXPECT_EQ(markers(3), "-blr");
  // A and C have all four markers and light up on their own; a tile's look doesn't wait for the
  // whole board.
  EXPECT_TRUE(tile(0)->pActiveSprite->isVisible());
  EXPECT_TRUE(tile(2)->pActiveSprite->isVisible());
  EXPECT_TRUE(tile(1)->pOffSprite->isVisible());
  EXPECT_FALSE(tile(3)->pActiveSprite->isVisible());
  click(cellX(0), cellY(0));  // still in play: the click selects
  EXPECT_EQ(pl->getSelectedIndex(), 0);
}

// A board of one column: each tile has both side borders, and only the
// pairs one above the other decide.
TEST_F(PictureLogicTest, AOneColumnBoardLightsItsTilesAndIsSolvedByItsColumn) {
  // As started, B's bottom 0 faces A's top 1. Swapped, A's bottom 4 meets B's top 4. A's top
  // marker then shows although that edge is 1, because a border needs no match.
  run("BoxWidth 1\nGridSpecs 100 100 50 50\nActiveMarker lamp\nHighlight sel\nSfxCorrect win\n"
      "Piece tb 4 0 0 0\nPieceMarkers mt mb ml mr\nPiece ta 1 4 0 0\nPieceMarkers mt mb ml mr\n",
      false);
  EXPECT_EQ(markers(0), "t-lr");
  EXPECT_EQ(markers(1), "-blr");
  click(cellX(0), cellY(0));
  click(cellX(0), cellY(1));
  wait(600);
  EXPECT_EQ(markers(0), "tblr");
  EXPECT_EQ(markers(1), "tblr");
  EXPECT_TRUE(tile(0)->pActiveSprite->isVisible());
  EXPECT_TRUE(tile(1)->pActiveSprite->isVisible());
  EXPECT_EQ(pl->getSwapState(), 2);
}

TEST_F(PictureLogicTest, ASolvedStartIsNotReportedButSoundsItsCompleteTiles) {
  run("BoxWidth 2\nGridSpecs 100 100 50 50\nActiveMarker lamp\nHighlight sel\nSfxCorrect win\n"
      "Piece ta 0 5 7 1\nPieceMarkers mt mb ml mr\nPiece tb 0 6 1 8\nPieceMarkers mt mb ml mr\n"
      "Piece tc 5 0 0 2\nPieceMarkers mt mb ml mr\nPiece td 6 0 2 0\nPieceMarkers mt mb ml mr\n");
  // One sound covers all four tiles found complete in the same check.
  EXPECT_EQ(heard(), std::vector<std::string>{"win"});
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(tile(i)->pActiveSprite->isVisible()) << i;
  wait(1000);
  // Only a swap leads to the report, so a board that starts solved stays at rest in state 0.
  EXPECT_TRUE(target.calls.empty());
  EXPECT_EQ(pl->getSwapState(), 0);
}

TEST_F(PictureLogicTest, TheEndDisplayWaitingForAClickGetsIt) {
  run("EndForegroundWaitClick true\nEndForeground sel\n" + logicBoard());
  click(cellX(0), cellY(0));
  click(cellX(1), cellY(0));
  wait(600);
  // The result is already fixed, but the report is held back until the click, which may fall
  // anywhere, even off the board.
  EXPECT_EQ(pl->getEndState(), 501);
  EXPECT_TRUE(target.calls.empty());
  click(700, 500);
  EXPECT_EQ(reported(), std::vector<int>{501});
}

TEST_F(PictureLogicTest, OverlaysSitOnTheBackgroundLayers) {
  // An Offset counts for the lines after it: the Offset 10 0 inside logicBoard() comes later and
  // leaves the overlay at (5, 6).
  run("Offset 5 6\nBGOverlay sel 3\n" + logicBoard());
  Qel::List<SmartPtr<Sprite>> sprites = pl->getSprites();
  SmartPtr<Sprite> overlay;
  // The highlight uses the same picture, so the position and layer checked below make sure that
  // the sprite found is the overlay.
  for (int i = 0; i < sprites.size(); ++i)
    if (sprites[i]->getImage().get() == app->getImage("sel").get()) overlay = sprites[i];
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->getPosition(), Point(5, 6));
  // The layer given in the script is 3, and the sprite lands one above it.
  EXPECT_EQ(overlay->getLayer(), 4);
}

TEST_F(PictureLogicTest, ScriptErrorsNameTheLine) {
  const std::string head = "BoxWidth 2\nGridSpecs 0 0 50 50\nActiveMarker lamp\nHighlight sel\n";
  const std::string piece = "Piece ta 0 0 0 0\nPieceMarkers mt mb ml mr\n";
  const struct {
    std::string script;
    // An empty text accepts any failure. Messages without a line number belong to faults that show
    // only when the whole script has been read, such as a missing Highlight.
    const char* error;
  } cases[] = {
      {"BoxWidth\n", "FatalErrorException: bench.txt:2: 'BoxWidth' needs 1 argument, has 0"},
      {"GridSpecs 1 2 3\n", "FatalErrorException: bench.txt:2: 'GridSpecs' needs 4 arguments, has 3"},
      {"BGOverlay sel\n", "FatalErrorException: bench.txt:2: 'BGOverlay' needs 2 arguments, has 1"},
      {head + "Piece ta 0 0 0\n", "FatalErrorException: bench.txt:6: 'Piece' needs 5 arguments, has 4"},
      {head + "Piece ta 0 0 0 0\nPieceMarkers mt mb ml\n", "FatalErrorException: bench.txt:7: 'PieceMarkers' needs 4 arguments, has 3"},
      {"Highlight\n", "FatalErrorException: bench.txt:2: 'Highlight' needs 1 argument, has 0"},
      {"SfxSwap\n", "FatalErrorException: bench.txt:2: 'SfxSwap' needs 1 argument, has 0"},
      {"BoxWidth 0\n", "FatalErrorException: bench.txt:2: PictureLogic : BoxWidth 0 is not a column count"},
      {"GridSpecs 0 0 50 50\nActiveMarker lamp\nHighlight sel\n" + piece,
       "FatalErrorException: bench.txt:5: PictureLogic : BoxWidth must come before the first Piece"},
      {head + piece + "BoxWidth 1\n", "FatalErrorException: bench.txt:8: PictureLogic : boxwidth must come before the first Piece"},
      {head + piece + "GridSpecs 0 0 5 5\n",
       "FatalErrorException: bench.txt:8: PictureLogic : gridspecs must come before the first Piece"},
      {head + piece + "ActiveMarker x\n",
       "FatalErrorException: bench.txt:8: PictureLogic : activemarker must come before the first Piece"},
      {head + "Piece ta 0 0 0 0\n" + piece, "FatalErrorException: bench.txt:7: PictureLogic : Piece 0 has no PieceMarkers line"},
      {head + piece + "Piece ta 0 0 0 0\n", "FatalErrorException: PictureLogic : Piece 1 has no PieceMarkers line"},
      {head + "PieceMarkers mt mb ml mr\n", "FatalErrorException: bench.txt:6: PictureLogic : PieceMarkers before the first Piece"},
      {"BoxWidth 2\nActiveMarker lamp\n" + piece, "FatalErrorException: PictureLogic : no Highlight line"},
      {"BoxWidth 2\nActiveMarker nosuch\nHighlight sel\n" + piece, ""},
  };
  for (const auto& c : cases) {
    std::string got = uitest::failure([&] { run(c.script); });
    if (*c.error)
      EXPECT_EQ(got, c.error) << c.script;
    else
      EXPECT_NE(got, "") << c.script;
  }
}

TEST_F(PictureLogicTest, TheRegistryKnowsTheType) {
  // Type names are found whatever their case, while getModeName() keeps one fixed spelling.
  EXPECT_TRUE(SuspendableModeManager::hasFactory("picturelogic"));
  PuzzlePictureLogic* p = start<PuzzlePictureLogic>("PICTURELOGIC", logicBoard());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getModeName(), Qel::String("PictureLogic"));
}

}  // namespace
