#include "packtool.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "qel2/error.h"
#include "qel2/file.h"
#include "qel2/refcount.h"
#include "qel2/resourcefile.h"
#include "qel2/str.h"

namespace QarPack {

namespace {

struct SourceFile {
  std::string path;  // on disk
  std::string name;  // in the pack
};

// Collects the files below folder; ancestors holds the folders being walked,
// so that a link back up the tree is not followed for ever.
void collect(const std::string& folder, const std::string& prefix, std::set<std::pair<dev_t, ino_t>>& ancestors,
             std::vector<SourceFile>& files, std::ostream& err) {
  QTRACE();
  Qel::Directory dir(folder.c_str());
  Qel::List<Qel::SmartPtr<Qel::DirEntry>> entries = dir.getEntries();
  std::vector<std::pair<std::string, bool>> items;
  for (int i = 0; i < entries.size(); ++i) {
    std::string name = entries[i]->getName().getChars();
    if (name != "." && name != "..") items.emplace_back(name, entries[i]->isFolder());
  }
  std::sort(items.begin(), items.end());
  for (const auto& [name, isFolder] : items) {
    std::string path = folder + "/" + name;
    std::string entryName = prefix + name;
    if (isFolder) {
      struct stat st;
      if (::stat(path.c_str(), &st) != 0) {
        err << "qarpack: skipping '" << entryName << "': " << std::strerror(errno) << "\n";
        continue;
      }
      auto id = std::make_pair(st.st_dev, st.st_ino);
      if (!ancestors.insert(id).second) {
        err << "qarpack: skipping '" << entryName << "': it leads back to a folder above it\n";
        continue;
      }
      collect(path, entryName + "/", ancestors, files, err);
      ancestors.erase(id);
    } else if (Qel::fileExists(path.c_str())) {
      files.push_back({path, entryName});
    } else {
      err << "qarpack: skipping '" << entryName << "': not a readable file\n";
    }
  }
}

// Flushes the file's data to the disk.
bool syncFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::string lowerName(const std::string& name) { return Qel::String(name.c_str()).lower().getChars(); }

// The entries of an open pack, in the order of their data.
std::vector<const Qel::ResourceFileEntry*> entriesOf(Qel::ResourceFile& pack) {
  QTRACE();
  std::unique_ptr<Qel::List<Qel::ResourceFileEntry*>> list(pack.getEntries());
  std::vector<const Qel::ResourceFileEntry*> entries;
  for (int i = 0; i < list->size(); ++i) entries.push_back((*list)[i]);
  std::sort(entries.begin(), entries.end(),
            [](const Qel::ResourceFileEntry* a, const Qel::ResourceFileEntry* b) { return a->getOffset() < b->getOffset(); });
  return entries;
}

// The path below outFolder for an entry name, or "" when the name would
// leave it ("." or ".." parts) or names no file (empty, or ending in a
// separator).
std::string outputPath(const std::string& outFolder, const std::string& name) {
  if (name.empty() || name.back() == '/' || name.back() == '\\') return "";
  std::string path = outFolder;
  std::string part;
  bool any = false;
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/' || name[i] == '\\') {
      if (part == "." || part == "..") return "";
      if (!part.empty()) {
        path += "/" + part;
        any = true;
      }
      part.clear();
    } else {
      part += name[i];
    }
  }
  return any ? path : "";
}

}  // namespace

int createPack(const std::string& folder, const std::string& pack, int level, std::ostream& err) {
  QTRACE();
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    QTHROWF(Qel::FileAccessException, "qarpack : '%s' is not a folder", folder.c_str());

  std::set<std::pair<dev_t, ino_t>> ancestors{{st.st_dev, st.st_ino}};
  std::vector<SourceFile> files;
  collect(folder, "", ancestors, files, err);

  std::map<std::string, std::string> folded;
  for (const SourceFile& f : files) {
    auto [it, fresh] = folded.emplace(lowerName(f.name), f.name);
    if (!fresh)
      err << "qarpack: warning: '" << it->second << "' and '" << f.name
          << "' differ only in letter case; the pack gives '" << f.name << "'\n";
    it->second = f.name;
  }

  // Written beside the pack and put in place once it reads back whole.
  std::string temp = pack + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) QTHROWF(Qel::FileAccessException, "qarpack : can't create a file beside '%s'", pack.c_str());
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  ::close(fd);
  try {
    {
      Qel::SmartPtr<Qel::ResourceFileCompiler> compiler(
          new Qel::ResourceFileCompiler(Qel::SmartPtr<Qel::Stream>(new Qel::File(temp.c_str(), 2))));
      compiler->setCompressionLevel(level);
      compiler->begin();
      for (const SourceFile& f : files) {
        Qel::File source(f.path.c_str(), 1);
        compiler->addStream(&source, f.name.c_str());
      }
      compiler->finish();
    }
    {
      Qel::ResourceFile check(temp.c_str());
      std::vector<const Qel::ResourceFileEntry*> entries = entriesOf(check);
      if (entries.size() != folded.size())
        QTHROWF(Qel::FileAccessException, "qarpack : '%s' did not read back whole", pack.c_str());
    }
    if (!syncFile(temp)) QTHROWF(Qel::FileAccessException, "qarpack : can't flush '%s'", temp.c_str());
    if (std::rename(temp.c_str(), pack.c_str()) != 0)
      QTHROWF(Qel::FileAccessException, "qarpack : can't write '%s' (%s)", pack.c_str(), std::strerror(errno));
  } catch (...) {
    std::remove(temp.c_str());
    throw;
  }
  return static_cast<int>(files.size());
}

