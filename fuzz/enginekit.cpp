/*
 * Runs many fuzz inputs against one started application and puts it back to the same state between
 * them. An input's bytes go through splitFiles, which turns picture descriptions into PNG data,
 * and useFiles then hands the files to the application as a memory resource source. servePictures
 * may add pictures that the image factory copies on demand, so it has to come after useFiles,
 * which clears the names served. endInput ends the modes and forgets the input's resources. The
 * names in s_baselineImages and the pictures in s_patterns outlive each input; the served names,
 * clock and seeds are reset.
 */
#include "enginekit.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>

#include "core/applog.h"
#include "core/configfile.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/image.h"
#include "platform/sdlimage.h"
#include "qel2/error.h"
#include "qel2/random.h"
#include "qel2/resource.h"
#include "testing/fakeplatform.h"
#include "testing/recordingvideodriver.h"

// Zlib's and the pictures' large buffers pass through a smaller quarantine
// much faster.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace fuzz {

namespace {

constexpr int kMaxPictureSide = 128;
constexpr unsigned int kInputStartTicks = 100000;

std::string lower(std::string s) {
  // The cast matters because std::tolower is undefined for negative values, which a plain char
  // above 127 can have.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool endsWith(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Columns 3, 7, 11 and so on and rows 4, 9, 14 and so on are clear. The pixel at (0, 0) is opaque,
// so even a 1 by 1 picture shows something.
unsigned patternAlpha(int x, int y) { return (x % 4 == 3 || y % 5 == 4) ? 0 : 255; }

// PNG fields and the zlib checksum are stored high byte first: 258 becomes the bytes 0, 0, 1, 2.
void putBE32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift));
}

void putChunk(std::string& out, const char* type, const std::string& data) {
  putBE32(out, static_cast<uint32_t>(data.size()));
  // The length written before counts the data alone, while the checksum covers the four type
  // letters as well, so both are joined first.
  std::string typed = std::string(type, 4) + data;
  out += typed;
  putBE32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
}

// The images the started application holds; an input's others go.
std::set<std::string> s_baselineImages;
// The patterns of the pictures served, each made once.
std::map<std::tuple<int, int, Color (*)(int, int)>, Qel::SmartPtr<Image>> s_patterns;

// A copy of the pattern's pixels in a new picture of its size.
Image* copyOf(ImageFactory* factory, Image* pattern) {
  const int w = pattern->getWidth(), h = pattern->getHeight();
  Image* picture = factory->create(w, h, true);
  pattern->lock();
  picture->lock();
  Image::PixelBytes from, to;
  // Whole rows can be copied only when both pictures hold their channels at the same byte offsets.
  // The rows go one at a time because the two pitches may differ. Any other pair takes the slower
  // path through getPixel and setPixel.
  if (pattern->getPixelBytes(from) && picture->getPixelBytes(to) && from.bytesPerPixel == to.bytesPerPixel &&
      std::equal(from.offset, from.offset + 4, to.offset)) {
    for (int y = 0; y < h; ++y)
      std::memcpy(to.pixels + y * to.pitch, from.pixels + y * from.pitch, static_cast<size_t>(w * to.bytesPerPixel));
  } else {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) picture->setPixel(x, y, pattern->getPixel(x, y));
  }
  picture->unlock();
  pattern->unlock();
  return picture;
}

// The platform's image factory, which also makes a picture served to the
// input (see servePictures) each time the application loads one: only the
// pictures asked for are made.
class ServingImageFactory : public SDLImageFactory {
 public:
  Image* load(const char* name) override {
    Image* picture = serve(name);
    return picture ? picture : SDLImageFactory::load(name);
  }
  // A served picture ignores convert; the flag reaches only the platform's own loader.
  Image* loadConverted(const char* name, bool convert) override {
    Image* picture = serve(name);
    return picture ? picture : SDLImageFactory::loadConverted(name, convert);
  }
  bool exists(const char* name) override { return (name && served.count(name)) || SDLImageFactory::exists(name); }

