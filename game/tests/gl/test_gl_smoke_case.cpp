// Smoke test of the whole sample case in the built program (see smokekit.h):
// a new player plays from the main menu through the opening cutscenes, the
// bridge, the mill with its cupboard, the dark archives and the back room's
// puzzles (the tile board's locking columns, the picture box's turned
// quarters, two classic end displays) and its notes under the magnifying
// glass to the ending and the case end, back to the main menu; a second
// run reads the case back as ended. A player with only the chapel and the
// belfry left plays them to their end and sees the ending.
#include <cmath>
#include <cstdlib>
#include <functional>

#include "classicsolvers.h"
#include "gamepuzzlesolvers.h"
#include "savedplayer.h"
#include "smokekit.h"

using namespace smoke;

namespace {

std::string tail(const std::string& text) { return text.substr(text.size() > 4000 ? text.size() - 4000 : 0); }

// How often the log has a line.
int count(const Smoke& smoke, const std::string& line) { return occurrences(smoke.log(), line); }

std::vector<std::pair<int, int>> line(int x0, int y0, int x1, int y1, int steps = 12) {
  std::vector<std::pair<int, int>> path;
  for (int s = 0; s <= steps; ++s) path.emplace_back(x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps);
  return path;
}

// Mean brightness (0-255) of the square of side 2 * r around (x, y).
double brightness(const Picture& p, int x, int y, int r = 20) {
  double sum = 0;
  int n = 0;
  for (int yy = y - r; yy < y + r; ++yy)
    for (int xx = x - r; xx < x + r; ++xx, ++n) {
      const uint8_t* c = p.at(xx, yy);
      sum += (c[0] + c[1] + c[2]) / 3.0;
    }
  return sum / n;
}

// Clicks at the point until the dialogue box is gone (a click made while it
// grows in is not yet taken), then lets it shrink away: until it has, every
// click is still its own.
void closeDialogue(Smoke& smoke, int x, int y) {
  bool closed = false;
  for (int tries = 0; tries < 4 && !closed; ++tries) {
    ASSERT_TRUE(smoke.click(x, y));
    closed = smoke.tryFor([&] { return !dialogueShown(smoke); }, 6.0);
  }
  ASSERT_TRUE(closed) << tail(smoke.log());
  ASSERT_TRUE(smoke.settle(1));
}

// Thrown once a fatal failure is reported: the road stops there.
struct Stopped {};

class StopOnFatalFailure : public ::testing::EmptyTestEventListener {
 public:
  StopOnFatalFailure() { ::testing::UnitTest::GetInstance()->listeners().Append(this); }
  ~StopOnFatalFailure() override { ::testing::UnitTest::GetInstance()->listeners().Release(this); }
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (result.fatally_failed()) throw Stopped();
  }
};

class CaseRoad {
 public:
  explicit CaseRoad(Smoke& smoke) : m_smoke(smoke), m_tipsRead(count(smoke, "P: Tip shown")) {}

  // Every tip shown so far is read: its OK button clicked once it has grown
  // in (tips without a button close with the next click through them).
  void readTips(double settle = 1.5, int most = 100) {
    ASSERT_TRUE(m_smoke.settle(settle));
    for (int shown = count(m_smoke, "P: Tip shown"); m_tipsRead < shown && most-- > 0;
         shown = count(m_smoke, "P: Tip shown")) {
      const std::string text = m_smoke.log();
      size_t at = text.find("P: Tip shown");
      for (int i = 0; i < m_tipsRead; ++i) at = text.find("P: Tip shown", at + 1);
      ++m_tipsRead;
      int x = 0, y = 0;
      if (std::sscanf(text.c_str() + at, "P: Tip shown, OK at %d,%d", &x, &y) != 2) continue;
      ASSERT_TRUE(m_smoke.settle(1));
      ASSERT_TRUE(m_smoke.click(x, y));
      ASSERT_TRUE(m_smoke.settle(1.2));
    }
  }

  // Waits for the next tip to be shown and grown in, keeps it and reads it.
  void keepTip(const std::string& name) {
    ASSERT_TRUE(m_smoke.waitFor([&] { return count(m_smoke, "P: Tip shown") > m_tipsRead; }, 20.0, name));
    ASSERT_TRUE(m_smoke.settle(1));
    keep(name, 0.02);
    readTips(0.2, 1);
  }

