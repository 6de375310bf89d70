// Writes the short logo movie: Theora frames and a Vorbis tune in one Ogg file.
#pragma once

#include <string>

void makeLogoMovie(const std::string& path);
