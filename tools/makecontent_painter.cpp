/*
 * Shared drawing and saving code behind the pictures. Shapes and text go onto a Canvas in memory,
 * and save crops it to its painted box and writes the PNG, plus a side file when the crop or the
 * placement has to be recorded. Buttons and pop-ups each have a drawing half that works on a
 * caller's canvas and a wrapper that makes a canvas, draws and saves. The figure helpers only
 * paint, scaled by one size value, so the caller saves when the scene is complete. The fonts, the
 * stage folder and the picture count are shared by the whole painter.
 */
#include "makecontent_painter.h"

#include <fstream>
#include <stdexcept>

namespace makecontent {

void Painter::save(Canvas& c, const std::string& pack, const std::string& name, Placement place) {
  Canvas::Box box = c.paintedBox();
  // Nothing painted: one clear pixel in the corner keeps the canvas.
  if (box.empty()) box = {0, 0, 0, 0};
  // A negative width replaces both sizes with the canvas's own but keeps x and y.
  if (place.width < 0) place.width = c.w(), place.height = c.h();
  c.savePng(m_stage / pack / (name + ".png"), box);
  ++m_count;
  const fs::path spec = m_stage / pack / (name + ".spec");
  // The box's right and bottom are inclusive, hence the - 1.
  const bool whole = box.left == 0 && box.top == 0 && box.right == c.w() - 1 && box.bottom == c.h() - 1;
  if (whole && place.x == 0 && place.y == 0 && place.width == c.w() && place.height == c.h()) {
    // A full, unmoved picture needs no side file, and one left by an earlier run would still shift
    // it.
    fs::remove(spec);
    return;
  }
  std::ofstream out(spec);
  // The box's corner is added to the placement: a fully painted canvas placed at (-362, -124) in
  // 300 x 300 gives "vcanvas 300 300 -362 -124".
  out << "vcanvas " << place.width << " " << place.height << " " << place.x + box.left << " " << place.y + box.top
      << "\n";
  // Flushing here brings out buffered write errors, and a failed open ends in the same throw.
  if (!out.flush()) throw std::runtime_error("can't write " + spec.string());
}

void Painter::puzzleTitle(Canvas& c, const std::string& title, int cx, int cy) {
  // The text is centred, so the nearer side limits it: cx 512 on a 1024 wide canvas leaves 2 * 462
  // = 924 pixels.
  const int room = 2 * std::min(cx - kTitleMargin, c.w() - kTitleMargin - cx);
  // Tries sizes 28 down to 13; if none fits or measuring fails, 12 is used unmeasured.
  int size = 28;
  for (int w = 0, h = 0; size > 12; --size)
    if (TTF_SizeUTF8(m_fonts.get(size, true), title.c_str(), &w, &h) == 0 && w + 4 <= room) break;
  c.text(m_fonts.get(size, true), title, cx, cy, {250, 230, 170});
}

void Painter::drawButton(Canvas& c, int x, int y, int w, int h, const std::string& label, State s, Rgba face,
                         int fontSize) {
  Rgba top = mix(face, {255, 255, 255}, 0.35), bottom = mix(face, {0, 0, 0}, 0.35), edge = {240, 210, 140};
  int shift = 0;
  if (s == HIGHLIGHT) top = mix(top, {255, 250, 200}, 0.45), bottom = mix(bottom, {255, 230, 150}, 0.3),
                      edge = {255, 255, 210};
  // Swapping the gradient's ends makes the face look pressed in; the shift moves only the label,
  // not the box.
  if (s == PUSHED) std::swap(top, bottom), edge = {170, 130, 70}, shift = 2;
  if (s == DISABLED) top = {120, 120, 120}, bottom = {80, 80, 80}, edge = {150, 150, 150};
  c.box(x, y, w, h, std::min(h / 2, 14), top, bottom, edge, 3);
  Rgba ink = s == DISABLED ? Rgba{190, 190, 190} : s == HIGHLIGHT ? Rgba{255, 255, 200} : Rgba{255, 255, 255};
  if (!label.empty()) c.text(m_fonts.get(fontSize, true), label, x + w / 2 + shift, y + h / 2 + shift, ink);
}

void Painter::buttonSet(const std::string& pack, const std::string& base, int w, int h, const std::string& label,
                        Rgba face, bool disabled, int fontSize) {
  // The order must match the State enum, because the loop index is cast to it.
  const char* suffix[] = {"normal", "pushed", "highlight", "disabled"};
  for (int s = 0; s < (disabled ? 4 : 3); ++s) {
    Canvas c(w, h);
    drawButton(c, 0, 0, w, h, label, static_cast<State>(s), face, fontSize);
    save(c, pack, base + "_" + suffix[s]);
  }
}

void Painter::drawPopup(Canvas& c, const std::string& title, const std::string& question, int fieldX,
                        int fieldY, int fieldW) {
  const int w = c.w(), h = c.h();
  c.box(0, 0, w, h, 24, {70, 60, 90}, {30, 24, 44}, {210, 180, 110}, 5);
  c.box(14, 14, w - 28, h - 28, 16, {52, 44, 70, 255}, {36, 30, 52, 255}, {120, 100, 70}, 2);
  for (int i = 0; i < 4; ++i) {
    // The low bit of i picks left or right, the high bit top or bottom: i = 2 is the bottom left
    // stud.
    int cx = i % 2 ? w - 22 : 22, cy = i / 2 ? h - 22 : 22;
    c.disc(cx, cy, 9, {230, 200, 120});
    c.disc(cx, cy, 4, {120, 80, 30});
  }
  if (!title.empty()) c.text(m_fonts.get(30, true), title, w / 2, 48, {250, 225, 160});
  if (!question.empty()) c.text(m_fonts.get(22, false), question, w / 2, 100, {235, 225, 205});
  if (fieldX >= 0) c.box(fieldX, fieldY, fieldW, 38, 6, {18, 14, 26, 255}, {34, 28, 46, 255}, {200, 170, 110}, 2);
}

void Painter::popup(const std::string& pack, const std::string& name, int w, int h, const std::string& title,
                    const std::string& question, int fieldX, int fieldY, int fieldW) {
  Canvas c(w, h);
  drawPopup(c, title, question, fieldX, fieldY, fieldW);
  save(c, pack, name);
}

void Painter::tree(Canvas& c, double x, double base, double height, Rgba colour, Random& r) {
  c.line(x, base, x, base - height, height / 12, mix(colour, {0, 0, 0}, 0.3));
  int tiers = 4;
  for (int t = 0; t < tiers; ++t) {
    // Tier bases rise from 0.25 to 0.85 of the height, so the top tip reaches 1.15 times it. Each
    // tier takes a number from r, so changing the tier count also changes what the caller draws
    // from r afterwards.
    double ty = base - height * (0.25 + 0.2 * t), w = height * (0.32 - 0.06 * t) * r.range(0.9, 1.1);
    c.polygon({{x, ty - height * 0.3}, {x - w, ty}, {x + w, ty}}, colour);
  }
}

void Painter::ghost(Canvas& c, double cx, double cy, double s, Rgba colour) {
  c.glow(cx, cy, s * 1.6, s * 1.9, {colour.r, colour.g, colour.b, 60});
  // Head and body are drawn opaque on a mask and laid on once, so where they
  // overlap the ghost is no denser than elsewhere; it darkens softly downwards.
  Canvas mask(c.w(), c.h());
  const Rgba solid{255, 255, 255, 255};
  mask.ellipse(cx, cy - s * 0.3, s * 0.7, s * 0.8, solid);
  std::vector<std::pair<double, double>> body = {{cx - s * 0.7, cy - s * 0.3}, {cx + s * 0.7, cy - s * 0.3}};
  // Runs from right to left to carry on from the body's top right corner; even points hang lower,
  // which gives the hem four tips.
  for (int i = 0; i <= 6; ++i) {
    double x = cx + s * 0.7 - i * s * 1.4 / 6;
    body.push_back({x, cy + s * (i % 2 ? 0.9 : 1.2)});
  }
  mask.polygon(body, solid);
  const double top = cy - s * 1.1, bottom = cy + s * 1.2;
  // Clamped to the canvas, so a ghost partly outside it is not read or blended out of range.
  for (int y = std::max(0, int(top) - 1); y <= std::min(c.h() - 1, int(bottom) + 1); ++y)
    for (int x = std::max(0, int(cx - s)); x <= std::min(c.w() - 1, int(cx + s)); ++x) {
      const int a = mask.get(x, y).a;
      // The tint grows from 0 at the head to 0.3 at the hem. Both mixed colours carry the same
      // alpha, and the mask's coverage keeps the edges soft.
      if (a) c.blend(x, y, mix(colour, {150, 160, 200, colour.a}, std::clamp((y - top) / (bottom - top), 0.0, 1.0) * 0.3), a / 255.0);
    }
  c.ellipse(cx - s * 0.25, cy - s * 0.4, s * 0.12, s * 0.18, {20, 20, 40, 230});
  c.ellipse(cx + s * 0.25, cy - s * 0.4, s * 0.12, s * 0.18, {20, 20, 40, 230});
}

void Painter::face(Canvas& c, double cx, double cy, double s, Rgba hair, Rgba coat, int mood) {
  c.ellipse(cx, cy + s * 1.6, s * 1.1, s * 0.9, coat);
  c.ellipse(cx, cy, s * 0.72, s * 0.85, {235, 200, 170});
  // Laid over the head's upper part, so it has to follow it.
  c.ellipse(cx, cy - s * 0.55, s * 0.78, s * 0.42, hair);
  c.disc(cx - s * 0.28, cy - s * 0.05, s * 0.09, {30, 30, 40});
  c.disc(cx + s * 0.28, cy - s * 0.05, s * 0.09, {30, 30, 40});
  if (mood == 0) {  // smile
    // y grows downwards: the middle dot (i = 0) sits 0.096 s below the ends (i = ±4), which curves
    // the mouth up.
    for (int i = -4; i <= 4; ++i) c.disc(cx + i * s * 0.06, cy + s * 0.35 + (16 - i * i) * s * 0.006, s * 0.035, {140, 50, 50});
  } else if (mood == 1) {  // worried
    for (int i = -4; i <= 4; ++i) c.disc(cx + i * s * 0.06, cy + s * 0.45 - (16 - i * i) * s * 0.006, s * 0.035, {140, 50, 50});
    c.line(cx - s * 0.4, cy - s * 0.3, cx - s * 0.15, cy - s * 0.22, s * 0.05, {60, 40, 30});
    c.line(cx + s * 0.4, cy - s * 0.3, cx + s * 0.15, cy - s * 0.22, s * 0.05, {60, 40, 30});
  } else {  // surprised: brows raised high, the mouth a short closed line
    // (an open mouth would look as if the figure spoke)
    c.line(cx - s * 0.42, cy - s * 0.28, cx - s * 0.16, cy - s * 0.34, s * 0.05, {60, 40, 30});
    c.line(cx + s * 0.42, cy - s * 0.28, cx + s * 0.16, cy - s * 0.34, s * 0.05, {60, 40, 30});
    c.ring(cx - s * 0.28, cy - s * 0.05, s * 0.13, s * 0.035, {250, 250, 245});
    c.ring(cx + s * 0.28, cy - s * 0.05, s * 0.13, s * 0.035, {250, 250, 245});
    c.line(cx - s * 0.1, cy + s * 0.42, cx + s * 0.1, cy + s * 0.42, s * 0.06, {140, 50, 50});
  }
}

}  // namespace makecontent
