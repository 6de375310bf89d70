// The journal: its book, arrows, pages and sketches, each a screen-sized
// picture drawn at (0, 0).
#include "makecontent_painter.h"

namespace makecontent {

namespace {

// The book stands centred on the screen.
constexpr int kBookX = 62, kBookY = 40;
// The pages' rules: from kRuleTop down, kRuleGap apart (one line of writing
// each), above the bottom margin where the game puts the page arrows and
// number (at the right-hand page's foot, centred at y 630). Each rule is one
// sharp row of pixels.
constexpr int kRuleTop = kBookY + 80, kRuleGap = 32, kRuleEnd = kBookY + 560;
constexpr int kRules = (kRuleEnd - kRuleTop + kRuleGap - 1) / kRuleGap;
// The blank rows between the lowest a letter reaches (the font's descent)
// and the rule the line stands on.
constexpr int kRuleClearance = 2;

// Writes s centred on cx, standing on the given rule: its whole box, the
// descenders' room included, ends the clearance above the rule, so no rule
// crosses a letter. The text is centred on its box, whose baseline lies the
// font's ascent below its top.
void onRule(Canvas& c, TTF_Font* font, const std::string& s, int cx, int rule, Rgba colour) {
  if (rule < 0 || rule >= kRules)
    throw std::runtime_error("journal: \"" + s + "\" falls on rule " + std::to_string(rule) + " of " +
                             std::to_string(kRules));
  const int baseline = kRuleTop + kRuleGap * rule - kRuleClearance - 1 + TTF_FontDescent(font);
  if (TTF_FontAscent(font) - TTF_FontDescent(font) + kRuleClearance + 1 > kRuleGap)
    throw std::runtime_error("journal: the font is too tall for the rules");
  c.text(font, s, cx, baseline - TTF_FontAscent(font) + TTF_FontHeight(font) / 2, colour, {0, 0, 0, 0});
}

}  // namespace

void Painter::journal() {
  // The two blank pages.
  auto blankPages = [](Canvas& c) {
    c.box(kBookX + 30, kBookY + 24, 410, 592, 8, {250, 240, 215}, {235, 220, 185}, {160, 130, 90}, 2);
    c.box(kBookX + 460, kBookY + 24, 410, 592, 8, {250, 240, 215}, {235, 220, 185}, {160, 130, 90}, 2);
  };
  {
    Canvas c(1024, 768);
    c.box(kBookX, kBookY, 900, 640, 20, {110, 70, 40}, {70, 40, 20}, {200, 160, 90}, 6);
    blankPages(c);
    for (int rule = 0; rule < kRules; ++rule) {
      const double y = kRuleTop + kRuleGap * rule + 0.5;  // the middle of the rule's row
      c.line(kBookX + 50, y, kBookX + 420, y, 1, {180, 170, 200});
      c.line(kBookX + 480, y, kBookX + 850, y, 1, {180, 170, 200});
    }
    c.text(m_fonts.get(28, true), "Journal", kBookX + 235, kBookY + 52, {90, 50, 30}, {0, 0, 0, 0});
    saveTrimmed(c, "journal", "journal_bg");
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
  // The pages of case 1: handwriting on the rules of each half, from the
  // given rule down (the left half's title stands above its first rules).
  struct Half {
    int centre, firstRule;
    std::vector<std::string> lines;
  };
  struct Page {
    const char* name;
    std::vector<Half> halves;
  };
  const int left = kBookX + 235, right = kBookX + 665;
  const Page pages[] = {
      {"journal_c01_page1",
       {{left, 2, {"The bell of Brightwell", "rang at midnight, though", "it fell into the river", "forty years ago.", "",
                   "Nobody was in the tower."}},
        {right, 2, {"Elder Finch says the old", "story is true: the bell", "wants to come home.", "", "Look by the bridge",
                    "and in the mill."}}}},
      {"journal_c01_page2",
       {{right, 2, {"At the old bridge: a key,", "a keepsake that opens", "nothing now.", "", "In the mill: a candle",
                    "that never burns down.", "", "Who rings the bell?"}}}}};
  TTF_Font* hand = m_fonts.get(22);
  for (const Page& p : pages) {
    Canvas c(1024, 768);
    for (const Half& h : p.halves)
      for (size_t i = 0; i < h.lines.size(); ++i) {
        if (h.lines[i].empty()) continue;
        onRule(c, hand, h.lines[i], h.centre, h.firstRule + static_cast<int>(i), {60, 40, 90});
      }
    saveTrimmed(c, "journal", p.name);
  }
  {
    Canvas c(1024, 768);  // a sketch of the bell on the left-hand page
    const int x = kBookX + 235, y = kBookY;
    // No rules where the drawing is (y + 120 to y + 466): the blank page
    // laid over them.
    Canvas blank(1024, 768);
    blankPages(blank);
    for (int rule = 0; rule < kRules; ++rule) {
      const int row = kRuleTop + kRuleGap * rule;
      if (row < y + 120 || row > y + 466) continue;
      for (int px = kBookX + 40; px <= kBookX + 430; ++px) c.set(px, row, blank.get(px, row));
    }
    c.polygon({{x + 0.0, y + 160.0}, {x + 95.0, y + 420.0}, {x - 95.0, y + 420.0}}, {120, 90, 60, 200});
    // The clapper hangs on its rod from inside the bell, just below the rim.
    c.line(x, y + 330, x, y + 424, 5, {80, 60, 40});
    c.ring(x, y + 443, 19, 6, {80, 60, 40});
    c.line(x, y + 120, x, y + 160, 5, {80, 60, 40});
    onRule(c, hand, "the drowned bell", x, 14, {80, 60, 40});
    saveTrimmed(c, "journal", "journal_c01_sketch");
  }
  {
    // The page number stands on it: a disc wide enough for two digits, dark
    // so the number's light letters and their dark edge read clearly.
    Canvas c(40, 40);
    c.disc(20, 20, 19, {200, 160, 90});
    c.disc(20, 20, 16, {90, 60, 40});
    save(c, "journal", "journal_pagecircle");
  }
}

}  // namespace makecontent
