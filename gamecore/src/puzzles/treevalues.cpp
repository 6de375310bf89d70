/*
 * Holds the behaviour of the values a tree is made of: printing, deep copying, filling in template
 * arguments and typed reading. Filling goes down through arrays and objects, hands each Variable
 * the texts of the use's arguments, and lets the container swap the Variable for a Literal with
 * the finished text. Typed reading follows a path from an Object and gives the caller's default
 * when no value of the needed kind is there. Elements and members may be null, and the methods
 * that walk them allow for that.
 */
#include "puzzles/treevalues.h"

#include <climits>
#include <string>

#include <qel2/error.h>
#include <qel2/trace.h>

// Literal

Qel::SmartPtr<Value> Literal::clone() {
  QTRACE();
  return Qel::SmartPtr<Value>(new Literal(m_sText.getChars()));
}

int Literal::toInt() const {
  QTRACE();
  return Qel::stringToInt(m_sText.getChars());
}

float Literal::toFloat() const {
  QTRACE();
  return Qel::stringToFloat(m_sText.getChars());
}

// Text other than these six spellings raises, so the default in getBool covers a missing or
// non-literal member but not a misspelt one.
bool Literal::toBool() const {
  QTRACE();
  if (m_sText == "true" || m_sText == "yes" || m_sText == "1") return true;
  if (m_sText == "false" || m_sText == "no" || m_sText == "0") return false;
  QTHROWF(Qel::FatalErrorException, "Invalid boolean value '%s'", m_sText.getChars());
}

// Variable

Variable::Variable(const Qel::List<int>& numbers, const char* format)
    : m_hArguments(97), m_lNumbers(numbers), m_sFormat(format ? format : "") {
  QTRACE();
  // Listed parameters start out empty, so one that the use passes nothing for fills its marker
  // with nothing.
  for (int i = 0; i < m_lNumbers.size(); ++i) m_hArguments.set(m_lNumbers[i], Qel::String());
}

Qel::String Variable::toString() {
  QTRACE();
  Qel::String s("var (");
  for (int i = 0; i < m_lNumbers.size(); ++i) s += Qel::String::format(i == 0 ? "$%d" : ", $%d", m_lNumbers[i]);
  s += ": ";
  s += m_sFormat;
  s += ")";
  return s;
}

// Arguments already bound are not carried over: the clone starts with empty ones, so every use of
// a template binds its own texts.
Qel::SmartPtr<Value> Variable::clone() {
  QTRACE();
  return Qel::SmartPtr<Value>(new Variable(m_lNumbers, m_sFormat.getChars()));
}

void Variable::bindArguments(ObjectTemplate* use) {
  QTRACE();
  if (!use) return;
  // Parameters count from 1, so argument 0 becomes $1. Arguments the format doesn't list are
  // stored too; getValue reads only the listed numbers.
  for (int i = 0; i < use->getArgumentCount(); ++i) {
    Qel::SmartPtr<Value> arg = use->getArgument(i);
    Literal* lit = arg ? arg->asLiteral() : nullptr;
    // An argument that is no literal passes no text.
    if (lit) setArgument(i + 1, lit->getString().getChars());
  }
}

void Variable::setArgument(int number, const char* text) {
  QTRACE();
  m_hArguments.set(number, Qel::String(text ? text : ""));
}

Qel::String Variable::getValue() {
  QTRACE();
  // Each "&s" takes the next listed parameter; a text filled in is searched
  // again, so a marker inside an argument is filled in turn. The text before
  // a filled marker holds no marker, so the search goes on from just before
  // the inserted text (a "&" there may pair with an "s" that begins it).
  std::string result(m_sFormat.getChars());
  size_t from = 0;
  int next = 0;
  for (;;) {
    size_t at = result.find("&s", from);
    if (at == std::string::npos) break;
    // Markers take the numbers in list order, not by size: with $2, $1 and the format "&s-&s", the
    // arguments a and b give "b-a". A marker that comes in with an argument uses up a number as
    // well, and more markers than numbers end in the list's range error.
    int number = m_lNumbers.get(next++);
    Qel::String text = m_hArguments.hasKey(number) ? m_hArguments.get(number) : Qel::String();
    result.replace(at, 2, text.getChars());
    // Tested after every filling, as each can add a whole argument. The number of rounds is
    // already bounded by the list of numbers.
    if (result.size() > static_cast<size_t>(MAX_TEXT))
      QTHROWF(Qel::FatalErrorException, "Parameter text longer than %d bytes: '%s'", MAX_TEXT,
              m_sFormat.getChars());
    // In "ab&&s" the marker is at 3; filled with "s" the text is "ab&s", and going on from 2 finds
    // the new marker. At 0 there is nothing before it, and subtracting would wrap the unsigned
    // index.
    from = at > 0 ? at - 1 : 0;
  }
  return Qel::String(result.c_str());
}

// Array

