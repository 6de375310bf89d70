/*
 * Feeds small texts to a reader that splits them into tokens, builds a tree of objects, arrays and
 * values, and replaces uses such as @t(a) with filled-in copies of templates. Results are looked
 * up by path in the finished tree. Broken texts fail in two ways: some raise an exception that
 * names the line, while a misplaced token in an array is only written to the log. The tests
 * therefore check both the exception text and a captured log file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include <qel2/error.h>

#include "failurekit.h"
#include "core/applog.h"
#include "puzzles/treereader.h"

namespace {

using Qel::SmartPtr;

// The reader is gone when this returns, so the tests also rely on the tree living on without it.
SmartPtr<Object> read(const std::string& text) {
  TreeReader reader(text.c_str());
  return reader.getRoot();
}

using failurekit::failure;

std::string str(const SmartPtr<Object>& root, const char* path) {
  return root->getString(path, "<none>").getChars();
}

// The application log, written to a file of the test's own.
class LogCapture {
 public:
  // The process id keeps test runs at the same time out of each other's file, and removing a
  // leftover file keeps old messages out of the searches.
  LogCapture() : path("/tmp/treereader_test_" + std::to_string(::getpid()) + ".log") {
    std::remove(path.c_str());
    openLogPath(path.c_str());
  }
  ~LogCapture() {
    closeLogFile();
    std::remove(path.c_str());
  }
  // Closing the log first makes sure that buffered messages are in the file before it is read. It
  // is opened again afterwards so that logging can go on.
  std::string text() {
    closeLogFile();
    std::string s;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) s.append(buf, n);
      std::fclose(f);
    }
    openLogPath(path.c_str());
    return s;
  }
  std::string path;
};

struct ReadCase {
  const char* name;
  std::string text;
  const char* path;
  const char* expected;
};

TEST(TreeReaderTest, ReadsMembersAndValuesOfTinyTexts) {
  // Some rows pin down surprising rules. In "a b c" the token between name and value is passed
  // over without a look, so a is c. A backslash stays before a quote or a brace but is dropped
  // before other letters, so \n in a string reads as n. A # starts a comment only after a blank,
  // not inside a word.
  const ReadCase cases[] = {
      {"equals", "a = 1", "/a", "1"},
      {"colon", "a : 1", "/a", "1"},
      {"three lines", "a\n=\n1", "/a", "1"},
      {"separator unexamined", "a b c", "/a", "c"},
      {"blanks in object", "o = {x = 1 y = 2}", "/o/y", "2"},
      {"commas in object", "o = {x = 1, y = 2}", "/o/y", "2"},
      {"comma before brace", "o = {x = 1,\n y = 2,\n}", "/o/y", "2"},
      {"name given twice", "a = 1\na = 2", "/a", "2"},
      {"quote in string", "s = \"a\\\"b\"", "/s", "a\\\"b"},
      {"backslash n in string", "s = \"a\\nb\"", "/s", "anb"},
      {"hash in word", "a = b#c", "/a", "b#c"},
      {"hash after blank", "a = b #c", "/a", "b"},
      {"escaped brace", "a = \\{x", "/a", "\\{x"},
      {"escaped letter", "a = \\qx", "/a", "qx"},
      {"string with line end", "s = \"a\nb\"", "/s", "a\nb"},
      {"mark", "\xEF\xBB\xBF" "a = 1", "/a", "1"},
      {"8-bit byte joins what follows", "a = \xE9= b", "/a", "\xE9= b"},
      {"last letter", "a = xyz", "/a", "xyz"},
      {"last brace", "o = {b = 1}", "/o/b", "1"},
      {"empty string", "s = \"\"", "/s", ""},
      {"string name in object", "o = {\"n m\" = 3}", "/o/n m", "3"},
      {"crlf", "a = 1\r\nb = 2\r\n", "/b", "2"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(str(read(c.text), c.path), c.expected);
  }
}

TEST(TreeReaderTest, TokenizesByTheTable) {
  // The template has to exist because the use of @t is resolved while the reader is built. Its
  // definition makes up tokens 0 to 7, which the loop skips.
  TreeReader reader("templates={t={}} a=@t($12:f x)#c\r\n\r\n  b=\"q\"");
  std::string kinds;
  for (int i = 8; i < reader.getTokenCount(); ++i) {
    const TreeReader::Token& t = reader.getToken(i);
    kinds += std::to_string(t.kind) + ":" + (t.text == "\n" ? std::string("LF") : t.text.getChars()) + " ";
  }
  // The @ is dropped from the name of a use, but $ stays on a reference. The comment yields a
  // token of its own, and the two CR LF pairs after it leave a single LF.
  EXPECT_EQ(kinds, "2:a 12:= 15:t 8:( 14:$12 13:: 2:f 2:x 9:) 1:c 11:LF 2:b 12:= 3:q ");
}

TEST(TreeReaderTest, ASingleWordGivesAnEmptyRoot) {
  // A lone word is dropped without an error, unlike a name followed by a separator but no value,
  // which raises one.
  SmartPtr<Object> root = read("word");
  EXPECT_EQ(root->getNames().size(), 0);
  EXPECT_EQ(read("")->getNames().size(), 0);
}

TEST(TreeReaderTest, ArraysTakeCommasAndLineEnds) {
  LogCapture log;
  SmartPtr<Object> root = read("a = [1, 2]\nb = [1\n2\n]\n");
  ASSERT_NE(root->getPath("/a")->asArray(), nullptr);
  EXPECT_EQ(root->getPath("/a")->asArray()->size(), 2);
  // The line end before the closing bracket adds no third element.
  EXPECT_EQ(root->getPath("/b")->asArray()->size(), 2);
  // A misplaced token would raise nothing, so only the log can show that the separators were
  // accepted.
  EXPECT_EQ(log.text().find("Parse error"), std::string::npos);
}

TEST(TreeReaderTest, AMisplacedArrayTokenIsLoggedNotRaised) {
  const struct {
    const char* name;
    std::string text;
    bool error;
  } cases[] = {
      {"blank only", "p1 = 1 p2 = 2 p3 = 3 p4 = 4 a = [1 2]", true},
      {"comment swallows LF", "p1 = 1 p2 = 2 p3 = 3 p4 = 4 a = [1 # one\n2]", true},
      {"comment before CR LF", "p1 = 1 p2 = 2 p3 = 3 p4 = 4 a = [1 # one\r\n2]\r\n", false},
  };
  // Elements need a comma or a line end between them. A comment takes a bare LF with it, which
  // leaves 1 and 2 side by side as in the first row; with CR LF the LF remains and separates them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    SmartPtr<Object> root;
    EXPECT_EQ(failure([&] { root = read(c.text); }), "");
    std::string text = log.text();
    EXPECT_EQ(text.find("Parse error: ...") != std::string::npos, c.error) << text;
    if (c.error) {
      EXPECT_NE(text.find(" [  1  2  ] \n"), std::string::npos) << text;
    } else {
      EXPECT_EQ(root->getPath("/a")->asArray()->size(), 2);
    }
  }
}

TEST(TreeReaderTest, TemplatesAreBoundIntoCopies) {
  // The numbers before the colon pick arguments, and each &s in the format takes the next one:
  // "$1, $2 : &s_&s" with (a, b) gives a_b. A blank separates arguments as well as a comma does.
  SmartPtr<Object> root = read(
      "templates = { t = { name = $1 : &s, both = $1, $2 : &s_&s, tail = $12 : x&s, fixed = plain } }\n"
      "x = @t(a, b)\n"
      "y = @t(c)\n"
      "list = [@t(p q), 5]\n");
  EXPECT_EQ(str(root, "/x/name"), "a");
  EXPECT_EQ(str(root, "/x/both"), "a_b");
  // $12 takes the second argument, b, which the format puts after the x.
  EXPECT_EQ(str(root, "/x/tail"), "xb");
  EXPECT_EQ(str(root, "/x/fixed"), "plain");
  // An argument that was not passed counts as empty text, so only the c and the underscore remain.
  EXPECT_EQ(str(root, "/y/both"), "c_");
  SmartPtr<Value> first = root->getPath("/list")->asArray()->get(0);
  ASSERT_NE(first->asObject(), nullptr);
  EXPECT_EQ(first->asObject()->getString("/both", ""), Qel::String("p_q"));
  // The copies are not the definition.
  EXPECT_NE(root->getPath("/x").get(), root->getPath("/y").get());
  // Binding works on the copy; the definition must keep its unbound variable for the next use.
  EXPECT_NE(root->getPath("/templates/t/name")->asVariable(), nullptr);
}

TEST(TreeReaderTest, TemplatesAreScopedPerObject) {
  // A name is searched from the object around the use outwards: a finds its own t, while b has
  // none and falls back to the root's.
  SmartPtr<Object> root = read(
      "templates = { t = { v = outer } }\n"
      "a = { templates = { t = { v = inner } }, x = @t() }\n"
      "b = { x = @t() }\n");
  EXPECT_EQ(str(root, "/a/x/v"), "inner");
  EXPECT_EQ(str(root, "/b/x/v"), "outer");
  // Templates inside a are out of reach for its sibling b, so the message lists none.
  EXPECT_EQ(failure([] { read("a = { templates = { t = { v = 1 } } }\nb = { x = @t() }\n"); }),
            "FatalErrorException: line 2: no template 't' (templates: none)");
}

TEST(TreeReaderTest, UsesAmongArgumentsStayUses) {
  SmartPtr<Object> root = read("templates = { t = { v = $1 : &s } }\nx = @t(@t(a))\n");
  // The inner use is no literal: it passes no text.
  EXPECT_EQ(str(root, "/x/v"), "");
}

TEST(TreeReaderTest, BadTextsRaiseTheirErrors) {
  const struct {
    const char* name;
    const char* text;
    const char* error;
  } cases[] = {
      {"not a member", "{ a = 1 }", "FatalErrorException: line 1: Only members allowed in root, found '{'"},
      {"open object", "a = { b = 1", "FatalErrorException: line 1: '{' (line 1) is not closed at the end of the file"},
      {"member without value", "a = 1\nb =", "FatalErrorException: line 2: member 'b' (line 2) is not closed at the end of the file"},
      {"open array at the end", "a = [1 }", "FatalErrorException: line 1: '[' (line 1) is not closed at the end of the file"},
      {"token in arguments", "templates = { t = { } }\nx = @t( } )",
       "FatalErrorException: line 2: Parse error: '}' in the arguments of @t"},
      {"unknown template", "x = @nope()", "FatalErrorException: line 1: no template 'nope' (templates: none)"},
      {"more markers than numbers", "templates = { t = { v = $1 : &s&s } }\nx = @t(a)",
       "FatalErrorException: line 2: List index out of range : 1 (have 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps the messages of the failing reads in a file of the test's own. In the "[1 }" row, for
    // one, the brace does not close the array, and the error comes only at the end of the text.
    LogCapture log;
    // Errors in filling in a template carry the line of the use, not of the definition. In the
    // last row the second &s asks for index 1 of a list holding just one number.
    EXPECT_EQ(failure([&] { read(c.text); }), c.error);
  }
  EXPECT_EQ(failure([] { TreeReader r(nullptr); }), "AssertFailException: Assertion failed : sChunk");
}

TEST(TreeReaderTest, MalformedTemplatePartsReadAsAbsent) {
  // A "templates" that is no object defines nothing; a reference outside
  // any template and one without a format read as absent.
  EXPECT_EQ(failure([] { read("templates = 5\nx = @t()"); }), "FatalErrorException: line 2: no template 't' (templates: none)");
  // A faulty part must not harm its neighbours: u still works beside the broken t, and w is still
  // read after z, which has no format.
  SmartPtr<Object> root = read("templates = { t = 5, u = { v = 1 } }\nx = $1 : &s\ny = @u()\no = { z = $1 : , w = 2 }\n");
  EXPECT_EQ(str(root, "/x"), "<none>");
  // Reading the same absent value as a number gives the caller's default too.
  EXPECT_EQ(root->getInt("/x", 9), 9);
  EXPECT_EQ(str(root, "/y/v"), "1");
  EXPECT_EQ(str(root, "/o/z"), "<none>");
  EXPECT_EQ(str(root, "/o/w"), "2");
}

TEST(TreeReaderTest, NestingIsLimited) {
  // Exactly MAX_DEPTH open brackets are still allowed; one more is refused.
  std::string deep = "a = " + std::string(TreeReader::MAX_DEPTH, '[') + std::string(TreeReader::MAX_DEPTH, ']');
  EXPECT_EQ(failure([&] { read(deep); }), "");
  std::string deeper = "a = " + std::string(TreeReader::MAX_DEPTH + 1, '[') + std::string(TreeReader::MAX_DEPTH + 1, ']');
  EXPECT_EQ(failure([&] { read(deeper); }), "FatalErrorException: line 1: Tree nested deeper than 200 levels");

  // Fine apart, too deep once the copy is put in place.
  std::string body = std::string(150, '[') + std::string(150, ']');
  // The template is 150 deep and the place of its use 100, each within the limit of 200, but
  // together they exceed it. The depth is therefore checked again when the copy is placed, and the
  // message then ends in the template's name.
  std::string text = "templates = { t = { v = " + body + " } }\nx = " + std::string(100, '[') + "@t()" +
                     std::string(100, ']');
  EXPECT_EQ(failure([&] { read(text); }), "FatalErrorException: line 2: Tree nested deeper than 200 levels in @t");
}

TEST(TreeReaderTest, FillingInIsLimited) {
  // 200 values per copy, 200 copies.
  std::string body = "v = [";
  // The 198 numbers, their array and the object around it make 200 values. At that rate 163 copies
  // give 32600, still allowed, and the 164th would bring 32800, over the limit of 32768.
  for (int i = 0; i < 198; ++i) body += "1,";
  body += "]";
  std::string uses = "x = [";
  for (int i = 0; i < 200; ++i) uses += "@t(),";
  uses += "]";
  std::string text = "templates = { t = { " + body + " } }\n" + uses;
  EXPECT_EQ(failure([&] { read(text); }), "FatalErrorException: line 2: Templates fill in more than 32768 values");
}

}  // namespace
