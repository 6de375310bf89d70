/*
 * Checks a string class that works on bytes: its buffer sizes, appending, comparison, cutting,
 * searching, replacing, formatting and conversion to numbers. Capacities are compared as exact
 * numbers, so a change in the growth or rounding policy shows up here even when the text stays
 * right. Null C strings are treated as empty text throughout, and out-of-range positions are
 * clamped or give an empty result. Most tests run a table of cases through the same calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "qel2/str.h"

using namespace Qel;

TEST(String, Capacities) {
  // Capacity includes room for the terminator, and a default string already owns 36 bytes. The
  // plain and counted constructors round differently: "abc" gets 8, while "abcdef" cut to three
  // bytes gets 4. A count beyond the text, as in ("ab", 5), stops at the terminator.
  EXPECT_EQ(String().getCapacity(), 36);
  EXPECT_EQ(String().length(), 0);
  EXPECT_EQ(String(static_cast<const char*>(nullptr)).getCapacity(), 36);
  EXPECT_EQ(String("abc").getCapacity(), 8);
  EXPECT_EQ(String("abcd").getCapacity(), 8);
  EXPECT_EQ(String('x').getCapacity(), 4);
  EXPECT_EQ(String('\0').length(), 0);
  EXPECT_EQ(String("abcdef", 3).getCapacity(), 4);
  EXPECT_STREQ(String("abcdef", 3).getChars(), "abc");
  EXPECT_STREQ(String("ab", 5).getChars(), "ab");
  EXPECT_EQ(String(nullptr, 3).getCapacity(), 8);

  String s("hello");
  // Reserving discards the text, so it has to come before filling the string. The request of 100
  // is rounded up to 104.
  s.reserve(100);
  EXPECT_STREQ(s.getChars(), "");
  EXPECT_EQ(s.getCapacity(), 104);
  String t;
  t = "hello";
  // Assigning a short text reuses the default buffer instead of shrinking it to fit.
  EXPECT_EQ(t.getCapacity(), 36);
  t.reserve(10);
  EXPECT_EQ(t.getCapacity(), 36) << "the buffer stays";
  EXPECT_STREQ(t.getChars(), "");
}

TEST(String, AppendRecordsTheNeededSize) {
  String s("ab");          // capacity 4
  s += "cd";               // need 5 -> buffer of 8, capacity recorded as 5
  EXPECT_STREQ(s.getChars(), "abcd");
  EXPECT_EQ(s.getCapacity(), 5);
  // This needs 6 bytes, one more than the recorded 5, so the text must survive another append
  // beyond the capacity.
  s += 'e';
  EXPECT_STREQ(s.getChars(), "abcde");
  // A zero character and a null pointer both append nothing.
  s += '\0';
  s += static_cast<const char*>(nullptr);
  EXPECT_STREQ(s.getChars(), "abcde");
  EXPECT_STREQ((String("x") + "y").getChars(), "xy");
  EXPECT_STREQ((static_cast<const char*>(nullptr) + String("y")).getChars(), "y");
  EXPECT_STREQ((String("x") + String("z")).getChars(), "xz");
}

TEST(String, OwnTextAssignedOrAppended) {
  String s("abc");
  // The source lies inside the string's own buffer, so set must not clear or release that buffer
  // before copying from it.
  s.set(s.getChars());
  EXPECT_STREQ(s.getChars(), "abc");
  String& same = s;
  s = same;
  EXPECT_STREQ(s.getChars(), "abc");
  // Here the text outgrows its buffer, so the old one has to stay readable until the source has
  // been copied out of it.
  s.append(s.getChars());
  EXPECT_STREQ(s.getChars(), "abcabc");
  String big;
  big = "0123456789";  // fits in place: append without growing
  // The first byte copied lands on the terminator that also ends the source, so the source length
  // has to be taken beforehand. The tail "56789" is added once, giving 15 bytes.
  big.append(big.getChars() + 5);
  EXPECT_STREQ(big.getChars(), "012345678956789");
  // Source and target overlap in one buffer as the tail moves to the front.
  big.set(big.getChars() + 10);
  EXPECT_STREQ(big.getChars(), "56789");
  String grow("xy");
  grow += grow;
  grow += grow;
  EXPECT_STREQ(grow.getChars(), "xyxyxyxy");
}

TEST(String, ComparisonMatrix) {
  const char* null = nullptr;
  // The sign says how a compares with b: negative for before, zero for equal, positive for after.
  // A null b ranks as empty text.
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"b", "a", 1}, {"ab", "abc", -1}, {"", null, 0}, {"x", null, 1}, {"abc", "abc", 0},
      {"\xC3\xA9", "z", 1},  // bytes compare unsigned: é after z
  };
  for (const Case& c : cases) {
    String a(c.a);
    String b(c.b);
    // Building a std::string from null is undefined, hence the substitute for b; a is non-null in
    // each row.
    SCOPED_TRACE(std::string(c.a) + " vs " + (c.b ? c.b : "(null)"));
    EXPECT_EQ(a == c.b, c.sign == 0);
    EXPECT_EQ(a != c.b, c.sign != 0);
    EXPECT_EQ(a < c.b, c.sign < 0);
    EXPECT_EQ(a > c.b, c.sign > 0);
    EXPECT_EQ(a <= c.b, c.sign <= 0);
    EXPECT_EQ(a >= c.b, c.sign >= 0);
    EXPECT_EQ(a == b, c.sign == 0);
    EXPECT_EQ(a < b, c.sign < 0);
    EXPECT_EQ(a > b, c.sign > 0);
    EXPECT_EQ(a <= b, c.sign <= 0);
    EXPECT_EQ(a >= b, c.sign >= 0);
    EXPECT_EQ(a != b, c.sign != 0);
    // The C text on the left, in the written order.
    if (c.b) {
      EXPECT_EQ(c.b == a, c.sign == 0);
      // With the operands swapped the expected sign turns round, while equality stays the same.
      EXPECT_EQ(c.b < a, c.sign > 0);
      EXPECT_EQ(c.b > a, c.sign < 0);
      EXPECT_EQ(c.b <= a, c.sign >= 0);
      EXPECT_EQ(c.b >= a, c.sign <= 0);
      EXPECT_EQ(c.b != a, c.sign != 0);
    }
  }
  EXPECT_FALSE("abc" > String("abc"));
  EXPECT_TRUE("abc" >= String("abc"));
}

TEST(String, Substrings) {
  struct Case {
    const char* what;
    // Holds the String itself, because the temporaries that produce it are gone before the loop
    // reads the characters.
    String got;
    const char* want;
  } cases[] = {
      {"left(-1) abc", String("abc").left(-1), "ab"},
      {"left(5) abc", String("abc").left(5), "abc"},
      {"left(-5) abc", String("abc").left(-5), ""},
      {"left(0) abc", String("abc").left(0), ""},
      {"right(2) abcd", String("abcd").right(2), "cd"},
      {"right(0) abcd", String("abcd").right(0), "d"},
      {"right(-1) abcd", String("abcd").right(-1), "d"},
      {"right(9) abcd", String("abcd").right(9), "abcd"},
      {"right(0) empty", String("").right(0), ""},
      {"mid(1) abc", String("abc").mid(1), "bc"},
      {"mid(3) abc", String("abc").mid(3), ""},
      {"mid(-2) abc", String("abc").mid(-2), "abc"},
      {"substring(1,2) abcd", String("abcd").substring(1, 2), "bc"},
      {"substring(2,1) abcd", String("abcd").substring(2, 1), ""},
      {"substring(2,9) abcd", String("abcd").substring(2, 9), "cd"},
      {"substring(4,3) abcd", String("abcd").substring(4, 3), ""},
      {"trimLeft", String("  x ").trimLeft(), "x "},
      {"trimLeft blanks", String("   ").trimLeft(), ""},
      {"trimRight", String(" x  ").trimRight(), " x"},
      {"trim controls", String("\t\r\n").trim(), ""},
      {"trim both", String("\t a b \n").trim(), "a b"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.got.getChars(), c.want) << c.what;
}

TEST(String, SearchAndAccess) {
  String s("abcd");
  EXPECT_EQ(s.find("", 2), 2);
  EXPECT_EQ(s.find("cd"), 2);
  EXPECT_EQ(s.find("cd", 3), -1);
  // Searching for the zero character finds the terminator, at the index equal to the length.
  EXPECT_EQ(s.findChar('\0'), 4);
  EXPECT_EQ(s.findChar('b', 2), -1);
  EXPECT_EQ(String("a;b,c").findFirstOf(",;"), 1);
  // An empty set matches nothing, unlike an empty search text, which is found right at the
  // starting position.
  EXPECT_EQ(String("a;b,c").findFirstOf(""), -1);
  EXPECT_EQ(String("abcabc").rfindChar('b'), 4);
  EXPECT_EQ(String("abc").rfindChar('z'), -1);
  // Negative positions count from the end, and the position just after the text reads the
  // terminator. The result is a reference, so the assignment below changes the string.
  EXPECT_EQ(s.at(-1), 'd');
  EXPECT_EQ(s.at(4), '\0');
  s.at(0) = 'X';
  EXPECT_STREQ(s.getChars(), "Xbcd");
}

TEST(String, Replace) {
  // Matches are taken from left to right without overlap, and inserted text is not searched again;
  // otherwise replacing "X" by "XX" would never end. An empty search text leaves the string as it
  // was.
  struct Case {
    const char* text;
    const char* what;
    const char* with;
    const char* all;
    const char* first;
  } cases[] = {
      {"aXbXc", "X", "XX", "aXXbXXc", "aXXbXc"},
      {"aaa", "a", "", "", "aa"},
      {"abc", "", "z", "abc", "abc"},
      {"abc", "q", "z", "abc", "abc"},
      {"one two one", "one", "1", "1 two 1", "1 two one"},
      {"aaaa", "aa", "b", "bb", "baa"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(String(c.text).replace(c.what, c.with).getChars(), c.all) << c.text;
    EXPECT_STREQ(String(c.text).replaceFirst(c.what, c.with).getChars(), c.first) << c.text;
  }
}

TEST(String, FormatIsCutAt4095Bytes) {
  std::string big(5000, 'q');
  String f = String::format("%s", big.c_str());
  // Longer output is cut without an error, so callers with more text have to build it by
  // appending.
  EXPECT_EQ(f.length(), 4095);
  EXPECT_EQ(std::string(f.getChars()), big.substr(0, 4095));
  EXPECT_STREQ(String::format("%d-%s-%.1f", 7, "x", 2.5).getChars(), "7-x-2.5");

  String p;
  EXPECT_EQ(p.printf("%s", "h\xC3\xA9"), 3) << "bytes, not characters";
  EXPECT_STREQ(p.getChars(), "h\xC3\xA9");
}

TEST(String, NumberConversion) {
  // Leading blanks are skipped and parsing stops at the first byte that can't continue the number.
  // Text without a number gives 0, so a caller can't tell "abc" from "0" by the result.
  EXPECT_EQ(stringToInt("  42xyz"), 42);
  EXPECT_EQ(stringToInt("-17"), -17);
  EXPECT_EQ(stringToInt(nullptr), 0);
  EXPECT_EQ(stringToInt(""), 0);
  EXPECT_EQ(stringToInt("abc"), 0);
  EXPECT_FLOAT_EQ(stringToFloat("2.5"), 2.5f);
  EXPECT_FLOAT_EQ(stringToFloat(nullptr), 0.0f);
  EXPECT_FLOAT_EQ(stringToFloat(" -0.25e1"), -2.5f);
  // Beyond the float range: infinity, as the hardware would round.
  EXPECT_EQ(stringToFloat("1e300"), HUGE_VALF);
  EXPECT_EQ(stringToFloat("-1e300"), -HUGE_VALF);
}
