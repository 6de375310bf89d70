/*
 * Fills a caller's string table either from plain text, split into lines, or from XML character
 * data paired up as key and text. The text reader strips the comment from each line, splits off
 * the key and writes straight into the table, so entries before a faulty "." line stay. It carries
 * the last key from line to line so that "." lines can extend that entry. The XML reader gathers
 * its pairs in a table of its own and copies them over at the end.
 */
#include "core/stringtable.h"

#include "qel2/list.h"
#include "qel2/trace.h"
#include "qel2/xml.h"

using Qel::String;

namespace {

String replaceEscapes(const String& text) {
  QTRACE();
  return text.replace("\\n", "\n").replace("\\r", "\r").replace("\\t", "\t").replace("\\\\", "\\");
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The line up to its first "#" that is not preceded by a backslash; each
// "\#" becomes "#".
String stripComment(const char* begin, const char* end) {
  QTRACE();
  String out;
  out.reserve(static_cast<int>(end - begin));
  for (const char* p = begin; p < end; ++p) {
    // The lookahead stays within the line, so a backslash at its very end is copied as it is. For
    // example, "a\#b#c" gives "a#b".
    if (*p == '\\' && p + 1 < end && p[1] == '#') {
      out += '#';
      ++p;
      continue;
    }
    if (*p == '#') break;
    out += *p;
  }
  return out;
}

// "file:line", or "line n" for a text without a name.
String placeOf(const char* fileName, int line) {
  if (!fileName || !*fileName) return String::format("line %d", line);
  return String::format("%s:%d", fileName, line);
}

void addTextLine(const String& raw, Qel::Hash<String, String>& table, String& lastKey, const char* fileName,
                 int line) {
  QTRACE();
  const char* p = raw.getChars();
  while (isBlank(*p)) ++p;
  if (!*p) return;
  const char* keyEnd = p;
  while (*keyEnd && !isBlank(*keyEnd)) ++keyEnd;
  String key = String(p, static_cast<int>(keyEnd - p)).upper().trim();
  const char* textStart = keyEnd;
  while (isBlank(*textStart)) ++textStart;
  String text = replaceEscapes(String(textStart));
  if (key == ".") {
    if (lastKey.length() == 0 || !table.hasKey(lastKey))
      QTHROW_AT(placeOf(fileName, line).getChars(), "'.' continues a text, but no text comes before it");
    // Joined without a separator: "K one" followed by ". two" gives "onetwo", so a wanted space
    // must end the earlier line. lastKey stays, which lets several "." lines follow each other.
    String joined = table.get(lastKey) + text;
    table.set(lastKey, joined);
    return;
  }
  table.set(key, text);
  lastKey = key;
}

}  // namespace

void loadStringTableText(const char* text, Qel::Hash<String, String>& table, const char* fileName) {
  QTRACE();
  if (!text) return;
  const char* p = text;
  if (static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
      static_cast<unsigned char>(p[2]) == 0xBF)
    p += 3;
  String lastKey;
  int line = 1;
  while (*p) {
    const char* end = p;
    while (*end && *end != '\r' && *end != '\n') ++end;
    if (end > p) addTextLine(stripComment(p, end), table, lastKey, fileName, line);
    p = end;
    // Empty lines are consumed here too, which keeps the line number right for error messages;
    // "\r\n" counts as one break.
    while (*p == '\r' || *p == '\n') {
      if (*p == '\r' && p[1] == '\n') ++p;
      ++p;
      ++line;
    }
  }
}

void loadStringTableXml(const char* text, Qel::Hash<String, String>& table, const char* fileName) {
  QTRACE();
  if (!text) return;
  // Read whole before anything is added: a broken document changes nothing.
  Qel::Hash<String, String> read(97);
  Qel::XMLParser parser;
  parser.setSource(text);
  bool haveKey = false;
  String key;
  while (parser.next()) {
    if (parser.getNodeType() != Qel::XMLParser::Text) continue;
    Qel::List<String>& open = parser.getElementStack();
    // The element stack is read innermost first: Data, inside Cell, inside Row.
    if (open.size() < 3) continue;
    if (open[0].lower() != "data" || open[1].lower() != "cell" || open[2].lower() != "row") continue;
    String value = parser.getValue();
    // The pairing ignores row borders, and a key still waiting for its text at the end is dropped.
    if (!haveKey) {
      key = value.upper();
      haveKey = true;
      continue;
    }
    int start = 0;
    while (start < value.length() && value.at(start) == ' ') ++start;
    read.set(key, replaceEscapes(value.mid(start)));
    haveKey = false;
  }
  if (parser.hasError())
    QTHROW_AT(placeOf(fileName, parser.getErrorLine()).getChars(), "%s", parser.getErrorDescription().getChars());
  Qel::List<String> keys = read.getKeys();
  Qel::List<String> values = read.getValues();
  for (int i = 0; i < keys.size(); ++i) table.set(keys[i], values[i]);
}
