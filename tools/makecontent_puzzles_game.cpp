// The game's own framework puzzles: riders, pairs to clear, colours, the
// route finder and the signs to paint.
#include "makecontent_painter.h"

namespace makecontent {

// The game's own framework puzzles of the back room: the four riders, the
// tiles to clear in sets, the colours to mix, the route finder's laptop
// and the signs to paint, with the room's things that start them.
void Painter::gamePuzzleTrees() {
  // Lays the backdrop and title that each puzzle board here starts from. The gradient covers the
  // full 1024 by 768 canvas, so call it before drawing anything else; x 512 is the middle of that
  // width.
  auto board = [&](Canvas& c, const char* title, Rgba top, Rgba bottom) {
    c.vgradient(0, 0, 1024, 768, top, bottom);
    puzzleTitle(c, title, 512, 100);
  };
  // Riders: four riders asleep and awake, their things and the lantern.
  {
    Canvas c(1024, 768);
    board(c, "Give each sleeping rider the thing that is theirs", {50, 44, 60}, {24, 20, 30});
    c.box(60, 500, 904, 150, 16, {120, 85, 55}, {90, 62, 40}, {60, 40, 25}, 4);
    save(c, "puzzles", "pz2_riders_bg");
  }
  const char* riders[] = {"war", "famine", "plague", "death"};
  // Runs in step with riders and riderColours: one index picks the file name part, the painted
  // label and the colour. Reorder all three together, and the switch that draws the gifts with
  // them.
  const char* names[] = {"War", "Famine", "Plague", "Death"};
  const Rgba riderColours[] = {{200, 60, 50}, {210, 170, 60}, {90, 160, 80}, {120, 130, 180}};
  for (int r = 0; r < 4; ++r)
    for (int awake = 0; awake < 2; ++awake) {
      Canvas c(160, 240);
      const Rgba body = awake ? riderColours[r] : mix(riderColours[r], {40, 40, 50}, 0.55);
      // The glow goes down first so that the body and head cover its middle and it shows round
      // them.
      if (awake) c.glow(80, 110, 80, 110, {255, 240, 180, 160});
      c.box(30, 90, 100, 110, 30, body, mix(body, {0, 0, 0}, 0.35), mix(body, {0, 0, 0}, 0.6), 3);
      c.disc(80, 60, 38, mix(body, {240, 220, 200}, 0.5));
      if (awake) {
        c.disc(66, 54, 5, {30, 20, 20});
        c.disc(94, 54, 5, {30, 20, 20});
        // The smile is eight short chords along a flattened arc from 0.15 pi to 0.85 pi. Since y
        // grows downwards, a positive sine lies below the centre: the ends sit near y 72 and the
        // middle at y 80, so the mouth curves up at its corners.
        for (int k = 0; k < 8; ++k) {
          const double a1 = kPi * (0.15 + 0.7 * k / 8.0), a2 = kPi * (0.15 + 0.7 * (k + 1) / 8.0);
          c.line(80 + 18 * std::cos(a1), 66 + 14 * std::sin(a1), 80 + 18 * std::cos(a2), 66 + 14 * std::sin(a2), 3,
                 {120, 30, 30});
        }
      } else {
        // Closed eyes: each stroke is centred where the awake face has its disc, at x 66 and x 94.
        c.line(58, 56, 74, 56, 3, {40, 30, 30});
        c.line(86, 56, 102, 56, 3, {40, 30, 30});
        c.text(m_fonts.get(22, true), "Z z", 130, 22, {220, 220, 255});
      }
      c.text(m_fonts.get(22, true), names[r], 80, 222, awake ? Rgba{255, 250, 220} : Rgba{190, 185, 170});
      // The sleeping look takes the bare name and the awake one a suffix, as in pz2_rider_war and
      // pz2_rider_war_happy.
      save(c, "puzzles", std::string("pz2_rider_") + riders[r] + (awake ? "_happy" : ""));
    }
  for (int r = 0; r < 4; ++r) {
    Canvas c(100, 100);
    // The slot's disc, and each thing inside it.
    c.disc(50, 50, 46, {240, 230, 200, 90});
    const Rgba k = riderColours[r];
    // The cases follow the order of riders, so the last index, 3 for "death", lands in the default
    // branch.
    switch (r) {
      case 0:  // a sword
        c.line(50, 20, 50, 64, 9, {215, 215, 225});
        c.line(34, 64, 66, 64, 8, k);
        c.line(50, 64, 50, 84, 8, mix(k, {0, 0, 0}, 0.4));
        break;
      case 1:  // a sheaf of wheat
        // Three stalks share a foot at (50, 84) and fan out to x 38, 50 and 62 at y 40; the ears
        // spread slightly wider, to x 36, 50 and 64.
        for (int s = -1; s <= 1; ++s) {
          c.line(50, 84, 50 + 12 * s, 40, 4, {160, 130, 50});
          c.ellipse(50 + 14 * s, 30, 7, 13, k);
        }
        break;
      case 2:  // a flask
        c.disc(50, 58, 26, k);
        c.box(42, 18, 16, 22, 3, {200, 220, 210}, {170, 190, 180}, {60, 80, 70}, 2);
        break;
      default:  // an hourglass
        c.polygon({{30, 22}, {70, 22}, {50, 50}}, k);
        c.polygon({{50, 50}, {70, 78}, {30, 78}}, k);
        c.line(28, 20, 72, 20, 5, {110, 80, 50});
        c.line(28, 80, 72, 80, 5, {110, 80, 50});
        break;
    }
    save(c, "puzzles", std::string("pz2_gift_") + riders[r]);
  }
  {
    Canvas c(100, 100);
    // Centred at (50, 50) like the disc behind each gift, and on a canvas of the same size, so the
    // two pictures line up when placed at the same spot.
    c.ring(50, 50, 40, 3, {240, 230, 200, 120});
    save(c, "puzzles", "pz2_gift_given");
  }
  for (int lit = 0; lit < 2; ++lit) {
    Canvas c(100, 130);
    if (lit) c.glow(50, 75, 50, 55, {255, 220, 120, 220});
    c.line(50, 0, 50, 22, 3, {90, 80, 70});
    c.box(22, 22, 56, 86, 10, lit ? Rgba{255, 230, 140} : Rgba{70, 70, 80}, lit ? Rgba{240, 180, 70} : Rgba{45, 45, 55},
          {40, 35, 30}, 4);
    c.box(30, 104, 40, 14, 3, {90, 80, 70}, {60, 55, 50}, {40, 35, 30}, 2);
    save(c, "puzzles", lit ? "pz2_riders_lamp_lit" : "pz2_riders_lamp");
  }

  // Remove pairs: a board of tiles in four kinds, each with its looks.
  {
    Canvas c(1024, 768);
    board(c, "Clear the board one kind at a time: click all its tiles", {44, 56, 50}, {20, 28, 24});
    c.box(272, 150, 480, 480, 18, {120, 95, 65}, {90, 70, 45}, {200, 170, 100}, 6);
    save(c, "puzzles", "pz2_rmvpairs_bg");
  }
  const char* kinds[] = {"sun", "moon", "star", "leaf"};
  const char* looks[] = {"", "_sel", "_wrong", "_ok"};
  // One edge colour for each entry of looks, in the same order: plain, selected, wrong, right.
  const Rgba edges[] = {{90, 70, 40}, {250, 220, 60}, {230, 50, 40}, {70, 200, 80}};
  for (int k = 0; k < 4; ++k)
    for (int l = 0; l < 4; ++l) {
      Canvas c(120, 120);
      // The face changes just for the wrong and right looks. A selected tile keeps the plain face
      // and is told apart by its yellow edge, 8 wide instead of 3.
      const Rgba face = l == 2 ? Rgba{250, 210, 200} : l == 3 ? Rgba{215, 245, 210} : Rgba{245, 235, 210};
      c.box(2, 2, 116, 116, 12, face, mix(face, {0, 0, 0}, 0.12), edges[l], l ? 8 : 3);
      switch (k) {
        case 0:
          for (int ray = 0; ray < 12; ++ray) {
            const double a = ray * kPi / 6;
            c.line(60 + 26 * std::cos(a), 60 + 26 * std::sin(a), 60 + 40 * std::cos(a), 60 + 40 * std::sin(a), 4,
                   {240, 170, 30});
          }
          c.disc(60, 60, 22, {250, 200, 40});
          break;
        case 1:
          c.crescent(60, 60, 34, 76, 50, 30, {120, 130, 170});
          break;
        case 2: {
          std::vector<std::pair<double, double>> pts;
          for (int p = 0; p < 10; ++p) {
            // Ten corners, 36 degrees apart, alternate between radius 40 and 16 to make a
            // five-pointed star. Starting at minus 90 degrees puts the first point straight up, at
            // (60, 22); the next corner is an inner one, near (69, 49).
            const double a = -kPi / 2 + p * kPi / 5, r = p % 2 ? 16 : 40;
            pts.push_back({60 + r * std::cos(a), 62 + r * std::sin(a)});
          }
          c.polygon(pts, {230, 120, 40});
          break;
        }
        default:
          c.ellipse(60, 56, 20, 36, {70, 160, 60});
          c.line(60, 24, 60, 100, 3, {40, 100, 40});
          break;
      }
      save(c, "puzzles", std::string("pz2_rp_") + kinds[k] + looks[l]);
    }

  // Colours: the painting with its three blank patches, the bowls in
  // each colour and the three paint pots.
  const char* colourNames[] = {"red", "blue", "yellow", "violet", "orange", "green"};
  // The order matters: the first three are the colours of the paint pots, the last three those of
  // the painting's patches. The loops below pick each group by index, and the room's paint pots
  // reuse the first three.
  const Rgba colours[] = {{210, 50, 40}, {50, 90, 210}, {240, 210, 50}, {140, 70, 180}, {240, 140, 40}, {60, 160, 70}};
  {
    Canvas c(1024, 768);
    board(c, "Mix the three colours the painting lacks", {60, 50, 44}, {28, 22, 20});
    c.box(150, 340, 724, 200, 20, {130, 95, 60}, {100, 70, 45}, {60, 40, 25}, 4);
    save(c, "puzzles", "pz2_colors_bg");
  }
  {
    Canvas c(300, 200);
    c.box(0, 0, 300, 200, 6, {170, 120, 60}, {120, 80, 40}, {70, 45, 20}, 4);
    c.vgradient(14, 14, 272, 172, {180, 210, 240}, {240, 240, 220});
    // The hill: the top of a wide ellipse, inside the frame.
    std::vector<std::pair<double, double>> hill;
    for (int x = 14; x <= 286; x += 2) {
      // The ellipse is centred at (150, 200), 170 wide and 50 high from its centre. With x kept to
      // 14..286, u stays within 0.8 either way, so the root never gets a negative number. The
      // crest is at y 150 and falls to y 170 at both sides.
      const double u = (x - 150) / 170.0;
      hill.push_back({x, 200 - 50 * std::sqrt(1 - u * u)});
    }
    // Closes the outline along y 186, the bottom of the sky (14 + 172). The crest ran left to
    // right, so the right corner must come first; swapped, the outline would cross itself.
    hill.push_back({286, 186});
    hill.push_back({14, 186});
    c.polygon(hill, {120, 170, 90});
    save(c, "puzzles", "pz2_col_painting");
  }
  for (int k = 3; k < 6; ++k)
    for (int done = 0; done < 2; ++done) {
      Canvas c(80, 80);
      // An unfilled patch is pale and shows its wanted colour in its edge and label; a finished
      // one is filled with that colour and takes a white label.
      if (done)
        c.box(0, 0, 80, 80, 8, colours[k], mix(colours[k], {0, 0, 0}, 0.25), mix(colours[k], {0, 0, 0}, 0.5), 3);
      else
        c.box(0, 0, 80, 80, 8, {225, 225, 220}, {200, 200, 195}, colours[k], 5);
      c.text(m_fonts.get(16, true), colourNames[k], 40, 40, done ? Rgba{255, 255, 255} : colours[k],
             done ? Rgba{0, 0, 0, 200} : Rgba{255, 255, 255, 200});
      save(c, "puzzles", std::string("pz2_col_patch_") + colourNames[k] + (done ? "_done" : ""));
    }
  // Index -1 stands for the empty bowl. It must be tested before colours or colourNames is
  // indexed, as both choices below do.
  for (int k = -1; k < 6; ++k) {
    Canvas c(160, 110);
    c.ellipse(80, 60, 78, 46, {215, 210, 200});
    // The ellipses are painted from the outside in: bowl, rim, then contents. In another order the
    // larger ones would hide the smaller.
    c.ellipse(80, 44, 72, 27, {150, 145, 140});
    c.ellipse(80, 44, 68, 23, k < 0 ? Rgba{120, 115, 110} : colours[k]);
    save(c, "puzzles", std::string("pz2_col_bowl_") + (k < 0 ? "empty" : colourNames[k]));
  }
  for (int k = 0; k < 3; ++k) {
    Canvas c(100, 110);
    c.box(10, 20, 80, 86, 12, {230, 225, 215}, {200, 195, 185}, {90, 80, 70}, 3);
    c.box(4, 8, 92, 20, 6, mix(colours[k], {0, 0, 0}, 0.3), mix(colours[k], {0, 0, 0}, 0.5), {40, 30, 20}, 2);
    c.disc(50, 64, 28, colours[k]);
    save(c, "puzzles", std::string("pz2_col_pot_") + colourNames[k]);
  }

  // The route finder: a laptop whose map lacks two squares, the squares
  // of the strip, the gaps' faint looks and the two arrows.
  const Rgba grass = {150, 200, 120}, road = {120, 115, 110}, river = {70, 130, 210};
  {
    Canvas c(1024, 768);
    board(c, "Find the two squares that complete the route", {40, 46, 56}, {18, 22, 28});
    // The body, and its base under it as wide and inside the board's frame
    // (above the bar at y 684).
    c.box(112, 120, 800, 520, 24, {70, 72, 80}, {45, 46, 52}, {20, 20, 24}, 5);
    c.box(112, 630, 800, 34, 10, {90, 92, 100}, {60, 62, 70}, {20, 20, 24}, 3);
    c.vgradient(152, 150, 720, 470, {30, 60, 90}, {20, 40, 60});
    c.box(182, 160, 660, 290, 6, grass, mix(grass, {0, 0, 0}, 0.1), {40, 70, 40}, 2);
    // The river fills x 642 to 682 over the map's full height. That matches the bridge square,
    // whose water lies 30 to 70 from its left edge, once the square is placed at x 612.
    c.box(642, 160, 40, 290, 0, river, river, river, 0);
    // The road stops where the two missing 100 by 100 squares belong. The curve fits with its
    // corner at (312, 210), joining the left road at (312, 260) to the lower one at (362, 310).
    // The bridge fits at (612, 290), joining (612, 340) to (712, 340). Moving a road end means
    // moving its square too.
    c.line(182, 260, 312, 260, 24, road);
    c.line(362, 310, 362, 340, 24, road);
    c.line(362, 340, 612, 340, 24, road);
    c.line(712, 340, 842, 340, 24, road);
    c.disc(200, 260, 12, {220, 60, 50});
    c.disc(826, 340, 12, {60, 180, 70});
    c.box(232, 465, 560, 130, 10, {50, 70, 90}, {40, 55, 70}, {120, 150, 180}, 3);
    save(c, "puzzles", "pz2_gps_bg");
  }
  // Draws one map square at the canvas origin. The alpha goes to every colour used, so the same
  // drawing serves the solid squares of the strip (255) and the faint hints in the gaps (70).
  auto square = [&](Canvas& c, const std::string& kind, int alpha) {
    auto a = [&](Rgba x) { return Rgba{x.r, x.g, x.b, alpha}; };
    c.box(0, 0, 100, 100, 4, a(grass), a(mix(grass, {0, 0, 0}, 0.1)), a({40, 70, 40}), 2);
    // The bridge and the dead end draw their own roads and return early; the other kinds are built
    // up from shared arms below.
    if (kind == "bridge") {
      c.box(30, 0, 40, 100, 0, a(river), a(river), a(river), 0);
      c.line(0, 50, 100, 50, 24, a(road));
      c.line(26, 36, 74, 36, 4, a({110, 70, 40}));
      c.line(26, 64, 74, 64, 4, a({110, 70, 40}));
      return;
    }
    if (kind == "end") {
      c.line(0, 50, 50, 50, 24, a(road));
      c.disc(50, 50, 16, a({200, 90, 60}));
      return;
    }
    // Roads meet the edges at their middles so that neighbouring squares join. The first stroke
    // runs from the left edge, stopping at the centre for a curve; curve, tee and cross add an arm
    // down, and the cross one up. "straight" is not tested for by name: it is what remains with no
    // arm added.
    c.line(0, 50, kind == "curve" ? 50 : 100, 50, 24, a(road));
    if (kind == "curve" || kind == "tee" || kind == "cross") c.line(50, 50, 50, 100, 24, a(road));
    if (kind == "cross") c.line(50, 0, 50, 50, 24, a(road));
  };
  for (const char* kind : {"straight", "curve", "cross", "tee", "end", "bridge"}) {
    Canvas c(100, 100);
    square(c, kind, 255);
    save(c, "puzzles", std::string("pz2_gps_tile_") + kind);
  }
  for (const char* kind : {"curve", "bridge"}) {
    Canvas c(100, 100);
    c.box(0, 0, 100, 100, 4, {40, 50, 40}, {30, 40, 30}, {250, 230, 120}, 3);
    square(c, kind, 70);
    c.text(m_fonts.get(40, true), "?", 50, 50, {250, 230, 120});
    save(c, "puzzles", std::string("pz2_gps_gap_") + kind);
  }
  for (int forward = 0; forward < 2; ++forward) {
    Canvas c(1024, 768);
    // Each arrow's flat side touches an end of the strip box, which spans x 232 to 792: 806 - 14
    // is 792 and 218 + 14 is 232. The sign d mirrors the shape, and y 530 is the strip's middle.
    const double x = forward ? 806 : 218, d = forward ? 1 : -1;
    c.polygon({{x - 14 * d, 502}, {x + 22 * d, 530}, {x - 14 * d, 558}}, {250, 220, 110});
    save(c, "puzzles", forward ? "pz_gps_arrow_1_normal" : "pz_gps_arrow_2_normal");
  }

  // Symbol paint: a ring and a square, each a band in four flat-coloured
  // sections, its faint guide, its painted look and its brush.
  {
    Canvas c(1024, 768);
    board(c, "Paint each sign in one stroke round its guide", {60, 56, 48}, {30, 28, 24});
    c.box(130, 220, 764, 400, 20, {235, 225, 200}, {215, 200, 170}, {200, 170, 100}, 6);
    c.text(m_fonts.get(20), "First the ring, then the square", 512, 150, {230, 220, 200});
    save(c, "puzzles", "pz2_symbolpaint_bg");
  }
  // Both signs share the height and the band's inner and outer size. The ring then spans x 190 to
  // 450 and the square x 574 to 834, both inside the panel.
  const double rcx = 320, scx = 704, cy = 420, inner = 80, outer = 130;
  auto inRing = [&](double x, double y) {
    const double r = std::hypot(x - rcx, y - cy);
    return r >= inner && r <= outer;
  };
  auto inSquare = [&](double x, double y) {
    // Taking the larger of the two axis distances makes the band square. A point 120 right and 120
    // down of the centre gives 120 and counts as inside, though it lies about 170 away in a
    // straight line.
    const double m = std::max(std::fabs(x - scx), std::fabs(y - cy));
    return m >= inner && m <= outer;
  };
  for (int s = 0; s < 2; ++s) {
    const double cx = s ? scx : rcx;
    auto in = [&](double x, double y) { return s ? inSquare(x, y) : inRing(x, y); };
    const Rgba paint = s ? Rgba{60, 90, 200} : Rgba{190, 60, 50};
    Canvas mask(1024, 768), guide(1024, 768), solved(1024, 768);
    const Rgba sections[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    // One test at each pixel's centre decides all three pictures, so mask, guide and painted look
    // cover exactly the same pixels.
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x) {
        if (!in(x + 0.5, y + 0.5)) continue;
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        // The quarters run clockwise from the upper left: red, green, blue, yellow. For the ring,
        // pixel (420, 380) has dx 100.5 and dy -39.5, so it is green. The half-pixel offset keeps
        // dx and dy from being zero.
        mask.set(x, y, sections[dy < 0 ? (dx < 0 ? 0 : 1) : (dx < 0 ? 3 : 2)]);
        guide.set(x, y, {150, 140, 120, 150});
        solved.set(x, y, paint);
      }
    save(mask, "puzzles", "pz2_sp_mask_" + std::to_string(s + 1));
    save(guide, "puzzles", "pz2_sp_guide_" + std::to_string(s + 1));
    save(solved, "puzzles", "pz2_sp_solved_" + std::to_string(s + 1));
    Canvas brush(12, 12);
    brush.disc(6, 6, 5.5, mix(paint, {0, 0, 0}, 0.2));
    save(brush, "puzzles", "pz2_sp_brush_" + std::to_string(s + 1));
  }

  // The room's things, on the wall under the frame: paint pots (colours),
  // a small laptop (route finder), four figures (riders), a sheet with a
  // sign and a brush (symbol paint) and a tray of sign tiles (remove pairs).
  const int y = 388;
  {
    Canvas c(1024, 768);
    for (int k = 0; k < 3; ++k) {
      // Pots are 24 wide and stand 27 apart; each lid is drawn after its pot, 2 wider on either
      // side, to cover the pot's top.
      c.box(110 + 27 * k, y + 30, 24, 44, 5, {225, 220, 210}, {195, 190, 180}, {80, 70, 60}, 2);
      c.disc(122 + 27 * k, y + 54, 8, colours[k]);
      c.box(108 + 27 * k, y + 22, 28, 10, 3, colours[k], mix(colours[k], {0, 0, 0}, 0.4), {40, 30, 20}, 1);
    }
    saveTrimmed(c, "case1", "paintpots");
  }
  {
    Canvas c(1024, 768);
    c.box(208, y + 12, 76, 52, 5, {70, 72, 80}, {45, 46, 52}, {20, 20, 24}, 3);
    c.box(214, y + 18, 64, 40, 2, grass, mix(grass, {0, 0, 0}, 0.1), {40, 70, 40}, 1);
    c.line(218, y + 38, 274, y + 38, 5, road);
    c.box(200, y + 62, 92, 12, 4, {90, 92, 100}, {60, 62, 70}, {20, 20, 24}, 2);
    saveTrimmed(c, "case1", "laptop");
  }
  {
    Canvas c(1024, 768);
    for (int r = 0; r < 4; ++r) {
      const int x = 306 + 21 * r;
      c.box(x, y + 34, 18, 38, 6, riderColours[r], mix(riderColours[r], {0, 0, 0}, 0.35), {40, 30, 20}, 1);
      c.disc(x + 9, y + 26, 8, mix(riderColours[r], {240, 220, 200}, 0.5));
    }
    saveTrimmed(c, "case1", "figurines");
  }
  {
    Canvas c(1024, 768);
    c.box(398, y + 10, 66, 64, 2, {240, 232, 210}, {220, 210, 185}, {150, 130, 100}, 2);
    // Small copies of the two signs, in the same red and blue as the paints above.
    c.ring(420, y + 42, 12, 4, {190, 60, 50});
    c.box(436, y + 30, 22, 22, 0, {60, 90, 200}, {60, 90, 200}, {60, 90, 200}, 0);
    // A paper-coloured box over the middle of the blue one leaves a band 5 wide. Change it along
    // with the sheet's colour.
    c.box(441, y + 35, 12, 12, 0, {240, 232, 210}, {240, 232, 210}, {240, 232, 210}, 0);
    c.line(470, y + 8, 456, y + 62, 5, {150, 100, 50});
    c.line(456, y + 62, 454, y + 70, 6, {60, 40, 30});
    saveTrimmed(c, "case1", "signpaper");
  }
  {
    Canvas c(1024, 768);
    // A tray of its puzzle's tiles, laid as its board is: three rows of
    // moons, suns, leaves and stars.
    c.box(492, y + 6, 80, 76, 6, {120, 85, 55}, {90, 62, 40}, {60, 40, 25}, 2);
    const char* layout = "mslzmslzs";  // moon, sun, leaf, star (z)
    for (int k = 0; k < 9; ++k) {
      // The layout is read row by row, so it needs nine letters. Index 5 is column 2 of row 1: its
      // tile is at x 545, y 422 and holds a sun. mx and my are the centre of the 20 wide tile.
      const int tx = 499 + 23 * (k % 3), ty = y + 11 + 23 * (k / 3), mx = tx + 10, my = ty + 10;
      c.box(tx, ty, 20, 20, 3, {240, 232, 210}, {220, 210, 185}, {110, 90, 60}, 1);
      switch (layout[k]) {
        case 's': c.disc(mx, my, 6, {245, 190, 50}); break;
        case 'm': c.crescent(mx, my, 7, mx + 4, my - 3, 6, {110, 120, 170}); break;
        case 'l': c.ellipse(mx, my, 4, 7, {70, 160, 60}); break;
        default: {
          std::vector<std::pair<double, double>> pts;
          for (int p = 0; p < 10; ++p) {
            const double a = -kPi / 2 + p * kPi / 5, r = p % 2 ? 3 : 8;
            pts.push_back({mx + r * std::cos(a), my + 1 + r * std::sin(a)});
          }
          c.polygon(pts, {230, 120, 40});
          break;
        }
      }
    }
    saveTrimmed(c, "case1", "tokentray");
  }
}

}  // namespace makecontent
