/*
 * Feeds short scene scripts to the loader and checks the groups, items, actions and sprites it
 * builds, or the exact error it stops with. The error cases are tables of script and message, run
 * row by row through one helper that turns the exception into text. The other cases load a valid
 * script and then inspect the core, looking up items and actions by name. Faults that do not stop
 * loading are checked through the log. Since the messages are compared whole, a change to their
 * wording or line counting needs a matching change here.
 */
#include <gtest/gtest.h>

#include "hocore/hotestkit.h"

using namespace hotest;

namespace {

// Adds stock pictures and two helpers that turn a load error or an item's actions into plain
// strings for comparing.
class HOScriptTest : public HOTest {
 protected:
  // The base set-up comes first, since the pictures are registered on what it creates. With a_f,
  // b_f and key_f in place, scripts can use hidden objects named a, b and key without setting up
  // pictures of their own.
  void SetUp() override {
    HOTest::SetUp();
    for (const char* name : {"a_f", "b_f", "key_f"}) block(name, 0, 0, 10, 10);
  }
  // Gives the text of the exception thrown while loading, or an empty string when the script
  // loads; the tables below use "" for a script that must be accepted.
  std::string loadFailure(const std::string& script) {
    return failure([&] { load(script); });
  }
  // Gives one string per entry of lActions: the words of a command are joined, and commands are
  // separated by "; ". An action listed under two keys therefore shows up twice.
  std::vector<std::string> actionsOf(const SmartPtr<HOItem>& item) {
    std::vector<std::string> out;
    for (int i = 0; i < item->lActions.size(); ++i) {
      HOAction* a = item->lActions[i];
      std::string text;
      for (int c = 0; c < a->lCommands.size(); ++c) text += (c ? "; " : "") + join(a->lCommands[c]);
      out.push_back(text);
    }
    return out;
  }
};

TEST_F(HOScriptTest, ErrorTexts) {
  struct Case {
    const char* script;
    const char* error;
  };
  // The number after scene.txt is the script line, counted from 1. The rows go from keywords in
  // the wrong scope through missing arguments to bad values. An open item closes the group scope
  // for 'Class', though not for 'Starting'. The outer radius is checked against the inner one, so
  // with 50 given its range starts at 50. 4294967346 is 2^32 + 50: cut to 32 bits it would pass as
  // a valid 50, so the check has to come before any narrowing.
  const Case cases[] = {
      {"Do find", "FatalErrorException: scene.txt:1: 'Do' must be used in Action scope"},
      {"Condition a", "FatalErrorException: scene.txt:1: 'Condition' must come after an 'Action'"},
      {"Group G\nItem a\nClass sceneitem", "FatalErrorException: scene.txt:3: 'Class' must be used in Group scope"},
      {"Class sceneitem", "FatalErrorException: scene.txt:1: 'Class' must be used in Group scope"},
      {"Group G\nClass Monster", "FatalErrorException: scene.txt:2: Unsupported Item Class: Monster"},
      {"Global\nGlobal", "FatalErrorException: scene.txt:2: 'Global' may come only once"},
      {"Item a", "FatalErrorException: scene.txt:1: 'Item' must come inside a 'Group'"},
      {"Pool", "FatalErrorException: scene.txt:1: 'Pool' needs 1 argument, has 0"},
      {"SelectedOffset 1", "FatalErrorException: scene.txt:1: 'SelectedOffset' needs 2 arguments, has 1"},
      {"OffsettedBackground bg 1", "FatalErrorException: scene.txt:1: 'OffsettedBackground' needs 3 arguments, has 2"},
      {"MagGlass bg 1 2 3 4 5 6", "FatalErrorException: scene.txt:1: 'MagGlass' needs 8 arguments, has 7"},
      {"Layer 3", "FatalErrorException: scene.txt:1: 'Layer' must come after an 'Item'"},
      {"Starting true", "FatalErrorException: scene.txt:1: 'Starting' must come inside a 'Group'"},
      {"Group G\nStarting maybe",
       "FatalErrorException: scene.txt:2: In valid argument for \"Starting\", should be \"true\" or \"false\""},
      {"Hintable true", "FatalErrorException: scene.txt:1: 'Hintable' must come after an 'Item'"},
      {"Group G\nItem a\nHintable no",
       "FatalErrorException: scene.txt:3: In valid argument for \"Hintable\", should be \"true\" or \"false\""},
      {"Plural Keys", "FatalErrorException: scene.txt:1: 'Plural' must come inside a 'Group'"},
      {"Animation", "FatalErrorException: scene.txt:1: 'Animation' needs 1 argument, has 0"},
      {"SelectedOffset 1 2", "FatalErrorException: scene.txt:1: SelectedOffset defined outside Item scope"},
      {"Sparkle 3", "FatalErrorException: scene.txt:1: Unknown command 'Sparkle'"},
      {"Group G\nItem a\nAction click\nCondition lit\nAction find click",
       "FatalErrorException: scene.txt:5: action 'a:click' is already given by another 'Action' line"},
      // Values that would break the scene later.
      {"MagGlass bg 0 0 0 50 100 1 2", "FatalErrorException: scene.txt:1: MagGlass: zoom '0' must be above 0"},
      {"MagGlass bg 0 0 -1.5 50 100 1 2", "FatalErrorException: scene.txt:1: MagGlass: zoom '-1.5' must be above 0"},
      {"MagGlass bg 0 0 nan 50 100 1 2", "FatalErrorException: scene.txt:1: 'MagGlass': 'nan' is not a number"},
      {"MagGlass bg 0 0 2 0 100 1 2", "FatalErrorException: scene.txt:1: MagGlass: inner radius '0' out of range 1..2048"},
      {"MagGlass bg 0 0 2 50 30 1 2", "FatalErrorException: scene.txt:1: MagGlass: outer radius '30' out of range 50..2048"},
      {"MagGlass bg 0 0 2 4294967346 100 1 2",
       "FatalErrorException: scene.txt:1: MagGlass: inner radius '4294967346' out of range 1..2048"},
      {"MagGlass bg 0 0 2 50 3000 1 2", "FatalErrorException: scene.txt:1: MagGlass: outer radius '3000' out of range 50..2048"},
      {"MagGlass bg 0 0 2 50 100 1 2000000", "FatalErrorException: scene.txt:1: MagGlass: layer '2000000' out of range"},
      {"Group G\nItem a\nLayer 2147483647", "FatalErrorException: scene.txt:3: Layer: layer '2147483647' out of range"},
      {"Group G\nItem a\nLayer -1000001", "FatalErrorException: scene.txt:3: Layer: layer '-1000001' out of range"},
      {"Animation walk 99999999999", "FatalErrorException: scene.txt:1: Animation: layer '99999999999' out of range"},
  };
  // The script is printed with a mismatch, because the row number would not show otherwise.
  for (const Case& c : cases) EXPECT_EQ(loadFailure(c.script), c.error) << c.script;
}

// Slips of a content author that would hang, overflow or lose progress in
// play are refused when the script is read.
TEST_F(HOScriptTest, CommandSlipsAreRefusedWhenRead) {
  // Only the accepted row at the end of the table names this file; the puzzle tree must exist when
  // the script is read.
  addFile("tree.txt", "puzzle = { }\n");
  const std::string head = "Group G\nItem a\nAction click\n";
  struct Case {
    std::string script;
    const char* error;
  };
  // A number is checked in two steps: text such as "nan", "inf" or "ten" is refused as no number
  // at all, then the value is held against the range of its verb. For the emitter's last argument,
  // -1 is still allowed and -2 is not. "wait $1" is accepted although it is not a number, since a
  // placeholder has no value yet when the script is read.
  const Case cases[] = {
      {head + "Do wait nan", "FatalErrorException: scene.txt:4: verb 'wait': 'nan' is not a number"},
      {head + "Do wait inf", "FatalErrorException: scene.txt:4: verb 'wait': 'inf' is not a number"},
      {head + "Do wait -1", "FatalErrorException: scene.txt:4: wait: '-1' is not a number from 0 to 3600"},
      {head + "Do slideitem a 10 10 nan", "FatalErrorException: scene.txt:4: verb 'slideitem': 'nan' is not a number"},
      {head + "Do slideitem a ten 10 1", "FatalErrorException: scene.txt:4: verb 'slideitem': 'ten' is not a number"},
      {head + "Do slideitem a 2147483647 0 1",
       "FatalErrorException: scene.txt:4: slideitem: '2147483647' is not a number from -100000 to 100000"},
      {head + "Do emitteronce spark 0 0 0 200000",
       "FatalErrorException: scene.txt:4: emitteronce: '200000' is not a number from -1 to 5000"},
      {head + "Do emitteronce spark 0 0 0 -2",
       "FatalErrorException: scene.txt:4: emitteronce: '-2' is not a number from -1 to 5000"},
      {head + "Do emitteronce spark 0 0 2147483647 1",
       "FatalErrorException: scene.txt:4: emitteronce: '2147483647' is not a number from -1000000 to 1000000"},
      {head + "Do addparticleemitter spark 0 0 0 glow 99999999999",
       "FatalErrorException: scene.txt:4: addparticleemitter: '99999999999' is not a number from 0 to 3600"},
      {head + "Do playrandomsample birds 1 inf", "FatalErrorException: scene.txt:4: verb 'playrandomsample': 'inf' is not a number"},
      {head + "Do startminigame Puzzle p missing.txt",
       "FatalErrorException: scene.txt:4: StartMiniGame: puzzle tree 'missing.txt' asked for by 'a' not found"},
      {"Group G\nAction click\nDo startminigame puzzle missing",
       "FatalErrorException: scene.txt:3: StartMiniGame: puzzle tree 'missing' asked for by 'G' not found"},
      {"Group G\nItem a\nGroup H\nItem A", "FatalErrorException: scene.txt:4: Item 'a' is already in group 'G'"},
      {"Group G\nItem a\nItem a", "FatalErrorException: scene.txt:3: Item 'a' is given twice in group 'G' (first at scene.txt:2)"},
      // Verbs, their arguments and the items they name, checked before any
      // action runs.
      {head + "Do", "FatalErrorException: scene.txt:4: 'Do' needs 1 argument, has 0"},
      {head + "\n# later\nDo frobnicate", "FatalErrorException: scene.txt:6: unknown verb 'frobnicate'"},
      {head + "Do find a\nDo settag a", "FatalErrorException: scene.txt:5: verb 'settag' needs 2 arguments, has 1"},
      {head + "Do addtoinventory ghost_lantern",
       "FatalErrorException: scene.txt:4: verb 'addtoinventory': no item 'ghost_lantern' in the scene script"},
      {head + "Condition keyfound and",
       "FatalErrorException: scene.txt:4: Invalid condition 'keyfound and' : 'and' must be followed by a condition"},
      {head + "Condition keyfound lit", "FatalErrorException: scene.txt:4: Invalid condition 'keyfound lit' : 'lit' "
                                        "follows a whole condition (join them with 'and' or 'or')"},
      // Within the bounds.
      {head + "Do wait 0.5\nDo slideitem a -10 10 2\nDo emitteronce spark 0 0 5 -1\n"
              "Do startminigame Puzzle p tree.txt\nDo wait $1",
       ""},
  };
  for (const Case& c : cases) EXPECT_EQ(loadFailure(c.script), c.error) << c.script;
}

TEST_F(HOScriptTest, BadConditionNamesTheTextAndTheParserError) {
  std::string error = loadFailure("Group G\nItem a\nAction click\nCondition lit and");
  // The message carries the whole condition text first and the parser's own reason after it, so
  // the author sees both.
  EXPECT_EQ(error, "FatalErrorException: scene.txt:4: Invalid condition 'lit and' : 'and' must be followed by a condition");
}

TEST_F(HOScriptTest, AnimatedSceneItemBeforeAnyBackgroundIsAnError) {
  // An empty file is enough: the item counts as animated because a file with its name exists, and
  // the missing background is reported at the Item line.
  addFile("ghost.anim", "");
  EXPECT_EQ(loadFailure("Group Things\nClass sceneitem\nItem Ghost"),
            "FatalErrorException: scene.txt:3: SceneItem 'ghost' has an animation but the scene has no background");
}

TEST_F(HOScriptTest, KeywordsAreCaseInsensitiveAndItemNamesLowerCase) {
  load("GROUP Keys And Locks\nITEM Key\nitem B\nendgroup\ngroup\nItem a\n");
  ASSERT_EQ(core->m_lGroups.size(), 2);
  EXPECT_EQ(core->m_lGroups[0]->sName, String("Keys And Locks"));
  // Without a Plural line the count name is the group name with " x$N$" added.
  EXPECT_EQ(core->m_lGroups[0]->sCountName, String("Keys And Locks x$N$"));
  // The number is the group's index in the list: one group stands before it, hence 1.
  EXPECT_EQ(core->m_lGroups[1]->sName, String("(Group 1)"));
  EXPECT_EQ(core->m_lItems.size(), 3);
  EXPECT_EQ(core->m_lItems[0]->sName, String("key"));
  EXPECT_EQ(core->m_lItems[1]->sName, String("b"));
  // Names are stored in lower case, and the lookup ignores the case of what it is given.
  EXPECT_EQ(core->item("KEY"), core->m_lItems[0]);
  EXPECT_EQ(core->m_lItems[0]->pGroup, core->m_lGroups[0]);
  EXPECT_EQ(core->m_lGroups[0]->lItems.size(), 2);
}

TEST_F(HOScriptTest, FirstUnnamedGroupIsNumberedZero) {
  load("Group\nItem a\n");
  EXPECT_EQ(core->m_lGroups[0]->sName, String("(Group 0)"));
}

TEST_F(HOScriptTest, ActionWithTwoKeysIsOneActionListedTwice) {
  load("Group G\nItem Key\nAction click find\nDo find\nDo playsample Ding\n");
  SmartPtr<HOItem> key = core->item("key");
  ASSERT_TRUE(core->hasAction("KEY:CLICK"));
  ASSERT_TRUE(core->hasAction("key:find"));
  // Both keys lead to the same action object, not to two copies, so state kept in it is shared
  // between click and find.
  EXPECT_EQ(core->getAction("key:click"), core->getAction("key:find"));
  EXPECT_EQ(actionsOf(key), (std::vector<std::string>{"find; playsample Ding", "find; playsample Ding"}));
  EXPECT_EQ(key->lActions[0], key->lActions[1]);
}

TEST_F(HOScriptTest, ActionPrefixFollowsTheScope) {
  // The same keyword lands under four prefixes here: none at the top, the group's name, the item's
  // name once an item is open, and $globalitem after Global. EndGroup is needed to leave the group
  // first.
  load("Action start\nDo wait 1\nGroup Keys\nAction Firstclick\nDo wait 2\nItem a\nAction click\nDo find\n"
       "EndGroup\nGlobal\nAction Start\nDo wait 3\n");
  EXPECT_TRUE(core->hasAction("start"));
  EXPECT_TRUE(core->hasAction("keys:firstclick"));
  EXPECT_TRUE(core->hasAction("a:click"));
  EXPECT_TRUE(core->hasAction("$globalitem:start"));
  // The item's click action is not counted among the group's own actions.
  EXPECT_EQ(core->m_lGroups[0]->lActions.size(), 1);
  EXPECT_EQ(join(core->getAction("$GlobalItem:Start")->lCommands[0]), "wait 3");
}

TEST_F(HOScriptTest, HiddenObjectWithoutFindGetsAClickActionThatFinds) {
  load("Group G\nItem a\nAction click\nDo playsample ding\nItem b\nAction click\nDo find\n");
  // Item a has no command that finds it, so a second action with just "find" is added behind its
  // own; without it the item could never be completed by a click. Item b already has one and stays
  // as written.
  EXPECT_EQ(actionsOf(core->item("a")), (std::vector<std::string>{"playsample ding", "find"}));
  EXPECT_EQ(actionsOf(core->item("b")), (std::vector<std::string>{"find"}));
  // Several actions under one key are tried in order.
  EXPECT_EQ(join(core->getAction("a:click")->lCommands[0]), "playsample ding");
  // Two actions under one key are fine here, since the second was added by the loader; two
  // 'Action' lines giving the same key are refused.
  EXPECT_EQ(core->m_hActions.get("a:click").size(), 2);
}

TEST_F(HOScriptTest, GroupActionWithFindCountsForItsItems) {
  load("Group G\nAction click\nDo find\nItem a\n");
  // The group's click action already finds its items, so no action of their own is added to them.
  EXPECT_TRUE(core->item("a")->lActions.isEmpty());
  EXPECT_FALSE(core->hasAction("a:click"));
}

TEST_F(HOScriptTest, TagsClassesAndFlags) {
  block("coin", 0, 0, 5, 5);
  // A tag given before the first item goes to the items of the group, one given after an item only
  // to that item. So both lamp and rug get wall, with its value in lower case, but only lamp gets
  // lit.
  load("Group Scenery\nClass SceneItem\nTag Wall Stone\nItem Lamp\nAction click\nDo find\nTag Lit\nItem Rug\n"
       "Layer -3\nEndGroup\n"
       "Group Bag\nClass inventory\nItem Coin\nSelectedOffset 4 5\nEndGroup\n"
       "Group Keys\nPlural Many Keys\nItem a\nHintable false\nLayer 7\nItem b\nStarting false\n");
  SmartPtr<HOItem> lamp = core->item("lamp");
  SmartPtr<HOItem> rug = core->item("rug");
  EXPECT_EQ(lamp->nClass, HO_SCENEITEM);
  // Of the two scene items, only the one with a click action carries this tag.
  EXPECT_TRUE(lamp->hTags.hasKey("notpenalty"));
  EXPECT_FALSE(rug->hTags.hasKey("notpenalty"));
  EXPECT_EQ(lamp->hTags.get("wall"), String("stone"));
  EXPECT_EQ(rug->hTags.get("wall"), String("stone"));
  EXPECT_TRUE(lamp->hTags.hasKey("lit"));
  EXPECT_FALSE(rug->hTags.hasKey("lit"));
  EXPECT_FALSE(lamp->hTags.hasKey("hintable"));
  EXPECT_EQ(rug->nLayer, -3);
  EXPECT_TRUE(core->m_lGroups[0]->bStarting);

  SmartPtr<HOItem> coin = core->item("coin");
  EXPECT_EQ(coin->nClass, HO_INVENTORY);
  // An inventory group does not start in the scene, even without a Starting line.
  EXPECT_FALSE(core->m_lGroups[1]->bStarting);
  EXPECT_EQ(coin->nSelectedOffsetX, 4);
  EXPECT_EQ(coin->nSelectedOffsetY, 5);
  ASSERT_TRUE(coin->pIcon);
  // The insertion point is set to the canvas centre, so the icon is placed by its middle.
  EXPECT_EQ(coin->pIcon->getInsPoint(), Point(W / 2, H / 2));
  // An inventory item has only its icon after loading; there is no sprite yet.
  EXPECT_FALSE(coin->pSprite);

  SmartPtr<HOItem> a = core->item("a");
  EXPECT_EQ(a->nClass, HO_HIDDENOBJECT);
  // Hidden objects are hintable unless the script says otherwise, as item b shows; the scene item
  // lamp above is not.
  EXPECT_FALSE(a->hTags.hasKey("hintable"));
  EXPECT_TRUE(core->item("b")->hTags.hasKey("hintable"));
  EXPECT_EQ(a->nLayer, 7);
  EXPECT_EQ(core->m_lGroups[2]->sCountName, String("Many Keys"));
  // Starting was written after an item, but it still applies to the whole group.
  EXPECT_FALSE(core->m_lGroups[2]->bStarting);
}

TEST_F(HOScriptTest, GlobalScope) {
  load("Global\nAction Start\nDo setcondition begun\n");
  // The Global line creates an item with a group of its own, so global actions can be stored and
  // looked up like those of any other item.
  SmartPtr<HOItem> global = core->m_pGlobalItem;
  ASSERT_TRUE(global);
  EXPECT_EQ(global->sName, String("$globalitem"));
  EXPECT_EQ(global->nClass, HO_GLOBAL);
  EXPECT_EQ(global->pGroup->sName, String("$Global"));
  EXPECT_FALSE(global->pGroup->bStarting);
  EXPECT_EQ(core->item("$GlobalItem"), global);
  EXPECT_EQ(global->lActions.size(), 1);
}

TEST_F(HOScriptTest, HiddenObjectPictures) {
  block("key_p", 50, 50, 60, 60);
  block("key_hs", 0, 0, W, H);
  load("Background bg\nGroup G\nItem Key\nTag Fixed\nItem a\n");
  SmartPtr<HOItem> key = core->item("key");
  SmartPtr<HOItem> a = core->item("a");
  // "_p" is shown when it exists, else a copy of "_f".
  EXPECT_EQ(key->pSprite->getImage()->getCanvasPixel(55, 55).a, 255);
  // key_f would be solid at this pixel. That it is empty, while (55, 55) is filled, proves that
  // key_p was taken.
  EXPECT_EQ(key->pSprite->getImage()->getCanvasPixel(5, 5).a, 0);
  EXPECT_EQ(a->pSprite->getImage()->getCanvasPixel(5, 5).a, 255);
  // The sprite needs its own copy: if it shared pixels with the icon or the registered image, a
  // change made to one would show up in the others.
  EXPECT_NE(a->pSprite->getImage().get(), a->pIcon.get());
  EXPECT_NE(a->pSprite->getImage().get(), app->getImage("a_f").get());
  // The hit shape is optional; without a "_hs" picture the pointer stays null and the visible
  // pixels decide.
  EXPECT_TRUE(key->pHitImage);
  EXPECT_FALSE(a->pHitImage);
  EXPECT_EQ(key->pIcon->getInsPoint(), Point(W / 2, H / 2));
  // Centred on the background's centre.
  EXPECT_EQ(key->pSprite->getPosition(), Point(W / 2, H / 2));
  EXPECT_EQ(key->pSprite->getBounds(), Rect(0, 0, W, H));
  EXPECT_EQ(key->pSprite->getLayer(), 11);
  // Only key carries the tag, but the whole group, including a, becomes fixed, and it is listed
  // once.
  ASSERT_EQ(core->m_lFixedGroups.size(), 1);
  EXPECT_EQ(core->m_lFixedGroups[0], key->pGroup);
}

TEST_F(HOScriptTest, SceneItemPictureFallsBackToTheFoundPicture) {
  // Vase has only a "_p" picture and urn only a "_f" one. A scene item normally uses its plain
  // name, so both go through the fallback and both are logged.
  block("vase_p", 0, 0, 5, 5);
  block("urn_f", 0, 0, 5, 5);
  load("Group S\nClass sceneitem\nItem Vase\nItem Urn\nTag NoImage\n");
  EXPECT_TRUE(core->item("vase")->pSprite);
  EXPECT_FLOAT_EQ(core->item("vase")->pSprite->getAlpha(), 1.0f);
  // With NoImage the sprite is still created but fully transparent, so code that uses pSprite
  // needs no special case for it.
  EXPECT_FLOAT_EQ(core->item("urn")->pSprite->getAlpha(), 0.0f);
  std::string log = readLog();
  EXPECT_NE(log.find("SceneItem [vase] trying to load _f or _p"), std::string::npos);
  EXPECT_NE(log.find("SceneItem [urn] trying to load _f or _p"), std::string::npos);
}

TEST_F(HOScriptTest, EmptyGroupIsReported) {
  // An empty group does not stop loading; it is only logged.
  load("Group Keys\nItem a\nGroup Nothing\nEndGroup\n");
  std::string log = readLog();
  EXPECT_NE(log.find("Empty group 'Nothing'"), std::string::npos);
  // The group with an item must not be reported, so the message cannot come from every EndGroup or
  // new Group line.
  EXPECT_EQ(log.find("Empty group 'Keys'"), std::string::npos);
}

TEST_F(HOScriptTest, CenteredBackgroundsStackAndCentre) {
  solid("wall", 100, 80, 10);
  load("Background bg\nCenteredBackground Wall\n");
  // The core points to the background added last, here the wall, which lies above bg.
  SmartPtr<Sprite> bg = core->m_pBackground;
  EXPECT_EQ(bg->getLayer(), 2);
  // The 100 x 80 picture is centred on (512, 384), so it reaches 50 to each side and 40 up and
  // down.
  EXPECT_EQ(bg->getBounds(), Rect(512 - 50, 384 - 40, 512 + 50, 384 + 40));
  EXPECT_NE(bg->getImage().get(), app->getImage("wall").get());
  // Centring moves the insertion point, and this is done on the sprite's copy. The registered
  // image keeps its (0, 0), so other users of it are not shifted.
  EXPECT_EQ(app->getImage("wall")->getInsPoint(), Point(0, 0));
}

TEST_F(HOScriptTest, MagGlassSetsTheFrameHotSpotAndTheScopeFlag) {
  block("glass", 0, 0, 10, 10);
  load("MagGlass Glass 30 40 2.5 50 100 5 6\n");
  // Unlike a centred background, this changes the registered image itself, so anything else drawn
  // with "glass" gets the new insertion point too.
  EXPECT_EQ(app->getImage("glass")->getInsPoint(), Point(30, 40));
  EXPECT_TRUE(core->m_bScopeEffect);
}

TEST_F(HOScriptTest, BackgroundAnimations) {
  block("flame", 0, 0, 4, 4);
  addFile("fire.anim", "seq default fps 10 loop\nload flame\nadd flame\nadd flame\n");
  // The first animation leaves the layer out and ends up on 2; the second asks for 4 and ends up
  // on 5, one above the number given.
  load("Background bg\nAnimation fire.anim\nAnimation fire.anim 4\n");
  ASSERT_EQ(core->m_lAnimations.size(), 2);
  SmartPtr<AnimSprite> first = core->m_lAnimations[0];
  EXPECT_EQ(first->getLayer(), 2);
  EXPECT_EQ(core->m_lAnimations[1]->getLayer(), 5);
  EXPECT_TRUE(core->hasSprite(first));
  EXPECT_EQ(first->getSequenceName(), String("default"));
  // The default sequence runs as soon as the scene is loaded, without a call from the script.
  EXPECT_TRUE(first->isPlaying());
  EXPECT_EQ(first->getControllerCount(), 1);
  EXPECT_EQ(first->getPosition(), Point(0, 0));
}

TEST_F(HOScriptTest, ImageNames) {
  load("Group G\nItem a\nGroup S\nClass sceneitem\nItem b\n");
  EXPECT_EQ(core->itemImageName(core->item("a"), 0), String("a_f"));
  EXPECT_EQ(core->itemImageName(core->item("a"), 1), String("a_p"));
  EXPECT_EQ(core->itemImageName(core->item("a"), 2), String("a_hs"));
  // For type 0 a scene item uses its plain name, while a hidden object adds "_f"; the hit shape
  // suffix is the same for both.
  EXPECT_EQ(core->itemImageName(core->item("b"), 0), String("b"));
  EXPECT_EQ(core->itemImageName(core->item("b"), 2), String("b_hs"));
  // Types run from 0 to 2; another number throws instead of giving a name that matches no image.
  EXPECT_EQ(failure([&] { core->itemImageName(core->item("a"), 3); }), "FatalErrorException: Unknown ImageType 3");
}

}  // namespace
