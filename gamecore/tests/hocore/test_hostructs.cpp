#include <gtest/gtest.h>

#include <memory>

#include "hocore/hotestkit.h"
#include "qel2/memstream.h"

using namespace hotest;

namespace {

// Writes with a fresh streamer and reads the bytes back with another.
struct StreamPair {
  StreamPair() : out(new Qel::MemStream()), writer(new Qel::ObjectStreamer(out.get(), false)) {}
  Qel::ObjectStreamer& reader() { return *readerPtr(); }
  Qel::ObjectStreamer* readerPtr() {
    if (!in) {
      bytes.assign(reinterpret_cast<const char*>(out->getData()), out->size());
      view.reset(new Qel::MemStream(bytes.data(), static_cast<int>(bytes.size())));
      in.reset(new Qel::ObjectStreamer(view.get(), false));
    }
    return in.get();
  }
  std::unique_ptr<Qel::MemStream> out;
  std::unique_ptr<Qel::ObjectStreamer> writer;
  std::string bytes;
  std::unique_ptr<Qel::MemStream> view;
  std::unique_ptr<Qel::ObjectStreamer> in;
};

List<String> words(const char* a, const char* b) { return List<String>(String(a), String(b)); }

SmartPtr<HOItem> fullItem() {
  SmartPtr<HOItem> item(new HOItem());
  item->nState = 1;
  item->hTags.set("fixed", "");
  item->hTags.set("colour", "red");
  item->lActionCommands.add(words("playsample", "ding"));
  item->lActionCommands.add(List<String>(String("find")));
  item->lPendingActions.add("key:found");
  item->nPendingResult = 2;
  item->nSuspendedState = 3;
  item->nSuspendedResult = 0;
  item->lSuspendedCommands.add(words("startminigame", "lock"));
  item->lSuspendedActions.add("key:click");
  item->ptOffset = Point(12.5f, -4.0f);
  item->bMarked = false;
  return item;
}

TEST(HOItemStreamTest, Version4RoundTripsEveryField) {
  SmartPtr<HOItem> item = fullItem();
  StreamPair s;
  item->persistTo(*s.writer);
  SmartPtr<HOItem> back(new HOItem());
  back->persistFrom(s.reader());
  EXPECT_EQ(back->nState, 1);
  EXPECT_EQ(back->hTags.size(), 2);
  EXPECT_EQ(back->hTags.get("colour"), String("red"));
  ASSERT_EQ(back->lActionCommands.size(), 2);
  EXPECT_EQ(join(back->lActionCommands[0]), "playsample ding");
  EXPECT_EQ(join(back->lActionCommands[1]), "find");
  EXPECT_EQ(join(back->lPendingActions), "key:found");
  EXPECT_EQ(back->nPendingResult, 2);
  EXPECT_EQ(back->nSuspendedState, 3);
  EXPECT_EQ(back->nSuspendedResult, 0);
  ASSERT_EQ(back->lSuspendedCommands.size(), 1);
  EXPECT_EQ(join(back->lSuspendedCommands[0]), "startminigame lock");
  EXPECT_EQ(join(back->lSuspendedActions), "key:click");
  EXPECT_FLOAT_EQ(back->ptOffset.x, 12.5f);
  EXPECT_FLOAT_EQ(back->ptOffset.y, -4.0f);
  EXPECT_EQ(back->sSavedSequence, String(""));
  EXPECT_EQ(back->nSavedFrame, 0);
  EXPECT_FALSE(back->bMarked);
  EXPECT_EQ(s.readerPtr()->getStream()->tell(), static_cast<int>(s.bytes.size()));
}

TEST(HOItemStreamTest, EmptyItemHasTheVersion4Layout) {
  SmartPtr<HOItem> item(new HOItem());
  StreamPair s;
  item->persistTo(*s.writer);
  s.reader();
  const unsigned char expected[] = {4,    0, 0, 0, 0,                // version, state
                                    0,    0x13, 0,                   // marker, tags
                                    0,    0x14, 0,                   // marker, commands
                                    0,    0x14, 0,                   // marker, pending actions
                                    6,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // results
                                    0,    0x14, 0, 0, 0x14, 0,       // suspended lists
                                    0,    0, 0, 0, 0, 0, 0, 0,       // offset
                                    0x12, 0,                         // sequence ""
                                    0,    0, 0, 0,                   // frame
                                    1};                              // marked
  ASSERT_GE(s.bytes.size(), sizeof(expected));
  std::string tail = s.bytes.substr(s.bytes.size() - sizeof(expected));
  EXPECT_EQ(tail, std::string(reinterpret_cast<const char*>(expected), sizeof(expected)));
}

// An older record written field by field.
void writeOldItem(Qel::ObjectStreamer& w, int version) {
  SmartPtr<HOItem> item = fullItem();
  w.writeUChar(static_cast<unsigned char>(version));
  w.writeInt(item->nState);
  w.writeChar(0);
  item->hTags.persistTo(w);
  w.writeChar(0);
  item->lActionCommands.persistTo(w);
  w.writeChar(0);
  item->lPendingActions.persistTo(w);
  w.writeInt(item->nPendingResult);
  if (version >= 2) {
    w.writeInt(7);
    w.writeInt(8);
  }
  if (version >= 3) {
    w.writeChar(0);
    item->lSuspendedCommands.persistTo(w);
    w.writeChar(0);
    item->lSuspendedActions.persistTo(w);
  }
  w.writeString("walk");
  w.writeInt(3);
  w.writeBool(false);
}

TEST(HOItemStreamTest, OlderVersionsRead) {
  struct Case {
    int version;
    int suspendedState;
    int suspendedCommands;
  };
  for (Case c : {Case{1, 0, 0}, Case{2, 7, 0}, Case{3, 7, 1}}) {
    SCOPED_TRACE(c.version);
    StreamPair s;
    writeOldItem(*s.writer, c.version);
    SmartPtr<HOItem> back(new HOItem());
    back->persistFrom(s.reader());
    EXPECT_EQ(back->nState, 1);
    EXPECT_EQ(back->nPendingResult, 2);
    EXPECT_EQ(back->nSuspendedState, c.suspendedState);
    EXPECT_EQ(back->nSuspendedResult, c.version >= 2 ? 8 : 0);
    EXPECT_EQ(back->lSuspendedCommands.size(), c.suspendedCommands);
    EXPECT_FLOAT_EQ(back->ptOffset.x, 0.0f);
    EXPECT_FLOAT_EQ(back->ptOffset.y, 0.0f);
    EXPECT_EQ(back->sSavedSequence, String("walk"));
    EXPECT_EQ(back->nSavedFrame, 3);
    EXPECT_FALSE(back->bMarked);
  }
}

TEST(HOItemStreamTest, VersionZeroIsRefused) {
  StreamPair s;
  writeOldItem(*s.writer, 0);
  SmartPtr<HOItem> back(new HOItem());
  EXPECT_EQ(failure([&] { back->persistFrom(s.reader()); }), "AssertFailException: Assertion failed : nVersion >= 1");
}

class HOItemSpriteTest : public HOTest {};

TEST_F(HOItemSpriteTest, FoundItemReadsBackInvisible) {
  for (int state : {0, 2}) {
    SmartPtr<HOItem> item(new HOItem());
    item->nState = state;
    StreamPair s;
    item->persistTo(*s.writer);
    SmartPtr<HOItem> back(new HOItem());
    back->pSprite = SmartPtr<Sprite>(new Sprite(app->getImage("keya_f"), 0, 0, 11));
    back->persistFrom(s.reader());
    EXPECT_FLOAT_EQ(back->pSprite->getAlpha(), state == 2 ? 0.0f : 1.0f) << state;
  }
}

TEST_F(HOItemSpriteTest, ScreenPositionIsTheSpriteCentreOrTheScreenCentre) {
  SmartPtr<HOItem> item(new HOItem());
  Point p = item->getScreenPosition();
  EXPECT_EQ(p, Point(512, 384));
  item->pSprite = SmartPtr<Sprite>(new Sprite(app->getImage("bg"), 10, 20, 11));
  EXPECT_EQ(item->getScreenPosition(), Point(110, 95));
}

TEST_F(HOItemSpriteTest, EmitterStartsInTheModeAfterItsDelay) {
  block("dot", 0, 0, 2, 2);
  addFile("sparks.emitter", "image dot\nemissionrate 0\n");
  load("Background bg\n");
  HOParticleEmitter e;
  e.sFile = "sparks.emitter";
  e.nX = 40;
  e.nY = 50;
  e.nLayer = 3;
  e.nDelay = 2;
  e.bVisible = false;
  e.start(core);
  ASSERT_TRUE(e.pTimer);
  EXPECT_FLOAT_EQ(e.pTimer->getDuration(), 2.0f);
  EXPECT_FALSE(e.pTimer->isExpired());
  ASSERT_TRUE(e.pEmitter);
  EXPECT_EQ(e.pEmitter->getLayer(), 11025);
  EXPECT_EQ(e.pEmitter->getPosition(), Point(40, 50));
  EXPECT_FALSE(e.pEmitter->isVisible());
  e.setVisible(true);
  EXPECT_TRUE(e.pEmitter->isVisible());
  e.pTimer->setElapsed(0.4f);
  EXPECT_EQ(e.getRemainingDelay(), 1);
  ParticleEmitter::clearCache();
}

TEST(HOParticleEmitterTest, RemainingDelayIsStoredInWholeSeconds) {
  struct Case {
    float elapsed;
    int stored;
  };
  for (Case c : {Case{0.0f, 3}, Case{0.4f, 1}, Case{1.0f, 2}, Case{2.7f, 1}, Case{3.0f, 0}, Case{7.5f, 0}}) {
    SCOPED_TRACE(c.elapsed);
    HOParticleEmitter e;
    e.sFile = "sparks.emitter";
    e.nX = 5;
    e.nY = -6;
    e.nLayer = 2;
    e.nDelay = 3;
    e.pTimer = SmartPtr<Timer>(new Timer(3.0f, 0));
    e.pTimer->setElapsed(c.elapsed);
    StreamPair s;
    e.persistTo(*s.writer);
    HOParticleEmitter back;
    back.persistFrom(s.reader());
    EXPECT_EQ(back.sFile, String("sparks.emitter"));
    EXPECT_EQ(back.nX, 5);
    EXPECT_EQ(back.nY, -6);
    EXPECT_EQ(back.nLayer, 2);
    EXPECT_EQ(back.nDelay, c.stored);
  }
}

TEST(HOParticleEmitterTest, ResetClearsEverything) {
  HOParticleEmitter e;
  e.sFile = "x.emitter";
  e.nX = e.nY = e.nLayer = e.nDelay = 4;
  e.pTimer = SmartPtr<Timer>(new Timer(1.0f, 0));
  e.bVisible = false;
  e.reset();
  EXPECT_EQ(e.sFile, String(""));
  EXPECT_EQ(e.nX + e.nY + e.nLayer + e.nDelay, 0);
  EXPECT_FALSE(e.pTimer);
  EXPECT_TRUE(e.bVisible);
}

TEST(HOSaveDataTest, RoundTripsAndResetKeepsTheText) {
  SmartPtr<HOSaveData> data(new HOSaveData());
  data->bStored = true;
  data->sState = String("a\x01\x02z");
  StreamPair s;
  Qel::ObjectStreamer::writeObject<HOSaveData>(*s.writer, data.get());
  Qel::ObjectStreamer::writeObject<HOSaveData>(*s.writer, data.get());
  Qel::ObjectStreamer::writeObject<HOSaveData>(*s.writer, nullptr);
  Qel::ObjectStreamer& r = s.reader();
  SmartPtr<HOSaveData> first, second, none;
  Qel::persistFrom(r, first);
  Qel::persistFrom(r, second);
  Qel::persistFrom(r, none);
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
  EXPECT_FALSE(none);
  EXPECT_TRUE(first->bStored);
  EXPECT_EQ(first->sState, String("a\x01\x02z"));
  first->reset();
  EXPECT_FALSE(first->bStored);
  EXPECT_EQ(first->sState, String("a\x01\x02z"));
}

}  // namespace
