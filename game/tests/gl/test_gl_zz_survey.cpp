/*
 * Plays the running game through its real window, from the first screens to the room of scene
 * c01_puzzles.hos, then opens and leaves the listed puzzles one after another. toRoom() makes the
 * walk and hands back a picture of the room at rest, which the test uses to tell that a puzzle has
 * closed. The clicks go to fixed screen points, so a step counts on the screen before it having
 * been reached.
 */
#include "classicsolvers.h"
using namespace smoke;
namespace {
void toRoom(Smoke& smoke, Picture& room) {
  Picture screen;
  ASSERT_TRUE(smoke.start());
  ASSERT_TRUE(smoke.findWindow());
  passLogos(smoke, "sv0");
  ASSERT_TRUE(smoke.keepNext("sv1", screen, 30.0));
  ASSERT_TRUE(smoke.type("Ada"));
  ASSERT_TRUE(smoke.click(465, 445));
  ASSERT_TRUE(smoke.keepNext("sv2", screen, 20.0, false, 0.02));
  ASSERT_TRUE(smoke.click(512, 332));
  ASSERT_TRUE(smoke.keepNext("sv3", screen, 20.0, false, 0.2));
  for (int line = 0; line < 20 && !smoke.logHas("Enter Scene: c01_01a.hos"); ++line) {
    ASSERT_TRUE(smoke.click(940, 736));
    smoke.waitLog("Enter Scene: c01_01a.hos", 1.5);
  }
  ASSERT_TRUE(smoke.keepNext("sv4", screen, 20.0, false, 0.2));
  ASSERT_TRUE(smoke.click(582, 521));
  ASSERT_TRUE(smoke.keepNext("sv5", screen, 20.0, false, 0.02));
  ASSERT_TRUE(smoke.click(950, 747));
  ASSERT_TRUE(smoke.keepNext("sv6", screen, 20.0, false, 0.2));
  for (int tries = 0; tries < 5 && !smoke.logHas("Enter Scene: c01_puzzles.hos"); ++tries) {
    ASSERT_TRUE(smoke.click(830, 580));
    smoke.waitLog("Enter Scene: c01_puzzles.hos", 5.0);
  }
  // The pointer is parked at the same point after each puzzle, so it looks alike in the pictures
  // compared.
  ASSERT_TRUE(smoke.move(1000, 20));
  ASSERT_TRUE(smoke.keepNext("sv7", room, 20.0, false, 0.2));
}
TEST(ZZSurvey, Survey) {
  setenv("HM_RANDOM_SEED", kClassicSeed, 1);
  TempHome home;
  Smoke smoke(home);
  Picture room, screen;
  toRoom(smoke, room);
  // A failed ASSERT inside toRoom() only returns from toRoom(), so the test has to stop itself
  // here.
  if (HasFatalFailure()) return;
  const struct { const char* n; int x, y; } items[] = {
    {"jars",571,157},{"tiles",740,500},{"easel",905,155},{"frame",165,325},{"crates",685,340},{"calendar",400,600},
    {"cards",140,640},{"tileboard",315,635},{"padlock",510,670},{"twinpictures",660,645},{"tabletop",860,665},
    {"stencil",232,680},{"bowls",445,679},{"letters",575,645},{"signpost",770,676},{"lampbox",125,670},
    {"ledger",288,672},{"tvset",466,675},{"chimes",737,675}};
  const char* only = std::getenv("SV_ONLY");
  for (const auto& it : items) {
    // SV_ONLY is searched for the item's name: "jars,easel" runs those two, unset runs the whole
    // table, and set but empty skips everything.
    if (only && std::string(only).find(it.n) == std::string::npos) continue;
    ASSERT_TRUE(smoke.click(it.x, it.y));
    EXPECT_TRUE(smoke.keepNext(std::string("sv_") + it.n, screen, 15.0, false, 0.2)) << it.n;
    pause(1500);
    ASSERT_TRUE(smoke.click(660, 569));
    bool back = Smoke::waitFor([&] { return smoke.grab(screen) && difference(screen, room) < 0.1; }, 15.0);
    if (!back) { smoke.keepNext(std::string("sv_") + it.n + "_stuck", screen, 5.0, false, -1.0); }
    ASSERT_TRUE(back) << it.n;
    ASSERT_TRUE(smoke.move(1000, 20));
  }
}
}
