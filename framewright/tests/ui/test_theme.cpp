// The theme file: commands, font blocks, lookups with their fallbacks and the
// failures a content author can run into.
#include <set>
#include <string>
#include <vector>

#include "audiotestapp.h"
#include "graphics/bitmapfont.h"
#include "graphics/font.h"
#include "graphics/simplefont.h"
#include "uitestkit.h"

using Qel::SmartPtr;
using Qel::String;
using uitest::failure;
using uitest::UiTest;

namespace {

class ThemeFileTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The sizes differ in both directions and just the second image has an alpha channel, so
    // border sums and alpha flags show which image they came from.
    img = solid("img", 8, 6, Color(255, 0, 0, 255));
    img2 = solid("img2", 5, 7, Color(0, 255, 0, 255), true);
  }
  SmartPtr<Image> img, img2;
};

// One theme file and the check of what it leaves in the theme. The images are handed to the check,
// so its lambda needs no captures.
struct StateCase {
  const char* what;
  std::string text;
  std::function<void(Theme&, Image& img, Image& img2)> check;
};

TEST_F(ThemeFileTest, LinesGiveStoredState) {
  const std::vector<StateCase> cases = {
      {"empty file", "",
       [](Theme& t, Image&, Image&) {
         // Even an empty file leaves a default button style and frame style, found under a null
         // name as well as an empty one.
         ASSERT_TRUE(t.hasButtonStyle(nullptr));
         ASSERT_TRUE(t.hasFrameStyle(""));
         for (int s = 0; s < BUTTON_STATE_COUNT; ++s) EXPECT_TRUE(isNULL(t.getButtonStyle("")->stateImage[s]));
         for (const auto& part : t.getFrameStyle("")->lFramePart) EXPECT_TRUE(isNULL(part));
         EXPECT_FALSE(t.hasFrameEdges(""));
         EXPECT_TRUE(isNULL(t.getDefaultCursor()));
         int mn = 0, mx = 0;
         float a = 0, b = 0;
         EXPECT_FALSE(t.getSliderRange(mn, mx));
         t.getSliderScale(a, b);
         // With no range given, getSliderRange returns false and sets both ends to -1, over the
         // zeros from above; the scale stays at 1.
         EXPECT_EQ(std::vector<float>({float(mn), float(mx), a, b}), std::vector<float>({-1, -1, 1, 1}));
         EXPECT_EQ(t.getSliderStyle(), 0);
         // Without a textprefix line the prefix is built from the file's name and "::".
         EXPECT_STREQ(t.getTextPrefix().getChars(), "t.theme::");
         EXPECT_STREQ(t.getFileName().getChars(), "t.theme");
         ButtonStyle* bs = t.getButtonStyle("");
         EXPECT_EQ(bs->textOffsetX[BUTTON_PUSHED], 3);
         EXPECT_EQ(bs->textOffsetY[BUTTON_PUSHED], 3);
         EXPECT_EQ(bs->textOffsetX[BUTTON_NORMAL], 0);
         EXPECT_EQ(bs->textPadding, 20);
         EXPECT_FALSE(bs->resize);
       }},
      {"buttonfont with one argument", "ButtonFont Big",
       [](Theme& t, Image&, Image&) {
         // A single argument is the font for each button state.
         for (const auto& f : t.getButtonStyle("")->fontName) EXPECT_STREQ(f.getChars(), "Big");
       }},
      {"buttonfont with a state", "buttonfont Pushed Big",
       [](Theme& t, Image&, Image&) {
         // With two arguments the first names the state, in any case, and the other states keep
         // their empty names.
         ButtonStyle* bs = t.getButtonStyle("");
         EXPECT_STREQ(bs->fontName[BUTTON_PUSHED].getChars(), "Big");
         EXPECT_STREQ(bs->fontName[BUTTON_NORMAL].getChars(), "");
         EXPECT_STREQ(bs->fontName[BUTTON_DISABLED].getChars(), "");
       }},
      {"buttoncap with one number", "buttoncap 7",
       [](Theme& t, Image&, Image&) {
         // One number serves for both caps.
         EXPECT_EQ(t.getButtonStyle("")->capLeft, 7);
         EXPECT_EQ(t.getButtonStyle("")->capRight, 7);
       }},
      {"buttoncap with two numbers", "buttoncap 3 5",
       [](Theme& t, Image&, Image&) {
         EXPECT_EQ(t.getButtonStyle("")->capLeft, 3);
         EXPECT_EQ(t.getButtonStyle("")->capRight, 5);
       }},
      {"buttonimage and text offset", "buttonimage HIGHLIGHT img\nbuttontextoffset disabled -2 4",
       [](Theme& t, Image& i, Image&) {
         // The style refers to the loaded image itself and makes no copy.
         EXPECT_EQ(t.getButtonStyle("")->stateImage[BUTTON_HIGHLIGHT].get(), &i);
         EXPECT_EQ(t.getButtonStyle("")->textOffsetX[BUTTON_DISABLED], -2);
         EXPECT_EQ(t.getButtonStyle("")->textOffsetY[BUTTON_DISABLED], 4);
       }},
      {"resizebuttons with any word but false", "resizebuttons yes\nbuttonstyle b\nresizebuttons FALSE",
       [](Theme& t, Image&, Image&) {
         EXPECT_TRUE(t.getButtonStyle("")->resize);
         // A buttonstyle line directs the lines after it to that style, so the two resizebuttons
         // lines do not meet.
         EXPECT_FALSE(t.getButtonStyle("b")->resize);
       }},
      {"tilecenter only with true", "tilecenter yes\nbuttonstyle b\ntilecenter TRUE",
       [](Theme& t, Image&, Image&) {
         // The reverse of resizebuttons: here "yes" counts as false.
         EXPECT_FALSE(t.getButtonStyle("")->tileCenter);
         EXPECT_TRUE(t.getButtonStyle("b")->tileCenter);
       }},
      {"buttonstyle names differing in case", "buttonstyle Big\nbuttoncap 4\nbuttonstyle other\nbuttonstyle BIG\nbuttoncap 4 9",
       [](Theme& t, Image&, Image&) {
         // Style names ignore case, so the caps given under BIG are found under "big". The style
         // in between does not take over the cap of 4 from the one before it.
         EXPECT_EQ(t.getButtonStyle("big"), t.getButtonStyle("Big"));
         EXPECT_EQ(t.getButtonStyle("big")->capLeft, 4);
         EXPECT_EQ(t.getButtonStyle("big")->capRight, 9);
         EXPECT_EQ(t.getButtonStyle("other")->capLeft, 0);
       }},
      {"defaultcursor with four tokens sets the hot spot", "defaultcursor img 4 5",
       [](Theme& t, Image& i, Image&) {
         EXPECT_EQ(t.getDefaultCursor().get(), &i);
         // The hot spot is written to the shared image as its insertion point, which is why the
         // loop below resets both images before each case.
         EXPECT_EQ(i.getInsX(), 4);
         EXPECT_EQ(i.getInsY(), 5);
       }},
      {"defaultcursor with three tokens", "defaultcursor img 4",
       [](Theme& t, Image& i, Image&) {
         EXPECT_EQ(t.getDefaultCursor().get(), &i);
         // The numbers count when both are there and nothing follows; otherwise the cursor is
         // still set and the numbers are passed over.
         EXPECT_EQ(i.getInsX(), 0);
       }},
      {"defaultcursor with five tokens", "defaultcursor img 4 5 6",
       [](Theme& t, Image& i, Image&) {
         EXPECT_EQ(t.getDefaultCursor().get(), &i);
         EXPECT_EQ(i.getInsX(), 0);
       }},
      {"cursor with five tokens", "cursor Hand img2 2 3",
       [](Theme& t, Image&, Image& i2) {
         // The command's name is stored in lower case, so "Hand" in the file is looked up as
         // "hand".
         EXPECT_EQ(t.getCursor("hand").get(), &i2);
         EXPECT_EQ(i2.getInsX(), 2);
         EXPECT_EQ(i2.getInsY(), 3);
       }},
      {"cursor with four or six tokens", "cursor hand img2 2\ncursor pen img 1 2 3",
       [](Theme& t, Image& i, Image& i2) {
         EXPECT_EQ(t.getCursor("hand").get(), &i2);
         EXPECT_EQ(t.getCursor("pen").get(), &i);
         EXPECT_EQ(i2.getInsX() + i.getInsX(), 0);
       }},
      {"two frame lines for a part", "frame Top img\nframe top img2",
       [](Theme& t, Image& i, Image& i2) {
         FrameStyle* fs = t.getFrameStyle("");
         // The last line gives the part its image, while the variants keep both in file order.
         EXPECT_EQ(fs->lFramePart[FRAME_TOP].get(), &i2);
         ASSERT_EQ(fs->partVariants[FRAME_TOP].size(), 2);
         EXPECT_EQ(fs->partVariants[FRAME_TOP].get(0).get(), &i);
         EXPECT_TRUE(fs->hasEdges);
         // One image with an alpha channel is enough to mark the whole style; img alone would not
         // do it.
         EXPECT_TRUE(fs->hasAlpha);
       }},
      {"a fixed back", "frame back img FIXED",
       [](Theme& t, Image&, Image&) {
         FrameStyle* fs = t.getFrameStyle("");
         EXPECT_TRUE(fs->bFrameFixed[FRAME_BACK]);
         // The back is not an edge, so a style with nothing else has no edges.
         EXPECT_FALSE(fs->hasEdges);
         EXPECT_FALSE(fs->hasAlpha);
       }},
      {"fixed is kept by a later line", "frame down img x fixed\nframe bottom img",
       [](Theme& t, Image&, Image&) { EXPECT_TRUE(t.getFrameStyle("")->bFrameFixed[FRAME_BOTTOM]); }},
      {"framestyle replaces a style of that name", "framestyle Box\nframe ul img\nframestyle box",
       [](Theme& t, Image&, Image&) {
         // A repeated framestyle starts afresh under the same name, so the corner set before it is
         // gone.
         EXPECT_TRUE(isNULL(t.getFrameStyle("BOX")->lFramePart[FRAME_UL]));
         EXPECT_FALSE(t.hasFrameEdges("box"));
       }},
      {"border_udlr against part sizes", "framestyle a\nframe left img\nframe top img2\nborder_udlr 1 2 3 4\n"
                                         "framestyle b\nframe left img\nframe top img2\nframe right img2",
       [](Theme& t, Image&, Image&) {
         // The string reads left, top - right, bottom, while the command takes up, down, left,
         // right; so 1 2 3 4 becomes (3, 1 - 4, 2). Without border_udlr the sizes come from the
         // parts: the left width 8, the top height 7, the right width 5, and 0 for the bottom that
         // has no image.
         EXPECT_STREQ(t.getFrameBorders("a").toString().getChars(), "(3, 1 - 4, 2)");
         EXPECT_STREQ(t.getFrameBorders("b").toString().getChars(), "(8, 7 - 5, 0)");
       }},
      {"decorations", "decoration UL img ignoresize\ndecoration ul img2\ndecoration lr img2 IgnoreSize",
       [](Theme& t, Image& i, Image&) {
         FrameStyle* fs = t.getFrameStyle("");
         // Decorations for the same part add up, and each has its own ignoresize flag. They do not
         // count as edges.
         ASSERT_EQ(fs->decorations[FRAME_UL].size(), 2);
         EXPECT_EQ(fs->decorations[FRAME_UL].get(0)->image.get(), &i);
         EXPECT_TRUE(fs->decorations[FRAME_UL].get(0)->ignoreSize);
         EXPECT_FALSE(fs->decorations[FRAME_UL].get(1)->ignoreSize);
         EXPECT_TRUE(fs->decorations[FRAME_LR].get(0)->ignoreSize);
         EXPECT_FALSE(fs->hasEdges);
       }},
      {"separators, sliders, radio buttons and the text prefix",
       "longseparator img\nshortseparator img2\nsliderimages img img2 img\nsliderrange 2 9\nsliderscale 0.5 2.25\n"
       "sliderstyle FrontBack Knob\nradiobuttonimages img2 img\ntextprefix Pics::",
       [](Theme& t, Image& i, Image& i2) {
         EXPECT_EQ(t.getLongSeparator().get(), &i);
         EXPECT_EQ(t.getShortSeparator().get(), &i2);
         SmartPtr<Image> a, b, c;
         t.getSliderImages(a, b, c);
         EXPECT_EQ(std::vector<Image*>({a.get(), b.get(), c.get()}), std::vector<Image*>({&i, &i2, &i}));
         int mn, mx;
         float sa, sb;
         EXPECT_TRUE(t.getSliderRange(mn, mx));
         t.getSliderScale(sa, sb);
         EXPECT_EQ(std::vector<float>({float(mn), float(mx), sa, sb}), std::vector<float>({2, 9, 0.5f, 2.25f}));
         EXPECT_EQ(t.getSliderStyle(), 1);
         // The word after the style is kept as written, including its case.
         EXPECT_STREQ(t.getSliderStyleName().getChars(), "Knob");
         t.getRadioButtonImages(a, b);
         EXPECT_EQ(a.get(), &i2);
         EXPECT_EQ(b.get(), &i);
         EXPECT_STREQ(t.getTextPrefix().getChars(), "Pics::");
       }},
      {"imagecopy and imageinspos", "imagecopy img Copy\nimageinspos img2 center+1 bottom-2",
       [](Theme&, Image& i, Image& i2) {
         SmartPtr<Image> copy = GameApp::getInstance()->getImage("copy");
         // The copy is an image of its own with the same size, registered under a name that
         // ignores case.
         EXPECT_NE(copy.get(), &i);
         EXPECT_EQ(copy->getWidth(), 8);
         // For the 5 x 7 image the centre is 5 / 2 = 2, plus 1 gives 3. The bottom counts as the
         // full height, so 7 - 2 gives 5.
         EXPECT_EQ(i2.getInsX(), 3);
         EXPECT_EQ(i2.getInsY(), 5);
       }},
      {"a font block", "font Big\n{\ncopy System::DefaultFont\ntextcolor 10 20 30\nshadowcolor 1 2 3\nshadowoffset 2\n"
                       "extralinespacing 4\ntextalign hcenter BOTTOM\ndrawshadow false\n}\n"
                       "font Just {\n copy System::DefaultFont\n copySettings Big\n textalign left Justify vcenter\n}",
       [](Theme& t, Image&, Image&) {
         SmartPtr<Font> f = t.getFont("Big");
         // A colour of three numbers is opaque.
         EXPECT_EQ(f->getTextColor().toKey(), Color(10, 20, 30, 255).toKey());
         EXPECT_EQ(f->getShadowColor().toKey(), Color(1, 2, 3, 255).toKey());
         EXPECT_EQ(f->getShadowOffset(), 2);
         EXPECT_EQ(f->getExtraLineSpacing(), 4);
         // The words combine as flags: hcenter is 0x4 and bottom 0x10.
         EXPECT_EQ(f->getTextAlign(), 0x14);
         EXPECT_FALSE(f->getDrawShadow());
         EXPECT_EQ(t.getFont("Just")->getTextAlign(), 0x27);
         // The offset of 2 came over with copySettings, while the textalign line after it replaced
         // the alignment copied from Big.
         EXPECT_EQ(t.getFont("Just")->getShadowOffset(), 2);
       }},
      {"a font by class", "font Sheet\n{\nclass SimpleFont Framewright::SystemFont\ntextalign middle\n}",
       [](Theme& t, Image&, Image&) {
         SmartPtr<Font> f = t.getFont("Sheet");
         ASSERT_NE(dynamic_cast<BitmapFontBase*>(f.get()), nullptr);
         // "middle" stands for both centres at once, 0x4 and 0x20.
         EXPECT_EQ(f->getTextAlign(), 0x24);
       }},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.what);
    img->setInsPointXY(0, 0);
    img2->setInsPointXY(0, 0);
    SmartPtr<Theme> theme;
    std::string error = failure([&] { theme = loadTheme(c.text); });
    // Stops here on an error, since the theme would still be null when the check uses it.
    ASSERT_EQ(error, "");
    c.check(*theme, *img, *img2);
  }
  // The missing images, cursors and fonts that the application notes would show up here; none of
  // the files above may cause such a note.
  EXPECT_TRUE(app->notes.empty());
}

