// The keywords every classic puzzle script shares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classicbench.h"
#include "ui/label.h"

namespace {

using classicbench::ClassicBench;
using classicbench::ClassicTestPuzzle;

// Checks the keywords that the base puzzle reads for every classic kind, using a test puzzle with
// no commands of its own. Each test hands a short script to run and then reads the puzzle's
// getters, the log or, through failureOf, the text of the error raised. Every run starts a new
// puzzle, so an offset or a drag style from one script does not carry over to the next. Keywords
// are matched without regard to case, which several scripts use on purpose.
class ClassicScriptTest : public ClassicBench {
 protected:
  void SetUp() override {
    ClassicBench::SetUp();
    solid("bg", 20, 20, Color(10, 0, 0, 255));
    solid("fg", 20, 20, Color(20, 0, 0, 255));
  }
  ClassicTestPuzzle* run(const std::string& script) { return start<ClassicTestPuzzle>(ClassicTestPuzzle::TYPE_NAME, script); }
  // What starting the script raised.
  std::string failureOf(const std::string& script) {
    return uitest::failure([&] { run(script); });
  }
  // Position and layer in one string, such as 15,25@10011, so that one comparison covers all
  // three.
  static std::string at(const Qel::SmartPtr<Sprite>& s) {
    return std::to_string(s->getX()) + "," + std::to_string(s->getY()) + "@" + std::to_string(s->getLayer());
  }
};

TEST_F(ClassicScriptTest, OffsetAppliesToWhatIsReadAfterIt) {
  ClassicTestPuzzle* p = run("Background bg\nOffset 10 20\nForeground fg 5 5\nbackground bg\n");
  ASSERT_NE(p, nullptr);
  // Read before the Offset line, so it stays at 0,0. The foreground adds its own 5 5 to 10 20 and
  // lands at 15,25, and the second background, with no position given, takes the bare offset.
  EXPECT_EQ(at(p->getBackgrounds()[0]), "0,0@1");
  EXPECT_EQ(at(p->getForegrounds()[0]), "15,25@10011");
  EXPECT_EQ(at(p->getBackgrounds()[1]), "10,20@2");
  EXPECT_EQ(p->getBackground().get(), p->getBackgrounds()[0].get());
  EXPECT_TRUE(p->hasSprite(p->getBackgrounds()[1]));
}

TEST_F(ClassicScriptTest, ForegroundKindsShareOneLayerCounter) {
  ClassicTestPuzzle* p = run("Foreground fg\nEndForeground fg\nForegroundUntilEnd fg\nFOREGROUND fg\n");
  EXPECT_EQ(p->getForegrounds()[0]->getLayer(), 10011);
  // The end foreground uses up a layer when it is read, although it is not shown yet; layers
  // follow the order of the lines, not the kind.
  EXPECT_EQ(p->getEndForegrounds()[0]->getLayer(), 10012);
  EXPECT_EQ(p->getForegroundsUntilEnd()[0]->getLayer(), 10013);
  EXPECT_EQ(p->getForegrounds()[1]->getLayer(), 10014);
  EXPECT_FALSE(p->hasSprite(p->getEndForegrounds()[0]));
  EXPECT_TRUE(p->hasSprite(p->getForegroundsUntilEnd()[0]));
}

TEST_F(ClassicScriptTest, NumbersAndFlagsAreRead) {
  ClassicTestPuzzle* p = run(
      "Offset 12.9 -3.7\nTimeToEnd 1.5\nTimeToEndSkipMin 0.25\nEndForegroundsTime 2\nEndForegroundWaitClick yes\n"
      "EndForegroundFadeIn TRUE\nClipRect 30 40 5 6\nSfxWin WIN\nSfxEndForeground EndSfx\n");
  // Fractions are cut off towards zero, so -3.7 becomes -3 and not -4.
  EXPECT_EQ(p->getOffset(), Point(12.0f, -3.0f));
  EXPECT_FLOAT_EQ(p->getTimeToEnd(), 1.5f);
  EXPECT_FLOAT_EQ(p->getTimeToEndSkipMin(), 0.25f);
  EXPECT_FLOAT_EQ(p->getEndForegroundsTime(), 2.0f);
  EXPECT_TRUE(p->getEndForegroundWaitClick());
  EXPECT_TRUE(p->getEndForegroundFadeIn());
  // The corners may come in either order: 30 40 5 6 is sorted to 5 6 30 40, then moved by the
  // offset 12, -3 to give 17, 3, 42, 37.
  EXPECT_EQ(p->getClipRect(), Rect(5 + 12, 6 - 3, 30 + 12, 40 - 3));
  EXPECT_EQ(std::string(p->getSfxWin()->getName().getChars()), "win");
  EXPECT_EQ(std::string(p->getSfxEndForeground()->getName().getChars()), "endsfx");
}

TEST_F(ClassicScriptTest, DragStyleNamesTheStyles) {
  // The styles add up as bits: dragdrop is 1, pickdrop 2 and both together 3. A line without a
  // style warns and leaves 3. That case stands last, so the others are checked before its warning
  // can be in the log.
  const struct {
    const char* line;
    int style;
    bool warns;
  } cases[] = {
      {"DragStyle PICKDROP", 2, false},
      {"dragstyle dragdrop", 1, false},
      {"DragStyle dragdrop pickdrop", 3, false},
      {"DragStyle", 3, true},
  };
  for (const auto& c : cases) {
    ClassicTestPuzzle* p = run(std::string(c.line) + "\n");
    EXPECT_EQ(p->getSpriteDragger()->getStyle(), c.style) << c.line;
    EXPECT_EQ(readLog().find("Empty DragStyle specified, ignoring") != std::string::npos, c.warns) << c.line;
  }
}

TEST_F(ClassicScriptTest, LabelsTakeTheirTextFromTheTable) {
  app->getStringTable().set("GREETING", "Hello");
  // The arguments are text key, x, y, layer, width, font and an optional line count. AddTextArea
  // below has another order: font, key, x, y, width, height, layer, line count.
  ClassicTestPuzzle* p = run("Offset 10 20\nAddLabel greeting 5 6 12 200 default 2\n");
  ASSERT_TRUE(p->lastLabel);
  EXPECT_EQ(std::string(p->lastLabel->getText().getChars()), "Hello");
  EXPECT_EQ(p->lastLabel->getX(), 15);
  EXPECT_EQ(p->lastLabel->getY(), 26);
  EXPECT_EQ(p->lastLabel->getLayer(), 12);
  EXPECT_TRUE(p->hasSprite(p->lastLabel));
  // A new puzzle without an Offset line; here the layer is the seventh argument, 13.
  p = run("AddTextArea default greeting 5 6 200 40 13 1\n");
  ASSERT_TRUE(p->lastLabel);
  EXPECT_EQ(p->lastLabel->getLayer(), 13);
}

TEST_F(ClassicScriptTest, BadLinesStopTheRead) {
  // Background takes either a name alone or a name with both coordinates, so a single coordinate
  // is refused as 2 arguments out of 3. Sizes and line counts are refused when they are too large
  // as well as when they are zero or negative.
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"Offset 1\n", "FatalErrorException: bench.txt:1: 'Offset' needs 2 arguments, has 1"},
      {"TimeToEnd\n", "FatalErrorException: bench.txt:1: 'TimeToEnd' needs 1 argument, has 0"},
      {"Background\n", "FatalErrorException: bench.txt:1: 'Background' needs 1 argument, has 0"},
      {"AddLabel a 1 2 3 4\n", "FatalErrorException: bench.txt:1: 'AddLabel' needs 6 arguments, has 5"},
      {"AddTextArea f a 1 2 3 4 5\n", "FatalErrorException: bench.txt:1: 'AddTextArea' needs 8 arguments, has 7"},
      {"ClipRect 1 2 3\n", "FatalErrorException: bench.txt:1: 'ClipRect' needs 4 arguments, has 3"},
      {"SetUIOffset 1\n", "FatalErrorException: bench.txt:1: 'SetUIOffset' needs 2 arguments, has 1"},
      {"Background bg 5\n", "FatalErrorException: bench.txt:1: 'Background' needs 3 arguments, has 2"},
      {"AddSprite\n", "FatalErrorException: bench.txt:1: Not implemented yet."},
      {"DragStyle drag DROP\n", "FatalErrorException: bench.txt:1: Unknown drag style 'drag'"},
      {"EndForegroundWaitClick maybe\n", "FatalErrorException: bench.txt:1: Invalid boolean value 'maybe'"},
      {"Wobble 1\n", "FatalErrorException: bench.txt:1: Unknown command 'Wobble'"},
      {"AddLabel a 1 2 3 4 default 100000\n", "FatalErrorException: bench.txt:1: AddLabel: bad line count 100000"},
      {"AddTextArea default a 1 2 3 4 5 0\n", "FatalErrorException: bench.txt:1: AddTextArea: bad line count 0"},
      {"AddLabel a 1 2 3 2000000000 default\n", "FatalErrorException: bench.txt:1: AddLabel: bad width 2000000000"},
      {"AddLabel a 1 2 3 -5 default\n", "FatalErrorException: bench.txt:1: AddLabel: bad width -5"},
      {"AddTextArea default a 1 2 0 40 5 1\n", "FatalErrorException: bench.txt:1: AddTextArea: bad size 0 x 40"},
      {"AddTextArea default a 1 2 40 99999 5 1\n", "FatalErrorException: bench.txt:1: AddTextArea: bad size 40 x 99999"},
  };
  // The whole text is compared, including the file and line. A script that raises nothing gives an
  // empty string and so fails here too.
  for (const auto& c : cases) EXPECT_EQ(failureOf(c.script), c.error) << c.script;
}

