// XMLNode: one element of a small XML tree (name, text, attributes and
// children in file order), built from the foundation's pull parser.
#pragma once

#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/refcount.h"
#include "qel2/str.h"

class XMLNode : public Qel::RefCountedObject {
 public:
  explicit XMLNode(const char* name);
  ~XMLNode() override;

  XMLNode(const XMLNode&) = delete;
  XMLNode& operator=(const XMLNode&) = delete;

  const Qel::String& getName() const { return m_sName; }
  const Qel::String& getText() const { return m_sText; }
  void setText(const char* text) { m_sText = text; }
  XMLNode* getParent() const { return m_pParent; }

  // "" when the attribute is absent.
  Qel::String getAttribute(const char* name) const;
  bool hasAttribute(const char* name) const;
  void setAttribute(const char* name, const char* value);

  // Appends the child and makes this node its parent.
  void addChild(Qel::SmartPtr<XMLNode> child);
  int getChildCount() const { return m_lChildren.size(); }
  Qel::SmartPtr<XMLNode> getChild(int index) const { return m_lChildren.get(index); }
  const Qel::List<Qel::SmartPtr<XMLNode>>& getChildren() const { return m_lChildren; }
  // The first child with exactly that name, or null.
  Qel::SmartPtr<XMLNode> findChild(const char* name) const;

  // The line of the element's start tag (0 for the document node), and the
  // file that the document node was read from.
  int getLine() const { return m_iLine; }
  void setLine(int line) { m_iLine = line; }
  void setFile(const char* file) { m_sFile = file; }
  // "file:line" of the element, "file" for the document node, for messages.
  Qel::String getPlace() const;

 private:
  Qel::String m_sName;
  Qel::String m_sFile;
  int m_iLine = 0;
  Qel::String m_sText;
  XMLNode* m_pParent = nullptr;
  Qel::List<Qel::SmartPtr<XMLNode>> m_lChildren;
  Qel::Hash<Qel::String, Qel::String> m_hAttributes;
};

// The document node "root" holding the elements of the text. A text that
// is not well-formed XML raises a FatalErrorException that names the file
// (when given), the line and the fault.
Qel::SmartPtr<XMLNode> buildXMLTree(const char* text, const char* fileName = "");
// The same for a resource of the application (ResourceException when none).
Qel::SmartPtr<XMLNode> loadXMLTree(const char* resourceName);
