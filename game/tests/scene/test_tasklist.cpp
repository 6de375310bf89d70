// The task list: grid layout, texts, strikes and found effects, task lines
// of the scene file and verbs, and the list's errors.
#include <gtest/gtest.h>

#include "tasklisttestkit.h"

using namespace tasklisttest;

namespace {

// Reads the text through the label's text area, so the tests compare the string the label
// currently holds and not what the scene file asked for.
std::string textOf(const SmartPtr<KLHOUILabel>& label) { return label->getTextArea()->getText().getChars(); }

// Ten labels go into a grid of three columns and three rows, so index 9 lands in a fourth row.
// Positions are cell centres: with the list's corner at 147, 698 and cells of 243 by 20, index 0
// sits at 147 + 121 = 268 and 698 + 10 = 708, and index 9 at 698 + 3 * 20 + 10 = 768. The label
// below the rect still gets its position; it is left out of the shown labels and its text has
// alpha 0.
TEST_F(TaskListTest, GridPlacesLabelsRowByRowAndHidesThoseBelowTheRect) {
  TaskScene* scene = enterTask("c01_06b.hos");
  List<SmartPtr<KLHOUILabel>> labels = scene->labels()->getLabels();
  ASSERT_EQ(labels.size(), 10);
  EXPECT_EQ(scene->labels()->cellWidth(), 243);
  EXPECT_EQ(scene->labels()->cellHeight(), 20);
  const struct {
    int index;
    float x, y;
    bool shown;
  } cases[] = {
      {0, 268, 708, true}, {1, 511, 708, true}, {2, 754, 708, true}, {3, 268, 728, true},
      {8, 754, 748, true}, {9, 268, 768, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    SmartPtr<KLHOUILabel> label = labels[c.index];
    EXPECT_EQ(label->getPosition(), Point(c.x, c.y));
    EXPECT_EQ(label->getTextArea()->getPosition(), Point(c.x, c.y));
    EXPECT_EQ(scene->labels()->fitsInRect(label), c.shown);
    EXPECT_EQ(scene->labels()->getShownLabels().containsValue(label), c.shown);
    EXPECT_FLOAT_EQ(label->getTextArea()->getAlpha(), c.shown ? 1.0f : 0.0f);
    EXPECT_EQ(label->getTextArea()->getLayer(), 11012);
    // The strike lies one layer above the text, which puts the line over the letters.
    EXPECT_EQ(label->getStrikes()[0]->getLayer(), 11013);
  }
  EXPECT_EQ(textOf(labels[3]), "Task number 4");
}

// With one column the x is the list's left edge, 147, instead of a cell centre, and the rows are
// spaced by text and font height instead of cell height.
TEST_F(TaskListTest, OneColumnStacksAndAnUnknownLabelOrEmptyGridIsAnError) {
  TaskScene* scene = enterTask("c01_06b.hos");
  KLLabelManager* list = scene->labels();
  list->setGrid(1, 3);
  SmartPtr<KLHOUILabel> first = list->getLabels()[0];
  SmartPtr<KLHOUILabel> second = list->getLabels()[1];
  const int th = first->getTextArea()->getHeight();
  const int fh = first->getTextArea()->getFont()->getLineHeight();
  EXPECT_EQ(list->getLabelPosition(first), Point(147.0f, static_cast<float>(698 + th / 2)));
  // The second label is half a text height below the first one's lower half, less a quarter of the
  // font's line height. With th and fh both 20 the first would stand at 698 + 10 = 708 and the
  // second at 708 + 5 + 10 = 723. The cast must truncate here just as the list does, or odd
  // heights would differ by one.
  const int y2 = 698 + th / 2 + static_cast<int>(th / 2.0f - fh / 4.0f) + th / 2;
  EXPECT_EQ(list->getLabelPosition(second), Point(147.0f, static_cast<float>(y2)));
  // A label that was not added to the list has no index to place it by, so asking for its position
  // throws instead of returning a default point.
  SmartPtr<KLHOUILabel> stranger(new KLHOUILabel());
  EXPECT_EQ(failure([&] { list->getLabelPosition(stranger); }), "FatalErrorException: Unknown label!");
  std::string error = failure([&] { list->setGrid(3, 0); });
  EXPECT_NE(error.find("3 columns and 0 rows"), std::string::npos) << error;
  // A manager can be built without a grid; it then has one column and zero rows, and the error
  // comes when a cell size is asked for.
  KLLabelManager fresh(scene, "HM::HOList");
  error = failure([&] { fresh.cellHeight(); });
  EXPECT_NE(error.find("1 columns and 0 rows"), std::string::npos) << error;
}

TEST_F(TaskListTest, GroupLabelsCountWhatIsLeftAndTasklinesJoinOnce) {
  // Declared outside the lambda so that it outlives the call. If entering fails, the assertion
  // prints the error and stops before the null pointer is used.
  TaskScene* scene = nullptr;
  ASSERT_EQ(failure([&] { scene = enterTask("c01_06a.hos"); }), "");
  List<SmartPtr<KLHOUILabel>> labels = scene->labels()->getLabels();
  // Groups first (the unlisted one left out), then the task line whose name
  // no group label has.
  ASSERT_EQ(labels.size(), 4);
  EXPECT_EQ(std::string(labels[0]->getName().getChars()), "Keys");
  EXPECT_EQ(std::string(labels[3]->getName().getChars()), "t1");
  EXPECT_EQ(textOf(labels[0]), "Keys left: 4");
  EXPECT_EQ(textOf(labels[1]), "Coins x2");
  EXPECT_EQ(textOf(labels[2]), "Lamps");
  EXPECT_EQ(textOf(labels[3]), "First task");
  // Listed items are marked in the core.
  for (const char* name : {"keya", "coin", "lamp"}) EXPECT_TRUE(scene->item(name)->bMarked) << name;
  // Three keys found: one left gives the group's text.
  for (const char* name : {"keya", "keyb", "keyc"}) scene->itemFound(scene->item(name));
  EXPECT_EQ(textOf(labels[0]), "Keys");
  // With one key of four left the wording changes, but the label stays open; the strike comes with
  // the fourth find, and the state moves from found to done once the effect has run.
  EXPECT_EQ(labels[0]->getState(), KLHOUILabel::STATE_OPEN);
  scene->itemFound(scene->item("keyd"));
  EXPECT_EQ(labels[0]->getState(), KLHOUILabel::STATE_FOUND);
  runFor(1.5f);
  EXPECT_EQ(labels[0]->getState(), KLHOUILabel::STATE_DONE);
  // The key group is done, but the other three labels are still open, so the list as a whole is
  // not complete.
  EXPECT_FALSE(scene->labels()->isComplete());
}

// Each label's bullet stands just before its drawn text, on its line, with
// the text at the left or in the middle of its cell (the game's list), and
// keeps there when the text changes width.
TEST_F(TaskListTest, ABulletStandsBeforeItsLabelsText) {
  auto check = [&](const SmartPtr<KLHOUILabel>& label) {
    SCOPED_TRACE(textOf(label));
    SmartPtr<TextArea> text = label->getTextArea();
    Rect drawn = text->getTextRect();
    // The text rect is relative to the text's image, and the image hangs on the sprite's position
    // by its insertion point. Position less insertion point is therefore the image's corner on
    // screen, which the rect must be shifted by before it can be compared with the bullet's
    // bounds.
    const Point corner = text->getPosition() - text->getImage()->getInsPoint();
    drawn.offset(static_cast<int>(corner.x), static_cast<int>(corner.y));
    const Rect bullet = label->getBullet()->getContentBounds();
    // Guards the checks below: an empty or tiny rect would mean no text was drawn, and comparing
    // the bullet with it would prove nothing.
    EXPECT_GT(drawn.right - drawn.left, 20);
    EXPECT_LT(bullet.right, drawn.left);
    // The bullet must end less than 12 pixels before the text, so one left at the cell's edge
    // while the text is centred fails too.
    EXPECT_GT(bullet.right, drawn.left - 12);
    EXPECT_TRUE(bullet.top < drawn.bottom && bullet.bottom > drawn.top)
        << bullet.top << "-" << bullet.bottom << " beside " << drawn.top << "-" << drawn.bottom;
  };
  for (int align : {Font::ALIGN_LEFT | Font::ALIGN_VCENTER, Font::ALIGN_MIDDLE}) {
    SCOPED_TRACE(align);
    // The scene is entered again for each alignment, because the finds at the end of a pass use up
    // three keys and the next pass needs the full "Keys left: 4" again.
    TaskScene* scene = enterTask("c01_06a.hos");
    List<SmartPtr<KLHOUILabel>> labels = scene->labels()->getLabels();
    ASSERT_EQ(labels.size(), 4);
    for (int i = 0; i < labels.size(); ++i) {
      // The order matters: the font's alignment is set, the text is redrawn with it, the insertion
      // point is centred on the new image, and then the refresh after the loop places the bullets
      // by the result.
      labels[i]->getTextArea()->getFont()->setTextAlign(align);
      labels[i]->getTextArea()->updateAppearance();
      labels[i]->getTextArea()->getImage()->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
    }
    scene->labels()->refreshLabels(true);
    for (int i = 0; i < labels.size(); ++i) check(labels[i]);
    // "Keys left: 4" becomes "Keys".
    for (const char* name : {"keya", "keyb", "keyc"}) scene->itemFound(scene->item(name));
    runFor(1.0f);
    EXPECT_EQ(textOf(labels[0]), "Keys");
    check(labels[0]);
  }
}

// A struck label's text stays right of its bullet and inside its column
// while its found effect plays and after it: only the text itself grows.
TEST_F(TaskListTest, StruckTextStaysRightOfItsBulletInItsColumn) {
  TaskScene* scene = enterTask("c01_06b.hos");
  KLLabelManager* list = scene->labels();
  // Texts of a few letters to about the column's width.
  const char* texts[] = {"Key", "Empty the strongbox", "Climb behind the niche, then up"};
  for (int i = 0; i < 3; ++i) list->insertTaskline(String::format("long%d", i), texts[i], "");
  list->refreshLabels(true);
  const float cell = 243.0f;  // three columns
  for (int i = 0; i < 3; ++i) {
    SmartPtr<KLHOUILabel> label = list->findLabel(String::format("long%d", i));
    SCOPED_TRACE(texts[i]);
    SmartPtr<TextArea> text = label->getTextArea();
    // The drawn text's left and right edges as the sprite's scale places them.
    auto edges = [&](float& left, float& right) {
      const Rect r = text->getTextRect();
      const Point ins = text->getImage()->getInsPoint();
      const Point at = text->getPosition();
      // An edge's distance from the insertion point is what the scale stretches. With the sprite
      // at 300, an insertion point of 100 and a rect starting at 10, the left edge is at 210 at
      // scale 1 and at 201 at scale 1.1.
      left = at.x + (static_cast<float>(r.left) - ins.x) * text->getScaleX();
      right = at.x + (static_cast<float>(r.right) - ins.x) * text->getScaleX();
    };
    float left0 = 0.0f, right0 = 0.0f;
    edges(left0, right0);
    // Finds the column by truncating: a label at x 511 gives (511 - 147) / 243 = 1.49, so column
    // 1, whose left edge is 147 + 243 = 390.
    const float columnLeft = 147.0f + cell * static_cast<float>(static_cast<int>((label->getPosition().x - 147.0f) / cell));
    list->scratchTask(label->getName());
    bool reported = false;
    for (int frame = 0; frame < 60; ++frame) {
      float left = 0.0f, right = 0.0f;
      edges(left, right);
      const Rect bullet = label->getBullet()->getContentBounds();
      // Measured before the frame runs, so the first pass sees the label just as the strike left
      // it. The flag limits the output to the first bad frame of a label.
      if (!reported && (static_cast<float>(bullet.right) > left || right > columnLeft + cell || left < columnLeft)) {
        ADD_FAILURE() << "frame " << frame << ": text " << left << "-" << right << ", bullet right " << bullet.right
                      << ", column " << columnLeft << "-" << columnLeft + cell;
        reported = true;
      }
      // The loop counter hides the fixture's method of the same name, hence the explicit this.
      this->frame();
    }
    EXPECT_EQ(label->getState(), KLHOUILabel::STATE_DONE);
    float left1 = 0.0f, right1 = 0.0f;
    edges(left1, right1);
    // Growth during the effect must be undone completely: the edges return to where they were
    // before the strike and the scale is exactly 1.
    EXPECT_FLOAT_EQ(left1, left0);
    EXPECT_FLOAT_EQ(right1, right0);
    EXPECT_EQ(text->getScaleX(), 1.0f);
  }
}

TEST_F(TaskListTest, PluralTasklinesCountDownAndStrikeAtZero) {
  TaskScene* scene = enterTask("c01_06b.hos");
  KLLabelManager* list = scene->labels();
  // The plural text here has no $N$, so the count is appended as " x3"; the gems' text has the
  // mark, and the number replaces it. At a count of one the singular text is used without a
  // number.
  list->insertPluralTaskline("coins", "A coin", "Coins", 3);
  list->insertPluralTaskline("gems", "A gem", "$N$ gems to go", 2);
  SmartPtr<KLHOUILabel> coins = list->findLabel("COINS");
  SmartPtr<KLHOUILabel> gems = list->findLabel("gems");
  EXPECT_EQ(textOf(coins), "Coins x3");
  EXPECT_EQ(textOf(gems), "2 gems to go");
  // The count shown follows at once, with no find to refresh the list.
  list->decrementTask("gems");
  EXPECT_EQ(textOf(gems), "A gem");
  EXPECT_EQ(gems->getState(), KLHOUILabel::STATE_OPEN);
  list->decrementTask("gems");
  // The decrement that brings the count to zero strikes the label itself; no separate scratchTask
  // is needed.
  EXPECT_EQ(gems->getState(), KLHOUILabel::STATE_FOUND);
  list->decrementTask("coins");
  EXPECT_EQ(textOf(coins), "Coins x2");
  list->decrementTask("coins");
  EXPECT_EQ(coins->getState(), KLHOUILabel::STATE_OPEN);
  list->decrementTask("coins");
  EXPECT_EQ(coins->getState(), KLHOUILabel::STATE_FOUND);
  // findGroup needs the exact name; findLabel ignores the case.
  EXPECT_TRUE(notNULL(list->findLabel("T1")));
  // "t1" exists but is a plain task line with no plural text, so counting it down trips an
  // assertion instead of striking it.
  EXPECT_EQ(failure([&] { list->decrementTask("t1"); }),
            "AssertFailException: Assertion failed : sPluralFormat != \"\"");
}

// A counted line keeps its left edge while its number shrinks ("11" to "9").
TEST_F(TaskListTest, ACountedLineKeepsItsLeftEdgeAsItsNumberShrinks) {
  TaskScene* scene = enterTask("c01_06b.hos");
  KLLabelManager* list = scene->labels();
  // The game's list centres each line in its box (this theme lends the
  // list its default font).
  const SmartPtr<Font> plain = getThemeFont("System::DefaultFont");
  // A clone is changed, since altering the theme's own font would leave nothing to put back at the
  // end. Both names are set before the line is inserted, so that its label is built with the
  // centred font.
  SmartPtr<Font> centred = plain->clone();
  centred->setTextAlign(Font::ALIGN_MIDDLE);
  GameApp::getInstance()->getTheme()->addFont("HM::HOList", centred);
  GameApp::getInstance()->getTheme()->addFont("System::DefaultFont", centred);
  list->insertPluralTaskline("left", "A puzzle left", "Puzzles left to solve: $N$", 11);
  list->refreshLabels(true);
  SmartPtr<KLHOUILabel> label = list->findLabel("left");
  auto drawnLeft = [&] {
    SmartPtr<TextArea> text = label->getTextArea();
    // The left edge of the letters, not of the sprite. Centred text that loses a digit would move
    // this edge right by half the lost width unless the list makes up for it.
    return text->getPosition().x - text->getImage()->getInsPoint().x + static_cast<float>(text->getTextRect().left);
  };
  const float left = drawnLeft();
  const float bullet = label->getBullet()->getPosition().x;
  // Nine decrements take the count from 11 to 2. The loop stops there because a count of one would
  // switch to the singular text, whose width has nothing to do with the number.
  for (int n = 10; n >= 2; --n) {
    list->decrementTask("left");
    list->refreshLabels(true);
    SCOPED_TRACE(textOf(label));
    EXPECT_EQ(drawnLeft(), left);
    EXPECT_EQ(label->getBullet()->getPosition().x, bullet);
  }
  GameApp::getInstance()->getTheme()->addFont("System::DefaultFont", plain);
}

TEST_F(TaskListTest, StrikeAndFoundEffectLeaveTheLabelDimStruckAndHighlighted) {
  TaskScene* scene = enterTask("c01_06b.hos");
  KLLabelManager* list = scene->labels();
  list->setColor("highlight", Color(250, 200, 10, 255));
  SmartPtr<KLHOUILabel> label = list->findLabel("t4");
  list->scratchTask("t4");
  EXPECT_EQ(label->getState(), KLHOUILabel::STATE_FOUND);
  SmartPtr<ParticleEmitter> emitter = label->getFoundEmitter();
  ASSERT_TRUE(notNULL(emitter));
  // The emitter starts 20 to the left of the label, which as the fourth in the grid stands at 268,
  // 728.
  EXPECT_EQ(emitter->getPosition(), Point(248.0f, 728.0f));
  EXPECT_EQ(emitter->getLayer(), label->getTextArea()->getLayer() + 1);
  EXPECT_TRUE(isTarget(scene, emitter.get()));
  SmartPtr<Sprite> strike = label->getStrikes()[0];
  EXPECT_FLOAT_EQ(strike->getAlpha(), 0.75f);
  runFor(1.5f);
  EXPECT_EQ(label->getState(), KLHOUILabel::STATE_DONE);
  EXPECT_FLOAT_EQ(label->getTextArea()->getAlpha(), 0.25f);
  EXPECT_FLOAT_EQ(strike->getAlpha(), 0.75f);
  // The line lies over the drawn text only, not across its cell.
  SmartPtr<TextArea> text = label->getTextArea();
  const Rect drawn = text->getTextRect();
  const float textLeft = text->getPosition().x - text->getImage()->getInsPoint().x + static_cast<float>(drawn.left);
  // Keeps the text well under the cell's width of 243, so that a strike drawn across the whole
  // cell could not pass the next checks.
  ASSERT_LT(drawn.getWidth(), 200);
  EXPECT_FLOAT_EQ(strike->getPosition().x, textLeft);
  // The strike's scale is the text's width over 100, so a text 80 wide gives 0.8; the height is
  // not scaled.
  EXPECT_FLOAT_EQ(strike->getScaleX(), static_cast<float>(drawn.getWidth()) / 100.0f);
  EXPECT_FLOAT_EQ(strike->getScaleY(), 1.0f);
  EXPECT_EQ(label->getTextArea()->getTint(), Color(250, 200, 10, 255));
  // The emitter left the mode when the effect ended.
  EXPECT_FALSE(notNULL(label->getFoundEmitter()));
  // The local pointer keeps the emitter alive after the label has dropped it, so the scene can
  // still be asked about it.
  EXPECT_FALSE(isTarget(scene, emitter.get()));
}

// A second strike during the effect starts it over. The old emitter has to leave the mode at that
// moment, or the count would be two above the start and the label would no longer hold a pointer
// to the first.
TEST_F(TaskListTest, ALabelStruckTwiceLeavesOnlyItsNewEmitterInTheMode) {
  TaskScene* scene = enterTask("c01_06b.hos");
  KLLabelManager* list = scene->labels();
  SmartPtr<KLHOUILabel> label = list->findLabel("t2");
  const int before = emitters(scene).size();
  list->scratchTask("t2");
  // Holding the first emitter also keeps its address from being reused, which the comparison of
  // the two pointers relies on.
  SmartPtr<ParticleEmitter> first = label->getFoundEmitter();
  frame();
  list->scratchTask("t2");
  EXPECT_EQ(label->getState(), KLHOUILabel::STATE_FOUND);
  EXPECT_NE(label->getFoundEmitter().get(), first.get());
  EXPECT_FALSE(isTarget(scene, first.get()));
  EXPECT_EQ(emitters(scene).size(), before + 1);
  runFor(1.5f);
  EXPECT_EQ(emitters(scene).size(), before);
  EXPECT_EQ(label->getState(), KLHOUILabel::STATE_DONE);
}

TEST_F(TaskListTest, TaskVerbsAndTheirErrorsNameTheLabel) {
  TaskScene* scene = enterTask("c01_06b.hos");
  // Passes a script line to the scene as split words with no item attached, and returns the
  // error's type and message, or an empty string if nothing was thrown.
  auto run = [&](const char* line) {
    return failure([&] {
      List<String> tokens = String(line).split(" ");
      scene->finishCommand(SmartPtr<HOItem>(), tokens);
    });
  };
  EXPECT_EQ(run("AddTaskline extra D01"), "");
  SmartPtr<KLHOUILabel> extra = scene->label("extra");
  ASSERT_TRUE(notNULL(extra));
  EXPECT_EQ(textOf(extra), "ann|Hello there");
  // The arguments are name, count, singular text and plural text. With a count of 3 the second
  // text is used, and as it has no number mark " x3" is added.
  EXPECT_EQ(run("AddPluralTaskline many 3 D01 D02"), "");
  EXPECT_EQ(textOf(scene->label("many")), "bob|Again x3");
  // The name is matched without regard to case, so "Many" reaches the label "many".
  EXPECT_EQ(run("DecrementTask Many"), "");
  EXPECT_EQ(scene->label("many")->getCount(), 2);
  EXPECT_EQ(run("ScratchTask t3"), "");
  EXPECT_EQ(scene->label("t3")->getState(), KLHOUILabel::STATE_FOUND);
  EXPECT_EQ(run("ScratchTask nosuch"), "FatalErrorException: ScratchTask: no task label 'nosuch'");
  EXPECT_EQ(run("DecrementTask gone"), "FatalErrorException: DecrementTask: no task label 'gone'");
}

TEST_F(TaskListTest, FinalItemLabelArrivesWithAnEffectAndTheTipOnce) {
  TaskScene* scene = enterTask("c01_06b.hos");
  KLLabelManager* list = scene->labels();
  // The third argument asks for the arrival effect. The label is in the list at once with its
  // final position, but its text stays at alpha 0 until the effect has played.
  ASSERT_EQ(failure([&] { list->insertTaskline("last", "The last one", "finalitemeffect"); }), "");
  SmartPtr<KLHOUILabel> label = list->findLabel("last");
  SmartPtr<ParticleEmitter> emitter = label->getFinalItemEmitter();
  ASSERT_TRUE(notNULL(emitter));
  EXPECT_TRUE(isTarget(scene, emitter.get()));
  EXPECT_EQ(emitter->getPosition(), label->getPosition());
  EXPECT_FLOAT_EQ(emitter->getEmissionRate(), 10.0f);
  EXPECT_FLOAT_EQ(label->getTextArea()->getAlpha(), 0.0f);
  EXPECT_TRUE(profile->getTipManager()->isTipShown("TipFinalItem"));
  // The tip is a mode over the scene: end it, then let the effect run.
  while (app->getTopMode() != scene) {
    app->getTopMode()->endMode();
    frame();
  }
  runFor(1.1f);
  // The effect has two stages: the emitter leaves the label and the mode first, and the text
  // reaches full alpha later.
  EXPECT_FALSE(notNULL(label->getFinalItemEmitter()));
  EXPECT_FALSE(isTarget(scene, emitter.get()));
  runFor(2.1f);
  EXPECT_FLOAT_EQ(label->getTextArea()->getAlpha(), 1.0f);
}

TEST_F(TaskListTest, ZoominHasNoListAndHiddenObjectsAFiveColumnOne) {
  TaskScene* zoomin = enterTask("c01_06c.hos");
  EXPECT_EQ(zoomin->labels(), nullptr);
  // Without a list the verb does nothing, even for a name that no label has; with a list the same
  // verb throws for an unknown name.
  EXPECT_EQ(failure([&] {
              List<String> tokens = String("ScratchTask keys").split(" ");
              zoomin->finishCommand(SmartPtr<HOItem>(), tokens);
            }),
            "");
  // The mode is ended and a frame run so the zoom-in is gone before the next scene is entered.
  zoomin->endMode();
  frame();
  TaskScene* popup = enterTask("c01_06d.hos");
  ASSERT_NE(popup->labels(), nullptr);
  EXPECT_EQ(popup->labels()->cellWidth(), 146);
  EXPECT_EQ(popup->labels()->getLabels().size(), 1);
}

}  // namespace

namespace {

TEST_F(TaskListTest, WithoutKeptLabelsADoneLabelLeavesAndTheOthersMoveUp) {
  TaskScene* scene = enterTask("c01_06b.hos");
  KLLabelManager* list = scene->labels();
  // By default a done label keeps its cell, as the other tests rely on; with this off it is
  // removed and the rest close the gap.
  list->setKeepLabels(false);
  SmartPtr<KLHOUILabel> second = list->findLabel("t2");
  EXPECT_EQ(second->getPosition(), Point(511.0f, 708.0f));
  list->scratchTask("t1");
  runFor(1.5f);
  EXPECT_FALSE(notNULL(list->findLabel("t1")));
  EXPECT_EQ(list->getLabels().size(), 9);
  // With "t1" gone the second label drops from index 1 to 0, so it moves one cell left from 511 to
  // 268. The tenth goes from index 9 to 8, the last cell of the third row.
  EXPECT_EQ(second->getPosition(), Point(268.0f, 708.0f));
  // The tenth moved into the grid and is shown now.
  EXPECT_TRUE(list->getShownLabels().containsValue(list->findLabel("t10")));
  EXPECT_FALSE(list->isComplete());
}

}  // namespace
