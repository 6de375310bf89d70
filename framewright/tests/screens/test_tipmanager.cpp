// The tip manager: tips shown once per name (case-insensitive), marking
// without showing, the stored record and the base's message dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "apptestkit.h"
#include "core/checkedreader.h"
#include "qel2/error.h"
#include "qel2/memstream.h"
#include "screens/tipmanager.h"
#include "ui/dialogmode.h"
#include "ui/dialogtestkit.h"

using Qel::ObjectStreamer;

namespace {

// Records the tips it is asked to show instead of showing them.
class RecordingTips : public TipManager {
 public:
  void showTip(const char* name, void* argument) override {
    shown.push_back(name);
    arguments.push_back(argument);
  }
  std::vector<std::string> shown;
  std::vector<void*> arguments;
};

// The inner scope ends the streamer's life before the buffer is read, so the bytes are copied only
// once nothing can write to them any more.
std::string stored(TipManager& tips) {
  Qel::MemStream out;
  {
    ObjectStreamer streamer(&out, false);
    tips.persistTo(streamer);
  }
  return std::string(reinterpret_cast<const char*>(out.getData()), static_cast<size_t>(out.size()));
}

TEST(TipManagerTest, ATipIsShownOncePerNameInAnyLetterCase) {
  RecordingTips tips;
  int argument = 0;
  // Three spellings of one name follow. showTip gets the name as the caller wrote it,
  // "Inventory_Tip", while the list keeps it in lower case, which is what makes the other
  // spellings match.
  EXPECT_TRUE(tips.showTipOnce(true, "Inventory_Tip", &argument));
  EXPECT_FALSE(tips.showTipOnce(true, "INVENTORY_tip", nullptr));
  EXPECT_TRUE(tips.isTipShown("inventory_TIP"));
  EXPECT_TRUE(tips.showTipOnce(true, "map", nullptr));
  EXPECT_EQ(tips.shown, (std::vector<std::string>{"Inventory_Tip", "map"}));
  EXPECT_EQ(tips.arguments[0], &argument);
  ASSERT_EQ(tips.getShownTips().size(), 2);
  EXPECT_EQ(tips.getShownTips()[0], Qel::String("inventory_tip"));
}

TEST(TipManagerTest, DisabledTipsAreNeitherShownNorRecorded) {
  RecordingTips tips;
  EXPECT_FALSE(tips.showTipOnce(false, "never_seen", nullptr));
  EXPECT_FALSE(tips.isTipShown("never_seen"));
  EXPECT_TRUE(tips.shown.empty());
  // The same name still counts as new, which proves that the disabled call left no mark behind.
  EXPECT_TRUE(tips.showTipOnce(true, "never_seen", nullptr));
}

TEST(TipManagerTest, MarkingATipWithoutShowingIt) {
  RecordingTips tips;
  tips.setTipShown("Hint", true);
  // Marking again in another letter case must not add a second entry: the size stays 1, so the
  // single unmarking below is enough to bring the tip back.
  tips.setTipShown("hint", true);
  EXPECT_EQ(tips.getShownTips().size(), 1);
  EXPECT_FALSE(tips.showTipOnce(true, "hint", nullptr));
  tips.setTipShown("HINT", false);
  EXPECT_FALSE(tips.isTipShown("hint"));
  // The list is empty by now, as "HINT" took out its one entry. Unmarking a name that is not
  // listed has to be harmless.
  tips.setTipShown("other", false);
  EXPECT_TRUE(tips.showTipOnce(true, "Hint", nullptr));
  EXPECT_EQ(tips.shown, (std::vector<std::string>{"Hint"}));
}

TEST(TipManagerTest, RecordRoundTripWithAnyVersionByte) {
  RecordingTips tips;
  tips.setTipShown("first", true);
  tips.setTipShown("Second", true);
  std::string bytes = stored(tips);
  // Header, version 1, byte 0, then the list (tag, count 2, two strings).
  ASSERT_GE(bytes.size(), 5u);
  EXPECT_EQ(bytes[1], 1);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(static_cast<unsigned char>(bytes[3]), 0x14);
  EXPECT_EQ(bytes[4], 2);
  // The writer puts 1 in this byte. The reader must take the list in the same way for 1, for the
  // older-looking 0 and for the unknown 7.
  for (char version : {char(1), char(0), char(7)}) {
    std::string changed = bytes;
    changed[1] = version;
    CheckedMemReader reader(changed.data(), static_cast<int>(changed.size()));
    ObjectStreamer streamer(&reader, false);
    RecordingTips read;
    // Reading replaces the list and does not add to it: if this entry survived, the size below
    // would be 3.
    read.setTipShown("replaced", true);
    read.persistFrom(streamer);
    EXPECT_FALSE(reader.ranShort());
    ASSERT_EQ(read.getShownTips().size(), 2);
    EXPECT_EQ(read.getShownTips()[1], Qel::String("second"));
    EXPECT_FALSE(read.isTipShown("replaced"));
  }
}

// Over a base mode, with a small theme that has a dialog frame.
class TipDialogTest : public dialogtest::DialogTest {};

TEST_F(TipDialogTest, TheBaseShowsTheTableTextOrTheName) {
  auto* strings = new Qel::MemoryResourceProvider();
  const char table[] = "WELCOME_TIP Welcome to the manor.\n";
  // The size leaves out the literal's closing zero byte, so the table holds nothing but its text
  // line.
  auto* resource = new Qel::Resource(static_cast<int>(sizeof table - 1), nullptr, true);
  std::memcpy(resource->getData(), table, sizeof table - 1);
  strings->addResource("tips.txt", resource);
  app->addResourceProvider(strings, false);
  app->loadStringTable("tips.txt");

  TipManager tips;
  // The name is in lower case and the table's key in upper case, so this also checks that the text
  // is found regardless of case.
  EXPECT_TRUE(tips.showTipOnce(true, "welcome_tip", nullptr));
  auto* dialog = dynamic_cast<DlgMessage*>(app->getTopMode());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->getText(), Qel::String("Welcome to the manor."));
  EXPECT_EQ(dialog->getTarget(), nullptr);
  EXPECT_EQ(dialog->getOkId(), 0);
  EXPECT_TRUE(tips.showTipOnce(true, "no_such_text", nullptr));
  dialog = dynamic_cast<DlgMessage*>(app->getTopMode());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->getText(), Qel::String("no_such_text"));
  // The base mode and two dialogs: the second tip opens on top of the first, which stays open.
  EXPECT_EQ(app->getModeCount(), 3);
}

}  // namespace
