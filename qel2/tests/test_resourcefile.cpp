/*
 * Checks resource packs from both ends: packs written by ResourceFileCompiler are read back
 * through ResourceFile, and packs put together by hand reach damaged or unusual layouts. A pack is
 * a 12-byte header, the zlib streams of the entries one after another, and a zlib-packed index
 * whose position stands in the last four header bytes. Compiling takes begin, then addStream for
 * each entry, then finish. Opening a pack reads and checks its index, whereas an entry's data is
 * checked only when that entry is read, so damage shows up at one moment or the other.
 */
#include "qel2/resourcefile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qel2/memstream.h"
#include "tempfolder.h"

using Qel::File;
using Qel::MemStream;
using Qel::Resource;
using Qel::ResourceFile;
using Qel::ResourceFileCompiler;
using Qel::ResourceFileEntry;
using Qel::SmartPtr;
using Qel::Stream;
using Qel::String;

namespace {

// Makes repeatable bytes from a linear congruential sequence: about one turn in four adds a
// phrase, the others a single byte, so the data has both runs that pack well and noise that does
// not. The last phrase may run past n, hence the final resize. Equal arguments give equal bytes,
// so tests call this again to get the expected text.
std::string mixedBytes(size_t n, uint32_t seed) {
  std::string s;
  while (s.size() < n) {
    seed = seed * 1103515245u + 12345u;
    if ((seed >> 16) % 4 == 0)
      s += "lorem ipsum dolor sit amet ";
    else
      s += static_cast<char>(seed >> 24);
  }
  s.resize(n);
  return s;
}

std::string textOf(Resource* r) {
  // Takes a reference for the length of the copy. A resource fresh from a pack has no other owner
  // and is freed on return, so the caller must not use the pointer afterwards.
  SmartPtr<Resource> hold(r);
  return std::string(reinterpret_cast<const char*>(r->getData()), r->getSize());
}

std::string zlibPack(const std::string& raw, int level = Z_DEFAULT_COMPRESSION) {
  // compressBound gives the worst case; compress2 then stores the real length in n, to which the
  // buffer is cut.
  uLongf n = compressBound(raw.size());
  std::string out(n, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), level);
  out.resize(n);
  return out;
}

