// The click puzzles: memory, grid rotate, lock, differences and the small
// hidden-object scene.

#include "makecontent_painter.h"

namespace makecontent {

// The click puzzles of the puzzle room: Memory cards, the GridRotate
// tiles, the combination Lock, the Differences and the small hidden-object
// scene, each with its thing in the room (placed on its own row).
void Painter::clickPuzzles() {
  auto board = [&](Canvas& c, const char* title, Rgba top, Rgba bottom) {
    c.vgradient(0, 0, 1024, 768, top, bottom);
    puzzleTitle(c, title, 512, 88);
  };
  // Memory: five cards of 100 on three columns from (347, 284).
  {
    Canvas c(1024, 768);
    board(c, "Open two cards at a time: find the pairs", {40, 50, 70}, {20, 24, 36});
    c.text(m_fonts.get(20), "The star has no pair: find the suns and the moons, and it turns over by itself",
           512, 126, {230, 220, 200});
    c.box(322, 259, 380, 270, 14, {70, 60, 50}, {50, 42, 34}, {170, 140, 90}, 5);
    save(c, "puzzles", "pz_mm_bg");
    Canvas cover(100, 100);
    cover.box(2, 2, 96, 96, 10, {70, 90, 160}, {40, 50, 110}, {220, 200, 140}, 4);
    cover.ring(50, 50, 30, 4, {220, 200, 140});
    cover.text(m_fonts.get(40, true), "?", 50, 50, {250, 240, 200});
    save(cover, "puzzles", "pz_mm_cover");
    auto face = [&](Canvas& card) { card.box(2, 2, 96, 96, 10, {250, 245, 230}, {225, 215, 190}, {120, 100, 60}, 4); };
    Canvas sun(100, 100);
    face(sun);
    for (int k = 0; k < 12; ++k) {
      const double a = k * kPi / 6;
      sun.line(50, 50, 50 + 36 * std::cos(a), 50 + 36 * std::sin(a), 4, {240, 150, 30});
    }
    sun.disc(50, 50, 22, {250, 200, 50});
    save(sun, "puzzles", "pz_mm_sun");
    Canvas moon(100, 100);
    face(moon);
    moon.crescent(50, 50, 30, 64, 42, 26, {80, 100, 170});
    save(moon, "puzzles", "pz_mm_moon");
    Canvas star(100, 100);
    face(star);
    std::vector<std::pair<double, double>> points;
    for (int k = 0; k < 10; ++k) {
      const double a = -kPi / 2 + k * kPi / 5, r = k % 2 ? 15 : 38;
      points.push_back({50 + r * std::cos(a), 52 + r * std::sin(a)});
    }
    star.polygon(points, {230, 60, 70});
    save(star, "puzzles", "pz_mm_star");
  }
  // GridRotate: a picture cut into three by three tiles of 100, centred
  // 104 apart from (408, 260), the frame above the puzzle's own buttons
  // (y 550); upright tiles get a green edge.
  {
    Canvas c(1024, 768);
    board(c, "Turn each tile upright: left click one way, right click the other", {50, 40, 60}, {26, 20, 30});
    c.box(346, 198, 332, 332, 12, {90, 80, 90}, {70, 60, 70}, {200, 170, 100}, 5);
    save(c, "puzzles", "pz_gt_bg");
    // Every tile shows which way is up: the sky darkens upwards, clouds
    // are flat below, birds fly with their wings raised, flowers and a
    // tree grow upwards from the hill.
    Canvas picture(300, 300);
    picture.vgradient(0, 0, 300, 300, {40, 80, 180}, {240, 225, 180});
    auto cloud = [&](double x, double y, double s) {
      const Rgba white{250, 250, 252};
      picture.disc(x - 18 * s, y - 8 * s, 12 * s, white);
      picture.disc(x, y - 16 * s, 17 * s, white);
      picture.disc(x + 18 * s, y - 8 * s, 12 * s, white);
      picture.box(static_cast<int>(x - 30 * s), static_cast<int>(y - 8 * s), static_cast<int>(60 * s),
                  static_cast<int>(12 * s), static_cast<int>(4 * s), white, {215, 220, 232}, {215, 220, 232}, 0);
    };
    auto bird = [&](double x, double y) {
      picture.line(x - 12, y - 7, x - 5, y - 2, 3, {40, 40, 50});
      picture.line(x - 5, y - 2, x, y + 3, 3, {40, 40, 50});
      picture.line(x, y + 3, x + 5, y - 2, 3, {40, 40, 50});
      picture.line(x + 5, y - 2, x + 12, y - 7, 3, {40, 40, 50});
    };
    picture.disc(230, 60, 34, {255, 220, 90});
    cloud(52, 58, 1.0);
    cloud(262, 96, 0.8);
    cloud(40, 170, 0.7);
    bird(52, 22);
    bird(270, 30);
    bird(255, 160);
    picture.ellipse(150, 290, 190, 80, {70, 140, 60});
    picture.box(80, 130, 140, 110, 4, {200, 110, 70}, {160, 80, 50}, {80, 40, 30}, 4);
    picture.polygon({{66, 136}, {150, 56}, {234, 136}}, {130, 50, 40});
    picture.box(130, 180, 40, 60, 3, {90, 60, 40}, {70, 40, 20}, {40, 20, 10}, 2);
    picture.box(104, 150, 22, 22, 2, {250, 230, 140}, {230, 200, 110}, {80, 40, 30}, 3);
    picture.box(174, 150, 22, 22, 2, {250, 230, 140}, {230, 200, 110}, {80, 40, 30}, 3);
    for (int k = 0; k < 5; ++k) {  // flowers on the hill, stems down
      const double x = 16 + 14 * k + (k % 2) * 4, y = 268 - (k % 3) * 6;
      picture.line(x, y, x, y + 22, 2, {40, 100, 40});
      picture.disc(x, y, 5, k % 2 ? Rgba{250, 240, 120} : Rgba{240, 120, 160});
    }
    picture.box(254, 228, 10, 30, 2, {110, 80, 50}, {90, 60, 40}, {60, 40, 25}, 1);  // a tree
    picture.polygon({{259, 204}, {284, 244}, {234, 244}}, {40, 110, 50});
    // A weathervane on the roof's peak: its rod, its arrow, a cock on top.
    picture.line(150, 58, 150, 8, 3, {50, 40, 35});
    picture.line(128, 34, 174, 34, 3, {50, 40, 35});
    picture.polygon({{180, 34}, {170, 28}, {170, 40}}, {50, 40, 35});
    picture.polygon({{128, 34}, {120, 28}, {124, 34}, {120, 40}}, {50, 40, 35});
    picture.polygon({{140, 22}, {146, 12}, {158, 10}, {164, 4}, {162, 14}, {156, 22}}, {50, 40, 35});
    for (int k = 0; k < 9; ++k) {
      const int qx = (k % 3) * 100, qy = (k / 3) * 100;
      for (int done = 0; done < 2; ++done) {
        Canvas tile(100, 100);
        for (int y = 0; y < 100; ++y)
          for (int x = 0; x < 100; ++x) tile.blend(x, y, picture.get(qx + x, qy + y));
        const Rgba edge = done ? Rgba{90, 220, 90} : Rgba{60, 50, 40};
        for (int e = 0; e < (done ? 4 : 2); ++e) {
          tile.line(e, 0, e, 100, 1, edge);
          tile.line(99 - e, 0, 99 - e, 100, 1, edge);
          tile.line(0, e, 100, e, 1, edge);
          tile.line(0, 99 - e, 100, 99 - e, 1, edge);
        }
        save(tile, "puzzles", "pz_gt_" + std::to_string(k) + (done ? "_done" : ""));
      }
    }
  }
  // Lock: three reels of the digits 0 to 9 (reel r at x 392 + 100 r; its
  // position p shows the digit p - 1), the note with the combination, a
  // brass frame over the reels, the open lock.
  {
    Canvas c(1024, 768);
    board(c, "Set the lock to the number on the note", {60, 50, 40}, {30, 24, 18});
    c.ring(512, 230, 90, 22, {170, 170, 180});  // the shackle, behind the body
    c.box(332, 250, 360, 300, 30, {200, 160, 70}, {150, 110, 40}, {90, 60, 20}, 6);
    c.box(742, 300, 200, 150, 4, {250, 245, 215}, {230, 220, 180}, {160, 140, 100}, 2);
    c.text(m_fonts.get(22, false), "The code:", 842, 340, {60, 40, 20}, {0, 0, 0, 0});
    c.text(m_fonts.get(40, true), "3 1 4", 842, 395, {150, 30, 30}, {0, 0, 0, 0});
    save(c, "puzzles", "pz_lk_bg");
    for (int r = 1; r <= 3; ++r)
      for (int p = 1; p <= 10; ++p) {
        Canvas reel(1024, 768);
        const int x = 292 + 100 * r;
        reel.box(x, 330, 80, 120, 8, {250, 250, 245}, {190, 185, 175}, {60, 50, 40}, 3);
        reel.line(x + 8, 352, x + 72, 352, 2, {150, 140, 130});
        reel.line(x + 8, 428, x + 72, 428, 2, {150, 140, 130});
        reel.text(m_fonts.get(48, true), std::to_string(p - 1), x + 40, 390, {40, 30, 20}, {0, 0, 0, 0});
        saveTrimmed(reel, "puzzles", "pz_lk_r" + std::to_string(r) + "p" + std::to_string(p));
      }
    Canvas front(1024, 768);
    for (int r = 1; r <= 3; ++r) {
      const int x = 292 + 100 * r;
      front.line(x - 4, 326, x + 84, 326, 5, {120, 80, 20});
      front.line(x - 4, 454, x + 84, 454, 5, {120, 80, 20});
    }
    saveTrimmed(front, "puzzles", "pz_lk_front");
    // The open lock covers the closed shackle with the board behind it; its
    // shackle rises straight up out of its holes (its arc 20 higher, its
    // legs still in the body) below the title, its reel windows stay clear
    // so the set digits show, and the game's "Solved!" plate is its only words.
    Canvas open(1024, 768);
    Canvas bare(1024, 768);
    bare.vgradient(0, 0, 1024, 768, {60, 50, 40}, {30, 24, 18});
    for (int y = 120; y < 256; ++y)
      for (int x = 400; x < 625; ++x) open.at(x, y) = bare.at(x, y);
    const int risen = 210;  // the arc's centre, 20 above the shut one's
    Canvas arc(1024, 768);
    arc.ring(512, risen, 90, 22, {190, 190, 200});
    for (int y = 0; y <= risen; ++y)
      for (int x = 400; x < 625; ++x)
        open.blend(x, y, {190, 190, 200}, (arc.at(x, y) >> 24) / 255.0);
    for (const int leg : {512 - 90, 512 + 90}) open.line(leg, risen, leg, 262, 22, {190, 190, 200});
    open.box(332, 250, 360, 300, 30, {220, 190, 90}, {170, 130, 50}, {90, 60, 20}, 6);
    for (int r = 1; r <= 3; ++r)
      for (int y = 330; y < 450; ++y)
        for (int x = 292 + 100 * r; x < 372 + 100 * r; ++x) open.at(x, y) = 0;
    saveTrimmed(open, "puzzles", "pz_lk_open");
  }
  // Differences: two copies of a garden side by side, 512 apart; the
  // bird is only on the right, the flower changes colour, the window is
  // lit only on the left. The pictures stand under the title, centred in
  // the frame's free space below it and inside its sides.
  {
    // A difference's picture lies at the puzzle's origin and its markers
    // go to the middle of its canvas: the canvas reaches twice as far as
    // the middle of the painted box, with only that box stored.
    auto saveSpot = [&](Canvas& c, const std::string& name) {
      const Canvas::Box b = c.paintedBox();
      save(c, "puzzles", name, {b.left + b.right + 1, b.top + b.bottom + 1, 0, 0});
    };
    // Each picture's box: left edge, width, top and height (the right one
    // 512 further); dy moves the drawing down to the box's top.
    const int left = 36, width = 440, top = 160, height = 460, dy = top - 70;
    const auto onPicture = [&](int x, int y) {
      return y >= top && y < top + height && ((x >= left && x < left + width) || (x >= left + 512 && x < left + 512 + width));
    };
    Canvas c(1024, 768);
    c.vgradient(0, 0, 1024, 768, {30, 40, 30}, {16, 20, 16});
    for (int side = 0; side < 2; ++side) {
      const int x = 512 * side;
      c.vgradient(x + left, top, width, height, {140, 190, 240}, {230, 230, 200});
      c.ellipse(x + 256, 630 + dy, 300, 140, {80, 150, 70});
      c.box(x + 150, 280 + dy, 200, 170, 4, {220, 200, 160}, {190, 170, 130}, {90, 70, 50}, 4);
      c.polygon({{x + 136.0, 286.0 + dy}, {x + 250.0, 190.0 + dy}, {x + 364.0, 286.0 + dy}}, {150, 60, 50});
      c.box(x + 230, 370 + dy, 44, 80, 3, {120, 80, 50}, {90, 60, 30}, {50, 30, 20}, 2);
      c.box(x + 180, 310 + dy, 40, 40, 2, {60, 70, 90}, {40, 50, 70}, {90, 70, 50}, 3);
      c.line(x + 420, 530 + dy, x + 420, 500 + dy, 5, {60, 120, 50});
    }
    // The hills end at the pictures' edges.
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x)
        if (!onPicture(x, y)) c.set(x, y, mix({30, 40, 30}, {16, 20, 16}, y / 767.0));
    puzzleTitle(c, "Find the three differences", 512, 88);
    save(c, "puzzles", "pz_df_bg");
    // The band of the two pictures, laid over the backdrop as the puzzle's
    // last background: the mirrored pointer shows only over its pictures,
    // so the margins and the gap between them are left clear.
    Canvas band(1024, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 1024; ++x) band.set(x, y, onPicture(x, y + top) ? c.get(x, y + top) : Rgba{0, 0, 0, 0});
    save(band, "puzzles", "pz_df_pictures");
    Canvas bird(1024, 768);
    bird.ellipse(512 + 110, 150 + dy, 26, 14, {60, 60, 70});
    bird.disc(512 + 132, 142 + dy, 9, {60, 60, 70});
    bird.polygon({{512 + 140.0, 140.0 + dy}, {512 + 152.0, 144.0 + dy}, {512 + 140.0, 147.0 + dy}}, {240, 170, 40});
    bird.polygon({{512 + 96.0, 146.0 + dy}, {512 + 118.0, 120.0 + dy}, {512 + 118.0, 150.0 + dy}}, {40, 40, 50});
    saveSpot(bird, "pz_df_bird");
    const Rgba petals[] = {{230, 60, 80}, {80, 110, 230}};
    for (int side = 0; side < 2; ++side) {
      Canvas flower(1024, 768);
      const double x = 512 * side + 420;
      for (int k = 0; k < 6; ++k)
        flower.disc(x + 16 * std::cos(k * kPi / 3), 480 + dy + 16 * std::sin(k * kPi / 3), 11, petals[side]);
      flower.disc(x, 480 + dy, 9, {250, 220, 80});
      saveSpot(flower, side ? "pz_df_flower_r" : "pz_df_flower_l");
    }
    Canvas window(1024, 768);
    window.box(180, 310 + dy, 40, 40, 2, {255, 240, 150}, {250, 200, 90}, {90, 70, 50}, 3);
    window.line(200, 312 + dy, 200, 348 + dy, 3, {90, 70, 50});
    saveSpot(window, "pz_df_window");
    Canvas mark(64, 64);
    // Between a light and a dark rim, so it shows on any colour.
    mark.ring(32, 32, 30, 3, {255, 250, 240});
    mark.ring(32, 32, 26, 5, {240, 60, 40});
    mark.ring(32, 32, 22, 3, {40, 20, 20});
    save(mark, "puzzles", "pz_df_mark");
    Canvas hint(90, 90);
    hint.glow(45, 45, 44, 44, {255, 240, 140, 230});
    hint.ring(45, 45, 36, 3, {255, 250, 200});
    save(hint, "puzzles", "pz_df_hint");
  }
  // The hidden-object scene: a table top with a shell, a spoon and an
  // acorn to find; each "<name>_f" its icon, "<name>_p" at its place.
  {
    Canvas c(1024, 768);
    c.vgradient(0, 0, 1024, 768, {120, 90, 60}, {70, 50, 30});
    for (int k = 0; k < 6; ++k) c.line(0, 140 + 110 * k, 1024, 150 + 110 * k, 3, {60, 40, 25});
    c.box(120, 180, 260, 200, 8, {200, 190, 160}, {170, 160, 130}, {90, 80, 60}, 4);
    c.text(m_fonts.get(20, false), "Notes", 250, 210, {60, 50, 40}, {0, 0, 0, 0});
    c.box(620, 390, 300, 140, 20, {150, 60, 60}, {110, 40, 40}, {60, 20, 20}, 5);
    c.disc(760, 250, 80, {170, 170, 180});
    c.disc(760, 250, 64, {210, 210, 220});
    puzzleTitle(c, "Find the shell, the spoon and the acorn", 512, 88);
    save(c, "puzzles", "pz_ho_bg");
    struct Find {
      const char* name;
      int x, y;
    } finds[] = {{"pzho_shell", 300, 430}, {"pzho_spoon", 720, 220}, {"pzho_acorn", 180, 280}};
    for (int k = 0; k < 3; ++k) {
      Canvas icon(64, 64);
      if (k == 0) {
        for (int j = 0; j < 5; ++j) icon.line(32, 54, 10 + 11 * j, 14 + (j == 2 ? -4 : 0), 9, {240, 200, 180});
        icon.ellipse(32, 34, 24, 20, {250, 215, 190});
        for (int j = 0; j < 5; ++j) icon.line(32, 54, 14 + 9 * j, 18, 2, {200, 150, 130});
      } else if (k == 1) {
        icon.ellipse(32, 18, 13, 16, {200, 200, 210});
        icon.ellipse(29, 15, 5, 7, {235, 235, 245});
        icon.line(32, 30, 32, 62, 7, {170, 170, 185});
      } else {
        icon.ellipse(32, 40, 16, 20, {170, 110, 50});
        icon.ellipse(32, 22, 20, 10, {120, 80, 40});
        icon.line(32, 12, 36, 4, 4, {90, 60, 30});
      }
      save(icon, "puzzles", std::string(finds[k].name) + "_f");
      Canvas placed(1024, 768);
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) placed.blend(finds[k].x + x, finds[k].y + y, icon.get(x, y));
      saveTrimmed(placed, "puzzles", std::string(finds[k].name) + "_p");
    }
  }
  // The room's things for these puzzles: the cards and the tile board on
  // the counter, the padlock and the twin pictures among the middle row,
  // the table top on the floor, all above the HUD's bar.
  struct Thing {
    const char* name;
    int x, y;
  } things[] = {{"cards", 212, 470},
                {"tileboard", 318, 472},
                {"padlock", 750, 291},
                {"twinpictures", 570, 290},
                {"tabletop", 910, 608}};
  for (const Thing& t : things) {
    Canvas c(1024, 768);
    const int x = t.x, y = t.y;
    if (std::string(t.name) == "cards") {
      for (int j = 0; j < 3; ++j) c.box(x + 22 * j, y + 6 * j, 44, 60, 5, {70, 90, 160}, {40, 50, 110}, {220, 200, 140}, 2);
    } else if (std::string(t.name) == "tileboard") {
      // Its puzzle's picture, a red house under the sky, in four tiles;
      // the top right one turned.
      Canvas picture(68, 68);
      picture.vgradient(0, 0, 68, 68, {100, 160, 230}, {200, 225, 245});
      picture.ellipse(34, 74, 50, 22, {80, 150, 70});
      picture.box(20, 32, 28, 24, 1, {200, 70, 55}, {170, 55, 45}, {90, 30, 20}, 1);
      picture.polygon({{16, 33}, {34, 16}, {52, 33}}, {120, 50, 40});
      picture.box(30, 42, 8, 14, 1, {90, 60, 35}, {90, 60, 35}, {60, 40, 20}, 1);
      for (int j = 0; j < 4; ++j) {
        const int qx = 34 * (j % 2), qy = 34 * (j / 2), tx = x + 36 * (j % 2), ty = y + 36 * (j / 2);
        c.box(tx - 1, ty - 1, 36, 36, 2, {60, 40, 20}, {60, 40, 20}, {60, 40, 20}, 1);
        for (int v = 0; v < 34; ++v)
          for (int u = 0; u < 34; ++u) c.blend(tx + u, ty + v, j == 1 ? picture.get(qx + v, qy + 33 - u) : picture.get(qx + u, qy + v));
      }
    } else if (std::string(t.name) == "padlock") {
      c.ring(x + 40, y + 26, 22, 9, {170, 170, 180});
      c.box(x + 8, y + 26, 64, 50, 8, {220, 180, 80}, {170, 130, 50}, {90, 60, 20}, 3);
      c.disc(x + 40, y + 48, 6, {60, 40, 20});
    } else if (std::string(t.name) == "twinpictures") {
      for (int j = 0; j < 2; ++j) {
        c.box(x + 46 * j, y + 10, 42, 56, 3, {120, 170, 220}, {90, 150, 80}, {110, 70, 40}, 4);
        c.disc(x + 46 * j + 21, y + 44, 8, j ? Rgba{80, 110, 230} : Rgba{230, 60, 80});
      }
    } else {
      c.box(x, y + 30, 90, 40, 6, {150, 110, 70}, {110, 80, 50}, {60, 40, 20}, 3);
      c.ellipse(x + 24, y + 26, 14, 10, {250, 215, 190});
      c.ellipse(x + 62, y + 24, 9, 12, {170, 110, 50});
    }
    saveTrimmed(c, "case1", t.name);
  }
}

}  // namespace makecontent