  // Enters a place from the case map by its button (which takes clicks once
  // it has appeared).
  void enter(const std::string& file, int x, int y) {
    const std::string entered = "Enter Scene: " + file;
    for (int tries = 0; tries < 5 && !m_smoke.logHas(entered); ++tries) {
      ASSERT_TRUE(m_smoke.click(x, y));
      m_smoke.tryWaitLog(entered, 6.0);
    }
    ASSERT_TRUE(m_smoke.waitLog(entered, 0));
    ASSERT_TRUE(m_smoke.settle(3));
    readTips();
  }

  void keep(const std::string& name, double apart = 0.002, double seconds = 20.0) {
    Picture screen;
    ASSERT_TRUE(m_smoke.keepNext(name, screen, seconds, false, apart)) << name << "\n" << tail(m_smoke.log());
  }

  // A click, then time for what it starts, tips read.
  void click(int x, int y, double settle = 2.5) {
    ASSERT_TRUE(m_smoke.click(x, y));
    readTips(settle);
  }

  // Takes a thing from the inventory bar (the bar slides up with the
  // pointer at the screen's bottom edge) and uses it on the place.
  void useFromBar(int grabX, int grabY, int onX, int onY, const std::string& name) {
    ASSERT_TRUE(m_smoke.move(232, 752));
    ASSERT_TRUE(m_smoke.settle(1.5));
    keep(name + "_bar_up", 0.0002);  // (up already, only the pointer moves)
    ASSERT_TRUE(m_smoke.click(grabX, grabY));
    ASSERT_TRUE(m_smoke.settle(0.5));
    ASSERT_TRUE(m_smoke.move((grabX + onX) / 2, (grabY + onY) / 2));
    keep(name + "_held", 0.001);
    ASSERT_TRUE(m_smoke.click(onX, onY));
  }

  // The place completes, and is left once its last message has been read.
  void completes(const std::string& file) {
    ASSERT_TRUE(m_smoke.waitLog("Close Scene: " + file + " - completed", 30.0));
    ASSERT_TRUE(m_smoke.waitFor(
        [&] {
          const std::string top = m_smoke.status().top;
          return top != "SceneMode" && top != "TrnFadeToBlack";
        },
        30.0, file + " left"));
    ASSERT_TRUE(m_smoke.settle(1));
    readTips();
  }

  // Waits until the back room shows again after a puzzle (quietly when
  // the step is tried again).
  bool backInRoom(const Picture& room, double seconds, bool report = true) {
    Picture now;
    const auto back = [&] { return m_smoke.grab(now) && difference(now, room) < 0.1; };
    return report ? m_smoke.waitFor(back, seconds, "the back room again", kLasting)
                  : m_smoke.tryFor(back, seconds, kLasting);
  }

 private:
  Smoke& m_smoke;
  int m_tipsRead = 0;
};

// The logos, a new player named, Play, the two opening cutscenes.
void newPlayerIntoTheCase(Smoke& smoke, CaseRoad& road) {
  passLogos(smoke, "case_00_");
  road.keep("case_01_new_player", 0.2, 30.0);
  ASSERT_TRUE(smoke.type("Ada"));
  ASSERT_TRUE(smoke.click(465, 445));
  road.keep("case_02_title_greeting", 0.02);
  ASSERT_TRUE(smoke.click(512, 332));  // Play
  road.keep("case_03_cutscene_timeline", 0.2);
  ASSERT_NO_FATAL_FAILURE(keepDialogue(smoke, "case_04_cutscene_dialogue"));
  for (int line = 0; line < 12 && !smoke.logHas("Enter Scene: c01_01a.hos"); ++line) {
    ASSERT_TRUE(smoke.click(940, 736));  // Next
    smoke.tryWaitLog("Enter Scene: c01_01a.hos", 1.5);
  }
  ASSERT_TRUE(smoke.waitLog("Enter Scene: c01_01a.hos", 0));
  // The tutorial question, then the first tip.
  road.keep("case_05_tutorial_question", 0.2);
  ASSERT_TRUE(smoke.click(442, 521));  // Yes
  road.keepTip("case_06_first_tip");
  road.keep("case_08_bridge", 0.02);
}

