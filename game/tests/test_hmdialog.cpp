// The dialogue and pop-up overlay over a running mode: lines and pages,
// sides and positions, the item picture, timed pages, early clicks, the
// closing and the owner's callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "dialogtestkit.h"
#include "hmdialog.h"
#include "qel2/error.h"
#include "ui/textarea.h"

using dialogtest::DialogTest;
using Qel::SmartPtr;

namespace {

class DialogIdOwner : public ICallbackTarget {
 public:
  std::vector<int> ids;
  void onCallback(int id, intptr_t) override { ids.push_back(id); }
};

// Equal within a pixel: the bounds of a sprite round outwards.
::testing::AssertionResult nearRect(const Rect& a, const Rect& b) {
  if (std::abs(a.left - b.left) <= 1 && std::abs(a.top - b.top) <= 1 && std::abs(a.right - b.right) <= 1 &&
      std::abs(a.bottom - b.bottom) <= 1)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.left << ", " << a.top << ", " << a.right << ", " << a.bottom
                                       << ") is not (" << b.left << ", " << b.top << ", " << b.right << ", "
                                       << b.bottom << ")";
}

class HMDialogTest : public DialogTest {
 protected:
  void begin() {
    start({{"nontranslated.txt", "VERSION test\nD01 ann|Hello% bob | Hi there \nTooltip_inv_key A key\n"}});
    parent = new GameMode();
    app->pushMode(parent);
  }
  SmartPtr<HMDialog> make(const char* text, const char* item, bool timed) {
    SmartPtr<HMDialog> d(new HMDialog(parent, text, item, Point(0, 0), nullptr, timed));
    d->setCallback(&owner, 3014, 0);
    return d;
  }
  void TearDown() override {
    if (dialog) dialog->detach();
    dialog = nullptr;
    DialogTest::TearDown();
  }
  GameMode* parent = nullptr;
  SmartPtr<HMDialog> dialog;
  DialogIdOwner owner;
};

TEST_F(HMDialogTest, ItemOnlyShowsThePictureCentredAndCloses) {
  begin();
  dialog = make("", "inv_key", false);
  EXPECT_EQ(dialog->getLinesPerPage(), 1);
  EXPECT_EQ(dialog->getLineGroups().size(), 0);
  ASSERT_EQ(dialog->getItemSprites().size(), 3);
  frames(30);
  const auto& items = dialog->getItemSprites();
  EXPECT_TRUE(nearRect(items[0]->getBounds(), Rect(412, 245, 612, 405)));  // background 200 x 160
  EXPECT_EQ(items[0]->getLayer(), HMDialog::LAYER_BOX);
  EXPECT_TRUE(nearRect(items[1]->getBounds(), Rect(482, 305, 542, 345)));  // item 60 x 40
  EXPECT_EQ(items[1]->getLayer(), HMDialog::LAYER_PICTURE);
  EXPECT_EQ(items[2]->getPosition(), Point(512 - 122, 325 + 50));
  EXPECT_EQ(items[2]->getLayer(), HMDialog::LAYER_TEXT);
  ASSERT_TRUE(dialog->isReady());
  // The closing click is the dialog's too: the mode below does not get it.
  EXPECT_TRUE(dialog->onMouseButtonUp(1, 10, 10));
  EXPECT_TRUE(dialog->isClosing());
  EXPECT_TRUE(getCursorManager()->getContextOn("HMHourglass"));
  EXPECT_TRUE(owner.ids.empty());
  frames(30);
  EXPECT_EQ(owner.ids, std::vector<int>{3014});
  EXPECT_TRUE(dialog->onMouseButtonUp(1, 10, 10));
  frames(10);
  EXPECT_EQ(owner.ids.size(), 1u);
}

TEST_F(HMDialogTest, TimedItemOnlyClosesAfterOneAndAHalfSeconds) {
  begin();
  dialog = make("", "inv_key", true);
  frames(74);  // 1.48 s
  EXPECT_FALSE(dialog->isClosing());
  frames(2);
  EXPECT_TRUE(dialog->isClosing());
  frames(30);
  EXPECT_EQ(owner.ids.size(), 1u);
}

// A dialog that waits for a click says so at the foot of its page, inside
// the box, from the moment clicks are taken until it starts closing; a timed
// one, which goes by itself, does not ask.
TEST_F(HMDialogTest, AWaitingPageAsksForTheClickInsideItsBox) {
  begin();
  struct Case {
    const char* text;
    const char* item;
    bool timed;
    bool asks;
  };
  const Case cases[] = {{"ann|One%bob|Two%ann|Three%bob|Four", nullptr, false, true},
                        {"", "inv_key", false, true},
                        {"none|A line", "inv_key", false, true},
                        {"ann|One", nullptr, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dialog = make(c.text, c.item, c.timed);
    EXPECT_FALSE(dialog->getCue());
    frames(30);
    ASSERT_TRUE(dialog->isReady());
    for (int page = 0; page < 2 && !dialog->isClosing(); ++page) {
      if (!c.asks) {
        EXPECT_FALSE(dialog->getCue());
        break;
      }
      ASSERT_TRUE(dialog->getCue());
      EXPECT_TRUE(parent->hasSprite(dialog->getCue()));
      const Sprite* foot = dialog->getPageSprites().size() > 0 ? dialog->getLineGroups().getTail()[0].get()
                                                               : dialog->getItemSprites()[0].get();
      const Rect box = const_cast<Sprite*>(foot)->getBounds(), cue = dialog->getCue()->getBounds();
      EXPECT_TRUE(cue.left >= box.left && cue.right <= box.right && cue.top >= box.top && cue.bottom <= box.bottom)
          << cue.left << "," << cue.top << " " << cue.right << "," << cue.bottom;
      EXPECT_NE(std::string(dialog->getCue()->getText().getChars()), "");
      dialog->onMouseButtonUp(1, 0, 0);
    }
    if (c.asks) {
      EXPECT_TRUE(dialog->isClosing());
      EXPECT_FALSE(dialog->getCue());
    }
    frames(30);
    dialog->detach();
    dialog = nullptr;
  }
}

TEST_F(HMDialogTest, PlainSentenceIsMalformed) {
  begin();
  try {
    make("Just a sentence.", nullptr, false);
    FAIL() << "no error";
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "Malformed dialogue line");
  }
}

TEST_F(HMDialogTest, FourLinesMakeTwoPagesWithAlternatingSides) {
  begin();
  dialog = make("ann|One%bob|Two%ann|Three%bob|Four", nullptr, false);
  ASSERT_EQ(dialog->getLines().size(), 4);
  frames(30);
  ASSERT_EQ(dialog->getLineGroups().size(), 3);
  const int ys[] = {80, 230, 380};
  // Right, left, right: the portrait beside the box, the text inside it.
  const int portraitX[] = {512 + 271, 512 - 271, 512 + 271};
  const int textX[] = {512 - 317, 512 - 217, 512 - 317};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& group = dialog->getLineGroups()[i];
    EXPECT_EQ(group[0]->getPosition(), Point(512, ys[i]));
    EXPECT_TRUE(nearRect(group[0]->getBounds(), Rect(212, ys[i] - 60, 812, ys[i] + 60)));
    EXPECT_EQ(group[1]->getPosition(), Point(portraitX[i], ys[i]));
    // The text is as high as the box inside its edge (120 - 2 x 20), its
    // middle 4 pixels below the box's.
    EXPECT_EQ(group[2]->getPosition(), Point(textX[i], ys[i] + 4 - 80 / 2));
    EXPECT_EQ(group[2]->getHeight(), 80);
    EXPECT_EQ(group[2]->getLayer(), HMDialog::LAYER_TEXT);
  }
  EXPECT_EQ(dialog->getPageSprites().size(), 9);
  EXPECT_TRUE(dialog->onMouseButtonUp(1, 0, 0));
  ASSERT_EQ(dialog->getLineGroups().size(), 1);
  EXPECT_EQ(dialog->getPageSprites().size(), 3);
  const auto& last = dialog->getLineGroups()[0];
  EXPECT_EQ(last[0]->getPosition(), Point(512, 80));
  EXPECT_EQ(last[1]->getPosition(), Point(512 - 271, 80));
  // The first page's sprites left the parent; the page's line and its cue
  // are there.
  EXPECT_EQ(parent->getSprites().size(), 4);
  EXPECT_TRUE(dialog->onMouseButtonUp(1, 0, 0));
  frames(30);
  EXPECT_EQ(owner.ids.size(), 1u);
}

