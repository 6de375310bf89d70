// The game's tips: shown only while the profile's tips are on, the pop-up's
// box, arrows, holes and fading OK button, the ending of modes above it, and
// the tutorial question.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

#include "dialogtestkit.h"
#include "hmtipmode.h"
#include "ui/custombutton.h"
#include "ui/textarea.h"

using dialogtest::DialogTest;
using Qel::SmartPtr;

namespace {

// The mode's text area, null when it has none.
TextArea* textOf(GameMode* mode) {
  Qel::List<SmartPtr<Sprite>> sprites = mode->getSprites();
  for (int i = 0; i < sprites.size(); ++i)
    if (auto* text = dynamic_cast<TextArea*>(sprites[i].get())) return text;
  return nullptr;
}

// Where a mode's text stands on screen: the text's lines, not its area.
Rect linesOf(TextArea* text) {
  Rect lines = text->getTextRect();
  lines.offset(text->getBounds().left, text->getBounds().top);
  return lines;
}

class HMTipTest : public DialogTest {
 protected:
  void begin() {
    start({{"nontranslated.txt",
            "VERSION test\nTipX Mind the gap\nTutorialOption Want tips?\n"
            "TipLong A long tip that needs a good many lines in its box, more than one or two, to say all it has to "
            "say to the player about the game.\n"
            "TipOnAnchor A long tip that needs a good many lines in its box, more than one or two, to say all it "
            "has to say to the player about the game.\n"
            "TipTall A long tip that needs a good many lines in its box, more than one or two, to say all it "
            "has to say to the player about the game.\n"}});
    below = new apptest::RecMode("below", &events);
    app->pushMode(below);
  }
  HMTipMode* show(const char* name, HMTipData* data) {
    EXPECT_TRUE(profile->getTipManager()->showTipOnce(true, name, data));
    return dynamic_cast<HMTipMode*>(app->getTopMode());
  }
  bool heard(const std::string& what) { return std::find(events.begin(), events.end(), what) != events.end(); }
  apptest::Events events;
  apptest::RecMode* below = nullptr;
};

TEST_F(HMTipTest, DisabledTipsAreUsedUpWithoutAPopUp) {
  begin();
  profile->setTipsEnabled(false);
  EXPECT_TRUE(profile->getTipManager()->showTipOnce(true, "TipX", nullptr));
  EXPECT_EQ(app->getTopMode(), below);
  profile->setTipsEnabled(true);
  EXPECT_FALSE(profile->getTipManager()->showTipOnce(true, "tipx", nullptr));
  EXPECT_EQ(app->getTopMode(), below);
}

TEST_F(HMTipTest, TipSwallowsClicksAndItsOkButtonFadesInWithItsBox) {
  begin();
  const int starts = app->audio->starts;
  HMTipMode* tip = show("TipX", nullptr);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(app->audio->starts, starts + 1);
  EXPECT_EQ(tip->getText(), Qel::String("Mind the gap"));
  EXPECT_EQ(tip->getFlags() & 0x1F, 0x0F);
  EXPECT_EQ(tip->getBox()->getPosition(), Point(512, 384));
  SmartPtr<Sprite> ok = tip->getOkButton();
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->getPosition(), Point(512 - 47, 384 + 122));
  EXPECT_EQ(ok->getLayer(), 2);
  // It fades in with the box, in step with it, whole when the box is.
  frames(5);  // 0.1 s
  EXPECT_GT(ok->getAlpha(), 0.25f);
  EXPECT_LT(ok->getAlpha(), 1.0f);
  EXPECT_FLOAT_EQ(ok->getAlpha(), tip->getBox()->getAlpha());
  frames(10);
  EXPECT_FLOAT_EQ(tip->getBox()->getAlpha(), 1.0f);
  EXPECT_FLOAT_EQ(ok->getAlpha(), 1.0f);

