/*
 * Exercises resources and the two providers that find them by name. The filesystem provider drops
 * the folder part of a name and looks for the rest in its own folder, the exact spelling first and
 * then without regard to case; the tests give it real temporary folders. The memory provider keeps
 * a table under lower-case names and holds a reference to each resource. A resource read from a
 * folder is a new object that the caller puts into a SmartPtr, while one from the table is the
 * stored object itself.
 */
#include "qel2/resource.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tempfolder.h"

using Qel::FilesystemResourceProvider;
using Qel::MemoryResourceProvider;
using Qel::Resource;
using Qel::SmartPtr;
using Qel::String;

namespace {

// Takes the length from the resource, so zero bytes stay in the text, unlike with toString.
std::string textOf(const Resource& r) { return std::string(reinterpret_cast<const char*>(r.getData()), r.getSize()); }

TEST(ResourceTest, TextStopsAtZeroAndStreamsView) {
  static char withZero[] = {'a', 'b', 0, 'c', 'd'};
  SmartPtr<Resource> r(new Resource(5, withZero, false));  // static bytes: never freed
  EXPECT_STREQ(r->toString().getChars(), "ab");
  // Given no data, the resource provides its own 3 bytes, which the copy below fills.
  SmartPtr<Resource> plain(new Resource(3, nullptr, true));
  std::memcpy(plain->getData(), "xyz", 3);
  EXPECT_STREQ(plain->toString().getChars(), "xyz");
  Qel::MemStream* s = r->createStream();
  char buf[8];
  // Asking for 8 bytes gives the 5 there are, those after the zero included.
  EXPECT_EQ(s->read(8, buf), 5);
  EXPECT_FALSE(s->can(2));
  // The stream comes as a plain pointer that the caller has to delete.
  delete s;
}

TEST(FilesystemProviderTest, RootAndFileNames) {
  EXPECT_STREQ(FilesystemResourceProvider("data").getRoot().getChars(), "data/");
  EXPECT_STREQ(FilesystemResourceProvider("data/").getRoot().getChars(), "data/");
  // A closing backslash counts as a separator too, so no slash is added. An empty root stays
  // empty; a slash there would name the root of the filesystem.
  EXPECT_STREQ(FilesystemResourceProvider("data\\").getRoot().getChars(), "data\\");
  EXPECT_STREQ(FilesystemResourceProvider("").getRoot().getChars(), "");
  FilesystemResourceProvider p("data");
  for (const char* name : {"a\\b/c.png", "a/b\\c.png", "c.png"}) EXPECT_STREQ(p.getFileName(name).getChars(), "c.png");
  // What follows the last slash of either kind is all that is kept, so ".." parts cannot lead out
  // of the folder.
  EXPECT_STREQ(p.getFileName("../../etc/passwd").getChars(), "passwd");
  EXPECT_STREQ(p.getResourcePath("sounds/click.ogg").getChars(), "data/click.ogg");
}

TEST(FilesystemProviderTest, ReadsOnlyFilesOfItsFolder) {
  TempFolder tmp;
  tmp.put("root/click.ogg", "CLICK");
  tmp.put("root/empty.bin", "");
  tmp.put("root/sub/inner.txt", "inner");
  tmp.put("secret.txt", "secret");
  FilesystemResourceProvider p((tmp / "root").c_str());

  EXPECT_TRUE(p.hasResource("sounds/click.ogg"));
  SmartPtr<Resource> r(p.getResource("sounds\\click.ogg"));
  EXPECT_EQ(textOf(*r), "CLICK");
  // A full path works as a name as well, since its folder part is dropped again.
  SmartPtr<Resource> again(p.getResource(p.getResourcePath("click.ogg")));
  EXPECT_EQ(textOf(*again), "CLICK");
  EXPECT_NE(again.get(), r.get());
  EXPECT_EQ(SmartPtr<Resource>(p.getResource("empty.bin"))->getSize(), 0);
  EXPECT_EQ(p.getResourceNames().size(), 0);

  // Nothing outside the folder, nor the folder itself or a folder in it.
  for (const char* name : {"../secret.txt", "sub/inner.txt", "", ".", "..", "x/..", "sub", "sub/", "missing.txt"}) {
    // "../secret.txt" is looked up as "secret.txt" inside root, where there is none; "sub/" leaves
    // an empty name, "x/.." leaves "..", and "sub" exists but is a folder.
    EXPECT_FALSE(p.hasResource(name)) << name;
    EXPECT_THROW(p.getResource(name), Qel::FileAccessException) << name;
  }
  try {
    p.getResource("missing.txt");
  } catch (const Qel::FileAccessException& e) {
    EXPECT_EQ(std::string(e.getMessage()), "File::File : '" + tmp / "root/missing.txt" + "' does not exist");
  }
}

TEST(FilesystemProviderTest, FindsNamesWithoutRegardToCase) {
  TempFolder tmp;
  tmp.put("root/Upper.png", "UPPER");
  tmp.put("root/both.txt", "lower");
  tmp.put("root/Both.txt", "mixed");
  tmp.put("root/Sub/inner.txt", "inner");
  FilesystemResourceProvider p((tmp / "root").c_str());

  for (const char* name : {"upper.png", "UPPER.PNG", "pics/Upper.png"}) {
    EXPECT_TRUE(p.hasResource(name)) << name;
    EXPECT_EQ(textOf(*SmartPtr<Resource>(p.getResource(name))), "UPPER") << name;
    EXPECT_EQ(std::string(p.getResourcePath(name).getChars()), tmp / "root/Upper.png") << name;
  }
  // The exact name first; otherwise the first match in byte order.
  EXPECT_EQ(textOf(*SmartPtr<Resource>(p.getResource("both.txt"))), "lower");
  EXPECT_EQ(textOf(*SmartPtr<Resource>(p.getResource("Both.txt"))), "mixed");
  // Upper-case letters come first in byte order: 'B' is 0x42 and 'b' is 0x62, so Both.txt precedes
  // both.txt.
  EXPECT_EQ(textOf(*SmartPtr<Resource>(p.getResource("BOTH.TXT"))), "mixed");
  EXPECT_FALSE(p.hasResource("sub"));

  // A file added after a miss is found once the folder changed.
  EXPECT_FALSE(p.hasResource("late.txt"));
  tmp.put("root/LATE.txt", "late");
  EXPECT_EQ(textOf(*SmartPtr<Resource>(p.getResource("late.txt"))), "late");
}

// The names read from a folder answer for it only while it is unchanged:
// every change shows at the next lookup, with the folder's times of this
// second (the names are read again) or set far back after each change (the
// names read are trusted until the folder changes again).
TEST(FilesystemProviderTest, SeesEveryChangeOfTheFolderAtTheNextLookup) {
  // The steps build on each other in one folder. A step with an empty change asks again with the
  // folder untouched, so the names already read may answer.
  struct Step {
    const char* change;  // "+name" writes a file holding its name, "-name" removes one
    const char* asked;
    const char* found;  // the text of the file found; null for none
  } steps[] = {
      {"", "late.txt", nullptr},
      {"", "late.txt", nullptr},
      {"+late.txt", "late.txt", "late.txt"},
      {"+Case.TXT", "case.txt", "Case.TXT"},
      {"", "CASE.txt", "Case.TXT"},
      {"-late.txt", "late.txt", nullptr},
      {"+Both.txt", "both.txt", "Both.txt"},
      // The exact name first, else the first in byte order.
      {"+both.txt", "BOTH.TXT", "Both.txt"},
      {"", "both.txt", "both.txt"},
      {"-Both.txt", "BOTH.TXT", "both.txt"},
      {"-both.txt", "both.txt", nullptr},
  };
  for (bool setBack : {false, true}) {
    TempFolder tmp;
    const std::string root = tmp / "root";
    tmp.put("root/keep.txt", "keep");
    FilesystemResourceProvider p(root.c_str());
    auto setBackTimes = [&](int i) {
      // Leaves the access time alone and sets the modification time to 1000000000 + i seconds:
      // long past, yet different for each step, so that a change can still be told from the state
      // before it.
      const timespec times[2] = {{0, UTIME_OMIT}, {1000000000 + i, 0}};
      if (setBack) {
        ASSERT_EQ(utimensat(AT_FDCWD, root.c_str(), times, 0), 0);
      }
    };
    setBackTimes(-1);
    for (int i = 0; i < static_cast<int>(sizeof(steps) / sizeof(steps[0])); ++i) {
      const Step& step = steps[i];
      // Steps over the sign; an empty change has none, and adding 1 there would pass its end.
      const std::string file = step.change + (step.change[0] ? 1 : 0);
      if (step.change[0] == '+') tmp.put("root/" + file, file);
      if (step.change[0] == '-') {
        ASSERT_EQ(std::remove((root + "/" + file).c_str()), 0) << file;
      }
      // Adding or removing a file moves the folder's modification time to the present, so it has
      // to be set back after each change.
      if (step.change[0]) setBackTimes(i);
      const std::string where = std::string(setBack ? "set back, " : "") + "step " + std::to_string(i);
      EXPECT_EQ(p.hasResource(step.asked), step.found != nullptr) << where;
      if (step.found) {
        EXPECT_EQ(textOf(*SmartPtr<Resource>(p.getResource(step.asked))), step.found) << where;
        // The path carries the spelling on disk, not the one asked for: "CASE.txt" leads to
        // "Case.TXT".
        EXPECT_EQ(std::string(p.getResourcePath(step.asked).getChars()), root + "/" + step.found) << where;
      } else {
        EXPECT_THROW(p.getResource(step.asked), Qel::FileAccessException) << where;
      }
    }
    EXPECT_TRUE(p.hasResource("KEEP.TXT"));
  }
}

TEST(MemoryProviderTest, NamesFoldCaseAndReplace) {
  MemoryResourceProvider p;
  Resource* first = new Resource(1, nullptr, true);
  // Keeps the first resource alive once the table has dropped it, so that its count can still be
  // read.
  SmartPtr<Resource> hold(first);
  p.addResource("Logo.PNG", first);
  EXPECT_EQ(first->getRefCount(), 2);
  EXPECT_TRUE(p.hasResource("logo.png"));
  EXPECT_EQ(p.getResource("LOGO.png"), first);
  // The path is the name just as it was asked, while the list of names below gives the folded
  // keys.
  EXPECT_STREQ(p.getResourcePath("Logo.PNG").getChars(), "Logo.PNG");
  Qel::List<String> names = p.getResourceNames();
  ASSERT_EQ(names.size(), 1);
  EXPECT_STREQ(names[0].getChars(), "logo.png");

  Resource* second = new Resource(2, nullptr, true);
  p.addResource("LOGO.PNG", second);
  EXPECT_EQ(first->getRefCount(), 1);  // released by the table
  EXPECT_EQ(p.getResource("logo.png"), second);
  EXPECT_EQ(p.getResourceNames().size(), 1);

  try {
    p.getResource("Missing.PNG");
    ADD_FAILURE();
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "Hash key not found : \"missing.png\"");
  }
}

}  // namespace
