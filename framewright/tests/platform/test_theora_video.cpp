// The Theora movie source: pictures, timing, sound feeding and its
// conversions, seeking and damaged files, on clips the tests encode.
#include <gtest/gtest.h>

#include <memory>

#include "apptestkit.h"
#include "movietestkit.h"
#include "platform/sdltheoravideo.h"
#include "qel2/error.h"
#include "screens/videosprite.h"

using namespace movietest;
using Qel::SmartPtr;

namespace {

// Drives the movie player and the sprite built on it, mostly with clips encoded in memory and
// saved under a temporary path. Pictures come out of update, which takes a time step, while sound
// is pulled by calling the mixer callback directly, so a test decides how far each clock moves.
// Expected pictures and samples come from decoding the same bytes separately with decodeFrames and
// decodeSound. In flat clips the shade of one pixel tells which frame was shown. Tests with sound
// declare the mixer before the player, so the player is destroyed first.
Color px(Image* image, int x, int y) {
  image->lock();
  Color c = image->getPixel(x, y);
  image->unlock();
  return c;
}
Color px(const SmartPtr<Image>& image, int x, int y) { return px(image.get(), x, y); }

class TheoraTest : public ::testing::Test {
 protected:
  void SetUp() override { fx.start(); }
  void TearDown() override {
    // Players are locals of the test body and are gone by now, so no movie still has its file
    // open. The result of remove is ignored, so a path listed twice does no harm.
    for (const std::string& p : files) std::remove(p.c_str());
  }

  std::string clip(const ClipSpec& spec, const std::string& name) { return save(makeClipBytes(spec), name); }
  std::string save(const std::string& bytes, const std::string& name) {
    std::string path = tempPath(name);
    writeFile(path, bytes);
    files.push_back(path);
    return path;
  }
  // Returns a player that is already playing. A failed open is recorded without stopping the test,
  // and play is still called.
  std::unique_ptr<SDLTheoraVideo> openMovie(const std::string& path) {
    std::unique_ptr<SDLTheoraVideo> v(new SDLTheoraVideo());
    EXPECT_TRUE(v->open(path.c_str()));
    v->play();
    return v;
  }
  // Packs each pixel with red in the lowest byte and alpha in the highest, row by row from the
  // top. The result is compared element by element with expectedPicture, so both must keep the
  // same packing and order.
  static std::vector<uint32_t> pixelsOf(const SmartPtr<Image>& image) {
    std::vector<uint32_t> out;
    image->lock();
    for (int y = 0; y < image->getHeight(); ++y)
      for (int x = 0; x < image->getWidth(); ++x) {
        Color c = image->getPixel(x, y);
        out.push_back(static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 |
                      static_cast<uint32_t>(c.b) << 16 | static_cast<uint32_t>(c.a) << 24);
      }
    image->unlock();
    return out;
  }
  // Catches only FatalErrorException; another exception type would escape and fail the test.
  static std::string openError(const std::string& path) {
    SDLTheoraVideo v;
    try {
      v.open(path.c_str());
    } catch (const Qel::FatalErrorException& e) {
      return e.getMessage();
    }
    // Matches none of the expected messages, so a damaged file that raises nothing fails the
    // comparison.
    return "opened";
  }

