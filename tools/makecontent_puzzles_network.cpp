// Tracing, odd one out, news propagation and graph walking.
#include "makecontent_painter.h"

namespace makecontent {

// Outline, OddOneOut, NewsPropagation and GraphWalking: their boards and
// pieces, and the room's items that start them.
void Painter::networkPuzzles() {
  auto board = [&](Canvas& c, const char* title, Rgba top, Rgba bottom) {
    c.vgradient(0, 0, 1024, 768, top, bottom);
    puzzleTitle(c, title, 512, 88);
  };
  {
    // Outline: a 400 by 400 card at (312, 124). A square band (outer
    // [40, 360), inner [90, 310)) in four sections and a round band
    // (radius 55 to 85 round (200, 200)) in three.
    Canvas c(1024, 768);
    board(c, "Trace round each band without leaving it", {40, 50, 70}, {20, 24, 36});
    c.box(302, 114, 420, 420, 16, {235, 225, 200}, {215, 200, 170}, {200, 170, 100}, 6);
    save(c, "puzzles", "pz_tr_bg");
    auto square = [](int x, int y) { return x >= 40 && x < 360 && y >= 40 && y < 360 && !(x >= 90 && x < 310 && y >= 90 && y < 310); };
    auto circle = [](int x, int y) {
      const double r = std::hypot(x + 0.5 - 200, y + 0.5 - 200);
      return r >= 55 && r <= 85;
    };
    Canvas mask1(400, 400), mask2(400, 400), art(400, 400), reveal1(400, 400), reveal2(400, 400);
    const Rgba sections[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x) {
        if (square(x, y)) {
          mask1.set(x, y, sections[y < 90 ? 0 : x >= 310 ? 1 : y >= 310 ? 2 : 3]);
          art.set(x, y, {200, 185, 150, 160});
          reveal1.set(x, y, mix({250, 215, 110}, {200, 140, 50}, y / 400.0));
        }
        if (circle(x, y)) {
          const double a = std::atan2(y + 0.5 - 200, x + 0.5 - 200);
          mask2.set(x, y, sections[a < -kPi / 3 ? 0 : a < kPi / 3 ? 1 : 2]);
          art.set(x, y, {180, 190, 200, 160});
          reveal2.set(x, y, mix({170, 210, 250}, {70, 120, 200}, y / 400.0));
        }
      }
    for (Canvas* r : {&art, &reveal1}) {
      r->line(40, 40, 360, 40, 2, {110, 80, 50});
      r->line(360, 40, 360, 360, 2, {110, 80, 50});
      r->line(360, 360, 40, 360, 2, {110, 80, 50});
      r->line(40, 360, 40, 40, 2, {110, 80, 50});
      r->line(90, 90, 310, 90, 2, {110, 80, 50});
      r->line(310, 90, 310, 310, 2, {110, 80, 50});
      r->line(310, 310, 90, 310, 2, {110, 80, 50});
      r->line(90, 310, 90, 90, 2, {110, 80, 50});
    }
    for (Canvas* r : {&art, &reveal2}) {
      r->ring(200, 200, 55, 2, {60, 70, 90});
      r->ring(200, 200, 85, 2, {60, 70, 90});
    }
    save(mask1, "puzzles", "pz_tr_mask_square");
    save(mask2, "puzzles", "pz_tr_mask_round");
    save(art, "puzzles", "pz_tr_art");
    save(reveal1, "puzzles", "pz_tr_done_square");
    save(reveal2, "puzzles", "pz_tr_done_round");
    Canvas brush(12, 12);
    brush.disc(6, 6, 5.5, {90, 40, 120});
    save(brush, "puzzles", "pz_tr_brush");
    Canvas pen(28, 28);
    pen.line(4, 4, 24, 24, 6, {60, 60, 70});
    pen.polygon({{2, 2}, {10, 4}, {4, 10}}, {20, 20, 20});
    save(pen, "puzzles", "pz_tr_pen");
  }
  {
    // OddOneOut: two rows of three cells, 160 apart, the first centred
    // at (352, 264).
    Canvas c(1024, 768);
    board(c, "One of them is not like the others: pick it", {60, 45, 40}, {30, 22, 20});
    c.box(262, 174, 500, 340, 14, {110, 85, 60}, {85, 65, 45}, {200, 160, 90}, 5);
    save(c, "puzzles", "pz_oo_bg");
    const struct {
      const char* name;
      Rgba edge;
    } cells[] = {{"pz_oo_cell", {120, 100, 70}}, {"pz_oo_cell_ok", {90, 230, 90}}, {"pz_oo_cell_no", {230, 70, 60}}};
    for (const auto& cell : cells) {
      Canvas box(150, 150);
      box.box(2, 2, 146, 146, 12, {230, 215, 185}, {200, 185, 150}, cell.edge, 6);
      save(box, "puzzles", cell.name);
    }
    Canvas apple(100, 100), apple2(100, 100), key(100, 100), key2(100, 100);
    apple.disc(50, 56, 34, {210, 40, 40});
    apple.line(50, 24, 56, 8, 5, {90, 55, 20});
    apple.ellipse(66, 18, 12, 6, {70, 160, 60});
    apple2.disc(50, 56, 34, {210, 40, 40});
    apple2.line(50, 24, 56, 8, 5, {90, 55, 20});  // no leaf, and bitten
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        if (std::hypot(x + 0.5 - 86, y + 0.5 - 50) < 16) apple2.set(x, y, {0, 0, 0, 0});
    key.ring(28, 50, 16, 8, {220, 180, 60});
    for (Canvas* k : {&key, &key2}) k->line(44, 50, 90, 50, 8, {220, 180, 60});
    key.line(80, 50, 80, 66, 7, {220, 180, 60});
    key.line(68, 50, 68, 62, 7, {220, 180, 60});
    key2.line(80, 50, 80, 66, 7, {220, 180, 60});  // one tooth short
    key2.line(14, 36, 42, 36, 8, {220, 180, 60});  // a square bow
    key2.line(42, 36, 42, 64, 8, {220, 180, 60});
    key2.line(42, 64, 14, 64, 8, {220, 180, 60});
    key2.line(14, 64, 14, 36, 8, {220, 180, 60});
    save(apple, "puzzles", "pz_oo_apple");
    save(apple2, "puzzles", "pz_oo_apple_b");
    save(key, "puzzles", "pz_oo_key");
    save(key2, "puzzles", "pz_oo_key_b");
  }
  {
    // NewsPropagation: six villagers' houses (140 by 80 from their
    // positions); the arrows show who tells whom.
    Canvas c(1024, 768);
    board(c, "Tell two villagers the news", {40, 60, 45}, {20, 30, 22});
    c.text(m_fonts.get(20), "The arrows show who passes it on. All the others must hear it; the miller need not.", 512,
           126, {230, 220, 200});
    const struct {
      const char* name;
      const char* label;
      int x, y;
      Rgba colour;
    } houses[] = {{"baker", "Baker", 202, 200, {220, 170, 100}},  {"smith", "Smith", 442, 200, {150, 150, 170}},
                  {"miller", "Miller", 682, 200, {200, 90, 80}},  {"weaver", "Weaver", 202, 420, {170, 130, 200}},
                  {"farmer", "Farmer", 442, 420, {130, 190, 90}}, {"potter", "Potter", 682, 420, {200, 140, 90}}};
    auto arrow = [&](double x1, double y1, double x2, double y2) {
      const double len = std::hypot(x2 - x1, y2 - y1), ux = (x2 - x1) / len, uy = (y2 - y1) / len;
      c.line(x1, y1, x2 - 14 * ux, y2 - 14 * uy, 6, {240, 220, 160});
      c.polygon({{x2, y2}, {x2 - 20 * ux - 10 * uy, y2 - 20 * uy + 10 * ux}, {x2 - 20 * ux + 10 * uy, y2 - 20 * uy - 10 * ux}},
                {240, 220, 160});
    };
    arrow(350, 240, 434, 240);  // baker to smith
    arrow(590, 240, 674, 240);  // smith to miller
    arrow(257, 288, 257, 412);  // baker to weaver
    arrow(287, 412, 287, 288);  // weaver to baker
    arrow(590, 460, 674, 460);  // farmer to potter
    arrow(752, 412, 752, 288);  // potter to miller
    save(c, "puzzles", "pz_nw_bg");
    for (const auto& h : houses) {
      const Rgba looks[] = {h.colour, mix(h.colour, {255, 240, 120}, 0.6), mix(h.colour, {120, 230, 120}, 0.6)};
      const char* suffix[] = {"", "_s", "_r"};
      for (int k = 0; k < 3; ++k) {
        Canvas house(140, 80);
        house.box(2, 2, 136, 76, 10, mix(looks[k], {255, 255, 255}, 0.25), looks[k],
                  k == 1 ? Rgba{255, 240, 120} : k == 2 ? Rgba{90, 220, 90} : Rgba{60, 40, 30}, k ? 5 : 3);
        house.text(m_fonts.get(22, true), h.label, 70, 40, {255, 255, 255});
        save(house, "puzzles", std::string("pz_nw_") + h.name + suffix[k]);
      }
    }
    Canvas panel(200, 60);
    panel.box(0, 0, 200, 60, 10, {90, 70, 50}, {60, 45, 30}, {200, 160, 90}, 3);
    save(panel, "puzzles", "pz_nw_panel");
    Canvas token(40, 40);
    token.disc(20, 20, 17, {250, 220, 90});
    token.text(m_fonts.get(18, true), "!", 20, 20, {120, 60, 20}, {0, 0, 0, 0});
    save(token, "puzzles", "pz_nw_token");
  }
  {
    // GraphWalking: five stones joined by paths; every stone once.
    Canvas c(1024, 768);
    board(c, "Walk along the paths and step on every stone once", {35, 45, 60}, {18, 22, 30});
    c.box(262, 110, 500, 420, 20, {70, 90, 70}, {50, 70, 50}, {30, 40, 30}, 5);
    save(c, "puzzles", "pz_gw_bg");
    // Reachable, not yet stepped on, stepped on: a stepped stone keeps a
    // gold ring and dot, the walk's mark, on its dimmed blue.
    const Rgba stones[] = {{250, 220, 110}, {120, 160, 220}, {80, 110, 160}};
    const char* stoneNames[] = {"pz_gw_reach", "pz_gw_stone", "pz_gw_left"};
    for (int k = 0; k < 3; ++k) {
      Canvas s(64, 64);
      s.disc(32, 32, 29, mix(stones[k], {0, 0, 0}, 0.4));
      s.disc(32, 30, 25, stones[k]);
      if (k == 2) {
        s.ring(32, 30, 16, 4, stones[0]);
        s.disc(32, 30, 6, stones[0]);
      } else {
        s.disc(24, 22, 7, mix(stones[k], {255, 255, 255}, 0.5));
      }
      save(s, "puzzles", stoneNames[k]);
    }
    const Rgba paths[] = {{250, 210, 90}, {170, 140, 100}, {60, 50, 40}, {230, 60, 50}};
    const char* pathNames[] = {"pz_gw_path_open", "pz_gw_path", "pz_gw_path_closed", "pz_gw_path_wrong"};
    for (int k = 0; k < 4; ++k) {
      Canvas p(14, 40);
      p.box(1, 0, 12, 40, 3, mix(paths[k], {255, 255, 255}, 0.2), paths[k], mix(paths[k], {0, 0, 0}, 0.4), 2);
      save(p, "puzzles", pathNames[k]);
    }
    // The walked board at the end: every path and stone back in its colours
    // (the stones where the script puts them), so a solved walk does not
    // read as switched off.
    const int nodes[][2] = {{512, 170}, {362, 280}, {662, 280}, {392, 470}, {632, 470}};
    const int arcs[][2] = {{0, 1}, {0, 2}, {1, 2}, {1, 3}, {2, 4}, {3, 4}};
    Canvas end(1024, 768);
    for (const auto& a : arcs)
      end.line(nodes[a[0]][0], nodes[a[0]][1], nodes[a[1]][0], nodes[a[1]][1], 12, paths[1]);
    for (const auto& n : nodes) {
      end.disc(n[0], n[1], 29, mix(stones[1], {0, 0, 0}, 0.4));
      end.disc(n[0], n[1] - 2, 25, stones[1]);
      end.disc(n[0] - 8, n[1] - 10, 7, mix(stones[1], {255, 255, 255}, 0.5));
    }
    saveTrimmed(end, "puzzles", "pz_gw_end");
  }
  // The room's items, on the floor above the HUD's bar (y 684).
  {
    Canvas c(1024, 768);
    const int x = 128, y = 588;
    // A card of grey bands to trace round, as the puzzle shows, and a pencil.
    c.box(x, y, 90, 90, 6, {235, 225, 200}, {210, 195, 165}, {110, 80, 50}, 3);
    c.box(x + 12, y + 12, 66, 66, 2, {215, 200, 170}, {205, 190, 160}, {120, 100, 80}, 2);
    c.ring(x + 45, y + 45, 19, 8, {180, 180, 186});
    c.ring(x + 45, y + 45, 23, 1.5, {90, 90, 96});
    c.ring(x + 45, y + 45, 15, 1.5, {90, 90, 96});
    c.line(x + 50, y + 80, x + 100, y + 30, 6, {60, 60, 70});
    saveTrimmed(c, "case1", "stencil");
  }
  {
    Canvas c(1024, 768);
    // (The item "bowls".) A dish of apples and keys, the two rounds of its
    // puzzle, either of which may come first, drawn as the rounds draw
    // them: a whole apple and a bitten one, a ring-bowed key and a
    // square-bowed one.
    const int x = 270, y = 666;  // the first apple's foot
    const Rgba red{210, 40, 40}, leaf{70, 160, 60}, stalk{90, 55, 20}, gold{220, 180, 60};
    c.ellipse(x + 40, y + 4, 66, 12, {150, 110, 70});
    Canvas fruit(1024, 768);
    for (int j = 0; j < 2; ++j) {
      const int ax = x - 4 + 34 * j;
      fruit.disc(ax, y - 14, 15, red);
      fruit.line(ax, y - 28, ax + 3, y - 36, 3, stalk);
      if (j == 0) fruit.ellipse(ax + 8, y - 36, 6, 3, leaf);
    }
    for (int py = y - 32; py < y; ++py)  // the second apple's bite
      for (int px = x + 38; px < x + 52; ++px)
        if (std::hypot(px + 0.5 - (x + 46), py + 0.5 - (y - 15)) < 7) fruit.set(px, py, {0, 0, 0, 0});
    for (int py = y - 40; py < y + 2; ++py)
      for (int px = x - 20; px < x + 52; ++px) c.blend(px, py, fruit.get(px, py));
    for (int j = 0; j < 2; ++j) {  // the keys lying side by side, bows left
      const int ky = y - 20 + 16 * j, bow = x + 64;
      if (j == 0) {
        c.ring(bow, ky, 6, 3.5, gold);
      } else {
        c.line(bow - 6, ky - 6, bow + 6, ky - 6, 3.5, gold);
        c.line(bow + 6, ky - 6, bow + 6, ky + 6, 3.5, gold);
        c.line(bow + 6, ky + 6, bow - 6, ky + 6, 3.5, gold);
        c.line(bow - 6, ky + 6, bow - 6, ky - 6, 3.5, gold);
      }
      c.line(bow + 6, ky, bow + 36, ky, 3.5, gold);
      c.line(bow + 32, ky, bow + 32, ky + 7, 3.5, gold);
      c.line(bow + 25, ky, bow + 25, ky + 5, 3.5, gold);
    }
    saveTrimmed(c, "case1", "bowls");
  }
  {
    Canvas c(1024, 768);
    const int x = 520, y = 610;
    for (int j = 0; j < 2; ++j) {
      c.box(x + 24 * j, y + 14 * j, 80, 54, 3, {245, 240, 225}, {220, 210, 190}, {120, 100, 70}, 2);
      c.line(x + 2 + 24 * j, y + 2 + 14 * j, x + 40 + 24 * j, y + 30 + 14 * j, 2, {120, 100, 70});
      c.line(x + 78 + 24 * j, y + 2 + 14 * j, x + 40 + 24 * j, y + 30 + 14 * j, 2, {120, 100, 70});
    }
    c.disc(x + 64, y + 58, 8, {190, 40, 40});
    saveTrimmed(c, "case1", "letters");
  }
  {
    Canvas c(1024, 768);
    const int x = 832, y = 584;  // the post's top
    c.line(x, y + 90, x, y, 8, {120, 85, 50});
    c.polygon({{x - 30.0, y + 10.0}, {x + 50.0, y + 10.0}, {x + 65.0, y + 25.0}, {x + 50.0, y + 40.0}, {x - 30.0, y + 40.0}},
              {200, 160, 100});
    c.polygon({{x + 30.0, y + 48.0}, {x - 40.0, y + 48.0}, {x - 55.0, y + 63.0}, {x - 40.0, y + 78.0}, {x + 30.0, y + 78.0}},
              {180, 140, 90});
    saveTrimmed(c, "case1", "signpost");
  }
}

}  // namespace makecontent
