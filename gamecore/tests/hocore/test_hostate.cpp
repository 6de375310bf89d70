// The saved state: layout, a round trip mid-command into a fresh load,
// version-1 and version-2 streams, a script changed since the save and
// damaged records.
#include <qel2/memstream.h>

#include <algorithm>
#include <functional>
#include <string>

#include "hoplaykit.h"

using namespace hotest;

namespace {

using V = std::vector<std::string>;

std::string bytesOf(const HOSaveData& data) {
  std::unique_ptr<Qel::MemStream> m(Qel::unescapeToMemStream(data.sState.getChars()));
  return std::string(reinterpret_cast<const char*>(m->getData()), static_cast<size_t>(m->size()));
}

void setBytes(HOSaveData& data, const std::string& bytes) {
  data.sState = Qel::escapeBytes(bytes.data(), static_cast<int>(bytes.size()));
}

// The bytes with the first `from` after position `after` replaced by `to`.
std::string patched(std::string bytes, const std::string& from, const std::string& to, size_t after = 0) {
  size_t at = bytes.find(from, after);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) bytes.replace(at, from.size(), to);
  return bytes;
}

// Where the four bytes of a checkpoint start, in either byte order.
size_t checkpointAt(const std::string& bytes, uint32_t value) {
  std::string little, big;
  for (int i = 0; i < 4; ++i) {
    little += static_cast<char>((value >> (8 * i)) & 0xFF);
    big += static_cast<char>((value >> (8 * (3 - i))) & 0xFF);
  }
  size_t at = bytes.find(little);
  return at != std::string::npos ? at : bytes.find(big);
}

// A scene record as version 2 wrote it: the item records in the script's
// order without their names, no group records (a group stores nothing).
std::string asVersion2(const std::string& bytes) {
  const size_t items = checkpointAt(bytes, 0xF00D1234u) + 4;
  const size_t sceneList = checkpointAt(bytes, 0x0C0FFEE0u);
  const size_t groups = checkpointAt(bytes, 0xBEEFD00Du) + 4;
  const size_t emitters = checkpointAt(bytes, 0x12344321u);
  auto* view = new Qel::MemStream(bytes.data(), static_cast<int>(bytes.size()));
  Qel::ObjectStreamer s(view, true);
  view->seek(static_cast<int>(items));
  int count = 0;
  s.readInt(count);
  std::string records;
  for (int i = 0; i < count; ++i) {
    String name;
    s.readString(name);
    const size_t from = static_cast<size_t>(view->tell());
    HOItem record;
    record.persistFrom(s);
    records += bytes.substr(from, static_cast<size_t>(view->tell()) - from);
  }
  std::string out = bytes.substr(0, items) + records + bytes.substr(sceneList, groups - sceneList) + bytes.substr(emitters);
  // The version after the start checkpoint, in either byte order.
  const size_t version = checkpointAt(bytes, 0xAA55AA55u) + 4;
  const size_t three = out.find('\x03', version);
  EXPECT_LT(three, version + 4);
  if (three < version + 4) out[three] = '\x02';
  return out;
}

class HOStateTest : public HOPlayTest {
 protected:
  void SetUp() override {
    HOPlayTest::SetUp();
    solid("dot", 2, 2, 255);
    addFile("smoke.emitter", "emissionrate 10\nmaxparticles 100\nlifetimerange 50 50\nimage dot\n");
    ParticleEmitter::clearCache();
  }
  void TearDown() override {
    ParticleEmitter::clearCache();
    HOPlayTest::TearDown();
  }
  // A scene played into the middle of the mat's "wait 2", with a found key,
  // a held coin, conditions, emitters, a looping sample and counts.
  void playToTheMiddle() {
    start();
    click(20, 20);
    live->cmdIncrementInventory("coin");
    live->cmdIncrementInventory("coin");
    live->cmdAddToInventory("lens");
    live->m_lGlobalConditions.add("case_open");
    live->cmdAddParticleEmitter("smoke.emitter", 50, 60, 4, "smoke_emitter", 3);
    live->cmdAddParticleEmitter("smoke.emitter", 70, 80, 5, "fire_emitter", 0);
    live->update(2.25f);  // the smoke has 1 s of its delay left
    live->setCurrentItem(live->item("coin"));
    live->onMouseButtonUp(1, 160, 110);
    live->m_lLoopingSamples.add(SmartPtr<SoundSample>(new SoundSample("rain")));
    ASSERT_EQ(live->m_nBusy, 1);
    ASSERT_EQ(join(live->m_lConditions), "mat_paid");
  }
  // A fresh load of the same script, not built.
  PlayCore* fresh() { return loadAs<PlayCore>(script()); }
  // Both parts saved in the middle and read into a fresh load.
  PlayCore* restoredFromTheMiddle() {
    playToTheMiddle();
    HOSaveData scene, global;
    live->storeToSaveData(global);
    live->saveState(scene);
    PlayCore* back = fresh();
    back->restoreFromSaveData(global);
    back->restoreState(scene);
    return back;
  }
  // What the call raised on a fresh load, and whether the record stayed.
  std::string restoreFails(HOSaveData& data, bool scene) {
    HOSaveData before;
    before.bStored = data.bStored;
    before.sState = data.sState;
    PlayCore* c = fresh();
    std::string error = failure([&] {
      if (scene)
        c->restoreState(data);
      else
        c->restoreFromSaveData(data);
    });
    EXPECT_EQ(data.sState, before.sState);
    EXPECT_EQ(data.bStored, before.bStored);
    app->removeMode(c);
    delete c;
    return error;
  }
};

