// The puzzles' frame and the first sample puzzles: differences, bells,
// swap-sort, pairs, the outline and the jigsaw.

#include "makecontent_painter.h"

namespace makecontent {

// The game's puzzle and close-up dressing (the frame drawn at (-10, -18)
// round the screen above the HUD's bar, close button, disabled skip) and
// the sample differences puzzle: one scene twice, its differences as
// pieces over the right half, and the ring of a found one.
void Painter::gamePuzzles() {
  // The pictures on the board: 800 wide, from screen y 114 to 660.
  const int kDiffsLeft = 112, kDiffsTop = 114, kDiffsHeight = 546, kDiffsCrop = 20;
  {
    // The bottom is a thin rim that ends where the HUD's bar begins (screen
    // y 684, canvas y 702): the HUD's task list stays clear below it, and
    // the puzzles keep their room down to the bar.
    Canvas c(1044, 786);
    const Rgba top = {110, 85, 55}, bottom = {70, 50, 30};
    const int inner = 692, end = 702;
    c.vgradient(0, 0, 1044, 40, top, bottom);
    c.vgradient(0, inner, 1044, end - inner, top, bottom);
    c.vgradient(0, 40, 40, inner - 40, bottom, top);
    c.vgradient(1004, 40, 40, inner - 40, bottom, top);
    c.line(40, 40, 1004, 40, 3, {220, 190, 120});
    c.line(40, inner, 1004, inner, 3, {220, 190, 120});
    c.line(40, 40, 40, inner, 3, {220, 190, 120});
    c.line(1004, 40, 1004, inner, 3, {220, 190, 120});
    save(c, "common", "interface_zoomin_frame");
  }
  const char* closeNames[] = {"interface_zoomin_close_normal", "interface_zoomin_close_pressed",
                              "interface_zoomin_close_highlight"};
  const Rgba closeFaces[] = {{170, 50, 40}, {120, 30, 25}, {220, 90, 70}};
  for (int s = 0; s < 3; ++s) {
    Canvas c(40, 40);
    c.disc(20, 20, 19, {60, 30, 20});
    c.disc(20, 20, 16, closeFaces[s]);
    c.line(12, 12, 28, 28, 4, {255, 240, 220});
    c.line(28, 12, 12, 28, 4, {255, 240, 220});
    save(c, "common", closeNames[s]);
  }
  {
    Canvas c(110, 40);
    drawButton(c, 0, 0, 110, 40, "Skip", DISABLED, {60, 60, 90}, 18);
    save(c, "cinematics", "cs_btn_skip_disabled");
  }
  {
    // The charge that fills the greyed Skip from its left edge: amber in
    // the grey button's rim, without a word: the word lies over it.
    Canvas c(110, 40);
    c.box(0, 0, 110, 40, 14, {255, 215, 110}, {215, 150, 40}, {150, 150, 150}, 3);
    save(c, "cinematics", "cs_btn_skip_charge");
  }
  {
    // The greyed button's word alone, where the button has it, white on
    // its dark outline so it reads on the grey and on the amber.
    Canvas c(110, 40);
    c.text(m_fonts.get(18, true), "Skip", 55, 20, {255, 255, 255});
    save(c, "cinematics", "cs_btn_skip_label");
  }
  {
    // A full-screen board under the frame: the title, then the two pictures
    // below the frame's Skip and close buttons (screen y 18 to 66).
    Canvas c(1024, 768);
    c.vgradient(0, 0, 1024, 768, {60, 50, 40}, {30, 24, 20});
    puzzleTitle(c, "Find the three differences", 512, 86);
    const int left = kDiffsLeft, top = kDiffsTop, bottom = kDiffsTop + kDiffsHeight;
    const int dy = top - kDiffsCrop;  // the scene is drawn from its y 20 down
    for (int half = 0; half < 2; ++half) {
      const int x = left + half * 400;
      c.vgradient(x, top, 400, 380 + dy - top, {120, 170, 220}, {200, 220, 240});
      c.vgradient(x, 380 + dy, 400, bottom - 380 - dy, {80, 140, 60}, {50, 100, 40});
      c.disc(x + 320, dy + 80, 40, {250, 220, 100});
      c.box(x + 100, dy + 220, 180, 170, 6, {200, 150, 110}, {170, 120, 90}, {90, 60, 40}, 4);
      c.polygon({{x + 90.0, dy + 225.0}, {x + 190.0, dy + 140.0}, {x + 290.0, dy + 225.0}}, {150, 60, 50});
      c.box(x + 170, dy + 300, 40, 90, 4, {110, 70, 40}, {90, 55, 30}, {60, 40, 20}, 2);
    }
    c.line(left + 399.0, top, left + 399.0, bottom, 2, {40, 30, 20});
    const Rgba gold = {220, 190, 120};
    c.line(left - 2, top - 2, left + 802, top - 2, 3, gold);
    c.line(left - 2, bottom + 1, left + 802, bottom + 1, 3, gold);
    c.line(left - 2, top - 2, left - 2, bottom + 1, 3, gold);
    c.line(left + 802, top - 2, left + 802, bottom + 1, 3, gold);
    save(c, "puzzles", "pz_diffs_bg");
  }
  const Rgba motifs[] = {{240, 80, 120}, {60, 60, 70}, {255, 240, 150}};
  for (int s = 0; s < 3; ++s) {
    Canvas c(40, 40);
    if (s == 0) {  // a flower
      for (int k = 0; k < 5; ++k)
        c.disc(20 + 9 * std::cos(k * 1.2566), 20 + 9 * std::sin(k * 1.2566), 7, motifs[s]);
      c.disc(20, 20, 5, {250, 210, 60});
    } else if (s == 1) {  // a bird
      c.line(6, 16, 20, 24, 4, motifs[s]);
      c.line(20, 24, 34, 16, 4, motifs[s]);
      c.disc(20, 22, 5, motifs[s]);
    } else {  // a lit window
      c.box(6, 6, 28, 28, 3, motifs[s], {230, 200, 90}, {90, 60, 40}, 3);
    }
    save(c, "puzzles", "pz_diffs_spot_" + std::to_string(s + 1));
  }
  {
    Canvas c(40, 40);
    // The red ring between a light and a dark rim shows on any colour.
    c.ring(20, 20, 18.5, 2, {255, 250, 240});
    c.ring(20, 20, 16, 3, {250, 40, 40});
    c.ring(20, 20, 13.5, 2, {40, 20, 20});
    save(c, "puzzles", "pz_diffs_ring");
  }
}

void Painter::puzzle() {
  // One board, each puzzle on it with its own title.
  const struct {
    const char* name;
    const char* title;
  } boards[] = {{"pz_bells_bg", "Turn each bell wheel to the number under it"},
                {"pz_ss_bg", "Put each ball in front of the jar of its colour"},
                {"pz_rp_bg", "Take the tiles away, two of a kind at a time"}};
  for (const auto& b : boards) {
    Canvas c(1024, 768);
    c.vgradient(0, 0, 1024, 768, {60, 50, 40}, {30, 24, 20});
    c.box(262, 134, 500, 500, 20, {120, 100, 70}, {90, 70, 50}, {200, 170, 100}, 6);
    puzzleTitle(c, b.title, 512, 80);
    if (std::string(b.name) == "pz_bells_bg")
      // Each wheel's own number on a plate under it (the wheels stand 162
      // apart from x 290, 120 wide, down to y 450).
      for (int w = 0; w < 3; ++w) {
        const int x = 350 + 162 * w;
        c.box(x - 30, 462, 60, 46, 8, {230, 200, 120}, {190, 150, 70}, {90, 60, 30}, 3);
        c.text(m_fonts.get(30, true), std::to_string(w + 1), x, 485, {70, 40, 20});
      }
    save(c, "puzzles", b.name);
  }
  const Rgba colours[] = {{200, 60, 60}, {60, 160, 70}, {60, 90, 200}};
  for (int s = 0; s < 3; ++s) {
    Canvas c(120, 120);
    c.disc(60, 60, 56, {60, 40, 30});
    c.disc(60, 60, 50, colours[s]);
    c.text(m_fonts.get(40, true), std::to_string(s + 1), 60, 60, {255, 255, 255});
    save(c, "puzzles", "pz_wheel_" + std::to_string(s + 1));
  }
  // The plate every solved puzzle shows, and its twin for a skipped one.
  for (const auto& plate : {std::pair<const char*, const char*>{"Solved!", "pz_solved"}, {"Skipped", "pz_skipped"}}) {
    Canvas c(400, 120);
    c.box(0, 0, 400, 120, 20, {250, 230, 150}, {220, 170, 60}, {120, 80, 20}, 4);
    c.text(m_fonts.get(36, true), plate.first, 200, 60, {255, 255, 255});
    save(c, "puzzles", plate.second);
  }
  // SwapSort: three jars (plain and lit) and a ball for each, with a ring
  // as the shared selection highlight.
  const Rgba jars[] = {{200, 60, 60}, {60, 160, 70}, {60, 90, 200}};
  for (int s = 0; s < 3; ++s) {
    Canvas jar(90, 110);
    jar.box(5, 10, 80, 95, 14, mix(jars[s], {255, 255, 255}, 0.3), jars[s], {40, 30, 20}, 4);
    save(jar, "puzzles", "pz_ss_jar_" + std::to_string(s + 1));
    Canvas lit(90, 110);
    lit.box(5, 10, 80, 95, 14, mix(jars[s], {255, 255, 255}, 0.6), jars[s], {250, 230, 150}, 6);
    save(lit, "puzzles", "pz_ss_jarlit_" + std::to_string(s + 1));
    Canvas ball(60, 60);
    ball.disc(30, 30, 27, {40, 30, 20});
    ball.disc(30, 30, 23, jars[s]);
    save(ball, "puzzles", "pz_ss_ball_" + std::to_string(s + 1));
  }
  {
    Canvas c(72, 72);
    c.ring(36, 36, 33, 5, {250, 230, 120});
    save(c, "puzzles", "pz_ss_ring");
  }
  // RemovePairs: three symbols, each twice on the board, and the shared
  // selected, matched and error frames.
  for (int s = 0; s < 3; ++s) {
    Canvas c(80, 80);
    c.box(2, 2, 76, 76, 10, {240, 230, 200}, {200, 190, 160}, {90, 70, 40}, 3);
    if (s == 0) c.disc(40, 40, 22, {230, 170, 40});
    if (s == 1) c.polygon({{40, 12}, {66, 62}, {14, 62}}, {70, 140, 70});
    if (s == 2) c.box(20, 20, 40, 40, 4, {70, 90, 200}, {50, 70, 160}, {20, 30, 80}, 2);
    save(c, "puzzles", "pz_rp_symbol_" + std::to_string(s + 1));
  }
  const Rgba frames[] = {{250, 230, 120}, {120, 230, 120}, {230, 70, 60}};
  const char* frameNames[] = {"pz_rp_selected", "pz_rp_matched", "pz_rp_error"};
  for (int s = 0; s < 3; ++s) {
    Canvas c(80, 80);
    c.ring(40, 40, 37, 5, frames[s]);
    save(c, "puzzles", frameNames[s]);
  }
}

// The outline puzzle: a ring to trace once round, its mask in four flat
// colour sections with hard edges (a blended edge pixel would be a colour
// of its own), the picture that fades in when it is traced, the brush and
// the cursor.
void Painter::outline() {
  const double cx = 512, cy = 400, inner = 115, outer = 165;
  {
    Canvas c(1024, 768);
    c.vgradient(0, 0, 1024, 768, {40, 50, 60}, {20, 26, 30});
    c.box(302, 190, 420, 420, 20, {235, 225, 200}, {215, 200, 170}, {200, 170, 100}, 6);
    c.ring(cx, cy, (inner + outer) / 2, 3, {150, 130, 100});
    puzzleTitle(c, "Trace the ring", 512, 80);
    save(c, "puzzles", "pz_outline_bg");
  }
  {
    Canvas c(1024, 768);
    const Rgba sections[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, r = std::sqrt(dx * dx + dy * dy);
        if (r < inner || r > outer) continue;
        c.set(x, y, sections[dy < 0 ? (dx < 0 ? 0 : 1) : (dx < 0 ? 3 : 2)]);
      }
    save(c, "puzzles", "pz_outline_mask");
  }
  {
    Canvas c(1024, 768);
    c.ring(cx, cy, (inner + outer) / 2, outer - inner, {220, 170, 60});
    c.ring(cx, cy, (inner + outer) / 2, 8, {255, 235, 160});
    save(c, "puzzles", "pz_outline_solved");
  }
  {
    Canvas c(12, 12);
    c.disc(6, 6, 5.5, {120, 60, 30});
    save(c, "puzzles", "pz_outline_brush");
  }
  {
    Canvas c(16, 16);
    c.disc(8, 8, 4, {250, 250, 250});
    save(c, "puzzles", "pz_outline_cursor");
  }
}

void drawShrunk(Canvas& to, Canvas& from, int x, int y, int w, int h) {
  for (int v = 0; v < h; ++v)
    for (int u = 0; u < w; ++u) to.blend(x + u, y + v, from.get(u * from.w() / w, v * from.h() / h));
}

void drawJigsawPicture(Canvas& p, JigsawPicture which) {
  switch (which) {
    case JigsawPicture::Easel:
      p.vgradient(0, 0, 300, 300, {120, 170, 230}, {250, 210, 150});
      p.disc(210, 90, 40, {255, 230, 120});
      p.ellipse(90, 250, 130, 60, {70, 130, 60});
      p.ellipse(70, 300, 160, 40, {70, 130, 60});  // the ground down to the corners
      p.ellipse(250, 270, 110, 45, {50, 110, 50});
      p.box(110, 150, 80, 70, 4, {190, 90, 60}, {150, 70, 50}, {80, 40, 30}, 3);
      p.polygon({{100, 155}, {150, 105}, {200, 155}}, {120, 50, 40});
      break;
    case JigsawPicture::Frame: {
      // The brick bell tower at night on the middle line, its gold bell in
      // the arch, the moon and stars over it, grass at its foot.
      p.vgradient(0, 0, 300, 300, {20, 28, 70}, {60, 70, 130});
      for (auto [sx, sy] : std::vector<std::pair<int, int>>{{20, 30}, {110, 22}, {235, 40}, {280, 110}, {30, 150},
                                                           {90, 120}, {250, 170}, {200, 18}})
        p.disc(sx, sy, 2, {250, 245, 210});
      p.crescent(55, 62, 30, 68, 52, 25, {250, 240, 190});
      p.ellipse(150, 300, 210, 70, {50, 140, 60});
      p.box(115, 70, 70, 190, 3, {175, 65, 45}, {140, 50, 35}, {70, 30, 20}, 3);
      for (int y = 90; y < 250; y += 18) p.line(117, y, 183, y, 1, {110, 40, 30});
      p.polygon({{104, 74}, {150, 22}, {196, 74}}, {70, 60, 70});
      p.box(131, 92, 38, 52, 16, {30, 30, 45}, {40, 40, 55}, {70, 30, 20}, 2);
      p.polygon({{150, 102}, {163, 136}, {137, 136}}, {235, 190, 70});
      p.disc(150, 103, 6, {235, 190, 70});
      p.box(138, 214, 24, 46, 10, {70, 45, 30}, {55, 35, 22}, {40, 25, 15}, 2);
      p.glow(240, 250, 40, 12, {255, 220, 140, 90});
      break;
    }
    case JigsawPicture::Box: {
      // A red mill with white sails on a hill at dawn, the sun low at the
      // left.
      p.vgradient(0, 0, 300, 200, {80, 140, 220}, {255, 205, 175});
      p.vgradient(0, 200, 300, 100, {255, 205, 175}, {255, 205, 175});
      p.disc(55, 55, 26, {255, 225, 110});
      p.ellipse(150, 300, 220, 105, {80, 150, 70});
      p.ellipse(40, 280, 120, 60, {60, 125, 55});
      p.polygon({{122, 238}, {178, 238}, {166, 104}, {134, 104}}, {190, 75, 55});
      p.polygon({{128, 108}, {172, 108}, {150, 84}}, {110, 70, 50});
      p.box(142, 204, 16, 34, 6, {90, 55, 35}, {70, 40, 25}, {50, 30, 15}, 1);
      for (int k = 0; k < 4; ++k) {
        const double a = kPi / 4 + k * kPi / 2, ex = 150 + 78 * std::cos(a), ey = 104 + 78 * std::sin(a);
        p.line(150, 104, ex, ey, 4, {110, 80, 50});
        const double nx = -std::sin(a) * 12, ny = std::cos(a) * 12;
        p.polygon({{150 + (ex - 150) * 0.3, 104 + (ey - 104) * 0.3},
                   {ex, ey},
                   {ex + nx, ey + ny},
                   {150 + (ex - 150) * 0.3 + nx, 104 + (ey - 104) * 0.3 + ny}},
                  {245, 240, 225});
      }
      p.disc(150, 104, 6, {90, 60, 35});
      break;
    }
  }
}

// A jigsaw's backdrop: the picture's box under the title, with the places
// of the four quarters marked on it, and the whole picture small beside it
// to show what to make.
void Painter::jigsawBackdrop(Canvas& c, Canvas& picture) {
  c.vgradient(0, 0, 1024, 768, {40, 50, 60}, {20, 26, 30});
  c.box(352, 114, 320, 320, 10, {70, 60, 50}, {50, 40, 30}, {200, 170, 100}, 4);
  const Rgba mark{200, 170, 100, 150};
  for (int k = 0; k <= 2; ++k) {
    c.line(362, 124 + 150 * k, 662, 124 + 150 * k, 2, mark);
    c.line(362 + 150 * k, 124, 362 + 150 * k, 424, 2, mark);
  }
  puzzleTitle(c, "Put the picture together", 512, 76);
  c.text(m_fonts.get(18), "The picture:", 195, 168, {230, 220, 200});
  c.box(114, 184, 162, 162, 4, {70, 60, 50}, {50, 40, 30}, {200, 170, 100}, 3);
  drawShrunk(c, picture, 120, 190, 150, 150);
}

// The jigsaws, each with a picture of its own cut into four quarters. Each
// piece is a picture-sized layer holding only its quarter; its strip look
// is the quarter at half size.
void Painter::jigsaw() {
  const auto quarter = [](Canvas& piece, Canvas& picture, int k) {
    const int qx = (k % 2) * 150, qy = (k / 2) * 150;
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 150; ++x) piece.blend(qx + x, qy + y, picture.get(qx + x, qy + y));
  };
  {
    // The easel's: turned quarters, and the picture shown once solved.
    Canvas picture(300, 300);
    drawJigsawPicture(picture, JigsawPicture::Easel);
    Canvas c(1024, 768);
    jigsawBackdrop(c, picture);
    save(c, "puzzles", "pz_jigsaw_bg");
    save(picture, "puzzles", "pz_jigsaw_end");
    for (int k = 0; k < 4; ++k) {
      Canvas piece(300, 300);
      quarter(piece, picture, k);
      save(piece, "puzzles", "pz_jigsaw_" + std::to_string(k));
    }
  }
  {
    // The frame's: its quarters wait in the strip below the board.
    Canvas picture(300, 300);
    drawJigsawPicture(picture, JigsawPicture::Frame);
    Canvas c(1024, 768);
    jigsawBackdrop(c, picture);
    save(c, "puzzles", "pz_jigsaw_strip_bg");
    for (int k = 0; k < 4; ++k) {
      Canvas piece(300, 300);
      quarter(piece, picture, k);
      save(piece, "puzzles", "pz_jigsaw_strip_" + std::to_string(k));
      const int qx = (k % 2) * 150, qy = (k / 2) * 150;
      Canvas small(75, 75);
      for (int y = 0; y < 75; ++y)
        for (int x = 0; x < 75; ++x) small.blend(x, y, picture.get(qx + 2 * x, qy + 2 * y));
      save(small, "puzzles", "pz_jigsaw_strip_" + std::to_string(k) + "_inv");
    }
  }
  {
    // The box's, the framework jigsaw: each quarter trimmed (so only the
    // quarter is scattered) on its 300 px canvas. The puzzle's offset is
    // the picture's corner on the screen (362, 124), where its quarters
    // fit, so the backdrop's canvas starts there and its pixels reach back
    // to the screen's corner. Its rule is the bar's line, not drawn here,
    // so that no quarter is scattered over it.
    Canvas picture(300, 300);
    drawJigsawPicture(picture, JigsawPicture::Box);
    for (int k = 0; k < 4; ++k) {
      Canvas piece(300, 300);
      quarter(piece, picture, k);
      saveTrimmed(piece, "puzzles", "pz2_jigsaw_" + std::to_string(k));
      // Its look while loose: a pale frame and a shadow, which a quarter
      // locked into the picture no longer has.
      const int qx = (k % 2) * 150, qy = (k / 2) * 150;
      Canvas loose(310, 310);
      for (int y = qy + 6; y < qy + 156; ++y)
        for (int x = qx + 6; x < qx + 156; ++x)
          if (x >= qx + 150 || y >= qy + 150) loose.blend(x, y, {0, 0, 0, 120});
      for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 150; ++x) {
          const bool rim = x < 3 || y < 3 || x >= 147 || y >= 147;
          loose.blend(qx + x, qy + y, rim ? Rgba{245, 235, 200} : picture.get(qx + x, qy + y));
        }
      saveTrimmed(loose, "puzzles", "pz2_jigsaw_" + std::to_string(k) + "_loose");
    }
    Canvas c(1024, 768);
    jigsawBackdrop(c, picture);
    save(c, "puzzles", "pz2_jigsaw_bg", {300, 300, -362, -124});
  }
}

}  // namespace makecontent
