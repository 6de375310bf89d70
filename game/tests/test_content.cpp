// The sample case that the build packs beside the program: the start-up over
// it, every name the game asks for, the sample's pictures, cutscenes and
// puzzles and the logo movie. What holds for any correct case (its places,
// scenes and bag) is tested in test_casecontent.cpp.
#include <gtest/gtest.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "anim/animation.h"
#include "anim/particle.h"
#include "core/applog.h"
#include "core/configfile.h"
#include "core/scriptreader.h"
#include "gametestkit.h"
#include "hmcutsceneplayer.h"
#include "hmpuzzles/hmsmm.h"
#include "hmoptionsdialog.h"
#include "hmrealtimecutscene.h"
#include "scenemanager.h"
#include "scene/scenemode.h"
#include "classic/pz-removepairs.h"
#include "classic/pz-swapsort.h"
#include "classic/pz-removeinorder.h"
#include "classic/pz-schedule.h"
#include "classic/pz-pipes.h"
#include "classic/pz-piclogic.h"
#include "hocore/hiddenobjectcore.h"
#include "hocore/scopeeffect.h"
#include "packtool.h"
#include "puzzles/puzzlemodecustomizer.h"
#include "puzzles/suspendablemode.h"
#include "puzzles/treereader.h"
#include "platform/sdltheoravideo.h"
#include "platform/sdlttffont.h"
#include "qel2/error.h"
#include "qel2/resource.h"
#include "qel2/tokenfilereader.h"
#include "ui/custombutton.h"
#include "ui/label.h"
#include "ui/textarea.h"
#include "ui/theme.h"
#include "classic/pz-classification.h"
#include "classic/pz-gear.h"
#include "classic/pz-itemplacing.h"
#include "classic/pz-jigsaw.h"
#include "classic/pz-klotski.h"
#include "classic/pz-matchstick.h"
#include "classic/pz-simon.h"
#include "classic/pz-slider.h"
#include "classic/pz-tv.h"
#include "classic/pz-visualmatch.h"
#include "classic/pz-graphwalking.h"
#include "classic/pz-news.h"
#include "classic/pz-oddoneout.h"
#include "classic/pz-outline.h"
#include "classic/pz-differences.h"
#include "classic/pz-gridrotate.h"
#include "classic/pz-hocore.h"
#include "classic/pz-lock.h"
#include "classic/pz-memory.h"
#include "puzzles/puzzlemodecustomizer.h"
#include "puzzles/suspendablemode.h"

using gametest::TestHMApp;
using Qel::SmartPtr;

namespace {

namespace fs = std::filesystem;

// The folder of the built program, where the content packs are.
fs::path contentFolder() { return fs::path(HM_GAME_EXE).parent_path(); }

// Exposes what a loaded scene holds.
class SceneCore : public HiddenObjectCore {
 public:
  using HiddenObjectCore::m_lGroups;
  using HiddenObjectCore::m_lItems;
  using HiddenObjectCore::m_hItems;
  using HiddenObjectCore::m_pBackground;
  // The game's own keywords of a scene file belong to its scene mode.
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override {
    const Qel::String keyword = tokens.isEmpty() ? Qel::String() : tokens[0].lower();
    if (keyword == "taskline" || keyword == "onfound" || keyword == "scenetype") return true;
    return HiddenObjectCore::processLine(context, tokens, reader);
  }
  void registerVerbs() override {
    HiddenObjectCore::registerVerbs();
    SceneMode::registerSceneVerbs(this);
  }
};

class CallbackRecorder : public ICallbackTarget {
 public:
  void onCallback(int id, intptr_t) override { ids.push_back(id); }
  std::vector<int> ids;
};

// The game's start-up over the built packs, with the TrueType fonts that the
// real platform registers.
class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_old = fs::current_path();
    fs::current_path(contentFolder());
    m_log = home / "test.log";
    openLogPath(m_log.c_str());
    setConfigFileName("hm", "Brightwell\\Hollowmere");
    ASSERT_EQ(TTF_Init(), 0);
    registerFontFactory("TrueType", SmartPtr<FontFactory>(new SDLTTFFactory()));
    app = new TestHMApp();
    try {
      app->onInitApp();
    } catch (const Qel::Exception& e) {
      FAIL() << e.getMessage() << "\n" << TempHome::read(m_log);
    }
  }
  void TearDown() override {
    delete app;
    unregisterFontFactory("TrueType");
    TTF_Quit();
    closeLogFile();
    fs::current_path(m_old);
  }
  void steps(int n, float dt) {
    for (int i = 0; i < n; ++i) app->update(dt);
  }

  struct Sample {
    const char* type;
    const char* script;
  };
  // Each sample puzzle started from its script through the registry, handed
  // to `play`, then ended.
  void playSamples(const std::vector<Sample>& puzzles, const std::function<void(PuzzleMode*)>& play) {
    SuspendableModeManager manager;
    for (const Sample& p : puzzles) {
      SCOPED_TRACE(p.type);
      Qel::List<Qel::String> args;
      args.add(p.script);
      PuzzleMode* puzzle = dynamic_cast<PuzzleMode*>(manager.createMode(p.type, "sample", args));
      ASSERT_NE(puzzle, nullptr);
      // The game's customizer, whose buttons the player sees.
      HMPMC customizer(nullptr, puzzle);
      puzzle->setCustomizer(&customizer);
      try {
        app->pushMode(puzzle);
        steps(3, 0.02f);
        play(puzzle);
      } catch (const Qel::Exception& e) {
        ADD_FAILURE() << e.getMessage();
      }
      steps(2, 0.02f);
      if (app->getTopMode() == static_cast<GameMode*>(puzzle)) puzzle->endMode();
      steps(1, 0.02f);
    }
  }
  // Each sample puzzle unsolved at first, played by `solve`, solved after it.
  void solveSamples(std::initializer_list<Sample> puzzles, const std::function<void(PuzzleMode*)>& solve) {
    playSamples(puzzles, [&](PuzzleMode* puzzle) {
      ASSERT_EQ(puzzle->getEndState(), 500);
      solve(puzzle);
      EXPECT_EQ(puzzle->getEndState(), 501);
      // The solved display does not keep the player waiting: it goes back
      // to the room in under three seconds, sooner on a click where the
      // puzzle lets a click through.
      for (int f = 0; f < 300 && !puzzle->isEnded(); ++f) steps(1, 0.02f);
      ASSERT_TRUE(puzzle->isEnded());
      steps(30, 0.02f);
      puzzle->onMouseButtonDown(1, 512, 384);
      puzzle->onMouseButtonUp(1, 512, 384);
      for (int f = 0; f < 110 && !puzzle->isFinished(); ++f) steps(1, 0.02f);
      EXPECT_TRUE(puzzle->isFinished());
    });
  }

  // The picture's stored pixels (ARGB) decoded from its PNG resource.
  SDL_Surface* decodeStored(const std::string& name) {
    SmartPtr<Qel::Resource> png = app->getResource((name + ".png").c_str());
    SDL_RWops* rw = SDL_RWFromConstMem(png->getData(), png->getSize());
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    EXPECT_NE(loaded, nullptr) << name;
    if (!loaded) return nullptr;
    SDL_Surface* argb = SDL_CreateRGBSurface(SDL_SWSURFACE, loaded->w, loaded->h, 32, 0x00FF0000, 0x0000FF00,
                                             0x000000FF, 0xFF000000);
    SDL_SetAlpha(loaded, 0, 255);
    SDL_BlitSurface(loaded, nullptr, argb, nullptr);
    SDL_FreeSurface(loaded);
    return argb;
  }

  // The picture's pixels (ARGB) on its canvas, as the game places them.
  std::vector<uint32_t> decode(const std::string& name) {
    SDL_Surface* stored = decodeStored(name);
    if (!stored) return {};
    SmartPtr<Image> image = app->getImage(name.c_str());
    SDL_Surface* argb = SDL_CreateRGBSurface(SDL_SWSURFACE, image->getWidth(), image->getHeight(), 32, 0x00FF0000,
                                             0x0000FF00, 0x000000FF, 0xFF000000);
    int x = 0, y = 0;
    image->getDataOffsetXY(x, y);
    SDL_Rect at = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    SDL_SetAlpha(stored, 0, 255);
    SDL_BlitSurface(stored, nullptr, argb, &at);
    SDL_FreeSurface(stored);
    std::vector<uint32_t> pixels;
    for (int y = 0; y < argb->h; ++y) {
      const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(argb->pixels) + y * argb->pitch);
      pixels.insert(pixels.end(), row, row + argb->w);
    }
    SDL_FreeSurface(argb);
    return pixels;
  }

  TempHome home;
  TestHMApp* app = nullptr;
  std::string m_log;
  fs::path m_old;
};

TEST_F(ContentTest, StartUpLoadsTheThemeFontsCursorsAndSoundtrack) {
  std::string log = TempHome::read(m_log);
  EXPECT_NE(log.find("P: Finished onInitApp\n"), std::string::npos) << log;
  EXPECT_STREQ(app->getString("Caption"), "Hollowmere");
  SmartPtr<Theme> theme = app->getTheme();
  ASSERT_TRUE(theme);
  EXPECT_EQ(theme->getDefaultCursor()->getWidth(), 32);
  for (const char* cursor : {"cursor_hourglass", "cursor-examine", "cursor-gears", "cursor-zoomin", "cursor-left",
                             "cursor-right", "cursor-up", "cursor-down"})
    EXPECT_EQ(theme->getCursor(cursor)->getName(), Qel::String(cursor)) << cursor;
  // Every font the game asks for is a TrueType font of the theme, not the
  // built-in fallback.
  for (const char* font : {"Theme::Default", "Theme::Button", "Theme::DialogTitle", "HM::MapLabel", "HM::Dialog",
                           "HM::TipDialog", "HM::Tooltip", "HM::WelcomePlayer", "HM::CreatePlayer",
                           "HM::DeletePlayer", "HM::CutsceneText", "HM::CutsceneName"}) {
    SmartPtr<Font> f = theme->getFont(font);
    ASSERT_TRUE(f) << font;
    EXPECT_NE(dynamic_cast<SDLTrueTypeFont*>(f.get()), nullptr) << font;
  }
  SoundtrackManager* music = app->getSoundtrackManager();
  ASSERT_NE(music, nullptr);
  for (const char* context : {"MainMenu", "Map", "Cinematic", "Scene"})
    EXPECT_TRUE(music->hasContext(Qel::String(context).lower().getChars())) << context;
}