std::string int32(int32_t v, bool big) {
  std::string s(4, '\0');
  // Shifting the value instead of copying its memory makes the result independent of the machine:
  // 12 becomes 0C 00 00 00, or 00 00 00 0C when big is set.
  for (int i = 0; i < 4; ++i) s[big ? 3 - i : i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

// Pack files assembled byte by byte, independent of the compiler.
struct HandPack {
  bool big = false;
  std::string data;  // entry data after the 12 header bytes
  std::string index;  // the inflated index after its format byte

  int addData(const std::string& raw, int level = Z_DEFAULT_COMPRESSION) {
    // Offsets count from the start of the file, so the first stream lies at 12.
    int offset = 12 + static_cast<int>(data.size());
    data += zlibPack(raw, level);
    return offset;
  }
  // One entry as a new-object pointer with the given id.
  void entry(uint32_t id, const std::string& name, int offset, int size, int32_t word = 0x01454952) {
    // The word holds three letters in its low 24 bits and the version in its top byte: 0x02454952
    // has the right letters with version 2. The name follows a tag and a length of one byte, which
    // limits it to 255 characters.
    index += std::string(1, '\0') + int32(static_cast<int32_t>(id), big) + int32(word, big);
    index += std::string(1, '\x12') + static_cast<char>(name.size()) + name;
    index += int32(offset, big) + int32(size, big) + std::string(1, '\x01');
  }
  // The explicit length is needed because the text begins with a zero byte, at which a plain C
  // string would end. The count has a single byte as well.
  static std::string listHead(int count) { return std::string("\x00\x14", 2) + static_cast<char>(count); }
  std::string bytes(int32_t word = 0x01524151) const {
    std::string indexZ = zlibPack(std::string(1, '\x05') + index);
    // In little-endian order the default word gives the bytes "QAR" and 1, in big-endian order 1
    // and "RAQ". The position after it is that of the index, which is 12 when there is no entry
    // data.
    return "QAR\x05" + int32(word, big) + int32(12 + static_cast<int>(data.size()), big) + data + indexZ;
  }
};

class ResourceFileTest : public ::testing::Test {
 protected:
  std::string path() const { return m_tmp / "test.qar"; }

  // Compiles the entries (name, bytes) in order; returns addStream's results.
  std::vector<int> compile(const std::vector<std::pair<std::string, std::string>>& entries, int level = -1) {
    std::vector<int> sizes;
    // The compiler holds the file, and both go when this function returns, so the pack can be
    // opened for reading right after.
    SmartPtr<ResourceFileCompiler> c(new ResourceFileCompiler(SmartPtr<Stream>(new File(path().c_str(), 2))));
    c->setCompressionLevel(level);
    c->begin();
    for (const auto& [name, bytes] : entries) {
      MemStream source(bytes.data(), static_cast<int>(bytes.size()));
      sizes.push_back(c->addStream(&source, name.c_str()));
    }
    c->finish();
    return sizes;
  }

  // Every call replaces the same hand.qar, so a pack opened from an earlier call must be done with
  // by then.
  std::string write(const std::string& bytes) const { return m_tmp.put("hand.qar", bytes); }

  // The message of the exception that opening the file raises.
  static std::string openError(const std::string& file) {
    // A file that opens without an exception yields "(opened)", so a check for an error message
    // then fails with a readable text.
    try {
      ResourceFile pack(file.c_str());
    } catch (const Qel::Exception& e) {
      return std::string(e.getClassName()) + ": " + e.getMessage();
    }
    return "(opened)";
  }

  TempFolder m_tmp;
};

TEST_F(ResourceFileTest, EmptyPack) {
  compile({});
  std::string bytes = TempFolder::slurp(path());
  // Even an index without entries takes up a zlib stream after the header.
  ASSERT_GT(bytes.size(), 12u);
  EXPECT_EQ(bytes.substr(0, 12), std::string("QAR\x05QAR\x01") + int32(12, false));
  ResourceFile pack(path().c_str());
  EXPECT_EQ(pack.getResourceNames().size(), 0);
  std::unique_ptr<Qel::List<ResourceFileEntry*>> entries(pack.getEntries());
  EXPECT_EQ(entries->size(), 0);
}

TEST_F(ResourceFileTest, RoundTripsEntries) {
  const std::string big = mixedBytes(200000, 7);
  std::vector<std::pair<std::string, std::string>> in = {
      {"Images/Logo.PNG", mixedBytes(5000, 1)}, {"empty.txt", ""},       {"sub/dir/Big.bin", big},
      {"Readme.TXT", "first"},                   {"README.txt", "second"}, {"x\\y.txt", "backslash"}};
  std::vector<int> packed = compile(in);

  ResourceFile pack(path().c_str());
  std::unique_ptr<Qel::List<ResourceFileEntry*>> entries(pack.getEntries());
  ASSERT_EQ(entries->size(), 5);  // the two readme names fold together
  std::map<std::string, const ResourceFileEntry*> byName;
  // The keys are the names as spelled in the pack. Readme.TXT, hidden by the later README.txt, is
  // not among them, so the loop below finds no entry for it.
  for (int i = 0; i < entries->size(); ++i) byName[(*entries)[i]->getName().getChars()] = (*entries)[i];
  // Offsets follow from the compressed lengths addStream reported.
  int offset = 12;
  for (size_t i = 0; i < in.size(); ++i) {
    auto it = byName.find(in[i].first);
    if (it != byName.end()) {
      EXPECT_EQ(it->second->getOffset(), offset) << in[i].first;
      EXPECT_EQ(it->second->getSize(), static_cast<int>(in[i].second.size()));
      EXPECT_TRUE(it->second->isCompressed());
    }
    // Done for the hidden entry too: its data still takes up room in the file, and every later
    // offset depends on it.
    offset += packed[i];
  }

  EXPECT_EQ(textOf(pack.getResource("images/logo.png")), in[0].second);
  EXPECT_EQ(textOf(pack.getResource("IMAGES/LOGO.PNG")), in[0].second);
  // Only case is folded; a slash and a backslash remain different characters.
  EXPECT_FALSE(pack.hasResource("images\\logo.png"));
  EXPECT_TRUE(pack.hasResource("X\\Y.TXT"));
  EXPECT_EQ(textOf(pack.getResource("empty.txt")), "");
  EXPECT_EQ(textOf(pack.getResource("Sub/Dir/big.bin")), big);
  EXPECT_EQ(pack.getResourceSize("sub/dir/big.bin"), 200000);
  EXPECT_EQ(textOf(pack.getResource("readme.txt")), "second");  // the later name wins
  EXPECT_STREQ(pack.getResourcePath("Images/Logo.PNG").getChars(), "Images/Logo.PNG");

  std::vector<std::string> names;
  Qel::List<String> list = pack.getResourceNames();
  for (int i = 0; i < list.size(); ++i) names.push_back(list[i].getChars());
  // The names come out of a hash table, so they are sorted before they are compared with a fixed
  // list.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"empty.txt", "images/logo.png", "readme.txt", "sub/dir/big.bin",
                                             "x\\y.txt"}));

  // Nothing is cached: every call gives a new resource.
  SmartPtr<Resource> a(pack.getResource("x\\y.txt")), b(pack.getResource("x\\y.txt"));
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->toString(), b->toString());
}

