// The dark archives, the strongbox close-up and the leaves of the wind.
#include <algorithm>
#include <cmath>

#include "makecontent_painter.h"

namespace makecontent {

// The top shelf's top: its tallest books (90 rows) end below the band at the
// top where a place's name is shown as it is entered.
constexpr int kTopShelf = 168;

// The dark archives (two object sets, the darkness and the spotlight's
// frame), the strongbox close-up, and the leaves of the wind.
void Painter::archives() {
  {
    Canvas c(1024, 768);
    c.vgradient(0, 0, 1024, 768, {70, 55, 45}, {40, 30, 25});
    for (int row = 0; row < 4; ++row) {
      const int y = kTopShelf + row * 150;
      c.box(60, y, 904, 16, 3, {130, 95, 60}, {100, 70, 45}, {50, 35, 20}, 2);
      Random r(70 + row);
      // The books stand on the shelf's top.
      for (int x = 70; x < 950; x += static_cast<int>(r.range(14, 24))) {
        const int h = static_cast<int>(r.range(50, 90));
        c.box(x, y - h, 12, h, 2, mix({120, 40, 40}, {40, 70, 120}, r.next()), mix({90, 30, 30}, {30, 50, 90}, r.next()),
              {30, 20, 15}, 1);
      }
    }
    save(c, "case1", "c01_04c_bg");
  }
  {
    Canvas c(1024, 768);
    c.fill({5, 5, 15, 240});
    save(c, "case1", "c01_04c_overlay");
  }
  {
    // The lantern's light: the frame laid on the hole is the darkness of the
    // overlay at its edge, thinning smoothly to clear in an oval round the
    // pointer, so the light has no edge and the hole no corners.
    const int w = 280, h = 220;
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
        const double t = std::clamp((std::sqrt(dx * dx + dy * dy) - 0.6) / 0.4, 0.0, 1.0);
        const double dark = t * t * (3 - 2 * t);
        if (dark > 0) c.blend(x, y, {5, 5, 15, static_cast<int>(std::lround(240 * dark))});
      }
    save(c, "case1", "c01_04c_hole");
  }
  // The archives' items in both sets, each lying on a shelf: "<name>_<set>_p"
  // and "<name>_<set>_f", both scene-sized (a find pulses where it lay).
  struct SetItem {
    const char* name;
    const char* set;
    Rgba colour;
    int x, y;
  } setItems[] = {{"book", "a", {60, 120, 200}, 300, kTopShelf + 244},   {"book", "b", {200, 60, 60}, 700, kTopShelf + 394},
                  {"scroll", "a", {230, 220, 170}, 820, kTopShelf + 106}, {"scroll", "b", {230, 220, 170}, 180, kTopShelf + 406}};
  for (const SetItem& it : setItems) {
    Canvas c(64, 64);
    if (std::string(it.name) == "book") {
      c.box(12, 10, 40, 46, 4, it.colour, mix(it.colour, {0, 0, 0}, 0.4), {40, 30, 20}, 2);
      c.line(18, 14, 18, 52, 3, {240, 220, 150});
    } else {
      c.box(8, 20, 48, 24, 10, it.colour, mix(it.colour, {120, 100, 60}, 0.3), {120, 90, 50}, 2);
      c.disc(32, 32, 6, {180, 40, 40});
    }
    const std::string base = std::string(it.name) + "_" + it.set;
    Canvas placed(1024, 768);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) placed.blend(it.x + x, it.y + y, c.get(x, y));
    save(placed, "case1", base + "_f");
    save(placed, "case1", base + "_p");
  }
  {
    Canvas c(16, 10);
    c.ellipse(8, 5, 7, 4, {150, 170, 60});
    c.line(1, 5, 15, 5, 1, {90, 110, 40});
    save(c, "case1", "leaf");
  }
  // The close-up close button (the strongbox close-up is the chapel's).
  const char* closeNames[] = {"interface_zoomin_close_normal", "interface_zoomin_close_pressed",
                              "interface_zoomin_close_highlight"};
  for (int s = 0; s < 3; ++s) {
    Canvas c(48, 48);
    c.disc(24, 24, 22, s == 2 ? Rgba{220, 90, 70} : Rgba{180, 60, 40});
    c.line(14 + s, 14 + s, 34 + s, 34 + s, 5, {255, 240, 220});
    c.line(34 + s, 14 + s, 14 + s, 34 + s, 5, {255, 240, 220});
    save(c, "common", closeNames[s]);
  }
}

}  // namespace makecontent