TEST_F(ContentTest, EveryPictureTheGameAsksForResolves) {
  std::vector<std::string> names = {"icon", "splash1", "splash2", "splash_quarrystone", "loadingbar_back",
                                    "loadingbar_front", "case01_map", "case01_map_label", "interface_popup_bg",
                                    "empty", "dialog_box_l", "dialog_box_r", "portrait_mara", "portrait_elder",
                                    "journal_bg", "journal_close", "journal_leftarrow", "journal_rightarrow",
                                    "journal_pagecircle", "cs_btn_skip_normal", "cs_btn_skip_pressed",
                                    "cs_btn_skip_high", "ui_cutscene_dialogue_bg", "ssp_top_label",
                                    "btn_round_selected", "btn_round_unselected", "slider_handle",
                                    "slider_full_bar", "slider_empty_bar", "slider_select_player",
                                    "arrow_up_normal", "arrow_down_normal", "cursor_hourglass", "cursor-examine",
                                    "cursor-gears", "cursor-zoomin", "cursor-left", "cursor-right", "cursor-up",
                                    "cursor-down"};
  for (const char* layer : {"m_background", "l_fog_02", "d_fog_01", "j_ghost_03", "h_ghost_02", "e_ghost_01",
                            "k_trees_04", "i_trees_03", "g_trees_02", "f_trees_01", "c_gradient_overlay", "b_seer",
                            "a_logo_02"})
    names.push_back(std::string("mm_layer_") + layer);
  for (const char* popup : {"game_options", "menu", "quit", "select_player", "create_profile", "delete_player", "tip"})
    names.push_back(std::string("popup_") + popup);
  for (const char* who : {"mara", "elder"})
    for (const char* mood : {"normal", "worried", "surprised"}) names.push_back(std::string(who) + "_" + mood);
  // Location buttons: the picture, pressed and highlighted.
  for (const char* loc : {"loc_bridge", "loc_mill", "loc_room", "loc_archive", "loc_chapel", "loc_belfry"})
    for (const char* suffix : {"", "_p", "_h"}) names.push_back(std::string(loc) + suffix);
  for (const std::string& name : names) EXPECT_TRUE(app->imageExists(name.c_str())) << name;

  // Button pictures by their state suffixes: each state has a picture of
  // its own, and the pictures differ.
  std::vector<std::string> bases = {"mm_change_profile_", "mm_play", "mm_options", "mm_exit", "back_button_",
                                    "btn_ok", "btn_yes", "btn_no", "btn_cancel", "btn_options", "btn_save_exit",
                                    "btn_continue", "btn_next", "btn_ok_", "btn_yes_", "btn_no_", "btn_new_",
                                    "btn_delete_", "btn_select_", "btn_play_"};
  for (const std::string& base : bases) {
    std::string sep = base.back() == '_' ? "" : "_";
    std::set<std::vector<uint32_t>> states;
    for (const char* state : {"normal", "pushed", "highlight"}) {
      std::string name = base + sep + state;
      ASSERT_TRUE(app->imageExists(name.c_str())) << name;
      states.insert(decode(name));
    }
    EXPECT_EQ(states.size(), 3u) << base;
  }
}

// The map centres each location's name under its picture's painted box
// (plus 80 down): the names stand apart, each under its own picture.
TEST_F(ContentTest, EachMapLocationsNameStandsUnderItsOwnPicture) {
  SmartPtr<SceneManager> map(new SceneManager());
  try {
    map->readMap(1);
  } catch (const Qel::Exception& e) {
    FAIL() << e.getMessage();
  }
  std::vector<std::pair<Rect, Rect>> places;  // the picture's box, the name's
  Qel::List<SmartPtr<HMStage>>& stages = map->getStages();
  for (int s = 0; s < stages.size(); ++s)
    for (int i = 0; i < stages[s]->lScenes.size(); ++i) {
      SmartPtr<HMScene> scene = stages[s]->lScenes[i];
      if (scene->label) places.push_back({scene->button->getContentBounds(), scene->label->getBounds()});
    }
  ASSERT_GE(places.size(), 4u);
  for (size_t i = 0; i < places.size(); ++i) {
    const auto& [picture, name] = places[i];
    SCOPED_TRACE(picture.toString().getChars());
    EXPECT_LT(picture.getWidth() * picture.getHeight(), 1024 * 768 / 16);
    EXPECT_NEAR(name.getCenter().x, picture.getCenter().x, 1.0);
    EXPECT_TRUE(name.getTop() > picture.getCenter().y && name.getTop() < picture.getBottom() + 40);
    for (size_t j = 0; j < places.size(); ++j)
      if (j != i) {
        EXPECT_FALSE(name.intersects(places[j].second)) << places[j].second.toString().getChars();
        EXPECT_FALSE(name.intersects(places[j].first)) << places[j].first.toString().getChars();
      }
  }
}

// The roads run below the places: no dash of a road lies under a place's
// picture, which shows the map through it once the place is done.
TEST_F(ContentTest, NoRoadRunsUnderAMapPlace) {
  SmartPtr<SceneManager> map(new SceneManager());
  try {
    map->readMap(1);
  } catch (const Qel::Exception& e) {
    FAIL() << e.getMessage();
  }
  const std::vector<uint32_t> background = decode("case01_map");
  int places = 0;
  Qel::List<SmartPtr<HMStage>>& stages = map->getStages();
  for (int s = 0; s < stages.size(); ++s)
    for (int i = 0; i < stages[s]->lScenes.size(); ++i) {
      SmartPtr<HMScene> scene = stages[s]->lScenes[i];
      if (!scene->label) continue;
      ++places;
      const Rect picture = scene->button->getContentBounds();
      SCOPED_TRACE(picture.toString().getChars());
      const double cx = picture.getCenter().x, cy = picture.getCenter().y, radius = picture.getWidth() / 2.0;
      int road = 0;
      for (int y = std::max(0, picture.getTop()); y < std::min(768, picture.getBottom()); ++y)
        for (int x = std::max(0, picture.getLeft()); x < std::min(1024, picture.getRight()); ++x) {
          if (std::hypot(x - cx, y - cy) > radius) continue;
          const uint32_t p = background[y * 1024 + x];
          road += std::abs(int(p >> 16 & 0xFF) - 120) < 16 && std::abs(int(p >> 8 & 0xFF) - 80) < 16 &&
                  std::abs(int(p & 0xFF) - 40) < 16;
        }
      EXPECT_EQ(road, 0);
    }
  EXPECT_GE(places, 4);
}

// The case's plate is the map's only panel: round the plate the map
// background shows no parchment of a panel of its own.
TEST_F(ContentTest, NoPanelPeeksOutUnderTheMapsPlate) {
  const Rect plate = app->getImage("case01_map_label")->getDataRect();
  const std::vector<uint32_t> map = decode("case01_map");
  const Rect around(std::max(0, plate.getLeft() - 24), std::max(0, plate.getTop() - 24),
                    std::min(1024, plate.getRight() + 24), std::min(768, plate.getBottom() + 24));
  int parchment = 0;
  for (int y = around.getTop(); y < around.getBottom(); ++y)
    for (int x = around.getLeft(); x < around.getRight(); ++x) {
      if (plate.contains(x, y)) continue;
      const uint32_t p = map[y * 1024 + x];
      const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
      if (r > 200 && g > 180 && b > 140) ++parchment;
    }
  EXPECT_EQ(parchment, 0) << plate.toString().getChars();
}

// The player chooser's picture: its title stands above the first name's
// row (y 238), and the scroll thumb (x 663, its top from 249 to 442) runs
// between the arrows inside the frame.
TEST_F(ContentTest, TheChoosersTitleAndThumbStayInTheirPlaces) {
  SmartPtr<Image> back = app->getImage("popup_select_player");
  const int w = back->getWidth(), left = (1024 - w) / 2, top = (768 - back->getHeight()) / 2;
  const std::vector<uint32_t> popup = decode("popup_select_player");
  int title = 0;
  for (int y = 238; y < 238 + 40; ++y)
    for (int x = left; x < left + w; ++x) {
      const uint32_t p = popup[(y - top) * w + (x - left)];
      if (std::abs(int(p >> 16 & 0xFF) - 250) < 12 && std::abs(int(p >> 8 & 0xFF) - 225) < 12 &&
          std::abs(int(p & 0xFF) - 160) < 12)
        ++title;
    }
  EXPECT_EQ(title, 0);
  SmartPtr<Image> thumb = app->getImage("slider_select_player"), up = app->getImage("arrow_up_normal");
  const Rect frame(left, top, left + w, top + back->getHeight());
  for (int y : {249, 442}) {
    const Rect r(663, y, 663 + thumb->getWidth(), y + thumb->getHeight());
    EXPECT_EQ(frame.intersect(r), r) << y;
    EXPECT_LE(r.getRight(), 658 + up->getWidth()) << y;
    EXPECT_LE(r.getBottom(), 458) << y;  // the down arrow's top
  }
  EXPECT_LE(224 + up->getHeight(), 249);
}

// Every control of the options screen has its words on the screen's
// picture: right of each round button, left of each slider.
TEST_F(ContentTest, EveryOptionsControlHasItsWords) {
  HMGameOptionsDialog* dialog = new HMGameOptionsDialog();
  app->pushMode(dialog);
  SmartPtr<Image> back = app->getImage("popup_game_options");
  const int w = back->getWidth(), left = (1024 - w) / 2, top = (768 - back->getHeight()) / 2;
  const std::vector<uint32_t> popup = decode("popup_game_options");
  // Pixels of the words' ink in the screen box.
  auto ink = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const int px = x - left, py = y - top;
        if (px < 0 || py < 0 || px >= w || py >= back->getHeight()) continue;
        const uint32_t p = popup[py * w + px];
        if (std::abs(int(p >> 16 & 0xFF) - 235) < 16 && std::abs(int(p >> 8 & 0xFF) - 225) < 16 &&
            std::abs(int(p & 0xFF) - 205) < 16)
          ++n;
      }
    return n;
  };
  int controls = 0;
  for (RadioGroup* group : {&dialog->getScreenModeGroup(), &dialog->getDifficultyGroup(), &dialog->getCursorGroup()})
    for (int i = 0; i < group->size(); ++i) {
      SmartPtr<RadioButton> radio = group->get(i);
      int x = 0, y = 0, rw = 0, rh = 0;
      radio->getPositionInts(x, y);
      radio->getSizeInts(rw, rh);
      EXPECT_GT(ink(x + rw + 2, y, x + rw + 60, y + rh), 20) << "round button at " << x << "," << y;
      ++controls;
    }
  for (const SmartPtr<HSlider>& slider : {dialog->getMusicSlider(), dialog->getSoundSlider()}) {
    const Rect bar = slider->getBounds();
    EXPECT_GT(ink(bar.getLeft() - 100, bar.getTop() - 4, bar.getLeft(), bar.getBottom() + 4), 20)
        << "slider at " << bar.toString().getChars();
    ++controls;
  }
  EXPECT_EQ(controls, 8);
  dialog->endMode();
}

// No picture is blank: each shows many colours, and no one colour covers
// almost all of a picture that is not transparent around its content.
TEST_F(ContentTest, PicturesHaveRealContent) {
  for (const char* name : {"splash1", "splash_quarrystone", "mm_layer_m_background", "loadingbar_front",
                           "case01_map", "journal_bg", "popup_quit", "c01_01a_bg", "mara_normal",
                           "interface_popup_bg"}) {
    std::vector<uint32_t> pixels = decode(name);
    std::map<uint32_t, size_t> counts;
    for (uint32_t p : pixels) ++counts[p];
    size_t largest = 0;
    for (const auto& [colour, n] : counts) largest = std::max(largest, n);
    EXPECT_GT(counts.size(), 50u) << name;
    EXPECT_LT(largest, pixels.size() / 2) << name;
  }
}

// The title drifts each mist left by half its width, again and again: the
// mist reaches past the screen's right edge all the way, and its two halves
// are the same, so the start of each drift shows the same picture as the end
// of the last.
TEST_F(ContentTest, TheTitlesMistDriftsWithoutAnEdge) {
  for (const char* name : {"mm_layer_l_fog_02", "mm_layer_d_fog_01"}) {
    SmartPtr<Image> image = app->getImage(name);
    const int w = image->getWidth(), h = image->getHeight();
    ASSERT_GE(w / 2, 1024) << name;
    const std::vector<uint32_t> pixels = decode(name);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * h) << name;
    int differ = 0, misty = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w / 2; ++x) {
        const uint32_t left = pixels[y * w + x], right = pixels[y * w + x + w / 2];
        differ += left != right;
        misty += (left >> 24) != 0;
      }
    EXPECT_EQ(differ, 0) << name;
    EXPECT_GT(misty, 1024 * 60) << name;
  }
}

