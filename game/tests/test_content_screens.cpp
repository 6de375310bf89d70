// The sample case's screens as a player sees them, read from the built packs:
// what covers what, texts that read on their ground and fit their controls,
// and pictures that show what they mean.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "graphics/font.h"
#include "hmcreateprofiledialog.h"
#include "hmcutsceneplayer.h"
#include "hmdeleteprofiledialog.h"
#include "hmdialog.h"
#include "hmoptionsdialog.h"
#include "hmselectprofiledialog.h"
#include "journalmode.h"
#include "scene/builtcontentkit.h"
#include "scene/scenemode.h"
#include "ui/custombutton.h"
#include "ui/theme.h"

using Qel::SmartPtr;

namespace {

// A picture's pixel at a canvas point; transparent outside its stored
// pixels.
Color canvasAt(Image* image, int x, int y) {
  int dx = 0, dy = 0, dw = 0, dh = 0;
  image->getDataOffsetXY(dx, dy);
  image->getDataSize(dw, dh);
  if (x < dx || y < dy || x >= dx + dw || y >= dy + dh) return Color(0, 0, 0, 0);
  return image->getCanvasPixel(x, y);
}

// The box of a picture's drawn pixels (alpha above the threshold) in canvas
// coordinates; empty when nothing is drawn.
Rect drawnBox(Image* image, int threshold = 0) {
  int dx = 0, dy = 0, dw = 0, dh = 0;
  image->getDataOffsetXY(dx, dy);
  image->getDataSize(dw, dh);
  int left = dx + dw, top = dy + dh, right = dx, bottom = dy;
  for (int y = dy; y < dy + dh; ++y)
    for (int x = dx; x < dx + dw; ++x)
      if (image->getCanvasPixel(x, y).a > threshold) {
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
      }
  return right > left ? Rect(left, top, right, bottom) : Rect(0, 0, 0, 0);
}

// The words of each line of a text resource.
std::vector<std::vector<std::string>> wordsOf(GameApp* app, const std::string& name) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream text(app->getResource(name.c_str())->toString().getChars());
  for (std::string line; std::getline(text, line);) {
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string t; words >> t;) tokens.push_back(t);
    if (!tokens.empty() && tokens[0][0] != '#') lines.push_back(tokens);
  }
  return lines;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The relative luminance of a colour and the contrast of two.
double luminance(int r, int g, int b) {
  auto channel = [](int c) {
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

class ContentScreensTest : public BuiltContentTest {
 protected:
  // The resources whose names end with the suffix.
  std::vector<std::string> resourcesEndingWith(const std::string& suffix) {
    std::vector<std::string> found;
    const Qel::List<Qel::String> names = app->getResourceNames();
    for (int i = 0; i < names.size(); ++i) {
      const std::string name = names[i].getChars();
      if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        found.push_back(name);
    }
    return found;
  }
  int m_last = 0, m_next = 0;
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      app->platform->advanceTicks(20);
      app->frameStep(m_last, m_next, false);
    }
  }
  // The top of the HUD's bar, which stays over every scene.
  int hudTop() { return drawnBox(app->getImage("interface_bg").get()).top; }
};

// The dialogue cutscenes' band hides the screen below where the lines, the
// name plate and Next stand, and the figures reach down into it: nothing of
// the map or the scene shows in the band, no figure ends in a cut above it,
// and over the map the figures keep off the case's plate.
TEST_F(ContentScreensTest, TheCutsceneBandCoversTheScreenAndTheFiguresStandInIt) {
  SmartPtr<Image> band = app->getImage("ui_cutscene_dialogue_bg");
  int opaqueFrom = 768;
  for (int y = 767; y >= 0; --y) {
    bool opaque = true;
    for (int x = 0; x < 1024 && opaque; ++x) opaque = canvasAt(band.get(), x, y).a == 255;
    if (!opaque) break;
    opaqueFrom = y;
  }
  // The longest line fills 130 pixels round y 693; the name plate stands at
  // y 578, 50 high, on the band's edge.
  EXPECT_LE(opaqueFrom, 693 - 130 / 2);
  EXPECT_LE(opaqueFrom, 578 + 50 / 2);

  // Each figure of each dialogue cutscene, in each of its moods, placed as
  // its script places it: its picture's top middle at (x, y). Over the map
  // (the intro) no figure, facing either way, reaches onto the case's plate.
  SmartPtr<Image> plateImage = app->getImage("case01_map_label");
  const Rect plate = drawnBox(plateImage.get());
  ASSERT_GT(plate.getWidth(), 0);
  int pictures = 0;
  for (const std::string& script : {std::string("c01_00_intro.txt"), std::string("c01_03a_bell.txt")}) {
    SCOPED_TRACE(script);
    std::map<std::string, std::pair<int, int>> placedAt;  // name: x, y
    std::set<std::string> shown;
    for (const auto& words : wordsOf(app, script)) {
      const std::string command = lower(words[0]);
      if (command == "addcharacter" && words.size() >= 3) {
        placedAt[words[1]] = {std::atoi(words[2].c_str()), words.size() >= 5 ? std::atoi(words[4].c_str()) : 0};
        shown.insert(words[1] + "_normal");
      } else if (command == "changeemotion" && words.size() >= 3) {
        shown.insert(words[1] + "_" + words[2]);
      }
    }
    for (const std::string& picture : shown) {
      ++pictures;
      const auto [x, y] = placedAt[picture.substr(0, picture.find('_'))];
      SmartPtr<Image> image = app->getImage(picture.c_str());
      const Rect drawn = drawnBox(image.get());
      EXPECT_GT(y + drawn.bottom, opaqueFrom + 20) << picture;
      if (script != "c01_00_intro.txt") continue;
      const int half = image->getWidth() / 2;
      for (const bool mirrored : {false, true}) {
        int onPlate = 0;
        for (int sy = plate.top; sy < plate.bottom; ++sy)
          for (int sx = plate.left; sx < plate.right; ++sx) {
            const int px = mirrored ? x + half - 1 - sx : sx - x + half;
            onPlate += canvasAt(plateImage.get(), sx, sy).a > 0 && canvasAt(image.get(), px, sy - y).a > 0;
          }
        EXPECT_EQ(onPlate, 0) << picture << (mirrored ? " facing left" : "");
      }
    }
  }
  EXPECT_GE(pictures, 3);
}

// The close-ups' frame (drawn at (-10, -18) over the scene, under the HUD's
// task list) keeps off the HUD's bar.
// The title screen's column (the title, Play, Options, Exit) stands on the
// greeting's middle, x 460, and the seer and Change player keep clear of it
// and of the greeting's line.
TEST_F(ContentScreensTest, TheTitleAndItsButtonsShareTheGreetingsMiddle) {
  std::vector<Rect> column;
  for (const char* name : {"mm_layer_a_logo_02", "mm_play_normal", "mm_options_normal", "mm_exit_normal"}) {
    SCOPED_TRACE(name);
    const Rect box = drawnBox(app->getImage(name).get(), 40);
    EXPECT_NEAR((box.left + box.right) / 2.0, 460.0, 2.0);
    column.push_back(box);
  }
  const Rect greeting(460 - 160, 700, 460 + 160, 735);
  for (const char* name : {"mm_layer_b_seer", "mm_change_profile_normal"}) {
    SCOPED_TRACE(name);
    const Rect box = drawnBox(app->getImage(name).get(), 40);
    for (size_t i = 0; i < column.size(); ++i) EXPECT_FALSE(box.intersects(column[i])) << i;
    EXPECT_FALSE(box.intersects(greeting));
  }
}

