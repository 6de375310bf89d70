// The chunk walk that puts WAVE and AIFF files into a form SDL_mixer reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audiotestdata.h"
#include "platform/soundfile.h"

using audiotest::aiffCommon;
using audiotest::aiffSound;
using audiotest::Bytes;
using audiotest::Chunk;
using audiotest::makeForm;
using audiotest::wavData;
using audiotest::wavFormat;
using SoundFile::Check;

namespace {

struct Result {
  Check check;
  Bytes bytes;
  std::string reason;
};

Result prepare(const Bytes& in) {
  Result r;
  std::vector<uint8_t> out;
  r.check = SoundFile::prepare(in.data(), in.size(), out, r.reason);
  r.bytes.assign(out.begin(), out.end());
  return r;
}

Bytes wav(const std::vector<Chunk>& chunks) { return makeForm("RIFF", "WAVE", chunks, false); }
Bytes aiff(const std::vector<Chunk>& chunks) { return makeForm("FORM", "AIFF", chunks, true); }

TEST(SoundFileTest, FilesSDLReadsGoAsTheyAre) {
  const Bytes plain[] = {
      wav({wavFormat(8000), wavData(8000, 10)}),
      // Even chunks: before the format only LIST and fact, anything after it.
      wav({{"LIST", Bytes(6, 1)}, {"fact", Bytes(4, 2)}, wavFormat(8000), {"cue ", Bytes(8, 3)}, wavData(8000, 10)}),
      // Odd chunks after the sound data are never read.
      wav({wavFormat(8000), wavData(8000, 10), {"LIST", Bytes(5, 4)}}),
      aiff({aiffCommon(8000, 10), {"ANNO", Bytes(4, 5)}, aiffSound(8000, 10)}),
      aiff({aiffSound(8000, 10), aiffCommon(8000, 10), {"ANNO", Bytes(3, 6)}}),
      Bytes{'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0},
      Bytes{'R', 'I', 'F', 'F'},
  };
  for (const Bytes& b : plain) {
    Result r = prepare(b);
    EXPECT_EQ(r.check, Check::Unchanged);
    EXPECT_TRUE(r.bytes.empty());
  }
}

TEST(SoundFileTest, MisreadLayoutsAreRewrittenAsFormatAndSoundAlone) {
  const Chunk format = wavFormat(8000);
  const Chunk data = wavData(8000, 10);
  const Bytes expected = wav({format, data});
  const Bytes misread[] = {
      wav({format, {"LIST", Bytes(5, 1)}, data}),
      wav({{"junk", Bytes(4, 1)}, format, data}),
      wav({{"LIST", Bytes(3, 1)}, format, data}),
      wav({data, format}),
  };
  for (const Bytes& b : misread) {
    Result r = prepare(b);
    ASSERT_EQ(r.check, Check::Rewritten);
    EXPECT_EQ(r.bytes, expected);
  }
  // A format chunk of odd size keeps its bytes and counts its pad byte.
  Chunk oddFormat = format;
  oddFormat.body.push_back(9);
  Result r = prepare(wav({{"LIST", Bytes(1, 1)}, oddFormat, data}));
  ASSERT_EQ(r.check, Check::Rewritten);
  Chunk padded = oddFormat;
  padded.body.push_back(0);
  EXPECT_EQ(r.bytes, wav({padded, data}));
  // Sound data cut short is kept as far as it goes.
  Bytes cut = wav({format, {"LIST", Bytes(5, 1)}, data});
  cut.resize(cut.size() - 6);
  r = prepare(cut);
  ASSERT_EQ(r.check, Check::Rewritten);
  Chunk shorter = data;
  shorter.body.resize(shorter.body.size() - 6);
  EXPECT_EQ(r.bytes, wav({format, shorter}));
}

TEST(SoundFileTest, AiffChunksSDLStopsAtAreRewritten) {
  const Bytes expected = aiff({aiffCommon(8000, 10), aiffSound(8000, 10)});
  const Bytes misread[] = {
      aiff({{"NAME", Bytes(3, 1)}, aiffCommon(8000, 10), aiffSound(8000, 10)}),
      aiff({aiffCommon(8000, 10), {"ANNO", Bytes()}, aiffSound(8000, 10)}),
      // The samples start after an offset, which the rewrite drops.
      aiff({{"NAME", Bytes(1, 1)}, aiffCommon(8000, 10), aiffSound(8000, 10, 3)}),
  };
  for (const Bytes& b : misread) {
    Result r = prepare(b);
    ASSERT_EQ(r.check, Check::Rewritten);
    EXPECT_EQ(r.bytes, expected);
    // The result needs nothing more.
    EXPECT_EQ(prepare(r.bytes).check, Check::Unchanged);
  }
}

TEST(SoundFileTest, FilesWithoutTheChunksSDLNeedsAreRefused) {
  struct Case {
    Bytes bytes;
    const char* reason;
  } cases[] = {
      {wav({{"LIST", Bytes(4, 1)}, wavData(8000, 10)}), "WAVE file without a format chunk"},
      {wav({wavFormat(8000), {"LIST", Bytes(4, 1)}}), "WAVE file without a data chunk"},
      {wav({}), "WAVE file without a format chunk"},
      // A chunk that runs past the end hides what would follow it.
      {wav({wavFormat(8000), {"LIST", Bytes(4, 1)}, wavData(8000, 10)}), "WAVE file without a data chunk"},
      {aiff({aiffSound(8000, 10)}), "AIFF file without a COMM chunk"},
      {aiff({aiffCommon(8000, 10), {"NAME", Bytes(3, 1)}}), "AIFF file without an SSND chunk"},
      {aiff({{"NAME", Bytes(3, 1)}, aiffCommon(8000, 10), {"SSND", Bytes(6, 0)}}), "AIFF file with a cut SSND chunk"},
  };
  // The fourth case: the LIST chunk claims every byte after it.
  cases[3].bytes[36 + 4] = 0xFF;
  cases[3].bytes[36 + 5] = 0xFF;
  for (const Case& c : cases) {
    Result r = prepare(c.bytes);
    EXPECT_EQ(r.check, Check::Broken) << c.reason;
    EXPECT_EQ(r.reason, c.reason);
  }
}

}  // namespace