  // The names served, with their patterns.
  std::map<std::string, Image*> served;

 private:
  // Returns null for a null or unserved name, which sends the caller on to the SDL factory. Each
  // hit is a new copy, so drawing on a loaded picture leaves the shared pattern unchanged.
  Image* serve(const char* name) {
    const auto found = name ? served.find(name) : served.end();
    return found == served.end() ? nullptr : copyOf(this, found->second);
  }
};

class KitPlatform : public FakePlatform {
 public:
  ImageFactory* getImageFactory() override { return &factory; }
  ServingImageFactory factory;
};

KitPlatform* s_platform = nullptr;

// Each input's random generators take the seeds 1, 2, 3, ... in the order
// they are made.
uint32_t s_seedsGiven = 0;
uint32_t nextSeed() { return ++s_seedsGiven; }

// Forgets the resource sources, aliases, strings, cached images (but the
// application's own), animations, samples and music.
void forgetResources(GameApp* a) {
  a->deleteResourceSources();
  a->connectResourceLoaders();
  a->getImageAliases().clear();
  a->getResourceAliases().clear();
  a->getStringTable().clear();
  a->clearAnimationAndSoundCaches();
  // Images that refer to others go first, then those they held.
  for (bool unloaded = true; unloaded;) {
    // Passes repeat until one unloads nothing. If B is listed before A, which holds it, the first
    // pass frees A, the second frees B and the third ends the loop.
    unloaded = false;
    Qel::List<Qel::String> cached = a->getCachedImageNames();
    for (int i = 0; i < cached.size(); ++i)
      if (!s_baselineImages.count(cached[i].getChars()) && a->unloadImage(cached[i].getChars())) unloaded = true;
  }
  // Only the names go; the pictures themselves stay in s_patterns for later inputs.
  s_platform->factory.served.clear();
  // Every input starts at the same time and from the same seeds.
  s_platform->setTicks(kInputStartTicks);
  s_seedsGiven = 0;
  std::srand(1);
}

void removeScratch() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing inside an exit handler.
  std::filesystem::remove_all(scratchFolder(), ignored);
}

}  // namespace

std::string makePng(int w, int h, unsigned (*alphaAt)(int x, int y)) {
  std::string raw;
  for (int y = 0; y < h; ++y) {
    // Each PNG row starts with a filter byte; 0 means the pixels follow unfiltered.
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      unsigned a = alphaAt(x, y);
      // The product is cut to one byte, so the colours repeat every 16 pixels: x = 17 gives 16, as
      // x = 1 does.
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
    // A stored block carries at most 65535 bytes. A 128 by 128 picture has 128 * (1 + 512) = 65664
    // raw bytes and so needs two blocks, of 65535 and 129 bytes.
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    // The block header is a last-block flag, then the length and its complement, both low byte
    // first.
    packed.push_back(at + n == raw.size() ? 1 : 0);
    for (uint16_t v : {static_cast<uint16_t>(n), static_cast<uint16_t>(~n)}) {
      packed.push_back(static_cast<char>(v & 0xFF));
      packed.push_back(static_cast<char>(v >> 8));
    }
    packed.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  // The checksum is taken over the raw rows, not over the packed blocks.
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
      // The line break stays with the text, so file contents are kept byte for byte.
      files.back().bytes.append(text + pos, (nl ? end + 1 : end) - pos);
    }
    // Without a final line break this lands one past size, which also ends the loop.
    pos = end + 1;
  }
  for (File& f : files) {
    int w = 0, h = 0;
    // The ending is matched in either case, and both numbers must be present. "picture 500 0" is
    // then clamped to 128 by 1.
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
      // A header counts only at the start of a line, so text without a final line break gets one.
      // The first file has no header because splitFiles takes its name from the caller.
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
    // mkdtemp writes the chosen name over the X's, so it needs the string's own buffer.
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
    // scratchFolder() was first called just above, so its static string is destroyed only after
    // this handler has run.
    std::atexit(removeScratch);
    openLogPath("/dev/null");
    s_platform = new KitPlatform();
    s_platform->createDrivers();
    GameApp* a = new GameApp();
    a->setPlatform(s_platform);
    a->initApp(800, 600, 0, Qel::SmartPtr<Image>());
    // Taken straight after the start, before any input can load a picture; forgetResources spares
    // exactly the names in this set.
    Qel::List<Qel::String> baseline = a->getCachedImageNames();
    for (int i = 0; i < baseline.size(); ++i) s_baselineImages.insert(baseline[i].getChars());
    Qel::Random::setSeedSource(&nextSeed);
    setConfigFileName("fuzz", "config");
    return a;
  }();
  return made;
}

