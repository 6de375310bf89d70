// The old bridge and the water mill: their scenes and items, the mill's
// cupboard close-up and the inventory used on them.
#include <cstdint>
#include <vector>

#include "makecontent_painter.h"

namespace makecontent {

namespace {

// The frames of the mill wheel's turn (see wheel.anim).
constexpr int kWheelTurnFrames = 6;

// The top rows of the cupboard close-up's three shelves.
constexpr int kCupboardShelves[] = {264, 374, 484};

// The bridge's posts: their centres from x 220 every 60 up to 820, from
// under the deck down into the near bank.
constexpr int kBridgePostFirst = 220, kBridgePostStep = 60, kBridgePostEnd = 820, kBridgePostWidth = 14,
              kBridgePostTop = 430, kBridgePostBottom = 560;

// Clears a screen-sized picture where the bridge's posts stand, so what it
// shows lies behind them.
void behindPosts(Canvas& c) {
  for (int x = kBridgePostFirst; x < kBridgePostEnd; x += kBridgePostStep)
    for (int y = kBridgePostTop; y <= kBridgePostBottom; ++y)
      for (int dx = -kBridgePostWidth / 2; dx < kBridgePostWidth / 2; ++dx) c.set(x + dx, y, {0, 0, 0, 0});
}

// The rope of the tied boat: from the post's side (880, 466) it sags
// towards the water and runs to the boat's iron ring at (600, 472), its
// end through the ring hanging down. The post draws all of it and the boat
// the same pixels over its hull, so they join whichever lies on top.
void mooringRope(Canvas& c) {
  const Rgba rope{196, 156, 96}, shade{120, 88, 48};
  std::vector<std::pair<double, double>> path;
  for (int k = 0; k <= 24; ++k) {
    const double t = k / 24.0;
    path.push_back({880 - 280 * t, 466 + 6 * t + 22 * std::sin(kPi * t)});
  }
  path.push_back({597, 481});
  path.push_back({593, 492});
  Canvas drawn(c.w(), c.h());
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i + 1 < path.size(); ++i)
      drawn.line(path[i].first, path[i].second, path[i + 1].first, path[i + 1].second, pass ? 4 : 6,
                 pass ? rope : shade);
  behindPosts(drawn);
  for (int y = 0; y < c.h(); ++y)
    for (int x = 0; x < c.w(); ++x) c.blend(x, y, drawn.get(x, y));
}

// The water wheel's hub at (cx, cy), turned by the angle: dull and rusty;
// oiled, it is dark and wet with a sheen, and drips run from it (the sheen
// and the drips stay where they are as the wheel turns).
void wheelHub(Canvas& c, double cx, double cy, bool oiled, double turn) {
  c.disc(cx, cy, 44, oiled ? Rgba{70, 55, 40} : Rgba{120, 92, 66});
  c.ring(cx, cy, 32, 7, oiled ? Rgba{190, 150, 80} : Rgba{150, 110, 76});
  for (int k = 0; k < 8; ++k) {
    const double a = turn + k * kPi / 4;
    c.disc(cx + 38 * std::cos(a), cy + 38 * std::sin(a), 4.5, oiled ? Rgba{200, 200, 210} : Rgba{150, 80, 40});
  }
  c.disc(cx, cy, 12, oiled ? Rgba{150, 115, 60} : Rgba{70, 50, 34});
  if (oiled) c.disc(cx, cy, 5, {40, 30, 20});
  if (!oiled) {
    Random r(80);
    for (int i = 0; i < 14; ++i) {
      const double a = r.range(0, 2 * kPi), d = r.range(16, 40);
      c.disc(cx + d * std::cos(a), cy + d * std::sin(a), r.range(2, 4), {170, 84, 40, 200});
    }
    return;
  }
  // The sheen: bright arcs on the upper left, and oil running down.
  for (int k = 0; k < 8; ++k) {
    const double a = kPi * (1.05 + 0.05 * k), b = a + 0.05 * kPi;
    c.line(cx + 26 * std::cos(a), cy + 26 * std::sin(a), cx + 26 * std::cos(b), cy + 26 * std::sin(b), 3,
           {255, 245, 200, 200});
    c.line(cx + 18 * std::cos(a + 0.2), cy + 18 * std::sin(a + 0.2), cx + 18 * std::cos(b + 0.2),
           cy + 18 * std::sin(b + 0.2), 2, {255, 245, 200, 140});
  }
  for (int d = 0; d < 3; ++d) {
    const double x = cx - 14 + 14 * d, top = cy + 40 - 4 * (d % 2), len = 14 + 8 * (d % 2);
    c.line(x, top, x, top + len, 3, {40, 34, 20, 230});
    c.disc(x, top + len + 2, 3.5, {50, 42, 24, 240});
  }
}

// The three barrels standing in front of the mill's wheel.
void millBarrels(Canvas& c) {
  for (int i = 0; i < 3; ++i) c.box(600 + i * 110, 380, 80, 120, 20, {130, 90, 50}, {90, 60, 30}, {50, 30, 20}, 4);
}

// The mill's water wheel at (cx, cy), turned by the angle: its dark back,
// eight spokes, the rim and a paddle at each spoke's end (paddles between
// the spokes would seem to stand still as the frames loop), the hub on top;
// the barrels before it are left out, so they stay in front. It looks the
// same every eighth of a turn.
void waterWheel(Canvas& c, double cx, double cy, bool oiled, double turn) {
  const Rgba wood{140, 110, 80}, dark{100, 76, 52};
  c.disc(cx, cy, 180, {90, 70, 50});
  for (int k = 0; k < 8; ++k) {
    const double a = turn + k * kPi / 4;
    c.line(cx, cy, cx + 160 * std::cos(a), cy + 160 * std::sin(a), 12, wood);
  }
  c.ring(cx, cy, 158, 12, dark);
  for (int k = 0; k < 8; ++k) {
    const double a = turn + k * kPi / 4;
    c.line(cx + 146 * std::cos(a), cy + 146 * std::sin(a), cx + 168 * std::cos(a), cy + 168 * std::sin(a), 16, dark);
  }
  wheelHub(c, cx, cy, oiled, turn);
  Canvas barrels(c.w(), c.h());
  millBarrels(barrels);
  for (int y = 0; y < c.h(); ++y)
    for (int x = 0; x < c.w(); ++x)
      if (barrels.get(x, y).a > 0) c.set(x, y, {0, 0, 0, 0});
}

// River-green verdigris over brass already drawn in the box (x, y, w, h):
// ragged patches from a smooth noise of the given grain, thicker towards
// the rim (by `rim`), where the bell lay longest in the water. Only the
// brass's opaque pixels are tinted, so its outline and its clapper's dark
// stay.
void verdigris(Canvas& c, int x0, int y0, int w, int h, double grain, double rim, uint32_t seed) {
  Random r(seed);
  const int gw = static_cast<int>(w / grain) + 2, gh = static_cast<int>(h / grain) + 2;
  std::vector<double> field(gw * gh), shade(gw * gh);
  for (double& v : field) v = r.next();
  for (double& v : shade) v = r.next();
  auto smooth = [&](const std::vector<double>& f, double fx, double fy) {
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = fx - ix, ty = fy - iy, sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    auto at = [&](int i, int j) { return f[std::min(j, gh - 1) * gw + std::min(i, gw - 1)]; };
    return (at(ix, iy) * (1 - sx) + at(ix + 1, iy) * sx) * (1 - sy) +
           (at(ix, iy + 1) * (1 - sx) + at(ix + 1, iy + 1) * sx) * sy;
  };
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      const Rgba under = c.get(x, y);
      if (under.a < 250 || under.r < 120) continue;
      const double fx = (x - x0) / grain, fy = (y - y0) / grain;
      const double v = 0.7 * smooth(field, fx, fy) + 0.3 * smooth(field, fx * 2.3 + 1.7, fy * 2.3 + 0.9) +
                       rim * (y - y0) / h;
      const double cover = std::clamp((v - 0.62) / 0.12, 0.0, 1.0) * 0.8;
      if (cover <= 0) continue;
      c.blend(x, y, mix({64, 138, 108}, {122, 178, 140}, smooth(shade, fx, fy)), cover);
    }
}

