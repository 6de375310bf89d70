/*
 * Writes or reads typed values over a stream, in the one direction the constructor finds the
 * stream capable of. Short, int and long values pass through a pair of helpers that apply the
 * stream's byte order, while the other types go to the stream directly. The values carry no type
 * marks, so a reader must ask for them in the order they were written. The object table serves
 * both directions: keyed by address with ids as values when writing, keyed by id with addresses as
 * values when reading.
 */
#include "qel2/objectstreamer.h"

#include <cstring>

#include "qel2/hash.h"

namespace Qel {

namespace {

constexpr unsigned char kFormatCurrent = 5;
constexpr unsigned char kFormatFirst = 1;
constexpr int kFirstHeaderSize = 26;
constexpr unsigned char kFirstHeader[kFirstHeaderSize] = {
    0x01, 0x72, 0x74, 0x53, 0x00, 0x00, 0x00, 0x12, 'Q', 'e', 'l', '2', ' ', 'O',
    'b',  'j',  'e',  'c',  't',  ' ',  'S',  't',  'r', 'e', 'a', 'm'};
constexpr int kObjectTableBuckets = 97;

}  // namespace

// Construction already writes or consumes the header, so the stream must stand at the right place
// beforehand. If it throws, the destructor does not run and the stream is not deleted here, even
// with ownsStream set.
ObjectStreamer::ObjectStreamer(Stream* stream, bool ownsStream) : m_stream(stream), m_ownsStream(ownsStream) {
  QTRACE();
  if (m_stream->can(1) && m_stream->can(2))
    QTHROW(FatalErrorException, "Qel::ObjectStreamer : Bidirectional streams not supported");
  m_writing = m_stream->can(2);
  if (m_writing) {
    m_stream->writeByte(kFormatCurrent);
  } else {
    unsigned char header[kFirstHeaderSize];
    std::memset(header, 0, sizeof header);
    header[0] = m_stream->readByte();
    // A first byte of 1 announces the 26-byte header, whose other 25 bytes must match too. Any
    // other value is a header of that single byte, and the values follow at once.
    if (header[0] == kFormatFirst) {
      m_stream->read(kFirstHeaderSize - 1, header + 1);
      if (std::memcmp(header, kFirstHeader, kFirstHeaderSize) != 0)
        QTHROW(FatalErrorException, "Wrong ObjectStreamer signature");
    }
  }
  m_objectTable = new Hash<uintptr_t, uintptr_t>(kObjectTableBuckets);
  m_loadedClasses = new Hash<uintptr_t, uintptr_t>(kObjectTableBuckets);
  m_nextId = 0;
}

ObjectStreamer::~ObjectStreamer() {
  QTRACE();
  delete m_objectTable;
  m_objectTable = nullptr;
  delete m_loadedClasses;
  m_loadedClasses = nullptr;
  // A stream that isn't owned stays open, positioned after the last value, for its owner to go on
  // with.
  if (m_ownsStream) delete m_stream;
  m_stream = nullptr;
}

// Hands out 0, 1, 2 and so on in call order without looking for an earlier entry, so callers ask
// getObjectId first if an object may come twice.
uint32_t ObjectStreamer::addObject(const void* object) {
  QTRACE();
  uint32_t id = m_nextId++;
  m_objectTable->set(reinterpret_cast<uintptr_t>(object), id);
  return id;
}

// The 64-bit result leaves room for -1, meaning not yet added, beside the whole range of 32-bit
// ids.
int64_t ObjectStreamer::getObjectId(const void* object) {
  QTRACE();
  uintptr_t key = reinterpret_cast<uintptr_t>(object);
  if (!m_objectTable->hasKey(key)) return -1;
  return static_cast<int64_t>(m_objectTable->get(key));
}

// Without a class, one left under the same id by an earlier object is removed; otherwise
// getLoadedClass would describe the new object by it.
void ObjectStreamer::addLoadedObject(uint32_t id, void* object, const LoadedClass* loadedAs) {
  QTRACE();
  m_objectTable->set(id, reinterpret_cast<uintptr_t>(object));
  if (loadedAs)
    m_loadedClasses->set(id, reinterpret_cast<uintptr_t>(loadedAs));
  else if (m_loadedClasses->hasKey(id))
    m_loadedClasses->remove(id);
}

void ObjectStreamer::holdWhileReading(RefCountedObject* object) {
  // The insert succeeds only the first time, so an object met repeatedly enters the held list
  // once. Null objects and writing streamers add nothing.
  if (object && !m_writing && m_held.insert(object).second) m_heldObjects.emplace_back(object);
}

const LoadedClass* ObjectStreamer::getLoadedClass(uint32_t id) {
  QTRACE();
  if (!m_loadedClasses->hasKey(id)) return nullptr;
  return reinterpret_cast<const LoadedClass*>(m_loadedClasses->get(id));
}

bool ObjectStreamer::hasObject(uint32_t id) {
  QTRACE();
  return m_objectTable->hasKey(id);
}

// Ask hasObject first: it tells an unknown id from an id recorded with a null object.
void* ObjectStreamer::getObject(uint32_t id) {
  QTRACE();
  return reinterpret_cast<void*>(m_objectTable->get(id));
}

// n may be at most 4, the size of the local buffer. On a little-endian machine 0x12345678 lies in
// memory as 78 56 34 12 and goes out like that when the byte order flag is true, or as 12 34 56 78
// when it is false.
int ObjectStreamer::writeOrdered(int n, const void* value) {
  QTRACE();
  unsigned char bytes[4];
  std::memcpy(bytes, value, n);
  if (!m_stream->getByteOrder())
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
      unsigned char t = bytes[i];
      bytes[i] = bytes[j];
      bytes[j] = t;
    }
  return m_stream->write(n, bytes);
}

