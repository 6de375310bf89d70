// The back room's classic puzzles played in the built program (see
// smokekit.h): one solver per puzzle drives it with synthetic X input, and
// playClassic starts it from its item, keeps a picture of it before the last
// move and waits for the room and the scene's "puzzle result 501".
// The program runs with HM_RANDOM_SEED set to kClassicSeed, so the dealt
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

// Lets the game play on for the milliseconds.
inline void pause(Smoke& smoke, int ms) { smoke.settle(ms / 1000.0); }

// Presses at the start, moves along in small steps and lets go there.
inline bool dragTo(Smoke& smoke, int x0, int y0, int x1, int y1, int steps = 12) {
  if (!smoke.move(x0, y0) || !smoke.frames(3)) return false;
  if (!button(1, true)) return false;
  for (int s = 1; s <= steps; ++s) {
    if (!smoke.frames(2)) return false;
    if (!smoke.move(x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps)) return false;
  }
  return smoke.frames(3) && button(1, false);
}

// Clicks with the right button.
inline bool rightClick(Smoke& smoke, int x, int y) {
  return smoke.move(x, y) && smoke.frames(3) && smoke::click(3);
}

// The puzzle as it stands before its last move: kept, with real content.
inline void keepBeforeLast(Smoke& smoke, const std::string& name) {
  Picture screen;
  ASSERT_TRUE(smoke.keepNext(name, screen, 20.0, false, -1.0)) << name;
  EXPECT_TRUE(realContent(screen)) << name;
}

inline int countResults(const Smoke& smoke, const std::string& text) {
  const std::string log = smoke.log();
  int n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

using ClassicSolver = void (*)(Smoke&, const std::string&);

// --- Solvers. Coordinates are the scripts' (plus their Offset): the game
// draws 1024 x 768 at the window's origin.

// One stick from the spare place to the row's free place.
inline void solveMatchsticks(Smoke& smoke, const std::string& name) {
  ASSERT_TRUE(smoke.click(432, 500));
  pause(smoke, 500);
  keepBeforeLast(smoke, name);
  ASSERT_TRUE(smoke.click(652, 270));
}

// The brown block up a cell, then the gold block right onto its mark.
inline void solveKlotski(Smoke& smoke, const std::string& name) {
  ASSERT_TRUE(dragTo(smoke, 552, 384, 552, 304));
  pause(smoke, 500);
  keepBeforeLast(smoke, name);
  ASSERT_TRUE(dragTo(smoke, 392, 384, 700, 384, 20));
}

// The three loose gears onto the middle row's pegs between the two fixed ones.
inline void solveGears(Smoke& smoke, const std::string& name) {
  ASSERT_TRUE(dragTo(smoke, 412, 600, 432, 384));
  pause(smoke, 500);
  ASSERT_TRUE(dragTo(smoke, 512, 600, 512, 384));
  pause(smoke, 500);
  keepBeforeLast(smoke, name);
  ASSERT_TRUE(dragTo(smoke, 612, 600, 592, 384));
}

// Tools into the box on the right, fruit into the basket on the left.
inline void solveClassification(Smoke& smoke, const std::string& name) {
  const int moves[][4] = {{235, 511, 700, 300}, {375, 511, 300, 300}, {655, 511, 760, 380}, {795, 511, 360, 380}};
  for (int i = 0; i < 4; ++i) {
    if (i == 3) keepBeforeLast(smoke, name);
    ASSERT_TRUE(dragTo(smoke, moves[i][0], moves[i][1], moves[i][2], moves[i][3])) << i;
    pause(smoke, 500);
  }
}

// The sack, the upper plank, the lower plank, the crate.
inline void solveRemoveInOrder(Smoke& smoke, const std::string& name) {
  const std::pair<int, int> order[] = {{470, 400}, {602, 340}, {370, 442}, {500, 520}};
  for (int i = 0; i < 4; ++i) {
    if (i == 3) keepBeforeLast(smoke, name);
    ASSERT_TRUE(smoke.click(order[i].first, order[i].second)) << i;
    pause(smoke, 700);
  }
}

// The classic puzzles' end display. The matches show the "Solved!" plate
// half a second after the last move.
inline void solveMatchsticksToThePlate(Smoke& smoke, const std::string& name) {
  solveMatchsticks(smoke, name);
  if (::testing::Test::HasFatalFailure()) return;
  pause(smoke, 900);
  Picture plate;
  ASSERT_TRUE(smoke.keepNext(name + "_end_display", plate, 10.0, false, -1.0));
  EXPECT_TRUE(realContent(plate)) << name;
}

// The planks' banner fades in as soon as the crate is clear, with no click
// to wait for, and a click a second into the win sequence ends it early.
inline void solveRemoveInOrderToTheBanner(Smoke& smoke, const std::string& name) {
  solveRemoveInOrder(smoke, name);
  if (::testing::Test::HasFatalFailure()) return;
  pause(smoke, 600);
  Picture banner;
  ASSERT_TRUE(smoke.keepNext(name + "_end_display", banner, 10.0, false, 0.002));
  EXPECT_TRUE(realContent(banner)) << name;
  ASSERT_TRUE(smoke.click(880, 420));
}

// Each pipe end to end from the tank's outlet.
inline void solvePipes(Smoke& smoke, const std::string& name) {
  const std::pair<int, int> from[] = {{342, 520}, {522, 620}, {702, 520}};
  for (int i = 0; i < 3; ++i) {
    if (i == 2) keepBeforeLast(smoke, name);
    ASSERT_TRUE(dragTo(smoke, from[i].first, from[i].second, 252 + 160 * i + 83, 303)) << i;
    pause(smoke, 500);
  }
}

// B A C / F E D: the first two swapped, then the second row's outer two.
inline void solvePictureLogic(Smoke& smoke, const std::string& name) {
  const int swaps[][2] = {{0, 1}, {3, 5}};
  for (int s = 0; s < 2; ++s) {
    ASSERT_TRUE(smoke.click(382 + 130 * (swaps[s][0] % 3), 314 + 130 * (swaps[s][0] / 3)));
    pause(smoke, 500);
    if (s == 1) keepBeforeLast(smoke, name);
    ASSERT_TRUE(smoke.click(382 + 130 * (swaps[s][1] % 3), 314 + 130 * (swaps[s][1] / 3)));
    pause(smoke, 1500);
  }
}

// Clicks each point in turn, waiting between; the picture is kept before
// the last.
inline void clickAll(Smoke& smoke, const std::string& name, const std::vector<std::pair<int, int>>& points,
                     int waitMs) {
  for (size_t i = 0; i < points.size(); ++i) {
    if (i + 1 == points.size()) keepBeforeLast(smoke, name);
    ASSERT_TRUE(smoke.click(points[i].first, points[i].second)) << i;
    pause(smoke, waitMs);
  }
}

// Holds the button along the path in steps of at most `step` pixels, a
// frame at each (the program is held between the kit's steps, and a stroke
// sent all at once would come in one frame).
inline bool stroke(Smoke& smoke, const std::vector<std::pair<int, int>>& path, int step = 6) {
  if (path.empty() || !smoke.move(path[0].first, path[0].second) || !smoke.frames(3)) return false;
  if (!button(1, true)) return false;
  int x = path[0].first, y = path[0].second;
  for (const auto& [tx, ty] : path)
    while (x != tx || y != ty) {
      x += std::clamp(tx - x, -step, step);
      y += std::clamp(ty - y, -step, step);
      if (!smoke.move(x, y) || !smoke.frames(1)) return false;
    }
  return smoke.frames(3) && button(1, false);
}

// The bird on the right, the lit window on the left, the flower on the right.
inline void solveDifferences(Smoke& smoke, const std::string& name) {
  clickAll(smoke, name, {{622, 236}, {198, 418}, {932, 570}}, 1500);
}

// The acorn on the notes, the spoon on the plate, the shell.
inline void solveHiddenObjects(Smoke& smoke, const std::string& name) {
  clickAll(smoke, name, {{211, 318}, {751, 255}, {331, 462}}, 2500);
}

// Round the square band, then round the ring (the card stands at 312,124).
// A stroke the puzzle does not take (while it still settles, or when the
// pointer's moves come too far apart) is traced again.
inline void solveOutline(Smoke& smoke, const std::string& name) {
  std::vector<std::pair<int, int>> square;
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{200, 65}, {335, 65}, {335, 335}, {65, 335}, {65, 65}, {200, 65}})
    square.emplace_back(x + 312, y + 124);
  // The band's right side, away from where the stroke ends; the change
  // must last (a stroke not taken is wiped).
  Picture before, now;
  ASSERT_TRUE(smoke.move(1000, 20));
  pause(smoke, 500);
  ASSERT_TRUE(smoke.grab(before));
  const auto changed = [&] {
    if (!smoke.grab(now)) return false;
    const uint8_t *a = before.at(647, 324), *b = now.at(647, 324);
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60;
  };
  bool done = false;
  for (int tries = 0; tries < 4 && !done; ++tries) {
    ASSERT_TRUE(stroke(smoke, square));
    ASSERT_TRUE(smoke.move(1000, 20));
    done = smoke.tryFor(changed, 5.0);
    pause(smoke, 1500);
    done = done && changed();
  }
  ASSERT_TRUE(done);
  pause(smoke, 2000);
  std::vector<std::pair<int, int>> round;
  for (int k = 0; k <= 72; ++k) {
    const double a = std::acos(-1.0) * (k / 36.0 - 0.5);
    round.emplace_back(312 + static_cast<int>(std::lround(200 + 70 * std::cos(a))),
                       124 + static_cast<int>(std::lround(200 + 70 * std::sin(a))));
  }
  keepBeforeLast(smoke, name);
  const std::string solved = "puzzle result 501";
  const int results = countResults(smoke, solved);
  const auto heard = [&] { return countResults(smoke, solved) > results; };
  for (int tries = 0; tries < 4 && !heard(); ++tries) {
    ASSERT_TRUE(stroke(smoke, round, 4));
    smoke.tryFor(heard, 8.0);
  }
}

