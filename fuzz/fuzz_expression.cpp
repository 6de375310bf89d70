// Condition expressions: any text parses to a tree or to an error text, and
// never escapes parse with an exception.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "qel2/expression.h"

namespace {

int countNodes(const Qel::Expression* node) {
  if (!node) return 0;
  // A node with only a left operand is never built.
  if (node->m_pLeft && !node->m_pRight) __builtin_trap();
  return 1 + countNodes(node->m_pLeft) + countNodes(node->m_pRight);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Qel::ExpressionParser parser;
  // One parser serves many conditions: parse a prefix, then the whole text.
  for (const std::string& condition : {text.substr(0, size / 2), text}) {
    std::unique_ptr<Qel::Expression> root(parser.parse(condition.c_str()));
    if (root) {
      if (parser.getError()[0] != 0) __builtin_trap();
      (void)countNodes(root.get());
      (void)root->toString().length();
    } else if (parser.getError()[0] == 0) {
      __builtin_trap();
    }
  }
  return 0;
}
