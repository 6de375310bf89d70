// The HUD over scenes.
#include "makecontent_painter.h"

namespace makecontent {

// The HUD over scenes: full-screen pictures with each part at its place,
// the moon meter's parts at their own positions.
void Painter::hudArt() {
  {
    // The band and the task list's face, opaque: the scene never shows
    // through the list. Under the bar, which slides over the list.
    Canvas c(1024, 768);
    c.vgradient(0, 684, 1024, 84, {40, 30, 56}, {18, 12, 28});
    c.box(140, 688, 744, 76, 12, {52, 44, 70}, {36, 30, 52}, {36, 30, 52}, 0);
    saveTrimmed(c, "hud", "interface_bg");
  }
  {
    Canvas c(1024, 768);
    c.line(0, 684, 1024, 684, 3, {220, 190, 120});
    saveTrimmed(c, "hud", "interface_frame_decoration");
  }
  {
    // Only the list's rim: it lies over the bar, whose slots show inside it.
    Canvas c(1024, 768);
    c.box(140, 688, 744, 76, 12, {0, 0, 0, 0}, {0, 0, 0, 0}, {150, 120, 80}, 2);
    saveTrimmed(c, "hud", "interface_frame_hidden_object");
  }
  {
    // The bag's handle at the foot of the list, where the pointer brings the
    // bar up; the bar covers it when up.
    Canvas c(1024, 768);
    c.box(447, 743, 130, 30, 8, {96, 72, 50}, {74, 56, 40}, {220, 190, 120}, 2);
    for (double x : {468.0, 556.0}) c.polygon({{x - 7, 759}, {x + 7, 759}, {x, 750}}, {240, 210, 140});
    c.text(m_fonts.get(14, true), "Bag", 512, 754, {250, 235, 190}, {0, 0, 0, 0});
    saveTrimmed(c, "hud", "hud_bag_handle");
  }
  {
    // Two small ornaments on the gold line over the task list's corners.
    Canvas c(1024, 768);
    for (double x : {140.0, 884.0}) {
      c.polygon({{x - 10, 684}, {x, 679}, {x + 10, 684}, {x, 689}}, {220, 190, 120});
      c.polygon({{x - 5, 684}, {x, 682}, {x + 5, 684}, {x, 686}}, {120, 90, 50});
    }
    saveTrimmed(c, "hud", "hud_clues");
  }
  const char* suffix[] = {"normal", "pushed", "highlight", "disabled"};
  for (int s = 0; s < 4; ++s) {
    // The bar's tab back to the task list, on the bar's top edge: the bag's
    // handle turned over.
    Canvas c(1024, 768);
    const bool dim = s == DISABLED;
    const Rgba face = s == PUSHED ? Rgba{74, 56, 40} : s == HIGHLIGHT ? Rgba{120, 92, 64} : Rgba{96, 72, 50};
    const Rgba ink = dim ? Rgba{150, 150, 150} : s == HIGHLIGHT ? Rgba{255, 250, 220} : Rgba{250, 235, 190};
    c.box(447, 664, 130, 24, 8, face, {74, 56, 40}, {220, 190, 120}, 2);
    for (double x : {468.0, 556.0}) c.polygon({{x - 7, 672}, {x + 7, 672}, {x, 681}}, dim ? ink : Rgba{240, 210, 140});
    c.text(m_fonts.get(14, true), "Tasks", 512, 676, ink, {0, 0, 0, 0});
    saveTrimmed(c, "hud", std::string("hud_tasks_tab_") + suffix[s]);
  }
  struct Btn {
    const char* base;
    const char* label;
    int x, y, w, h;
  } btns[] = {{"interface_map", "Map", 900, 692, 112, 32},  // under the new-map tip's arrow and burst
              {"interface_menu", "Menu", 900, 730, 112, 32},
              {"interface_hint", "Hint", 22, 736, 78, 26}};
  for (const Btn& b : btns)
    for (int s = 0; s < 4; ++s) {
      Canvas c(1024, 768);
      drawButton(c, b.x, b.y, b.w, b.h, b.label, static_cast<State>(s), {90, 60, 130}, 16);
      saveTrimmed(c, "hud", std::string(b.base) + "_" + suffix[s]);
    }
  {
    Canvas c(1024, 768);
    c.box(140, 678, 744, 90, 16, {74, 56, 40}, {44, 32, 24}, {220, 190, 120}, 3);
    for (int i = 0; i < 7; ++i) c.box(190 + i * 92, 690, 84, 64, 8, {30, 22, 16}, {50, 38, 28}, {120, 90, 60}, 2);
    saveTrimmed(c, "hud", "interface_frame_inventory");
  }
  {
    // The plate of a bag thing's count, in its slot's lower right corner.
    Canvas plate(26, 18);
    plate.box(0, 0, 26, 18, 6, {96, 72, 50}, {62, 46, 32}, {220, 190, 120}, 1);
    save(plate, "hud", "hud_count_plate");
  }
  for (int side = 0; side < 2; ++side)
    for (int s = 0; s < 4; ++s) {
      Canvas c(1024, 768);
      const double x = side ? 862 : 162;
      const double d = side ? 12 : -12;
      Rgba ink = s == DISABLED ? Rgba{110, 110, 110} : s == HIGHLIGHT ? Rgba{255, 250, 200} : Rgba{240, 210, 140};
      c.polygon({{x + d, 722}, {x - d, 706}, {x - d, 738}}, ink);
      saveTrimmed(c, "hud", std::string(side ? "hud_arrow_2_" : "hud_arrow_1_") + suffix[s]);
    }
  {
    // The moon's frame: an outer rim round the empty moon and an inner one
    // on the cover (whole inside the cover's picture, which begins at its
    // left edge); the full moon has the same frame and sits inside it.
    const Rgba rim{200, 190, 150};
    const double innerRim = 43.5, innerWidth = 3;
    Canvas c(110, 112);
    c.disc(55, 56, 50, {30, 34, 60});
    c.ring(55, 56, 50, 4, rim);
    save(c, "hud", "hud_moon_empty");
    Canvas mask(100, 104);
    mask.disc(45, 51, 45, {255, 255, 255});
    save(mask, "hud", "moon_fill_mask");
    // The fill's run ends 11 px above the moon's inside (inner top 630,
    // run end 619): its clear top rows put the fill's edge at the moon's top
    // exactly when the meter is charged.
    constexpr int kFillTop = 11;
    for (int f = 1; f <= 2; ++f) {
      Canvas fill(92, kFillTop + 110);
      fill.vgradient(0, kFillTop, 92, 110, {255, 240, 170}, {230, 190, 90});
      for (int i = 0; i < 6; ++i) fill.disc(10 + i * 15, kFillTop + (f == 1 ? 6 : 10), 9, {255, 250, 210});
      for (int y = 0; y < kFillTop; ++y)
        for (int x = 0; x < fill.w(); ++x) fill.set(x, y, {0, 0, 0, 0});
      save(fill, "hud", "moon_fill_" + std::to_string(f));
    }
    Canvas cover(100, 104);
    cover.ring(45, 51, innerRim, innerWidth, rim);
    cover.disc(30, 36, 7, {255, 255, 255, 40});
    save(cover, "hud", "moon_cover");
    Canvas glow(150, 150);
    glow.glow(75, 75, 70, 70, {255, 240, 160, 200});
    save(glow, "hud", "moon_glow2");
    Canvas full(110, 112);
    full.disc(55, 56, 50, {30, 34, 60});
    full.disc(55, 56, 45, {255, 238, 170});
    full.glow(55, 56, 44, 44, {255, 250, 220, 160});
    full.disc(42, 45, 7, {235, 210, 140});
    full.disc(67, 68, 5, {235, 210, 140});
    full.ring(55, 56, 50, 4, rim);
    full.ring(55, 56, innerRim, innerWidth, rim);
    save(full, "hud", "hud_moon_normal");
    Canvas spark(16, 16);
    spark.glow(8, 8, 8, 8, {255, 240, 170, 255});
    save(spark, "hud", "hint_spark");
    Canvas penalty(24, 24);
    penalty.glow(12, 12, 12, 12, {255, 80, 60, 255});
    save(penalty, "hud", "penalty_spark");
  }
}

}  // namespace makecontent
