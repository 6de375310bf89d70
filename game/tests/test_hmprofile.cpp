// Saved progress: the stored bytes of a profile, round trips through the
// streamer and the profile store, and damaged records.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/applog.h"
#include "core/checkedreader.h"
#include "core/configfile.h"
#include "core/gameapp.h"
#include "hmprofile.h"
#include "hmtipmanager.h"
#include "qel2/error.h"
#include "qel2/memstream.h"
#include "temphome.h"

using Qel::ObjectStreamer;
using Qel::SmartPtr;
using Qel::String;

namespace {

using Writer = std::function<void(ObjectStreamer&)>;

// Each call starts a fresh streamer, so object ids begin again at 0 and two calls that write the
// same objects can be compared byte for byte. Objects that are to share an id must be written
// within one call.
std::string bytesOf(const Writer& write) {
  Qel::MemStream out;
  {
    // The streamer's scope closes before the stream's bytes are copied, so whatever it does as it
    // ends is already done by then.
    ObjectStreamer streamer(&out, false);
    write(streamer);
  }
  // Built from pointer and length because the records hold zero bytes: the version 2 alone is
  // stored as 02 00 00 00, and a plain C string would stop there.
  return std::string(reinterpret_cast<const char*>(out.getData()), static_cast<size_t>(out.size()));
}

std::string storedProfile(HMProfile& profile) {
  return bytesOf([&](ObjectStreamer& s) { profile.persistTo(&s); });
}

// Reads the bytes into the profile; "" or the message of what was raised.
std::string readProfile(const std::string& bytes, HMProfile& profile) {
  CheckedMemReader reader(bytes.data(), static_cast<int>(bytes.size()));
  // The streamer is made inside the try as well, so an error raised while it starts on the bytes
  // is returned like one raised by persistFrom.
  try {
    ObjectStreamer streamer(&reader, false);
    profile.persistFrom(&streamer);
  } catch (const Qel::Exception& e) {
    return e.getMessage();
  }
  // A read past the end need not raise anything, so the reader is asked as well. "short" stands
  // for that case; a raised message takes precedence over it.
  return reader.ranShort() ? "short" : "";
}

// The record of a case that was never played.
void newCaseRecord(ObjectStreamer& s) {
  // State 1 is also what Case::reset() leaves.
  s.writeInt(1);
  // An empty scene table: a hash is headed by 0 and 0x13, then its count. The scene flags below
  // have the same form, and a list such as the journal pages has 0x14 instead.
  s.writeChar(0);
  s.writeUChar(0x13);
  s.writeVarInt(0);
  // No shared scene data. A null reference is the single byte 2, with no id after it.
  s.writeChar(2);
  s.writeInt(0);
  s.writeChar(0);
  s.writeUChar(0x13);
  s.writeVarInt(0);
  s.writeString("");
  s.writeChar(0);
  s.writeUChar(0x14);
  s.writeVarInt(0);
}

// Name, version, then the case list's head with count elements.
void profileHead(ObjectStreamer& s, int version, int count) {
  s.writeString("Ann");
  s.writeInt(version);
  s.writeChar(0);
  s.writeUChar(0x14);
  // The count is written as given and not checked against what follows, so a caller can claim more
  // elements than it writes. For a well-formed record the caller must then write exactly count
  // references.
  s.writeVarInt(count);
}

// From the case number to the end, with the tip manager's reference given.
void profileTail(ObjectStreamer& s, const Writer& tipManager) {
  // These writes must keep the order in which the profile stores its fields, as nothing in the
  // bytes names them. The one true below is the default of the tips-enabled setting.
  s.writeInt(0);
  s.writeBool(false);
  s.writeBool(false);
  tipManager(s);
  s.writeBool(false);
  s.writeBool(true);
  s.writeBool(false);
  s.writeBool(false);
}

// Writes a reference to a new object: 0, the id, then the object itself, here with an empty list
// of shown tips. A writer numbers objects in the order they first appear, so after two cases with
// ids 0 and 1 the tip manager gets 2.
void newTipManager(ObjectStreamer& s, uint32_t id) {
  s.writeChar(0);
  s.writeULong(id);
  s.writeUChar(1);
  s.writeChar(0);
  s.writeUChar(0x14);
  s.writeVarInt(0);
}

// What must hold after a read, even a failed one: a tip manager and cases at 1 and 2. Slot 0 is
// left out because it is null in a new profile. The ASSERT protects the indexing below it, but
// only returns from this helper; the calling test goes on.
void expectComplete(HMProfile& profile) {
  EXPECT_NE(profile.getTipManager(), nullptr);
  ASSERT_GE(profile.getCases().size(), 3);
  EXPECT_TRUE(profile.getCases()[1]);
  EXPECT_TRUE(profile.getCases()[2]);
}

// Makes a failed comparison readable. The loop takes each byte as unsigned so that the shift gives
// an index from 0 to 15; 0x6e becomes "6e", while a negative char would index before the digits.
std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

TEST(HMProfileTest, NewProfileStoresTheGivenSequence) {
  HMProfile profile;
  profile.setName("Ann");
  std::string expected = bytesOf([](ObjectStreamer& s) {
    profileHead(s, 2, 3);
    // Slot 0 is null and uses up no id, so the case in slot 1 gets id 0 and the one in slot 2 gets
    // id 1.
    s.writeChar(2);
    s.writeChar(0);
    s.writeULong(0);
    newCaseRecord(s);
    s.writeChar(0);
    s.writeULong(1);
    newCaseRecord(s);
    profileTail(s, [](ObjectStreamer& t) { newTipManager(t, 2); });
  });
  std::string stored = storedProfile(profile);
  EXPECT_EQ(hex(stored), hex(expected));
  // The same bytes spelled out: header, name, version 2, tag 0, a list of three.
  EXPECT_EQ(hex(stored.substr(0, 14)), "051203416e6e0200000000140302");
}

TEST(HMProfileTest, NewProfileDefaults) {
  HMProfile profile;
  EXPECT_EQ(profile.getCases().size(), 3);
  EXPECT_FALSE(profile.getCases()[0]);
  EXPECT_EQ(profile.getCases()[1]->getState(), Case::NOT_STARTED);
  EXPECT_EQ(profile.getCaseNumber(), 0);
  EXPECT_FALSE(profile.areTipsAsked());
  EXPECT_TRUE(profile.areTipsEnabled());
  EXPECT_FALSE(profile.getCurrentCase());
  // All three values are moved off their defaults first, so the checks after reset() can tell what
  // it keeps (both tip settings) from what it clears (the case number).
  profile.setTipsAsked(true);
  profile.setTipsEnabled(false);
  profile.setCaseNumber(2);
  profile.reset();
  EXPECT_TRUE(profile.areTipsAsked());
  EXPECT_FALSE(profile.areTipsEnabled());
  EXPECT_EQ(profile.getCaseNumber(), 0);
}

TEST(HMProfileTest, CaseResetKeepsOrClearsTheState) {
  // Each pair is the state before and after resetKeepState(). Only 3 changes, to 4; stage, scene
  // and journal are cleared whatever the state.
  const int states[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 4}};
  for (const auto& s : states) {
    Case c;
    c.setState(s[0]);
    c.setStage(5);
    c.setCurrentScene("c01_01a.hos");
    c.getJournalPages().add("page1");
    c.resetKeepState();
    EXPECT_EQ(c.getState(), s[1]);
    EXPECT_EQ(c.getStage(), 0);
    EXPECT_EQ(c.getCurrentScene(), String(""));
    EXPECT_EQ(c.getJournalPages().size(), 0);
    c.reset();
    EXPECT_EQ(c.getState(), 1);
  }
}

