/*
 * Checks the string operations that understand UTF-8 characters or break text into tokens. The
 * first tests cover counting and cutting by character, including malformed input, where a step
 * must not run past the terminator. Then come encoding, case conversion and case-blind replacing,
 * which handle a set of accented Latin and Cyrillic letters besides ASCII. The rest covers digit
 * grouping, splitting, tokenizing and common prefixes, with token lists flattened into one string
 * for comparison.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "qel2/list.h"
#include "qel2/str.h"

using Qel::List;
using Qel::String;

namespace {

// The list's elements joined with "|", to compare token lists in one line.
String joined(const List<String>& l) {
  // An empty list and a list holding one empty string both come out as "", which is why callers
  // also compare the size.
  String r;
  for (int i = 0; i < l.size(); ++i) {
    if (i) r += "|";
    r += l[i];
  }
  return r;
}

TEST(StrTextTest, CharCountAndStart) {
  String s("abcé");
  // é takes two bytes, so the length is 5 for 4 characters; this relies on the literal being
  // stored as UTF-8.
  EXPECT_EQ(s.length(), 5);
  EXPECT_EQ(s.charCount(), 4);
  EXPECT_EQ(s.charStart(3), s.getChars() + 3);
  EXPECT_EQ(s.charStart(0), s.getChars());
  EXPECT_EQ(s.charStart(-2), s.getChars());
  // Positions past the last character clamp to the terminator, and negative ones to the start.
  EXPECT_EQ(s.charStart(9), s.getChars() + 5);
  // A negative count drops whole characters from the end, here both bytes of é.
  EXPECT_STREQ(s.leftChars(-1).getChars(), "abc");

  String emoji = String::fromCodepoint(0x1F600);
  EXPECT_STREQ(emoji.getChars(), "\xF0\x9F\x98\x80");
  EXPECT_EQ(emoji.charCount(), 1);
  EXPECT_EQ((String("x") + emoji + "y").charCount(), 3);
}

// Malformed UTF-8: every step stays inside the text.
TEST(StrTextTest, MalformedSequencesStopAtTerminator) {
  // The first byte alone decides how many bytes a character claims, and the terminator cuts that
  // short: "\x80" with "abcd" is one character of four bytes plus "d". Some literals are split in
  // two because a hex escape would otherwise swallow following letters such as a to f as digits.
  struct Case {
    const char* text;
    int count;
  } cases[] = {
      {"ab\xC3", 3},            // lone lead byte at the end
      {"\xC3", 1},              // only a lead byte
      {"\xE2\x82", 1},          // three-byte sequence cut short
      {"\xF0\x9F", 1},          // four-byte sequence cut short
      {"\x80" "abcd", 2},       // stray continuation: a four-byte character
      {"a\xBF" "bc", 2},        // stray continuation swallows the rest
      {"\x80\x80", 1},
      {"", 0},
  };
  for (const Case& c : cases) {
    String s(c.text);
    EXPECT_EQ(s.charCount(), c.count) << c.text;
    EXPECT_EQ(s.charStart(c.count + 3), s.getChars() + s.length()) << c.text;
    // Asking for zero characters from the right still yields one, unless the text is empty.
    EXPECT_EQ(s.rightChars(0).length() > 0, s.length() > 0);
    EXPECT_STREQ(s.leftChars(100).getChars(), c.text);
  }
  EXPECT_STREQ(String("ab\xC3").rightChars(1).getChars(), "\xC3");
  EXPECT_STREQ(String("ab\xC3").leftChars(-1).getChars(), "ab");
  // The stray byte takes "abc" with it as character 0, so character 1 begins at "d".
  EXPECT_STREQ(String("\x80" "abcdef").midChars(1).getChars(), "def");
}

TEST(StrTextTest, CharSubstrings) {
  // Both arguments of midChars are character indexes and the second is inclusive: (2, 2) gives one
  // character and (2, 1) none. In the Cyrillic rows each letter is two bytes, so cutting by bytes
  // would give different text.
  struct Case {
    String result;
    const char* expected;
  } cases[] = {
      {String("abc").rightChars(0), "c"},
      {String("abc").rightChars(-1), "c"},
      {String("abc").rightChars(2), "bc"},
      {String("abc").rightChars(9), "abc"},
      {String("").rightChars(0), ""},
      {String("abcd").midChars(1, 2), "bc"},
      {String("abcd").midChars(2, 2), "c"},
      {String("abcd").midChars(2, 1), ""},
      {String("abc").midChars(5), ""},
      {String("abc").midChars(3), ""},
      {String("abc").midChars(-1), "abc"},
      {String("abc").leftChars(-5), ""},
      {String("abc").leftChars(0), ""},
      {String("abc").leftChars(2), "ab"},
      {String("éàü").leftChars(2), "éà"},
      {String("éàü").rightChars(1), "ü"},
      {String("жёлтый").midChars(1, 3), "ёлт"},
      {String("жёлтый").midChars(4), "ый"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.result.getChars(), c.expected);
}

TEST(StrTextTest, FromCodepoint) {
  // The rows sit on both sides of the points where the encoding gets longer: 0x7F and 0x80, 0x7FF
  // and 0x800, 0xFFFF and 0x10000. For example, 0x80 splits into 00010 and 000000, giving C2 80.
  // Zero gives an empty string, since its byte would be the terminator.
  struct Case {
    unsigned cp;
    const char* utf8;
  } cases[] = {
      {0, ""},
      {'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "é"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "€"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) EXPECT_STREQ(String::fromCodepoint(c.cp).getChars(), c.utf8) << c.cp;
}

TEST(StrTextTest, UpperAndLower) {
  // ß has no single-letter capital in the conversion and stays as it is. '@' comes right before
  // 'A' in ASCII, so it guards the edge of the letter range.
  struct Case {
    const char* text;
    const char* upper;
    const char* lower;
  } cases[] = {
      {"straße", "STRAßE", "straße"},
      {"ÀBC", "ÀBC", "àbc"},
      {"привет", "ПРИВЕТ", "привет"},
      {"ЁЛКА ёлка", "ЁЛКА ЁЛКА", "ёлка ёлка"},
      {"Съешь же ещё этих мягких французских булок",
       "СЪЕШЬ ЖЕ ЕЩЁ ЭТИХ МЯГКИХ ФРАНЦУЗСКИХ БУЛОК",
       "съешь же ещё этих мягких французских булок"},
      {"ÁÉÍÓÚ àèìòù ÄËÏÖÜ âêîôû Ññ Çç", "ÁÉÍÓÚ ÀÈÌÒÙ ÄËÏÖÜ ÂÊÎÔÛ ÑÑ ÇÇ",
       "áéíóú àèìòù äëïöü âêîôû ññ çç"},
      {"a:b<C>|@", "A:B<C>|@", "a:b<c>|@"},
      {"Hello, World! 123", "HELLO, WORLD! 123", "hello, world! 123"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(String(c.text).upper().getChars(), c.upper) << c.text;
    EXPECT_STREQ(String(c.text).lower().getChars(), c.lower) << c.text;
    // The conversion writes into the buffer, so it needs a modifiable copy. It can't change the
    // length of the std::string, so the comparison holds only if both cases of a letter take the
    // same number of bytes.
    std::string inPlace = c.text;
    String::lowerInPlace(inPlace.data());
    EXPECT_EQ(inPlace, c.lower) << c.text;
  }
  // Letters outside the table keep their case; only ASCII letters move.
  EXPECT_STREQ(String("Ýý Åå Ææ Øø Œœ Ωω").upper().getChars(), "Ýý Åå Ææ Øø Œœ Ωω");
  EXPECT_STREQ(String("Ýý Åå Ææ Øø Œœ Ωω x").lower().getChars(), "Ýý Åå Ææ Øø Œœ Ωω x");
  // Bytes of a table letter split by other bytes are not a letter.
  EXPECT_STREQ(String("\xD0" "a" "\xB0").upper().getChars(), "\xD0" "A" "\xB0");
  // The first D0 forms no letter with the second, so the scan may move on by one byte only; the
  // second then pairs with B0 and becomes D0 90.
  EXPECT_STREQ(String("\xD0\xD0\xB0").upper().getChars(), "\xD0\xD0\x90");
  EXPECT_STREQ(String("ab\xC3").upper().getChars(), "AB\xC3");
}

TEST(StrTextTest, ReplaceNoCase) {
  // Only the matched part changes: in "abcABC" the capital A between the matches keeps its case.
  // The inserted "bcBC" contains the search text twice and must not be searched again.
  struct Case {
    const char* text;
    const char* what;
    const char* with;
    const char* expected;
  } cases[] = {
      {"Hello World", "WORLD", "There", "Hello There"},
      {"aXbxc", "x", "-", "a-b-c"},
      {"ПРИВЕТ мир", "привет", "Hi", "Hi мир"},
      {"abcABC", "bc", "bcBC", "abcBCAbcBC"},
      {"abc", "", "z", "abc"},
      {"abc", "d", "z", "abc"},
      {"", "a", "z", ""},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(String(c.text).replaceNoCase(c.what, c.with).getChars(), c.expected) << c.text;
}

TEST(StrTextTest, FormatThousands) {
  // Groups of three are counted from the right and the sign is not a digit, so -123456 gets no
  // separator after the minus. INT_MIN matters because its positive value does not fit in an int,
  // so simply negating it would overflow. The separator may be several bytes long, and null or ""
  // means none.
  struct Case {
    int n;
    const char* separator;
    const char* expected;
  } cases[] = {
      {123456789, ",", "123,456,789"},
      {123456, ",", "123,456"},
      {-123456, ",", "-123,456"},
      {12, ",", "12"},
      {0, ",", "0"},
      {-1, ",", "-1"},
      {1000, ".", "1.000"},
      {-1000, "'", "-1'000"},
      {1234567, " - ", "1 - 234 - 567"},
      {INT_MAX, ",", "2,147,483,647"},
      {INT_MIN, ",", "-2,147,483,648"},
      {INT_MIN, "", "-2147483648"},
      {1234, nullptr, "1234"},
  };
  for (const Case& c : cases) EXPECT_STREQ(String::formatThousands(c.n, c.separator).getChars(), c.expected) << c.n;
}

TEST(StrTextTest, Split) {
  // Each byte of the separator text separates on its own, and runs of them, also at either end,
  // produce no empty tokens. Null falls back to a default that includes the blank, whereas ""
  // means no separators and returns the text whole.
  struct Case {
    const char* text;
    const char* separators;
    int count;
    const char* tokens;
  } cases[] = {
      {"  a   b ", " ", 2, "a|b"},
      {"", " ", 0, ""},
      {"    ", " ", 0, ""},
      {"one", " ", 1, "one"},
      {"a b", nullptr, 2, "a|b"},
      {"a,b;;c,", ",;", 3, "a|b|c"},
      {"k = v\tw", " \t", 4, "k|=|v|w"},
      {"A%B", "%", 2, "A|B"},
      {"a b", "", 1, "a b"},
  };
  for (const Case& c : cases) {
    List<String> tokens = String(c.text).split(c.separators);
    EXPECT_EQ(tokens.size(), c.count) << c.text;
    EXPECT_STREQ(joined(tokens).getChars(), c.tokens) << c.text;
  }
  EXPECT_EQ(String("x y").split().size(), 2);
}

TEST(StrTextTest, Tokenize) {
  // Each list element is one class of bytes, and bytes in no class form a further one. A token is
  // a run within a single class, so ", " splits in two under twoClasses while ".." stays together.
  List<String> blank(String(" "));
  List<String> twoClasses(String(" "), String(",."));
  struct Case {
    // A reference, so the lists above have to outlive the table.
    const List<String>& classes;
    // Bytes listed here stand alone even when repeated: "aab c" with "ab" gives a, a, b. Unlike
    // split, nothing is dropped, so the tokens put together give back the text.
    const char* singles;
    const char* text;
    int count;
    const char* tokens;
  } cases[] = {
      {blank, "\n", "hi  there\nx", 5, "hi|  |there|\n|x"},
      {blank, "\n", "", 0, ""},
      {blank, "\n", "\n\n", 2, "\n|\n"},
      {blank, "\n", " a\n\nb ", 6, " |a|\n|\n|b| "},
      {blank, "\n", "abc", 1, "abc"},
      {twoClasses, "\n", "a, b..c", 6, "a|,| |b|..|c"},
      {twoClasses, "", "x\ny", 1, "x\ny"},
      {twoClasses, nullptr, "x .y", 4, "x| |.|y"},
      {blank, "ab", "aab c", 5, "a|a|b| |c"},
  };
  for (const Case& c : cases) {
    List<String> tokens = String(c.text).tokenize(c.classes, c.singles);
    EXPECT_EQ(tokens.size(), c.count) << c.text;
    EXPECT_STREQ(joined(tokens).getChars(), c.tokens) << c.text;
  }
  // With no classes every byte outside the singles shares one class.
  EXPECT_STREQ(joined(String("a b\nc").tokenize(List<String>(), "\n")).getChars(), "a b|\n|c");
}

TEST(StrTextTest, CommonPrefix) {
  // Letters are compared without regard to case. In these rows the result keeps the spelling of
  // the text that sorts first when case is ignored, not of the first in the list: "Hidden" and
  // "hid" give "hid", and "Ap" comes from "Apple" in either order. Equal texts keep the first
  // spelling. é is C3 A9 and è is C3 A8, so comparing bytes alone would leave half a letter
  // behind.
  struct Case {
    List<String> texts;
    const char* prefix;
  } cases[] = {
      {List<String>(String("Apple"), String("APRICOT"), String("apron")), "Ap"},
      {List<String>(String("apron"), String("APRICOT"), String("Apple")), "Ap"},
      {List<String>(String("APPLE"), String("apple")), "APPLE"},
      {List<String>(String("cat"), String("dog")), ""},
      {List<String>(String("Hidden"), String("hid")), "hid"},
      {List<String>(String("Élan"), String("élite")), "Él"},
      // Letters sharing a first byte: the prefix ends before the letter.
      {List<String>(String("ПРИВЕТ"), String("привал")), "прив"},
      {List<String>(String("é"), String("è")), ""},
      {List<String>(String("xé"), String("XÉ")), "xé"},
      {List<String>(String("x"), String("")), ""},
      {List<String>(String("Solo")), "Solo"},
      {List<String>(), ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(String::commonPrefix(c.texts).getChars(), c.prefix) << joined(c.texts).getChars();
}

}  // namespace