  apptest::AppFixture fx;
  std::vector<std::string> files;
};

struct PictureCase {
  int width;
  int height;
  th_pixel_fmt format;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of PictureCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.width << "x" << c.height << " format " << c.format; }

class TheoraPictureTest : public TheoraTest, public ::testing::WithParamInterface<PictureCase> {};

// The file is decoded twice, once by decodeFrames into planes and once by the player into images,
// and each picture must match pixel for pixel.
TEST_P(TheoraPictureTest, EveryFrameIsTheConversionOfItsPlanes) {
  PictureCase pc = GetParam();
  ClipSpec spec;
  spec.width = pc.width;
  spec.height = pc.height;
  spec.format = pc.format;
  spec.frames = 4;
  std::string bytes = makeClipBytes(spec);
  std::string path = save(bytes, "picture.ogv");
  th_pixel_fmt format;
  std::vector<Planes> frames = decodeFrames(bytes, &format);
  ASSERT_EQ(format, pc.format);
  ASSERT_EQ(frames.size(), 4u);

  std::unique_ptr<SDLTheoraVideo> v = openMovie(path);
  EXPECT_EQ(v->getWidth(), pc.width);
  EXPECT_EQ(v->getHeight(), pc.height);
  for (int k = 0; k < 4; ++k) {
    // Frame k ends at (k + 1) / 8 s, exactly the movie time after this step, so it is still due
    // and nothing is dropped. Eighths are exact in binary floating point, so the sum does not
    // drift.
    SmartPtr<Image> image = v->update(0.125f);
    ASSERT_TRUE(image) << "frame " << k;
    ASSERT_EQ(image->getWidth(), pc.width);
    ASSERT_EQ(image->getHeight(), pc.height);
    std::vector<uint32_t> want = expectedPicture(frames[static_cast<size_t>(k)], pc.format, pc.width, pc.height);
    std::vector<uint32_t> got = pixelsOf(image);
    int wrong = 0;
    // Differing pixels are counted so that a bad frame gives one failure and not one for each
    // pixel.
    for (size_t i = 0; i < want.size(); ++i) wrong += got[i] != want[i];
    EXPECT_EQ(wrong, 0) << "frame " << k;
  }
  EXPECT_EQ(v->getFramesShown(), 4);
  EXPECT_EQ(v->getFramesDropped(), 0);
}

// 33x19 is odd in both directions and no multiple of 16, so the picture is a cropped part of the
// coded frame, and the subsampled chroma planes must still cover the last column and row.
INSTANTIATE_TEST_SUITE_P(Formats, TheoraPictureTest,
                         ::testing::Values(PictureCase{32, 32, TH_PF_420}, PictureCase{32, 32, TH_PF_422},
                                           PictureCase{32, 32, TH_PF_444}, PictureCase{33, 19, TH_PF_420},
                                           PictureCase{33, 19, TH_PF_422}, PictureCase{33, 19, TH_PF_444}));

// Entry i holds the factor times (i - 128). Rounding down would give -176 for the first value, and
// rounding to nearest would give 174 for the second, so these entries pin the conversion to
// truncation.
TEST_F(TheoraTest, ColourTablesTruncateTowardZero) {
  SDLTheoraVideo first;  // the first player builds them
  EXPECT_EQ(SDLTheoraVideo::getRFromCr()[0], -175);  // 1.37 * -128 = -175.36
  EXPECT_EQ(SDLTheoraVideo::getRFromCr()[255], 173);  // 1.37 * 127 = 173.99
  EXPECT_EQ(SDLTheoraVideo::getGFromCb()[0], 43);     // -0.336 * -128 = 43.008
  EXPECT_EQ(SDLTheoraVideo::getGFromCr()[255], -88);  // -0.698 * 127 = -88.646
  EXPECT_EQ(SDLTheoraVideo::getBFromCb()[129], 1);    // 1.732
  EXPECT_EQ(SDLTheoraVideo::getBFromCb()[128], 0);
}

// The player reuses its decoding buffer, so an image that merely pointed into it would change with
// the next frame or dangle after close. Flat frames make such a change visible in one pixel.
TEST_F(TheoraTest, EachImageKeepsItsOwnPixels) {
  ClipSpec spec;
  spec.flat = true;
  std::unique_ptr<SDLTheoraVideo> v = openMovie(clip(spec, "own.ogv"));
  SmartPtr<Image> first = v->update(0.125f);
  ASSERT_TRUE(first);
  int before = px(first, 3, 3).r;
  SmartPtr<Image> second = v->update(0.125f);
  ASSERT_TRUE(second);
  EXPECT_NE(px(second, 3, 3).r, before);
  EXPECT_EQ(px(first, 3, 3).r, before);
  v.reset();  // closing frees the picture buffer
  EXPECT_EQ(px(first, 3, 3).r, before);
}

// Without sound the frames follow the sum of the update times: the frame
// shown is the first whose end time is not before the movie time, and frames
// passed over are never shown.
TEST_F(TheoraTest, FramesFollowTheMovieTimeWithoutSound) {
  ClipSpec spec;
  spec.flat = true;
  spec.frames = 16;
  std::unique_ptr<SDLTheoraVideo> v = openMovie(clip(spec, "timing.ogv"));
  struct Step {
    float dt;
    int frame;  // -1: no new image
  };
  // Running times are 0, 0.0625, 0.125, 0.1875, 0.3125, 0.8125, 0.8125, 0.875, 0.9375 and 1.6875
  // s. At 0.125 frame 0 is still current because its end equals the time. At 0.8125 frames 3, 4
  // and 5 have ended (0.5, 0.625, 0.75), so frame 6, ending at 0.875, is shown. Time 0 shows
  // nothing.
  const Step steps[] = {{0.0f, -1},    {0.0625f, 0}, {0.0625f, -1}, {0.0625f, 1}, {0.125f, 2},
                        {0.5f, 6},     {0.0f, -1},   {0.0625f, -1}, {0.0625f, 7}, {0.75f, 13}};
  int max = v->getPostProcessingMax();
  // Three late frames must lower the level by three without reaching the floor of 0, or the check
  // at frame 6 would say nothing.
  ASSERT_GT(max, 3);
  for (const Step& s : steps) {
    SmartPtr<Image> image = v->update(s.dt);
    int frame = image ? flatFrameOf(px(image, 1, 1).r, spec.frames) : -1;
    EXPECT_EQ(frame, s.frame) << "at " << v->getMovieTime();
    // Each late frame lowers the post-processing level of the next packet.
    if (s.frame == 6) {
      EXPECT_EQ(v->getPostProcessingLevel(), max - 3);
    }
  }
  // Frames 3, 4, 5 and 8 .. 12 were decoded late and dropped.
  EXPECT_EQ(v->getFramesDropped(), 8);
  // Frames 0, 1, 2, 6, 7 and 13 were shown; with the eight dropped ones that accounts for frames 0
  // to 13.
  EXPECT_EQ(v->getFramesShown(), 6);
  EXPECT_EQ(v->getPostProcessingLevel(), std::max(0, max - 8));
}

TEST_F(TheoraTest, TheMovieEndsAfterItsLastFrame) {
  ClipSpec spec;
  spec.flat = true;
  spec.frames = 4;
  std::unique_ptr<SDLTheoraVideo> v = openMovie(clip(spec, "end.ogv"));
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(v->update(0.125f)) << k;
    EXPECT_FALSE(v->isFinished()) << k;
  }
  // The movie time is now exactly 0.5 s, the end of frame 3. The end is inclusive, so only the
  // next step, to 0.625 s, finishes the movie.
  EXPECT_FALSE(v->update(0.0f));
  EXPECT_FALSE(v->isFinished());  // the last frame lasts until 0.5 s
  EXPECT_FALSE(v->update(0.125f));
  EXPECT_TRUE(v->isFinished());
}