// A tip's arrow points down at its position: the insertion point of every
// frame is the tip of the arrow at its lowest, over the middle of its shaft.
// The new-map tip's arrow (at (970, 660), from the scene verb "enablestagescene")
// and its burst (975, 674) point at the HUD's Map button, the first button
// below them, and the arrow covers no button.
TEST_F(ContentTest, TipArrowsPointAtWhatTheyShow) {
  SmartPtr<Animation> arrow = app->getAnimation("help_arrow.anim");
  ASSERT_TRUE(arrow);
  const Qel::String seq = arrow->getDefaultSequence();
  int lowest = -1000;
  std::vector<Rect> drawn;
  for (int i = 0; i < arrow->getFrameCount(seq.getChars()); ++i) {
    SmartPtr<Image> frame = arrow->getFrameImage(seq.getChars(), i);
    const Rect r = frame->getDataRect();  // from the insertion point
    EXPECT_LE(std::abs(r.left + r.right), 1) << i;
    EXPECT_LE(r.bottom, 0) << i;
    lowest = std::max(lowest, r.bottom);
    drawn.push_back(r);
  }
  EXPECT_GE(lowest, -1);
  auto button = [&](const char* name) {
    SmartPtr<Image> image = app->getImage(name);
    Rect r = image->getDataRect();
    r.offset(image->getInsX(), image->getInsY());  // drawn at (0, 0)
    return r;
  };
  const Rect map = button("interface_map_normal"), menu = button("interface_menu_normal");
  EXPECT_TRUE(map.left <= 970 && 970 < map.right && map.top > 674 && map.top - 674 < 40)
      << map.left << "," << map.top << " " << map.right << "," << map.bottom;
  EXPECT_GT(menu.top, map.top);
  for (Rect r : drawn) {
    r.offset(970, 660);
    EXPECT_FALSE(r.intersects(menu));
    EXPECT_FALSE(r.intersects(map));
  }
}

// Every picture stores only its painted box: each edge of the stored pixels
// holds a pixel that is not clear (the ".spec" side file keeps the box's
// place on the canvas).
TEST_F(ContentTest, EveryPictureStoresOnlyItsPaintedPixels) {
  int pictures = 0;
  for (const char* pack : {"common.dat", "hud.dat", "journal.dat", "characters.dat", "case1.dat", "puzzles.dat",
                           "cinematics.dat"}) {
    for (const QarPack::EntryInfo& entry : QarPack::listPack((contentFolder() / pack).string())) {
      const std::string& file = entry.name;
      if (file.size() < 4 || file.substr(file.size() - 4) != ".png") continue;
      ++pictures;
      SDL_Surface* stored = decodeStored(file.substr(0, file.size() - 4));
      ASSERT_NE(stored, nullptr) << file;
      auto painted = [&](int x, int y) {
        return (static_cast<const uint32_t*>(stored->pixels)[y * (stored->pitch / 4) + x] >> 24) != 0;
      };
      bool top = false, bottom = false, left = false, right = false;
      for (int x = 0; x < stored->w; ++x) top = top || painted(x, 0), bottom = bottom || painted(x, stored->h - 1);
      for (int y = 0; y < stored->h; ++y) left = left || painted(0, y), right = right || painted(stored->w - 1, y);
      const bool blank = stored->w == 1 && stored->h == 1;
      EXPECT_TRUE(blank || (top && bottom && left && right))
          << file << " " << stored->w << "x" << stored->h << " stores clear rows or columns";
      SDL_FreeSurface(stored);
    }
  }
  EXPECT_GT(pictures, 600);
}

// A place done on the case map bursts into sparks that are over with its
// half-second flash: a done place shows no sparkles.
TEST_F(ContentTest, ADoneMapPlacesSparksAreOverWithItsFlash) {
  class Map : public GameMode {};
  auto* map = new Map();
  app->pushMode(map);
  ParticleEmitter burst(map);
  burst.loadEmitter("map_location_done.emitter");
  burst.setPosition(Point(512.0f, 384.0f));
  burst.emit(40);
  map->addParticles(burst.detachParticles());
  ASSERT_EQ(map->getParticles().size(), 40);
  for (int i = 0; i < 25; ++i) app->update(0.02f);
  EXPECT_EQ(map->getParticles().size(), 0);
}

TEST_F(ContentTest, SoundsAnimationsEmittersAndScriptsResolve) {
  // Sounds and music, as WAV resources with a RIFF head.
  for (const char* sound : {"button_click", "pop_up_open", "pop_up_close", "vo_mara_01", "vo_elder_01", "vo_mara_02",
                            "bell", "music_mainmenu", "music_map", "music_cinematic", "music_scene",
                            // the sounds scene play and the puzzles play by name
                            "bees", "chaos_loop", "click_penalty", "collect_object_inventory", "evil_laugh",
                            "face_found", "get_interactive_item", "hint_recharged", "hm_sting_ho_complete",
                            "hm_sting_scene_complete", "st_reveal", "wrong_click", "correct", "incorrect"}) {
    SmartPtr<Qel::Resource> wav = app->getResource((std::string(sound) + ".wav").c_str());
    ASSERT_GT(wav->getSize(), 1000) << sound;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(wav->getData()), 4), "RIFF") << sound;
  }
  for (const char* anim : {"mm_bee.anim", "help_arrow.anim"}) {
    SmartPtr<Animation> a = app->getAnimation(anim);
    ASSERT_TRUE(a) << anim;
    Qel::String seq = a->getDefaultSequence();
    EXPECT_GE(a->getFrameCount(seq.getChars()), 4) << anim;
  }
  {
    // The menu's bee (its sprite at (-26, -38)) waits out of sight before and
    // after each flight, and crosses the screen between.
    SmartPtr<Animation> bee = app->getAnimation("mm_bee.anim");
    const Qel::String seq = bee->getDefaultSequence();
    auto drawn = [&](int i) {
      SmartPtr<Image> image = bee->getFrameImage(seq.getChars(), i);
      const Point at = Point(-26, -38) - image->getInsPoint();
      return Rect(static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(at.x) + image->getWidth(),
                  static_cast<int>(at.y) + image->getHeight());
    };
    auto outOfSight = [](const Rect& r) { return r.right <= 0 || r.left >= 1024 || r.bottom <= 0 || r.top >= 768; };
    const int frames = bee->getFrameCount(seq.getChars());
    EXPECT_TRUE(outOfSight(drawn(0)));
    EXPECT_TRUE(outOfSight(drawn(frames - 1)));
    const Rect middle = drawn(frames / 2);
    EXPECT_TRUE(middle.left > 0 && middle.right < 1024 && middle.top > 0 && middle.bottom < 768);
  }
  for (const char* file : {"map_location_appear.emitter", "map_location_done.emitter"}) {
    SmartPtr<ParticleEmitter> e(new ParticleEmitter(nullptr));
    e->loadEmitter(file);
    EXPECT_GT(e->getMaxParticles(), 0) << file;
  }
  for (const char* text : {"c01_map.txt", "journal.txt", "pz_bells.txt", "soundtrack.txt", "DejaVuSans.ttf",
                           "DejaVuSans-Bold.ttf"})
    EXPECT_TRUE(app->getResource(text)) << text;
  EXPECT_TRUE(fs::is_regular_file(contentFolder() / "brightwell.ogv"));
  EXPECT_TRUE(fs::is_directory(contentFolder() / "lang"));
}

// The miller's notes are seen through the magnifying glass: its art, drawn
// at twice its size, shows at half size as the back room's 600 x 400
// close-up, and the two small drawings lie where the page shows them.
TEST_F(ContentTest, TheNotesCloseUpIsSeenThroughTheMagnifyingGlass) {
  SceneCore* core = new SceneCore();
  app->pushMode(core);
  core->loadScene("c01_puzzles_notes.hos");
  ASSERT_EQ(core->getScopeEffects().size(), 1);
  auto* glass = dynamic_cast<MagnifyingGlass*>(core->getScopeEffects()[0]);
  ASSERT_NE(glass, nullptr);
  EXPECT_FLOAT_EQ(glass->getZoom(), 2.0f);
  ASSERT_TRUE(core->m_pBackground);
  const Rect page = core->m_pBackground->getContentBounds();
  EXPECT_EQ(std::vector<int>({page.left, page.top, page.right, page.bottom}), std::vector<int>({212, 184, 812, 584}));
  const struct {
    const char* item;
    int x, y;
  } drawings[] = {{"inkkey", 732, 274}, {"inkbell", 362, 554}};
  for (const auto& d : drawings) {
    SCOPED_TRACE(d.item);
    ASSERT_TRUE(core->m_hItems.hasKey(d.item));
    SmartPtr<Sprite> sprite = core->m_hItems.get(d.item)->pSprite;
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 0.5f);
    const Rect r = sprite->getContentBounds();
    EXPECT_TRUE(r.left <= d.x && d.x <= r.right && r.top <= d.y && d.y <= r.bottom)
        << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
    EXPECT_LT(r.right - r.left, 40);  // small: the glass is needed
  }
  app->removeMode(core);
  delete core;
}

// A close-up's picture fills the close-up frame's opening (screen x 30 to
// 994, y 22 to 674): no strip of the scene below shows round it.
TEST_F(ContentTest, EachCloseUpsPictureFillsTheFramesOpening) {
  for (const char* file : {"c01_02b.hos", "c01_03a_niche.hos", "c01_01a_hos.hos"}) {
    SCOPED_TRACE(file);
    SceneCore* core = new SceneCore();
    app->pushMode(core);
    core->loadScene(file);
    ASSERT_TRUE(core->m_pBackground);
    const Rect r = core->m_pBackground->getContentBounds();
    EXPECT_TRUE(r.left <= 30 && r.top <= 22 && r.right >= 994 && r.bottom >= 674)
        << r.left << "," << r.top << " - " << r.right << "," << r.bottom;
    app->removeMode(core);
    delete core;
  }
}

// The boat and its rope lie behind the bridge's posts: where the bridge's
// picture shows a post, their pictures are clear.
TEST_F(ContentTest, TheBoatAndItsRopeLieBehindTheBridgesPosts) {
  const std::vector<uint32_t> bridge = decode("c01_01a_bg");
  ASSERT_EQ(bridge.size(), 1024u * 768u);
  const uint32_t post = 0xFF000000u | (110u << 16) | (80u << 8) | 50u;
  for (const char* name : {"post_tied", "boat_tied", "boat", "boat_loose"}) {
    SCOPED_TRACE(name);
    const std::vector<uint32_t> pixels = decode(name);
    ASSERT_EQ(pixels.size(), bridge.size());
    int posts = 0, overPosts = 0, overWater = 0;
    for (int y = 462; y < 500; ++y)
      for (int x = 520; x < 820; ++x) {
        const size_t i = static_cast<size_t>(y) * 1024 + x;
        const bool shown = (pixels[i] >> 24) != 0;
        if (bridge[i] == post) {
          ++posts;
          overPosts += shown;
        } else {
          overWater += shown;
        }
      }
    EXPECT_GT(posts, 0);
    EXPECT_EQ(overPosts, 0);
    EXPECT_GT(overWater, 0);
  }
}

// The case's classic puzzles start from their scripts and deal with the
// case's pictures.
TEST_F(ContentTest, TheSampleClassicPuzzlesStartFromTheirScripts) {
  playSamples({{"SwapSort", "pz_swapsort.txt"}, {"RemovePairs", "pz_removepairs.txt"}}, [&](PuzzleMode* puzzle) {
    if (auto* swap = dynamic_cast<PuzzleSwapSort*>(puzzle)) {
      ASSERT_EQ(swap->getGroups().size(), 1);
      EXPECT_EQ(swap->getGroups()[0]->lItems.size(), 3);
      EXPECT_FALSE(swap->isSolved());
    }
    if (auto* pairs = dynamic_cast<PuzzleRemovePairs*>(puzzle)) {
      EXPECT_EQ(pairs->getSteps().size(), 2);
      EXPECT_EQ(pairs->getCurrentStep()->countItems(), 6);
      EXPECT_EQ(pairs->getState(), 0);
    }
  });
}

