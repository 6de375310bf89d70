// The start-up logos on the fake clock: queueing, the fade phases, skips,
// movie logos and the exit confirmation.
#include <gtest/gtest.h>

#include "imagetestutil.h"
#include "movietestkit.h"
#include "platform/flashcontrol.h"
#include "platform/sdlimage.h"
#include "platform/surface.h"
#include "screens/flashsprite.h"
#include "screens/splashscreen.h"
#include "screens/videosprite.h"
#include "ui/uitestkit.h"

using Qel::SmartPtr;

namespace {

// Drives a splash screen frame by frame through app->update and checks its queue, the phase and
// alpha of the current logo, the image cache, the sound and which mode is on top. A recording mode
// lies underneath, so the end of the splash shows as that mode being on top again. The usual path
// is to create a screen, fill its queue, push it and step the clock; an update starts the next
// queued entry, and an update that finds the queue empty ends the screen. Phases 0, 1 and 2 are
// the fade-in, hold and fade-out of a still image, while 3 and 4 are a running Flash or video
// logo. Steps of 0.125 s are exact in binary, so timers and alpha values can be compared without
// rounding drift.
class SplashTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    base = new apptest::RecMode("base", &events);
    app->pushMode(base);
  }
  void TearDown() override {
    for (const std::string& p : paths) std::remove(p.c_str());
  }
  // Pushes the screen; the caller fills it first.
  SplashScreen* push(SplashScreen* s) {
    app->pushMode(s);
    return s;
  }
  // True for whatever mode covers base, so it relies on the test pushing nothing but the splash
  // screen.
  bool splashOnTop() { return app->getTopMode() != base; }
  // Needs a running logo: the current sprite is empty before the first update, between entries and
  // after a skip, so test it first where that can happen.
  int imageAlpha(SplashScreen* s) { return s->getCurrentSprite()->getImage()->getSurfaceAlpha(); }

  apptest::RecMode* base = nullptr;
  // Files a test wrote to disk; TearDown removes them even when an assertion ended the test early.
  std::vector<std::string> paths;
};

// A logo starts at alpha 0, which draws nothing: its pixels are not dropped
// as idle after that frame, to be decoded again for the next.
TEST_F(SplashTest, ALogoKeepsItsPixelsForTheFrameAfterItStarts) {
  addFile("logo.png", imagetest::makePng(8, 6, 2, imagetest::solid(Color(200, 100, 40, 255))));
  SplashScreen* s = new SplashScreen();
  s->addImage("logo", 1.0f, nullptr);
  push(s);
  // A step of zero length starts the logo without moving its fade, which holds the alpha at
  // exactly 0 for the check.
  app->update(0.0f);
  ASSERT_TRUE(s->getCurrentSprite());
  EXPECT_EQ(imageAlpha(s), 0);
  // Passing the next frame's number makes the sweep treat the pixels as one frame old, without
  // running that frame.
  Surface::dropIdlePixels(app->getFrameCounter() + 1);
  EXPECT_TRUE(static_cast<SDLImage*>(s->getCurrentSprite()->getImage().get())->getSurface()->hasPixels());
}

