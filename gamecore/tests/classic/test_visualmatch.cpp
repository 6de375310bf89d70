// VisualMatch started by its type name: pages and links, keywords found
// by clicks across pages, the list entry's pulse, overlapping keywords and
// links, link images, and script errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/pz-visualmatch.h"
#include "classicbench.h"
#include "imagetestutil.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

// Page 0 with keyword sun at (100, 100) and moon at (300, 100), a link to
// page 1 over (500..600, 0..50); page 1 with keyword star at (100, 300) and
// an image link back to page 0.
const char* kSite =
    "ItemFoundSample ok\n"
    "VisualWebSite 7 back front\nUrlImage bar 20 5\n"
    "Offset 100 100\nKeyword Sun kw\nOffset 300 100\nKeyword moon kw\nOffset 0 0\n"
    "Link 1 600 50 500 0\n"
    "VisualWebSite 8 back2 front\nOffset 100 300\nKeyword star kw\nOffset 0 0\nLinkImage 0 tab tabcur\n";

// The pictures the scripts name get fixed sizes here, so a click can be worked out from an Offset:
// a keyword at (100, 100) with a 40x40 picture covers 100..140 both ways.
class VisualMatchTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    for (const char* n : {"back", "back2", "front"}) solid(n, 800, 600, Color(10, 10, 10, 255));
    solid("bar", 200, 20, Color(30, 30, 30, 255));
    solid("kw_normal", 40, 40, Color(200, 0, 0, 255));
    solid("kw_highlighted", 40, 40, Color(0, 200, 0, 255));
    for (const char* n : {"moon", "star"}) solid(n, 30, 10, Color(0, 0, 200, 255));
    // Loaded from its file under the lower-case name, as the keyword list
    // names it "Sun".
    addFile("sun.png", imagetest::makePng(30, 10, 6, imagetest::solid(Color(0, 0, 200, 255))));
    app->getImage("sun");
    solid("tab", 50, 30, Color(50, 50, 50, 255));
    solid("tabcur", 50, 30, Color(90, 90, 90, 255));
  }
  // Starts a fresh game and points vm at it. page() and showing() read through vm, so they need a
  // run first and then see the latest game.
  PuzzleVisualMatch* run(const std::string& script, bool fast = false) {
    vm = start<PuzzleVisualMatch>("VisualMatch", script, fast);
    return vm;
  }
  // Takes the position in script order, which links and getCurrentPage() use too, not the number
  // written after VisualWebSite: page 0 of kSite has the number 7.
  VisualMatch* page(int i) { return vm->getPages()[i]; }
  bool showing(const char* image) {
    Qel::List<SmartPtr<Sprite>> sprites = vm->getPageSprites();
    for (int i = 0; i < sprites.size(); ++i)
      if (sprites[i]->getImage().get() == app->getImage(image).get() && sprites[i]->isVisible()) return true;
    return false;
  }
  PuzzleVisualMatch* vm = nullptr;
};

TEST_F(VisualMatchTest, TheScriptBuildsPagesInOrder) {
  run(kSite);
  ASSERT_EQ(vm->getPages().size(), 2);
  EXPECT_EQ(page(0)->nNumber, 7);
  EXPECT_EQ(page(0)->lKeywords.size(), 2);
  EXPECT_EQ(page(0)->lNormalSprites[1]->getPosition(), Point(300, 100));
  EXPECT_EQ(page(0)->lNormalSprites[1]->getLayer(), 10072);
  // The script gives the corners as 600 50 500 0, bottom right first; they come out ordered as
  // left, top, right, bottom.
  EXPECT_EQ(page(0)->lLinks[0]->rcRect, Rect(500, 0, 600, 50));
  // LinkImage gives no rectangle in the script: 50 by 30 is the size of the picture tab, placed at
  // Offset 0 0.
  EXPECT_EQ(page(1)->lLinks[0]->rcRect, Rect(0, 0, 50, 30));
  EXPECT_EQ(std::string(page(1)->lLinks[0]->sCurrentImage.getChars()), "tabcur");
  EXPECT_EQ(vm->getRemaining(), 3);
  EXPECT_EQ(vm->getCurrentPage(), 0);
  ASSERT_EQ(vm->getListSprites().size(), 3);
  EXPECT_EQ(vm->getListSprites()[0]->getLayer(), 14);
  EXPECT_TRUE(showing("back"));
  EXPECT_TRUE(showing("bar"));
  EXPECT_FALSE(showing("tab"));
  // back, front, bar, two keywords with their highlighted pictures.
  EXPECT_EQ(vm->getPageSprites().size(), 7);
}

