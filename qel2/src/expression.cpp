/*
 * Turns conditions built from names, "and", "or", "not" and parentheses into a tree of Expression
 * nodes. The text is split into tokens, which parsing takes from the head of the list while one
 * stack holds waiting operators and another finished operands; popping an operator joins its
 * operands into a new node. An error raised on the way becomes a null result with its text kept
 * for getError(). A separate walk over the tokens builds no tree and words the first fault for a
 * reader.
 */
#include "qel2/expression.h"

#include <memory>

#include "qel2/error.h"
#include "qel2/trace.h"

namespace Qel {

namespace {

// Marks the bottom of the operator stack and the start of each open parenthesis; reducing stops at
// it. A name spelled like this goes to the operand stack, so it is not taken for the marker.
const char kSentinel[] = "$$$";

// Longest condition parsed: the parser and the users' walks of the tree
// recurse once per level, and a tree is never deeper than its tokens.
constexpr int kMaxTokens = 1024;

bool isTokenSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// True for an empty token too, so that runs of blanks add no tokens.
bool isBlankToken(const String& token) {
  for (const char* p = token.getChars(); *p; ++p)
    if (!isTokenSpace(*p)) return false;
  return true;
}

// The grammar of parse(), walked without building a tree, to name the first
// thing that does not fit it.
class FaultFinder {
 public:
  explicit FaultFinder(const List<String>& tokens) : m_tokens(tokens), m_count(tokens.size()) {}

  // An empty result means no fault. expression() stops at the first token that cannot continue it,
  // so whatever is left over is the fault: in "a b" that is 'b'.
  String run() {
    if (m_count == 0) return String("the condition is empty");
    if (!expression()) return m_fault;
    if (m_at < m_count) {
      const String& left = m_tokens[m_at];
      if (left == ")") return String("')' closes no '('");
      return String::format("'%s' follows a whole condition (join them with 'and' or 'or')", left.getChars());
    }
    return String();
  }

 private:
  static bool isBinary(const String& lowered) { return lowered == "and" || lowered == "or"; }

  bool expression() {
    if (!primary()) return false;
    while (m_at < m_count && isBinary(m_tokens[m_at].lower())) {
      const String& op = m_tokens[m_at++];
      if (m_at >= m_count) return fail(String::format("'%s' must be followed by a condition", op.getChars()));
      if (!primary()) return false;
    }
    return true;
  }

  // The token at m_at is read unchecked, so each caller first makes sure that m_at is below
  // m_count.
  bool primary() {
    const String& token = m_tokens[m_at];
    const String word = token.lower();
    if (word == "(") {
      ++m_at;
      // Tested before expression() is called, which would report this ")" as one that closes
      // nothing.
      if (m_at < m_count && m_tokens[m_at] == ")") return fail(String("'()' holds no condition"));
      if (m_at >= m_count) return fail(String("'(' is not closed"));
      if (!expression()) return false;
      if (m_at >= m_count) return fail(String("'(' is not closed"));
      if (m_tokens[m_at] != ")")
        return fail(String::format("')' is missing before '%s'", m_tokens[m_at].getChars()));
      ++m_at;
      return true;
    }
    if (word == "not") {
      ++m_at;
      if (m_at >= m_count) return fail(String("'not' must be followed by a condition"));
      return primary();
    }
    if (word == ")") return fail(String("')' closes no '('"));
    if (isBinary(word))
      return fail(String::format("'%s' stands where a condition name belongs", token.getChars()));
    ++m_at;
    return true;
  }

  bool fail(const String& fault) {
    m_fault = fault;
    return false;
  }