Qel::String Array::toString() {
  QTRACE();
  Qel::String s("Array[");
  for (int i = 0; i < m_lElements.size(); ++i) {
    Qel::SmartPtr<Value> v = m_lElements[i];
    Qel::String text = v ? v->toString() : Qel::String();
    s += Qel::String::format(i == 0 ? "%s" : ", %s", text.getChars());
  }
  s += "]\n";
  return s;
}

Qel::SmartPtr<Value> Array::clone() {
  QTRACE();
  Array* copy = new Array();
  Qel::SmartPtr<Value> result(copy);
  for (int i = 0; i < m_lElements.size(); ++i) {
    Qel::SmartPtr<Value> v = m_lElements[i];
    // Nulls are copied as nulls, so each index means the same in the copy.
    copy->add(v ? v->clone() : Qel::SmartPtr<Value>());
  }
  return result;
}

void Array::bindArguments(ObjectTemplate* use) {
  QTRACE();
  for (int i = 0; i < m_lElements.size(); ++i) {
    Qel::SmartPtr<Value> v = m_lElements[i];
    if (!v) continue;
    // Binding comes first, because getValue reads the texts it stores. The swap is made here since
    // a Variable can't replace itself in its container; afterwards the array holds plain literals
    // in those places.
    v->bindArguments(use);
    if (Variable* var = v->asVariable())
      m_lElements.set(i, Qel::SmartPtr<Value>(new Literal(var->getValue().getChars())));
  }
}

// An index out of range gives null here, while floatAt and intAt go to the list's own get and its
// range check.
Qel::SmartPtr<Value> Array::get(int index) const {
  QTRACE();
  if (index < 0 || index >= m_lElements.size()) return Qel::SmartPtr<Value>();
  return m_lElements[index];
}

float Array::floatAt(int index) const {
  Qel::SmartPtr<Value> v = m_lElements.get(index);
  Literal* lit = v ? v->asLiteral() : nullptr;
  return lit ? lit->toFloat() : 0.0f;
}

int Array::intAt(int index) const {
  Qel::SmartPtr<Value> v = m_lElements.get(index);
  Literal* lit = v ? v->asLiteral() : nullptr;
  return lit ? lit->toInt() : 0;
}

// An array shorter than n fails too; elements from n on are not looked at.
bool Array::hasLiterals(int n) const {
  QTRACE();
  if (m_lElements.size() < n) return false;
  for (int i = 0; i < n; ++i) {
    Qel::SmartPtr<Value> v = m_lElements[i];
    if (!v || !v->asLiteral()) return false;
  }
  return true;
}

Point Array::toPoint() const {
  QTRACE();
  // C++ leaves the order of evaluating arguments open, so separate statements make sure x is read,
  // and its error raised, before y.
  float x = floatAt(0);
  float y = floatAt(1);
  return Point(x, y);
}

Color Array::toColor() const {
  QTRACE();
  int r = intAt(0);
  int g = intAt(1);
  int b = intAt(2);
  // Only the low eight bits of each part stay: 256 becomes 0 and -1 becomes 255. Alpha is fixed,
  // and a fourth element is not read.
  return Color(r & 0xFF, g & 0xFF, b & 0xFF, 255);
}

