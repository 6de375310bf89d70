// The back room: its things that start the puzzles, its door and the
// shelf of the framework puzzles.
#include "makecontent_painter.h"

namespace makecontent {

// The puzzle room's things, one per sample puzzle: each a scene item
// picture at its place in the scene, trimmed.
void Painter::puzzleRoom() {
  struct Thing {
    const char* name;
    int kind;
    Rgba colour;
    int x, y;
  } things[] = {{"cup", 0, {220, 170, 60}, 120, 470},      {"candle", 1, {250, 240, 210}, 250, 110},
                {"brooch", 2, {230, 190, 60}, 420, 470},  {"jars", 3, {200, 60, 60}, 560, 110},
                {"tiles", 4, {230, 170, 40}, 720, 470},   {"easel", 5, {170, 120, 70}, 860, 110},
                {"frame", 6, {150, 100, 50}, 120, 290},   {"matches", 7, {240, 200, 120}, 300, 290},
                {"blocks", 8, {210, 170, 60}, 480, 290},  {"crates", 9, {160, 120, 80}, 660, 290},
                {"gears", 10, {180, 180, 190}, 840, 290}, {"basket", 11, {190, 140, 80}, 880, 470}};
  for (const Thing& t : things) {
    Canvas c(1024, 768);
    const int x = t.x, y = t.y;
    const Rgba dark = mix(t.colour, {0, 0, 0}, 0.45);
    switch (t.kind) {
      case 0:  // a bell wheel: a bell hung in a spoked wheel, as its puzzle turns them
        c.ring(x + 38, y + 40, 32, 6, {130, 90, 50});
        for (int k = 0; k < 4; ++k)
          c.line(x + 38 + 30 * std::cos(k * kPi / 2 + kPi / 4), y + 40 + 30 * std::sin(k * kPi / 2 + kPi / 4),
                 x + 38, y + 40, 4, {130, 90, 50});
        c.polygon({{x + 38.0, y + 20.0}, {x + 56.0, y + 58.0}, {x + 20.0, y + 58.0}}, {220, 170, 60});
        c.disc(x + 38, y + 23, 7, {220, 170, 60});
        c.disc(x + 38, y + 61, 5, {110, 80, 30});
        break;
      case 1:  // (the item "candle") a wide painting of one house twice, as its differences show them
        c.box(x - 30, y + 40, 126, 68, 3, {110, 70, 40}, {80, 50, 28}, {50, 30, 15}, 2);
        for (int half = 0; half < 2; ++half) {
          const int left = x - 26 + 60 * half, top = y + 44;
          c.vgradient(left, top, 58, 40, {110, 160, 225}, {190, 215, 240});
          c.box(left, top + 40, 58, 20, 0, {80, 150, 70}, {60, 125, 55}, {60, 125, 55}, 0);
          c.disc(left + 46, top + 10, 6, {250, 215, 80});
          c.box(left + 19, top + 28, 20, 20, 1, {200, 150, 110}, {170, 120, 90}, {90, 60, 40}, 1);
          c.polygon({{left + 16.0, top + 29.0}, {left + 29.0, top + 17.0}, {left + 42.0, top + 29.0}}, {170, 60, 50});
        }
        c.line(x + 33, y + 44, x + 33, y + 104, 2, {50, 30, 15});
        break;
      case 2:  // a brooch: a ring with a stone
        c.ring(x + 36, y + 36, 30, 9, t.colour);
        c.disc(x + 36, y + 8, 10, {80, 160, 220});
        break;
      case 3: {  // a red, a green and a blue jar, as their puzzle has them
        const Rgba jar[] = {{200, 60, 60}, {60, 160, 70}, {60, 90, 200}};
        for (int j = 0; j < 3; ++j)
          c.box(x + 30 * j, y + 20, 24, 54, 5, mix(jar[j], {255, 255, 255}, 0.3), jar[j], {40, 30, 20}, 2);
        break;
      }
      case 4: {  // a box of tiles with their puzzle's shapes: a green triangle, an orange disc, a blue square
        c.box(x, y + 10, 90, 60, 6, {150, 110, 70}, {110, 80, 50}, {60, 40, 20}, 3);
        for (int k = 0; k < 3; ++k) {
          const double tx = x + 6 + 27 * k, ty = y + 22 + (k == 1 ? 6 : 0), mx = tx + 12, my = ty + 12;
          c.box(int(tx), int(ty), 24, 24, 3, {240, 230, 200}, {215, 205, 175}, {90, 70, 40}, 1);
          if (k == 0)
            c.polygon({{mx, my - 8}, {mx + 8, my + 7}, {mx - 8, my + 7}}, {70, 140, 70});
          else if (k == 1)
            c.disc(mx, my, 7, t.colour);
          else
            c.box(int(mx) - 7, int(my) - 7, 14, 14, 2, {70, 90, 200}, {50, 70, 160}, {20, 30, 80}, 1);
        }
        break;
      }
      case 5: {  // an easel with its jigsaw's picture on it
        c.line(x + 10, y + 100, x + 45, y, 6, t.colour);
        c.line(x + 80, y + 100, x + 45, y, 6, t.colour);
        c.box(x + 14, y + 10, 62, 62, 2, {60, 40, 20}, {60, 40, 20}, {60, 40, 20}, 1);
        Canvas picture(300, 300);
        drawJigsawPicture(picture, JigsawPicture::Easel);
        drawShrunk(c, picture, x + 17, y + 13, 56, 56);
        c.line(x + 8, y + 74, x + 82, y + 74, 5, dark);
        break;
      }
      case 6: {  // a frame with two quarters of its jigsaw's picture in
        c.box(x + 4, y - 12, 82, 82, 3, t.colour, dark, {60, 40, 20}, 3);
        c.box(x + 13, y - 3, 64, 64, 1, {230, 220, 190}, {210, 200, 170}, {90, 70, 40}, 1);
        Canvas picture(300, 300), quarter(150, 150);
        drawJigsawPicture(picture, JigsawPicture::Frame);
        for (int k : {0, 3}) {
          quarter.fill({0, 0, 0, 0});
          for (int v = 0; v < 150; ++v)
            for (int u = 0; u < 150; ++u) quarter.blend(u, v, picture.get((k % 2) * 150 + u, (k / 2) * 150 + v));
          drawShrunk(c, quarter, x + 13 + 32 * (k % 2), y - 3 + 32 * (k / 2), 32, 32);
        }
        break;
      }
      case 7:  // matchsticks
        for (int j = 0; j < 3; ++j) {
          c.line(x + 20 * j, y + 70, x + 20 * j + 30, y + 10, 5, t.colour);
          c.disc(x + 20 * j + 30, y + 10, 6, {200, 50, 40});
        }
        break;
      case 8:  // a gold block and a brown one side by side in one tray
        c.box(x - 6, y + 58, 98, 18, 4, {120, 80, 45}, {90, 58, 30}, {50, 32, 16}, 2);
        c.box(x, y + 20, 50, 50, 4, t.colour, dark, {80, 60, 20}, 2);
        c.box(x + 52, y, 30, 70, 4, {140, 90, 50}, {100, 60, 30}, {60, 40, 20}, 2);
        break;
      case 9:  // two crates
        c.box(x, y + 30, 50, 44, 3, t.colour, dark, {60, 40, 20}, 2);
        c.box(x + 40, y, 46, 40, 3, t.colour, dark, {60, 40, 20}, 2);
        break;
      case 10:  // a steel gear and a brass one, as their puzzle has them
        for (int j = 0; j < 2; ++j) {
          const double cx = x + 28 + 46 * j, cy = y + 36 + 10 * j;
          const Rgba metal = j ? Rgba{220, 170, 70} : t.colour;
          for (int k = 0; k < 8; ++k)
            c.line(cx, cy, cx + 30 * std::cos(k * kPi / 4), cy + 30 * std::sin(k * kPi / 4), 8, metal);
          c.disc(cx, cy, 22, metal);
          c.disc(cx, cy, 7, mix(metal, {0, 0, 0}, 0.45));
        }
        break;
      default:  // a basket with its puzzle's fruit, an apple and a pear
        c.ring(x + 45, y + 28, 34, 5, dark);
        c.disc(x + 31, y + 18, 14, {210, 40, 40});
        c.line(x + 31, y + 5, x + 34, y - 2, 3, {80, 50, 20});
        c.disc(x + 59, y + 20, 12, {170, 200, 60});
        c.disc(x + 59, y + 6, 8, {170, 200, 60});
        c.ellipse(x + 45, y + 50, 45, 28, t.colour);
        break;
    }
    saveTrimmed(c, "case1", t.name);
  }
  {
    // A solved puzzle's mark: a tick in a green badge. A particle's
    // picture hangs from its top left corner; the room places it so that
    // the badge fills its thing's lower right corner.
    Canvas c(40, 40);
    c.disc(20, 18, 17, {40, 30, 20});
    c.disc(20, 18, 15, {70, 150, 70});
    c.line(11, 18, 18, 26, 4, {250, 250, 235});
    c.line(18, 26, 30, 9, 4, {250, 250, 235});
    save(c, "case1", "puzzle_done_mark");
  }
}

// The back room's things that start the framework puzzles: a box of its
// jigsaw's picture in pieces, a tray of three balls (the placing) and
// a board of tiles turned askew (the grid rotate), on the top shelf.
void Painter::frameworkPuzzleItems() {
  {
    Canvas c(1024, 768);
    const int x = 90, y = 120;
    c.box(x, y + 10, 80, 70, 6, {150, 110, 70}, {110, 80, 50}, {60, 40, 20}, 3);
    // The four quarters of its jigsaw's picture, loose and out of order.
    Canvas picture(300, 300), quarter(150, 150);
    drawJigsawPicture(picture, JigsawPicture::Box);
    const int order[] = {3, 0, 2, 1};
    for (int j = 0; j < 4; ++j) {
      const int k = order[j];
      quarter.fill({0, 0, 0, 0});
      for (int v = 0; v < 150; ++v)
        for (int u = 0; u < 150; ++u) quarter.blend(u, v, picture.get((k % 2) * 150 + u, (k / 2) * 150 + v));
      const int px = x + 7 + 36 * (j % 2) + (j == 3 ? 2 : 0), py = y + 15 + 32 * (j / 2) - (j == 1 ? 2 : 0);
      c.box(px - 1, py - 1, 30, 30, 1, {40, 30, 20}, {40, 30, 20}, {40, 30, 20}, 1);
      drawShrunk(c, quarter, px, py, 28, 28);
    }
    saveTrimmed(c, "case1", "picturebox");
  }
  {
    Canvas c(1024, 768);
    const int x = 380, y = 130;
    c.ellipse(x + 45, y + 56, 48, 16, {130, 95, 60});
    const Rgba balls[] = {{200, 60, 60}, {60, 160, 70}, {60, 90, 200}};
    for (int j = 0; j < 3; ++j) c.disc(x + 17 + 28 * j, y + 40, 13, balls[j]);
    saveTrimmed(c, "case1", "balltray");
  }
  {
    Canvas c(1024, 768);
    const int x = 700, y = 120;
    c.box(x, y + 4, 84, 84, 6, {90, 80, 90}, {70, 60, 70}, {200, 170, 100}, 3);
    // Two tiles of its puzzle's sunset over a hill, the second on its side.
    Canvas tile(34, 34);
    tile.vgradient(0, 0, 34, 34, {90, 140, 220}, {250, 190, 120});
    tile.disc(17, 24, 8, {255, 210, 80});
    tile.ellipse(17, 40, 26, 14, {70, 140, 60});
    for (int j = 0; j < 2; ++j) {
      const int tx = x + 7 + 36 * j, ty = y + 28;
      c.box(tx - 1, ty - 1, 36, 36, 1, {40, 30, 40}, {40, 30, 40}, {40, 30, 40}, 1);
      for (int v = 0; v < 34; ++v)
        for (int u = 0; u < 34; ++u) c.blend(tx + u, ty + v, j ? tile.get(v, 33 - u) : tile.get(u, v));
    }
    saveTrimmed(c, "case1", "turnboard");
  }
}

// The back room's door, high on the wall between the shelves and the
// wheel: it lets the player out once the room's puzzles are done. Shut
// ("roomdoor") and open ("roomdoor_open": daylight in the doorway, the leaf
// swung out on its hinges at the left), the two sequences of roomdoor.anim.
void Painter::roomDoor() {
  const int x = 482, y = 8;
  {
    Canvas c(1024, 768);
    c.box(x, y, 62, 104, 6, {120, 80, 45}, {85, 55, 30}, {45, 30, 15}, 4);
    for (int j = 0; j < 2; ++j) c.box(x + 10, y + 12 + 46 * j, 42, 36, 3, {140, 95, 55}, {105, 70, 40}, {60, 40, 20}, 2);
    c.line(x + 4, y + 30, x + 58, y + 30, 5, {70, 70, 80});
    c.line(x + 4, y + 78, x + 58, y + 78, 5, {70, 70, 80});
    c.disc(x + 50, y + 56, 5, {230, 200, 90});
    saveTrimmed(c, "case1", "roomdoor");
  }
  {
    Canvas c(1024, 768);
    c.box(x, y, 62, 104, 6, {250, 235, 190}, {200, 210, 160}, {45, 30, 15}, 4);
    c.vgradient(x + 4, y + 70, 54, 30, {150, 180, 110}, {110, 150, 80});  // grass outside
    // The leaf seen edge-on: narrow, its far side lower, its planks dark.
    c.polygon({{x + 2.0, y + 2.0}, {x - 20.0, y + 12.0}, {x - 20.0, y + 96.0}, {x + 2.0, y + 104.0}}, {95, 62, 34});
    c.line(x - 19, y + 34, x + 1, y + 30, 4, {70, 70, 80});
    c.line(x - 19, y + 80, x + 1, y + 78, 4, {70, 70, 80});
    c.disc(x - 15, y + 56, 4, {230, 200, 90});
    saveTrimmed(c, "case1", "roomdoor_open");
  }
}

// The magnifying glass hanging on the wall, and the close-up it opens: the
// miller's notes under the glass. The close-up's art is drawn at twice its
// size (the glass shows the scene at half size and enlarges it back), so
// its 600 x 400 page at (212, 184) is 1200 x 800 at (424, 368) here; two
// small ink drawings in its margins are found through the glass.
void Painter::notesCloseUp() {
  {
    Canvas c(1024, 768);
    c.line(640, 8, 640, 26, 3, {70, 60, 50});
    c.line(662, 62, 690, 92, 9, {90, 60, 35});
    c.disc(640, 46, 24, {180, 140, 60});
    c.disc(640, 46, 18, {190, 215, 230});
    c.ellipse(633, 39, 6, 4, {250, 250, 255, 200});
    saveTrimmed(c, "case1", "magnifier");
  }
  {
    // The glass's rim (centre at (120, 120), the view inside radius 94)
    // with its handle.
    Canvas glass(320, 320);
    glass.line(190, 190, 292, 292, 22, {90, 60, 35});
    glass.line(190, 190, 292, 292, 14, {130, 90, 50});
    glass.ring(120, 120, 100, 16, {150, 110, 40});
    glass.ring(120, 120, 100, 8, {220, 180, 80});
    glass.ring(120, 120, 93, 2, {250, 240, 200, 160});
    save(glass, "case1", "magglass");
  }
  const int left = 424, top = 368, w = 1200, h = 800;
  {
    Canvas c(2048, 1536);
    c.box(left, top, w, h, 16, {235, 220, 180}, {210, 190, 145}, {120, 90, 50}, 6);
    // Lines of small writing, a sketch of the river, the bridge and the
    // bell tower.
    Random r(90);
    for (int row = 0; row < 14; ++row) {
      const int y = top + 70 + 48 * row;
      for (double x = left + 80; x < left + 640;) {
        const double word = r.range(20, 70);
        c.line(x, y, x + word, y + r.range(-2, 2), 4, {70, 55, 45});
        x += word + r.range(14, 24);
      }
    }
    c.line(left + 700, top + 560, left + 1140, top + 520, 24, {110, 150, 190});
    c.box(left + 860, top + 480, 120, 22, 6, {150, 120, 90}, {120, 90, 60}, {70, 50, 30}, 3);
    c.box(left + 760, top + 140, 90, 300, 8, {170, 160, 150}, {130, 120, 110}, {70, 60, 50}, 4);
    c.polygon({{left + 750.0, top + 140.0}, {left + 860.0, top + 140.0}, {left + 805.0, top + 70.0}}, {120, 70, 50});
    c.ellipse(left + 805, top + 210, 26, 30, {90, 80, 70});
    saveTrimmed(c, "case1", "c01_puzzles_notes_bg");
  }
  // The small drawings: an ink key and an ink bell, found where they are.
  struct Drawing {
    const char* name;
    int x, y;  // its middle on the page, at twice the size
  } drawings[] = {{"inkkey", left + 1040, top + 180}, {"inkbell", left + 300, top + 740}};
  const Rgba ink = {40, 50, 110};
  for (const Drawing& d : drawings) {
    const bool key = d.name[3] == 'k';
    auto draw = [&](Canvas& c, double x, double y, double s) {
      if (key) {
        c.ring(x - 9 * s, y, 5 * s, 2.5 * s, ink);
        c.line(x - 4 * s, y, x + 12 * s, y, 2.5 * s, ink);
        c.line(x + 8 * s, y, x + 8 * s, y + 5 * s, 2 * s, ink);
        c.line(x + 12 * s, y, x + 12 * s, y + 4 * s, 2 * s, ink);
      } else {
        c.polygon({{x, y - 10 * s}, {x + 9 * s, y + 7 * s}, {x - 9 * s, y + 7 * s}}, ink);
        c.disc(x, y - 10 * s, 2.5 * s, ink);
        c.disc(x, y + 9 * s, 2.5 * s, ink);
      }
    };
    Canvas placed(2048, 1536);
    draw(placed, d.x, d.y, 2.0);
    saveTrimmed(placed, "case1", std::string(d.name) + "_f");
    saveTrimmed(placed, "case1", std::string(d.name) + "_p");
  }
}

}  // namespace makecontent