std::vector<EntryInfo> listPack(const std::string& pack) {
  QTRACE();
  Qel::ResourceFile file(pack.c_str());
  std::vector<EntryInfo> result;
  for (const Qel::ResourceFileEntry* e : entriesOf(file))
    result.push_back({e->getName().getChars(), e->getSize(), e->getOffset()});
  return result;
}

int extractPack(const std::string& pack, const std::string& outFolder, const std::vector<std::string>& names,
                std::ostream& err) {
  QTRACE();
  Qel::ResourceFile file(pack.c_str());
  std::vector<const Qel::ResourceFileEntry*> all = entriesOf(file);
  std::vector<const Qel::ResourceFileEntry*> chosen;
  int failures = 0;
  if (names.empty()) {
    chosen = all;
  } else {
    std::map<std::string, const Qel::ResourceFileEntry*> byName;
    for (const Qel::ResourceFileEntry* e : all) byName[lowerName(e->getName().getChars())] = e;
    for (const std::string& name : names) {
      auto it = byName.find(lowerName(name));
      if (it == byName.end()) {
        err << "qarpack: no entry '" << name << "' in " << pack << "\n";
        ++failures;
      } else {
        chosen.push_back(it->second);
      }
    }
  }

  for (const Qel::ResourceFileEntry* e : chosen) {
    std::string name = e->getName().getChars();
    std::string path = outputPath(outFolder, name);
    if (path.empty()) {
      err << "qarpack: refusing '" << name << "': it names no file inside the output folder\n";
      ++failures;
      continue;
    }
    try {
      Qel::SmartPtr<Qel::Resource> data(file.getResource(name.c_str()));
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
      if (ec) {
        err << "qarpack: can't make the folder for '" << name << "': " << ec.message() << "\n";
        ++failures;
        continue;
      }
      Qel::File out(path.c_str(), 2);
      if (out.write(data->getSize(), data->getData()) != data->getSize()) {
        err << "qarpack: can't write '" << path << "'\n";
        ++failures;
      }
    } catch (const Qel::Exception& ex) {
      err << "qarpack: '" << name << "': " << ex.getMessage() << "\n";
      ++failures;
    }
  }
  return failures;
}

namespace {

const char kUsage[] =
    "usage: qarpack create <folder> <pack> [-l <level 0-9>]\n"
    "       qarpack list <pack>\n"
    "       qarpack extract <pack> <folder> [<entry>...]\n";

// The library's message without the line ends some of them carry.
std::string messageOf(const Qel::Exception& e) {
  std::string m = e.getMessage();
  while (!m.empty() && (m.back() == '\n' || m.back() == '\r')) m.pop_back();
  return m;
}

}  // namespace

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  QTRACE();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    err << kUsage;
    return 2;
  }
  const std::string& command = args[0];
  try {
    if (command == "create") {
      int level = -1;
      std::vector<std::string> rest;
      for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "-l") {
          if (i + 1 >= args.size() || args[i + 1].size() != 1 || args[i + 1][0] < '0' || args[i + 1][0] > '9') {
            err << "qarpack: the level is a digit from 0 to 9\n" << kUsage;
            return 2;
          }
          level = args[++i][0] - '0';
        } else {
          rest.push_back(args[i]);
        }
      }
      if (rest.size() != 2) {
        err << kUsage;
        return 2;
      }
      int n = createPack(rest[0], rest[1], level, err);
      out << rest[1] << ": " << n << " entries\n";
      return 0;
    }
    if (command == "list") {
      if (args.size() != 2) {
        err << kUsage;
        return 2;
      }
      for (const EntryInfo& e : listPack(args[1])) out << e.name << "\t" << e.size << "\n";
      return 0;
    }
    if (command == "extract") {
      if (args.size() < 3) {
        err << kUsage;
        return 2;
      }
      std::vector<std::string> names(args.begin() + 3, args.end());
      return extractPack(args[1], args[2], names, err) == 0 ? 0 : 1;
    }
  } catch (const Qel::Exception& e) {
    err << "qarpack: " << messageOf(e) << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "qarpack: " << e.what() << "\n";
    return 1;
  }
  err << kUsage;
  return 2;
}

}  // namespace QarPack
