// The chapel and its belfry: their scenes, the chapel's things, the niche
// close-up with its hatch, and the belfry's strongbox.
#include "makecontent_painter.h"

namespace makecontent {

namespace {

// The things in a close-up keep their places in the middle of its picture.
constexpr int kCloseUpX = 212, kCloseUpY = 184;
constexpr int kAreaX = CloseUpArea::kX, kAreaY = CloseUpArea::kY, kAreaW = CloseUpArea::kW, kAreaH = CloseUpArea::kH;

void stoneWall(Canvas& c, int x0, int y0, int w, int h, Rgba top, Rgba bottom, Random& r) {
  c.vgradient(x0, y0, w, h, top, bottom);
  for (int y = y0; y < y0 + h; y += 40) {
    c.line(x0, y, x0 + w, y, 2, {60, 55, 65, 160});
    const int shift = ((y - y0) / 40) % 2 ? 35 : 0;
    for (int x = x0 + shift; x < x0 + w; x += 70) c.line(x, y, x, std::min(y + 40, y0 + h), 2, {60, 55, 65, 160});
  }
  for (int i = 0; i < w * h / 6000; ++i)
    c.glow(r.range(x0, x0 + w), r.range(y0, y0 + h), r.range(8, 24), r.range(6, 16), {40, 35, 45, 40});
}

}  // namespace

void Painter::chapel() {
  Random r(90);
  {
    Canvas c(1024, 768);
    stoneWall(c, 0, 0, 1024, 560, {130, 125, 140}, {95, 90, 105}, r);
    c.vgradient(0, 560, 1024, 208, {110, 100, 90}, {70, 60, 55});
    for (int y = 580; y < 768; y += 46) c.line(0, y, 1024, y, 2, {60, 50, 45});
    // Arched windows with evening light.
    for (int x : {110, 300}) {
      c.box(x, 90, 100, 190, 4, {240, 200, 140}, {160, 120, 160}, {70, 60, 60}, 6);
      c.disc(x + 50, 92, 50, {240, 200, 140});
      c.ring(x + 50, 92, 50, 6, {70, 60, 60});
      c.line(x + 50, 50, x + 50, 280, 4, {70, 60, 60});
      c.line(x, 190, x + 100, 190, 4, {70, 60, 60});
      c.glow(x + 50, 330, 90, 40, {255, 220, 160, 60});
    }
    // The altar, its cloth and candles.
    c.box(402, 400, 220, 140, 6, {200, 190, 170}, {150, 140, 120}, {80, 70, 60}, 3);
    c.box(396, 392, 232, 40, 4, {240, 235, 225}, {215, 205, 190}, {120, 100, 90}, 2);
    c.line(512, 432, 512, 540, 10, {150, 40, 50});
    for (int x : {430, 594}) {
      c.box(x - 6, 340, 12, 52, 3, {250, 245, 225}, {220, 210, 190}, {150, 140, 120}, 1);
      c.glow(x, 332, 10, 14, {255, 210, 120, 230});
    }
    c.line(512, 250, 512, 390, 8, {200, 160, 70});
    c.line(476, 290, 548, 290, 8, {200, 160, 70});
    // The lectern the journal lies on.
    c.polygon({{150, 470}, {250, 470}, {230, 560}, {170, 560}}, {120, 80, 50});
    c.box(190, 560, 20, 60, 2, {110, 75, 45}, {90, 60, 35}, {50, 35, 20}, 1);
    // Pews to either side.
    for (int row = 0; row < 2; ++row)
      for (int side = 0; side < 2; ++side) {
        const int x = side ? 600 : 60, y = 610 + row * 70;
        c.box(x, y, 360, 22, 4, {140, 95, 60}, {110, 75, 45}, {60, 40, 25}, 2);
        c.box(x, y - 40, 360, 14, 3, {130, 90, 55}, {100, 70, 40}, {60, 40, 25}, 2);
      }
    save(c, "case1", "c01_03a_bg");
  }
  {
    // The journal (the item "diary"): an open book on the lectern.
    Canvas c(1024, 768);
    c.polygon({{152, 452}, {200, 462}, {200, 486}, {148, 476}}, {245, 235, 210});
    c.polygon({{200, 462}, {248, 452}, {252, 476}, {200, 486}}, {240, 228, 200});
    c.line(200, 462, 200, 486, 3, {110, 60, 40});
    for (int k = 0; k < 3; ++k) {
      c.line(160, 462 + k * 6, 192, 469 + k * 6, 1, {90, 80, 110});
      c.line(208, 469 + k * 6, 242, 462 + k * 6, 1, {90, 80, 110});
    }
    c.line(200, 486, 204, 510, 3, {170, 30, 40});
    saveTrimmed(c, "case1", "diary");
    // The brass plaque on the wall.
    Canvas plaque(1024, 768);
    plaque.box(650, 200, 130, 64, 6, {220, 180, 90}, {170, 130, 60}, {100, 70, 30}, 3);
    plaque.text(m_fonts.get(16, true), "Belfry", 715, 222, {80, 50, 20}, {0, 0, 0, 0});
    plaque.text(m_fonts.get(12), "up the tower stair", 715, 244, {80, 50, 20}, {0, 0, 0, 0});
    saveTrimmed(plaque, "case1", "plaque");
    // The niche: a dark arch in the wall with a little stone bell.
    Canvas niche(1024, 768);
    // An arch: the rim's circle, the dark inside over its lower half.
    niche.disc(855, 332, 55, {150, 140, 150});
    niche.disc(855, 332, 50, {50, 45, 55});
    niche.box(800, 330, 110, 130, 6, {50, 45, 55}, {30, 28, 35}, {150, 140, 150}, 5);
    niche.box(805, 326, 100, 20, 1, {50, 45, 55}, {50, 45, 55}, {50, 45, 55}, 0);
    niche.polygon({{855, 370}, {880, 430}, {830, 430}}, {170, 160, 150});
    niche.disc(855, 436, 7, {120, 110, 100});
    saveTrimmed(niche, "case1", "niche");
  }
  {
    // The bell rope, hanging from the roof.
    Canvas c(1024, 768);
    for (int y = 0; y < 330; y += 12) c.line(960 + (y / 12 % 2 ? 2 : -2), y, 960 + (y / 12 % 2 ? -2 : 2), y + 12, 7, {190, 150, 90});
    c.ellipse(960, 345, 14, 22, {170, 30, 40});
    for (int k = -2; k <= 2; ++k) c.line(960 + k * 5, 350, 960 + k * 7, 380, 3, {150, 20, 30});
    saveTrimmed(c, "case1", "bellrope_p");
    saveTrimmed(c, "case1", "bellrope_f");  // found, it pulses where it hangs
  }
  {
    // The niche close-up: the stone arch and the hatch behind it.
    Canvas c(1024, 768);
    stoneWall(c, kAreaX, kAreaY, kAreaW, kAreaH, {110, 105, 120}, {70, 65, 80}, r);
    c.box(kCloseUpX - 40, kCloseUpY - 20, 680, 440, 60, {0, 0, 0, 0}, {0, 0, 0, 0}, {60, 55, 65}, 10);
    c.text(m_fonts.get(18, true), "Behind the niche", 512, kCloseUpY + 28, {240, 230, 210});
    saveTrimmed(c, "case1", "c01_03a_niche_bg");
    Canvas hatch(1024, 768);
    hatch.box(432, 300, 160, 150, 8, {150, 105, 65}, {110, 75, 45}, {60, 40, 25}, 4);
    for (int x = 462; x < 592; x += 32) hatch.line(x, 304, x, 446, 3, {90, 60, 35});
    hatch.ring(512, 375, 16, 5, {200, 180, 120});
    saveTrimmed(hatch, "case1", "hatch");
    // Opened ("hatch_open", the second sequence of hatch.anim): the door
    // swung back to the left on its hinges, the stair climbing in the dark.
    Canvas open(1024, 768);
    open.box(432, 300, 160, 150, 8, {45, 35, 30}, {25, 20, 18}, {60, 40, 25}, 4);
    for (int k = 0; k < 5; ++k) {
      const int y = 430 - k * 26, x = 448 + k * 14;
      open.box(x, y, 128 - k * 14, 10, 2, {120, 100, 80}, {90, 72, 56}, {50, 40, 30}, 1);
    }
    open.polygon({{432, 300}, {392, 318}, {392, 436}, {432, 450}}, {60, 40, 25});
    open.polygon({{430, 306}, {396, 321}, {396, 432}, {430, 444}}, {150, 105, 65});
    for (int k = 1; k < 4; ++k) open.line(430 - 9 * k, 306 + 4 * k, 430 - 9 * k, 444 - 3 * k, 3, {90, 60, 35});
    open.ring(404, 378, 9, 4, {200, 180, 120});
    saveTrimmed(open, "case1", "hatch_open");
  }
  {
    // The belfry: beams, the great bell's empty frame, louvres with sky.
    Canvas c(1024, 768);
    c.vgradient(0, 0, 1024, 768, {90, 70, 55}, {55, 40, 30});
    for (int x : {60, 300, 724, 964}) c.box(x - 15, 0, 30, 768, 2, {120, 85, 55}, {90, 60, 40}, {50, 35, 20}, 2);
    c.box(0, 120, 1024, 30, 2, {120, 85, 55}, {90, 60, 40}, {50, 35, 20}, 2);
    for (int x : {140, 800})
      for (int y = 200; y < 420; y += 36) {
        c.box(x, y, 120, 24, 2, {150, 180, 220}, {110, 140, 190}, {50, 35, 20}, 2);
        c.line(x + 6, y + 18, x + 114, y + 6, 6, {100, 70, 45});  // inside the frame
      }
    c.line(512, 150, 512, 200, 10, {70, 60, 50});
    c.ring(512, 220, 22, 6, {70, 60, 50});
    c.vgradient(0, 560, 1024, 208, {120, 85, 55}, {80, 55, 35});
    for (int x = 0; x < 1024; x += 64) c.line(x, 560, x, 768, 2, {60, 40, 25});
    save(c, "case1", "c01_03b_bg");
    Canvas box(1024, 768);
    box.box(600, 520, 170, 110, 8, {110, 110, 120}, {70, 70, 80}, {40, 40, 45}, 4);
    box.box(600, 520, 170, 34, 8, {130, 130, 140}, {90, 90, 100}, {40, 40, 45}, 4);
    box.box(670, 548, 30, 30, 4, {220, 190, 90}, {180, 150, 60}, {90, 70, 30}, 2);
    saveTrimmed(box, "case1", "strongbox");
    // Emptied ("strongbox_open", the second sequence of strongbox.anim): the
    // lid swung up behind, its grey inside showing, the box dark and bare
    // within, the hasp hanging loose.
    Canvas open(1024, 768);
    open.polygon({{600, 524}, {770, 524}, {750, 470}, {620, 470}}, {40, 40, 45});
    open.polygon({{606, 521}, {764, 521}, {746, 474}, {624, 474}}, {95, 95, 105});
    open.box(600, 520, 170, 110, 8, {110, 110, 120}, {70, 70, 80}, {40, 40, 45}, 4);
    open.box(610, 526, 150, 56, 4, {22, 20, 24}, {50, 48, 54}, {60, 60, 68}, 2);
    open.box(616, 566, 138, 12, 2, {70, 68, 74}, {60, 58, 64}, {60, 58, 64}, 0);  // the bare floor
    open.box(672, 590, 26, 20, 3, {200, 170, 80}, {160, 130, 50}, {90, 70, 30}, 2);
    open.ring(685, 584, 7, 3, {160, 130, 50});
    saveTrimmed(open, "case1", "strongbox_open");
  }
  {
    // The strongbox close-up, its two things at their places in it.
    Canvas c(1024, 768);
    c.box(kAreaX, kAreaY, kAreaW, kAreaH, 16, {110, 80, 50}, {70, 50, 30}, {40, 25, 15}, 6);
    const int trayX = kAreaX + 80, trayY = kAreaY + 70, trayW = kAreaW - 160, trayH = kAreaH - 140;
    c.box(trayX, trayY, trayW, trayH, 8, {60, 45, 30}, {40, 30, 20}, {150, 120, 60}, 4);
    for (int i = 0; i < 40; ++i)
      c.ellipse(r.range(trayX + 20, trayX + trayW - 20), r.range(trayY + 20, trayY + trayH - 20), r.range(8, 20),
                r.range(4, 10), mix({90, 70, 50}, {140, 110, 70}, r.next()));
    saveTrimmed(c, "case1", "c01_01a_hos_bg");
  }
  struct CloseUpItem {
    const char* name;
    Rgba colour;
    int x, y;
  } closeUpItems[] = {{"ring", {240, 200, 80}, kCloseUpX + 150, kCloseUpY + 150},
                      {"seal", {180, 40, 40}, kCloseUpX + 380, kCloseUpY + 220}};
  for (const CloseUpItem& it : closeUpItems) {
    Canvas c(48, 48);
    if (std::string(it.name) == "ring")
      c.ring(24, 24, 16, 6, it.colour);
    else
      c.disc(24, 24, 18, it.colour), c.ring(24, 24, 12, 2, {120, 20, 20});
    Canvas placed(1024, 768);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) placed.blend(it.x + x, it.y + y, c.get(x, y));
    saveTrimmed(placed, "case1", std::string(it.name) + "_f");
    saveTrimmed(placed, "case1", std::string(it.name) + "_p");
  }
}

}  // namespace makecontent