// The oil can of the mill's cupboard, as the bag and the shelf show it:
// bright tin with a red band, its spout up to the right.
void oilCan(Canvas& oil) {
  oil.line(40, 26, 58, 10, 5, {200, 210, 220});
  oil.box(14, 20, 30, 36, 6, {215, 225, 235}, {160, 175, 190}, {70, 70, 80}, 2);
  oil.box(16, 34, 26, 8, 0, {200, 60, 50}, {170, 40, 35}, {0, 0, 0, 0}, 0);
  oil.disc(29, 16, 6, {185, 195, 205});
}

}  // namespace

// A hidden-object scene: a painted room and its items.
void Painter::scenes() {
  {
    Canvas c(1024, 768);
    c.vgradient(0, 0, 1024, 420, {120, 160, 210}, {200, 210, 220});
    c.vgradient(0, 420, 1024, 348, {90, 120, 70}, {50, 70, 40});
    for (int y = 430; y < 768; y += 30) c.line(0, y, 1024, y, 1, {60, 90, 50, 120});
    c.polygon({{0, 460}, {1024, 440}, {1024, 520}, {0, 540}}, {70, 120, 170});
    // Clutter to hide the items among: stones, reeds, tufts of grass. The
    // tufts grow on the banks, never on the water; the far bank's stand
    // behind the bridge, the near bank's below its deck.
    Random r(50);
    auto tuft = [&](double x, double y) {
      for (int k = -2; k <= 2; ++k) c.line(x, y, x + k * 5 + r.range(-3, 3), y - r.range(15, 35), 2, {40, 90, 40});
    };
    for (int i = 0; i < 14; ++i) tuft(r.range(0, 1024), r.range(432, 446));
    c.box(200, 380, 620, 50, 8, {150, 110, 70}, {110, 80, 50}, {70, 50, 30}, 3);
    for (int x = kBridgePostFirst; x < kBridgePostEnd; x += kBridgePostStep)
      c.line(x, kBridgePostTop, x, kBridgePostBottom, kBridgePostWidth, {110, 80, 50});
    for (int i = 0; i < 40; ++i)
      c.ellipse(r.range(0, 1024), r.range(560, 760), r.range(10, 30), r.range(6, 16),
                mix({110, 110, 100}, {160, 150, 130}, r.next()));
    for (int i = 0; i < 56; ++i) tuft(r.range(0, 1024), r.range(580, 768));
    for (int i = 0; i < 8; ++i) c.glow(r.range(0, 1024), r.range(60, 300), r.range(60, 140), r.range(20, 40), {255, 255, 255, 150});
    save(c, "case1", "c01_01a_bg");
  }
  {
    Canvas c(1024, 768);
    c.vgradient(0, 0, 1024, 768, {110, 80, 60}, {70, 50, 40});
    for (int x = 0; x < 1024; x += 90) c.line(x, 0, x, 768, 3, {60, 40, 30});
    // The wheel as the back room shows it; in the mill the wheel's item
    // covers it.
    c.disc(760, 300, 180, {90, 70, 50});
    for (int k = 0; k < 8; ++k)
      c.line(760, 300, 760 + 170 * std::cos(k * kPi / 4), 300 + 170 * std::sin(k * kPi / 4), 12, {140, 110, 80});
    c.box(80, 500, 420, 200, 6, {160, 120, 80}, {120, 90, 60}, {60, 40, 30}, 4);
    // Sacks, barrels and shelves.
    c.box(100, 100, 360, 14, 3, {150, 110, 70}, {120, 90, 60}, {60, 40, 30}, 2);
    c.box(100, 200, 360, 14, 3, {150, 110, 70}, {120, 90, 60}, {60, 40, 30}, 2);
    Random r(60);
    for (int i = 0; i < 9; ++i) {
      double x = 120 + i * 38;
      c.box(static_cast<int>(x), 60, 26, 40, 4, mix({120, 140, 160}, {200, 160, 100}, r.next()), {90, 80, 70}, {50, 40, 30}, 2);
      const double radius = r.range(10, 16);  // fruit lying on the lower shelf
      c.disc(x + 14, 200 - radius, radius, mix({180, 60, 50}, {90, 130, 70}, r.next()));
    }
    for (int i = 0; i < 6; ++i) {
      double x = r.range(540, 980), y = r.range(540, 700);
      c.ellipse(x, y, 40, 55, {200, 180, 130});
      c.line(x - 10, y - 50, x + 10, y - 50, 6, {140, 110, 70});
    }
    millBarrels(c);
    save(c, "case1", "c01_02a_bg");
  }
  // Each item: "<name>_p" (the item at its place in the scene, scene-sized)
  // and "<name>_f" the same: a found thing pulses and fades where it lay.
  struct Item {
    const char* name;
    int kind;
    Rgba colour;
    int x, y;
  } items[] = {{"key", 0, {230, 190, 60}, 260, 600},   {"bell", 1, {200, 150, 60}, 700, 340},
               {"feather", 2, {240, 240, 250}, 520, 610}, {"cup", 3, {200, 80, 70}, 180, 520},
               {"coin", 4, {250, 210, 90}, 380, 560},  {"candle", 5, {250, 240, 210}, 493, 190},
               {"jarshelf", 6, {200, 60, 60}, 860, 560}, {"tilebox", 7, {230, 170, 40}, 60, 360}};
  for (const Item& it : items) {
    Canvas c(64, 64);
    switch (it.kind) {
      case 0:
        c.ring(18, 32, 12, 6, it.colour);
        c.line(30, 32, 58, 32, 6, it.colour);
        c.line(50, 32, 50, 44, 5, it.colour);
        break;
      case 1:
        c.polygon({{32, 6}, {50, 46}, {14, 46}}, it.colour);
        verdigris(c, 12, 4, 40, 46, 8, 0.12, 15);
        c.disc(32, 50, 6, {90, 60, 20});
        break;
      case 2:
        c.ellipse(32, 30, 10, 26, it.colour);
        c.line(32, 6, 32, 60, 2, {120, 120, 130});
        break;
      case 3:
        c.box(16, 18, 30, 36, 6, it.colour, mix(it.colour, {0, 0, 0}, 0.4), {80, 30, 20}, 2);
        c.ring(50, 34, 8, 4, it.colour);
        break;
      case 4:
        c.disc(32, 32, 20, it.colour);
        c.ring(32, 32, 15, 2, {160, 120, 40});
        break;
      case 6:  // three jars: starts the SwapSort puzzle
        for (int j = 0; j < 3; ++j) c.box(4 + 20 * j, 24, 16, 34, 4, mix(it.colour, {60, 160, 200}, j * 0.4), it.colour, {40, 30, 20}, 2);
        break;
      case 7:  // a box of tiles: starts the RemovePairs puzzle
        c.box(6, 14, 52, 40, 6, {240, 230, 200}, {200, 190, 160}, {90, 70, 40}, 2);
        c.disc(22, 34, 8, it.colour);
        c.disc(42, 34, 8, it.colour);
        break;
      default:
        c.box(24, 20, 16, 40, 4, it.colour, {220, 210, 180}, {150, 140, 120}, 2);
        c.glow(32, 12, 10, 14, {255, 200, 80, 220});
        break;
    }
    Canvas placed(1024, 768);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) placed.blend(it.x + x, it.y + y, c.get(x, y));
    save(placed, "case1", std::string(it.name) + "_f");
    save(placed, "case1", std::string(it.name) + "_p");
    // The bridge's things look the same once the rope is taken and once the
    // boat is tied.
    const std::string name = it.name;
    if (name == "key" || name == "bell" || name == "feather")
      for (const char* set : {"_loose", "_tied"}) {
        save(placed, "case1", name + set + "_f");
        save(placed, "case1", name + set + "_p");
      }
    // The mill's things look the same once the wheel is oiled.
    if (name == "cup" || name == "coin" || name == "candle") {
      save(placed, "case1", name + "_oiled_f");
      save(placed, "case1", name + "_oiled_p");
    }
  }
  {
    // The feather's pop-up picture: the feather large in its frame.
    Canvas c(240, 240);
    const double x0 = 44, y0 = 214, x1 = 204, y1 = 24;  // the quill's end, the tip
    const double len = std::hypot(x1 - x0, y1 - y0), ux = (x1 - x0) / len, uy = (y1 - y0) / len;
    auto at = [&](double t, double side) {
      return std::make_pair(x0 + ux * len * t - uy * side, y0 + uy * len * t + ux * side);
    };
    auto halfWidth = [](double t) { return t < 0.16 ? 0.0 : 42 * std::pow(std::sin(kPi * (t - 0.16) / 0.84), 0.7); };
    std::vector<std::pair<double, double>> vane;
    for (int i = 0; i <= 40; ++i) vane.push_back(at(0.16 + 0.84 * i / 40.0, halfWidth(0.16 + 0.84 * i / 40.0)));
    for (int i = 40; i >= 0; --i) vane.push_back(at(0.16 + 0.84 * i / 40.0, -halfWidth(0.16 + 0.84 * i / 40.0) * 0.8));
    c.polygon(vane, {240, 240, 248});
    for (int i = 2; i < 26; ++i) {  // the barbs, slanting to the tip
      const double t = 0.16 + 0.8 * i / 26.0;
      for (double side : {1.0, -0.8}) {
        const auto a = at(t, 0), b = at(t + 0.07, side * halfWidth(t + 0.07) * 0.95);
        c.line(a.first, a.second, b.first, b.second, 1.5, {196, 198, 214});
      }
    }
    const auto tip = at(1.0, 0);
    c.line(x0, y0, tip.first, tip.second, 4, {150, 150, 166});
    save(c, "case1", "feather_popup");
  }
  {
    // The key's pop-up picture: the old key large in its frame, its bow to
    // the left, its bit hanging down at the right.
    Canvas c(240, 240);
    const Rgba gold{230, 190, 60}, dark{150, 110, 30};
    c.ring(66, 120, 36, 17, dark);
    c.ring(66, 120, 36, 12, gold);
    c.line(100, 120, 212, 120, 18, dark);
    c.line(100, 120, 212, 120, 12, gold);
    for (const int x : {176, 200}) {
      c.line(x, 120, x, 164, 16, dark);
      c.line(x, 120, x, 162, 10, gold);
    }
    c.disc(54, 108, 6, {250, 230, 150});
    save(c, "case1", "key_popup");
  }
  {
    // The bell's pop-up picture: the small bell large in its frame, hanging
    // from its loop, its clapper showing below the rim.
    Canvas c(240, 240);
    const Rgba brass{200, 150, 60}, dark{130, 90, 30};
    c.ring(120, 40, 16, 7, dark);
    c.polygon({{120, 46}, {150, 62}, {164, 150}, {188, 186}, {52, 186}, {76, 150}, {90, 62}}, dark);
    c.polygon({{120, 52}, {145, 66}, {158, 150}, {178, 180}, {62, 180}, {82, 150}, {95, 66}}, brass);
    c.polygon({{104, 70}, {112, 64}, {100, 168}, {86, 172}}, {236, 200, 120});
    c.box(52, 178, 136, 12, 6, brass, dark, dark, 2);
    // Still green from the river where it lay.
    verdigris(c, 50, 44, 140, 148, 22, 0.3, 15);
    c.disc(120, 204, 14, {90, 60, 20});
    save(c, "case1", "bell_popup");
  }
  {
    // The mill's cup large in its frame, its handle ringed on the right.
    Canvas c(240, 240);
    const Rgba red{200, 80, 70}, dark{120, 48, 42};
    c.ring(172, 120, 30, 14, dark);
    c.ring(172, 120, 30, 8, red);
    c.box(48, 44, 112, 152, 16, red, dark, {80, 30, 20}, 4);
    c.box(64, 56, 14, 124, 6, {236, 150, 130}, red, red, 0);
    save(c, "case1", "cup_popup");
  }
  {
    // The mill's coin large in its frame, its rim ringed inside its edge.
    Canvas c(240, 240);
    c.disc(120, 120, 92, {170, 130, 40});
    c.disc(120, 120, 86, {250, 210, 90});
    c.ring(120, 120, 66, 5, {160, 120, 40});
    c.disc(96, 92, 14, {255, 240, 170});
    save(c, "case1", "coin_popup");
  }
  {
    // The mill's candle large in its frame, burning.
    Canvas c(240, 240);
    c.glow(120, 56, 40, 48, {255, 200, 80, 200});
    c.ellipse(120, 58, 12, 26, {255, 220, 120});
    c.ellipse(120, 66, 6, 14, {255, 250, 220});
    c.line(120, 84, 120, 96, 3, {60, 40, 30});
    c.box(92, 94, 56, 126, 8, {250, 240, 210}, {220, 210, 180}, {150, 140, 120}, 3);
    save(c, "case1", "candle_popup");
  }
}