// Every classic puzzle that a scene starts offers a way out (its close
// button, to solve it later) and a skip that counts towards being usable.
TEST_F(ContentTest, EveryStartedClassicPuzzleOffersAWayOutAndASkip) {
  std::vector<gametest::StartedPuzzle> started;
  for (const gametest::StartedPuzzle& p : gametest::startedPuzzles(app))
    if (p.type != "Puzzle") started.push_back(p);
  ASSERT_GE(started.size(), 20u);
  std::vector<Sample> samples;
  for (const gametest::StartedPuzzle& p : started) samples.push_back({p.type.c_str(), p.script.c_str()});
  playSamples(samples, [&](PuzzleMode* puzzle) {
    auto* customizer = dynamic_cast<HMPMC*>(puzzle->getCustomizer());
    ASSERT_NE(customizer, nullptr);
    SmartPtr<Button> later = customizer->getSolveLaterButton();
    EXPECT_TRUE(later && later->isVisible() && later->isEnabled());
    SmartPtr<Button> skip = customizer->getSkipButton();
    ASSERT_TRUE(skip && skip->isVisible());
    const float counted = customizer->getSkipCounted();
    steps(5, 0.1f);
    EXPECT_GT(customizer->getSkipCounted(), counted);
  });
}

// The classic puzzles' own buttons with words (the strip's arrows, the
// lamp's goal) wear the game's look, never the engine's plain fallback,
// and show their words as written (no quotes).
TEST_F(ContentTest, EveryStartedClassicPuzzlesButtonsAreTheGamesAndReadAsWritten) {
  std::vector<gametest::StartedPuzzle> started;
  for (const gametest::StartedPuzzle& p : gametest::startedPuzzles(app))
    if (p.type != "Puzzle") started.push_back(p);
  std::vector<Sample> samples;
  for (const gametest::StartedPuzzle& p : started) samples.push_back({p.type.c_str(), p.script.c_str()});
  int buttons = 0;
  playSamples(samples, [&](PuzzleMode* puzzle) {
    const auto controls = puzzle->getControls();
    for (int i = 0; i < controls.size(); ++i) {
      auto* button = dynamic_cast<Button*>(controls[i].get());
      if (!button || dynamic_cast<CustomButton*>(button)) continue;
      ++buttons;
      SCOPED_TRACE(button->getText().getChars());
      EXPECT_NE(button->getStyle(), Qel::String("system::defaultbutton"));
      EXPECT_TRUE(app->getTheme()->hasButtonStyle(button->getStyle().getChars()));
      EXPECT_EQ(std::string(button->getText().getChars()).find('"'), std::string::npos);
    }
  });
  EXPECT_GE(buttons, 3);
}

// The opening and the ending.
TEST_F(ContentTest, TheTimelineCutscenesPlayToTheirEnd) {
  // Each one's control timeline ends it at this many tenths of a second.
  const struct {
    const char* movie;
    int end;
  } movies[] = {{"c01_00_village.xml", 58}, {"c01_99_ending.xml", 88}};
  for (const auto& m : movies) {
    SCOPED_TRACE(m.movie);
    CallbackRecorder target;
    HMCutscenePlayer* player = new HMCutscenePlayer(m.movie);
    player->setCallback(&target, 3, 4);
    app->pushMode(player);
    int frames = 0;
    while (frames < 150 && player->getState() != GameMode::STATE_ENDED) {
      steps(1, 0.1f);
      ++frames;
    }
    EXPECT_GE(frames, m.end - 3) << TempHome::read(m_log);
    EXPECT_LE(frames, m.end + 4);
    EXPECT_EQ(target.ids.size(), 1u);
  }
  EXPECT_STREQ(app->getString("CS_TITLE"), "Brightwell, at dusk");
  EXPECT_STREQ(app->getString("CS_END_QUIET"), "Brightwell sleeps quietly again.");
}

// Every caption of the timeline cutscenes stands on one line inside its
// box (a second line would cross the plate's edge below it).
TEST_F(ContentTest, TheTimelineCutscenesCaptionsFitOnOneLine) {
  const std::regex timeline("<Timeline [^>]*type=\"TextTimeline\"[^>]*font=\"([^\"]+)\" width=\"(\\d+)\" "
                            "height=\"(\\d+)\"[^>]*>([^]*?)</Timeline>");
  const std::regex caption(" id=\"([A-Za-z0-9_]+)\"");
  int captions = 0;
  for (const char* movie : {"c01_00_village.xml", "c01_99_ending.xml"}) {
    SmartPtr<Qel::Resource> r = app->getResource(movie);
    const std::string text(reinterpret_cast<const char*>(r->getData()), static_cast<size_t>(r->getSize()));
    for (std::sregex_iterator t(text.begin(), text.end(), timeline), end; t != end; ++t) {
      const std::string font = (*t)[1], frames = (*t)[4];
      const int width = std::stoi((*t)[2]), height = std::stoi((*t)[3]);
      for (std::sregex_iterator c(frames.begin(), frames.end(), caption); c != end; ++c) {
        const std::string id = (*c)[1];
        SCOPED_TRACE(std::string(movie) + ": " + id);
        TextArea area(font.c_str(), app->getString(id.c_str()), width, height);
        const Rect bounds = area.getTextRect();
        EXPECT_LT(bounds.bottom - bounds.top, 2 * area.getFont()->getLineHeight());
        EXPECT_LE(area.getFont()->getTextWidth(app->getString(id.c_str())), width + 20);
        ++captions;
      }
    }
  }
  EXPECT_GE(captions, 8);
}

TEST_F(ContentTest, TheDialogueCutsceneShowsItsVoicedLinesToTheEnd) {
  CallbackRecorder owner;
  HMRealtimeCutscene* scene = new HMRealtimeCutscene(&owner, "c01_00_intro.txt");
  app->pushMode(scene);
  // The talk has the map without the case's plate behind it, the whole
  // screen over: the plate is gone once the talk has faded in.
  ASSERT_TRUE(scene->getBackground());
  EXPECT_EQ(std::string(scene->getBackground()->getImage()->getName().getChars()), "case01_map");
  const Rect covered = scene->getBackground()->getDrawnBounds();
  EXPECT_TRUE(covered.left <= 0 && covered.top <= 0 && covered.right >= 1023 && covered.bottom >= 767)
      << covered.toString().getChars();
  std::vector<std::string> shown;
  for (int i = 0; i < 20 && scene->getState() != GameMode::STATE_ENDED; ++i) {
    steps(40, 0.1f);
    if (scene->getState() == GameMode::STATE_ENDED) break;
    std::string text = scene->getTextLabel()->getText().getChars();
    if (shown.empty() || shown.back() != text) shown.push_back(text);
    scene->getNextButton()->triggerCallback();
  }
  steps(40, 0.1f);
  EXPECT_EQ(scene->getState(), GameMode::STATE_ENDED);
  ASSERT_EQ(shown.size(), 3u) << TempHome::read(m_log);
  EXPECT_EQ(shown[0], app->getString("vo_mara_01"));
  EXPECT_EQ(shown[1], app->getString("vo_elder_01"));
  EXPECT_EQ(shown[2], app->getString("vo_mara_02"));
}

// The lines of a script resource as the engine's token reader cuts them
// (quotes group words; comments and empty lines are left out).
std::vector<std::vector<std::string>> scriptLines(GameApp* app, const char* name) {
  SmartPtr<Qel::Resource> r = app->getResource(name);
  std::string text(reinterpret_cast<const char*>(r->getData()), static_cast<size_t>(r->getSize()));
  Qel::TokenFileReader reader(text.c_str());
  std::vector<std::vector<std::string>> lines;
  while (!reader.atEnd()) {
    reader.nextLine();
    Qel::List<Qel::String>& tokens = reader.getTokens();
    std::vector<std::string> words;
    for (int i = 0; i < tokens.size(); ++i) words.push_back(tokens[i].getChars());
    if (!words.empty()) lines.push_back(words);
  }
  return lines;
}

// The loading screen's lists: one name a line, each of something there.
TEST_F(ContentTest, PreloadListsNameWhatExists) {
  struct List {
    const char* file;
    std::function<bool(const std::string&)> exists;
  } lists[] = {{"preload-images.txt", [&](const std::string& n) { return app->imageExists(n.c_str()); }},
               {"preload-anims.txt", [&](const std::string& n) { return app->hasResource(n.c_str()); }},
               {"preload-sound.txt", [&](const std::string& n) { return app->hasResource((n + ".wav").c_str()); }},
               {"preload-music.txt", [&](const std::string& n) { return app->hasResource((n + ".wav").c_str()); }},
               {"preload-emitter.txt", [&](const std::string& n) { return app->hasResource(n.c_str()); }}};
  for (const List& l : lists) {
    auto lines = scriptLines(app, l.file);
    EXPECT_FALSE(lines.empty()) << l.file;
    for (const auto& line : lines) {
      ASSERT_EQ(line.size(), 1u) << l.file;
      EXPECT_TRUE(l.exists(line[0])) << l.file << ": " << line[0];
    }
  }
}

// The puzzle tree: its head, pieces with states, actions and a fade, a
// solution and an ending; clicking the wheels through their actions solves it.
TEST_F(ContentTest, ThePuzzleTreeReadsAndItsActionsReachTheSolution) {
  SmartPtr<Qel::Resource> r = app->getResource("pz_bells.txt");
  std::string text(reinterpret_cast<const char*>(r->getData()), static_cast<size_t>(r->getSize()));
  TreeReader reader(text.c_str());
  SmartPtr<Object> root = reader.getRoot();
  ASSERT_TRUE(root);
  SmartPtr<Value> backgrounds = root->getPath("/puzzle/mode/backgrounds");
  ASSERT_TRUE(backgrounds && backgrounds->asArray());
  EXPECT_TRUE(app->imageExists(backgrounds->asArray()->get(0)->toString().getChars()));
  SmartPtr<Value> ending = root->getPath("/puzzle/mode/ending/sequence");
  ASSERT_TRUE(ending && ending->asArray());
  // The ending: its sound, a wait for a click, the sound faded out (the
  // "Solved!" plate is the host's, as for every puzzle).
  EXPECT_EQ(ending->asArray()->size(), 3);
  EXPECT_TRUE(app->hasResource((root->getString("/puzzle/sfx/done", "") + ".wav").getChars()));

  SmartPtr<Value> pieces = root->getPath("/puzzle/pieces");
  ASSERT_TRUE(pieces && pieces->asArray());
  ASSERT_EQ(pieces->asArray()->size(), 3);
  std::map<std::string, std::string> current, wanted;
  std::map<std::string, Object*> byId;
  int fades = 0;
  for (int i = 0; i < 3; ++i) {
    Object* piece = pieces->asArray()->get(i)->asObject();
    ASSERT_NE(piece, nullptr);
    std::string id = piece->getString("/id", "").getChars();
    byId[id] = piece;
    current[id] = piece->getString("/startstate", "").getChars();
    SmartPtr<Value> states = piece->getPath("/states");
    ASSERT_TRUE(states && states->asObject());
    Qel::List<Qel::String> names = states->asObject()->getNames();
    EXPECT_EQ(names.size(), 3);
    for (int n = 0; n < names.size(); ++n)
      EXPECT_TRUE(app->imageExists(
          piece->getString((Qel::String("/states/") + names[n] + "/image").getChars(), "").getChars()));
    SmartPtr<Value> solution = piece->getPath("/solution/states");
    ASSERT_TRUE(solution && solution->asArray());
    wanted[id] = solution->asArray()->get(0)->toString().getChars();
    SmartPtr<Value> transitions = piece->getPath("/transitions");
    if (transitions && transitions->asArray())
      for (int t = 0; t < transitions->asArray()->size(); ++t) {
        std::string type = transitions->asArray()->get(t)->asObject()->getString("/type", "").getChars();
        EXPECT_TRUE(type == "fadeIn" || type == "fadeOut") << type;
        ++fades;
      }
  }
  EXPECT_GT(fades, 0);
  EXPECT_NE(current, wanted);
  // Click a wheel: run the stateChange commands of its state's onClick.
  auto click = [&](const std::string& id) {
    std::string path = "/states/" + current[id] + "/actions/onClick/commands";
    SmartPtr<Value> commands = byId[id]->getPath(path.c_str());
    ASSERT_TRUE(commands && commands->asArray()) << path;
    for (int c = 0; c < commands->asArray()->size(); ++c) {
      Object* command = commands->asArray()->get(c)->asObject();
      if (command->getString("/type", "") != "stateChange") continue;
      std::string target = command->getString("/target", "").getChars();
      ASSERT_TRUE(byId.count(target)) << target;
      std::string state = command->getString("/state", "").getChars();
      ASSERT_TRUE(byId[target]->getPath(("/states/" + state).c_str())) << state;
      current[target] = state;
    }
  };
  for (auto& [id, piece] : byId)
    for (int i = 0; i < 3 && current[id] != wanted[id]; ++i) click(id);
  EXPECT_EQ(current, wanted);
}

