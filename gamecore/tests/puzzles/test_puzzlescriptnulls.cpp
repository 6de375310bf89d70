// A script head whose reader stored a member without a value fails as a
// script error, not as a null dereference.
#include <gtest/gtest.h>

#include "puzzles/puzzle.h"
#include "puzzles/treereader.h"
#include "treepuzzletestkit.h"

namespace {

using namespace treepuzzletest;

class PuzzleScriptNullsTest : public TreePuzzleTest {};

TEST_F(PuzzleScriptNullsTest, AMemberWithoutAValueIsAScriptError) {
  const char* text = "puzzle = {\n sfx = { outline = o.wav, endt)rget = e.wav }\n}\n";
  TreeReader reader(text);
  SmartPtr<Value> sfx = reader.getRoot()->getPath("/puzzle/sfx");
  ASSERT_TRUE(sfx && sfx->asObject());
  List<String> names = sfx->asObject()->getNames();
  bool hasNull = false;
  for (int i = 0; i < names.size(); ++i) hasNull = hasNull || !sfx->asObject()->get(names[i].getChars());
  ASSERT_TRUE(hasNull);

  addFile("p.tree", text);
  Puzzle* puzzle = new Puzzle("p.tree");
  std::string error = failure([&] { app->pushMode(puzzle); });
  EXPECT_EQ(0u, error.find("FatalErrorException: p.tree: Puzzle script: missing literal")) << error;
}

}  // namespace
