// Composed button pictures, frame pictures and frame tables, checked pixel
// by pixel in memory.
#include <set>
#include <string>
#include <vector>

#include "core/gamemode.h"
#include "graphics/font.h"
#include "ui/uitable.h"
#include "uitestkit.h"

using Qel::SmartPtr;
using Qel::String;
using uitest::failure;
using uitest::rgba;
using uitest::UiTest;

namespace {

// Caps and text use colours that the middle part cannot produce, so one pixel is enough to tell
// which piece it came from.
const Color kPictureRed(200, 0, 0, 255), kPictureBlue(0, 0, 200, 255), kPictureWhite(255, 255, 255, 255);

// Fixture for composed buttons. SetUp registers the background and text pictures and then loads a
// theme whose lines refer to the backgrounds by name; the tests call createButtonImage and read
// pixels and cache names. The last number of a cache name is the button state: 0 normal, 1 pushed,
// 3 disabled.
class ButtonImageTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // 60 x 20: a red left cap, a middle whose green counts its columns, a
    // blue right cap.
    picture("bg", 60, 20, true, [](int x, int) {
      // Green runs from 0 at column 10 to 39 at column 49, so a green value g stands for source
      // column g + 10 and shows where a repeated tile starts again.
      return x < 10 ? kPictureRed : x >= 50 ? kPictureBlue : Color(0, x - 10, 100, 255);
    });
    solid("bg2", 30, 20, Color(0, 90, 0, 255));
    solid("t.theme::hello", 70, 10, kPictureWhite, true);
    // The lines ahead of the first buttonstyle line describe the default style, with 10-pixel caps
    // and a 40-pixel middle. 'plain' has neither caps nor resizing, and 'wide' takes two 30-pixel
    // caps from a 60-pixel picture, which the error test relies on.
    theme = loadTheme(
        "buttonimage normal bg\nbuttonimage disabled bg\nbuttoncap 10 10\nresizebuttons true\ntilecenter true\n"
        "buttonstyle plain\nbuttonimage normal bg2\nbuttonimage pushed bg2\n"
        "buttonstyle wide\nbuttonimage normal bg\nbuttoncap 30\nresizebuttons true\n");
    app->setTheme(theme);
  }
  Color at(const SmartPtr<Image>& image, int x, int y) { return image->getCanvasPixel(x, y); }

  SmartPtr<Theme> theme;
};

TEST_F(ButtonImageTest, ATiledButtonOfAHundredPixels) {
  // With one middle tile the button would be 60 wide, too narrow for the 70-pixel text, so a
  // second tile is added: 10 + 40 + 40 + 10 = 100.
  SmartPtr<Image> image = theme->createButtonImage("Hello", BUTTON_NORMAL, -1, "");
  ASSERT_EQ(image->getWidth(), 100);
  EXPECT_EQ(image->getHeight(), 20);
  // Caps and two middle tiles along the top row, above the text.
  const struct {
    int x;
    Color c;
  } row[] = {{0, kPictureRed},  {9, kPictureRed},  {10, Color(0, 0, 100, 255)}, {49, Color(0, 39, 100, 255)},
             {50, Color(0, 0, 100, 255)}, {89, Color(0, 39, 100, 255)}, {90, kPictureBlue}, {99, kPictureBlue}};
  for (const auto& p : row) EXPECT_EQ(rgba(at(image, p.x, 0)), rgba(p.c)) << p.x;
  // The 70 x 10 text centred: columns 15..84, rows 5..14.
  EXPECT_EQ(rgba(at(image, 50, 10)), rgba(kPictureWhite));
  EXPECT_EQ(rgba(at(image, 15, 5)), rgba(kPictureWhite));
  EXPECT_EQ(rgba(at(image, 84, 14)), rgba(kPictureWhite));
  // These three pixels lie just outside the text and must show the background. Column 14 has green
  // 14 - 10 = 4; column 85 is in the second tile, which starts at 50, so 85 - 50 = 35; column 50
  // is that tile's first column, with green 0.
  EXPECT_EQ(rgba(at(image, 14, 10)), rgba(Color(0, 4, 100, 255)));
  EXPECT_EQ(rgba(at(image, 85, 10)), rgba(Color(0, 35, 100, 255)));
  EXPECT_EQ(rgba(at(image, 50, 15)), rgba(Color(0, 0, 100, 255)));
}

