// TreeReader: reads the text of a tree file into a root Object. The text is
// cut into tokens, the tokens are parsed into values, and template uses are
// replaced by bound copies of their definitions, all in the constructor.
#pragma once

#include <unordered_map>
#include <vector>

#include <qel2/hash.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "puzzles/treevalues.h"

class TreeReader {
 public:
  // Deepest nesting of objects, arrays and template uses, also after
  // templates are filled in.
  static constexpr int MAX_DEPTH = 200;
  // Most values that filling in templates may make in one text.
  static constexpr int MAX_FILLED_VALUES = 32768;
  // Most bytes of text that filling in templates may make in one text.
  static constexpr int MAX_FILLED_BYTES = 16 * 1024 * 1024;

  enum TokenKind {
    TOKEN_NONE = 0,
    TOKEN_COMMENT = 1,
    TOKEN_WORD = 2,
    TOKEN_STRING = 3,
    TOKEN_OPEN_BRACE = 4,
    TOKEN_CLOSE_BRACE = 5,
    TOKEN_OPEN_BRACKET = 6,
    TOKEN_CLOSE_BRACKET = 7,
    TOKEN_OPEN_PAREN = 8,
    TOKEN_CLOSE_PAREN = 9,
    TOKEN_COMMA = 10,
    TOKEN_LINE_END = 11,
    TOKEN_EQUALS = 12,
    TOKEN_COLON = 13,
    TOKEN_PARAMETER = 14,
    TOKEN_TEMPLATE = 15,
  };

  struct Token {
    int kind = TOKEN_NONE;
    Qel::String text;
    // The line of the text the token starts on, counted from 1.
    int line = 0;
  };

  using TemplateTable = Qel::Hash<Qel::String, Qel::SmartPtr<Object>>;

  // Null text raises "Assertion failed : sChunk". Errors name the file
  // (when given) and the line: "pieces.txt:12: ...".
  explicit TreeReader(const char* sChunk, const char* fileName = "");
  virtual ~TreeReader();

  TreeReader(const TreeReader&) = delete;
  TreeReader& operator=(const TreeReader&) = delete;

  Qel::SmartPtr<Object> getRoot() { return m_pRoot; }

  // The tokens, for the tests.
  int getTokenCount() const { return static_cast<int>(m_lTokens.size()); }
  const Token& getToken(int index) const { return *m_lTokens[index]; }

 private:
  void deleteTokens();

  // Tokenizer.
  void tokenize();
  Qel::String readChar();
  void putBackChar() { --m_iCharacterPosition; }
  bool hasChar() const { return m_iCharacterPosition < m_iCharacterCount; }
  void finishToken();

  // Token reading.
  Token* take();
  void putBack() { --m_iCursor; }
  void skipBoth();
  void skipComments();

  // Parser.
  void parseRoot();
  void parseMember(Object* object);
  Qel::SmartPtr<Value> parseValue();
  Qel::SmartPtr<Value> parseObject();
  Qel::SmartPtr<Value> parseArray();
  Qel::SmartPtr<Value> parseLiteral();
  Qel::SmartPtr<Value> parseVariable();
  Qel::SmartPtr<Value> parseTemplateUse();
  void reportParseError(int line);
  // "file:line", or "line n" without a file name.
  Qel::String placeAt(int line) const;
  // The error of a construct still open when the tokens run out.
  [[noreturn]] void endedInside();

  // Templates.
  void parseTemplates(Object* object, TemplateTable& table);
  Qel::SmartPtr<Value> expand(Value* value, const TemplateTable& table, int depth);
  void expandMembers(Object* object, const TemplateTable& table, int depth);
  void expandElements(Array* array, const TemplateTable& table, int depth);

  Qel::String m_sText;
  Qel::String m_sFileName;
  std::vector<int> m_lCharStarts;  // byte offset of each character, then the end
  std::vector<int> m_lCharLines;   // the line of each character
  // What is open while parsing ("'{'", "member 'x'") and its line; and the
  // line of each template use.
  std::vector<std::pair<Qel::String, int>> m_lOpen;
  std::unordered_map<const Value*, int> m_hUseLines;
  Token* m_pCurrent = nullptr;
  int m_iCharacterCount = 0;
  int m_iCharacterPosition = 0;
  std::vector<Token*> m_lTokens;
  int m_iTokenCount = 0;
  int m_iCursor = 0;
  int m_iDepth = 0;
  int m_iFilledValues = 0;
  long m_lFilledBytes = 0;
  Qel::SmartPtr<Object> m_pRoot;
};
