// XMLParser: a pull reader for the small part of XML that the game's data
// files use. Each next() moves to the next item (element start, attribute,
// text, element end, comment, "<?" tag start or end); no tree is built.
#pragma once

#include <cstdint>
#include <vector>

#include "qel2/list.h"
#include "qel2/str.h"

namespace Qel {

class XMLParser {
 public:
  enum NodeType {
    None = 0,
    ElementStart = 1,
    Attribute = 2,
    Text = 3,
    ElementEnd = 4,
    SpecialStart = 5,
    SpecialEnd = 6,
    Comment = 7,
  };

  XMLParser();
  virtual ~XMLParser();

  XMLParser(const XMLParser&) = delete;
  XMLParser& operator=(const XMLParser&) = delete;

  // Copies the text and rewinds to its start.
  void setSource(const char* text);
  // Rewinds to the start of the same text; clears the error and the stack.
  void reset();
  // Reads the next item: false at the end of the text or on a syntax error
  // (then getError() tells why).
  bool next();

  int getNodeType() const;
  String getName() const;
  // For a text item the entity references are replaced once, on first use.
  String getValue();
  // Names of the open elements, innermost first. The list is brought up to
  // date by this call: take it again after next().
  List<String>& getElementStack();
  bool hasError() const;
  String getError() const;

  // The line (counted from 1, every line end, CR LF as one) on which the
  // current item starts.
  int getLine();
  // Where the error stands and what it is in the terms of XML, for a
  // message that names the file: "end tag </b> does not match <a> (line 3)".
  int getErrorLine() const;
  String getErrorDescription() const;

 private:
  // A stretch of text: of the source, or of an owned buffer.
  struct Span {
    const char* at = "";
    int length = 0;
  };
  bool readTagName(bool closing);
  bool readTagEnd();
  bool readAttribute();
  bool readDelimited(const char* marker, int markerLength, const char* what);
  bool stopAtEnd(const char* inside);
  bool endOfText();
  bool checkEntities(const char* start, int length);
  bool fail(const char* at, const String& message, const String& description);
  int lineAt(const char* at);
  String openElement(int index);
  String innermostName() const;
  void pop();

  String source;
  const char* cursor;
  int32_t nodeType;
  // The current item's name and value; value is the decoded text once
  // decoded, and both keep their text when a new source is set.
  Span name;
  Span value;
  String ownName;
  String ownValue;
  int32_t scanState;
  bool inSpecial;
  // The names of the open elements, outermost first, and the list handed
  // out, whose outermost listValid names are still right.
  std::vector<Span> open;
  List<String> elementStack;
  int listValid = 0;
  String error;
  bool valueDecoded;
  // The attribute names of the tag being read, and whether it is an end tag.
  std::vector<Span> tagAttributes;
  bool inEndTag = false;
  Span endTag;
  // The first byte of the source that is not part of UTF-8 text, or null.
  const char* badByte = nullptr;
  const char* itemStart = nullptr;
  // Line counting resumes from the last place counted.
  const char* countedTo = nullptr;
  int countedLine = 1;
  int errorLine = 0;
  String errorDescription;
};

}  // namespace Qel
