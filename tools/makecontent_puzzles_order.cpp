// The order, schedule, pipes and tile puzzles.
#include <functional>

#include "makecontent_painter.h"

namespace makecontent {

// The order, schedule, pipes and tile puzzles: their boards, pieces and
// looks, and the room's things that start them.
void Painter::orderAndTilePuzzles() {
  auto board = [&](Canvas& c, const char* title, const char* rule = nullptr) {
    c.vgradient(0, 0, 1024, 768, {56, 50, 44}, {26, 22, 20});
    puzzleTitle(c, title, 512, 88);
    if (rule) c.text(m_fonts.get(20), rule, 512, 122, {230, 220, 200});
  };
  {
    // RemoveInOrder: a crate under two planks and a sack; each piece a
    // screen-sized picture trimmed to its box, with a red look for a
    // blocked click.
    Canvas c(1024, 768);
    board(c, "Clear the crate: take off whatever lies on top first");
    c.box(300, 560, 424, 24, 6, {90, 70, 50}, {70, 50, 30}, {40, 30, 20}, 2);
    save(c, "puzzles", "pz_ro_bg");
    const Rgba wrong{230, 60, 50};
    auto piece = [&](const std::string& name, const std::function<void(Canvas&, bool)>& draw) {
      for (int look = 0; look < 2; ++look) {
        Canvas p(1024, 768);
        draw(p, look == 1);
        saveTrimmed(p, "puzzles", name + (look ? "_w" : ""));
      }
    };
    piece("pz_ro_crate", [&](Canvas& p, bool w) {
      p.box(392, 360, 240, 200, 6, w ? wrong : Rgba{180, 130, 70}, {130, 90, 40}, {70, 45, 20}, 4);
      p.line(400, 368, 624, 552, 10, {110, 75, 35});
      p.line(624, 368, 400, 552, 10, {110, 75, 35});
    });
    piece("pz_ro_plank_a", [&](Canvas& p, bool w) {
      p.box(352, 420, 320, 44, 6, w ? wrong : Rgba{210, 170, 110}, {170, 130, 80}, {90, 60, 30}, 3);
      for (int k = 0; k < 4; ++k) p.disc(372 + 93 * k, 442, 4, {60, 50, 40});
    });
    piece("pz_ro_plank_b", [&](Canvas& p, bool w) {
      p.box(580, 320, 44, 216, 6, w ? wrong : Rgba{190, 150, 100}, {150, 110, 70}, {90, 60, 30}, 3);
      for (int k = 0; k < 3; ++k) p.disc(602, 340 + 88 * k, 4, {60, 50, 40});
    });
    piece("pz_ro_sack", [&](Canvas& p, bool w) {
      p.ellipse(470, 420, 56, 48, w ? wrong : Rgba{200, 190, 150});
      p.ellipse(470, 372, 18, 10, {150, 130, 90});
      p.text(m_fonts.get(18, true), "FLOUR", 470, 426, {90, 70, 40}, {0, 0, 0, 0});
    });
  }
  {
    // Schedule: four slots of 160 x 80 from (192, 420), the second
    // (noon) closed, their names under them and above the puzzle's own
    // buttons (y 550); three task cards and their placed forms.
    Canvas c(1024, 768);
    board(c, "Plan the miller's day", "Bake after milling, sell after baking. The mill rests at noon.");
    c.box(172, 140, 680, 250, 12, {80, 70, 60}, {60, 50, 40}, {120, 100, 70}, 3);
    const char* hours[] = {"Dawn", "Noon", "Afternoon", "Evening"};
    for (int s = 0; s < 4; ++s) {
      const int x = 192 + 160 * s;
      const bool closed = s == 1;
      c.box(x + 2, 420, 156, 80, 6, closed ? Rgba{110, 60, 60} : Rgba{200, 190, 160},
            closed ? Rgba{80, 40, 40} : Rgba{170, 160, 130}, {60, 50, 40}, 2);
      c.text(m_fonts.get(18, true), hours[s], x + 80, 522, {240, 220, 180});
      if (closed) {
        c.line(x + 20, 430, x + 140, 490, 5, {200, 80, 70});
        c.line(x + 140, 430, x + 20, 490, 5, {200, 80, 70});
      }
    }
    save(c, "puzzles", "pz_sc_bg");
    const struct {
      const char* name;
      const char* label;
      Rgba colour;
    } tasks[] = {{"mill", "Mill", {120, 160, 210}}, {"bake", "Bake", {220, 150, 80}}, {"sell", "Sell", {120, 190, 110}}};
    for (const auto& t : tasks) {
      Canvas card(140, 70);
      card.box(2, 2, 136, 66, 10, mix(t.colour, {255, 255, 255}, 0.3), t.colour, {50, 40, 30}, 3);
      card.text(m_fonts.get(24, true), t.label, 70, 35, {255, 255, 255});
      save(card, "puzzles", std::string("pz_sc_") + t.name);
      Canvas placed(160, 80);
      placed.box(4, 4, 152, 72, 6, t.colour, mix(t.colour, {0, 0, 0}, 0.3), {40, 30, 20}, 3);
      placed.text(m_fonts.get(24, true), t.label, 80, 40, {255, 255, 255});
      save(placed, "puzzles", std::string("pz_sc_") + t.name + "_p");
    }
  }
  {
    // Pipes: the tank's outlet at (252, 300) facing right, the wheel's
    // inlet at (732, 300) facing left; three straight pieces of 160 x 40.
    Canvas c(1024, 768);
    board(c, "Lay the pipe from the tank to the water wheel");
    c.box(92, 200, 150, 200, 10, {90, 120, 150}, {60, 90, 120}, {30, 40, 60}, 4);
    c.text(m_fonts.get(20, true), "Tank", 167, 300, {230, 240, 250});
    c.box(232, 284, 20, 32, 2, {140, 140, 150}, {100, 100, 110}, {40, 40, 50}, 2);
    c.box(732, 284, 20, 32, 2, {140, 140, 150}, {100, 100, 110}, {40, 40, 50}, 2);
    c.disc(842, 300, 90, {120, 85, 50});
    c.disc(842, 300, 70, {60, 50, 40});
    for (int k = 0; k < 8; ++k)
      c.line(842, 300, 842 + 86 * std::cos(k * kPi / 4), 300 + 86 * std::sin(k * kPi / 4), 8, {150, 110, 60});
    c.text(m_fonts.get(20, true), "Wheel", 842, 420, {240, 220, 180});
    save(c, "puzzles", "pz_pp_bg");
    for (int look = 0; look < 2; ++look) {
      Canvas pipe(160, 40);
      pipe.box(0, 4, 160, 32, 4, {170, 170, 180}, {110, 110, 120}, {50, 50, 60}, 2);
      pipe.box(0, 0, 14, 40, 3, {140, 140, 150}, {90, 90, 100}, {40, 40, 50}, 2);
      pipe.box(146, 0, 14, 40, 3, {140, 140, 150}, {90, 90, 100}, {40, 40, 50}, 2);
      if (look) pipe.box(16, 14, 128, 12, 4, {120, 190, 240}, {60, 130, 220}, {40, 90, 160}, 1);
      save(pipe, "puzzles", look ? "pz_pp_pipe_h" : "pz_pp_pipe");
    }
  }
  {
    // PictureLogic: three by two cells of 130 centred from (382, 314);
    // each tile shows its left and right edges as coloured tabs.
    Canvas c(1024, 768);
    board(c, "Swap the tiles until every touching pair of tabs matches",
          "Click two tiles to swap them; a tile's frame turns gold when its tabs match.");
    c.box(302, 234, 420, 290, 14, {70, 60, 70}, {50, 40, 50}, {160, 130, 90}, 4);
    save(c, "puzzles", "pz_pl_bg");
    const Rgba tabs[] = {{0, 0, 0}, {220, 60, 50}, {70, 170, 70}, {60, 100, 220}, {230, 190, 50}, {170, 80, 200}};
    const struct {
      char name;
      int left, right;
    } tiles[] = {{'a', 1, 2}, {'b', 2, 3}, {'c', 3, 4}, {'d', 4, 5}, {'e', 5, 1}, {'f', 1, 3}};
    for (const auto& t : tiles) {
      Canvas tile(120, 120);
      tile.box(0, 0, 120, 120, 8, {200, 190, 170}, {160, 150, 130}, {80, 70, 60}, 3);
      tile.ellipse(8, 60, 16, 24, tabs[t.left]);
      tile.ellipse(112, 60, 16, 24, tabs[t.right]);
      tile.text(m_fonts.get(36, true), std::string(1, static_cast<char>(t.name - 32)), 60, 60, {90, 70, 50},
                {0, 0, 0, 0});
      save(tile, "puzzles", std::string("pz_pl_") + t.name);
    }
    // The edge markers draw nothing: a tile's outer sides and its untabbed
    // top and bottom count as matched, so a mark there would say nothing;
    // the gold frame tells a tile whose tabs all match.
    for (const char* name : {"mt", "mb", "ml", "mr"}) {
      Canvas mark(120, 120);
      save(mark, "puzzles", std::string("pz_pl_") + name);
    }
    // The frames round each tile: dim while its row is unmatched, gold
    // once every side of it matches.
    const Rgba clear{0, 0, 0, 0};
    Canvas off(128, 128);
    off.box(1, 1, 126, 126, 10, clear, clear, {30, 24, 30, 220}, 3);
    save(off, "puzzles", "pz_pl_lamp_off");
    Canvas active(128, 128);
    active.box(0, 0, 128, 128, 12, clear, clear, {250, 210, 70}, 6);
    active.box(4, 4, 120, 120, 9, clear, clear, {255, 250, 200}, 2);
    save(active, "puzzles", "pz_pl_lamp_active");
    Canvas sel(128, 128);
    sel.box(0, 0, 128, 128, 10, {0, 0, 0, 0}, {0, 0, 0, 0}, {120, 200, 255}, 5);
    save(sel, "puzzles", "pz_pl_sel");
  }
  // The room's things, trimmed to their place, each with an icon and a
  // scene-sized placed picture.
  const struct {
    const char* name;
    int x, y;
    int size;  // of the placed picture, the icon's twice or less
  } things[] = {
      {"planks", 330, 235, 96}, {"calendar", 620, 418, 128}, {"pipework", 570, 592, 128}, {"mosaic", 760, 420, 128}};
  for (int k = 0; k < 4; ++k) {
    Canvas icon(64, 64);
    switch (k) {
      case 0:  // planks on a crate
        icon.box(10, 28, 44, 32, 3, {180, 130, 70}, {130, 90, 40}, {70, 45, 20}, 2);
        icon.box(2, 18, 60, 10, 3, {210, 170, 110}, {170, 130, 80}, {90, 60, 30}, 1);
        break;
      case 1: {  // a day planner: sun to moon, the day's cards over its four slots, noon crossed
        icon.box(4, 6, 56, 52, 4, {240, 235, 220}, {210, 200, 180}, {90, 70, 50}, 2);
        icon.disc(13, 15, 5, {240, 190, 60});
        icon.disc(51, 15, 5, {150, 150, 170});
        icon.disc(53, 13, 4, {238, 232, 216});
        const Rgba cards[] = {{220, 150, 80}, {110, 180, 100}, {110, 150, 210}};
        for (int k = 0; k < 3; ++k) icon.box(12 + 14 * k, 22, 12, 9, 2, cards[k], mix(cards[k], {0, 0, 0}, 0.2), {60, 50, 40}, 1);
        for (int k = 0; k < 4; ++k) icon.box(8 + 12 * k, 40, 11, 12, 2, {205, 198, 175}, {190, 182, 160}, {110, 100, 80}, 1);
        icon.line(21, 42, 29, 50, 2, {200, 60, 50});
        icon.line(29, 42, 21, 50, 2, {200, 60, 50});
        break;
      }
      case 2:  // a bent pipe, water at its mouth
        icon.box(4, 10, 40, 14, 3, {170, 170, 180}, {110, 110, 120}, {50, 50, 60}, 2);
        icon.box(30, 10, 14, 48, 3, {170, 170, 180}, {110, 110, 120}, {50, 50, 60}, 2);
        icon.box(32, 52, 10, 10, 3, {80, 140, 220}, {60, 110, 190}, {40, 80, 150}, 1);
        break;
      default:  // a tile mosaic
        for (int t = 0; t < 4; ++t)
          icon.box(6 + 27 * (t % 2), 6 + 27 * (t / 2), 25, 25, 3, {200, 190, 170}, {160, 150, 130}, {80, 70, 60}, 2);
        icon.disc(31, 19, 5, {220, 60, 50});
        icon.disc(31, 46, 5, {70, 170, 70});
        break;
    }
    save(icon, "case1", std::string(things[k].name) + "_f");
    Canvas placed(1024, 768);
    const int size = things[k].size;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        placed.blend(things[k].x + x - size / 4, things[k].y + y - size / 2, icon.get(x * 64 / size, y * 64 / size));
    saveTrimmed(placed, "case1", things[k].name);
    save(placed, "case1", std::string(things[k].name) + "_p");
  }
}

}  // namespace makecontent