// The bridge: the rope from the boat into the bar, a hint, the key's found
// dialogue, the bell, the feather's pop-up; the rope tied to the post last.
void theBridge(Smoke& smoke, CaseRoad& road) {
  const int messages = count(smoke, "P: Message at");
  ASSERT_TRUE(smoke.click(600, 480));  // the boat
  // The bag's tip comes once the rope is in the bag and what the step said
  // has been read.
  ASSERT_TRUE(readMessage(smoke, messages));
  road.keepTip("case_09_bag_tip");
  road.keep("case_10_rope_in_bar");
  bool hinted = false;
  for (int attempt = 0; attempt < 3 && !hinted; ++attempt) {
    ASSERT_TRUE(smoke.waitFor([&] { return moonCharged(smoke); }, 60.0, "the moon charged", kLasting));
    ASSERT_TRUE(smoke.settle(8));
    ASSERT_TRUE(moonCharged(smoke));
    const int tips = count(smoke, "P: Tip shown");
    ASSERT_TRUE(smoke.click(56, 748));  // Hint
    ASSERT_TRUE(smoke.settle(2));
    hinted = count(smoke, "P: Tip shown") == tips;  // a click too early shows the recharging tip
    road.keep(hinted ? "case_11_hint" : "case_11_recharging_tip");
    road.readTips(0.5);
  }
  ASSERT_TRUE(hinted);
  ASSERT_TRUE(smoke.settle(4));
  ASSERT_TRUE(smoke.click(300, 632));  // the key
  ASSERT_TRUE(smoke.settle(4));
  road.keep("case_12_key_dialogue", 0.02);
  ASSERT_NO_FATAL_FAILURE(closeDialogue(smoke, 512, 80));
  road.readTips();
  road.click(732, 370, 4.0);  // the bell
  road.keep("case_13_bell_found");
  // The click that closes the bell's card is the card's alone.
  ASSERT_NO_FATAL_FAILURE(closeDialogue(smoke, 512, 384));
  ASSERT_TRUE(smoke.click(552, 640));  // the feather
  ASSERT_TRUE(smoke.settle(4));
  road.keep("case_14_feather_popup");
  road.click(512, 384, 3.0);  // closes the pop-up
  road.keep("case_15_feather_found");
  road.useFromBar(252, 724, 893, 480, "case_15b_rope");  // the rope, first in the bar, on the post
  road.completes("c01_01a.hos");
  road.keep("case_16_map_bridge_done", 0.2);
}

// The mill: three things found, the cupboard's close-up opened and its two
// things found, which hands out the oil can; the oil on the wheel.
void theMill(Smoke& smoke, CaseRoad& road) {
  road.enter("c01_02a.hos", 690, 300);
  road.keep("case_20_mill", 0.2);
  // The cup, the coin and the candle on the cupboard: each tells of itself
  // in a pop-up, closed with a click on the bare wall.
  for (const auto& [x, y] : {std::pair{211, 556}, std::pair{412, 592}, std::pair{525, 230}}) {
    road.click(x, y);
    ASSERT_TRUE(smoke.tryFor([&] { return dialogueShown(smoke); }, 6.0)) << x << "," << y << "\n" << tail(smoke.log());
    if (x == 211) road.keep("case_20a_mill_cup_card", 0.02);
    ASSERT_NO_FATAL_FAILURE(closeDialogue(smoke, 300, 300));
    road.readTips();
  }
  ASSERT_TRUE(smoke.move(600, 120));
  road.keep("case_21_mill_found");
  road.click(525, 320);  // the cupboard
  ASSERT_TRUE(smoke.waitLog("Enter Scene: c01_02b.hos", 10.0)) << tail(smoke.log());
  ASSERT_TRUE(smoke.settle(3));
  road.readTips();
  road.keep("case_22_cupboard", 0.02);
  road.click(362, 282);  // the rag
  road.click(652, 452);  // the oil can
  ASSERT_TRUE(smoke.waitLog("Close Scene: c01_02b.hos", 20.0)) << tail(smoke.log());
  ASSERT_TRUE(smoke.settle(3));
  road.keep("case_23_bag_filled", 0.02);
  if (dialogueShown(smoke)) road.click(512, 80);
  road.readTips();
  road.useFromBar(252, 724, 760, 300, "case_23b_oilcan");  // the oil can, alone in the bar, on the wheel
  ASSERT_TRUE(smoke.move(600, 120));
  // Oiled, the wheel turns under the message that says so: a frame at a
  // time (its loop may last a whole number of the kit's reads), a later
  // screen under the same message shows its spokes moved on.
  const auto changed = [](const Picture& a, const Picture& b, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) count += std::abs(a.at(x, y)[0] - b.at(x, y)[0]) > 24;
    return count;
  };
  Picture oiled, turning;
  ASSERT_TRUE(smoke.keepNext("case_23c_wheel_oiled", oiled, 20.0, false, 0.002)) << tail(smoke.log());
  int moved = 0;
  for (int n = 0; n < 12 && moved <= 500; ++n) {
    ASSERT_TRUE(smoke.frames(1));
    ASSERT_TRUE(smoke.grab(turning));
    moved = changed(oiled, turning, 600, 190, 920, 370);
  }
  ASSERT_TRUE(smoke.keepGrabbed("case_23d_wheel_turning", turning));
  EXPECT_GT(moved, 500);
  EXPECT_EQ(changed(oiled, turning, 170, 500, 850, 645), 0) << "the message changed meanwhile";
  road.completes("c01_02a.hos");
  road.keep("case_24_map_mill_done", 0.2);
}

