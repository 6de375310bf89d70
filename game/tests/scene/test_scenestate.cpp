// The scene's saved part: a round trip, a zoomin scene without task list
// rows, damaged streams and a damaged record on entry, and what the scene
// does when the application quits or loses the focus.
#include <gtest/gtest.h>

#include <memory>

#include "hmingamemenu.h"
#include "qel2/memstream.h"
#include "hudtestkit.h"
#include "tasklisttestkit.h"

using namespace tasklisttest;

namespace {

// Saves scenes to bytes or to the case's records, reads them back whole, cut or altered, and
// checks what comes back. One path leaves a scene through its menu callback and enters it again
// from its record; the other writes a scene with full() and reads it with readFresh(). The game's
// part follows the core's, so the length of core() marks the border where damaged data is put in.
// Reading goes through a stream that throws on a short read, which makes every cut an error. The
// last tests cover quitting and losing the focus.
class StrictView : public Qel::MemStream {
 public:
  StrictView(const void* bytes, int count) : Qel::MemStream(bytes, count) {}
  // A short count alone could go unnoticed and leave fields with old values; the exception makes
  // it visible to failure().
  int read(int size, void* buffer) override {
    int got = Qel::MemStream::read(size, buffer);
    if (got < size) QTHROW(Qel::BadStreamFormatException, "Saved state ends early");
    return got;
  }
};

template <class F>
std::string written(F body) {
  auto* bytes = new Qel::MemStream();
  Qel::ObjectStreamer out(bytes, true);
  body(out);
  // The length is given explicitly because the bytes may contain zeros, and the copy is made while
  // the streamer still exists.
  return std::string(reinterpret_cast<const char*>(bytes->getData()), bytes->size());
}

// A place as saved, and as a content update changed it: a Global group
// added first, the lamps moved up, a key added, a coin taken out, a task
// line added.
const char* const kBefore =
    "Background bg\n"
    "Group Keys\nItem KeyA\nItem KeyB\nEndGroup\n"
    "Group Coins\nItem Coin\nItem CoinB\nEndGroup\n"
    "Group Lamps\nItem Lamp\nEndGroup\n"
    "Taskline t1 First task\n";
// The new order moves every group, so saved items can only be matched by name. With CoinB gone,
// the found Coin is all that is left of its group. No Taskline names t9; only the Later action
// would add it.
const char* const kAfter =
    "Background bg\n"
    "Global\nAction Later\nDo addtaskline t9 Later\nEndGroup\n"
    "Group Lamps\nItem Lamp\nEndGroup\n"
    "Group Keys\nItem KeyA\nItem KeyB\nItem KeyC\nEndGroup\n"
    "Group Coins\nItem Coin\nEndGroup\n"
    "Taskline t1 First task\n"
    "Taskline t3 Third task\n";

// Adds a HUD on request, the two versions of a changed place, and helpers that turn a scene into
// bytes and back. Tests that do not call makeHud leave hud null.
class SceneStateTest : public TaskListTest {
 protected:
  // The round trip's "night" set: the restored scene shows its pictures.
  gametest::Files extra() override {
    // A picture missing from a set is a load error, so each of these names gets a "_night_f" file.
    gametest::Files files = hudtest::hudPictures();
    for (const char* item : {"keya", "keyb", "keyc", "keyd", "coin", "coinb", "lamp", "pic"})
      files[std::string(item) + "_night_f.png"] =
          imagetest::makePng(40, 30, 6, imagetest::solid(Color(20, 20, 90, 255)));
    files["c01_07a.hos"] = kBefore;
    files["c01_07b.hos"] = kAfter;
    return files;
  }
  std::string full(TaskScene* scene) {
    return written([&](Qel::ObjectStreamer& s) { scene->persistTo(s); });
  }
  // The qualified call skips the game's override and writes the core's part only. Both strings
  // begin with the same stream header, so this one is a prefix of full() and its size is the
  // offset of the game's part.
  std::string core(TaskScene* scene) {
    return written([&](Qel::ObjectStreamer& s) { scene->HiddenObjectCore::persistTo(s); });
  }
  // The HUD goes before the base fixture, and current is cleared so that nothing can reach the
  // deleted object during the rest of the teardown. Deleting null is fine in tests without a HUD.
  void TearDown() override {
    delete hud;
    HUD::current = nullptr;
    TaskListTest::TearDown();
  }
  // The HUD made as the case map makes it.
  void makeHud() {
    // Call it at most once in a test: a second call would overwrite the only pointer that TearDown
    // deletes.
    hud = new HUD();
    HUD::current = hud;
  }
  HUD* hud = nullptr;
  // A fresh fixture scene, loaded, not on the stack, with its task list.
  std::unique_ptr<TaskScene> fresh(const char* file) {
    // The script is loaded and the scene marked as restored before the label manager is made. The
    // unique_ptr owns the scene, as it never enters the mode stack.
    std::unique_ptr<TaskScene> scene(new TaskScene(file));
    scene->loadScene(file);
    scene->m_bRestored = true;
    scene->createLabelManager();
    return scene;
  }
  // "" when the bytes read whole into a fresh scene, else the error.
  std::string readFresh(const char* file, const std::string& bytes) {
    // Every call gets a new scene, so what a damaged stream left half read cannot affect the next
    // case.
    std::unique_ptr<TaskScene> scene = fresh(file);
    return failure([&] {
      StrictView view(bytes.data(), static_cast<int>(bytes.size()));
      Qel::ObjectStreamer in(&view, false);
      scene->persistFrom(in);
    });
  }
  // The game's part after the core's, written by hand.
  std::string tail(const std::function<void(Qel::ObjectStreamer&)>& body) {
    return written(body).substr(1);  // without the stream header
  }
};

// Gives the scene values unlike those of a new one, leaves it through the menu, spoils the HUD's
// meter and enters the scene again to compare.
TEST_F(SceneStateTest, RoundTripKeepsLabelsGhostsAndTheScenesSwitches) {
  makeHud();
  TaskScene* scene = enterTask("c01_06a.hos");
  // Three hints, then half of the fourth recharge (60 s).
  for (int i = 0; i < 3; ++i) {
    hud->resetHint();
    frame();
    ASSERT_TRUE(hud->getHint()->isCharged());
    ASSERT_TRUE(hud->triggerHint());
  }
  ASSERT_EQ(hud->getHintUsages(), 3);
  // 300 updates of 0.1 s make 30 s, half of the 60 s recharge, hence about 50 percent.
  for (int i = 0; i < 300; ++i) app->update(0.1f);
  ASSERT_NEAR(hud->getHintPercentage(), 50.0f, 0.5f);
  KLLabelManager* list = scene->labels();
  list->scratchTask("t1");
  // Gives t1's strike time to finish. t2 gets a single frame and is saved while still in
  // STATE_FOUND, yet both are expected back as 2 with a full strike.
  runFor(1.5f);
  list->insertTaskline("t2", "Second", "");
  list->scratchTask("t2");
  frame();
  ASSERT_EQ(list->findLabel("t2")->getState(), KLHOUILabel::STATE_FOUND);
  // Only the first ghost is released by hand; after the restore both are expected to be running.
  scene->m_lGhostItems[0]->release();
  scene->m_lObjectSets = List<String>("Day", "Night");
  scene->m_sObjectSet = "night";
  scene->m_bWind = true;
  scene->m_bChaos = true;
  scene->m_bQueueAddedInvItems = true;
  scene->m_lQueuedInvItems.add("coin");
  // The same name twice checks that the queue keeps duplicates and their order.
  scene->m_lQueuedIncItems.add("keya");
  scene->m_lQueuedIncItems.add("keya");
  scene->m_bCloseBlocked = true;
  // Still about half charged when the scene is left.
  const float charge = hud->getHintPercentage();
  // The 1.5 s given to the strike add 2.5 percent of the 60 s, so 50 becomes 52.5; the tolerance
  // takes up the single frames.
  EXPECT_NEAR(charge, 52.5f, 0.5f);
  scene->onCallback(SceneMode::CB_MENU_SAVE_EXIT, 0);
  frame();

  // The meter belongs to the HUD, which outlives the scene. Set to no usages and a full charge, it
  // can show the old values only if the record brings them back.
  hud->setHintState(0, 100.0f);
  TaskScene* back = enterTask("c01_06a.hos");
  ASSERT_TRUE(back->isRestored());
  EXPECT_EQ(hud->getHintUsages(), 3);
  EXPECT_NEAR(hud->getHintPercentage(), charge, 0.01f);
  EXPECT_FALSE(hud->getHint()->isCharged());
  List<SmartPtr<KLHOUILabel>> labels = back->labels()->getLabels();
  ASSERT_EQ(labels.size(), 5);
  const struct {
    const char* name;
    int state;
  } expected[] = {{"Keys", 0}, {"Coins", 0}, {"Lamps", 0}, {"t1", 2}, {"t2", 2}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(std::string(labels[i]->getName().getChars()), expected[i].name);
    EXPECT_EQ(labels[i]->getState(), expected[i].state);
    EXPECT_FLOAT_EQ(labels[i]->getStrikes()[0]->getAlpha(), expected[i].state == 2 ? 0.75f : 0.0f);
  }
  EXPECT_EQ(std::string(labels[4]->getTextArea()->getText().getChars()), "Second");
  ASSERT_EQ(back->m_lGhostItems.size(), 2);
  EXPECT_EQ(back->m_lGhostItems[0]->getState(), GhostItem::STATE_RUNNING);
  EXPECT_EQ(back->m_lGhostItems[1]->getState(), GhostItem::STATE_RUNNING);
  EXPECT_EQ(back->m_lObjectSets.join(","), String("Day,Night"));
  EXPECT_EQ(back->m_sObjectSet, String("night"));
  EXPECT_TRUE(back->m_bWind);
  EXPECT_TRUE(back->m_bChaos);
  EXPECT_TRUE(back->m_bQueueAddedInvItems);
  EXPECT_EQ(back->m_lQueuedInvItems.join(","), String("coin"));
  EXPECT_EQ(back->m_lQueuedIncItems.join(","), String("keya,keya"));
  EXPECT_TRUE(back->m_bCloseBlocked);
  // The kept task line does not come back over the restored labels.
  EXPECT_EQ(back->labels()->findLabel("t1").get(), labels[3].get());
}

// A place saved before a content update opens restored under the new script:
// what was found stays found, struck lines stay struck, the list is the
// script's, and the task verbs on lines the saved list lacks go on.
TEST_F(SceneStateTest, APlaceSavedBeforeAContentUpdateOpensWithItsProgress) {
  TaskScene* scene = enterTask("c01_07a.hos");
  scene->itemFound(scene->item("keya"));
  scene->itemFound(scene->item("coin"));
  scene->labels()->scratchTask("t1");
  runFor(1.5f);
  scene->onCallback(SceneMode::CB_MENU_SAVE_EXIT, 0);
  frame();
  ASSERT_NE(record("c01_07a.hos"), nullptr);
  // Puts the old place's record under the new file's name, so entering that file reads the old
  // state against the new script.
  theCase()->getSceneTable().set("c01_07b.hos", theCase()->getSceneTable().get("c01_07a.hos"));

  TaskScene* back = nullptr;
  ASSERT_EQ(failure([&] { back = enterTask("c01_07b.hos"); }), "");
  ASSERT_TRUE(back->isRestored()) << log();
  // A damaged record does not stop a scene from being entered, so success alone would not show
  // that this one was accepted.
  EXPECT_EQ(log().find("damaged"), std::string::npos) << log();
  EXPECT_EQ(back->item("keya")->nState, HO_STATE_FOUND);
  EXPECT_EQ(back->item("coin")->nState, HO_STATE_FOUND);
  EXPECT_EQ(back->item("keyb")->nState, HO_STATE_PLAY);
  // KeyC was not in the save and starts in play, like an item of a new scene.
  EXPECT_EQ(back->item("keyc")->nState, HO_STATE_PLAY);
  EXPECT_TRUE(back->m_hSceneItems.hasKey("keyc"));
  EXPECT_NE(log().find("saved item 'coinb' is no longer in the script; skipped"), std::string::npos);
  runFor(1.5f);
  // Coins is done because its one remaining item was found before the save. Keys stays open for
  // KeyB and KeyC, and t3 is new to the list.
  const struct {
    const char* name;
    int state;
  } expected[] = {{"Keys", 0}, {"Coins", 2}, {"Lamps", 0}, {"t1", 2}, {"t3", 0}};
  List<SmartPtr<KLHOUILabel>> labels = back->labels()->getLabels();
  ASSERT_EQ(labels.size(), 5);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(std::string(labels[i]->getName().getChars()), expected[i].name);
    EXPECT_EQ(labels[i]->getState(), expected[i].state);
  }
  // "t9" is added by an action the saved play may have run already.
  for (const char* line : {"ScratchTask t9", "DecrementTask t9", "DecrementTask t3"}) {
    SCOPED_TRACE(line);
    List<String> tokens = String(line).split(" ");
    // The lines are split and run directly, with a null item. Those for t9 must be skipped with a
    // log entry instead of throwing; t3 does exist and stays open after its decrement.
    EXPECT_EQ(failure([&] { back->finishCommand(SmartPtr<HOItem>(), tokens); }), "");
  }
  EXPECT_NE(log().find("ScratchTask t9: the saved task list has no such task; skipped"), std::string::npos);
  EXPECT_EQ(back->label("t3")->getState(), KLHOUILabel::STATE_OPEN);
}