TEST(HMProfileTest, RoundTripWithCasesScenesAndTips) {
  HMProfile profile;
  profile.setName("Bea");
  SmartPtr<Case> first = profile.getCases()[1];
  first->setState(Case::STARTED);
  SmartPtr<HMSceneData> hall(new HMSceneData());
  hall->setStored(true);
  hall->setState("hall-state-text");
  hall->setCompleted(true);
  // The hall is completed but not closed, the cellar closed but not completed, so two flags
  // swapped in the stored order would show up.
  SmartPtr<HMSceneData> cellar(new HMSceneData());
  cellar->setClosed(true);
  first->getSceneTable().set("c01_01a.hos", hall);
  first->getSceneTable().set("c01_02a.hos", cellar);
  // The same object hangs in the scene table and here, which makes the streamer write a reference
  // to an id already used.
  first->setSharedSceneData(hall);
  first->setStage(3);
  first->getSceneFlags().set("c01_01a.hos", true);
  first->getSceneFlags().set("c01_02a.hos", false);
  first->setCurrentScene("c01_02a.hos");
  first->getJournalPages().add("page1");
  first->getJournalPages().add("page2");
  profile.getCases()[2]->setState(Case::COMPLETED);
  profile.setCaseNumber(1);
  profile.setExpertMode(true);
  profile.setFirstSceneStarted(true);
  // Stored in mixed case and looked up below as "INTRO_TIP": tip names are matched without regard
  // to case after a read too.
  profile.getTipManager()->setTipShown("Intro_Tip", true);
  profile.getTipManager()->setTipShown("hint", true);
  profile.setTipsAsked(true);
  profile.setTipsEnabled(false);
  profile.setDialogueD05Played(true);
  profile.setSceneResultCode(SRC_COMPLETED);

  std::string bytes = storedProfile(profile);
  // The shared record is written once, then referred to.
  EXPECT_EQ(bytes.find("hall-state-text"), bytes.rfind("hall-state-text"));

  HMProfile read;
  ASSERT_EQ(readProfile(bytes, read), "");
  EXPECT_EQ(read.getName(), String("Bea"));
  ASSERT_EQ(read.getCases().size(), 3);
  EXPECT_FALSE(read.getCases()[0]);
  SmartPtr<Case> c = read.getCases()[1];
  EXPECT_EQ(c->getState(), Case::STARTED);
  ASSERT_EQ(c->getSceneTable().size(), 2);
  SmartPtr<HMSceneData> readHall = c->getSceneTable().get("c01_01a.hos");
  EXPECT_TRUE(readHall->isStored());
  EXPECT_EQ(readHall->getState(), String("hall-state-text"));
  EXPECT_TRUE(readHall->isCompleted());
  EXPECT_FALSE(readHall->isClosed());
  EXPECT_TRUE(c->getSceneTable().get("c01_02a.hos")->isClosed());
  // Compares pointers, not contents: the reference must lead back to the very object in the table,
  // or later changes to one would miss the other.
  EXPECT_EQ(c->getSharedSceneData().get(), readHall.get());
  EXPECT_EQ(c->getStage(), 3);
  EXPECT_TRUE(c->getSceneFlags().get("c01_01a.hos"));
  EXPECT_FALSE(c->getSceneFlags().get("c01_02a.hos"));
  EXPECT_EQ(c->getCurrentScene(), String("c01_02a.hos"));
  ASSERT_EQ(c->getJournalPages().size(), 2);
  EXPECT_EQ(c->getJournalPages()[1], String("page2"));
  EXPECT_EQ(read.getCases()[2]->getState(), Case::COMPLETED);
  EXPECT_EQ(read.getCaseNumber(), 1);
  EXPECT_TRUE(read.isExpertMode());
  EXPECT_TRUE(read.isFirstSceneStarted());
  EXPECT_TRUE(read.getTipManager()->isTipShown("INTRO_TIP"));
  EXPECT_TRUE(read.getTipManager()->isTipShown("hint"));
  EXPECT_EQ(read.getTipManager()->getShownTips().size(), 2);
  EXPECT_TRUE(read.areTipsAsked());
  EXPECT_FALSE(read.areTipsEnabled());
  EXPECT_FALSE(read.isDialogueD04Played());
  EXPECT_TRUE(read.isDialogueD05Played());
  // Not stored: the result code and the current case.
  EXPECT_EQ(read.getSceneResultCode(), SRC_NONE);
  EXPECT_FALSE(read.getCurrentCase());
  // Written again, the bytes are the same.
  EXPECT_EQ(hex(storedProfile(read)), hex(bytes));
}