// The logo movie beside the program: pictures and sound, played to its end.
TEST_F(ContentTest, TheLogoMoviePlaysToItsEnd) {
  SDLTheoraVideo movie;
  ASSERT_TRUE(movie.open((contentFolder() / "brightwell.ogv").string().c_str()));
  EXPECT_TRUE(movie.hasTheora());
  EXPECT_TRUE(movie.hasVorbis());
  // It fills the screen.
  EXPECT_EQ(movie.getWidth(), 1024);
  EXPECT_EQ(movie.getHeight(), 768);
  movie.play();
  int steps = 0;
  std::set<uint32_t> colours;
  while (!movie.isFinished() && steps < 100) {
    SmartPtr<Image> image = movie.update(1.0f / 15);
    if (image && steps % 10 == 0) {
      image->lock();
      for (int x = 0; x < image->getWidth(); x += 4) {
        Color c = image->getPixel(x, image->getHeight() / 2);
        colours.insert(static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b) << 16);
      }
      image->unlock();
    }
    ++steps;
  }
  EXPECT_TRUE(movie.isFinished());
  // Two seconds at 15 frames a second.
  EXPECT_GE(steps, 29);
  EXPECT_LE(steps, 34);
  EXPECT_EQ(movie.getFramesDecoded(), 30);
  EXPECT_GT(colours.size(), 10u);
}

TEST(ContentPacks, EveryPackOfTheStartUpIsBuilt) {
  for (const char* pack : {"common.dat", "scripts.dat", "music.dat", "audio.dat", "hud.dat", "journal.dat",
                           "characters.dat", "case1.dat", "case2.dat", "puzzles.dat", "cinematics.dat",
                           "cutscenes.dat"}) {
    std::vector<QarPack::EntryInfo> entries = QarPack::listPack((contentFolder() / pack).string());
    EXPECT_FALSE(entries.empty()) << pack;
  }
}

// The sample jigsaws, scattered and with a strip: every piece put at its
// place and dropped solves them; the scattered one shows its end image first.
TEST_F(ContentTest, TheSampleJigsawsStartAndAreSolvedByPlacingEveryPiece) {
  for (const char* script : {"pz_jigsaw.txt", "pz_jigsaw_strip.txt"}) {
    SCOPED_TRACE(script);
    SuspendableModeManager manager;
    Qel::List<Qel::String> args;
    args.add(script);
    PuzzleJigsaw* jz = dynamic_cast<PuzzleJigsaw*>(manager.createMode("Jigsaw", "jigsaw", args));
    ASSERT_NE(jz, nullptr);
    PuzzleModeCustomizer customizer(nullptr, jz);
    jz->setCustomizer(&customizer);
    app->pushMode(jz);
    ASSERT_EQ(jz->getPieces().size(), 4);
    const bool strip = jz->getInventory() != nullptr;
    EXPECT_EQ(strip, std::string(script) == "pz_jigsaw_strip.txt");
    for (int k = 0; k < 4; ++k) {
      // Taken from the strip or the board, turned upright, put in place;
      // a loose piece shows the picture's own colours.
      SmartPtr<ItemPiece> p = jz->getPiece(k);
      EXPECT_EQ(p->getSprite()->getTint(), Color(255, 255, 255, 255)) << k;
      p->getSprite()->setImage(p->m_pImage);
      p->getSprite()->setRotation(0);
      p->getSprite()->setPosition(jz->getOffset() + p->m_pImage->getInsPoint());
      jz->getSpriteDragger()->setDraggable(SmartPtr<Draggable>(p.get()), false);
      jz->onPieceDropped();
      EXPECT_EQ(jz->getPiece(k)->m_nState, ItemPiece::STATE_PLACED) << k;
    }
    if (!strip) {
      EXPECT_EQ(jz->getPhase(), PuzzleJigsaw::PHASE_END_IMAGE);
      steps(45, 0.1f);
    }
    EXPECT_EQ(jz->getEndState(), PuzzleMode::ID_SOLVED);
    steps(40, 0.1f);
    EXPECT_NE(app->getTopMode(), static_cast<GameMode*>(jz));
  }
}


// Each jigsaw of the back room makes a picture of its own: its pieces laid
// together on their canvas differ from every other jigsaw's in most pixels.
TEST_F(ContentTest, EachJigsawMakesAPictureOfItsOwn) {
  std::map<std::string, std::vector<uint32_t>> made;  // script -> its pieces laid together
  for (const gametest::StartedPuzzle& p : gametest::startedPuzzles(app)) {
    std::vector<std::string> pieces;
    if (p.type == "Jigsaw") {
      for (const std::vector<std::string>& line : scriptLines(app, p.script.c_str()))
        if (line.size() >= 2 && line[0] == "ItemPiece") pieces.push_back(line[1]);
    } else if (p.instance == "jigsaw2") {
      TreeReader reader(app->getResource(p.script.c_str())->toString().getChars());
      SmartPtr<Value> list = reader.getRoot()->getPath("/puzzle/pieces");
      ASSERT_TRUE(list && list->asArray()) << p.script;
      for (int i = 0; i < list->asArray()->size(); ++i)
        pieces.push_back(list->asArray()->get(i)->asObject()->getString("/states/default/image", "").getChars());
    } else {
      continue;
    }
    ASSERT_FALSE(pieces.empty()) << p.script;
    std::vector<uint32_t> picture;
    for (const std::string& piece : pieces) {
      const std::vector<uint32_t> pixels = decode(piece);
      picture.resize(std::max(picture.size(), pixels.size()), 0);
      for (size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] >> 24) picture[i] = pixels[i];
    }
    made[p.script] = picture;
  }
  EXPECT_EQ(made.size(), 3u);
  for (auto a = made.begin(); a != made.end(); ++a)
    for (auto b = std::next(a); b != made.end(); ++b) {
      size_t same = 0;
      const size_t n = std::min(a->second.size(), b->second.size());
      for (size_t i = 0; i < n; ++i) {
        const uint32_t x = a->second[i], y = b->second[i];
        int far = 0;
        for (int shift : {0, 8, 16}) far = std::max(far, std::abs(int((x >> shift) & 255) - int((y >> shift) & 255)));
        same += far < 24;
      }
      EXPECT_LT(same * 2, n) << a->first << " and " << b->first << " make the same picture";
    }
}

// The sample placing puzzles start from their scripts through the registry
// and are solved with their own moves.
TEST_F(ContentTest, TheSamplePlacingPuzzlesStartAndAreSolved) {
  solveSamples({{"Matchsticks", "pz_matchsticks.txt"},
                {"Klotski", "pz_klotski.txt"},
                {"ItemPlacing", "pz_itemplacing.txt"},
                {"Gears", "pz_gears.txt"},
                {"Classification", "pz_classification.txt"}},
               [&](PuzzleMode* puzzle) {
    // A pick (press and release in place) and a second click where the
    // piece goes.
    auto pickAndPut = [&](const Point& from, const Point& to) {
      const int x = static_cast<int>(from.x), y = static_cast<int>(from.y);
      puzzle->onMouseButtonDown(1, x, y);
      puzzle->onMouseButtonUp(1, x, y);
      puzzle->onMouseMove(static_cast<int>(to.x), static_cast<int>(to.y));
      puzzle->onMouseButtonUp(1, static_cast<int>(to.x), static_cast<int>(to.y));
    };
    if (auto* ms = dynamic_cast<PuzzleMatchstick*>(puzzle)) {
      ASSERT_EQ(ms->getSticks().size(), 3);
      pickAndPut(ms->getSticks()[2]->getSprite()->getPosition(), ms->getPlaces()[2]->ptPosition);
    }
    if (auto* kl = dynamic_cast<PuzzleKlotski*>(puzzle)) {
      ASSERT_EQ(kl->getPieces().size(), 2);
      // The brown block up one cell, then the gold block right until it stops.
      kl->onMouseButtonDown(1, 552, 384);
      kl->onMouseMove(552, 304);
      kl->onMouseButtonUp(1, 552, 304);
      kl->onMouseButtonDown(1, 392, 384);
      kl->onMouseMove(700, 384);
      kl->onMouseButtonUp(1, 700, 384);
      EXPECT_TRUE(kl->getPieces()[0]->bLocked);
    }
    if (auto* ip = dynamic_cast<PuzzleItemPlacing*>(puzzle)) {
      ASSERT_EQ(ip->getItems().size(), 3);
      const Point corners[] = {Point(362, 150), Point(512, 150), Point(362, 250)};
      // The scatter may leave crates overlapping: the topmost crate still
      // waiting is taken each time, so the press never lands on another.
      bool placed[3] = {false, false, false};
      for (int n = 0; n < 3; ++n) {
        int i = -1;
        for (int k = 0; k < 3; ++k)
          if (!placed[k] && (i < 0 || ip->getItems()[k]->pSprite->getLayer() > ip->getItems()[i]->pSprite->getLayer()))
            i = k;
        placed[i] = true;
        const Rect b = ip->getItems()[i]->pSprite->getBounds();
        const Point grab(static_cast<float>(b.left + 10), static_cast<float>(b.top + 10));
        pickAndPut(grab, corners[i] + Point(10, 10));
        EXPECT_EQ(ip->getItems()[i]->pSprite->getBounds().getTopLeft(), corners[i]) << i;
      }
    }
    if (auto* gr = dynamic_cast<PuzzleGear*>(puzzle)) {
      ASSERT_EQ(gr->getGears().size(), 5);
      for (int i = 2; i < 5; ++i) {
        const Point from = gr->getGears()[i]->pSprite->getPosition();
        pickAndPut(from, gr->peg(i - 1, 1)->ptPosition);
        EXPECT_TRUE(gr->getGears()[i]->bPlaced) << i;
      }
    }
    if (auto* cl = dynamic_cast<PuzzleClassification*>(puzzle)) {
      ASSERT_EQ(cl->getItems().size(), 4);
      const Point targets[] = {Point(700, 300), Point(300, 300), Point(760, 380), Point(360, 380)};
      for (int i = 0; i < 4; ++i) pickAndPut(cl->getItems()[i]->pSprite->getBounds().getCenter(), targets[i]);
    }
  });
}