// The archives' lantern light has no edge: the frame laid on the hole is the
// overlay's darkness all round its rim and thins to clear at its middle by
// small steps, so no line or corner of the hole shows.
TEST_F(ContentScreensTest, TheArchivesLanternLightFadesWithoutAnEdge) {
  Image* dark = app->getImage("c01_04c_overlay").get();
  const Color cover = dark->getCanvasPixel(dark->getWidth() / 2, dark->getHeight() / 2);
  Image* frame = app->getImage("c01_04c_hole").get();
  const int w = frame->getWidth(), h = frame->getHeight();
  auto at = [&](int x, int y) { return canvasAt(frame, x, y); };
  EXPECT_EQ(at(w / 2, h / 2).a, 0);
  int worstRim = 0, worstStep = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Color c = at(x, y);
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
        worstRim = std::max({worstRim, std::abs(c.a - cover.a), std::abs(c.r - cover.r), std::abs(c.b - cover.b)});
      if (x + 1 < w) worstStep = std::max(worstStep, std::abs(c.a - at(x + 1, y).a));
      if (y + 1 < h) worstStep = std::max(worstStep, std::abs(c.a - at(x, y + 1).a));
    }
  EXPECT_LE(worstRim, 2);
  EXPECT_LE(worstStep, 12);
}

// A figure that does not speak must not look as if it speaks: no mood of a
// dialogue figure shows an open mouth, only a line of a mouth (the lines are
// said in turn while every figure keeps its mood).
TEST_F(ContentScreensTest, NoMoodOfAFigureShowsAnOpenMouth) {
  const Color mouth(140, 50, 50, 255);
  for (const char* who : {"mara", "elder"})
    for (const char* mood : {"normal", "worried", "surprised"}) {
      const std::string name = std::string(who) + "_" + mood;
      SCOPED_TRACE(name);
      Image* image = app->getImage(name.c_str()).get();
      // Below the eyes, across the face.
      int tallest = 0, seen = 0;
      for (int x = 100; x < 220; ++x) {
        int run = 0;
        for (int y = 200; y < 270; ++y) {
          const Color c = canvasAt(image, x, y);
          const bool lip = c.a > 128 && std::abs(c.r - mouth.r) <= 12 && std::abs(c.g - mouth.g) <= 12 &&
                           std::abs(c.b - mouth.b) <= 12;
          run = lip ? run + 1 : 0;
          seen += lip;
          tallest = std::max(tallest, run);
        }
      }
      EXPECT_GT(seen, 20);
      EXPECT_LE(tallest, 10);
    }
}

TEST_F(ContentScreensTest, TheCloseUpFrameKeepsOffTheHudBar) {
  const Rect frame = drawnBox(app->getImage("interface_zoomin_frame").get());
  ASSERT_GT(frame.getHeight(), 0);
  EXPECT_LE(frame.bottom - 18, hudTop());
}

// Every puzzle board's title (its pale gold letters in the top band) stands
// inside the frame's border (40 px from the screen's sides).
TEST_F(ContentScreensTest, EveryPuzzleTitleFitsInsideTheFrame) {
  int titles = 0;
  for (std::string name : resourcesEndingWith("_bg.png")) {
    name.resize(name.size() - 4);
    if (name.compare(0, 2, "pz") != 0) continue;
    SmartPtr<Image> board = app->getImage(name.c_str());
    if (board->getWidth() != 1024) continue;
    int left = 1024, right = -1;
    for (int y = 0; y < 140; ++y)
      for (int x = 0; x < 1024; ++x) {
        const Color c = canvasAt(board.get(), x, y);
        if (c.a > 200 && std::abs(c.r - 250) < 12 && std::abs(c.g - 230) < 12 && std::abs(c.b - 170) < 12)
          left = std::min(left, x), right = std::max(right, x);
      }
    if (right < 0) continue;
    ++titles;
    EXPECT_GE(left, 40) << name;
    EXPECT_LE(right, 1024 - 40) << name;
  }
  EXPECT_GE(titles, 20);
}

// The differences' board fills the frame's opening (screen 30..994 by
// 22..674) with no gap for the room to show through, and keeps its
// pictures' sky out from under the frame's Skip and close buttons.
TEST_F(ContentScreensTest, TheDifferencesBoardFillsTheFrameClearOfSkipAndClose) {
  SmartPtr<Image> board = app->getImage("pz_diffs_bg");
  ASSERT_EQ(board->getWidth(), 1024);
  ASSERT_EQ(board->getHeight(), 768);
  int holes = 0;
  for (int y = 22; y < 674; ++y)
    for (int x = 30; x < 994; ++x) holes += canvasAt(board.get(), x, y).a < 250;
  EXPECT_EQ(holes, 0);
  const struct {
    const char* button;
    int x, y;
  } buttons[] = {{"cs_btn_skip_normal", 110, 18}, {"interface_zoomin_close_normal", 875, 26}};
  for (const auto& b : buttons) {
    SmartPtr<Image> button = app->getImage(b.button);
    int sky = 0;
    for (int y = b.y; y < b.y + button->getHeight(); ++y)
      for (int x = b.x; x < b.x + button->getWidth(); ++x) {
        const Color c = canvasAt(board.get(), x, y);
        sky += c.a > 0 && c.b > c.r + 40;
      }
    EXPECT_EQ(sky, 0) << b.button;
  }
}

// Every thing to click in a place stands above the HUD's bar and clear of
// its hint moon.
TEST_F(ContentScreensTest, NoThingOfAPlaceLiesUnderTheHud) {
  struct Place : SceneMode {
    explicit Place(const char* file) : SceneMode(file) {}
    using HiddenObjectCore::m_lItems;
  };
  const int top = hudTop();
  SmartPtr<Image> moonImage = app->getImage("hud_moon_empty");
  const Rect moon(4, 616, 4 + moonImage->getWidth(), 616 + moonImage->getHeight());  // where the HUD puts it
  int checked = 0;
  for (const std::string& file : resourcesEndingWith(".hos")) {
    SmartPtr<Place> place(new Place(file.c_str()));
    try {
      place->loadScene(file.c_str());
    } catch (const Qel::Exception& e) {
      ADD_FAILURE() << file << ": " << e.getMessage();
      continue;
    }
    for (int i = 0; i < place->m_lItems.size(); ++i) {
      SmartPtr<HOItem> item = place->m_lItems[i];
      if (item->nClass == HO_INVENTORY || !item->pSprite || !item->pSprite->getImage()) continue;
      // The drawn pixels on the screen.
      const Rect canvas = item->pSprite->getBounds();
      const Rect drawn = drawnBox(item->pSprite->getImage().get());
      if (drawn.getWidth() <= 0 || canvas.top >= 768) continue;
      const float sx = item->pSprite->getScaleX(), sy = item->pSprite->getScaleY();
      const Rect onScreen(canvas.left + static_cast<int>(drawn.left * sx), canvas.top + static_cast<int>(drawn.top * sy),
                          canvas.left + static_cast<int>(std::ceil(drawn.right * sx)),
                          canvas.top + static_cast<int>(std::ceil(drawn.bottom * sy)));
      EXPECT_LE(onScreen.bottom, top) << file << ": " << item->sName.getChars();
      EXPECT_FALSE(onScreen.intersects(moon)) << file << ": " << item->sName.getChars();
      ++checked;
    }
  }
  EXPECT_GT(checked, 50);
}