bool useFiles(const std::vector<File>& files) {
  GameApp* a = app();
  forgetResources(a);
  Qel::MemoryResourceProvider* source = new Qel::MemoryResourceProvider();
  for (const File& f : files) {
    Qel::Resource* r = new Qel::Resource(static_cast<int>(f.bytes.size()), nullptr, true);
    if (!f.bytes.empty()) std::memcpy(r->getData(), f.bytes.data(), f.bytes.size());
    source->addResource(Qel::String(f.name.c_str()), r);
  }
  try {
    a->addResourceProvider(source, false);
  } catch (const Qel::FatalErrorException&) {
    // Drops whatever was taken in before the error. Other exception types pass through to the
    // caller.
    forgetResources(a);
    return false;
  }
  return true;
}

void endInput() {
  GameApp* a = app();
  // An exception from a mode leaves the loop, but the frame step and the clean-up below still run.
  try {
    while (a->getTopMode()) a->getTopMode()->endMode();
  } catch (const Qel::Exception&) {
  }
  // Ended modes are deleted by the next frame step.
  int last = 0, next = 0;
  // This comes before forgetResources so that deleted modes have let go of their images when those
  // are unloaded.
  a->frameStep(last, next, false);
  forgetResources(a);
  s_platform->getRecordingVideoDriver()->clearCalls();
}

void keepCachedImages() {
  Qel::List<Qel::String> cached = app()->getCachedImageNames();
  for (int i = 0; i < cached.size(); ++i) s_baselineImages.insert(cached[i].getChars());
}

std::set<std::string> wordsOf(const std::string& text, const char* separators, bool lower) {
  constexpr size_t kMaxWords = 256, kMaxLength = 64;
  std::set<std::string> words;
  std::string word;
  // The extra step at i == size acts as a space and flushes the last word: "ab,cd" with separator
  // "," gives ab and cd.
  for (size_t i = 0; i <= text.size() && words.size() < kMaxWords; ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    // strchr also matches the terminator of separators, so a NUL byte splits words too.
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || std::strchr(separators, c)) {
      // Words that are too long are dropped whole, not shortened.
      if (!word.empty() && word.size() <= kMaxLength && word.find('\0') == std::string::npos)
        words.insert(lower ? Qel::String(word.c_str()).lower().getChars() : word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

void servePictures(const std::set<std::string>& names, int w, int h, Color (*pixelAt)(int x, int y)) {
  w = std::clamp(w, 1, kMaxPictureSide);
  h = std::clamp(h, 1, kMaxPictureSide);
  // The key is the clamped size and the function, so pixelAt runs only for the first such call and
  // must not depend on the input.
  Qel::SmartPtr<Image>& pattern = s_patterns[{w, h, pixelAt}];
  if (!pattern) {
    pattern = app()->createImage(w, h, true);
    pattern->lock();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) pattern->setPixel(x, y, pixelAt(x, y));
    pattern->unlock();
  }
  // The raw pointer stays valid because s_patterns holds a reference and is never emptied. Serving
  // a name again replaces its earlier picture.
  for (const std::string& name : names) s_platform->factory.served[name] = pattern.get();
}

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // libFuzzer calls this once before the first input, so the start-up work is not part of any
  // input's run.
  fuzz::app();
  return 0;
}
