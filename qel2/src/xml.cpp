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

// The first byte that does not belong to a well-formed UTF-8 character
// (overlong forms, surrogates and values past U+10FFFF included), or null.
const char* firstBadByte(const char* text) {
  QTRACE();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int more;
    unsigned int min;
    unsigned int code;
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1, min = 0x80, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2, min = 0x800, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3, min = 0x10000, code = c & 0x07;
    } else {
      return reinterpret_cast<const char*>(p);
    }
    for (int i = 1; i <= more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return reinterpret_cast<const char*>(p);
      code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return reinterpret_cast<const char*>(p);
    p += more + 1;
  }
  return nullptr;
}

// The entity reference at s as written, for a message: up to its ";" when
// one follows the name closely, else the "&" alone.
String referenceAt(const char* s) {
  int n = 1;
  while (n < 12 && s[n] && s[n] != ';' && s[n] != '&' && s[n] != '<' && !isSpace(s[n])) ++n;
  if (s[n] == ';' && n > 1) return String(s, n + 1);
  return String("&");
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
  badByte = firstBadByte(source.getChars());
  reset();
}

void XMLParser::reset() {
  QTRACE();
  cursor = source.getChars();
  nodeType = None;
  scanState = 0;
  inSpecial = false;
  error = "";
  errorDescription = "";
  errorLine = 0;
  elementStack.clear();
  elementLines.clear();
  tagAttributes.clear();
  itemStart = cursor;
  countedTo = cursor;
  countedLine = 1;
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

int XMLParser::getLine() { return lineAt(itemStart); }

int XMLParser::getErrorLine() const { return errorLine; }

String XMLParser::getErrorDescription() const { return errorDescription; }

int XMLParser::lineAt(const char* at) {
  const char* start = source.getChars();
  if (!at || at < start) return 1;
  if (at < countedTo) {
    countedTo = start;
    countedLine = 1;
  }
  for (const char* p = countedTo; p < at && *p; ++p)
    if (*p == '\n' || (*p == '\r' && p[1] != '\n')) ++countedLine;
  countedTo = at;
  return countedLine;
}

// "<name> (line n)" of the index-th open element, innermost first.
String XMLParser::openElement(int index) {
  if (index >= elementStack.size()) return String("the tag");
  return String::format("<%s%s> (line %d)", index < elementStack.size() && inSpecial && index == 0 ? "?" : "",
                        elementStack[index].getChars(), elementLines[index]);
}

bool XMLParser::fail(const char* at, const String& message, const String& description) {
  QTRACE();
  errorLine = lineAt(at);
  error = message;
  errorDescription = description;
  nodeType = None;
  return false;
}

bool XMLParser::next() {
  QTRACE();
  if (badByte) {
    String description =
        String::format("bytes that are not UTF-8 text (0x%02X)", static_cast<unsigned char>(*badByte));
    return fail(badByte, description, description);
  }
  if (*cursor == 0) return scanState == 0 ? endOfText() : stopAtEnd("a tag");
  for (;;) {
    name = "";
    value = "";
    nodeType = None;
    textSeen = false;
    itemStart = cursor;

    if (scanState == 0) {
      const char* start = cursor;
      const char* lt = strchr(cursor, '<');
      if (!lt) lt = start + strlen(start);
      if (lt > start) {
        setRange(value, start, static_cast<int>(lt - start));
        textSeen = true;
      }
      cursor = lt;
      if (*cursor == '<') {
        ++cursor;
        scanState = 1;
      }
      if (textSeen) {
        if (!checkEntities(start)) return false;
        nodeType = Text;
        valueDecoded = false;
        return true;
      }
    }

    if (scanState == 0) return endOfText();
    if (scanState == 1) {
      if (*cursor == 0) return stopAtEnd("a tag");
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
        return readDelimited("-->", 3, "a comment");
      }
      if (strncmp(cursor, "![CDATA[", 8) == 0) {
        cursor += 8;
        nodeType = Text;
        valueDecoded = false;
        return readDelimited("]]>", 3, "a CDATA section");
      }
      return readTagName(false);
    }

    // Inside a tag, after its name or an attribute.
    while (isSpace(*cursor)) ++cursor;
    itemStart = cursor;
    char c = *cursor;
    if (c == 0) return stopAtEnd("a tag");
    if (inSpecial ? c == '?' : c == '/') return readTagEnd();
    if (c != '>') return readAttribute();
    ++cursor;
    scanState = 0;
    if (*cursor == 0) return endOfText();
  }
}

// The text ended where it may: elements still open are the error.
bool XMLParser::endOfText() {
  QTRACE();
  nodeType = None;
  if (elementStack.isEmpty()) return false;
  String description = String::format("%s is not closed at the end of the file", openElement(0).getChars());
  return fail(cursor, description, description);
}

// The text ended inside a tag, comment or CDATA section.
bool XMLParser::stopAtEnd(const char* inside) {
  QTRACE();
  const char* at = itemStart;
  cursor += strlen(cursor);
  name = "";
  value = "";
  String where = String::format("the file ends inside %s (line %d)", inside, lineAt(at));
  return fail(cursor, where, where);
}

