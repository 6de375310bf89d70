// Tree files: any text read as a puzzle script, then every member walked
// with every getter, described and copied.
#include <cstddef>
#include <cstdint>
#include <string>

#include "puzzles/treereader.h"
#include "qel2/error.h"

namespace {

void walkValue(Value* value);

// Each getter on one path; only the boolean and the arrays' element counts
// may raise.
void readAll(Object* object, const Qel::String& path) {
  static Qel::Hash<Qel::String, int>* table = [] {
    auto* t = new Qel::Hash<Qel::String, int>(97);
    t->set("fast", 1);
    t->set("1", 2);
    return t;
  }();
  const char* p = path.getChars();
  try {
    (void)object->getBool(p, true);
  } catch (const Qel::Exception&) {
  }
  (void)object->getInt(p, 7);
  (void)object->getFloat(p, 7.0f);
  (void)object->getString(p, "d").length();
  (void)object->getEnum(p, 3, *table);
  try {
    (void)object->getPoint(p, Point());
  } catch (const Qel::Exception&) {
  }
  try {
    (void)object->getRect(p, Rect());
  } catch (const Qel::Exception&) {
  }
}

void walkObject(Object* object) {
  Qel::List<Qel::String> names = object->getNames();
  for (int i = 0; i < names.size(); ++i) {
    Qel::String path = "/" + names[i];
    readAll(object, path);
    readAll(object, path + "/x");
    Qel::SmartPtr<Value> found = object->getPath(path.getChars());
    Qel::SmartPtr<Value> member = object->getMembers().get(names[i]);
    // A plain name finds its own member (one with a slash is another path).
    if (names[i].length() > 0 && names[i].findChar('/') < 0 && found.get() != member.get()) __builtin_trap();
    walkValue(member.get());
  }
  // An absent name is added by get, never by a lookup.
  bool had = object->has("fuzz-absent");
  (void)object->getPath("/fuzz-absent");
  if (object->has("fuzz-absent") != had) __builtin_trap();
}

void walkValue(Value* value) {
  if (!value) return;
  if (Object* o = value->asObject()) {
    walkObject(o);
  } else if (Array* a = value->asArray()) {
    for (int i = 0; i < a->size(); ++i) walkValue(a->get(i).get());
    try {
      (void)a->toPoint();
    } catch (const Qel::Exception&) {
    }
    try {
      (void)a->toColor();
    } catch (const Qel::Exception&) {
    }
    try {
      (void)a->toRect();
    } catch (const Qel::Exception&) {
    }
  } else if (Literal* l = value->asLiteral()) {
    (void)l->toInt();
    (void)l->toFloat();
  } else if (Variable* v = value->asVariable()) {
    try {
      (void)v->getValue();
    } catch (const Qel::Exception&) {
    }
  } else if (ObjectTemplate* t = value->asTemplate()) {
    for (int i = 0; i < t->getArgumentCount(); ++i) walkValue(t->getArgument(i).get());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Qel::SmartPtr<Object> root;
  try {
    TreeReader reader(text.c_str());
    root = reader.getRoot();
  } catch (const Qel::Exception&) {
    return 0;
  }
  walkObject(root.get());
  (void)root->toString().length();
  Qel::SmartPtr<Value> copy = root->clone();
  if (!copy || !copy->asObject()) __builtin_trap();
  if (copy->asObject()->getNames().size() != root->getNames().size()) __builtin_trap();
  walkObject(copy->asObject());
  return 0;
}
