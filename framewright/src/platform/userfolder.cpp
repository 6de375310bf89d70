/*
 * Finds and creates the per-user data folder and turns paths into absolute ones. The data folder
 * starts from an environment variable, is created level by level, and is proven usable by creating
 * and deleting a probe file in it. Folders are passed around with a trailing slash so that names
 * can be appended directly. Failure is reported as an empty string, which callers must check for.
 */
#include "platform/userfolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "qel2/list.h"
#include "qel2/random.h"
#include "qel2/trace.h"

using Qel::String;

namespace {

constexpr int kMaxNameTries = 64;

String withSlash(const String& folder) {
  QTRACE();
  if (folder.length() > 0 && folder.at(-1) != '/') return folder + "/";
  return folder;
}

// Makes every missing folder of an absolute path (mode 0700).
void makeFolders(const String& folder) {
  QTRACE();
  String path;
  for (int i = 0; i < folder.length(); ++i) {
    char c = folder.at(i);
    // Results are ignored because a level that exists already fails harmlessly; the later write
    // probe decides. For "/a/b" this makes "/a" here and "/a/b" after the loop.
    if (c == '/' && path.length() > 0) mkdir(path.getChars(), 0700);
    path += c;
  }
  if (path.length() > 0) mkdir(path.getChars(), 0700);
}

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
String baseDataFolder() {
  QTRACE();
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return withSlash(xdg);
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return withSlash(String(home)) + ".local/share/";
  return String();
}

}  // namespace

// The folder must end with a slash: "/tmp" would probe for a file named "/tmp" plus 16 hex digits,
// in the parent folder.
bool isFolderWritable(const char* folder) {
  QTRACE();
  if (!folder) return false;
  Qel::Random random;
  for (int tries = 0; tries < kMaxNameTries; ++tries) {
    unsigned a = random.nextUInt32();
    unsigned b = random.nextUInt32();
    String name = String::format("%s%08X%08X", folder, a, b);
    if (access(name.getChars(), F_OK) == 0) continue;
    // O_EXCL: never open a file that appeared meanwhile.
    int fd = open(name.getChars(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    close(fd);
    unlink(name.getChars());
    return true;
  }
  return false;
}

String getUserDataFolder(const char* subPath) {
  QTRACE();
  String folder = baseDataFolder();
  if (folder.length() == 0) return String();
  makeFolders(folder);
  if (!isFolderWritable(folder.getChars())) return String();
  if (!subPath) return folder;

  String parts(subPath);
  parts = parts.replace("\\", "/");
  Qel::List<String> components = parts.split("/");
  for (int i = 0; i < components.size(); ++i) {
    const String& c = components[i];
    folder += c;
    mkdir(folder.getChars(), 0700);
    // Added before the probe so that it tests inside the new folder, not beside it.
    folder += "/";
    if (!isFolderWritable(folder.getChars())) return String();
  }
  return folder;
}

String getCurrentFolder() {
  QTRACE();
  char buffer[4096];
  if (!getcwd(buffer, sizeof buffer)) return String();
  return withSlash(String(buffer));
}

String getFullPath(const char* path) {
  QTRACE();
  if (!path || !path[0]) return String();
  String full;
  if (path[0] == '/') {
    full = path;
  } else {
    String cwd = getCurrentFolder();
    if (cwd.length() == 0) return String();
    full = cwd + path;
  }
  // Noted before splitting, since joining puts slashes only between parts.
  bool trailing = full.at(-1) == '/';
  Qel::List<String> parts = full.split("/");
  Qel::List<String> kept;
  for (int i = 0; i < parts.size(); ++i) {
    const String& p = parts[i];
    if (p == ".") continue;
    if (p == "..") {
      // Works on the text alone, without resolving symbolic links, and cannot climb above the
      // root: "/a/../../b" gives "/b".
      if (kept.size() > 0) kept.removeAt(kept.size() - 1);
      continue;
    }
    kept.add(p);
  }
  String result = "/" + kept.join("/");
  if (trailing && kept.size() > 0) result += "/";
  return result;
}