TEST_F(TheoraTest, SeekingForwardSkipsFramesAndBackwardRaises) {
  ClipSpec spec;
  spec.flat = true;
  spec.frames = 16;
  std::unique_ptr<SDLTheoraVideo> v = openMovie(clip(spec, "seek.ogv"));
  ASSERT_TRUE(v->update(0.125f));
  v->seek(0.125f);  // the current time: nothing changes
  EXPECT_FLOAT_EQ(v->getTime(), 0.125f);
  EXPECT_FALSE(v->update(0.0f));
  // Seeking only moves the time; the next update decodes up to it. Frame 7 ends at 8 / 8 = 1.0 s
  // and is therefore the one shown, even with a step of 0.
  v->seek(1.0f);
  EXPECT_FLOAT_EQ(v->getTime(), 1.0f);
  SmartPtr<Image> image = v->update(0.0f);
  ASSERT_TRUE(image);
  EXPECT_EQ(flatFrameOf(px(image, 0, 0).r, spec.frames), 7);
  try {
    v->seek(0.5f);
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& e) {
    // The trailing newline is part of the message.
    EXPECT_STREQ(e.getMessage(), "Theora : Backwards seek not implemented\n");
  }
}

TEST_F(TheoraTest, TheFifthOperationIsNotImplemented) {
  SDLTheoraVideo v;
  try {
    v.notImplemented();
    FAIL() << "no exception";
  } catch (const Qel::FatalErrorException& e) {
    EXPECT_STREQ(e.getMessage(), "Not implemented");
  }
}

// --- damaged files ---

// An Ogg file of one stream made of the given packets.
// Without granules the data packets get -1; without the end mark the last
// packet does not close the stream.
std::string oggOf(const std::vector<std::vector<unsigned char>>& packets, int serial,
                  const std::vector<ogg_int64_t>* granules = nullptr, bool endMark = true) {
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  std::string out;
  ogg_page og;
  for (size_t i = 0; i < packets.size(); ++i) {
    ogg_packet op;
    // Clears every field first, so nothing in the packet is left uninitialised.
    std::memset(&op, 0, sizeof(op));
    // The cast is sound because ogg_stream_packetin copies the bytes and does not write to them.
    op.packet = const_cast<unsigned char*>(packets[i].data());
    op.bytes = static_cast<long>(packets[i].size());
    op.b_o_s = i == 0;
    op.e_o_s = endMark && i + 1 == packets.size();
    // Theora and Vorbis both start with three header packets, whose granule position is 0. In Ogg,
    // -1 marks a page on which no packet position is given.
    op.granulepos = granules ? (*granules)[i] : (i < 3 ? 0 : -1);
    op.packetno = static_cast<ogg_int64_t>(i);
    ogg_stream_packetin(&os, &op);
    // Flushing after each packet gives it pages of its own, where ogg_stream_pageout would wait
    // for a full page. It loops because a large packet can span several pages.
    while (ogg_stream_flush(&os, &og)) {
      out.append(reinterpret_cast<char*>(og.header), static_cast<size_t>(og.header_len));
      out.append(reinterpret_cast<char*>(og.body), static_cast<size_t>(og.body_len));
    }
  }
  ogg_stream_clear(&os);
  return out;
}