// The sample order, schedule, pipes and tile puzzles start from their
// scripts through the registry and are solved with their own moves.
TEST_F(ContentTest, TheSampleOrderScheduleAndTilePuzzlesStartAndAreSolved) {
  solveSamples({{"RemoveInOrder", "pz_removeinorder.txt"},
                {"Schedule", "pz_schedule.txt"},
                {"Pipes", "pz_pipes.txt"},
                {"PictureLogic", "pz_piclogic.txt"}},
               [&](PuzzleMode* puzzle) {
    auto click = [&](int x, int y) {
      puzzle->onMouseButtonDown(1, x, y);
      puzzle->onMouseButtonUp(1, x, y);
    };
    auto drag = [&](const Point& from, const Point& to) {
      const int x0 = static_cast<int>(from.x), y0 = static_cast<int>(from.y);
      const int x1 = static_cast<int>(to.x), y1 = static_cast<int>(to.y);
      // The platform's mouse follows: a drag without the button held is
      // lost, and a drop reads the pointer.
      app->platform->setMouseButtonDown(1, true);
      app->platform->setMousePosition(x0, y0);
      puzzle->onMouseButtonDown(1, x0, y0);
      for (int i = 1; i <= 4; ++i) {
        const int x = x0 + (x1 - x0) * i / 4, y = y0 + (y1 - y0) * i / 4;
        app->platform->setMousePosition(x, y);
        puzzle->onMouseMove(x, y);
      }
      app->platform->setMouseButtonDown(1, false);
      puzzle->onMouseButtonUp(1, x1, y1);
      steps(2, 0.02f);
    };
    if (auto* ro = dynamic_cast<PuzzleRemoveInOrder*>(puzzle)) {
      // The crate is what is cleared, not a piece: the last piece taken
      // off it ends the puzzle.
      ASSERT_EQ(ro->getItems().size(), 3);
      click(370, 442);  // the lower plank, still covered: blocked
      EXPECT_FALSE(ro->getItems()[0]->bRemoved);
      EXPECT_EQ(ro->findItemAt(Point(500, 520)), nullptr);
      // The sack, the upper plank, the lower plank.
      const Point order[] = {Point(470, 400), Point(602, 340), Point(370, 442)};
      for (int i = 0; i < 3; ++i) {
        EXPECT_NE(ro->getEndState(), PuzzleMode::ID_SOLVED) << i;
        EXPECT_EQ(ro->findItemAt(order[i]), ro->getItems()[2 - i]) << i;
        click(static_cast<int>(order[i].x), static_cast<int>(order[i].y));
        EXPECT_TRUE(ro->getItems()[2 - i]->bRemoved) << i;
      }
      EXPECT_EQ(ro->getEndState(), PuzzleMode::ID_SOLVED);
    }
    if (auto* sc = dynamic_cast<PuzzleSchedule*>(puzzle)) {
      ASSERT_EQ(sc->getItems().size(), 3);
      ASSERT_EQ(sc->getSlots().size(), 4);
      // Mill at dawn, bake in the afternoon, sell in the evening; noon is closed.
      const int slots[] = {0, 2, 3};
      for (int i = 0; i < 3; ++i) {
        const Rect b = sc->getItems()[i]->pLooseDraggable->getSprite()->getBounds();
        drag(b.getCenter(), sc->getSlots()[slots[i]]->rcArea.getCenter());
        EXPECT_EQ(sc->getItems()[i]->pSlot, sc->getSlots()[slots[i]]) << i;
      }
    }
    if (auto* pp = dynamic_cast<PuzzlePipes*>(puzzle)) {
      ASSERT_EQ(pp->getPipes().size(), 3);
      // Each piece end to end from the tank's outlet at (252, 300).
      for (int i = 0; i < 3; ++i) {
        const Rect b = pp->getPipes()[i]->getSprite()->getBounds();
        drag(b.getCenter(), Point(static_cast<float>(252 + 160 * i + 80 + 3), 303));
        EXPECT_EQ(pp->getPipes()[i]->getSprite()->getPosition(), Point(static_cast<float>(252 + 160 * i), 280)) << i;
      }
    }
    if (auto* pl = dynamic_cast<PuzzlePictureLogic*>(puzzle)) {
      ASSERT_EQ(pl->getTiles().size(), 6);
      ASSERT_EQ(pl->getColumns(), 3);
      // B A C / F E D: swap the first two, then the outer two of the second row.
      const int swaps[][2] = {{0, 1}, {3, 5}};
      for (const auto& s : swaps) {
        for (int cell : s) click(382 + 130 * (cell % 3), 314 + 130 * (cell / 3));
        steps(40, 0.02f);
      }
    }
  });
}

// The planks' end as its script declares it: no picture of its own (the
// game's "Solved!" plate is the one end sign, and nothing points at a spot
// a piece leaves), its words from the string tables, and the end runs as
// soon as the last piece is taken, with no click to wait for.
TEST_F(ContentTest, TheClassicEndDisplaysShowAsTheirScriptsDeclare) {
  playSamples({{"RemoveInOrder", "pz_removeinorder.txt"}}, [&](PuzzleMode* puzzle) {
    ASSERT_NE(dynamic_cast<PuzzleRemoveInOrder*>(puzzle), nullptr);
    EXPECT_TRUE(puzzle->getEndForegrounds().isEmpty());
    EXPECT_TRUE(puzzle->getForegroundsUntilEnd().isEmpty());
    EXPECT_FALSE(puzzle->getEndForegroundWaitClick());
    EXPECT_FLOAT_EQ(puzzle->getTimeToEnd(), 2.5f);
    EXPECT_FLOAT_EQ(puzzle->getTimeToEndSkipMin(), 1.0f);
    const Rect clip = puzzle->getClipRect();
    EXPECT_EQ(std::vector<int>({clip.left, clip.top, clip.right, clip.bottom}), std::vector<int>({300, 300, 724, 584}));
    std::set<std::string> words;
    Qel::List<SmartPtr<Sprite>> sprites = puzzle->getSprites();
    for (int i = 0; i < sprites.size(); ++i)
      if (auto* label = dynamic_cast<Label*>(sprites[i].get())) words.insert(label->getText().getChars());
    EXPECT_EQ(words, (std::set<std::string>{
                         "Only what lies free can be taken.",
                         "The sack lies on a plank, the planks on the crate: take them from the top down."}));
    puzzle->onCallback(PuzzleMode::ID_SOLVED, 0);
    steps(1, 0.02f);
    EXPECT_TRUE(puzzle->isEnded());
  });
}

// The sample click puzzles start from their scripts through the registry
// and are solved with clicks as a player would make them.
TEST_F(ContentTest, TheSampleClickPuzzlesStartAndAreSolved) {
  solveSamples({{"Memory", "pz_memory.txt"},
                {"GridRotate", "pz_gridrotate.txt"},
                {"Lock", "pz_lock.txt"},
                {"Differences", "pz_differences.txt"},
                {"HiddenObjects", "pz_hiddenobjects.txt"}},
               [&](PuzzleMode* puzzle) {
    auto click = [&](const Point& at, int button = 1) {
      const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
      puzzle->onMouseMove(x, y);
      puzzle->onMouseButtonDown(button, x, y);
      puzzle->onMouseButtonUp(button, x, y);
    };
    if (auto* mm = dynamic_cast<PuzzleMemory*>(puzzle)) {
      ASSERT_EQ(mm->getPieces().size(), 5);
      // A mismatch first, then each pair; the star turns by itself.
      auto cardOf = [&](const char* name, const MemoryPiece* other) -> MemoryPiece* {
        for (int i = 0; i < mm->getPieces().size(); ++i)
          if (mm->getPieces()[i] != other && mm->getPieces()[i]->sName == Qel::String(name)) return mm->getPieces()[i];
        return nullptr;
      };
      MemoryPiece* sun = cardOf("pz_mm_sun", nullptr);
      MemoryPiece* moon = cardOf("pz_mm_moon", nullptr);
      ASSERT_TRUE(sun && moon);
      click(sun->pCover->getBounds().getCenter());
      click(moon->pCover->getBounds().getCenter());
      EXPECT_EQ(mm->getOpenState(), 2);
      steps(static_cast<int>(PuzzleMemory::WRONG_PAIR_SECONDS / 0.02f) + 10, 0.02f);
      EXPECT_EQ(mm->getOpenState(), 0);
      for (const char* name : {"pz_mm_sun", "pz_mm_moon"}) {
        MemoryPiece* first = cardOf(name, nullptr);
        click(first->pCover->getBounds().getCenter());
        click(cardOf(name, first)->pCover->getBounds().getCenter());
        steps(60, 0.02f);
      }
      EXPECT_EQ(mm->getPairsFound(), 2);
      // The turn, then the final pause.
      for (int f = 0; f < 100 && !mm->getLastPiece()->pPicture->isVisible(); ++f) steps(1, 0.02f);
      EXPECT_TRUE(mm->getLastPiece()->pPicture->isVisible());
      for (int f = 0; f < 100 && puzzle->getEndState() != PuzzleMode::ID_SOLVED; ++f) steps(1, 0.02f);
    }
    if (auto* gr = dynamic_cast<PuzzleGridRotate*>(puzzle)) {
      ASSERT_EQ(gr->getItems().size(), 9);
      // Each tile turned the quicker way until it stands upright.
      for (int i = 0; i < 9; ++i) {
        Sprite* tile = gr->getItems()[i]->pSprite.get();
        for (int k = 0; k < 4 && static_cast<int>(tile->getRotation()) % 360 != 0; ++k)
          click(tile->getPosition(), static_cast<int>(tile->getRotation()) % 360 == 270 ? 1 : 3);
        EXPECT_EQ(static_cast<int>(tile->getRotation()) % 360, 0) << i;
      }
    }
    if (auto* lk = dynamic_cast<PzLock*>(puzzle)) {
      ASSERT_EQ(lk->getReelSprites().size(), 3);
      EXPECT_EQ(lk->getFramesPerReel(), 20);
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 10 && lk->getFrames()[r] != lk->getSolution()[r]; ++k) {
          click(lk->getReelSprites()[r]->getContentBounds().getCenter());
          steps(10, 0.02f);
        }
      steps(2, 0.02f);
      EXPECT_TRUE(lk->isSolved());
      ASSERT_TRUE(lk->getEndSprite());
      // The open lock stays clear of the title above it (its words end by y 106).
      EXPECT_GE(lk->getEndSprite()->getContentBounds().top, 108);
    }
    if (auto* df = dynamic_cast<PuzzleDifferences*>(puzzle)) {
      ASSERT_EQ(df->getDiffs().size(), 3);
      EXPECT_EQ(df->getHalfWidth(), 512);
      // The bird (right only) clicked where it is missing on the left, the
      // window (left only) on the right, the flower on the left.
      const Point bird = df->getDiffs()[0]->lSprites[0]->getContentBounds().getCenter();
      const Point window = df->getDiffs()[2]->lSprites[0]->getContentBounds().getCenter();
      // The markers go to the middle of each picture.
      for (int d = 0; d < 3; ++d) {
        Sprite* spot = df->getDiffs()[d]->lSprites[0].get();
        EXPECT_LT((spot->getBounds().getCenter() - spot->getContentBounds().getCenter()).length(), 1.5f) << d;
      }
      click(Point(20, 740));  // a wrong click
      EXPECT_EQ(puzzle->getCustomizer()->getClickTimes().size(), 1);
      click(bird - Point(512, 0));
      click(window + Point(512, 0));
      EXPECT_TRUE(df->getDiffs()[0]->bFound);
      EXPECT_TRUE(df->getDiffs()[2]->bFound);
      df->showHint();
      click(df->getDiffs()[1]->lSprites[0]->getContentBounds().getCenter());
    }
    if (auto* ho = dynamic_cast<PzHoCore*>(puzzle)) {
      EXPECT_EQ(ho->countItemsToFind(SmartPtr<HOGroup>()), 3);
      for (const char* name : {"pzho_shell", "pzho_spoon", "pzho_acorn"}) {
        ASSERT_TRUE(ho->getItem(name)) << name;
        click(ho->getItem(name)->pSprite->getContentBounds().getCenter());
        steps(100, 0.02f);
      }
      EXPECT_EQ(ho->countItemsToFind(SmartPtr<HOGroup>()), 0);
      steps(10, 0.02f);
    }
  });
}