// The baker, the smith (who would tell the miller) taken back, the farmer.
inline void solveNews(Smoke& smoke, const std::string& name) {
  clickAll(smoke, name, {{272, 240}, {512, 240}, {512, 240}, {512, 460}}, 800);
}

// Top, left, bottom left, bottom right, right.
inline void solveGraphWalking(Smoke& smoke, const std::string& name) {
  clickAll(smoke, name, {{512, 170}, {362, 280}, {392, 470}, {632, 470}, {662, 280}}, 1200);
}

// Both sliders to their middle stop: green, moon. A press on a slider's
// track off its thumb puts the thumb's left edge there (x 512: the middle).
inline void solveSliders(Smoke& smoke, const std::string& name) {
  ASSERT_TRUE(smoke.click(512, 422));
  pause(smoke, 800);
  keepBeforeLast(smoke, name);
  ASSERT_TRUE(smoke.click(512, 502));
}

// The lamp and the rope on the first page, the wheel on the second.
inline void solveVisualMatch(Smoke& smoke, const std::string& name) {
  clickAll(smoke, name, {{359, 260}, {619, 400}, {417, 72}, {479, 330}}, 1000);
}

// Four rounds of the melody 1 3 4 2: each round is played once the first
// key answers the pointer (its ring lights while the puzzle listens; the
// pointer stirs on the key until then, as a hand does, since a key lights
// only when the pointer moves onto it while it listens).
inline void solveSimon(Smoke& smoke, const std::string& name) {
  const int sequence[] = {0, 2, 3, 1};
  for (int round = 1; round <= 4; ++round) {
    ASSERT_TRUE(smoke.move(262, 372));
    Picture screen;
    int stir = 0;
    ASSERT_TRUE(smoke.waitFor(
        [&] {
          if (!smoke.grab(screen)) return false;
          const uint8_t* c = screen.at(262 + 58, 342);
          if (c[0] > 225 && c[1] > 220 && c[2] > 170 && c[2] < 245) return true;
          smoke.move(262 + (stir ^= 1), 372);
          return false;
        },
        30.0))
        << round;
    for (int i = 0; i < round; ++i) {
      if (round == 4 && i == 3) keepBeforeLast(smoke, name);
      ASSERT_TRUE(smoke.click(262 + 170 * sequence[i], 372)) << round << " " << i;
      pause(smoke, 250);
    }
  }
}

