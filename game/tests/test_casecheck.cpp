// The case check over the sample's packs: the sample passes, an author's
// mistakes in files given first are each named by file, line and fault, and
// only the files' own faults are named.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "casecheckkit.h"
#include "temphome.h"

namespace {

using casechecktest::casecheck;
using casechecktest::casecheckOver;
using casechecktest::sampleFile;

// A mistake made in a copy of a sample file: the text replaced and the
// fault the check names, "{line}" standing for the line where the
// replacement differs in the edited file, "{at:text}" for the line where the text first
// stands and "{end}" for the file's last line.
struct Mistake {
  const char* file;  // in the content folder
  const char* from;
  const char* to;
  const char* fault;
};

// The line (counted from 1) where the text starts.
int lineOf(const std::string& text, const std::string& part) {
  const size_t at = text.find(part);
  return at == std::string::npos ? 0 : 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

// The line of the replacement where it first differs from what it replaced.
int changedLine(const std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(to);
  if (at == std::string::npos) return 0;
  size_t same = 0;
  while (same < from.size() && same < to.size() && from[same] == to[same]) ++same;
  // Lines added after the text replaced: the first added one.
  size_t first = at + std::min(same, to.size() - 1);
  if (same == from.size() && same < to.size() && text[first] == '\n') ++first;
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + first, '\n'));
}

std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Writes the sample files with their mistakes into the folder; the faults
// expected, with their lines.
std::vector<std::string> makeMistakes(const std::string& folder, const std::vector<Mistake>& mistakes) {
  std::map<std::string, std::string> edited;
  for (const Mistake& m : mistakes) {
    if (!edited.count(m.file)) edited[m.file] = sampleFile(m.file);
    std::string& text = edited[m.file];
    const size_t at = text.find(m.from);
    EXPECT_NE(at, std::string::npos) << m.file << ": " << m.from;
    if (at != std::string::npos) text.replace(at, std::string(m.from).size(), m.to);
  }
  std::vector<std::string> faults;
  for (const Mistake& m : mistakes) {
    const std::string& text = edited[m.file];
    std::string fault = m.fault;
    const size_t mark = fault.find("{line}");
    if (mark != std::string::npos) fault.replace(mark, 6, std::to_string(changedLine(text, m.from, m.to)));
    // "{at:text}": the line where the text first stands.
    const size_t at = fault.find("{at:");
    if (at != std::string::npos) {
      const size_t end = fault.find('}', at);
      fault.replace(at, end + 1 - at, std::to_string(lineOf(text, fault.substr(at + 4, end - at - 4))));
    }
    const size_t end = fault.find("{end}");
    if (end != std::string::npos) {
      const auto lines = std::count(text.begin(), text.end(), '\n') + (!text.empty() && text.back() != '\n');
      fault.replace(end, 5, std::to_string(lines));
    }
    faults.push_back(baseName(m.file) + ":" + fault);
  }
  for (const auto& [file, text] : edited) TempHome::write(folder + "/" + baseName(file), text);
  return faults;
}

const char* const kTried = "(tried c01_01a_bgg.png, c01_01a_bgg.jpg, c01_01a_bgg.tga, c01_01a_bgg.subimage)";

TEST(CaseCheckTest, TheSamplePasses) {
  const casechecktest::Run run = casecheck(casechecktest::samplePacks());
  EXPECT_EQ(run.code, 0) << run.text();
  ASSERT_EQ(run.lines.size(), 1u) << run.text();
  EXPECT_EQ(run.lines[0].rfind("casecheck: case 1: ", 0), 0u) << run.lines[0];
  EXPECT_NE(run.lines[0].find(" read, 0 faults ("), std::string::npos) << run.lines[0];
}

