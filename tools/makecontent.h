// The parts of makecontent beside the pictures: the sounds and the packs.
#pragma once

#include <filesystem>

namespace makecontent {

namespace fs = std::filesystem;

// Writes the sounds and music into the stage's pack folders.
void writeSounds(const fs::path& stage);
// Adds the content sources to the stage's pack folders, packs each one into
// "<out>/<pack>.dat" and copies the language folder beside them.
void makePacks(const fs::path& sources, const fs::path& stage, const fs::path& out);

}  // namespace makecontent