// The sample case's inventory: the rope of the bridge's boat, the mill's
// cupboard close-up with the oil can and nails, and the places they are
// used on.
void Painter::sampleInventory() {
  // A coil of rope lying flat, its loose end hanging out: loops of twisted
  // strands, within the slot's picture with a margin all round. The boat
  // shows the same coil until it is taken.
  Canvas coil(64, 64);
  {
    Canvas& c = coil;
    const Rgba rope{196, 156, 96}, shade{120, 88, 48};
    auto strand = [&](double cx, double cy, double rx, double ry, double from, double to) {
      const int n = 28;
      for (int i = 0; i < n; ++i) {
        const double a = from + (to - from) * i / n, b = from + (to - from) * (i + 1) / n;
        const double x1 = cx + rx * std::cos(a), y1 = cy + ry * std::sin(a);
        const double x2 = cx + rx * std::cos(b), y2 = cy + ry * std::sin(b);
        c.line(x1, y1, x2, y2, 7, shade);
        c.line(x1, y1, x2, y2, 5, rope);
        if (i % 2 == 0) c.line(x1 - 1.5, y1 - 2, x1 + 1.5, y1 + 2, 1.2, shade);
      }
    };
    for (int k = 0; k < 3; ++k) strand(30, 34 - 7 * k, 20 - 2 * k, 9 - k, 0, 2 * kPi);
    strand(44, 42, 8, 8, -0.5 * kPi, 0.35 * kPi);
    c.line(48, 48, 54, 52, 1.5, shade);
    c.line(48, 48, 50, 54, 1.5, shade);
    save(c, "case1", "rope");
    Canvas oil(64, 64);
    oilCan(oil);  // bright: it stands out on the bag's dark slots
    save(oil, "case1", "oilcan");
    Canvas nail(64, 64);  // two nails lying crossed
    nail.line(14, 16, 36, 54, 5, {170, 170, 180});
    nail.ellipse(13, 15, 9, 4, {140, 140, 150});
    nail.line(50, 12, 30, 52, 5, {185, 185, 195});
    nail.ellipse(51, 11, 9, 4, {150, 150, 160});
    save(nail, "case1", "nail");
  }
  {
    // The close-up's close button (the frame is the one puzzles have too).
    const char* states[] = {"normal", "pressed", "highlight"};
    for (int s = 0; s < 3; ++s) {
      Canvas close(40, 40);
      Rgba face = s == 2 ? Rgba{200, 80, 70} : Rgba{160, 50, 40};
      close.disc(20, 20, 18, face);
      close.line(12, 12, 28, 28, 4, {250, 230, 210});
      close.line(28, 12, 12, 28, 4, {250, 230, 210});
      save(close, "case1", std::string("interface_zoomin_close_") + states[s]);
    }
  }
  struct Placed {
    const char* name;
    int kind, x, y;
  } placed[] = {{"boat", 0, 520, 440}, {"post", 1, 880, 420}, {"cupboard", 2, 470, 250}, {"wheel", 3, 720, 260}};
  for (const Placed& p : placed) {
    Canvas c(1024, 768);
    auto drawHull = [&] {
      c.polygon({{p.x + 0.0, p.y + 20.0}, {p.x + 160.0, p.y + 20.0}, {p.x + 130.0, p.y + 60.0}, {p.x + 30.0, p.y + 60.0}},
                {120, 80, 40});
      c.line(p.x + 10, p.y + 22, p.x + 150, p.y + 22, 4, {80, 50, 25});
      c.ring(p.x + 80, p.y + 32, 6, 2.5, {60, 60, 66});
      behindPosts(c);
    };
    switch (p.kind) {
      case 0:
        // The hull and its iron mooring ring; the rope lies coiled above
        // the ring, between two of the bridge's posts, until it is taken.
        drawHull();
        saveTrimmed(c, "case1", "boat_loose");
        {
          Canvas rope(1024, 768);
          mooringRope(rope);
          for (int y = p.y; y < p.y + 64; ++y)
            for (int x = p.x; x < p.x + 150; ++x) c.blend(x, y, rope.get(x, y));
          saveTrimmed(c, "case1", "boat_tied");
          c.fill({0, 0, 0, 0});
          drawHull();
        }
        for (int y = 0; y < 64; ++y)
          for (int x = 0; x < 64; ++x) c.blend(p.x + 58 + x, p.y - 16 + y, coil.get(x, y));
        behindPosts(c);
        break;
      case 1:
        c.box(p.x, p.y, 26, 120, 6, {130, 95, 60}, {90, 60, 35}, {50, 35, 20}, 3);
        break;
      case 2:
        c.box(p.x, p.y, 110, 140, 8, {140, 100, 60}, {100, 70, 40}, {60, 40, 20}, 4);
        c.line(p.x + 55, p.y + 8, p.x + 55, p.y + 132, 3, {60, 40, 20});
        c.disc(p.x + 47, p.y + 70, 5, {220, 190, 90});
        c.disc(p.x + 63, p.y + 70, 5, {220, 190, 90});
        break;
      default:
        waterWheel(c, p.x + 40, p.y + 40, false, 0);
        break;
    }
    saveTrimmed(c, "case1", p.name);
    if (p.kind == 2) {
      // Emptied ("cupboard_open", the second sequence of cupboard.anim): both
      // doors swung wide; the jars the close-up shows stay on the shelves.
      c.fill({0, 0, 0, 0});
      c.box(p.x, p.y, 110, 140, 8, {140, 100, 60}, {100, 70, 40}, {60, 40, 20}, 4);
      c.box(p.x + 8, p.y + 8, 94, 124, 2, {55, 38, 22}, {40, 27, 15}, {60, 40, 20}, 1);
      for (int s = 1; s < 3; ++s) c.line(p.x + 8, p.y + 8 + 41 * s, p.x + 102, p.y + 8 + 41 * s, 4, {120, 85, 50});
      Random jars(71);
      for (int s = 0; s < 3; ++s) {
        const int shelf = p.y + 47 + 41 * s;  // each shelf's top, the jars standing on it
        for (int x = p.x + 12 + static_cast<int>(jars.range(0, 6)); x < p.x + 92;) {
          const int w = static_cast<int>(jars.range(9, 13)), h = static_cast<int>(jars.range(14, 24));
          if (x + w > p.x + 100) break;
          c.box(x, shelf - h, w, h, 2, mix({130, 150, 170}, {210, 170, 110}, jars.next()), {90, 80, 70}, {50, 40, 30},
                1);
          c.box(x + 1, shelf - h - 3, w - 2, 4, 1, {150, 110, 70}, {110, 80, 50}, {60, 40, 30}, 1);
          x += w + static_cast<int>(jars.range(3, 9));
        }
      }
      for (int side = 0; side < 2; ++side) {
        const double hinge = side ? p.x + 110.0 : p.x, edge = side ? p.x + 140.0 : p.x - 30.0;
        c.polygon({{hinge, p.y + 0.0}, {edge, p.y + 12.0}, {edge, p.y + 128.0}, {hinge, p.y + 140.0}}, {60, 40, 20});
        c.polygon({{hinge + (side ? 2 : -2), p.y + 4.0}, {edge + (side ? -3 : 3), p.y + 15.0},
                   {edge + (side ? -3 : 3), p.y + 125.0}, {hinge + (side ? 2 : -2), p.y + 136.0}},
                  {130, 92, 55});
        c.disc(edge + (side ? -9 : 9), p.y + 70, 5, {220, 190, 90});
      }
      saveTrimmed(c, "case1", "cupboard_open");
    }
    // Oiled, the wheel turns: the frames of one eighth of a turn, which
    // "wheel.anim" plays round and round.
    for (int f = 0; p.kind == 3 && f < kWheelTurnFrames; ++f) {
      c.fill({0, 0, 0, 0});
      waterWheel(c, p.x + 40, p.y + 40, true, f * (kPi / 4) / kWheelTurnFrames);
      saveTrimmed(c, "case1", "wheel_turn_" + std::to_string(f + 1));
    }
    if (p.kind == 1) saveTrimmed(c, "case1", "post_loose");
    // The bridge once the boat is tied: the boat as it was, the post with
    // the rope wound round it and running to the boat's ring.
    if (p.kind == 1) {
      const Rgba rope{196, 156, 96}, shade{120, 88, 48};
      for (int k = 0; k < 3; ++k) {
        const double y = p.y + 34 + 9 * k;
        c.line(p.x - 2, y + 6, p.x + 28, y, 6, rope);
        c.line(p.x - 2, y + 9, p.x + 28, y + 3, 1.5, shade);
      }
      mooringRope(c);
      saveTrimmed(c, "case1", "post_tied");
    }
  }
  {
    // The close-up's picture filling the frame: three shelves with jars
    // standing on them (the rag on the top shelf and the oil can on the
    // bottom one are kept clear).
    const int ax = CloseUpArea::kX, ay = CloseUpArea::kY, aw = CloseUpArea::kW, ah = CloseUpArea::kH;
    Canvas c(1024, 768);
    c.vgradient(ax, ay, aw, ah, {120, 90, 60}, {80, 60, 40});
    const int left = ax + 20, right = ax + aw - 20;
    for (int top : kCupboardShelves)
      c.box(left, top, right - left, 14, 3, {150, 110, 70}, {110, 80, 50}, {60, 40, 30}, 2);
    Random r(70);
    const struct {
      int shelf, left, right;
    } kept[] = {{0, 320, 404}, {2, 626, 678}};
    for (int s = 0; s < 3; ++s)
      for (int x = left + 12 + static_cast<int>(r.range(0, 20)); x < right - 40;) {
        const int w = static_cast<int>(r.range(20, 30)), h = static_cast<int>(r.range(22, 40));
        bool clear = true;
        for (const auto& k : kept) clear = clear && !(k.shelf == s && x < k.right && x + w > k.left);
        if (clear) {
          const int y = kCupboardShelves[s] - h;
          c.box(x, y, w, h, 4, mix({130, 150, 170}, {210, 170, 110}, r.next()), {90, 80, 70}, {50, 40, 30}, 2);
          c.box(x + 2, y - 5, w - 4, 7, 2, {150, 110, 70}, {110, 80, 50}, {60, 40, 30}, 1);
        }
        x += w + static_cast<int>(r.range(6, 30));
      }
    saveTrimmed(c, "case1", "c01_02b_bg");
  }
  // The rag hangs over the top shelf's front edge; the oil can (the item
  // "jar", the name saved records know it by) stands on the bottom shelf,
  // as the bag shows it.
  {
    Canvas c(64, 64);
    const Rgba cloth{200, 60, 60}, fold{150, 40, 40};
    c.polygon({{6, 14}, {12, 8}, {30, 6}, {50, 9}, {58, 14}, {57, 32}, {55, 47}, {47, 51}, {39, 46}, {31, 53},
               {21, 47}, {12, 51}, {7, 34}},
              cloth);
    for (int x : {18, 32, 46}) c.line(x, 16, x + 2, 46, 2, fold);
    c.line(7, 14, 57, 14, 2, fold);
    Canvas placed(1024, 768);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) placed.blend(330 + x, kCupboardShelves[0] - 14 + y, c.get(x, y));
    saveTrimmed(placed, "case1", "rag_f");
    saveTrimmed(placed, "case1", "rag_p");
  }
  {
    Canvas c(64, 64);
    oilCan(c);
    Canvas placed(1024, 768);
    const int bottom = c.paintedBox().bottom;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) placed.blend(620 + x, kCupboardShelves[2] - 1 - bottom + y, c.get(x, y));
    saveTrimmed(placed, "case1", "jar_f");
    saveTrimmed(placed, "case1", "jar_p");
  }
}

}  // namespace makecontent