TEST_F(ClassicScriptTest, NonSkipableWarnsEveryTime) {
  run("NonSkipable\nnonskipable\n");
  const std::string log = readLog();
  const std::string text = "PuzzleMode : please change 'NonSkipable' to 'NonSkippable' in the script";
  const size_t first = log.find(text);
  ASSERT_NE(first, std::string::npos);
  // Searching from just past the first match proves a second warning, one for each line, whatever
  // its case.
  EXPECT_NE(log.find(text, first + 1), std::string::npos);
  EXPECT_FALSE(customizer->getSkipButton());
}

TEST_F(ClassicScriptTest, LinesOfATemplateBeingDefinedPassToTheReader) {
  ClassicTestPuzzle* p = run("");
  ScriptReaderContext context;
  // With a template set in the context, processLine does not handle Offset itself but hands the
  // line on, so the offset stays at 0, 0. The same tokens with no context are carried out and move
  // it to 5, 6.
  context.m_pSRTemplate = new ScriptReaderTemplate();
  Qel::List<Qel::String> tokens;
  tokens.add("Offset");
  tokens.add("5");
  tokens.add("6");
  // The strict base reader takes no command of its own.
  EXPECT_EQ(uitest::failure([&] { p->processLine(&context, tokens, nullptr); }),
            "FatalErrorException: Unknown command 'Offset'");
  EXPECT_EQ(p->getOffset(), Point(0.0f, 0.0f));
  EXPECT_TRUE(p->processLine(nullptr, tokens, nullptr));
  EXPECT_EQ(p->getOffset(), Point(5.0f, 6.0f));
}

}  // namespace