TEST_F(HOStateTest, SceneAndGlobalPartsFollowTheLayout) {
  start();
  live->m_lConditions.add("lit");
  HOSaveData data;
  live->saveState(data);
  EXPECT_TRUE(data.bStored);
  std::string bytes = bytesOf(data);
  auto* view = new Qel::MemStream(bytes.data(), static_cast<int>(bytes.size()));
  Qel::ObjectStreamer s(view, true);
  uint32_t u = 0;
  int n = 0;
  bool b = true;
  String text("x");
  char marker = 1;
  s.readULong(u);
  EXPECT_EQ(u, 0xAA55AA55u);
  s.readInt(n);
  EXPECT_EQ(n, 3);
  s.readInt(n);
  EXPECT_EQ(n, 0);
  s.readBool(b);
  EXPECT_FALSE(b);
  s.readString(text);
  EXPECT_EQ(text, String(""));
  s.readULong(u);
  EXPECT_EQ(u, 0x12345678u);
  s.readChar(marker);
  EXPECT_EQ(marker, 0);
  List<String> list;
  list.persistFrom(s);
  EXPECT_EQ(join(list), "lit");
  s.readULong(u);
  EXPECT_EQ(u, 0xF00D1234u);
  // Each item's name, then its record.
  s.readInt(n);
  EXPECT_EQ(n, live->m_lItems.size());
  for (int i = 0; i < live->m_lItems.size(); ++i) {
    s.readString(text);
    EXPECT_EQ(text, live->m_lItems[i]->sName);
    HOItem record;
    record.persistFrom(s);
  }
  s.readULong(u);
  EXPECT_EQ(u, 0x0C0FFEE0u);
  s.readChar(marker);
  list.persistFrom(s);
  EXPECT_EQ(list.size(), live->m_lSceneItems.size());
  s.readULong(u);
  EXPECT_EQ(u, 0xBEEFD00Du);
  // Each group's name; a group's record is empty.
  s.readInt(n);
  EXPECT_EQ(n, live->m_lGroups.size());
  for (int i = 0; i < live->m_lGroups.size(); ++i) {
    s.readString(text);
    EXPECT_EQ(text, live->m_lGroups[i]->sName);
  }
  s.readULong(u);
  EXPECT_EQ(u, 0x12344321u);
  s.readChar(marker);
  unsigned char tag = 0;
  s.readUChar(tag);
  EXPECT_EQ(tag, 0x13);
  EXPECT_EQ(s.readVarInt(), 0);
  s.readULong(u);
  EXPECT_EQ(u, 0xFE0FE0E5u);
  s.readChar(marker);
  list.persistFrom(s);
  s.readULong(u);
  EXPECT_EQ(u, 0xF0F0D00Du);
  s.readChar(marker);
  list.persistFrom(s);
  s.readBool(b);
  s.readInt(n);
  EXPECT_EQ(view->tell(), view->size());

  live->cmdIncrementInventory("coin");
  HOSaveData global;
  live->storeToSaveData(global);
  std::string g = bytesOf(global);
  auto* gview = new Qel::MemStream(g.data(), static_cast<int>(g.size()));
  Qel::ObjectStreamer gs(gview, true);
  gs.readULong(u);
  EXPECT_EQ(u, 0xAA55AA55u);
  gs.readChar(marker);
  list.persistFrom(gs);
  EXPECT_EQ(join(list), "coin");
  gs.readChar(marker);
  Qel::Hash<String, int> counts(7);
  counts.persistFrom(gs);
  EXPECT_EQ(counts.get("coin"), 1);
  gs.readChar(marker);
  list.persistFrom(gs);
  EXPECT_EQ(gview->tell(), gview->size());
}

