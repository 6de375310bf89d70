#include "packtool.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "qel2/file.h"
#include "qel2/memstream.h"
#include "qel2/resourcefile.h"
#include "tempfolder.h"

namespace fs = std::filesystem;

namespace {

struct Result {
  int code;
  std::string out, err;
};

Result runTool(std::vector<std::string> args) {
  args.insert(args.begin(), "qarpack");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  int code = QarPack::run(static_cast<int>(argv.size()), argv.data(), out, err);
  return {code, out.str(), err.str()};
}

struct ChildOptions {
  // Run as an ordinary user (the tests may run as root, who reads anything).
  bool asUser = false;
  // The largest file the program may write, in bytes (-1: no limit).
  long fileSizeLimit = -1;
};

// The installed program in a process of its own; its output goes through
// files in scratch.
Result runProgram(const std::vector<std::string>& args, const ChildOptions& options, const std::string& scratch) {
  std::string outPath = scratch + "/child.out", errPath = scratch + "/child.err";
  pid_t pid = fork();
  if (pid == 0) {
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
    if (options.fileSizeLimit >= 0) {
      std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
      struct rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (options.asUser && geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(126);
    std::vector<const char*> argv{QARPACK_EXE};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    execv(QARPACK_EXE, const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempFolder::slurp(outPath), TempFolder::slurp(errPath)};
  fs::remove(outPath);
  fs::remove(errPath);
  return r;
}

// Lets an ordinary user write into a folder made by the tests.
void openToAll(const std::string& folder) { fs::permissions(folder, fs::perms::all); }

// A pack of (name, bytes) made with the library.
void compilePack(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  Qel::SmartPtr<Qel::ResourceFileCompiler> c(
      new Qel::ResourceFileCompiler(Qel::SmartPtr<Qel::Stream>(new Qel::File(path.c_str(), 2))));
  c->begin();
  for (const auto& [name, bytes] : entries) {
    Qel::MemStream source(bytes.data(), static_cast<int>(bytes.size()));
    c->addStream(&source, name.c_str());
  }
  c->finish();
}

std::string someBytes(size_t n, uint32_t seed, bool text) {
  std::string s;
  while (s.size() < n) {
    seed = seed * 1664525u + 1013904223u;
    if (text)
      s += "word" + std::to_string(seed % 97) + ((seed >> 8) % 9 == 0 ? "\n" : " ");
    else
      s += static_cast<char>(seed >> 24);
  }
  s.resize(n);
  return s;
}

// Every regular file below root, by its relative path.
std::map<std::string, std::string> tree(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& item : fs::recursive_directory_iterator(root))
    if (item.is_regular_file()) files[fs::relative(item.path(), root).string()] = TempFolder::slurp(item.path());
  return files;
}

TEST(PackToolTest, RoundTripsAFolderByteForByte) {
  TempFolder tmp;
  std::map<std::string, std::string> in = {
      {"a.txt", "hello\n"},
      {"empty", ""},
      {"Sub/Dir/Big.bin", someBytes(200000, 1, false)},
      {"Sub/MixedCase.TXT", someBytes(70000, 2, true)},
      {"Sub/mixedcase.txt.bak", "x"},
      {"bin/data \x01 name.bin", someBytes(3000, 3, false)},
  };
  for (const auto& [name, bytes] : in) tmp.put("src/" + name, bytes);
  fs::create_directories(tmp / "src/empty folder");
  std::string pack = tmp / "out.qar";

  Result r = runTool({"create", pack, tmp / "src"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");

  r = runTool({"list", pack});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string expected;
  for (const auto& [name, bytes] : in) expected += name + "\t" + std::to_string(bytes.size()) + "\n";
  EXPECT_EQ(r.out, expected);  // packed in name order, listed in pack order

  r = runTool({"extract", pack, tmp / "all"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(tree(tmp / "all"), in);

  // One entry, found without regard to case, lands under its stored name.
  r = runTool({"extract", pack, tmp / "one", "sub/dir/big.bin"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(tree(tmp / "one"), (std::map<std::string, std::string>{{"Sub/Dir/Big.bin", in["Sub/Dir/Big.bin"]}}));

  r = runTool({"extract", pack, tmp / "none", "missing.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no entry 'missing.txt'"), std::string::npos) << r.err;
}

TEST(PackToolTest, LevelAndUsage) {
  TempFolder tmp;
  tmp.put("src/t.txt", std::string(50000, 'z'));
  ASSERT_EQ(runTool({"create", "-l", "0", tmp / "0.qar", tmp / "src"}).code, 0);
  ASSERT_EQ(runTool({"create", tmp / "9.qar", tmp / "src", "-l", "9"}).code, 0);
  EXPECT_GT(fs::file_size(tmp / "0.qar"), 50000u);
  EXPECT_LT(fs::file_size(tmp / "9.qar"), 1000u);
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {}, {"create", tmp / "x.qar"}, {"create", tmp / "x.qar", tmp / "src", "-l", "12"}, {"list"}, {"frob", "x"}})
    EXPECT_EQ(runTool(args).code, 2);
}

// Pictures, sounds and movies are compressed already: by default they are
// stored as they are (reading them then only copies), everything else is
// deflated; a level asked for holds for every file.
TEST(PackToolTest, CompressedFormatsAreStoredUnlessALevelIsAsked) {
  TempFolder tmp;
  const std::string same(50000, 'z');
  for (const char* name : {"a.PNG", "b.ogg", "c.ogv", "d.jpg", "e.txt", "f.anim"}) tmp.put(std::string("src/") + name, same);
  const auto sizes = [&](const std::string& pack) {
    // An entry's packed bytes run to the next entry's (or the index).
    std::vector<QarPack::EntryInfo> entries = QarPack::listPack(pack);
    std::map<std::string, int> packed;
    for (size_t i = 0; i + 1 < entries.size(); ++i) packed[entries[i].name] = entries[i + 1].offset - entries[i].offset;
    return packed;
  };
  ASSERT_EQ(runTool({"create", tmp / "auto.qar", tmp / "src"}).code, 0);
  std::map<std::string, int> packed = sizes(tmp / "auto.qar");
  for (const char* stored : {"a.PNG", "b.ogg", "c.ogv", "d.jpg"}) EXPECT_GT(packed[stored], 50000) << stored;
  EXPECT_LT(packed["e.txt"], 1000);
  ASSERT_EQ(runTool({"create", "-l", "9", tmp / "nine.qar", tmp / "src"}).code, 0);
  EXPECT_LT(sizes(tmp / "nine.qar")["a.PNG"], 1000);
  ASSERT_EQ(runTool({"extract", tmp / "auto.qar", tmp / "out"}).code, 0);
  EXPECT_EQ(TempFolder::slurp(tmp / "out/a.PNG"), same);
}

TEST(PackToolTest, FailedCreateKeepsTheOldPack) {
  TempFolder tmp;
  std::string pack = tmp.put("old.qar", "old contents");
  Result r = runTool({"create", pack, tmp / "missing"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "qarpack: qarpack : '" + tmp / "missing" + "' is not a folder\n");
  EXPECT_EQ(TempFolder::slurp(pack), "old contents");
  EXPECT_EQ(tree(tmp.path()).size(), 1u);  // no temporary file left behind
}

TEST(PackToolTest, ExtractionStaysInsideTheFolder) {
  TempFolder tmp;
  std::vector<std::pair<std::string, std::string>> entries;
  for (const char* name :
       {"../escaped.txt", "a/./b.txt", "..\\win.txt", "/abs.txt", "ok/file.txt", "dir/", "ok\\file.txt"})
    entries.push_back({name, "data"});
  compilePack(tmp / "evil.qar", entries);
  fs::create_directories(tmp / "out");
  Result r = runTool({"extract", tmp / "evil.qar", tmp / "out"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(tree(tmp / "out"), (std::map<std::string, std::string>{{"abs.txt", "data"}, {"ok/file.txt", "data"}}));
  EXPECT_FALSE(fs::exists(tmp / "escaped.txt"));
  EXPECT_FALSE(fs::exists(tmp / "win.txt"));
  for (const char* refused : {"'../escaped.txt'", "'a/./b.txt'", "'..\\win.txt'", "'dir/'",
                              "'ok\\file.txt': another entry was already written to 'ok/file.txt'"})
    EXPECT_NE(r.err.find(refused), std::string::npos) << refused << "\n" << r.err;
}

// Names that differ only in letter case: the pack gives the later one; the
// list shows both, extraction leaves the hidden one out and says so.
TEST(PackToolTest, CaseTwinsAreListedAndTheHiddenOneLeftOut) {
  TempFolder tmp;
  std::string pack = tmp / "twins.qar";
  compilePack(pack, {{"Readme.TXT", "first"}, {"a.txt", "a"}, {"README.txt", "second"}, {"dup", "x"}, {"dup", "yy"}});
  Result r = runTool({"list", pack});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Readme.TXT\t5\na.txt\t1\nREADME.txt\t6\ndup\t1\ndup\t2\n");

  r = runTool({"extract", pack, tmp / "out"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(tree(tmp / "out"), (std::map<std::string, std::string>{{"README.txt", "second"}, {"a.txt", "a"}, {"dup", "yy"}}));
  EXPECT_EQ(r.err,
            "qarpack: left out 'Readme.TXT': its name differs from 'README.txt' only in letter case, and the pack "
            "gives that one\n"
            "qarpack: left out an earlier entry 'dup': a later entry has the same name\n");
}

// Links already in the output folder are never followed: a link named like
// an entry is replaced by the file, a linked folder refuses its entries.
TEST(PackToolTest, ExtractionNeverFollowsLinks) {
  TempFolder tmp;
  std::string pack = tmp / "p.qar";
  compilePack(pack, {{"link.txt", "new"}, {"dangling.txt", "made"}, {"sub/file.txt", "data"}, {"plain.txt", "p"}});
  tmp.put("outside.txt", "keep");
  fs::create_directories(tmp / "elsewhere");
  fs::create_directories(tmp / "out");
  fs::create_symlink(tmp / "outside.txt", tmp / "out/link.txt");
  fs::create_symlink(tmp / "created.txt", tmp / "out/dangling.txt");
  fs::create_directory_symlink(tmp / "elsewhere", tmp / "out/sub");

  Result r = runTool({"extract", pack, tmp / "out"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(TempFolder::slurp(tmp / "outside.txt"), "keep");
  EXPECT_FALSE(fs::exists(tmp / "created.txt"));
  EXPECT_FALSE(fs::exists(tmp / "elsewhere/file.txt"));
  EXPECT_FALSE(fs::is_symlink(tmp / "out/link.txt"));
  EXPECT_EQ(TempFolder::slurp(tmp / "out/link.txt"), "new");
  EXPECT_EQ(TempFolder::slurp(tmp / "out/dangling.txt"), "made");
  EXPECT_EQ(TempFolder::slurp(tmp / "out/plain.txt"), "p");
  EXPECT_TRUE(fs::is_symlink(tmp / "out/sub"));
  EXPECT_EQ(r.err,
            "qarpack: 'link.txt' was a symbolic link in the output folder; replaced it with the file\n"
            "qarpack: 'dangling.txt' was a symbolic link in the output folder; replaced it with the file\n"
            "qarpack: refusing 'sub/file.txt': 'sub' in the output folder is a symbolic link, which is not followed\n");
}

// A write that fails (here past the file size limit, as on a full disk)
// fails the run and leaves neither a partial file nor a temporary one; an
// older file of that name stays.
TEST(PackToolTest, FailedWritesFailTheRunAndLeaveNothing) {
  TempFolder tmp;
  std::string big = someBytes(300000, 8, false);
  std::string pack = tmp / "p.qar";
  compilePack(pack, {{"small.txt", "small"}, {"big.bin", big}});
  tmp.put("out/big.bin", "older");
  ChildOptions limited;
  limited.fileSizeLimit = 100000;
  Result r = runProgram({"extract", pack, tmp / "out"}, limited, tmp.path());
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "qarpack: 'big.bin': qarpack : can't write '" + tmp / "out/big.bin" + "' (File too large)\n");
  EXPECT_EQ(tree(tmp / "out"), (std::map<std::string, std::string>{{"big.bin", "older"}, {"small.txt", "small"}}));

  // Writing a pack: the same failure says so, and the old pack stays.
  tmp.put("src/big.bin", big);
  std::string old = tmp.put("packs/old.qar", "old contents");
  r = runProgram({"create", old, tmp / "src"}, limited, tmp.path());
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "qarpack: qarpack : can't write '" + old + "' (File too large)\n");
  EXPECT_EQ(TempFolder::slurp(old), "old contents");
  EXPECT_EQ(tree(tmp / "packs").size(), 1u);
}

// Files and folders that can't be read fail a create unless the user asks
// to skip them; the old pack stays.
TEST(PackToolTest, UnreadableInputsFailCreate) {
  TempFolder tmp;
  openToAll(tmp.path());
  tmp.put("src/a.txt", "a");
  tmp.put("src/secret/b.txt", "b");
  tmp.put("src/sealed.txt", "c");
  fs::create_symlink(tmp / "src/nowhere", tmp / "src/dangling");
  fs::create_directories(tmp / "packs");
  openToAll(tmp / "packs");
  std::string pack = tmp.put("packs/p.qar", "old");
  openToAll(pack);

  Result r = runTool({"create", pack, tmp / "src"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "qarpack: qarpack : can't read '" + tmp / "src/dangling" +
                       "' (No such file or directory); --skip-unreadable leaves such items out\n");
  EXPECT_EQ(TempFolder::slurp(pack), "old");
  EXPECT_EQ(tree(tmp / "packs").size(), 1u);

  r = runTool({"create", pack, tmp / "src", "--skip-unreadable"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "qarpack: skipping 'dangling': No such file or directory\n");
  EXPECT_EQ(runTool({"list", pack}).out, "a.txt\t1\nsealed.txt\t1\nsecret/b.txt\t1\n");

  // Without the right to read (as an ordinary user).
  fs::remove(tmp / "src/dangling");
  fs::permissions(tmp / "src/sealed.txt", fs::perms::none);
  fs::permissions(tmp / "src/secret", fs::perms::none);
  ChildOptions user;
  user.asUser = true;
  std::string before = TempFolder::slurp(pack);
  r = runProgram({"create", pack, tmp / "src"}, user, tmp.path());
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "qarpack: qarpack : can't read '" + tmp / "src/secret" +
                       "' (Permission denied); --skip-unreadable leaves such items out\n");
  EXPECT_EQ(TempFolder::slurp(pack), before);
  EXPECT_EQ(tree(tmp / "packs").size(), 1u);

  r = runProgram({"create", "--skip-unreadable", pack, tmp / "src"}, user, tmp.path());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err,
            "qarpack: skipping the folder 'secret/': Permission denied\n"
            "qarpack: skipping 'sealed.txt': Permission denied\n");
  EXPECT_EQ(runTool({"list", pack}).out, "a.txt\t1\n");
  fs::permissions(tmp / "src/secret", fs::perms::owner_all);
}

// A pack that is a folder or can't be read says so.
TEST(PackToolTest, PackThatIsAFolderOrUnreadable) {
  TempFolder tmp;
  openToAll(tmp.path());
  fs::create_directories(tmp / "folder.qar");
  for (const char* command : {"list", "extract"}) {
    std::vector<std::string> args{command, tmp / "folder.qar"};
    if (args[0] == "extract") args.push_back(tmp / "out");
    Result r = runTool(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "qarpack: qarpack : '" + tmp / "folder.qar" + "' is a folder, not a pack\n");
  }
  std::string sealed = tmp / "sealed.qar";
  compilePack(sealed, {{"a", "a"}});
  fs::permissions(sealed, fs::perms::owner_write);
  ChildOptions user;
  user.asUser = true;
  Result r = runProgram({"list", sealed}, user, tmp.path());
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "qarpack: qarpack : can't read '" + sealed + "' (Permission denied)\n");
}

// Temporary files that interrupted runs left beside a pack or in an output
// folder go with the next run; one still locked by a running tool stays,
// and so do other files.
TEST(PackToolTest, InterruptedRunsTemporaryFilesAreRemoved) {
  TempFolder tmp;
  tmp.put("src/sub/f.txt", "f");
  std::string stale = tmp.put("packs/.p.qar.qarpack-Ab12Cd", "half a pack");
  std::string busy = tmp.put("packs/.p.qar.qarpack-Busy01", "being written");
  std::string other = tmp.put("packs/notes.qarpack-abc", "mine");
  int lock = ::open(busy.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  Result r = runTool({"create", tmp / "packs/p.qar", tmp / "src"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(busy));
  EXPECT_TRUE(fs::exists(other));
  ::close(lock);

  std::string staleOut = tmp.put("out/sub/.f.txt.qarpack-Zz99Yy", "half a file");
  r = runTool({"extract", tmp / "packs/p.qar", tmp / "out"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(tree(tmp / "out"), (std::map<std::string, std::string>{{"sub/f.txt", "f"}}));
}

// An entry whose data fails its check fails the run and leaves no file;
// the other entries are extracted.
TEST(PackToolTest, DamagedEntryFailsExtraction) {
  TempFolder tmp;
  tmp.put("src/a.bin", someBytes(5000, 9, true));
  tmp.put("src/b.txt", "fine");
  std::string pack = tmp / "p.qar";
  ASSERT_EQ(runTool({"create", "-l", "0", pack, tmp / "src"}).code, 0);
  std::string bytes = TempFolder::slurp(pack);
  bytes[12 + 2000] ^= 0x10;  // inside a.bin's stored data
  tmp.put("p.qar", bytes);
  Result r = runTool({"extract", pack, tmp / "out"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "qarpack: 'a.bin': ResourceFile::readEntry : entry 'a.bin' is corrupt (incorrect data check)\n");
  EXPECT_EQ(tree(tmp / "out"), (std::map<std::string, std::string>{{"b.txt", "fine"}}));
}

// The installed program itself: a bad pack gives the library's message and
// a failing exit status.
TEST(PackToolTest, ProgramReportsBadPacks) {
  TempFolder tmp;
  std::string bad = tmp.put("bad.qar", "not a pack at all");
  std::string errFile = tmp / "err.txt";
  for (const char* command : {"list", "extract"}) {
    std::string line = std::string("'") + QARPACK_EXE + "' " + command + " '" + bad + "' " +
                       (std::string(command) == "extract" ? "'" + tmp / "x" + "' " : "") + "2>'" + errFile + "'";
    int status = std::system(line.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << line;
    EXPECT_EQ(WEXITSTATUS(status), 1) << line;
    EXPECT_EQ(TempFolder::slurp(errFile), "qarpack: ResourceFile::ResourceFile : bad header in pack '" + bad + "'\n");
  }
}

}  // namespace