TEST_F(ButtonImageTest, PicturesAreComposedOnceUnderTheirNames) {
  SmartPtr<Image> image = theme->createButtonImage("Hello", BUTTON_NORMAL, -1, "");
  // The name joins theme, style, caption, width and state, with -1 when the width is left to the
  // text. The text picture has an entry of its own, marked by "Txt::" in front.
  EXPECT_TRUE(app->isImageCached("t.theme::Btn::::Hello_-1_0"));
  EXPECT_TRUE(app->isImageCached("Txt::t.theme::Btn::::Hello_-1_0"));
  // The lookup ignores letter case and returns the very object that was composed, as a second
  // createButtonImage call does.
  EXPECT_EQ(app->getImage("t.theme::btn::::hello_-1_0").get(), image.get());
  EXPECT_EQ(theme->createButtonImage("Hello", BUTTON_NORMAL, -1, "").get(), image.get());
  // The width is part of the name only for styles that resize.
  theme->createButtonImage("Hello", BUTTON_NORMAL, 130, "");
  EXPECT_TRUE(app->isImageCached("t.theme::Btn::::Hello_130_0"));
  // The 130 is dropped because 'plain' has no resizebuttons line: the name keeps -1, so requests
  // for different widths share one picture. The style is also found although the theme spells it
  // in lower case.
  theme->createButtonImage("Hello", BUTTON_PUSHED, 130, "Plain");
  EXPECT_TRUE(app->isImageCached("t.theme::Btn::Plain::Hello_-1_1"));
  SmartPtr<Image> text = app->getImage("Txt::t.theme::Btn::::Hello_-1_0");
  // The insertion point is the middle of the 70 x 10 text, so drawing it at the middle of the
  // button centres it.
  EXPECT_EQ(std::make_pair(text->getInsX(), text->getInsY()), std::make_pair(35, 5));
}

TEST_F(ButtonImageTest, TheDisabledStateHalvesTheTextButNotTheCachedText) {
  // The pixel read below is text over (0, 0, 100). White contributes 255 * 127 / 255 = 127 to each
  // channel, and the background adds 100 * 128 / 255, about 50, to blue: 177.
  SmartPtr<Image> image = theme->createButtonImage("Hello", BUTTON_DISABLED, -1, "");
  // White at alpha 127 over the blue-only first middle column.
  EXPECT_EQ(rgba(at(image, 50, 10)), rgba(Color(127, 127, 177, 255)));
  // State 3 has its own text entry. Both this entry and the theme's picture must stay opaque
  // white; if the halving were written into the shared picture, normal buttons with the same
  // caption would fade too.
  SmartPtr<Image> text = app->getImage("Txt::t.theme::Btn::::Hello_-1_3");
  EXPECT_EQ(rgba(text->getCanvasPixel(35, 5)), rgba(kPictureWhite));
  EXPECT_EQ(rgba(app->getImage("t.theme::hello")->getCanvasPixel(0, 0)), rgba(kPictureWhite));
}

TEST_F(ButtonImageTest, TextPicturesComeFromTheStringTableAndTheme) {
  // The caption is found under its upper-case key, and the picture is then looked up by the
  // translated text. At 30 pixels that text needs one middle tile: 10 + 40 + 10 = 60.
  app->getStringTable().set("HELLO", "Bonjour");
  solid("t.theme::bonjour", 30, 10, Color(1, 2, 3, 255), true);
  SmartPtr<Image> image = theme->createButtonImage("Hello", BUTTON_NORMAL, -1, "");
  EXPECT_EQ(image->getWidth(), 60);
  EXPECT_EQ(rgba(at(image, 30, 10)), rgba(Color(1, 2, 3, 255)));
  // The cache name keeps the caption that was passed in, not the translation.
  EXPECT_TRUE(app->isImageCached("t.theme::Btn::::Hello_-1_0"));

  // An image named exactly like the text.
  solid("exit", 20, 8, Color(4, 5, 6, 255));
  // A 20-pixel text on the 30-pixel background of 'plain' starts at column (30 - 20) / 2 = 5, so
  // column 15 is text and column 4 is still background. This picture is found without a theme
  // prefix.
  SmartPtr<Image> exit = theme->createButtonImage("Exit", BUTTON_NORMAL, -1, "plain");
  EXPECT_EQ(rgba(at(exit, 15, 10)), rgba(Color(4, 5, 6, 255)));
  EXPECT_EQ(rgba(at(exit, 4, 10)), rgba(Color(0, 90, 0, 255)));
}

