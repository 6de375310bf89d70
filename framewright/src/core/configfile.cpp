#include "core/configfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "core/checkedreader.h"
#include "platform/userfolder.h"
#include "qel2/error.h"
#include "qel2/memstream.h"
#include "qel2/objectstreamer.h"
#include "qel2/trace.h"
#include "qel2/zstream.h"
#include "core/savefile.h"

using Qel::String;

namespace {

// Far above any real configuration; a larger file or contents is damaged.
constexpr long kMaxConfigBytes = 64L * 1024 * 1024;
constexpr char kConfigVersion = 0;

String s_configFileName("config.dat");

// The whole file; false when it can't be read. missing tells a file that
// isn't there from one that can't be opened.
bool readWholeFile(const char* path, std::vector<unsigned char>& bytes, bool& missing) {
  QTRACE();
  missing = false;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    missing = errno == ENOENT || errno == ENOTDIR;
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxConfigBytes) {
    close(fd);
    return false;
  }
  bytes.resize(static_cast<size_t>(info.st_size));
  size_t have = 0;
  while (have < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<size_t>(n);
  }
  close(fd);
  return have == bytes.size();
}

// Inflates a complete zlib stream; false for damaged, truncated or oversized
// data.
bool inflateAll(const std::vector<unsigned char>& in, std::vector<unsigned char>& out) {
  QTRACE();
  if (in.empty()) return false;
  z_stream zip{};
  if (inflateInit(&zip) != Z_OK) return false;
  zip.next_in = const_cast<Bytef*>(in.data());
  zip.avail_in = static_cast<uInt>(in.size());
  unsigned char buffer[16384];
  bool complete = false;
  for (;;) {
    zip.next_out = buffer;
    zip.avail_out = sizeof buffer;
    int result = inflate(&zip, Z_NO_FLUSH);
    size_t produced = sizeof buffer - zip.avail_out;
    if (out.size() + produced > static_cast<size_t>(kMaxConfigBytes)) break;
    out.insert(out.end(), buffer, buffer + produced);
    if (result == Z_STREAM_END) {
      complete = true;
      break;
    }
    // Z_BUF_ERROR: no progress possible, the input ended before the stream.
    if (result != Z_OK) break;
  }
  inflateEnd(&zip);
  return complete;
}

// Reads the version byte, the map and the save's number (0 when the file
// has none) from the inflated bytes; raises on a malformed or short form.
void parseConfig(const std::vector<unsigned char>& bytes, Qel::Hash<String, String>& map, uint32_t& serial) {
  QTRACE();
  CheckedMemReader reader(bytes.data(), static_cast<int>(bytes.size()));
  Qel::ObjectStreamer streamer(&reader, false);
  char version = 0;
  streamer.readChar(version);
  map.persistFrom(streamer);
  if (reader.ranShort()) QTHROW(Qel::BadStreamFormatException, "Configuration ends too early");
  serial = 0;
  if (reader.remainingBytes() > 0) {
    streamer.readULong(serial);
    if (reader.ranShort()) QTHROW(Qel::BadStreamFormatException, "Configuration ends too early");
  }
}

// The stored form, compressed at the level given (-1: zlib's default).
void packConfig(const Qel::Hash<String, String>& config, uint32_t serial, int level, Qel::MemStream& bytes) {
  QTRACE();
  Qel::ZStream zip(&bytes, level);
  {
    Qel::ObjectStreamer streamer(&zip, false);
    streamer.writeChar(kConfigVersion);
    config.persistTo(streamer);
    // After the map, where readers of files without it stop.
    streamer.writeULong(serial);
  }
  zip.finish();
}

}  // namespace

void setConfigFileName(const char* shortName, const char* folder) {
  QTRACE();
  s_configFileName = getUserDataFolder(folder) + String::format("%s.dat", shortName ? shortName : "");
}

String getConfigFileName() {
  QTRACE();
  return s_configFileName;
}

int readConfigMap(const char* path, Qel::Hash<String, String>& config, uint32_t* serial) {
  QTRACE();
  Qel::TraceFrame::setNote(path);
  uint32_t number = 0;
  std::vector<unsigned char> file;
  bool missing = false;
  if (!readWholeFile(path, file, missing)) {
    if (missing) return CONFIG_MISSING;
    setFileAside(path);
    return CONFIG_BAD;
  }
  Qel::Hash<String, String> read(97);
  try {
    std::vector<unsigned char> contents;
    if (!inflateAll(file, contents)) QTHROW(Qel::BadStreamFormatException, "Configuration is not a complete zlib stream");
    parseConfig(contents, read, number);
  } catch (const Qel::Exception&) {
    setFileAside(path);
    return CONFIG_BAD;
  }
  config.addAll(read);
  if (serial) *serial = number;
  return CONFIG_READ;
}

void writeConfigMap(const char* path, const Qel::Hash<String, String>& config, uint32_t serial) {
  QTRACE();
  Qel::MemStream bytes;
  packConfig(config, serial, -1, bytes);
  saveFileSafely(path, bytes.getData(), bytes.size());
}

String latestConfigFileOf(const char* path) {
  QTRACE();
  return String(path) + ".latest";
}

void writeLatestConfigMap(const char* path, const Qel::Hash<String, String>& config, uint32_t serial) {
  QTRACE();
  Qel::MemStream bytes;
  // Written often, read once at a start: the fastest compression.
  packConfig(config, serial, 1, bytes);
  saveFileUnflushed(latestConfigFileOf(path).getChars(), bytes.getData(), bytes.size());
}

SavedConfig readSavedConfig(const char* path, Qel::Hash<String, String>& config) {
  QTRACE();
  SavedConfig found;
  Qel::Hash<String, String> file(97), latest(97);
  uint32_t fileSerial = 0, latestSerial = 0;
  found.fileState = readConfigMap(path, file, &fileSerial);
  found.latestState = readConfigMap(latestConfigFileOf(path).getChars(), latest, &latestSerial);
  found.fromLatest =
      found.latestState == CONFIG_READ && (found.fileState != CONFIG_READ || latestSerial > fileSerial);
  if (found.fromLatest) {
    config.addAll(latest);
    found.serial = latestSerial;
    found.state = CONFIG_READ;
  } else {
    if (found.fileState == CONFIG_READ) config.addAll(file);
    found.serial = fileSerial;
    found.state = found.fileState;
  }
  return found;
}