// Of several open packs only the one read last holds its reading buffers;
// a pack that let them go reads the same bytes again, entries read in turn
// across packs included.
TEST_F(ResourceFileTest, OnlyThePackReadLastHoldsItsBuffers) {
  const std::string big = mixedBytes(150000, 3);
  compile({{"a.bin", mixedBytes(3000, 1)}, {"big.bin", big}, {"c.bin", mixedBytes(40, 2)}});
  ResourceFile first(path().c_str()), second(path().c_str());
  // These entries belong to the second pack and stand in the order they were compiled, so number 1
  // is big.bin.
  std::unique_ptr<Qel::List<ResourceFileEntry*>> index(second.getIndexEntries());
  // Opening has read each index already, yet leaves no buffers behind; the first read of an entry
  // brings them.
  EXPECT_FALSE(first.holdsReadBuffers());
  EXPECT_FALSE(second.holdsReadBuffers());
  // The first round starts with no pack holding buffers, the second with them in the second pack,
  // so both starting states are covered.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(textOf(first.getResource("a.bin")), mixedBytes(3000, 1));
    EXPECT_TRUE(first.holdsReadBuffers());
    EXPECT_FALSE(second.holdsReadBuffers());
    EXPECT_EQ(textOf(second.getResource("big.bin")), big);
    EXPECT_FALSE(first.holdsReadBuffers());
    EXPECT_TRUE(second.holdsReadBuffers());
    EXPECT_EQ(textOf(first.getResource("c.bin")), mixedBytes(40, 2));
    std::string streamed;
    second.readEntry((*index)[1], [&](const void* bytes, int n) {
      streamed.append(static_cast<const char*>(bytes), n);
    });
    EXPECT_EQ(streamed, big);
    EXPECT_FALSE(first.holdsReadBuffers());
  }
}

TEST_F(ResourceFileTest, CompressionLevelApplies) {
  std::string text(100000, 'a');
  int stored = compile({{"a", text}}, 0)[0];
  int packed = compile({{"a", text}}, 9)[0];
  // Level 0 stores the bytes as they are, and zlib's own framing puts the result above 100000.
  // Both calls write the same file, so the pack opened below is the one of level 9.
  EXPECT_GT(stored, 100000);
  EXPECT_LT(packed, 1000);
  ResourceFile pack(path().c_str());
  EXPECT_EQ(textOf(pack.getResource("a")), text);
}

TEST_F(ResourceFileTest, ReadsHandMadePacksInBothOrders) {
  for (bool big : {false, true}) {
    HandPack h;
    h.big = big;
    int o1 = h.addData("first entry");
    int o2 = h.addData("");
    h.index = HandPack::listHead(3);
    // Objects are numbered from 0 in the order they are written, and the byte 1 with a number
    // refers back to one of them. The list thus counts three items but has only two names.
    h.entry(0, "One.txt", o1, 11);
    h.entry(1, "dir/Two", o2, 0);
    h.index += std::string("\x01", 1) + int32(0, big);  // the first entry again
    ResourceFile pack(write(h.bytes()).c_str());
    EXPECT_EQ(pack.getResourceNames().size(), 2) << big;
    EXPECT_EQ(textOf(pack.getResource("one.TXT")), "first entry") << big;
    EXPECT_EQ(textOf(pack.getResource("DIR/two")), "") << big;
  }
}