TEST_F(VisualMatchTest, KeywordsFoundAcrossPagesSolveItOnce) {
  run(kSite);
  intptr_t self = reinterpret_cast<intptr_t>(vm);
  SmartPtr<Sprite> sunEntry = vm->getListSprites()[0];
  ASSERT_EQ(std::string(sunEntry->getImage()->getName().getChars()), "sun");
  // Drops whatever was recorded during the start, so the comparison after the click sees just its
  // own sample.
  heard();
  click(110, 110);  // Sun
  EXPECT_TRUE(page(0)->lFound[0]);
  EXPECT_FALSE(page(0)->lNormalSprites[0]->isVisible());
  EXPECT_TRUE(page(0)->lHighlightedSprites[0]->isVisible());
  EXPECT_EQ(heard(), std::vector<std::string>{"ok"});
  // The entry of Sun (image "sun") pulses, not the last one.
  EXPECT_EQ(vm->getListSprites().size(), 2);
  EXPECT_FALSE(vm->getListSprites().containsValue(sunEntry));
  EXPECT_EQ(sunEntry->getLayer(), 10172);
  EXPECT_TRUE(vm->hasSprite(sunEntry));
  wait(1400);
  EXPECT_FLOAT_EQ(sunEntry->getAlpha(), 0.0f);
  click(110, 110);  // found already: nothing
  // Still 2: counting Sun a second time would make it 1, and the game would solve with a keyword
  // left.
  EXPECT_EQ(vm->getRemaining(), 2);
  click(550, 20);  // to page 1
  EXPECT_EQ(vm->getCurrentPage(), 1);
  EXPECT_TRUE(showing("back2"));
  EXPECT_TRUE(showing("tab"));
  click(110, 310);  // star
  click(10, 10);  // the image link back to page 0
  EXPECT_EQ(vm->getCurrentPage(), 0);
  // Found keywords come back highlighted.
  EXPECT_FALSE(page(0)->lNormalSprites[0]->isVisible());
  EXPECT_TRUE(page(0)->lHighlightedSprites[0]->isVisible());
  EXPECT_FALSE(showing("tab"));
  EXPECT_TRUE(target.calls.empty());
  click(310, 110);  // moon
  EXPECT_EQ(vm->getRemaining(), 0);
  // The state is 501 right after the last find. The callback is checked after a wait, and must
  // have come exactly once by then.
  EXPECT_EQ(vm->getEndState(), 501);
  wait(3100);
  EXPECT_EQ(target.calls, (std::vector<std::pair<int, intptr_t>>{{501, self}}));
}

TEST_F(VisualMatchTest, OneClickFindsOverlappingKeywordsAndFollowsTheLastLink) {
  run("VisualWebSite 1 back front\nOffset 100 100\nKeyword sun kw\nOffset 120 120\nKeyword moon kw\n"
      "Link 1 0 0 800 600\nLink 0 0 0 800 600\nLink 2 100 100 200 200\nKeyword star kw\n"
      "VisualWebSite 2 back front\nVisualWebSite 3 back2 front\n");
  // Sun covers 100..140, moon 120..160, and star shares moon's offset, so this point is on all
  // three, and inside all three link rectangles.
  click(130, 130);
  EXPECT_TRUE(page(0)->lFound[0]);
  EXPECT_TRUE(page(0)->lFound[1]);
  EXPECT_TRUE(page(0)->lFound[2]);
  // Link 0 is the page shown and is passed over; link 2 comes last.
  EXPECT_EQ(vm->getCurrentPage(), 2);
  // The two later pages add no keywords, so the three found here are enough, and the change of
  // page doesn't stop the solve.
  EXPECT_EQ(vm->getEndState(), 501);
}

TEST_F(VisualMatchTest, LinkRectanglesUseTheRawMousePosition) {
  run("Offset 300 300\nVisualWebSite 1 back front\nLink 1 0 0 50 50\nLinkImage 1 tab\nKeyword sun kw\n"
      "VisualWebSite 2 back front\n");
  EXPECT_EQ(vm->getPageSprites()[0]->getPosition(), Point(300, 300));
  // On the keyword at (300, 300) but outside the rectangle 0..50. Were the link shifted by the
  // offset, this click would open page 1.
  click(310, 310);
  EXPECT_EQ(vm->getCurrentPage(), 0);
  EXPECT_TRUE(page(0)->lFound[0]);
  // Inside the Link rectangle 0..50 but lower than a 30 pixel high picture at the origin would
  // reach, so the plain Link answers here.
  click(49, 49);
  EXPECT_EQ(vm->getCurrentPage(), 1);
}

TEST_F(VisualMatchTest, LinkImageTokens) {
  // With one picture the link uses it for both states; with two, the second is the current one. A
  // third name makes the second ignored as well, so tab serves both again.
  const struct {
    const char* line;
    const char* image;
    const char* current;
  } cases[] = {
      {"LinkImage 0 tab\n", "tab", "tab"},
      {"LinkImage 0 tab tabcur\n", "tab", "tabcur"},
      {"LinkImage 0 tab tabcur extra\n", "tab", "tab"},
  };
  for (const auto& c : cases) {
    run(std::string("VisualWebSite 1 back front\n") + c.line);
    const VWSLink* link = page(0)->lLinks[0];
    EXPECT_EQ(std::string(link->sImage.getChars()), c.image) << c.line;
    EXPECT_EQ(std::string(link->sCurrentImage.getChars()), c.current) << c.line;
    // The link opens the page shown: its current image is drawn.
    EXPECT_TRUE(showing(c.current)) << c.line;
    click(10, 10);
    EXPECT_EQ(vm->getCurrentPage(), 0);
  }
}