// Boxes taller than the first box's place leave no part of themselves
// beyond the screen's top, nor any on the next box.
TEST_F(HMDialogTest, TallBoxesStandInsideTheScreenAndApart) {
  const std::string tall = imagetest::makePng(700, 170, 6, imagetest::solid(Color(250, 240, 215, 255)));
  start({{"dialog_box_l.png", tall}, {"dialog_box_r.png", tall}});
  parent = new GameMode();
  app->pushMode(parent);
  for (const char* item : {"", "inv_key"}) {
    SCOPED_TRACE(item);
    dialog = make("ann|One%bob|Two%ann|Three", item, false);
    frames(30);
    const auto& groups = dialog->getLineGroups();
    ASSERT_FALSE(groups.isEmpty());
    for (int i = 0; i < groups.size(); ++i) {
      const Rect box = groups[i][0]->getBounds();
      EXPECT_GE(box.top, 0) << i;
      EXPECT_LE(box.bottom, 768) << i;
      if (i > 0) EXPECT_LE(groups[i - 1][0]->getBounds().bottom, box.top) << i;
    }
    if (dialog->getItemSprites().size() > 0)
      EXPECT_LE(groups[0][0]->getBounds().bottom, dialog->getItemSprites()[0]->getBounds().top);
    dialog->detach();
    dialog = nullptr;
  }
}