TEST_F(HOStateTest, RoundTripMidCommandIntoAFreshLoad) {
  PlayCore* back = restoredFromTheMiddle();
  for (int i = 0; i < live->m_lItems.size(); ++i) {
    SCOPED_TRACE(live->m_lItems[i]->sName.getChars());
    EXPECT_EQ(back->m_lItems[i]->nState, live->m_lItems[i]->nState);
    EXPECT_EQ(back->m_lItems[i]->ptOffset, live->m_lItems[i]->ptOffset);
  }
  EXPECT_EQ(names(back->m_lSceneItems), names(live->m_lSceneItems));
  EXPECT_EQ(names(back->m_lInventory), V({"coin", "lens"}));
  EXPECT_EQ(back->m_hInventoryCounts.get("coin"), 2);
  EXPECT_EQ(join(back->m_lGlobalConditions), "case_open");
  EXPECT_EQ(back->m_nFoundCount, 1);
  EXPECT_EQ(back->m_nBusy, 1);
  // The held coin is held again: its cursor sprite, no system cursor.
  EXPECT_EQ(back->getCurrentItem(), back->item("coin"));
  ASSERT_TRUE(back->m_pCursorSprite);
  EXPECT_EQ(back->m_pCursorSprite->getLayer(), 11212);
  EXPECT_FALSE(app->isCursorShown());
  // Looping samples restart.
  ASSERT_EQ(back->m_lLoopingSamples.size(), 1);
  EXPECT_EQ(back->m_lLoopingSamples[0]->getName(), String("rain"));
  // Emitters: the smoke with 1 s of delay left, the fire at once.
  ASSERT_EQ(back->m_hEmitters.size(), 2);
  HOParticleEmitter* smoke = back->m_hEmitters.get("smoke_emitter");
  EXPECT_EQ(smoke->nDelay, 1);
  EXPECT_EQ(smoke->nLayer, 4);
  EXPECT_EQ(smoke->pEmitter->getLayer(), 4 + 11022);
  back->update(0.75f);
  EXPECT_EQ(smoke->pEmitter->getParticleCount(), 0);
  EXPECT_GT(back->m_hEmitters.get("fire_emitter")->pEmitter->getParticleCount(), 0);
  // The interrupted wait restarted and finishes the action.
  EXPECT_EQ(join(back->m_lConditions), "mat_paid");
  back->update(1.25f);
  EXPECT_GT(smoke->pEmitter->getParticleCount(), 0);
  EXPECT_EQ(join(back->m_lConditions), "mat_paid mat_done");
  EXPECT_EQ(back->m_nBusy, 0);
}

// The interrupted command restarts once on the restore; a later run of the
// queue (as a scene asks for once it has begun) leaves it running, and
// reports for anything else are ignored: only its own report ends it.
TEST_F(HOStateTest, ARestoredCommandEndsOnlyThroughItsOwnReport) {
  PlayCore* back = restoredFromTheMiddle();
  back->processCommands();
  EXPECT_TRUE(back->m_bProcessingCommand);
  EXPECT_EQ(join(back->m_lConditions), "mat_paid");
  for (HOItem* stray : {back->item("keya").get(), static_cast<HOItem*>(nullptr)}) {
    EXPECT_EQ(failure([&] {
                back->onCallback(HiddenObjectCore::CB_COMMAND_DONE, reinterpret_cast<intptr_t>(stray));
              }),
              "");
    EXPECT_EQ(join(back->m_lConditions), "mat_paid");
  }
  back->update(2.25f);
  back->processCommands();
  EXPECT_EQ(join(back->m_lConditions), "mat_paid mat_done");
  EXPECT_EQ(back->m_nBusy, 0);
  EXPECT_FALSE(back->m_pProcessingItem);
}

