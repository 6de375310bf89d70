// The SWF header reader of the Flash host: any bytes saved as a movie file
// and read for the movie size, plain ("FWS") or zlib-compressed ("CWS"); and
// the frame rectangle read straight from the bytes. Nothing may come out.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "enginekit.h"
#include "platform/flashcontrol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratchFolder() + "movie.swf";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  int width = 0, height = 0;
  readSwfMovieSize(path.c_str(), &width, &height);
  int w2 = 0, h2 = 0;
  swfFrameSize(data, static_cast<int>(size), &w2, &h2);
  // A plain file gives the size of its bytes after the eight-byte head.
  if (size >= 8 && data[0] == 'F' && data[1] == 'W' && data[2] == 'S') {
    int w3 = 0, h3 = 0;
    swfFrameSize(data + 8, static_cast<int>(size > 264 ? 256 : size - 8), &w3, &h3);
    if (w3 != width || h3 != height) __builtin_trap();
  }
  return 0;
}
