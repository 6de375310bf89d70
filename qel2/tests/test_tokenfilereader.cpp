/*
 * Checks how the reader cuts text into lines and tokens, whether it comes from a string, a stream
 * or lines added one by one. A test steps with nextLine() while atEnd() is false, then looks at
 * the current line, its tokens and its place. Two numberings run side by side: getLineNumber()
 * counts pieces from 0 and passes over empty lines, while getFileLine() counts the lines of the
 * file from 1. Places and placed errors use the second.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "qel2/file.h"
#include "qel2/memstream.h"
#include "qel2/tokenfilereader.h"

using Qel::List;
using Qel::String;
using Qel::TokenFileReader;

namespace {

// All lines as "<number>:<token>,<token>...", joined with "|".
std::string readLines(TokenFileReader& reader) {
  std::string out;
  while (!reader.atEnd()) {
    reader.nextLine();
    if (!out.empty()) out += "|";
    out += std::to_string(reader.getLineNumber()) + ":";
    List<String>& tokens = reader.getTokens();
    for (int i = 0; i < tokens.size(); ++i) {
      if (i) out += ",";
      out += tokens[i].getChars();
    }
  }
  return out;
}

struct LinesCase {
  const char* text;
  const char* expected;
};

class TokenFileLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(TokenFileLines, NumbersAndTokens) {
  TokenFileReader reader(GetParam().text);
  EXPECT_EQ(readLines(reader), GetParam().expected) << GetParam().text;
}

// In a\r\n\r\n   \nb the empty line takes no number, the blank one takes 1 and is dropped, so b is
// 2. A # starts a comment unless a backslash stands before it: in x\##y the first # is kept and
// the second cuts off the y. Quotes, commas and brackets stay in the token as written.
INSTANTIATE_TEST_SUITE_P(
    Texts, TokenFileLines,
    ::testing::Values(
        LinesCase{"", ""}, LinesCase{"\r\n\n  \t\n# only a comment\r\n", ""},
        // Empty lines make no piece; blank and comment-only lines keep their number.
        LinesCase{"a\r\n\r\n   \nb", "0:a|2:b"}, LinesCase{"a\n\n   \nb", "0:a|2:b"}, LinesCase{"a\r\r   \rb", "0:a|2:b"},
        LinesCase{"one\r\ntwo\r\nthree\r\n", "0:one|1:two|2:three"},
        LinesCase{"one\ntwo\nthree", "0:one|1:two|2:three"}, LinesCase{"one\rtwo\rthree\r", "0:one|1:two|2:three"},
        LinesCase{"# a whole comment line\r\n   # indented comment\r\nx 1\r\n", "2:x,1"},
        LinesCase{"width 10 # pixels", "0:width,10"}, LinesCase{"color \\#ff0000", "0:color,#ff0000"},
        LinesCase{"a \\# b \\# c # note", "0:a,#,b,#,c"}, LinesCase{"a # note \\# more", "0:a"},
        LinesCase{"\\#first", "0:#first"}, LinesCase{"x\\##y", "0:x#"},
        LinesCase{"key    value", "0:key,value"}, LinesCase{"\t key \t\t value \t", "0:key,value"},
        LinesCase{"name \"a,b\" [c]", "0:name,\"a,b\",[c]"}, LinesCase{"t\xC3\xA9st 1", "0:t\xC3\xA9st,1"}));

TEST(TokenFileReaderTest, LineRestOfLineAndTokens) {
  TokenFileReader reader("  say hello \t big   world  # greeting\n");
  // Before the first nextLine() the line is empty and its number is 0, so the number alone does
  // not tell whether a line was read.
  EXPECT_STREQ(reader.getLine().getChars(), "");
  EXPECT_EQ(reader.getLineNumber(), 0);
  EXPECT_EQ(reader.getTokens().size(), 0);
  ASSERT_FALSE(reader.atEnd());
  reader.nextLine();
  EXPECT_TRUE(reader.atEnd());
  // getLine() keeps the inner spacing and drops only the outer blanks and the comment, while
  // getRestOfLine() puts one space between tokens, so the tab and the run of spaces shrink.
  EXPECT_STREQ(reader.getLine().getChars(), "say hello \t big   world");
  EXPECT_STREQ(reader.getRestOfLine(1).getChars(), "hello big world");
  EXPECT_STREQ(reader.getRestOfLine(3).getChars(), "world");
  // The tokens are 0 to 3. getRestOfLine() takes 4, one past the last, as an empty rest, but
  // getToken() raises on the same index.
  EXPECT_STREQ(reader.getRestOfLine(4).getChars(), "");
  EXPECT_STREQ(TokenFileReader::getToken(reader.getTokens(), 2).getChars(), "big");
  EXPECT_THROW(reader.getRestOfLine(-1), Qel::FatalErrorException);
  EXPECT_THROW(TokenFileReader::getToken(reader.getTokens(), 4), Qel::FatalErrorException);
}

TEST(TokenFileReaderTest, NextLineAtTheEndRaisesTheIndexError) {
  TokenFileReader reader("# nothing\n");
  EXPECT_TRUE(reader.atEnd());
  try {
    reader.nextLine();
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "List index out of range : 0 (have 0)");
  }
}

TEST(TokenFileReaderTest, NullTextOrStream) {
  try {
    // The cast picks the constructor, since a bare nullptr would fit both the text and the stream
    // pointer.
    TokenFileReader reader(static_cast<const char*>(nullptr));
    FAIL() << "no exception";
  } catch (const Qel::AssertFailException& e) {
    EXPECT_STREQ(e.getMessage(), "Assertion failed : sChunk");
  }
  try {
    TokenFileReader reader(static_cast<Qel::File*>(nullptr));
    FAIL() << "no exception";
  } catch (const Qel::AssertFailException& e) {
    EXPECT_STREQ(e.getMessage(), "Assertion failed : pFile");
  }
}

TEST(TokenFileReaderTest, KeyValues) {
  TokenFileReader reader("speed 5\r\nSpeed 6\r\n# c\r\nname a b\r\nspeed 7 # last wins\r\n");
  // Keys are compared with case, so speed and Speed are two entries; with name that makes 3. The
  // value is the second token alone: name gives a, and b is left out.
  Qel::Hash<String, String> values = reader.readKeyValues();
  EXPECT_TRUE(reader.atEnd());
  EXPECT_EQ(values.size(), 3);
  EXPECT_EQ(values.getBucketCount(), 97);
  EXPECT_STREQ(values.get("speed").getChars(), "7");
  EXPECT_STREQ(values.get("Speed").getChars(), "6");
  EXPECT_STREQ(values.get("name").getChars(), "a");

  TokenFileReader empty("  \n# only comments\n");
  EXPECT_TRUE(empty.readKeyValues().isEmpty());
}

TEST(TokenFileReaderTest, KeyWithoutValueIsNamedWithItsPlace) {
  TokenFileReader reader("a 1\n\nlonely\nb 2\n");
  reader.setName("aliases.txt");
  try {
    reader.readKeyValues();
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "aliases.txt:3: 'lonely' has no value");
  }
}

// The file's own lines as an editor counts them: every line end (CR LF as
// one, a lone CR or LF as one), blank and comment lines included; the line
// numbers of the pieces stay as they were.
TEST(TokenFileReaderTest, LinesOfTheFileAsWritten) {
  TokenFileReader reader("a\r\n\r\n   \n# note\rb x\n\n\nc");
  reader.setName("t.txt");
  EXPECT_STREQ(reader.getPlace().getChars(), "t.txt");
  std::string seen;
  while (!reader.atEnd()) {
    reader.nextLine();
    seen += std::to_string(reader.getLineNumber()) + "/" + std::to_string(reader.getFileLine()) + " " +
            reader.getPlace().getChars() + ";";
  }
  EXPECT_EQ(seen, "0/1 t.txt:1;3/5 t.txt:5;4/8 t.txt:8;");
}

TEST(TokenFileReaderTest, AddedLinesKeepTheirOwnPlaces) {
  TokenFileReader reader;
  reader.setName("main.txt");
  reader.addLine("first one # comment", "main.txt", 4);
  // A blank line is not among the lines left, yet it uses up a number: second is the next line
  // read after the first and has number 2, not 1.
  reader.addLine("   ", "inc.txt", 1);
  reader.addLine("second", "inc.txt", 2);
  ASSERT_EQ(reader.getLinesLeft(), 2);
  EXPECT_STREQ(reader.peekLine(1).getChars(), "second");
  EXPECT_STREQ(reader.peekPlace(1).getChars(), "inc.txt:2");
  reader.nextLine();
  EXPECT_STREQ(reader.getPlace().getChars(), "main.txt:4");
  EXPECT_STREQ(reader.getLine().getChars(), "first one");
  reader.nextLine();
  EXPECT_STREQ(reader.getFileName().getChars(), "inc.txt");
  EXPECT_STREQ(reader.getPlace().getChars(), "inc.txt:2");
  EXPECT_EQ(reader.getLineNumber(), 2);
}

TEST(TokenFileReaderTest, MissingArgumentAndPlacedErrors) {
  TokenFileReader reader("\nbuttonimage normal\n");
  reader.setName("default.theme");
  reader.nextLine();
  const Qel::TokenLine& tokens = reader.getLineTokens();
  EXPECT_STREQ(tokens.get(1).getChars(), "normal");
  try {
    // Token 0 is the command and not an argument, so index 2 asks for a second argument where
    // there is one.
    tokens.get(2);
    FAIL() << "no exception";
  } catch (Qel::FatalErrorException& e) {
    // The place is put in front of the message of e itself, so e has to be caught by a non-const
    // reference.
    reader.placeError(e);
    EXPECT_STREQ(e.getMessage(), "default.theme:2: 'buttonimage' needs 2 arguments, has 1");
    // A place is added once.
    reader.placeError(e);
    EXPECT_STREQ(e.getMessage(), "default.theme:2: 'buttonimage' needs 2 arguments, has 1");
  }
}

TEST(TokenFileReaderTest, ReadsAFile) {
  std::string path = ::testing::TempDir() + "tokenfile_test.txt";
  const char text[] = "# theme\r\nfont big 12\r\n\r\ncolor \\#00ff00 # green\r\n";
  // Binary mode keeps the CR LF pairs as they are on every platform; the - 1 leaves out the
  // terminating zero.
  FILE* f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(text, 1, sizeof(text) - 1, f);
  fclose(f);
  {
    Qel::File file(path.c_str(), 1);
    TokenFileReader reader(&file);
    EXPECT_EQ(readLines(reader), "1:font,big,12|2:color,#00ff00");
  }
  remove(path.c_str());
}

// A stream that claims more bytes than it delivers: only what it delivered is
// read.
class ShortStream : public Qel::MemStream {
 public:
  ShortStream(const void* bytes, int count) : Qel::MemStream(bytes, count) {}
  int size() override { return Qel::MemStream::size() + 1000; }
};

TEST(TokenFileReaderTest, ReadsOnlyTheBytesAStreamDelivers) {
  const char text[] = "a 1\nb 2";
  Qel::MemStream plain(text, static_cast<int>(strlen(text)));
  TokenFileReader fromPlain(&plain);
  EXPECT_EQ(readLines(fromPlain), "0:a,1|1:b,2");

  ShortStream shortStream(text, static_cast<int>(strlen(text)));
  TokenFileReader fromShort(&shortStream);
  EXPECT_EQ(readLines(fromShort), "0:a,1|1:b,2");
}

}  // namespace
