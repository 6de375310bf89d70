// The packs: each pack folder's drawn pictures and sounds, with the text
// sources of the content folder added, packed into its resource pack.
#include <iostream>
#include <string>

#include "makecontent.h"
#include "packtool.h"

namespace makecontent {

namespace {

void copyTree(const fs::path& from, const fs::path& to) {
  if (!fs::exists(from)) return;
  for (const auto& e : fs::recursive_directory_iterator(from)) {
    if (!e.is_regular_file()) continue;
    fs::path target = to / fs::relative(e.path(), from);
    fs::create_directories(target.parent_path());
    fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing);
  }
}

}  // namespace

void makePacks(const fs::path& sources, const fs::path& stage, const fs::path& out) {
  for (const char* pack : {"common", "scripts", "music", "audio", "hud", "journal", "characters", "case1", "case2",
                           "puzzles", "cinematics", "cutscenes"}) {
    copyTree(sources / pack, stage / pack);
    fs::create_directories(stage / pack);
    QarPack::createPack((out / (std::string(pack) + ".dat")).string(), (stage / pack).string(),
                        QarPack::CreateOptions(), std::cerr);
  }
  fs::create_directories(out / "lang");
  copyTree(sources / "lang", out / "lang");
}

}  // namespace makecontent
