// ZStream: a Stream that inflates what it reads from an inner stream, or
// deflates what is written to it on its way to the inner stream (zlib
// format). The direction follows the inner stream: readable means inflating.
// The inner stream is not owned and must outlive the ZStream.
#pragma once

#include <cstdint>

#include <zlib.h>

#include "qel2/stream.h"

namespace Qel {

// The level used for -1.
int getDefaultCompressionLevel();

class ZStream : public Stream {
 public:
  // nLevel: 0 to 9, or -1 for the default. Raises for a null inner stream, a
  // stream that can both read and write, a bad level or a failed zlib start.
  ZStream(Stream* inner, int nLevel);
  // Inflating: moves the inner stream back over input it did not use.
  // Deflating: finishes the zlib data.
  ~ZStream() override;

  ZStream(const ZStream&) = delete;
  ZStream& operator=(const ZStream&) = delete;

  // Returns the bytes inflated; 0 at the end of the data, on damaged data,
  // and when the inner stream runs dry.
  int read(int size, void* buffer) override;
  int write(int size, const void* buffer) override;
  // Uncompressed bytes passed so far.
  int tell() override;
  // Always raises.
  void seek(int position) override;
  // The inner stream's size (the compressed side).
  int size() override;
  bool can(int mode) override;

  // Completes the zlib data when deflating; a second call writes nothing.
  virtual void finish();

  // Inflating: whether reading has met the end of the zlib data with its
  // check value matching (false after damaged data or a dry inner stream).
  bool reachedEnd() const { return m_complete; }

 private:
  enum { kBufferSize = 4096 };

  Stream* m_pStream = nullptr;
  z_stream m_zip;
  unsigned char m_buffer[kBufferSize];
  int32_t m_total = 0;
  bool m_inflating = false;
  bool m_ended = false;
  bool m_complete = false;
};

}  // namespace Qel
