// Table layout: measuring, stretching, placing, frames, attached sprites and
// teardown.
#include <functional>
#include <string>
#include <vector>

#include "anim/animation.h"
#include "anim/animsprite.h"
#include "anim/effectcontrollers.h"
#include "ui/uitable.h"
#include "uitestkit.h"

using Qel::SmartPtr;
using uitest::failure;
using uitest::UiTest;

namespace {

// Fixture with a fresh table in a fresh mode. Its members are public because the case builders
// below are lambdas that take a TableTest reference, and a derived test class may not reach
// protected members through a reference to its base.
class TableTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    mode = new apptest::RecMode("m", &events);
    app->pushMode(mode);
    table = new Table(mode);
  }
  // The sprite is not in the mode yet: addItem puts it there, while a sprite meant for
  // attachSprite is added to the mode by the test itself.
  SmartPtr<Sprite> box(int w, int h) { return SmartPtr<Sprite>(new Sprite(app->createImage(w, h, false), 0, 0, 0)); }
  void add(int w, int h, int align = 0) { table->addItem(box(w, h), align); }
  // Rows are flattened into one list, so {100, 50, 50} is a spanning cell followed by the two
  // cells of the next row.
  std::vector<int> cellWidths() {
    std::vector<int> widths;
    for (int r = 0; r < table->getRowCount(); ++r)
      for (int c = 0; c < table->getCellCount(r); ++c) widths.push_back(table->getCell(r, c)->width);
    return widths;
  }
  // Taking the interface lets the same helper read sprites and nested tables.
  static std::pair<int, int> at(const SmartPtr<IVisualObject>& o) {
    int x, y;
    o->getPositionInts(x, y);
    return {x, y};
  }

  apptest::RecMode* mode = nullptr;
  SmartPtr<Table> table;
};

