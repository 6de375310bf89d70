// The people of the case and the cutscenes: portraits, moods, the dialogue
// boxes and the cinematic pictures.
#include "makecontent_painter.h"

namespace makecontent {

void Painter::characters() {
  struct Who {
    const char* name;
    Rgba hair, coat;
  } who[] = {{"mara", {120, 60, 30}, {60, 90, 150}}, {"elder", {220, 220, 220}, {90, 60, 40}}};
  const char* moods[] = {"normal", "worried", "surprised"};
  for (const Who& w : who) {
    Canvas p(128, 128);
    p.box(0, 0, 128, 128, 14, {90, 80, 110}, {40, 34, 60}, {230, 200, 130}, 4);
    face(p, 64, 56, 34, w.hair, w.coat, 0);
    save(p, "characters", std::string("portrait_") + w.name);
    for (int m = 0; m < 3; ++m) {
      // The coat reaches well into the cutscene's band (opaque from y 600),
      // so the figure stands behind it rather than ending in a cut. The
      // hair starts at y 103, below the case's plate over the map.
      Canvas c(320, 700);
      face(c, 160, 190, 90, w.hair, w.coat, m);
      c.polygon({{60, 340}, {260, 340}, {300, 700}, {20, 700}}, w.coat);
      // No lettering: a pose is mirrored on the right side of a dialogue.
      c.line(48, 510, 272, 510, 10, {50, 36, 24});
      c.disc(160, 510, 12, {210, 180, 90});
      save(c, "characters", std::string(w.name) + "_" + moods[m]);
    }
  }
  for (int side = 0; side < 2; ++side) {
    Canvas c(700, 170);
    // Opaque: nothing of the scene shows through the words.
    // A plain box: the portrait beside the words shows who speaks.
    c.box(0, 0, 700, 170, 20, {250, 240, 215}, {225, 210, 175}, {120, 90, 50}, 4);
    save(c, "characters", side ? "dialog_box_r" : "dialog_box_l");
  }
}

void Painter::cutscene() {
  for (int s = 0; s < 3; ++s) {
    Canvas c(110, 40);
    drawButton(c, 0, 0, 110, 40, "Skip", static_cast<State>(s), {60, 60, 90}, 18);
    const char* names[] = {"cs_btn_skip_normal", "cs_btn_skip_pressed", "cs_btn_skip_high"};
    save(c, "cinematics", names[s]);
  }
  {
    // Drawn at the screen's corner: the band under the spoken lines, the
    // name plate (y 578) on its edge and Next. Opaque from y 600, so the
    // screen below (the map's labels and buttons, a scene's HUD) does not
    // show through the lines.
    Canvas c(1024, 768);
    c.vgradient(0, 570, 1024, 30, {16, 12, 26, 0}, {16, 12, 26, 255});
    c.vgradient(0, 600, 1024, 168, {34, 26, 48}, {14, 10, 22});
    c.line(0, 601, 1024, 601, 3, {220, 190, 120});
    save(c, "cinematics", "ui_cutscene_dialogue_bg");
  }
  {
    // The speaker's name plate; the name is written on it by the game.
    Canvas c(240, 50);
    c.box(0, 0, 240, 50, 14, {60, 40, 70, 230}, {30, 20, 40, 230}, {230, 200, 130}, 3);
    save(c, "cinematics", "ssp_top_label");
  }
  {
    Canvas c(1024, 768);  // the timeline cutscene's backdrop: the village at night
    c.vgradient(0, 0, 1024, 768, {10, 14, 40}, {50, 40, 70});
    // The chapel tower behind the houses, its open belfry empty: the ending
    // hangs the raised bell from its beam (the rope's top at (512, 80)).
    c.polygon({{400, 58}, {512, 6}, {624, 58}}, {40, 30, 40});
    c.box(412, 54, 200, 720, 2, {46, 40, 58}, {30, 26, 40}, {10, 8, 16}, 2);
    c.box(430, 76, 164, 184, 6, {14, 12, 26}, {18, 16, 30}, {10, 8, 16}, 2);
    c.line(430, 80, 594, 80, 8, {80, 58, 40});
    Random r(77);
    for (int i = 0; i < 14; ++i) {
      double x = i * 75 + r.range(0, 30), h = r.range(80, 200);
      c.box(static_cast<int>(x), static_cast<int>(640 - h), 60, static_cast<int>(h) + 130, 2, {30, 26, 40}, {20, 16, 30}, {10, 8, 16}, 2);
      c.box(static_cast<int>(x) + 20, static_cast<int>(660 - h), 18, 22, 2, {255, 220, 120}, {230, 170, 60}, {60, 40, 20}, 1);
    }
    c.disc(200, 140, 50, {240, 240, 220});
    save(c, "cinematics", "cs_village_night");
  }
  {
    // The captions' plate: the game lays it behind each caption while it shows.
    Canvas c(660, 76);
    c.box(0, 0, 660, 76, 14, {60, 40, 70}, {30, 20, 40}, {230, 200, 130}, 3);
    save(c, "cinematics", "cs_caption_plate");
  }
  for (int k = 0; k < 2; ++k) {  // the bell, swinging
    Canvas c(120, 140);
    double a = (k ? 1 : -1) * 0.25;
    c.line(60, 0, 60 + 40 * std::sin(a), 40, 4, {80, 60, 40});
    const double x = 60 + 40 * std::sin(a);
    c.polygon({{x, 26}, {x + 44, 124}, {x - 44, 124}}, {90, 60, 20});
    c.polygon({{x, 30}, {x + 40, 120}, {x - 40, 120}}, {236, 188, 84});
    c.polygon({{x - 4, 40}, {x - 14, 112}, {x - 26, 112}}, {255, 232, 150});  // the shine
    c.disc(x, 126, 9, {90, 60, 20});
    save(c, "cinematics", std::string("cs_bell_") + std::to_string(k + 1));
  }
}

}  // namespace makecontent
