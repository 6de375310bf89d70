#include "enginekit.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/applog.h"
#include "core/configfile.h"
#include "core/gameapp.h"
#include "graphics/image.h"
#include "qel2/error.h"
#include "qel2/resource.h"
#include "testing/fakeplatform.h"

// Zlib's and the pictures' large buffers pass through a smaller quarantine
// much faster.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace fuzz {

namespace {

constexpr int kMaxPictureSide = 128;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool endsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

unsigned patternAlpha(int x, int y) { return (x % 4 == 3 || y % 5 == 4) ? 0 : 255; }

void putBE32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift));
}

void putChunk(std::string& out, const char* type, const std::string& data) {
  putBE32(out, static_cast<uint32_t>(data.size()));
  std::string typed = std::string(type, 4) + data;
  out += typed;
  putBE32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
}

Qel::List<Qel::String> s_baselineImages;

void removeScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratchFolder(), ignored);
}

}  // namespace

std::string makePng(int w, int h, unsigned (*alphaAt)(int x, int y)) {
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      unsigned a = alphaAt(x, y);
      raw.push_back(static_cast<char>(x * 16));
      raw.push_back(static_cast<char>(y * 16));
      raw.push_back(static_cast<char>(a ? 200 : 0));
      raw.push_back(static_cast<char>(a));
    }
  }
  // A zlib stream of stored blocks: no deflate state to set up per picture.
  std::string packed("\x78\x01", 2);
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    packed.push_back(at + n == raw.size() ? 1 : 0);
    for (uint16_t v : {static_cast<uint16_t>(n), static_cast<uint16_t>(~n)}) {
      packed.push_back(static_cast<char>(v & 0xFF));
      packed.push_back(static_cast<char>(v >> 8));
    }
    packed.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  putBE32(packed, static_cast<uint32_t>(adler32(1, reinterpret_cast<const Bytef*>(raw.data()), raw.size())));
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  putBE32(header, static_cast<uint32_t>(w));
  putBE32(header, static_cast<uint32_t>(h));
  header += std::string("\x08\x06\x00\x00\x00", 5);
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", packed);
  putChunk(png, "IEND", "");
  return png;
}

std::vector<File> splitFiles(const uint8_t* data, size_t size, const char* firstName) {
  std::vector<File> files{{firstName, ""}};
  const char* text = reinterpret_cast<const char*>(data);
  size_t pos = 0;
  while (pos < size) {
    const char* nl = static_cast<const char*>(std::memchr(text + pos, '\n', size - pos));
    size_t end = nl ? static_cast<size_t>(nl - text) : size;
    std::string line(text + pos, end - pos);
    if (line.compare(0, 3, "== ") == 0) {
      std::string name = line.substr(3);
      while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
      files.push_back({name, ""});
    } else {
      files.back().bytes.append(text + pos, (nl ? end + 1 : end) - pos);
    }
    pos = end + 1;
  }
  for (File& f : files) {
    int w = 0, h = 0;
    if (!endsWith(lower(f.name), ".png") || std::sscanf(f.bytes.c_str(), "picture %d %d", &w, &h) != 2) continue;
    w = std::clamp(w, 1, kMaxPictureSide);
    h = std::clamp(h, 1, kMaxPictureSide);
    f.bytes = makePng(w, h, patternAlpha);
  }
  return files;
}

std::string joinFiles(const std::vector<File>& files) {
  std::string out;
  for (size_t i = 0; i < files.size(); ++i) {
    if (i > 0) {
      if (!out.empty() && out.back() != '\n') out += "\n";
      out += "== " + files[i].name + "\n";
    }
    out += files[i].bytes;
  }
  return out;
}

const std::string& scratchFolder() {
  static const std::string folder = [] {
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/hm-fuzz-XXXXXX";
    if (!mkdtemp(&pattern[0])) {
      std::perror("mkdtemp");
      std::abort();
    }
    return pattern + "/";
  }();
  return folder;
}

GameApp* app() {
  static GameApp* const made = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The per-user folder, and so the configuration file, lie in the
    // scratch folder.
    setenv("XDG_DATA_HOME", scratchFolder().c_str(), 1);
    std::atexit(removeScratch);
    openLogPath("/dev/null");
    FakePlatform* platform = new FakePlatform();
    platform->createDrivers();
    GameApp* a = new GameApp();
    a->setPlatform(platform);
    a->initApp(800, 600, 0, Qel::SmartPtr<Image>());
    s_baselineImages = a->getCachedImageNames();
    setConfigFileName("fuzz", "config");
    return a;
  }();
  return made;
}

bool useFiles(const std::vector<File>& files) {
  GameApp* a = app();
  a->deleteResourceSources();
  a->connectResourceLoaders();
  a->getImageAliases().clear();
  a->getResourceAliases().clear();
  a->getStringTable().clear();
  // Images that refer to others go first, then those they held.
  for (bool unloaded = true; unloaded;) {
    unloaded = false;
    Qel::List<Qel::String> cached = a->getCachedImageNames();
    for (int i = 0; i < cached.size(); ++i)
      if (s_baselineImages.indexOf(cached[i]) < 0 && a->unloadImage(cached[i].getChars())) unloaded = true;
  }
  Qel::MemoryResourceProvider* source = new Qel::MemoryResourceProvider();
  for (const File& f : files) {
    Qel::Resource* r = new Qel::Resource(static_cast<int>(f.bytes.size()), nullptr, true);
    if (!f.bytes.empty()) std::memcpy(r->getData(), f.bytes.data(), f.bytes.size());
    source->addResource(Qel::String(f.name.c_str()), r);
  }
  try {
    a->addResourceProvider(source, false);
  } catch (const Qel::FatalErrorException&) {
    return false;
  }
  return true;
}

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::app();
  return 0;
}