// A place's name, shown as it is entered, covers no thing that takes a
// click there, nor the HUD.
TEST_F(ContentScreensTest, NoPlacesNameCoversAThingToClickOrTheHud) {
  struct Place : SceneMode {
    explicit Place(const char* file) : SceneMode(file) {}
    using HiddenObjectCore::buildScene;
    using HiddenObjectCore::isClickable;
    using HiddenObjectCore::m_lSceneItems;
    using SceneMode::showPlaceName;
  };
  int checked = 0;
  for (const std::string& file : resourcesEndingWith(".hos")) {
    SmartPtr<Place> place(new Place(file.c_str()));
    try {
      place->loadScene(file.c_str());
      place->buildScene();
    } catch (const Qel::Exception& e) {
      ADD_FAILURE() << file << ": " << e.getMessage();
      continue;
    }
    place->setPlaceName("Back room");
    place->showPlaceName();
    const CaptionPlate& name = place->getPlaceNameCaption();
    ASSERT_TRUE(name.edge) << file;
    const Rect plate = name.edge->getDrawnBounds();
    EXPECT_LE(plate.bottom, hudTop()) << file;
    for (int i = 0; i < place->m_lSceneItems.size(); ++i) {
      SmartPtr<HOItem> item = place->m_lSceneItems[i];
      if (item->nState != HO_STATE_PLAY && item->nState != HO_STATE_SUSPENDED && item->nState != HO_STATE_NOTTOFIND)
        continue;
      if (!item->pSprite || !item->pSprite->isVisible() || !item->pSprite->getImage() || !place->isClickable(item))
        continue;
      const Rect thing = item->pSprite->getDrawnBounds();
      EXPECT_FALSE(plate.intersects(thing)) << file << ": " << item->sName.getChars() << " "
                                            << thing.toString().getChars() << " " << plate.toString().getChars();
      ++checked;
    }
  }
  EXPECT_GT(checked, 50);
}

// The archives' shelves are full of books like the ones to find: their
// name, shown as they are entered, lies on the bare wall above the shelves,
// covering no book nor shelf.
TEST_F(ContentScreensTest, TheArchivesNameLiesOnTheBareWallAboveTheBooks) {
  struct Place : SceneMode {
    explicit Place(const char* file) : SceneMode(file) {}
    using HiddenObjectCore::buildScene;
    using SceneMode::showPlaceName;
  };
  SmartPtr<Place> place(new Place("c01_04c.hos"));
  place->loadScene("c01_04c.hos");
  place->buildScene();
  place->setPlaceName("Archives");
  place->showPlaceName();
  ASSERT_TRUE(place->getPlaceNameCaption().edge);
  const Rect plate = place->getPlaceNameCaption().edge->getDrawnBounds();
  // The wall is one colour along a row; a few rows round the plate too.
  SmartPtr<Image> back = app->getImage("c01_04c_bg");
  int covered = 0;
  for (int y = std::max(0, plate.top - 4); y < plate.bottom + 4; ++y)
    for (int x = plate.left - 4; x < plate.right + 4; ++x) {
      const Color wall = canvasAt(back.get(), 2, y), c = canvasAt(back.get(), x, y);
      covered += c.r != wall.r || c.g != wall.g || c.b != wall.b;
    }
  EXPECT_EQ(covered, 0) << plate.toString().getChars();
}

// A found thing's dialogue reads on its speech box.
TEST_F(ContentScreensTest, DialogueTextReadsOnItsSpeechBox) {
  const Color ink = app->getTheme()->getFont("HM::Dialog")->getTextColor();
  for (const char* box : {"dialog_box_l", "dialog_box_r"}) {
    SmartPtr<Image> image = app->getImage(box);
    const Rect drawn = drawnBox(image.get());
    // The mean colour inside the box's edge, where the text stands.
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = drawn.top + 20; y < drawn.bottom - 20; ++y)
      for (int x = drawn.left + 40; x < drawn.right - 40; ++x, ++n) {
        const Color c = image->getCanvasPixel(x, y);
        r += c.r, g += c.g, b += c.b;
      }
    ASSERT_GT(n, 0);
    EXPECT_GE(contrast(luminance(ink.r, ink.g, ink.b), luminance(int(r / n), int(g / n), int(b / n))), 4.5) << box;
  }
}

// Inside its rim a speech box is plain paper: each row one colour, no mark
// that could read as a picture of something.
TEST_F(ContentScreensTest, SpeechBoxesArePlainInsideTheirRim) {
  for (const char* box : {"dialog_box_l", "dialog_box_r"}) {
    SmartPtr<Image> image = app->getImage(box);
    const Rect drawn = drawnBox(image.get());
    // Clear of the rim and its rounded corners.
    const int rim = 24;
    for (int y = drawn.top + rim; y < drawn.bottom - rim; ++y) {
      const Color first = image->getCanvasPixel(drawn.left + rim, y);
      for (int x = drawn.left + rim; x < drawn.right - rim; ++x) {
        const Color c = image->getCanvasPixel(x, y);
        ASSERT_TRUE(std::abs(c.r - first.r) <= 2 && std::abs(c.g - first.g) <= 2 && std::abs(c.b - first.b) <= 2)
            << box << " at (" << x << ", " << y << ")";
      }
    }
  }
}

// A found thing's pop-up: its frame stands clear below the speech box, and
// the thing fills a good part of the frame.
TEST_F(ContentScreensTest, EachFoundPopUpShowsItsThingLargeBelowTheSpeechBox) {
  const Rect speech = drawnBox(app->getImage("dialog_box_r").get());
  int speechY = 0, step = 0;
  HMDialog::boxColumn(speechY, step);
  const int speechBottom = speechY + speech.getHeight() - speech.getHeight() / 2;
  int popups = 0;
  for (const std::string& file : resourcesEndingWith(".hos"))
    for (auto words : wordsOf(app, file)) {
      if (lower(words[0]) != "onfound" || words.size() < 2) continue;
      words.erase(words.begin());
      if (!words.empty() && lower(words[0]) != "popup") words.erase(words.begin());  // its place in the order
      if (words.size() < 4 || lower(words[0]) != "popup") continue;
      SCOPED_TRACE(file + ": " + words[3]);
      ++popups;
      // Centred on (512, 348) by the centres of their drawn pixels.
      const Rect frame = drawnBox(app->getImage("interface_popup_bg").get());
      const Rect thing = drawnBox(app->getImage(words[3].c_str()).get());
      EXPECT_GE(348 - frame.getHeight() / 2, speechBottom);
      EXPECT_GE(std::max(double(thing.getWidth()) / frame.getWidth(), double(thing.getHeight()) / frame.getHeight()),
                0.5);
      EXPECT_LE(thing.getWidth(), frame.getWidth());
      EXPECT_LE(thing.getHeight(), frame.getHeight());
    }
  EXPECT_GE(popups, 1);
}

