#include <gtest/gtest.h>

#include "moduletestkit.h"

namespace {

using namespace moduletest;

// A member that the tree reader keeps without a value is a script error of
// the puzzle's head, not a crash.
TEST_F(ModuleTest, HeadMembersWithoutAValueAreScriptErrors) {
  const std::pair<const char*, const char*> cases[] = {
      {" mode = { offset = :[20, 20] }", "FatalErrorException: n.tree: Puzzle script: missing array 'offset'"},
      {" mode = { backgrounds = [ :a ] }", "FatalErrorException: n.tree: Puzzle script: missing literal in 'backgrounds'"},
  };
  for (const auto& c : cases) {
    addFile("n.tree", std::string("puzzle = {\n") + c.first + "\n}\n");
    EXPECT_EQ(c.second, failure([&] { app->pushMode(new Puzzle("n.tree")); })) << c.first;
  }
}

}  // namespace