// Cut short, the stream has no end mark: with no bytes left and nothing
// left to decode the movie is over, and the log says so once.
TEST_F(TheoraTest, AMovieCutShortEndsAfterItsLastFrame) {
  ClipSpec spec;
  spec.flat = true;
  spec.frames = 4;
  StreamPackets tp = packetsOf(makeClipBytes(spec), true);
  // Three headers and four frames.
  ASSERT_EQ(tp.data.size(), 7u);
  std::unique_ptr<SDLTheoraVideo> v = openMovie(save(oggOf(tp.data, 7, &tp.granule, false), "cut.ogv"));
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(v->update(0.125f)) << k;
    EXPECT_FALSE(v->isFinished()) << k;
  }
  // The first of these updates takes the time past 0.5 s and finishes the movie. The others check
  // that a finished movie stays finished and does not log the line again.
  for (int k = 0; k < 3; ++k) {
    EXPECT_FALSE(v->update(0.125f));
    EXPECT_TRUE(v->isFinished()) << k;
  }
  const std::string log = fx.readLog();
  const std::string line = "ends without its end-of-stream mark";
  const size_t at = log.find(line);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "logged once";
}

TEST_F(TheoraTest, DamagedFilesGiveTheirMessages) {
  ClipSpec spec;
  std::string good = makeClipBytes(spec);
  StreamPackets tp = packetsOf(good, true);
  ClipSpec sound;
  sound.video = false;
  sound.channels = 1;
  StreamPackets vp = packetsOf(makeClipBytes(sound), false);

  // Each damaged stream is a copy of good packets with one header replaced or the tail cut off,
  // rewrapped by oggOf so that the Ogg layer itself stays valid and only the codec headers are at
  // fault.
  std::vector<std::vector<unsigned char>> badTheora = tp.data;
  badTheora[1] = {0x81, 'x', 'y'};
  std::vector<std::vector<unsigned char>> badVorbis = vp.data;
  badVorbis[2] = {0x05, 'v', 'o', 'r', 'b', 'i', 's', 0, 0};
  // Two of the three headers, so the search for the third runs into the end of the file.
  std::vector<std::vector<unsigned char>> headersOnly(tp.data.begin(), tp.data.begin() + 2);

  // A picture wider than the renderer's texture limit.
  th_info ti;
  th_info_init(&ti);
  // Theora codes whole 16-pixel blocks, and 4112 is the next multiple of 16 above the picture
  // width of 4100.
  ti.frame_width = 4112;
  ti.frame_height = 16;
  ti.pic_width = 4100;
  ti.pic_height = 16;
  ti.fps_numerator = 8;
  ti.fps_denominator = 1;
  ti.pixel_fmt = TH_PF_420;
  ti.quality = 10;
  th_enc_ctx* enc = th_encode_alloc(&ti);
  th_comment tc;
  th_comment_init(&tc);
  std::vector<std::vector<unsigned char>> huge;
  // The encoder owns the packet memory and may reuse it on the next call, so the bytes are copied
  // at once. The headers are enough, as opening fails before a frame is needed.
  ogg_packet op;
  while (th_encode_flushheader(enc, &tc, &op) > 0) huge.emplace_back(op.packet, op.packet + op.bytes);
  th_comment_clear(&tc);
  th_encode_free(enc);
  th_info_clear(&ti);

  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  const char* eof = "End of file while searching for codec headers";
  // An Ogg page header is 27 bytes plus one length byte for each segment, and a packet under 255
  // bytes needs one segment. So 28 plus the packet size cuts exactly at the end of the first page.
  const Case cases[] = {
      {"empty", "", eof},
      {"not ogg", std::string(5000, 'x'), eof},
      {"cut after the first page", good.substr(0, 28 + tp.data[0].size()), eof},
      {"headers end early", oggOf(headersOnly, 7), eof},
      {"broken theora header", oggOf(badTheora, 7), "Error parsing Theora stream headers; corrupt stream?"},
      {"broken vorbis header", oggOf(badVorbis, 9), "Error parsing Vorbis stream headers; corrupt stream?"},
      {"picture too wide", oggOf(huge, 7), "Error parsing Theora stream headers; corrupt stream?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(openError(save(c.bytes, "bad.ogv")), c.message) << c.name;
  }
  SDLTheoraVideo missing;
  // A file that cannot be opened gives false, while one that opens but holds no usable headers
  // raises.
  EXPECT_FALSE(missing.open(tempPath("missing.ogv").c_str()));
}

// --- sound ---

// Output bytes of the callback for one request of length bytes.
std::vector<uint8_t> request(SDLTheoraVideo* v, int length, uint8_t fill = 0) {
  std::vector<uint8_t> out(static_cast<size_t>(length), fill);
  SDLTheoraVideo::sdl_theora_callback(v, out.data(), length);
  return out;
}

TEST_F(TheoraTest, FramesFollowTheSoundTheMixerConsumed) {
  HeldMixer mixer(44100, AUDIO_S16LSB, 2);
  ASSERT_TRUE(mixer.ok);
  ClipSpec spec;
  spec.flat = true;
  spec.frames = 16;
  spec.channels = 2;
  std::string bytes = makeClipBytes(spec);
  std::unique_ptr<SDLTheoraVideo> v = openMovie(save(bytes, "sound.ogv"));
  // Exclusive sound overwrites the mixer's buffer, which the byte comparison at the end depends
  // on.
  v->setExclusiveAudio(true);
  ASSERT_TRUE(v->hasSound());
  EXPECT_FALSE(v->isConvertingAudio());

  // The clock is still 0: no frame, but sound up to 0.25 s ahead.
  EXPECT_FALSE(v->update(0.5f));
  // Decoding stops once a quarter second is ready. Sound arrives in blocks, so the amount may
  // overshoot a little, hence a range and not an exact value.
  EXPECT_GE(v->getDecodedAudioTime(), 0.25f);
  EXPECT_LT(v->getDecodedAudioTime(), 0.5f);
  EXPECT_GT(v->getQueuedAudioBytes(), 0);

  // The mixer takes 1/8 s: frame 0 is due.
  std::vector<uint8_t> out = request(v.get(), 44100 * 4 / 8);
  EXPECT_FLOAT_EQ(v->getAudioClock(), 0.125f);
  SmartPtr<Image> image = v->update(0.0f);
  ASSERT_TRUE(image);
  EXPECT_EQ(flatFrameOf(px(image, 0, 0).r, spec.frames), 0);
  // A stalled mixer stalls the picture, whatever the frame times say.
  EXPECT_FALSE(v->update(1.0f));
  // Brings the sound clock to 0.25 s, the end of frame 1. The full second passed to update just
  // before has left no trace.
  request(v.get(), 44100 * 4 / 8);
  image = v->update(0.0f);
  ASSERT_TRUE(image);
  EXPECT_EQ(flatFrameOf(px(image, 0, 0).r, spec.frames), 1);

  // Same rate, format and channels: the sound is copied byte for byte.
  std::vector<int16_t> want = decodeSound(bytes);
  // Samples are two bytes each; this keeps memcmp from reading past the decoded sound.
  ASSERT_GE(want.size() * 2, out.size());
  EXPECT_EQ(std::memcmp(out.data(), want.data(), out.size()), 0);
}

// Under the frame clock a movie with sound keeps the frames' time: a mixer
// that has taken nothing (a machine too busy to feed it) stalls nothing.
TEST_F(TheoraTest, UnderTheFrameClockFramesFollowTheFramesTime) {
  HeldMixer mixer(44100, AUDIO_S16LSB, 2);
  ASSERT_TRUE(mixer.ok);
  ClipSpec spec;
  spec.flat = true;
  spec.frames = 16;
  spec.channels = 2;
  std::unique_ptr<SDLTheoraVideo> v = openMovie(save(makeClipBytes(spec), "frames.ogv"));
  v->setExclusiveAudio(true);
  // Makes the steps passed to update drive the pictures even though the movie has sound. The
  // callback is not called here, so the sound clock stays at 0 while the time reaches 0.25 s.
  v->setClockByFrames(true);
  ASSERT_TRUE(v->hasSound());
  SmartPtr<Image> image = v->update(0.125f);
  ASSERT_TRUE(image);
  EXPECT_EQ(flatFrameOf(px(image, 0, 0).r, spec.frames), 0);
  image = v->update(0.125f);
  ASSERT_TRUE(image);
  EXPECT_EQ(flatFrameOf(px(image, 0, 0).r, spec.frames), 1);
  EXPECT_FLOAT_EQ(v->getTime(), 0.25f);
  EXPECT_FLOAT_EQ(v->getAudioClock(), 0.0f);
}

TEST_F(TheoraTest, NonExclusiveSoundIsMixedIn) {
  HeldMixer mixer(44100, AUDIO_S16LSB, 1);
  ASSERT_TRUE(mixer.ok);
  ClipSpec spec;
  spec.channels = 1;
  std::string bytes = makeClipBytes(spec);
  std::unique_ptr<SDLTheoraVideo> v = openMovie(save(bytes, "mix.ogv"));
  v->setExclusiveAudio(false);
  v->update(0.0f);
  // Mixing adds to what the buffer holds, so starting from silence leaves exactly the movie's own
  // samples.
  std::vector<int16_t> out(2000, 0);
  SDLTheoraVideo::sdl_theora_callback(v.get(), reinterpret_cast<uint8_t*>(out.data()), 4000);
  std::vector<int16_t> want = decodeSound(bytes);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], want[i]) << i;
  // Stopped: the output stays as the mixer made it and the clock stands.
  v->stop();
  float clock = v->getAudioClock();
  std::vector<uint8_t> after = request(v.get(), 400, 0x33);
  EXPECT_EQ(after, std::vector<uint8_t>(400, 0x33));
  EXPECT_FLOAT_EQ(v->getAudioClock(), clock);
}