void ObjectStreamer::readOrdered(int n, void* value) {
  QTRACE();
  // Zeroed first, so bytes that a short read leaves unfilled count as zero instead of stack
  // leftovers.
  unsigned char bytes[4] = {0, 0, 0, 0};
  m_stream->read(n, bytes);
  // The same swap as in writeOrdered; applying it twice restores the value, so both sides must use
  // the same byte order flag.
  if (!m_stream->getByteOrder())
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
      unsigned char t = bytes[i];
      bytes[i] = bytes[j];
      bytes[j] = t;
    }
  std::memcpy(value, bytes, n);
}

int ObjectStreamer::writeChar(char value) {
  QTRACE();
  return m_stream->write(1, &value);
}

int ObjectStreamer::writeUChar(unsigned char value) {
  QTRACE();
  return m_stream->write(1, &value);
}

bool ObjectStreamer::writeBool(bool value) {
  QTRACE();
  return m_stream->writeByte(value ? 1 : 0);
}

int ObjectStreamer::writeShort(short value) {
  QTRACE();
  return writeOrdered(2, &value);
}

int ObjectStreamer::writeUShort(unsigned short value) {
  QTRACE();
  return writeOrdered(2, &value);
}

int ObjectStreamer::writeInt(int value) {
  QTRACE();
  return writeOrdered(4, &value);
}

int ObjectStreamer::writeUInt(unsigned int value) {
  QTRACE();
  return writeOrdered(4, &value);
}

// A long takes four bytes in the stream, whatever the platform's own long is.
int ObjectStreamer::writeLong(int32_t value) {
  QTRACE();
  return writeOrdered(4, &value);
}

int ObjectStreamer::writeULong(uint32_t value) {
  QTRACE();
  return writeOrdered(4, &value);
}

// Floats and doubles go out as they lie in memory, without the reversal that writeOrdered gives
// integers.
int ObjectStreamer::writeFloat(float value) {
  QTRACE();
  return m_stream->write(4, &value);
}

int ObjectStreamer::writeDouble(double value) {
  QTRACE();
  return m_stream->write(8, &value);
}

bool ObjectStreamer::writeVarInt(int value) {
  QTRACE();
  return m_stream->writeVarInt(value);
}

bool ObjectStreamer::writeVarUInt(unsigned int value) {
  QTRACE();
  return m_stream->writeVarUInt(value);
}

bool ObjectStreamer::writeString(const char* text) {
  QTRACE();
  return m_stream->writeString(text);
}

bool ObjectStreamer::writeString(const String& text) {
  QTRACE();
  // Only the characters are passed on, not the length, so the text ends at its first zero byte.
  return m_stream->writeString(text.getChars());
}

void ObjectStreamer::readChar(char& value) {
  QTRACE();
  value = static_cast<char>(m_stream->readByte());
}

void ObjectStreamer::readUChar(unsigned char& value) {
  QTRACE();
  value = m_stream->readByte();
}

void ObjectStreamer::readBool(bool& value) {
  QTRACE();
  // Only 1 reads as true; 0 and every other value read as false.
  value = m_stream->readByte() == 1;
}

void ObjectStreamer::readShort(short& value) {
  QTRACE();
  readOrdered(2, &value);
}

void ObjectStreamer::readUShort(unsigned short& value) {
  QTRACE();
  readOrdered(2, &value);
}

void ObjectStreamer::readInt(int& value) {
  QTRACE();
  readOrdered(4, &value);
}

void ObjectStreamer::readUInt(unsigned int& value) {
  QTRACE();
  readOrdered(4, &value);
}

void ObjectStreamer::readLong(int32_t& value) {
  QTRACE();
  readOrdered(4, &value);
}

void ObjectStreamer::readULong(uint32_t& value) {
  QTRACE();
  readOrdered(4, &value);
}

void ObjectStreamer::readFloat(float& value) {
  QTRACE();
  value = m_stream->readFloat();
}

void ObjectStreamer::readDouble(double& value) {
  QTRACE();
  value = m_stream->readDouble();
}

int ObjectStreamer::readVarInt() {
  QTRACE();
  return m_stream->readVarInt();
}

unsigned int ObjectStreamer::readVarUInt() {
  QTRACE();
  return m_stream->readVarUInt();
}

void ObjectStreamer::readString(String& value) {
  QTRACE();
  value = m_stream->readString();
}

// These overloads let code persist a value without naming its type. Each pair must keep using
// matching calls: an int here takes four fixed bytes, not the variable-length form.
void persistTo(ObjectStreamer& streamer, const String& value) {
  QTRACE();
  streamer.writeString(value);
}

void persistFrom(ObjectStreamer& streamer, String& value) {
  QTRACE();
  streamer.readString(value);
}

void persistTo(ObjectStreamer& streamer, const int& value) {
  QTRACE();
  streamer.writeInt(value);
}

void persistFrom(ObjectStreamer& streamer, int& value) {
  QTRACE();
  streamer.readInt(value);
}

void persistTo(ObjectStreamer& streamer, const bool& value) {
  QTRACE();
  streamer.writeBool(value);
}

void persistFrom(ObjectStreamer& streamer, bool& value) {
  QTRACE();
  streamer.readBool(value);
}

}  // namespace Qel