  // Only a reference: the caller's list must outlive the finder.
  const List<String>& m_tokens;
  const int m_count;
  int m_at = 0;
  String m_fault;
};

}  // namespace

Expression::Expression(const char* text) : m_pLeft(nullptr), m_pRight(nullptr), m_sText(text) { QTRACE(); }

Expression::Expression(const char* text, Expression* operand)
    : m_pLeft(nullptr), m_pRight(operand), m_sText(text) {
  QTRACE();
}

Expression::Expression(Expression* left, const char* text, Expression* right)
    : m_pLeft(left), m_pRight(right), m_sText(text) {
  QTRACE();
}

Expression::~Expression() {
  QTRACE();
  // A node owns its operands, so deleting the root frees the whole tree.
  delete m_pLeft;
  delete m_pRight;
}

String Expression::toString() const {
  QTRACE();
  // A name prints as "<a>", an operator with its operands in brackets: "not a and b" gives "[[not
  // <a>] and <b>]".
  if (!m_pLeft && !m_pRight) return "<" + m_sText + ">";
  String right = m_pRight ? m_pRight->toString() : String();
  if (!m_pLeft) return "[" + m_sText + " " + right + "]";
  return "[" + m_pLeft->toString() + " " + m_sText + " " + right + "]";
}

ExpressionParser::ExpressionParser()
    : m_sError(), m_lTokens(), m_lOperators(), m_lOperands(), m_lBinaryOperators(String("or"), String("and")),
      m_lUnaryOperators(String("not")) {
  QTRACE();
}

ExpressionParser::~ExpressionParser() {
  QTRACE();
  m_lOperands.deleteAll();
}

const char* ExpressionParser::getError() const {
  QTRACE();
  return m_sError.getChars();
}

// The caller owns the returned tree. Null means failure, and getError() then has the reason.
Expression* ExpressionParser::parse(const char* text) {
  QTRACE();
  return parseTokens(tokenize(text));
}

String ExpressionParser::findFault(const char* text) {
  QTRACE();
  List<String> tokens = tokenize(text);
  if (tokens.size() > kMaxTokens)
    return String::format("the condition has more than %d words", kMaxTokens);
  return FaultFinder(tokens).run();
}

// Blanks separate tokens; "(" and ")" are tokens of their own.
List<String> ExpressionParser::tokenize(const char* text) {
  QTRACE();
  List<String> tokens;
  String current;
  auto finish = [&]() {
    if (!isBlankToken(current)) tokens.add(current);
    current = "";
  };
  for (const char* p = text ? text : ""; *p; ++p) {
    // Only the space character splits words. A tab or line end stays part of the word it touches,
    // and a token of nothing else is dropped by finish().
    if (*p == ' ') {
      finish();
    } else if (*p == '(' || *p == ')') {
      finish();
      tokens.add(String(*p));
    } else {
      current += *p;
    }
  }
  finish();
  return tokens;
}

Expression* ExpressionParser::parseTokens(const List<String>& tokens) {
  QTRACE();
  m_sError = "";
  m_lTokens = tokens;
  m_lOperators.clear();
  m_lOperands.deleteAll();
  m_lOperators.addHead(kSentinel);
  try {
    if (m_lTokens.size() > kMaxTokens)
      QTHROWF(FatalErrorException, "Condition too long : %d tokens (at most %d)", m_lTokens.size(), kMaxTokens);
    parseExpression();
    QASSERT(!m_lOperands.isEmpty());
  } catch (const Exception& e) {
    m_sError = String::format("%s [%s:%d]\n", e.getMessage(), e.getFile(), e.getLine());
    // Finished parts of the failed condition are still owned by the stack and must be freed here.
    m_lOperands.deleteAll();
    m_lOperators.clear();
    m_lTokens.clear();
    return nullptr;
  }
  // The caller takes the tree; a complete expression leaves exactly one
  // operand, so the rest is only a safety net.
  Expression* root = m_lOperands.removeHead();
  m_lOperands.deleteAll();
  m_lOperators.clear();
  m_lTokens.clear();
  return root;
}

// Reduces down to the nearest sentinel but leaves it on the stack; whoever pushed it takes it off.
void ExpressionParser::parseExpression() {
  QTRACE();
  for (;;) {
    parsePrimary();
    if (m_lTokens.isEmpty() || !isBinaryOperator(m_lTokens.getHead().lower())) break;
    pushOperator(m_lTokens.removeHead());
  }
  for (;;) {
    QASSERT(!m_lOperators.isEmpty());
    if (m_lOperators.getHead() == kSentinel) return;
    popOperator();
  }
}

void ExpressionParser::parsePrimary() {
  QTRACE();
  QASSERT(!m_lTokens.isEmpty());
  String token = m_lTokens.removeHead().lower();
  if (token == "(") {
    // Fences off the operators before the parenthesis. In "a and (b or c)" the "or" meets the
    // sentinel instead of the "and", so the result is "[<a> and [<b> or <c>]]".
    m_lOperators.addHead(kSentinel);
    parseExpression();
    expect(")");
    QASSERT(!m_lOperators.isEmpty());
    m_lOperators.removeHead();
  } else if (isUnaryOperator(token)) {
    // The operator waits on the stack until its operand is complete, so "not not a" is joined from
    // the inside out.
    pushOperator(token);
    parsePrimary();
  } else {
    // Names are stored in lower case, while binary operators keep their spelling: "A AND B" prints
    // as "[<a> AND <b>]".
    m_lOperands.addHead(new Expression(token.getChars()));
  }
}

void ExpressionParser::expect(const char* word) {
  QTRACE();
  String token = m_lTokens.get(0);
  m_lTokens.removeHead();
  if (token != word) QTHROWF(FatalErrorException, "Expected '%s', got '%s'", word, token.getChars());
}

// A binary operator first reduces the stacked operators that bind at least as
// tightly: "not" and "and" (in any letter case). "or" and the sentinel stay.
void ExpressionParser::pushOperator(const String& op) {
  QTRACE();
  if (isBinaryOperator(op.lower())) {
    while (!m_lOperators.isEmpty()) {
      String top = m_lOperators.getHead();
      // In "a and b or c" the "or" reduces the "and" first, giving "[[<a> and <b>] or <c>]". In "a
      // or b and c" the "or" stays below the "and", giving "[<a> or [<b> and <c>]]". A chain of
      // "or" therefore groups from the right.
      if (top != "not" && top.lower() != "and") break;
      popOperator();
    }
  }
  m_lOperators.addHead(op);
}

void ExpressionParser::popOperator() {
  QTRACE();
  QASSERT(!m_lOperators.isEmpty());
  if (isBinaryOperator(m_lOperators.getHead().lower())) {
    QASSERT(!m_lOperands.isEmpty());
    // The right operand was pushed last and comes off first. The smart pointer frees it if the
    // check for a left operand raises.
    std::unique_ptr<Expression> right(m_lOperands.removeHead());
    QASSERT(!m_lOperands.isEmpty());
    Expression* left = m_lOperands.removeHead();
    String word = m_lOperators.removeHead();
    m_lOperands.addHead(new Expression(left, word.getChars(), right.release()));
  } else {
    QASSERT(!m_lOperands.isEmpty());
    Expression* operand = m_lOperands.removeHead();
    String word = m_lOperators.removeHead();
    m_lOperands.addHead(new Expression(word.getChars(), operand));
  }
}

// The lists hold lower-case words, so the callers lower the word before asking.
bool ExpressionParser::isBinaryOperator(const String& word) const {
  QTRACE();
  return m_lBinaryOperators.containsValue(word);
}

bool ExpressionParser::isUnaryOperator(const String& word) const {
  QTRACE();
  return m_lUnaryOperators.containsValue(word);
}

}  // namespace Qel
