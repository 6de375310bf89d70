/*
 * Turns the events of a pull parser into a tree of nodes. buildXMLTree keeps one current node: a
 * start event adds a child and steps into it, attributes and text go to it, and an end event steps
 * back to its parent. Counted pointers lead down to the children and plain pointers lead up, so
 * the tree has no reference cycle.
 */
#include "screens/xmlnode.h"

#include "core/gameapp.h"
#include "qel2/xml.h"

using Qel::SmartPtr;
using Qel::String;

XMLNode::XMLNode(const char* name) : m_sName(name), m_hAttributes(97) {}

XMLNode::~XMLNode() {
  // A child held elsewhere can outlive this node, and its plain parent pointer would then dangle.
  for (int i = 0; i < m_lChildren.size(); ++i) m_lChildren[i]->m_pParent = nullptr;
}

String XMLNode::getAttribute(const char* name) const {
  String key(name);
  if (!m_hAttributes.hasKey(key)) return String();
  return m_hAttributes.get(key);
}

bool XMLNode::hasAttribute(const char* name) const { return m_hAttributes.hasKey(String(name)); }

void XMLNode::setAttribute(const char* name, const char* value) { m_hAttributes.set(String(name), String(value)); }

void XMLNode::addChild(SmartPtr<XMLNode> child) {
  QTRACE();
  child->m_pParent = this;
  m_lChildren.add(child);
}

SmartPtr<XMLNode> XMLNode::findChild(const char* name) const {
  for (int i = 0; i < m_lChildren.size(); ++i) {
    if (m_lChildren[i]->m_sName == name) return m_lChildren[i];
  }
  return SmartPtr<XMLNode>();
}

String XMLNode::getPlace() const {
  const XMLNode* document = this;
  while (document->m_pParent) document = document->m_pParent;
  if (m_iLine <= 0) return document->m_sFile;
  if (document->m_sFile.length() == 0) return String::format("line %d", m_iLine);
  return String::format("%s:%d", document->m_sFile.getChars(), m_iLine);
}

SmartPtr<XMLNode> buildXMLTree(const char* text, const char* fileName) {
  QTRACE();
  SmartPtr<XMLNode> root(new XMLNode("root"));
  root->setFile(fileName ? fileName : "");
  // A plain pointer is enough, because root or the child list of a parent keeps the current node
  // alive.
  XMLNode* current = root.get();
  Qel::XMLParser parser;
  parser.setSource(text ? text : "");
  while (parser.next()) {
    switch (parser.getNodeType()) {
      case Qel::XMLParser::ElementStart:
      case Qel::XMLParser::SpecialStart: {
        SmartPtr<XMLNode> node(new XMLNode(parser.getName().getChars()));
        node->setLine(parser.getLine());
        current->addChild(node);
        current = node.get();
        break;
      }
      case Qel::XMLParser::Attribute:
        current->setAttribute(parser.getName().getChars(), parser.getValue().getChars());
        break;
      case Qel::XMLParser::Text:
        // A further text event for the same element replaces the earlier text.
        current->setText(parser.getValue().getChars());
        break;
      case Qel::XMLParser::ElementEnd:
      case Qel::XMLParser::SpecialEnd:
        // The document node has no parent, so current can't climb above it and become null.
        if (current->getParent()) current = current->getParent();
        break;
      default:
        break;
    }
  }
  // The end of the loop alone doesn't tell a complete text from a broken one. On an error the
  // throw also drops the partly built tree.
  if (parser.hasError()) {
    String place = fileName && *fileName ? String::format("%s:%d", fileName, parser.getErrorLine())
                                         : String::format("line %d", parser.getErrorLine());
    QTHROW_AT(place.getChars(), "%s", parser.getErrorDescription().getChars());
  }
  return root;
}

SmartPtr<XMLNode> loadXMLTree(const char* resourceName) {
  QTRACE();
  SmartPtr<Qel::Resource> resource = GameApp::getInstance()->getResource(resourceName);
  String text = resource->toString();
  return buildXMLTree(text.getChars(), resourceName);
}
