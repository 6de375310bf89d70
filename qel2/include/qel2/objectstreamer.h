// ObjectStreamer: an object stream over a Stream. It writes or checks the
// one-byte header, forwards typed values, and keeps the object table through
// which an object that several pointers reach is stored once and afterwards
// referred to by its id.
//
// A class stored through pointers has a public default constructor and
// persistTo(ObjectStreamer&) / persistFrom(ObjectStreamer&) members. Its
// header declares the pointer pair with QEL_DECLARE_STREAMED_CLASS(T) after
// the class (before any code that uses the pair), and its source file
// defines it with QEL_DEFINE_STREAMED_CLASS(T).
#pragma once

#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "qel2/error.h"
#include "qel2/refcount.h"
#include "qel2/str.h"
#include "qel2/stream.h"
#include "qel2/trace.h"

namespace Qel {

template <class K, class V>
class Hash;

// Pointer forms in the stream.
constexpr char kObjectNew = 0;
constexpr char kObjectStored = 1;
constexpr char kObjectNull = 2;

// The class an object was read as, so that a later reference to it can be
// checked: a damaged stream must not hand out an object as another class.
struct LoadedClass {
  const std::type_info* type;
  RefCountedObject* (*toCounted)(void* object);  // null for uncounted classes
};

template <class T>
const LoadedClass* loadedClassOf() {
  static const LoadedClass record{&typeid(T), [](void* object) -> RefCountedObject* {
                                    if constexpr (std::is_base_of_v<RefCountedObject, T>)
                                      return static_cast<T*>(object);
                                    else
                                      return nullptr;
                                  }};
  return &record;
}

class ObjectStreamer {
 public:
  // Raises FatalErrorException for a stream that can both read and write, and
  // for a first-format header that does not match. The stream is deleted by
  // the destructor only when ownsStream is true.
  ObjectStreamer(Stream* stream, bool ownsStream);
  virtual ~ObjectStreamer();

  ObjectStreamer(const ObjectStreamer&) = delete;
  ObjectStreamer& operator=(const ObjectStreamer&) = delete;

  Stream* getStream() const { return m_stream; }

  // Writing: object address -> id.
  uint32_t addObject(const void* object);
  int64_t getObjectId(const void* object);
  // Reading: id -> object address.
  void addLoadedObject(uint32_t id, void* object, const LoadedClass* loadedAs = nullptr);
  bool hasObject(uint32_t id);
  void* getObject(uint32_t id);
  const LoadedClass* getLoadedClass(uint32_t id);
  // Keeps a counted object read into a counted reference alive until the
  // streamer ends, so that a later reference to it never meets freed memory
  // when its holder has let it go in the meantime (a value replaced under
  // the same key). An object read into a plain pointer is its reader's.
  void holdWhileReading(RefCountedObject* object);

  int writeChar(char value);
  int writeUChar(unsigned char value);
  bool writeBool(bool value);
  int writeShort(short value);
  int writeUShort(unsigned short value);
  int writeInt(int value);
  int writeUInt(unsigned int value);
  // "long" values are 32 bits in the stream.
  int writeLong(int32_t value);
  int writeULong(uint32_t value);
  int writeFloat(float value);
  int writeDouble(double value);
  bool writeVarInt(int value);
  bool writeVarUInt(unsigned int value);
  bool writeString(const char* text);
  bool writeString(const String& text);

  void readChar(char& value);
  void readUChar(unsigned char& value);
  void readBool(bool& value);
  void readShort(short& value);
  void readUShort(unsigned short& value);
  void readInt(int& value);
  void readUInt(unsigned int& value);
  void readLong(int32_t& value);
  void readULong(uint32_t& value);
  void readFloat(float& value);
  void readDouble(double& value);
  int readVarInt();
  unsigned int readVarUInt();
  void readString(String& value);

  // The pointer pair of a stored class, defined per class by
  // QEL_DEFINE_STREAMED_CLASS.
  template <class T>
  static void writeObject(ObjectStreamer& streamer, T* object);
  template <class T>
  static void readObject(ObjectStreamer& streamer, T*& object);

  // The pointer forms behind the pair. file and line name the pair's
  // definition for the "AlreadyLoaded failed" error.
  template <class T>
  void writePointer(T* object);
  template <class T>
  void readPointer(T*& object, const char* file, int line);

 private:
  int writeOrdered(int n, const void* value);
  void readOrdered(int n, void* value);

