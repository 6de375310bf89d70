// Makes placeholder resource packs beside the program until the game's own
// data exists: every pack the start-up registers, the language pack and
// folder, the string tables and a theme with a cursor, a button and a frame.
// Usage: hm_makeplaceholders <folder>
#include <algorithm>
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
  // The header's 18 bytes start as zero, so just the fields that must differ are set below; the
  // zeros left over mean no name field, no colour table and an origin at 0, 0.
  std::string bytes(18, '\0');
  bytes[2] = 2;
  // Sizes are stored low byte first: 120 becomes 0x78 0x00 and 32 becomes 0x20 0x00. Two bytes
  // hold at most 65535.
  bytes[12] = static_cast<char>(width & 0xFF);
  bytes[13] = static_cast<char>(width >> 8);
  bytes[14] = static_cast<char>(height & 0xFF);
  bytes[15] = static_cast<char>(height >> 8);
  bytes[16] = 32;
  // The 0x20 bit puts the first row at the top, which is the order the loop writes; without it the
  // picture would stand on its head. The low four bits declare 8 bits of alpha.
  bytes[17] = 0x28;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t c = pixel(x, y);
      // TGA stores blue, green, red, alpha, so the colour is written from its low byte up:
      // 0xFFD0A040 becomes 40 A0 D0 FF.
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>((c >> 8) & 0xFF);
      bytes += static_cast<char>((c >> 16) & 0xFF);
      bytes += static_cast<char>(c >> 24);
    }
  return bytes;
}

// PNG and the zlib checksum want the high byte first: 13 becomes 00 00 00 0D.
void putBE32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The CRC-32 that PNG asks for, worked out bit by bit. The loop variable must be unsigned: a
// negative char would spread its sign over the upper bits and spoil the sum.
uint32_t crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    // The subtraction gives all ones when the lowest bit is set and zero otherwise, so the
    // polynomial is mixed in just for set bits, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// The length counts the data alone, while the checksum covers the type and the data. The type must
// have at least four characters, as four are read from it.
void putChunk(std::string& out, const char* type, const std::string& data) {
  putBE32(out, static_cast<uint32_t>(data.size()));
  std::string typed = std::string(type, 4) + data;
  out += typed;
  putBE32(out, crc32(typed));
}

// A 32-bit PNG picture (stored, not deflated: the packs compress). The
// image factory finds pictures by name only in this format.
std::string png(int width, int height, const Pixel& pixel) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    // A PNG row begins with its filter number, here 0 for none. Without it a reader would take the
    // first red byte for the filter. A row of 1024 pixels so takes 4097 bytes.
    raw += '\0';
    for (int x = 0; x < width; ++x) {
      uint32_t c = pixel(x, y);
      // Red comes first here, unlike in tga(), so the two loops can't share their byte order.
      raw += static_cast<char>((c >> 16) & 0xFF);
      raw += static_cast<char>((c >> 8) & 0xFF);
      raw += static_cast<char>(c & 0xFF);
      raw += static_cast<char>(c >> 24);
    }
  }
  // The zlib header. Read as one number it is 30721, a multiple of 31, as zlib demands of these
  // two bytes.
  std::string z("\x78\x01", 2);
  // A stored block holds at most 65535 bytes. A picture of 1024 by 768 has 3146496 raw bytes and
  // so takes 49 blocks, the last of 816 bytes. The test for zero gives empty data one empty block,
  // since a stream needs a final one.
  for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
    size_t n = std::min<size_t>(65535, raw.size() - at);
    // The value 1 marks the last block; a reader stops there and expects the checksum next.
    z += static_cast<char>(at + n >= raw.size() ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    // The length is repeated with its bits inverted, as a check for the reader: 816 is written as
    // 30 03 and then CF FC.
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z += raw.substr(at, n);
    if (raw.empty()) break;
  }
  // Adler-32 over the raw rows, not over the blocks with their headers. A single byte of 5 gives 6
  // for both sums, so 00 06 00 06 is written.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  putBE32(z, (b << 16) | a);
  std::string header;
  putBE32(header, static_cast<uint32_t>(width));
  putBE32(header, static_cast<uint32_t>(height));
  // Eight bits a channel, colour with alpha, and the standard compression, filter and no
  // interlace. The count of 5 is needed because the zeros would otherwise end the string early.
  header += std::string("\x08\x06\x00\x00\x00", 5);
  std::string out("\x89PNG\r\n\x1a\n", 8);
  putChunk(out, "IHDR", header);
  putChunk(out, "IDAT", z);
  putChunk(out, "IEND", "");
  return out;
}

Pixel solid(uint32_t colour) {
  return [colour](int, int) { return colour; };
}

// A white arrow with a black edge, pointing up and left.
uint32_t arrow(int x, int y) {
  // Three lines bound the shape: the diagonal, row 16 and the slope where x + y is 24. Row 12 is
  // the widest with 13 pixels, and row 16 has 9. The result fits a picture of 17 by 17.
  if (x > y || y > 16 || x + y > 24) return 0;
  bool edge = x == 0 || x == y || y == 16 || x + y == 24;
  return edge ? 0xFF000000u : 0xFFFFFFFFu;
}

// A button face: a lighter border round a dark blue face.
Pixel button(uint32_t face) {
  return [face](int x, int y) { return (x < 2 || y < 2 || x >= 118 || y >= 30) ? 0xFFB0B8D0u : face; };
}

