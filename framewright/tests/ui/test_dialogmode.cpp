// Dialog modes driven through the application: flags, dimmer, centring,
// labels, items and the answers of the common dialogs by click and key.
#include "ui/dialogmode.h"

#include "dialogtestkit.h"
#include "widgetkit.h"

using dialogtest::DialogTest;
using dialogtest::RecordingTarget;
using Qel::SmartPtr;

namespace {

// Drives dialogs through a live application and checks what they show and whom they answer.
// PlainDialog adds nothing to the base mode but a public constructor, so the first tests see its
// bare behaviour, while the later ones use the yes/no and message dialogs. A pushed dialog is
// stepped with frames, fed clicks or keys, and must be ended so that the base mode is on top
// again. A dialog that is not pushed is deleted by its test.
class PlainDialog : public DialogMode {
 public:
  explicit PlainDialog(bool pause) : DialogMode(pause) {}
};

TEST_F(DialogTest, FlagsDimmerAndPausedModesBelow) {
  PlainDialog* running = new PlainDialog(false);
  // Pausing clears one bit: 0x0F for a dialog that lets the modes below run, 0x07 for one that
  // pauses them.
  EXPECT_EQ(running->getFlags(), 0x0F);
  delete running;
  PlainDialog* d = new PlainDialog(true);
  EXPECT_EQ(d->getFlags(), 0x07);
  app->pushMode(d);
  frame(10);
  // The dimmer: a screen-wide sprite at half opacity on the lowest layer.
  Qel::List<SmartPtr<Sprite>> sprites = d->getSprites();
  ASSERT_GE(sprites.size(), 1);
  Sprite* dimmer = sprites.get(0).get();
  EXPECT_EQ(dimmer->getLayer(), -1000);
  EXPECT_FLOAT_EQ(dimmer->getAlpha(), 0.5f);
  // The bounds may reach past the 1024 x 768 screen but must not leave an edge of it uncovered.
  const Rect r = dimmer->getBounds();
  EXPECT_LE(r.left, 0);
  EXPECT_LE(r.top, 0);
  EXPECT_GE(r.right, 1024);
  EXPECT_GE(r.bottom, 768);
  // The base below is paused and gets no input.
  events.clear();
  key(65);
  for (const std::string& e : events) {
    EXPECT_EQ(e.find("base update"), std::string::npos) << e;
    EXPECT_EQ(e.find("base keyDown"), std::string::npos) << e;
  }
  d->endMode();
  frame(10);
}

TEST_F(DialogTest, TheTableIsCentredWithTruncatedHalvesAtEveryBecomeTop) {
  PlainDialog* d = new PlainDialog(true);
  d->addImage(solid(nullptr, 301, 201, Color(5, 5, 5, 255)), 36);
  app->pushMode(d);
  frame(10);
  int x = 0, y = 0, w = 0, h = 0;
  d->getTable()->getSizeInts(w, h);
  d->getTable()->getPositionInts(x, y);
  EXPECT_EQ(w, 301);
  EXPECT_EQ(h, 201);
  // The whole difference is halved and then truncated: (1024 - 301) / 2 = 361.5 gives 361, and
  // (768 - 201) / 2 = 283.5 gives 283. Halving each size first would give 512 - 150 = 362 instead.
  EXPECT_EQ(x, 361);
  EXPECT_EQ(y, 283);
  EXPECT_TRUE(d->getTable()->isVisible());

  // The content grows while another dialog is on top; getting top again
  // measures and centres anew.
  PlainDialog* above = new PlainDialog(true);
  app->pushMode(above);
  frame(10);
  // The new row puts the second image under the first, so the table becomes as wide as the wider
  // image, 401, and as high as both together, 201 + 100 = 301.
  d->getTable()->addRow();
  d->addImage(solid(nullptr, 401, 100, Color(5, 5, 5, 255)), 36);
  above->endMode();
  frame(10);
  d->getTable()->getPositionInts(x, y);
  EXPECT_EQ(x, (1024 - 401) / 2);
  EXPECT_EQ(y, (768 - 301) / 2);
  d->endMode();
  // The table is hidden by endMode itself. The dialog is still read here, before the next frame
  // runs.
  EXPECT_FALSE(d->getTable()->isVisible());
  frame(10);
}

class LabelDialogTest : public widgettest::WidgetTest {};

TEST_F(LabelDialogTest, LabelsWrapAtTheMaximumWidth) {
  PlainDialog* d = new PlainDialog(true);
  // 52 characters of 10 pixels: 520 pixels on one line.
  Qel::List<Qel::String> spec;
  spec.add("block");
  spec.add("20");
  d->setLabelFont(factory->create(spec));
  const std::string text = "aaaaaaaaaaaaaaaaaaaaaaaaa bbbbbbbbbbbbbbbbbbbbbbbbbb";
  SmartPtr<Label> wrapped = d->addLabel(text.c_str(), 1);
  // The text needs 520 pixels and the default maximum is 500, so the label gets that maximum as
  // its fixed width and breaks at the blank.
  EXPECT_EQ(wrapped->getFixedTextWidth(), 500);
  EXPECT_EQ(wrapped->getLineCount(), 2);
  d->setMaxLabelWidth(600);
  SmartPtr<Label> single = d->addLabel(text.c_str(), 1);
  // With 520 below the new maximum of 600 the label keeps no fixed width, which reads as 0.
  EXPECT_EQ(single->getFixedTextWidth(), 0);
  EXPECT_EQ(single->getLineCount(), 1);
  delete d;
}

TEST_F(DialogTest, ItemsAreImagesTextsOrTheKeyItself) {
  solid("pic", 30, 10, Color(1, 1, 1, 255));
  app->getStringTable().set("GREETING", "Hello there");
  PlainDialog* d = new PlainDialog(true);
  // An image item yields no label, so the returned pointer is null; the two text items below
  // return theirs.
  EXPECT_FALSE(d->addItem("pic", 36));
  // The table holds the key in capitals and the lookup still finds it, so case does not matter
  // here.
  SmartPtr<Label> text = d->addItem("greeting", 36);
  SmartPtr<Label> key = d->addItem("unknown_key", 36);
  ASSERT_TRUE(text && key);
  EXPECT_STREQ(text->getText().getChars(), "Hello there");
  EXPECT_STREQ(key->getText().getChars(), "unknown_key");
  SmartPtr<IVisualObject> first = d->getTable()->getItem(0, 0, 0);
  Sprite* image = dynamic_cast<Sprite*>(first.get());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getImage(), app->getImage("pic"));
  delete d;
}