TEST_F(ResourceFileTest, CompilerFollowsItsStreamsByteOrder) {
  SmartPtr<MemStream> out(new MemStream());
  // Passing false selects big-endian order, as the header checked below shows.
  out->setByteOrder(false);
  {
    // The second SmartPtr shares the count kept in the stream, so the stream outlives the compiler
    // and can be read after this block.
    SmartPtr<ResourceFileCompiler> c(new ResourceFileCompiler(SmartPtr<Stream>(out.get())));
    c->begin();
    MemStream source("abc", 3);
    c->addStream(&source, "abc");
    c->finish();
    // The index position is known only once the entries are written, so finish goes back to fill
    // in header bytes 8 to 11 and stops right behind them. The length of the pack therefore has to
    // come from size(), not from tell().
    EXPECT_EQ(out->tell(), 12);
  }
  std::string bytes(reinterpret_cast<const char*>(out->getData()), out->size());
  EXPECT_EQ(bytes.substr(3, 5), std::string("\x05\x01RAQ", 5));
  ResourceFile pack(write(bytes).c_str());
  EXPECT_EQ(textOf(pack.getResource("ABC")), "abc");
}

TEST_F(ResourceFileTest, HeaderErrors) {
  HandPack h;
  h.index = HandPack::listHead(0);
  std::string good = h.bytes();
  std::string p = write("QAX" + good.substr(3));
  EXPECT_EQ(openError(p), "FatalErrorException: ResourceFile::ResourceFile : bad header in pack '" + p + "'");
  // The bytes 58 41 52 01 do not give the expected letters, so the reader takes them in the other
  // order, as 0x58415201, and reports the low 24 bits of that: 00415201.
  p = write(h.bytes(0x01524158));
  EXPECT_EQ(openError(p), "FatalErrorException: ResourceFile::ResourceFile : bad stream format : 00524151, got "
                          "00415201 in pack '" + p + "'");
  p = write(h.bytes(0x02524151));
  EXPECT_EQ(openError(p), "FatalErrorException: ResourceFile::ResourceFile : unknown format version 2 in pack '" + p +
                              "'");
  // The version byte is read as signed, so 0xFF is reported as -1.
  p = write(h.bytes(static_cast<int32_t>(0xFF524151)));
  EXPECT_EQ(openError(p), "FatalErrorException: ResourceFile::ResourceFile : unknown format version -1 in pack '" +
                              p + "'");
  // A file that cannot be opened raises the file's own exception, without the text about the pack
  // around it.
  EXPECT_EQ(openError(m_tmp / "missing.qar"),
            "FileAccessException: File::File : '" + m_tmp / "missing.qar" + "' does not exist");
  // A file shorter than the header gives the same message as one with other letters.
  p = write("QA");
  EXPECT_EQ(openError(p), "FatalErrorException: ResourceFile::ResourceFile : bad header in pack '" + p + "'");
}