  EXPECT_TRUE(tip->onMouseButtonUp(1, 5, 5));
  app->dispatchMouseButtonDown(1, 5, 5);
  app->dispatchMouseButtonUp(1, 5, 5);
  EXPECT_FALSE(heard("below up 1"));
  EXPECT_EQ(app->getTopMode(), tip);
  // The OK button.
  tip->onCallback(0, 0);
  EXPECT_EQ(app->getTopMode(), below);
  EXPECT_EQ(app->audio->starts, starts + 2);
}

// A box shown whole at once: from its first frame it stands at its full
// size with its OK button, which stays in place when pointed at.
TEST_F(HMTipTest, ABoxShownWholeAtOnceHasItsOkFromTheStart) {
  begin();
  HMTipData* data = new HMTipData();
  data->wholeAtOnce = true;
  HMTipMode* tip = show("TipX", data);
  ASSERT_NE(tip, nullptr);
  SmartPtr<Sprite> ok = tip->getOkButton(), box = tip->getBox();
  ASSERT_TRUE(ok);
  const Rect place(465, 506, 465 + static_cast<int>(ok->getWidth()), 506 + static_cast<int>(ok->getHeight()));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(ok->isVisible());
    EXPECT_FLOAT_EQ(ok->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(box->getScaleX(), 1.0f);
    EXPECT_EQ(ok->getDrawnBounds(), place);
    if (i == 1) app->dispatchMouseMove(490, 520, true);
    frame();
  }
  app->dispatchMouseButtonDown(1, 490, 520);
  app->dispatchMouseButtonUp(1, 490, 520);
  EXPECT_EQ(app->getTopMode(), below);
}

// A tip's box and text, and the question's, stand at their full size in
// their place from the first frame drawn, and fade in there.
TEST_F(HMTipTest, TheBoxAndItsTextShowAtFullSizeFromTheFirstFrame) {
  begin();
  const std::function<GameMode*()> openers[] = {
      [&]() -> GameMode* { return show("TipX", nullptr); },
      [&]() -> GameMode* {
        HMTipData* data = new HMTipData();
        data->arrows.add(SmartPtr<Arrow>(new Arrow(Point(512, 484), 0.0f)));
        return show("TipLong", data);
      },
      [&]() -> GameMode* {
        app->pushMode(new HMConfirmTutorialDialog());
        return app->getTopMode();
      }};
  for (int i = 0; i < static_cast<int>(std::size(openers)); ++i) {
    SCOPED_TRACE(i);
    GameMode* mode = openers[i]();
    ASSERT_NE(mode, nullptr);
    frame();
    // The box (layer 0) and the text.
    std::vector<SmartPtr<Sprite>> parts;
    Qel::List<SmartPtr<Sprite>> sprites = mode->getSprites();
    for (int k = 0; k < sprites.size(); ++k)
      if (sprites[k]->getLayer() == 0 || dynamic_cast<TextArea*>(sprites[k].get())) parts.push_back(sprites[k]);
    ASSERT_EQ(parts.size(), 2u);
    std::vector<Rect> first;
    for (const SmartPtr<Sprite>& part : parts) {
      first.push_back(part->getDrawnBounds());
      EXPECT_GT(part->getAlpha(), 0.0f);
    }
    EXPECT_GT(first[0].getWidth(), 200);
    frames(30);
    for (size_t k = 0; k < parts.size(); ++k) {
      EXPECT_EQ(parts[k]->getDrawnBounds(), first[k]) << k;
      EXPECT_FLOAT_EQ(parts[k]->getAlpha(), 1.0f);
    }
    mode->onCallback(0, 0);
    ASSERT_EQ(app->getTopMode(), below);
  }
}