TEST_F(ThemeFileTest, BadLinesGiveTheirMessages) {
  // The messages give the file and the line at fault, and comment lines are counted, as the second
  // case shows. Unknown commands are quoted in lower case, but a wrong state, part or style is
  // quoted as the author wrote it. Lines inside a font block go on counting from the top of the
  // file, and a block left open is reported at the last line.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"bogus 1", "BadStateException: t.theme:1: Theme::load : Unknown command bogus"},
      {"# comment\nButtonCap 2\nFrameStile a", "BadStateException: t.theme:3: Theme::load : Unknown command framestile"},
      {"font F\n{\ncopy System::DefaultFont\nColour 1 2 3\n}",
       "BadStateException: t.theme:4: Theme::loadFontSpec : Unknown command colour"},
      {"sliderstyle Wobbly", "FatalErrorException: t.theme:1: Unknown slider style 'Wobbly'"},
      {"font F\n{\nclass NoSuch 12\n}", "FatalErrorException: t.theme:3: Can't find factory for font class 'nosuch'"},
      {"buttonimage Sideways img", "FatalErrorException: t.theme:1: 'Sideways' is not a button state (normal, pushed, highlight, disabled)"},
      {"frame Middle img", "FatalErrorException: t.theme:1: 'Middle' is not a frame part (top, bottom, left, right, ul, ur, ll, lr, lt, lb, rt, rb, tl, tr, bl, br, back)"},
      {"decoration corner img", "FatalErrorException: t.theme:1: 'corner' is not a frame part (top, bottom, left, right, ul, ur, ll, lr, lt, lb, rt, rb, tl, tr, bl, br, back)"},
      {"buttonimage normal", "FatalErrorException: t.theme:1: 'buttonimage' needs 2 arguments, has 1"},
      {"border_udlr 1 2 3", "FatalErrorException: t.theme:1: 'border_udlr' needs 4 arguments, has 3"},
      {"decoration ul", "FatalErrorException: t.theme:1: 'decoration' needs 2 arguments, has 1"},
      // A font block must be closed, and its settings need a font to work on.
      {"font F\n{\ncopy System::DefaultFont\n", "BadStateException: t.theme:3: Theme::loadFontSpec : Font block 'F' has no closing }"},
      {"font F\n{\ntextcolor 1 2 3\ncopy System::DefaultFont\n}",
       "BadStateException: t.theme:3: Theme::loadFontSpec : Font block 'F' has textcolor before copy or class"},
      {"font F\n{\n}", "BadStateException: t.theme:3: Theme::loadFontSpec : Font block 'F' has no copy or class"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(failure([&] { loadTheme(c.text); }), c.message);
  }
  // The file is missing before any line is read, so the message has no line number in front.
  EXPECT_EQ(failure([&] {
              Theme t;
              t.load("missing.theme");
            }),
            "ResourceException: GameApp::getResource() : Resource 'missing.theme' not found");
}

