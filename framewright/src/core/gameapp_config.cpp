// GameApp: the configuration settings and their file.
#include <cstdlib>
#include <utility>

#include "core/applog.h"
#include "core/configfile.h"
#include "core/gameapp.h"
#include "core/listeners.h"
#include "core/listenerwalk.h"
#include "core/savefile.h"
#include "qel2/error.h"
#include "qel2/memstream.h"
#include "qel2/objectstreamer.h"
#include "qel2/trace.h"

using Qel::String;

namespace {

// atoi of the setting, clamped to 0..255 and written back.
void clampVolume(GameApp* app, const char* key) {
  QTRACE();
  int value = Qel::stringToInt(app->getConfig(key).getChars());
  if (value < 0) value = 0;
  if (value > 255) value = 255;
  // Written back even when in range, so the map then holds plain decimal text: "300" becomes "255"
  // and "-5" becomes "0".
  app->setConfig(key, String::format("%d", value).getChars());
}

}  // namespace

String GameApp::getConfig(const char* key) {
  QTRACE();
  String k(key);
  // A key that was never set and one set to "" look the same to the caller.
  if (!m_hConfig.hasKey(k)) return String();
  return m_hConfig.get(k);
}

void GameApp::setConfig(const char* key, const char* value) {
  QTRACE();
  m_hConfig.set(String(key), String(value));
}

void GameApp::setConfigDefaults() {
  QTRACE();
  setConfig("Fullscreen", "TRUE");
  setConfig("SoundVolume", "255");
  setConfig("MusicVolume", "255");
  setConfig("CustomCursor", "YES");
}

void GameApp::loadConfig() {
  QTRACE();
  // Cleared first, so no setting of an earlier load survives into this one.
  m_hConfig.clear();
  setConfigDefaults();
  readConfigFile(getConfigFileName().getChars());
  clampVolume(this, "MusicVolume");
  clampVolume(this, "SoundVolume");
  // Costs no write when the map still has the stored form that readConfigFile noted; a volume
  // changed by the clamping makes the two differ, and the file is written.
  saveConfig();
}

void GameApp::readConfigFile(const char* path) {
  QTRACE();
  Qel::List<String> removed = removeInterruptedSaves(path);
  for (int i = 0; i < removed.size(); ++i) logPrintf("G: Removed interrupted save %s\n", removed[i].getChars());
  const SavedConfig read = readSavedConfig(path, m_hConfig);
  m_iConfigState = read.state;
  // Later saves count on from here: after reading save 7, the next one is written as 8.
  m_uSaveSerial = read.serial;
  // A file of an earlier form (no save number) is written again in this one.
  m_savedConfig.clear();
  // The stored form is noted only when the settings came from the file itself. Otherwise it stays
  // empty, and the next saveConfig writes whatever the settings are.
  if (read.fileState == CONFIG_READ && !read.fromLatest && read.serial > 0) m_savedConfig = storedConfig();
  if (read.latestState == CONFIG_BAD) logPrintf("G: ** Bad latest save set aside **\n");
  if (read.fromLatest) logPrintf("G: Config read from the latest save\n");
  if (read.fileState != CONFIG_BAD) return;
  // A folder gets its own message in place of the bad-config one.
  if (reportConfigFolder(path)) return;
  logPrintf(read.fromLatest ? "G: ** Bad config set aside **\n" : "G: ** Bad config, using defaults **\n");
}

bool GameApp::reportConfigFolder(const char* path) {
  QTRACE();
  if (!isFolder(path)) return false;
  // Said once: every later save would fail the same way.
  if (!(m_sConfigFolderReported == path)) {
    logPrintf("G: ** Config %s is a folder, settings are not saved **\n", path);
    m_sConfigFolderReported = path;
  }
  // True also when nothing was logged this time, so the save functions give up on each call.
  return true;
}

void GameApp::writeConfigFile(const char* path) {
  QTRACE();
  // The number is taken before the write, so a failed save uses it up: if 8 fails, the next save
  // is 9.
  writeConfigMap(path, m_hConfig, ++m_uSaveSerial);
}

std::vector<unsigned char> GameApp::storedConfig() {
  QTRACE();
  Qel::MemStream bytes;
  {
    // The block ends the streamer's life before the bytes are copied out.
    Qel::ObjectStreamer streamer(&bytes, false);
    m_hConfig.persistTo(streamer);
  }
  return std::vector<unsigned char>(bytes.getData(), bytes.getData() + bytes.size());
}

bool GameApp::saveConfig() {
  QTRACE();
  String path = getConfigFileName();
  if (reportConfigFolder(path.getChars())) return false;
  // Settings the file already holds, flushed, are not written and flushed
  // again (the disk's flush can take long while others write).
  std::vector<unsigned char> stored = storedConfig();
  if (!m_savedConfig.empty() && stored == m_savedConfig) return true;
  // Forgotten before the write, so that after a failure the next call tries again instead of
  // trusting the old comparison.
  m_savedConfig.clear();
  try {
    writeConfigFile(path.getChars());
  } catch (const Qel::Exception& e) {
    // The old file stays; the settings live on in memory.
    logPrintf("G: ** Config not saved : %s **\n", e.getMessage());
    return false;
  }
  m_savedConfig = std::move(stored);
  return true;
}

bool GameApp::saveLatestConfig() {
  QTRACE();
  String path = getConfigFileName();
  if (reportConfigFolder(path.getChars())) return false;
  // The file is no longer the newest save.
  m_savedConfig.clear();
  try {
    // Takes its number from the same counter as writeConfigFile, which lets the reader tell which
    // of the two files holds the later save.
    writeLatestConfigMap(path.getChars(), m_hConfig, ++m_uSaveSerial);
  } catch (const Qel::Exception& e) {
    logPrintf("G: ** Latest save not written : %s **\n", e.getMessage());
    return false;
  }
  return true;
}

bool GameApp::isFullscreenConfigured() {
  QTRACE();
  // False for a missing key too, since getConfig then gives "".
  return getConfig("Fullscreen") == "TRUE";
}

void GameApp::onExitApp() {
  QTRACE();
  // The listeners run before the save below, so settings they change here still reach the file.
  broadcastInOrder(*this, [](IGlobalEventListener* listener) {
    listener->onExitApp();
    return false;
  });
  setConfig("Fullscreen", isFullscreen() ? "TRUE" : "FALSE");
  // Without audio the volumes already in the settings are kept.
  if (isAudioEnabled()) {
    setConfig("SoundVolume", String::format("%d", getSoundVolume()).getChars());
    setConfig("MusicVolume", String::format("%d", getMusicVolume()).getChars());
  }
  saveConfig();
}