// The archives: the book found while lit; the lights fail and the lantern
// follows the pointer to the scroll (the shelves may change meanwhile).
void theArchives(Smoke& smoke, CaseRoad& road) {
  road.enter("c01_04c.hos", 170, 230);
  road.keep("case_30_archives_lit", 0.2);
  road.click(332, 444);  // the book
  ASSERT_TRUE(smoke.move(300, 420));
  Picture lit;
  ASSERT_TRUE(smoke.grab(lit));
  ASSERT_TRUE(smoke.waitFor(
      [&] {
        Picture now;
        return smoke.grab(now) && brightness(now, 750, 450) < 0.3 * brightness(lit, 750, 450) &&
               brightness(now, 275, 395) > 0.6 * brightness(lit, 275, 395);
      },
      90.0, "the lights out in the archives", kLasting));
  road.keep("case_31_archives_spotlight", 0.05);
  const std::pair<int, int> scrolls[] = {{852, 306}, {212, 606}};
  for (int tries = 0; tries < 6 && !smoke.logHas("Close Scene: c01_04c.hos - completed"); ++tries) {
    for (int t = 0; t < 4 && dialogueShown(smoke); ++t) {
      ASSERT_TRUE(smoke.click(512, 80));
      ASSERT_TRUE(smoke.settle(2));
    }
    const auto& [x, y] = scrolls[tries % 2];
    ASSERT_TRUE(smoke.move(x, y + 40));
    ASSERT_TRUE(smoke.settle(1));
    road.click(x, y, 4.0);
  }
  road.completes("c01_04c.hos");
  road.keep("case_32_map_archives_done", 0.2);
}

// Waits until the top mode is of the class.
void topIs(Smoke& smoke, const std::string& mode, double seconds = 20.0) {
  ASSERT_TRUE(smoke.waitFor([&] { return smoke.status().top == mode; }, seconds, "the top mode " + mode));
}

// The title reached from the case's end says once that the case is solved;
// its OK leaves the title.
void titleTellsSolved(Smoke& smoke, CaseRoad& road, int tipsBefore, const std::string& name) {
  topIs(smoke, "HMTipMode", 30.0);
  ASSERT_TRUE(smoke.waitFor([&] { return count(smoke, "P: Tip shown") > tipsBefore; }, 20.0, "the case told solved"));
  road.keep(name + "_solved", 0.02);
  const std::string text = smoke.log();
  int x = 0, y = 0;
  ASSERT_EQ(std::sscanf(text.c_str() + text.rfind("P: Tip shown"), "P: Tip shown, OK at %d,%d", &x, &y), 2);
  // The OK (94 x 40 round its middle) lies off the title's buttons (x 350 to
  // 570, y 300 to 512): a quick second click lands on none of them.
  EXPECT_TRUE(x + 47 <= 350 || x - 47 >= 570 || y + 20 <= 300 || y - 20 >= 512) << x << "," << y;
  ASSERT_TRUE(smoke.click(x, y));
  topIs(smoke, "MainMenu");
  road.keep(name, 0.02, 30.0);
}

