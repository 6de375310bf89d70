/*
 * Turns text into a queue of cleaned lines that are consumed one at a time as tokens. Text arrives
 * whole through a constructor or line by line through addLine; both routes end in appendLine,
 * which strips the comment and fills four parallel lists. nextLine takes the head off each list
 * and sets the current line, its tokens, number and place, which the getters then report. The peek
 * methods look at waiting lines without consuming them. nextLine expects a waiting line, so atEnd
 * is tested first, as readKeyValues does.
 */
#include "qel2/tokenfilereader.h"

#include <memory>

#include "qel2/error.h"
#include "qel2/trace.h"

namespace Qel {

namespace {

// Cuts the comment that starts at the first "#" not preceded by a backslash;
// "\#" becomes "#".
String removeComment(const String& piece) {
  QTRACE();
  const char* s = piece.getChars();
  int n = piece.length();
  std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(n) + 1]);
  char* out = buffer.get();
  int k = 0;
  for (int i = 0; i < n; ++i) {
    if (s[i] == '#') {
      // Testing i first keeps s[i - 1] inside the text. For a\#b#c the first "#" replaces the
      // copied backslash and the second one, which follows a "b", ends the copy, giving a#b.
      if (i == 0 || s[i - 1] != '\\') break;
      out[k - 1] = '#';  // the backslash gives way to the "#"
      continue;
    }
    out[k++] = s[i];
  }
  return String(out, k);
}

}  // namespace

TokenFileReader::TokenFileReader(const char* sChunk) : currentLineNumber(0) {
  QTRACE();
  QASSERT(sChunk);
  parse(sChunk);
}

TokenFileReader::TokenFileReader(Stream* pFile) : currentLineNumber(0) {
  QTRACE();
  QASSERT(pFile);
  int size = pFile->size();
  if (size < 0) size = 0;
  // One byte more than the stream's size leaves room for the closing 0 that parse stops at; a 0
  // byte inside the data ends the text there too.
  std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(size) + 1]);
  int got = pFile->read(size, buffer.get());
  // Only the bytes the stream delivered are text.
  if (got < 0) got = 0;
  if (got > size) got = size;
  buffer[got] = 0;
  parse(buffer.get());
}

TokenFileReader::TokenFileReader() : currentLineNumber(0) {}

TokenFileReader::~TokenFileReader() { QTRACE(); }

// Pieces are the runs between line ends (a run of line ends is one cut, so
// empty lines make no piece); each is numbered among the pieces and keeps
// the line it starts on as an editor counts lines.
void TokenFileReader::parse(const char* text) {
  QTRACE();
  int fileLine = 1;
  const char* p = text;
  for (;;) {
    while (*p == '\r' || *p == '\n') {
      // "\r\n" counts as one line end, while a lone "\r" or "\n" counts as one each.
      if (*p == '\r' && p[1] == '\n') ++p;
      ++p;
      ++fileLine;
    }
    if (!*p) break;
    const char* start = p;
    while (*p && *p != '\r' && *p != '\n') ++p;
    appendLine(String(start, static_cast<int>(p - start)), nextNumber++, -1, fileLine);
  }
  currentLine = "";
  currentLineNumber = 0;
}

// Adds one entry to each of the four lists or to none, so that the same index means the same line
// in all of them. Lines that are empty once comment and blanks are gone are dropped, which is why
// a queued line has text in it.
void TokenFileReader::appendLine(const String& piece, int number, int fileIndex, int fileLine) {
  String line = removeComment(piece).trim();
  if (line.length() == 0) return;
  lines.add(line);
  lineNumbers.add(number);
  lineFiles.add(fileIndex);
  fileLines.add(fileLine);
}

// Queues one line that may come from another file. A null or empty fileName, or one equal to the
// reader's own name, is stored as index -1, which stands for that own name.
void TokenFileReader::addLine(const String& text, const char* fileName, int fileLine) {
  QTRACE();
  int fileIndex = -1;
  if (fileName && *fileName && name != fileName) {
    // The file added last is tried first, which spares the search when successive lines come from
    // the newest file. Indices stay valid because names are only appended.
    fileIndex = fileNames.size() - 1;
    if (fileIndex < 0 || fileNames[fileIndex] != fileName) {
      fileIndex = fileNames.indexOf(String(fileName));
      if (fileIndex < 0) {
        fileNames.add(String(fileName));
        fileIndex = fileNames.size() - 1;
      }
    }
  }
  appendLine(text, nextNumber++, fileIndex, fileLine);
}