// Every "&" of a text item starts one of the five references.
bool XMLParser::checkEntities(const char* start) {
  QTRACE();
  const char* amp = strchr(value.getChars(), '&');
  while (amp) {
    bool known = false;
    for (const Entity& e : kEntities)
      if (strncmp(amp, e.text, static_cast<size_t>(e.length)) == 0) known = true;
    if (!known) {
      String reference = referenceAt(amp);
      String description = reference.length() > 1
                               ? String::format("unknown entity '%s' (known: &lt; &gt; &amp; &apos; &quot;)",
                                                reference.getChars())
                               : String("'&' must be written '&amp;'");
      return fail(start + (amp - value.getChars()), description, description);
    }
    amp = strchr(amp + 1, '&');
  }
  return true;
}

bool XMLParser::readTagName(bool closing) {
  QTRACE();
  scanState = 2;
  while (isSpace(*cursor)) ++cursor;
  itemStart = cursor;
  const char* start = cursor;
  while (*cursor && !isSpace(*cursor) && *cursor != '/' && *cursor != '>') ++cursor;
  if (*cursor == 0) return stopAtEnd("a tag");
  setRange(name, start, static_cast<int>(cursor - start));
  inEndTag = closing;
  if (closing) {
    endTag = name;
    if (elementStack.isEmpty()) {
      return fail(start, String::format("Unmatched tag close : close %s", name.getChars()),
                  String::format("end tag </%s> closes no open element", name.getChars()));
    }
    String openText = openElement(0);
    String open = elementStack.removeHead();
    elementLines.removeHead();
    if (open != name) {
      return fail(start, String::format("Mismatched tag close : open %s, close %s", open.getChars(), name.getChars()),
                  String::format("end tag </%s> does not match %s", name.getChars(), openText.getChars()));
    }
    nodeType = ElementEnd;
    return true;
  }
  if (name.length() == 0) {
    String description = inSpecial ? String("'<?' has no name after it") : String("'<' has no element name after it");
    return fail(start, description, description);
  }
  elementStack.addHead(name);
  elementLines.addHead(lineAt(start));
  tagAttributes.clear();
  nodeType = inSpecial ? SpecialStart : ElementStart;
  return true;
}

// At the "/" of "/>" or the "?" of "?>".
bool XMLParser::readTagEnd() {
  QTRACE();
  const char* at = cursor;
  char opener = *cursor++;
  while (isSpace(*cursor)) ++cursor;
  if (*cursor == 0) return stopAtEnd("a tag");
  if (*cursor != '>') {
    String openText = openElement(0);
    String open = elementStack.isEmpty() ? String() : elementStack.removeHead();
    if (!elementLines.isEmpty()) elementLines.removeHead();
    return fail(cursor,
                String::format("Bad tag close : open %s %s, found '%c'", open.getChars(), inSpecial ? "[special]" : "",
                               *cursor),
                String::format("'%c' in %s must be followed by '>', found '%c'", opener, openText.getChars(), *cursor));
  }
  ++cursor;
  if (elementStack.isEmpty()) {
    return fail(at, String::format("Unmatched tag close : close %c>", opener),
                String::format("'%c>' closes no open element", opener));
  }
  name = elementStack.removeHead();
  elementLines.removeHead();
  nodeType = inSpecial ? SpecialEnd : ElementEnd;
  inSpecial = false;
  scanState = 0;
  return true;
}

// name="value", blanks allowed around the "=".
bool XMLParser::readAttribute() {
  QTRACE();
  const char* start = cursor;
  while (*cursor && !isSpace(*cursor) && *cursor != '=' && *cursor != '/' && *cursor != '>' && *cursor != '?' &&
         *cursor != '"')
    ++cursor;
  String attribute(start, static_cast<int>(cursor - start));
  if (inEndTag) {
    String description = String::format("end tag </%s> has more than its name", endTag.getChars());
    return fail(start, description, description);
  }
  String tag = openElement(0);
  while (isSpace(*cursor)) ++cursor;
  if (*cursor == 0) return stopAtEnd("a tag");
  if (attribute.length() == 0 || *cursor != '=') {
    String description =
        attribute.length() == 0
            ? String::format("%s has a value without an attribute name", tag.getChars())
            : String::format("attribute '%s' of %s needs a value in double quotes", attribute.getChars(), tag.getChars());
    return fail(start, description, description);
  }
  ++cursor;
  while (isSpace(*cursor)) ++cursor;
  if (*cursor == 0) return stopAtEnd("a tag");
  if (*cursor != '"') {
    String description =
        String::format("attribute '%s' of %s needs a value in double quotes", attribute.getChars(), tag.getChars());
    return fail(start, description, description);
  }
  const char* open = cursor;
  const char* close = strchr(open + 1, '"');
  if (!close) return stopAtEnd("a tag");
  if (tagAttributes.indexOf(attribute) >= 0) {
    String description = String::format("%s has the attribute '%s' twice", tag.getChars(), attribute.getChars());
    return fail(start, description, description);
  }
  tagAttributes.add(attribute);
  name = attribute;
  setRange(value, open + 1, static_cast<int>(close - open - 1));
  cursor = close + 1;
  nodeType = Attribute;
  return true;
}

// Comment or CDATA content up to its end marker.
bool XMLParser::readDelimited(const char* marker, int markerLength, const char* what) {
  QTRACE();
  const char* end = strstr(cursor, marker);
  if (!end) return stopAtEnd(what);
  setRange(value, cursor, static_cast<int>(end - cursor));
  cursor = end + markerLength;
  scanState = 0;
  return true;
}

}  // namespace Qel
