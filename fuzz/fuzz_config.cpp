// The configuration file and the profile store. The first byte chooses what
// the rest is:
//   0: the configuration file as stored (a zlib stream);
//   1: its inflated contents, compressed here, so that changes reach the
//      object stream inside;
//   2: the stored bytes of the profiles, escaped here into their setting.
// The configuration is loaded as at start-up, then the profiles. Neither
// reader lets anything escape: a bad file gives the defaults, bad profile
// data no profiles. Profiles that did load must survive a save and a load.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/configfile.h"
#include "core/gameapp.h"
#include "core/profilemanager.h"
#include "enginekit.h"
#include "fuzzprofile.h"
#include "qel2/memstream.h"

namespace {

using fuzz::FuzzProfile;
using fuzz::Profiles;

struct Seen {
  std::string key, name, scene;
  int score;
  std::vector<std::string> found;
  bool operator==(const Seen& o) const {
    return key == o.key && name == o.name && scene == o.scene && score == o.score && found == o.found;
  }
};

std::vector<Seen> describe(Profiles& profiles) {
  std::vector<Seen> out;
  Qel::List<Qel::String> keys = profiles.getProfileNames();
  if (keys.size() != profiles.getProfileCount()) __builtin_trap();
  for (int i = 0; i < keys.size(); ++i) {
    FuzzProfile* p = profiles.getProfile(keys[i].getChars());
    Seen s{keys[i].getChars(), p->getName().getChars(), p->scene.getChars(), p->score, {}};
    for (int k = 0; k < p->found.size(); ++k) s.found.push_back(p->found[k].getChars());
    out.push_back(s);
  }
  return out;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) __builtin_trap();
}

void checkDefaults(GameApp* app) {
  if (app->getConfig("Fullscreen") != "TRUE" || app->getConfig("SoundVolume") != "255" ||
      app->getConfig("MusicVolume") != "255" || app->getConfig("CustomCursor") != "YES")
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  GameApp* app = fuzz::app();
  const std::string path = getConfigFileName().getChars();
  const int mode = data[0] % 3;
  const uint8_t* body = data + 1;
  const size_t length = size - 1;

  std::remove(path.c_str());
  std::remove((path + ".bad").c_str());
  if (mode == 0) {
    writeFile(path, body, length);
  } else if (mode == 1) {
    uLongf packedSize = compressBound(length);
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, body, length, Z_DEFAULT_COMPRESSION) != Z_OK) __builtin_trap();
    writeFile(path, packed.data(), packedSize);
  }

  app->loadConfig();
  const int state = app->getConfigState();
  if (mode == 2) {
    if (state != CONFIG_MISSING) __builtin_trap();
    app->setConfig(ProfileManager::CONFIG_KEY, Qel::escapeBytes(body, static_cast<int>(length)).getChars());
  } else if (state == CONFIG_BAD) {
    checkDefaults(app);
  } else if (state != CONFIG_READ) {
    __builtin_trap();
  }
  // loadConfig saved what it holds: the file reads back the same.
  Qel::Hash<Qel::String, Qel::String> onDisk;
  if (readConfigMap(path.c_str(), onDisk) != CONFIG_READ) __builtin_trap();
  Qel::List<Qel::String> keys = onDisk.getKeys();
  for (int i = 0; i < keys.size(); ++i)
    if (keys[i] != ProfileManager::CONFIG_KEY && app->getConfig(keys[i].getChars()) != onDisk.get(keys[i]))
      __builtin_trap();
  int volume = Qel::stringToInt(app->getConfig("MusicVolume").getChars());
  if (volume < 0 || volume > 255) __builtin_trap();

  std::vector<Seen> loaded;
  {
    Profiles profiles;
    profiles.loadProfiles();
    loaded = describe(profiles);
    if (profiles.isStoredDataUnreadable()) {
      if (!loaded.empty()) __builtin_trap();
      return 0;
    }
  }  // saved here
  Profiles again;
  again.loadProfiles();
  if (again.isStoredDataUnreadable() || !(describe(again) == loaded)) __builtin_trap();
  return 0;
}
