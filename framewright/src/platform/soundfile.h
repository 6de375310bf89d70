// WAVE and AIFF bytes in a form SDL_mixer reads. Its readers step from chunk
// to chunk without the pad byte that follows a chunk of odd size, and its
// WAVE readers accept only "LIST" and "fact" chunks before the format: such
// a file is refused as a sample and, as music, can make the reader loop for
// ever. The chunk list is walked here first; a file SDL_mixer would misread
// is rewritten as its format chunk and its sound chunk alone, and one that
// lacks either is refused with the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace SoundFile {

enum class Check {
  Unchanged,  // not WAVE or AIFF, or already laid out as SDL_mixer reads it
  Rewritten,  // the form to hand over is in the output
  Broken,     // a chunk SDL_mixer needs is missing; the reason says which
};

Check prepare(const uint8_t* data, size_t size, std::vector<uint8_t>& rewritten, std::string& reason);

}  // namespace SoundFile