// No picture matches this caption, so it is drawn with a font. The expected sizes are measured at
// run time because they depend on the glyphs.
TEST_F(ButtonImageTest, DrawnTextUsesTheButtonFont) {
  const char* text = "A rather long caption";
  SmartPtr<Image> image = theme->createButtonImage(text, BUTTON_NORMAL, -1, "plain");
  SmartPtr<Font> font = getThemeFont("System::DefaultFont");
  const int w = font->getTextWidth(text);
  // With a narrower text the result would keep the background's 30 pixels, and there would be no
  // uncovered column on its left to read.
  ASSERT_GT(w, 30);
  SmartPtr<Image> textImage = app->getImage("Txt::t.theme::Btn::plain::A rather long caption_-1_0");
  EXPECT_EQ(std::vector<int>({textImage->getWidth(), textImage->getHeight(), textImage->getInsX()}),
            std::vector<int>({w, 2 * font->getLineHeight(), w / 2}));
  // Wider than its 30-pixel background, which is centred.
  EXPECT_EQ(image->getWidth(), w);
  // (w - 30) / 2 is the first column of the background. The column before it has nothing behind it
  // and reads as opaque black.
  EXPECT_EQ(rgba(at(image, (w - 30) / 2, 0)), rgba(Color(0, 90, 0, 255)));
  EXPECT_EQ(rgba(at(image, (w - 30) / 2 - 1, 0)), rgba(Color(0, 0, 0, 255)));
  // Background green and black make two colours, so a third one shows that glyphs were drawn
  // without fixing their exact pixels.
  std::set<std::string> colours;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < 20; ++y) colours.insert(rgba(at(image, x, y)));
  EXPECT_GT(colours.size(), 2u);
  // The request for Theme::Button leaves one note, while the width checked above is that of
  // System::DefaultFont: the caption was drawn with the default font.
  EXPECT_EQ(app->notes, (std::vector<std::string>{"[font] Theme::Button"}));
}

TEST_F(ButtonImageTest, BadStylesAreReported) {
  EXPECT_EQ(failure([&] { theme->createButtonImage("x", 0, -1, "Nope"); }),
            "FatalErrorException: Unknown button style 'Nope'");
  EXPECT_EQ(failure([&] { theme->createButtonImage("x", 0, -1, "wide"); }),
            "FatalErrorException: Button style 'wide': caps of 30 and 30 leave no middle in a 60 wide image");
  // The default style lists pictures for normal and disabled. A state without one is an error, not
  // a silent switch to the normal picture.
  EXPECT_EQ(failure([&] { theme->createButtonImage("x", BUTTON_HIGHLIGHT, -1, ""); }),
            "FatalErrorException: Button style '' has no image for state 2");
  // A failed call must leave no entry, or the next request for this name would be answered from
  // the cache instead of reporting the error again.
  EXPECT_FALSE(app->isImageCached("t.theme::Btn::wide::x_-1_0"));
}

// ---------------------------------------------------------------------------
// Frames

const Color kUL(10, 0, 0, 255), kUR(20, 0, 0, 255), kLL(30, 0, 0, 255), kLR(40, 0, 0, 255);
// Corners differ in red, edges in green and the back in blue, so a wrong pixel also tells which
// kind of piece was drawn there.
const Color kTopEdge(0, 10, 0, 255), kBottomEdge(0, 20, 0, 255), kLeftEdge(0, 30, 0, 255), kRightEdge(0, 40, 0, 255);
const Color kBack(0, 0, 50, 255);

