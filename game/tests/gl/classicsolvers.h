// The back room's classic puzzles played in the built program (see
// smokekit.h): one solver per puzzle drives it with synthetic X input, and
// playClassic starts it from its item, keeps a picture of it before the last
// move and waits for the room and the scene's "puzzle result 501".
// The program runs with HM_RANDOM_SEED set (classicSeed), so the dealt
// layouts are the same every run.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "smokekit.h"

namespace smoke {

constexpr const char* kClassicSeed = "54";

inline std::string logTail(const std::string& text) {
  return text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
}

inline void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Presses at the start, moves along in small steps and lets go there.
inline bool dragTo(Smoke& smoke, int x0, int y0, int x1, int y1, int steps = 12) {
  if (!smoke.move(x0, y0)) return false;
  pause(300);
  if (!tool("xdotool mousedown 1")) return false;
  for (int s = 1; s <= steps; ++s) {
    pause(50);
    if (!smoke.move(x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps)) return false;
  }
  pause(300);
  return tool("xdotool mouseup 1");
}

// Clicks with the right button.
inline bool rightClick(Smoke& smoke, int x, int y) {
  if (!smoke.move(x, y)) return false;
  pause(300);
  return tool("xdotool click 3");
}

// The puzzle as it stands before its last move: kept, with real content.
inline void keepBeforeLast(Smoke& smoke, const std::string& name) {
  Picture screen;
  ASSERT_TRUE(smoke.keepNext(name, screen, 20.0, false, -1.0)) << name;
  EXPECT_TRUE(realContent(screen)) << name;
}

using ClassicSolver = void (*)(Smoke&, const std::string&);

// --- Solvers. Coordinates are the scripts' (plus their Offset): the game
// draws 1024 x 768 at the window's origin.

// One stick from the spare place to the row's free place.
inline void solveMatchsticks(Smoke& smoke, const std::string& name) {
  ASSERT_TRUE(smoke.click(432, 500));
  pause(500);
  keepBeforeLast(smoke, name);
  ASSERT_TRUE(smoke.click(652, 270));
}

// The brown block up a cell, then the gold block right onto its mark.
inline void solveKlotski(Smoke& smoke, const std::string& name) {
  ASSERT_TRUE(dragTo(smoke, 552, 384, 552, 304));
  pause(500);
  keepBeforeLast(smoke, name);
  ASSERT_TRUE(dragTo(smoke, 392, 384, 700, 384, 20));
}

// The three loose gears onto the middle row's pegs between the two fixed ones.
inline void solveGears(Smoke& smoke, const std::string& name) {
  ASSERT_TRUE(dragTo(smoke, 412, 640, 432, 384));
  pause(500);
  ASSERT_TRUE(dragTo(smoke, 512, 640, 512, 384));
  pause(500);
  keepBeforeLast(smoke, name);
  ASSERT_TRUE(dragTo(smoke, 612, 640, 592, 384));
}

// Tools into the box on the right, fruit into the basket on the left.
inline void solveClassification(Smoke& smoke, const std::string& name) {
  const int moves[][4] = {{235, 595, 700, 300}, {375, 595, 300, 300}, {655, 595, 760, 380}, {795, 595, 360, 380}};
  for (int i = 0; i < 4; ++i) {
    if (i == 3) keepBeforeLast(smoke, name);
    ASSERT_TRUE(dragTo(smoke, moves[i][0], moves[i][1], moves[i][2], moves[i][3])) << i;
    pause(500);
  }
}

// The sack, the upper plank, the lower plank, the crate.
inline void solveRemoveInOrder(Smoke& smoke, const std::string& name) {
  const std::pair<int, int> order[] = {{470, 400}, {602, 340}, {370, 442}, {500, 520}};
  for (int i = 0; i < 4; ++i) {
    if (i == 3) keepBeforeLast(smoke, name);
    ASSERT_TRUE(smoke.click(order[i].first, order[i].second)) << i;
    pause(700);
  }
}

// Each pipe end to end from the tank's outlet.
inline void solvePipes(Smoke& smoke, const std::string& name) {
  const std::pair<int, int> from[] = {{342, 520}, {522, 620}, {702, 520}};
  for (int i = 0; i < 3; ++i) {
    if (i == 2) keepBeforeLast(smoke, name);
    ASSERT_TRUE(dragTo(smoke, from[i].first, from[i].second, 252 + 160 * i + 83, 303)) << i;
    pause(500);
  }
}

// B A C / F E D: the first two swapped, then the second row's outer two.
inline void solvePictureLogic(Smoke& smoke, const std::string& name) {
  const int swaps[][2] = {{0, 1}, {3, 5}};
  for (int s = 0; s < 2; ++s) {
    ASSERT_TRUE(smoke.click(382 + 130 * (swaps[s][0] % 3), 314 + 130 * (swaps[s][0] / 3)));
    pause(500);
    if (s == 1) keepBeforeLast(smoke, name);
    ASSERT_TRUE(smoke.click(382 + 130 * (swaps[s][1] % 3), 314 + 130 * (swaps[s][1] / 3)));
    pause(1500);
  }
}

// Clicks each point in turn, waiting between; the picture is kept before
// the last.
inline void clickAll(Smoke& smoke, const std::string& name, const std::vector<std::pair<int, int>>& points,
                     int waitMs) {
  for (size_t i = 0; i < points.size(); ++i) {
    if (i + 1 == points.size()) keepBeforeLast(smoke, name);
    ASSERT_TRUE(smoke.click(points[i].first, points[i].second)) << i;
    pause(waitMs);
  }
}

// Holds the button along the path in steps of at most `step` pixels.
inline bool stroke(Smoke& smoke, const std::vector<std::pair<int, int>>& path, int step = 6) {
  if (path.empty() || !smoke.move(path[0].first, path[0].second)) return false;
  pause(300);
  if (!tool("xdotool mousedown 1")) return false;
  int x = path[0].first, y = path[0].second;
  for (const auto& [tx, ty] : path)
    while (x != tx || y != ty) {
      x += std::clamp(tx - x, -step, step);
      y += std::clamp(ty - y, -step, step);
      if (!smoke.move(x, y)) return false;
    }
  pause(300);
  return tool("xdotool mouseup 1");
}

// The bird on the right, the lit window on the left, the flower on the right.
inline void solveDifferences(Smoke& smoke, const std::string& name) {
  clickAll(smoke, name, {{622, 196}, {198, 378}, {932, 544}}, 1500);
}

// The acorn on the notes, the spoon on the plate, the shell.
inline void solveHiddenObjects(Smoke& smoke, const std::string& name) {
  clickAll(smoke, name, {{211, 318}, {751, 255}, {331, 552}}, 2500);
}

// Round the square band, then round the ring (the card stands at 312,124).
inline void solveOutline(Smoke& smoke, const std::string& name) {
  std::vector<std::pair<int, int>> square;
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{200, 65}, {335, 65}, {335, 335}, {65, 335}, {65, 65}, {200, 65}})
    square.emplace_back(x + 312, y + 124);
  // (A stroke the puzzle does not take while it still settles is traced again.)
  Picture before, now;
  ASSERT_TRUE(smoke.grab(before));
  const auto changed = [&] {
    if (!smoke.grab(now)) return false;
    const uint8_t *a = before.at(512, 189), *b = now.at(512, 189);
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
  };
  bool done = false;
  for (int tries = 0; tries < 3 && !done; ++tries) {
    ASSERT_TRUE(stroke(smoke, square));
    done = Smoke::waitFor(changed, 5.0);
  }
  ASSERT_TRUE(done);
  pause(2000);
  std::vector<std::pair<int, int>> round;
  for (int k = 0; k <= 72; ++k) {
    const double a = std::acos(-1.0) * (k / 36.0 - 0.5);
    round.emplace_back(312 + static_cast<int>(std::lround(200 + 70 * std::cos(a))),
                       124 + static_cast<int>(std::lround(200 + 70 * std::sin(a))));
  }
  keepBeforeLast(smoke, name);
  ASSERT_TRUE(stroke(smoke, round, 4));
}