// Fades are stored as alpha units per second, 256 divided by the fade time, and not as seconds. A
// null music name is stored as an empty string.
TEST_F(SplashTest, ImageEntriesGetTheirRates) {
  SplashScreen s;
  s.addImage("a", 3.0f, nullptr);
  s.addImageWithFades("b", 0.25f, 1.5f, 2.0f, "theme");
  s.addImageWithFades("c", 0.0f, 0.0f, -1.0f, nullptr);
  ASSERT_EQ(s.getQueue().size(), 3);
  struct Want {
    const char* name;
    float in, hold, out;
    const char* music;
  };
  // addImage gives both fades 0.5 s, hence 256 / 0.5 = 512. For "b", 0.25 s gives 1024 and 2 s
  // gives 128. Zero and negative times are both raised to 0.0001 s, which avoids a division by
  // zero and keeps the rate positive.
  const Want want[] = {{"a", 512.0f, 3.0f, 512.0f, ""},
                       {"b", 1024.0f, 1.5f, 128.0f, "theme"},
                       {"c", 256.0f / 0.0001f, 0.0f, 256.0f / 0.0001f, ""}};
  for (int i = 0; i < 3; ++i) {
    const SSLogoInfo* e = s.getQueue().get(i);
    EXPECT_STREQ(e->name.getChars(), want[i].name);
    EXPECT_EQ(e->kind, SSLogoInfo::KIND_IMAGE);
    EXPECT_FLOAT_EQ(e->fadeInRate, want[i].in) << i;
    EXPECT_FLOAT_EQ(e->holdTime, want[i].hold) << i;
    EXPECT_FLOAT_EQ(e->fadeOutRate, want[i].out) << i;
    EXPECT_STREQ(e->music.getChars(), want[i].music) << i;
  }
}

// The ending is compared with its case, and the message quotes the text from the dot on. A name
// without a dot, such as "ogv", is quoted whole.
TEST_F(SplashTest, LogoMoviesAreChosenByTheirEnding) {
  struct Case {
    const char* file;
    int kind;  // -1: rejected
    const char* message;
  };
  const Case cases[] = {
      {"brightwell.ogv", 2, ""},
      {"intro.flv", 1, ""},
      {"BRIGHTWELL.OGV", -1, "Unsupported file extension: .OGV\n"},
      {"intro.Flv", -1, "Unsupported file extension: .Flv\n"},
      {"movie.mp4", -1, "Unsupported file extension: .mp4\n"},
      {"ogv", -1, "Unsupported file extension: ogv\n"},
  };
  for (const Case& c : cases) {
    SplashScreen s;
    // The helper hands back the exception's type and text, or an empty string when nothing was
    // thrown, so one call serves accepted and rejected names.
    std::string got = uitest::failure([&] { s.addLogo(c.file); });
    if (c.kind < 0) {
      EXPECT_EQ(got, std::string("FatalErrorException: ") + c.message) << c.file;
      // A rejected name must leave the queue untouched, with no half-filled entry behind.
      EXPECT_EQ(s.getQueue().size(), 0) << c.file;
    } else {
      EXPECT_EQ(got, "") << c.file;
      ASSERT_EQ(s.getQueue().size(), 1);
      EXPECT_EQ(static_cast<int>(s.getQueue().get(0)->kind), c.kind);
      EXPECT_STREQ(s.getQueue().get(0)->name.getChars(), c.file);
    }
  }
}

TEST_F(SplashTest, TheBackdropIsTiledAndTheCursorHidden) {
  app->showCursor(true);
  SplashScreen* s = push(new SplashScreen());
  EXPECT_FALSE(app->isCursorShown());
  // 1024 x 768 in 200-pixel steps: 6 columns of 4 rows.
  ASSERT_EQ(s->getTiles().size(), 24);
  // Index 23 is column 5 of row 3: x = 5 * 200 and y = 3 * 200. The tile runs past the right and
  // bottom edges, since neither 1024 nor 768 is a multiple of 200.
  SmartPtr<Sprite> last = s->getTiles().get(23);
  EXPECT_EQ(last->getX(), 1000);
  EXPECT_EQ(last->getY(), 600);
  EXPECT_EQ(last->getLayer(), 0);
  EXPECT_FALSE(last->getImage()->hasAlpha());
  EXPECT_EQ(last->getImage()->getWidth(), 200);
}

TEST_F(SplashTest, AnEmptyQueueEndsAtTheFirstUpdateAndThenTheExitIsConfirmed) {
  push(new SplashScreen());
  EXPECT_TRUE(splashOnTop());
  app->quit();  // no confirmation yet: the game would just end
  EXPECT_EQ(app->confirmations, 0);
  // Leaving the splash is what switches the exit confirmation on, so the same quit() call is
  // counted afterwards.
  app->update(0.125f);
  EXPECT_FALSE(splashOnTop());
  app->quit();
  EXPECT_EQ(app->confirmations, 1);
}

