// The reference of the content formats (docs/reference/): every keyword and
// verb each reader knows is on its page and every one on the page is known
// to the reader, and the pages' examples make a case that the case check
// passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "casecheckkit.h"
#include "classic/puzzlemode.h"
#include "classic/pz-hocore.h"
#include "core/scriptreader.h"
#include "journalmode.h"
#include "puzzles/suspendablemode.h"
#include "scene/scenemode.h"
#include "scenemanager.h"
#include "screens/cutscenemode.h"
#include "screens/cutsceneplayer.h"
#include "temphome.h"

namespace {

std::string referencePage(const std::string& name) {
  return TempHome::read(std::string(HM_DOCS_DIR) + "/reference/" + name);
}

std::string lowerWord(std::string word) {
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

// The words a page's tables name under the heading: the first word of each
// `code` span in a row's first cell (template calls "@name" left out).
std::set<std::string> pageWords(const std::string& page, const std::string& heading) {
  std::set<std::string> words;
  std::istringstream lines(referencePage(page));
  bool in = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("## ", 0) == 0) in = line == "## " + heading;
    if (!in || line.rfind("| `", 0) != 0) continue;
    const std::string cell = line.substr(1, line.find(" |", 1) - 1);
    for (size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', cell.find('`', at + 1) + 1)) {
      const size_t end = cell.find('`', at + 1);
      if (end == std::string::npos) break;
      std::string word = cell.substr(at + 1, end - at - 1);
      word = word.substr(0, word.find(' '));
      if (!word.empty() && word[0] != '@') words.insert(lowerWord(word));
    }
  }
  return words;
}

std::set<std::string> lowered(const Qel::List<Qel::String>& list) {
  std::set<std::string> words;
  for (int i = 0; i < list.size(); ++i) words.insert(lowerWord(list[i].getChars()));
  return words;
}

// Both ways: what the reader knows is on the page, what the page names the
// reader knows.
void expectSame(const std::set<std::string>& reader, const std::set<std::string>& page, const std::string& where) {
  for (const std::string& word : reader) EXPECT_TRUE(page.count(word)) << where << " lacks '" << word << "'";
  for (const std::string& word : page) EXPECT_TRUE(reader.count(word)) << where << " names '" << word << "' that no reader knows";
  EXPECT_FALSE(page.empty()) << where;
}

// A scene's verbs, the core's and the game's, as its "Do" lines are
// checked against them.
class VerbScene : public HiddenObjectCore {
 public:
  VerbScene() {
    registerVerbs();
    SceneMode::registerSceneVerbs(this);
  }
  std::set<std::string> verbs() { return lowered(m_hVerbs.getKeys()); }
};

TEST(ReferenceTest, EachReadersWordsAreOnItsPageAndNoOthers) {
  std::set<std::string> sceneKeywords = lowered(HiddenObjectCore::getKeywords());
  const std::set<std::string> game = lowered(SceneMode::getSceneKeywords());
  sceneKeywords.insert(game.begin(), game.end());
  expectSame(sceneKeywords, pageWords("scene-scripts.md", "Keywords"), "scene-scripts.md, Keywords");
  expectSame(VerbScene().verbs(), pageWords("scene-scripts.md", "Verbs"), "scene-scripts.md, Verbs");
  expectSame(lowered(SceneManager::getKeywords()), pageWords("map-script.md", "The case map"), "map-script.md");
  expectSame(lowered(JournalMode::getKeywords()), pageWords("map-script.md", "The journal"), "map-script.md, journal");
  expectSame(lowered(CutsceneMode::getCommands()), pageWords("dialogue-scripts.md", "Commands"), "dialogue-scripts.md");
  expectSame(lowered(CutscenePlayer::getTimelineTypes()), pageWords("timeline-cutscenes.md", "Timeline types"),
             "timeline-cutscenes.md");
  expectSame(lowered(PuzzleMode::getKeywords()), pageWords("classic-puzzles.md", "Keywords of every kind"),
             "classic-puzzles.md");
  expectSame(lowered(ScriptReader::getPreprocessorKeywords()), pageWords("line-scripts.md", "Templates and includes"),
             "line-scripts.md");
}

// Each classic kind has a section of its own named after it, holding the
// keywords its reader adds to the shared ones; the hidden-object kind reads
// a scene's.
TEST(ReferenceTest, EachClassicKindsKeywordsAreInItsSectionAndNoOthers) {
  std::set<std::string> sections;
  std::istringstream lines(referencePage("classic-puzzles.md"));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("## ", 0) == 0) sections.insert(line.substr(3));
  const std::set<std::string> scene = pageWords("scene-scripts.md", "Keywords");
  for (const SuspendableModeManager::ClassicKind& kind : SuspendableModeManager::getClassicKinds()) {
    EXPECT_EQ(sections.erase(kind.type), 1u) << "classic-puzzles.md has no section " << kind.type;
    const std::string where = std::string("classic-puzzles.md, ") + kind.type;
    if (std::string(kind.type) != PzHoCore::TYPE_NAME) {
      expectSame(lowered(kind.keywords()), pageWords("classic-puzzles.md", kind.type), where);
      continue;
    }
    EXPECT_TRUE(pageWords("classic-puzzles.md", kind.type).empty()) << where;
    for (const std::string& word : lowered(kind.keywords()))
      EXPECT_TRUE(scene.count(word)) << "scene-scripts.md lacks '" << word << "'";
  }
  const std::set<std::string> own = {"Keywords of every kind", "Keywords of each kind", "Example",
                                     "Keywords the sample does not use"};
  EXPECT_EQ(sections, own) << "a section of classic-puzzles.md names no kind";
}

// The pages' examples, each a file of its own ("```text <file>"), with the
// sample's pictures and sounds behind them.
TEST(ReferenceTest, ThePagesExamplesMakeACaseThatPassesTheCheck) {
  TempHome examples;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(HM_DOCS_DIR) + "/reference")) {
    std::istringstream lines(TempHome::read(entry.path().string()));
    std::string file, text;
    for (std::string line; std::getline(lines, line);) {
      if (file.empty() && line.rfind("```text ", 0) == 0) {
        file = line.substr(8);
        text.clear();
      } else if (!file.empty() && line == "```") {
        TempHome::write(examples / file, text);
        ++files;
        file.clear();
      } else if (!file.empty()) {
        text += line + "\n";
      }
    }
  }
  EXPECT_GE(files, 9);
  const casechecktest::Run run = casechecktest::casecheckOver(examples.path());
  EXPECT_EQ(run.code, 0) << run.text();
}

}  // namespace
