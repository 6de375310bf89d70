// TokenFileReader: splits a text into its non-empty lines (comments after an
// unescaped "#" removed, "\#" kept as "#", trimmed), each with its line number
// and its blank- or tab-separated tokens. It knows no keywords. Given the
// name of the file it read, it also tells where each line stands in it, for
// the messages of the file's readers.
#pragma once

#include <utility>

#include "qel2/error.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/str.h"
#include "qel2/stream.h"

namespace Qel {

// The tokens of one line, token 0 being its keyword. Reading a token that
// the line does not have raises the error of the file's own terms, "'keyword'
// needs 2 arguments, has 1", in place of the list's index error.
class TokenLine : public List<String> {
 public:
  TokenLine() = default;
  TokenLine(const List<String>& tokens) : List<String>(tokens) {}  // NOLINT: a line's tokens as they are
  TokenLine& operator=(const List<String>& tokens) {
    List<String>::operator=(tokens);
    return *this;
  }
  TokenLine& operator=(List<String>&& tokens) {
    List<String>::operator=(std::move(tokens));
    return *this;
  }

  String& operator[](int index) {
    check(index);
    return List<String>::operator[](index);
  }
  const String& operator[](int index) const {
    check(index);
    return List<String>::operator[](index);
  }
  String get(int index) const {
    check(index);
    return List<String>::get(index);
  }

 private:
  void check(int index) const;
};

class TokenFileReader {
 public:
  // Parses the zero-terminated text.
  explicit TokenFileReader(const char* sChunk);
  // Parses the bytes of the stream, read from its start (any stream serves).
  explicit TokenFileReader(Stream* pFile);
  // A reader without lines, to which addLine() gives them.
  TokenFileReader();
  virtual ~TokenFileReader();

  TokenFileReader(const TokenFileReader&) = delete;
  TokenFileReader& operator=(const TokenFileReader&) = delete;

  bool atEnd();
  // Moves to the next line; with no line left raises the list's index error.
  void nextLine();
  // Tokens of the current line; valid until the next nextLine().
  List<String>& getTokens();
  // The same tokens, read with the checks of TokenLine.
  TokenLine& getLineTokens() { return tokens; }
  String getLine();
  int getLineNumber();
  // Tokens first .. last joined with single blanks; empty when first is past
  // the last token.
  String getRestOfLine(int first);
  static String getToken(const List<String>& tokens, int index);
  // Every remaining line as "key value"; a key that comes again takes the
  // value of its last line.
  Hash<String, String> readKeyValues();

  // The name of the file the text came from; messages name it.
  void setName(const char* name);
  String getName() const;
  // Adds a line as it stood in the named file at the given line: its comment
  // is removed and it is trimmed; a line left empty adds nothing.
  void addLine(const String& text, const char* fileName, int fileLine);
  // The file of the current line (lines added with addLine() may come from
  // other files than the reader's own).
  String getFileName();
  // The current line's line in its file, counted from 1 as an editor counts
  // them (every line end, CR LF as one); 0 before the first line.
  int getFileLine();
  // "name:line" of the current line; the name alone before the first line;
  // empty when the reader has no name.
  String getPlace();
  // The lines not yet taken, and the text and place of the k-th of them.
  int getLinesLeft();
  String peekLine(int k);
  String peekPlace(int k);
  // Puts the current line's place in front of an error met on it.
  void placeError(Exception& e);
  // Takes every remaining line and calls f with its tokens; an error met on
  // a line is given the line's place.
  template <class F>
  void forEachLine(F f) {
    while (!atEnd()) {
      nextLine();
      try {
        f(tokens);
      } catch (Exception& e) {
        placeError(e);
        throw;
      }
    }
  }

 private:
  void parse(const char* text);
  void appendLine(const String& piece, int number, int fileIndex, int fileLine);
  String placeOf(int fileIndex, int fileLine) const;

  List<String> lines;
  List<int> lineNumbers;
  String currentLine;
  int currentLineNumber;
  TokenLine tokens;
  // Where each line of lines stands: the index of its file in fileNames (-1
  // for the reader's own name) and its line there.
  List<int> lineFiles;
  List<int> fileLines;
  List<String> fileNames;
  String name;
  int currentFile = -1;
  int currentFileLine = 0;
  int nextNumber = 0;
};

// "'keyword' needs n arguments, has m": the error of a line that has fewer
// arguments than its keyword needs (the keyword as written).
[[noreturn]] void throwTooFewArguments(const String& keyword, int needed, int has);

}  // namespace Qel
