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
  std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(size) + 1]);
  int got = pFile->read(size, buffer.get());
  // Only the bytes the stream delivered are text.
  if (got < 0) got = 0;
  if (got > size) got = size;
  buffer[got] = 0;
  parse(buffer.get());
}

TokenFileReader::~TokenFileReader() { QTRACE(); }

void TokenFileReader::parse(const char* text) {
  QTRACE();
  List<String> pieces = String(text).split("\r\n");
  int count = pieces.size();
  for (int number = 0; number < count; ++number) {
    String line = removeComment(pieces[number]).trim();
    if (line.length() == 0) continue;
    lines.add(line);
    lineNumbers.add(number);
  }
  currentLine = "";
  currentLineNumber = 0;
}

bool TokenFileReader::atEnd() {
  QTRACE();
  return lines.isEmpty();
}

void TokenFileReader::nextLine() {
  QTRACE();
  currentLine = lines.removeAt(0);
  currentLineNumber = lineNumbers.removeAt(0);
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

Hash<String, String> TokenFileReader::readKeyValues() {
  QTRACE();
  Hash<String, String> values(97);
  while (!atEnd()) {
    nextLine();
    String value = tokens[1];
    String key = tokens[0];
    values.set(key, value);
  }
  return values;
}

}  // namespace Qel
