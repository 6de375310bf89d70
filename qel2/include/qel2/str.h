// String: an owned, zero-terminated byte buffer holding UTF-8 text. Copies
// duplicate the bytes; operations index bytes unless their name ends in Chars.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "qel2/error.h"
#include "qel2/trace.h"

namespace Qel {

template <class T>
class List;

class String {
 public:
  String();
  String(const char* s);
  String(const char* s, int n);
  explicit String(char c);
  String(const String& other);
  ~String();

  void set(const char* s);
  String& operator=(const char* s);
  String& operator=(const String& other);
  String& operator=(char c);
  // Empties the text and makes room for at least n bytes.
  void reserve(int n);

  void append(const char* s);
  String& operator+=(const char* s);
  String& operator+=(const String& s) { return *this += s.getChars(); }
  String& operator+=(char c);

  int length() const;
  const char* getChars() const { return m_data; }
  int getCapacity() const { return m_capacity; }
  char& at(int i);
  char at(int i) const;

  int find(const char* what, int start = 0) const;
  int findChar(char c, int start = 0) const;
  int rfindChar(char c) const;
  int findFirstOf(const char* chars, int start = 0) const;

  bool operator==(const char* s) const;
  bool operator!=(const char* s) const;
  bool operator<(const char* s) const;
  bool operator>(const char* s) const;
  bool operator<=(const char* s) const;
  bool operator>=(const char* s) const;

  String left(int n) const;
  String right(int n) const;
  String mid(int i) const;
  String substring(int a, int b) const;
  String trimLeft() const;
  String trimRight() const;
  String trim() const;

  String replace(const char* what, const char* with) const;
  String replaceFirst(const char* what, const char* with) const;

  // printf-style formatting through one shared 4096-byte buffer; results
  // longer than 4095 bytes are cut.
  static String formatV(const char* format, va_list args);
  static String format(const char* format, ...) __attribute__((format(printf, 1, 2)));
  int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // UTF-8 characters.
  int charCount() const;
  const char* charStart(int n) const;
  String leftChars(int n) const;
  String rightChars(int n) const;
  String midChars(int first) const;
  String midChars(int first, int last) const;
  static String fromCodepoint(unsigned cp);

  // Case, with the accented Latin and Cyrillic letters of the case tables.
  String upper() const;
  String lower() const;
  // Lower-cases a zero-terminated text in place, as lower() does.
  static void lowerInPlace(char* text);
  String replaceNoCase(const char* what, const char* with) const;

  List<String> split(const char* separators = " ") const;
  List<String> tokenize(const List<String>& classes, const char* singles) const;

  static String formatThousands(int n, const char* separator);
  static String commonPrefix(const List<String>& texts);

 private:
  void makeBuffer(int n);

  char* m_data = nullptr;
  int32_t m_capacity = -1;
};

bool operator==(const char* a, const String& b);
bool operator!=(const char* a, const String& b);
bool operator<(const char* a, const String& b);
bool operator>(const char* a, const String& b);
bool operator<=(const char* a, const String& b);
bool operator>=(const char* a, const String& b);

bool operator==(const String& a, const String& b);
bool operator!=(const String& a, const String& b);
bool operator<(const String& a, const String& b);
bool operator>(const String& a, const String& b);
bool operator<=(const String& a, const String& b);
bool operator>=(const String& a, const String& b);

String operator+(const String& a, const String& b);
String operator+(const String& a, const char* b);
String operator+(const char* a, const String& b);

int stringToInt(const char* s);
float stringToFloat(const char* s);
// Whether the whole text is a decimal number: a sign, digits with an
// optional fraction and, when exponent is true, an exponent ("-12", "0.5",
// "1e3"); blanks, hex and words like "inf" are not.
bool isNumberText(const char* s, bool exponent = true);

}  // namespace Qel

// Raises an exception of the given kind with a printf-formatted message.
#define QTHROWF(Kind, ...) QTHROW(Kind, ::Qel::String::format(__VA_ARGS__))

namespace Qel::detail {
[[noreturn]] void throwAt(const char* file, int line, const char* place, const String& message);
}

// Raises a FatalErrorException about a content file: the message, printf-
// formatted, begins with the place ("talk.txt:4", see placeMessage).
#define QTHROW_AT(place, ...) ::Qel::detail::throwAt(__FILE__, __LINE__, place, ::Qel::String::format(__VA_ARGS__))
