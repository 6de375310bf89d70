/*
 * Plays small outline-tracing puzzles with simulated pointer input and checks what a stroke leaves
 * behind: the current state, the dots on their layers, the colours visited and the sounds in the
 * log. outline() writes the script of one path, start() wraps such paths in a tree and opens it,
 * and presses, moves and releases then drive the module. Input is given in puzzle coordinates,
 * while sprites stand at those plus (OX, OY). Module and log belong to the fixture, so a test that
 * plays several cases calls renew() before each start().
 */
#include <gtest/gtest.h>

#include <cmath>

#include "anim/appearancecontrollers.h"
#include "puzzles/strokefeedback.h"
#include "hmpuzzles/pz2-outline.h"
#include "tracetestkit.h"

namespace {

using namespace tracetest;

// Opens the counter for the wrap test.
class OpenOutline : public PzOutline {
 public:
  using PzOutline::PzOutline;
  // Lets a test reach the end of the counter without laying thousands of dots first.
  void setDotCount(int n) { m_nDotCount = n; }
};

// The text in more goes straight behind the start colours, so it has to begin with a comma. The
// default start colour is that of kA; "[]" gives a list without any, which the loop cases use.
std::string outline(const std::string& mask, int sections, const std::string& more = "",
                    const std::string& starts = "[[200, 0, 0]]") {
  return "{ mask = " + mask + ", sections = " + std::to_string(sections) + ", startColors = " + starts + more +
         " }\n";
}

class OutlineTest : public TraceTest {
 protected:
  // The keys replace the default as a whole, so a caller that passes its own has to name the brush
  // again.
  OpenOutline* start(const std::string& outlines, const std::string& keys = "line = brush") {
    return module = play<OpenOutline>(tree(keys, "outlines", outlines));
  }
  OpenOutline* module = nullptr;
};

TEST_F(OutlineTest, ReadsItsKeysIntoSpritesOnTheirLayers) {
  start(outline("quad", 4, ", solved = solved") + outline("halves", 3),
        "line = brush\n cursorOffset = [3, 4]\n looping = false\n freePainting = true\n boundary = [0, 0, 50, 60]");
  EXPECT_TRUE(inPlay());
  EXPECT_EQ(module->getIdleState(), puzzle->getCurrentState());
  EXPECT_FALSE(module->isLooping());
  EXPECT_TRUE(module->isFreePainting());
  // The script gives left, top, right and bottom in puzzle coordinates. The module keeps the
  // rectangle shifted by the puzzle's origin.
  EXPECT_EQ(Rect(OX, OY, OX + 50, OY + 60), module->getBoundary());
  EXPECT_EQ(3, module->getStep());
  EXPECT_EQ(Point(4, 4), app->getImage("brush")->getInsPoint());

  SmartPtr<Sprite> cursor = module->getCursor();
  EXPECT_EQ(10010, cursor->getLayer());
  EXPECT_FALSE(cursor->isVisible());
  EXPECT_EQ(Point(3, 4), cursor->getImage()->getInsPoint());

  List<SmartPtr<OutlinePath>> paths = module->getPaths();
  ASSERT_EQ(2, paths.size());
  EXPECT_EQ(0, paths[0]->m_pMask->getLayer());
  // The mask is in the scene but fully transparent: its pixels tell the sections apart and are not
  // meant to be seen.
  EXPECT_EQ(0.0f, paths[0]->m_pMask->getAlpha());
  EXPECT_EQ(Point(OX, OY), paths[0]->m_pMask->getPosition());
  EXPECT_EQ(4, paths[0]->m_nSections);
  ASSERT_TRUE(paths[0]->m_pSolved);
  // Made on layer 20; the layer groups then lay it out below the dots.
  EXPECT_LT(paths[0]->m_pSolved->getLayer(), 21);
  EXPECT_EQ(0.0f, paths[0]->m_pSolved->getAlpha());
  EXPECT_FALSE(paths[1]->m_pSolved);
  ASSERT_EQ(1, paths[1]->m_lStartColors.size());
  EXPECT_EQ(kA, paths[1]->m_lStartColors[0]);

  // The solved picture's container sits in layer group 1.
  SmartPtr<ISpriteContainer> group1 = puzzle->getRootGroup()->getElements()[1];
  List<SmartPtr<ISpriteContainer>> groups = static_cast<SpriteGroup*>(group1.get())->getElements();
  ASSERT_EQ(1, groups.size());
  SpriteGroup* solved = static_cast<SpriteGroup*>(groups[0].get());
  EXPECT_EQ(String("SolvedGroup"), solved->getName());
  ASSERT_EQ(1, solved->getElements().size());
  EXPECT_EQ(paths[0]->m_pSolved, solved->getElements()[0]->getSprites()[0]);
}

// The division drops the remainder: a 12 x 7 brush gives 7 / 3 = 2 and a 20 x 30 one gives 6. For
// 2 x 5 it would give 0, which is raised to 1 so that a run of dots can still advance.
TEST_F(OutlineTest, TheStepIsAThirdOfTheSmallerBrushSideAndAtLeastOne) {
  struct Case {
    int w, h, step;
  } cases[] = {{9, 9, 3}, {12, 7, 2}, {7, 12, 2}, {20, 30, 6}, {2, 5, 1}, {1, 1, 1}};
  for (const Case& c : cases) {
    image("b", c.w, c.h, [](int, int) { return Color(255, 255, 255, 255); });
    // The module is parsed without being played. It holds the puzzle's address, so the puzzle is
    // declared first and thereby destroyed last.
    Puzzle p("t.tree");
    SmartPtr<PzOutline> m(new PzOutline(&p));
    TreeReader reader(tree("line = b", "outlines", outline("quad", 4)).c_str());
    m->parseTree(reader.getRoot());
    EXPECT_EQ(c.step, m->getStep()) << c.w << "x" << c.h;
  }
}

// The expected text is compared whole, so the path of the key, with its array index, is part of
// what callers may rely on. A missing startColors is an error, whereas an empty list is accepted
// elsewhere in these tests.
TEST_F(OutlineTest, ScriptErrorsNameTheKey) {
  struct Case {
    std::string keys, list, error;
  } cases[] = {
      {"line = brush", "", "'/puzzle/outlines' must be an array that is not empty"},
      {"line = brush", "{ mask = quad, sections = 4 }", "'/puzzle/outlines[0]/startColors' must be an array"},
      {"line = brush", outline("quad", 4) + "7", "'/puzzle/outlines[1]' must be an object"},
      {"line = nobrush", outline("quad", 4), "no image 'nobrush' for '/puzzle/line'"},
      {"", outline("quad", 4), "no image '' for '/puzzle/line'"},
      {"line = brush", outline("nomask", 4), "no image 'nomask' for '/puzzle/outlines[0]/mask'"},
      {"line = brush", outline("quad", 0), "'/puzzle/outlines[0]/sections' must be at least 1"},
      {"line = brush", outline("quad", 4, "", "[[1, 2]]"), "'/puzzle/outlines[0]/startColors[0]' must be three numbers"},
  };
  for (const Case& c : cases)
    EXPECT_EQ("FatalErrorException: Puzzle script: " + c.error, parseFailure<PzOutline>(tree(c.keys, "outlines", c.list)))
        << c.error;
  // Written out in full so that outlines can be a plain number instead of a list.
  std::string noArray = "puzzle = { line = brush\n cursor = cursor\n outlines = 5 }\n";
  EXPECT_EQ("FatalErrorException: Puzzle script: '/puzzle/outlines' must be an array that is not empty",
            parseFailure<PzOutline>(noArray));
  std::string noCursor = "puzzle = { line = brush\n cursor = gone\n outlines = [ " + outline("quad", 4) + " ] }\n";
  EXPECT_EQ("FatalErrorException: Puzzle script: no image 'gone' for '/puzzle/cursor'", parseFailure<PzOutline>(noCursor));
}

// Dot positions in puzzle coordinates, in the order laid.
std::vector<std::pair<float, float>> dotsOf(const SmartPtr<OutlinePath>& path) {
  std::vector<std::pair<float, float>> out;
  for (int i = 0; i < path->m_lDots.size(); ++i) {
    Point p = path->m_lDots[i]->getPosition();
    out.push_back({p.x - OX, p.y - OY});
  }
  return out;
}

// A longer move is divided by the step of 3 and rounded to a number of dots, and the first of them
// repeats the last dot. 10 pixels give 3 dots at 20, 23 and 26, so the run ends 4 pixels short of
// the pointer at 30. 11 pixels round up to 4 dots, the last at 29.
TEST_F(OutlineTest, AMoveLaysOneDotPerStepFromTheLastDot) {
  struct Case {
    int dx;
    std::vector<std::pair<float, float>> dots;
  } cases[] = {
      {2, {{20, 20}, {22, 20}}},                       // within one step: at the pointer
      {3, {{20, 20}, {23, 20}}},                       // exactly one step
      {10, {{20, 20}, {20, 20}, {23, 20}, {26, 20}}},  // 3.33 steps: 3 dots from the last dot
      {11, {{20, 20}, {20, 20}, {23, 20}, {26, 20}, {29, 20}}},  // 3.67 rounds to 4
  };
  for (const Case& c : cases) {
    renew();
    start(outline("quad", 4));
    press(20, 20);
    move(20 + c.dx, 20);
    SmartPtr<OutlinePath> path = module->getCurrentPath();
    ASSERT_TRUE(path) << c.dx;
    EXPECT_EQ(c.dots, dotsOf(path)) << c.dx;
    // The press dot lies on layer 21, the move's on 22.
    EXPECT_EQ(21, path->m_lDots[0]->getLayer());
    EXPECT_EQ(22, path->m_lDots.getTail()->getLayer());
  }
}

TEST_F(OutlineTest, TheDotCounterWrapsFrom10009To0) {
  start(outline("quad", 4));
  press(20, 20);
  // The counter goes up before the dot is laid, and the layer is 21 plus the counter. From 10009
  // the next move wraps to 0 and layer 21, and the one after it uses 1 and layer 22.
  module->setDotCount(10009);
  move(22, 20);
  EXPECT_EQ(0, module->getDotCount());
  EXPECT_EQ(21, module->getCurrentPath()->m_lDots.getTail()->getLayer());
  move(24, 20);
  EXPECT_EQ(22, module->getCurrentPath()->m_lDots.getTail()->getLayer());
}

// One stroke per case: press at the first point, moves along the rest,
// then a release when asked.
struct Stroke {
  const char* name;
  bool looping;
  std::string mask;
  int sections;
  std::string starts;
  // The first point is the press and the last one is where a release happens, so there must be at
  // least one.
  std::vector<std::pair<int, int>> points;
  // False where the stroke ends by itself, by completing, leaving the mask or failing at the
  // press. True where it would otherwise still be held when the results are checked.
  bool releaseAfter;
  bool done;
  // The whole log of the stroke in order, so an extra or repeated sound fails the case too.
  Log sounds;
};

TEST_F(OutlineTest, StrokesAsATable) {
  // A press that is refused never starts the painting sound, so there is nothing to stop. After a
  // move, a failure sounds "wrong" before the stop, while success stops the painting first.
  const Log wrongAtPress = {"wrong"};
  const Log moveThenWrong = {"outline", "wrong", "outline stop"};
  const Log traced = {"outline", "outline stop", "endtarget"};
  // A loop is tested only when the pointer is less than 6 pixels from its start: ending at y = 34
  // is 4 away and passes, while 36 and 37 are not tested. Two sections are a case apart: both
  // colours of "halves" are met and the stroke still fails, although counts of 1 and 3 can
  // complete on an open path.
  std::vector<Stroke> cases = {
      {"loop around four sections back to the start", true, "quad", 4, "[]",
       {{30, 30}, {70, 30}, {70, 70}, {30, 70}, {30, 34}}, false, true, traced},
      {"loop ending 7 px from the start is not tested", true, "quad", 4, "[]",
       {{30, 30}, {70, 30}, {70, 70}, {30, 70}, {30, 37}}, true, false, moveThenWrong},
      {"loop ending exactly 6 px from the start is not tested", true, "quad", 4, "[]",
       {{30, 30}, {70, 30}, {70, 70}, {30, 70}, {30, 36}}, true, false, moveThenWrong},
      {"open path tested on every move", false, "quad", 3, "[[200, 0, 0]]", {{30, 30}, {70, 30}, {70, 70}}, false,
       true, traced},
      {"open path starting outside its start colours", false, "quad", 3, "[[0, 200, 0]]", {{30, 30}}, false, false,
       wrongAtPress},
      {"leaving the mask", true, "quad", 4, "[]", {{30, 30}, {5, 30}}, false, false, moveThenWrong},
      {"release before the test passes", true, "quad", 4, "[]", {{30, 30}, {70, 30}}, true, false, moveThenWrong},
      {"two sections never complete (loop)", true, "halves", 2, "[]", {{30, 30}, {70, 30}, {30, 32}}, true, false,
       moveThenWrong},
      {"two sections never complete (open)", false, "halves", 2, "[[200, 0, 0]]", {{30, 30}, {70, 30}}, true, false,
       moveThenWrong},
      {"one section completes once its colour is met", false, "halves", 1, "[[200, 0, 0]]", {{30, 30}, {32, 30}},
       false, true, traced},
  };
  for (const Stroke& c : cases) {
    renew();
    // The second path is never traced. It keeps the puzzle in play after the first is done, so
    // that the idle state can be checked for successes as well as failures.
    start(outline(c.mask, c.sections, "", c.starts) + outline("quad", 4), std::string("line = brush\n looping = ") +
                                                                              (c.looping ? "true" : "false"));
    press(c.points[0].first, c.points[0].second);
    drag(c.points);
    if (c.releaseAfter) release(c.points.back().first, c.points.back().second);
    SmartPtr<OutlinePath> path = module->getPaths()[0];
    EXPECT_EQ(c.done, path->m_bDone) << c.name;
    EXPECT_EQ(c.sounds, log) << c.name;
    // A failed stroke's dots turn red and fade away; a traced one keeps them.
    EXPECT_EQ(c.done, !path->m_lDots.isEmpty()) << c.name;
    if (c.done)
      EXPECT_EQ(path->m_lDots.size(), dotCount(21)) << c.name;
    else
      expectFailedDotsGo();
    EXPECT_EQ(module->getIdleState(), puzzle->getCurrentState()) << c.name;
    // The counter goes back to 0 after success and failure alike, so the next stroke starts on the
    // lowest dot layer again.
    EXPECT_EQ(0, module->getDotCount()) << c.name;
  }
}

// The text of the line said last; empty when none is shown.
std::string said(const strokefeedback::Said& s) { return puzzlesign::shown(s).getChars(); }

TEST_F(OutlineTest, TheTrailShowsWhileHeldAndLeavingTheLineSaysSo) {
  start(outline("quad", 4, "", "[]"));
  press(30, 30);
  drag({{30, 30}, {70, 30}});
  // Kept to compare with the count after the failure: the trail must not shrink at the moment the
  // line is left, only fade afterwards.
  const int trail = dotCount(21);
  EXPECT_GT(trail, 5);
  EXPECT_EQ("", said(module->getSaid()));
  drag({{70, 30}, {95, 30}});
  EXPECT_EQ(strokefeedback::offLineText().getChars(), said(module->getSaid()));
  EXPECT_GE(dotCount(21), trail);
  expectFailedDotsGo();
  // Letting go too soon says so too; the line goes after a while.
  press(30, 30);
  drag({{30, 30}, {70, 30}});
  release(70, 30);
  EXPECT_EQ(strokefeedback::releasedText().getChars(), said(module->getSaid()));
  // The time the line is shown, in milliseconds, plus 700 ms for it to go.
  run(static_cast<int>(strokefeedback::SAY_SECONDS * 1000) + 700);
  EXPECT_EQ("", said(module->getSaid()));
}

TEST_F(OutlineTest, AHintLaysDotsFromAStartInsideTheLineIntoTheNextSection) {
  // An open path may only begin on its start colour, C here.
  start(outline("quad", 4, "", "[[0, 0, 200]]"), "line = brush\n looping = false");
  // False is the expected answer even though the hint does appear: the walk is filled and its dots
  // are shown below. The result must not be read as "no hint".
  EXPECT_FALSE(module->triggerHint());
  SmartPtr<OutlinePath> path = module->getPaths()[0];
  const List<Point>& walk = path->m_lHintWalk;
  ASSERT_GT(walk.size(), 2);
  Image* mask = path->m_pMask->getImage().get();
  // The walk is in screen coordinates and the mask's pixels are in its own, so the origin is taken
  // off first.
  auto colourAt = [&](const Point& p) { return mask->getCanvasPixel(int(p.x) - OX, int(p.y) - OY); };
  EXPECT_EQ(kC, colourAt(walk[0]));
  EXPECT_NE(kC, colourAt(walk.getTail()));
  for (int i = 0; i < walk.size(); ++i) ASSERT_EQ(255, colourAt(walk[i]).a) << i;
  // The dots come one after another and go again.
  auto shown = [&] {
    // Only sprites with some alpha count as shown, because being on the hint layer does not yet
    // mean that a dot can be seen.
    List<SmartPtr<Sprite>> dots = spritesOf("brush", PzOutline::HINT_LAYER, PzOutline::HINT_LAYER);
    int n = 0;
    for (int i = 0; i < dots.size(); ++i) n += dots[i]->getAlpha() > 0.0f ? 1 : 0;
    return n;
  };
  // Checked at 0.1 s and 0.25 s, where the number must have grown, and at 3.25 s, when the sprites
  // themselves must be gone and not just transparent.
  run(100);
  const int early = shown();
  EXPECT_GT(early, 0);
  run(150);
  EXPECT_GT(shown(), early);
  run(3000);
  EXPECT_EQ(0, dotCount(PzOutline::HINT_LAYER));
  // A stroke from the hint's start still works.
  press(int(walk[0].x) - OX, int(walk[0].y) - OY);
  EXPECT_EQ(module->getPathState(), puzzle->getCurrentState());
}

// Along a ring the hint's dots keep to the middle of the band and follow
// its curve (a walk by rows and columns cut across its corners).
TEST_F(OutlineTest, AHintAlongARingKeepsToTheMiddleOfItsBand) {
  // A ring of radius 25 to 39 about (50, 50): C on the left, B on the right.
  image("ring", 100, 100, [](int x, int y) {
    // Squared distances are compared, 625 and 1521 for the two radii, which spares a root for each
    // pixel.
    const int r2 = (x - 50) * (x - 50) + (y - 50) * (y - 50);
    if (r2 < 25 * 25 || r2 > 39 * 39) return kClear;
    return x < 50 ? kC : kB;
  });
  start(outline("ring", 2, "", "[[0, 0, 200]]"), "line = brush\n looping = false");
  EXPECT_FALSE(module->triggerHint());
  const List<Point>& walk = module->getPaths()[0]->m_lHintWalk;
  ASSERT_GT(walk.size(), 10);
  for (int i = 0; i < walk.size(); ++i) {
    const float dx = walk[i].x - OX - 50, dy = walk[i].y - OY - 50;
    const float r = std::sqrt(dx * dx + dy * dy);
    // The middle of the band is (25 + 39) / 2 = 32. The tolerance of 4 allows 28 to 36, which
    // stays 3 pixels clear of both edges. A straight cut across a quarter of the ring would come
    // as near as 32 * 0.71, about 23, and fail.
    EXPECT_NEAR(r, 32.0f, 4.0f) << "dot " << i << " at " << walk[i].x - OX << "," << walk[i].y - OY;
  }
}

TEST_F(OutlineTest, StartColorsMatchOnlyOpaquePixelsAndPartialAlphaIsAColourOfItsOwn) {
  // A: opaque red; P: red at half alpha between A and B.
  image("strip", 100, 100, [](int x, int y) {
    // Three upright bands: opaque red for x 10 to 39, the same red at half alpha for 40 to 59, and
    // B for 60 to 89.
    if (y < 10 || y >= 90 || x < 10 || x >= 90) return kClear;
    if (x < 40) return kA;
    if (x < 60) return Color(200, 0, 0, 128);
    return kB;
  });
  start(outline("strip", 3), "line = brush\n looping = false");
  press(50, 50);  // red, but not opaque
  EXPECT_EQ((Log{"wrong"}), log);
  EXPECT_EQ(module->getIdleState(), puzzle->getCurrentState());
  log.clear();
  press(20, 50);
  drag({{20, 50}, {50, 50}});
  EXPECT_FALSE(module->getPaths()[0]->m_bDone);
  // Colours are compared with their alpha, so the middle band is a second entry although its red,
  // green and blue equal the first.
  ASSERT_EQ(2, module->getVisitedColors().size());
  EXPECT_EQ(Color(200, 0, 0, 128), module->getVisitedColors()[1]);
  drag({{50, 50}, {70, 50}});
  // A, the half-alpha red and B make three sections.
  EXPECT_TRUE(module->getPaths()[0]->m_bDone);
}

// The two "halves" paths share the same pixels. A press takes the first in script order that is
// not done, so the second can be reached only once the first is finished. With one section, a move
// of a single pixel is enough for that.
TEST_F(OutlineTest, OverlappingMasksTakeTheFirstUnfinishedPath) {
  start(outline("halves", 1) + outline("halves", 1) + outline("quad", 4), "line = brush\n looping = false");
  List<SmartPtr<OutlinePath>> paths = module->getPaths();
  press(30, 30);
  EXPECT_EQ(paths[0], module->getCurrentPath());
  move(31, 30);
  EXPECT_TRUE(paths[0]->m_bDone);
  press(30, 30);
  EXPECT_EQ(paths[1], module->getCurrentPath());
  move(31, 30);
  EXPECT_TRUE(paths[1]->m_bDone);
  EXPECT_FALSE(paths[2]->m_bDone);
  EXPECT_TRUE(inPlay());
}

TEST_F(OutlineTest, ASolvedPictureFadesInWhileTheDotsFadeOutAndWithoutOneTheDotsStay) {
  // A third path keeps the puzzle playing.
  start(outline("halves", 1, ", solved = solved") + outline("quad", 1) + outline("quad", 4),
        "line = brush\n looping = false");
  List<SmartPtr<OutlinePath>> paths = module->getPaths();
  press(30, 30);
  move(33, 30);
  ASSERT_TRUE(paths[0]->m_bDone);
  int dots = dotCount(21);
  // One dot from the press and one from the move, since 3 pixels are exactly one step.
  EXPECT_EQ(2, dots);
  // Checked 0.4, 0.75 and 1.15 s after completion. At 0.4 s nothing has changed yet, and at 1.15 s
  // the picture is fully shown and the dots are removed, not merely transparent.
  run(400);
  EXPECT_EQ(0.0f, paths[0]->m_pSolved->getAlpha());
  EXPECT_EQ(dots, dotCount(21));
  run(350);  // 0.75 s: half way through both fades
  EXPECT_NEAR(0.5f, paths[0]->m_pSolved->getAlpha(), 0.12f);
  EXPECT_NEAR(0.625f, spritesOf("brush", 21)[0]->getAlpha(), 0.1f);
  run(400);
  EXPECT_EQ(1.0f, paths[0]->m_pSolved->getAlpha());
  EXPECT_EQ(0, dotCount(21));

  // The second path has no solved picture: its dots stay.
  press(30, 30);
  move(33, 30);
  ASSERT_TRUE(paths[1]->m_bDone);
  run(3000);
  EXPECT_EQ(2, dotCount(21));
  EXPECT_EQ(1.0f, spritesOf("brush", 21)[0]->getAlpha());
}

// The button stays down throughout, so only the lack of movement stops the sound. At 0.6 s just
// 0.3 s have passed since the last move and it still plays. At 0.75 s the pause is 0.45 s and it
// has stopped. The next move starts it again within the same stroke.
TEST_F(OutlineTest, ThePaintingSoundStopsAfterAnIdleSecondFraction) {
  start(outline("quad", 4));
  press(30, 30);
  move(32, 30);
  EXPECT_EQ((Log{"outline"}), log);
  run(300);
  move(34, 30);  // restarts the idle timer
  run(300);
  EXPECT_EQ((Log{"outline"}), log);
  run(150);
  EXPECT_EQ((Log{"outline", "outline stop"}), log);
  move(36, 30);
  EXPECT_EQ((Log{"outline", "outline stop", "outline"}), log);
}

TEST_F(OutlineTest, TheLastPathEndsThePlayPhaseAndLaterInputDoesNothing) {
  // Free painting is on so that the later press at (5, 5), which lies on no path, would lay a dot
  // if input were still accepted.
  start(outline("halves", 1), "line = brush\n looping = false\n freePainting = true");
  press(30, 30);
  move(32, 30);
  EXPECT_TRUE(module->allPathsDone());
  int dots = dotCount(21);
  log.clear();
  // The stroke's state is still current until the framework moves on.
  move(34, 30);
  release(34, 30);
  press(5, 5);
  move(8, 5);
  EXPECT_EQ(dots, dotCount(21));
  EXPECT_TRUE(log.empty());
  // The change of phase needs a frame to pass; completing the last path does not make it at once.
  frame(10);
  EXPECT_GT(puzzle->getPhaseIndex(), 2);
}

TEST_F(OutlineTest, PressesOutsideTheBoundaryOrOnNoPathDoNothing) {
  start(outline("quad", 4), "line = brush\n boundary = [0, 0, 40, 40]");
  press(50, 30);  // on the mask, outside the boundary
  EXPECT_EQ(module->getIdleState(), puzzle->getCurrentState());
  press(5, 5);  // inside, on no path; no free painting
  EXPECT_EQ(module->getIdleState(), puzzle->getCurrentState());
  press(30, 30, 3);  // not the left button
  EXPECT_EQ(module->getIdleState(), puzzle->getCurrentState());
  // Counting from layer 0 takes in brush sprites on all layers from there up, not just those where
  // dots are normally laid.
  EXPECT_EQ(0, dotCount(0));
  EXPECT_TRUE(log.empty());
  // The same point as the refused press with button 3, so it was the button and not the place that
  // was turned down.
  press(30, 30);
  EXPECT_EQ(module->getPathState(), puzzle->getCurrentState());
}

}  // namespace
