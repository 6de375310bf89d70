// EditBox: keys and characters through the application's dispatch, the
// limits, the caret in UTF-8 characters and its underscore.
#include "ui/editbox.h"

#include <string>
#include <vector>

#include "widgetkit.h"

using Qel::SmartPtr;
using widgettest::DrawLog;

namespace {

// Records each callback with the box's text at that time.
class EditMode : public apptest::RecMode {
 public:
  explicit EditMode(apptest::Events* e) : RecMode("m", e) {}
  void onCallback(int id, intptr_t) override {
    // Without a box the text part stays empty, so a callback may arrive before addBox has set the
    // pointer.
    events->push_back("cb " + std::to_string(id) + " " + (box ? box->getText().getChars() : ""));
  }
  EditBox* box = nullptr;
};

// Modifier bits for the key helper. The steps below show that the lock bits leave the caret keys
// working, while shift with left or ctrl with end makes the box pass the key on.
constexpr int kShift = 0x0001;
constexpr int kCtrl = 0x0040;
constexpr int kNumLock = 0x1000;
constexpr int kCapsLock = 0x2000;

class EditBoxTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    // The base fixture comes first, since the font and the mode below rely on what it sets up.
    WidgetTest::SetUp();
    addFont("Theme::Default", 30);  // margin 5, characters 15 wide
    mode = new EditMode(&events);
    app->pushMode(mode);
  }
  // A box at (100, 100) in the mode, callback id 5, focused by a click.
  SmartPtr<EditBox> addBox(const char* text, int width = 0) {
    SmartPtr<EditBox> b(new EditBox(100, 100, 10, width, 1));
    b->setCallbackId(5);
    b->setText(text);
    mode->box = b.get();
    // The box has to be in the mode before the click, because the focus comes from the dispatched
    // press. The events of that press are then cleared, so a test starts with an empty log.
    mode->addControl(b);
    click(110, 110);
    events.clear();
    return b;
  }
  // The move is dispatched in a poll of its own before the press and release are queued.
  void click(int x, int y) {
    platform->pushMouseMove(x, y);
    platform->pollEvents();
    platform->pushMouseButtonDown(1, x, y);
    platform->pushMouseButtonUp(1, x, y);
    platform->pollEvents();
  }
  // The key code and the character are separate: a typed euro sign is key 0 with ch 0x20AC, and an
  // arrow key has ch 0.
  void key(int k, int mods, int ch) {
    platform->pushKeyDown(k, mods, ch);
    platform->pollEvents();
  }

  EditMode* mode = nullptr;
};

