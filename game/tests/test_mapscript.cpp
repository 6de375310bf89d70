// The case map script: keywords, ids, layers, options and its errors.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "gameplaykit.h"
#include "qel2/error.h"
#include "ui/button.h"
#include "ui/textarea.h"

using gametest::PlayFixture;

namespace {

// read() runs lines through a map and returns it as text; the map stays in the member for tests
// that look at it directly, until the next read() or the teardown.
class MapScriptTest : public PlayFixture {
 protected:
  // Feeds the lines to a fresh map; a summary of the stages or the error.
  std::string read(const std::string& script) {
    // Ids and layers count from the start again in each new map, so the rows of a table do not
    // affect one another.
    map = new SceneManager();
    std::istringstream lines(script);
    std::string line;
    try {
      while (std::getline(lines, line)) {
        Qel::List<Qel::String> tokens;
        std::istringstream words(line);
        std::string word;
        while (words >> word) tokens.add(Qel::String(word.c_str()));
        map->processLine(nullptr, tokens, nullptr);
      }
    } catch (const Qel::Exception& e) {
      // The first error ends the script; the stages read before it are left out of the result.
      return e.getMessage();
    }
    // A stage reads like [1 0:a#8101@2v+3/3]: push 1, then scene kind 0, file a, button id 8101 on
    // layer 2, v for not visible, label layer 3 and, after the slash, the scene's own layer 3. A
    // closing ! marks a scene that is not starting.
    std::string out;
    for (int s = 0; s < map->getStages().size(); ++s) {
      Qel::SmartPtr<HMStage> stage = map->getStages().get(s);
      out += "[" + std::to_string(stage->push) + (stage->hidden ? "h" : "") + (stage->hiddenAlone ? "a" : "");
      if (stage->background != "")
        out += " bg " + std::string(stage->background.getChars()) + "@" + std::to_string(stage->backgroundLayer);
      for (int i = 0; i < stage->lScenes.size(); ++i) {
        Qel::SmartPtr<HMScene> scene = stage->lScenes.get(i);
        out += " " + std::to_string(scene->kind) + ":" + scene->file.getChars();
        if (scene->button) {
          out += "#" + std::to_string(scene->button->getCallbackId()) + "@" + std::to_string(scene->button->getLayer());
          if (!scene->button->isVisible()) out += "v";
        }
        if (scene->label) out += "+" + std::to_string(scene->label->getLayer());
        out += "/" + std::to_string(scene->layer);
        if (!scene->starting) out += "!";
      }
      out += "]";
    }
    return out;
  }
  void TearDown() override {
    // The map is released first, while the fixture it was used under is still up.
    map = nullptr;
    PlayFixture::TearDown();
  }
  Qel::SmartPtr<SceneManager> map;
};

TEST_F(MapScriptTest, Lines) {
  std::map<std::string, gametest::Files> packs = gametest::playPacks();
  // A scene or cutscene whose file is missing is an error, as two rows below show, so the short
  // names are put in the packs before the start.
  gametest::addStandIns(packs, "", {"a", "b", "c", "cut.xml", "rt.txt"});
  start(packs);
  // A button's id is 8000, plus 100 times the stage, plus the scene's place in its stage, both
  // counted from one: the dummy in 'no button' is third and gets 8103, though the two before it
  // have no button. Layers begin at 2 and run on across stages, with one taken by each background,
  // button and label.
  const struct {
    const char* name;
    std::string script;
    std::string expected;
  } cases[] = {
      {"capitals", "STAGESET\nSCENE HO C01_01A.HOS 10 20 Label", "[0 0:c01_01a.hos#8101@2/2]"},
      {"ids", "stageset\nscene ho a 1 2 A\nscene ho b 1 2 B\nstageset\nscene ho c 1 2 C",
       "[0 0:a#8101@2/2 0:b#8102@3/3][0 0:c#8201@4/4]"},
      {"image layers", "stageset\nscene ho a 1 2 A loc\nscene ho b 1 2 B loc\nstageset\nscene ho c 1 2 C",
       "[0 0:a#8101@2+3/3 0:b#8102@4+5/5][0 0:c#8201@6/6]"},
      {"no button", "stageset\nscene cinematic cut.xml\nscene rtcutscene rt.txt\nscene dummy dummy_btn",
       "[0 1:cut.xml/1 2:rt.txt/1 3:dummy_btn#8103@2/2]"},
      {"push hides", "stagepush more words\nscene ho a 1 2 A loc\nscene dummy dummy_btn",
       "[1 0:a#8101@2v+3/3 3:dummy_btn#8102@4v/4]"},
      {"options", "stageset hidden\nstageset HiddenAlone\nstageset other", "[0h][0a][0]"},
      {"background in a stage", "stageset\nbackground StageBg0\nscene ho a 1 2 A", "[0 bg stagebg0@2 0:a#8101@3/3]"},
      {"notstarting", "stageset\nscene ho a 1 2 A\nnotstarting", "[0 0:a#8101@2/2!]"},
      {"notstarting without scene", "stageset\nnotstarting",
       "'notstarting' must come after a 'Scene'"},
      {"notstarting before a stage", "notstarting", "'notstarting' must come after a 'Scene'"},
      {"scene before a stage", "scene ho a", "'scene' must come after a 'StageSet' or 'StagePush'"},
      {"position without label", "stageset\nscene ho a 1 2", "'scene' needs 5 arguments, has 4"},
      {"short scene", "stageset\nscene ho", "'scene' needs 2 arguments, has 1"},
      {"short background", "background", "'background' needs 1 argument, has 0"},
      {"short menu button", "btnmenu", "'btnmenu' needs 1 argument, has 0"},
      {"unknown kind", "stageset\nscene movie a", "Map:: Unknown Scene Kind: movie"},
      {"missing scene", "stageset\nscene ho nothere.hos 1 2 A", "Map:: no scene script 'nothere.hos'"},
      {"missing cutscene", "stageset\nscene cinematic gone.xml", "Map:: no cutscene file 'gone.xml'"},
      {"word as a number", "stageset\nscene ho a 1 two A", "'scene': 'two' is not a number"},
      {"unknown keyword", "stageset\nfoo bar", "Unknown command 'foo'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.script), c.expected);
  }
}

// Ids of neighbouring stages lie a hundred apart: 99 scenes in the first stage end at 8199, and
// the second stage begins at 8201.
TEST_F(MapScriptTest, TooManyStagesOrScenesAreErrors) {
  std::map<std::string, gametest::Files> packs = gametest::playPacks();
  std::vector<std::string> cutscenes;
  for (int i = 0; i < 99; ++i) cutscenes.push_back("c" + std::to_string(i));
  gametest::addStandIns(packs, "", cutscenes);
  start(packs);
  std::string stages;
  for (int i = 0; i < 29; ++i) stages += "stageset\n";
  // A summary begins with a bracket, so this one character tells it from an error message.
  EXPECT_EQ(read(stages).substr(0, 1), "[");
  EXPECT_EQ(read(stages + "stagepush\n"), "Map:: More than 29 stages");
  std::string scenes = "stageset\n";
  for (int i = 0; i < 99; ++i) scenes += "scene cinematic c" + std::to_string(i) + "\n";
  EXPECT_EQ(read(scenes).substr(0, 1), "[");
  // No file is added for 'last': the count is checked before the file is looked for.
  EXPECT_EQ(read(scenes + "scene ho last\n"), "Map:: More than 99 scenes in stage 1");
}

TEST_F(MapScriptTest, BackgroundAndMenuButtonBeforeAnyStageJoinTheMode) {
  start();
  read("background stagebg0\nbackground stagebg0\nbtnmenu dummy_btn\nbtnmenu dummy_btn\nstageset");
  ASSERT_TRUE(map->getBackgroundSprite());
  EXPECT_EQ(map->getBackgroundSprite()->getLayer(), 3);
  // The first background left the mode.
  Qel::List<Qel::SmartPtr<Sprite>> sprites = map->getSprites();
  for (int i = 0; i < sprites.size(); ++i) EXPECT_NE(sprites.get(i)->getLayer(), 2);
  // So did the first menu button: it is not left drawn under the second.
  int menuButtons = 0;
  for (int i = 0; i < sprites.size(); ++i) menuButtons += sprites.get(i)->getLayer() == 1003;
  EXPECT_EQ(menuButtons, 1);
  ASSERT_TRUE(map->getMenuButton());
  EXPECT_EQ(map->getMenuButton()->getLayer(), 1003);
  EXPECT_EQ(map->getControls().size(), 1);
  // The next free layer: the backgrounds took 2 and 3, and the menu buttons took none from the
  // counter.
  EXPECT_EQ(map->getLayerCounter(), 4);
}

TEST_F(MapScriptTest, TheBackgroundOfTheCurrentStage) {
  start();
  HMProfile profile;
  profile.setCaseNumber(1);
  profile.setCurrentCase(profile.getCases().get(1));
  setCurrentProfile(&profile);
  read("stageset\nstageset\nbackground two\nstageset\nstageset\nbackground four");
  // Stage numbers count from zero here. Stage 2 names no background and keeps 'two' from the stage
  // before; stage 0 has none before it and falls back to case01_map on layer 0.
  const struct {
    int stage;
    const char* name;
    int layer;
  } cases[] = {{0, "case01_map", 0}, {1, "two", 2}, {2, "two", 2}, {3, "four", 3}};
  for (const auto& c : cases) {
    profile.getCurrentCase()->setStage(c.stage);
    Qel::String name;
    int layer = -1;
    map->getBackground(name, layer);
    EXPECT_STREQ(name.getChars(), c.name) << c.stage;
    EXPECT_EQ(layer, c.layer) << c.stage;
  }
  // The profile is a local of this test, so the pointer to it must be cleared before it goes.
  setCurrentProfile(nullptr);
}

}  // namespace
