// Movie files: any bytes saved as a file and opened by the Theora source of an
// application on the fake platform (no sound device, so the movie's sound is
// not decoded); a movie that opens plays for a few updates, with a forward
// seek in the middle. Only the source's own errors (FatalErrorException) may
// come out; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "enginekit.h"
#include "platform/sdltheoravideo.h"
#include "qel2/error.h"

namespace {

constexpr int kUpdates = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::app();
  const std::string path = fuzz::scratchFolder() + "movie.ogv";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  try {
    SDLTheoraVideo video;
    if (!video.open(path.c_str())) __builtin_trap();  // the file exists
    video.play();
    for (int i = 0; i < kUpdates && !video.isFinished(); ++i) {
      Qel::SmartPtr<Image> image = video.update(0.1f);
      if (image && (image->getWidth() != video.getWidth() || image->getHeight() != video.getHeight()))
        __builtin_trap();
      if (i == kUpdates / 2) video.seek(video.getTime() + 0.5f);
    }
  } catch (const Qel::FatalErrorException&) {
    return 0;
  }
  return 0;
}