TEST(HMProfileTest, EveryCutGivesAnErrorOrACompleteProfile) {
  HMProfile profile;
  profile.setName("Cy");
  SmartPtr<HMSceneData> scene(new HMSceneData());
  // One scene in two places and one shown tip give the cuts a back reference and filled containers
  // to fall into, not just empty ones.
  profile.getCases()[1]->getSceneTable().set("c01_01a.hos", scene);
  profile.getCases()[1]->setSharedSceneData(scene);
  profile.getTipManager()->setTipShown("first", true);
  std::string bytes = storedProfile(profile);
  // Tries every proper prefix, from no bytes to all but the last. The full length is left out
  // because it reads without error.
  for (size_t n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    HMProfile read;
    std::string result = readProfile(bytes.substr(0, n), read);
    EXPECT_NE(result, "");
    expectComplete(read);
  }
}

struct DamageCase {
  const char* what;
  Writer write;
  const char* error;  // "" when the read succeeds
};

TEST(HMProfileTest, DamagedRecords) {
  auto threeCases = [](ObjectStreamer& s) {
    profileHead(s, 2, 3);
    s.writeChar(2);
    s.writeChar(0);
    s.writeULong(0);
    newCaseRecord(s);
    s.writeChar(0);
    s.writeULong(1);
    newCaseRecord(s);
  };
  auto tips = [](ObjectStreamer& s) { newTipManager(s, 2); };
  // The writers capture threeCases and tips by reference and run only in the loop below, so those
  // two must outlive the table. In the row with a case as tip manager, id 0 does exist but belongs
  // to the first case, so the lookup works and the class check fails.
  const DamageCase cases[] = {
      {"a case referred to by an id never read",
       [&](ObjectStreamer& s) {
         profileHead(s, 2, 2);
         s.writeChar(2);
         s.writeChar(1);
         s.writeULong(99);
         profileTail(s, tips);
       },
       "AlreadyLoaded failed"},
      {"a tip manager referred to by an id never read",
       [&](ObjectStreamer& s) {
         threeCases(s);
         profileTail(s, [](ObjectStreamer& t) {
           t.writeChar(1);
           t.writeULong(7);
         });
       },
       "AlreadyLoaded failed"},
      {"a tip manager that is a case",
       [&](ObjectStreamer& s) {
         threeCases(s);
         profileTail(s, [](ObjectStreamer& t) {
           t.writeChar(1);
           t.writeULong(0);
         });
       },
       "ObjectStreamer::readObject : object stored as another class\n"},
      {"a huge case count",
       [&](ObjectStreamer& s) {
         profileHead(s, 2, 0x7FFFFFF);
         profileTail(s, tips);
       },
       "List::persistFrom : bad stream format\n"},
      {"a huge scene count",
       [&](ObjectStreamer& s) {
         profileHead(s, 2, 2);
         s.writeChar(2);
         s.writeChar(0);
         s.writeULong(0);
         s.writeInt(1);
         s.writeChar(0);
         s.writeUChar(0x13);
         s.writeVarInt(0x7FFFFFF);
       },
       "Hash::persistFrom : bad stream format\n"},
      {"a later record version",
       [&](ObjectStreamer& s) {
         profileHead(s, 3, 0);
         profileTail(s, tips);
       },
       "HMProfile::persistFrom : unknown record version 3"},
      {"an older record version is read alike", [&](ObjectStreamer& s) {
         profileHead(s, 1, 3);
         s.writeChar(2);
         s.writeChar(0);
         s.writeULong(0);
         newCaseRecord(s);
         s.writeChar(0);
         s.writeULong(1);
         newCaseRecord(s);
         profileTail(s, tips);
       },
       ""},
      {"a null tip manager", [&](ObjectStreamer& s) {
         threeCases(s);
         profileTail(s, [](ObjectStreamer& t) { t.writeChar(2); });
       },
       ""},
      {"a short case list", [&](ObjectStreamer& s) {
         profileHead(s, 2, 1);
         s.writeChar(2);
         profileTail(s, tips);
       },
       ""},
      {"null cases", [&](ObjectStreamer& s) {
         profileHead(s, 2, 3);
         for (int i = 0; i < 3; ++i) s.writeChar(2);
         profileTail(s, tips);
       },
       ""},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    HMProfile read;
    EXPECT_EQ(readProfile(bytesOf(c.write), read), c.error);
    // Checked for failed and successful rows alike: a null tip manager, a short list or null cases
    // read without error, yet the profile must come out with those gaps filled.
    expectComplete(read);
  }
}