TEST_F(SplashTest, AStillLogoFadesInStaysAndFadesOut) {
  // Cached as loaded pictures are, not kept.
  app->registerImage("logo", solid(nullptr, 100, 50, Color(200, 10, 10, 255)), false);
  SplashScreen* s = new SplashScreen();
  s->addImage("logo", 1.0f, nullptr);
  push(s);
  // At 1/8 s per frame a 0.5 s fade moves 64 alpha units.
  struct Frame {
    int phase;
    int alpha;  // the image's, -1 when not checked
  };
  // The fourth step reaches 256, which is clamped to 255 and starts the hold. Eight steps bring
  // the 1 s timer to exactly 0, which still counts as holding; the ninth makes it negative and
  // enters phase 2 with the alpha untouched. Fading out then goes 255, 191, 127, 63.
  const Frame frames[] = {
      {0, 64}, {0, 128}, {0, 192}, {1, 255},                     // fade in
      {1, 255}, {1, 255}, {1, 255}, {1, 255}, {1, 255}, {1, 255},  // hold: 1 s
      {1, 255}, {1, 255}, {2, 255},                               // the timer goes below 0
      {2, 191}, {2, 127}, {2, 63},                                // fade out
  };
  for (size_t i = 0; i < sizeof(frames) / sizeof(frames[0]); ++i) {
    app->update(0.125f);
    ASSERT_TRUE(s->getCurrentSprite()) << i;
    EXPECT_EQ(s->getPhase(), frames[i].phase) << i;
    EXPECT_EQ(imageAlpha(s), frames[i].alpha) << i;
  }
  // Keeps a reference of the test's own, because the screen drops its current sprite when the logo
  // finishes and the sprite is checked again after that.
  SmartPtr<Sprite> sprite = s->getCurrentSprite();
  EXPECT_EQ(sprite->getX(), 512 - 50);
  EXPECT_EQ(sprite->getY(), 384 - 25);
  EXPECT_EQ(sprite->getLayer(), 1);
  // 63 - 64 is -1, which ends the logo. The screen itself stays on top until the next update looks
  // for another entry.
  app->update(0.125f);  // below 0: finished
  EXPECT_FALSE(s->getCurrentSprite());
  EXPECT_FALSE(s->hasSprite(sprite));
  EXPECT_TRUE(splashOnTop());
  // The picture is still cached between the logo's end and the screen's end; it is let go with the
  // screen.
  EXPECT_TRUE(app->isImageCached("logo"));
  // Gives up the test's reference, so that the sprite and its picture are not held from here while
  // the screen ends.
  sprite = SmartPtr<Sprite>();
  app->update(0.125f);  // the queue is empty
  EXPECT_FALSE(splashOnTop());
  // Shown once, its picture leaves the cache.
  EXPECT_FALSE(app->isImageCached("logo"));
}

// A shown logo leaves the cache, unless the loading screen's image list
// names it: that would only load it again.
TEST_F(SplashTest, AShownLogoStaysCachedOnlyWhenTheImageListNamesIt) {
  addFile("preload-images.txt", "first\nlisted\n");
  for (const char* name : {"listed", "unlisted"}) {
    app->registerImage(name, solid(nullptr, 10, 10, Color(200, 10, 10, 255)), false);
    SplashScreen* s = new SplashScreen();
    s->addImageWithFades(name, 0.0f, 0.0f, 0.0f, nullptr);
    push(s);
    while (splashOnTop()) app->update(0.125f);
    // The comparison yields true for "listed" and false for "unlisted", so both outcomes are
    // checked by one line.
    EXPECT_EQ(app->isImageCached(name), std::string(name) == "listed") << name;
  }
}