// What the inventory verbs leave always reads back: an item added twice is
// held once, and a decrement never leaves a count below one.
TEST_F(HOStateTest, InventoryVerbsLeaveAGlobalPartThatReadsBack) {
  struct Case {
    const char* commands;
    V inventory;
  };
  const Case cases[] = {
      {"addtoinventory lens|addtoinventory lens", V({"lens"})},
      {"decrementinventoryitem coin", V({})},
      {"addtoinventory lens|decrementinventoryitem lens", V({})},
      {"incrementinventoryitem coin|incrementinventoryitem coin|decrementinventoryitem coin", V({"coin"})},
      {"incrementinventoryitem coin|decrementinventoryitem coin|decrementinventoryitem coin", V({})},
  };
  block("box", 200, 100, 220, 120);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commands);
    std::string action = "Group Shelf\nClass sceneitem\nItem Box\nAction run\n";
    List<String> commands = String(c.commands).split("|");
    for (int i = 0; i < commands.size(); ++i) action += "Do " + std::string(commands[i].getChars()) + "\n";
    start(action + "EndGroup\n");
    live->queueItemAction(live->item("box"), "run", SmartPtr<HOItem>());
    live->processCommands();
    EXPECT_EQ(names(live->m_lInventory), c.inventory);
    List<String> counted = live->m_hInventoryCounts.getKeys();
    for (int i = 0; i < counted.size(); ++i) EXPECT_GT(live->m_hInventoryCounts.get(counted[i]), 0) << counted[i].getChars();
    HOSaveData global;
    live->storeToSaveData(global);
    PlayCore* back = loadAs<PlayCore>(script(action + "EndGroup\n"));
    EXPECT_EQ(failure([&] { back->restoreFromSaveData(global); }), "");
    EXPECT_EQ(names(back->m_lInventory), c.inventory);
  }
}

TEST_F(HOStateTest, HiddenItemsStayHiddenAndNoHeldItemReadsBackAsNone) {
  start();
  live->setItemShown(live->item("clueb"), false);
  HOSaveData data;
  live->saveState(data);
  PlayCore* back = fresh();
  back->restoreState(data);
  EXPECT_EQ(back->item("clueb")->nState, HO_STATE_HIDDEN);
  EXPECT_FALSE(back->item("clueb")->pSprite->isVisible());
  EXPECT_TRUE(back->m_hSceneItems.hasKey("clueb"));
  EXPECT_FALSE(back->getCurrentItem());
  EXPECT_FALSE(back->m_pCursorSprite);
}

TEST_F(HOStateTest, AHeldItemReadBackQueuesNoSelect) {
  start("Action coin:select\nDo setcondition coin_selected\n");
  live->cmdAddToInventory("coin");
  live->setCurrentItem(live->item("coin"));
  live->processCommands();
  ASSERT_EQ(join(live->m_lConditions), "coin_selected");
  live->m_lConditions.clear();
  HOSaveData scene, global;
  live->saveState(scene);
  live->storeToSaveData(global);
  PlayCore* back = fresh();
  back->restoreFromSaveData(global);
  back->restoreState(scene);
  back->update(0.1f);
  back->processCommands();
  EXPECT_EQ(back->getCurrentItem(), back->item("coin"));
  EXPECT_TRUE(back->m_pCursorSprite->isVisible());
  EXPECT_TRUE(back->m_lConditions.isEmpty());
}

TEST_F(HOStateTest, AVersionOneStreamReadsWithTheScopeOff) {
  start();
  live->m_bScopeEffect = true;
  HOSaveData data;
  live->saveState(data);
  std::string bytes = asVersion2(bytesOf(data));
  // Version 2 -> 1 and no scope flag.
  size_t at = bytes.find(std::string("\x55\xAA\x55\xAA", 4));
  if (at == std::string::npos) at = bytes.find(std::string("\xAA\x55\xAA\x55", 4));
  ASSERT_NE(at, std::string::npos);
  size_t version = at + 4;
  size_t two = bytes.find('\x02', version);
  ASSERT_LT(two, version + 4);
  bytes[two] = '\x01';
  ASSERT_EQ(bytes[at + 12], '\x01');
  bytes.erase(at + 12, 1);
  setBytes(data, bytes);
  PlayCore* back = fresh();
  back->m_bScopeEffect = true;
  back->restoreState(data);
  EXPECT_FALSE(back->m_bScopeEffect);
  EXPECT_EQ(names(back->m_lSceneItems), names(live->m_lSceneItems));
}