// A sample as the mixer's format stores it.
std::vector<uint8_t> encodeSample(int v, uint16_t format) {
  switch (format) {
    case AUDIO_U8:
      // Keeps the high byte and shifts it into the unsigned range: 0x1234 gives 0x12 + 128 = 0x92.
      return {static_cast<uint8_t>((v >> 8) + 128)};
    case AUDIO_S8:
      return {static_cast<uint8_t>(v >> 8)};
    default: {
      uint16_t s = static_cast<uint16_t>(v);
      // Flipping the top bit equals adding 32768, which maps -32768 to 0 and 0x1234 to 0x9234.
      if (format == AUDIO_U16LSB || format == AUDIO_U16MSB) s ^= 0x8000;
      if (format == AUDIO_S16LSB || format == AUDIO_U16LSB) return {static_cast<uint8_t>(s), static_cast<uint8_t>(s >> 8)};
      return {static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(s)};
    }
  }
}

struct ConversionCase {
  const char* name;
  int movieChannels;
  int movieRate;
  int frequency;
  uint16_t format;
  int channels;
  std::vector<int> requests;  // bytes per callback
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class TheoraConversionTest : public TheoraTest, public ::testing::WithParamInterface<ConversionCase> {};

// The expected bytes are rebuilt from the separately decoded sound with the conversion rules
// written out plainly, then compared with what the callback delivered over all requests together.
TEST_P(TheoraConversionTest, WritesTheMixersFormat) {
  const ConversionCase& cc = GetParam();
  HeldMixer mixer(cc.frequency, cc.format, cc.channels);
  ASSERT_TRUE(mixer.ok);
  ClipSpec spec;
  spec.channels = cc.movieChannels;
  spec.rate = cc.movieRate;
  std::string bytes = makeClipBytes(spec);
  std::unique_ptr<SDLTheoraVideo> v = openMovie(save(bytes, "convert.ogv"));
  v->setExclusiveAudio(true);
  ASSERT_TRUE(v->hasSound());
  EXPECT_TRUE(v->isConvertingAudio());
  EXPECT_FLOAT_EQ(v->getResampleStep(), static_cast<float>(cc.movieRate) / static_cast<float>(cc.frequency));
  EXPECT_EQ(v->isMonoToStereo(), cc.movieChannels == 1 && cc.channels == 2);
  v->update(0.0f);

  std::vector<uint8_t> got;
  for (int length : cc.requests) {
    // The fill byte makes any part of the buffer the callback did not write show up as a mismatch.
    std::vector<uint8_t> part = request(v.get(), length, 0xAB);
    got.insert(got.end(), part.begin(), part.end());
  }

  std::vector<int16_t> source = decodeSound(bytes);
  double step = static_cast<double>(cc.movieRate) / cc.frequency;
  std::vector<uint8_t> want;
  for (int i = 0; want.size() < got.size(); ++i) {
    // Picks the nearest earlier source frame without interpolation: a step of 0.5 gives 0, 0, 1,
    // 1, 2 and a step of 2 gives 0, 2, 4. The index runs on across requests. In the split case
    // 1000 bytes are 250 frames, the next 4 bytes are frame 250 (source 125), and the following
    // request starts at 125.5, so the half must survive between calls.
    size_t frame = static_cast<size_t>(i * step);
    for (int c = 0; c < cc.channels; ++c) {
      int value;
      // Equal channel counts copy each channel, mono is repeated on both sides, and stereo on mono
      // is the average of the two, truncated toward zero.
      if (cc.movieChannels == cc.channels)
        value = source[frame * cc.movieChannels + c];
      else if (cc.movieChannels == 1)
        value = source[frame];
      else
        value = (source[frame * 2] + source[frame * 2 + 1]) / 2;
      std::vector<uint8_t> s = encodeSample(value, cc.format);
      want.insert(want.end(), s.begin(), s.end());
    }
  }
  // Whole output frames are appended, so the last one could run past the bytes received.
  want.resize(got.size());
  // Reports only the first differing byte; got.size() means there is none.
  size_t firstWrong = got.size();
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i]) {
      firstWrong = i;
      break;
    }
  EXPECT_EQ(firstWrong, got.size()) << cc.name;
}