TEST_F(HMDialogTest, StringTableTextAndPortraitNames) {
  begin();
  dialog = make("D01", nullptr, false);
  EXPECT_EQ(dialog->getText(), Qel::String("ann|Hello% bob | Hi there "));
  ASSERT_EQ(dialog->getLineGroups().size(), 2);
  auto* text = dynamic_cast<TextArea*>(dialog->getLineGroups()[1][2].get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->getText(), Qel::String("Hi there"));
  // Speaker "none" shows the empty picture, and the text, with no portrait
  // beside it, stands in the middle of its box on either side.
  SmartPtr<HMDialog> other = make("NONE|Who?%none|Me.", nullptr, false);
  EXPECT_EQ(other->getLineGroups()[0][1]->getImage()->getWidth(), app->getImage("empty")->getWidth());
  EXPECT_NE(other->getLineGroups()[0][1]->getImage()->getWidth(), 100);
  for (int i = 0; i < 2; ++i) {
    const Rect box = other->getLineGroups()[i][0]->getBounds(), words = other->getLineGroups()[i][2]->getBounds();
    EXPECT_NEAR(words.getCenter().x, box.getCenter().x, 1.0) << i;
  }
  other->detach();
}

TEST_F(HMDialogTest, ItemPagesHoldOneLineAndKeepThePicture) {
  begin();
  dialog = make("ann|A%bob|B", "inv_key", false);
  frames(30);
  ASSERT_EQ(dialog->getLineGroups().size(), 1);
  EXPECT_TRUE(nearRect(dialog->getItemSprites()[1]->getBounds(), Rect(482, 328, 542, 368)));  // centre (512, 348)
  EXPECT_TRUE(dialog->onMouseButtonUp(1, 0, 0));
  ASSERT_EQ(dialog->getLineGroups().size(), 1);
  EXPECT_EQ(dialog->getLineGroups()[0][0]->getPosition(), Point(512, 80));
  EXPECT_TRUE(parent->hasSprite(dialog->getItemSprites()[1]));
  EXPECT_TRUE(dialog->onMouseButtonUp(1, 0, 0));
}

