/*
 * Parses short scripts held in string literals and checks what the resulting tree returns when it
 * is queried by path. read() turns the text into a root object, and typed getters then take a path
 * and a default. The expectations separate three outcomes: a converted value, the default, or an
 * exception whose kind and message failure() returns as text. The tests share no state, and those
 * on variables and templates also build such objects directly, without a script.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include <qel2/error.h>

#include "failurekit.h"
#include "puzzles/treereader.h"

namespace {

using Qel::SmartPtr;

// The reader is a local and is gone on return, so the tree must stay usable through the returned
// pointer.
SmartPtr<Object> read(const char* text) {
  TreeReader reader(text);
  return reader.getRoot();
}

using failurekit::failure;

TEST(TreeValuesTest, IntAndFloatGettersLetAPresentValueDecide) {
  SmartPtr<Object> root = read("a = 12\nb = twelve\nc = -3.5\nd = \"\"\no = { x = 1 }\n");
  const struct {
    const char* path;
    int i;
    float f;
  } cases[] = {
      {"/none", 7, 7.0f}, {"/a", 12, 12.0f}, {"/b", 0, 0.0f}, {"/c", -3, -3.5f}, {"/d", 0, 0.0f},
      {"/o", 7, 7.0f},  // an object where a literal is read: the default
  };
  // The default 7 differs from the converted values, so a 7 can only be the default. "twelve"
  // gives 0 because a literal is present, even though it is no number; -3.5 read as an int is cut
  // towards zero to -3.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(root->getInt(c.path, 7), c.i);
    EXPECT_FLOAT_EQ(root->getFloat(c.path, 7.0f), c.f);
  }
  EXPECT_EQ(root->getString("/d", "def"), Qel::String(""));
  EXPECT_EQ(root->getString("/none", "def"), Qel::String("def"));
}

TEST(TreeValuesTest, BoolsAreLowerCaseWords) {
  SmartPtr<Object> root = read("t = true\ny = yes\none = 1\nf = false\nn = no\nz = 0\nY = Yes\n");
  // The default passed is the opposite of the expected result, so a getter that ignored the word
  // would fail.
  for (const char* p : {"/t", "/y", "/one"}) EXPECT_TRUE(root->getBool(p, false)) << p;
  for (const char* p : {"/f", "/n", "/z"}) EXPECT_FALSE(root->getBool(p, true)) << p;
  EXPECT_TRUE(root->getBool("/none", true));
  // A present but unknown word raises an error instead of falling back to the default.
  EXPECT_EQ(failure([&] { root->getBool("/Y", true); }), "FatalErrorException: Invalid boolean value 'Yes'");
}

TEST(TreeValuesTest, PointsRectsAndColoursComeFromArrays) {
  SmartPtr<Object> root = read(
      "r = [10.9, 20, 110.2, 220]\nback = [30, 40, 5, 6]\np = [1.5, -2]\nshort = [1]\nlit = 5\n"
      "objs = [{a = 1}, {b = 2}]\nc = [300, 2, 3]\nhuge = [-1e40, 1e40, nan, 3e9]\n");
  Rect r = root->getRect("/r", Rect());
  EXPECT_EQ(r.getLeft(), 10);
  EXPECT_EQ(r.getTop(), 20);
  EXPECT_EQ(r.getRight(), 110);
  EXPECT_EQ(r.getBottom(), 220);
  // Beyond the int range: the range's ends; not a number: 0.
  Rect huge = root->getRect("/huge", Rect());
  // The converted sides are INT_MIN, INT_MAX, 0 and INT_MAX, already in order, so none trade
  // places.
  EXPECT_EQ(huge.getLeft(), INT_MIN);
  EXPECT_EQ(huge.getRight(), 0);
  EXPECT_EQ(huge.getTop(), INT_MAX);
  EXPECT_EQ(huge.getBottom(), INT_MAX);
  Rect back = root->getRect("/back", Rect());
  // Opposite sides given in reverse are swapped: left is the smaller of 30 and 5, bottom the
  // larger of 40 and 6.
  EXPECT_EQ(back.getLeft(), 5);
  EXPECT_EQ(back.getBottom(), 40);
  Point p = root->getPoint("/p", Point());
  EXPECT_FLOAT_EQ(p.x, 1.5f);
  EXPECT_FLOAT_EQ(p.y, -2.0f);
  // Malformed values give the default.
  EXPECT_FLOAT_EQ(root->getPoint("/lit", Point(4, 4)).x, 4.0f);
  // The array has enough elements, but they are objects where numbers are needed.
  EXPECT_FLOAT_EQ(root->getPoint("/objs", Point(4, 4)).y, 4.0f);
  EXPECT_EQ(root->getRect("/lit", Rect(1, 2, 3, 4)).getRight(), 3);
  // Too few elements raise the list's error.
  EXPECT_EQ(failure([&] { root->getPoint("/short", Point()); }),
            "FatalErrorException: List index out of range : 1 (have 1)");
  Color c = root->getPath("/c")->asArray()->toColor();
  // The low eight bits are kept rather than limited to 255: 300 becomes 44.
  EXPECT_EQ(c.r, 300 & 0xFF);
  EXPECT_EQ(c.g, 2);
  EXPECT_EQ(c.a, 255);
}

TEST(TreeValuesTest, PathsFindMembersAndAddNone) {
  SmartPtr<Object> root = read("o = { x = 1, inner = { y = 2 } }\nl = 3\n");
  const struct {
    const char* path;
    bool found;
  } cases[] = {
      {"/o/x", true},   {"/o/inner/y", true}, {"Xo/x", true},   // any first letter is skipped
      {"/o/", false},   {"/o//x", false},     {"/o/nope", false}, {"/l/x", false},  // through a literal
      {"", false},      {"/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(static_cast<bool>(root->getPath(c.path)), c.found) << c.path;
  // The failed lookup of "/o/" must not leave an empty name behind in the object.
  EXPECT_FALSE(root->getPath("/o")->asObject()->has(""));
}

TEST(TreeValuesTest, GetAddsTheNameButThePathStillFindsNothing) {
  SmartPtr<Object> root = read("a = 1\n");
  EXPECT_FALSE(root->has("n"));
  EXPECT_FALSE(root->getPath("/n"));
  EXPECT_FALSE(root->has("n"));
  // This call changes the object: the name now exists with a null value, which path lookups still
  // treat as absent.
  EXPECT_FALSE(root->get("n"));
  EXPECT_TRUE(root->has("n"));
  EXPECT_FALSE(root->getPath("/n"));
  EXPECT_EQ(root->getInt("/n", 5), 5);
}

TEST(TreeValuesTest, EnumsLookUpTheWord) {
  SmartPtr<Object> root = read("m = fast\nu = slow\n");
  Qel::Hash<Qel::String, int> table(97);
  table.set("fast", 2);
  EXPECT_EQ(root->getEnum("/m", 9, table), 2);
  // Unlike a boolean, a word missing from the table quietly gives the default.
  EXPECT_EQ(root->getEnum("/u", 9, table), 9);
  EXPECT_EQ(root->getEnum("/none", 9, table), 9);
}

TEST(TreeValuesTest, VariablesFillTheirMarkersInTurn) {
  // The n-th marker filled takes the argument whose number stands n-th here. For "&&s|&s" with "s"
  // and "2", the text goes to "&s|&s", then "2|&s", then "2|s", using arguments 1, 2 and 1.
  Qel::List<int> numbers;
  numbers.add(1);
  numbers.add(2);
  numbers.add(1);
  const struct {
    const char* format;
    const char* a1;
    const char* a2;
    const char* expected;
  } cases[] = {
      {"&s_&s", "a", "b", "a_b"},
      {"no markers", "a", "b", "no markers"},
      {"&s", "x&sy", "b", "xby"},     // a marker inside an argument is filled next
      {"&&s|&s", "s", "2", "2|s"},  // "&" before the text pairs with its "s"
      {"<&s&s>", "", "b", "<b>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    Variable v(numbers, c.format);
    v.setArgument(1, c.a1);
    v.setArgument(2, c.a2);
    EXPECT_EQ(v.getValue(), Qel::String(c.expected));
  }
  // Arguments that were not set fill their markers with nothing.
  Variable unbound(numbers, "&s.&s");
  EXPECT_EQ(unbound.getValue(), Qel::String("."));
  // A filled-in text has a length limit.
  Variable big(numbers, "&s&s");
  big.setArgument(1, std::string(Variable::MAX_TEXT / 2, 'x').c_str());
  big.setArgument(2, "y");
  EXPECT_EQ(big.getValue().length(), Variable::MAX_TEXT / 2 + 1);
  // With the limit of 65536, the halves make 32768 + 32769 = 65537 bytes, one too many.
  big.setArgument(2, std::string(Variable::MAX_TEXT / 2 + 1, 'z').c_str());
  EXPECT_EQ(failure([&] { big.getValue(); }).substr(0, 62),
            "FatalErrorException: Parameter text longer than 65536 bytes: '");
  // The fourth marker asks for index 3 of a three-number list.
  Variable many(numbers, "&s&s&s&s");
  EXPECT_EQ(failure([&] { many.getValue(); }), "FatalErrorException: List index out of range : 3 (have 3)");
}

TEST(TreeValuesTest, DescriptionsAndDeepCopies) {
  SmartPtr<Object> root = read("templates = { t = { v = $1, $2 : &s } }\na = [x, [], @t(p, q)]\n");
  SmartPtr<Value> a = root->getPath("/a");
  // &s takes the first listed argument, p; q has no marker left to fill. Nested containers end
  // with their own line break, hence the one before the comma.
  EXPECT_EQ(a->toString(), Qel::String("Array[x, Array[]\n, Object: {\nv : p\n}\n]\n"));
  EXPECT_EQ(root->getPath("/templates/t/v")->toString(), Qel::String("var ($1, $2: &s)"));
  ObjectTemplate use("u");
  use.addArgument(SmartPtr<Value>(new Literal("1")));
  use.addArgument(SmartPtr<Value>(new Literal("2")));
  EXPECT_EQ(use.toString(), Qel::String("@u(1, 2)\n"));

  SmartPtr<Value> copy = a->clone();
  // Both a direct element and a member of a nested object are changed, so a shallow copy would
  // show up in the original.
  copy->asArray()->set(0, SmartPtr<Value>(new Literal("changed")));
  copy->asArray()->get(2)->asObject()->set("v", SmartPtr<Value>(new Literal("z")));
  EXPECT_EQ(a->asArray()->get(0)->toString(), Qel::String("x"));
  EXPECT_EQ(root->getString("/a/nope", "d"), Qel::String("d"));
  EXPECT_EQ(a->asArray()->get(2)->asObject()->getString("/v", ""), Qel::String("p"));
  // Reading an array outside 0 to 2 gives null here, whereas getPoint on a short array raises.
  EXPECT_FALSE(a->asArray()->get(-1));
  EXPECT_FALSE(a->asArray()->get(3));
}

}  // namespace