TEST_F(HMTipTest, HolesPassTheClickAndCloseTheTip) {
  begin();
  HMTipData* data = new HMTipData();
  data->holes.add(Rect(0, 0, 100, 100));
  data->showOkButton = false;
  HMTipMode* tip = show("TipX", data);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->getFlags() & 0x10, 0x10);
  EXPECT_FALSE(tip->getOkButton());
  // Outside the hole (its right edge is outside): swallowed.
  app->dispatchMouseButtonDown(1, 100, 50);
  app->dispatchMouseButtonUp(1, 100, 50);
  EXPECT_FALSE(heard("below up 1"));
  EXPECT_EQ(app->getTopMode(), tip);
  app->dispatchMouseButtonDown(1, 99, 99);
  app->dispatchMouseButtonUp(1, 99, 99);
  EXPECT_TRUE(heard("below up 1"));
  EXPECT_EQ(app->getTopMode(), below);
}

// The box stands at its anchor unless it would cover an arrow, what an arrow
// points at or a hole: then it stands wholly on the screen, clear of them
// all; with no clear place it stays.
TEST_F(HMTipTest, TheBoxKeepsClearOfItsArrowsTargetsAndHoles) {
  begin();
  const Rect none;
  const struct {
    const char* name;
    bool arrow;
    Point at;
    Rect target, hole;
    bool stays;
  } cases[] = {
      // The box of a short tip lies below its anchor, above and round its
      // OK button.
      {"TipBelow", true, Point(512, 484), none, none, false},
      {"TipSide", true, Point(412, 484), none, none, false},
      {"TipOutside", true, Point(900, 100), none, none, true},
      {"TipAboveTheBox", true, Point(512, 384), none, none, true},
      {"TipOnAnchor", true, Point(512, 384), none, none, false},  // a long tip's box holds its anchor
      {"TipOverTarget", false, Point(), Rect(480, 420, 540, 480), none, false},
      {"TipOverHole", false, Point(), none, Rect(400, 500, 700, 540), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HMTipData* data = new HMTipData();
    if (c.arrow) data->arrows.add(SmartPtr<Arrow>(new Arrow(c.at, 45.0f)));
    if (!c.target.isEmpty()) data->targets.add(c.target);
    if (!c.hole.isEmpty()) data->holes.add(c.hole);
    HMTipMode* tip = show(c.name, data);
    ASSERT_NE(tip, nullptr);
    const Point box = tip->getBox()->getPosition(), anchor = tip->getTipData()->anchor;
    EXPECT_EQ(box, anchor);
    EXPECT_EQ(box == Point(512, 384), c.stays);
    const int ax = static_cast<int>(anchor.x), ay = static_cast<int>(anchor.y);
    EXPECT_EQ(tip->getOkButton()->getPosition(), Point(ax - 47, ay + 122));
    frames(30);  // faded in
    const Rect drawn = tip->getBox()->getDrawnBounds();
    if (!c.stays) {
      EXPECT_EQ(Rect(0, 0, 1024, 768).intersect(drawn), drawn);
    }
    EXPECT_FALSE(drawn.intersects(c.target));
    EXPECT_FALSE(drawn.intersects(c.hole));
    ASSERT_NE(textOf(tip), nullptr);
    // The picture where it was placed, the text's lines right above the OK
    // button.
    EXPECT_NEAR(textOf(tip)->getBounds().left, ax - 122, 1);
    EXPECT_NEAR(linesOf(textOf(tip)).bottom, ay + 122 - 14, 1);
    EXPECT_EQ(textOf(tip)->getLayer(), 2);
    ASSERT_EQ(tip->getArrowSprites().size(), c.arrow ? 1 : 0);
    if (c.arrow) {
      SmartPtr<Sprite> arrow = tip->getArrowSprites()[0];
      EXPECT_FALSE(drawn.intersects(arrow->getBounds())) << drawn.toString().getChars();
      EXPECT_EQ(arrow->getPosition(), c.at);
      EXPECT_EQ(arrow->getLayer(), 1);
      EXPECT_FLOAT_EQ(arrow->getRotation(), 45.0f);
    }
    tip->onCallback(0, 0);
    EXPECT_EQ(app->getTopMode(), below);
  }
  HMTipData* data = new HMTipData();
  data->targets.add(Rect(0, 0, 1024, 768));
  HMTipMode* tip = show("TipNowhereClear", data);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->getBox()->getPosition(), Point(512, 384));
}

