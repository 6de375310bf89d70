// Text services on top of String: UTF-8 characters, case mapping, splitting
// and small text utilities.
#include <cstdio>
#include <cstring>
#include <vector>

#include "qel2/list.h"
#include "qel2/str.h"

namespace Qel {

namespace {

// Case partners: entry i of one table is the partner of entry i of the
// other. Every entry is one two-byte UTF-8 character.
constexpr int kCaseCount = 55;

const char* const s_upperChars[kCaseCount] = {
    "Á", "É", "Í", "Ó", "Ú", "À", "È", "Ì", "Ò", "Ù", "Ä", "Ë", "Ï", "Ö", "Ü", "Â", "Ê", "Î", "Ô",
    "Û", "Ñ", "Ç", "А", "Б", "В", "Г", "Д", "Е", "Ё", "Ж", "З", "И", "Й", "К", "Л", "М", "Н", "О",
    "П", "Р", "С", "Т", "У", "Ф", "Х", "Ц", "Ч", "Ш", "Щ", "Ъ", "Ы", "Ь", "Э", "Ю", "Я",
};

const char* const s_lowerChars[kCaseCount] = {
    "á", "é", "í", "ó", "ú", "à", "è", "ì", "ò", "ù", "ä", "ë", "ï", "ö", "ü", "â", "ê", "î", "ô",
    "û", "ñ", "ç", "а", "б", "в", "г", "д", "е", "ё", "ж", "з", "и", "й", "к", "л", "м", "н", "о",
    "п", "р", "с", "т", "у", "ф", "х", "ц", "ч", "ш", "щ", "ъ", "ы", "ь", "э", "ю", "я",
};

// Bytes from a character's first byte to the next character's first byte.
inline int stepSize(unsigned char b) {
  if (b < 0x80) return 1;
  if (b < 0xC0) return 4;  // a stray continuation byte
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  return 4;
}

// Start of the next character; never passes the terminator.
inline const char* nextChar(const char* p) {
  int n = stepSize(static_cast<unsigned char>(*p));
  for (int k = 0; k < n && *p; ++k) ++p;
  return p;
}

int countChars(const char* p) {
  int n = 0;
  while (*p) {
    p = nextChar(p);
    ++n;
  }
  return n;
}

// Maps a text in place: ASCII letters a-z <-> A-Z by toUpper, and every
// two-byte table character of from[] to its partner in to[]. Table
// characters never overlap one another, so one left-to-right pass gives the
// same text as replacing each table entry in turn.
void mapCase(char* d, bool toUpper, const char* const* from, const char* const* to) {
  for (; *d; ++d) {
    unsigned char b = static_cast<unsigned char>(*d);
    if (b < 0x80) {
      if (toUpper && b >= 'a' && b <= 'z') *d = static_cast<char>(b - 'a' + 'A');
      if (!toUpper && b >= 'A' && b <= 'Z') *d = static_cast<char>(b - 'A' + 'a');
      continue;
    }
    if (b != 0xC3 && b != 0xD0 && b != 0xD1) continue;
    for (int i = 0; i < kCaseCount; ++i) {
      if (from[i][0] == d[0] && from[i][1] == d[1]) {
        d[0] = to[i][0];
        d[1] = to[i][1];
        ++d;
        break;
      }
    }
  }
}

}  // namespace

int String::charCount() const {
  QTRACE();
  return countChars(m_data);
}

const char* String::charStart(int n) const {
  QTRACE();
  const char* p = m_data;
  for (int i = 0; i < n && *p; ++i) p = nextChar(p);
  return p;
}

String String::leftChars(int n) const {
  QTRACE();
  if (n < 0) n += charCount();
  if (n <= 0) return String();
  return String(m_data, static_cast<int>(charStart(n) - m_data));
}

String String::rightChars(int n) const {
  QTRACE();
  int count = charCount();
  if (count == 0) return String();
  int start = count - n;
  if (start < 0) start = 0;
  if (start >= count) start = count - 1;
  return String(charStart(start));
}

String String::midChars(int first) const {
  QTRACE();
  int count = charCount();
  if (first < count) return rightChars(count - first);
  return String();
}

String String::midChars(int first, int last) const {
  QTRACE();
  if (last < first) return String();
  return leftChars(last + 1).rightChars(last - first + 1);
}

String String::fromCodepoint(unsigned cp) {
  QTRACE();
  char buf[5] = {0, 0, 0, 0, 0};
  if (cp < 0x80) {
    buf[0] = static_cast<char>(cp);
  } else if (cp < 0x800) {
    buf[0] = static_cast<char>(0xC0 + (cp >> 6));
    buf[1] = static_cast<char>(0x80 + (cp & 0x3F));
  } else if (cp < 0x10000) {
    buf[0] = static_cast<char>(0xE0 + (cp >> 12));
    buf[1] = static_cast<char>(0x80 + ((cp >> 6) & 0x3F));
    buf[2] = static_cast<char>(0x80 + (cp & 0x3F));
  } else {
    buf[0] = static_cast<char>(0xF0 + (cp >> 18));
    buf[1] = static_cast<char>(0x80 + ((cp >> 12) & 0x3F));
    buf[2] = static_cast<char>(0x80 + ((cp >> 6) & 0x3F));
    buf[3] = static_cast<char>(0x80 + (cp & 0x3F));
  }
  return String(buf);
}

String String::upper() const {
  QTRACE();
  String result(*this);
  mapCase(result.m_data, true, s_lowerChars, s_upperChars);
  return result;
}

String String::lower() const {
  QTRACE();
  String result(*this);
  mapCase(result.m_data, false, s_upperChars, s_lowerChars);
  return result;
}

void String::lowerInPlace(char* text) {
  if (text) mapCase(text, false, s_upperChars, s_lowerChars);
}

String String::replaceNoCase(const char* what, const char* with) const {
  QTRACE();
  String lc = lower();
  String lw = String(what).lower();
  int wlen = lw.length();
  if (wlen == 0) return String(*this);
  // Case mapping keeps byte lengths, so positions in lc are positions here.
  String result;
  int pos = 0;
  for (int found = lc.find(lw.getChars(), pos); found >= 0; found = lc.find(lw.getChars(), pos)) {
    result.append(String(m_data + pos, found - pos).getChars());
    result.append(with);
    pos = found + wlen;
  }
  result.append(m_data + pos);
  return result;
}

String String::formatThousands(int n, const char* separator) {
  QTRACE();
  if (!separator || !*separator) return format("%d", n);
  // The magnitude in unsigned arithmetic, so the smallest int has one too.
  unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  char digits[16];
  int len = snprintf(digits, sizeof digits, "%u", magnitude);
  String result(n < 0 ? "-" : "");
  int first = len % 3;
  if (first == 0) first = 3;
  result.append(String(digits, first).getChars());
  for (int i = first; i < len; i += 3) {
    result.append(separator);
    result.append(String(digits + i, 3).getChars());
  }
  return result;
}

List<String> String::split(const char* separators) const {
  QTRACE();
  if (!separators) separators = " ";
  List<String> tokens;
  const char* p = m_data;
  for (;;) {
    p += strspn(p, separators);
    if (!*p) break;
    size_t n = strcspn(p, separators);
    tokens.emplaceAdd(p, static_cast<int>(n));
    p += n;
  }
  return tokens;
}

List<String> String::tokenize(const List<String>& classes, const char* singles) const {
  QTRACE();
  if (!singles) singles = "";
  List<String> tokens;
  std::vector<const char*> classTexts;
  for (int c = 0; c < classes.size(); ++c) classTexts.push_back(classes[c].getChars());
  int classCount = static_cast<int>(classTexts.size());
  int previous = -1;
  int start = 0;  // first byte of the token being gathered
  int i = 0;
  for (; m_data[i]; ++i) {
    char b = m_data[i];
    if (strchr(singles, b)) {
      if (previous != -1) tokens.emplaceAdd(m_data + start, i - start);
      tokens.emplaceAdd(m_data + i, 1);
      previous = -1;
      continue;
    }
    int cls = classCount;
    for (int c = 0; c < classCount; ++c) {
      if (strchr(classTexts[c], b)) {
        cls = c;
        break;
      }
    }
    if (cls != previous) {
      if (previous != -1) tokens.emplaceAdd(m_data + start, i - start);
      start = i;
    }
    previous = cls;
  }
  if (previous != -1) tokens.emplaceAdd(m_data + start, i - start);
  return tokens;
}

String String::commonPrefix(const List<String>& texts) {
  QTRACE();
  int count = texts.size();
  if (count == 0) return String();
  if (count == 1) return texts.get(0);
  List<String> lowered;
  for (int i = 0; i < count; ++i) lowered.add(texts[i].lower());
  // The common prefix of the smallest and the largest text in byte order is
  // the common prefix of all of them.
  int smallest = 0;
  const String* lowest = &lowered[0];
  const String* highest = lowest;
  for (int i = 1; i < count; ++i) {
    const String& t = lowered[i];
    if (t < *lowest) {
      smallest = i;
      lowest = &t;
    }
    if (t > *highest) highest = &t;
  }
  const String& lo = *lowest;
  const String& hi = *highest;
  int low = 0;
  int high = lo.length() < hi.length() ? lo.length() : hi.length();
  // Bisection for the longest equal prefix length.
  while (low < high) {
    int mid = low + (high - low + 1) / 2;
    if (memcmp(lo.getChars(), hi.getChars(), static_cast<size_t>(mid)) == 0)
      low = mid;
    else
      high = mid - 1;
  }
  // Never end inside a UTF-8 character: two letters that share their first
  // byte would leave that byte alone at the end.
  if (low < lo.length()) {
    const char* end = lo.getChars() + low;
    const char* p = lo.getChars();
    for (const char* next = nextChar(p); next <= end && next != p; next = nextChar(p)) p = next;
    low = static_cast<int>(p - lo.getChars());
  }
  return texts[smallest].left(low);
}

}  // namespace Qel
