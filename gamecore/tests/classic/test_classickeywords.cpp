// Each classic kind's list of keywords is what its reader takes: a listed
// keyword reaches the kind's own reader (alone on its line it fails, if it
// fails, as that keyword, never as an unknown one), and a word neither
// listed nor shared is refused.
#include <gtest/gtest.h>

#include <string>

#include "classic/pz-hocore.h"
#include "classicbench.h"

namespace {

using classicbench::ClassicBench;

class ClassicKeywordsTest : public ClassicBench {};

TEST_F(ClassicKeywordsTest, EveryListedKeywordIsReadByItsKind) {
  int keywords = 0;
  for (const SuspendableModeManager::ClassicKind& kind : SuspendableModeManager::getClassicKinds()) {
    const Qel::List<Qel::String> words = kind.keywords();
    EXPECT_FALSE(words.isEmpty()) << kind.type;
    for (int i = 0; i < words.size(); ++i, ++keywords) {
      const std::string word = words[i].getChars();
      const std::string error = uitest::failure([&] { start(kind.type, word + "\n"); });
      EXPECT_EQ(error.find("Unknown command"), std::string::npos) << kind.type << " " << word << ": " << error;
    }
  }
  EXPECT_GT(keywords, 200);
}

// The hidden-object kind alone is not strict: it passes over the line.
TEST_F(ClassicKeywordsTest, AWordNoKindListsIsRefusedByEveryStrictKind) {
  for (const SuspendableModeManager::ClassicKind& kind : SuspendableModeManager::getClassicKinds()) {
    const bool strict = std::string(kind.type) != PzHoCore::TYPE_NAME;
    EXPECT_EQ(uitest::failure([&] { start(kind.type, "Wobble 1\n"); }),
              strict ? "FatalErrorException: bench.txt:1: Unknown command 'Wobble'" : "")
        << kind.type;
  }
}

}  // namespace