TEST_F(TableTest, MeasuresColumnsFromSpansAndStretch) {
  const struct {
    const char* what;
    std::function<void(TableTest&)> build;
    std::vector<int> widths;  // cell widths, row by row
    int width;
  } cases[] = {
      {"span scaled over full columns",
       [](TableTest& t) {
         // The columns measure 30 + 30 = 60 and the span needs 100, so both are scaled by 100 / 60
         // to 50.
         t.table->addCell(2);
         t.add(100, 10);
         t.table->addRow();
         t.table->addCell(1);
         t.add(30, 10);
         t.table->addCell(1);
         t.add(30, 10);
       },
       {100, 50, 50}, 100},
      {"span over empty columns",
       [](TableTest& t) {
         // Neither column has a width to scale, yet the odd pixel of 101 is kept.
         t.table->addCell(2);
         t.add(101, 10);
       },
       {101}, 101},
      {"span over one empty column",
       [](TableTest& t) {
         // The empty second column takes the full 100 of the span, not just the missing 70, so the
         // spanning cell becomes 30 + 100 = 130 wide.
         t.add(30, 10);
         t.table->addRow();
         t.table->addCell(2);
         t.add(100, 10);
       },
       {30, 130}, 130},
      {"both columns stretch",
       [](TableTest& t) {
         // 200 - 110 leaves 90 to share, 45 for each column. The height of 0 asks for no vertical
         // stretch.
         t.add(50, 10);
         t.table->addCell(1);
         t.add(60, 10);
         t.table->setSizeInts(200, 0);
       },
       {95, 105}, 200},
      {"only the second column stretches",
       [](TableTest& t) {
         // The flag is set on the current cell, so it has to come before the next addCell. The
         // second column then takes the whole 90: 60 + 90 = 150.
         t.add(50, 10);
         t.table->setCellFlags(Cell::FLAG_NO_STRETCH);
         t.table->addCell(1);
         t.add(60, 10);
         t.table->setSizeInts(200, 0);
       },
       {50, 150}, 200},
      {"the stretch remainder goes nowhere",
       [](TableTest& t) {
         // 91 spare pixels give 45 per column. The odd one is dropped, so the table ends at 200
         // and not at the requested 201.
         t.add(50, 10);
         t.table->addCell(1);
         t.add(60, 10);
         t.table->setSizeInts(201, 0);
       },
       {95, 105}, 200},
      {"column gaps count against the stretch",
       [](TableTest& t) {
         // The gap is taken off first: 200 - 110 - 10 = 80, or 40 per column, and 90 + 10 + 100 =
         // 200.
         t.add(50, 10);
         t.table->addCell(1);
         t.add(60, 10);
         t.table->setColumnSpacing(10);
         t.table->setSizeInts(200, 0);
       },
       {90, 100}, 200},
      {"a hidden sprite counts nothing",
       [](TableTest& t) {
         SmartPtr<Sprite> s = t.box(70, 10);
         s->setVisible(false);
         t.table->addItem(s, 0);
         t.table->addCell(1);
         t.add(20, 10);
       },
       {0, 20}, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    table = new Table(mode);
    c.build(*this);
    // getWidth comes first because measuring fills the width fields that cellWidths reads.
    EXPECT_EQ(table->getWidth(), c.width);
    EXPECT_EQ(cellWidths(), c.widths);
  }
}

TEST_F(TableTest, AnEmptyTableMeasuresNothing) {
  EXPECT_EQ(std::make_pair(table->getWidth(), table->getHeight()), std::make_pair(0, 0));
  // Spacing lies between cells, so it adds nothing to a table that has none.
  table->setSpacing(7);
  table->setPositionInts(5, 5);
  EXPECT_EQ(std::make_pair(table->getWidth(), table->getHeight()), std::make_pair(0, 0));
}

TEST_F(TableTest, HeightStretchIsSharedByEveryRow) {
  add(10, 10);
  table->addRow();
  add(10, 20);
  // 41 - 30 = 11 gives 5 to each of the two rows, and the odd pixel is dropped as it is for
  // columns.
  table->setSizeInts(0, 41);
  EXPECT_EQ(table->getHeight(), 40);
  EXPECT_EQ(table->getCell(0, 0)->rowHeight, 15);
  EXPECT_EQ(table->getCell(1, 0)->rowHeight, 25);
}

TEST_F(TableTest, SetSizeWithoutFlagsOnlyInvalidates) {
  add(10, 10);
  EXPECT_EQ(table->getWidth(), 10);
  // Without flags the size request does not stretch the table, but it still marks the layout as
  // stale; measuring again gives the content's 10 x 10.
  table->setFlags(0);
  table->setSizeInts(300, 300);
  EXPECT_FALSE(table->isLayoutValid());
  EXPECT_EQ(std::make_pair(table->getWidth(), table->getHeight()), std::make_pair(10, 10));
}

TEST_F(TableTest, AlignmentOffsetsAndLayers) {
  const struct {
    int align;
    std::pair<int, int> first, second;
  } cases[] = {
      {0x00, {100, 200}, {100, 200}},
      {0x09, {100, 200}, {100, 200}},
      {0x24, {100, 210}, {110, 200}},
      {0x12, {100, 220}, {120, 200}},
      {0x06, {100, 200}, {120, 200}},  // right is tested before hcenter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.align);
    table = new Table(mode);
    // Both items share one cell, which becomes 40 x 30. The first fills its width and can move
    // just vertically, the second fills its height and can move just sideways.
    SmartPtr<Sprite> a = box(40, 10), b = box(20, 30);
    table->addItem(a, c.align);
    table->addItem(b, c.align);
    table->setLayer(5);
    table->setPositionInts(100, 200);
    EXPECT_EQ(std::make_pair(table->getWidth(), table->getHeight()), std::make_pair(40, 30));
    EXPECT_EQ(at(a), c.first);
    EXPECT_EQ(at(b), c.second);
    // An item's layer is the table's layer plus a first offset plus its index times a step: 5 + 3
    // = 8, then 5 + 3 + 10 = 18. With offsets 0 and 1 below, the second item lands on 5 + 0 + 1 =
    // 6.
    EXPECT_EQ(a->getLayer(), 8);
    EXPECT_EQ(b->getLayer(), 18);
  }
  table->setLayerOffsets(0, 1);
  table->relayout();
  EXPECT_EQ(Qel::dynamicCast<Sprite>(table->getItem(0, 0, 1))->getLayer(), 6);
}

TEST_F(TableTest, CellFlagPlacesImagesByTheirCorner) {
  SmartPtr<Sprite> s = box(32, 32);
  s->getImage()->setInsPointXY(16, 16);
  table->addItem(s, 0);
  // With this flag the picture's corner goes to (10, 20), so the sprite's own position, the
  // insertion point, is 16 further on both axes.
  table->setCellFlags(Cell::FLAG_IMAGE_CORNER);
  table->setPositionInts(10, 20);
  EXPECT_EQ(at(s), std::make_pair(26, 36));
}

TEST_F(TableTest, RowsWithoutCellsTakeNoRoomWhenPlaced) {
  SmartPtr<Sprite> a = box(10, 10), b = box(10, 10);
  table->addItem(a, 0);
  table->addRow();
  table->addRow();
  table->addItem(b, 0);
  table->setRowSpacing(5);
  // Measuring counts both gaps around the empty row, 10 + 5 + 0 + 5 + 10 = 30, while placing skips
  // that row together with its gap and puts b at 10 + 5 = 15.
  EXPECT_EQ(table->getHeight(), 30);
  table->setPositionInts(0, 0);
  EXPECT_EQ(at(b), std::make_pair(0, 15));
}

TEST_F(TableTest, SpanningCellsShiftTheirRowByTheInnerGaps) {
  table->addCell(2);
  add(50, 10);
  SmartPtr<Sprite> after = box(10, 10);
  table->addCell(1);
  table->addItem(after, 0);
  table->addRow();
  for (int i = 0; i < 3; ++i) {
    table->addCell(1);
    add(25, 10);
  }
  // The third column starts at 25 + 4 + 25 + 4 = 58. The spanning cell is 50 wide and adds one gap
  // after it, not the one it covers, hence 54.
  table->setColumnSpacing(4);
  table->setPositionInts(0, 0);
  // Columns 25 + 25 under the span; the cell after it starts 4 to the left
  // of the third column.
  EXPECT_EQ(at(after), std::make_pair(54, 0));
  EXPECT_EQ(at(table->getItem(1, 2, 0)), std::make_pair(58, 10));
}

TEST_F(TableTest, NestedTablesAndNamedItems) {
  SmartPtr<Table> inner(new Table(mode));
  SmartPtr<Sprite> deep = box(15, 5);
  inner->addItem(deep, 0);
  // The name goes to the item added last, so this call has to follow its addItem directly.
  inner->nameLastItem("deep");
  add(10, 10);
  table->nameLastItem("top");
  table->addCell(1);
  table->addItem(inner, 0);
  EXPECT_EQ(table->findItem("deep").get(), deep.get());
  EXPECT_EQ(table->findItem("top").get(), table->getItem(0, 0, 0).get());
  EXPECT_TRUE(isNULL(table->findItem("none")));
  table->setPositionInts(3, 4);
  EXPECT_EQ(at(deep), std::make_pair(13, 4));
  // With true the nested table's sprites are included; with false only the table's own are.
  EXPECT_EQ(table->getSprites(true).size(), 2);
  EXPECT_EQ(table->getSprites(false).size(), 1);
  EXPECT_EQ(failure([&] { table->getItem(0, 3, 0); }), "FatalErrorException: List index out of range : 3 (have 2)");
}

TEST_F(TableTest, AttachedSpritesFollowTheBox) {
  add(40, 30);
  table->setPositionInts(10, 20);
  table->setLayer(2);
  // The table's box runs from (10, 20) to (50, 50). The sprite's position is set to the chosen
  // point of that box without regard to its own 4 x 4 size, and its layer is the table's 2 plus
  // the offset 3.
  const struct {
    int align;
    std::pair<int, int> pos;
  } cases[] = {{0x12, {50, 50}}, {0x24, {30, 35}}, {0x09, {10, 20}}};
  for (const auto& c : cases) {
    SmartPtr<Sprite> s = box(4, 4);
    mode->addSprite(s);
    table->attachSprite(s, c.align, 3);
    EXPECT_EQ(at(s), c.pos) << c.align;
    EXPECT_EQ(s->getLayer(), 5);
  }
  table->moveBy(Point(1, 1));
  EXPECT_EQ(at(table->getAttachedSprites().get(0)), std::make_pair(51, 51));
  table->removeAttachedSprites();
  EXPECT_TRUE(table->getAttachedSprites().isEmpty());
  // Removing attached sprites also takes them out of the mode; the one left is the table's
  // content.
  EXPECT_EQ(mode->getSprites().size(), 1);
}

TEST_F(TableTest, AttachedAnimatedSpritesPlay) {
  SmartPtr<Animation> anim(new Animation(10));
  anim->addSequence("idle", true, 10, 0, 0);
  SmartPtr<AnimSprite> animated(new AnimSprite(anim, 0, 0, 0));
  SmartPtr<Sprite> plain = box(2, 2);
  mode->addSprite(animated);
  mode->addSprite(plain);
  table->attachSprite(animated, 0, 0);
  table->attachSprite(plain, 0, 0);
  ASSERT_EQ(animated->getControllerCount(), 1);
  // Attaching looks at the type of the sprite: an animated one gets a controller that plays it, a
  // plain one gets none.
  EXPECT_NE(dynamic_cast<SCPlayAnimation*>(animated->getController(0)), nullptr);
  EXPECT_EQ(plain->getControllerCount(), 0);
}

TEST_F(TableTest, VisibilityStartsOnAndReachesEverything) {
  EXPECT_TRUE(table->isVisible());
  SmartPtr<Sprite> s = box(5, 5), extra = box(2, 2);
  table->addItem(s, 0);
  mode->addSprite(extra);
  table->attachSprite(extra, 0, 1);
  table->setVisible(false);
  EXPECT_FALSE(s->isVisible());
  EXPECT_FALSE(extra->isVisible());
}

TEST_F(TableTest, TeardownTakesTheContentOutOfTheMode) {
  SmartPtr<Table> inner(new Table(mode));
  inner->addItem(box(5, 5), 0);
  add(10, 10);
  table->addItem(inner, 0);
  EXPECT_EQ(mode->getSprites().size(), 2);
  // detachContent takes the sprites out of the mode and empties the item slots, in nested tables
  // too, but keeps rows and cells; clear then removes the rows as well.
  table->detachContent();
  EXPECT_TRUE(mode->getSprites().isEmpty());
  EXPECT_EQ(table->getRowCount(), 1);
  EXPECT_TRUE(isNULL(table->getItem(0, 0, 0)));
  EXPECT_TRUE(isNULL(inner->getItem(0, 0, 0)));
  table->clear();
  EXPECT_EQ(table->getRowCount(), 0);

  // With removeContentOnDestroy the destructor removes the content.
  SmartPtr<Table> owned(new Table(mode));
  owned->addItem(box(5, 5), 0);
  owned->setRemoveContentOnDestroy();
  EXPECT_EQ(mode->getSprites().size(), 1);
  // This drops the test's handle and runs the destructor, which empties the mode because of the
  // flag set above.
  owned.release();
  EXPECT_TRUE(mode->getSprites().isEmpty());
}

// Adds a theme with two frame styles built from the same pieces, so switching between them changes
// the name but no measurement.
class TableFrameTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    solid("c4", 4, 4, Color(1, 0, 0, 255));
    solid("h4", 10, 4, Color(2, 0, 0, 255));
    solid("v4", 4, 10, Color(3, 0, 0, 255));
    solid("b8", 8, 8, Color(4, 0, 0, 255));
    app->setTheme(loadTheme("framestyle Box\nframe ul c4\nframe ur c4\nframe ll c4\nframe lr c4\nframe top h4\n"
                            "frame bottom h4\nframe left v4\nframe right v4\nframe back b8\n"
                            "framestyle Wide\nframe ul c4\nframe ur c4\nframe ll c4\nframe lr c4\nframe top h4\n"
                            "frame bottom h4\nframe left v4\nframe right v4\nframe back b8\n"));
  }
};