TEST_F(HMDialogTest, EarlyClicksAreIgnoredAndDoubleBarsAreValid) {
  begin();
  dialog = make("ann||Hello%bob|Bye", nullptr, false);
  auto* text = dynamic_cast<TextArea*>(dialog->getLineGroups()[0][2].get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->getText(), Qel::String("Hello"));
  frames(20);  // 0.4 s
  EXPECT_FALSE(dialog->isReady());
  EXPECT_TRUE(dialog->onMouseButtonUp(1, 0, 0));  // taken, nothing done
  EXPECT_FALSE(dialog->isClosing());
  frames(6);
  EXPECT_TRUE(dialog->isReady());
  EXPECT_TRUE(dialog->onMouseButtonUp(3, 0, 0));  // every line shown: closes
  EXPECT_TRUE(dialog->isClosing());
}

TEST_F(HMDialogTest, TimedPagesTurnByThemselves) {
  begin();
  dialog = make("ann|1%bob|2%ann|3%bob|4", nullptr, true);
  ASSERT_TRUE(dialog->getCloseTimer());
  EXPECT_FLOAT_EQ(dialog->getCloseTimer()->getDuration(), 9.5f);
  frames(474);
  EXPECT_EQ(dialog->getNextLine(), 3);
  frames(2);
  EXPECT_EQ(dialog->getNextLine(), 4);
  EXPECT_FLOAT_EQ(dialog->getCloseTimer()->getDuration(), 3.0f);
  frames(152);
  EXPECT_TRUE(dialog->isClosing());
  frames(30);
  EXPECT_EQ(owner.ids.size(), 1u);
}

TEST_F(HMDialogTest, NothingToShowStillCallsTheOwnerOnce) {
  begin();
  for (const char* text : {"", "%%"}) {
    SCOPED_TRACE(text);
    owner.ids.clear();
    SmartPtr<HMDialog> empty = make(text, nullptr, false);
    frames(20);
    EXPECT_TRUE(owner.ids.empty());
    frames(6);
    EXPECT_EQ(owner.ids, std::vector<int>{3014});
    frames(100);
    EXPECT_EQ(owner.ids.size(), 1u);
    empty->detach();
  }
}

}  // namespace

// A message box for a click at any point of the screen above the HUD never
// covers the point nor the thing clicked, which always leave room for it:
// it stays at its usual place when that is clear, else goes to the other
// half of the screen, on the screen and above the HUD.
TEST(HMDialogMessagePlace, AMessageNeverCoversTheThingClickedWhenItFitsElsewhere) {
  const Rect usual(162, 10, 862, 175);
  const int floor = 664;
  for (int y = 0; y < floor; y += 8)
    for (int x = 0; x < 1024; x += 16) {
      const Point point(static_cast<float>(x), static_cast<float>(y));
      // A thing 60 x 100 about the point.
      const Rect spot(x - 30, y - 50, x + 30, y + 50);
      const int shift = HMDialog::messageShift(usual, spot, point, floor);
      Rect box = usual;
      box.offset(0, shift);
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + " -> " + box.toString().getChars());
      ASSERT_FALSE(box.contains(x, y));
      ASSERT_FALSE(box.intersects(spot));
      ASSERT_GE(box.top, 0);
      ASSERT_LE(box.bottom, floor);
      if (!usual.intersects(spot))
        ASSERT_EQ(shift, 0);
      else
        ASSERT_GT(box.getCenter().y, floor / 2);
    }
}

// Without room clear of the thing the box keeps off the point; without room
// at all it stays where it is.
TEST(HMDialogMessagePlace, WithoutRoomThePointComesFirstThenTheUsualPlace) {
  const Rect usual(162, 10, 862, 175);
  const struct {
    const char* what;
    Rect spot;
    Point point;
    int floor;
    bool movesOffPoint;
  } cases[] = {
      {"a thing as tall as the screen", Rect(400, 0, 600, 768), Point(500, 90), 664, true},
      {"no room above the HUD", Rect(480, 40, 540, 120), Point(510, 80), 180, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int shift = HMDialog::messageShift(usual, c.spot, c.point, c.floor);
    Rect box = usual;
    box.offset(0, shift);
    EXPECT_EQ(box.contains(c.point), !c.movesOffPoint);
    if (!c.movesOffPoint) EXPECT_EQ(shift, 0);
    EXPECT_LE(box.bottom, std::max(c.floor, usual.bottom));
  }
}
