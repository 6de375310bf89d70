// Each classic kind's list of keywords is what its reader takes: a listed
// keyword reaches the kind's own reader (alone on its line it fails, if it
// fails, as that keyword, never as an unknown one), and a word neither
// listed nor shared is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <algorithm>
#include <iterator>
#include <map>
#include <sstream>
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

// The example line of each row of each kind's table on the reference page
// has the shape its kind reads: read after the section's lines above it
// that were read (and a background), it may miss a picture or a thing the
// puzzle needs, never an argument, a number or a flag.
TEST_F(ClassicKeywordsTest, EachKindsExampleLinesOnTheReferencePageHaveTheShapeItReads) {
  std::ifstream file(std::string(HM_DOCS_DIR) + "/reference/classic-puzzles.md");
  std::istringstream lines(std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
  solid("pz_bg", 8, 8, Color(1, 2, 3, 255));
  std::map<std::string, std::string> read;
  std::string kind;
  int examples = 0, readAlong = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("## ", 0) == 0) kind = line.substr(3);
    if (line.rfind("| `", 0) != 0 || !SuspendableModeManager::hasFactory(kind.c_str())) continue;
    const std::string example = line.substr(3, line.find('`', 3) - 3);
    // Every word may name a picture.
    std::istringstream words(example);
    for (std::string word; words >> word;) solid(word.c_str(), 8, 8, Color(1, 2, 3, 255));
    std::string& script = read.emplace(kind, "Background pz_bg\n").first->second;
    const std::string error = uitest::failure([&] { start(kind.c_str(), script + example + "\n"); });
    const std::string at = "bench.txt:" + std::to_string(std::count(script.begin(), script.end(), '\n') + 1) + ": ";
    ++examples;
    if (error.find(at) == std::string::npos) {
      script += example + "\n";
      ++readAlong;
      continue;
    }
    for (const char* shape : {"Unknown command", "needs", "is not a number", "Invalid boolean", "out of range"})
      EXPECT_EQ(error.find(shape), std::string::npos) << kind << ": " << example << ": " << error;
  }
  EXPECT_GT(examples, 200);
  EXPECT_GT(readAlong, examples * 3 / 4);
}

}  // namespace