TEST_F(TableFrameTest, TheFrameComesAndGoes) {
  SmartPtr<Sprite> s = box(20, 10);
  table->addItem(s, 0);
  table->setFrameStyle("box");
  // The margins are top, left, bottom, right. The frame is 4 + 2 + 20 + 4 + 4 = 34 wide and 4 + 1
  // + 10 + 3 + 4 = 22 high, as its spec says, and starts at (50 - 6, 60 - 5). The table's position
  // remains that of its content; the frame grows outwards.
  table->setMargins(1, 2, 3, 4);
  table->setPositionInts(50, 60);
  ASSERT_TRUE(notNULL(table->getFrame()));
  EXPECT_STREQ(table->getFrameSpec().getChars(), "(4, 4 - 4, 4) 34 22");
  SmartPtr<Table> frame = table->getFrame();
  EXPECT_EQ(at(frame), std::make_pair(44, 55));
  EXPECT_EQ(at(s), std::make_pair(50, 60));
  EXPECT_EQ(s->getLayer(), 3);
  const int frameSprites = frame->getSprites(true).size();
  EXPECT_EQ(mode->getSprites().size(), frameSprites + 1);
  EXPECT_EQ(table->getSprites(true).size(), frameSprites + 1);

  // A move re-places the same frame; the style name alone does not rebuild.
  table->setPositionInts(0, 0);
  EXPECT_EQ(table->getFrame().get(), frame.get());
  EXPECT_EQ(at(frame), std::make_pair(-6, -5));
  // The spec records border thicknesses and size but not the style, so it is the same for 'Wide'
  // and the frame is kept.
  table->setFrameStyle("Wide");
  table->relayout();
  EXPECT_EQ(table->getFrame().get(), frame.get());

  // A table nested with its frame counts it.
  int w, h;
  // The visual size adds the borders but not the margins: 20 + 8 and 10 + 8.
  getVisualSize(table, w, h);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(28, 18));

  table->setShowFrame(false);
  table->relayout();
  EXPECT_TRUE(isNULL(table->getFrame()));
  EXPECT_STREQ(table->getFrameSpec().getChars(), "");
  EXPECT_EQ(mode->getSprites().size(), 1);

  table->setShowFrame(true);
  table->relayout();
  ASSERT_TRUE(notNULL(table->getFrame()));
  // The old frame is still held by the local handle, so its address cannot be reused and differing
  // pointers prove that a new frame was built.
  EXPECT_NE(table->getFrame().get(), frame.get());
  EXPECT_EQ(mode->getSprites().size(), frameSprites + 1);

  // destroyContent removes content and frame sprites from the mode and also switches the frame
  // off.
  table->destroyContent();
  EXPECT_TRUE(mode->getSprites().isEmpty());
  EXPECT_FALSE(table->isFrameShown());
}

TEST_F(TableFrameTest, ANewFrameAtTheOriginIsStillPlaced) {
  table->addItem(box(20, 10), 0);
  table->setFrameStyle("box");
  // With a border of 4 and no margins the frame lands on (0, 0). Placement must not be skipped
  // there as if nothing had moved, or the pieces would keep their old positions; the first back
  // piece belongs at (4, 4).
  table->setPositionInts(4, 4);
  SmartPtr<Table> frame = table->getFrame();
  SmartPtr<Table> back = Qel::dynamicCast<Table>(frame->getItem(1, 1, 0));
  EXPECT_EQ(at(back->getItem(0, 0, 0)), std::make_pair(4, 4));
}

}  // namespace