// The chooser's rows: long names stay inside their row's picture, and every
// row stands at the same place and width whatever its name.
TEST_F(ContentScreensTest, EveryPlayerNameFitsItsRowAndTheRowsLineUp) {
  const char* names[] = {"Wilhelmina Marsh", "Alexandrina Wetherby", "MMMMMMMMMMMMMMMM", "Bo", "Bartholomew Quinn"};
  for (const char* name : names) store->createProfile(name);
  app->setConfig("CurrentPlayerName", "Ann");
  auto* chooser = new HMSelectProfileDialog(store, 0);
  app->pushMode(chooser);
  frames(2);
  const auto& rows = chooser->getNameButtons();
  ASSERT_EQ(rows.size(), 6);
  SmartPtr<Theme> theme = app->getTheme();
  ASSERT_TRUE(theme->hasButtonStyle("PlayerListboxItem"));
  SmartPtr<Font> font = theme->getFont(theme->getButtonStyle("PlayerListboxItem")->fontName[0].getChars());
  const Rect first = rows[0]->getBounds();
  for (int i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i]->getText().getChars());
    const Rect r = rows[i]->getBounds();
    EXPECT_EQ(r.left, first.left);
    EXPECT_EQ(r.getWidth(), first.getWidth());
    EXPECT_LE(font->getTextWidth(rows[i]->getText().getChars()) + 2 * 8, r.getWidth());
  }
  EXPECT_LE(first.right, 658);  // the scroll arrows
}

// The new-player box opened from the chooser says Cancel where it cancels.
TEST_F(ContentScreensTest, TheNewPlayerBoxFromTheChooserSaysCancel) {
  app->setConfig("CurrentPlayerName", "Ann");
  auto* chooser = new HMSelectProfileDialog(store, 0);
  app->pushMode(chooser);
  frames(2);
  auto* dialog = new HMCreateProfileDialog(store, chooser);
  app->pushMode(dialog);
  SmartPtr<Sprite> cancel;
  const auto controls = dialog->getControls();
  for (int i = 0; i < controls.size(); ++i)
    if (auto* button = dynamic_cast<CustomButton*>(controls[i].get()))
      if (button->getCallbackId() == CreateProfileDialog::ID_CANCEL) cancel = controls[i];
  ASSERT_TRUE(cancel);
  EXPECT_EQ(cancel->getImage(), app->getImage("btn_cancel_normal"));
}

// The boxes' buttons stand in the middle of their boxes: a lone OK on the
// options screen and on the name box of the first start, and the pairs of
// the name box opened from the chooser and of the delete box.
TEST_F(ContentScreensTest, TheBoxesButtonsStandInTheMiddle) {
  app->setConfig("CurrentPlayerName", "Ann");
  auto* chooser = new HMSelectProfileDialog(store, 0);
  app->pushMode(chooser);
  frames(2);
  auto* first = new HMCreateProfileDialog(store, nullptr);
  first->disallowCancel();
  const std::vector<std::pair<GameMode*, std::vector<const char*>>> boxes = {
      {new HMGameOptionsDialog(), {"btn_ok_"}},
      {first, {"btn_ok_"}},
      {new HMCreateProfileDialog(store, chooser), {"btn_ok_", "btn_cancel_"}},
      {new HMDeleteProfileDialog(chooser, "Ann"), {"btn_yes_", "btn_no_"}}};
  for (const auto& [mode, bases] : boxes) {
    app->pushMode(mode);
    frames(2);
    // A disabled button (OK before a name is typed) is no control: look at
    // every sprite.
    Rect buttons;
    int found = 0;
    const auto sprites = mode->getSprites();
    for (int i = 0; i < sprites.size(); ++i) {
      auto* button = dynamic_cast<CustomButton*>(sprites[i].get());
      if (!button || !button->getImage()) continue;
      const std::string name = button->getImage()->getName().getChars();
      for (const char* base : bases)
        if (name.rfind(base, 0) == 0) {
          buttons = found++ ? buttons.unite(button->getBounds()) : button->getBounds();
          SCOPED_TRACE(name);
          EXPECT_EQ(button->getBounds().getWidth(), 94);
        }
    }
    SCOPED_TRACE(bases.back());
    ASSERT_EQ(found, static_cast<int>(bases.size()));
    EXPECT_NEAR(buttons.getCenter().x, 512, 4);
    mode->endMode();
    frames(2);
  }
}

// The ledger's hidden words read like the page's own writing: only their
// letters differ from the page they lie on.
TEST_F(ContentScreensTest, TheLedgersHiddenWordsLieOnThePageWithoutABox) {
  int words = 0;
  std::string page;
  int ox = 0, oy = 0;
  for (const auto& line : wordsOf(app, "pz_visualmatch.txt")) {
    const std::string command = lower(line[0]);
    if (command == "visualwebsite" && line.size() >= 3) page = line[2];
    if (command == "offset" && line.size() >= 3) ox = std::atoi(line[1].c_str()), oy = std::atoi(line[2].c_str());
    if (command != "keyword" || line.size() < 3) continue;
    SCOPED_TRACE(line[2]);
    ++words;
    SmartPtr<Image> word = app->getImage((line[2] + "_normal").c_str());
    SmartPtr<Image> ground = app->getImage(page.c_str());
    int w = 0, h = 0, differing = 0;
    word->getSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Color c = canvasAt(word.get(), x, y), p = ground->getCanvasPixel(ox + x, oy + y);
        const double a = c.a / 255.0;
        const double r = c.r * a + p.r * (1 - a), g = c.g * a + p.g * (1 - a), b = c.b * a + p.b * (1 - a);
        if (std::abs(r - p.r) + std::abs(g - p.g) + std::abs(b - p.b) > 9) ++differing;
      }
    EXPECT_LT(differing, w * h / 3);
  }
  EXPECT_EQ(words, 3);
}

// The lock's shackle stands behind its body: no grey of the shackle on the
// brass above the reels, shut or open.
TEST_F(ContentScreensTest, TheLocksShackleStandsBehindItsBody) {
  for (const char* picture : {"pz_lk_bg", "pz_lk_open"}) {
    SCOPED_TRACE(picture);
    SmartPtr<Image> image = app->getImage(picture);
    int grey = 0;
    for (int y = 260; y < 324; ++y)
      for (int x = 344; x < 680; ++x) {
        const Color c = canvasAt(image.get(), x, y);
        if (c.a > 0 && c.r > 140 && std::abs(c.r - c.g) < 15 && std::abs(c.g - c.b) < 15) ++grey;
      }
    EXPECT_EQ(grey, 0);
  }
}