// Each list of requests must fit in the quarter second that a single update decodes ahead. The
// largest, 40000 bytes, is 10000 stereo frames, or 5000 source frames at 22050 Hz, about 0.227 s.
// Tests are named by index because GoogleTest allows no spaces or hyphens in names.
INSTANTIATE_TEST_SUITE_P(
    Mixers, TheoraConversionTest,
    ::testing::Values(
        ConversionCase{"half rate mono on stereo", 1, 22050, 44100, AUDIO_S16LSB, 2, {4096, 4096}},
        ConversionCase{"request above the scratch buffer", 1, 22050, 44100, AUDIO_S16LSB, 2, {40000}},
        ConversionCase{"split requests carry the position", 2, 22050, 44100, AUDIO_S16LSB, 2, {1000, 4, 3000, 36}},
        ConversionCase{"8-bit unsigned", 2, 44100, 44100, AUDIO_U8, 2, {6000}},
        ConversionCase{"8-bit signed mono", 1, 44100, 44100, AUDIO_S8, 1, {6000}},
        ConversionCase{"big-endian 16-bit", 2, 44100, 44100, AUDIO_S16MSB, 2, {6000}},
        ConversionCase{"stereo on mono", 2, 44100, 44100, AUDIO_S16LSB, 1, {6000}},
        ConversionCase{"double rate", 1, 44100, 22050, AUDIO_S16LSB, 1, {6000}}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return "case" + std::to_string(info.index); });