TEST(CaseCheckTest, EveryMistakeIsNamedByItsFileLineAndFault) {
  TempHome edits;
  const std::string hos = "case1/c01_01a.hos";
  const std::string kTriedLine = std::string("{line}: [image] c01_01a_bgg not found ") + kTried;
  const std::vector<Mistake> mistakes = {
      {"case1/c01_map.txt", "scene ho c01_02a.hos", "scene ho c01_05x.hos", "{line}: Map:: no scene script 'c01_05x.hos'"},
      {"case1/c01_map.txt", "c01_04c.hos 170 230", "c01_04c.hos 170 twohundred",
       "{line}: 'scene': 'twohundred' is not a number"},
      {hos.c_str(), "Background c01_01a_bg", "Background c01_01a_bgg", kTriedLine.c_str()},
      {hos.c_str(), "Do setcondition featherfound\nDo SceneCompleted", "Do setcondtion featherfound\nDo SceneCompleted",
       "{line}: unknown verb 'setcondtion'"},
      {hos.c_str(), "Condition keyfound and bellfound and boattied", "Condition keyfound and (bellfound and boattied",
       "{line}: Unclosed group '(bellfound and boattied'"},
      {hos.c_str(), "Do addtoinventory rope 638 456", "Do addtoinventory rope sixhundred 456",
       "{line}: verb 'addtoinventory': 'sixhundred' is not a number"},
      {hos.c_str(), "Do removetag boat hintable", "Do removetag boat", "{line}: verb 'removetag' needs 2 arguments, has 1"},
      {hos.c_str(), "Item post", "Item post\nItem locker",
       "{line}: scene item 'locker' has no picture 'locker' (tried locker, locker_p and locker_f)"},
      // The bridge's things have pictures of their own once the rope is taken
      // and once the boat is tied.
      {hos.c_str(), "Item locker", "Item locker", "{line}: item 'locker' has no picture 'locker_loose' for the object set 'loose'"},
      {hos.c_str(), "Item locker", "Item locker", "{line}: item 'locker' has no picture 'locker_tied' for the object set 'tied'"},
      {hos.c_str(), "Item locker", "Item locker\nItem boat",
       "{line}: Item 'boat' is given twice in group 'Moorings' (first at c01_01a.hos:{at:Item boat})"},
      {hos.c_str(), "Action usedwith:rope\nCondition", "Action usedwith:hoook\nCondition",
       "{line}: 'Action usedwith:hoook': no thing 'hoook' of the bag in the scene (things of the bag: rope, oilcan, "
       "nail)"},
      {hos.c_str(), "Do removefrominventory rope\nDo ChangeObjectSet", "Do removefrominventory rop\nDo ChangeObjectSet",
       "{line}: verb 'removefrominventory': no item 'rop' in the scene script"},
      {hos.c_str(), "OnFound popup c01_found_bridge key", "OnFound popup c01_found_oar key",
       "{line}: 'OnFound': no text 'c01_found_oar' in the string table"},
      // A find pulses where it lay: its found picture drawn elsewhere jumps.
      {"case1/c01_01a_hos.hos", "Item seal", "Item seal\nItem pipework",
       "{line}: hidden object 'pipework': its found picture 'pipework_f' is not drawn where 'pipework_p' shows it"},
      {"cinematics/c01_00_village.xml", "</Timeline>", "</Timelin>",
       "{line}: end tag </Timelin> does not match <Timeline> (line 3)"},
      {"cinematics/c01_99_ending.xml", "x=\"512\"", "x=\"five\"", "{line}: <KeyFrame> x 'five' is not a number"},
      {"puzzles/pz_bells.txt", "\n  }", "\n  ", "{end}: '{' (line 2) is not closed at the end of the file"},
      {"puzzles/pz_sliders.txt", "VarGoal green", "VarGoall green", "{line}: Unknown command 'VarGoall'"},
      {"puzzles/pz_lock.txt", "SpinDelay 0.1", "SpinDelay slow", "{line}: 'SpinDelay': 'slow' is not a number"},
  };
  std::vector<std::string> faults = makeMistakes(edits.path(), mistakes);
  const casechecktest::Run run = casecheckOver(edits.path());
  EXPECT_EQ(run.code, 1);
  for (const std::string& fault : faults)
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), fault), run.lines.end()) << fault << "\n" << run.text();
  // Each fault once, and nothing more.
  EXPECT_EQ(run.lines.size(), faults.size() + 1) << run.text();
  EXPECT_NE(run.lines.back().find(std::to_string(faults.size()) + " faults"), std::string::npos) << run.lines.back();
}

TEST(CaseCheckTest, OneBrokenFileGivenFirstIsTheOnlyFaultNamed) {
  TempHome edits;
  const std::vector<std::string> faults = makeMistakes(
      edits.path(), {{"case1/c01_02a.hos", "Do OpenScene c01_02b.hos", "Do OpenScene c01_02c.hos",
                      "{line}: verb 'OpenScene': no scene script 'c01_02c.hos'"}});
  const casechecktest::Run run = casecheckOver(edits.path());
  EXPECT_EQ(run.code, 1);
  ASSERT_EQ(run.lines.size(), 2u) << run.text();
  EXPECT_EQ(run.lines[0], faults[0]);
  EXPECT_NE(run.lines[1].find(", 1 fault ("), std::string::npos) << run.lines[1];
}

// The mill's wheel turns once oiled (its two oiling actions play the
// wheel's sequence): a sequence the item's animation lacks, or an item
// without one, is named.
TEST(CaseCheckTest, APlayedSequenceMustBeInTheItemsAnimation) {
  TempHome edits;
  const std::vector<std::string> faults = makeMistakes(
      edits.path(), {{"case1/c01_02a.hos", "Do playsequence wheel turn", "Do playsequence wheel trun",
                      "{line}: verb 'playsequence': no sequence 'trun' in the animation 'wheel.anim'"},
                     {"case1/c01_02a.hos", "Do playsequence wheel turn", "Do playsequence cup turn",
                      "{line}: verb 'playsequence': item 'cup' has no animation 'cup.anim'"}});
  const casechecktest::Run run = casecheckOver(edits.path());
  EXPECT_EQ(run.code, 1);
  ASSERT_EQ(run.lines.size(), 3u) << run.text();
  EXPECT_EQ(std::vector<std::string>(run.lines.begin(), run.lines.begin() + 2), faults) << run.text();
}

TEST(CaseCheckTest, AWrongCommandLineIsRefusedWithItsUsage) {
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "casecheck: no pack or folder given"},
      {{"/nonexistent/case1.dat"}, "casecheck: no pack or folder /nonexistent/case1.dat"},
      {{"--case", "x", "."}, "casecheck: --case needs a case number from 1 to 99"},
  };
  for (const auto& c : cases) {
    const casechecktest::Run run = casecheck(c.args);
    EXPECT_EQ(run.code, 2) << c.says;
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines[0], c.says);
  }
  std::vector<std::string> second = {"--case", "2"};
  for (const std::string& pack : casechecktest::samplePacks()) second.push_back(pack);
  const casechecktest::Run run = casecheck(second);
  EXPECT_EQ(run.code, 1);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines[0], "c02_map.txt: no map script for case 2");
}

}  // namespace
