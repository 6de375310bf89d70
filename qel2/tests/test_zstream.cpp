/*
 * Checks ZStream, which packs what is written into an inner stream or unpacks what is read from
 * one, against zlib itself and against its own output. A writer has to be finished, by finish() or
 * by destruction, before the inner stream holds complete data, so writers mostly live in a block
 * of their own. compressWith() makes the packed input for the reading tests, and messageOf() turns
 * a raised exception into text to compare.
 */
#include "qel2/zstream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "qel2/file.h"
#include "qel2/memstream.h"
#include "tempfolder.h"

using Qel::MemStream;
using Qel::ZStream;

namespace {

// The inner block destroys z, which writes the trailer; reading out any earlier would give
// incomplete data. Level -1 stands for the default level.
std::string compressWith(const std::string& data, int level) {
  MemStream out;
  {
    ZStream z(&out, level);
    z.write(static_cast<int>(data.size()), data.data());
  }
  return std::string(reinterpret_cast<const char*>(out.getData()), out.size());
}

// n goes in as the room and comes back as the length. The spare byte lets a result that is one
// byte too long come back and fail the caller's comparison.
std::string zlibInflate(const std::string& packed, size_t expected) {
  std::vector<unsigned char> out(expected + 1);
  uLongf n = out.size();
  if (uncompress(out.data(), &n, reinterpret_cast<const Bytef*>(packed.data()), packed.size()) != Z_OK) return "(bad)";
  return std::string(reinterpret_cast<char*>(out.data()), n);
}

// The fixed seed gives the same bytes on each run, with x wrapping at 32 bits. The repeated phrase
// packs well, the single bytes between hardly. A phrase adds 20 characters and may overshoot n, so
// resize() cuts the end.
std::string mixedData(size_t n) {
  std::string s;
  uint32_t x = 12345;
  while (s.size() < n) {
    x = x * 1103515245u + 12345u;
    if ((x >> 16) % 3 == 0)
      s += "the quick brown fox ";
    else
      s += static_cast<char>(x >> 24);
  }
  s.resize(n);
  return s;
}

template <class F>
std::string messageOf(F f) {
  try {
    f();
  } catch (const Qel::Exception& e) {
    return std::string(e.getClassName()) + ": " + e.getMessage();
  }
  return "(none)";
}

TEST(ZStreamTest, DeflatesToPlainZlibData) {
  MemStream out;
  {
    ZStream z(&out, 9);
    EXPECT_EQ(z.write(3, "abc"), 3);
    EXPECT_EQ(z.tell(), 3);
  }
  std::string packed(reinterpret_cast<const char*>(out.getData()), out.size());
  EXPECT_EQ(zlibInflate(packed, 3), "abc");
}

TEST(ZStreamTest, InflatesShortAndThenNothing) {
  std::string packed = compressWith("abc", 9);
  MemStream view(packed.data(), static_cast<int>(packed.size()));
  ZStream z(&view, 9);
  char buf[10];
  EXPECT_EQ(z.read(0, buf), 0);
  EXPECT_EQ(view.tell(), 0);  // a read of 0 touches nothing
  EXPECT_EQ(z.read(10, buf), 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  EXPECT_EQ(z.read(10, buf), 0);
  // tell() counts unpacked bytes, while size() gives the packed size of the inner stream.
  EXPECT_EQ(z.tell(), 3);
  EXPECT_EQ(z.size(), static_cast<int>(packed.size()));
}

TEST(ZStreamTest, RoundTripsLargeDataInPieces) {
  std::string data = mixedData(300000);
  for (int level : {0, 1, -1}) {
    std::string packed = compressWith(data, level);
    EXPECT_EQ(zlibInflate(packed, data.size()), data);
    MemStream view(packed.data(), static_cast<int>(packed.size()));
    ZStream z(&view, level);
    std::string back;
    // 7777 does not divide 300000: 38 full reads give 295526 bytes, the next gives 4474, and the
    // one after that returns 0 and ends the loop.
    char buf[7777];
    for (int n; (n = z.read(sizeof(buf), buf)) > 0;) back.append(buf, n);
    EXPECT_EQ(back, data) << level;
  }
}

// Once the zlib data has ended, destroying the reader hands back whatever
// followed it.
TEST(ZStreamTest, DestructionLeavesInnerRightAfterTheData) {
  std::string packed = compressWith(mixedData(20000), 6);
  for (size_t tail : {size_t(3), size_t(9000)}) {
    std::string all = packed + std::string(tail, 'T');
    MemStream view(all.data(), static_cast<int>(all.size()));
    {
      ZStream z(&view, -1);
      // The buffer is larger than the 20000 bytes, so the read runs into the end of the data; view
      // must then stand there whether 3 or 9000 bytes follow.
      std::vector<char> buf(30000);
      EXPECT_EQ(z.read(static_cast<int>(buf.size()), buf.data()), 20000);
    }
    EXPECT_EQ(view.tell(), static_cast<int>(packed.size())) << tail;
  }
}

TEST(ZStreamTest, TruncatedOrDamagedDataReadsZero) {
  std::string packed = compressWith(mixedData(50000), 9);
  std::string cut = packed.substr(0, packed.size() / 2);
  MemStream view(cut.data(), static_cast<int>(cut.size()));
  ZStream z(&view, 9);
  std::vector<char> buf(50000);
  // Half of the packed data is there, but a read that runs into the break gives 0 and not a
  // partial count.
  EXPECT_EQ(z.read(50000, buf.data()), 0);

  std::string junk = "this is not zlib data at all";
  MemStream junkView(junk.data(), static_cast<int>(junk.size()));
  ZStream zj(&junkView, 9);
  EXPECT_EQ(zj.read(10, buf.data()), 0);
}

// reachedEnd: only a read that meets the end of the data with its check
// value matching.
TEST(ZStreamTest, ReachedEndOnlyWithAMatchingCheck) {
  // Level 0 stores the bytes as they are, so a flipped bit at 100 still inflates, and only the
  // Adler-32 value in the last four bytes shows it. badCheck spoils that value, and cutting two
  // bytes leaves it incomplete. The 5000 bytes come out in each case, so the count alone can't
  // tell them apart.
  std::string packed = compressWith(mixedData(5000), 0);
  std::string badCheck = packed;
  badCheck[badCheck.size() - 1] ^= 1;
  std::string badData = packed;
  badData[100] ^= 1;  // stored data: inflate can't see it before the check
  struct Case {
    std::string bytes;
    bool complete;
  } cases[] = {{packed, true}, {badCheck, false}, {badData, false}, {packed.substr(0, packed.size() - 2), false}};
  for (const Case& c : cases) {
    MemStream view(c.bytes.data(), static_cast<int>(c.bytes.size()));
    ZStream z(&view, -1);
    std::vector<char> buf(5000);
    EXPECT_EQ(z.read(5000, buf.data()), 5000);
    char extra;
    EXPECT_EQ(z.read(1, &extra), 0);
    EXPECT_EQ(z.reachedEnd(), c.complete);
  }
}

TEST(ZStreamTest, DefaultLevelIsNine) {
  std::string data = mixedData(10000);
  EXPECT_EQ(Qel::getDefaultCompressionLevel(), 9);
  EXPECT_EQ(compressWith(data, -1), compressWith(data, 9));
  EXPECT_NE(compressWith(data, 1), compressWith(data, 9));
}

TEST(ZStreamTest, ConstructionErrors) {
  MemStream writer;
  std::string packed = compressWith("x", 9);
  MemStream reader(packed.data(), static_cast<int>(packed.size()));
  EXPECT_EQ(messageOf([] { ZStream z(nullptr, 9); }), "AssertFailException: Assertion failed : m_pStream");
  EXPECT_EQ(messageOf([&] { ZStream z(&writer, 10); }), "AssertFailException: Assertion failed : nLevel <= 9");
  // -2 is the first level refused at the low end, since -1 selects the default.
  EXPECT_EQ(messageOf([&] { ZStream z(&writer, -2); }), "AssertFailException: Assertion failed : nLevel >= 0");
  EXPECT_EQ(messageOf([&] { ZStream z(&reader, 10); }), "AssertFailException: Assertion failed : nLevel <= 9");

  // tmp is declared before both, so the file object is destroyed before the folder.
  TempFolder tmp;
  std::string path = tmp / "both.bin";
  Qel::File both(path.c_str(), 3);
  EXPECT_EQ(messageOf([&] { ZStream z(&both, 9); }),
            "FatalErrorException: Qel::ZStream : Bidirectional streams not supported");
}

TEST(ZStreamTest, SeekAndMisuseRaise) {
  MemStream out;
  ZStream z(&out, 9);
  EXPECT_EQ(messageOf([&] { z.seek(0); }), "FatalErrorException: Qel::ZStream : Positioning not implemented");
  z.write(3, "abc");
  z.finish();
  int finished = out.size();
  z.finish();
  EXPECT_EQ(out.size(), finished);  // the trailer is written once
  // -2 is zlib's Z_STREAM_ERROR, met both when writing after finish() and when writing to a stream
  // opened for reading.
  EXPECT_EQ(messageOf([&] { z.write(2, "de"); }),
            "FatalErrorException: ZStream::write : nErr = -2 trying to deflate 2 bytes");

  std::string packed = compressWith("abc", 9);
  MemStream view(packed.data(), static_cast<int>(packed.size()));
  ZStream reader(&view, 9);
  EXPECT_EQ(messageOf([&] { reader.write(1, "a"); }),
            "FatalErrorException: ZStream::write : nErr = -2 trying to deflate 1 bytes");
}

TEST(ZStreamTest, FinishThenDestroyWritesTrailerOnce) {
  MemStream a, b;
  {
    ZStream z(&a, 9);
    z.write(3, "abc");
    z.finish();
  }
  {
    ZStream z(&b, 9);
    z.write(3, "abc");
  }
  // In b only destruction ends the data, so equal bytes show that destroying z after finish() adds
  // no second trailer.
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.getData()), a.size()),
            std::string(reinterpret_cast<const char*>(b.getData()), b.size()));
}

}  // namespace
