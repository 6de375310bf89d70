/*
 * Keeps a zero-terminated byte text in one heap buffer that each String owns alone, and builds
 * comparison, searching, slicing, trimming, replacing and formatting on it. New content goes
 * through set or reserve, which discard the old text, while append keeps it and grows the buffer
 * when needed. Positions and lengths are bytes, and the length is measured from the terminator,
 * never stored. Slicing and replacing leave their source alone and return new strings. Formatting
 * shares one static buffer, and free functions at the end parse numbers and throw a fatal error.
 */
#include "qel2/str.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Qel {

namespace {

char s_formatBuffer[4096];

// A buffer made for n bytes is the next multiple of four strictly above n.
int bufferSizeFor(int n) { return n + 4 - (n % 4); }

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Null counts as empty, so an empty String equals a null pointer. strcmp orders by unsigned byte
// value, which makes the ordering case-sensitive.
int compare(const char* a, const char* b) {
  return strcmp(a ? a : "", b ? b : "");
}

}  // namespace

// Overwrites m_data without freeing it, so a caller that already owns a buffer must delete it
// first, as reserve does.
void String::makeBuffer(int n) {
  int size = bufferSizeFor(n);
  m_data = new char[size];
  m_data[0] = 0;
  m_capacity = size;
}

// reserve reads m_capacity and m_data before anything here has written them, so both members must
// start out as zero and null.
String::String() { reserve(32); }

String::String(const char* s) {
  if (!s) {
    reserve(32);
    return;
  }
  set(s);
}

String::String(const char* s, int n) {
  // A negative count is treated as zero and gives the empty text.
  if (n < 0) n = 0;
  if (!s) {
    makeBuffer(n + 1);
    return;
  }
  makeBuffer(n);
  // strnlen stops at n bytes or at an earlier zero, so s needs no terminator within its first n
  // bytes. The result is at most n, and the buffer is larger than n, so the terminator fits.
  int len = static_cast<int>(strnlen(s, static_cast<size_t>(n)));
  memcpy(m_data, s, static_cast<size_t>(len));
  m_data[len] = 0;
}

String::String(char c) {
  makeBuffer(2);
  m_data[0] = c;
  m_data[1] = 0;
}

String::String(const String& other) { set(other.m_data); }

String::~String() { delete[] m_data; }

// Makes room for n bytes including the terminator and leaves the text empty in both branches;
// append must therefore not use it to grow.
void String::reserve(int n) {
  if (m_capacity < n) {
    delete[] m_data;
    // Cleared before the allocation, so that a throwing new leaves no freed pointer for the
    // destructor to delete again.
    m_data = nullptr;
    makeBuffer(n);
  } else {
    m_data[0] = 0;
  }
}

void String::set(const char* s) {
  if (!s) {
    reserve(32);
    return;
  }
  // Assigning the text to itself must stop here, because reserve would empty the buffer before the
  // copy.
  if (s == m_data) return;
  // A text inside our own buffer must be saved before the buffer is reused.
  if (m_data && s > m_data && s < m_data + m_capacity) {
    // The nested set receives a pointer into another buffer, so it goes straight to the plain copy
    // and the recursion ends after one level.
    String copy(s);
    set(copy.m_data);
    return;
  }
  size_t len = strlen(s);
  reserve(static_cast<int>(len) + 1);
  memcpy(m_data, s, len + 1);
}

String& String::operator=(const char* s) {
  set(s);
  return *this;
}

String& String::operator=(const String& other) {
  if (this != &other) set(other.m_data);
  return *this;
}

String& String::operator=(char c) {
  reserve(2);
  m_data[0] = c;
  m_data[1] = 0;
  return *this;
}

void String::append(const char* s) {
  if (!s) return;
  // The length is taken before any write, since s may point into this very text, as in appending a
  // string to itself.
  int len = length();
  int slen = static_cast<int>(strlen(s));
  int need = len + slen + 1;
  if (m_capacity < need) {
    char* old = m_data;
    m_data = new char[bufferSizeFor(need)];
    memcpy(m_data, old, static_cast<size_t>(len));
    memcpy(m_data + len, s, static_cast<size_t>(slen) + 1);  // s may live in old
    delete[] old;
    // Records only the bytes asked for, although the buffer is slightly larger: for need 5 it
    // holds 8 bytes. Understating is harmless and merely brings the next growth earlier.
    m_capacity = need;
  } else {
    // If s is a tail of this text, its terminator is the first byte overwritten here. The copy
    // therefore takes only slen bytes, and the terminator is written at the new end: "ab" appended
    // to itself puts it at index 4.
    memmove(m_data + len, s, static_cast<size_t>(slen));
    m_data[len + slen] = 0;
  }
}

