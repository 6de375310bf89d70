// Stream: the reference-counted byte stream. Concrete streams supply the six
// byte operations; Stream adds the typed values that every saved format is
// made of (fixed-width integers in either byte order, floats, doubles,
// variable-length integers and tagged strings).
#pragma once

#include <cstdint>

#include "qel2/refcount.h"
#include "qel2/str.h"

namespace Qel {

// First byte of a stored container value: kind in the low four bits, version
// of its stored form in the high four bits.
constexpr unsigned char kTagString = 0x12;
constexpr unsigned char kTagHash = 0x13;
constexpr unsigned char kTagList = 0x14;

class Stream : public RefCountedObject {
 public:
  Stream();
  ~Stream() override;

  // Copies up to size bytes into buffer; returns how many were copied.
  virtual int read(int size, void* buffer) = 0;
  // Writes size bytes; returns how many were written.
  virtual int write(int size, const void* buffer) = 0;
  virtual int tell() = 0;
  virtual void seek(int position) = 0;
  virtual int size() = 0;
  // mode 1 asks for reading, 2 for writing, 3 for both.
  virtual bool can(int mode) = 0;

  // 1: multi-byte integers least significant byte first; 0: reversed.
  void setByteOrder(bool flag);
  bool getByteOrder() const { return m_byteOrder; }

  unsigned char readByte();
  bool writeByte(unsigned char value);
  short readShort();
  bool writeShort(short value);
  int readInt();
  bool writeInt(int value);
  float readFloat();
  bool writeFloat(float value);
  double readDouble();
  bool writeDouble(double value);
  bool writeText(const char* text);

  int readVarInt();
  unsigned int readVarUInt();
  bool writeVarInt(int value);
  bool writeVarUInt(unsigned int value);

  String readString();
  bool writeString(const char* text);

  // Bytes between the position and the end for streams whose size is
  // known (memory, files); -1 where it is not (filters over other streams).
  int remainingBytes();

 protected:
  // Set by streams whose size() and tell() measure the same bytes.
  void setSizeKnown(bool known) { m_sizeKnown = known; }

 private:
  // Reads n bytes (zero-filled when the stream ends first), reversed when the
  // byte order flag is 0.
  void readOrdered(int n, unsigned char* bytes);
  bool writeOrdered(int n, const unsigned char* bytes);

  bool m_byteOrder = true;
  bool m_sizeKnown = false;
};

}  // namespace Qel