  Hash<uintptr_t, uintptr_t>* m_objectTable = nullptr;
  Hash<uintptr_t, uintptr_t>* m_loadedClasses = nullptr;
  std::vector<SmartPtr<RefCountedObject>> m_heldObjects;
  std::unordered_set<const RefCountedObject*> m_held;
  uint32_t m_nextId = 0;
  bool m_writing = false;
  Stream* m_stream = nullptr;
  bool m_ownsStream = false;
  int m_readDepth = 0;
};

// Deepest nesting of new objects inside object bodies that a reader follows.
constexpr int kMaxObjectNesting = 2000;

template <class T>
void ObjectStreamer::writePointer(T* object) {
  QTRACE();
  if (!object) {
    writeChar(kObjectNull);
    return;
  }
  int64_t id = getObjectId(object);
  if (id >= 0) {
    writeChar(kObjectStored);
    writeULong(static_cast<uint32_t>(id));
    return;
  }
  uint32_t newId = addObject(object);
  writeChar(kObjectNew);
  writeULong(newId);
  object->persistTo(*this);
}

template <class T>
void ObjectStreamer::readPointer(T*& object, const char* file, int line) {
  QTRACE();
  char tag = 0;
  readChar(tag);
  if (tag == kObjectNull) {
    object = nullptr;
    return;
  }
  uint32_t id = 0;
  readULong(id);
  if (tag == kObjectNew) {
    if (m_readDepth >= kMaxObjectNesting)
      QTHROW(BadStreamFormatException, "ObjectStreamer::readObject : objects nested too deeply\n");
    object = new T();
    ++m_readDepth;
    try {
      object->persistFrom(*this);
    } catch (...) {
      --m_readDepth;
      throw;
    }
    --m_readDepth;
    addLoadedObject(id, object, loadedClassOf<T>());
    return;
  }
  if (!hasObject(id)) throw FatalErrorException(file, line, "AlreadyLoaded failed");
  void* stored = getObject(id);
  const LoadedClass* loadedAs = getLoadedClass(id);
  if (!loadedAs || *loadedAs->type == typeid(T)) {
    object = static_cast<T*>(stored);
    return;
  }
  // A reference through another class of the same object (a base class).
  if constexpr (std::is_polymorphic_v<T> && std::is_base_of_v<RefCountedObject, T>) {
    if (RefCountedObject* counted = loadedAs->toCounted(stored)) {
      if (T* same = dynamic_cast<T*>(counted)) {
        object = same;
        return;
      }
    }
  }
  QTHROW(BadStreamFormatException, "ObjectStreamer::readObject : object stored as another class\n");
}

// Element codecs: how a value is stored as an element of a container or as a
// field of a stored class.
void persistTo(ObjectStreamer& streamer, const String& value);
void persistFrom(ObjectStreamer& streamer, String& value);
void persistTo(ObjectStreamer& streamer, const int& value);
void persistFrom(ObjectStreamer& streamer, int& value);
void persistTo(ObjectStreamer& streamer, const bool& value);
void persistFrom(ObjectStreamer& streamer, bool& value);

// Pointer to a stored class: the pointer form.
template <class T>
void persistTo(ObjectStreamer& streamer, T* const& value) {
  ObjectStreamer::writeObject<T>(streamer, value);
}
template <class T>
void persistFrom(ObjectStreamer& streamer, T*& value) {
  ObjectStreamer::readObject<T>(streamer, value);
}

// SmartPtr of a stored class: the pointer form of the held pointer; reading
// adds one reference to the object read (also when its body failed, so that
// it is not lost).
template <class T>
void persistTo(ObjectStreamer& streamer, const SmartPtr<T>& value) {
  ObjectStreamer::writeObject<T>(streamer, value.get());
}
template <class T>
void persistFrom(ObjectStreamer& streamer, SmartPtr<T>& value) {
  T* object = nullptr;
  try {
    ObjectStreamer::readObject<T>(streamer, object);
  } catch (...) {
    value = object;
    throw;
  }
  value = object;
  streamer.holdWhileReading(object);
}

// Anything else is held by value: byte 00, then its own form.
template <class T>
void persistTo(ObjectStreamer& streamer, const T& value) {
  streamer.writeChar(kObjectNew);
  // Stored classes may declare persistTo without const.
  const_cast<T&>(value).persistTo(streamer);
}
template <class T>
void persistFrom(ObjectStreamer& streamer, T& value) {
  char marker = 0;
  streamer.readChar(marker);
  value.persistFrom(streamer);
}

namespace detail {
// Element codec calls for container templates, whose own persistTo and
// persistFrom members would hide the free functions.
template <class T>
void persistElementTo(ObjectStreamer& streamer, const T& value) {
  persistTo(streamer, value);
}
template <class T>
void persistElementFrom(ObjectStreamer& streamer, T& value) {
  persistFrom(streamer, value);
}
}  // namespace detail

}  // namespace Qel

// Declares the pointer pair of a stored class (global namespace).
#define QEL_DECLARE_STREAMED_CLASS(T)                                                 \
  template <>                                                                         \
  void Qel::ObjectStreamer::writeObject<T>(Qel::ObjectStreamer & streamer, T * object); \
  template <>                                                                         \
  void Qel::ObjectStreamer::readObject<T>(Qel::ObjectStreamer & streamer, T * &object);

// Defines the pointer pair of a stored class in its source file (global
// namespace); "AlreadyLoaded failed" carries this file and line.
#define QEL_DEFINE_STREAMED_CLASS(T)                                                    \
  template <>                                                                           \
  void Qel::ObjectStreamer::writeObject<T>(Qel::ObjectStreamer & streamer, T * object) { \
    QTRACE();                                                                           \
    streamer.writePointer(object);                                                      \
  }                                                                                     \
  template <>                                                                           \
  void Qel::ObjectStreamer::readObject<T>(Qel::ObjectStreamer & streamer, T * &object) { \
    QTRACE();                                                                           \
    streamer.readPointer(object, __FILE__, __LINE__);                                   \
  }
