/*
 * Checks files, their open modes and folder listings against the real file system. Each test that
 * touches the disk works in its own TempFolder, which removes everything at the end. Mode 1 reads,
 * 2 writes and 3 does both. Files are often written inside an inner block, so that the File is
 * closed before slurp() or a second File looks at the contents.
 */
#include "qel2/file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>

#include "tempfolder.h"

using Qel::Directory;
using Qel::DirEntry;
using Qel::File;
using Qel::FileAccessException;
using Qel::SmartPtr;

namespace {

// Turns the outcome into a string, so that a file which opens without an error shows up as
// "(opened)" in the comparison.
std::string openError(const std::string& path, int mode) {
  try {
    File f(path.c_str(), mode);
  } catch (const FileAccessException& e) {
    return e.getMessage();
  }
  return "(opened)";
}

TEST(FileTest, OpenErrors) {
  TempFolder tmp;
  std::string missing = tmp / "missing.bin";
  std::string folder = tmp / "sub";
  mkdir(folder.c_str(), 0700);
  std::string file = tmp.put("x.bin", "abc");

  EXPECT_EQ(openError(missing, 1), "File::File : '" + missing + "' does not exist");
  // A folder is not a file.
  EXPECT_EQ(openError(folder, 1), "File::File : '" + folder + "' does not exist");
  // Uses a file that does exist, so the mode alone can be the reason for the failure.
  for (int mode : {4, 0, -1}) EXPECT_EQ(openError(file, mode), "File::File : unknown mode '" + std::to_string(mode) + "'");
  // The number in brackets is errno: 21 is EISDIR, as the path is a folder, and 2 below is ENOENT,
  // as the parent folder is absent. Mode 3 creates a file but not the folders on the way.
  EXPECT_EQ(openError(folder, 2), "File::File : can't open file " + folder + " (wb) [21]");
  EXPECT_EQ(openError(folder, 3), "File::File : can't open file " + folder + " (r+b) [21]");
  EXPECT_EQ(openError(tmp / "no/such.bin", 3), "File::File : can't open file " + tmp / "no/such.bin" + " (r+b) [2]");
}

TEST(FileTest, ModesCreateTruncateOrKeep) {
  TempFolder tmp;
  std::string path = tmp / "f.bin";
  {
    File f(path.c_str(), 3);  // missing: created empty
    EXPECT_EQ(f.size(), 0);
    EXPECT_EQ(f.tell(), 0);
    EXPECT_EQ(f.write(5, "hello"), 5);
  }
  {
    File f(path.c_str(), 3);  // existing: kept
    // Zero-filled, so the 5 bytes read end in a null and can be compared as a string.
    char buf[8] = {};
    EXPECT_EQ(f.read(8, buf), 5);
    EXPECT_STREQ(buf, "hello");
  }
  { File f(path.c_str(), 2); }
  // Opening in mode 2 empties the file even though nothing was written.
  EXPECT_EQ(TempFolder::slurp(path), "");
}

// The argument of can() is a set of bits, and 3 asks for reading and writing together, which just
// mode 3 grants.
TEST(FileTest, CanFollowsMode) {
  TempFolder tmp;
  std::string path = tmp.put("f.bin", "x");
  struct Case {
    int mode;
    bool r, w, rw;
  } cases[] = {{1, true, false, false}, {2, false, true, false}, {3, true, true, true}};
  for (const Case& c : cases) {
    File f(path.c_str(), c.mode);
    EXPECT_EQ(f.can(1), c.r) << c.mode;
    EXPECT_EQ(f.can(2), c.w) << c.mode;
    EXPECT_EQ(f.can(3), c.rw) << c.mode;
  }
}

TEST(FileTest, ReadSeekSizeAndEof) {
  TempFolder tmp;
  std::string path = tmp.put("f.bin", "0123456789");
  File f(path.c_str(), 1);
  char buf[16] = {};
  EXPECT_EQ(f.read(4, buf), 4);
  EXPECT_EQ(f.size(), 10);
  EXPECT_EQ(f.tell(), 4);  // size() leaves the position alone
  EXPECT_FALSE(f.eof());
  // Asks for 16 bytes with 6 left. The short read returns 6 and sets the end flag, which was still
  // clear after the first read.
  EXPECT_EQ(f.read(16, buf), 6);
  EXPECT_EQ(std::string(buf, 6), "456789");
  EXPECT_TRUE(f.eof());
  f.seek(2);
  // Bytes 2 to 5 are the characters "2345", or 32 33 34 35 in hex, and the lowest byte comes
  // first.
  EXPECT_EQ(f.readInt(), 0x35343332);
}

// Reading and writing in turn on one handle needs a repositioning between
// them; the stream does it.
TEST(FileTest, ReadThenWriteInUpdateMode) {
  TempFolder tmp;
  std::string path = tmp.put("f.bin", "abcdef");
  {
    File f(path.c_str(), 3);
    char buf[2];
    EXPECT_EQ(f.read(2, buf), 2);
    // Has to land at offset 2, right after the bytes read, and the next read goes on at 4 with
    // "ef".
    EXPECT_EQ(f.write(2, "XY"), 2);
    EXPECT_EQ(f.read(2, buf), 2);
    EXPECT_EQ(std::string(buf, 2), "ef");
  }
  EXPECT_EQ(TempFolder::slurp(path), "abXYef");
}

TEST(FileTest, ReadLineKeepsLineEndsAndSplitsLongLines) {
  TempFolder tmp;
  std::string path = tmp.put("f.txt", std::string("ab\r\ncd") + "\n" + std::string(5000, 'x'));
  File f(path.c_str(), 1);
  EXPECT_STREQ(f.readLine().getChars(), "ab\r\n");
  EXPECT_STREQ(f.readLine().getChars(), "cd\n");
  // One call returns at most 4095 characters, so the line of 5000 comes in pieces of 4095 and 905.
  // After that an empty string marks the end.
  EXPECT_EQ(f.readLine().length(), 4095);
  EXPECT_EQ(f.readLine().length(), 5000 - 4095);
  EXPECT_EQ(f.readLine().length(), 0);
}

TEST(FileTest, ReadAllFromPosition) {
  TempFolder tmp;
  std::string path = tmp.put("f.txt", "abcdefghij");
  File f(path.c_str(), 1);
  EXPECT_STREQ(f.readAll().getChars(), "abcdefghij");
  // Reading starts at the current position, so 6 of the 10 characters remain.
  f.seek(4);
  Qel::String s;
  EXPECT_EQ(f.readAll(s), 6);
  EXPECT_STREQ(s.getChars(), "efghij");
}

TEST(FileTest, WriteFormatted) {
  TempFolder tmp;
  std::string path = tmp / "f.txt";
  {
    File f(path.c_str(), 2);
    f.writeFormatted("%s=%d;", "n", 42);
  }
  EXPECT_EQ(TempFolder::slurp(path), "n=42;");
}

TEST(FileTest, ExistsAndDelete) {
  TempFolder tmp;
  std::string file = tmp.put("f.bin", "x");
  std::string folder = tmp / "sub";
  mkdir(folder.c_str(), 0700);
  EXPECT_FALSE(Qel::fileExists(nullptr));
  EXPECT_FALSE(Qel::fileExists(""));
  EXPECT_FALSE(Qel::fileExists(folder.c_str()));
  EXPECT_FALSE(Qel::fileExists((tmp / "missing").c_str()));
  EXPECT_TRUE(Qel::fileExists(file.c_str()));
  // Deleting a folder or an absent file must be harmless: no exception, and the folder stays.
  Qel::deleteFile(folder.c_str());
  Qel::deleteFile(file.c_str());
  Qel::deleteFile((tmp / "missing").c_str());
  EXPECT_FALSE(Qel::fileExists(file.c_str()));
  struct stat st;
  // Asks the system directly, because fileExists() is false for folders.
  EXPECT_EQ(stat(folder.c_str(), &st), 0);
}

// In the source each pair of backslashes is one character, so the first path ends in two of them.
// A path made of nothing else becomes empty, and a forward slash is kept.
TEST(DirectoryTest, PathLosesTrailingBackslashesOnly) {
  EXPECT_STREQ(Directory("data\\\\").getPath().getChars(), "data");
  EXPECT_STREQ(Directory("\\\\\\").getPath().getChars(), "");
  EXPECT_STREQ(Directory("data/").getPath().getChars(), "data/");
}

TEST(DirectoryTest, ListsEverythingWithTypes) {
  TempFolder tmp;
  tmp.put("a.txt", "1");
  tmp.put("sub/b.txt", "2");
  Directory dir(tmp.path().c_str());
  Qel::List<SmartPtr<DirEntry>> entries = dir.getEntries();
  std::set<std::string> files, folders;
  for (int i = 0; i < entries.size(); ++i)
    (entries[i]->getType() == DirEntry::kFolder ? folders : files).insert(entries[i]->getName().getChars());
  EXPECT_EQ(files, (std::set<std::string>{"a.txt"}));
  EXPECT_EQ(folders, (std::set<std::string>{".", "..", "sub"}));

  // Later listings share the same entries.
  Qel::List<SmartPtr<DirEntry>> again = dir.getEntries();
  ASSERT_EQ(again.size(), entries.size());
  // Compares the pointers, not the names, so a listing that built new entries would fail.
  for (int i = 0; i < entries.size(); ++i) EXPECT_EQ(again[i].get(), entries[i].get());
}

// An absent folder and a plain file both give an empty list and no exception.
TEST(DirectoryTest, UnreadableFolderListsNothing) {
  TempFolder tmp;
  std::string file = tmp.put("f.bin", "x");
  EXPECT_EQ(Directory((tmp / "missing").c_str()).getEntries().size(), 0);
  EXPECT_EQ(Directory(file.c_str()).getEntries().size(), 0);
}

}  // namespace