// The unsigned 16-bit formats are checked sample by sample: SDL_mixer opens
// them, but its module player crashes when such a mixer is closed.
TEST(TheoraSamples, EveryMixerFormatIsWritten) {
  struct Case {
    int value;
    uint16_t format;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {0x1234, AUDIO_S16LSB, {0x34, 0x12}}, {0x1234, AUDIO_S16MSB, {0x12, 0x34}},
      {0x1234, AUDIO_U16LSB, {0x34, 0x92}}, {0x1234, AUDIO_U16MSB, {0x92, 0x34}},
      {-32768, AUDIO_U16LSB, {0x00, 0x00}}, {-1, AUDIO_S16MSB, {0xFF, 0xFF}},
      {0x1234, AUDIO_U8, {0x92}},           {-32768, AUDIO_U8, {0x00}},
      {32767, AUDIO_S8, {0x7F}},            {-256, AUDIO_S8, {0xFF}},
  };
  for (const Case& c : cases) {
    uint8_t out[2] = {0xEE, 0xEE};
    // Returns the number of bytes written, one for 8-bit formats and two for 16-bit ones, so the
    // comparison also checks the length.
    int n = SDLTheoraVideo::writeSample(c.value, c.format, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + n), c.bytes) << c.value << " " << std::hex << c.format;
  }
}

TEST_F(TheoraTest, SoundOnlyMoviesEndWhenTheirSoundIsDone) {
  ClipSpec spec;
  spec.video = false;
  spec.channels = 1;
  spec.frames = 2;  // 0.25 s
  std::string path = clip(spec, "soundonly.ogv");
  {
    // No mixer: the movie is silent and ends at once.
    std::unique_ptr<SDLTheoraVideo> v = openMovie(path);
    EXPECT_FALSE(v->hasTheora());
    EXPECT_FALSE(v->hasSound());
    v->update(0.0f);
    EXPECT_TRUE(v->isFinished());
  }
  HeldMixer mixer(44100, AUDIO_S16LSB, 1);
  ASSERT_TRUE(mixer.ok);
  std::unique_ptr<SDLTheoraVideo> v = openMovie(path);
  ASSERT_TRUE(v->hasSound());
  v->update(0.0f);
  EXPECT_FALSE(v->isFinished());
  // Each request takes 0.1 s of mono 16-bit sound, so a clip of 0.25 s is used up after about
  // three. The limit of 20 turns a movie that never ends into a failure and not a hang.
  for (int i = 0; i < 20 && !v->isFinished(); ++i) {
    request(v.get(), 4410 * 2);
    v->update(0.0f);
  }
  EXPECT_TRUE(v->isFinished());
}