// The chapel: its sparkles switched off and on again with the key E, the
// diary opening the journal (read back a page), the bell rope's cutscene,
// the plaque opening the belfry (no tip sends the player to the map: the
// niche still leads up there), the niche's close-up whose hatch, the
// chapel's last step, completes it and goes up to the belfry; there the
// strongbox's close-up with its first tip.
void theChapelAndBelfry(Smoke& smoke, CaseRoad& road) {
  road.enter("c01_03a.hos", 600, 500);
  ASSERT_TRUE(smoke.move(1000, 20));
  road.keep("case_33_chapel", 0.02);
  ASSERT_TRUE(smoke.key("e"));
  ASSERT_TRUE(smoke.settle(2));
  road.keep("case_33a_chapel_expert_no_sparkles", 0.0005);
  ASSERT_TRUE(smoke.key("e"));
  road.click(200, 470);  // the diary
  topIs(smoke, "JournalMode");
  road.keep("case_34_journal", 0.2);
  road.click(653, 630, 1.0);  // the previous page
  road.keep("case_34a_journal_first_page", 0.01);
  road.click(962, 40);  // close, on the book's corner
  topIs(smoke, "SceneMode");
  road.click(960, 250, 3.0);  // the bell rope
  topIs(smoke, "HMRealtimeCutscene");
  road.keep("case_35_bell_rope_cutscene", 0.05);
  for (int line = 0; line < 6 && smoke.status().top != "SceneMode"; ++line) {
    ASSERT_TRUE(smoke.click(940, 736));  // Next
    smoke.tryFor([&] { return smoke.status().top == "SceneMode"; }, 1.5);
  }
  topIs(smoke, "SceneMode");
  road.readTips();
  road.click(715, 232);  // the plaque
  road.keep("case_36_plaque_read", 0.02);
  road.click(855, 400, 3.0);  // the niche
  ASSERT_TRUE(smoke.waitLog("Enter Scene: c01_03a_niche.hos", 10.0)) << tail(smoke.log());
  road.keep("case_37_niche_zoomin", 0.02);
  ASSERT_TRUE(smoke.click(512, 340));  // the hatch: the chapel done, up to the belfry through the map
  road.keep("case_37a_the_hatch_says_where_it_leads", 0.02, 5.0);
  ASSERT_TRUE(smoke.waitLog("Close Scene: c01_03a.hos - completed", 20.0)) << tail(smoke.log());
  road.keep("case_37b_the_chapel_done_goes_on", 0.02, 5.0);
  ASSERT_TRUE(smoke.waitLog("Enter Scene: c01_03b.hos", 20.0)) << tail(smoke.log());
  ASSERT_TRUE(smoke.settle(3));
  road.readTips();
  ASSERT_TRUE(smoke.move(1000, 20));
  road.keep("case_38_belfry", 0.02);
  ASSERT_TRUE(smoke.click(685, 600));  // the strongbox
  ASSERT_TRUE(smoke.waitLog("Enter Scene: c01_01a_hos.hos", 10.0)) << tail(smoke.log());
  // The list's use was taught on the bridge: the close-up does not teach it
  // again.
  road.keep("case_38b_strongbox", 0.02);
  road.click(386, 342);  // the ring, on its band
}

void theChapelAndBelfryThenTheMap(Smoke& smoke, CaseRoad& road) {
  theChapelAndBelfry(smoke, road);
  road.click(616, 428);  // the seal
  road.keep("case_38c_strongbox_emptied", 0.02);
  road.completes("c01_03b.hos");
  road.keep("case_39_map_chapel_and_belfry_done", 0.2);
}

// A framework puzzle on screen is skipped once its skip button takes clicks
// (after 90 s of play on it).
void skip(Smoke& smoke, CaseRoad& road, const Picture& room) {
  ASSERT_TRUE(smoke.settle(88));
  bool back = false;
  for (int tries = 0; tries < 10 && !back; ++tries) {
    ASSERT_TRUE(smoke.click(165, 38));  // Skip
    back = road.backInRoom(room, 3.0, false);
  }
  ASSERT_TRUE(back) << tail(smoke.log());
  road.readTips();
}

// The tile board: the grid rotate's tiles turned upright by their marks,
// the left column locking first.
void turnTheTileBoard(Smoke& smoke, CaseRoad& road, const Picture& room) {
  ASSERT_TRUE(smoke.move(1000, 20));
  ASSERT_TRUE(gamepuzzles::solveGridRotate(smoke, room, "case_46_"));
  road.readTips();
}

// The picture box: the framework jigsaw's turned quarters read from the
// screen, turned upright and put together.
void turnThePictureBox(Smoke& smoke, CaseRoad& road, const Picture& room) {
  ASSERT_TRUE(smoke.move(1000, 20));
  ASSERT_TRUE(gamepuzzles::solveFrameworkJigsaw(smoke, room, "case_47_"));
  road.readTips();
}