// The differences mirror the pointer onto the other picture only over the
// two pictures: never over the title or the buttons above them, where a
// second pointer would stray. Every difference lies within that band.
TEST_F(ContentTest, TheDifferencesMirrorThePointerOnlyOverTheirPictures) {
  playSamples({{"Differences", "pz_differences.txt"}}, [&](PuzzleMode* puzzle) {
    auto* df = dynamic_cast<PuzzleDifferences*>(puzzle);
    ASSERT_NE(df, nullptr);
    const Rect band = df->getBackgroundRect();
    EXPECT_EQ(df->getHalfWidth(), 512);
    for (int d = 0; d < df->getDiffs().size(); ++d)
      for (int k = 0; k < df->getDiffs()[d]->lSprites.size(); ++k) {
        const Rect r = df->getDiffs()[d]->lSprites[k]->getContentBounds();
        EXPECT_EQ(band.intersect(r), r) << d;
      }
    PuzzleModeCustomizer* customizer = puzzle->getCustomizer();
    for (const SmartPtr<Button>& b : {customizer->getSkipButton(), customizer->getSolveLaterButton()}) {
      ASSERT_TRUE(b);
      EXPECT_FALSE(band.intersects(b->getBounds())) << b->getX() << "," << b->getY();
    }
  });
}

// The puzzle's own buttons (skip and close, in the top corners) cover
// nothing a player has to find, and the differences' buttons stand on the
// dark backdrop round the two pictures, not over them.
TEST_F(ContentTest, TheClassicPuzzlesButtonsCoverNothingToBeFound) {
  playSamples({{"Differences", "pz_differences.txt"}, {"HiddenObjects", "pz_hiddenobjects.txt"}}, [&](PuzzleMode* puzzle) {
    PuzzleModeCustomizer* customizer = puzzle->getCustomizer();
    std::vector<Rect> buttons;
    for (const SmartPtr<Button>& b :
         {customizer->getHintButton(), customizer->getSkipButton(), customizer->getSolveLaterButton()})
      if (b && b->isVisible()) buttons.push_back(b->getBounds());
    ASSERT_FALSE(buttons.empty());
    std::vector<Rect> toFind;
    if (auto* df = dynamic_cast<PuzzleDifferences*>(puzzle)) {
      for (int d = 0; d < static_cast<int>(df->getDiffs().size()); ++d)
        for (int k = 0; k < static_cast<int>(df->getDiffs()[d]->lSprites.size()); ++k) {
          // Found in either picture.
          const Rect r = df->getDiffs()[d]->lSprites[k]->getContentBounds();
          const int shift = r.left < df->getHalfWidth() ? df->getHalfWidth() : -df->getHalfWidth();
          toFind.push_back(r);
          toFind.push_back(Rect(r.left + shift, r.top, r.right + shift, r.bottom));
        }
      const std::vector<uint32_t> backdrop = decode("pz_df_bg");
      ASSERT_EQ(backdrop.size(), 1024u * 768u);
      for (const Rect& b : buttons) {
        int bright = 0;
        for (int y = std::max(b.top, 0); y < std::min(b.bottom, 768); ++y)
          for (int x = std::max(b.left, 0); x < std::min(b.right, 1024); ++x) {
            const uint32_t p = backdrop[y * 1024 + x];
            bright += std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) > 64;
          }
        EXPECT_EQ(bright, 0) << "button at " << b.left << "," << b.top << " over a picture";
      }
    }
    if (auto* ho = dynamic_cast<PzHoCore*>(puzzle))
      for (const char* name : {"pzho_shell", "pzho_spoon", "pzho_acorn"})
        toFind.push_back(ho->getItem(name)->pSprite->getContentBounds());
    ASSERT_GE(toFind.size(), 3u);
    for (const Rect& b : buttons)
      for (const Rect& f : toFind)
        EXPECT_FALSE(b.intersects(f)) << "button at " << b.left << "," << b.top << " over " << f.left << "," << f.top;
  });
}

// The differences' title stands where the other puzzles' titles do, and
// the two pictures below it lie inside the frame's opening (x 30 to 994,
// y 22 to 674), centred in the room between the title and the opening's
// foot: no wide empty band under them.
TEST_F(ContentTest, TheDifferencesPicturesStandUnderTheTitleCentredInTheFrame) {
  playSamples({{"Differences", "pz_differences.txt"}}, [&](PuzzleMode* puzzle) {
    ASSERT_NE(dynamic_cast<PuzzleDifferences*>(puzzle), nullptr);
    const Rect band = puzzle->getBackgrounds().getTail()->getContentBounds();
    const std::vector<uint32_t> backdrop = decode("pz_df_bg");
    ASSERT_EQ(backdrop.size(), 1024u * 768u);
    // The title's rows: its light letters above the pictures.
    int first = -1, last = -1;
    for (int y = 0; y < band.top; ++y)
      for (int x = 30; x < 994; ++x) {
        const uint32_t p = backdrop[y * 1024 + x];
        if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 180) {
          if (first < 0) first = y;
          last = y;
        }
      }
    ASSERT_GE(first, 0);
    EXPECT_GE(first, 66) << "the title is squeezed into the top border";
    EXPECT_LE(last, 112);
    EXPECT_GE(band.left, 30);
    EXPECT_LE(band.right, 994);
    const int above = band.top - last, below = 674 - band.bottom;
    EXPECT_GE(above, 8);
    EXPECT_GE(below, 8);
    EXPECT_LE(std::abs(above - below), 24) << above << " above, " << below << " below";
  });
}

// No classic puzzle of the back room has its own buttons (solve later, skip)
// over anything of the puzzle: its board, pieces, slots, labels. Only the
// backdrop, which fills the screen, lies under them. Nothing of the puzzle
// reaches under the game's HUD bar either. Dealt layouts are dealt anew at
// every start, so each puzzle starts several times.
TEST_F(ContentTest, TheClassicPuzzlesButtonsCoverNothingOfThePuzzle) {
  constexpr int kHudTop = 682;  // the top edge of the HUD bar over the puzzle
  std::vector<gametest::StartedPuzzle> classic;
  for (const gametest::StartedPuzzle& p : gametest::startedPuzzles(app))
    if (p.type != "Puzzle") classic.push_back(p);
  ASSERT_GE(classic.size(), 20u);
  std::vector<Sample> puzzles;
  for (const gametest::StartedPuzzle& p : classic)
    for (int deal = 0; deal < 4; ++deal) puzzles.push_back({p.type.c_str(), p.script.c_str()});
  size_t at = 0;
  playSamples(puzzles, [&](PuzzleMode* puzzle) {
    ++at;
    PuzzleModeCustomizer* customizer = puzzle->getCustomizer();
    std::vector<Sprite*> buttons;
    for (const SmartPtr<Button>& b :
         {customizer->getHintButton(), customizer->getSkipButton(), customizer->getSolveLaterButton()})
      if (b && b->isVisible()) buttons.push_back(b.get());
    // The skip's fill and its word are the skip button's own pictures.
    auto* game = dynamic_cast<HMPMC*>(customizer);
    Sprite* fill = game && game->getSkip() ? game->getSkip()->getFill().get() : nullptr;
    Sprite* label = game && game->getSkip() ? game->getSkip()->getLabel().get() : nullptr;
    const Qel::List<SmartPtr<Sprite>> sprites = puzzle->getSprites();
    for (int i = 0; i < sprites.size(); ++i) {
      Sprite* sprite = sprites[i].get();
      if (!sprite->isVisible() || sprite == fill || sprite == label || std::find(buttons.begin(), buttons.end(), sprite) != buttons.end())
        continue;
      const Rect r = sprite->getContentBounds();
      if (r.getWidth() <= 0 || r.getHeight() <= 0 || r.getWidth() * r.getHeight() > 1024 * 768 / 2) continue;
      EXPECT_LE(r.bottom, kHudTop) << "a sprite at " << r.left << "," << r.top << " reaches under the HUD";
      for (Sprite* b : buttons) {
        const Rect br = b->getBounds();
        EXPECT_FALSE(br.intersects(r)) << "the button at " << br.left << "," << br.top
                                       << " over a sprite at " << r.left << "," << r.top << " to " << r.right << ","
                                       << r.bottom;
      }
    }
    // What a backdrop (a picture over the whole screen) draws under a button
    // is plain: no board, slot or label painted there, only its shading;
    // and nothing it draws runs on under the HUD's message panel.
    if (at % 4 != 1) return;
    int backdrops = 0;
    for (int i = 0; i < sprites.size(); ++i) {
      Sprite* sprite = sprites[i].get();
      const Rect r = sprite->getBounds();
      if (!sprite->isVisible() || !sprite->getImage() || r.left != 0 || r.top != 0 || r.getWidth() != 1024 ||
          r.getHeight() != 768)
        continue;
      const std::string name = sprite->getImage()->getName().getChars();
      // A trimmed picture placed on a whole-screen canvas is a piece, not a
      // backdrop: its drawn part was checked above.
      const std::vector<uint32_t> backdrop = decode(name);
      if (backdrop.size() != 1024u * 768u) continue;
      ++backdrops;
      // The spread of lightness over a box, counting only pixels drawn.
      const auto spread = [&](int left, int top, int right, int bottom) {
        int low = 255, high = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, 768); ++y)
          for (int x = std::max(left, 0); x < std::min(right, 1024); ++x) {
            const uint32_t p = backdrop[y * 1024 + x];
            if ((p >> 24) < 128) continue;
            const int light = static_cast<int>(std::max({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}));
            low = std::min(low, light);
            high = std::max(high, light);
          }
        return std::max(high - low, 0);
      };
      for (Sprite* b : buttons) {
        const Rect br = b->getBounds();
        EXPECT_LE(spread(br.left, br.top, br.right, br.bottom), 40)
            << name << ": the button at " << br.left << "," << br.top << " over something the backdrop draws";
      }
      EXPECT_LE(spread(140, kHudTop + 2, 884, kHudTop + 20), 40)
          << name << ": something the backdrop draws runs under the HUD";
    }
    EXPECT_GT(backdrops, 0);
  });
}

// A backdrop carries its puzzle's title, so no two kinds of puzzle of the
// back room share one (the two jigsaws, one kind, may).
TEST_F(ContentTest, EachPuzzleOfTheBackRoomHasABackdropOfItsOwnKind) {
  std::map<std::string, std::set<std::string>> kinds;  // backdrop -> kinds of puzzle on it
  const std::vector<gametest::StartedPuzzle> started = gametest::startedPuzzles(app);
  for (const gametest::StartedPuzzle& p : started) {
    if (p.type == "Puzzle") {
      // A tree puzzle: its kind is its instance name, its backdrops a list.
      TreeReader reader(app->getResource(p.script.c_str())->toString().getChars());
      SmartPtr<Value> backgrounds = reader.getRoot()->getPath("/puzzle/mode/backgrounds");
      if (!backgrounds || !backgrounds->asArray()) continue;
      for (int i = 0; i < backgrounds->asArray()->size(); ++i)
        kinds[backgrounds->asArray()->get(i)->toString().getChars()].insert(p.instance);
    } else {
      for (const std::vector<std::string>& line : scriptLines(app, p.script.c_str()))
        if (line.size() >= 2 && line[0] == "Background") kinds[line[1]].insert(p.type);
    }
  }
  EXPECT_GE(started.size(), 30u);
  for (const auto& [backdrop, on] : kinds) {
    std::string all;
    for (const std::string& kind : on) all += " " + kind;
    EXPECT_EQ(on.size(), 1u) << backdrop << " is the backdrop of" << all;
  }
}