// The baker, the smith (who would tell the miller) taken back, the farmer.
inline void solveNews(Smoke& smoke, const std::string& name) {
  clickAll(smoke, name, {{272, 240}, {512, 240}, {512, 240}, {512, 460}}, 800);
}

// Top, left, bottom left, bottom right, right.
inline void solveGraphWalking(Smoke& smoke, const std::string& name) {
  clickAll(smoke, name, {{512, 170}, {362, 280}, {392, 470}, {632, 470}, {662, 280}}, 1200);
}

// Both sliders to their middle stop: green, moon.
inline void solveSliders(Smoke& smoke, const std::string& name) {
  ASSERT_TRUE(dragTo(smoke, 376, 482, 526, 482));
  pause(800);
  keepBeforeLast(smoke, name);
  ASSERT_TRUE(dragTo(smoke, 376, 641, 526, 641));
}

// The lamp and the rope on the first page, the wheel on the second.
inline void solveVisualMatch(Smoke& smoke, const std::string& name) {
  clickAll(smoke, name, {{359, 260}, {619, 400}, {417, 72}, {479, 330}}, 1000);
}

// Four rounds of the melody 1 3 4 2: each round is played once the first
// key answers the pointer (its ring lights while the puzzle listens).
inline void solveSimon(Smoke& smoke, const std::string& name) {
  const int sequence[] = {0, 2, 3, 1};
  for (int round = 1; round <= 4; ++round) {
    ASSERT_TRUE(smoke.move(262, 372));
    Picture screen;
    ASSERT_TRUE(Smoke::waitFor(
        [&] {
          if (!smoke.grab(screen)) return false;
          const uint8_t* c = screen.at(262 + 58, 342);
          return c[0] > 225 && c[1] > 220 && c[2] > 170 && c[2] < 245;
        },
        30.0))
        << round;
    for (int i = 0; i < round; ++i) {
      if (round == 4 && i == 3) keepBeforeLast(smoke, name);
      ASSERT_TRUE(smoke.click(262 + 170 * sequence[i], 372)) << round << " " << i;
      pause(250);
    }
  }
}