// All nine parts, none of them fixed, to be appended after a framestyle line. A later frame line
// for the same part replaces the one given here, which is how the tests make single parts fixed or
// swap their pictures.
const char* const kBoxParts =
    "frame ul cul\nframe ur cur\nframe ll cll\nframe lr clr\nframe top ctop\nframe bottom cbottom\n"
    "frame left cleft\nframe right cright\nframe back cback\n";

// Fixture for both forms of a frame: createFrameImage composes one cached picture,
// createFrameTable builds nested tables of sprites that live in the mode. Corners are 4 x 4, edges
// 10 long and 4 thick, the back 8 x 8; the sums in the tests rest on these sizes.
class FrameTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    solid("cul", 4, 4, kUL);
    solid("cur", 4, 4, kUR);
    solid("cll", 4, 4, kLL);
    solid("clr", 4, 4, kLR);
    solid("ctop", 10, 4, kTopEdge);
    solid("cbottom", 10, 4, kBottomEdge);
    solid("cleft", 4, 10, kLeftEdge);
    solid("cright", 4, 10, kRightEdge);
    solid("cback", 8, 8, kBack);
    solid("side", 6, 4, Color(7, 7, 7, 255));
    mode = new apptest::RecMode("m", &events);
    app->pushMode(mode);
  }
  // defaultLines come before the framestyle line and so belong to the default frame style, while
  // more comes after the box parts and extends or overrides 'box'.
  SmartPtr<Theme> boxTheme(const std::string& defaultLines, const std::string& more = "") {
    SmartPtr<Theme> theme = loadTheme(defaultLines + "framestyle box\n" + kBoxParts + more);
    app->setTheme(theme);
    return theme;
  }
  apptest::RecMode* mode = nullptr;
};

TEST_F(FrameTest, AStretchedFramePicture) {
  // The 'top' line goes to the default style, not to 'box'. It is what makes createFrameImage draw
  // corners and edges here; the next test leaves it out and gets the back alone.
  SmartPtr<Theme> theme = boxTheme("frame top ctop\n");
  int w = 37, h = 23;
  // The size is adjusted in place. Without fixed parts there is nothing to round up to, so 37 x 23
  // stays.
  theme->fitFrameSize(w, h, "Box");
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(37, 23));
  SmartPtr<Image> image = theme->createFrameImage(37, 23, "Box");
  EXPECT_TRUE(app->isImageCached("Frm::Box::37x23"));
  EXPECT_EQ(theme->createFrameImage(37, 23, "Box").get(), image.get());
  // The points sit near the seams: the right corners begin at column 37 - 4 = 33 and the lower
  // ones at row 23 - 4 = 19, which leaves columns 4 to 32 and rows 4 to 18 for the back.
  const struct {
    int x, y;
    Color c;
  } pixels[] = {{0, 0, kUL},     {3, 3, kUL},      {33, 0, kUR},    {36, 3, kUR},   {0, 19, kLL},
                {36, 22, kLR},   {10, 1, kTopEdge},    {32, 3, kTopEdge},   {10, 20, kBottomEdge}, {1, 10, kLeftEdge},
                {35, 10, kRightEdge}, {10, 10, kBack}, {32, 18, kBack}};
  for (const auto& p : pixels) EXPECT_EQ(rgba(image->getCanvasPixel(p.x, p.y)), rgba(p.c)) << p.x << "," << p.y;
}

TEST_F(FrameTest, WithoutDefaultEdgesOnlyTheBackIsDrawn) {
  SmartPtr<Theme> theme = boxTheme("");
  SmartPtr<Image> image = theme->createFrameImage(37, 23, "box");
  for (auto p : {std::make_pair(0, 0), std::make_pair(36, 22), std::make_pair(10, 1)})
    EXPECT_EQ(rgba(image->getCanvasPixel(p.first, p.second)), rgba(kBack));
}

