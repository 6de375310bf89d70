// The game's keywords of the scene file: fields set, errors raised, and
// the lines that go on to the core.
#include <gtest/gtest.h>

#include "scenetestkit.h"

using namespace scenetest;

namespace {

// Feeds single script lines to a loaded scene and checks the fields they set or the errors they
// raise. Each test starts from a scene that holds only a background, so what it finds afterwards
// comes from its own lines. A line that is accepted returns true, whether the game or the core
// handles it, and a bad one throws. Lines given within one test add up, which the tests of task
// lines and found events make use of.
class SceneScriptTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    begin({{"empty.hos", "Background bg\n"}, {"holes.txt", "Rect -5 -5 5 5\n"}});
    scene = enter("empty.hos");
  }
  SceneAccess* scene = nullptr;
};

// Keywords and scene types are matched without regard to case. The names given to ObjectSets keep
// their case, while StartingObjectSet is stored in lower case.
TEST_F(SceneScriptTest, KeywordsSetTheirFields) {
  EXPECT_TRUE(scene->line("scenetype ZoomIn"));
  EXPECT_EQ(scene->m_nSceneType, 2);
  EXPECT_TRUE(scene->line("SceneType archives"));
  EXPECT_EQ(scene->m_nSceneType, 1);
  EXPECT_TRUE(scene->line("SCENETYPE hiddenobjects"));
  EXPECT_EQ(scene->m_nSceneType, 3);
  EXPECT_TRUE(scene->line("FadeDark no"));
  EXPECT_FALSE(scene->m_bFadeDark);
  EXPECT_TRUE(scene->line("QueueAddedInvItems yes"));
  EXPECT_TRUE(scene->m_bQueueAddedInvItems);
  EXPECT_TRUE(scene->line("DisabledTips"));
  EXPECT_TRUE(scene->m_bTipsDisabled);
  EXPECT_TRUE(scene->line("ObjectSets Day Night"));
  EXPECT_EQ(join(scene->m_lObjectSets), "Day Night");
  EXPECT_TRUE(scene->line("StartingObjectSet Day"));
  EXPECT_EQ(std::string(scene->m_sObjectSet.getChars()), "day");
  EXPECT_TRUE(scene->line("Overlay overlay_img"));
  ASSERT_TRUE(scene->m_pOverlay);
  ASSERT_TRUE(scene->m_pOverlay2);
  // One Overlay line makes two sprites, and each needs an image of its own, so that changing one
  // leaves the other alone.
  EXPECT_NE(scene->m_pOverlay->getImage().get(), scene->m_pOverlay2->getImage().get());
  EXPECT_EQ(scene->m_pOverlay->getLayer(), 10012);
  EXPECT_FALSE(scene->hasSprite(scene->m_pOverlay));
  // The Overlay line above has to come first, because a Hole line without an overlay is a script
  // error.
  EXPECT_TRUE(scene->line("Hole hole_img holes.txt"));
  EXPECT_TRUE(scene->m_bHasHole);
  EXPECT_EQ(std::string(scene->m_sHoleRectFile.getChars()), "holes.txt");
}

// Only the first word, the task's key, is put in lower case: "Keys Find the Keys" is kept as "keys
// Find the Keys".
TEST_F(SceneScriptTest, TasklinesAreKeptInOrderWithTheirText) {
  EXPECT_TRUE(scene->line("Taskline Keys Find the Keys"));
  EXPECT_TRUE(scene->line("taskline coin A coin"));
  ASSERT_EQ(scene->m_lTasklines.size(), 2);
  EXPECT_EQ(join(scene->m_lTasklines[0]), "keys Find the Keys");
  EXPECT_EQ(join(scene->m_lTasklines[1]), "coin A coin");
}