TEST_F(EditBoxTest, KeysAndCharactersEditAtTheCaret) {
  SmartPtr<EditBox> b = addBox("ab");
  ASSERT_TRUE(b->isFocused());
  ASSERT_EQ(b->getCaret(), 2);
  // Two and three bytes in UTF-8, yet the caret moves by one for each.
  const std::string kAe = "\xC3\xA4", kEuro = "\xE2\x82\xAC";
  // The steps share one box, so each starts from the text and caret the previous one left, and a
  // new step shifts the expectations after it.
  const struct {
    const char* what;
    int key, mods, ch;
    std::string text;
    int caret;
    // The full log of the step in order. A typed character passes the mode as a key press before
    // the box reports its new text, whereas backspace and delete are consumed by the box and
    // report even when nothing was removed.
    apptest::Events events;
  } steps[] = {
      {"type c", 99, 0, 'c', "abc", 3, {"m keyDown 99", "unhandledKeyDown 99", "cb 5 abc"}},
      {"left", 276, 0, 0, "abc", 2, {}},
      {"shift left", 276, kShift, 0, "abc", 2, {"m keyDown 276", "unhandledKeyDown 276"}},
      {"left with the locks", 276, kNumLock | kCapsLock, 0, "abc", 1, {}},
      {"type a-umlaut", 0, 0, 0xE4, "a" + kAe + "bc", 2, {"m keyDown 0", "unhandledKeyDown 0", "cb 5 a" + kAe + "bc"}},
      {"type euro", 0, 0, 0x20AC, "a" + kAe + kEuro + "bc", 3,
       {"m keyDown 0", "unhandledKeyDown 0", "cb 5 a" + kAe + kEuro + "bc"}},
      {"backspace", 8, 0, 8, "a" + kAe + "bc", 2, {"cb 5 a" + kAe + "bc"}},
      {"ctrl backspace", 8, kCtrl, 8, "abc", 1, {"cb 5 abc"}},
      {"right", 275, 0, 0, "abc", 2, {}},
      {"home", 278, 0, 0, "abc", 0, {}},
      {"ctrl end", 279, kCtrl, 0, "abc", 0, {"m keyDown 279", "unhandledKeyDown 279"}},
      {"left at the start", 276, 0, 0, "abc", 0, {}},
      {"backspace at the start", 8, 0, 8, "abc", 0, {"cb 5 abc"}},
      {"delete", 127, 0, 127, "bc", 0, {"cb 5 bc"}},
      {"end", 279, 0, 0, "bc", 2, {}},
      {"right at the end", 275, 0, 0, "bc", 2, {}},
      {"delete at the end", 127, 0, 127, "bc", 2, {"cb 5 bc"}},
      {"return", 13, 0, 13, "bc", 2, {"m keyDown 13"}},
      {"escape", 27, 0, 27, "bc", 2, {"m keyDown 27"}},
      {"tab", 9, 0, 9, "bc", 2, {"m keyDown 9"}},
      {"a key without character", 282, 0, 0, "bc", 2, {"m keyDown 282", "unhandledKeyDown 282"}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    events.clear();
    key(s.key, s.mods, s.ch);
    EXPECT_EQ(b->getText().getChars(), s.text);
    EXPECT_EQ(b->getCaret(), s.caret);
    EXPECT_EQ(events, s.events);
  }
  // Zero stands for no character and is refused.
  EXPECT_FALSE(b->onChar(0));
}

TEST_F(EditBoxTest, LimitsSwallowOrRefuseCharacters) {
  SmartPtr<EditBox> b = addBox("");
  const struct {
    const char* what;
    // The rows with -1 run without a maximum.
    int maxLength;
    const char* allowed;
    const char* forbidden;
    const char* text;
    int ch;
    // A full box swallows the character and returns true, but a filter refuses it with false. The
    // third row fails both tests and still expects true, so the maximum is checked first.
    bool handled;
    const char* result;
  } cases[] = {
      {"below the maximum", 3, "", "", "ab", 'c', true, "abc"},
      {"at the maximum", 3, "", "", "abc", 'd', true, "abc"},
      {"the maximum before the filters", 3, "x", "", "abc", 'd', true, "abc"},
      {"allowed", -1, "abc", "", "", 'b', true, "b"},
      {"not allowed", -1, "abc", "", "", 'd', false, ""},
      {"forbidden blank", -1, "", " _", "a", ' ', false, "a"},
      {"not forbidden", -1, "", " _", "a", 'b', true, "ab"},
      {"allowed multi-byte", -1, "\xC3\xA4\xC3\xB6", "", "", 0xF6, true, "\xC3\xB6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    b->setMaxLength(c.maxLength);
    // Filters compare whole characters: the two letters of the multi-byte row share their first
    // byte, 0xC3, and differ in the second.
    b->setAllowedChars(c.allowed);
    b->setForbiddenChars(c.forbidden);
    b->setText(c.text);
    // A caret beyond the end is pulled back to it, so the character under test is appended.
    b->setCaret(100);
    events.clear();
    EXPECT_EQ(b->onChar(c.ch), c.handled);
    EXPECT_STREQ(b->getText().getChars(), c.result);
    // Typing reports only a real change, so a swallowed or refused character gives no callback.
    const bool changed = std::string(c.text) != c.result;
    EXPECT_EQ(events.size(), changed ? 1u : 0u);
  }
  // The limits apply to typing only.
  b->setMaxLength(2);
  b->setText("abcdef");
  EXPECT_STREQ(b->getText().getChars(), "abcdef");
}

TEST_F(EditBoxTest, TheFixedWidthSwallowsWhatWouldNotFit) {
  SmartPtr<EditBox> b = addBox("", 200);
  // Seven of the twenty presses are swallowed: a fourteenth character would need 210 pixels, more
  // than the 200 available.
  for (int i = 0; i < 20; ++i) key(0, 0, 'x');
  EXPECT_EQ(b->getText().charCount(), 13);  // 13 x 15 = 195 pixels
  EXPECT_EQ(b->getCaret(), 13);
  // A refused character is not passed on to the mode either.
  events.clear();
  key(0, 0, 'y');
  // The press itself is still logged as for an accepted character; what is absent is the "cb 5"
  // line.
  EXPECT_EQ(events, (apptest::Events{"m keyDown 0", "unhandledKeyDown 0"}));

  SmartPtr<EditBox> open(new EditBox());
  // Without a width or a maximum every character is accepted, and onChar works without a mode or
  // focus.
  for (int i = 0; i < 30; ++i) EXPECT_TRUE(open->onChar('x'));
  EXPECT_EQ(open->getText().charCount(), 30);
  EXPECT_EQ(open->getCallbackId(), -1);
}

TEST_F(EditBoxTest, TheCaretIsAnUnderscoreOfTheFocusedBox) {
  SmartPtr<EditBox> b = addBox("ab");
  drawn->clear();
  b->setCaret(1);
  // The underscore starts after the margin and the characters before the caret: 5 + 1 x 15 = 20,
  // and at the end of "ab" 5 + 2 x 15 = 35.
  EXPECT_EQ(*drawn, (DrawLog{{5, 5, "ab"}, {20, 5, "_"}}));
  // Focused: room for "__" behind the text.
  EXPECT_EQ(b->getImage()->getWidth(), 5 + 30 + 30 + 5);
  drawn->clear();
  key(279, 0, 0);
  EXPECT_EQ(*drawn, (DrawLog{{5, 5, "ab"}, {35, 5, "_"}}));
  EXPECT_EQ(b->getImage()->getCanvasPixel(40, 10).a, 255);  // the underscore's own pixels

  // Clicking elsewhere takes the focus: no caret, narrower.
  drawn->clear();
  click(600, 600);
  EXPECT_FALSE(b->isFocused());
  EXPECT_EQ(*drawn, (DrawLog{{5, 5, "ab"}}));
  EXPECT_EQ(b->getImage()->getWidth(), 40);
  // Column 39 is the last of the narrower image and lies in the right margin, so it has to be
  // transparent.
  EXPECT_EQ(b->getImage()->getCanvasPixel(40 - 1, 10).a, 0);

  // Focusing again puts the caret at the end, wherever the press was.
  b->setCaret(0);
  click(101, 101);
  EXPECT_TRUE(b->isFocused());
  EXPECT_EQ(b->getCaret(), 2);

  // The caret is measured over the first characters of the display text.
  b->setMask("**");
  drawn->clear();
  b->setCaret(2);
  // The two-character mask doubles the display text to four characters. Caret 2 is measured over
  // the first two of them, 30 pixels, so the underscore lands inside the text and not behind it.
  EXPECT_EQ(*drawn, (DrawLog{{5, 5, "****"}, {5 + 30, 5, "_"}}));
}

TEST_F(EditBoxTest, ShorterTextPullsTheCaretBackAndTheModeIsTheTarget) {
  auto* other = new EditMode(&events);
  SmartPtr<EditBox> b(new EditBox(0, 0, 0, 0, 1));
  b->setCallback(other, 9, 4);
  EXPECT_TRUE(b->takesFocus());
  // Adding the box replaces the callback target with the mode but keeps the id 9 and the value 4.
  mode->addControl(b);
  EXPECT_EQ(b->getCallbackTarget(), mode);
  EXPECT_EQ(b->getCallbackId(), 9);
  EXPECT_EQ(b->getCallbackValue(), 4);
  // This mode was not pushed, so the test deletes it, after the box has stopped pointing to it.
  delete other;

  b->setText("h\xC3\xA9llo");
  // The text has six bytes but five characters, so the caret stops at 5. The shorter text then
  // pulls it back to 2 without another setCaret.
  b->setCaret(9);
  EXPECT_EQ(b->getCaret(), 5);
  b->setText("h\xC3\xA9");
  EXPECT_EQ(b->getCaret(), 2);
  b->setCaret(-3);
  EXPECT_EQ(b->getCaret(), 0);

  SmartPtr<EditBox> framed(new EditBox(0, 0, 0, solid(nullptr, 300, 40, Color(0, 0, 0, 255)), 1));
  EXPECT_EQ(framed->getImage()->getWidth(), 300);
  // The text is centred in the frame: (40 - 30) / 2 = 5.
  EXPECT_EQ(framed->getTextOffsetY(), 5);
}

}  // namespace
