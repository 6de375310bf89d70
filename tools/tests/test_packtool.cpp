#include "packtool.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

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

  Result r = runTool({"create", tmp / "src", pack});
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
  ASSERT_EQ(runTool({"create", "-l", "0", tmp / "src", tmp / "0.qar"}).code, 0);
  ASSERT_EQ(runTool({"create", tmp / "src", tmp / "9.qar", "-l", "9"}).code, 0);
  EXPECT_GT(fs::file_size(tmp / "0.qar"), 50000u);
  EXPECT_LT(fs::file_size(tmp / "9.qar"), 1000u);
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {}, {"create", tmp / "src"}, {"create", tmp / "src", tmp / "x.qar", "-l", "12"}, {"list"}, {"frob", "x"}})
    EXPECT_EQ(runTool(args).code, 2);
}

TEST(PackToolTest, FailedCreateKeepsTheOldPack) {
  TempFolder tmp;
  std::string pack = tmp.put("old.qar", "old contents");
  Result r = runTool({"create", tmp / "missing", pack});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "qarpack: qarpack : '" + tmp / "missing" + "' is not a folder\n");
  EXPECT_EQ(TempFolder::slurp(pack), "old contents");
  EXPECT_EQ(tree(tmp.path()).size(), 1u);  // no temporary file left behind
}

TEST(PackToolTest, ExtractionStaysInsideTheFolder) {
  TempFolder tmp;
  {
    Qel::SmartPtr<Qel::ResourceFileCompiler> c(new Qel::ResourceFileCompiler(
        Qel::SmartPtr<Qel::Stream>(new Qel::File((tmp / "evil.qar").c_str(), 2))));
    c->begin();
    for (const char* name : {"../escaped.txt", "a/./b.txt", "..\\win.txt", "/abs.txt", "ok/file.txt", "dir/"}) {
      Qel::MemStream source("data", 4);
      c->addStream(&source, name);
    }
    c->finish();
  }
  fs::create_directories(tmp / "out");
  Result r = runTool({"extract", tmp / "evil.qar", tmp / "out"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(tree(tmp / "out"), (std::map<std::string, std::string>{{"abs.txt", "data"}, {"ok/file.txt", "data"}}));
  EXPECT_FALSE(fs::exists(tmp / "escaped.txt"));
  EXPECT_FALSE(fs::exists(tmp / "win.txt"));
  for (const char* refused : {"'../escaped.txt'", "'a/./b.txt'", "'..\\win.txt'", "'dir/'"})
    EXPECT_NE(r.err.find(refused), std::string::npos) << refused << "\n" << r.err;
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
    EXPECT_EQ(TempFolder::slurp(errFile), "qarpack: ResourceFile::ResourceFile : bad header\n");
  }
}

}  // namespace
