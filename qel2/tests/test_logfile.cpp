/*
 * Checks a log that is append-only and keeps no handle between calls: a write creates the file
 * when it is absent and returns the number of bytes written, and size is 0 while there is no file.
 * A missing folder makes write return 0, while read, tell and seek throw BadStateException.
 */
#include "qel2/logfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "qel2/file.h"
#include "tempfolder.h"

using Qel::LogFile;

namespace {

TEST(LogFileTest, AppendsAndCreatesOnDemand) {
  TempFolder tmp;
  std::string path = tmp / "log.txt";
  LogFile log(path.c_str());
  EXPECT_FALSE(Qel::fileExists(path.c_str()));
  EXPECT_EQ(log.size(), 0);
  EXPECT_EQ(log.write(3, "abc"), 3);
  EXPECT_EQ(log.write(4, "defg"), 4);
  EXPECT_EQ(log.size(), 7);
  EXPECT_EQ(TempFolder::slurp(path), "abcdefg");
  // Nothing is held open: a deleted file is made again by the next write.
  std::remove(path.c_str());
  EXPECT_EQ(log.write(2, "hi"), 2);
  EXPECT_EQ(TempFolder::slurp(path), "hi");
  EXPECT_STREQ(log.getPath().getChars(), path.c_str());
}

TEST(LogFileTest, WriteIntoMissingFolderReturnsZero) {
  TempFolder tmp;
  LogFile log((tmp / "no/such/log.txt").c_str());
  EXPECT_EQ(log.write(3, "abc"), 0);
  EXPECT_EQ(log.size(), 0);
}

TEST(LogFileTest, OnlyWriting) {
  LogFile log("/nonexistent/log.txt");
  EXPECT_TRUE(log.can(2));
  for (int mode : {0, 1, 3}) EXPECT_FALSE(log.can(mode)) << mode;
  char buf[4];
  // Returns the thrown text, or "(none)" when the call comes back normally, so a missing throw
  // shows up as a plain text mismatch.
  auto message = [](auto f) -> std::string {
    try {
      f();
    } catch (const Qel::BadStateException& e) {
      return e.getMessage();
    }
    return "(none)";
  };
  EXPECT_EQ(message([&] { log.read(4, buf); }), "Qel::LogFile::read : LogFiles can't be read");
  EXPECT_EQ(message([&] { log.tell(); }), "Qel::LogFile::read : LogFiles can't be seeked");
  EXPECT_EQ(message([&] { log.seek(0); }), "Qel::LogFile::read : LogFiles can't be seeked");
}

}  // namespace