// A full-screen canvas, clear but for a filled rectangle.
Pixel canvasWith(int left, int top, int width, int height, uint32_t colour) {
  // The values are captured by copy, because the function returned outlives this call. The right
  // and bottom bounds are left out: 200 by 44 at 412, 400 fills columns 412 to 611 and rows 400 to
  // 443.
  return [=](int x, int y) {
    return (x >= left && x < left + width && y >= top && y < top + height) ? colour : 0u;
  };
}

// The title screen, the start-up logo, the loading bar, the profile dialogs
// and a first case map, so the program shows its screens.
void addScreens(Files& files) {
  // The rectangle is centred: 312 pixels stay free on the left and right, 284 above and below.
  files["splash_quarrystone.png"] = png(1024, 768, canvasWith(312, 284, 400, 200, 0xFFE0B040u));
  files["loadingbar_back.png"] = png(400, 20, solid(0xFF404040u));
  files["loadingbar_front.png"] = png(400, 20, solid(0xFF40C040u));

  // A gradient from top to bottom: green runs from 20 to 83 and blue from 40 to 135. Both stay
  // below 256, so neither spills into the next channel.
  files["mm_layer_m_background.png"] = png(1024, 768, [](int, int y) {
    return 0xFF000000u | static_cast<uint32_t>(20 + y / 12) << 8 | static_cast<uint32_t>(40 + y / 8);
  });
  const char* const clear[] = {"mm_layer_l_fog_02",   "mm_layer_d_fog_01",   "mm_layer_j_ghost_03",
                               "mm_layer_h_ghost_02", "mm_layer_e_ghost_01", "mm_layer_k_trees_04",
                               "mm_layer_i_trees_03", "mm_layer_g_trees_02", "mm_layer_f_trees_01",
                               "mm_layer_c_gradient_overlay", "mm_layer_b_seer"};
  for (const char* name : clear) files[std::string(name) + ".png"] = png(64, 64, solid(0u));
  files["mm_layer_a_logo_02.png"] = png(1024, 768, canvasWith(312, 80, 400, 120, 0xFFC0A060u));
  files["mm_bee_1.png"] = png(8, 8, solid(0xFFF0D020u));
  // The script names mm_bee_1, the picture made just above, so the two names must change together.
  files["mm_bee.anim"] = "seq default fps 10\nload mm_bee_1\nadd mm_bee_1\n";
  // The title screen's buttons sit where their canvases put them.
  const struct {
    const char* name;
    int top;
  } buttons[] = {{"mm_play", 400}, {"mm_options", 460}, {"mm_change_profile_normal", 520}, {"mm_exit", 580}};
  // Each button is 44 high and starts 60 below the one before, which leaves gaps of 16 rows.
  for (const auto& b : buttons) files[std::string(b.name) + ".png"] = png(1024, 768, canvasWith(412, b.top, 200, 44, 0xFF305080u));

  files["popup_create_profile.png"] = png(420, 260, button(0xFF302418u));
  files["popup_select_player.png"] = png(420, 440, button(0xFF302418u));
  files["popup_delete_player.png"] = png(420, 220, button(0xFF302418u));
  for (const char* name : {"btn_ok", "btn_no", "btn_yes", "btn_new_normal", "btn_delete_normal", "btn_select_normal",
                           "btn_play_normal"})
    files[std::string(name) + ".png"] = png(100, 32, button(0xFF203070u));
  for (const char* name : {"arrow_up_normal", "arrow_down_normal"}) files[std::string(name) + ".png"] = png(24, 24, solid(0xFF8090B0u));
  files["slider_select_player.png"] = png(14, 20, solid(0xFFB0B8D0u));

  files["case01_map.png"] = png(1024, 768, solid(0xFF304020u));
  files["case01_map_label.png"] = png(8, 8, solid(0u));
  files["back_button_normal.png"] = png(120, 32, button(0xFF203070u));
  // This is the name that mapScriptName in casecheck.cpp forms for case 1.
  files["c01_map.txt"] =
      "# Placeholder case map\n"
      "stageset\n"
      "scene ho c01_01a.hos 200 300 Mill\n"
      "scene ho c01_02.hos 500 420 Chapel\n"
      "notstarting\n";
}

std::map<std::string, Files> placeholderPacks() {
  std::map<std::string, Files> packs;
  for (const char* pack : {"scripts.dat", "music.dat", "audio.dat", "hud.dat", "journal.dat", "characters.dat",
                           "case1.dat", "case2.dat", "puzzles.dat", "cinematics.dat"})
    packs[pack] = Files{{"placeholder.txt", "Placeholder until the game's data exists.\n"}};
  // The theme names the soundtrack script and the pictures that the entries below supply; renaming
  // one means changing both.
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
  // This must follow the assignment above, which replaces the whole of common.dat and would drop
  // the screens.
  addScreens(packs["common.dat"]);
  packs["cutscenes.dat"] = Files{{"messages.txt", "# English texts\nCAPTION Hollowmere\nMMWelcome Welcome, %s!\n"}};
  return packs;
}

// Binary mode matters: a translation of line ends would damage the pictures.
void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  // A stream that failed to open stays failed through the write, so this one test covers both. The
  // exception ends the run through main's handler.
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
    // A failed run leaves its stage behind, because the handlers skip the removal at the end.
    // Clearing it first keeps old files out of the new packs.
    fs::remove_all(stage);
    for (const auto& [pack, files] : placeholderPacks()) {
      fs::path source = stage / pack;
      fs::create_directories(source);
      for (const auto& [name, bytes] : files) writeFile(source / name, bytes);
      // Each pack is built from a folder of its own, named after it, so entries with equal names
      // in two packs don't collide.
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
