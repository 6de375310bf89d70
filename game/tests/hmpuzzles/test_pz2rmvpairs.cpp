// The remove-pairs puzzle: the looks in layer group 3, the selection and its
// judgement (largest set, mixed sets, removal in order), correct to empty,
// wrong to default, and the last set ending play.
#include <gtest/gtest.h>

#include <map>

#include "gamepuzzlekit.h"
#include "hmpuzzles/pz2-rmvpairs.h"

namespace {

using namespace gamepuzzletest;

std::string pairsChange(const std::string& state) { return "{ type = stateChange, state = " + state + " }"; }

struct PieceSpec {
  std::string id;
  std::string set;  // "" for none
};

// Pieces 60 pixels apart at y = 100 in the order given; a click selects
// and de-selects.
std::string pairsTree(const std::vector<PieceSpec>& pieces, const std::vector<std::string>& sets,
                 const std::string& more = "") {
  std::string text = "puzzle = {\n" + more + "\n sets = [ ";
  // The listed order matters: with removeInOrder the last set named here has to go first.
  for (size_t i = 0; i < sets.size(); ++i) text += (i ? ", { id = " : "{ id = ") + sets[i] + " }";
  text += " ]\n pieces = [\n";
  for (size_t i = 0; i < pieces.size(); ++i) {
    // The wrong, correct and empty states have no onClick, so a click can't move a piece out of
    // them; going on to default or empty is the module's work.
    text += "{ id = " + pieces[i].id + (pieces[i].set.empty() ? "" : ", set = " + pieces[i].set) + ", position = [" +
            std::to_string(60 * i) + ", 100], states = {\n default = { image = tile, actions = { onClick = { commands = [ " +
            pairsChange("selected") + " ] } } }\n selected = { image = sel, actions = { onClick = { commands = [ " +
            pairsChange("default") + " ] } } }\n wrong = { image = tile }, correct = { image = tile }, empty = { image = tile } } }\n";
  }
  return text + " ]\n}\n";
}

// Two pairs and a triple, so that selections can mix sets of different sizes. clickPiece() takes
// its x from the index in this list, so a tree with fewer pieces must begin with the same ones in
// the same order.
const std::vector<PieceSpec> kPieces = {{"a1", "A"}, {"a2", "A"}, {"b1", "B"}, {"b2", "B"},
                                        {"c1", "C"}, {"c2", "C"}, {"c3", "C"}};

// Logs each change the module handled, with " done" once play is reported.
class WatchedPairs : public PzRemovePairs {
 public:
  WatchedPairs(Puzzle* p, Log* trace) : PzRemovePairs(p), m_pTrace(trace) {}
  void changedPieceState(PuzzlePiece* piece, SmartPtr<PuzzlePieceState> old) override {
    std::string id = piece->getId().getChars();
    // Id and state are read before the base class runs, because its handling can change the piece
    // again; read afterwards, the entry would show the later state.
    std::string state = piece->getCurrentState()->getId().getChars();
    PzRemovePairs::changedPieceState(piece, old);
    bool done = !getPuzzle()->getWaitingListeners().containsValue(this);
    // The entry is added after the base class has finished, so changes made inside the handling
    // are logged before the change that caused them.
    m_pTrace->push_back(id + " " + state + (done ? " done" : ""));
  }

 private:
  // Points to the fixture's log; the module doesn't own it.
  Log* m_pTrace;
};

class PzRemovePairsTest : public GamePuzzleTest {
 protected:
  void SetUp() override {
    GamePuzzleTest::SetUp();
    // The trees name this picture for the selected look, so it has to exist before the first
    // play().
    picture("sel", 40, 40, Color(250, 250, 40, 255));
  }
  PzRemovePairs* play(const std::string& text) {
    // Cleared before opening, so the trace holds this puzzle's changes only, even when a test
    // plays several.
    trace.clear();
    m = open<PzRemovePairs>(text, [this](Puzzle* p) { return new WatchedPairs(p, &trace); }, {"correct", "incorrect"});
    return m;
  }
  void clickPiece(const std::string& id) {
    // Piece i lies at x = 60 * i, so "c1" at index 4 is clicked at 260, 120. An id that isn't in
    // the list clicks nothing.
    for (size_t i = 0; i < kPieces.size(); ++i)
      if (kPieces[i].id == id) click(static_cast<int>(60 * i + 20), 120);
  }
  std::vector<std::string> selection() {
    std::vector<std::string> out;
    for (int i = 0; i < m->getSelected().size(); ++i) out.push_back(idOf(m->getSelected()[i]));
    return out;
  }
  std::vector<std::string> setsLeft() {
    std::vector<std::string> out;
    List<SmartPtr<PieceSet>> sets = m->getPieceSets();
    for (int i = 0; i < sets.size(); ++i) out.push_back(sets[i]->getId().getChars());
    return out;
  }
  bool reported() { return !puzzle->getWaitingListeners().containsValue(m); }

