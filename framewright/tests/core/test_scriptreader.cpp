/*
 * Tests the script reader in its two stages: the preprocessor, which expands templates, ranges and
 * calls into plain lines, and the command loop, which groups the tokens of each line and hands
 * them to processLine. The first stage is checked by comparing its text output or its error
 * message, including the limits that stop runaway expansion. The second uses a reader that records
 * its lines and can pause. The remaining tests cover the typed getters, which share a token cursor
 * kept in the reader.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qel2/error.h"
#include "qel2/tokenfilereader.h"
#include "core/scriptreader.h"

using Qel::List;
using Qel::String;
using Qel::TokenFileReader;

namespace {

// Records every line the command loop hands over; "wait" pauses the read.
class RecordingReader : public ScriptReader {
 public:
  std::vector<std::string> lines;
  int done = 0;
  bool processLine(ScriptReaderContext* context, List<String>& tokens, TokenFileReader* reader) override {
    // The getters read from this cursor when no index is given, so it is placed after the command
    // word.
    m_iSRToken = 1;
    if (getString(tokens, 0, true) == "wait") {
      lines.push_back("wait");
      // The loop stops after this line. The reader and context are passed along so that resume can
      // go on from the next one.
      pause(reader, context);
      return true;
    }
    std::string line;
    // The bar shows where one token ends, so a group that became a single token can be told from
    // separate words: "Say|hello there|(1 2)".
    for (int i = 0; i < tokens.size(); ++i) line += std::string(i ? "|" : "") + tokens[i].getChars();
    lines.push_back(line);
    return true;
  }
  void onReadDone() override { ++done; }
};

// The preprocessed text of a script.
std::string preprocessed(ScriptReader& reader, const char* script) {
  // The reader that preprocessLines returns belongs to the caller, so a unique_ptr deletes it.
  // With a null context, no template defined here is visible to a later call.
  TokenFileReader lines(script);
  String output;
  std::unique_ptr<TokenFileReader> result(reader.preprocessLines(&lines, nullptr, output));
  return output.getChars();
}

// The output is compared byte for byte. Each line comes out with single spaces between its tokens
// and one newline, and blank lines and comments are gone.
struct PreprocessCase {
  const char* name;
  const char* script;
  const char* output;
};

class PreprocessTest : public ::testing::TestWithParam<PreprocessCase> {};

// Each case gets a fresh reader, so a script that switches grouping off cannot affect the next
// one. The case name becomes part of the test name and may hold only letters, digits and
// underscores.
TEST_P(PreprocessTest, Output) {
  ScriptReader reader;
  EXPECT_EQ(preprocessed(reader, GetParam().script), GetParam().output);
}

// Some results need tracing. A range that starts with a 0 counts in two digits, so {0,2} gives 00,
// 01, 02, while {1,2} gives 1, 2. Higher parameters are replaced first, or $1 would turn "$12"
// into "a2". $@ holds the arguments after the highest numbered one in use: with $1 used and a b c
// passed, it is "b c". Lines built by a call are read again, so "$1 b" called with @w becomes the
// call "@w b".
INSTANTIATE_TEST_SUITE_P(
    Scripts, PreprocessTest,
    ::testing::Values(
        PreprocessCase{"PlainLinesPassThrough", "a  b\tc\n# comment\n\n  d # tail\n", "a b c\nd\n"},
        PreprocessCase{"MissingParametersVanish", "dEfTeMpLaTe T\nPos $2 $1\nendtemplate\n@t 10\n", "Pos 10\n"},
        PreprocessCase{"RangeAndLaterPlainCall",
                       "DefTemplate row\nItem img$1_$2\nEndTemplate\n@row {01,03} x\n@row 5 y\n",
                       "Item img01_x\nItem img02_x\nItem img03_x\nItem img5_y\n"},
        PreprocessCase{"RangeFromZeroIsPadded", "DefTemplate r\nn $1\nEndTemplate\n@r {0,2}\n", "n 00\nn 01\nn 02\n"},
        PreprocessCase{"BackwardRangeIsNoRange", "DefTemplate r\nn $1\nEndTemplate\n@r {3,1}\n", "n {3,1}\n"},
        PreprocessCase{"RangeWithoutCommaIsNoRange", "DefTemplate r\nn $1\nEndTemplate\n@r {7}\n", "n {7}\n"},
        PreprocessCase{"ExtraArgumentsOnlyThroughAt",
                       "DefTemplate t\nline $1 [$@] $0\nEndTemplate\nTemplate T a b c\n", "line a b c t\n"},
        PreprocessCase{"HighParametersFirst", "DefTemplate t\nv $12 $1\nEndTemplate\n@t a\n", "v a\n"},
        PreprocessCase{"GroupsAsArguments",
                       "DefTemplate t\nx $1 [$2]\nEndTemplate\n@t [a b] [c d]\n", "x a b c d\n"},
        PreprocessCase{"TemplatesCallTemplates",
                       "DefTemplate inner\nleaf $1\nEndTemplate\nDefTemplate outer\n@inner $1\n@inner $1$1\n"
                       "EndTemplate\n@outer {1,2}\n",
                       "leaf 1\nleaf 11\nleaf 2\nleaf 22\n"},
        PreprocessCase{"ProcessGroupsSwitchesGroupingOfCalls",
                       "DefTemplate t\nv $1\nEndTemplate\nProcessGroups no\n@t [a b]\n", "v [a\n"},
        PreprocessCase{"EscapedHashSurvivesTheFirstReading", "say \\# not a comment\n", "say # not a comment\n"},
        PreprocessCase{"BuiltCallsAreExpanded",
                       "DefTemplate w\nw $1\nEndTemplate\nDefTemplate t\n$1 b\nEndTemplate\n@t @w\n", "w b\n"},
        PreprocessCase{"BuiltLinesJoinAnOpenDefinition",
                       "DefTemplate t\n$1 u\nx $2\nEndTemplate\n@t DefTemplate y\nEndTemplate\n@u\n@u\n",
                       "x y\nx y\n"}),
    [](const ::testing::TestParamInfo<PreprocessCase>& info) { return info.param.name; });

TEST(ScriptReaderTest, ParameterCountIsTheHighestNumber) {
  // Of $10, $1, $0 and $x only the numbers count, and $10 is read as ten, not as $1 followed by a
  // 0. The context is passed in so that the template can be looked up after the read.
  ScriptReader reader;
  ScriptReaderContext context;
  TokenFileReader lines("DefTemplate t\na $10 $1 $0 $x\nEndTemplate\n");
  String output;
  delete reader.preprocessLines(&lines, &context, output);
  ASSERT_TRUE(context.m_hSRTemplates.hasKey("t"));
  EXPECT_EQ(context.m_hSRTemplates.get("t")->m_iParams, 10);
}

struct ErrorCase {
  const char* name;
  const char* script;
  const char* message;
};

class PreprocessErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// Any exception of the library's base class is accepted, so the message alone decides whether the
// right check fired.
TEST_P(PreprocessErrorTest, Message) {
  ScriptReader reader;
  try {
    preprocessed(reader, GetParam().script);
    FAIL() << "no exception";
  } catch (const Qel::Exception& e) {
    EXPECT_STREQ(e.getMessage(), GetParam().message);
  }
}

// The expansion limits are 64 levels, 10000 values a range, 100000 lines, 65536 bytes a line and
// 1048576 bytes in all; passing one names the outermost call. Templates that emit nothing still
// count: in the ranges of ranges, c calls b 10000 times and each b calls a 10000 times, which
// would be 100 million lines without any text. Where arguments double with each call, the byte
// limit is reached before the 64 levels are.
INSTANTIATE_TEST_SUITE_P(
    Scripts, PreprocessErrorTest,
    ::testing::Values(
        ErrorCase{"UndefinedTemplate", "@nothere 1\n", "Undefined template 'nothere'"},
        ErrorCase{"NestedDefinition", "DefTemplate a\nDefTemplate b\n", "Nested template definition not supported"},
        ErrorCase{"LoneEndTemplate", "EndTemplate\n", "EndTemplate without matching DefTemplate"},
        ErrorCase{"TooFewTokens", "Include\n", "'Include' needs 1 argument, has 0"},
        ErrorCase{"SelfCallingTemplate", "DefTemplate loop\n@loop\nEndTemplate\n@loop\n",
                  "Templates and includes nested deeper than 64 levels (template 'loop')"},
        ErrorCase{"HugeRange", "DefTemplate r\nn $1\nEndTemplate\n@r {0,2000000000}\n",
                  "Template range {0,2000000000} has more than 10000 values"},
        ErrorCase{"BadBoolean", "ProcessGroups maybe\n", "Invalid boolean value 'maybe'"},
        ErrorCase{"DefinitionWithoutEnd", "first\nDefTemplate Tail\nlast\n",
                  "DefTemplate tail without matching EndTemplate"},
        ErrorCase{"HugeParameterNumber", "DefTemplate t\nv $2000000000\nEndTemplate\n@t a\n",
                  "Template 't' uses parameters above $99"},
        ErrorCase{"ParameterNumberPastInt", "DefTemplate t\nv $99999999999\nEndTemplate\n@t a\n",
                  "Template 't' uses parameters above $99"},
        ErrorCase{"UnclosedGroupInATemplateLine", "DefTemplate t\n[$1\nEndTemplate\n@t a\n", "Unclosed group '[a'"},
        ErrorCase{"RangesOfRangesPastTheLineLimit",
                  "DefTemplate z\nEndTemplate\nDefTemplate a\n@z\nEndTemplate\nDefTemplate b\n@a {1,10000}\nEndTemplate\n"
                  "DefTemplate c\n@b {1,10000}\nEndTemplate\n@c 1\n",
                  "Script expands to more than 100000 lines (template 'c')"},
        ErrorCase{"ArgumentsDoubledByACallOfItself", "DefTemplate t\n@t $@ $@Pos $2 $1\nEndTemplate\n@t ?0\n",
                  "Script line expands to more than 65536 bytes (template 't')"},
        ErrorCase{"RangesOfGrowingLines",
                  "DefTemplate out\nx $@\nEndTemplate\nDefTemplate t\n@out {1,10000} $@\n@t $@ $@ $1\nEndTemplate\n"
                  "@t a b\n",
                  "Script expands to more than 1048576 bytes (template 't')"},
        ErrorCase{"RangesOfGrowingCallsOfAnEmptyTemplate",
                  "DefTemplate e\nEndTemplate\nDefTemplate out\n@e $@\nEndTemplate\nDefTemplate t\n"
                  "@out {1,10000} $@\n@t $@ $@ $1\nEndTemplate\n@t a b\n",
                  "Script expands to more than 1048576 bytes (template 't')"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

// A script of templates d0 .. d<levels>, each calling the next with its
// argument twice as long (joined into one token), the last emitting it.
std::string doublingScript(int levels) {
  // With 2 levels, d0 gets x and passes xx to d1, which passes xxxx to d2, which emits "v xxxx".
  // The argument ends up 2^levels bytes long.
  std::string script;
  for (int i = 0; i < levels; ++i)
    script += "DefTemplate d" + std::to_string(i) + "\n@d" + std::to_string(i + 1) + " $1$1\nEndTemplate\n";
  return script + "DefTemplate d" + std::to_string(levels) + "\nv $1\nEndTemplate\n@d0 x\n";
}

TEST(ScriptReaderTest, ExpansionIsBoundedInBytes) {
  // In the size expected below, 2 is for "v ", 2^15 for the argument and 1 for the newline. The
  // same reader goes on after each failure, so an aborted expansion must not spoil the next
  // script.
  ScriptReader reader;
  // Lines of 2^15 bytes pass; one of 2^16 plus the command word does not.
  EXPECT_EQ(preprocessed(reader, doublingScript(15).c_str()).size(), 2u + (1u << 15) + 1u);
  try {
    preprocessed(reader, doublingScript(16).c_str());
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "Script line expands to more than 65536 bytes (template 'd0')");
  }
  // Many long lines: the preprocessed text has its limit too.
  std::string script = "DefTemplate wide\nv $1 " + std::string(10000, 'w') + "\nEndTemplate\n@wide {1,200}\n";
  // The 200 lines of about 10000 bytes come to some 2 million. Both the range and each single line
  // stay within their own limits, so only the total can stop this script.
  try {
    preprocessed(reader, script.c_str());
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "Script expands to more than 1048576 bytes (template 'wide')");
  }
  // Lines built only to call another template count as well, though none
  // reaches the text.
  script = "DefTemplate none\nEndTemplate\nDefTemplate calls\n@none $1 " + std::string(10000, 'w') +
           "\nEndTemplate\n@calls {1,200}\n";
  try {
    preprocessed(reader, script.c_str());
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "Script expands to more than 1048576 bytes (template 'calls')");
  }
}

// The same with "$@": every level passes on its extra arguments twice, so
// the arguments double in number, not in length.
std::string doublingExtrasScript(int levels) {
  // With 2 levels, e0 gets x, e1 gets x x and e2 emits "v x x x x". No numbered parameter is used,
  // so $@ covers all the arguments.
  std::string script;
  for (int i = 0; i < levels; ++i)
    script += "DefTemplate e" + std::to_string(i) + "\n@e" + std::to_string(i + 1) + " $@ $@\nEndTemplate\n";
  return script + "DefTemplate e" + std::to_string(levels) + "\nv $@\nEndTemplate\n@e0 x\n";
}

TEST(ScriptReaderTest, DoubledExtraArgumentsAreBoundedInBytes) {
  // The size is 2 for "v ", 2^14 for the arguments, 2^14 - 1 for the spaces between them and 1 for
  // the newline, which adds up to 2 + 2^15.
  ScriptReader reader;
  // 2^14 arguments of "x" make a line of 2^15 bytes.
  EXPECT_EQ(preprocessed(reader, doublingExtrasScript(14).c_str()).size(), 2u + (1u << 15));
  try {
    // Forty levels are fewer than the 64 allowed, so the nesting limit cannot step in. The line
    // has to be measured as it grows, long before it reaches 2^40 arguments.
    preprocessed(reader, doublingExtrasScript(40).c_str());
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "Script line expands to more than 65536 bytes (template 'e0')");
  }
}

TEST(ScriptReaderTest, DefinitionWithoutEndLeavesNoOpenTemplate) {
  ScriptReader reader;
  ScriptReaderContext context;
  TokenFileReader lines("DefTemplate t\nbody\n");
  String output;
  EXPECT_THROW(delete reader.preprocessLines(&lines, &context, output), Qel::FatalErrorException);
  // The context outlives the failed read. A template left open in it would take the lines of the
  // next script as its body, and a half-read one must not become callable.
  EXPECT_FALSE(context.m_pSRTemplate);
  EXPECT_FALSE(context.m_hSRTemplates.hasKey("t"));
}

// A group that the grouping would leave out, open at the end of the line or
// when another one starts, is named.
TEST(ScriptReaderTest, UnclosedGroupsAreNamed) {
  // Spelling out the type of the first pair lets the others be plain braces. In the last script,
  // [r opens while [p q is still open, so the message names the earlier group, although the later
  // one is closed.
  for (auto [text, message] : {std::pair{"ok\n[a b\n", "Unclosed group '[a b'"}, {"(\n", "Unclosed group '('"},
                               {"x [a\n([b c\n", "Unclosed group '[a'"},
                               {"x [y z] [p q [r s]\n", "Unclosed group '[p q'"}}) {
    RecordingReader reader;
    try {
      reader.runCommands(new TokenFileReader(text), nullptr);
      FAIL() << "no exception for " << text;
    } catch (const Qel::FatalErrorException& e) {
      EXPECT_STREQ(e.getMessage(), message);
    }
  }
}

TEST(ScriptReaderTest, GroupTokens) {
  ScriptReader reader;
  List<String> in;
  // Square brackets are dropped from a finished group and round ones are kept. A closing mark
  // without an opening one, as in "x)", is an ordinary token. "[x y" is given up when "[restart"
  // begins, and "[open end" never closes, so neither reaches the output.
  for (const char* t : {"[a", "b", "c]", "(a", "b", "c)", "x)", "[single]", "(p)", "[x", "y", "[restart", "z]", "[open",
                        "end"})
    in.add(t);
  List<String> out = reader.groupTokens(in);
  std::vector<std::string> got;
  for (int i = 0; i < out.size(); ++i) got.push_back(out[i].getChars());
  EXPECT_EQ(got, (std::vector<std::string>{"a b c", "(a b c)", "x)", "single", "(p)", "restart z"}));
}

TEST(ScriptReaderTest, CommandLoopGroupsAndPausesAndResumes) {
  RecordingReader reader;
  // The reader is handed to runCommands and not deleted here; it has to stay alive across both
  // pauses, since resume reads on from it.
  TokenFileReader* lines = new TokenFileReader("Say [hello there] (1 2)\nwait\nlast line\nwait\n");
  reader.runCommands(lines, nullptr);
  EXPECT_EQ(reader.lines, (std::vector<std::string>{"Say|hello there|(1 2)", "wait"}));
  EXPECT_TRUE(reader.isPaused());
  // This runs "last line" and the second "wait", which brings the record to four lines and pauses
  // again.
  reader.resume();
  // Paused on the last line: the end of the read waits for the resume.
  EXPECT_EQ(reader.lines.size(), 4u);
  EXPECT_EQ(reader.done, 0);
  reader.resume();
  EXPECT_EQ(reader.done, 1);
  // The read is over and nothing is paused, so one more resume is a usage error and asserts.
  EXPECT_THROW(reader.resume(), Qel::AssertFailException);
}

TEST(ScriptReaderTest, StrictReaderRejectsUnknownCommands) {
  ScriptReader reader;
  try {
    reader.runCommands(new TokenFileReader("Bogus 1 2\n"), nullptr);
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "Unknown command 'Bogus'");
  }
  // Without strict mode the same unknown command is skipped, and an exception here would fail the
  // test.
  reader.setStrict(false);
  reader.runCommands(new TokenFileReader("Bogus 1 2\n"), nullptr);
}

TEST(ScriptReaderTest, TypedGetters) {
  ScriptReader reader;
  List<String> t;
  for (const char* s : {"cmd", "1.5", "7", "40", "30", "10", "20", "YES", "0", "2.25", "MiXed", "rest", "of", "line"})
    t.add(s);
  // The getters run in token order, each leaving the cursor behind what it read. The point takes
  // tokens 1 and 2 and cuts 1.5 down to 1, as its coordinates are read as whole numbers.
  Point p = reader.getPoint(t, 1);
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, 7.0f);
  Rect r = reader.getRect(t);
  // Tokens 3 to 6 are 40 30 10 20, two corners in the wrong order. The rectangle comes back with
  // the smaller corner first.
  EXPECT_EQ(r, Rect(10, 20, 40, 30, false));
  EXPECT_TRUE(reader.getBool(t));
  EXPECT_FALSE(reader.getBool(t));
  EXPECT_FLOAT_EQ(reader.getFloat(t), 2.25f);
  // An index of -1 means the cursor, here at token 10, and true asks for lower case.
  EXPECT_STREQ(reader.getString(t, -1, true).getChars(), "mixed");
  EXPECT_STREQ(reader.getRestOfLine(t).getChars(), "rest of line");
  EXPECT_STREQ(reader.getRestOfLine(t).getChars(), "rest of line");  // the cursor stays
  // The line has 14 tokens, so 14 is one past the last. The rest of the line is empty there, while
  // a number that is required throws.
  EXPECT_STREQ(reader.getRestOfLine(t, 14).getChars(), "");
  EXPECT_EQ(reader.getInt(t, 2), 7);
  EXPECT_THROW(reader.getInt(t, 14), Qel::FatalErrorException);
}

// A word where a number belongs is an error, not 0.
TEST(ScriptReaderTest, AWordWhereANumberBelongsIsAnError) {
  ScriptReader reader;
  // A sign, a bare leading point and an exponent of either case are all accepted.
  for (const char* number : {"7", "-3", "+2", "1.5", ".5", "2e3", "1E-2"}) {
    List<String> t;
    t.add("Pos");
    t.add(number);
    EXPECT_NO_THROW(reader.getFloat(t, 1)) << number;
  }
  // The whole token has to be a decimal number. "3oo" and "1.5.2" only begin like one, "1e" lacks
  // its exponent, and "nan", "inf" and "0x10" are refused although C's strtod would read them.
  for (const char* word : {"six", "3oo", "nan", "inf", "0x10", "1e", "-", "1.5.2"}) {
    List<String> t;
    t.add("Pos");
    t.add(word);
    try {
      reader.getInt(t, 1);
      // ADD_FAILURE does not return, so the remaining words are still tried. The expected message
      // names the command word, token 0, and then the bad token.
      ADD_FAILURE() << word;
    } catch (const Qel::FatalErrorException& e) {
      EXPECT_EQ(std::string(e.getMessage()), std::string("'Pos': '") + word + "' is not a number");
    }
  }
}

TEST(ScriptReaderTest, GridTakesOriginAndOffsetWhenTheLineHasThem) {
  ScriptReader reader;
  List<String> t;
  for (const char* s : {"grid", "3", "2", "10.5", "8", "100", "50", "4", "5"}) t.add(s);
  List<String> shortLine;
  // The short line ends after the cell size, 10.5 by 8. Origin and offset are then 0 instead of an
  // error.
  for (int i = 0; i < 5; ++i) shortLine.add(t[i]);
  struct Case {
    const List<String>* tokens;
    float originX, offsetY;
  };
  for (const Case& c : {Case{&t, 100.0f, 5.0f}, Case{&shortLine, 0.0f, 0.0f}}) {
    // The cursor belongs to the reader and would otherwise still stand where the previous round
    // left it.
    reader.getString(*c.tokens, 0);  // the handler's cursor stands after the command word
    Qel::SmartPtr<Grid> grid = reader.getGrid(*c.tokens);
    EXPECT_EQ(grid->columns, 3);
    EXPECT_EQ(grid->rows, 2);
    EXPECT_FLOAT_EQ(grid->cellWidth, 10.5f);
    EXPECT_FLOAT_EQ(grid->cellHeight, 8.0f);
    EXPECT_EQ(grid->origin.x, c.originX);
    EXPECT_EQ(grid->cellOffset.y, c.offsetY);
  }
}

}  // namespace