// Right after the core's part a scene with a task list writes its label count, and a zoomin writes
// the hint meter. The bytes at that offset therefore show which form was written.
TEST_F(SceneStateTest, ZoominWritesNoTaskListRows) {
  TaskScene* zoomin = enterTask("c01_06c.hos");
  const std::string a = core(zoomin);
  const std::string b = full(zoomin);
  ASSERT_GT(b.size(), a.size() + 2);
  EXPECT_EQ(b.substr(0, a.size()), a);
  // The hint meter's charge and usages, then the object sets' tag byte and
  // their list form.
  ASSERT_GT(b.size(), a.size() + 10);
  float charge = -1.0f;
  int usages = -1;
  // Four bytes of charge and four of usages put the tag byte at offset 8 and the list form at 9.
  // The values are copied out because the offset need not be aligned for a float or an int.
  std::memcpy(&charge, b.data() + a.size(), 4);
  std::memcpy(&usages, b.data() + a.size() + 4, 4);
  // No HUD is made in this test, and the meter is written as zeros.
  EXPECT_FLOAT_EQ(charge, 0.0f);
  EXPECT_EQ(usages, 0);
  EXPECT_EQ(b[a.size() + 8], 0);
  EXPECT_EQ(b[a.size() + 9], 0x14);
  EXPECT_EQ(readFresh("c01_06c.hos", b), "");
  zoomin->endMode();
  frame();
  TaskScene* scene = enterTask("c01_06a.hos");
  const std::string c = core(scene);
  const std::string d = full(scene);
  int count = 0;
  std::memcpy(&count, d.data() + c.size(), 4);
  EXPECT_EQ(count, scene->labels()->getLabels().size());
}

