#include <gtest/gtest.h>

#include <string>

#include "qel2/xml.h"

using Qel::String;
using Qel::XMLParser;

namespace {

// Line ends shown as \r and \n so that sequences fit on one line.
std::string visible(const String& s) {
  std::string out;
  for (const char* p = s.getChars(); *p; ++p) {
    if (*p == '\r')
      out += "\\r";
    else if (*p == '\n')
      out += "\\n";
    else
      out += *p;
  }
  return out;
}

// Every item of the text as "<kind>:<name or value>", joined with "|", then
// "END" (false with no error) or "ERR:<message>".
std::string readAll(XMLParser& parser, int limit = 1000) {
  std::string out;
  while (limit-- > 0 && parser.next()) {
    switch (parser.getNodeType()) {
      case XMLParser::ElementStart: out += "S:" + visible(parser.getName()); break;
      case XMLParser::Attribute: out += "A:" + visible(parser.getName()) + "=" + visible(parser.getValue()); break;
      case XMLParser::Text: out += "T:" + visible(parser.getValue()); break;
      case XMLParser::ElementEnd: out += "E:" + visible(parser.getName()); break;
      case XMLParser::SpecialStart: out += "P:" + visible(parser.getName()); break;
      case XMLParser::SpecialEnd: out += "Q:" + visible(parser.getName()); break;
      case XMLParser::Comment: out += "C:" + visible(parser.getValue()); break;
      default: out += "?" + std::to_string(parser.getNodeType()); break;
    }
    out += "|";
  }
  if (limit < 0) return out + "RUNAWAY";
  return out + (parser.hasError() ? "ERR:" + std::string(parser.getError().getChars()) : "END");
}

std::string readAll(const char* text) {
  XMLParser parser;
  parser.setSource(text);
  return readAll(parser);
}

struct XmlCase {
  const char* text;
  const char* expected;
};

class XmlSequence : public ::testing::TestWithParam<XmlCase> {};

TEST_P(XmlSequence, Items) { EXPECT_EQ(readAll(GetParam().text), GetParam().expected) << GetParam().text; }

INSTANTIATE_TEST_SUITE_P(
    Samples, XmlSequence,
    ::testing::Values(
        XmlCase{"", "END"},
        XmlCase{"<a>hi</a>", "S:a|T:hi|E:a|END"},
        XmlCase{"<a>\r\n  <b/>\r\n</a>\r\n", "S:a|T:\\r\\n  |S:b|E:b|T:\\r\\n|E:a|T:\\r\\n|END"},
        XmlCase{"<a x=\"1\"/>", "S:a|A:x=1|E:a|END"},
        XmlCase{"<?xml version=\"1.0\"?>", "P:xml|A:version=1.0|Q:xml|END"},
        XmlCase{"<?xml version=\"1.0\" ?>\n<r a=\"1\" b=\"2\"></r>",
                "P:xml|A:version=1.0|Q:xml|T:\\n|S:r|A:a=1|A:b=2|E:r|END"},
        XmlCase{"<a/ >", "S:a|E:a|END"},
        XmlCase{"< a >x</ a >", "S:a|T:x|E:a|END"},
        XmlCase{"<t v = \"1 > 0\"/>", "S:t|A:v=1 > 0|E:t|END"},
        XmlCase{"<t v=\"a\r\n'<b>' &amp;\"/>", "S:t|A:v=a\\r\\n'<b>' &amp;|E:t|END"},
        XmlCase{"a &amp;lt; b &lt;c&gt; &quot;d&quot; &amp;amp;", "T:a &lt; b <c> \"d\" &amp;|END"},
        XmlCase{"&apos; &amp", "ERR:'&' must be written '&amp;'"},
        XmlCase{"<![CDATA[x &amp; y]]>", "T:x & y|END"},
        XmlCase{"<a><![CDATA[<b>]]></a>", "S:a|T:<b>|E:a|END"},
        XmlCase{"<!-- note -->", "C: note |END"},
        XmlCase{"<!-- &amp; <x> -->", "C: &amp; <x> |END"},
        XmlCase{"\xEF\xBB\xBF<a/>", "T:\xEF\xBB\xBF|S:a|E:a|END"},
        XmlCase{"\n<a></a>", "T:\\n|S:a|E:a|END"},
        XmlCase{"<a><b></b></a>trailing", "S:a|S:b|E:b|E:a|T:trailing|END"},
        XmlCase{"<a><?pi x=\"1\"?></a>", "S:a|P:pi|A:x=1|Q:pi|E:a|END"},
        // Syntax errors.
        XmlCase{"<a><b></a>", "S:a|S:b|ERR:Mismatched tag close : open b, close a"},
        XmlCase{"<a/x>", "S:a|ERR:Bad tag close : open a , found 'x'"},
        XmlCase{"<?x ?y>", "P:x|ERR:Bad tag close : open x [special], found 'y'"},
        XmlCase{"</a>", "ERR:Unmatched tag close : close a"},
        XmlCase{"<a></a></b>", "S:a|E:a|ERR:Unmatched tag close : close b"},
        XmlCase{"<a></a/>", "S:a|E:a|ERR:Unmatched tag close : close />"},
        XmlCase{"<a></a/x>", "S:a|E:a|ERR:Bad tag close : open  , found 'x'"},
        // Open elements and unterminated sections at the end are errors.
        XmlCase{"<a><b>", "S:a|S:b|ERR:<b> (line 1) is not closed at the end of the file"},
        XmlCase{"<a><!-- x", "S:a|ERR:the file ends inside a comment (line 1)"},
        XmlCase{"<a><![CDATA[x", "S:a|ERR:the file ends inside a CDATA section (line 1)"},
        XmlCase{"<!-- x --", "ERR:the file ends inside a comment (line 1)"},
        // What the reader does not take: a repeated attribute, an unknown
        // entity, a bare "&", bytes that are not UTF-8, an end tag with more
        // than its name, a tag without a name.
        XmlCase{"<a x=\"1\" x=\"2\"/>", "S:a|A:x=1|ERR:<a> (line 1) has the attribute 'x' twice"},
        XmlCase{"<a>&nbsp;</a>", "S:a|ERR:unknown entity '&nbsp;' (known: &lt; &gt; &amp; &apos; &quot;)"},
        XmlCase{"<a>&#65;</a>", "S:a|ERR:unknown entity '&#65;' (known: &lt; &gt; &amp; &apos; &quot;)"},
        XmlCase{"<a>Tom & Ann</a>", "S:a|ERR:'&' must be written '&amp;'"},
        XmlCase{"<a>caf\xE9</a>", "ERR:bytes that are not UTF-8 text (0xE9)"},
        XmlCase{"<a>\xED\xA0\x80</a>", "ERR:bytes that are not UTF-8 text (0xED)"},
        XmlCase{"<a>caf\xC3\xA9</a>", "S:a|T:caf\xC3\xA9|E:a|END"},
        XmlCase{"<a></a x=\"1\">", "S:a|E:a|ERR:end tag </a> has more than its name"},
        XmlCase{"<>", "ERR:'<' has no element name after it"}));

// Texts that end inside a tag stop with the error that says so; a name cut
// off by the end is not delivered.
#define XML_ENDS_IN_TAG "ERR:the file ends inside a tag (line 1)"
INSTANTIATE_TEST_SUITE_P(
    Truncated, XmlSequence,
    ::testing::Values(XmlCase{"<", XML_ENDS_IN_TAG}, XmlCase{"x<", "T:x|" XML_ENDS_IN_TAG},
                      XmlCase{"<a", XML_ENDS_IN_TAG}, XmlCase{"<a>x<", "S:a|T:x|" XML_ENDS_IN_TAG},
                      XmlCase{"<a ", "S:a|" XML_ENDS_IN_TAG}, XmlCase{"<a x", "S:a|" XML_ENDS_IN_TAG},
                      XmlCase{"<a x=", "S:a|" XML_ENDS_IN_TAG}, XmlCase{"<a x = ", "S:a|" XML_ENDS_IN_TAG},
                      XmlCase{"<a x=\"1", "S:a|" XML_ENDS_IN_TAG}, XmlCase{"<a x=\"1\"", "S:a|A:x=1|" XML_ENDS_IN_TAG},
                      XmlCase{"<a/", "S:a|" XML_ENDS_IN_TAG}, XmlCase{"<a / ", "S:a|" XML_ENDS_IN_TAG},
                      XmlCase{"<?x ?", "P:x|" XML_ENDS_IN_TAG}, XmlCase{"<a></", "S:a|" XML_ENDS_IN_TAG},
                      XmlCase{"<a></a", "S:a|" XML_ENDS_IN_TAG}, XmlCase{"<a></a ", "S:a|E:a|" XML_ENDS_IN_TAG},
                      XmlCase{"<!-", XML_ENDS_IN_TAG}, XmlCase{"<![CDATA", XML_ENDS_IN_TAG},
                      // Attributes outside the supported form.
                      XmlCase{"<a x>", "S:a|ERR:attribute 'x' of <a> (line 1) needs a value in double quotes"},
                      XmlCase{"<a x=1>", "S:a|ERR:attribute 'x' of <a> (line 1) needs a value in double quotes"},
                      XmlCase{"<a x='1'/>", "S:a|ERR:attribute 'x' of <a> (line 1) needs a value in double quotes"},
                      XmlCase{"<a x=1 y=\"2\">", "S:a|ERR:attribute 'x' of <a> (line 1) needs a value in double quotes"}));

// Every prefix of a document ends in order: at its end or with an error that
// says where the text stopped, never running away nor (under the sanitizer
// build) reading past the end.
TEST(XmlTest, EveryPrefixOfADocumentEndsInOrder) {
  const std::string doc =
      "<?xml version=\"1.0\"?>\r\n<scene name=\"hall\">\r\n  <!-- lights -->\r\n"
      "  <light a=\"1\" b = \"x &amp; y\"/>\r\n  <say>Tom &amp; Ann</say>\r\n"
      "  <![CDATA[raw <text>]]>\r\n</scene>\r\n";
  XMLParser full;
  full.setSource(doc.c_str());
  ASSERT_EQ(readAll(full).substr(0, 5), "P:xml");
  ASSERT_FALSE(full.hasError());
  for (size_t n = 0; n < doc.size(); ++n) {
    std::string prefix = doc.substr(0, n);
    XMLParser parser;
    parser.setSource(prefix.c_str());
    std::string items = readAll(parser);
    EXPECT_EQ(items.find("RUNAWAY"), std::string::npos) << n << ": " << items;
    if (items.substr(items.size() - 3) != "END") {
      EXPECT_NE(items.find("ERR:"), std::string::npos) << n << ": " << items;
      EXPECT_GE(parser.getErrorLine(), 1);
      EXPECT_LE(parser.getErrorLine(), 8);
    }
  }
}

// Each error tells its line and, in the terms of XML, what is wrong; the
// message of a mismatched end tag names the element it should have closed
// and where that element opened.
TEST(XmlTest, ErrorsTellTheirLine) {
  struct Case {
    const char* text;
    int line;
    const char* description;
  };
  const Case cases[] = {
      {"<Scene>\r\n  <Timeline>\r\n  </Timelin>\r\n</Scene>", 3,
       "end tag </Timelin> does not match <Timeline> (line 2)"},
      {"<Scene>\n\n<T a=\"1\"\n a=\"2\"/>", 4, "<T> (line 3) has the attribute 'a' twice"},
      {"<a>\r\r<b>x &copy; y</b></a>", 3, "unknown entity '&copy;' (known: &lt; &gt; &amp; &apos; &quot;)"},
      {"<a>\n\n\xFF</a>", 3, "bytes that are not UTF-8 text (0xFF)"},
      {"<a>\n<b>\n</b>\n", 4, "<a> (line 1) is not closed at the end of the file"},
      {"<a>\n<!-- open\n\n", 4, "the file ends inside a comment (line 2)"},
  };
  for (const Case& c : cases) {
    XMLParser parser;
    parser.setSource(c.text);
    while (parser.next()) {
    }
    EXPECT_TRUE(parser.hasError()) << c.text;
    EXPECT_EQ(parser.getErrorLine(), c.line) << c.text;
    EXPECT_STREQ(parser.getErrorDescription().getChars(), c.description) << c.text;
  }
}

TEST(XmlTest, ItemsTellTheirLine) {
  XMLParser parser;
  parser.setSource("<a>\r\n<b\n x=\"1\"/>\rtext</a>");
  std::string lines;
  while (parser.next()) lines += std::to_string(parser.getLine()) + " ";
  // a, text, b, x, end of b, text, end of a
  EXPECT_EQ(lines, "1 1 2 3 3 3 4 ");
  EXPECT_FALSE(parser.hasError());
}

TEST(XmlTest, GetValueDecodesTextOnce) {
  XMLParser parser;
  parser.setSource("<a v=\"&amp;\">&amp;lt;</a>");
  ASSERT_TRUE(parser.next());  // a
  ASSERT_TRUE(parser.next());  // v
  EXPECT_STREQ(parser.getValue().getChars(), "&amp;");
  EXPECT_STREQ(parser.getValue().getChars(), "&amp;");
  ASSERT_TRUE(parser.next());
  ASSERT_EQ(parser.getNodeType(), XMLParser::Text);
  EXPECT_STREQ(parser.getValue().getChars(), "&lt;");
  EXPECT_STREQ(parser.getValue().getChars(), "&lt;");  // not decoded a second time
}

TEST(XmlTest, ElementStackInnermostFirst) {
  XMLParser parser;
  parser.setSource("<Row><Cell><Data>v</Data></Cell></Row>");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(parser.next());
  auto& stack = parser.getElementStack();
  ASSERT_EQ(stack.size(), 3);
  EXPECT_STREQ(stack[0].getChars(), "Data");
  EXPECT_STREQ(stack[1].getChars(), "Cell");
  EXPECT_STREQ(stack[2].getChars(), "Row");
  ASSERT_TRUE(parser.next());  // the text
  ASSERT_TRUE(parser.next());  // </Data>
  EXPECT_EQ(parser.getElementStack().size(), 2);
}

TEST(XmlTest, ResetAndSetSourceStartAgain) {
  XMLParser parser;
  EXPECT_FALSE(parser.next());  // no source yet
  parser.setSource("<a><b></a>");
  EXPECT_EQ(readAll(parser), "S:a|S:b|ERR:Mismatched tag close : open b, close a");
  parser.reset();
  EXPECT_FALSE(parser.hasError());
  EXPECT_EQ(parser.getNodeType(), XMLParser::None);
  EXPECT_TRUE(parser.getElementStack().isEmpty());
  EXPECT_EQ(readAll(parser), "S:a|S:b|ERR:Mismatched tag close : open b, close a");
  parser.setSource("<c/>");
  EXPECT_EQ(readAll(parser), "S:c|E:c|END");
  EXPECT_FALSE(parser.next());  // stays at the end
}

}  // namespace
