// Sliders, VisualMatch, TV and Simon drawn by the OpenGL driver and read
// back mid-play: the substituted picture, a highlighted keyword, rolled
// rows and a lit key.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "classic/classicbench.h"
#include "classic/gl/glclassicbench.h"
#include "classic/pz-simon.h"
#include "classic/pz-slider.h"
#include "classic/pz-tv.h"
#include "classic/pz-visualmatch.h"
#include "platform/gameappbridge.h"
#include "platform/glvideodriver.h"
#include "qel2/error.h"

namespace {

using classicbench::ClassicBench;
using Qel::SmartPtr;

const Color kScene(200, 100, 40, 255);
const Color kRed(250, 20, 20, 255);
const Color kGreen(20, 250, 20, 255);
const Color kBlue(20, 20, 250, 255);
const Color kGrey(120, 120, 120, 255);

class GLClickPuzzleTest : public glclassic::GLClassicBench {};

TEST_F(GLClickPuzzleTest, SlidersShowTheSubstitutedPicture) {
  solid("pic_red", 100, 100, kRed);
  solid("pic_green", 100, 100, kGreen);
  solid("pic_blue", 100, 100, kBlue);
  solid("track", 100, 10, kGrey);
  // The C in pic_C stands for the current value of the variable C, so the value red shows pic_red.
  PuzzleSlider* p = start<PuzzleSlider>(
      "Sliders", "Offset 100 100\nImage pic_C\nVar C red green blue\nVarGoal blue\nSlider 0 300 0 90 track track track\n");
  ASSERT_NE(p, nullptr);
  wait(600);
  render();
  // The starting value is read, not assumed; it should be red or green, since blue is the goal.
  const Color shown = p->getVars()[0]->nCurrent == 0 ? kRed : kGreen;
  EXPECT_EQ(count(150, 150, 20, shown), 41 * 41);
  // Switches between values 0 and 1 only, so the goal, value 2, is never reached and the puzzle
  // stays in play.
  p->getVars()[0]->pControl->setValue(p->getVars()[0]->nCurrent == 0 ? 1 : 0);
  wait(600);
  render();
  const Color now = shown.r == kRed.r ? kGreen : kRed;
  EXPECT_EQ(count(150, 150, 20, now), 41 * 41);
}

TEST_F(GLClickPuzzleTest, VisualMatchShowsAFoundKeywordHighlighted) {
  solid("page", 1024, 768, kGrey);
  solid("kw_normal", 60, 60, kRed);
  solid("kw_highlighted", 60, 60, kGreen);
  solid("sun", 40, 20, kBlue);
  // Both keywords sit at offset 300, so their 60 x 60 pictures cover each other with the middle at
  // (330, 330).
  PuzzleVisualMatch* p = start<PuzzleVisualMatch>(
      "VisualMatch", "VisualWebSite 1 page page\nOffset 300 300\nKeyword sun kw\nKeyword sun kw\nOffset 0 0\n");
  ASSERT_NE(p, nullptr);
  render();
  EXPECT_EQ(count(330, 330, 20, kRed), 41 * 41);
  // One of the two keywords is found, which lies under the same spot: both are.
  click(330, 330);
  render();
  EXPECT_EQ(count(330, 330, 20, kGreen), 41 * 41);
}

TEST_F(GLClickPuzzleTest, TVDrawsRolledRowsAndThenTheClearPicture) {
  const Color dull[3] = {kRed, kGreen, kBlue};
  for (int i = 0; i < 3; ++i) {
    // All rows are placed at the same offset; the negative insertion point moves row i down by 20
    // * i, so the three pictures stack from y = 100 to 160.
    solid(("n" + std::to_string(i)).c_str(), 200, 20, kGrey)->setInsPointXY(0, -20 * i);
    solid(("d" + std::to_string(i)).c_str(), 200, 20, dull[i])->setInsPointXY(0, -20 * i);
  }
  solid("static", 10, 10, kScene);
  solid("knob", 60, 60, kGrey);
  solid("face", 20, 20, kRed);
  PuzzleTV* p = start<PuzzleTV>("TV",
                                "StaticAnim static\nOffset 100 100\nSet\nRow n0 d0\nRow n1 d1\nRow n2 d2\nOffset 0 0\n"
                                "Knob knob 600 500 1 face\n");
  ASSERT_NE(p, nullptr);
  const int shift = p->getSets()[0]->m_nShift;
  render();
  // Home j shows row (j - shift) mod 3.
  for (int j = 0; j < 3; ++j) EXPECT_EQ(count(200, 110 + 20 * j, 5, dull[(j - shift + 3) % 3]), 11 * 11) << j;
  // Each click on the knob rolls the rows by one, so a shift of 1 needs two clicks to come round
  // to 3, which is home again.
  for (int k = shift; k < 3; ++k) click(600, 500);
  EXPECT_EQ(p->getEndState(), 501);
  render();
  // The square runs from y = 105 to 155 and so touches all three rows; full grey means that no
  // dull picture is left.
  EXPECT_EQ(count(200, 130, 25, kGrey), 51 * 51);
}

TEST_F(GLClickPuzzleTest, SimonLightsTheKeyItShows) {
  solid("k", 80, 80, kGrey);
  solid("klit", 80, 80, kGreen);
  solid("khov", 80, 80, kBlue);
  // Normal, lit and hover pictures have different colours, so the green count cannot be met by a
  // key that is merely hovered. The song is the single key 0.
  PuzzleSimon* p = start<PuzzleSimon>("Simon", "Offset 100 100\nKey k klit khov ok\nKeyDownTime 1\nSong 0\n");
  ASSERT_NE(p, nullptr);
  render();
  EXPECT_EQ(count(140, 140, 30, kGrey), 61 * 61);
  // Half a second past the starting pause the song has begun and its key is still held down.
  wait(static_cast<int>(PuzzleSimon::START_PAUSE_SECONDS * 1000) + 500);
  // Checked before drawing, so that a key not yet lit fails here as a matter of timing and not as
  // a wrong picture.
  ASSERT_EQ(p->getKeys()[0]->nState, 1);
  render();
  EXPECT_EQ(count(140, 140, 30, kGreen), 61 * 61);
}

}  // namespace