// Damaged indexes: each is refused with the wrapped message of what failed.
TEST_F(ResourceFileTest, CorruptIndexes) {
  // Each case replaces the index of a pack that has one good entry stream, whose offset is passed
  // in, so that only the named part is at fault. In the first two, the tag byte 0x14 of a list is
  // changed: 0x24 alters its upper half and fails as a version, 0x13 its lower half and fails as a
  // format.
  struct Case {
    const char* what;
    std::function<void(HandPack&, int offset)> make;
    std::string inner;  // start of the wrapped "class : message"
  } cases[] = {
      {"list tag", [](HandPack& h, int) { h.index = std::string("\x00\x24\x00", 3); },
       "BadStreamFormatException : List::persistFrom : unknown format version\n"},
      {"not a list", [](HandPack& h, int) { h.index = std::string("\x00\x13\x00", 3); },
       "BadStreamFormatException : List::persistFrom : bad stream format\n"},
      {"entry letters",
       [](HandPack& h, int o) {
         h.index = HandPack::listHead(1);
         h.entry(0, "a", o, 1, 0x01454958);
       },
       "BadStreamFormatException : ResourceFileEntry::persistFrom : bad stream format : 00454952, got 00454958"},
      {"entry version",
       [](HandPack& h, int o) {
         h.index = HandPack::listHead(1);
         h.entry(0, "a", o, 1, 0x02454952);
       },
       "BadStreamFormatException : ResourceFileEntry::persistFrom : unknown format version 2"},
      {"null entry",
       [](HandPack& h, int o) {
         h.index = HandPack::listHead(2);
         h.entry(0, "a", o, 1);
         // The byte 2 stands for a null pointer, where the list promised a second entry.
         h.index += "\x02";
       },
       "BadStreamFormatException : ResourceFile::ResourceFile : null entry in the index"},
      {"offset past the end",
       [](HandPack& h, int) {
         h.index = HandPack::listHead(1);
         h.entry(0, "a", 100000, 1);
       },
       "BadStreamFormatException : ResourceFile::ResourceFile : entry 'a' lies outside the file"},
      {"offset in the header",
       [](HandPack& h, int) {
         h.index = HandPack::listHead(1);
         // Offset 4 is inside the file but within the 12 header bytes, where no entry can begin.
         h.entry(0, "a", 4, 1);
       },
       "BadStreamFormatException : ResourceFile::ResourceFile : entry 'a' lies outside the file"},
      {"negative size",
       [](HandPack& h, int o) {
         h.index = HandPack::listHead(1);
         h.entry(0, "a", o, -5);
       },
       "BadStreamFormatException : ResourceFile::ResourceFile : entry 'a' lies outside the file"},
      {"size no data can hold",
       [](HandPack& h, int o) {
         h.index = HandPack::listHead(1);
         // Deflate expands its input by little more than a thousand times, so the few bytes here
         // can never fill 0x7FFFFFFF. The size is refused on opening, before a read would need a
         // buffer that large.
         h.entry(0, "a", o, 0x7FFFFFFF);
       },
       "BadStreamFormatException : ResourceFile::ResourceFile : entry 'a' lies outside the file"},
      {"back reference to nothing",
       [](HandPack& h, int o) {
         h.index = HandPack::listHead(2);
         h.entry(0, "a", o, 1);
         // The only object read so far has number 0, so 7 refers to nothing.
         h.index += std::string("\x01", 1) + int32(7, false);
       },
       "FatalErrorException : AlreadyLoaded failed"},
      {"cut short",
       [](HandPack& h, int o) {
         h.index = HandPack::listHead(3);
         // The head promises three entries and one follows, so the reader runs out of bytes at the
         // second.
         h.entry(0, "a", o, 1);
       },
       "BadStreamFormatException : "},
  };
  for (const Case& c : cases) {
    HandPack h;
    int offset = h.addData("x");
    c.make(h, offset);
    std::string bytes = h.bytes();
    std::string path = write(bytes);
    std::string message = openError(path);
    // The message is compared from both ends, since the inner text given in a case is only the
    // start of what was wrapped.
    std::string head = "FatalErrorException: ResourceFile::ResourceFile : index is corrupt [" + c.inner;
    EXPECT_EQ(message.substr(0, head.size()), head) << c.what << "\n" << message;
    // The index starts right after the entry data, which gives the expected nIdxOff.
    std::string tail = "] nDbgStep = 3 nIdxOff = " + std::to_string(12 + h.data.size()) + " in pack '" + path + "'";
    // Without this check a shorter message would make the subtraction below wrap round, and substr
    // would throw.
    ASSERT_GE(message.size(), tail.size()) << c.what;
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail) << c.what << "\n" << message;
  }
}

TEST_F(ResourceFileTest, IndexThatIsNotThere) {
  HandPack h;
  h.addData("x");
  h.index = HandPack::listHead(0);
  std::string bytes = h.bytes();
  // Index position past the end of the file, then a truncated index.
  std::string moved = bytes.substr(0, 8) + int32(5000, false) + bytes.substr(12);
  std::string message = openError(write(moved));
  EXPECT_NE(message.find("index is corrupt ["), std::string::npos) << message;
  EXPECT_NE(message.find("nIdxOff = 5000"), std::string::npos) << message;
  // The last four bytes of a zlib stream are its check value, so cutting six also takes two bytes
  // of the packed index.
  message = openError(write(bytes.substr(0, bytes.size() - 6)));
  EXPECT_NE(message.find("index is corrupt ["), std::string::npos) << message;
}