// A zero fade still takes a frame for its phase. The rate is 2560000, so 0.01 s adds 25600 and
// clamps to 255; the zero hold falls below 0 in the second frame, and the third fades out
// completely.
TEST_F(SplashTest, AZeroFadeCompletesInTheFirstFrame) {
  solid("logo", 10, 10, Color(1, 2, 3, 255));
  SplashScreen* s = new SplashScreen();
  s->addImageWithFades("logo", 0.0f, 0.0f, 0.0f, nullptr);
  push(s);
  app->update(0.01f);
  EXPECT_EQ(s->getPhase(), 1);
  EXPECT_EQ(imageAlpha(s), 255);
  app->update(0.01f);
  EXPECT_EQ(s->getPhase(), 2);
  app->update(0.01f);
  EXPECT_FALSE(s->getCurrentSprite());
}

TEST_F(SplashTest, MusicOfAnImageStartsWithItAndOutlivesASkip) {
  solid("logo", 10, 10, Color(1, 2, 3, 255));
  solid("next", 10, 10, Color(1, 2, 3, 255));
  SplashScreen* s = new SplashScreen();
  s->addImage("logo", 1.0f, "theme_music");
  s->addImage("next", 1.0f, nullptr);
  push(s);
  // Becoming top has already logged a stop, so the log is emptied before the music starts.
  app->soundtrack->calls.clear();
  app->update(0.125f);
  EXPECT_EQ(app->soundtrack->playing, "theme_music");
  // Ends the first logo early. The next entry has no music of its own, and that must leave the
  // running theme alone.
  s->finishLogo();
  app->update(0.125f);
  EXPECT_EQ(app->soundtrack->playing, "theme_music");
}

TEST_F(SplashTest, SkipsByKeyAndClick) {
  struct Case {
    bool mouse;
    int key;
    bool skips;
    bool handled;
  };
  // A click skips and is reported as handled, whereas the skipping keys 13, 27 and 32 return false
  // although they take effect. Codes 65 and 9 do nothing.
  const Case cases[] = {{true, 0, true, true},    {false, 13, true, false}, {false, 27, true, false},
                        {false, 32, true, false}, {false, 65, false, false}, {false, 9, false, false}};
  solid("logo", 10, 10, Color(1, 2, 3, 255));
  solid("second", 10, 10, Color(1, 2, 3, 255));
  for (const Case& c : cases) {
    SplashScreen* s = new SplashScreen();
    s->addImage("logo", 1.0f, nullptr);
    s->addImage("second", 1.0f, nullptr);
    push(s);
    app->update(0.125f);
    ASSERT_EQ(s->getPhase(), 0);
    bool handled = c.mouse ? s->onMouseButtonUp(3, 5, 5) : s->onKeyUp(c.key, 0);
    EXPECT_EQ(handled, c.handled) << c.key;
    EXPECT_EQ(!s->getCurrentSprite(), c.skips) << c.key;
    app->update(0.125f);
    // A skipped logo is followed by the next one, starting from alpha 0.
    EXPECT_STREQ(s->getCurrentEntry()->name.getChars(), c.skips ? "second" : "logo") << c.key;
    // One step is 64 units: a fresh second logo stands at 64, while an unskipped first logo is in
    // its second step at 128.
    EXPECT_EQ(imageAlpha(s), c.skips ? 64 : 128) << c.key;
    // The remaining logo would keep the screen on top, so it is ended by hand before the next case
    // pushes a new one.
    s->endMode();
    app->update(0.0f);
  }
}

TEST_F(SplashTest, BecomingTopStopsTheSound) {
  push(new SplashScreen());
  EXPECT_EQ(app->soundtrack->calls.back(), "stop");
}

// --- movie logos ---

