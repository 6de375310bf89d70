// Real-program solvers of the back room's game puzzles (see smokekit.h): each
// starts from the back room on screen, clicks the puzzle's thing, solves the
// puzzle with the pointer as a player would, keeps a picture of each step
// under the given prefix and waits for the room to come back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "classicsolvers.h"
#include "smokekit.h"

namespace gamepuzzles {

using smoke::Picture;
using smoke::Smoke;
using smoke::tool;

using smoke::logTail;

// Presses, moves through the points in small steps, the program drawing
// the frames given at each, and lets go.
inline bool drag(Smoke& smoke, const std::vector<std::pair<int, int>>& path, int frames = 1) {
  if (path.empty() || !smoke.move(path[0].first, path[0].second) || !smoke.frames(3)) return false;
  if (!smoke::button(1, true)) return false;
  for (const auto& [x, y] : path)
    if (!smoke.move(x, y) || !smoke.frames(frames)) return false;
  return smoke.frames(3) && smoke::button(1, false);
}

// A straight drag in twelve steps.
inline bool drag(Smoke& smoke, int x0, int y0, int x1, int y1) {
  std::vector<std::pair<int, int>> path;
  for (int s = 0; s <= 12; ++s) path.emplace_back(x0 + (x1 - x0) * s / 12, y0 + (y1 - y0) * s / 12);
  return drag(smoke, path, 3);
}

// Does the step until the screen changes beyond the pointer (a step the program missed, e.g.
// under load, is made again): at most three times.
template <class Step>
bool changes(Smoke& smoke, Step step) {
  Picture before, now, last;
  if (!smoke.grab(before)) return false;
  for (int tries = 0; tries < 3; ++tries) {
    if (!step()) return false;
    if (smoke.tryFor(
            [&] {
              if (!smoke.grab(now)) return false;
              const bool steady = smoke::difference(now, last) < 0.0005;
              last = now;
              return steady && smoke::difference(now, before) > 0.002;
            },
            8.0))
      return true;
  }
  return false;
}

// Clicks the room's thing at (x, y) until its puzzle is on screen.
inline ::testing::AssertionResult open(Smoke& smoke, const Picture& room, int x, int y, const std::string& name) {
  Picture screen;
  for (int tries = 0; tries < 3; ++tries) {
    if (!smoke.click(x, y)) return ::testing::AssertionFailure() << "no click";
    if (smoke.tryKeepNext(name, screen, 20.0, false, 0.2) && smoke::difference(screen, room) > 0.2)
      return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << name << " did not open\n" << logTail(smoke.log());
}

// Waits for the room to come back after a solved puzzle (the screen within
// `close` of it, not a fade on the way) and keeps it.
inline ::testing::AssertionResult backInRoom(Smoke& smoke, const Picture& room, const std::string& name,
                                             double close = 0.1) {
  Picture screen;
  // The end as the player sees it, its plate come in.
  smoke.settle(0.8);
  smoke.tryKeepNext(name + "_end", screen, 5.0, false, -1.0);
  if (!smoke.waitFor([&] { return smoke.grab(screen) && smoke::difference(screen, room) < close; }, 40.0,
                     "the room again before " + name, smoke::kLasting))
    return ::testing::AssertionFailure() << "the room did not come back\n" << logTail(smoke.log());
  if (!smoke.keepNext(name, screen, 20.0, false, 0.0)) return ::testing::AssertionFailure() << "no steady room";
  return ::testing::AssertionSuccess();
}

// The figures: each rider's thing dragged onto that rider wakes them; the
// fourth lights the lantern and the puzzle ends.
inline ::testing::AssertionResult solveRiders(Smoke& smoke, const Picture& room, const std::string& prefix) {
  if (auto opened = open(smoke, room, 348, 428, prefix + "1_riders"); !opened) return opened;
  const struct {
    int fromX, toX;
  } gifts[] = {{802, 212}, {202, 412}, {402, 612}, {602, 812}};  // sword, wheat, flask, hourglass
  Picture screen;
  for (int i = 0; i < 4; ++i) {
    if (!changes(smoke, [&] { return drag(smoke, gifts[i].fromX, 570, gifts[i].toX, 300); }))
      return ::testing::AssertionFailure() << "rider " << i << " did not wake\n" << logTail(smoke.log());
    if (i == 0 && !smoke.keepNext(prefix + "2_riders_war_awake", screen, 20.0, false, 0.002))
      return ::testing::AssertionFailure() << "war did not wake\n" << logTail(smoke.log());
  }
  return backInRoom(smoke, room, prefix + "3_room_after_riders");
}

// The token tray: the tiles of each kind clicked together clear; after a
// moon and a star chosen together drop back.
inline ::testing::AssertionResult solveRemovePairs(Smoke& smoke, const Picture& room, const std::string& prefix) {
  if (auto opened = open(smoke, room, 532, 440, prefix + "1_rmvpairs"); !opened) return opened;
  auto tile = [](int t) { return std::make_pair(362 + 150 * (t % 3), 240 + 150 * (t / 3)); };
  Picture screen;
  if (!smoke.click(tile(1).first, tile(1).second)) return ::testing::AssertionFailure() << "no click";
  if (!smoke.keepNext(prefix + "2_rmvpairs_sun_chosen", screen, 20.0, false, 0.002))
    return ::testing::AssertionFailure() << "no selection look\n" << logTail(smoke.log());
  // The other suns, the moons, the stars and the leaves.
  for (int t : {5, 8, 0, 4, 3, 7, 2, 6})
    if (!changes(smoke, [&] { return smoke.click(tile(t).first, tile(t).second); }))
      return ::testing::AssertionFailure() << "tile " << t << " did not change\n" << logTail(smoke.log());
  return backInRoom(smoke, room, prefix + "3_room_after_rmvpairs");
}

// The paint pots: the colours' tip (shown once to every player) is read,
// then red and blue, red and yellow, blue and yellow are poured together.
inline ::testing::AssertionResult solveColors(Smoke& smoke, const Picture& room, const std::string& prefix) {
  if (auto opened = open(smoke, room, 148, 432, prefix + "1_colors"); !opened) return opened;
  Picture screen;
  const uint8_t* middle = smoke.previous().at(400, 505);
  if (middle[2] > middle[0]) {  // the tip's dark blue panel over the brown table
    if (!smoke.click(512, 526)) return ::testing::AssertionFailure() << "no click";  // OK
    if (!smoke.keepNext(prefix + "2_colors_tip_read", screen, 20.0, false, 0.02))
      return ::testing::AssertionFailure() << "the tip did not close\n" << logTail(smoke.log());
  }
  const int pots[] = {322, 502, 682};  // red, blue, yellow
  const int pairs[][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int i = 0; i < 3; ++i) {
    if (!changes(smoke, [&] { return drag(smoke, pots[pairs[i][0]], 620, 310, 400); }) ||
        !changes(smoke, [&] { return drag(smoke, pots[pairs[i][1]], 620, 714, 400); }))
      return ::testing::AssertionFailure() << "pour " << i << " missed\n" << logTail(smoke.log());
    // The paints pour into the middle bowl over a moment.
    if (i == 0 && !(smoke.settle(2.0) && smoke.keepNext(prefix + "3_colors_violet", screen, 20.0, false, 0.002)))
      return ::testing::AssertionFailure() << "no violet\n" << logTail(smoke.log());
  }
  return backInRoom(smoke, room, prefix + "4_room_after_colors");
}

// The laptop: the curve from the strip dragged onto its gap, the forward
// arrow, then the bridge onto its gap.
inline ::testing::AssertionResult solveLaptop(Smoke& smoke, const Picture& room, const std::string& prefix) {
  if (auto opened = open(smoke, room, 246, 428, prefix + "1_laptop"); !opened) return opened;
  Picture screen;
  if (!drag(smoke, 422, 530, 362, 260)) return ::testing::AssertionFailure() << "no drag";
  if (!smoke.keepNext(prefix + "2_laptop_curve", screen, 20.0, false, 0.002))
    return ::testing::AssertionFailure() << "the curve did not go\n" << logTail(smoke.log());
  if (!smoke.click(810, 530)) return ::testing::AssertionFailure() << "no click";
  if (!smoke.keepNext(prefix + "3_laptop_scrolled", screen, 20.0, false, 0.002))
    return ::testing::AssertionFailure() << "the strip did not scroll\n" << logTail(smoke.log());
  if (!drag(smoke, 662, 530, 662, 340)) return ::testing::AssertionFailure() << "no drag";
  return backInRoom(smoke, room, prefix + "4_room_after_laptop");
}

// The sheet: the ring, then the square, each traced round once.
inline ::testing::AssertionResult solveSymbolPaint(Smoke& smoke, const Picture& room, const std::string& prefix) {
  if (auto opened = open(smoke, room, 420, 440, prefix + "1_symbolpaint"); !opened) return opened;
  std::vector<std::pair<int, int>> ring, square;
  for (int degrees = -45; degrees <= 315; degrees += 3) {
    const double a = degrees * 3.14159265 / 180.0;
    ring.emplace_back(320 + static_cast<int>(std::lround(105 * std::cos(a))),
                      420 + static_cast<int>(std::lround(105 * std::sin(a))));
  }
  const int corners[][2] = {{809, 370}, {809, 525}, {599, 525}, {599, 315}, {809, 315}, {809, 370}};
  for (int c = 0; c + 1 < 6; ++c)
    for (int k = 0; k < 20; ++k)
      square.emplace_back(corners[c][0] + (corners[c + 1][0] - corners[c][0]) * k / 20,
                          corners[c][1] + (corners[c + 1][1] - corners[c][1]) * k / 20);
  square.emplace_back(809, 370);
  Picture screen;
  // (A stroke the puzzle does not take, e.g. while it still settles, is
  // traced again.)
  bool painted = false;
  for (int tries = 0; tries < 3 && !painted; ++tries) {
    if (!drag(smoke, ring)) return ::testing::AssertionFailure() << "no drag";
    painted = smoke.tryKeepNext(prefix + "2_symbolpaint_ring", screen, 10.0, false, 0.01);
  }
  if (!painted) return ::testing::AssertionFailure() << "the ring was not painted\n" << logTail(smoke.log());
  smoke.settle(1.5);
  bool back = false;
  for (int tries = 0; tries < 3 && !back; ++tries) {
    if (!drag(smoke, square)) return ::testing::AssertionFailure() << "no drag";
    back = smoke.tryFor([&] { return smoke.grab(screen) && smoke::difference(screen, room) < 0.1; }, 15.0);
  }
  return backInRoom(smoke, room, prefix + "3_room_after_symbolpaint");
}

// Where the white mark of the grid rotate's tile centred at (cx, cy)
// stands: 0 top, 1 right, 2 bottom, 3 left; -1 when none is seen.
inline int gridTileMark(const Picture& p, int cx, int cy) {
  const int dx[] = {0, 1, 0, -1}, dy[] = {-1, 0, 1, 0};
  int best = -1, most = 0;
  for (int side = 0; side < 4; ++side) {
    int white = 0;
    for (int y = -5; y <= 5; ++y)
      for (int x = -5; x <= 5; ++x) {
        const uint8_t* c = p.at(cx + 29 * dx[side] + x, cy + 29 * dy[side] + y);
        if (std::min({c[0], c[1], c[2]}) > 215) ++white;
      }
    if (white > most) most = white, best = side;
  }
  return most >= 8 ? best : -1;
}

// The tile board: the grid rotate's four tiles (80 px from (582, 324)),
// dealt at random angles, each clicked a quarter turn at a time until its
// white mark stands at the top, the left column first, so that it locks
// before the last tiles are turned.
inline ::testing::AssertionResult solveGridRotate(Smoke& smoke, const Picture& room, const std::string& prefix) {
  Picture screen;
  bool ended = false;  // the room is back
  const auto roomAgain = [&] { return smoke.grab(screen) && smoke::difference(screen, room) < 0.1; };
  if (auto opened = open(smoke, room, 742, 166, prefix + "1_gridrotate"); !opened) return opened;
  smoke.settle(1.5);  // grown in
  // (Tiles dealt upright are left alone: the last turn may end the puzzle.)
  int clicks = 0;
  for (int k : {0, 2, 1, 3}) {
    const int cx = 622 + 80 * (k % 2), cy = 364 + 80 * (k / 2);
    for (int turns = 0; !ended; ++turns) {
      if (!smoke.move(1000, 20) || !smoke.settle(0.5) || !smoke.grab(screen))
        return ::testing::AssertionFailure() << "no screen";
      const int mark = gridTileMark(screen, cx, cy);
      // No mark seen: the puzzle is ending (or it is a fault).
      if (mark < 0 && (ended = smoke.tryFor(roomAgain, 10.0))) break;
      if (mark < 0) {
        smoke.tryKeepNext(prefix + "2_gridrotate_unread", screen, 5.0, false, -1.0);
        return ::testing::AssertionFailure() << "tile " << k << " shows no mark after " << turns << " turns";
      }
      if (mark == 0) break;
      if (turns == 4) return ::testing::AssertionFailure() << "tile " << k << " does not turn upright";
      if (k == 3 && turns == 0 &&
          !smoke.keepNext(prefix + "2_gridrotate_left_column_locked", screen, 20.0, false, -1.0))
        return ::testing::AssertionFailure() << "no screen before the last turn";
      if (!smoke.click(cx, cy)) return ::testing::AssertionFailure() << "no click";
      ++clicks;
    }
  }
  // Dealt whole: the game sees the win only after a turn, so the first tile
  // goes once round.
  for (int turn = 0; !ended && clicks == 0 && turn < 4; ++turn) {
    if (!smoke.click(622, 364)) return ::testing::AssertionFailure() << "no click";
    smoke.settle(0.5);
  }
  return backInRoom(smoke, room, prefix + "3_room_after_gridrotate");
}

// The picture box: the framework jigsaw's quarters, dealt at random angles
// below its box, each read from the screen, turned upright with the right
// button and carried to its place, as the easel's are (classicsolvers.h;
// these quarters are not dimmed while free).
inline ::testing::AssertionResult solveFrameworkJigsaw(Smoke& smoke, const Picture& room, const std::string& prefix) {
  if (auto opened = open(smoke, room, 130, 160, prefix + "1_jigsaw2"); !opened) return opened;
  smoke.settle(1.5);  // grown in
  smoke::solveTurnedQuarters(smoke, prefix + "2_jigsaw2", 0.75);
  if (::testing::Test::HasFatalFailure())
    return ::testing::AssertionFailure() << "the quarters were not put together\n" << logTail(smoke.log());
  return backInRoom(smoke, room, prefix + "3_room_after_jigsaw2");
}

}  // namespace gamepuzzles