TEST(HMProfileTest, ATipManagerOfAnotherProfileIsCopied) {
  std::string bytes = bytesOf([](ObjectStreamer& s) {
    // The only case is null and takes no id, so the tip manager that follows is object 0. The
    // second profile then refers to that 0.
    profileHead(s, 2, 1);
    s.writeChar(2);
    profileTail(s, [](ObjectStreamer& t) {
      t.writeChar(0);
      t.writeULong(0);
      t.writeUChar(1);
      t.writeChar(0);
      t.writeUChar(0x14);
      t.writeVarInt(1);
      t.writeString("seen");
    });
    profileHead(s, 2, 1);
    s.writeChar(2);
    profileTail(s, [](ObjectStreamer& t) {
      t.writeChar(1);
      t.writeULong(0);
    });
  });
  CheckedMemReader reader(bytes.data(), static_cast<int>(bytes.size()));
  // One streamer reads both profiles, since ids are known only to the streamer that read them;
  // with a second one, id 0 would be unknown.
  ObjectStreamer streamer(&reader, false);
  // On the heap so that the first can be deleted while the second is still in use. Had they shared
  // one tip manager, the last check would touch freed memory.
  HMProfile* first = new HMProfile();
  HMProfile* second = new HMProfile();
  first->persistFrom(&streamer);
  second->persistFrom(&streamer);
  EXPECT_FALSE(reader.ranShort());
  ASSERT_NE(first->getTipManager(), second->getTipManager());
  EXPECT_TRUE(second->getTipManager()->isTipShown("seen"));
  delete first;
  EXPECT_TRUE(second->getTipManager()->isTipShown("seen"));
  delete second;
}

