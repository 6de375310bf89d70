// TokenFileReader: splits a text into its non-empty lines (comments after an
// unescaped "#" removed, "\#" kept as "#", trimmed), each with its line number
// and its blank- or tab-separated tokens. It knows no keywords.
#pragma once

#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/str.h"
#include "qel2/stream.h"

namespace Qel {

class TokenFileReader {
 public:
  // Parses the zero-terminated text.
  explicit TokenFileReader(const char* sChunk);
  // Parses the bytes of the stream, read from its start (any stream serves).
  explicit TokenFileReader(Stream* pFile);
  virtual ~TokenFileReader();

  TokenFileReader(const TokenFileReader&) = delete;
  TokenFileReader& operator=(const TokenFileReader&) = delete;

  bool atEnd();
  // Moves to the next line; with no line left raises the list's index error.
  void nextLine();
  // Tokens of the current line; valid until the next nextLine().
  List<String>& getTokens();
  String getLine();
  int getLineNumber();
  // Tokens first .. last joined with single blanks; empty when first is past
  // the last token.
  String getRestOfLine(int first);
  static String getToken(const List<String>& tokens, int index);
  // Every remaining line as "key value"; a key that comes again takes the
  // value of its last line.
  Hash<String, String> readKeyValues();

 private:
  void parse(const char* text);

  List<String> lines;
  List<int> lineNumbers;
  String currentLine;
  int currentLineNumber;
  List<String> tokens;
};

}  // namespace Qel
