/*
 * Checks the parser for conditions built from names, "and", "or", "not" and parentheses. Good
 * input is compared through the text form of the tree that parse() returns, and bad input through
 * the null result and the text left in getError(). Two tables of cases feed the parameterised
 * tests, and the single tests at the end cover reuse of a parser and the layout of the nodes. A
 * returned tree belongs to the caller, who deletes its root.
 */
#include <gtest/gtest.h>

#include <string>

#include "qel2/expression.h"

using Qel::Expression;
using Qel::ExpressionParser;

namespace {

// In the expected text a name is written <a>, a negation [not x] and a pair [x op y], so the
// brackets show the grouping that the parser chose.
struct ParseCase {
  const char* text;
  const char* tree;
};

class ExpressionTrees : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ExpressionTrees, ToString) {
  ExpressionParser parser;
  Expression* root = parser.parse(GetParam().text);
  ASSERT_NE(root, nullptr) << GetParam().text << ": " << parser.getError();
  // The error text must be empty after a success, since callers can read it at any time.
  EXPECT_STREQ(parser.getError(), "");
  EXPECT_STREQ(root->toString().getChars(), GetParam().tree) << GetParam().text;
  delete root;
}

// Names are lowercased and so is "not", but "and" and "or" keep the letter case of the input. A
// chain of "and" groups to the left, [[a and b] and c], whereas a chain of "or" groups to the
// right, [a or [b or c]]. A tab is part of a name, so "a\tand b" parses as one name and the
// leftover "b" is ignored.
INSTANTIATE_TEST_SUITE_P(
    Precedence, ExpressionTrees,
    ::testing::Values(ParseCase{"a", "<a>"}, ParseCase{"Door_Open", "<door_open>"},
                      ParseCase{"not a and b", "[[not <a>] and <b>]"},
                      ParseCase{"A AND NOT b", "[<a> AND [not <b>]]"},
                      ParseCase{"a and not b", "[<a> and [not <b>]]"}, ParseCase{"not not a", "[not [not <a>]]"},
                      ParseCase{"a and b or c", "[[<a> and <b>] or <c>]"},
                      ParseCase{"a or b and c", "[<a> or [<b> and <c>]]"},
                      ParseCase{"a or b or c", "[<a> or [<b> or <c>]]"},
                      ParseCase{"a and b and c", "[[<a> and <b>] and <c>]"},
                      ParseCase{"a or b and not c", "[<a> or [<b> and [not <c>]]]"},
                      ParseCase{"(a or b) and c", "[[<a> or <b>] and <c>]"},
                      ParseCase{"not (a or b)", "[not [<a> or <b>]]"},
                      ParseCase{"not(a)and b", "[[not <a>] and <b>]"},
                      ParseCase{"a or (b or c) and d", "[<a> or [[<b> or <c>] and <d>]]"},
                      ParseCase{"((a))", "<a>"},
                      // "and" binds tighter than "or" in any letter case.
                      ParseCase{"a AND b or c", "[[<a> AND <b>] or <c>]"},
                      ParseCase{"a And b OR c and d", "[[<a> And <b>] OR [<c> and <d>]]"},
                      ParseCase{"NOT a Or b", "[[not <a>] Or <b>]"},
                      // Only blanks and parentheses separate tokens; leftovers are ignored.
                      ParseCase{"x:1", "<x:1>"}, ParseCase{"tag:door", "<tag:door>"},
                      ParseCase{"a\tand b", "<a\tand>"}, ParseCase{"a b", "<a>"}, ParseCase{"a xor b", "<a>"},
                      ParseCase{"a)", "<a>"}, ParseCase{"  a   or  b ", "[<a> or <b>]"}));

struct ErrorCase {
  const char* text;
  const char* message;
  const char* file;  // the source whose check failed
};

class ExpressionErrors : public ::testing::TestWithParam<ErrorCase> {};