TEST_F(ThemeFileTest, TheSoundtrackReadsTheNamedScript) {
  // The script has to exist before the theme is loaded, as the theme line reads it at once.
  addFile("music.txt", "context Harbour\n");
  loadTheme("soundtrackscript music.txt");
  ASSERT_NE(app->soundtrack, nullptr);
  // The context is defined; after the script nothing plays.
  EXPECT_EQ(app->soundtrack->calls, (apptest::Events{"define harbour", "stop"}));
}

TEST_F(ThemeFileTest, TheLoadStopsAtTheFailingLine) {
  addFile("t.theme", "buttoncap 4\nnonsense\nbuttoncap 9");
  // Made by hand instead of through loadTheme, so that the theme is still there to look at after
  // the exception.
  SmartPtr<Theme> theme(new Theme());
  EXPECT_THROW(theme->load("t.theme"), Qel::BadStateException);
  // The lines before the failing one stay in force and the ones after it are not read: 4, neither
  // 0 nor 9.
  EXPECT_EQ(theme->getButtonStyle("")->capLeft, 4);
}

TEST_F(ThemeFileTest, FontsAreCopiesWithLanguageVariantsAndAFallback) {
  SmartPtr<Theme> theme(new Theme());
  theme->setLanguageSuffix("de");
  // The underscore is added by the setter, so callers pass the bare language code.
  EXPECT_STREQ(theme->getLanguageSuffix().getChars(), "_de");
  // Both calls name the same font but give separate copies, so each can have its own colour.
  SmartPtr<Font> plain = theme->getFont("System::DefaultFont");
  SmartPtr<Font> german = theme->getFont("System::DefaultFont");
  plain->setTextColor(Color(1, 1, 1, 255));
  german->setTextColor(Color(2, 2, 2, 255));
  theme->addFont("Body", plain);
  theme->addFont("Body_de", german);

  SmartPtr<Font> got = theme->getFont("Body");
  // The name with the suffix is tried first, and "Body_de" answers for "Body". The caller gets a
  // copy, so recolouring it below leaves the theme's font as it was.
  EXPECT_NE(got.get(), german.get());
  EXPECT_EQ(got->getTextColor().toKey(), Color(2, 2, 2, 255).toKey());
  got->setTextColor(Color(9, 9, 9, 255));
  EXPECT_EQ(theme->getFont("Body")->getTextColor().toKey(), Color(2, 2, 2, 255).toKey());

  // An empty suffix leaves the plain name, so the same lookup now finds the other font.
  theme->setLanguageSuffix("");
  EXPECT_EQ(theme->getFont("Body")->getTextColor().toKey(), Color(1, 1, 1, 255).toKey());

  // Font names are compared as written.
  SmartPtr<Font> other = theme->getFont("body");
  // No font of that name exists, so the built-in font comes back and the missing name is noted.
  // The lookups before it found theirs and left no note.
  EXPECT_NE(dynamic_cast<BitmapFontBase*>(other.get()), nullptr);
  EXPECT_EQ(app->notes, (std::vector<std::string>{"[font] body"}));
}

