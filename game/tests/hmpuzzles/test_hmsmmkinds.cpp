// Every kind the host has a module for starts from a scene item by
// "startminigame" and gets its module and the game's decorator. The
// trees only need to load; the modules' own tests play them.
#include <gtest/gtest.h>

#include <functional>

#include "puzzlehostkit.h"
#include "hmpuzzles/pz2-color.h"
#include "hmpuzzles/pz2-gps.h"
#include "hmpuzzles/pz2-outline.h"
#include "hmpuzzles/pz2-riders.h"
#include "hmpuzzles/pz2-rmvpairs.h"
#include "hmpuzzles/pz2-symbolpaint.h"

using namespace puzzlehost;

namespace {

// Runs one parameterised test over a table in which each row pairs a kind with a check for its
// module class and the tree it loads. The test writes a one-item scene whose click action names
// the row's kind and tree, fires that action and takes the puzzle on top. It then asks the scene's
// mode manager for that puzzle's module and decorator. A new kind needs a row in the table and, if
// it names a tree of its own, that file in the list given to begin().
struct KindCase {
  const char* kind;
  std::function<bool(PuzzleListener*)> isModule;
  // A row may leave this out, as "colors" does, and then loads pz_d.tree.
  const char* tree = "pz_d.tree";
};

// The smallest trees the tracing kinds read.
const char* kPairs =
    "puzzle = {\n mode = { offset = [112, 50] }\n sets = [ { id = A } ]\n pieces = [\n"
    " { id = a1, set = A, position = [0, 0], states = { default = { image = spot }, selected = { image = spot },"
    " wrong = { image = spot }, correct = { image = spot }, empty = { image = spot } } }\n"
    " { id = a2, set = A, position = [60, 0], states = { default = { image = spot }, selected = { image = spot },"
    " wrong = { image = spot }, correct = { image = spot }, empty = { image = spot } } }\n ]\n}\n";

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KindCase; without it a failure would not show the kind by name.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.kind; }

const char* kOutline =
    "puzzle = {\n mode = { offset = [112, 50] }\n cursor = spot\n line = spot\n"
    " outlines = [ { mask = spot, sections = 1, startColors = [[200, 30, 30]] } ]\n}\n";
// Not interchangeable with the outline tree: here the outlines sit inside a sequence entry that
// carries its own line.
const char* kSymbolPaint =
    "puzzle = {\n mode = { offset = [112, 50] }\n cursor = spot\n"
    " sequence = [ { line = spot, outlines = [ { mask = spot, sections = 1 } ] } ]\n}\n";

// The class can't be deduced and must be spelled out. A null module fails the check too, since
// dynamic_cast of null gives null.
template <class Module>
std::function<bool(PuzzleListener*)> is() {
  return [](PuzzleListener* m) { return dynamic_cast<Module*>(m) != nullptr; };
}

const KindCase kCases[] = {
    {"outline", is<PzOutline>(), "pz_outline.tree"},
    {"symbolpaint", is<PzSymbolPaint>(), "pz_symbol.tree"},
    {"colors", is<PuzzleColors>()},
    {"laptop", is<PuzzleGPS>()},
    {"riders", is<PuzzleRiders>()},
    {"rmvpairs", is<PzRemovePairs>(), "pz_pairs.tree"},
    {"diffs", is<PzDifferences>()},
    {"finishpainting", is<PuzzleFinishPainting>()},
};

class HmsmmKindsTest : public HostTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(HmsmmKindsTest, AScenePuzzleOfTheKindGetsItsModuleAndTheDecorator) {
  const KindCase& c = GetParam();
  // Every row gets all the trees, but the script names just one: the "outline" row ends in "Do
  // startminigame Puzzle outline pz_outline.tree".
  begin({{"pz_outline.tree", kOutline},
         {"pz_symbol.tree", kSymbolPaint},
         {"pz_pairs.tree", kPairs},
         {"item.png", png(40, 40, 120, 90, 60)},
         {"pz_gps_arrow_1_normal.png", png(40, 40, 250, 200, 0)},
         {"pz_gps_arrow_2_normal.png", png(40, 40, 250, 200, 0)},
         {"c01_02a.hos", std::string("Background bg\nGroup Scenery\nClass sceneitem\nItem item\nAction click\n"
                                     "Do startminigame Puzzle ") +
                             c.kind + " " + c.tree + "\nEndGroup\n"}});
  SceneAccess* scene = enter("c01_02a.hos");
  frame(10);
  auto* host = dynamic_cast<HMSMM*>(scene->getModeManager());
  ASSERT_NE(host, nullptr);
  // Queuing alone does not start the puzzle; processCommands() must run before topPuzzle() is
  // asked.
  scene->queueItemAction(scene->item("item"), "click", SmartPtr<HOItem>());
  scene->processCommands();
  Puzzle* p = topPuzzle();
  // Stops here on null, because the lookups below are keyed by this puzzle.
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p, host->getCurrentPuzzle());
  EXPECT_TRUE(c.isModule(host->getModule(p)));
  EXPECT_NE(dynamic_cast<HMPuzzleDecorator*>(host->getDecorator(p)), nullptr);
}

// The kind becomes the test's name suffix, so it must be unique in the table and hold just
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, HmsmmKindsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.kind); });

}  // namespace