struct Answer {
  const char* how;  // "click <text>" or "key <code>"
  bool yesNo;       // DlgYesNo, else DlgMessage
  int expected;     // id the target hears, 0 for none
  bool ends;
};

TEST_F(DialogTest, CommonDialogsAnswerByButtonAndKey) {
  const Answer answers[] = {
      {"click yes", true, 11, true},   {"click no", true, 12, true}, {"key 13", true, 11, true},
      {"key 27", true, 12, true},      {"key 271", true, 0, false},  {"click ok", false, 21, true},
      {"key 13", false, 21, true},     {"key 27", false, 0, false},
  };
  for (const Answer& a : answers) {
    SCOPED_TRACE(std::string(a.how) + (a.yesNo ? " yes/no" : " message"));
    RecordingTarget target;
    // Both branches are cast to the common base because the conditional operator finds no common
    // type for two sibling pointers.
    CommonDialog* d = a.yesNo ? static_cast<CommonDialog*>(new DlgYesNo(&target, "Sure?", 11, 12))
                              : static_cast<CommonDialog*>(new DlgMessage(&target, "Note", 21));
    app->pushMode(d);
    frame(10);
    const std::string how = a.how;
    // rfind with position 0 is a prefix test. "click yes" leaves "yes" after 6 characters, and
    // "key 271" leaves 271 after 4.
    if (how.rfind("click ", 0) == 0)
      clickText(d, how.substr(6).c_str());
    else
      key(std::stoi(how.substr(4)));
    if (a.expected) {
      EXPECT_EQ(target.ids, std::vector<int>{a.expected});
      // The dialog ended before its target heard the answer.
      EXPECT_EQ(target.tops, std::vector<GameMode*>{base});
    } else {
      EXPECT_TRUE(target.ids.empty());
    }
    EXPECT_EQ(app->getTopMode() == base, a.ends);
    // A dialog that ignored its key is still on top and holds a pointer to this round's target. It
    // is ended here, before the target goes out of scope and the next row expects the base on top.
    if (!a.ends) {
      d->endMode();
      frame(10);
    }
  }
}

TEST_F(DialogTest, MessageContentAndAnswersWithoutIds) {
  DlgMessage* empty = new DlgMessage(nullptr, "", 5);
  app->pushMode(empty);
  frame(10);
  EXPECT_EQ(buttonTexts(empty), std::vector<std::string>{"ok"});
  // An empty message adds no label at all, and return ends the dialog even though there is no
  // target to tell.
  EXPECT_TRUE(labelTexts(empty).empty());
  key(13);
  EXPECT_EQ(app->getTopMode(), base);

  // An ok id of -1 ends the dialog without telling the target.
  RecordingTarget target;
  DlgMessage* silent = new DlgMessage(&target, "Long text that is kept", -1);
  app->pushMode(silent);
  frame(10);
  EXPECT_EQ(labelTexts(silent), std::vector<std::string>{"Long text that is kept"});
  Qel::List<SmartPtr<Sprite>> sprites = silent->getSprites();
  for (int i = 0; i < sprites.size(); ++i) {
    Label* l = dynamic_cast<Label*>(sprites.get(i).get());
    // The cast to Button keeps buttons out of the check, since the width of 600 is expected of the
    // message label alone.
    if (l && !dynamic_cast<Button*>(l)) {
      EXPECT_EQ(l->getFixedTextWidth(), 600);
    }
  }
  // Return is not handled without an ok id: the dialog stays.
  key(13);
  EXPECT_EQ(app->getTopMode(), silent);
  // The button ends the dialog even with the id -1, unlike the return key just before.
  clickText(silent, "ok");
  EXPECT_EQ(app->getTopMode(), base);
  EXPECT_TRUE(target.ids.empty());
}

TEST_F(DialogTest, YesNoLaysOutContentOverButtons) {
  RecordingTarget target;
  DlgYesNo* d = new DlgYesNo(&target, "Quit now?", 1, 2);
  app->pushMode(d);
  frame(10);
  EXPECT_EQ(labelTexts(d), std::vector<std::string>{"Quit now?"});
  EXPECT_EQ(buttonTexts(d), (std::vector<std::string>{"yes", "no"}));
  Button* yes = findButton(d, "yes");
  Button* no = findButton(d, "no");
  EXPECT_EQ(yes->getY(), no->getY());
  EXPECT_LT(yes->getX(), no->getX());
  // The question and the answers sit in separate tables: one content row, and one button row with
  // a cell for each answer.
  EXPECT_EQ(d->getContentTable()->getRowCount(), 1);
  EXPECT_EQ(d->getButtonTable()->getCellCount(0), 2);
  // Escape gives the id of "no", the second of the two ids passed in.
  key(27);
  EXPECT_EQ(target.ids, std::vector<int>{2});
}

}  // namespace
