#include "qel2/xml.h"

#include <cstring>

#include "qel2/trace.h"

namespace Qel {

namespace {

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Sets target to the n bytes at start, reusing its buffer when it is big enough.
void setRange(String& target, const char* start, int n) {
  QTRACE();
  target.reserve(n + 1);
  char* out = &target.at(0);
  memcpy(out, start, static_cast<size_t>(n));
  out[n] = 0;
}

struct Entity {
  const char* text;
  int length;
  char replacement;
};

const Entity kEntities[] = {
    {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&amp;", 5, '&'}, {"&apos;", 6, '\''}, {"&quot;", 6, '"'},
};

// Replaces the five named references in one pass from left to right.
void decodeEntities(String& text) {
  QTRACE();
  const char* s = text.getChars();
  const char* amp = strchr(s, '&');
  if (!amp) return;
  int length = text.length();
  String decoded;
  decoded.reserve(length + 1);
  char* out = &decoded.at(0);
  size_t prefix = static_cast<size_t>(amp - s);
  memcpy(out, s, prefix);
  out += prefix;
  s = amp;
  while (*s) {
    if (*s == '&') {
      bool replaced = false;
      for (const Entity& e : kEntities) {
        if (strncmp(s, e.text, static_cast<size_t>(e.length)) == 0) {
          *out++ = e.replacement;
          s += e.length;
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    *out++ = *s++;
  }
  *out = 0;
  text = decoded;
}

}  // namespace

XMLParser::XMLParser()
    : source(), cursor(nullptr), nodeType(None), name(), value(), scanState(0), inSpecial(false),
      elementStack(), error(), valueDecoded(false), textSeen(false) {
  QTRACE();
  reset();
}

XMLParser::~XMLParser() { QTRACE(); }

void XMLParser::setSource(const char* text) {
  QTRACE();
  source = text ? text : "";
  reset();
}

void XMLParser::reset() {
  QTRACE();
  cursor = source.getChars();
  nodeType = None;
  scanState = 0;
  inSpecial = false;
  error = "";
  elementStack.clear();
}

int XMLParser::getNodeType() const {
  QTRACE();
  return nodeType;
}

String XMLParser::getName() const {
  QTRACE();
  return name;
}

String XMLParser::getValue() {
  QTRACE();
  if (nodeType == Text && !valueDecoded) {
    decodeEntities(value);
    valueDecoded = true;
  }
  return value;
}

List<String>& XMLParser::getElementStack() {
  QTRACE();
  return elementStack;
}

bool XMLParser::hasError() const {
  QTRACE();
  return error.length() != 0;
}

String XMLParser::getError() const {
  QTRACE();
  return error;
}

bool XMLParser::next() {
  QTRACE();
  if (*cursor == 0) return false;
  for (;;) {
    name = "";
    value = "";
    nodeType = None;
    textSeen = false;

    if (scanState == 0) {
      const char* start = cursor;
      const char* lt = strchr(cursor, '<');
      if (!lt) lt = start + strlen(start);
      if (lt > start) {
        setRange(value, start, static_cast<int>(lt - start));
        textSeen = true;
      }
      cursor = lt;
      scanState = 1;
      if (*cursor == '<') ++cursor;
      if (textSeen) {
        nodeType = Text;
        valueDecoded = false;
        return true;
      }
    }

    if (scanState == 1) {
      if (*cursor == 0) return stopAtEnd();
      inSpecial = false;
      if (*cursor == '?') {
        ++cursor;
        inSpecial = true;
        return readTagName(false);
      }
      if (*cursor == '/') {
        ++cursor;
        return readTagName(true);
      }
      if (strncmp(cursor, "!--", 3) == 0) {
        cursor += 3;
        nodeType = Comment;
        return readDelimited("-->", 3);
      }
      if (strncmp(cursor, "![CDATA[", 8) == 0) {
        cursor += 8;
        nodeType = Text;
        valueDecoded = false;
        return readDelimited("]]>", 3);
      }
      return readTagName(false);
    }

    // Inside a tag, after its name or an attribute.
    while (isSpace(*cursor)) ++cursor;
    char c = *cursor;
    if (c == 0) return stopAtEnd();
    if (inSpecial ? c == '?' : c == '/') return readTagEnd();
    if (c != '>') return readAttribute();
    ++cursor;
    scanState = 0;
    if (*cursor == 0) return false;
  }
}

// The text ended inside a tag, comment or CDATA section: no item, no error.
bool XMLParser::stopAtEnd() {
  QTRACE();
  cursor += strlen(cursor);
  nodeType = None;
  name = "";
  value = "";
  return false;
}

bool XMLParser::readTagName(bool closing) {
  QTRACE();
  scanState = 2;
  while (isSpace(*cursor)) ++cursor;
  const char* start = cursor;
  while (*cursor && !isSpace(*cursor) && *cursor != '/' && *cursor != '>') ++cursor;
  if (*cursor == 0) return stopAtEnd();
  setRange(name, start, static_cast<int>(cursor - start));
  if (closing) {
    if (elementStack.isEmpty()) {
      error = String::format("Unmatched tag close : close %s", name.getChars());
      return false;
    }
    String open = elementStack.removeHead();
    if (open != name) {
      error = String::format("Mismatched tag close : open %s, close %s", open.getChars(), name.getChars());
      return false;
    }
    nodeType = ElementEnd;
    return true;
  }
  elementStack.addHead(name);
  nodeType = inSpecial ? SpecialStart : ElementStart;
  return true;
}

// At the "/" of "/>" or the "?" of "?>".
bool XMLParser::readTagEnd() {
  QTRACE();
  char opener = *cursor++;
  while (isSpace(*cursor)) ++cursor;
  if (*cursor == 0) return stopAtEnd();
  if (*cursor != '>') {
    String open = elementStack.isEmpty() ? String() : elementStack.removeHead();
    error = String::format("Bad tag close : open %s %s, found '%c'", open.getChars(), inSpecial ? "[special]" : "",
                           *cursor);
    return false;
  }
  ++cursor;
  if (elementStack.isEmpty()) {
    error = String::format("Unmatched tag close : close %c>", opener);
    return false;
  }
  name = elementStack.removeHead();
  nodeType = inSpecial ? SpecialEnd : ElementEnd;
  inSpecial = false;
  scanState = 0;
  return true;
}

// name="value": everything between the name and the opening quote is skipped.
bool XMLParser::readAttribute() {
  QTRACE();
  const char* start = cursor;
  while (*cursor && !isSpace(*cursor) && *cursor != '=') ++cursor;
  const char* nameEnd = cursor;
  const char* open = strchr(cursor, '"');
  if (!open) return stopAtEnd();
  const char* close = strchr(open + 1, '"');
  if (!close) return stopAtEnd();
  setRange(name, start, static_cast<int>(nameEnd - start));
  setRange(value, open + 1, static_cast<int>(close - open - 1));
  cursor = close + 1;
  nodeType = Attribute;
  return true;
}

// Comment or CDATA content up to its end marker.
bool XMLParser::readDelimited(const char* marker, int markerLength) {
  QTRACE();
  const char* end = strstr(cursor, marker);
  if (!end) return stopAtEnd();
  setRange(value, cursor, static_cast<int>(end - cursor));
  cursor = end + markerLength;
  scanState = 0;
  return true;
}

}  // namespace Qel
