// The placing puzzles and the framework puzzles' backgrounds.
#include "makecontent_painter.h"

namespace makecontent {

// The placing puzzles: Matchsticks, Klotski, ItemPlacing, Gears and
// Classification, each with a plain board to play on.
void Painter::placingPuzzles() {
  auto board = [&](Canvas& c, const char* title) {
    c.vgradient(0, 0, 1024, 768, {50, 60, 50}, {24, 30, 24});
    puzzleTitle(c, title, 512, 88);
  };
  {
    Canvas c(1024, 768);
    const std::string name = "pz_ms_bg";
    board(c, "Move one stick: three different sticks in the row");
    for (int k = 0; k < 3; ++k) c.box(312 + 140 * k, 250, 120, 40, 8, {90, 80, 60}, {70, 60, 40}, {140, 120, 80}, 2);
    save(c, "puzzles", name);
  }
  const Rgba sticks[] = {{220, 180, 90}, {200, 120, 70}, {160, 110, 200}};
  const char* stickNames[] = {"a", "b", "c"};
  for (int k = 0; k < 3; ++k)
    for (int look = 0; look < 3; ++look) {
      Canvas c(110, 24);
      const Rgba edge = look == 1 ? Rgba{80, 220, 80} : look == 2 ? Rgba{230, 60, 50} : Rgba{60, 40, 20};
      c.box(0, 4, 110, 16, 6, mix(sticks[k], {255, 255, 255}, 0.3), sticks[k], edge, look ? 3 : 2);
      c.disc(100, 12, 8, {200, 40, 30});
      save(c, "puzzles", std::string("pz_ms_stick_") + stickNames[k] + (look == 1 ? "_r" : look == 2 ? "_w" : ""));
    }
  // The one move the rule allows, on a plate that says so.
  for (int used = 0; used < 2; ++used) {
    Canvas c(200, 40);
    c.box(0, 0, 200, 40, 8, used ? Rgba{70, 64, 56} : Rgba{110, 96, 60}, used ? Rgba{56, 50, 44} : Rgba{84, 72, 44},
          used ? Rgba{100, 90, 80} : Rgba{250, 220, 90}, 2);
    c.text(m_fonts.get(18, true), used ? "Moves left: 0" : "Moves left: 1", 100, 20,
           used ? Rgba{170, 160, 150} : Rgba{250, 230, 160});
    save(c, "puzzles", used ? "pz_ms_chance_used" : "pz_ms_chance");
  }
  {
    // Klotski: six by five cells of 80 from (272, 184), walled round;
    // the goal cell at (4, 2).
    Canvas c(1024, 768);
    const std::string name = "pz_kl_bg";
    board(c, "Slide the gold block onto the gold mark");
    c.box(272, 184, 480, 400, 10, {90, 70, 50}, {70, 50, 30}, {40, 30, 20}, 6);
    c.box(352, 264, 320, 240, 4, {200, 190, 160}, {180, 170, 140}, {120, 110, 90}, 2);
    c.disc(632, 384, 24, {250, 220, 90});
    save(c, "puzzles", name);
  }
  {
    Canvas gold(80, 80);
    gold.box(2, 2, 76, 76, 10, {250, 220, 90}, {220, 170, 40}, {120, 80, 20}, 3);
    save(gold, "puzzles", "pz_kl_gold");
    Canvas done(80, 80);
    done.box(2, 2, 76, 76, 10, {160, 250, 140}, {90, 200, 80}, {40, 100, 30}, 3);
    save(done, "puzzles", "pz_kl_gold_done");
    Canvas block(80, 80);
    block.box(2, 2, 76, 76, 10, {150, 110, 80}, {120, 80, 50}, {60, 40, 20}, 3);
    save(block, "puzzles", "pz_kl_block");
  }
  {
    // ItemPlacing: a tray of 300 by 200 at (362, 150) and three crates
    // that fill it exactly.
    Canvas c(1024, 768);
    const std::string name = "pz_ip_bg";
    board(c, "Fit every crate into the tray");
    c.box(356, 144, 312, 212, 6, {60, 50, 40}, {50, 40, 30}, {150, 120, 80}, 4);
    save(c, "puzzles", name);
    const Rgba crates[] = {{190, 140, 80}, {170, 120, 70}, {150, 110, 60}};
    const int widths[] = {150, 150, 300};
    for (int k = 0; k < 3; ++k) {
      Canvas crate(widths[k], 100);
      crate.box(2, 2, widths[k] - 4, 96, 6, mix(crates[k], {255, 255, 255}, 0.2), crates[k], {80, 50, 20}, 3);
      save(crate, "puzzles", "pz_ip_crate_" + std::to_string(k + 1));
    }
  }
  {
    // Gears: five by three pegs 80 apart from (352, 304).
    Canvas c(1024, 768);
    const std::string name = "pz_gr_bg";
    board(c, "Set the steel gears so that the right brass gear turns clockwise");
    c.box(302, 254, 420, 260, 12, {80, 70, 60}, {60, 50, 40}, {30, 24, 20}, 4);
    for (int col = 0; col < 5; ++col)
      for (int row = 0; row < 3; ++row) c.disc(352 + 80 * col, 304 + 80 * row, 5, {30, 24, 20});
    save(c, "puzzles", name);
    const Rgba metals[] = {{170, 170, 180}, {220, 170, 70}};
    for (int k = 0; k < 2; ++k) {
      // Ten teeth, the first pointing right (the script's GearImages says
      // ten). The pitch circle is half the pegs' spacing: teeth reach 5 px
      // past it into the neighbour's gaps, whose floor is 8 px inside it,
      // and are narrow enough to clear the neighbour's teeth as they turn.
      Canvas gear(100, 100);
      const Rgba edge = mix(metals[k], {0, 0, 0}, 0.45);
      for (int pass = 0; pass < 2; ++pass)
        for (int t = 0; t < 10; ++t) {
          const double a = t * kPi / 5, deg = pass ? 0.0 : 1.2, px = pass ? 0.0 : 1.0;
          auto at = [&](double r, double degrees) {
            const double b = a + degrees * kPi / 180;
            return std::make_pair(50 + r * std::cos(b), 50 + r * std::sin(b));
          };
          gear.polygon({at(29, -6.5 - deg), at(44 + px, -3 - deg), at(44 + px, 3 + deg), at(29, 6.5 + deg)},
                       pass ? metals[k] : edge);
        }
      gear.disc(50, 50, 32, edge);
      gear.disc(50, 50, 30.5, metals[k]);
      gear.ring(50, 50, 22, 2, edge);
      gear.disc(50, 50, 8, {40, 30, 20});
      gear.line(50, 50, 50, 26, 4, {40, 30, 20});
      save(gear, "puzzles", k ? "pz_gr_brass" : "pz_gr_steel");
    }
  }
  {
    // Classification: the basket on the left takes fruit, the box on the
    // right tools.
    Canvas c(1024, 768);
    const std::string name = "pz_cl_bg";
    board(c, "Fruit into the basket, tools into the box");
    c.box(162, 200, 300, 260, 20, {170, 130, 70}, {140, 100, 50}, {80, 50, 20}, 6);
    c.box(562, 200, 300, 260, 6, {110, 110, 120}, {80, 80, 90}, {40, 40, 50}, 6);
    // Each named on a plate over it.
    c.box(252, 168, 120, 40, 8, {240, 225, 190}, {215, 195, 150}, {80, 50, 20}, 3);
    c.text(m_fonts.get(22, true), "Basket", 312, 188, {70, 40, 15}, {0, 0, 0, 0});
    c.box(652, 168, 120, 40, 8, {240, 225, 190}, {215, 195, 150}, {40, 40, 50}, 3);
    c.text(m_fonts.get(22, true), "Box", 712, 188, {40, 40, 50}, {0, 0, 0, 0});
    save(c, "puzzles", name);
    Canvas apple(70, 70);
    apple.disc(35, 38, 28, {210, 40, 40});
    apple.line(35, 12, 40, 2, 4, {80, 50, 20});
    save(apple, "puzzles", "pz_cl_apple");
    Canvas pear(70, 70);
    pear.disc(35, 46, 22, {170, 200, 60});
    pear.disc(35, 24, 14, {170, 200, 60});
    save(pear, "puzzles", "pz_cl_pear");
    Canvas hammer(70, 70);
    hammer.line(20, 60, 45, 20, 8, {140, 100, 60});
    hammer.box(30, 6, 34, 18, 3, {150, 150, 160}, {110, 110, 120}, {50, 50, 60}, 2);
    save(hammer, "puzzles", "pz_cl_hammer");
    Canvas key(70, 70);
    key.ring(20, 35, 12, 6, {220, 190, 80});
    key.line(32, 35, 64, 35, 6, {220, 190, 80});
    key.line(56, 35, 56, 46, 5, {220, 190, 80});
    save(key, "puzzles", "pz_cl_key");
  }
}

// The framework puzzles' backgrounds: rings for the placing puzzle's
// balls, a frame for the grid-rotate tiles.
void Painter::frameworkPuzzles() {
  {
    // The board at the puzzle's offset (212, 134), its rings at the spots,
    // and the title above it where every puzzle has its own: the canvas
    // starts at the offset, its pixels reach back to the screen's corner.
    const int ox = 212, oy = 134;
    Canvas c(1024, 768);
    c.box(ox, oy, 600, 500, 20, {110, 100, 80}, {80, 70, 55}, {200, 170, 100}, 6);
    puzzleTitle(c, "Put each ball in its ring", 512, 88);
    const Rgba rings[] = {{200, 60, 60}, {60, 160, 70}, {60, 90, 200}};
    for (int s = 0; s < 3; ++s) c.ring(ox + 150 + 150 * s, oy + 200, 38, 6, rings[s]);
    save(c, "puzzles", "pz2_placing_bg", {600, 500, -ox, -oy});
  }
  {
    // The grid rotate's tiles: the quarters of a sun over the hills, each
    // with a white mark at its top edge; a locked tile has a green rim.
    Canvas picture(160, 160);
    picture.vgradient(0, 0, 160, 100, {70, 110, 190}, {150, 180, 220});
    picture.vgradient(0, 100, 160, 60, {80, 140, 70}, {50, 100, 50});
    picture.disc(80, 80, 46, {240, 130, 50});
    picture.disc(80, 80, 34, {250, 190, 70});
    picture.ellipse(30, 118, 60, 26, {60, 120, 60});
    picture.ellipse(130, 124, 60, 22, {70, 130, 60});
    const auto mark = [](Canvas& c, int x, int y) {
      c.polygon({{x + 40, y + 2}, {x + 53, y + 17}, {x + 27, y + 17}}, {30, 30, 40});
      c.polygon({{x + 40, y + 5}, {x + 49, y + 15}, {x + 31, y + 15}}, {250, 250, 250});
    };
    for (int k = 0; k < 4; ++k)
      for (int locked = 0; locked < 2; ++locked) {
        Canvas tile(80, 80);
        for (int y = 0; y < 80; ++y)
          for (int x = 0; x < 80; ++x) tile.at(x, y) = picture.at(80 * (k % 2) + x, 80 * (k / 2) + y);
        mark(tile, 0, 0);
        if (locked) tile.box(0, 0, 80, 80, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {90, 200, 90}, 4);
        save(tile, "puzzles", "pz2_gr_tile_" + std::to_string(k) + (locked ? "_lock" : ""));
      }
    // The backdrop: the grid's frame, and beside it the picture with every
    // tile upright, its marks at the top, to show what to make.
    Canvas c(1024, 768);
    c.vgradient(0, 0, 1024, 768, {60, 50, 60}, {30, 24, 30});
    // The title stands at the top as on the other boards, the picture and
    // the grid under it, the pair centred in the panel.
    c.box(562, 304, 200, 200, 12, {90, 80, 90}, {70, 60, 70}, {200, 170, 100}, 5);
    puzzleTitle(c, "Turn the tiles upright", 512, 76);
    c.text(m_fonts.get(18), "When upright:", 350, 288, {230, 220, 200});
    c.box(262, 304, 176, 176, 8, {90, 80, 90}, {70, 60, 70}, {200, 170, 100}, 3);
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 160; ++x) c.at(270 + x, 312 + y) = picture.at(x, y);
    for (int k = 0; k < 4; ++k) mark(c, 270 + 80 * (k % 2), 312 + 80 * (k / 2));
    save(c, "puzzles", "pz2_gridrotate_bg");
  }
}

}  // namespace makecontent