TEST_F(ResourceFileTest, DamagedEntryDataAndMissingNames) {
  compile({{"a.bin", mixedBytes(30000, 3)}, {"b.bin", "bbb"}});
  std::string bytes = TempFolder::slurp(path());
  // a.bin starts at 12, so the header and the first 8 bytes of its stream stay whole. Its 30000
  // mixed bytes pack to far more than the 188 covered here, so b.bin and the index are not
  // touched.
  for (int i = 20; i < 200; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  ResourceFile pack(write(bytes).c_str());
  try {
    pack.getResource("a.bin");
    ADD_FAILURE();
  } catch (const Qel::AssertFailException& e) {
    EXPECT_STREQ(e.getMessage(), "Assertion failed : nRead == nSize");
  }
  EXPECT_EQ(textOf(pack.getResource("b.bin")), "bbb");
  try {
    pack.getResourceSize("Nope.bin");
    ADD_FAILURE();
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "Hash key not found : \"nope.bin\"");
  }
  EXPECT_THROW(pack.getResource("nope.bin"), Qel::FatalErrorException);
}

// Entry data is read to the end of its zlib stream and checked.
TEST_F(ResourceFileTest, EntryDataIsCheckedToItsEnd) {
  const std::string raw = mixedBytes(3000, 9);
  // Level 0 matters for the flipped byte: it changes stored data, which still unpacks to full
  // length, so that only the check value at the end can tell. The last case leaves the stream
  // whole and understates its size in the index by one.
  struct Case {
    const char* what;
    int level;
    std::function<void(std::string& stream)> damage;
    int size;  // in the index
    std::string why;  // empty: reads fine
  } cases[] = {
      {"whole", 9, [](std::string&) {}, 3000, ""},
      {"stored, one byte flipped", 0, [](std::string& z) { z[1500] ^= 0x20; }, 3000, "incorrect data check"},
      {"check value flipped", 9, [](std::string& z) { z[z.size() - 1] ^= 1; }, 3000, "incorrect data check"},
      {"check value cut", 0, [](std::string& z) { z.resize(z.size() - 3); }, 3000, "incorrect data check"},
      {"more data than its size", 9, [](std::string&) {}, 2999, "its data holds more than its size"},
  };
  for (const Case& c : cases) {
    HandPack h;
    std::string stream = zlibPack(raw, c.level);
    c.damage(stream);
    h.data = stream;
    // This stream follows directly. When three bytes of the check value are cut off, the reader
    // takes the start of this one in their place, which gives a failed check and not a stream cut
    // short.
    h.addData("next");
    h.index = HandPack::listHead(2);
    h.entry(0, "Data.bin", 12, c.size);
    h.entry(1, "next", 12 + static_cast<int>(stream.size()), 4);
    ResourceFile pack(write(h.bytes()).c_str());
    std::string got, message;
    std::unique_ptr<Qel::List<ResourceFileEntry*>> index(pack.getIndexEntries());
    try {
      pack.readEntry((*index)[0], [&](const void* bytes, int n) { got.append(static_cast<const char*>(bytes), n); });
    } catch (const Qel::FatalErrorException& e) {
      message = e.getMessage();
    }
    if (c.why.empty()) {
      EXPECT_EQ(message, "") << c.what;
      EXPECT_EQ(got, raw) << c.what;
      EXPECT_EQ(textOf(pack.getResource("data.bin")), raw) << c.what;
      continue;
    }
    EXPECT_EQ(message, "ResourceFile::readEntry : entry 'Data.bin' is corrupt (" + c.why + ")") << c.what;
    try {
      pack.getResource("data.bin");
      ADD_FAILURE() << c.what;
    } catch (const Qel::FatalErrorException& e) {
      EXPECT_EQ(std::string(e.getMessage()), "ResourceFile::getResource : entry 'Data.bin' is corrupt (" + c.why + ")")
          << c.what;
    }
    EXPECT_EQ(textOf(pack.getResource("next")), "next") << c.what;  // the next entry is still fine
  }
}