// Without an application the theme has no built-in font to fall back to.
TEST(ThemeWithoutApp, AMissingDefaultFontAsserts) {
  // The fallback asks the application for its font, so this test needs that none is left over from
  // another test.
  ASSERT_EQ(GameApp::getInstance(), nullptr);
  Theme theme;
  EXPECT_EQ(failure([&] { theme.getFont("Any"); }), "AssertFailException: Assertion failed : false");
}

TEST_F(ThemeFileTest, CursorsFallBackToTheDefault) {
  SmartPtr<Theme> theme = loadTheme("cursor hand img2");
  // An empty name asks for no cursor in particular and leaves no note; a name that is missing
  // leaves one.
  EXPECT_TRUE(isNULL(theme->getCursor("")));
  EXPECT_TRUE(isNULL(theme->getCursor("pen")));
  EXPECT_EQ(app->notes, (std::vector<std::string>{"[cursor] pen"}));
  theme->setDefaultCursor(img);
  EXPECT_EQ(theme->getCursor("pen").get(), img.get());
  EXPECT_EQ(theme->getCursor("hand").get(), img2.get());
  // The lookup compares names as written, and the file's names were stored in lower case, so
  // "Hand" finds nothing and gets the default.
  EXPECT_EQ(theme->getCursor("Hand").get(), img.get());
}

