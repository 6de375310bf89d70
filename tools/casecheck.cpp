// casecheck [--case N] PATH...: checks a case before anyone plays it. Each
// PATH is a pack or a folder, searched in the order given as the game
// searches its sources (the first that holds a name wins, so a folder of
// edited files given first overrides the packs). Prints every fault as
// "file:line: fault", then a summary; exits 1 when it found a fault, 2 on
// a wrong command line, 0 otherwise.
#include <SDL_ttf.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "casecheck/casecheck.h"
#include "casecheck/checkimages.h"
#include "core/contentfaults.h"
#include "hmapp.h"
#include "graphics/bitmapfont.h"
#include "platform/sdlttffont.h"
#include "qel2/error.h"
#include "testing/fakeplatform.h"
#include "ui/theme.h"

namespace {

// No window, no sound: pictures are looked up and measured, not decoded.
class CheckPlatform : public FakePlatform {
 public:
  ImageFactory* getImageFactory() override { return &m_images; }
  CheckImageFactory& images() { return m_images; }

 private:
  CheckImageFactory m_images;
};

// Bitmap fonts read their glyphs from their sheets' pixels.
class CheckBitmapFontFactory : public BitmapFontFactory {
 public:
  explicit CheckBitmapFontFactory(CheckImageFactory& images) : m_images(images) {}
  Qel::SmartPtr<Font> create(const Qel::List<Qel::String>& spec) override {
    m_images.setDecoding(true);
    try {
      Qel::SmartPtr<Font> font = BitmapFontFactory::create(spec);
      m_images.setDecoding(false);
      return font;
    } catch (...) {
      m_images.setDecoding(false);
      throw;
    }
  }

 private:
  CheckImageFactory& m_images;
};

// The game's application over the given sources and the string tables
// they hold, without a window.
class CheckApp : public HMApp {
 public:
  // Registers the sources and reads the string tables and the theme; what
  // fails is a fault of the check.
  void start(const std::vector<std::string>& paths, ContentFaults& faults) {
    for (const std::string& path : paths) {
      struct stat info;
      if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        addResourceFolder(path.c_str(), false);
      else
        addResourceFile(path.c_str(), false);
    }
    CheckPlatform* platform = new CheckPlatform();
    platform->createDrivers();
    setPlatform(platform);
    initApp(SCREEN_WIDTH, SCREEN_HEIGHT, 0, Qel::SmartPtr<Image>());
    registerFontFactory("BitmapFont", Qel::SmartPtr<FontFactory>(new CheckBitmapFontFactory(platform->images())));
    for (const char* file : {"nontranslated.txt", "messages.txt", "default.theme"}) {
      try {
        ++m_iFiles;
        if (std::strcmp(file, "default.theme") != 0) {
          loadStringTable(file);
        } else {
          Qel::SmartPtr<Theme> theme(new Theme());
          theme->load(file);
          setTheme(theme);
        }
      } catch (Qel::Exception& e) {
        Qel::placeMessage(e, file);
        faults.add(e.getMessage());
      }
    }
  }
  // The files read at the start.
  int getFiles() const { return m_iFiles; }

 private:
  int m_iFiles = 0;
};

int usage(const char* message) {
  if (message) std::fprintf(stderr, "casecheck: %s\n", message);
  std::fprintf(stderr, "usage: casecheck [--case N] PATH...\n"
                       "  PATH: a pack or a folder, searched in the order given (the first that holds a name wins)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int caseNumber = 1;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--case") == 0) {
      char* end = nullptr;
      const long n = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
      if (i + 1 >= argc || *end || n < 1 || n > 99) return usage("--case needs a case number from 1 to 99");
      caseNumber = static_cast<int>(n);
      ++i;
    } else if (std::strcmp(argv[i], "--help") == 0) {
      return usage(nullptr);
    } else {
      struct stat info;
      if (stat(argv[i], &info) != 0) return usage((std::string("no pack or folder ") + argv[i]).c_str());
      paths.push_back(argv[i]);
    }
  }
  if (paths.empty()) return usage("no pack or folder given");

  const auto begun = std::chrono::steady_clock::now();
  std::vector<std::string> faults;
  int files = 0;
  TTF_Init();
  registerFontFactory("TrueType", Qel::SmartPtr<FontFactory>(new SDLTTFFactory()));
  {
    CheckApp app;
    try {
      ContentFaults startFaults;
      app.start(paths, startFaults);
      faults = startFaults.messages();
      casecheck::Report report = casecheck::checkCase(caseNumber);
      faults.insert(faults.end(), report.faults.begin(), report.faults.end());
      files = app.getFiles() + report.files;
    } catch (Qel::Exception& e) {
      faults.push_back(e.getMessage());
    }
  }
  unregisterFontFactory("TrueType");
  TTF_Quit();
  for (const std::string& fault : faults) std::printf("%s\n", fault.c_str());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
  std::printf("casecheck: case %d: %d file%s read, %zu fault%s (%.2f s)\n", caseNumber, files, files == 1 ? "" : "s",
              faults.size(), faults.size() == 1 ? "" : "s", seconds);
  return faults.empty() ? 0 : 1;
}