// --- Dealt layouts fixed by the seed (the same in every run).

// The reels stand at 4 3 0 (seed 54); each click turns one on by a
// digit, 9 round to 0: to 3 1 4.
inline void solveLock(Smoke& smoke, const std::string& name) {
  const int clicks[] = {9, 8, 4};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < clicks[r]; ++k) {
      if (r == 2 && k + 1 == clicks[r]) keepBeforeLast(smoke, name);
      ASSERT_TRUE(smoke.click(432 + 100 * r, 390)) << r;
      pause(smoke, 900);
    }
}

// The tiles turned askew (seed 54): the top corners a quarter clockwise,
// the middle right a quarter the other way, the bottom left upside down. The
// left button turns a tile on a quarter clockwise, the right one back.
inline void solveGridRotate(Smoke& smoke, const std::string& name) {
  const struct {
    int tile, button;
  } turns[] = {{0, 3}, {2, 3}, {5, 1}, {6, 3}, {6, 3}};
  for (size_t i = 0; i < std::size(turns); ++i) {
    const int x = 408 + 104 * (turns[i].tile % 3), y = 260 + 104 * (turns[i].tile / 3);
    if (i + 1 == std::size(turns)) keepBeforeLast(smoke, name);
    ASSERT_TRUE(turns[i].button == 1 ? smoke.click(x, y) : rightClick(smoke, x, y)) << i;
    pause(smoke, 900);
  }
}

// The strip shows two pieces at a time and closes the gap behind a taken
// one. A piece is carried by its centre, so each goes from the first slot's
// centre to the centre of its own quarter of the board. The quarter is read
// from the slot's half-size picture: grass is in the lower row only, and the
// house (below) or its roof (above) stands on the middle line, so its red
// lies on the side of the thumbnail that meets the other column.
inline int stripPieceQuarter(const Picture& p) {
  int green = 0, red = 0, redX = 0;
  for (int y = 467; y < 542; ++y)
    for (int x = 400; x < 475; ++x) {
      const uint8_t* c = p.at(x, y);
      const int r = c[0], g = c[1], b = c[2];
      if (g > r + 30 && g > b + 30) ++green;
      if (r > 60 && 10 * r > 18 * g && 10 * r > 18 * b) {
        ++red;
        redX += x - 400;
      }
    }
  if (red < 50) return -1;
  const int row = green > 200 ? 1 : 0;
  const int column = redX / red < 37 ? 1 : 0;
  return 2 * row + column;
}

inline void solveStripJigsaw(Smoke& smoke, const std::string& name) {
  for (int i = 0; i < 4; ++i) {
    if (i == 3) keepBeforeLast(smoke, name);
    Picture screen;
    int quarter = -1;
    ASSERT_TRUE(smoke.waitFor([&] { return smoke.grab(screen) && (quarter = stripPieceQuarter(screen)) >= 0; }, 20.0))
        << i;
    ASSERT_TRUE(dragTo(smoke, 437, 504, 437 + 150 * (quarter % 2), 199 + 150 * (quarter / 2))) << i;
    pause(smoke, 900);
  }
}

// The crates as scattered (seed 54): each dragged by a point near its top
// left corner so that the corner lands on its place in the tray.
inline void solveItemPlacing(Smoke& smoke, const std::string& name) {
  const struct {
    int left, top, toLeft, toTop;
  } crates[] = {{105, 395, 362, 150}, {757, 396, 512, 150}, {321, 393, 362, 250}};
  for (int i = 0; i < 3; ++i) {
    const auto& c = crates[i];
    if (i == 2) keepBeforeLast(smoke, name);
    ASSERT_TRUE(dragTo(smoke, c.left + 30, c.top + 20, c.toLeft + 30, c.toTop + 20)) << i;
    pause(smoke, 900);
  }
}

// A half turns clear once it stands. Under seed 54 each
// knob's half stands one row off, so each knob is pressed twice; playClassic
// then waits for the room and the scene's result (the ending takes seconds of
// play, and a busy X server may hand the last press over late).
inline void solveTV(Smoke& smoke, const std::string& name) {
  const int knobs[][2] = {{747, 230}, {747, 230}, {747, 370}, {747, 370}};
  for (int press = 0; press < 4; ++press) {
    if (press == 3) keepBeforeLast(smoke, name);
    ASSERT_TRUE(smoke.click(knobs[press][0], knobs[press][1])) << press;
    if (press < 3) pause(smoke, 1000);
  }
}

// --- Dealt layouts, read from a capture.

