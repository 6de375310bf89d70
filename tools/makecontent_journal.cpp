// The journal: its book, arrows, pages and sketches.
#include "makecontent_painter.h"

namespace makecontent {

void Painter::journal() {
  {
    Canvas c(900, 640);
    c.box(0, 0, 900, 640, 20, {110, 70, 40}, {70, 40, 20}, {200, 160, 90}, 6);
    c.box(30, 24, 410, 592, 8, {250, 240, 215}, {235, 220, 185}, {160, 130, 90}, 2);
    c.box(460, 24, 410, 592, 8, {250, 240, 215}, {235, 220, 185}, {160, 130, 90}, 2);
    for (int y = 80; y < 600; y += 32) {
      c.line(50, y, 420, y, 1, {180, 170, 200});
      c.line(480, y, 850, y, 1, {180, 170, 200});
    }
    c.text(m_fonts.get(28, true), "Journal", 235, 52, {90, 50, 30}, {0, 0, 0, 0});
    save(c, "journal", "journal_bg");
  }
  {
    Canvas c(44, 44);
    c.disc(22, 22, 20, {120, 40, 30});
    c.ring(22, 22, 19, 3, {240, 210, 140});
    c.line(14, 14, 30, 30, 5, {255, 255, 255});
    c.line(30, 14, 14, 30, 5, {255, 255, 255});
    save(c, "journal", "journal_close");
  }
  for (int right = 0; right < 2; ++right) {
    Canvas c(60, 40);
    double d = right ? 1 : -1;
    c.polygon({{30 + 26 * d, 20}, {30 + 4 * d, 2}, {30 + 4 * d, 12}, {30 - 24 * d, 12}, {30 - 24 * d, 28},
               {30 + 4 * d, 28}, {30 + 4 * d, 38}},
              {110, 70, 40});
    save(c, "journal", right ? "journal_rightarrow" : "journal_leftarrow");
  }
  // The pages of case 1: handwriting on the right-hand page.
  struct Page {
    const char* name;
    std::vector<std::string> lines;
  } pages[] = {{"journal_c01_page1", {"The bell of Brightwell", "rang at midnight,", "though it drowned in the", "lake forty years ago."}},
               {"journal_c01_page2", {"At the old bridge: a key.", "In the mill: a candle", "that never burns down.", "Who rings the bell?"}}};
  for (const Page& p : pages) {
    Canvas c(900, 640);
    for (size_t i = 0; i < p.lines.size(); ++i)
      c.text(m_fonts.get(24), p.lines[i], 665, 120 + static_cast<int>(i) * 48, {60, 40, 90}, {0, 0, 0, 0});
    save(c, "journal", p.name);
  }
  {
    Canvas c(900, 640);  // a sketch of the bell on the left-hand page
    c.polygon({{235, 160}, {330, 420}, {140, 420}}, {120, 90, 60, 200});
    c.ring(235, 440, 22, 6, {80, 60, 40});
    c.line(235, 120, 235, 160, 5, {80, 60, 40});
    c.text(m_fonts.get(20), "the drowned bell", 235, 520, {80, 60, 40}, {0, 0, 0, 0});
    save(c, "journal", "journal_c01_sketch");
  }
  {
    Canvas c(20, 20);
    c.disc(10, 10, 9, {110, 70, 40});
    c.disc(10, 10, 5, {250, 230, 160});
    save(c, "journal", "journal_pagecircle");
  }
}

}  // namespace makecontent