String& String::operator+=(const char* s) {
  append(s);
  return *this;
}

String& String::operator+=(char c) {
  if (c == 0) return *this;
  char buf[2] = {c, 0};
  append(buf);
  return *this;
}

int String::length() const { return static_cast<int>(strlen(m_data)); }

// A negative index counts from the end, so -1 is the last byte. The caller must keep the index
// inside the text. Writing a zero through the reference shortens the text, because length() looks
// for the first zero.
char& String::at(int i) {
  if (i < 0) i += length();
  return m_data[i];
}

char String::at(int i) const {
  if (i < 0) i += length();
  return m_data[i];
}

int String::find(const char* what, int start) const {
  // An empty search text matches at start, whereas findFirstOf reports -1 for an empty set.
  if (!what || !*what) return start;
  const char* p = strstr(m_data + start, what);
  return p ? static_cast<int>(p - m_data) : -1;
}

int String::findChar(char c, int start) const {
  // strchr also matches the terminator, so searching for a zero byte returns the length, not -1.
  const char* p = strchr(m_data + start, c);
  return p ? static_cast<int>(p - m_data) : -1;
}

int String::rfindChar(char c) const {
  const char* p = strrchr(m_data, c);
  return p ? static_cast<int>(p - m_data) : -1;
}

int String::findFirstOf(const char* chars, int start) const {
  if (!chars || !*chars) return -1;
  const char* p = strpbrk(m_data + start, chars);
  return p ? static_cast<int>(p - m_data) : -1;
}

bool String::operator==(const char* s) const { return compare(m_data, s) == 0; }
bool String::operator!=(const char* s) const { return compare(m_data, s) != 0; }
bool String::operator<(const char* s) const { return compare(m_data, s) < 0; }
bool String::operator>(const char* s) const { return compare(m_data, s) > 0; }
bool String::operator<=(const char* s) const { return compare(m_data, s) <= 0; }
bool String::operator>=(const char* s) const { return compare(m_data, s) >= 0; }

bool operator==(const char* a, const String& b) { return compare(a, b.getChars()) == 0; }
bool operator!=(const char* a, const String& b) { return compare(a, b.getChars()) != 0; }
bool operator<(const char* a, const String& b) { return compare(a, b.getChars()) < 0; }
bool operator>(const char* a, const String& b) { return compare(a, b.getChars()) > 0; }
bool operator<=(const char* a, const String& b) { return compare(a, b.getChars()) <= 0; }
bool operator>=(const char* a, const String& b) { return compare(a, b.getChars()) >= 0; }

bool operator==(const String& a, const String& b) { return compare(a.getChars(), b.getChars()) == 0; }
bool operator!=(const String& a, const String& b) { return compare(a.getChars(), b.getChars()) != 0; }
bool operator<(const String& a, const String& b) { return compare(a.getChars(), b.getChars()) < 0; }
bool operator>(const String& a, const String& b) { return compare(a.getChars(), b.getChars()) > 0; }
bool operator<=(const String& a, const String& b) { return compare(a.getChars(), b.getChars()) <= 0; }
bool operator>=(const String& a, const String& b) { return compare(a.getChars(), b.getChars()) >= 0; }

String operator+(const String& a, const String& b) {
  String r(a);
  r.append(b.getChars());
  return r;
}

String operator+(const String& a, const char* b) {
  String r(a);
  r.append(b);
  return r;
}

String operator+(const char* a, const String& b) {
  String r(a);
  r.append(b.getChars());
  return r;
}

String String::left(int n) const {
  int len = length();
  // A negative n drops bytes from the end: "hello".left(-2) becomes left(3) and gives "hel".
  if (n < 0) n += len;
  if (n < 0) return String();
  if (n >= len) return String(*this);
  return String(m_data, n);
}

String String::right(int n) const {
  int len = length();
  if (len == 0) return String();
  int start = len - n;
  // For non-empty text at least the last byte is returned, so right(0) of "abc" is "c". An n above
  // the length gives the whole text.
  if (start >= len) start = len - 1;
  if (start < 0) start = 0;
  return String(m_data + start);
}