// Through the profile store and the configuration file.
class ProfileStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    openLogPath((home / "test.log").c_str());
    setConfigFileName("hm", "Brightwell\\Hollowmere");
    app = new GameApp();
  }
  void TearDown() override {
    // The app goes before the log is closed, so anything it logs while shutting down still has a
    // file. The temporary home is a member and outlives both.
    delete app;
    closeLogFile();
  }
  TempHome home;
  GameApp* app = nullptr;
};

TEST_F(ProfileStoreTest, ProfilesSurviveTheStore) {
  {
    // This store and its profiles end with the block, so what the second store returns must come
    // from the saved data. The pointers taken here must not be used after it.
    HMProfileManager store;
    HMProfile* ann = store.createProfile("Ann");
    ann->getCases()[1]->setState(Case::STARTED);
    ann->getTipManager()->setTipShown("intro", true);
    HMProfile* bob = store.createProfile("Bob");
    bob->setExpertMode(true);
    ASSERT_TRUE(store.saveProfiles());
  }
  // An unrelated key is set and the file read again between saving and loading, so the stored
  // profiles have to survive that as well.
  app->setConfig("Unrelated", "x");
  app->readConfigFile(getConfigFileName().getChars());
  HMProfileManager store;
  store.loadProfiles();
  ASSERT_FALSE(store.isStoredDataUnreadable());
  ASSERT_EQ(store.getProfileCount(), 2);
  // Created as "Ann" and found as "ann": profile names are matched without regard to case.
  HMProfile* ann = store.getProfile("ann");
  EXPECT_EQ(ann->getCases()[1]->getState(), Case::STARTED);
  EXPECT_TRUE(ann->getTipManager()->isTipShown("intro"));
  EXPECT_TRUE(store.getProfile("BOB")->isExpertMode());
  EXPECT_NE(store.getProfile("bob")->getTipManager(), ann->getTipManager());
}

// The current player deleted from the store (or the store dropped) leaves
// no current player behind that points at the freed profile.
TEST_F(ProfileStoreTest, ADeletedCurrentPlayerIsNoLongerCurrent) {
  {
    HMProfileManager store;
    HMProfile* bob = store.createProfile("Bob");
    setCurrentProfile(store.createProfile("Ann"));
    store.deleteProfile("ann");
    EXPECT_EQ(getCurrentProfile(), nullptr);
    // Makes the remaining profile current just before the store is destroyed at the end of the
    // block, which tests the second way a profile is freed.
    setCurrentProfile(bob);
  }
  EXPECT_EQ(getCurrentProfile(), nullptr);
}

}  // namespace