// The dominant strong colour of the box around (x, y): 'r', 'g', 'b',
// 'y' (yellow or orange) or 0 when none stands out.
inline char hueAround(const Picture& p, int x, int y, int half = 20) {
  int counts[4] = {0, 0, 0, 0};
  for (int yy = y - half; yy <= y + half; ++yy)
    for (int xx = x - half; xx <= x + half; ++xx) {
      const uint8_t* c = p.at(xx, yy);
      const int r = c[0], g = c[1], b = c[2];
      if (r > 150 && g > 110 && b < 100 && r > b + 80) ++counts[3];
      else if (r > g + 60 && r > b + 60) ++counts[0];
      else if (g > r + 30 && g > b + 30) ++counts[1];
      else if (b > r + 40 && b > g + 20) ++counts[2];
    }
  int best = 0;
  for (int k = 1; k < 4; ++k)
    if (counts[k] > counts[best]) best = k;
  return counts[best] >= 40 ? "rgby"[best] : 0;
}

// Share of clearly different pixels between two boxes of one picture.
inline double patchDifference(const Picture& p, int ax, int ay, int bx, int by, int half) {
  int changed = 0, all = 0;
  for (int dy = -half; dy <= half; ++dy)
    for (int dx = -half; dx <= half; ++dx, ++all) {
      const uint8_t *a = p.at(ax + dx, ay + dy), *b = p.at(bx + dx, by + dy);
      if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 60) ++changed;
    }
  return double(changed) / all;
}

// Each ball swapped in front of the jar of its colour (red, green, blue).
inline void solveSwapSort(Smoke& smoke, const std::string& name) {
  const char want[] = {'r', 'g', 'b'};
  for (int swaps = 0; swaps < 3; ++swaps) {
    Picture screen;
    char ball[3] = {0, 0, 0};
    ASSERT_TRUE(smoke.waitFor(
        [&] {
          if (!smoke.grab(screen)) return false;
          for (int i = 0; i < 3; ++i) ball[i] = hueAround(screen, 362 + 150 * i, 450, 12);
          return ball[0] && ball[1] && ball[2];
        },
        20.0));
    int wrong = -1, holder = -1;
    for (int i = 0; i < 3 && wrong < 0; ++i)
      if (ball[i] != want[i]) wrong = i;
    if (wrong < 0) return;
    for (int j = 0; j < 3; ++j)
      if (ball[j] == want[wrong]) holder = j;
    ASSERT_GE(holder, 0) << ball[0] << ball[1] << ball[2];
    int misplaced = 0;
    for (int i = 0; i < 3; ++i) misplaced += ball[i] != want[i];
    ASSERT_TRUE(smoke.click(362 + 150 * wrong, 450));
    pause(smoke, 500);
    if (misplaced == 2) keepBeforeLast(smoke, name);
    ASSERT_TRUE(smoke.click(362 + 150 * holder, 450));
    if (misplaced == 2) return;
    pause(smoke, 1500);
  }
}

// Clicks tiles of one symbol in pairs, read off the tiles' colours.
inline void removeSamePairs(Smoke& smoke, const std::vector<std::pair<int, int>>& cells, const std::string& keep) {
  Picture screen;
  std::vector<char> hue(cells.size());
  ASSERT_TRUE(smoke.waitFor(
      [&] {
        Picture again;
        if (!smoke.grab(screen)) return false;
        pause(smoke, 300);
        if (!smoke.grab(again) || difference(screen, again) > 0.005) return false;
        for (size_t i = 0; i < cells.size(); ++i)
          if (!(hue[i] = hueAround(screen, cells[i].first, cells[i].second, 18))) return false;
        return true;
      },
      20.0));
  std::vector<bool> done(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    if (done[i]) continue;
    size_t j = i + 1;
    while (j < cells.size() && (done[j] || hue[j] != hue[i])) ++j;
    ASSERT_LT(j, cells.size()) << "no pair for tile " << i;
    done[i] = done[j] = true;
    ASSERT_TRUE(smoke.click(cells[i].first, cells[i].second));
    pause(smoke, 400);
    bool last = true;
    for (size_t k = 0; k < cells.size(); ++k) last = last && done[k];
    if (last && !keep.empty()) keepBeforeLast(smoke, keep);
    ASSERT_TRUE(smoke.click(cells[j].first, cells[j].second));
    pause(smoke, 1200);
  }
}

// Two rounds: the six tiles, then the four.
inline void solveRemovePairs(Smoke& smoke, const std::string& name) {
  std::vector<std::pair<int, int>> first, second;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) first.emplace_back(392 + 120 * c, 260 + 120 * r);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) second.emplace_back(442 + 140 * c, 300 + 140 * r);
  removeSamePairs(smoke, first, "");
  if (::testing::Test::HasFatalFailure()) return;
  Picture kept;
  smoke.tryKeepNext(name + "_round_two", kept, 5.0, false, 0.01);  // the second board says its round
  pause(smoke, 1500);
  removeSamePairs(smoke, second, name);
}

// Two steps: the cell unlike the others, once the grid stands still. The
// six cells stand three by two, the four of the second step two by two in
// the middle.
inline void solveOddOneOut(Smoke& smoke, const std::string& name) {
  for (int step = 0; step < 2; ++step) {
    std::vector<std::pair<int, int>> cells;
    const int columns = step ? 2 : 3;
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < columns; ++c) cells.emplace_back(352 + 80 * (3 - columns) + 160 * c, 264 + 160 * r);
    int odd = -1;
    const size_t expected = step ? 4 : 6;
    Picture kept;
    ASSERT_TRUE(smoke.move(1000, 20));  // the pointer off the cells
    ASSERT_TRUE(smoke.waitFor(
        [&] {
          Picture screen, again;
          if (!smoke.grab(screen)) return false;
          pause(smoke, 300);
          if (!smoke.grab(again) || difference(screen, again) > 0.002) return false;
          // Filled cells hold an item's red apple or gold key.
          std::vector<int> filled;
          for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
            const char h = hueAround(screen, cells[i].first, cells[i].second, 30);
            if (h == 'r' || h == 'y') filled.push_back(i);
          }
          if (filled.size() != expected) return false;
          odd = -1;
          for (int i : filled) {
            int alike = 0;
            for (int j : filled)
              if (j != i && patchDifference(screen, cells[i].first, cells[i].second, cells[j].first, cells[j].second, 45) < 0.02)
                ++alike;
            if (alike == 0) {
              if (odd >= 0) return false;
              odd = i;
            }
          }
          return odd >= 0;
        },
        30.0) || (smoke.tryKeepNext(name + "_unread", kept, 5.0, false, -1.0) && false))
        << step;
    if (step == 1) keepBeforeLast(smoke, name);
    ASSERT_TRUE(smoke.click(cells[odd].first, cells[odd].second)) << step;
    // The picked cell as it is, found; after the last the board stays.
    if (step == 1) smoke.tryKeepNext(name + "_picked", kept, 5.0, false, 0.002);
    pause(smoke, 2500);
  }
}