// Lines stored with index -1 look the name up when their place is asked for, so a name set after
// parsing still applies to them.
void TokenFileReader::setName(const char* fileName) { name = fileName ? fileName : ""; }

String TokenFileReader::getName() const { return name; }

// Gives "file:line", the file alone when the line is not positive, or an empty string when there
// is no file name.
String TokenFileReader::placeOf(int fileIndex, int fileLine) const {
  const String& file = fileIndex >= 0 ? fileNames[fileIndex] : name;
  if (file.length() == 0) return String();
  if (fileLine <= 0) return file;
  return String::format("%s:%d", file.getChars(), fileLine);
}

String TokenFileReader::getFileName() { return currentFile >= 0 ? fileNames[currentFile] : name; }

int TokenFileReader::getFileLine() { return currentFileLine; }

String TokenFileReader::getPlace() { return placeOf(currentFile, currentFileLine); }

int TokenFileReader::getLinesLeft() { return lines.size(); }

String TokenFileReader::peekLine(int k) { return lines.get(k); }

String TokenFileReader::peekPlace(int k) { return placeOf(lineFiles.get(k), fileLines.get(k)); }

void TokenLine::check(int index) const {
  // Index 0 is the keyword, so an index equals the number of arguments needed. For the two tokens
  // "move 3", index 2 reports that 'move' needs 2 arguments and has 1.
  if (index >= 0 && index < size()) return;
  if (index < 0 || isEmpty()) List<String>::get(index);  // the list's own error
  throwTooFewArguments(List<String>::get(0), index, size() - 1);
}

void TokenFileReader::placeError(Exception& e) { placeMessage(e, getPlace().getChars()); }

void throwTooFewArguments(const String& keyword, int needed, int has) {
  if (has < 0) has = 0;
  QTHROWF(FatalErrorException, "'%s' needs %d argument%s, has %d", keyword.getChars(), needed,
          needed == 1 ? "" : "s", has);
}

bool TokenFileReader::atEnd() {
  QTRACE();
  return lines.isEmpty();
}

// The four removals belong together: leaving one out would pair later lines with the wrong number
// or place.
void TokenFileReader::nextLine() {
  QTRACE();
  currentLine = lines.removeAt(0);
  currentLineNumber = lineNumbers.removeAt(0);
  currentFile = lineFiles.removeAt(0);
  currentFileLine = fileLines.removeAt(0);
  tokens = currentLine.split(" \t");
}

List<String>& TokenFileReader::getTokens() {
  QTRACE();
  return tokens;
}

String TokenFileReader::getLine() {
  QTRACE();
  return currentLine;
}

int TokenFileReader::getLineNumber() {
  QTRACE();
  return currentLineNumber;
}

// Joins the tokens from first onwards with single spaces, so the spacing of the original line is
// not kept. Past the last token the result is empty.
String TokenFileReader::getRestOfLine(int first) {
  QTRACE();
  if (first >= tokens.size()) return String();
  String rest = tokens.get(first);
  for (int i = first + 1; i < tokens.size(); ++i) {
    rest += " ";
    rest += tokens[i];
  }
  return rest;
}

String TokenFileReader::getToken(const List<String>& tokens, int index) {
  QTRACE();
  return tokens.get(index);
}

// Consumes the remaining lines, taking the first token as key and the second as value; further
// tokens are ignored. A line with one token throws with its place, after the lines before it have
// already been consumed.
Hash<String, String> TokenFileReader::readKeyValues() {
  QTRACE();
  Hash<String, String> values(97);
  while (!atEnd()) {
    nextLine();
    if (tokens.size() < 2)
      QTHROW_AT(getPlace().getChars(), "'%s' has no value", tokens[0].getChars());
    String value = tokens[1];
    String key = tokens[0];
    values.set(key, value);
  }
  return values;
}

}  // namespace Qel
