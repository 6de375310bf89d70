// The menus and dialogs: logos, the loading bar, pop-ups, buttons, the
// options screen, the cursors and the main menu.
#include "makecontent_painter.h"

namespace makecontent {

void Painter::logos() {
  {
    Canvas c(32, 32);
    c.box(0, 0, 32, 32, 8, {80, 110, 200}, {30, 40, 100}, {240, 210, 140}, 2);
    c.disc(16, 16, 8, {250, 230, 150});
    c.disc(19, 13, 7, {50, 70, 150});
    save(c, "common", "icon");
  }
  struct Splash {
    const char* name;
    const char* title;
    const char* sub;
    Rgba top, bottom;
  } splashes[] = {{"splash1", "Brightwell Games", "presents", {10, 30, 60}, {40, 90, 130}},
                  {"splash2", "Made with Framewright", "2D game engine", {40, 20, 10}, {120, 70, 30}},
                  {"splash_quarrystone", "Quarrystone", "publishing", {20, 40, 20}, {70, 110, 60}}};
  int i = 0;
  for (const Splash& s : splashes) {
    Canvas c(1024, 768);
    c.vgradient(0, 0, 1024, 768, s.top, s.bottom);
    Random r(20 + i);
    for (int k = 0; k < 30; ++k) c.glow(r.range(0, 1024), r.range(0, 768), r.range(40, 140), r.range(40, 140), {255, 255, 255, 25});
    c.ring(512, 330, 110, 10, {240, 220, 160});
    if (i == 0) c.disc(512, 330, 70, {250, 240, 190});
    if (i == 1) for (int g = 0; g < 8; ++g) c.line(512, 330, 512 + 95 * std::cos(g * kPi / 4), 330 + 95 * std::sin(g * kPi / 4), 14, {230, 200, 140});
    if (i == 2) c.polygon({{452, 400}, {512, 250}, {572, 400}}, {200, 200, 190});
    c.text(m_fonts.get(56, true), s.title, 512, 520, {255, 245, 220});
    c.text(m_fonts.get(28), s.sub, 512, 590, {230, 230, 230});
    save(c, "common", s.name);
    ++i;
  }
  {
    Canvas back(600, 36);
    back.box(0, 0, 600, 36, 18, {30, 30, 40}, {60, 60, 80}, {200, 180, 120}, 3);
    save(back, "common", "loadingbar_back");
    Canvas front(600, 36);
    front.box(0, 0, 600, 36, 18, {250, 220, 120}, {200, 120, 40}, {255, 240, 200}, 3);
    for (int x = 20; x < 600; x += 40) front.line(x, 8, x + 14, 28, 4, {255, 250, 210, 120});
    save(front, "common", "loadingbar_front");
  }
}

void Painter::interface() {
  optionsPopup();
  popup("common", "popup_menu", 360, 320, "Menu");
  popup("common", "popup_quit", 440, 260, "Quit", "Do you really want to quit?");
  {
    // The chooser: its title above the first name (y 238), the list's
    // groove between the arrows at x 658, the buttons down to y 596.
    const int w = 520, h = 470, left = (1024 - w) / 2, top = (768 - h) / 2;
    Canvas c(w, h);
    drawPopup(c, "Select player");
    c.box(663 - left, 249 - top, 30, 209, 8, {24, 20, 34}, {36, 30, 50}, {120, 100, 70}, 1);
    save(c, "common", "popup_select_player");
  }
  popup("common", "popup_create_profile", 440, 260, "New player", "Please enter your name:", 79, 124, 262);
  popup("common", "popup_delete_player", 440, 260, "Delete player", "Delete this player?");
  // The game writes the tip on it, 245 wide, and fits its height to the text.
  popup("common", "popup_tip", 300, 320, "");
  // The found thing's pop-up frame, centred at (512, 348) below the speech
  // box (which ends at y 165): the thing's picture fills most of it.
  popup("common", "interface_popup_bg", 300, 300, "");
  {
    // The task list's strike line and bullet.
    Canvas strike(100, 4);
    strike.line(0, 2, 100, 2, 3, {150, 40, 30});
    save(strike, "common", "strike");
    Canvas bullet(12, 12);
    bullet.disc(6, 6, 4.5, {230, 190, 90});
    save(bullet, "common", "bullet");
  }
  Rgba blue = {50, 80, 150}, green = {50, 120, 60}, red = {150, 50, 50};
  // The boxes' buttons are 94 wide: the options screen (OK at x 466), the
  // first name box (465), the tips (47 left of their middle) and the pairs of
  // the name box (385 and 553) and the delete box (394 and 535) centre them so.
  struct Btn {
    const char* base;
    const char* label;
    int w;
    Rgba face;
  } btns[] = {{"btn_ok", "OK", 94, green},         {"btn_yes", "Yes", 94, green},
              {"btn_no", "No", 94, red},           {"btn_cancel", "Cancel", 94, red},
              {"btn_options", "Options", 200, blue},
              {"btn_save_exit", "Save & exit", 200, blue}, {"btn_continue", "Continue", 200, blue},
              {"btn_next", "Next", 120, blue},     {"btn_new", "New", 110, blue},
              {"btn_delete", "Delete", 110, red},  {"btn_select", "Select", 110, green},
              {"btn_play", "Play", 170, green},    {"back_button", "Menu", 110, {110, 80, 40}}};
  for (const Btn& b : btns) buttonSet("common", b.base, b.w, 42, b.label, b.face, true, 20);
  buttonSet("common", "button", 140, 40, "", blue, true);
  {
    // The tooltips' label (the theme's "Tooltip" style stretches its middle
    // to the text): a clear margin round it keeps one held to the screen's
    // edge off the edge.
    Canvas c(48, 38);
    c.box(6, 6, 36, 26, 8, {34, 28, 48, 240}, {24, 20, 34, 240}, {220, 190, 120}, 2);
    save(c, "common", "tooltip_back");
  }
  {
    // The chooser's name rows (the theme's "PlayerListboxItem" writes the
    // name on them): as wide as the list, from x 374 to the scroll arrows.
    const char* suffix[] = {"normal", "pushed", "highlight", "disabled"};
    const Rgba faces[][3] = {{{62, 52, 88}, {44, 36, 64}, {130, 108, 76}},
                             {{214, 176, 96}, {166, 124, 56}, {250, 225, 150}},
                             {{92, 78, 124}, {66, 54, 94}, {230, 200, 130}},
                             {{70, 70, 74}, {54, 54, 58}, {110, 110, 110}}};
    for (int s = 0; s < 4; ++s) {
      Canvas c(280, 38);
      c.box(0, 0, 280, 38, 9, faces[s][0], faces[s][1], faces[s][2], 2);
      save(c, "common", std::string("listbox_item_") + suffix[s]);
    }
  }
  for (int sel = 0; sel < 2; ++sel) {
    Canvas c(28, 28);
    c.disc(14, 14, 13, {240, 210, 140});
    c.disc(14, 14, 10, {40, 30, 60});
    if (sel) c.disc(14, 14, 6, {250, 230, 120});
    save(c, "common", sel ? "btn_round_selected" : "btn_round_unselected");
  }
  {
    // The options' volume sliders: the handle runs from 8 to 141 on a
    // bar of 150, and the two sliders lie 32 apart.
    Canvas h(20, 28);
    h.box(0, 0, 20, 28, 7, {250, 230, 160}, {180, 130, 50}, {90, 60, 20}, 2);
    save(h, "common", "slider_handle");
    Canvas full(150, 16);
    full.box(0, 0, 150, 16, 8, {250, 210, 100}, {200, 120, 40}, {90, 60, 20}, 2);
    save(full, "common", "slider_full_bar");
    Canvas empty(150, 16);
    empty.box(0, 0, 150, 16, 8, {40, 40, 50}, {70, 70, 80}, {90, 60, 20}, 2);
    save(empty, "common", "slider_empty_bar");
    // The player list's scroll thumb: it runs at x 663 between the arrows
    // (y 254 to 458), its top from 249 to 442.
    Canvas sel(30, 16);
    sel.box(0, 0, 30, 16, 6, {250, 220, 150}, {180, 140, 70}, {90, 60, 20}, 2);
    save(sel, "common", "slider_select_player");
  }
  for (int up = 0; up < 2; ++up) {
    Canvas c(40, 24);  // the up arrow ends where the thumb's run begins
    c.box(0, 0, 40, 24, 8, {70, 60, 100}, {40, 30, 60}, {240, 210, 140}, 2);
    c.polygon(up ? std::vector<std::pair<double, double>>{{20, 5}, {31, 19}, {9, 19}}
                 : std::vector<std::pair<double, double>>{{9, 5}, {31, 5}, {20, 19}},
              {250, 230, 150});
    save(c, "common", up ? "arrow_up_normal" : "arrow_down_normal");
  }
  for (int f = 1; f <= 4; ++f) {  // the help arrow bobs
    Canvas c(64, 80);
    double dy = std::sin(f * kPi / 2) * 6;
    c.polygon({{32, 74 + dy}, {6, 40 + dy}, {20, 40 + dy}, {20, 6 + dy}, {44, 6 + dy}, {44, 40 + dy}, {58, 40 + dy}},
              {30, 20, 10});
    c.polygon({{32, 68 + dy}, {12, 43 + dy}, {23, 43 + dy}, {23, 9 + dy}, {41, 9 + dy}, {41, 43 + dy}, {52, 43 + dy}},
              {250, 200, 60});
    save(c, "common", "help_arrow_" + std::to_string(f));
  }
  {
    Canvas c(4, 4);  // "empty": a barely visible dot, the stand-in the game uses for nothing
    c.set(1, 1, {255, 255, 255, 8});
    save(c, "common", "empty");
  }
  // Frame parts of the theme's dialog frame.
  {
    Canvas corner(24, 24);
    corner.box(0, 0, 24, 24, 8, {220, 190, 120}, {150, 110, 60}, {90, 60, 20}, 2);
    save(corner, "common", "frame_corner");
    Canvas edge(24, 24);
    edge.vgradient(0, 0, 24, 24, {160, 120, 70}, {120, 90, 50});
    edge.line(0, 12, 24, 12, 2, {230, 200, 140});
    save(edge, "common", "frame_edge");
    Canvas back(64, 64);
    back.vgradient(0, 0, 64, 64, {50, 42, 68}, {36, 30, 52});
    save(back, "common", "frame_back");
  }
  cursor("cursor_arrow", 0);
  cursor("cursor_hourglass", 1);
  cursor("cursor-examine", 2);
  cursor("cursor-gears", 3);
  cursor("cursor-zoomin", 4);
  cursor("cursor-left", 5);
  cursor("cursor-right", 6);
  cursor("cursor-up", 7);
  cursor("cursor-down", 8);
}

// The options screen's picture with the words of its controls, which the
// dialog places at fixed screen points: the picture is centred on the
// 1024 x 768 screen, so a screen point (x, y) is (x - 252, y - 174) in it.
void Painter::optionsPopup() {
  const int w = 520, h = 460, left = (1024 - w) / 2, top = (768 - h) / 2;
  Canvas c(w, h);
  drawPopup(c, "Options");
  TTF_Font* font = m_fonts.get(20, true);
  const Rgba ink = {235, 225, 205};
  // Words ending at the screen point (x, cy), or starting there.
  auto before = [&](const std::string& word, int x, int cy) {
    int tw = 0, th = 0;
    TTF_SizeUTF8(font, word.c_str(), &tw, &th);
    c.text(font, word, x - left - tw / 2, cy - top, ink);
  };
  auto after = [&](const std::string& word, int x, int cy) {
    int tw = 0, th = 0;
    TTF_SizeUTF8(font, word.c_str(), &tw, &th);
    c.text(font, word, x - left + tw / 2, cy - top, ink);
  };
  // The sliders (bars of 16 at (530, 274) and (530, 306)).
  before("Music", 518, 282);
  before("Sound", 518, 314);
  // The round buttons (28 x 28): screen mode, difficulty, own cursor.
  after("Full screen", 367, 381);
  after("Window", 567, 381);
  after("Casual", 367, 451);
  after("Expert", 567, 451);
  before("Game cursor", 523, 516);
  after("On", 567, 516);
  after("Off", 649, 516);
  save(c, "common", "popup_game_options");
}

void Painter::cursor(const std::string& name, int kind) {
  Canvas c(32, 32);
  Rgba ink = {255, 255, 255}, edge = {0, 0, 0};
  switch (kind) {
    case 0: {  // arrow
      c.polygon({{1, 1}, {1, 24}, {7, 18}, {12, 28}, {16, 26}, {11, 17}, {19, 17}}, edge);
      c.polygon({{3, 5}, {3, 19}, {7, 15}, {12, 25}, {13, 24}, {9, 15}, {14, 15}}, ink);
      break;
    }
    case 1: {  // hourglass
      c.polygon({{6, 2}, {26, 2}, {17, 16}, {26, 30}, {6, 30}, {15, 16}}, edge);
      c.polygon({{9, 4}, {23, 4}, {16, 15}}, {230, 200, 120});
      c.polygon({{16, 18}, {23, 28}, {9, 28}}, {230, 200, 120});
      break;
    }
    case 2: {  // examine: an eye
      c.ellipse(16, 16, 14, 9, edge);
      c.ellipse(16, 16, 12, 7, ink);
      c.disc(16, 16, 5, {60, 120, 200});
      c.disc(16, 16, 2, edge);
      break;
    }
    case 3: {  // gears
      for (int i = 0; i < 8; ++i) {
        double a = i * kPi / 4;
        c.line(16, 16, 16 + 13 * std::cos(a), 16 + 13 * std::sin(a), 5, edge);
      }
      c.disc(16, 16, 10, edge);
      c.disc(16, 16, 8, {200, 200, 210});
      c.disc(16, 16, 3, edge);
      break;
    }
    case 4: {  // zoom in: a magnifier with a plus
      c.line(20, 20, 29, 29, 6, edge);
      c.disc(13, 13, 11, edge);
      c.disc(13, 13, 8, {200, 230, 255});
      c.line(8, 13, 18, 13, 2.5, edge);
      c.line(13, 8, 13, 18, 2.5, edge);
      break;
    }
    default: {  // left, right, up, down: a thick arrow
      double a = (kind - 5) == 0 ? kPi : (kind - 5) == 1 ? 0 : (kind - 5) == 2 ? -kPi / 2 : kPi / 2;
      auto p = [&](double x, double y) {
        return std::make_pair(16 + x * std::cos(a) - y * std::sin(a), 16 + x * std::sin(a) + y * std::cos(a));
      };
      c.polygon({p(15, 0), p(2, -13), p(2, -6), p(-14, -6), p(-14, 6), p(2, 6), p(2, 13)}, edge);
      c.polygon({p(12, 0), p(4, -8), p(4, -4), p(-12, -4), p(-12, 4), p(4, 4), p(4, 8)}, {255, 230, 120});
      break;
    }
  }
  save(c, "common", name);
}

// The title, the menu column and the greeting under it share one middle, the
// greeting's (x 460): left of the screen's, balanced by the seer and the moon
// on the right, in the clearing between the nearest trees.
constexpr int kMenuX = 460;

void Painter::mainMenu() {
  {
    Canvas c(1024, 768);
    c.vgradient(0, 0, 1024, 768, {16, 22, 52}, {54, 70, 80});
    Random r(1);
    for (int i = 0; i < 120; ++i) c.disc(r.range(0, 1024), r.range(0, 380), r.range(0.6, 1.8), {255, 255, 230, 220});
    c.disc(820, 120, 60, {240, 240, 215});
    c.disc(800, 108, 58, {30, 38, 70, 120});
    save(c, "hud", "mm_layer_m_background");
  }
  struct Fog {
    const char* name;
    int seed;
    double y;
    Rgba colour;
  } fogs[] = {{"mm_layer_l_fog_02", 2, 420, {200, 210, 230, 90}}, {"mm_layer_d_fog_01", 3, 620, {220, 225, 240, 110}}};
  // The title drifts each mist left by half its width and starts again: the
  // mist is two screens wide and its halves are the same, so neither the
  // restart nor the right edge shows.
  for (const Fog& f : fogs) {
    Canvas c(2048, 768);
    Random r(f.seed);
    for (int i = 0; i < 40; ++i) {
      const double x = r.range(0, 1024), y = f.y + r.range(-60, 60), rx = r.range(80, 200), ry = r.range(30, 60);
      for (int copy = -1; copy <= 2; ++copy) c.glow(x + copy * 1024, y, rx, ry, f.colour);
    }
    save(c, "hud", f.name);
  }
  struct Ghost {
    const char* name;
    double x, y, s;
  // Clear of the menu column: a ghost never shows through a button.
  } ghosts[] = {{"mm_layer_j_ghost_03", 180, 380, 28}, {"mm_layer_h_ghost_02", 700, 290, 36}, {"mm_layer_e_ghost_01", 120, 540, 48}};
  for (const Ghost& g : ghosts) {
    Canvas c(1024, 768);
    ghost(c, g.x, g.y, g.s, {225, 235, 255, 190});
    save(c, "hud", g.name);
  }
  struct Trees {
    const char* name;
    int seed, count;
    double base, height;
    Rgba colour;
  } trees[] = {{"mm_layer_k_trees_04", 4, 22, 520, 160, {44, 60, 72}},
               {"mm_layer_i_trees_03", 5, 16, 590, 230, {30, 46, 52}},
               {"mm_layer_g_trees_02", 6, 10, 680, 330, {20, 32, 36}},
               {"mm_layer_f_trees_01", 7, 6, 800, 460, {10, 18, 20}}};
  for (const Trees& t : trees) {
    Canvas c(1024, 768);
    Random r(t.seed);
    for (int i = 0; i < t.count; ++i) {
      double x = (i + r.range(0.1, 0.9)) * 1024.0 / t.count;
      // Keep the middle open for the menu buttons on the nearer layers.
      if (t.count <= 10 && x > kMenuX - 212 && x < kMenuX + 208) continue;
      tree(c, x, t.base, t.height * r.range(0.8, 1.2), t.colour, r);
    }
    c.vgradient(0, static_cast<int>(t.base) - 4, 1024, 768 - static_cast<int>(t.base) + 4, t.colour, mix(t.colour, {0, 0, 0}, 0.5));
    save(c, "hud", t.name);
  }
  {
    Canvas c(1024, 768);
    c.vgradient(0, 0, 1024, 200, {0, 0, 20, 140}, {0, 0, 20, 0});
    c.vgradient(0, 600, 1024, 168, {0, 0, 20, 0}, {0, 0, 20, 170});
    save(c, "hud", "mm_layer_c_gradient_overlay");
  }
  {
    // The seer: a hooded figure on the right, its lantern held toward the menu.
    Canvas c(1024, 768);
    c.polygon({{754, 760}, {794, 520}, {834, 470}, {874, 520}, {914, 760}}, {60, 30, 70});
    c.ellipse(834, 470, 36, 42, {70, 36, 80});
    c.ellipse(834, 478, 20, 26, {20, 14, 24});
    c.disc(826, 474, 3, {250, 230, 150});
    c.disc(842, 474, 3, {250, 230, 150});
    c.line(774, 600, 724, 560, 8, {70, 36, 80});
    c.line(724, 560, 724, 590, 3, {120, 100, 60});
    c.glow(724, 610, 60, 60, {255, 220, 120, 160});
    c.box(712, 590, 24, 34, 6, {255, 240, 170}, {230, 170, 60}, {120, 90, 40}, 2);
    save(c, "hud", "mm_layer_b_seer");
  }
  {
    Canvas c(1024, 768);
    c.glow(kMenuX, 110, 330, 70, {20, 10, 40, 150});
    c.text(m_fonts.get(78, true), "Hollowmere", kMenuX, 100, {250, 225, 150}, {40, 20, 10, 230});
    c.text(m_fonts.get(24), "The Brightwell Mysteries", kMenuX, 168, {210, 220, 240});
    save(c, "hud", "mm_layer_a_logo_02");
  }
  // The bee: six wing frames.
  for (int f = 1; f <= 6; ++f) {
    Canvas c(64, 64);
    double wing = std::sin(f * kPi / 3) * 10;
    c.ellipse(26, 22 - wing / 2, 10, 14 + wing / 3, {220, 240, 255, 170});
    c.ellipse(40, 22 - wing / 2, 10, 14 + wing / 3, {220, 240, 255, 170});
    c.ellipse(33, 38, 18, 12, {240, 190, 30});
    for (int s = 0; s < 3; ++s) c.line(24 + s * 8, 28, 24 + s * 8, 48, 3, {30, 20, 10});
    c.disc(50, 36, 7, {30, 20, 10});
    save(c, "hud", "mm_bee_" + std::to_string(f));
  }
  // The menu buttons: full-screen pictures with the button at its place.
  struct Menu {
    const char* base;
    const char* label;
    int x, y, w, h;
  } menus[] = {{"mm_play", "Play", kMenuX - 110, 300, 220, 64},
               {"mm_options", "Options", kMenuX - 100, 384, 200, 54},
               {"mm_exit", "Exit", kMenuX - 100, 458, 200, 54},
               {"mm_change_profile", "Change player", 32, 690, 240, 48}};
  const char* suffix[] = {"normal", "pushed", "highlight"};
  for (const Menu& m : menus)
    for (int s = 0; s < 3; ++s) {
      Canvas c(1024, 768);
      drawButton(c, m.x, m.y, m.w, m.h, m.label, static_cast<State>(s), {90, 60, 130}, m.h > 50 ? 28 : 20);
      save(c, "hud", std::string(m.base) + "_" + suffix[s]);
    }
}

}  // namespace makecontent