TEST_F(SceneStateTest, DamagedStreamsGiveErrorsNeverACrash) {
  TaskScene* scene = enterTask("c01_06a.hos");
  scene->labels()->scratchTask("t1");
  scene->m_lObjectSets.add("day");
  const std::string good = full(scene);
  const size_t corePart = core(scene).size();
  // The undamaged bytes must read without an error first, or the failures below would prove
  // nothing about the cuts.
  ASSERT_EQ(readFresh("c01_06a.hos", good), "");
  // Cut at every byte of the game's part and at every 11th of the core's.
  for (size_t cut = 1; cut < good.size(); cut += cut < corePart ? 11 : 1) {
    SCOPED_TRACE(cut);
    EXPECT_NE(readFresh("c01_06a.hos", good.substr(0, cut)), "");
  }
  const std::string head = good.substr(0, corePart);
  const struct {
    // Each body writes the game's part from its start: the label count and labels, then the ghost
    // list as tag 0, form 0x14, a count and its items, then the hint meter's charge and usages.
    // Fields before the bad one hold acceptable values, so reading gets that far.
    std::function<void(Qel::ObjectStreamer&)> write;
    const char* error;
  } cases[] = {
      {[](Qel::ObjectStreamer& s) { s.writeInt(0x7FFFFFFF); }, "2147483647 labels cannot stand in the record"},
      {[](Qel::ObjectStreamer& s) { s.writeInt(-1); }, "-1 labels cannot stand in the record"},
      {[](Qel::ObjectStreamer& s) {
         s.writeInt(1);
         s.writeString("x");
         s.writeInt(9);
         s.writeString("text");
         s.writeString("");
         s.writeInt(0);
       },
       "Task label 'x': bad state 9"},
      {[](Qel::ObjectStreamer& s) {
         s.writeInt(0);
         s.writeChar(0);
         s.writeUChar(0x14);
         // Claims a million ghosts with no bytes behind them; the list must refuse the count
         // itself.
         s.writeVarInt(1000000);
       },
       "List::persistFrom : bad stream format"},
      {[](Qel::ObjectStreamer& s) {
         s.writeInt(0);
         s.writeChar(0);
         s.writeUChar(0x14);
         s.writeVarInt(1);
         s.writeChar(1);
         // Mark 1 refers to an object read earlier under the number that follows, and nothing was
         // read as 99.
         s.writeULong(99);
       },
       "AlreadyLoaded failed"},
      {[](Qel::ObjectStreamer& s) {
         s.writeInt(0);
         s.writeChar(0);
         s.writeUChar(0x14);
         s.writeVarInt(1);
         // Mark 2 stands for a null object, which the list of ghosts does not accept.
         s.writeChar(2);
       },
       "Null ghost item"},
      {[](Qel::ObjectStreamer& s) {
         s.writeInt(0);
         s.writeChar(0);
         s.writeUChar(0x14);
         s.writeVarInt(1);
         // Mark 0 brings a new object: its number 7, then its own fields, of which the first
         // float, -1, is the bad timer.
         s.writeChar(0);
         s.writeULong(7);
         s.writeString("Coins");
         s.writeInt(2);
         s.writeFloat(-1.0f);
         s.writeFloat(0.0f);
       },
       "Ghost item 'Coins': bad timer"},
      {[](Qel::ObjectStreamer& s) {
         s.writeInt(0);
         s.writeChar(0);
         s.writeUChar(0x14);
         s.writeVarInt(0);
         s.writeFloat(150.0f);
         s.writeInt(3);
       },
       "bad hint meter (150 percent, 3 hints)"},
      {[](Qel::ObjectStreamer& s) {
         s.writeInt(0);
         s.writeChar(0);
         s.writeUChar(0x14);
         s.writeVarInt(0);
         s.writeFloat(50.0f);
         s.writeInt(-2);
       },
       "bad hint meter (50 percent, -2 hints)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // The head is intact and carries the stream header. The tails also end early, so a bad value
    // that got past its check would give the short read's message instead, and the search for the
    // expected text would fail.
    std::string error = readFresh("c01_06a.hos", head + tail(c.write));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST_F(SceneStateTest, ADamagedRecordIsSetAsideAndTheSceneEnteredFresh) {
  TaskScene* scene = enterTask("c01_06a.hos");
  scene->labels()->scratchTask("t1");
  scene->onCallback(SceneMode::CB_MENU_SAVE_EXIT, 0);
  frame();
  HMSceneData* saved = record("c01_06a.hos");
  ASSERT_NE(saved, nullptr);
  // The record holds the bytes as escaped text. They are unescaped, shortened by three and escaped
  // again, so the text still decodes and only the stream inside ends too soon.
  std::unique_ptr<Qel::MemStream> bytes(Qel::unescapeToMemStream(saved->getState().getChars()));
  saved->setState(Qel::escapeBytes(bytes->getData(), bytes->size() - 3).getChars());
  TaskScene* again = enterTask("c01_06a.hos");
  // Entering goes on with a new scene instead of failing, so t1's strike from the damaged record
  // is lost as well.
  EXPECT_FALSE(again->isRestored());
  EXPECT_NE(log().find("Scene Load: damaged record of c01_06a.hos set aside"), std::string::npos);
  EXPECT_EQ(again->label("t1")->getState(), KLHOUILabel::STATE_OPEN);
  // Left again, it is restored from its new record.
  again->labels()->scratchTask("t1");
  again->onCallback(SceneMode::CB_MENU_SAVE_EXIT, 0);
  frame();
  TaskScene* third = enterTask("c01_06a.hos");
  EXPECT_TRUE(third->isRestored());
  EXPECT_EQ(third->label("t1")->getState(), KLHOUILabel::STATE_DONE);
}

// The loose scene was never pushed, so quitting must write no record for it. The stacked one is
// saved and also ended, which brings the map back to the top after a frame.
TEST_F(SceneStateTest, QuittingSavesAStackedSceneOnly) {
  std::unique_ptr<TaskScene> loose(new TaskScene("c01_06b.hos"));
  EXPECT_FALSE(loose->checkModeInStack());
  loose->onExitApp();
  EXPECT_EQ(record("c01_06b.hos"), nullptr);
  TaskScene* scene = enterTask("c01_06a.hos");
  EXPECT_TRUE(scene->checkModeInStack());
  scene->labels()->scratchTask("t1");
  scene->onExitApp();
  ASSERT_NE(record("c01_06a.hos"), nullptr);
  EXPECT_TRUE(record("c01_06a.hos")->isStored());
  frame();
  EXPECT_EQ(app->getTopMode(), static_cast<GameMode*>(map));
}

// Counts through the whole stack, since a second menu could lie beneath the top mode.
int menus(GameApp* app) {
  int n = 0;
  for (int i = 0; i < app->getModeCount(); ++i)
    if (dynamic_cast<HMInGameMenu*>(app->getMode(i))) ++n;
  return n;
}

// The second loss of focus finds the menu on top and must not add another. With a close-up over
// the scene only the top one opens a menu, not both.
TEST_F(SceneStateTest, LosingTheFocusOpensOneMenuFromTheTopScene) {
  enterTask("c01_06a.hos");
  app->onAppDeactivate();
  EXPECT_EQ(menus(app), 1);
  EXPECT_TRUE(dynamic_cast<HMInGameMenu*>(app->getTopMode()));
  app->onAppDeactivate();
  EXPECT_EQ(menus(app), 1);
  app->getTopMode()->endMode();
  frame();
  TaskScene* closeUp = enterTask("c01_06c.hos");
  app->onAppDeactivate();
  EXPECT_EQ(menus(app), 1);
  // Modes are counted from the top: the menu is 0, and the close-up directly under it is 1.
  EXPECT_EQ(app->getMode(1), static_cast<GameMode*>(closeUp));
}

}  // namespace