// readEntry of an entry that ends early or is cut short names it; the Part's
// whole-resource read keeps its assertion for the short read.
TEST_F(ResourceFileTest, ShortEntryData) {
  HandPack h;
  // The text has 11 bytes and the index will claim 12, so the stream ends properly but one byte
  // early.
  int o = h.addData("only eleven");
  // Level 0 keeps the stream longer than its 5000 bytes of content, so the first 2000 bytes are
  // certain to end in the middle of the data.
  std::string cut = zlibPack(mixedBytes(5000, 4), 0).substr(0, 2000);
  h.index = HandPack::listHead(2);
  h.entry(0, "long", o, 12);
  // The offset is where the index starts now, which is where the cut stream gets inserted below.
  h.entry(1, "cut", 12 + static_cast<int>(h.data.size()), 5000);
  std::string bytes = h.bytes();
  // The cut entry's stream is the last thing before the index: put it there.
  std::string indexZ = bytes.substr(12 + h.data.size());
  bytes = bytes.substr(0, 12 + h.data.size()) + cut;
  // The insertion moves the index back by 2000 bytes. At this point the size is just where the
  // index will start, so the header must be changed before the index is appended.
  bytes.replace(8, 4, int32(static_cast<int>(bytes.size()), false));
  bytes += indexZ;
  ResourceFile pack(write(bytes).c_str());
  std::unique_ptr<Qel::List<ResourceFileEntry*>> index(pack.getIndexEntries());
  const char* why[] = {"its data ends before its size", "its data is cut short"};
  for (int i = 0; i < 2; ++i) {
    std::string message;
    try {
      pack.readEntry((*index)[i], [](const void*, int) {});
    } catch (const Qel::FatalErrorException& e) {
      message = e.getMessage();
    }
    EXPECT_EQ(message, "ResourceFile::readEntry : entry '" + std::string(i ? "cut" : "long") + "' is corrupt (" +
                           why[i] + ")");
  }
  EXPECT_THROW(pack.getResource("long"), Qel::AssertFailException);
}

// A pack missing its last bytes, or with its index's check value damaged,
// is refused although every entry of the index could be read.
TEST_F(ResourceFileTest, IndexIsCheckedToItsEnd) {
  compile({{"a.txt", "alpha"}, {"b.txt", "beta"}});
  const std::string whole = TempFolder::slurp(path());
  // The whole pack goes the same way as the damaged ones, so their refusal cannot come from
  // writing the file anew.
  ASSERT_EQ(openError(write(whole)), "(opened)");
  std::vector<std::string> damaged;
  // Cutting one to four bytes stays within the four-byte check value, so the packed index before
  // it is complete.
  for (size_t cut = 1; cut <= 4; ++cut) damaged.push_back(whole.substr(0, whole.size() - cut));
  damaged.push_back(whole);
  damaged.back()[whole.size() - 2] ^= 4;
  for (const std::string& bytes : damaged) {
    std::string message = openError(write(bytes));
    EXPECT_EQ(message.substr(0, 130),
              std::string("FatalErrorException: ResourceFile::ResourceFile : index is corrupt [BadStreamFormatException : "
                          "ResourceFile::ResourceFile : the index is cut short or fails its check")
                  .substr(0, 130))
        << message;
  }
}

// readEntry streams every entry of the index, those hidden by a later name
// too, in pieces; reading entries in any order gives the right bytes.
TEST_F(ResourceFileTest, ReadEntryStreamsEveryIndexEntry) {
  std::vector<std::pair<std::string, std::string>> in = {
      {"Readme.TXT", "first"}, {"big.bin", mixedBytes(300000, 5)}, {"README.txt", "second"}};
  // The sizes run from 0 to 4403 in steps of 37, so the set includes an empty entry.
  for (int i = 0; i < 120; ++i) in.push_back({"small/" + std::to_string(i), mixedBytes(static_cast<size_t>(i * 37), i)});
  compile(in, 6);
  ResourceFile pack(path().c_str());
  std::unique_ptr<Qel::List<ResourceFileEntry*>> index(pack.getIndexEntries());
  ASSERT_EQ(index->size(), static_cast<int>(in.size()));
  std::vector<int> order;
  for (int i = 0; i < index->size(); ++i) order.push_back(i);
  std::vector<int> backwards(order.rbegin(), order.rend());
  std::vector<int> shuffled = order;
  // Swapping only reorders, so each entry is still read once; the fixed multiplier gives the same
  // mixed order on every run.
  for (size_t i = 0; i < shuffled.size(); ++i) std::swap(shuffled[i], shuffled[(i * 7919) % shuffled.size()]);
  for (const std::vector<int>& sequence : {order, backwards, shuffled}) {
    for (int i : sequence) {
      const ResourceFileEntry* entry = (*index)[i];
      EXPECT_EQ(entry->getName().getChars(), in[static_cast<size_t>(i)].first);
      std::string got;
      int pieces = 0;
      pack.readEntry(entry, [&](const void* bytes, int n) {
        // An empty entry must therefore make no call at all, rather than one with no bytes.
        EXPECT_GT(n, 0);
        EXPECT_LE(n, ResourceFile::kPieceSize);
        got.append(static_cast<const char*>(bytes), n);
        ++pieces;
      });
      ASSERT_EQ(got, in[static_cast<size_t>(i)].second) << entry->getName().getChars();
      if (entry->getName() == "big.bin") {
        // Five pieces for 300000 bytes fit a piece size from 60000 up to just under 75000, with
        // the last piece shorter.
        EXPECT_EQ(pieces, 5);
      }
      // The whole-resource read in between.
      if (i % 3 == 0 && entry->getName() != "Readme.TXT") {
        // Reading by name in between must not disturb the streaming. Readme.TXT is left out
        // because its folded name leads to the later entry, which holds "second".
        EXPECT_EQ(textOf(pack.getResource(entry->getName())), in[static_cast<size_t>(i)].second);
      }
    }
  }
  std::unique_ptr<Qel::List<ResourceFileEntry*>> table(pack.getEntries());
  // The table has one entry for the two readme names, so it is one shorter than the index.
  EXPECT_EQ(table->size(), static_cast<int>(in.size()) - 1);
}