// The open lock's shackle stays in its holes: just above the body its grey
// lies only on the two legs' columns of the shut shackle (x 512 -+ 78..101).
TEST_F(ContentScreensTest, TheOpenLocksShackleRisesStraightFromItsHoles) {
  SmartPtr<Image> open = app->getImage("pz_lk_open");
  int left = 0, right = 0, astray = 0;
  for (int y = 236; y < 250; ++y)
    for (int x = 332; x < 692; ++x) {
      const Color c = canvasAt(open.get(), x, y);
      if (c.a < 200 || c.r < 140 || std::abs(c.r - c.g) >= 15 || std::abs(c.g - c.b) >= 15) continue;
      const int off = std::abs(x - 512);
      if (off < 76 || off > 103) ++astray;
      else ++(x < 512 ? left : right);
    }
  EXPECT_EQ(astray, 0);
  EXPECT_GT(left, 14 * 16);
  EXPECT_GT(right, 14 * 16);
}

// The open lock leaves every reel's window clear: the set digits stay shown.
TEST_F(ContentScreensTest, TheOpenLockLeavesItsDigitsShown) {
  SmartPtr<Image> open = app->getImage("pz_lk_open");
  for (int r = 1; r <= 3; ++r) {
    SCOPED_TRACE(r);
    const Rect reel = drawnBox(app->getImage(("pz_lk_r" + std::to_string(r) + "p1").c_str()).get());
    ASSERT_FALSE(reel.isEmpty());
    int covered = 0;
    for (int y = static_cast<int>(reel.top) + 8; y < static_cast<int>(reel.bottom) - 8; ++y)
      for (int x = static_cast<int>(reel.left) + 8; x < static_cast<int>(reel.right) - 8; ++x)
        covered += canvasAt(open.get(), x, y).a > 0;
    EXPECT_EQ(covered, 0);
  }
}

// The jigsaw's picture is ground down to its bottom corners: no light of
// the sky left in a corner of the small picture or of the pieces.
TEST_F(ContentScreensTest, TheJigsawPicturesCornersAreGround) {
  SmartPtr<Image> picture = app->getImage("pz_jigsaw_end");
  for (int x : {0, 3, 296, 299}) {
    const Color c = canvasAt(picture.get(), x, 298);
    EXPECT_GT(c.g, c.r + 30) << x;
    EXPECT_GT(c.g, c.b + 30) << x;
  }
}

// The route finder's laptop lies inside the board's frame: nothing of it
// below y 666 (the frame and the bar under it) nor right of its body.
TEST_F(ContentScreensTest, TheRouteFindersLaptopStaysInsideTheFrame) {
  SmartPtr<Image> bg = app->getImage("pz2_gps_bg");
  int outside = 0;
  for (int y = 120; y < 720; ++y)
    for (int x = 40; x < 984; ++x) {
      if (y < 666 && x < 916) continue;
      const Color c = canvasAt(bg.get(), x, y), plain = canvasAt(bg.get(), 20, y);
      outside += c.r != plain.r || c.g != plain.g || c.b != plain.b;
    }
  EXPECT_EQ(outside, 0);
}

// The journal's handwriting stands on the page's rules, on both halves of
// every page of "journal.txt": each line's baseline a few rows above a rule,
// the same few on every line, and no rule runs through any of its letters,
// the descenders' included.
TEST_F(ContentScreensTest, TheJournalsWritingStandsOnThePagesRules) {
  SmartPtr<Image> book = app->getImage("journal_bg");
  // The pictures of each page, as the script lists them.
  std::map<std::string, std::vector<std::string>> pages;
  std::string page;
  for (const auto& line : wordsOf(app, "journal.txt")) {
    ASSERT_GE(line.size(), 2u);
    if (lower(line[0]) == "page") page = lower(line[1]);
    if (lower(line[0]) == "image") pages[page].push_back(line[1]);
  }
  ASSERT_GE(pages.size(), 2u);
  struct Half {
    int left, right;
    std::vector<int> rules, tops;  // the rules' rows and each rule's top row, read at the half's left end
  };
  std::vector<Half> halves = {{92, 502, {}, {}}, {522, 932, {}, {}}};
  for (Half& h : halves) {
    for (int y = 100; y < 700; ++y) {
      const Color c = canvasAt(book.get(), h.left + 28, y);
      if (c.a == 255 && c.r < 230) h.rules.push_back(y);
    }
    for (size_t i = 0; i < h.rules.size(); ++i)
      if (i == 0 || h.rules[i] > h.rules[i - 1] + 1) h.tops.push_back(h.rules[i]);
    ASSERT_GE(h.tops.size(), 10u);
  }
  for (const auto& [name, pictures] : pages) {
    SCOPED_TRACE(name);
    std::set<int> clearances;
    int lines = 0;
    for (const Half& h : halves) {
      // Ink rows of the half: the pictures' opaque pixels.
      std::vector<int> ink(768, 0);
      for (const std::string& picture : pictures) {
        SmartPtr<Image> image = app->getImage(picture.c_str());
        for (int y = 0; y < 768; ++y)
          for (int x = h.left; x < h.right; ++x) ink[y] += canvasAt(image.get(), x, y).a > 128;
      }
      // Each line of writing: a run of rows with ink no taller than a rule's
      // spacing (a taller run is a sketch); its baseline the last row with a
      // third of the line's fullest row.
      const int spacing = h.tops[1] - h.tops[0];
      for (int from = 0; from < 768;) {
        if (!ink[from]) {
          ++from;
          continue;
        }
        int to = from;
        while (to < 768 && ink[to]) ++to;
        if (to - from < spacing) {
          const int fullest = *std::max_element(ink.begin() + from, ink.begin() + to);
          int baseline = from;
          for (int y = from; y < to; ++y)
            if (ink[y] * 3 >= fullest) baseline = y;
          ++lines;
          for (int rule : h.rules) EXPECT_FALSE(rule >= from && rule < to) << "rule " << rule << " crosses " << from << "-" << to - 1;
          const auto under = std::upper_bound(h.tops.begin(), h.tops.end(), baseline);
          ASSERT_NE(under, h.tops.end()) << "no rule under the baseline " << baseline;
          const int clear = *under - baseline - 1;
          EXPECT_TRUE(clear >= 1 && clear <= spacing / 4) << clear << " rows between the baseline " << baseline << " and its rule";
          clearances.insert(clear);
        }
        from = to;
      }
    }
    EXPECT_GT(lines, 0);
    EXPECT_EQ(clearances.size(), 1u) << "the lines do not stand alike on their rules";
  }
}

