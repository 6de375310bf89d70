// The control puzzles: sliders, visual match, TV and Simon.
#include "makecontent_painter.h"

namespace makecontent {

// The control puzzles: Sliders (a lamp's glass set by two sliders),
// VisualMatch (words found on a ledger's two pages), TV (a picture's
// strips rolled back by two knobs) and Simon (four chimes to repeat);
// and the puzzle room's things that start them.
void Painter::controlPuzzles() {
  auto board = [&](Canvas& c, const char* title) {
    c.vgradient(0, 0, 1024, 768, {48, 52, 64}, {22, 24, 32});
    puzzleTitle(c, title, 512, 88);
  };
  // A picture placed at (x, y) of a w x h canvas, stored as its own box.
  auto savePlaced = [&](Canvas& box, const std::string& name, int w, int h, int x, int y) {
    save(box, "puzzles", name, {w, h, x, y});
  };
  {
    // Sliders: the lamp's housing on the board under the title, the glass
    // in it, and both sliders below it.
    const int kLampY = 258;
    Canvas c(1024, 768);
    board(c, "Make the lamp shine green, with a moon on its glass");
    c.box(392, 130, 240, 256, 30, {70, 60, 50}, {45, 38, 30}, {150, 120, 70}, 6);
    c.ring(512, kLampY, 104, 10, {150, 120, 70});
    c.line(512, 130, 512, 121, 8, {150, 120, 70});
    c.ring(512, 115, 8, 4, {150, 120, 70});
    // A mark under each of the sliders' three stops; the knob's travel
    // keeps half a knob inside either end of the track (x 377 to 677).
    for (int k = 0; k < 2; ++k) {
      const int y = 410 + 80 * k;
      c.text(m_fonts.get(22, true), k ? "Sign" : "Colour", 300, y + 12, {240, 220, 180});
      for (int v = 0; v < 3; ++v) c.line(392 + 135 * v, y + 38, 392 + 135 * v, y + 48, 3, {150, 120, 70});
    }
    save(c, "puzzles", "pz_sl_board");
    const struct {
      const char* name;
      Rgba colour;
    } colours[] = {{"red", {230, 70, 60}}, {"green", {80, 210, 100}}, {"blue", {80, 130, 240}}};
    for (const auto& col : colours)
      for (const char* sign : {"star", "moon", "sun"}) {
        Canvas g(1024, 768);
        g.glow(512, kLampY, 130, 130, {col.colour.r, col.colour.g, col.colour.b, 120});
        g.disc(512, kLampY, 96, mix(col.colour, {255, 255, 255}, 0.25));
        g.ring(512, kLampY, 92, 6, mix(col.colour, {0, 0, 0}, 0.3));
        const Rgba ink = mix(col.colour, {0, 0, 0}, 0.6);
        if (std::string(sign) == "star") {
          std::vector<std::pair<double, double>> pts;
          for (int k = 0; k < 10; ++k) {
            const double a = -kPi / 2 + k * kPi / 5, r = k % 2 ? 22 : 54;
            pts.push_back({512 + r * std::cos(a), kLampY + r * std::sin(a)});
          }
          g.polygon(pts, ink);
        } else if (std::string(sign) == "moon") {
          g.disc(512, kLampY, 50, ink);
          g.disc(532, kLampY + 18, 44, mix(col.colour, {255, 255, 255}, 0.25));
        } else {
          for (int k = 0; k < 12; ++k)
            g.line(512, kLampY, 512 + 62 * std::cos(k * kPi / 6), kLampY + 62 * std::sin(k * kPi / 6), 5, ink);
          g.disc(512, kLampY, 32, ink);
        }
        saveTrimmed(g, "puzzles", std::string("pz_sl_glass_") + col.name + "_" + sign);
      }
    Canvas track(300, 24);
    track.box(0, 2, 300, 20, 10, {40, 36, 30}, {70, 62, 50}, {150, 120, 70}, 2);
    save(track, "puzzles", "pz_sl_track");
    Canvas full(300, 24);
    full.box(0, 2, 300, 20, 10, {250, 220, 120}, {200, 160, 60}, {150, 120, 70}, 2);
    save(full, "puzzles", "pz_sl_full");
    Canvas thumb(30, 44);
    thumb.box(2, 2, 26, 40, 8, {230, 230, 235}, {150, 150, 160}, {60, 60, 70}, 2);
    thumb.line(15, 10, 15, 34, 3, {90, 90, 100});
    save(thumb, "puzzles", "pz_sl_thumb");
  }
  {
    // VisualMatch: a ledger's two pages, the words to find on them, the
    // list of words under the book and the page tabs.
    const struct {
      const char* word;
      int x, y;
    } words[] = {{"lamp", 300, 240}, {"rope", 560, 380}, {"wheel", 420, 310}};
    for (int p = 0; p < 2; ++p) {
      Canvas c(1024, 768);
      c.vgradient(0, 0, 1024, 768, {70, 50, 36}, {40, 28, 20});
      // The page ends short of the list, leaving the "Solved!" plate a band.
      c.box(162, 90, 700, 410, 8, {245, 235, 205}, {225, 212, 178}, {120, 90, 50}, 4);
      c.text(m_fonts.get(26, true), p ? "The miller's ledger: stores" : "The miller's ledger: tools", 512, 140,
             {90, 60, 30}, {0, 0, 0, 0});
      const char* lines[2][5] = {{"Sacks of flour, three dozen", "", "Spare millstone, cracked", "",
                                  "Paid the carter on Monday"},
                                 {"Oats for the horse, two bushels", "Grease for the axle", "",
                                  "Candles, a box of twelve", "Owed to the smith: four pence"}};
      for (int l = 0; l < 5; ++l)
        if (lines[p][l][0])
          c.text(m_fonts.get(20), lines[p][l], 512, 190 + 70 * l, {70, 50, 30}, {0, 0, 0, 0});
      save(c, "puzzles", p ? "pz_vm_page2" : "pz_vm_page1");
    }
    {
      Canvas c(1024, 768);
      c.box(0, 0, 1024, 768, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {110, 80, 50}, 10);
      // The list of words between the puzzle's buttons (y 550) and the HUD.
      c.box(162, 598, 700, 78, 12, {60, 44, 32, 230}, {40, 30, 22, 230}, {180, 140, 80}, 3);
      c.text(m_fonts.get(20, true), "Find:", 220, 637, {250, 230, 170});
      save(c, "puzzles", "pz_vm_front");
    }
    for (int k = 0; k < 3; ++k) {
      const std::string w = words[k].word;
      for (int lit = 0; lit < 2; ++lit) {
        Canvas c(120, 40);
        // Unfound, the word is only its letters, like the page's own text.
        if (lit) c.box(0, 4, 120, 32, 8, {255, 240, 110, 230}, {250, 220, 80, 230}, {200, 160, 40}, 2);
        c.text(m_fonts.get(lit ? 22 : 20, lit), w, 60, 20, lit ? Rgba{120, 60, 10} : Rgba{70, 50, 30}, {0, 0, 0, 0});
        save(c, "puzzles", "pz_vm_kw_" + w + (lit ? "_highlighted" : "_normal"));
      }
      Canvas entry(1024, 768);
      entry.text(m_fonts.get(22, true), w, 360 + 160 * k, 637, {255, 240, 200});
      saveTrimmed(entry, "puzzles", "pz_vm_" + w);
    }
    for (int t = 0; t < 2; ++t)
      for (int cur = 0; cur < 2; ++cur) {
        Canvas c(1024, 768);
        const int x = 250 + 150 * t;
        c.box(x, 52, 136, 40, 8, cur ? Rgba{245, 235, 205} : Rgba{170, 150, 120},
              cur ? Rgba{235, 222, 190} : Rgba{140, 120, 90}, {120, 90, 50}, 3);
        c.text(m_fonts.get(20, true), "Page " + std::to_string(t + 1), x + 68, 72,
               cur ? Rgba{90, 60, 30} : Rgba{250, 240, 220}, cur ? Rgba{0, 0, 0, 0} : Rgba{0, 0, 0, 200});
        saveTrimmed(c, "puzzles", "pz_vm_tab" + std::to_string(t + 1) + (cur ? "_cur" : ""));
      }
  }
  {
    // TV: the set's cabinet, the picture in six strips of 50 (two sets
    // of three rows; each strip's canvas is centred on the strip, so a
    // set's rows stand in their places), the static and the knobs.
    Canvas c(1024, 768);
    board(c, "Turn the knobs until the picture is whole");
    c.box(192, 110, 640, 400, 30, {130, 90, 55}, {95, 62, 36}, {60, 40, 20}, 6);
    c.box(232, 140, 420, 320, 16, {20, 20, 24}, {10, 10, 12}, {40, 40, 44}, 4);
    c.box(692, 150, 110, 300, 10, {80, 55, 32}, {70, 46, 26}, {50, 32, 18}, 3);
    // Which knob rolls which half: a bracket beside each half of the
    // picture runs to the knob at its height (the knobs at y 230 and 370),
    // and each knob's name is under it.
    const Rgba brass{226, 190, 110};
    const struct {
      int top, bottom, knob;
      const char* name;
    } halves[] = {{154, 296, 230, "Top half"}, {304, 446, 370, "Bottom half"}};
    for (const auto& h : halves) {
      c.line(666, h.top, 666, h.bottom, 3, brass);
      c.line(658, h.top, 666, h.top, 3, brass);
      c.line(658, h.bottom, 666, h.bottom, 3, brass);
      c.line(666, h.knob, 706, h.knob, 3, brass);
      c.polygon({{712.0, h.knob + 0.0}, {702.0, h.knob - 6.0}, {702.0, h.knob + 6.0}}, brass);
      c.text(m_fonts.get(15, true), h.name, 747, h.knob + 52, {245, 230, 195}, {40, 26, 14, 220});
    }
    save(c, "puzzles", "pz_tv_bg");
    // Opaque from edge to edge: the screen's dark glass never shows
    // through a strip.
    Canvas pic(400, 300);
    pic.vgradient(0, 0, 400, 190, {120, 170, 230}, {220, 210, 190});
    pic.vgradient(0, 190, 400, 60, {80, 140, 65}, {70, 130, 60});
    pic.disc(320, 60, 30, {255, 220, 120});
    pic.ellipse(110, 230, 200, 80, {90, 150, 70});
    pic.ellipse(330, 240, 170, 70, {70, 130, 60});
    pic.vgradient(0, 250, 400, 50, {60, 110, 170}, {40, 80, 140});
    pic.box(170, 120, 70, 120, 4, {200, 190, 170}, {160, 150, 130}, {80, 70, 60}, 3);
    pic.polygon({{160, 124}, {205, 80}, {250, 124}}, {150, 60, 50});
    for (int k = 0; k < 4; ++k)
      pic.line(205, 110, 205 + 95 * std::cos(k * kPi / 2 + 0.5), 110 + 95 * std::sin(k * kPi / 2 + 0.5), 9,
               {110, 80, 50});
    pic.disc(205, 110, 9, {60, 40, 20});
    pic.box(190, 190, 30, 50, 4, {90, 60, 40}, {70, 45, 30}, {40, 25, 15}, 2);
    for (int r = 0; r < 6; ++r)
      for (int dull = 0; dull < 2; ++dull) {
        Canvas strip(400, 50);
        for (int y = 0; y < 50; ++y)
          for (int x = 0; x < 400; ++x) {
            Rgba p = pic.get(x, 50 * r + y);
            if (dull) {
              const int grey = (p.r + p.g + p.b) / 3;
              p = mix(p, {grey, grey, grey}, 0.7);
              p = mix(p, {0, 0, 0}, 0.3);
            }
            strip.set(x, y, p);
          }
        const int top = 50 * (r % 3);
        savePlaced(strip, "pz_tv_row" + std::to_string(r) + (dull ? "_dull" : ""), 400, 2 * top + 50, 0, top);
      }
    for (int f = 0; f < 3; ++f) {
      Canvas noise(400, 300);
      Random rnd(480 + f);
      for (int y = 0; y < 300; y += 2)
        for (int x = 0; x < 400; x += 2) {
          const int v = static_cast<int>(rnd.range(120, 255)), a = static_cast<int>(rnd.range(0, 60));
          for (int d = 0; d < 4; ++d) noise.set(x + d % 2, y + d / 2, {v, v, v, a});
        }
      save(noise, "puzzles", "pz_tv_static" + std::to_string(f));
    }
    Canvas knob(70, 70);
    knob.disc(35, 35, 33, {40, 36, 30});
    knob.disc(35, 35, 28, {200, 190, 170});
    knob.ring(35, 35, 28, 3, {90, 80, 60});
    save(knob, "puzzles", "pz_tv_knob");
    for (int f = 0; f < 3; ++f) {
      Canvas face(70, 70);
      const double a = -kPi / 2 + f * 2 * kPi / 3;
      face.line(35, 35, 35 + 24 * std::cos(a), 35 + 24 * std::sin(a), 6, {120, 40, 30});
      face.disc(35, 35, 6, {120, 40, 30});
      save(face, "puzzles", "pz_tv_face" + std::to_string(f));
    }
  }
  {
    // Simon: four chimes in a row on a frame.
    Canvas c(1024, 768);
    board(c, "Listen to the chimes, then play them back");
    c.box(172, 220, 680, 240, 20, {110, 80, 50}, {80, 56, 34}, {180, 140, 80}, 6);
    c.line(192, 250, 832, 250, 8, {60, 40, 20});
    save(c, "puzzles", "pz_sm_bg");
    const Rgba chimes[] = {{220, 70, 60}, {235, 190, 60}, {80, 190, 90}, {80, 120, 230}};
    for (int k = 0; k < 4; ++k)
      for (int look = 0; look < 3; ++look) {
        Canvas key(140, 140);
        const Rgba base = look == 1 ? mix(chimes[k], {255, 255, 230}, 0.45) : mix(chimes[k], {0, 0, 0}, 0.35);
        if (look == 1) key.glow(70, 70, 70, 70, {255, 250, 200, 200});
        key.disc(70, 70, 58, base);
        key.ring(70, 70, 58, look == 2 ? 7 : 4, look == 2 ? Rgba{255, 250, 210} : mix(chimes[k], {0, 0, 0}, 0.6));
        key.text(m_fonts.get(34, true), std::to_string(k + 1), 70, 70, {255, 255, 240});
        save(key, "puzzles", "pz_sm_key" + std::to_string(k + 1) + (look == 1 ? "_lit" : look == 2 ? "_hov" : ""));
      }
  }
  // The room's things: a lamp (Sliders) and a ledger (VisualMatch) in the
  // middle row, a television set (TV) and chimes (Simon) on the floor,
  // above the HUD's bar.
  const int places[4][2] = {{212, 290}, {378, 280}, {392, 588}, {644, 590}};
  for (int t = 0; t < 4; ++t) {
    Canvas c(1024, 768);
    const int x = places[t][0], y = places[t][1];
    switch (t) {
      case 0:
        c.box(x + 10, y, 60, 80, 12, {70, 60, 50}, {45, 38, 30}, {150, 120, 70}, 3);
        c.disc(x + 40, y + 40, 22, {120, 220, 130});
        break;
      case 1:
        c.box(x, y + 20, 100, 60, 4, {150, 50, 40}, {110, 35, 28}, {60, 20, 15}, 3);
        c.box(x + 8, y + 26, 84, 44, 2, {245, 235, 205}, {225, 212, 178}, {120, 90, 50}, 1);
        c.line(x + 50, y + 26, x + 50, y + 70, 2, {120, 90, 50});
        break;
      case 2:
        c.box(x, y + 10, 110, 80, 10, {130, 90, 55}, {95, 62, 36}, {60, 40, 20}, 3);
        c.box(x + 10, y + 20, 70, 56, 8, {150, 170, 190}, {80, 90, 100}, {30, 30, 30}, 2);
        c.disc(x + 95, y + 34, 7, {200, 190, 170});
        c.disc(x + 95, y + 60, 7, {200, 190, 170});
        break;
      default:
        c.line(x, y + 10, x + 110, y + 10, 5, {110, 80, 50});
        // The four colours of the puzzle's chimes.
        const Rgba colours[] = {{220, 70, 60}, {235, 190, 60}, {80, 190, 90}, {80, 120, 230}};
        for (int k = 0; k < 4; ++k) {
          const Rgba tube = colours[k];
          c.box(x + 6 + 27 * k, y + 14, 18, 50 + 8 * k, 6, tube, mix(tube, {0, 0, 0}, 0.3), {40, 30, 20}, 2);
        }
        break;
    }
    saveTrimmed(c, "case1", t == 0 ? "lampbox" : t == 1 ? "ledger" : t == 2 ? "tvset" : "chimes");
  }
}

}  // namespace makecontent