// The box is as tall as what it holds: the text's lines and the OK button
// inside it with a margin, however many lines the text takes. A wider box
// keeps its centre and gives its text fewer lines; a box given a height
// keeps it.
TEST_F(HMTipTest, TheBoxFitsItsTextAndButton) {
  begin();
  const struct {
    const char* name;
    int wider, minHeight;
  } cases[] = {{"TipX", 0, 0}, {"TipLong", 0, 0}, {"TipOnAnchor", 160, 0}, {"TipTall", 160, 300}};
  int narrowWidth = 0, narrowLines = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SmartPtr<HMTipData> data(new HMTipData());
    data->wider = c.wider;
    data->minHeight = c.minHeight;
    HMTipMode* tip = show(c.name, data.get());
    ASSERT_NE(tip, nullptr);
    frames(30);  // faded in
    const Rect box = tip->getBox()->getDrawnBounds();
    const Rect lines = linesOf(textOf(tip));
    const Rect ok = tip->getOkButton()->getDrawnBounds();
    EXPECT_GT(lines.getHeight(), 0);
    for (const Rect& inside : {lines, ok}) {
      EXPECT_GE(inside.top - box.top, 10);
      EXPECT_GE(box.bottom - inside.bottom, 10);
      EXPECT_GE(inside.left - box.left, 10);
      EXPECT_GE(box.right - inside.right, 10);
    }
    if (c.minHeight)
      EXPECT_NEAR(box.getHeight(), c.minHeight, 2);
    else
      EXPECT_LT(box.getHeight(), (lines.getHeight() + ok.getHeight()) * 3 / 2 + 40);
    EXPECT_NEAR(box.getCenter().x, data->anchor.x, 1.0);
    if (c.wider == 0) {
      narrowWidth = box.getWidth();
      narrowLines = lines.getHeight();
    } else {
      EXPECT_EQ(box.getWidth(), narrowWidth + c.wider);
      EXPECT_LT(lines.getHeight(), narrowLines);  // the same words as TipLong
    }
    tip->onCallback(0, 0);
  }
}

// The OK button lies over none of the buttons it is told to keep off (a
// title's three buttons under a box centred on x 512): the box moves down
// the least for it, staying centred and on the screen; with nothing under
// its OK the box stays at its anchor.
TEST_F(HMTipTest, TheOkKeepsOffTheButtonsUnderTheBox) {
  begin();
  const std::vector<Rect> title = {Rect(350, 300, 570, 364), Rect(360, 385, 560, 438), Rect(360, 458, 560, 512)};
  const struct {
    const char* name;
    std::vector<Rect> buttons;
    bool moves;
  } cases[] = {{"TipTall", title, true}, {"TipLong", {Rect(0, 0, 100, 40)}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moves);
    SmartPtr<HMTipData> data(new HMTipData());
    data->anchor = Point(512.0f, 332.0f);
    data->wholeAtOnce = true;
    data->wider = 160;
    data->minHeight = 232;
    for (const Rect& b : c.buttons) data->clearOfOk.add(b);
    HMTipMode* tip = show(c.name, data.get());
    ASSERT_NE(tip, nullptr);
    frames(2);
    const Rect ok = tip->getOkButton()->getDrawnBounds(), box = tip->getBox()->getDrawnBounds();
    for (const Rect& b : c.buttons) EXPECT_FALSE(ok.intersects(b));
    EXPECT_NEAR(box.getCenter().x, 512.0, 1.0);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.bottom, 768);
    if (c.moves)
      EXPECT_LT(ok.top, 512 + 8) << "the least move down";
    else
      EXPECT_EQ(data->anchor, Point(512.0f, 332.0f));
    tip->onCallback(0, 0);
  }
}