// The journal's close button stands clear of both pages: its box meets
// neither page's box, as the book's picture draws them.
TEST_F(ContentScreensTest, TheJournalsCloseButtonStandsClearOfItsPages) {
  profile->getCurrentCase()->getJournalPages().add("c01_page1");
  app->pushMode(new GameMode());
  auto* journal = new JournalMode();
  app->pushMode(journal);
  // The close button: the one control in the book's top half.
  std::vector<Rect> tops;
  const auto buttons = journal->getControls();
  for (int i = 0; i < buttons.size(); ++i)
    if (buttons[i]->getBounds().top < 300) tops.push_back(buttons[i]->getBounds());
  ASSERT_EQ(tops.size(), 1u);
  const Rect close = tops[0];
  // The pages: the runs of the paper's cream across the row y 360 (between
  // two rules), each as tall as the cream down its left edge.
  SmartPtr<Image> book = app->getImage("journal_bg");
  auto paper = [&](int x, int y) {
    const Color c = canvasAt(book.get(), x, y);
    return c.a == 255 && c.r >= 230 && c.g >= 215;
  };
  std::vector<Rect> pages;
  for (int x = 0; x < 1024; ++x) {
    if (!paper(x, 360) || (x > 0 && paper(x - 1, 360))) continue;
    int right = x, top = 360, bottom = 360;
    while (right < 1023 && paper(right + 1, 360)) ++right;
    while (top > 0 && paper(x + 4, top - 1)) --top;
    while (bottom < 767 && paper(x + 4, bottom + 1)) ++bottom;
    pages.push_back(Rect(x, top, right + 1, bottom + 1));
  }
  ASSERT_EQ(pages.size(), 2u);
  for (const Rect& page : pages) {
    EXPECT_GT(page.getHeight(), 500);
    EXPECT_FALSE(close.intersects(page)) << close.toString().getChars() << " on " << page.toString().getChars();
  }
}

// The journal's arrows and page number keep off what is written: no page's
// writing and no rule of the book under them; the number stands on a page,
// not on the spine between the pages.
TEST_F(ContentScreensTest, TheJournalsArrowsAndNumberKeepOffItsWriting) {
  for (const char* page : {"c01_page1", "c01_page2"}) profile->getCurrentCase()->getJournalPages().add(page);
  app->pushMode(new GameMode());
  auto* journal = new JournalMode();
  app->pushMode(journal);
  // Each arrow as it shows: the next one on the first page, the other on the
  // last.
  std::vector<Rect> controls;
  for (int page : {0, 1}) {
    journal->showPage(page);
    const auto buttons = journal->getControls();
    for (int i = 0; i < buttons.size(); ++i)
      if (buttons[i]->isVisible() && buttons[i]->getBounds().top > 300) controls.push_back(buttons[i]->getBounds());
  }
  controls.push_back(journal->getPageNumber()->getBounds());
  ASSERT_EQ(controls.size(), 3u);
  SmartPtr<Image> book = app->getImage("journal_bg");
  std::vector<std::string> writing = {"journal_c01_page1", "journal_c01_page2", "journal_c01_sketch"};
  for (const Rect& r : controls) {
    SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top));
    int ink = 0, rules = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        for (const std::string& name : writing) ink += canvasAt(app->getImage(name.c_str()).get(), x, y).a > 0;
        const Color c = canvasAt(book.get(), x, y);
        rules += c.a == 255 && c.b > c.r && c.b > 150;  // the rules' blue-grey on the cream
      }
    EXPECT_EQ(ink, 0);
    EXPECT_EQ(rules, 0);
  }
  const Rect number = journal->getPageNumber()->getBounds();
  const Color under = canvasAt(book.get(), (number.left + number.right) / 2, JournalMode::CONTROLS_Y);
  EXPECT_GT(under.r, 220) << "the page number is not on a page";
}

// In the mill cupboard's close-up every thing stands on a shelf: each patch
// drawn on the back wall ends in the row just above a shelf's top; the jar
// to find stands on a shelf and the rag hangs over a shelf's edge.
TEST_F(ContentScreensTest, TheCupboardsThingsStandOnItsShelves) {
  Image* back = app->getImage("c01_02b_bg").get();
  const Rect area = drawnBox(back);
  ASSERT_GT(area.getWidth(), 40);
  // The wall is one colour along a row: its colour at the close-up's left edge.
  auto wall = [&](int x, int y) {
    const Color a = canvasAt(back, area.left + 2, y), b = canvasAt(back, x, y);
    return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
  };
  // The shelves start at the close-up's left edge and are 14 rows deep.
  std::vector<int> shelves;
  for (int y = area.top + 1; y < area.bottom; ++y)
    if (!wall(area.left + 24, y) && wall(area.left + 24, y - 1)) shelves.push_back(y);
  ASSERT_EQ(shelves.size(), 3u);
  auto onShelf = [&](int y) {
    return std::any_of(shelves.begin(), shelves.end(), [&](int s) { return y >= s && y < s + 14; });
  };
  // Patches of things (4-connected), each with its lowest row.
  const int x0 = area.left + 28, x1 = area.right - 28, w = x1 - x0;
  std::vector<int> seen(static_cast<size_t>(w) * area.getHeight(), 0);
  auto cell = [&](int x, int y) -> int& { return seen[static_cast<size_t>(y - area.top) * w + (x - x0)]; };
  std::map<int, int> standing;  // shelf top -> patches on it
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = x0; x < x1; ++x) {
      if (cell(x, y) || wall(x, y) || onShelf(y)) continue;
      int lowest = y, left = x;
      std::vector<std::pair<int, int>> todo = {{x, y}};
      cell(x, y) = 1;
      while (!todo.empty()) {
        const auto [px, py] = todo.back();
        todo.pop_back();
        lowest = std::max(lowest, py), left = std::min(left, px);
        for (const auto& [nx, ny] : {std::pair{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}})
          if (nx >= x0 && nx < x1 && ny >= area.top && ny < area.bottom && !cell(nx, ny) && !wall(nx, ny) &&
              !onShelf(ny))
            cell(nx, ny) = 1, todo.push_back({nx, ny});
      }
      const bool stands = std::find(shelves.begin(), shelves.end(), lowest + 1) != shelves.end();
      EXPECT_TRUE(stands) << "the patch from (" << left << ", " << y << ") ends in row " << lowest;
      if (stands) ++standing[lowest + 1];
    }
  for (int s : shelves) EXPECT_GE(standing[s], 3) << "the shelf at " << s;
  const Rect jar = drawnBox(app->getImage("jar_p").get());
  EXPECT_NE(std::find(shelves.begin(), shelves.end(), jar.bottom), shelves.end()) << jar.bottom;
  const Rect rag = drawnBox(app->getImage("rag_p").get());
  EXPECT_TRUE(std::any_of(shelves.begin(), shelves.end(), [&](int s) { return rag.top < s && rag.bottom > s + 14; }))
      << rag.top << " to " << rag.bottom;
}

