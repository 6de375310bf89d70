/*
 * Feeds literal documents to the two string table loaders and checks the keys and texts that reach
 * the hash. The text form has a key and its text on each line, with '#' comments, backslash
 * escapes and '.' lines that extend the text before them. The XML form reads the data cells of a
 * spreadsheet in order as key, text, key, text. Both store keys in upper case, and both report a
 * fault as a FatalErrorException that names file and line.
 */
#include <gtest/gtest.h>

#include "qel2/error.h"
#include "core/stringtable.h"

using Qel::Hash;
using Qel::String;

namespace {

TEST(StringTableTextTest, KeysTextsCommentsAndEscapes) {
  Hash<String, String> table;
  loadStringTableText(
      "\xEF\xBB\xBFtitle   Main menu   # note\r\n"
      "\n\n"
      "  \tintro First line\\nSecond line\n"
      ". more\n"
      "Hash Price \\# 5 \\\\ tab\\there\n"
      "   # a comment line\n"
      "lonely\n"
      "caf\xC3\xA9 accented\n",
      table);
  // The blanks before the '#' belong to the text; the comment and the line end do not.
  EXPECT_STREQ(table.get("TITLE").getChars(), "Main menu   ");
  // The backslash and 'n' become a line break. A continuation is joined without a blank, so "line"
  // and "more" become "linemore".
  EXPECT_STREQ(table.get("INTRO").getChars(), "First line\nSecond linemore");
  EXPECT_STREQ(table.get("HASH").getChars(), "Price # 5 \\ tab\there");
  EXPECT_STREQ(table.get("LONELY").getChars(), "");
  // Upper case applies beyond ASCII: the bytes C3 A9 in the key become C3 89.
  EXPECT_STREQ(table.get("CAF\xC3\x89").getChars(), "accented");
  // The key without a text counts as an entry too.
  EXPECT_EQ(table.size(), 5);
}

TEST(StringTableTextTest, LaterTablesReplaceAndContinuationNeedsAKey) {
  Hash<String, String> table;
  loadStringTableText("Title One\n", table);
  // Loads into the same table, where "Title" was stored as "TITLE", so the text "One" is replaced
  // and not extended.
  loadStringTableText("TITLE Two\n. and more\n. and yet more\n", table);
  EXPECT_STREQ(table.get("TITLE").getChars(), "Twoand moreand yet more");

  Hash<String, String> fresh;
  try {
    loadStringTableText("# texts\r\n\r\n. orphan\n", fresh, "messages.txt");
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "messages.txt:3: '.' continues a text, but no text comes before it");
  }
}

TEST(StringTableTextTest, TextsAreNeverFormats) {
  Hash<String, String> table;
  loadStringTableText("fmt %s%n%d\n", table);
  EXPECT_STREQ(table.get("FMT").getChars(), "%s%n%d");
}

TEST(StringTableXmlTest, RowsCellsAndData) {
  const char* xml =
      "<?xml version=\"1.0\"?>\n"
      "<Workbook><Worksheet><Table>\n"
      " <Row><Cell><Data ss:Type=\"String\">greeting</Data></Cell>"
      "<Cell><Data ss:Type=\"String\">  Hello &amp; welcome\\n</Data></Cell></Row>\n"
      " <Row><Cell/><Cell><Data>skipped</Data></Cell>"
      "<Cell><Data>  kept key</Data></Cell></Row>\n"
      " <Row><Cell><Data>value of kept</Data></Cell></Row>\n"
      " <Row><Cell><Data>three</Data></Cell><Cell><Data>a</Data></Cell><Cell><Data>shifted</Data></Cell></Row>\n"
      " <Row><Cell><Data>b</Data></Cell></Row>\n"
      " <Row><Cell><Other>ignored</Other></Cell></Row>\n"
      " <Row><Cell><Data>dangling</Data></Cell></Row>\n"
      " <Row><Cell><Data>leftover key</Data></Cell></Row>\n"
      "</Table></Worksheet></Workbook>\n";
  Hash<String, String> table;
  // Pairs are formed across rows: "value of kept" ends one row and takes "three" from the next as
  // its text. Leading blanks are dropped, and cells without data give nothing.
  loadStringTableXml(xml, table);
  EXPECT_STREQ(table.get("GREETING").getChars(), "Hello & welcome\n");
  // The empty cell gives no text, so "skipped" is a key and "  kept key" its text.
  EXPECT_STREQ(table.get("SKIPPED").getChars(), "kept key");
  EXPECT_STREQ(table.get("VALUE OF KEPT").getChars(), "three");
  EXPECT_STREQ(table.get("A").getChars(), "shifted");
  EXPECT_STREQ(table.get("B").getChars(), "dangling");
  // Eleven texts make five pairs; the last one, "leftover key", has no partner and is not stored.
  EXPECT_EQ(table.size(), 5);
}

// A spreadsheet that is not well-formed is an error at load naming the file,
// the line and the fault, and adds nothing to the table.
TEST(StringTableXmlTest, BrokenDocumentsAreErrorsAndAddNothing) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"<Row><Cell><Data>k</Data></Cell>\n<Cell><Data>v</Data></Cel></Row>",
       "texts.xml:2: end tag </Cel> does not match <Cell> (line 2)"},
      {"<Row><Cell><Data>k</Data></Cell><Cell><Data>v</Data></Cell></Row>\n<Row><<<",
       "texts.xml:2: the file ends inside a tag (line 2)"},
      {"<Row><Cell><Data>k</Data></Cell><Cell><Data>v</Data></Cell></Row>\n<Row><></Row>",
       "texts.xml:2: '<' has no element name after it"},
      {"<Row>\n<Cell><Data>k</Data></Cell><Cell><Data>Tom &amp Ann</Data></Cell></Row>",
       "texts.xml:2: '&' must be written '&amp;'"},
      {"<Row><Cell><Data>k</Data></Cell><Cell><Data>caf\xE9</Data></Cell></Row>",
       "texts.xml:1: bytes that are not UTF-8 text (0xE9)"},
      {"<Row><Cell><Data>k</Data></Cell>\n<Cell><Data>v</Data></Cell>\n", "texts.xml:3: <Row> (line 1) is not closed at the end of the file"},
  };
  for (const Case& c : cases) {
    Hash<String, String> table;
    // An entry from before the load must survive it. Some cases hold a complete pair ahead of the
    // fault, so a size of 1 shows that nothing is stored from a document that fails later on.
    table.set("OLD", "kept");
    try {
      loadStringTableXml(c.text, table, "texts.xml");
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "no exception: " << c.text;
    } catch (const Qel::FatalErrorException& e) {
      EXPECT_STREQ(e.getMessage(), c.message);
    }
    EXPECT_EQ(table.size(), 1) << c.text;
  }
}

}  // namespace