String String::mid(int i) const {
  int len = length();
  // The test is needed because right never returns an empty text for a non-empty string.
  // "hello".mid(2) becomes right(3), which is "llo".
  if (i < len) return right(len - i);
  return String();
}

String String::substring(int a, int b) const {
  int len = length();
  // Both ends are inclusive: "hello".substring(1, 3) has n = 3 and gives "ell". An end beyond the
  // text is cut back below.
  int n = b - a + 1;
  if (n <= 0 || a >= len) return String();
  if (a + n > len) n = len - a;
  return String(m_data + a, n);
}

String String::trimLeft() const {
  const char* p = m_data;
  while (*p && isTrimmed(*p)) ++p;
  return String(p);
}

String String::trimRight() const {
  int len = length();
  while (len > 0 && isTrimmed(m_data[len - 1])) --len;
  return String(m_data, len);
}

String String::trim() const { return trimLeft().trimRight(); }

String String::replace(const char* what, const char* with) const {
  QTRACE();
  if (!what || !*what) return String(*this);
  size_t wlen = strlen(what);
  String result;
  const char* from = m_data;
  for (const char* p = strstr(from, what); p; p = strstr(from, what)) {
    String piece(from, static_cast<int>(p - from));
    result.append(piece.getChars());
    result.append(with);
    // The search goes on behind the match in the source, so inserted text is never searched again:
    // replacing "aa" by "b" in "aaa" gives "ba". A null replacement deletes the matches, since
    // append ignores null.
    from = p + wlen;
  }
  result.append(from);
  return result;
}

String String::replaceFirst(const char* what, const char* with) const {
  QTRACE();
  int p = find(what);
  // find returns 0 for a null or empty search text, so p alone cannot rule those out before
  // strlen.
  if (p < 0 || !what || !*what) return String(*this);
  return left(p) + with + mid(p + static_cast<int>(strlen(what)));
}

String String::formatV(const char* format, va_list args) {
  // Output is cut to 4095 bytes. Each call overwrites the shared buffer, so the result is copied
  // into a String before returning.
  vsnprintf(s_formatBuffer, sizeof(s_formatBuffer), format, args);
  s_formatBuffer[sizeof(s_formatBuffer) - 1] = 0;
  return String(s_formatBuffer);
}

String String::format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  String r = formatV(format, args);
  va_end(args);
  return r;
}

int String::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The text is complete before set touches this string, so the arguments may point into its own
  // old text.
  String r = formatV(format, args);
  va_end(args);
  set(r.getChars());
  return length();
}

int stringToInt(const char* s) {
  if (!s || !*s) return 0;
  long v = strtol(s, nullptr, 10);
  // Where long is wider than int, values outside the int range are clamped to its ends; text
  // without leading digits gives 0.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

float stringToFloat(const char* s) {
  if (!s || !*s) return 0.0f;
  double v = atof(s);
  // Beyond the float range the conversion itself is undefined.
  if (v > FLT_MAX) return HUGE_VALF;
  if (v < -FLT_MAX) return -HUGE_VALF;
  return static_cast<float>(v);
}

// Accepts the whole text or nothing: "5.", ".5" and "-3" pass, while ".", "1 " and "1e" fail.
// "1e5" passes only with exponent set.
bool isNumberText(const char* s, bool exponent) {
  if (!s) return false;
  if (*s == '+' || *s == '-') ++s;
  int digits = 0;
  while (*s >= '0' && *s <= '9') ++s, ++digits;
  if (*s == '.') {
    ++s;
    while (*s >= '0' && *s <= '9') ++s, ++digits;
  }
  if (digits == 0) return false;
  if (exponent && (*s == 'e' || *s == 'E')) {
    ++s;
    if (*s == '+' || *s == '-') ++s;
    if (!(*s >= '0' && *s <= '9')) return false;
    while (*s >= '0' && *s <= '9') ++s;
  }
  return *s == 0;
}

}  // namespace Qel

namespace Qel::detail {

void throwAt(const char* file, int line, const char* place, const String& message) {
  FatalErrorException e(file, line, message.getChars());
  placeMessage(e, place);
  throw e;
}

}  // namespace Qel::detail