// Truncated toward zero; numbers beyond the int range stop at its ends.
static int truncate(float v) {
  // NaN is the one value not equal to itself, and casting it to int is undefined.
  if (!(v == v)) return 0;
  // 2147483520 is the largest float below 2^31. From there on the result is INT_MAX, so the cast
  // below never sees a number an int can't hold.
  if (v >= 2147483520.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}

Rect Array::toRect() const {
  QTRACE();
  int l = truncate(floatAt(0));
  int t = truncate(floatAt(1));
  int r = truncate(floatAt(2));
  int b = truncate(floatAt(3));
  return Rect(l, t, r, b, true);
}

// ObjectTemplate

Qel::String ObjectTemplate::toString() {
  QTRACE();
  Qel::String s("@");
  s += m_sName;
  s += "(";
  for (int i = 0; i < m_lArguments.size(); ++i) {
    Qel::SmartPtr<Value> v = m_lArguments[i];
    Qel::String text = v ? v->toString() : Qel::String();
    s += Qel::String::format(i == 0 ? "%s" : ", %s", text.getChars());
  }
  s += ")\n";
  return s;
}

Qel::SmartPtr<Value> ObjectTemplate::clone() {
  QTRACE();
  ObjectTemplate* copy = new ObjectTemplate(m_sName.getChars());
  Qel::SmartPtr<Value> result(copy);
  for (int i = 0; i < m_lArguments.size(); ++i) {
    Qel::SmartPtr<Value> v = m_lArguments[i];
    copy->addArgument(v ? v->clone() : Qel::SmartPtr<Value>());
  }
  return result;
}

// Object

Object::Object() : m_hMembers(97) {}

Qel::String Object::toString() {
  QTRACE();
  Qel::String s("Object: {\n");
  Qel::List<Qel::String> names = m_hMembers.getKeys();
  for (int i = 0; i < names.size(); ++i) {
    Qel::SmartPtr<Value> v = m_hMembers.get(names[i]);
    Qel::String text = v ? v->toString() : Qel::String();
    s += Qel::String::format("%s : %s\n", names[i].getChars(), text.getChars());
  }
  s += "}\n";
  return s;
}

Qel::SmartPtr<Value> Object::clone() {
  QTRACE();
  Object* copy = new Object();
  Qel::SmartPtr<Value> result(copy);
  Qel::List<Qel::String> names = m_hMembers.getKeys();
  for (int i = 0; i < names.size(); ++i) {
    Qel::SmartPtr<Value> v = m_hMembers.get(names[i]);
    copy->set(names[i].getChars(), v ? v->clone() : Qel::SmartPtr<Value>());
  }
  return result;
}

void Object::bindArguments(ObjectTemplate* use) {
  QTRACE();
  // The names are listed first, since the loop replaces members. As in Array, a member must be
  // bound before its finished text is read.
  Qel::List<Qel::String> names = m_hMembers.getKeys();
  for (int i = 0; i < names.size(); ++i) {
    Qel::SmartPtr<Value> v = m_hMembers.get(names[i]);
    if (!v) continue;
    v->bindArguments(use);
    if (Variable* var = v->asVariable())
      m_hMembers.set(names[i], Qel::SmartPtr<Value>(new Literal(var->getValue().getChars())));
  }
}

bool Object::has(const char* name) const {
  QTRACE();
  return m_hMembers.hasKey(Qel::String(name ? name : ""));
}

Qel::SmartPtr<Value> Object::get(const char* name) {
  QTRACE();
  return m_hMembers[Qel::String(name ? name : "")];
}

void Object::set(const char* name, Qel::SmartPtr<Value> value) {
  QTRACE();
  m_hMembers.set(Qel::String(name ? name : ""), value);
}

// For "/a/b" it looks up a, which must be an object, and then b in it. An empty step, as in
// "/a//b" or "/a/", gives null. Array elements can't be reached by a path, because only objects
// are stepped through.
Qel::SmartPtr<Value> Object::getPath(const char* path) {
  QTRACE();
  if (!path || !*path) return Qel::SmartPtr<Value>();
  // The leading "/" is skipped whatever it is.
  Qel::String rest(Qel::String(path).midChars(1));
  Object* current = this;
  Qel::SmartPtr<Value> keep;  // holds the object being searched
  int start = 0;
  for (;;) {
    int slash = rest.findChar('/', start);
    Qel::String name = slash < 0 ? rest.mid(start) : Qel::String(rest.getChars() + start, slash - start);
    if (name.length() == 0 || !current->has(name.getChars())) return Qel::SmartPtr<Value>();
    Qel::SmartPtr<Value> v = current->m_hMembers.get(name);
    if (slash < 0) return v;
    // A step through a member that is no object finds nothing.
    current = v ? v->asObject() : nullptr;
    if (!current) return Qel::SmartPtr<Value>();
    keep = v;
    start = slash + 1;
  }
}

// The bare pointer holds no reference, so it must be used before the member is replaced or the
// tree goes; the typed getters read it at once.
Literal* Object::literalAt(const char* path) {
  Qel::SmartPtr<Value> v = getPath(path);
  // The tree keeps the value alive.
  return v ? v->asLiteral() : nullptr;
}

bool Object::getBool(const char* path, bool def) {
  QTRACE();
  Literal* lit = literalAt(path);
  return lit ? lit->toBool() : def;
}

int Object::getInt(const char* path, int def) {
  QTRACE();
  Literal* lit = literalAt(path);
  return lit ? lit->toInt() : def;
}

float Object::getFloat(const char* path, float def) {
  QTRACE();
  Literal* lit = literalAt(path);
  return lit ? lit->toFloat() : def;
}

Qel::String Object::getString(const char* path, const char* def) {
  QTRACE();
  Literal* lit = literalAt(path);
  return lit ? lit->getString() : Qel::String(def ? def : "");
}

// Two leading elements that are not both literals give the default. An array with fewer than two
// is not answered that way: it goes on to toPoint and ends in the list's range error.
Point Object::getPoint(const char* path, const Point& def) {
  QTRACE();
  Qel::SmartPtr<Value> v = getPath(path);
  Array* a = v ? v->asArray() : nullptr;
  if (!a) return def;
  if (a->size() >= 2 && !a->hasLiterals(2)) return def;
  return a->toPoint();
}

// Follows the rule of getPoint with four elements: a shorter array reaches toRect and its range
// error instead of the default.
Rect Object::getRect(const char* path, const Rect& def) {
  QTRACE();
  Qel::SmartPtr<Value> v = getPath(path);
  Array* a = v ? v->asArray() : nullptr;
  if (!a) return def;
  if (a->size() >= 4 && !a->hasLiterals(4)) return def;
  return a->toRect();
}

// Unlike getBool, a text the table doesn't know gives the default and raises nothing.
int Object::getEnum(const char* path, int def, const Qel::Hash<Qel::String, int>& table) {
  QTRACE();
  Literal* lit = literalAt(path);
  if (!lit) return def;
  Qel::String text = lit->getString();
  return table.hasKey(text) ? table.get(text) : def;
}
