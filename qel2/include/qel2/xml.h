// XMLParser: a pull reader for the small part of XML that the game's data
// files use. Each next() moves to the next item (element start, attribute,
// text, element end, comment, "<?" tag start or end); no tree is built.
#pragma once

#include <cstdint>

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
  // Names of the open elements, innermost first.
  List<String>& getElementStack();
  bool hasError() const;
  String getError() const;

 private:
  bool readTagName(bool closing);
  bool readTagEnd();
  bool readAttribute();
  bool readDelimited(const char* marker, int markerLength);
  bool stopAtEnd();

  String source;
  const char* cursor;
  int32_t nodeType;
  String name;
  String value;
  int32_t scanState;
  bool inSpecial;
  List<String> elementStack;
  String error;
  bool valueDecoded;
  bool textSeen;
};

}  // namespace Qel