TEST_F(ThemeFileTest, BlankFallbackImagesAreMadeOnce) {
  SmartPtr<Theme> theme = loadTheme("");
  SmartPtr<Image> longSep = theme->getLongSeparator();
  EXPECT_EQ(std::make_pair(longSep->getWidth(), longSep->getHeight()), std::make_pair(10, 10));
  // Both separators share one blank image, so a change made to one would show in the other.
  EXPECT_EQ(theme->getShortSeparator().get(), longSep.get());
  EXPECT_EQ(theme->getLongSeparator().get(), longSep.get());
  SmartPtr<Image> a, b, c, a2, b2, c2;
  theme->getSliderImages(a, b, c);
  theme->getSliderImages(a2, b2, c2);
  EXPECT_EQ(std::vector<int>({a->getWidth(), a->getHeight(), b->getWidth(), b->getHeight(), c->getWidth(),
                              c->getHeight()}),
            std::vector<int>({100, 25, 100, 25, 25, 25}));
  // A second call hands out the images of the first, so sliders using the fallback share them.
  EXPECT_EQ(a.get(), a2.get());
  EXPECT_EQ(c.get(), c2.get());
  theme->getRadioButtonImages(a, b);
  EXPECT_EQ(std::vector<int>({a->getWidth(), a->getHeight(), b->getWidth(), b->getHeight()}),
            std::vector<int>({25, 25, 35, 35}));
}

