// Makes placeholder resource packs beside the program until the game's own
// data exists: every pack the start-up registers, the language pack and
// folder, the string tables and a theme with a cursor, a button and a frame.
// Usage: hm_makeplaceholders <folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "packtool.h"
#include "qel2/error.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;
using Pixel = std::function<uint32_t(int x, int y)>;  // 0xAARRGGBB

// An uncompressed 32-bit TGA picture, top row first.
std::string tga(int width, int height, const Pixel& pixel) {
  std::string bytes(18, '\0');
  bytes[2] = 2;
  bytes[12] = static_cast<char>(width & 0xFF);
  bytes[13] = static_cast<char>(width >> 8);
  bytes[14] = static_cast<char>(height & 0xFF);
  bytes[15] = static_cast<char>(height >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t c = pixel(x, y);
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>((c >> 8) & 0xFF);
      bytes += static_cast<char>((c >> 16) & 0xFF);
      bytes += static_cast<char>(c >> 24);
    }
  return bytes;
}

Pixel solid(uint32_t colour) {
  return [colour](int, int) { return colour; };
}

// A white arrow with a black edge, pointing up and left.
uint32_t arrow(int x, int y) {
  if (x > y || y > 16 || x + y > 24) return 0;
  bool edge = x == 0 || x == y || y == 16 || x + y == 24;
  return edge ? 0xFF000000u : 0xFFFFFFFFu;
}

// A button face: a lighter border round a dark blue face.
Pixel button(uint32_t face) {
  return [face](int x, int y) { return (x < 2 || y < 2 || x >= 118 || y >= 30) ? 0xFFB0B8D0u : face; };
}

std::map<std::string, Files> placeholderPacks() {
  std::map<std::string, Files> packs;
  for (const char* pack : {"scripts.dat", "music.dat", "audio.dat", "hud.dat", "journal.dat", "characters.dat",
                           "case1.dat", "case2.dat", "puzzles.dat", "cinematics.dat"})
    packs[pack] = Files{{"placeholder.txt", "Placeholder until the game's data exists.\n"}};
  packs["common.dat"] = Files{
      {"default.theme",
       "# Placeholder theme\n"
       "defaultcursor cursor_arrow 0 0\n"
       "cursor cursor_hourglass cursor_hourglass 8 8\n"
       "buttonimage normal button_normal\n"
       "buttonimage pushed button_pushed\n"
       "buttonimage highlight button_highlight\n"
       "buttonimage disabled button_disabled\n"
       "buttoncap 4\n"
       "frame ul frame_corner\nframe ur frame_corner\nframe ll frame_corner\nframe lr frame_corner\n"
       "frame top frame_edge\nframe bottom frame_edge\nframe left frame_edge\nframe right frame_edge\n"
       "frame back frame_back\n"
       "framestyle dialog\n"
       "frame ul frame_corner\nframe ur frame_corner\nframe ll frame_corner\nframe lr frame_corner\n"
       "frame top frame_edge\nframe bottom frame_edge\nframe left frame_edge\nframe right frame_edge\n"
       "frame back frame_back\n"
       "soundtrackscript soundtrack.txt\n"},
      {"soundtrack.txt", "# Music contexts; no music yet\ncontext MainMenu\ncontext Map\ncontext Cinematic\n"},
      {"cursor_arrow.tga", tga(17, 17, arrow)},
      {"cursor_hourglass.tga", tga(17, 17, solid(0xFFD0A040u))},
      {"button_normal.tga", tga(120, 32, button(0xFF203070u))},
      {"button_pushed.tga", tga(120, 32, button(0xFF101840u))},
      {"button_highlight.tga", tga(120, 32, button(0xFF3050A0u))},
      {"button_disabled.tga", tga(120, 32, button(0xFF505050u))},
      {"frame_corner.tga", tga(16, 16, solid(0xFF806040u))},
      {"frame_edge.tga", tga(16, 16, solid(0xFF604830u))},
      {"frame_back.tga", tga(64, 64, solid(0xFF302418u))},
      {"icon.tga", tga(32, 32, solid(0xFF405080u))},
      {"nontranslated.txt", "# Texts that are not translated\nGAME_NAME Hollowmere\n"}};
  packs["cutscenes.dat"] = Files{{"messages.txt", "# English texts\nCAPTION Hollowmere\n"}};
  return packs;
}

void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("can't write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: hm_makeplaceholders <folder>\n";
    return 2;
  }
  fs::path folder(argv[1]);
  fs::path stage = folder / "placeholder-src";
  try {
    fs::remove_all(stage);
    for (const auto& [pack, files] : placeholderPacks()) {
      fs::path source = stage / pack;
      fs::create_directories(source);
      for (const auto& [name, bytes] : files) writeFile(source / name, bytes);
      QarPack::createPack((folder / pack).string(), source.string(), QarPack::CreateOptions(), std::cerr);
    }
    fs::create_directories(folder / "lang");
    fs::remove_all(stage);
  } catch (const Qel::Exception& e) {
    std::cerr << "hm_makeplaceholders: " << e.getMessage() << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "hm_makeplaceholders: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