// The centre of the pixels near a colour inside a box; false when few.
inline bool findColour(const Picture& p, int x0, int y0, int x1, int y1, const int rgb[3], int& cx, int& cy) {
  long sx = 0, sy = 0, n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* c = p.at(x, y);
      if (std::abs(c[0] - rgb[0]) < 24 && std::abs(c[1] - rgb[1]) < 24 && std::abs(c[2] - rgb[2]) < 24)
        sx += x, sy += y, ++n;
    }
  if (n < 200) return false;
  cx = static_cast<int>(sx / n);
  cy = static_cast<int>(sy / n);
  return true;
}

// Mill at dawn, bake in the afternoon, sell in the evening: the cards are
// found by their colours where they were dealt.
inline void solveSchedule(Smoke& smoke, const std::string& name) {
  const int colours[3][3] = {{120, 160, 210}, {220, 150, 80}, {120, 190, 110}};
  const std::pair<int, int> slots[] = {{272, 460}, {592, 460}, {752, 460}};
  for (int i = 0; i < 3; ++i) {
    Picture screen;
    int x = 0, y = 0;
    ASSERT_TRUE(smoke.grab(screen));
    Picture kept;
    ASSERT_TRUE(findColour(screen, 150, 140, 880, 390, colours[i], x, y) ||
                (smoke.tryKeepNext(name + "_unread", kept, 5.0, false, -1.0) && false))
        << i;
    if (i == 2) keepBeforeLast(smoke, name);
    ASSERT_TRUE(dragTo(smoke, x, y, slots[i].first, slots[i].second)) << i;
    pause(smoke, 800);
  }
}

// Pairs turned over two at a time: the faces (sun, moon) are told by
// their colours; the star turns by itself at the end.
inline void solveMemory(Smoke& smoke, const std::string& name) {
  std::vector<std::pair<int, int>> cards;
  for (int i = 0; i < 5; ++i) cards.emplace_back(397 + 110 * (i % 3), 334 + 110 * (i / 3));
  std::vector<char> face(5, 0);
  std::vector<bool> gone(5, false);
  // Opens two cards and reads their faces; a matching pair stays open.
  const auto open = [&](int a, int b) {
    ASSERT_TRUE(smoke.click(cards[a].first, cards[a].second));
    pause(smoke, 600);
    ASSERT_TRUE(smoke.click(cards[b].first, cards[b].second));
    ASSERT_TRUE(smoke.move(1000, 20));
    Picture screen;
    ASSERT_TRUE(smoke.waitFor(
        [&] {
          if (!smoke.grab(screen)) return false;
          face[a] = hueAround(screen, cards[a].first, cards[a].second, 30);
          face[b] = hueAround(screen, cards[b].first, cards[b].second, 30);
          return face[a] && face[b] && (face[a] != 'b' || hueAround(screen, cards[a].first, cards[a].second - 40, 5) == 0) &&
                 (face[b] != 'b' || hueAround(screen, cards[b].first, cards[b].second - 40, 5) == 0);
        },
        10.0));
    if (face[a] == face[b]) gone[a] = gone[b] = true;
    pause(smoke, 2500);
  };
  open(0, 1);
  if (::testing::Test::HasFatalFailure()) return;
  open(2, 3);
  if (::testing::Test::HasFatalFailure()) return;
  // What is left: the known pairs, then the unknown fifth card's partner.
  for (int pairs = 0; pairs < 2; ++pairs) {
    int a = -1, b = -1;
    for (int i = 0; i < 4 && a < 0; ++i)
      for (int j = i + 1; j < 4 && a < 0; ++j)
        if (!gone[i] && !gone[j] && face[i] && face[i] == face[j] && face[i] != 'r') a = i, b = j;
    if (a < 0)
      for (int i = 0; i < 4 && a < 0; ++i)
        if (!gone[i] && face[i] != 'r') a = i, b = 4;
    if (a < 0) break;
    bool last = true;
    for (int i = 0; i < 5; ++i) last = last && (gone[i] || i == a || i == b || face[i] == 'r');
    ASSERT_TRUE(smoke.click(cards[a].first, cards[a].second));
    pause(smoke, 600);
    if (last) keepBeforeLast(smoke, name);
    ASSERT_TRUE(smoke.click(cards[b].first, cards[b].second));
    gone[a] = gone[b] = true;
    pause(smoke, 2500);
  }
}

// --- The scattered, turned jigsaw (the easel): four quarters of a 300 px
// picture, each a 150 px square turned by quarter turns, told apart on the
// screen by their colours (the free ones are dimmed to three quarters).

constexpr int kQuarterSide = 150;
constexpr int kJigsawPlayBottom = 682;  // the HUD covers the rows from here