TEST_F(SceneScriptTest, OnFoundPositionWordsKindsAndReplacement) {
  // "EV1" has a string-table text, "ev9" has none.
  const struct {
    const char* line;
    const char* id;
    // The words give 0 for first, 1 for last, 2 for mid and 3 when no position is written. A
    // number is moved clear of these: 2 is stored as 6.
    int position;
    int kind;
    const char* item;
    // A text from the string table wins over the written one, so "ev1" drops "D01" and "ev9" keeps
    // "D01 more". A popup keeps its picture's name in front of either text, and a cutscene stores
    // the id instead of "cs.txt".
    const char* text;
  } cases[] = {
      {"OnFound last popup ev1 KeyA pic Some text", "ev1", 1, 3, "keya", "pic ann|Found it"},
      {"OnFound popup ev9 KeyA pic Some text", "ev9", 3, 3, "keya", "pic Some text"},
      {"OnFound 2 dialog ev1 KeyB D01", "ev1", 6, 2, "keyb", "ann|Found it"},
      {"OnFound 2 dialog ev9 KeyB D01 more", "ev9", 6, 2, "keyb", "D01 more"},
      {"OnFound first cutscene EV9 Coin cs.txt", "ev9", 0, 4, "coin", "ev9"},
      {"OnFound MID Dialog ev9 Coin Found a coin", "ev9", 2, 2, "coin", "Found a coin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_TRUE(scene->line(c.line));
    // Ids are kept in lower case, so the line with "EV9" is found under "ev9".
    ASSERT_TRUE(scene->m_hFoundEvents.hasKey(c.id));
    // Fetched again on each pass, because a later line with the same id replaces the event and an
    // older pointer must not be used.
    HMOnFoundEvent* e = scene->m_hFoundEvents.get(c.id);
    EXPECT_EQ(e->nPosition, c.position);
    EXPECT_EQ(e->nKind, c.kind);
    EXPECT_EQ(std::string(e->sItem.getChars()), c.item);
    EXPECT_EQ(std::string(e->sText.getChars()), c.text);
  }
  EXPECT_EQ(scene->m_hFoundEvents.size(), 2);  // a second line of an id replaces the first
}

// The expected text is searched for within the error, so a row may give only a part of it, as the
// last one does with "Exception".
TEST_F(SceneScriptTest, ErrorsOfTheKeywords) {
  const struct {
    // 2147483646 still fits in a 32-bit int and 99999999999 does not, yet both must end in the
    // same range error.
    const char* line;
    const char* error;
  } cases[] = {
      {"SceneType", "FatalErrorException: 'SceneType' needs 1 argument, has 0"},
      {"SceneType wide", "FatalErrorException: Unknown scene type 'wide'"},
      {"FadeDark", "FatalErrorException: 'FadeDark' needs 1 argument, has 0"},
      {"Taskline keys", "FatalErrorException: 'Taskline' needs 2 arguments, has 1"},
      {"Overlay", "FatalErrorException: 'Overlay' needs 1 argument, has 0"},
      {"Hole hole_img", "FatalErrorException: 'Hole' needs 2 arguments, has 1"},
      {"ObjectSets", "FatalErrorException: 'ObjectSets' needs 1 argument, has 0"},
      {"OnFound dialog ev1", "FatalErrorException: 'OnFound' needs 3 arguments, has 2"},
      {"OnFound sing ev1 KeyA", "FatalErrorException: OnFound: only 'dialog' or 'popup' supported."},
      {"OnFound last popup ev1", "FatalErrorException: 'OnFound' needs a kind, an id and an item after 'last'"},
      {"OnFound 2147483646 dialog ev1 KeyA",
       "FatalErrorException: OnFound: '2147483646' is not a number from 0 to 100000"},
      {"OnFound 99999999999 dialog ev1 KeyA",
       "FatalErrorException: OnFound: '99999999999' is not a number from 0 to 100000"},
      // A text neither in the string table nor written out.
      {"OnFound MID Dialog ev9 Coin", "FatalErrorException: 'OnFound': no text 'ev9' in the string table"},
      {"OnFound popup ev9 Coin pic", "FatalErrorException: 'OnFound': no text 'ev9' in the string table"},
      {"OnFound popup ev1 Coin", "FatalErrorException: 'OnFound' popup needs a picture after the item"},
      {"QueueAddedInvItems maybe", "Exception"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string error = failure([&] { scene->line(c.line); });
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // Several failing rows name ev1 or ev9, so an event stored before its line was fully checked
  // would show up here.
  EXPECT_EQ(scene->m_hFoundEvents.size(), 0);
}

TEST_F(SceneScriptTest, CenteredBackgroundIsReadByTheCoreThenPlaced) {
  EXPECT_TRUE(scene->line("CenteredBackground bg_small"));
  SmartPtr<Sprite> bg = scene->getBackground();
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->getPosition().x, 512.0f);
  EXPECT_EQ(bg->getPosition().y, 325.0f);
  // The core's keywords reach the core.
  EXPECT_TRUE(scene->line("Background bg"));
  EXPECT_EQ(scene->getBackground()->getLayer(), 1);
}

}  // namespace