TEST_F(HMTipTest, ClosingEndsTheModesAboveButNeverBelow) {
  begin();
  HMTipMode* tip = show("TipX", nullptr);
  app->pushMode(new GameMode());
  app->pushMode(new GameMode());
  tip->onCallback(0, 0);
  EXPECT_EQ(app->getTopMode(), below);

  // A tip that is no longer on the stack ends nothing.
  SmartPtr<HMTipMode> loose(new HMTipMode("loose", nullptr));
  const int modes = app->getModeCount();
  loose->onCallback(0, 0);
  EXPECT_EQ(app->getModeCount(), modes);
  EXPECT_EQ(app->getTopMode(), below);
  loose->onCallback(7, 0);
  EXPECT_EQ(app->getTopMode(), below);
}

// Return or Escape closes a tip as its OK does; in the question Return
// answers yes and Escape no.
TEST_F(HMTipTest, ReturnAndEscapeAnswerTipsAndTheQuestion) {
  begin();
  for (const char* tipName : {"TipX", "TipLong"}) {
    HMTipMode* tip = show(tipName, nullptr);
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(app->dispatchKeyDown('a', 0));
    EXPECT_EQ(app->getTopMode(), tip);
    EXPECT_TRUE(app->dispatchKeyDown(tipName == std::string("TipX") ? 13 : 27, 0));
    EXPECT_EQ(app->getTopMode(), below);
  }
  for (const int key : {13, 27}) {
    SCOPED_TRACE(key);
    profile->setTipsEnabled(true);
    auto* question = new HMConfirmTutorialDialog();
    app->pushMode(question);
    EXPECT_TRUE(app->dispatchKeyDown(key, 0));
    EXPECT_EQ(app->getTopMode(), below);
    EXPECT_EQ(profile->areTipsEnabled(), key == 13);
  }
}

TEST_F(HMTipTest, TutorialQuestionSavesEitherAnswer) {
  begin();
  for (int answer : {HMConfirmTutorialDialog::ID_YES, HMConfirmTutorialDialog::ID_NO}) {
    SCOPED_TRACE(answer);
    profile->setTipsEnabled(true);
    auto* question = new HMConfirmTutorialDialog();
    app->pushMode(question);
    EXPECT_EQ(question->getFlags(), 0x0F);
    std::map<int, SmartPtr<Sprite>> buttons;
    Qel::List<SmartPtr<Sprite>> controls = question->getControls();
    for (int i = 0; i < controls.size(); ++i)
      if (auto* b = dynamic_cast<CustomButton*>(controls[i].get())) buttons[b->getCallbackId()] = controls[i];
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->getPosition(), Point(512 - 40 - 70, 384 + 120));
    EXPECT_EQ(buttons[1]->getPosition(), Point(512 - 40 + 70, 384 + 120));
    // The answers fade in with the box and its words, frame by frame.
    ASSERT_NE(textOf(question), nullptr);
    for (int f = 0; f < 20; ++f) {
      SCOPED_TRACE(f);
      EXPECT_FLOAT_EQ(buttons[0]->getAlpha(), textOf(question)->getAlpha());
      EXPECT_FLOAT_EQ(buttons[1]->getAlpha(), textOf(question)->getAlpha());
      frame();
    }
    frames(20);
    EXPECT_EQ(textOf(question)->getText(), Qel::String("Want tips?"));
    EXPECT_NEAR(textOf(question)->getBounds().left, 390, 1);
    EXPECT_NEAR(linesOf(textOf(question)).bottom, 384 + 120 - 14, 1);
    EXPECT_FLOAT_EQ(buttons[1]->getAlpha(), 1.0f);
    question->onCallback(answer, 0);
    EXPECT_EQ(app->getTopMode(), below);
    EXPECT_EQ(profile->areTipsEnabled(), answer == HMConfirmTutorialDialog::ID_YES);
    HMProfileManager reread;
    reread.loadProfiles();
    ASSERT_NE(reread.getProfile("Ann"), nullptr);
    EXPECT_EQ(reread.getProfile("Ann")->areTipsEnabled(), answer == HMConfirmTutorialDialog::ID_YES);
  }
}

}  // namespace