// The magnifying glass on the wall opens the miller's notes: the glass
// follows the pointer over the page, and the two small ink drawings are
// found through it.
void theNotesUnderTheGlass(Smoke& smoke, CaseRoad& road) {
  ASSERT_TRUE(smoke.move(1000, 20));
  road.click(640, 46);  // the glass on the wall
  ASSERT_TRUE(smoke.waitLog("Enter Scene: c01_puzzles_notes.hos", 10.0)) << tail(smoke.log());
  ASSERT_TRUE(smoke.settle(2));
  road.readTips();
  ASSERT_TRUE(smoke.move(560, 300));
  road.keep("case_48_notes_under_the_glass", 0.02);
  ASSERT_TRUE(smoke.move(726, 272));
  road.keep("case_48b_notes_glass_on_the_key", 0.002);
  road.click(732, 274);  // the ink key
  road.click(362, 554);  // the ink bell
  ASSERT_TRUE(smoke.waitLog("Close Scene: c01_puzzles_notes.hos", 20.0)) << tail(smoke.log());
  ASSERT_TRUE(smoke.settle(3));
  road.readTips();
}

// The back room: a puzzle of each kind solved (those dealt at random
// skipped), then its door.
void theBackRoom(Smoke& smoke, CaseRoad& road) {
  road.enter("c01_puzzles.hos", 830, 580);
  ASSERT_TRUE(smoke.move(1000, 20));  // off every thing
  road.keep("case_40_back_room", 0.2);
  const Picture room = smoke.previous();

  // The candle: the differences (three spots the right half has).
  road.click(263, 160);
  road.keep("case_41_diffs", 0.2);
  for (const auto& [x, y] : {std::pair{692, 564}, std::pair{612, 234}, std::pair{752, 364}}) {
    ASSERT_TRUE(smoke.click(x, y));
    ASSERT_TRUE(smoke.settle(0.8));
  }
  ASSERT_TRUE(road.backInRoom(room, 30.0)) << tail(smoke.log());
  road.readTips();

  // The ball tray: each ball into the ring of its colour.
  road.click(425, 172);
  road.keep("case_42_placing", 0.2);
  for (const auto& [from, to] : {std::pair{662, 362}, std::pair{362, 512}, std::pair{512, 662}}) {
    ASSERT_TRUE(gamepuzzles::drag(smoke, line(from, 534, to, 334), 3));
    ASSERT_TRUE(smoke.settle(0.8));
  }
  ASSERT_TRUE(road.backInRoom(room, 30.0)) << tail(smoke.log());
  road.readTips();

  // The brooch: the ring's outline traced round once.
  road.click(486, 506);
  road.keep("case_43_outline", 0.2);
  std::vector<std::pair<int, int>> ring;
  for (int degrees = -45; degrees <= 315; degrees += 3) {
    const double a = degrees * 3.14159265 / 180.0;
    ring.emplace_back(512 + static_cast<int>(std::lround(140 * std::cos(a))),
                      400 + static_cast<int>(std::lround(140 * std::sin(a))));
  }
  bool back = false;
  for (int tries = 0; tries < 3 && !back; ++tries) {
    ASSERT_TRUE(gamepuzzles::drag(smoke, ring));
    back = road.backInRoom(room, 15.0, false);
  }
  ASSERT_TRUE(back) << tail(smoke.log());
  road.readTips();

  // The figures: the riders woken.
  ASSERT_TRUE(smoke.move(1000, 20));
  ASSERT_TRUE(gamepuzzles::solveRiders(smoke, room, "case_44_"));
  road.readTips();

  // A classic puzzle of each kind, the first of each list with a solver.
  const std::vector<std::vector<std::string>> kinds = {
      {"planks"},
      {"ledger", "chimes", "tvset", "lampbox"},
      {"jars", "tiles"},
      {"pipework", "calendar", "mosaic"},
      {"easel", "frame"},
      {"twinpictures", "tabletop", "cards", "padlock", "tileboard"},
      {"letters", "signpost", "bowls", "stencil"},
      {"matches", "blocks", "gears", "basket", "crates"}};
  int played = 0;
  for (const auto& kind : kinds) {
    const ClassicPuzzle* chosen = nullptr;
    for (const std::string& item : kind)
      for (const ClassicPuzzle& puzzle : classicPuzzles())
        if (!chosen && item == puzzle.item) chosen = &puzzle;
    ASSERT_TRUE(smoke.move(1000, 20));
    if (!chosen && kind[0] == "easel") {
      // The jigsaws are dealt at random: the picture box's is skipped.
      road.click(130, 160);
      road.keep("case_45_" + std::to_string(played++) + "_picturebox", 0.2);
      skip(smoke, road, room);
      continue;
    }
    ASSERT_NE(chosen, nullptr) << "no solver for " << kind[0];
    playClassic(smoke, *chosen, room, "case_45_" + std::to_string(played++) + "_");
    road.readTips();
  }

  turnTheTileBoard(smoke, road, room);
  turnThePictureBox(smoke, road, room);
  theNotesUnderTheGlass(smoke, road);
  road.keep("case_50_back_room_done", 0.001);

  // The door lets the player out: it shows open under its message.
  ASSERT_TRUE(smoke.click(513, 60));
  road.keep("case_51_door_open");
  road.completes("c01_puzzles.hos");
}