TEST_F(FrameTest, FixedPiecesRoundTheSizeUp) {
  SmartPtr<Theme> theme = loadTheme(
      std::string("framestyle fixed\n") + kBoxParts +
      "frame top ctop fixed\nframe bottom cbottom fixed\n"
      "framestyle sides\n" + kBoxParts +
      "frame tl side fixed\nframe tr side fixed\nframe top ctop fixed\nframe bottom cbottom fixed\n"
      "frame bl side fixed\nframe br side fixed\n"
      "framestyle uneven\n" + kBoxParts + "frame top ctop fixed\n");
  int w = 30, h = 23;
  // A fixed top edge needs whole 10-pixel pieces between its corners. 30 leaves 22 for the middle,
  // three pieces make 30, and the width grows to 4 + 30 + 4 = 38. The left and right edges are not
  // fixed, so the height stays.
  theme->fitFrameSize(w, h, "fixed");
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(38, 23));

  int length = 0, sides = 0, middles = 0;
  FrameStyle* sidesStyle = theme->getFrameStyle("sides");
  // The last three arguments are results. Two corners, four 6-pixel side pieces and one 10-pixel
  // middle give 8 + 24 + 10 = 42. Two sides and two middles would make exactly 40, so this pins
  // the layout's own choice, not the tightest fit.
  theme->layoutFrameEdge(sidesStyle, "sides", Theme::kTopEdge, 40, length, sides, middles);
  EXPECT_EQ(std::vector<int>({length, sides, middles}), std::vector<int>({42, 4, 1}));
  // A vertical edge counts no corners: four middles of 10 make the 40.
  theme->layoutFrameEdge(sidesStyle, "sides", Theme::kLeftEdge, 40, length, sides, middles);
  EXPECT_EQ(std::vector<int>({length, sides, middles}), std::vector<int>({40, 0, 4}));

  // The fixed top grows to 38 while the bottom stays at 30, so the two widths no longer match.
  EXPECT_EQ(failure([&] { theme->createFrameImage(30, 23, "uneven"); }),
            "AssertFailException: Assertion failed : nTopW == nBotW");
  EXPECT_FALSE(app->isImageCached("Frm::uneven::38x23"));
}