struct ClassicPuzzle {
  const char* item;  // the back room's item that starts it
  int x, y;          // where the item is clicked
  ClassicSolver solve;
};

// Every classic puzzle of the back room, in the order the smoke test plays them.
inline const std::vector<ClassicPuzzle>& classicPuzzles() {
  static const std::vector<ClassicPuzzle> table = {
      {"matches", 335, 330, solveMatchsticks},
      {"blocks", 505, 335, solveKlotski},
      {"gears", 868, 326, solveGears},
      {"basket", 925, 520, solveClassification},
      {"planks", 200, 600, solveRemoveInOrder},
      {"pipework", 580, 590, solvePipes},
      {"mosaic", 790, 585, solvePictureLogic},
      {"twinpictures", 660, 645, solveDifferences},
      {"tabletop", 860, 665, solveHiddenObjects},
      {"stencil", 232, 680, solveOutline},
      {"letters", 575, 645, solveNews},
      {"signpost", 770, 676, solveGraphWalking},
      {"lampbox", 125, 670, solveSliders},
      {"ledger", 288, 672, solveVisualMatch},
      {"chimes", 738, 660, solveSimon},
  };
  return table;
}

inline int countResults(const Smoke& smoke, const std::string& text) {
  const std::string log = smoke.log();
  int n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

// Starts the puzzle from its item in the room (the room's picture as it
// stood), solves it, and checks that the room is back and the scene got 501.
inline void playClassic(Smoke& smoke, const ClassicPuzzle& puzzle, const Picture& room, const std::string& prefix) {
  const std::string solved = "Scene c01_puzzles.hos: puzzle result 501";
  const int before = countResults(smoke, solved);
  Picture screen;
  ASSERT_TRUE(smoke.click(puzzle.x, puzzle.y));
  ASSERT_TRUE(smoke.keepNext(prefix + puzzle.item + "_start", screen, 30.0, false, 0.2))
      << puzzle.item << "\n" << logTail(smoke.log());
  puzzle.solve(smoke, prefix + puzzle.item);
  if (::testing::Test::HasFatalFailure()) return;
  const bool back = Smoke::waitFor([&] { return smoke.grab(screen) && difference(screen, room) < 0.1; }, 60.0);
  ASSERT_TRUE(smoke.keepNext(prefix + puzzle.item + "_room", screen, 10.0, false, -1.0));
  ASSERT_TRUE(back) << puzzle.item << " " << difference(screen, room) << "\n" << logTail(smoke.log());
  ASSERT_TRUE(Smoke::waitFor([&] { return countResults(smoke, solved) == before + 1; }, 20.0))
      << puzzle.item << "\n" << logTail(smoke.log());
}

}  // namespace smoke