TEST(GLSmokeCaseTest, TheWholeCaseIsPlayedFromTheMainMenuToItsEndAndReadBackAsEnded) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  // A fatal failure anywhere on the road ends the test at once (the steps
  // are functions of their own).
  StopOnFatalFailure stopping;
  try {
    // The classic puzzles' layouts dealt alike every run (the seed as it was
    // afterwards).
    struct Seeded {
      const char* const before = std::getenv("HM_RANDOM_SEED");
      const std::string was = before ? before : "";
      Seeded() { setenv("HM_RANDOM_SEED", kClassicSeed, 1); }
      ~Seeded() { before ? setenv("HM_RANDOM_SEED", was.c_str(), 1) : unsetenv("HM_RANDOM_SEED"); }
    } seeded;
    TempHome home;
    {
      Smoke smoke(home);
      CaseRoad road(smoke);
      ASSERT_TRUE(smoke.start()) << smoke.log();
      ASSERT_TRUE(smoke.findWindow());
      for (const auto& step : std::vector<std::function<void(Smoke&, CaseRoad&)>>{
               newPlayerIntoTheCase, theBridge, theMill, theArchives, theChapelAndBelfryThenTheMap, theBackRoom})
        step(smoke, road);
      // The last place done, the ending plays, the map ends the case and,
      // with no place left to show, goes to the main menu unseen.
      const int tipsBefore = count(smoke, "P: Tip shown");
      road.keep("case_60_ending", 0.2);
      ASSERT_TRUE(smoke.waitLog("P: Case 1 completed", 30.0)) << tail(smoke.log());
      ASSERT_NO_FATAL_FAILURE(titleTellsSolved(smoke, road, tipsBefore, "case_62_main_menu"));
      EXPECT_EQ(count(smoke, "P: Case 1 completed"), 1);
      EXPECT_EQ(count(smoke, "P: Case 1 opened, not started"), 1);
      quitWithYes(smoke, "case_63_quit_question");
    }
    {
      // A second run: the player is greeted; Play finds the case ended.
      Smoke again(home);
      CaseRoad road(again);
      ASSERT_TRUE(again.start()) << again.log();
      ASSERT_TRUE(again.findWindow());
      const int entered = count(again, "Enter Scene:");
      passLogos(again, "case_again_0");
      road.keep("case_again_1_title_greeting", 0.2, 30.0);
      // (The log goes on from the first run.)
      const int tips = count(again, "P: Tip shown");
      ASSERT_TRUE(again.click(512, 332));  // Play
      // The saved case is read back as ended: the title says it is solved,
      // and its OK leaves the title as it was; nothing plays again.
      ASSERT_TRUE(again.waitLog("P: Case 1 opened, completed", 20.0)) << tail(again.log());
      ASSERT_TRUE(again.waitFor([&] { return count(again, "P: Tip shown") > tips; }, 20.0, "the case told solved"));
      road.keep("case_again_2_solved", 0.02);
      const std::string text = again.log();
      int x = 0, y = 0;
      ASSERT_EQ(std::sscanf(text.c_str() + text.rfind("P: Tip shown"), "P: Tip shown, OK at %d,%d", &x, &y), 2);
      ASSERT_TRUE(again.click(x, y));
      topIs(again, "MainMenu");
      // Only the notice's box goes: about a tenth of the screen.
      road.keep("case_again_4_main_menu", 0.02, 30.0);
      EXPECT_EQ(count(again, "P: Case 1 completed"), 1);
      EXPECT_EQ(count(again, "P: Case 1 opened"), 2);
      EXPECT_EQ(count(again, "Enter Scene:"), entered);
      quitWithYes(again, "case_again_5_quit_question");
    }
  } catch (const Stopped&) {
    // Reported already.
  }
}