TEST_F(FrameTest, BrokenFrameStylesAreReported) {
  // Copying a region of width 0 gives a picture with a height but no width. Such a piece covers
  // nothing however often it is repeated, so as a fixed part it has to be refused.
  SmartPtr<Image> flat = app->createImage(4, 4, false)->copyRegion(0, 0, 0, 4, false);
  app->registerImage("flat", flat, true);
  ASSERT_EQ(flat->getWidth(), 0);
  // The second 'framestyle noback' starts the style over. If it continued the first one, the back
  // from kBoxParts would remain and no error would follow.
  SmartPtr<Theme> theme = loadTheme(
      std::string("framestyle noback\n") + kBoxParts + "framestyle noback\nframe ul cul\nframe ur cur\n"
      "frame ll cll\nframe lr clr\nframe top ctop\nframe bottom cbottom\nframe left cleft\nframe right cright\n"
      "framestyle nocorner\nframe ul cul\nframe ur cur\nframe top ctop\nframe bottom cbottom\nframe back cback\n"
      "framestyle flat\n" + kBoxParts + "frame top flat fixed\nframe bottom flat fixed\n"
      "framestyle lopsided\n" + kBoxParts + "frame tl side fixed\nframe tr side\nframe top ctop fixed\n"
      "framestyle nomiddle\nframe ul cul\nframe ur cur\nframe ll cll\nframe lr clr\nframe back cback\n");
  // Styles that lack several parts also pin the order of the checks: 'nocorner' has no lr, left or
  // right either, yet 'll' is named, and 'nomiddle' lacks four edges, yet 'top' is named.
  const struct {
    const char* style;
    const char* message;
  } cases[] = {
      {"noback", "FatalErrorException: Frame style 'noback' has no 'back' part"},
      {"nocorner", "FatalErrorException: Frame style 'nocorner' has no 'll' part"},
      {"nomiddle", "FatalErrorException: Frame style 'nomiddle' has no 'top' part"},
      {"flat", "FatalErrorException: Frame style 'flat': the 'top' part has no extent"},
      {"lopsided", "AssertFailException: Assertion failed : pStyle->bFrameFixed[nLSide] == pStyle->bFrameFixed[nRSide]"},
      {"missing", "AssertFailException: Assertion failed : m_hFrmStyle.hasKey(sKey)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(failure([&] { theme->createFrameImage(40, 30, c.style); }), c.message);
  }
  EXPECT_EQ(failure([&] { theme->createFrameTable(mode, 40, 30, "noback"); }),
            "FatalErrorException: Frame style 'noback' has no 'back' part");
}

TEST_F(FrameTest, DecorationsThatFit) {
  solid("big", 50, 50, Color(5, 5, 5, 255));
  solid("bigx", 40, 2, Color(6, 6, 6, 255));
  solid("d1", 3, 3, Color(1, 1, 1, 255));
  solid("d2", 3, 3, Color(2, 2, 2, 255));
  // The lower left corner has three candidates. The 50 x 50 one is too large for the frames made
  // here, so the random choice is between d1 and d2.
  SmartPtr<Theme> theme = boxTheme("frame top ctop\n", "decoration ul big\ndecoration ur bigx ignoresize\n"
                                                       "decoration ll d1\ndecoration ll big\ndecoration ll d2\n");
  // A fixed seed makes the random choices below repeatable from run to run.
  theme->getRandom().seed(7);
  SmartPtr<Image> image = theme->createFrameImage(37, 23, "box");
  // The corner's decoration is larger than the frame; the 40-wide one is
  // drawn anyway.
  EXPECT_EQ(rgba(image->getCanvasPixel(0, 3)), rgba(kUL));
  // Aligned to the right of a 37-pixel frame, the 40-pixel picture starts at column -3 and covers
  // both ends of rows 0 and 1. Row 3, read above, lies below it.
  EXPECT_EQ(rgba(image->getCanvasPixel(0, 1)), rgba(Color(6, 6, 6, 255)));
  EXPECT_EQ(rgba(image->getCanvasPixel(36, 1)), rgba(Color(6, 6, 6, 255)));
  std::set<std::string> seen;
  // The width changes because a repeated size would come from the cache without a new choice; only
  // 37 was composed before.
  for (int i = 0; i < 30; ++i) {
    SmartPtr<Image> frame = theme->createFrameImage(20 + i, 23, "box");
    seen.insert(rgba(frame->getCanvasPixel(0, 22)));
    // The 3 x 3 decoration covers rows 20 to 22, so row 19, the first row of the corner, still
    // shows.
    EXPECT_EQ(rgba(frame->getCanvasPixel(1, 19)), rgba(kLL));
  }
  EXPECT_EQ(seen, (std::set<std::string>{rgba(Color(1, 1, 1, 255)), rgba(Color(2, 2, 2, 255))}));
}

TEST_F(FrameTest, AFrameTableOfSprites) {
  solid("d", 6, 2, Color(3, 3, 3, 255));
  // The default style has no edges here, yet the table gets them: the condition that holds for
  // frame pictures does not apply to frame tables.
  SmartPtr<Theme> theme = boxTheme("", "decoration top d\n");
  SmartPtr<Table> frame = theme->createFrameTable(mode, 40, 36, "box");
  frame->setPositionInts(100, 50);
  EXPECT_EQ(std::make_pair(frame->getWidth(), frame->getHeight()), std::make_pair(40, 36));
  // Top edge: corner, three whole middles, a 2-pixel rest, corner.
  SmartPtr<Table> top = Qel::dynamicCast<Table>(frame->getItem(0, 0, 0));
  ASSERT_TRUE(notNULL(top));
  std::vector<int> widths;
  for (int c = 0; c < top->getCellCount(0); ++c) widths.push_back(top->getItem(0, c, 0)->getWidth());
  EXPECT_EQ(widths, (std::vector<int>{4, 10, 10, 10, 2, 4}));
  // Left edge: no corners; 28 = 10 + 10 + 8.
  SmartPtr<Table> left = Qel::dynamicCast<Table>(frame->getItem(1, 0, 0));
  EXPECT_EQ(left->getRowCount(), 3);
  EXPECT_EQ(left->getHeight(), 28);
  // Back: 32 x 28 inside, three rows of four whole pieces and a row 4 high.
  SmartPtr<Table> back = Qel::dynamicCast<Table>(frame->getItem(1, 1, 0));
  ASSERT_EQ(back->getRowCount(), 4);
  EXPECT_EQ(back->getItem(3, 0, 0)->getHeight(), 4);
  EXPECT_EQ(std::make_pair(back->getWidth(), back->getHeight()), std::make_pair(32, 28));
  SmartPtr<Sprite> firstBack = Qel::dynamicCast<Sprite>(back->getItem(0, 0, 0));
  // The back starts one border inside the frame: 100 + 4 and 50 + 4.
  EXPECT_EQ(std::make_pair(firstBack->getX(), firstBack->getY()), std::make_pair(104, 54));
  SmartPtr<Sprite> corner = Qel::dynamicCast<Sprite>(top->getItem(0, 5, 0));
  EXPECT_EQ(std::make_pair(corner->getX(), corner->getY()), std::make_pair(136, 50));
  // Every piece is a sprite of the mode; the decoration is attached centred
  // on the top edge.
  EXPECT_EQ(mode->getSprites().size(), frame->getSprites(true).size() + 1);
  ASSERT_EQ(frame->getAttachedSprites().size(), 1);
  SmartPtr<Sprite> deco = frame->getAttachedSprites().get(0);
  // The sprite's position is the middle itself, 100 + 40 / 2 = 120; its width of 6 is not taken
  // off.
  EXPECT_EQ(std::make_pair(deco->getX(), deco->getY()), std::make_pair(120, 50));
  EXPECT_EQ(deco->getLayer(), 1);
}

TEST_F(FrameTest, AnInnerHeightOfWholeBackRowsEndsWithAnEmptyRow) {
  SmartPtr<Theme> theme = boxTheme("");
  // The inner height is 32 - 4 - 4 = 24, exactly three back pieces. A row for the rest is still
  // added, with pieces of height 0.
  SmartPtr<Table> frame = theme->createFrameTable(mode, 40, 32, "box");
  SmartPtr<Table> back = Qel::dynamicCast<Table>(frame->getItem(1, 1, 0));
  ASSERT_EQ(back->getRowCount(), 4);
  // Four pieces, each followed by a new cell.
  ASSERT_EQ(back->getCellCount(3), 5);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(back->getItem(3, c, 0)->getHeight(), 0);
  // The trailing cell holds no item, so code that walks these cells has to check the layer count
  // before it asks for one.
  EXPECT_EQ(back->getLayerCount(3, 4), 0);
  EXPECT_EQ(back->getHeight(), 24);
}

TEST_F(FrameTest, ThickPiecesAreCutToShareTheHeight) {
  solid("tall", 10, 12, kTopEdge);
  SmartPtr<Theme> theme = boxTheme("", "frame top tall\nframe bottom tall\n");
  SmartPtr<Table> frame = theme->createFrameTable(mode, 40, 14, "box");
  SmartPtr<Table> top = Qel::dynamicCast<Table>(frame->getItem(0, 0, 0));
  SmartPtr<Table> bottom = Qel::dynamicCast<Table>(frame->getItem(2, 0, 0));
  // 12 + 12 against 14: each loses 5.
  EXPECT_EQ(top->getItem(0, 1, 0)->getHeight(), 7);
  EXPECT_EQ(bottom->getItem(0, 1, 0)->getHeight(), 7);
  SmartPtr<Image> piece = Theme::cutFramePiece(app->getImage("tall"), 7, false, false);
  EXPECT_EQ(piece->getHeight(), 7);
  // Asked for its full height, the picture is returned as the same object and not as a copy.
  EXPECT_EQ(Theme::cutFramePiece(app->getImage("tall"), 12, false, true).get(), app->getImage("tall").get());
}

}  // namespace