// The room's tracing, odd-one-out, news and stone-walk puzzles start from
// their scripts through the registry and are solved by the player's moves.
TEST_F(ContentTest, TheSampleNetworkPuzzlesStartAndAreSolved) {
  solveSamples({{"Outline", "pz_tracing.txt"},
                {"OddOneOut", "pz_oddoneout.txt"},
                {"NewsPropagation", "pz_news.txt"},
                {"GraphWalking", "pz_graphwalking.txt"}},
               [&](PuzzleMode* puzzle) {
    if (auto* ol = dynamic_cast<PuzzleOutline*>(puzzle)) {
      ASSERT_EQ(ol->getOutlines().size(), 2);
      // Moves in steps of at most 6 pixels along the band's middle, card
      // (312, 124) space.
      auto trace = [&](const std::vector<Point>& path) {
        Point at = path[0];
        ol->onMouseButtonDown(1, static_cast<int>(at.x) + 312, static_cast<int>(at.y) + 124);
        for (const Point& to : path) {
          while (at != to) {
            at.x += std::clamp(to.x - at.x, -6.0f, 6.0f);
            at.y += std::clamp(to.y - at.y, -6.0f, 6.0f);
            ol->onMouseMove(static_cast<int>(at.x) + 312, static_cast<int>(at.y) + 124);
          }
        }
        ol->onMouseButtonUp(1, static_cast<int>(at.x) + 312, static_cast<int>(at.y) + 124);
      };
      trace({Point(200, 65), Point(335, 65), Point(335, 335), Point(65, 335), Point(65, 65), Point(200, 65)});
      EXPECT_TRUE(ol->getOutlines()[0]->bDone);
      EXPECT_EQ(puzzle->getEndState(), 500);
      steps(15, 0.1f);
      std::vector<Point> round;
      for (int k = 0; k <= 72; ++k) {
        const double a = std::acos(-1.0) * (k / 36.0 - 0.5);
        round.push_back(Point(static_cast<float>(std::lround(200 + 70 * std::cos(a))),
                              static_cast<float>(std::lround(200 + 70 * std::sin(a)))));
      }
      trace(round);
      EXPECT_TRUE(ol->getOutlines()[1]->bDone);
    }
    if (auto* od = dynamic_cast<PuzzleOddOneOut*>(puzzle)) {
      // Each step: wait for the grid, then pick the odd cell.
      for (int step = 0; step < 2; ++step) {
        for (int i = 0; i < 100 && od->isInputLocked(); ++i) steps(1, 0.05f);
        ASSERT_FALSE(od->isInputLocked()) << step;
        EXPECT_EQ(od->getItemSprites().size(), step ? 4 : 6);
        const Point odd = od->getItemSprites()[od->getOddIndex()]->getPosition();
        od->onMouseButtonDown(1, static_cast<int>(odd.x), static_cast<int>(odd.y));
        for (int i = 0; i < 100 && od->isInputLocked() && puzzle->getEndState() == 500; ++i) steps(1, 0.05f);
      }
    }
    if (auto* news = dynamic_cast<PuzzleNews*>(puzzle)) {
      ASSERT_EQ(news->getNodes().size(), 6);
      // The smith would tell the miller; taken back, then the farmer.
      for (const char* node : {"pz_nw_baker", "pz_nw_smith", "pz_nw_smith", "pz_nw_farmer"}) {
        const Point at = news->getNode(node)->ptPosition + Point(70, 40);
        news->onMouseButtonDown(1, static_cast<int>(at.x), static_cast<int>(at.y));
        news->onMouseButtonUp(1, static_cast<int>(at.x), static_cast<int>(at.y));
      }
    }
    if (auto* gw = dynamic_cast<PuzzleGraphWalking*>(puzzle)) {
      ASSERT_EQ(gw->getNodes().size(), 5);
      // Top, left, bottom left, bottom right, right.
      for (int i : {0, 1, 3, 4, 2}) {
        const Point at = gw->getNodes()[i]->pSprite->getPosition();
        gw->onMouseButtonDown(1, static_cast<int>(at.x), static_cast<int>(at.y));
        gw->onMouseButtonUp(1, static_cast<int>(at.x), static_cast<int>(at.y));
        if (puzzle->getEndState() == 500) steps(10, 0.1f);
      }
      // The walked board comes back in its colours: a blue stone over each.
      ASSERT_TRUE(gw->getEndSprite());
      EXPECT_TRUE(puzzle->hasSprite(gw->getEndSprite()));
      const SmartPtr<Image> end = gw->getEndSprite()->getImage();
      for (int i = 0; i < 5; ++i) {
        const Point at = gw->getNodes()[i]->pSprite->getPosition();
        const Color c = end->getCanvasPixel(static_cast<int>(at.x), static_cast<int>(at.y));
        EXPECT_GT(c.b, c.r + 50) << i;
      }
    }
  });
}

// A slider's knob stands inside its track at either end of the travel:
// the track is under both of its sides.
TEST_F(ContentTest, EverySlidersKnobStaysInsideItsTrack) {
  playSamples({{"Sliders", "pz_sliders.txt"}}, [&](PuzzleMode* puzzle) {
    auto* sl = dynamic_cast<PuzzleSlider*>(puzzle);
    ASSERT_NE(sl, nullptr);
    for (int k = 0; k < sl->getVars().size(); ++k) {
      SmartPtr<SliderBase> slider = sl->getVars()[k]->pControl;
      for (int v : {0, sl->getVars()[k]->lValues.size() - 1}) {
        SCOPED_TRACE(std::to_string(k) + " at " + std::to_string(v));
        slider->setValue(v);
        const Rect knob = slider->getThumb()->getBounds(), bar = slider->getBounds();
        const int y = bar.getHeight() / 2;
        for (int x : {knob.left, knob.right - 1}) {
          ASSERT_TRUE(x >= bar.left && x < bar.right) << x;
          EXPECT_GT(slider->getImage()->getCanvasPixel(x - bar.left, y).a, 0) << x;
        }
      }
    }
  });
}

// The sample control puzzles start from their scripts through the registry
// and are solved with synthetic input: sliders set to their goals, words
// clicked across the ledger's pages, knobs pressed until each half of the
// picture stands, and the chimes repeated round after round.
TEST_F(ContentTest, TheSampleControlPuzzlesStartAndAreSolved) {
  solveSamples({{"Sliders", "pz_sliders.txt"},
                {"VisualMatch", "pz_visualmatch.txt"},
                {"TV", "pz_tv.txt"},
                {"Simon", "pz_simon.txt"}},
               [&](PuzzleMode* puzzle) {
    auto press = [&](const Point& at) {
      puzzle->onMouseButtonDown(1, static_cast<int>(at.x), static_cast<int>(at.y));
      puzzle->onMouseButtonUp(1, static_cast<int>(at.x), static_cast<int>(at.y));
    };
    if (auto* sl = dynamic_cast<PuzzleSlider*>(puzzle)) {
      ASSERT_EQ(sl->getVars().size(), 2);
      EXPECT_EQ(sl->substitute("pz_sl_glass_COLOR_SIGN", true), Qel::String("pz_sl_glass_green_moon"));
      EXPECT_TRUE(app->getTheme()->hasButtonStyle("PuzzleButton"));
      for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(puzzle->getEndState(), 500);
        sl->getVars()[k]->pControl->setValue(sl->getVars()[k]->nGoal);
      }
    }
    if (auto* vm = dynamic_cast<PuzzleVisualMatch*>(puzzle)) {
      ASSERT_EQ(vm->getPages().size(), 2);
      EXPECT_EQ(vm->getListSprites().size(), 3);
      for (int page = 0; page < 2; ++page) {
        // The page's tab, then every word on it.
        press(vm->getPages()[0]->lLinks[page]->rcRect.getCenter());
        ASSERT_EQ(vm->getCurrentPage(), page);
        for (int j = 0; j < vm->getPages()[page]->lKeywords.size(); ++j)
          press(vm->getPages()[page]->lNormalSprites[j]->getBounds().getCenter());
      }
      EXPECT_EQ(vm->getRemaining(), 0);
    }
    if (auto* tv = dynamic_cast<PuzzleTV*>(puzzle)) {
      ASSERT_EQ(tv->getKnobs().size(), 2);
      // Each strip of the picture, dull or clear, is opaque from edge to
      // edge: nothing of the screen behind shows through it.
      for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 3; ++i)
          for (const char* state : {"normal", "dull"}) {
            SmartPtr<Image> strip = tv->getSets()[s]->m_lRows[i]->m_hImages.get(state);
            int dx = 0, dy = 0, w = 0, h = 0, clear = 0;
            strip->getDataOffsetXY(dx, dy);
            strip->getDataSize(w, h);
            EXPECT_EQ(w, 400);
            EXPECT_EQ(h, 50);
            for (int y = dy; y < dy + h; ++y)
              for (int x = dx; x < dx + w; ++x) clear += strip->getCanvasPixel(x, y).a < 255 ? 1 : 0;
            EXPECT_EQ(clear, 0) << s << " " << i << " " << state;
          }
      // A half turns clear as soon as it stands, the other staying dull.
      auto dull = [](PuzzleTVSet* set) {
        return set->m_lRows[0]->m_pSprite->getImage() == set->m_lRows[0]->m_hImages.get("dull");
      };
      for (int k = 0; k < 2; ++k) {
        PuzzleTVKnob* knob = tv->getKnobs()[k];
        for (int n = 0; n < 3 && !knob->m_pTvSet->isSolved(); ++n) press(knob->m_pSprite->getPosition());
        EXPECT_TRUE(knob->m_pTvSet->isSolved()) << k;
        EXPECT_FALSE(dull(knob->m_pTvSet)) << k;
        if (k == 0) EXPECT_TRUE(dull(tv->getKnobs()[1]->m_pTvSet));
      }
      // Each strip back in its place: the halves' rows 50 apart from the top.
      for (int s = 0; s < 2; ++s) {
        PuzzleTVSet* set = tv->getSets()[s];
        const float top = set->m_lRows[0]->m_pSprite->getBounds().getCenter().y < 300 ? 150.0f : 300.0f;
        for (int i = 0; i < 3; ++i)
          EXPECT_EQ(set->m_lRows[i]->m_pSprite->getBounds().getCenter(), Point(442, top + 25 + 50 * i)) << s << i;
      }
    }
    if (auto* sm = dynamic_cast<PuzzleSimon*>(puzzle)) {
      ASSERT_EQ(sm->getKeys().size(), 4);
      ASSERT_EQ(sm->getSequences().size(), 4);
      EXPECT_EQ(sm->getRestartButton()->getText(), Qel::String("Restart"));
      for (int round = 0; round < 4; ++round) {
        // Each chime of the playback stays lit long enough to be seen
        // without sound, one after the other.
        int litFrames = 0, shown = 0;
        for (int f = 0; f < 500 && sm->getState() != PuzzleSimon::STATE_LISTENING; ++f) {
          steps(1, 0.02f);
          int lit = 0;
          for (int k = 0; k < sm->getKeys().size(); ++k) lit += sm->getKeys()[k]->nState == 1 ? 1 : 0;
          ASSERT_LE(lit, 1) << round;
          if (lit) {
            ++litFrames;
          } else if (litFrames) {
            EXPECT_GE(litFrames * 0.02f, 0.4f) << round;
            ++shown;
            litFrames = 0;
          }
        }
        ASSERT_EQ(sm->getState(), PuzzleSimon::STATE_LISTENING) << round;
        EXPECT_EQ(shown, sm->getSequences()[sm->getSequenceIndex()].size()) << round;
        const Qel::List<int> seq = sm->getSequences()[sm->getSequenceIndex()];
        for (int i = 0; i < seq.size(); ++i)
          press(sm->getKeys()[seq[i]]->pSprite->getBounds().getCenter());
      }
      EXPECT_EQ(sm->getState(), PuzzleSimon::STATE_SOLVED);
    }
  });
}

}  // namespace