// Failures return null with "<message> [<file>:<line>]\n"; the partial trees
// are freed (the sanitizer build checks for leaks).
TEST_P(ExpressionErrors, Message) {
  ExpressionParser parser;
  EXPECT_EQ(parser.parse(GetParam().text), nullptr) << GetParam().text;
  std::string error = parser.getError();
  // Adding the opening bracket makes the whole message count: a longer one that merely starts the
  // same would not match.
  std::string prefix = std::string(GetParam().message) + " [";
  EXPECT_EQ(error.substr(0, prefix.size()), prefix) << GetParam().text << ": " << error;
  EXPECT_NE(error.find(GetParam().file), std::string::npos) << error;
  // Has to stop the test, because size() - 2 would wrap round on a shorter string and substr()
  // would throw.
  ASSERT_GE(error.size(), 2u);
  // The number after the file name is not compared, so the checked sources can change without
  // breaking these cases.
  EXPECT_EQ(error.substr(error.size() - 2), "]\n");
}

// Three kinds of failure. An operand that is absent trips the assertion on the empty token list, a
// wrong token where the bracket should close gives "Expected ')'", and running out of tokens at
// that point gives the list's index error. "()" ends in the index error too, unlike "(" alone.
INSTANTIATE_TEST_SUITE_P(
    BadConditions, ExpressionErrors,
    ::testing::Values(ErrorCase{"", "Assertion failed : !m_lTokens.isEmpty()", "expression.cpp:"},
                      ErrorCase{"   ", "Assertion failed : !m_lTokens.isEmpty()", "expression.cpp:"},
                      ErrorCase{"a and", "Assertion failed : !m_lTokens.isEmpty()", "expression.cpp:"},
                      ErrorCase{"a or b and not", "Assertion failed : !m_lTokens.isEmpty()", "expression.cpp:"},
                      ErrorCase{"not", "Assertion failed : !m_lTokens.isEmpty()", "expression.cpp:"},
                      ErrorCase{"(", "Assertion failed : !m_lTokens.isEmpty()", "expression.cpp:"},
                      ErrorCase{"a and (b or", "Assertion failed : !m_lTokens.isEmpty()", "expression.cpp:"},
                      ErrorCase{"(a b)", "Expected ')', got 'b'", "expression.cpp:"},
                      ErrorCase{"x or (a and b c)", "Expected ')', got 'c'", "expression.cpp:"},
                      ErrorCase{"(a", "List index out of range : 0 (have 0)", "list_impl.h:"},
                      ErrorCase{"not (a or b", "List index out of range : 0 (have 0)", "list_impl.h:"},
                      ErrorCase{"()", "List index out of range : 0 (have 0)", "list_impl.h:"}));

// A failed parse must leave neither tokens nor error text behind for the next one. Trees are
// independent of the parser, so both can be held at once and are deleted separately.
TEST(ExpressionTest, ParserIsReusedAfterAFailure) {
  ExpressionParser parser;
  EXPECT_EQ(parser.parse("a and (b or c"), nullptr);
  EXPECT_STRNE(parser.getError(), "");
  Expression* root = parser.parse("a or b");
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(parser.getError(), "");
  Expression* second = parser.parse("not c");
  ASSERT_NE(second, nullptr);
  // The first tree is still intact after the parser moved on.
  EXPECT_STREQ(root->toString().getChars(), "[<a> or <b>]");
  EXPECT_STREQ(second->toString().getChars(), "[not <c>]");
  delete root;
  delete second;
}

TEST(ExpressionTest, NodeShapesAndTexts) {
  ExpressionParser parser;
  Expression* root = parser.parse("A OR NOT B");
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->m_sText.getChars(), "OR");
  ASSERT_NE(root->m_pLeft, nullptr);
  // A name is a leaf with both children null.
  EXPECT_EQ(root->m_pLeft->m_pLeft, nullptr);
  EXPECT_EQ(root->m_pLeft->m_pRight, nullptr);
  EXPECT_STREQ(root->m_pLeft->m_sText.getChars(), "a");
  Expression* unary = root->m_pRight;
  ASSERT_NE(unary, nullptr);
  // A negation keeps its operand on the right and leaves the left child null, which tells it apart
  // from a pair.
  EXPECT_EQ(unary->m_pLeft, nullptr);
  EXPECT_STREQ(unary->m_sText.getChars(), "not");
  ASSERT_NE(unary->m_pRight, nullptr);
  EXPECT_STREQ(unary->m_pRight->m_sText.getChars(), "b");
  delete root;  // frees the whole tree
}

}  // namespace
