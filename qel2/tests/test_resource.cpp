#include "qel2/resource.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "tempfolder.h"

using Qel::FilesystemResourceProvider;
using Qel::MemoryResourceProvider;
using Qel::Resource;
using Qel::SmartPtr;
using Qel::String;

namespace {

std::string textOf(const Resource& r) { return std::string(reinterpret_cast<const char*>(r.getData()), r.getSize()); }

TEST(ResourceTest, TextStopsAtZeroAndStreamsView) {
  static char withZero[] = {'a', 'b', 0, 'c', 'd'};
  SmartPtr<Resource> r(new Resource(5, withZero, false));  // static bytes: never freed
  EXPECT_STREQ(r->toString().getChars(), "ab");
  SmartPtr<Resource> plain(new Resource(3, nullptr, true));
  std::memcpy(plain->getData(), "xyz", 3);
  EXPECT_STREQ(plain->toString().getChars(), "xyz");
  Qel::MemStream* s = r->createStream();
  char buf[8];
  EXPECT_EQ(s->read(8, buf), 5);
  EXPECT_FALSE(s->can(2));
  delete s;
}

TEST(FilesystemProviderTest, RootAndFileNames) {
  EXPECT_STREQ(FilesystemResourceProvider("data").getRoot().getChars(), "data/");
  EXPECT_STREQ(FilesystemResourceProvider("data/").getRoot().getChars(), "data/");
  EXPECT_STREQ(FilesystemResourceProvider("data\\").getRoot().getChars(), "data\\");
  EXPECT_STREQ(FilesystemResourceProvider("").getRoot().getChars(), "");
  FilesystemResourceProvider p("data");
  for (const char* name : {"a\\b/c.png", "a/b\\c.png", "c.png"}) EXPECT_STREQ(p.getFileName(name).getChars(), "c.png");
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
  SmartPtr<Resource> again(p.getResource(p.getResourcePath("click.ogg")));
  EXPECT_EQ(textOf(*again), "CLICK");
  EXPECT_NE(again.get(), r.get());
  EXPECT_EQ(SmartPtr<Resource>(p.getResource("empty.bin"))->getSize(), 0);
  EXPECT_EQ(p.getResourceNames().size(), 0);

  // Nothing outside the folder, nor the folder itself or a folder in it.
  for (const char* name : {"../secret.txt", "sub/inner.txt", "", ".", "..", "x/..", "sub", "sub/", "missing.txt"}) {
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
  EXPECT_EQ(textOf(*SmartPtr<Resource>(p.getResource("BOTH.TXT"))), "mixed");
  EXPECT_FALSE(p.hasResource("sub"));

  // A file added after a miss is found once the folder changed.
  EXPECT_FALSE(p.hasResource("late.txt"));
  tmp.put("root/LATE.txt", "late");
  EXPECT_EQ(textOf(*SmartPtr<Resource>(p.getResource("late.txt"))), "late");
}

TEST(MemoryProviderTest, NamesFoldCaseAndReplace) {
  MemoryResourceProvider p;
  Resource* first = new Resource(1, nullptr, true);
  SmartPtr<Resource> hold(first);
  p.addResource("Logo.PNG", first);
  EXPECT_EQ(first->getRefCount(), 2);
  EXPECT_TRUE(p.hasResource("logo.png"));
  EXPECT_EQ(p.getResource("LOGO.png"), first);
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