// The built-in font is cut from its sheet once: a new theme takes the
// glyphs of the application's theme, but draws its colours itself.
TEST_F(ThemeFileTest, ANewThemeTakesTheBuiltInGlyphsOfTheCurrentTheme) {
  // Gives null when the built-in font is not a SimpleFont, so the assertion below reports it
  // before a core is used.
  const auto core = [](Theme& theme) {
    SmartPtr<Font> font = theme.getFont("System::DefaultFont");
    auto* simple = dynamic_cast<SimpleFont*>(font.get());
    return simple ? simple->getCore() : SmartPtr<SimpleFontCore>();
  };
  SmartPtr<Theme> current = app->getTheme();
  ASSERT_TRUE(notNULL(current));
  Theme theme;
  ASSERT_TRUE(notNULL(core(theme)));
  EXPECT_NE(core(theme).get(), core(*current).get());
  // The cores differ but hold the same glyph objects. Unsigned characters keep the index into the
  // glyph table from going negative.
  for (unsigned char c : {'A', 'g', '7'}) EXPECT_EQ(core(theme)->getGlyphs()[c].get(), core(*current)->getGlyphs()[c].get());
}

TEST_F(ThemeFileTest, TheConstructorMakesTheDefaultFrame) {
  Theme theme;
  ASSERT_TRUE(theme.hasFrameStyle("System::DefaultFrame"));
  // Frame style names are found in any case, as those of buttons are.
  FrameStyle* fs = theme.getFrameStyle("system::defaultframe");
  EXPECT_STREQ(fs->border.toString().getChars(), "(5, 5 - 5, 5)");
  EXPECT_EQ(fs->lFramePart[FRAME_TOP]->getCanvasPixel(50, 2).toKey(), Color(128, 128, 128, 255).toKey());
  EXPECT_EQ(fs->lFramePart[FRAME_BACK]->getWidth(), 100);
  EXPECT_TRUE(fs->hasEdges);
  // The unnamed frame style comes with loading a file, even an empty one; the constructor alone
  // makes the named default.
  EXPECT_FALSE(theme.hasFrameStyle(""));
  // The default button style falls back to the built-in plain button.
  ASSERT_TRUE(theme.hasButtonStyle("System::DefaultButton"));
  EXPECT_TRUE(theme.hasButtonStyle(""));
  // The empty name and the full name lead to one object, so a change through either is seen by
  // both.
  EXPECT_EQ(theme.getButtonStyle(""), theme.getButtonStyle("system::defaultbutton"));
  EXPECT_EQ(theme.createButtonImage("ok", 0, -1, "")->getWidth(), 80);
  // The two lookups fail in different ways. The frame's message quotes the asserted expression
  // itself, so renaming the member or the parameter there changes the text expected here.
  EXPECT_EQ(failure([&] { theme.getFrameStyle("nope"); }),
            "AssertFailException: Assertion failed : m_hFrmStyle.hasKey(sKey)");
  EXPECT_EQ(failure([&] { theme.getButtonStyle("nope"); }), "FatalErrorException: Hash key not found : \"nope\"");
}

