// The values of a tree file: literals, parameter references, arrays, objects
// with named members and template uses, all reference counted and shared.
// Objects read their settings through slash paths and typed getters; a
// missing or malformed value gives the getter's default.
#pragma once

#include <qel2/hash.h>
#include <qel2/list.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "core/color.h"
#include "core/point.h"
#include "graphics/rect.h"

class Literal;
class Variable;
class Array;
class Object;
class ObjectTemplate;

class Value : public virtual Qel::RefCountedObject {
 public:
  ~Value() override = default;

  // A description for diagnostics.
  virtual Qel::String toString() = 0;
  // A deep copy.
  virtual Qel::SmartPtr<Value> clone() = 0;
  // Takes the arguments of a template use into the value.
  virtual void bindArguments(ObjectTemplate* use) = 0;

  virtual Object* asObject() { return nullptr; }
  virtual Array* asArray() { return nullptr; }
  virtual Literal* asLiteral() { return nullptr; }
  virtual Variable* asVariable() { return nullptr; }
  virtual ObjectTemplate* asTemplate() { return nullptr; }
};

class Literal : public Value {
 public:
  explicit Literal(const char* text) : m_sText(text ? text : "") {}

  Qel::String toString() override { return m_sText; }
  Qel::SmartPtr<Value> clone() override;
  void bindArguments(ObjectTemplate*) override {}
  Literal* asLiteral() override { return this; }

  Qel::String getString() const { return m_sText; }
  int toInt() const;
  float toFloat() const;
  // "true", "yes", "1" and "false", "no", "0"; any other text raises.
  bool toBool() const;

 private:
  Qel::String m_sText;
};

// A parameter reference inside a template body: "&s" markers of the format
// take the texts of the listed parameters in turn.
class Variable : public Value {
 public:
  // Longest text a reference may fill in.
  static constexpr int MAX_TEXT = 64 * 1024;

  Variable(const Qel::List<int>& numbers, const char* format);

  Qel::String toString() override;
  Qel::SmartPtr<Value> clone() override;
  void bindArguments(ObjectTemplate* use) override;
  Variable* asVariable() override { return this; }

  void setArgument(int number, const char* text);
  Qel::String getValue();

 private:
  Qel::Hash<int, Qel::String> m_hArguments;
  Qel::List<int> m_lNumbers;
  Qel::String m_sFormat;
};

class Array : public Value {
 public:
  Qel::String toString() override;
  Qel::SmartPtr<Value> clone() override;
  void bindArguments(ObjectTemplate* use) override;
  Array* asArray() override { return this; }

  int size() const { return m_lElements.size(); }
  // The element, or null outside the array.
  Qel::SmartPtr<Value> get(int index) const;
  void add(Qel::SmartPtr<Value> value) { m_lElements.add(value); }
  void set(int index, Qel::SmartPtr<Value> value) { m_lElements.set(index, value); }

  // Too few elements raise the list's range error; an element that is no
  // literal reads as 0.
  Point toPoint() const;
  Color toColor() const;
  Rect toRect() const;
  // Whether the first n elements are all literals.
  bool hasLiterals(int n) const;

 private:
  float floatAt(int index) const;
  int intAt(int index) const;

  Qel::List<Qel::SmartPtr<Value>> m_lElements;
};

// A use of a named template with its arguments.
class ObjectTemplate : public Value {
 public:
  explicit ObjectTemplate(const char* name) : m_sName(name ? name : "") {}

  Qel::String toString() override;
  Qel::SmartPtr<Value> clone() override;
  void bindArguments(ObjectTemplate*) override {}
  ObjectTemplate* asTemplate() override { return this; }

  Qel::String getName() const { return m_sName; }
  void addArgument(Qel::SmartPtr<Value> value) { m_lArguments.add(value); }
  Qel::SmartPtr<Value> getArgument(int index) const { return m_lArguments.get(index); }
  int getArgumentCount() const { return m_lArguments.size(); }

 private:
  Qel::String m_sName;
  Qel::List<Qel::SmartPtr<Value>> m_lArguments;
};

class Object : public Value {
 public:
  using Members = Qel::Hash<Qel::String, Qel::SmartPtr<Value>>;

  Object();

  Qel::String toString() override;
  Qel::SmartPtr<Value> clone() override;
  void bindArguments(ObjectTemplate* use) override;
  Object* asObject() override { return this; }

  bool has(const char* name) const;
  // The member's value; an absent name is added with no value.
  Qel::SmartPtr<Value> get(const char* name);
  void set(const char* name, Qel::SmartPtr<Value> value);
  Members getMembers() const { return m_hMembers; }
  // Member names in the member table's order.
  Qel::List<Qel::String> getNames() const { return m_hMembers.getKeys(); }

  // The value at a path such as "/puzzle/pieces", or null; adds no members.
  Qel::SmartPtr<Value> getPath(const char* path);

  bool getBool(const char* path, bool def);
  int getInt(const char* path, int def);
  float getFloat(const char* path, float def);
  Qel::String getString(const char* path, const char* def);
  Point getPoint(const char* path, const Point& def);
  Rect getRect(const char* path, const Rect& def);
  int getEnum(const char* path, int def, const Qel::Hash<Qel::String, int>& table);

 private:
  Literal* literalAt(const char* path);

  Members m_hMembers;
};