// The tied boat's rope runs unbroken from the post to the boat's iron ring,
// whichever of the two pictures lies on top, passing behind the bridge's
// posts.
TEST_F(ContentScreensTest, TheTiedBoatsRopeRunsFromThePostToTheRing) {
  Image* bridge = app->getImage("c01_01a_bg").get();
  Image* boat = app->getImage("boat_tied").get();
  Image* post = app->getImage("post_tied").get();
  const Rect postBox = drawnBox(app->getImage("post_loose").get());
  ASSERT_GT(postBox.getWidth(), 0);
  auto near = [](const Color& c, int r, int g, int b) {
    return c.a > 128 && std::abs(c.r - r) <= 24 && std::abs(c.g - g) <= 24 && std::abs(c.b - b) <= 24;
  };
  // The ring: the iron grey pixels of the boat.
  const Rect hull = drawnBox(boat);
  double ringX = 0, ringY = 0;
  int iron = 0;
  for (int y = hull.top; y < hull.bottom; ++y)
    for (int x = hull.left; x < hull.right; ++x)
      if (near(canvasAt(boat, x, y), 60, 60, 66)) ringX += x, ringY += y, ++iron;
  ASSERT_GT(iron, 10);
  ringX /= iron, ringY /= iron;
  for (bool boatOnTop : {false, true}) {
    SCOPED_TRACE(boatOnTop ? "the boat on top" : "the post on top");
    auto rope = [&](int x, int y) {
      const Color top = canvasAt(boatOnTop ? boat : post, x, y);
      if (near(top.a > 128 ? top : canvasAt(boatOnTop ? post : boat, x, y), 196, 156, 96)) return true;
      const Color wood = canvasAt(bridge, x, y);  // a post of the bridge in front
      return std::abs(wood.r - 110) <= 4 && std::abs(wood.g - 80) <= 4 && std::abs(wood.b - 50) <= 4 &&
             y > postBox.top + 30 && y < postBox.top + 90;
    };
    // From the rope at the post's left side along the rope's pixels.
    std::set<std::pair<int, int>> reached;
    std::vector<std::pair<int, int>> todo;
    for (int y = postBox.top; y < postBox.bottom; ++y)
      if (rope(postBox.left - 3, y)) todo.push_back({postBox.left - 3, y}), reached.insert(todo.back());
    ASSERT_FALSE(todo.empty());
    double closest = 1e9;
    while (!todo.empty()) {
      const auto [x, y] = todo.back();
      todo.pop_back();
      closest = std::min(closest, std::hypot(x - ringX, y - ringY));
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (x + dx < postBox.left && rope(x + dx, y + dy) && reached.insert({x + dx, y + dy}).second)
            todo.push_back({x + dx, y + dy});
    }
    EXPECT_LE(closest, 7.0) << "the ring at (" << ringX << ", " << ringY << ")";
  }
}

// Every tile of the grid-rotate puzzles shows which way is up: each of its
// quarter turns is a clearly different picture from the upright tile.
TEST_F(ContentScreensTest, EveryRotatingTileLooksDifferentInEachTurn) {
  const struct {
    const char* prefix;
    int tiles;
  } puzzles[] = {{"pz_gt_", 9}, {"pz2_gr_tile_", 4}};
  for (const auto& p : puzzles)
    for (int k = 0; k < p.tiles; ++k) {
      const std::string name = p.prefix + std::to_string(k);
      SmartPtr<Image> tile = app->getImage(name.c_str());
      const int n = tile->getWidth();
      ASSERT_EQ(tile->getHeight(), n) << name;
      // A pixel of the tile turned a quarter clockwise `turns` times.
      auto turned = [&](int turns, int x, int y) {
        for (int t = 0; t < turns; ++t) std::tie(x, y) = std::pair{y, n - 1 - x};
        return canvasAt(tile.get(), x, y);
      };
      constexpr double kTurnApart = 30;  // mean of each pixel's largest channel difference
      for (int turns = 1; turns < 4; ++turns) {
        double sum = 0;
        for (int y = 0; y < n; ++y)
          for (int x = 0; x < n; ++x) {
            const Color a = turned(0, x, y), b = turned(turns, x, y);
            sum += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
          }
        EXPECT_GT(sum / (n * n), kTurnApart) << name << " turned " << turns << " quarter(s)";
      }
    }
}

// The tab puzzle's edge markers show on every tile's outer sides and on its
// top and bottom, which have no tabs, whatever the tiles: they draw nothing.
TEST_F(ContentScreensTest, TheTabPuzzlesEdgeMarkersDrawNothing) {
  int markers = 0;
  for (const auto& words : wordsOf(app, "pz_piclogic.txt"))
    if (words[0] == "PieceMarkers")
      for (size_t i = 1; i < words.size(); ++i, ++markers)
        EXPECT_EQ(drawnBox(app->getImage(words[i].c_str()).get()).getWidth(), 0) << words[i];
  EXPECT_GT(markers, 0);
}

// The bridge's grass grows on the banks: no tuft is drawn over the deck.
TEST_F(ContentScreensTest, NoGrassGrowsOverTheBridgesDeck) {
  Image* bridge = app->getImage("c01_01a_bg").get();
  int grass = 0;
  for (int y = 382; y < 428; ++y)
    for (int x = 204; x < 816; ++x) {
      const Color c = canvasAt(bridge, x, y);
      grass += c.g > c.r + 8;
    }
  EXPECT_EQ(grass, 0);
}

// The back room's dish shows what its odd-one-out's rounds show, whichever
// comes first: each object of the puzzle's script in its main colour (the
// dish showed apples only, and the keys' round may come first).
TEST_F(ContentScreensTest, TheOddOneOutsDishShowsEachOfItsRounds) {
  Image* dish = app->getImage("bowls").get();
  const Rect box = drawnBox(dish);
  int objects = 0;
  for (const auto& line : wordsOf(app, "pz_oddoneout.txt")) {
    if (lower(line[0]) != "item" || line.size() < 2) continue;
    ++objects;
    // The object's main colour: its commonest opaque one.
    Image* object = app->getImage(lower(line[1]).c_str()).get();
    const Rect own = drawnBox(object);
    std::map<std::tuple<int, int, int>, int> counts;
    for (int y = own.top; y < own.bottom; ++y)
      for (int x = own.left; x < own.right; ++x)
        if (const Color c = canvasAt(object, x, y); c.a == 255) ++counts[{c.r, c.g, c.b}];
    ASSERT_FALSE(counts.empty()) << line[1];
    const auto [r, g, b] = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                             return a.second < b.second;
                           })->first;
    int near = 0;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x)
        if (const Color c = canvasAt(dish, x, y); c.a > 200)
          near += std::abs(c.r - r) + std::abs(c.g - g) + std::abs(c.b - b) < 40;
    EXPECT_GE(near, 60) << line[1];
  }
  EXPECT_GE(objects, 2);
}