TEST_F(TheoraTest, AMixerFormatThatCannotBeWrittenPlaysSilent) {
  HeldMixer mixer(44100, AUDIO_S16LSB, 4);
  if (!mixer.ok) GTEST_SKIP() << "the dummy device has no four-channel mode";
  int frequency, channels;
  uint16_t format;
  // The device may open with other settings than those asked for, so the channel count is read
  // back before relying on it.
  Mix_QuerySpec(&frequency, &format, &channels);
  if (channels != 4) GTEST_SKIP() << "the device gave " << channels << " channels";
  ClipSpec spec;
  spec.flat = true;
  spec.channels = 2;
  std::unique_ptr<SDLTheoraVideo> v = openMovie(clip(spec, "silent.ogv"));
  EXPECT_FALSE(v->hasSound());
  // The frames follow the movie time.
  EXPECT_TRUE(v->update(0.125f));
  EXPECT_EQ(v->getQueuedAudioBytes(), 0);
}

// --- the sprite ---

TEST_F(TheoraTest, VideoSpriteShowsFramesAndKeepsTheLastOne) {
  ClipSpec spec;
  spec.flat = true;
  spec.frames = 2;
  spec.width = 48;
  spec.height = 20;
  SmartPtr<VideoSprite> sprite(new VideoSprite(clip(spec, "sprite.ogv").c_str()));
  ASSERT_TRUE(sprite->getSource());
  // The size is known from the headers, before any frame has been decoded.
  EXPECT_EQ(sprite->getWidth(), 48);
  EXPECT_EQ(sprite->getHeight(), 20);
  EXPECT_TRUE(sprite->isPlaying());
  EXPECT_TRUE(sprite->getSource()->getExclusiveAudio());
  sprite->update(0.125f);
  ASSERT_TRUE(sprite->getImage());
  EXPECT_EQ(flatFrameOf(px(sprite->getImage(), 0, 0).r, 2), 0);
  sprite->update(0.125f);
  // The address is kept, not just the shade, to check that after the end the sprite still holds
  // the very same image.
  Image* last = sprite->getImage().get();
  EXPECT_EQ(flatFrameOf(px(last, 0, 0).r, 2), 1);
  // The movie time already stands at 0.25 s, the end of the second and last frame, so one more
  // step should finish it; the limit only guards against looping forever.
  for (int i = 0; i < 3 && !sprite->isFinished(); ++i) sprite->update(0.125f);
  EXPECT_TRUE(sprite->isFinished());
  EXPECT_FALSE(sprite->isPlaying());
  EXPECT_EQ(sprite->getImage().get(), last);
}

TEST_F(TheoraTest, VideoSpriteScalesItsVolumeByTheApplications) {
  HeldMixer mixer(44100, AUDIO_S16LSB, 1);
  ASSERT_TRUE(mixer.ok);
  ClipSpec spec;
  spec.channels = 1;
  std::string bytes = makeClipBytes(spec);
  fx.app->setSoundVolume(51);
  SmartPtr<VideoSprite> sprite(new VideoSprite(save(bytes, "volume.ogv").c_str()));
  sprite->setVolume(0.5f);  // 51 x 0.5 / 255 = 0.1
  sprite->update(0.0f);
  SDLTheoraVideo* v = static_cast<SDLTheoraVideo*>(sprite->getSource());
  std::vector<int16_t> out(500, 0);
  SDLTheoraVideo::sdl_theora_callback(v, reinterpret_cast<uint8_t*>(out.data()), 1000);
  StreamPackets p = packetsOf(bytes, false);
  std::vector<int16_t> full = decodeSound(bytes);
  int loud = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    // The tolerance of 2 absorbs rounding in the volume scaling.
    EXPECT_NEAR(out[i], full[i] / 10, 2) << i;
    loud = std::max(loud, std::abs(static_cast<int>(full[i])));
  }
  // If the clip were nearly silent, the scaled comparison would pass at any volume, so a loud
  // sample must be among those compared.
  EXPECT_GT(loud, 1000);
}

// When open returns false, the constructor does not raise: the application is notified of the path
// and the sprite is left finished, with size 0 and no image, and further updates are harmless.
TEST_F(TheoraTest, AVideoSpriteThatDoesNotOpenIsFinishedAtOnce) {
  std::string path = tempPath("nothing.ogv");
  SmartPtr<VideoSprite> sprite(new VideoSprite(path.c_str()));
  EXPECT_TRUE(sprite->isFinished());
  EXPECT_FALSE(sprite->isPlaying());
  EXPECT_EQ(sprite->getWidth(), 0);
  ASSERT_EQ(fx.app->notes.size(), 1u);
  EXPECT_EQ(fx.app->notes[0], path);
  sprite->update(0.1f);
  EXPECT_FALSE(sprite->getImage());
}

// In contrast to a missing file, the player's exception passes through the constructor, so callers
// get no sprite at all.
TEST_F(TheoraTest, AVideoSpriteOfADamagedFileRaisesFromItsConstructor) {
  std::string path = save(std::string(100, 'z'), "damaged.ogv");
  EXPECT_THROW(VideoSprite sprite(path.c_str()), Qel::FatalErrorException);
}

}  // namespace