struct ScreenBox {
  int x0, y0, x1, y1;  // x1, y1 excluded
  bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  bool meets(const ScreenBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// A quarter's square as found on the screen (its top rows may be the only
// ones seen above the HUD).
struct QuarterSquare {
  int x = 0, y = 0;
  ScreenBox box() const { return {x, y, x + kQuarterSide, y + kQuarterSide}; }
  bool clipped() const { return y + kQuarterSide > kJigsawPlayBottom; }
};

// Where a piece's pixels cannot be told: the board's rim and the marks of
// its quarters, the title, the skip and close buttons, the line on turning
// and the hint glass over the puzzle.
inline const std::vector<ScreenBox>& jigsawBlindBoxes() {
  static const std::vector<ScreenBox> boxes = {
      {350, 112, 674, 128}, {350, 420, 674, 436}, {350, 112, 366, 436}, {658, 112, 674, 436},
      {506, 112, 518, 436}, {350, 268, 674, 280}, {300, 35, 724, 113},  {100, 10, 230, 68},
      {860, 16, 925, 66},   {100, 598, 924, 640}, {0, 612, 118, kJigsawPlayBottom},
      {110, 150, 280, 350}};  // the small picture of what to make
  return boxes;
}

inline bool inBlindBox(int x, int y) {
  for (const ScreenBox& b : jigsawBlindBoxes())
    if (b.contains(x, y)) return true;
  return false;
}

// +1 where a free piece shows, -1 for the dark board and backdrop, 0 where
// nothing is told (blind boxes, the given squares, under the HUD).
inline std::vector<int8_t> jigsawMask(const Picture& p, const std::vector<ScreenBox>& ignored) {
  std::vector<int8_t> mask(static_cast<size_t>(p.width) * p.height, 0);
  for (int y = 0; y < kJigsawPlayBottom; ++y)
    for (int x = 0; x < p.width; ++x) {
      bool blind = inBlindBox(x, y);
      for (const ScreenBox& b : ignored) blind = blind || b.contains(x, y);
      if (blind) continue;
      const uint8_t* c = p.at(x, y);
      const int r = c[0], g = c[1], b = c[2];
      const bool piece = std::max({r, g, b}) >= 80 || (g > r + 25 && g > b + 25);
      mask[static_cast<size_t>(y) * p.width + x] = piece ? 1 : -1;
    }
  return mask;
}

// The squares of up to `count` free pieces, best first: each is the 150 px
// window with the most piece pixels and the fewest others.
inline std::vector<QuarterSquare> findQuarterSquares(const Picture& p, const std::vector<ScreenBox>& ignored,
                                                     int count) {
  std::vector<int8_t> mask = jigsawMask(p, ignored);
  std::vector<QuarterSquare> found;
  const int w = p.width, h = kJigsawPlayBottom, n = kQuarterSide;
  for (int k = 0; k < count; ++k) {
    // Sums of piece and background pixels above and left of each point.
    std::vector<int> pieces(static_cast<size_t>(w + 1) * (h + 1), 0), others(pieces.size(), 0);
    const auto at = [w](int x, int y) { return static_cast<size_t>(y) * (w + 1) + x; };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int8_t m = mask[static_cast<size_t>(y) * w + x];
        pieces[at(x + 1, y + 1)] = pieces[at(x, y + 1)] + pieces[at(x + 1, y)] - pieces[at(x, y)] + (m > 0);
        others[at(x + 1, y + 1)] = others[at(x, y + 1)] + others[at(x + 1, y)] - others[at(x, y)] + (m < 0);
      }
    const auto sum = [&](const std::vector<int>& s, int x0, int y0, int x1, int y1) {
      return s[at(x1, y1)] - s[at(x0, y1)] - s[at(x1, y0)] + s[at(x0, y0)];
    };
    int best = 0;
    QuarterSquare square;
    for (int y0 = 0; y0 + 40 <= h; ++y0)
      for (int x0 = 0; x0 + n <= w; ++x0) {
        const int y1 = std::min(y0 + n, h);
        const int score = sum(pieces, x0, y0, x0 + n, y1) - 2 * sum(others, x0, y0, x0 + n, y1);
        if (score > best) best = score, square.x = x0, square.y = y0;
      }
    if (best < 6000) break;
    found.push_back(square);
    for (int y = square.y; y < std::min(square.y + n, h); ++y)
      for (int x = square.x; x < square.x + n; ++x) mask[static_cast<size_t>(y) * w + x] = 0;
  }
  return found;
}

// What a whole square shows: which quarter of the picture (its offset in
// it) and where the picture's top points on the screen.
struct QuarterLook {
  int quarterX = 0, quarterY = 0;
  int upX = 0, upY = -1;
  bool upright() const { return upX == 0 && upY == -1; }
};

// Top quarters hold the sky, bluest at the top; bottom ones pale ground
// above green hills. The roof (top) and the house (bottom) stand on the
// picture's middle line, so they lie right of centre in a left quarter.
inline bool readQuarter(const Picture& p, const QuarterSquare& s, QuarterLook& look) {
  double bx = 0, by = 0, gx = 0, gy = 0, px = 0, py = 0, rx = 0, ry = 0;
  int blue = 0, green = 0, pale = 0, red = 0;
  for (int y = s.y; y < s.y + kQuarterSide; ++y)
    for (int x = s.x; x < s.x + kQuarterSide; ++x) {
      if (inBlindBox(x, y)) continue;
      const uint8_t* c = p.at(x, y);
      const int r = c[0], g = c[1], b = c[2];
      if (b > r + 40) bx += x, by += y, ++blue;
      else if (g > r + 25 && g > b + 25) gx += x, gy += y, ++green;
      else if (r > g + 45 && r > b + 45) rx += x, ry += y, ++red;
      else if (std::min({r, g, b}) > 100) px += x, py += y, ++pale;
    }
  const double cx = s.x + (kQuarterSide - 1) / 2.0, cy = s.y + (kQuarterSide - 1) / 2.0;
  const bool top = blue > 2000;
  if (red < 300 || (top ? false : (green < 2000 || pale < 1000))) return false;
  const double vx = top ? bx / blue - cx : px / pale - gx / green;
  const double vy = top ? by / blue - cy : py / pale - gy / green;
  if (std::max(std::abs(vx), std::abs(vy)) < 1.5 * std::min(std::abs(vx), std::abs(vy))) return false;
  look.upX = std::abs(vx) > std::abs(vy) ? (vx > 0 ? 1 : -1) : 0;
  look.upY = std::abs(vx) > std::abs(vy) ? 0 : (vy > 0 ? 1 : -1);
  // The picture's right on the screen: its top turned a quarter clockwise.
  const double right = (rx / red - cx) * -look.upY + (ry / red - cy) * look.upX;
  if (std::abs(right) < 20) return false;
  look.quarterX = right > 0 ? 0 : kQuarterSide;
  look.quarterY = top ? 0 : kQuarterSide;
  return true;
}

// A point on the square's seen part clear of the blind boxes and of the
// squares of the pieces that may lie over it.
inline bool pressPoint(const QuarterSquare& s, int& x, int& y, const std::vector<QuarterSquare>& over = {}) {
  const int bottom = std::min(s.y + kQuarterSide, kJigsawPlayBottom);
  const int cx = s.x + kQuarterSide / 2, cy = (s.y + bottom) / 2;
  for (int d : {0, 20, -20, 40, -40, 60, -60})
    for (int e : {0, 20, -20, 40, -40, 60, -60}) {
      x = cx + e;
      y = std::clamp(cy + d, s.y + 5, bottom - 5);
      bool free = !inBlindBox(x, y);
      for (const QuarterSquare& o : over) free = free && ((o.x == s.x && o.y == s.y) || !o.box().contains(x, y));
      if (free) return true;
    }
  return false;
}

// A turn must keep the piece's whole 300 px picture on the screen: turned
// about its quarter's centre, that picture reaches 225 px from it. A turned
// piece nearer the edges is first carried to the nearest of these spots
// (quarter centres) clear of the other pieces and the board. `away` takes a
// piece to be read elsewhere: to the nearest spot clear of the other pieces
// and of every blind box (the preview covers part of the first spot), the
// far right's two spots among them, so that pieces crowded at the left do
// not chase one another round the same spots.
inline std::pair<int, int> turningSpot(const QuarterSquare& s, const std::vector<QuarterSquare>& others,
                                       bool away = false) {
  const std::pair<int, int> spots[] = {{262, 300}, {762, 300}, {262, 480}, {762, 480}, {912, 300}, {912, 480}};
  const int cx = s.x + kQuarterSide / 2, cy = s.y + kQuarterSide / 2;
  if (!away && cx >= 227 && cx <= 797 && cy >= 227 && cy <= 541) return {cx, cy};
  std::pair<int, int> best = spots[0];
  long bestDistance = -1;
  for (const auto& [x, y] : spots) {
    if (x == cx && y == cy) continue;
    if (!away && x > 797) continue;  // a turn there would reach past the screen's edge
    const ScreenBox box = {x - kQuarterSide / 2, y - kQuarterSide / 2, x + kQuarterSide / 2, y + kQuarterSide / 2};
    long crowding = 0;
    for (const QuarterSquare& o : others)
      if (!(o.x == s.x && o.y == s.y) && box.meets(o.box())) ++crowding;
    if (away)
      for (const ScreenBox& b : jigsawBlindBoxes()) crowding += b.meets(box) ? 1 : 0;
    const long d = long(x - cx) * (x - cx) + long(y - cy) * (y - cy) + crowding * 10000000L;
    if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = {x, y};
  }
  return best;
}

// One move at a time from a fresh capture: a piece half under the HUD is
// brought up, a turned one is turned a quarter (the right button, at its
// centre so that it stays in place) where it may turn, an upright one is
// carried so that its square lands on its quarter of the board (at
// 362,124). A piece whose place lies under another free piece waits.
// The colours are read as the easel shows its free pieces, dimmed to three
// quarters: a puzzle that shows them undimmed passes `shade` 0.75.
inline void solveTurnedQuarters(Smoke& smoke, const std::string& name, double shade) {
  std::vector<ScreenBox> placed;
  std::string moves;  // what was done, for the failure messages
  for (int step = 0; step < 30 && placed.size() < 4; ++step) {
    ASSERT_TRUE(smoke.move(1000, 20));
    Picture screen;
    ASSERT_TRUE(smoke.waitFor(
        [&] {
          Picture again;
          if (!smoke.grab(screen)) return false;
          pause(smoke, 300);
          return smoke.grab(again) && difference(screen, again) < 0.01;
        },
        20.0))
        << moves;
    if (shade != 1.0)
      for (uint8_t& c : screen.rgb) c = static_cast<uint8_t>(c * shade);
    const std::vector<QuarterSquare> squares = findQuarterSquares(screen, placed, 4 - static_cast<int>(placed.size()));
    std::vector<QuarterLook> looks(squares.size());
    // Keeps the screen that could not be read; false, for the assertion.
    const auto keptUnread = [&] {
      Picture kept;
      smoke.tryKeepNext(name + "_unread", kept, 5.0, false, -1.0);
      return false;
    };
    int chosen = -1;
    bool covered = false;
    for (size_t i = 0; i < squares.size() && chosen < 0; ++i)
      if (squares[i].clipped()) chosen = static_cast<int>(i);
    for (size_t i = 0; i < squares.size() && chosen < 0; ++i) {
      if (readQuarter(screen, squares[i], looks[i])) continue;
      // Partly under the hint glass, a button or another piece: carried
      // into the clear and read there.
      for (const ScreenBox& b : jigsawBlindBoxes()) covered = covered || b.meets(squares[i].box());
      for (size_t j = 0; j < squares.size(); ++j) covered = covered || (j != i && squares[j].box().meets(squares[i].box()));
      ASSERT_TRUE(covered || keptUnread()) << moves << "unread square at " << squares[i].x << "," << squares[i].y;
      chosen = static_cast<int>(i);
    }
    for (size_t i = 0; i < squares.size() && chosen < 0; ++i) {
      const ScreenBox place = {362 + looks[i].quarterX, 124 + looks[i].quarterY, 512 + looks[i].quarterX,
                               274 + looks[i].quarterY};
      bool free = true;
      for (size_t j = 0; j < squares.size(); ++j) free = free && (j == i || !place.meets(squares[j].box()));
      if (free) chosen = static_cast<int>(i);
    }
    if (chosen < 0 && !squares.empty()) chosen = 0;
    ASSERT_TRUE(chosen >= 0 || keptUnread()) << moves;
    const QuarterSquare& s = squares[chosen];
    const QuarterLook& look = looks[chosen];
    int x = 0, y = 0;
    // A covered piece is taken by its own seen part, not by one over it.
    ASSERT_TRUE(pressPoint(s, x, y, covered ? squares : std::vector<QuarterSquare>()) || pressPoint(s, x, y)) << moves;
    const std::string at = std::to_string(s.x) + "," + std::to_string(s.y);
    if (s.clipped()) {
      moves += "up " + at + "; ";
      ASSERT_TRUE(dragTo(smoke, x, y, x, y - (s.y + kQuarterSide - kJigsawPlayBottom + 10))) << moves;
    } else if (covered) {
      moves += "uncover " + at + "; ";
      const auto spot = turningSpot(s, squares, true);
      const int dx = spot.first - s.x - kQuarterSide / 2, dy = spot.second - s.y - kQuarterSide / 2;
      ASSERT_TRUE(dragTo(smoke, x, y, x + dx, y + dy, 20)) << moves;
      pause(smoke, 800);
    } else if (const auto spot = turningSpot(s, squares);
               !look.upright() && spot != std::make_pair(s.x + kQuarterSide / 2, s.y + kQuarterSide / 2)) {
      moves += "clear " + at + "; ";
      const int dx = spot.first - s.x - kQuarterSide / 2, dy = spot.second - s.y - kQuarterSide / 2;
      ASSERT_TRUE(dragTo(smoke, x, y, x + dx, y + dy, 20)) << moves;
      pause(smoke, 800);
    } else if (!look.upright()) {
      moves += "turn " + at + "; ";
      ASSERT_TRUE(rightClick(smoke, x, y)) << moves;
      pause(smoke, 800);
    } else {
      const int toX = 362 + look.quarterX, toY = 124 + look.quarterY;
      moves += "carry " + at + " to " + std::to_string(toX) + "," + std::to_string(toY) + "; ";
      if (placed.size() == 3) keepBeforeLast(smoke, name);
      ASSERT_TRUE(dragTo(smoke, x, y, x + toX - s.x, y + toY - s.y, 20)) << moves;
      placed.push_back({toX, toY, toX + kQuarterSide, toY + kQuarterSide});
      pause(smoke, 800);
    }
  }
  ASSERT_EQ(placed.size(), 4u) << moves;
}

inline void solveRotatableJigsaw(Smoke& smoke, const std::string& name) { solveTurnedQuarters(smoke, name, 1.0); }

struct ClassicPuzzle {
  const char* item;  // the back room's item that starts it
  int x, y;          // where the item is clicked
  ClassicSolver solve;
};

// The back room's classic puzzles, in the order the smoke test plays them.
inline const std::vector<ClassicPuzzle>& classicPuzzles() {
  static const std::vector<ClassicPuzzle> table = {
      {"matches", 335, 330, solveMatchsticksToThePlate},
      {"blocks", 505, 335, solveKlotski},
      {"gears", 868, 326, solveGears},
      {"basket", 925, 520, solveClassification},
      {"planks", 354, 253, solveRemoveInOrderToTheBanner},
      {"pipework", 580, 562, solvePipes},
      {"mosaic", 765, 393, solvePictureLogic},
      {"twinpictures", 600, 330, solveDifferences},
      {"tabletop", 955, 660, solveHiddenObjects},
      {"stencil", 173, 665, solveOutline},
      {"letters", 555, 650, solveNews},
      {"signpost", 820, 647, solveGraphWalking},
      {"lampbox", 252, 330, solveSliders},
      {"ledger", 428, 330, solveVisualMatch},
      {"chimes", 713, 630, solveSimon},
      {"jars", 571, 157, solveSwapSort},
      {"tiles", 740, 500, solveRemovePairs},
      {"bowls", 310, 666, solveOddOneOut},
      {"calendar", 652, 420, solveSchedule},
      {"cards", 256, 510, solveMemory},
      {"padlock", 790, 345, solveLock},
      {"tileboard", 345, 505, solveGridRotate},
      {"crates", 685, 340, solveItemPlacing},
      {"frame", 165, 325, solveStripJigsaw},
      {"tvset", 440, 652, solveTV},
      {"easel", 905, 150, solveRotatableJigsaw},
  };
  return table;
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
  // The end as the player sees it, its plate come in.
  pause(smoke, 800);
  smoke.tryKeepNext(prefix + puzzle.item + "_end", screen, 5.0, false, -1.0);
  const bool back = smoke.waitFor([&] { return smoke.grab(screen) && difference(screen, room) < 0.1; }, 60.0,
                                  "the room again after " + std::string(puzzle.item), kLasting);
  ASSERT_TRUE(smoke.keepNext(prefix + puzzle.item + "_room", screen, 10.0, false, -1.0));
  ASSERT_TRUE(back) << puzzle.item << " " << difference(screen, room) << "\n" << logTail(smoke.log());
  ASSERT_TRUE(smoke.waitFor([&] { return countResults(smoke, solved) == before + 1; }, 20.0,
                            "the log's result of " + std::string(puzzle.item)))
      << puzzle.item << "\n" << logTail(smoke.log());
}

}  // namespace smoke
