// The Flash host and sprite with a fake control: the SWF header, alpha
// recovery, the host's answers, drawing and the loop count.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <deque>

#include "platform/flashcontrol.h"
#include "screens/flashsprite.h"
#include "ui/uitestkit.h"

using Qel::SmartPtr;

namespace {

// Bits written most significant first.
class BitWriter {
 public:
  // Only the low count bits of the value go in, so a negative number is written in two's
  // complement: put(4, -8) adds 1000. A count of 0 adds nothing.
  void put(int count, int64_t value) {
    for (int i = count - 1; i >= 0; --i) bits.push_back(((value >> i) & 1) != 0);
  }
  // Zero bits pad the last byte: the five bits 01111 alone come out as 0x78.
  std::string bytes() const {
    std::string out((bits.size() + 7) / 8, '\0');
    for (size_t i = 0; i < bits.size(); ++i)
      if (bits[i]) out[i / 8] = static_cast<char>(out[i / 8] | (0x80 >> (i % 8)));
    return out;
  }
  std::vector<bool> bits;
};

// The rectangle is a five-bit field width n followed by four fields of n bits, so n can be 31 at
// most. With n = 15 that makes 5 + 60 = 65 bits, padded to nine bytes before the rest of the
// header.
std::string frameRect(int n, int xMin, int xMax, int yMin, int yMax) {
  BitWriter w;
  w.put(5, n);
  w.put(n, xMin);
  w.put(n, xMax);
  w.put(n, yMin);
  w.put(n, yMax);
  // The rest of a header: frame rate and count.
  return w.bytes() + std::string("\x00\x18\x10\x00", 4);
}

// Eight bytes come before the body: signature, version byte and a four-byte length, low byte
// first. Only the body is packed for CWS, while the length still counts it unpacked. A rectangle
// with n = 15 gives a body of 9 + 4 + 40 = 53 bytes, so the length is 61 and its bytes are 3D 00
// 00 00.
std::string swf(const std::string& rect, bool compressed) {
  std::string body = rect + std::string(40, '\x3f');
  std::string head = compressed ? "CWS" : "FWS";
  head += '\x09';
  uint32_t length = static_cast<uint32_t>(8 + body.size());
  for (int i = 0; i < 4; ++i) head += static_cast<char>((length >> (8 * i)) & 0xFF);
  if (!compressed) return head + body;
  // The buffer starts at zlib's worst case; compress then stores the true length in size, and the
  // resize below drops the unused tail.
  uLongf size = compressBound(body.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(body.data()), body.size());
  packed.resize(size);
  return head + packed;
}

void writeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  // A failed ASSERT returns from this function only, which is why it must return void; the caller
  // carries on with the test already marked as failed.
  ASSERT_TRUE(f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

TEST(SwfHeader, SignedFieldsAreReadMostSignificantBitFirst) {
  struct Case {
    std::vector<uint8_t> bytes;
    int count;
    int pos;
    int value;
  };
  // Each row holds the bytes, the field's width, its first bit and the value. In 01 80 the two
  // bits from bit 7 are 11, read as -1, while those from bit 6 are 01, read as 1.
  const Case cases[] = {
      {{0xFF}, 8, 0, -1},         {{0x07}, 4, 4, 7},          {{0x08}, 4, 4, -8},
      {{0x01, 0x80}, 2, 7, -1},    {{0x01, 0x80}, 2, 6, 1},    {{0x7F, 0xFF, 0xFF, 0xFF}, 32, 0, 0x7FFFFFFF},
      {{0x80}, 1, 0, -1},         {{0xFF}, 4, 6, -4},  // the bits past the data read as 0: 1100
      {{0x12}, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(readSignedBits(c.count, c.pos, c.bytes.data(), static_cast<int>(c.bytes.size())), c.value)
        << c.count << " at " << c.pos;
}

// Each test works inside a fresh temporary folder, so a bare movie name resolves both on disk and
// in the resources. Tests install a control factory of their own, and TearDown takes it away again
// together with the files and the folder.
class FlashTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    char cwd[4096];
    oldFolder = ::getcwd(cwd, sizeof(cwd)) ? cwd : ".";
    // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/fw_flash_XXXXXX";
    folder = ::mkdtemp(pattern);
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    mode = new apptest::RecMode("m", &events);
    app->pushMode(mode);
  }
  void TearDown() override {
    // The factories capture the test's locals by reference, and those are gone by now; an empty
    // factory keeps a later host from calling into them.
    setFlashControlFactory(FlashControlFactory());
    // rmdir removes only an empty folder, so the movies go first. A name listed twice, as size.swf
    // is after repeated sizeOf calls, just fails to be removed the second time.
    for (const std::string& n : movies) std::remove((folder + "/" + n).c_str());
    EXPECT_EQ(::chdir(oldFolder.c_str()), 0);
    ::rmdir(folder.c_str());
  }
  // A movie file under the working folder that the resources know.
  void movie(const std::string& name, const std::string& bytes) {
    writeFile(folder + "/" + name, bytes);
    addFile(name.c_str(), bytes);
    movies.push_back(name);
  }
  // The reader takes a path, so the bytes go through a real file, overwritten on each call.
  void sizeOf(const std::string& bytes, int* w, int* h) {
    movie("size.swf", bytes);
    readSwfMovieSize((folder + "/size.swf").c_str(), w, h);
  }

  std::string oldFolder, folder;
  std::vector<std::string> movies;
  apptest::RecMode* mode = nullptr;
};

TEST_F(FlashTest, TheMovieSizeComesFromTheFrameRectangle) {
  struct Case {
    const char* name;
    int n, xMin, xMax, yMin, yMax;
    int width, height;
  };
  // Each edge is divided by 20 and cut toward zero before the subtraction. In the truncated row
  // 10019 gives 500 and -39 gives -1, so the width is 501; dividing the difference 10058 would
  // give 502. The negative minimum adds to the width: 550 + 100 = 650.
  const Case cases[] = {
      {"plain", 15, 0, 11000, 0, 8000, 550, 400},
      {"negative x minimum", 16, -2000, 11000, 0, 8000, 650, 400},
      {"truncated toward zero", 16, -39, 10019, 39, 8019, 501, 399},
      {"wide fields", 31, -400000000, 400000000, 0, 20, 40000000, 1},
      {"no fields", 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    for (bool compressed : {false, true}) {
      // Starting from -1 shows that a size of 0 was written by the reader and not merely left
      // there.
      int w = -1, h = -1;
      sizeOf(swf(frameRect(c.n, c.xMin, c.xMax, c.yMin, c.yMax), compressed), &w, &h);
      EXPECT_EQ(w, c.width) << c.name << (compressed ? " CWS" : " FWS");
      EXPECT_EQ(h, c.height) << c.name << (compressed ? " CWS" : " FWS");
    }
  }
  int w = -1, h = -1;
  sizeOf("FWS", &w, &h);  // nothing after the signature
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  // The explicit length 8 keeps the zero bytes of the literal, which would otherwise end the
  // string after the fifth character.
  sizeOf(std::string("CWS\x09\x10\0\0\0", 8) + "not zlib at all", &w, &h);
  EXPECT_EQ(w, 0);
}

// A colour c at alpha a leaves c * a over black and c * a + (255 - a) over white, so the two
// drawings differ by 255 - a. The result averages the three channel differences: for the half case
// C0 - 40 is 128 in each, and 255 - 128 = 127, or 7F. The colour bytes stay those of the black
// drawing.
TEST(FlashAlpha, AlphaComesFromTheBlackAndWhiteDrawings) {
  struct Case {
    uint32_t black, white;
    uint32_t want;
  };
  const Case cases[] = {
      {0x00000000u, 0x00FFFFFFu, 0x00000000u},  // nothing drawn
      {0x00336699u, 0x00336699u, 0xFF336699u},  // opaque
      {0x00404040u, 0x00C0C0C0u, 0x7F404040u},  // half
      {0x00100000u, 0x00000000u, 0xAF100000u},  // differences are unsigned bytes: 240 / 3 = 80
      {0x12345678u, 0x00345678u, 0xFF345678u},  // the drawn alpha is replaced
  };
  for (const Case& c : cases) {
    // The result is written over the black drawing, so a copy is passed and the table stays as it
    // is.
    uint32_t black = c.black;
    recoverAlpha(&black, &c.white, 1);
    EXPECT_EQ(black, c.want) << std::hex << c.black << " " << c.white;
  }
}

// A control that draws one colour at one alpha over whatever the bitmap
// holds, and plays a scripted frame sequence (one step per drawing).
class FakeControl : public IFlashControl {
 public:
  // Kept outside the control because the destructor writes to it too: a test can read the closing
  // calls after the host has deleted the control. It has to outlive each control that points to
  // it.
  struct Log {
    std::vector<std::string> calls;
    int draws = 0;
    std::vector<int> aspects;
  };
  FakeControl(Log* log, int version, bool windowless) : m_log(log), m_version(version), m_windowless(windowless) {}
  ~FakeControl() override { m_log->calls.push_back("deleted"); }
  bool setClientSite(IFlashSite* site) override {
    m_site = site;
    m_log->calls.push_back("site");
    return true;
  }
  bool offersWindowless() override { return m_windowless; }
  int getFlashVersion() override { return m_version; }
  bool connectEvents() override {
    m_log->calls.push_back("advise");
    return true;
  }
  void disconnectEvents() override { m_log->calls.push_back("unadvise"); }
  void setProperty(const char* name, const char* value) override {
    m_log->calls.push_back(std::string(name) + "=" + value);
  }
  bool loadMovie(int layer, const char* path) override {
    m_log->calls.push_back("load " + std::to_string(layer) + " " + path);
    return loads;
  }
  void play() override {
    m_log->calls.push_back("play");
    playing = true;
  }
  bool isPlaying() override { return playing; }
  int getCurrentFrame(const char* target) override {
    EXPECT_STREQ(target, "/");
    // Reading does not advance the script, so the number stays the same until the next drawing; an
    // empty script reads as frame 0.
    return frames.empty() ? 0 : frames.front();
  }
  void gotoFrame(int frame) override { m_log->calls.push_back("goto " + std::to_string(frame)); }
  bool activate() override {
    m_log->calls.push_back("activate");
    return true;
  }
  // Blends each channel over what the bitmap holds and keeps the top byte. At alpha 128 a channel
  // of 80 hex becomes 128 * 128 / 255 = 64 over black and (16384 + 255 * 127) / 255 = 191 over
  // white; the difference of 127 is what gives the alpha back.
  void draw(uint32_t* pixels, int width, int height, int aspect) override {
    ++m_log->draws;
    m_log->aspects.push_back(aspect);
    for (int i = 0; i < width * height; ++i) {
      uint32_t bg = pixels[i];
      uint32_t out = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        int b = static_cast<int>((bg >> shift) & 0xFF);
        int c = static_cast<int>((colour >> shift) & 0xFF);
        out |= static_cast<uint32_t>((c * alpha + b * (255 - alpha)) / 255) << shift;
      }
      pixels[i] = out | (bg & 0xFF000000u);
    }
    // The last number stays, so a script that has run out repeats it instead of falling back to 0.
    if (frames.size() > 1) frames.pop_front();
  }
  void close() override { m_log->calls.push_back("close"); }

  IFlashSite* site() const { return m_site; }
  bool loads = true;
  bool playing = false;
  uint32_t colour = 0x00204080u;
  int alpha = 255;
  std::deque<int> frames;

 private:
  Log* m_log;
  int m_version;
  bool m_windowless;
  IFlashSite* m_site = nullptr;
};

TEST_F(FlashTest, CreatingTheHostSetsUpTheControlAndItsMovie) {
  movie("logo.swf", swf(frameRect(15, 0, 2000, 0, 1000), false));
  FakeControl::Log log;
  std::string classId;
  // Transparency is asked for both times, but the host becomes transparent and sets WMode only
  // when the control offers windowless drawing.
  for (bool windowless : {true, false}) {
    log.calls.clear();
    setFlashControlFactory([&](const char* id) {
      classId = id;
      return new FakeControl(&log, 0x00080000, windowless);
    });
    {
      FlashHost host;
      ASSERT_TRUE(host.create(FlashHost::CLASS_ID, true, "logo.swf"));
      EXPECT_EQ(classId, "{D27CDB6E-AE6D-11CF-96B8-444553540000}");
      EXPECT_EQ(host.isTransparent(), windowless);
      EXPECT_TRUE(host.isVersion8());
      EXPECT_EQ(host.getWindowWidth(), 100);
      EXPECT_EQ(host.getWindowHeight(), 50);
      // The whole order is compared: the site and the events come first, then the properties, and
      // the movie is loaded, played and activated only after them. The movie is created by its
      // bare name but loaded by its full path.
      std::vector<std::string> want = {"site", "advise"};
      if (windowless) want.push_back("WMode=transparent");
      for (const char* c : {"Scale=showAll", "BackgroundColor=0", "EmbedMovie=false", "EmbedMovie=true"})
        want.push_back(c);
      want.push_back("load 0 " + folder + "/logo.swf");
      want.push_back("play");
      want.push_back("activate");
      EXPECT_EQ(log.calls, want);
      // Emptied before the host leaves its scope, so the log checked below holds only what its
      // destruction caused.
      log.calls.clear();
    }
    std::vector<std::string> closing = {"unadvise", "close", "deleted"};
    EXPECT_EQ(log.calls, closing);
  }
}

// A missing control and a control that refuses the movie both make create return false, whereas a
// movie the resources do not know raises an exception.
TEST_F(FlashTest, WhatStopsTheHost) {
  movie("logo.swf", swf(frameRect(15, 0, 2000, 0, 1000), false));
  FakeControl::Log log;
  {
    FlashHost host;  // no control on this platform
    EXPECT_FALSE(host.create(FlashHost::CLASS_ID, false, "logo.swf"));
  }
  setFlashControlFactory([&](const char*) {
    FakeControl* c = new FakeControl(&log, 0x00090000, true);
    c->loads = false;
    return c;
  });
  {
    FlashHost host;
    EXPECT_FALSE(host.create(FlashHost::CLASS_ID, false, "logo.swf"));
  }
  setFlashControlFactory([&](const char*) { return new FakeControl(&log, 0x00090000, true); });
  FlashHost host;
  EXPECT_EQ(uitest::failure([&] { host.create(FlashHost::CLASS_ID, false, "unknown.swf"); }),
            "FatalErrorException: Resource unknown.swf not found");
}

TEST_F(FlashTest, TheHostAnswersTheControlsCalls) {
  FlashHost host;
  // This host is never created, so it has no window handle for getWindow to return; the queries
  // and calls below are answered without one.
  EXPECT_EQ(uitest::failure([&] { host.getWindow(); }), "AssertFailException: Assertion failed : m_hWnd");
  struct Query {
    const char* name;
    bool answered;
  };
  // IOleClientSite is refused here although the table further down calls its operations: being
  // answered by call does not make a name available to queryInterface.
  const Query queries[] = {{"IUnknown", true},
                           {"IOleInPlaceSite", true},
                           {"IOleInPlaceSiteEx", true},
                           {"IOleInPlaceSiteWindowless", true},
                           {"IOleInPlaceFrame", true},
                           {"IStorage", true},
                           {"{D27CDB6D-AE6D-11CF-96B8-444553540000}", true},
                           {"{6D5140C1-7436-11CE-8034-00AA006009FA}", true},
                           {"IOleClientSite", false},
                           {"IDispatch", false}};
  for (const Query& q : queries) {
    // Starts as the opposite of the expected answer, so a query that leaves it untouched fails.
    bool answered = !q.answered;
    int32_t r = host.queryInterface(q.name, &answered);
    EXPECT_EQ(answered, q.answered) << q.name;
    EXPECT_EQ(r, q.answered ? IFlashSite::RESULT_OK : IFlashSite::RESULT_NO_INTERFACE) << q.name;
  }
  const int32_t ok = IFlashSite::RESULT_OK, no = IFlashSite::RESULT_FALSE, ni = IFlashSite::RESULT_NOT_IMPLEMENTED,
                nointerface = IFlashSite::RESULT_NO_INTERFACE;
  struct Call {
    const char* iface;
    const char* op;
    int32_t result;
  };
  const Call calls[] = {
      {"IOleClientSite", "SaveObject", ni},
      {"IOleClientSite", "GetContainer", nointerface},
      {"IOleClientSite", "ShowObject", ok},
      {"IOleClientSite", "RequestNewObjectLayout", ni},
      {"IOleInPlaceSiteWindowless", "CanInPlaceActivate", ok},
      {"IOleInPlaceSite", "Scroll", ni},
      {"IOleInPlaceSiteEx", "OnInPlaceDeactivateEx", no},
      {"IOleInPlaceSiteWindowless", "RequestUIActivate", no},
      {"IOleInPlaceSiteWindowless", "CanWindowlessActivate", ok},
      {"IOleInPlaceSiteWindowless", "GetCapture", no},
      {"IOleInPlaceSiteWindowless", "GetFocus", ok},
      {"IOleInPlaceSiteWindowless", "GetDC", no},
      {"IOleInPlaceSiteWindowless", "InvalidateRgn", ok},
      {"IOleInPlaceSiteWindowless", "ScrollRect", ni},
      {"IOleInPlaceSiteWindowless", "OnDefWindowMessage", no},
      {"IOleInPlaceFrame", "GetBorder", ni},
      {"IOleInPlaceUIWindow", "SetActiveObject", ok},
      {"IOleInPlaceFrame", "SetMenu", ok},
      {"IOleInPlaceFrame", "TranslateAccelerator", ni},
      {"IStorage", "SetClass", ok},
      {"IStorage", "OpenStream", ni},
      {"_IShockwaveFlashEvents", "GetIDsOfNames", ni},
      {"_IShockwaveFlashEvents", "Invoke", ok},
      {"IServiceProvider", "QueryService", nointerface},
  };
  for (const Call& c : calls) EXPECT_EQ(host.call(c.iface, c.op), c.result) << c.iface << "::" << c.op;
  // Counting never deletes the host.
  EXPECT_EQ(host.addRef(), host.release() + 1);
}

TEST_F(FlashTest, AVersion8ControlGetsItsAlphaBackFromTwoDrawings) {
  movie("logo.swf", swf(frameRect(15, 0, 200, 0, 100), false));  // 10 x 5
  FakeControl::Log log;
  FakeControl* control = nullptr;
  // Keeps a pointer to the control so the test can change its colour and alpha between drawings;
  // it is valid only as long as the host keeps the control.
  setFlashControlFactory([&](const char*) { return control = new FakeControl(&log, 0x00080000, true); });
  FlashHost host;
  host.setDisplayBits(32);
  ASSERT_TRUE(host.create(FlashHost::CLASS_ID, true, "logo.swf"));
  control->alpha = 128;
  SmartPtr<Sprite> sprite(new Sprite(0, 0, 0));
  host.draw(sprite.get());
  EXPECT_EQ(log.aspects, (std::vector<int>{IFlashControl::ASPECT_TRANSPARENT, IFlashControl::ASPECT_TRANSPARENT}));
  SmartPtr<Image> image = sprite->getImage();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->getWidth(), 10);
  EXPECT_EQ(image->getHeight(), 5);
  image->lock();
  Color c = image->getPixel(3, 2);
  image->unlock();
  // Over black: colour x 128 / 255; over white adds 127 in each channel.
  EXPECT_NEAR(c.a, 128, 1);
  // The channels stay multiplied by alpha, as drawn over black: 16, 32 and 64 here, not the
  // control's 32, 64 and 128.
  EXPECT_EQ(c.r, 0x20 * 128 / 255);
  EXPECT_EQ(c.g, 0x40 * 128 / 255);
  EXPECT_EQ(c.b, 0x80 * 128 / 255);

  // Each image keeps its pixels; the bitmaps are made once.
  control->colour = 0x00FFFFFFu;
  control->alpha = 255;
  host.draw(sprite.get());
  image->lock();
  // This is still the image taken after the first drawing, so its red stays 16 although the
  // control has since drawn opaque white.
  EXPECT_EQ(image->getPixel(3, 2).r, c.r);
  image->unlock();
  EXPECT_EQ(host.getBitmapBuilds(), 1);
  // The control asks to be drawn again: the host renders at once.
  int draws = log.draws;
  EXPECT_EQ(host.call("IOleInPlaceSiteWindowless", "InvalidateRect"), IFlashSite::RESULT_OK);
  // One rendering takes two drawings here, so a single request to redraw adds two.
  EXPECT_EQ(log.draws, draws + 2);
}

TEST_F(FlashTest, OtherVersionsAndDepthsDrawOnce) {
  movie("logo.swf", swf(frameRect(15, 0, 200, 0, 100), false));
  struct Case {
    int version;
    int bits;
    bool transparent;
    int aspect;
    bool alphaChannel;
  };
  // Version 9 draws its content once, and the image has an alpha channel only if transparency was
  // asked for. Version 8 at 16 bits keeps the transparent aspect but also draws once, unlike at 32
  // bits.
  const Case cases[] = {{0x00090000, 32, true, IFlashControl::ASPECT_CONTENT, true},
                        {0x00090000, 32, false, IFlashControl::ASPECT_CONTENT, false},
                        {0x00080000, 16, true, IFlashControl::ASPECT_TRANSPARENT, true}};
  for (const Case& c : cases) {
    FakeControl::Log log;
    setFlashControlFactory([&](const char*) { return new FakeControl(&log, c.version, true); });
    FlashHost host;
    host.setDisplayBits(c.bits);
    ASSERT_TRUE(host.create(FlashHost::CLASS_ID, c.transparent, "logo.swf"));
    SmartPtr<Sprite> sprite(new Sprite(0, 0, 0));
    host.draw(sprite.get());
    // Comparing with a list of one checks the number of drawings as well as the aspect.
    EXPECT_EQ(log.aspects, std::vector<int>{c.aspect}) << c.version << " " << c.bits;
    EXPECT_EQ(sprite->getImage()->hasAlpha(), c.alphaChannel) << c.version << " " << c.bits;
  }
}

TEST_F(FlashTest, TheSpriteCountsEveryWrapOfTheFrameNumber) {
  movie("logo.swf", swf(frameRect(15, 0, 200, 0, 100), false));
  FakeControl::Log log;
  FakeControl* control = nullptr;
  setFlashControlFactory([&](const char*) {
    control = new FakeControl(&log, 0x00090000, false);
    // Adding the sprite uses up one drawing. The counts expected below fit frames 2, 0, 1, 2, 2,
    // 0, 5 for the seven updates: they rise at the second and the sixth, where 0 follows 2, and
    // the repeated 2 adds nothing.
    control->frames = {0, 1, 2, 0, 1, 2, 2, 0, 5};
    return control;
  });
  SmartPtr<FlashSprite> sprite(new FlashSprite("logo.swf", 5, 6, 2, false));
  ASSERT_TRUE(sprite->getHost());
  EXPECT_EQ(sprite->getX(), 5);
  EXPECT_EQ(sprite->getLayer(), 2);
  EXPECT_FALSE(sprite->getImage());
  mode->addSprite(SmartPtr<Sprite>(sprite.get()));  // draws the first picture
  ASSERT_TRUE(sprite->getImage());
  EXPECT_EQ(sprite->getImage()->getWidth(), 10);
  EXPECT_EQ(sprite->getLoopCount(), 0);
  std::vector<int> loops;
  for (int i = 0; i < 7; ++i) {
    sprite->update(0.1f);
    loops.push_back(sprite->getLoopCount());
  }
  EXPECT_EQ(loops, (std::vector<int>{0, 1, 1, 1, 1, 2, 2}));
  sprite->gotoFrame(3);
  EXPECT_EQ(log.calls.back(), "goto 3");
  // The fake only logs the jump, so it is still playing since the host started the movie.
  EXPECT_TRUE(sprite->isPlaying());
  // The control's destructor writes to the log, a local of this test. With the mode's reference
  // dropped, the local sprite can be the last one, and it is destroyed before the log because it
  // was declared after it.
  mode->removeSprite(SmartPtr<Sprite>(sprite.get()));  // the log goes before the mode
}

// No factory is set, so the sprite has no host, and its calls must do nothing and its getters
// answer false or 0. The movie is not registered either, yet nothing is thrown.
TEST_F(FlashTest, WithoutAControlTheSpriteShowsNothing) {
  SmartPtr<FlashSprite> sprite(new FlashSprite("logo.swf", 0, 0, 1, true));
  EXPECT_FALSE(sprite->getHost());
  mode->addSprite(SmartPtr<Sprite>(sprite.get()));
  sprite->play();
  sprite->gotoFrame(2);
  sprite->update(0.1f);
  EXPECT_FALSE(sprite->getImage());
  EXPECT_FALSE(sprite->isPlaying());
  EXPECT_EQ(sprite->getCurrentFrame(), 0);
  EXPECT_EQ(sprite->getLoopCount(), 0);
}

}  // namespace
