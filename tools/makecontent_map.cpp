// The case map and its location buttons.
#include "makecontent_painter.h"

namespace makecontent {

namespace {

struct Location {
  const char* image;
  const char* label;
  int x, y;
};
constexpr Location kLocations[] = {
    {"loc_bridge", "Old bridge", 300, 420}, {"loc_mill", "Water mill", 690, 300}, {"loc_room", "Back room", 830, 580},
    {"loc_archive", "Archives", 170, 230}, {"loc_chapel", "Chapel", 600, 500}, {"loc_belfry", "Belfry", 905, 150}};

}  // namespace

// The case map: land, a river, paths between the locations.
void Painter::caseMap() {
  {
    Canvas c(1024, 768);
    c.vgradient(0, 0, 1024, 768, {150, 170, 110}, {110, 130, 80});
    Random r(40);
    for (int i = 0; i < 60; ++i) c.glow(r.range(0, 1024), r.range(0, 768), r.range(20, 70), r.range(20, 70), {80, 110, 60, 80});
    std::vector<std::pair<double, double>> river;
    for (int y = 0; y <= 768; y += 16) river.push_back({470 + 60 * std::sin(y / 120.0), double(y)});
    for (size_t i = 1; i < river.size(); ++i)
      c.line(river[i - 1].first, river[i - 1].second, river[i].first, river[i].second, 34, {70, 120, 180});
    // Dashed paths. They run below the places: no dash under a place's
    // picture, which shows through when the place is done and dimmed.
    auto underPlace = [](double x, double y) {
      for (const Location& l : kLocations)
        if (std::hypot(x - l.x, y - l.y) < 64) return true;
      return false;
    };
    auto path = [&](double x1, double y1, double x2, double y2) {
      int n = static_cast<int>(std::hypot(x2 - x1, y2 - y1) / 24);
      for (int k = 0; k < n; k += 2) {
        const double ax = x1 + (x2 - x1) * k / n, ay = y1 + (y2 - y1) * k / n;
        const double bx = x1 + (x2 - x1) * (k + 1) / n, by = y1 + (y2 - y1) * (k + 1) / n;
        if (!underPlace(ax, ay) && !underPlace(bx, by)) c.line(ax, ay, bx, by, 6, {120, 80, 40});
      }
    };
    path(100, 700, 300, 420);
    path(300, 420, 690, 300);
    path(690, 300, 880, 170);
    path(300, 420, 560, 490);
    for (int t = 0; t < 25; ++t) {
      double x = r.range(20, 1000), y = r.range(40, 740);
      if (std::fabs(x - 480) < 90) continue;
      // Clear of the plate, the locations and their names.
      bool clear = !(x > 250 && x < 775 && y < 150) && !(std::fabs(x - 620) < 110 && y > 665);
      for (const Location& l : kLocations)
        if (std::fabs(x - l.x) < 80 && y > l.y - 60 && y < l.y + 165) clear = false;
      if (!clear) continue;
      tree(c, x, y, 50, {40, 80, 40}, r);
    }
    // The village's name on the land by the river (the case's plate
    // takes the top of the screen).
    c.text(m_fonts.get(22, true), "Brightwell", 620, 690, {60, 40, 20}, {240, 225, 190, 160});
    // Compass rose.
    c.polygon({{950, 640}, {960, 680}, {950, 720}, {940, 680}}, {60, 40, 30});
    c.polygon({{910, 680}, {950, 670}, {990, 680}, {950, 690}}, {60, 40, 30});
    c.text(m_fonts.get(16, true), "N", 950, 626, {255, 255, 255});
    save(c, "case1", "case01_map");
  }
  {
    // The case's plate, drawn at (0, 0) over the map: a screen canvas
    // with the plate at the top middle.
    Canvas c(1024, 768);
    c.box(282, 14, 460, 70, 14, {240, 225, 190}, {200, 180, 140}, {110, 80, 40}, 4);
    c.text(m_fonts.get(28, true), "Case 1: The Drowned Bell", 512, 49, {90, 50, 30}, {0, 0, 0, 0});
    saveTrimmed(c, "case1", "case01_map_label");
  }
  {
    Canvas c(16, 16);  // the emitters' spark
    c.glow(8, 8, 8, 8, {255, 240, 160, 255});
    c.disc(8, 8, 2, {255, 255, 255});
    save(c, "case1", "spark");
  }
  {
    // A done place's tick, set on its dimmed picture.
    Canvas c(40, 40);
    c.disc(20, 20, 18, {70, 150, 70});
    c.ring(20, 20, 18, 3, {30, 80, 30});
    c.line(11, 20, 17, 27, 5, {255, 255, 255});
    c.line(17, 27, 29, 12, 5, {255, 255, 255});
    save(c, "case1", "map_done_tick");
  }
  const char* suffix[] = {"", "_p", "_h"};
  int li = 0;
  for (const Location& l : kLocations) {
    for (int s = 0; s < 3; ++s) {
      Canvas c(1024, 768);
      Rgba roof = s == 2 ? Rgba{230, 120, 80} : Rgba{170, 60, 40};
      int d = s == 1 ? 3 : 0;
      if (s == 2) c.glow(l.x, l.y, 90, 80, {255, 240, 150, 160});
      c.disc(l.x + d, l.y + d, 52, s == 1 ? Rgba{180, 150, 100} : Rgba{240, 220, 170});
      c.ring(l.x + d, l.y + d, 52, 5, {110, 70, 30});
      if (li == 0) {  // a deck on an arch, all inside the round frame
        c.line(l.x - 36 + d, l.y - 4 + d, l.x + 36 + d, l.y - 4 + d, 8, {120, 90, 60});
        c.ring(l.x + d, l.y + 20 + d, 22, 6, {120, 90, 60});
      } else if (li == 2) {  // a door with a puzzle star
        c.box(l.x - 20 + d, l.y - 30 + d, 40, 58, 6, {120, 80, 50}, {80, 50, 30}, {50, 30, 20}, 3);
        c.disc(l.x + 12 + d, l.y + d, 4, {240, 210, 120});
        c.polygon({{l.x + d + 0.0, l.y - 22.0 + d}, {l.x + 6.0 + d, l.y - 10.0 + d}, {l.x + d + 0.0, l.y + 2.0 + d},
                   {l.x - 6.0 + d, l.y - 10.0 + d}},
                  roof);
      } else if (li == 3) {  // a bookcase lit by a lantern
        c.box(l.x - 28 + d, l.y - 30 + d, 44, 60, 3, {90, 60, 40}, {70, 45, 30}, {40, 25, 15}, 2);
        for (int row = 0; row < 3; ++row)
          for (int b = 0; b < 5; ++b)
            c.box(l.x - 24 + b * 8 + d, l.y - 26 + row * 19 + d, 6, 15, 1,
                  b % 2 ? Rgba{60, 90, 150} : Rgba{150, 50, 50}, {40, 30, 30}, {30, 20, 15}, 1);
        c.glow(l.x + 28 + d, l.y - 4 + d, 14, 14, {255, 220, 120, 200});
        c.disc(l.x + 28 + d, l.y - 4 + d, 6, s == 2 ? Rgba{255, 250, 200} : Rgba{250, 210, 110});
        c.ring(l.x + 28 + d, l.y - 4 + d, 9, 2, {70, 50, 30});
      } else if (li == 4) {  // a chapel with its cross
        c.box(l.x - 26 + d, l.y - 6 + d, 52, 36, 3, {215, 210, 200}, {175, 170, 160}, {80, 70, 60}, 2);
        c.polygon({{l.x - 32.0 + d, l.y - 6.0 + d}, {l.x + d + 0.0, l.y - 30.0 + d}, {l.x + 32.0 + d, l.y - 6.0 + d}}, roof);
        c.line(l.x + d, l.y - 46 + d, l.x + d, l.y - 28 + d, 4, {90, 60, 40});
        c.line(l.x - 7 + d, l.y - 40 + d, l.x + 7 + d, l.y - 40 + d, 4, {90, 60, 40});
        c.box(l.x - 7 + d, l.y + 8 + d, 14, 22, 5, {110, 75, 45}, {90, 60, 35}, {50, 35, 20}, 1);
      } else if (li == 5) {  // a tower with its bell
        c.box(l.x - 16 + d, l.y - 26 + d, 32, 60, 2, {200, 190, 175}, {160, 150, 140}, {80, 70, 60}, 2);
        c.polygon({{l.x - 22.0 + d, l.y - 26.0 + d}, {l.x + d + 0.0, l.y - 46.0 + d}, {l.x + 22.0 + d, l.y - 26.0 + d}}, roof);
        c.box(l.x - 9 + d, l.y - 18 + d, 18, 20, 4, {60, 50, 45}, {40, 35, 30}, {40, 35, 30}, 1);
        c.polygon({{l.x + d + 0.0, l.y - 16.0 + d}, {l.x + 7.0 + d, l.y + d + 0.0}, {l.x - 7.0 + d, l.y + d + 0.0}},
                  {220, 180, 80});
      } else {
        c.box(l.x - 24 + d, l.y - 8 + d, 48, 36, 3, {220, 200, 160}, {180, 160, 120}, {80, 60, 40}, 2);
        c.polygon({{l.x - 30.0 + d, l.y - 8.0 + d}, {l.x + d + 0.0, l.y - 34.0 + d}, {l.x + 30.0 + d, l.y - 8.0 + d}}, roof);
        c.ring(l.x + 32 + d, l.y + 10 + d, 14, 4, {90, 60, 40});
      }
      // Trimmed: the map centres the location's name under the picture's
      // painted box.
      saveTrimmed(c, "case1", std::string(l.image) + suffix[s]);
    }
    ++li;
  }
}

}  // namespace makecontent