// A record of today's format before names (version 2) reads back into the
// same script as it always did.
TEST_F(HOStateTest, AVersionTwoRecordReadsBackInTheScriptsOrder) {
  playToTheMiddle();
  HOSaveData scene, global;
  live->storeToSaveData(global);
  live->saveState(scene);
  setBytes(scene, asVersion2(bytesOf(scene)));
  PlayCore* back = fresh();
  back->restoreFromSaveData(global);
  ASSERT_EQ(failure([&] { back->restoreState(scene); }), "");
  for (int i = 0; i < live->m_lItems.size(); ++i) {
    SCOPED_TRACE(live->m_lItems[i]->sName.getChars());
    EXPECT_EQ(back->m_lItems[i]->nState, live->m_lItems[i]->nState);
  }
  EXPECT_EQ(names(back->m_lSceneItems), names(live->m_lSceneItems));
  EXPECT_EQ(back->getCurrentItem(), back->item("coin"));
  back->update(2.25f);
  EXPECT_EQ(join(back->m_lConditions), "mat_paid mat_done");
}

// Content updates change a place's script: a record saved before keeps what
// the script still has, by name. Found things stay found, a new thing starts
// as a new scene places it, a thing gone is dropped, and nothing is raised.
TEST_F(HOStateTest, AScriptChangedSinceTheSaveKeepsWhatItStillHas) {
  block("keyc_f", 160, 10, 180, 30);
  start();
  click(20, 20);   // KeyA
  click(140, 20);  // Hammer
  click(20, 110);  // the lamp
  live->cmdAddToInventory("lens");
  ASSERT_EQ(live->item("keya")->nState, HO_STATE_FOUND);
  ASSERT_EQ(live->item("hammer")->nState, HO_STATE_FOUND);
  ASSERT_EQ(join(live->m_lConditions), "lamp_on");
  HOSaveData scene, global;
  live->saveState(scene);
  live->storeToSaveData(global);

  const auto edit = [](std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  const std::string tools = "Group Tools\nItem Hammer\nEndGroup\n";
  const std::string added = edit(script(), "Item KeyB\n", "Item KeyB\nItem KeyC\n");
  const std::string removed = edit(script(), "Item ClueB\n", "");
  const std::string reordered = edit(edit(script(), tools, ""), "Group Keys\n", tools + "Group Keys\n");
  const std::string global_ = edit(script(), "Background bg\n", "Background bg\nGlobal\nEndGroup\n");
  const std::string all = edit(edit(edit(edit(edit(script(), "Item KeyB\n", "Item KeyB\nItem KeyC\n"), "Item ClueB\n", ""),
                                         tools, ""),
                                    "Group Keys\n", tools + "Group Keys\n"),
                               "Background bg\n", "Background bg\nGlobal\nEndGroup\n");
  struct Case {
    const char* name;
    std::string script;
  };
  const Case cases[] = {
      {"an item added", added}, {"an item removed", removed},       {"groups reordered", reordered},
      {"a Global group added", global_}, {"all of these at once", all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayCore* back = loadAs<PlayCore>(c.script);
    ASSERT_EQ(failure([&] {
                back->restoreFromSaveData(global);
                back->restoreState(scene);
              }),
              "");
    EXPECT_EQ(back->item("keya")->nState, HO_STATE_FOUND);
    EXPECT_EQ(back->item("hammer")->nState, HO_STATE_FOUND);
    EXPECT_EQ(back->item("keyb")->nState, HO_STATE_PLAY);
    EXPECT_TRUE(back->m_hSceneItems.hasKey("keyb"));
    EXPECT_EQ(back->m_nFoundCount, 2);
    EXPECT_EQ(join(back->m_lConditions), "lamp_on");
    EXPECT_EQ(names(back->m_lInventory), V({"lens"}));
    const bool hasC = c.script.find("KeyC") != std::string::npos;
    EXPECT_EQ(back->m_hSceneItems.hasKey("keyc"), hasC);
    if (hasC) {
      EXPECT_EQ(back->item("keyc")->nState, HO_STATE_PLAY);
    }
    EXPECT_EQ(back->m_hSceneItems.hasKey("clueb"), c.script.find("ClueB") != std::string::npos);
    std::vector<std::string> placed = names(back->m_lSceneItems);
    std::sort(placed.begin(), placed.end());
    EXPECT_EQ(std::adjacent_find(placed.begin(), placed.end()), placed.end()) << "an item placed twice";
    // What is left can still be found, and the record written now reads back.
    back->processCommands();
    back->onMouseButtonUp(1, 50, 20);
    back->processCommands();
    EXPECT_EQ(back->item("keyb")->nState, HO_STATE_FOUND);
    HOSaveData again;
    back->saveState(again);
    PlayCore* third = loadAs<PlayCore>(c.script);
    third->restoreFromSaveData(global);
    ASSERT_EQ(failure([&] { third->restoreState(again); }), "");
    EXPECT_EQ(third->item("keyb")->nState, HO_STATE_FOUND);
    EXPECT_EQ(third->m_nFoundCount, 3);
  }
}

TEST_F(HOStateTest, DamagedRecordsRaiseClearErrorsAndStayAsTheyWere) {
  start();
  live->cmdIncrementInventory("coin");
  live->cmdAddToInventory("lens");
  live->m_lGlobalConditions.add("g");
  live->cmdAddParticleEmitter("smoke.emitter", 50, 60, 4, "aa_emitter", 0);
  live->cmdAddParticleEmitter("smoke.emitter", 50, 60, 4, "bb_emitter", 0);
  HOSaveData scene, global;
  live->saveState(scene);
  live->storeToSaveData(global);
  const std::string s = bytesOf(scene);
  const std::string g = bytesOf(global);
  std::string start = s.substr(0, s.find(std::string("keya")));  // before the scene list
  size_t aa = s.find("aa_emitter");
  size_t bb = s.find("bb_emitter");
  ASSERT_NE(aa, std::string::npos);
  ASSERT_NE(bb, std::string::npos);
  std::string nullEmitter = s;
  nullEmitter[aa + 10] = '\x02';
  std::string backReference = s;
  backReference[bb + 10] = '\x01';
  std::string wrongCheckpoint = s;
  size_t cp = s.find(std::string("\x78\x56\x34\x12", 4));
  if (cp == std::string::npos) cp = s.find(std::string("\x12\x34\x56\x78", 4));
  ASSERT_NE(cp, std::string::npos);
  wrongCheckpoint[cp] = '\x00';
  std::string longCount = g;
  // The global conditions' count: 0x14, count, then 0x12, 1, 'g' end the part.
  ASSERT_EQ(longCount[g.size() - 4], '\x01');
  longCount[g.size() - 4] = '\x7F';

  struct Case {
    const char* name;
    std::string bytes;
    bool scene;
    const char* error;  // the start of the message
  };
  const Case cases[] = {
      {"unknown scene item of version 2", patched(asVersion2(s), "keyb", "kezb"), true,
       "FatalErrorException: Hash key not found : "},
      {"duplicate scene item", patched(s, "keyb", "keya", checkpointAt(s, 0x0C0FFEE0u)), true,
       "FatalErrorException: Duplicate item Id: keya"},
      {"item saved twice", patched(s, "keyb", "keya"), true, "FatalErrorException: Scene Load:: Item 'keya' saved twice"},
      {"wrong checkpoint", wrongCheckpoint, true, "FatalErrorException: Wrong checkpoint - expected 0x12345678, got"},
      {"null emitter", nullEmitter, true, "FatalErrorException: Scene Load:: Emitter 'aa_emitter' is not stored"},
      {"emitter back-reference", backReference, true,
       "FatalErrorException: Scene Load:: Emitter 'bb_emitter' is not stored"},
      {"duplicate emitter", patched(s, "bb_emitter", "aa_emitter"), true,
       "FatalErrorException: Scene Load:: Duplicate emitter: aa_emitter"},
      {"count beyond the stream", longCount, false, "BadStreamFormatException: List::persistFrom : bad stream"},
      {"global part ends early", g.substr(0, g.size() - 1), false, "BadStreamFormatException: Saved state ends"},
      {"scene part ends early", s.substr(0, s.size() - 2), true, "BadStreamFormatException: Saved state ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HOSaveData data;
    data.bStored = true;
    setBytes(data, c.bytes);
    std::string error = restoreFails(data, c.scene);
    EXPECT_EQ(error.substr(0, std::strlen(c.error)), c.error) << error;
  }
}

// The bag is shared by the scenes of a case: a scene that does not know a
// thing of it as one of the bag holds the rest, and writes the record back
// with that thing (and its count) where it was, for the scenes that know it.
TEST_F(HOStateTest, ThingsOfTheBagASceneDoesNotKnowAreCarriedBackAsTheyWere) {
  start();
  live->cmdAddToInventory("lens");
  live->cmdIncrementInventory("coin");
  live->cmdIncrementInventory("coin");
  live->m_lGlobalConditions.add("case_open");
  HOSaveData global;
  live->storeToSaveData(global);
  ASSERT_EQ(names(live->m_lInventory), V({"lens", "coin"}));

  // A scene without the lens: it holds the coins, and spends one.
  std::string withoutLens = script();
  withoutLens.erase(withoutLens.find("Item Lens\n"), 10);
  PlayCore* other = loadAs<PlayCore>(withoutLens);
  ASSERT_EQ(failure([&] { other->restoreFromSaveData(global); }), "");
  EXPECT_EQ(names(other->m_lInventory), V({"coin"}));
  EXPECT_EQ(other->m_hInventoryCounts.get("coin"), 2);
  other->cmdDecrementInventory("coin");
  HOSaveData after;
  other->storeToSaveData(after);

  // A scene that knows both gets the lens back in its place.
  PlayCore* back = fresh();
  ASSERT_EQ(failure([&] { back->restoreFromSaveData(after); }), "");
  EXPECT_EQ(names(back->m_lInventory), V({"lens", "coin"}));
  EXPECT_EQ(back->m_hInventoryCounts.get("coin"), 1);
  EXPECT_FALSE(back->m_hInventoryCounts.hasKey("lens"));
  EXPECT_EQ(join(back->m_lGlobalConditions), "case_open");

  // Records no scene could hold whole before: each reads, and is written
  // back as it was (a thing listed twice once).
  const std::string g = bytesOf(global);
  struct Case {
    const char* name;
    std::string bytes;
    V bag;
    std::string written;
  };
  const Case cases[] = {
      {"a thing that is no thing of the bag here", patched(g, "lens", "keya"), V({"coin"}), patched(g, "lens", "keya")},
      {"a count of a thing not listed", patched(g, "coin", "keyb"), V({"lens"}), patched(g, "coin", "keyb")},
      {"a thing listed twice", patched(g, "lens", "coin"), V({"coin"}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HOSaveData data;
    data.bStored = true;
    setBytes(data, c.bytes);
    PlayCore* reader = fresh();
    ASSERT_EQ(failure([&] { reader->restoreFromSaveData(data); }), "");
    EXPECT_EQ(names(reader->m_lInventory), c.bag);
    HOSaveData written;
    reader->storeToSaveData(written);
    if (!c.written.empty()) {
      EXPECT_EQ(bytesOf(written), c.written);
    }
  }
}

TEST_F(HOStateTest, EveryTruncationFails) {
  start();
  live->cmdIncrementInventory("coin");
  live->cmdAddParticleEmitter("smoke.emitter", 50, 60, 4, "aa_emitter", 2);
  HOSaveData scene, global;
  live->saveState(scene);
  live->storeToSaveData(global);
  for (bool isScene : {true, false}) {
    const std::string bytes = bytesOf(isScene ? scene : global);
    for (size_t n = 0; n < bytes.size(); ++n) {
      SCOPED_TRACE(std::to_string(n) + (isScene ? " scene" : " global"));
      HOSaveData data;
      setBytes(data, bytes.substr(0, n));
      EXPECT_NE(restoreFails(data, isScene), "");
    }
  }
}

TEST_F(HOStateTest, AFailedSaveLeavesTheRecord) {
  start();
  HOSaveData data;
  data.sState = "old";
  data.bStored = false;
  struct Failing : public HOItem {
    void persistTo(Qel::ObjectStreamer&) override { QTHROW(Qel::FatalErrorException, "cannot write"); }
  };
  // An item record that cannot be written.
  SmartPtr<HOItem> failing(new Failing());
  live->m_lItems.add(failing);
  EXPECT_EQ(failure([&] { live->saveState(data); }), "FatalErrorException: cannot write");
  live->m_lItems.remove(failing);
  EXPECT_EQ(data.sState, String("old"));
  EXPECT_FALSE(data.bStored);
}

}  // namespace