TEST_F(SplashTest, AMissingMovieCountsAsFinished) {
  solid("logo", 10, 10, Color(1, 2, 3, 255));
  SplashScreen* s = new SplashScreen();
  s->addLogo("nowhere.ogv");
  s->addImage("logo", 1.0f, nullptr);
  push(s);
  app->update(0.125f);
  // The failed entry uses up this update and leaves no sprite; the following entry starts in the
  // next update, not in the same one.
  EXPECT_FALSE(s->getCurrentSprite());
  app->update(0.125f);
  EXPECT_STREQ(s->getCurrentEntry()->name.getChars(), "logo");
}

TEST_F(SplashTest, AVideoLogoPlaysCentredToItsEnd) {
  movietest::ClipSpec spec;
  spec.width = 48;
  spec.height = 20;
  spec.frames = 2;
  spec.flat = true;
  std::string path = movietest::tempPath("splash.ogv");
  movietest::writeFile(path, movietest::makeClipBytes(spec));
  paths.push_back(path);
  SplashScreen* s = new SplashScreen();
  s->addLogo(path.c_str());
  push(s);
  app->update(0.125f);
  ASSERT_TRUE(s->getCurrentSprite());
  EXPECT_EQ(s->getPhase(), 4);
  VideoSprite* video = dynamic_cast<VideoSprite*>(s->getCurrentSprite().get());
  ASSERT_TRUE(video);
  EXPECT_EQ(video->getX(), (1024 - 48) / 2);
  EXPECT_EQ(video->getY(), (768 - 20) / 2);
  EXPECT_EQ(video->getLayer(), 1);
  EXPECT_TRUE(video->getImage());
  int frames = 1;
  // The limit of 10 turns a video that fails to end into a failed count instead of an endless
  // loop.
  while (s->getCurrentSprite() && frames < 10) {
    app->update(0.125f);
    ++frames;
  }
  EXPECT_EQ(frames, 3);  // two frames, then the end test at 0.375 s
  app->update(0.125f);
  EXPECT_FALSE(splashOnTop());
}

// A Flash control that plays a movie of a few frames, looping or stopping.
class FakeFlash : public IFlashControl {
 public:
  // The movie has no clock: draw() moves it on, so its length is counted in drawings and a test
  // can predict the exact update in which it ends.
  FakeFlash(int frames, bool loops) : m_frames(frames), m_loops(loops) {}
  bool setClientSite(IFlashSite*) override { return true; }
  bool offersWindowless() override { return true; }
  int getFlashVersion() override { return 0x00090000; }
  bool connectEvents() override { return true; }
  void disconnectEvents() override {}
  void setProperty(const char*, const char*) override {}
  bool loadMovie(int, const char*) override { return true; }
  void play() override { m_playing = true; }
  bool isPlaying() override { return m_playing; }
  int getCurrentFrame(const char*) override { return m_frame; }
  void gotoFrame(int frame) override { m_frame = frame; }
  bool activate() override { return true; }
  void draw(uint32_t* pixels, int width, int height, int) override {
    for (int i = 0; i < width * height; ++i) pixels[i] = 0xFF102030u;
    // Each drawing moves the movie on by one frame.
    if (!m_playing) return;
    // With 3 looping frames the position goes 0, 1, 2, 0 and the movie keeps playing. With 5
    // frames and no loop it stays at 4, still a valid frame, and isPlaying() turns false.
    if (++m_frame >= m_frames) {
      if (m_loops)
        m_frame = 0;
      else {
        m_frame = m_frames - 1;
        m_playing = false;
      }
    }
  }
  void close() override {}

 private:
  int m_frames;
  bool m_loops;
  int m_frame = 0;
  bool m_playing = false;
};

// An uncompressed SWF head of a 20 x 10 pixel movie.
std::string smallSwf() {
  // n = 10 bits: 0, 400, 0, 200 twips.
  std::string s = "FWS";
  s += '\x08';
  s += std::string(4, '\0');
  // Four 10-bit fields after the 5-bit count: 45 bits, padded to 6 bytes.
  uint64_t bits = (10ull << 43) | (0ull << 33) | (400ull << 23) | (0ull << 13) | (200ull << 3);
  // Writes the highest byte first, as the bit fields are read from the top bit down.
  for (int i = 5; i >= 0; --i) s += static_cast<char>((bits >> (i * 8)) & 0xFF);
  return s;
}