TEST_F(VisualMatchTest, PagesWithoutKeywordsNeverSolve) {
  run("VisualWebSite 1 back front\nLink 1 0 0 50 50\nVisualWebSite 2 back front\nLink 0 0 0 50 50\n");
  // Each click follows the link of the page shown: 0 to 1, 1 to 0, 0 to 1. The odd count ends on
  // page 1.
  for (int i = 0; i < 3; ++i) click(10, 10);
  EXPECT_EQ(vm->getCurrentPage(), 1);
  // No keyword is left to find from the start, yet that alone doesn't solve the game: the state is
  // 500, not 501.
  EXPECT_EQ(vm->getEndState(), 500);
}

TEST_F(VisualMatchTest, OtherButtonsAreHandledAndDoNothing) {
  run(kSite);
  // Called directly to get the return value. At these points click() finds Sun and opens page 1,
  // so the position can't be why nothing happens.
  EXPECT_TRUE(vm->onMouseButtonDown(3, 110, 110));
  EXPECT_TRUE(vm->onMouseButtonDown(2, 550, 20));
  EXPECT_FALSE(page(0)->lFound[0]);
  EXPECT_EQ(vm->getCurrentPage(), 0);
}

TEST_F(VisualMatchTest, ANameWithoutListEntryTakesTheLastOne) {
  run(kSite);
  SmartPtr<Sprite> last = vm->getListSprites()[2];
  const Qel::String name("nosuch");
  // The second argument carries the address of a Qel::String, so name must live until the call
  // returns. No entry has the image nosuch, and the last of the three goes instead.
  vm->onCallback(510, reinterpret_cast<intptr_t>(&name));
  EXPECT_EQ(vm->getListSprites().size(), 2);
  EXPECT_EQ(last->getLayer(), 10172);
  EXPECT_EQ(vm->getRemaining(), 3);
}

TEST_F(VisualMatchTest, ScriptErrors) {
  // Link errors name pages by index from 0, so VisualWebSite 1 is page 0 there, and with a single
  // page a link to 1 is already out of range.
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"VisualWebSite 1 back\n", "FatalErrorException: bench.txt:1: 'VisualWebSite' needs 3 arguments, has 2"},
      {"VisualWebSite 1 back front\nUrlImage bar 1\n", "FatalErrorException: bench.txt:2: 'UrlImage' needs 3 arguments, has 2"},
      {"VisualWebSite 1 back front\nKeyword sun\n", "FatalErrorException: bench.txt:2: 'Keyword' needs 2 arguments, has 1"},
      {"VisualWebSite 1 back front\nLink 1 2 3 4\n", "FatalErrorException: bench.txt:2: 'Link' needs 5 arguments, has 4"},
      {"VisualWebSite 1 back front\nLinkImage 1\n", "FatalErrorException: bench.txt:2: 'LinkImage' needs 2 arguments, has 1"},
      {"ItemFoundSample\n", "FatalErrorException: bench.txt:1: 'ItemFoundSample' needs 1 argument, has 0"},
      {"UrlImage bar 1 2\n", "FatalErrorException: bench.txt:1: 'UrlImage' must come after a 'VisualWebsite'"},
      {"Keyword sun kw\n", "FatalErrorException: bench.txt:1: 'Keyword' must come after a 'VisualWebsite'"},
      {"Link 1 2 3 4 5\n", "FatalErrorException: bench.txt:1: 'Link' must come after a 'VisualWebsite'"},
      {"LinkImage 1 tab\n", "FatalErrorException: bench.txt:1: 'LinkImage' must come after a 'VisualWebsite'"},
      {"Offset 1 1\n", "FatalErrorException: List index out of range : 0 (have 0)"},
      // Link targets are checked once the script is read, not when clicked.
      {"VisualWebSite 1 back front\nLink 1 0 0 10 10\n",
       "FatalErrorException: VisualMatch : a link of page 0 opens page 1 (have 1 pages)"},
      {"VisualWebSite 1 back front\nVisualWebSite 2 back front\nLinkImage 5 tab\n",
       "FatalErrorException: VisualMatch : a link of page 1 opens page 5 (have 2 pages)"},
      {"VisualWebSite 1 back front\nLink -1 0 0 10 10\n",
       "FatalErrorException: VisualMatch : a link of page 0 opens page -1 (have 1 pages)"},
  };
  for (const auto& c : cases) EXPECT_EQ(uitest::failure([&] { run(c.script); }), c.error) << c.script;
}

}  // namespace
