// Condition expressions: words joined with "and", "or", "not" and
// parentheses, parsed into a tree of Expression nodes. The library gives the
// names no meaning; users walk the tree themselves.
#pragma once

#include "qel2/list.h"
#include "qel2/str.h"

namespace Qel {

// A tree node: a leaf (both children null), a "not" node (only m_pRight) or a
// binary "and"/"or" node (both). A node owns its children: deleting the root
// frees the whole tree, so users never delete a child themselves.
class Expression {
 public:
  explicit Expression(const char* text);
  Expression(const char* text, Expression* operand);
  Expression(Expression* left, const char* text, Expression* right);
  virtual ~Expression();

  Expression(const Expression&) = delete;
  Expression& operator=(const Expression&) = delete;

  // "<name>", "[word operand]" or "[left word right]", recursively.
  String toString() const;

  Expression* m_pLeft;
  Expression* m_pRight;
  String m_sText;
};

class ExpressionParser {
 public:
  ExpressionParser();
  virtual ~ExpressionParser();

  ExpressionParser(const ExpressionParser&) = delete;
  ExpressionParser& operator=(const ExpressionParser&) = delete;

  // A new tree owned by the caller, or null when the text is not a valid
  // condition (getError() tells why).
  Expression* parse(const char* text);
  // Error text of the last parse; empty after a success.
  const char* getError() const;
  // What keeps the text from being one whole condition, in the words of a
  // condition ("'and' must be followed by a condition"), or empty when it is
  // one. Stricter than parse(): words left over after a whole condition,
  // and "and" or "or" where a name belongs, are faults too.
  String findFault(const char* text);

 private:
  List<String> tokenize(const char* text);
  Expression* parseTokens(const List<String>& tokens);
  void parseExpression();
  void parsePrimary();
  void expect(const char* word);
  void pushOperator(const String& op);
  void popOperator();
  bool isBinaryOperator(const String& word) const;
  bool isUnaryOperator(const String& word) const;

  String m_sError;
  List<String> m_lTokens;
  List<String> m_lOperators;
  List<Expression*> m_lOperands;
  List<String> m_lBinaryOperators;
  List<String> m_lUnaryOperators;
};

}  // namespace Qel