  PzRemovePairs* m = nullptr;
  Log trace;
};

TEST_F(PzRemovePairsTest, TheThreeLookGroupsLieInLayerGroupThreeAndHoldEachPiecesLooks) {
  play(pairsTree(kPieces, {"A", "B", "C"}));
  List<SmartPtr<ISpriteContainer>> group3 =
      static_cast<SpriteGroup*>(puzzle->getRootGroup()->getElements().get(PzRemovePairs::LOOK_GROUP).get())->getElements();
  // The looks are counted from the back because they are the last three groups; others may stand
  // before them.
  ASSERT_GE(group3.size(), 3);
  EXPECT_EQ(m->getSelectedGroup().get(), group3[group3.size() - 3].get());
  EXPECT_EQ(m->getCorrectGroup().get(), group3[group3.size() - 2].get());
  EXPECT_EQ(m->getWrongGroup().get(), group3[group3.size() - 1].get());
  EXPECT_EQ(String("SelectedGroup"), m->getSelectedGroup()->getName());
  // One selected look for each of the seven pieces.
  EXPECT_EQ(7, m->getSelectedGroup()->getElements().size());
  SmartPtr<PuzzlePiece> c2 = m->getPiece("c2");
  EXPECT_EQ(m->getSelectedGroup().get(), c2->getState("selected")->getSprites()->getParent());
  EXPECT_EQ(m->getCorrectGroup().get(), c2->getState("correct")->getSprites()->getParent());
  EXPECT_EQ(m->getWrongGroup().get(), c2->getState("wrong")->getSprites()->getParent());
  for (int i = 0; i < m->getPuzzlePieces().size(); ++i) EXPECT_TRUE(m->getPuzzlePieces()[i]->isInputEnabled());
}

TEST_F(PzRemovePairsTest, SelectionsAreJudgedByTheLargestSetInvolved) {
  // The largest set involved decides how many pieces are awaited. With a1 and c1 it is the triple
  // C, so two pieces wait for a third; with a1 and b2 both sets are pairs, so two pieces are
  // judged at once.
  const struct {
    const char* name;
    std::vector<std::string> clicks;
    Log sounds;
    std::vector<std::string> selected;
    std::vector<std::string> sets;
  } cases[] = {
      {"a pair piece and a triple piece wait", {"a1", "c1"}, {}, {"a1", "c1"}, {"A", "B", "C"}},
      {"a third piece that fills no set is wrong", {"a1", "c1", "c2"}, {"incorrect"}, {}, {"A", "B", "C"}},
      {"pieces of two pairs are wrong", {"a1", "b2"}, {"incorrect"}, {}, {"A", "B", "C"}},
      {"a whole pair is correct", {"b2", "b1"}, {"correct"}, {}, {"A", "C"}},
      {"a whole triple is correct", {"c3", "c1", "c2"}, {"correct"}, {}, {"A", "B"}},
      {"de-selecting is silent", {"a1", "c1", "a1"}, {}, {"c1"}, {"A", "B", "C"}},
  };
  for (const auto& c : cases) {
    play(pairsTree(kPieces, {"A", "B", "C"}));
    take();
    for (const std::string& id : c.clicks) clickPiece(id);
    EXPECT_EQ(c.sounds, take()) << c.name;
    EXPECT_EQ(c.selected, selection()) << c.name;
    EXPECT_EQ(c.sets, setsLeft()) << c.name;
    for (const std::string& id : c.clicks) {
      SmartPtr<PuzzlePiece> p = m->getPiece(id.c_str());
      // In these cases a correct verdict takes every clicked piece away, so the sound alone tells
      // what to expect of them.
      bool gone = c.sounds == Log{"correct"};
      bool selected = std::find(c.selected.begin(), c.selected.end(), id) != c.selected.end();
      EXPECT_EQ(gone ? "empty" : selected ? "selected" : "default", stateOf(p)) << c.name << " " << id;
      // A wrong verdict keeps its pieces in the puzzle; only those of a removed set leave the
      // module's list.
      EXPECT_EQ(!gone, m->getPuzzlePieces().containsValue(p)) << c.name << " " << id;
    }
  }
}

TEST_F(PzRemovePairsTest, ACorrectPairTurnsCorrectThenEmptyAndLeavesThePuzzle) {
  play(pairsTree(kPieces, {"A", "B", "C"}));
  // Fetched before the removal; the smart pointer keeps the piece usable for the checks after it
  // has left the puzzle.
  SmartPtr<PuzzlePiece> a1 = m->getPiece("a1");
  clickPiece("a1");
  clickPiece("a2");
  // Read from the inside out: selecting a2 completes the pair, a1 turns correct and, within that
  // change, empty; then a2 does the same. The selection that set it all off is logged last.
  EXPECT_EQ((Log{"a1 selected", "a1 empty", "a1 correct", "a2 empty", "a2 correct", "a2 selected"}),
            trace);
  EXPECT_FALSE(puzzle->hasSprite(a1->getCurrentState()->getSprites()->getSprites()[0]));
  EXPECT_EQ(5, m->getPuzzlePieces().size());
  // A click where it was finds nothing.
  take();
  clickPiece("a1");
  EXPECT_EQ(Log{}, take());
  EXPECT_TRUE(m->getSelected().isEmpty());
}

TEST_F(PzRemovePairsTest, AWrongSelectionFallsBackToDefault) {
  play(pairsTree(kPieces, {"A", "B", "C"}));
  clickPiece("a1");
  clickPiece("b1");
  // The same nesting as for a correct pair: each piece turns wrong and falls back to default
  // within that change, all before b1's selection is logged.
  EXPECT_EQ((Log{"a1 selected", "a1 default", "a1 wrong", "b1 default", "b1 wrong", "b1 selected"}), trace);
  // They can be chosen again.
  clickPiece("b1");
  clickPiece("b2");
  EXPECT_EQ((std::vector<std::string>{"A", "C"}), setsLeft());
}

TEST_F(PzRemovePairsTest, InOrderTheSetsGoFromTheLastListedBack) {
  // The sets are listed A, B, C, so they have to go as C, B, A.
  play(pairsTree(kPieces, {"A", "B", "C"}, "removeInOrder = true"));
  ASSERT_TRUE(m->isRemoveInOrder());
  take();
  // A whole pair, yet wrong, because C is the last set listed and still there.
  clickPiece("a1");
  clickPiece("a2");
  EXPECT_EQ(Log{"incorrect"}, take());
  EXPECT_EQ("default", stateOf(m->getPiece("a1")));
  // The triple and then the pair B, each the last set left at its turn, give one "correct" apiece.
  for (const char* id : {"c1", "c2", "c3", "b1", "b2"}) clickPiece(id);
  EXPECT_EQ((Log{"correct", "correct"}), take());
  EXPECT_FALSE(reported());
  clickPiece("a2");
  clickPiece("a1");
  EXPECT_EQ(Log{"correct"}, take());
  EXPECT_TRUE(reported());
  EXPECT_TRUE(playEndsWithin(3));
}

TEST_F(PzRemovePairsTest, TheLastSetEndsPlayDuringItsFirstPiecesChange) {
  play(pairsTree({{"a1", "A"}, {"a2", "A"}}, {"A"}));
  clickPiece("a2");
  clickPiece("a1");
  // The mark is already on a2's empty entry, so play is reported before a1 turns correct and not
  // after the whole set has changed.
  EXPECT_EQ((Log{"a2 selected", "a2 empty done", "a2 correct done", "a1 empty done", "a1 correct done",
                 "a1 selected done"}),
            trace);
  EXPECT_EQ(0, m->getSetsLeft());
  EXPECT_TRUE(m->getPuzzlePieces().isEmpty());
  EXPECT_TRUE(playEndsWithin(3));
}

TEST_F(PzRemovePairsTest, APieceWithoutALookStateIsAScriptErrorAtReading) {
  for (const char* look : {"wrong", "correct"}) {
    std::string text = pairsTree({{"a1", "A"}, {"a2", "A"}}, {"A"});
    // The text includes the comma behind the state, so the list that remains after the cut is
    // still well formed.
    std::string state = std::string(" ") + look + " = { image = tile },";
    if (text.find(state) == std::string::npos) state = std::string(", ") + look + " = { image = tile }";
    // Only the first match is cut, which is a1's; a2 keeps all its states, and so the error names
    // a1.
    text.erase(text.find(state), state.size());
    addFile("p.tree", text);
    Puzzle* p = new Puzzle("p.tree");
    // Set up without play(), so that only pushMode(), where the tree is read, stands inside
    // failure().
    p->adoptListener(new PzRemovePairs(p));
    EXPECT_EQ(std::string("FatalErrorException: p.tree: Puzzle script: remove-pairs piece 'a1' has no state '") + look + "'",
              failure([&] { app->pushMode(p); }));
  }
}

TEST_F(PzRemovePairsTest, APieceWithoutASetIsAScriptErrorAtReading) {
  // The piece without a set comes after two valid ones, so the check has to reach beyond the first
  // piece.
  addFile("p.tree", pairsTree({{"a1", "A"}, {"a2", "A"}, {"loose", ""}}, {"A"}));
  Puzzle* p = new Puzzle("p.tree");
  p->adoptListener(new PzRemovePairs(p));
  EXPECT_EQ("FatalErrorException: p.tree: Puzzle script: piece 'loose' has no set", failure([&] { app->pushMode(p); }));
}

}  // namespace
