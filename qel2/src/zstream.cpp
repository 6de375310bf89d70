/*
 * Wraps another stream in zlib compression, in the one direction the inner stream allows. Reading
 * pulls compressed bytes through m_buffer and inflates them straight into the caller's memory;
 * writing deflates into m_buffer and passes the output to the inner stream. The compressor holds
 * data back until finish() flushes it, which the destructor also calls. m_total counts
 * uncompressed bytes in both directions.
 */
#include "qel2/zstream.h"

#include <cstring>

#include "qel2/error.h"
#include "qel2/str.h"
#include "qel2/trace.h"

namespace Qel {

int getDefaultCompressionLevel() {
  QTRACE();
  return 9;
}

ZStream::ZStream(Stream* inner, int nLevel) : m_pStream(inner) {
  QTRACE();
  QASSERT(m_pStream);
  if (m_pStream->can(1) && m_pStream->can(2))
    QTHROW(FatalErrorException, "Qel::ZStream : Bidirectional streams not supported");
  // Zeroing selects zlib's default allocators and leaves avail_in and avail_out at 0, so the first
  // read fetches input and the first write points the output at m_buffer.
  std::memset(&m_zip, 0, sizeof(m_zip));
  if (nLevel == -1) nLevel = getDefaultCompressionLevel();
  QASSERT(nLevel >= 0);
  QASSERT(nLevel <= 9);
  m_inflating = m_pStream->can(1);
  int nErr = m_inflating ? inflateInit(&m_zip) : deflateInit(&m_zip, nLevel);
  m_total = 0;
  if (nErr != Z_OK) QTHROWF(FatalErrorException, "zlib init filed : %d", nErr);
}

ZStream::~ZStream() {
  QTRACE();
  // The inner stream's own failures must not escape a destructor.
  if (m_inflating) {
    if (m_zip.avail_in > 0) {
      try {
        // Input is fetched in blocks, so the inner stream may stand past the last byte inflated.
        // With tell() at 4096 and 96 bytes unused, it goes back to 4000.
        m_pStream->seek(m_pStream->tell() - static_cast<int>(m_zip.avail_in));
      } catch (const Exception&) {
      }
    }
    inflateEnd(&m_zip);
  } else {
    try {
      // Must come before deflateEnd(), which discards output still pending.
      finish();
    } catch (const Exception&) {
    }
    deflateEnd(&m_zip);
  }
}

int ZStream::read(int size, void* buffer) {
  QTRACE();
  if (size <= 0 || !m_inflating || m_ended) return 0;
  uLong startOut = m_zip.total_out;
  m_zip.next_out = static_cast<Bytef*>(buffer);
  m_zip.avail_out = static_cast<uInt>(size);
  for (;;) {
    if (m_zip.avail_in == 0) {
      int got = m_pStream->read(kBufferSize, m_buffer);
      if (got <= 0) return 0;
      m_zip.next_in = m_buffer;
      m_zip.avail_in = static_cast<uInt>(got);
    }
    int nErr = inflate(&m_zip, Z_NO_FLUSH);
    int produced = static_cast<int>(m_zip.total_out - startOut);
    if (produced >= size || nErr != Z_OK) {
      // An error ends the stream just as its proper end does, but only Z_STREAM_END sets
      // m_complete.
      if (nErr != Z_OK) {
        m_ended = true;
        m_complete = nErr == Z_STREAM_END;
      }
      // Added as unsigned because signed overflow is undefined.
      m_total = static_cast<int32_t>(static_cast<uint32_t>(m_total) + static_cast<uint32_t>(produced));
      return produced;
    }
  }
}

int ZStream::write(int size, const void* buffer) {
  QTRACE();
  if (size <= 0) return 0;
  // An inflating stream takes nothing: the same failure as a refused deflate.
  if (m_inflating)
    QTHROWF(FatalErrorException, "ZStream::write : nErr = %d trying to deflate %d bytes", Z_STREAM_ERROR, size);
  m_zip.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
  m_zip.avail_in = static_cast<uInt>(size);
  if (m_zip.avail_out == 0) {
    m_zip.next_out = m_buffer;
    m_zip.avail_out = kBufferSize;
  }
  uLong startIn = m_zip.total_in;
  while (m_zip.avail_in > 0) {
    uInt room = m_zip.avail_out;
    int nErr = deflate(&m_zip, Z_NO_FLUSH);
    if (nErr != Z_OK) QTHROWF(FatalErrorException, "ZStream::write : nErr = %d trying to deflate %d bytes", nErr, size);
    int out = static_cast<int>(room - m_zip.avail_out);
    if (out > 0) m_pStream->write(out, m_buffer);
    // The inner stream has been handed these bytes, so each round starts with an empty buffer.
    m_zip.next_out = m_buffer;
    m_zip.avail_out = kBufferSize;
  }
  int taken = static_cast<int>(m_zip.total_in - startIn);
  m_total = static_cast<int32_t>(static_cast<uint32_t>(m_total) + static_cast<uint32_t>(taken));
  return taken;
}

int ZStream::tell() {
  QTRACE();
  // Counts uncompressed bytes, whereas size() reports the inner stream's size.
  return m_total;
}

void ZStream::seek(int) {
  QTRACE();
  QTHROW(FatalErrorException, "Qel::ZStream : Positioning not implemented");
}

int ZStream::size() {
  QTRACE();
  return m_pStream->size();
}

bool ZStream::can(int mode) {
  QTRACE();
  return m_pStream->can(mode);
}

void ZStream::finish() {
  QTRACE();
  if (!can(2)) return;
  for (;;) {
    if (m_zip.avail_out == 0) {
      m_zip.next_out = m_buffer;
      m_zip.avail_out = kBufferSize;
    }
    uInt room = m_zip.avail_out;
    // Z_FINISH returns Z_OK while output remains and Z_STREAM_END once the trailer is out.
    int nErr = deflate(&m_zip, Z_FINISH);
    int out = static_cast<int>(room - m_zip.avail_out);
    if (out > 0) m_pStream->write(out, m_buffer);
    m_zip.next_out = m_buffer;
    m_zip.avail_out = kBufferSize;
    // Anything but progress ends it (an error must not loop for ever).
    if (nErr != Z_OK) break;
  }
}

}  // namespace Qel