// The movie must be a plain file under the working folder.
class SplashFlashTest : public SplashTest {
 protected:
  void SetUp() override {
    SplashTest::SetUp();
    char cwd[4096];
    // Remembered so that TearDown can go back; the working folder belongs to the whole process and
    // would otherwise carry over into later tests.
    oldFolder = ::getcwd(cwd, sizeof(cwd)) ? cwd : ".";
    // Must be a writable array, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/fw_splashflash_XXXXXX";
    folder = ::mkdtemp(pattern);
    ASSERT_EQ(::chdir(folder.c_str()), 0);
  }
  void TearDown() override {
    // The factory is set through a free function and outlives the fixture, so an empty one is put
    // back for the tests that follow.
    setFlashControlFactory(FlashControlFactory());
    // rmdir removes only an empty folder, so the movie goes first. A test that wrote no movie just
    // makes this call fail, which is ignored.
    std::remove((folder + "/logo.flv").c_str());
    EXPECT_EQ(::chdir(oldFolder.c_str()), 0);
    ::rmdir(folder.c_str());
    SplashTest::TearDown();
  }
  void addMovie(const std::string& bytes) {
    addFile("logo.flv", bytes);
    // The same bytes go to addFile and to the disk under one name, so the resource and the plain
    // file agree.
    movietest::writeFile(folder + "/logo.flv", bytes);
  }
  std::string oldFolder;
  std::string folder;
};

TEST_F(SplashFlashTest, WithoutAFlashControlTheLogoEndsAtOnce) {
  SplashScreen* s = new SplashScreen();
  s->addLogo("logo.flv");
  push(s);
  app->update(0.125f);
  EXPECT_FALSE(s->getCurrentSprite());
  app->update(0.125f);
  EXPECT_FALSE(splashOnTop());
}

TEST_F(SplashFlashTest, ALoopingFlashLogoEndsAtItsFirstWrap) {
  addMovie(smallSwf());
  // Hands out a new control per call and keeps no pointer to it, so the receiver has to release
  // it.
  setFlashControlFactory([](const char*) { return new FakeFlash(3, true); });
  SplashScreen* s = new SplashScreen();
  s->addLogo("logo.flv");
  push(s);
  int frames = 0;
  // The body runs before the test because no sprite exists until the first update has started the
  // logo.
  do {
    app->update(0.125f);
    ++frames;
  } while (s->getCurrentSprite() && frames < 20);
  // Played from frame 0: 0 -> 1, 1 -> 2, then 2 -> 0 (the wrap).
  EXPECT_EQ(frames, 3);
  EXPECT_FALSE(s->getCurrentSprite());
}

TEST_F(SplashFlashTest, AFlashLogoThatStopsEndsWhenItNoLongerPlays) {
  addMovie(smallSwf());
  setFlashControlFactory([](const char*) { return new FakeFlash(5, false); });
  SplashScreen* s = new SplashScreen();
  s->addLogo("logo.flv");
  push(s);
  app->update(0.125f);
  ASSERT_TRUE(s->getCurrentSprite());
  EXPECT_EQ(s->getPhase(), 3);
  ASSERT_TRUE(s->getCurrentSprite()->getImage());
  // The width comes from the movie's head, 400 twips / 20, and not from the fake control, which
  // draws at whatever size it is given.
  EXPECT_EQ(s->getCurrentSprite()->getImage()->getWidth(), 20);
  int frames = 1;
  while (s->getCurrentSprite() && frames < 20) {
    app->update(0.125f);
    ++frames;
  }
  // Frames 1 .. 4 shown, then the movie stops on its last frame.
  EXPECT_EQ(frames, 5);
}

}  // namespace
