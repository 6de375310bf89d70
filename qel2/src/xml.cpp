/*
 * Reads XML text as a pull parser: setSource stores and checks the text, and each call of next
 * moves to one item, whose type, name and value the getters return. scanState tells next where the
 * cursor stands: 0 outside tags, 1 just after "<", 2 inside a tag after its name. Names and values
 * are spans into the source, copied when asked for. The open elements are kept on a stack that end
 * tags are matched against. next returns false both at a proper end and on failure; hasError tells
 * the two apart.
 */
#include "qel2/xml.h"

#include <cstddef>
#include <cstring>

#include "qel2/trace.h"

namespace Qel {

namespace {

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A plain char may be negative for bytes from 0x80 up, which would index before the start of a
// table.
constexpr unsigned char byteOf(char c) { return static_cast<unsigned char>(c); }

// The bytes that end an element name, and those that end an attribute name.
struct NameStops {
  bool element[256] = {};
  bool attribute[256] = {};
  constexpr NameStops() {
    for (const char* c = " \t\n\r/>"; *c; ++c) element[byteOf(*c)] = attribute[byteOf(*c)] = true;
    for (const char* c = "=?\""; *c; ++c) attribute[byteOf(*c)] = true;
    // Counting the closing 0 as a stop lets the name loops run without a separate test for the end
    // of the text.
    element[0] = attribute[0] = true;
  }
};

constexpr NameStops kStops;

struct Entity {
  const char* text;
  int length;
  char replacement;
};

const Entity kEntities[] = {
    {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&amp;", 5, '&'}, {"&apos;", 6, '\''}, {"&quot;", 6, '"'},
};

// The entity the n bytes at s begin with, or null.
const Entity* entityAt(const char* s, std::ptrdiff_t n) {
  // The length is compared first so that a reference cut off by the end of the item is not
  // completed from the bytes after it.
  for (const Entity& e : kEntities)
    if (n >= e.length && memcmp(s, e.text, static_cast<size_t>(e.length)) == 0) return &e;
  return nullptr;
}

// The n bytes at s with the five named references replaced in one pass from
// left to right.
void decodeEntities(const char* s, int n, String& out) {
  out.reserve(n + 1);
  // Writing straight into the reserved buffer fits because a reference of four or more bytes
  // shrinks to one. Replacements are not scanned again: "&amp;lt;" becomes "&lt;", not "<". The
  // input must not lie in out.
  char* o = &out.at(0);
  const char* end = s + n;
  while (s < end) {
    if (*s == '&') {
      if (const Entity* e = entityAt(s, end - s)) {
        *o++ = e->replacement;
        s += e->length;
        continue;
      }
    }
    *o++ = *s++;
  }
  *o = 0;
}

// The first byte that does not belong to a well-formed UTF-8 character
// (overlong forms, surrogates and values past U+10FFFF included), or null.
const char* firstBadByte(const char* text, size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  while (p < end) {
    // Eight plain ASCII bytes at a time.
    if (end - p >= 8) {
      uint64_t word;
      memcpy(&word, p, sizeof word);
      // A byte is ASCII when its top bit is clear; the mask tests the eight top bits at once. The
      // memcpy avoids an unaligned read.
      if ((word & 0x8080808080808080ull) == 0) {
        p += 8;
        continue;
      }
    }
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int more;
    unsigned int min;
    unsigned int code;
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 only values
    // past U+10FFFF. min is the smallest value that needs this many bytes.
    if (c >= 0xC2 && c <= 0xDF) {
      more = 1, min = 0x80, code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2, min = 0x800, code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3, min = 0x10000, code = c & 0x07;
    } else {
      return reinterpret_cast<const char*>(p);
    }
    // The text ends with a 0, which is no continuation byte.
    for (int i = 1; i <= more; ++i) {
      if ((p[i] & 0xC0) != 0x80) return reinterpret_cast<const char*>(p);
      // Each continuation byte adds six bits. For C3 A9 the lead gives 3 and the result is 3 * 64
      // + 41 = 233, which is U+00E9.
      code = (code << 6) | (p[i] & 0x3F);
    }
    // E0 80 80 decodes to 0, below its min of 0x800, and is rejected here as overlong. The lead
    // byte is what gets reported.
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
    : source(), cursor(nullptr), nodeType(None), scanState(0), inSpecial(false), error(), valueDecoded(false) {
  QTRACE();
  reset();
}

XMLParser::~XMLParser() { QTRACE(); }

// Replaces the text and starts over. The UTF-8 check covers the whole text here, but a bad byte is
// reported only by next.
void XMLParser::setSource(const char* text) {
  QTRACE();
  // The name and value keep their text when the source they lie in goes.
  ownName = String(name.at, name.length);
  name.at = ownName.getChars();
  // The value may already lie in ownValue, so it is copied aside before ownValue is assigned.
  String kept(value.at, value.length);
  ownValue = kept;
  value.at = ownValue.getChars();
  source = text ? text : "";
  badByte = firstBadByte(source.getChars(), strlen(source.getChars()));
  // Has to follow the assignment to source, because the cursor and the line counter point into its
  // characters.
  reset();
}

// Returns to the start of the same source. badByte is left alone since the text, and so the result
// of its check, is unchanged.
void XMLParser::reset() {
  QTRACE();
  cursor = source.getChars();
  nodeType = None;
  scanState = 0;
  inSpecial = false;
  error = "";
  errorDescription = "";
  errorLine = 0;
  open.clear();
  elementStack.clear();
  listValid = 0;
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
  return String(name.at, name.length);
}

// Decodes references on first request, so text that is skipped costs nothing; the flag keeps a
// second call from decoding the result again.
String XMLParser::getValue() {
  QTRACE();
  if (nodeType == Text && !valueDecoded) {
    valueDecoded = true;
    // An undecoded text lies in the source, never in ownValue.
    if (memchr(value.at, '&', static_cast<size_t>(value.length))) {
      decodeEntities(value.at, value.length, ownValue);
      value.at = ownValue.getChars();
      value.length = ownValue.length();
    }
  }
  return String(value.at, value.length);
}

// Returns the open element names, innermost first, and repairs the list only where it changed.
// listValid counts the outermost entries that still match. With a, b, c listed, closing c and b
// and opening d lowers it to 1; two heads are dropped and d is added, giving d, a.
List<String>& XMLParser::getElementStack() {
  QTRACE();
  while (elementStack.size() > listValid) elementStack.removeHead();
  for (int i = listValid; i < static_cast<int>(open.size()); ++i) elementStack.addHead(String(open[i].at, open[i].length));
  listValid = static_cast<int>(open.size());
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
  if (index >= static_cast<int>(open.size())) return String("the tag");
  const Span& element = open[open.size() - 1 - static_cast<size_t>(index)];
  return String::format("<%s%s> (line %d)", inSpecial && index == 0 ? "?" : "",
                        String(element.at, element.length).getChars(), lineAt(element.at));
}

// The innermost open element's name; empty when none is open.
String XMLParser::innermostName() const {
  return open.empty() ? String() : String(open.back().at, open.back().length);
}

void XMLParser::pop() {
  open.pop_back();
  // An element opened later at this depth may have another name, so the list entry for the closed
  // one must no longer count as valid.
  if (static_cast<int>(open.size()) < listValid) listValid = static_cast<int>(open.size());
}

// Records the error with the line of at, and returns false so that callers can return its result
// directly.
bool XMLParser::fail(const char* at, const String& message, const String& description) {
  QTRACE();
  errorLine = lineAt(at);
  error = message;
  errorDescription = description;
  nodeType = None;
  return false;
}

// Moves to the next item. For <a b="1">x</a> successive calls give ElementStart a, Attribute b,
// Text x and ElementEnd a; the call after that returns false without an error.
bool XMLParser::next() {
  QTRACE();
  // Comes before any scanning, so a source with a bad byte yields no items at all, even when the
  // byte is near its end.
  if (badByte) {
    String description =
        String::format("bytes that are not UTF-8 text (0x%02X)", static_cast<unsigned char>(*badByte));
    return fail(badByte, description, description);
  }
  if (*cursor == 0) return scanState == 0 ? endOfText() : stopAtEnd("a tag");
  for (;;) {
    name = Span();
    value = Span();
    nodeType = None;
    itemStart = cursor;

    if (scanState == 0) {
      const char* start = cursor;
      const char* lt = strchr(cursor, '<');
      if (!lt) lt = start + strlen(start);
      cursor = lt;
      if (*cursor == '<') {
        ++cursor;
        // The "<" is consumed together with the text before it, and the state remembers this, so
        // the next call starts at the tag itself.
        scanState = 1;
      }
      // Text made up only of blanks is an item too. With no text before the "<", the same call
      // goes on to the tag.
      if (lt > start) {
        value = Span{start, static_cast<int>(lt - start)};
        // Checking here lets a bad reference fail in next; getValue has no way to report one.
        if (!checkEntities(start, value.length)) return false;
        nodeType = Text;
        valueDecoded = false;
        return true;
      }
      if (scanState == 0) return endOfText();
    }

    // Only the byte or bytes after "<" decide the kind of item: "?", "/", "!--" and "![CDATA[" are
    // tried before an ordinary name.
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
    // A tag opened with "<?" ends with "?>", others with "/>"; the character that does not fit
    // goes on to readAttribute.
    if (inSpecial ? c == '?' : c == '/') return readTagEnd();
    if (c != '>') return readAttribute();
    ++cursor;
    // The ">" is no item of its own, so the loop goes round again to find what follows the tag.
    scanState = 0;
    if (*cursor == 0) return endOfText();
  }
}

// The text ended where it may: elements still open are the error.
bool XMLParser::endOfText() {
  QTRACE();
  nodeType = None;
  if (open.empty()) return false;
  String description = String::format("%s is not closed at the end of the file", openElement(0).getChars());
  return fail(cursor, description, description);
}

// The text ended inside a tag, comment or CDATA section.
bool XMLParser::stopAtEnd(const char* inside) {
  QTRACE();
  // The message names the line where the unfinished item began, while the error line is that of
  // the end of the text. Moving the cursor to the end makes a further call stop at once.
  const char* at = itemStart;
  cursor += strlen(cursor);
  name = Span();
  value = Span();
  String where = String::format("the file ends inside %s (line %d)", inside, lineAt(at));
  return fail(cursor, where, where);
}

// Every "&" of a text item starts one of the five references.
bool XMLParser::checkEntities(const char* start, int length) {
  // The end limits each comparison to this item, so a reference cannot run on into the next tag.
  const char* end = start + length;
  const char* amp = static_cast<const char*>(memchr(start, '&', static_cast<size_t>(length)));
  while (amp) {
    if (!entityAt(amp, end - amp)) {
      String reference = referenceAt(amp);
      String description = reference.length() > 1
                               ? String::format("unknown entity '%s' (known: &lt; &gt; &amp; &apos; &quot;)",
                                                reference.getChars())
                               : String("'&' must be written '&amp;'");
      return fail(amp, description, description);
    }
    amp = static_cast<const char*>(memchr(amp + 1, '&', static_cast<size_t>(end - amp - 1)));
  }
  return true;
}

// Reads the name after "<", "<?" or "</" and updates the stack of open elements. A start tag is
// pushed before returning, so the stack includes it at ElementStart; an end tag is popped first,
// so it is gone at ElementEnd.
bool XMLParser::readTagName(bool closing) {
  scanState = 2;
  while (isSpace(*cursor)) ++cursor;
  itemStart = cursor;
  const char* start = cursor;
  while (!kStops.element[byteOf(*cursor)]) ++cursor;
  if (*cursor == 0) return stopAtEnd("a tag");
  name = Span{start, static_cast<int>(cursor - start)};
  // readAttribute needs this to refuse anything but blanks between an end tag's name and its ">".
  inEndTag = closing;
  if (closing) {
    endTag = name;
    if (open.empty()) {
      String read(name.at, name.length);
      return fail(start, String::format("Unmatched tag close : close %s", read.getChars()),
                  String::format("end tag </%s> closes no open element", read.getChars()));
    }
    const Span top = open.back();
    // Equal lengths are required first, or "a" would match the start of "ab".
    if (top.length == name.length && memcmp(top.at, name.at, static_cast<size_t>(name.length)) == 0) {
      pop();
      nodeType = ElementEnd;
      return true;
    }
    // The description is built before the pop, while the unmatched element is still on the stack.
    // The element is removed even though the tags do not match.
    String openText = openElement(0);
    pop();
    String read(name.at, name.length);
    return fail(start,
                String::format("Mismatched tag close : open %s, close %s", String(top.at, top.length).getChars(),
                               read.getChars()),
                String::format("end tag </%s> does not match %s", read.getChars(), openText.getChars()));
  }
  if (name.length == 0) {
    String description = inSpecial ? String("'<?' has no name after it") : String("'<' has no element name after it");
    return fail(start, description, description);
  }
  open.push_back(name);
  tagAttributes.clear();
  nodeType = inSpecial ? SpecialStart : ElementStart;
  return true;
}

// At the "/" of "/>" or the "?" of "?>".
bool XMLParser::readTagEnd() {
  const char* at = cursor;
  char opener = *cursor++;
  while (isSpace(*cursor)) ++cursor;
  if (*cursor == 0) return stopAtEnd("a tag");
  if (*cursor != '>') {
    String openText = openElement(0);
    String top = innermostName();
    if (!open.empty()) pop();
    return fail(cursor,
                String::format("Bad tag close : open %s %s, found '%c'", top.getChars(), inSpecial ? "[special]" : "",
                               *cursor),
                String::format("'%c' in %s must be followed by '>', found '%c'", opener, openText.getChars(), *cursor));
  }
  ++cursor;
  if (open.empty()) {
    return fail(at, String::format("Unmatched tag close : close %c>", opener),
                String::format("'%c>' closes no open element", opener));
  }
  // An item closed this way has no end tag to take a name from, so the name comes from the stack,
  // before the pop removes it. <a/> thus gives the same start and end items as <a></a>.
  name = open.back();
  pop();
  nodeType = inSpecial ? SpecialEnd : ElementEnd;
  inSpecial = false;
  scanState = 0;
  return true;
}

// name="value", blanks allowed around the "=".
bool XMLParser::readAttribute() {
  const char* start = cursor;
  while (!kStops.attribute[byteOf(*cursor)]) ++cursor;
  const Span attribute{start, static_cast<int>(cursor - start)};
  if (inEndTag) {
    String description =
        String::format("end tag </%s> has more than its name", String(endTag.at, endTag.length).getChars());
    return fail(start, description, description);
  }
  auto needsQuotes = [&]() {
    String description = String::format("attribute '%s' of %s needs a value in double quotes",
                                        String(attribute.at, attribute.length).getChars(), openElement(0).getChars());
    return fail(start, description, description);
  };
  while (isSpace(*cursor)) ++cursor;
  if (*cursor == 0) return stopAtEnd("a tag");
  // The name is empty when the tag continues with a stop character, as in <a ="1">.
  if (attribute.length == 0) {
    String description = String::format("%s has a value without an attribute name", openElement(0).getChars());
    return fail(start, description, description);
  }
  if (*cursor != '=') return needsQuotes();
  ++cursor;
  while (isSpace(*cursor)) ++cursor;
  if (*cursor == 0) return stopAtEnd("a tag");
  if (*cursor != '"') return needsQuotes();
  const char* quote = cursor;
  // The value runs to the next double quote whatever lies between, so it may contain ">" or line
  // ends.
  const char* close = strchr(quote + 1, '"');
  if (!close) return stopAtEnd("a tag");
  // Names are compared within the current tag only, since readTagName clears the list at each
  // start tag; <a b="1" b="2"> fails at the second b.
  for (const Span& seen : tagAttributes) {
    if (seen.length == attribute.length && memcmp(seen.at, attribute.at, static_cast<size_t>(seen.length)) == 0) {
      String description = String::format("%s has the attribute '%s' twice", openElement(0).getChars(),
                                          String(attribute.at, attribute.length).getChars());
      return fail(start, description, description);
    }
  }
  tagAttributes.push_back(attribute);
  name = attribute;
  value = Span{quote + 1, static_cast<int>(close - quote - 1)};
  cursor = close + 1;
  nodeType = Attribute;
  return true;
}

// Comment or CDATA content up to its end marker.
bool XMLParser::readDelimited(const char* marker, int markerLength, const char* what) {
  const char* end = strstr(cursor, marker);
  if (!end) return stopAtEnd(what);
  // The content is taken as it stands and may be empty; the marker itself is skipped.
  value = Span{cursor, static_cast<int>(end - cursor)};
  cursor = end + markerLength;
  // Set only once the marker is found, since the item then ends outside any tag and what follows
  // is read as text.
  scanState = 0;
  return true;
}

}  // namespace Qel