// The mill's candle stands on the cupboard's top, not in the air over the
// wheel.
TEST_F(ContentScreensTest, TheMillsCandleStandsOnTheCupboard) {
  const Rect candle = drawnBox(app->getImage("candle_p").get(), 128);
  const Rect cupboard = drawnBox(app->getImage("cupboard").get(), 128);
  ASSERT_GT(candle.getWidth(), 0);
  EXPECT_NEAR(candle.bottom, cupboard.top, 2);
  EXPECT_GT(candle.left, cupboard.left);
  EXPECT_LT(candle.right, cupboard.right);
}

// The belfry's slats lie inside their windows' frames: round each window the
// wall is as plain as a little further out on the same row.
TEST_F(ContentScreensTest, TheBelfrysSlatsStayInsideTheirWindows) {
  Image* belfry = app->getImage("c01_03b_bg").get();
  int outside = 0;
  for (int left : {140, 800})
    for (int top = 200; top < 420; top += 36)
      for (int y = top - 6; y < top + 30; ++y)
        for (int x : {left - 6, left - 4, left - 2, left + 121, left + 123, left + 125}) {
          const Color c = canvasAt(belfry, x, y), wall = canvasAt(belfry, left < 512 ? left - 12 : left + 134, y);
          outside += std::abs(c.r - wall.r) > 3 || std::abs(c.g - wall.g) > 3 || std::abs(c.b - wall.b) > 3;
        }
  EXPECT_EQ(outside, 0);
}

// The village cutscenes' backdrop: the bell's rope (its top at (512, 80))
// hangs from the tower's beam, not from the sky; the captions (600 x 60,
// their plate's top 16 pixels above them, centred) stand on a plain plate.
TEST_F(ContentScreensTest, TheVillagesBellHangsInTheTowerAndItsCaptionsStandOnAPlate) {
  Image* village = app->getImage("cs_village_night").get();
  const Color beam = canvasAt(village, 512, 80);
  EXPECT_GT(beam.r, beam.b) << "the rope's top is in the sky";
  Image* plate = app->getImage(HMCutscenePlayer::CAPTION_PLATE).get();
  ASSERT_GE(plate->getHeight(), 16 + 60);
  const int left = (plate->getWidth() - 600) / 2;
  ASSERT_GE(left, 0);
  for (int y = 16; y < 16 + 60 - 4; ++y) {
    int low = 255, high = 0;
    for (int x = left; x < left + 600; ++x) {
      const int r = canvasAt(plate, x, y).r;
      low = std::min(low, r), high = std::max(high, r);
    }
    EXPECT_LE(high - low, 3) << "row " << y;
  }
}

// The title's ghosts are one shape of one tone: down the middle of each, no
// row steps in tone or alpha from the one above (head over body showed a seam).
TEST_F(ContentScreensTest, TheTitlesGhostsHaveNoSeam) {
  for (const char* name : {"mm_layer_e_ghost_01", "mm_layer_h_ghost_02", "mm_layer_j_ghost_03"}) {
    Image* ghost = app->getImage(name).get();
    const Rect body = drawnBox(ghost, 150);
    ASSERT_GT(body.getHeight(), 20) << name;
    const int x = (body.left + body.right) / 2;
    int rows = 0;
    for (int y = body.top + 3; y < body.bottom - 3; ++y) {  // clear of the soft outline
      const Color a = canvasAt(ghost, x, y - 1), b = canvasAt(ghost, x, y);
      if (a.a <= 150 || b.a <= 150) continue;
      ++rows;
      const int step = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
      EXPECT_LE(step, 6) << name << " row " << y;
    }
    EXPECT_GT(rows, body.getHeight() / 2) << name;
  }
}

// The back room's tray shows its puzzle's board: as many rows and columns of
// tiles, each tile's sign nearest in colour to the sign of its board piece.
TEST_F(ContentScreensTest, TheTokenTrayShowsItsPuzzlesBoard) {
  const std::string text = app->getResource("pz2_rmvpairs.txt")->toString().getChars();
  const std::regex piece(R"(set = (\w+), position = \[(\d+), (\d+)\])");
  std::map<std::pair<int, int>, std::string> board;  // (y, x) -> kind
  std::set<int> xs, ys;
  for (auto m = std::sregex_iterator(text.begin(), text.end(), piece); m != std::sregex_iterator(); ++m) {
    const int x = std::stoi((*m)[2]), y = std::stoi((*m)[3]);
    board[{y, x}] = (*m)[1];
    xs.insert(x), ys.insert(y);
  }
  ASSERT_EQ(board.size(), xs.size() * ys.size());
  // A tile's face is pale; its sign, frame and the tray are not.
  auto face = [](const Color& c) { return c.a > 200 && c.r > 200 && c.g > 190 && c.b > 160; };
  // The runs of columns (rows) that hold some face.
  auto runs = [](const std::vector<bool>& has) {
    std::vector<std::pair<int, int>> found;
    for (int i = 0; i < int(has.size()); ++i)
      if (has[i] && (found.empty() || found.back().second != i)) found.push_back({i, i + 1});
      else if (has[i]) found.back().second = i + 1;
    return found;
  };
  Image* tray = app->getImage("tokentray").get();
  const Rect box = drawnBox(tray);
  std::vector<bool> cols(box.getWidth()), rows(box.getHeight());
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (face(canvasAt(tray, x, y))) cols[x - box.left] = rows[y - box.top] = true;
  const auto tileCols = runs(cols), tileRows = runs(rows);
  ASSERT_EQ(tileCols.size(), xs.size());
  ASSERT_EQ(tileRows.size(), ys.size());
  // The mean colour of the pixels that are not face inside a box.
  auto sign = [&](Image* image, int left, int top, int right, int bottom) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const Color c = canvasAt(image, x, y);
        if (c.a > 200 && !face(c)) r += c.r, g += c.g, b += c.b, ++n;
      }
    return n ? std::array<double, 3>{r / n, g / n, b / n} : std::array<double, 3>{0, 0, 0};
  };
  std::map<std::string, std::array<double, 3>> signs;
  for (const auto& [at, kind] : board) {
    Image* tile = app->getImage(("pz2_rp_" + kind).c_str()).get();
    const Rect t = drawnBox(tile);
    const int inset = t.getWidth() / 5;  // inside the tile's frame
    signs[kind] = sign(tile, t.left + inset, t.top + inset, t.right - inset, t.bottom - inset);
  }
  auto row = ys.begin();
  for (size_t i = 0; i < tileRows.size(); ++i, ++row) {
    auto col = xs.begin();
    for (size_t j = 0; j < tileCols.size(); ++j, ++col) {
      const auto shown = sign(tray, box.left + tileCols[j].first + 2, box.top + tileRows[i].first + 2,
                              box.left + tileCols[j].second - 2, box.top + tileRows[i].second - 2);
      std::string nearest;
      double best = 1e9;
      for (const auto& [kind, c] : signs) {
        const double d = std::abs(c[0] - shown[0]) + std::abs(c[1] - shown[1]) + std::abs(c[2] - shown[2]);
        if (d < best) best = d, nearest = kind;
      }
      EXPECT_EQ(nearest, board[std::pair(*row, *col)]) << "tile row " << i << " column " << j;
    }
  }
}

}  // namespace