// A source that claims more bytes than it gives.
class ShortStream : public MemStream {
 public:
  ShortStream(const char* bytes, int count, int claimed) : MemStream(bytes, count), m_claimed(claimed) {}
  // The compiler goes by this figure, so the source runs dry before the promised count is reached.
  int size() override { return m_claimed; }

 private:
  int m_claimed;
};

TEST_F(ResourceFileTest, CompilerRefusesMisuse) {
  auto message = [](auto f) -> std::string {
    try {
      f();
    } catch (const Qel::Exception& e) {
      return std::string(e.getClassName()) + ": " + e.getMessage();
    }
    return "(none)";
  };
  SmartPtr<ResourceFileCompiler> c(new ResourceFileCompiler(SmartPtr<Stream>(new File(path().c_str(), 2))));
  MemStream source("abc", 3);
  // The calls are made out of order on purpose: each is refused by its own message, and the
  // compiler stays usable for the proper sequence that follows.
  EXPECT_EQ(message([&] { c->finish(); }), "BadStateException: ResourceFileCompiler::finish : begin was not called");
  EXPECT_EQ(message([&] { c->addStream(&source, "a"); }),
            "BadStateException: ResourceFileCompiler::addStream : begin was not called");
  c->begin();
  EXPECT_EQ(message([&] { c->begin(); }), "BadStateException: ResourceFileCompiler::begin : the pack was already begun");
  c->addStream(&source, "kept");
  ShortStream liar("xy", 2, 10);
  EXPECT_EQ(message([&] { c->addStream(&liar, "liar"); }),
            "ResourceException: ResourceFileCompiler::addStream : 'liar' gave 2 of 10 bytes");
  // A level out of range passes here and is refused only when the next entry is added.
  c->setCompressionLevel(10);
  // The first source has been read to its end by now, so a new stream supplies the bytes.
  MemStream again("abc", 3);
  EXPECT_EQ(message([&] { c->addStream(&again, "bad level"); }), "AssertFailException: Assertion failed : nLevel <= 9");
  c->finish();
  EXPECT_EQ(message([&] { c->finish(); }),
            "BadStateException: ResourceFileCompiler::finish : the pack is already finished");
  EXPECT_EQ(message([&] { c->addStream(&source, "late"); }),
            "BadStateException: ResourceFileCompiler::addStream : the pack is finished");
  // Lets go of the compiler and the file it holds before the pack is opened for reading.
  c = SmartPtr<ResourceFileCompiler>();

  ResourceFile pack(path().c_str());
  // Neither the short source nor the one with the refused level got into the index, and the entry
  // added before them is intact.
  EXPECT_EQ(pack.getResourceNames().size(), 1);
  EXPECT_EQ(textOf(pack.getResource("kept")), "abc");
}

// Entries of an unfinished pack are freed with the compiler (the sanitizer
// run shows a leak otherwise).
TEST_F(ResourceFileTest, UnfinishedCompilerFreesEntries) {
  SmartPtr<ResourceFileCompiler> c(new ResourceFileCompiler(SmartPtr<Stream>(new MemStream())));
  c->begin();
  MemStream source("abc", 3);
  EXPECT_GT(c->addStream(&source, "a"), 0);
}

}  // namespace