// A player's file (Ada, written by the program) whose case has every place
// done but the chapel and the belfry, which the chapel's plaque opens: they
// are the last places, as a player who leaves them to the end has them.
void writeTheChapelLeft(const TempHome& home) {
  writeAda(home, [](HMProfile* ada) {
    Qel::SmartPtr<Case> c = ada->getCases()[1];
    c->reset();
    c->setState(Case::STARTED);
    c->setStage(1);
    ada->setFirstSceneStarted(true);
    // Tips on, as a player who said yes has them.
    ada->setTipsAsked(true);
    ada->setTipsEnabled(true);
    for (const char* done : {"c01_01a.hos", "c01_02a.hos", "c01_puzzles.hos", "c01_04c.hos"}) {
      c->getSceneFlags().set(done, true);
      Qel::SmartPtr<HMSceneData> record(new HMSceneData());
      record->setCompleted(true);
      c->getSceneTable().set(done, record);
    }
    c->getSceneFlags().set("c01_03a.hos", true);
    c->getSceneFlags().set("c01_03b.hos", false);
  });
}

// Share of the picture's pixels brighter than near black.
double litShare(const Picture& p) {
  size_t lit = 0;
  for (size_t i = 0; i < p.rgb.size(); i += 3) lit += p.rgb[i] + p.rgb[i + 1] + p.rgb[i + 2] > 60;
  return double(lit) / double(p.rgb.size() / 3);
}

// The chapel and the belfry played to their end as the last places: the
// ending plays on screen (its picture and words, not a black screen), then
// the title.
TEST(GLSmokeEndingTest, TheChapelAndBelfryLastThenTheEndingShowsThenTheTitle) {
  if (!toolsThere()) GTEST_SKIP() << kToolsNeeded;
  StopOnFatalFailure stopping;
  try {
    TempHome home;
    ASSERT_NO_FATAL_FAILURE(writeTheChapelLeft(home));
    Smoke smoke(home);
    CaseRoad road(smoke);
    ASSERT_TRUE(smoke.start()) << smoke.log();
    ASSERT_TRUE(smoke.findWindow());
    passLogos(smoke, "ending_0");
    road.keep("ending_1_title", 0.2, 30.0);
    ASSERT_TRUE(smoke.click(512, 332));  // Play
    ASSERT_TRUE(smoke.waitLog("P: Case 1 opened", 20.0));
    road.readTips(3.0);
    road.keep("ending_2_map", 0.2);
    theChapelAndBelfry(smoke, road);
    // The seal completes the belfry, the last place; a player in a hurry
    // takes the Map button while it plays out its end.
    ASSERT_TRUE(smoke.click(616, 428));
    ASSERT_TRUE(smoke.waitLog("Close Scene: c01_01a_hos.hos", 10.0));
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(smoke.settle(0.5));
      ASSERT_TRUE(smoke.click(950, 708));  // Map
    }
    ASSERT_TRUE(smoke.waitLog("Close Scene: c01_03b.hos - completed", 30.0)) << tail(smoke.log());
    // The ending: its picture and words on screen while it plays.
    topIs(smoke, "HMCutscenePlayer");
    double most = 0.0;
    Picture brightest;
    ASSERT_TRUE(smoke.waitFor(
        [&] {
          Picture now;
          if (smoke.status().top != "HMCutscenePlayer" || !smoke.grab(now)) return false;
          const double share = litShare(now);
          if (share > most) most = share, brightest = now;
          return share > 0.9 && realContent(now);
        },
        10.0, "the ending on screen", 3))
        << "at most " << most * 100 << " % of the screen lit";
    const int tipsBefore = count(smoke, "P: Tip shown");
    road.keep("ending_3_cinematic", 0.0, 10.0);
    ASSERT_TRUE(smoke.waitLog("P: Case 1 completed", 30.0)) << tail(smoke.log());
    ASSERT_NO_FATAL_FAILURE(titleTellsSolved(smoke, road, tipsBefore, "ending_4_title_again"));
    quitWithYes(smoke, "ending_5_quit_question");
  } catch (const Stopped&) {
    // Reported already.
  }
}

}  // namespace