// The sound fallback, heard by an audio driver that records what it plays.
TEST(ThemeSounds, AStyleWithoutItsOwnSoundPlaysTheDefaultStyles) {
  // Declared outside the inner block so that it outlives the application, which holds a pointer to
  // it.
  audiotest::ScriptedAudioDriver driver;
  driver.sampleLoader.names = {"click", "ping", "pong"};
  {
    audiotest::AudioTestApp app(&driver);
    app.addText("s.theme", "buttonsound Clicked click\nbuttonstyle quiet\nbuttonstyle loud\n"
                           "buttonsound highlighted ping\nbuttonsound HIGHLIGHTED pong\n");
    SmartPtr<Theme> theme(new Theme());
    theme->load("s.theme");
    // Empties the driver's log, so that what loading left in it is not counted as a played sound.
    driver.take();
    theme->playClickedSound("Quiet");
    // Neither "quiet" nor the default style has a highlighted sound, so this adds nothing to the
    // list.
    theme->playHighlightedSound("quiet");
    theme->playClickedSound("loud");
    // A style the theme lacks plays nothing and raises nothing.
    theme->playClickedSound("missing");
    // Both plays are the default style's click, the second on channel 1 while channel 0 is still
    // busy.
    EXPECT_EQ(driver.take(), (std::vector<std::string>{"play click 0 -1 -> 0", "play click 0 -1 -> 1"}));
    ButtonStyle* loud = theme->getButtonStyle("loud");
    // Repeated buttonsound lines add up as choices for one event, whatever the case of its name.
    EXPECT_EQ(loud->sounds.get("highlighted").size(), 2);
    EXPECT_TRUE(loud->soundGiven.get("highlighted"));
    // The click heard for "loud" was borrowed: the style's own record still says that it was given
    // none.
    EXPECT_FALSE(loud->soundGiven.get("clicked"));
    std::set<std::string> heard;
    // One of the two sounds is picked anew at each call. If the choice is even, 40 calls miss one
    // of them with a chance of 2 in 2^40, so the test does not depend on luck.
    for (int i = 0; i < 40; ++i) {
      // Frees the channels before each call, so that a play is not lost because earlier ones still
      // hold them.
      driver.channels[0].playing = driver.channels[1].playing = false;
      driver.channels[2].playing = false;
      theme->playHighlightedSound("loud");
      // Cuts the record at the second space, so "play ping 0 -1 -> 0" becomes "play ping" and the
      // channel does not make it a different entry.
      for (const std::string& e : driver.take()) heard.insert(e.substr(0, e.find(' ', 5)));
    }
    EXPECT_EQ(heard, (std::set<std::string>{"play ping", "play pong"}));
  }
}

}  // namespace
