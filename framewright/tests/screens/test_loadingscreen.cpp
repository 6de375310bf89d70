// The loading screen on the fake clock: the preload lists, whole passes
// within the frame budget, the bar, the frame rate and the keys; and the
// progress bar's cropping.
#include <gtest/gtest.h>

#include <fstream>

#include "audiotestapp.h"
#include "imagetestutil.h"
#include "platform/picturedecoder.h"
#include "platform/sdlimage.h"
#include "platform/surface.h"
#include "screens/loadingscreen.h"
#include "ui/uitestkit.h"

using Qel::SmartPtr;

namespace {

// Resources that take time: every fetch of a name that is not a list or the
// bar's picture moves the fake clock on and is logged.
class SlowProvider : public Qel::MemoryResourceProvider {
 public:
  explicit SlowProvider(FakePlatform* platform) : m_pPlatform(platform) {}
  Qel::Resource* getResource(const Qel::String& name) override {
    std::string n = name.getChars();
    if (n.find(".txt") == std::string::npos && n.find("loadingbar") == std::string::npos) {
      fetched.push_back(n);
      m_pPlatform->advanceTicks(msPerLoad);
    }
    return MemoryResourceProvider::getResource(name);
  }
  void add(const std::string& name, const std::string& bytes) {
    auto* r = new Qel::Resource(static_cast<int>(bytes.size()), nullptr, true);
    if (!bytes.empty()) std::memcpy(r->getData(), bytes.data(), bytes.size());
    addResource(Qel::String(name.c_str()), r);
  }

  unsigned int msPerLoad = 0;
  std::vector<std::string> fetched;

 private:
  FakePlatform* m_pPlatform;
};

class LoadingTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    slow = new SlowProvider(platform);
    app->addResourceProvider(slow, false);
    slow->add("loadingbar_back.png", png(300, 20, Color(40, 40, 40, 255)));
    slow->add("loadingbar_front.png", png(300, 20, Color(200, 200, 0, 255)));
    base = new apptest::RecMode("base", &events);
    app->pushMode(base);
  }
  static std::string png(int w, int h, Color c) { return imagetest::makePng(w, h, 2, imagetest::solid(c)); }
  // count images "i1" .. in the image list.
  void images(int count) {
    std::string list;
    for (int i = 1; i <= count; ++i) {
      std::string name = "i" + std::to_string(i);
      slow->add(name + ".png", png(4, 4, Color(i, 0, 0, 255)));
      list += name + "\n";
    }
    slow->add("preload-images.txt", list);
  }
  LoadingScreen* push() {
    LoadingScreen* s = new LoadingScreen();
    app->pushMode(s);
    return s;
  }
  bool loadingOnTop() { return app->getTopMode() != base; }

  SlowProvider* slow = nullptr;  // owned by the app
  apptest::RecMode* base = nullptr;
};

TEST_F(LoadingTest, WithoutListsTheBarIsFullAndTheScreenEndsInTheSecondUpdate) {
  app->setFrameRate(60);
  app->showCursor(true);
  LoadingScreen* s = push();
  EXPECT_EQ(app->getFrameRate(), 0);
  EXPECT_FALSE(app->isCursorShown());
  EXPECT_EQ(s->getFlags(), GameMode::FLAG_ACTIVE | GameMode::FLAG_VISIBLE);
  app->update(0.01f);
  EXPECT_EQ(s->getTotal(), 0);
  ASSERT_TRUE(s->getProgressBar());
  SmartPtr<ProgressBar> bar = s->getProgressBar();
  EXPECT_EQ(bar->getMinimum(), 0);
  EXPECT_EQ(bar->getMaximum(), 0);
  EXPECT_EQ(bar->getFrontSprite()->getImage()->getWidth(), 300);
  EXPECT_EQ(bar->getLayer(), 10);
  // The bar's pictures were read with the image cache off.
  EXPECT_FALSE(app->isImageCached("loadingbar_back"));
  EXPECT_FALSE(app->isImageCached("loadingbar_front"));
  int x, y;
  bar->getPositionInts(x, y);
  EXPECT_EQ(x, 512 - 150);
  EXPECT_EQ(y, 478);
  ASSERT_TRUE(s->getLabel());
  EXPECT_EQ(s->getLabel()->getY(), 505);
  EXPECT_EQ(s->getLabel()->getX(), 512 - s->getLabel()->getWidth() / 2);
  EXPECT_TRUE(loadingOnTop());
  app->update(0.01f);
  EXPECT_FALSE(loadingOnTop());
  EXPECT_EQ(app->getFrameRate(), 60);
}

TEST_F(LoadingTest, EachPassTakesOneNameFromEveryListThatHasOne) {
  images(3);
  slow->add("x.png", png(4, 4, Color(1, 1, 1, 255)));
  slow->add("a1.anim", "seq (0)\nload x\nadd x\n");
  slow->add("preload-anims.txt", "a1.anim\n");
  slow->add("preload-sound.txt", "s1\ns2\n");
  slow->add("e1.emitter", "maxparticles 3\n");
  slow->add("e2.emitter", "maxparticles 4\n");
  slow->add("preload-emitter.txt", "e1.emitter\r\ne2.emitter\r\n");
  slow->msPerLoad = 30;  // one pass per frame
  LoadingScreen* s = push();
  // On top, it hands the listed pictures to the picture workers.
  EXPECT_EQ(slow->fetched, std::vector<std::string>({"i1.png", "i2.png", "i3.png"}));
  slow->fetched.clear();
  app->update(0.01f);
  EXPECT_EQ(s->getTotal(), 8);
  EXPECT_EQ(s->getLoaded(), 0);
  EXPECT_TRUE(slow->fetched.empty());

  struct Frame {
    int loaded;
    int sizes[5];
  };
  const Frame frames[] = {{4, {2, 0, 1, 0, 1}}, {7, {1, 0, 0, 0, 0}}};
  for (const Frame& f : frames) {
    app->update(0.01f);
    ASSERT_TRUE(loadingOnTop());
    EXPECT_EQ(s->getLoaded(), f.loaded);
    EXPECT_FLOAT_EQ(s->getProgressBar()->getValue(), static_cast<float>(f.loaded));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s->getList(i).size(), f.sizes[i]) << f.loaded << " list " << i;
  }
  EXPECT_TRUE(app->isImageCached("i1"));
  EXPECT_TRUE(app->sampleExists("s1"));
  // The last image: the bar is full and the screen ends.
  SmartPtr<ProgressBar> bar = s->getProgressBar();
  app->update(0.01f);
  EXPECT_FALSE(loadingOnTop());
  EXPECT_EQ(bar->getFrontSprite()->getImage()->getWidth(), 300);
  // Images, then animations, then emitters in each pass.
  std::vector<std::string> order;
  for (const std::string& n : slow->fetched)
    if (n != "x.png") order.push_back(n);
  std::vector<std::string> want = {"i1.png", "a1.anim", "e1.emitter", "i2.png", "e2.emitter", "i3.png"};
  EXPECT_EQ(order, want);
}

// A piece of music the mixer cannot read is left out, said in the log, and
// loading goes on to the end.
TEST(LoadingMusicTest, MusicThatCannotBeReadIsSkippedAndLogged) {
  audiotest::ScriptedAudioDriver driver;
  driver.musicLoader.names = {"m1"};
  driver.musicLoader.broken = {"bad1"};
  audiotest::AudioTestApp app(&driver);
  const std::string logPath = ::testing::TempDir() + "loading_music_" + std::to_string(getpid()) + ".log";
  std::remove(logPath.c_str());
  openLogPath(logPath.c_str());
  for (const char* bar : {"loadingbar_back.png", "loadingbar_front.png"}) {
    std::string png = imagetest::makePng(300, 20, 2, imagetest::solid(Color(40, 40, 40, 255)));
    app.add(bar, std::vector<unsigned char>(png.begin(), png.end()));
  }
  app.addText("preload-music.txt", "bad1\nm1\n");
  LoadingScreen* s = new LoadingScreen();
  app->pushMode(s);
  for (int i = 0; i < 5 && app->getTopMode() == s; ++i) EXPECT_NO_THROW(app->update(0.01f));
  EXPECT_NE(app->getTopMode(), s);
  EXPECT_EQ(driver.musicLoader.failedLoads, 1);
  closeLogFile();
  std::ifstream log(logPath);
  int said = 0;
  for (std::string line; std::getline(log, line);)
    if (line == "L: Music bad1 skipped : Can't load bad1 [bad data]") ++said;
  EXPECT_EQ(said, 1);
  std::remove(logPath.c_str());
}

TEST_F(LoadingTest, PassesRepeatWhileTheFrameIsWithinItsBudget) {
  struct Case {
    unsigned int ms;
    std::vector<int> loaded;  // after each loading frame
  };
  const Case cases[] = {
      {0, {10}},
      {10, {3, 6, 9, 10}},  // starts at 0, 10 and 20 ms; not at 30
      {24, {2, 4, 6, 8, 10}},
      {25, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  images(10);
  for (const Case& c : cases) {
    slow->msPerLoad = c.ms;
    for (int i = 1; i <= 10; ++i) app->unloadImage(("i" + std::to_string(i)).c_str());
    LoadingScreen* s = push();
    app->update(0.01f);
    for (size_t f = 0; f < c.loaded.size(); ++f) {
      ASSERT_TRUE(loadingOnTop()) << c.ms;
      app->update(0.01f);
      if (f + 1 < c.loaded.size()) {
        EXPECT_EQ(s->getLoaded(), c.loaded[f]) << c.ms << " frame " << f;
      }
    }
    EXPECT_FALSE(loadingOnTop()) << c.ms;
  }
}

// Pictures loaded by name that no frame has drawn drop their pixels after
// the next frame (the sweep below); those the modes under the loading
// screen, set up before it, show keep them for the frame that shows them,
// and so do their controls, hidden or not.
TEST_F(LoadingTest, ThePicturesOfTheModesBelowKeepTheirPixelsUntilShown) {
  slow->add("menu.png", png(8, 6, Color(10, 20, 30, 255)));
  slow->add("hidden.png", png(8, 6, Color(20, 30, 10, 255)));
  slow->add("other.png", png(8, 6, Color(30, 20, 10, 255)));
  SmartPtr<Image> menu = app->getImage("menu");
  SmartPtr<Image> hidden = app->getImage("hidden");
  SmartPtr<Image> other = app->getImage("other");
  base->addSprite(SmartPtr<Sprite>(new Sprite(menu, 0, 0, 0)));
  base->addSprite(SmartPtr<Sprite>(new Sprite(hidden, 0, 0, 0)))->setVisible(false);
  // A control its mode hides while covered.
  slow->add("control.png", png(8, 6, Color(30, 10, 20, 255)));
  SmartPtr<Image> control = app->getImage("control");
  base->addControl(SmartPtr<Sprite>(new Sprite(control, 0, 0, 0)))->setVisible(false);
  push();
  Surface::dropIdlePixels(app->getFrameCounter() + 1);
  EXPECT_TRUE(static_cast<SDLImage*>(menu.get())->getSurface()->hasPixels());
  EXPECT_TRUE(static_cast<SDLImage*>(control.get())->getSurface()->hasPixels());
  // Nothing shows a hidden sprite's picture.
  EXPECT_FALSE(static_cast<SDLImage*>(hidden.get())->getSurface()->hasPixels());
  EXPECT_FALSE(static_cast<SDLImage*>(other.get())->getSurface()->hasPixels());
}

// The listed pictures that are not in the cache (a logo's, let go since
// they were decoded ahead) decode on the picture workers from the moment the
// loading screen is on top.
TEST_F(LoadingTest, ListedPicturesNotInTheCacheDecodeAheadOnceOnTop) {
  images(3);
  app->getImage("i2");
  LoadingScreen* s = push();
  EXPECT_EQ(PictureDecoder::pending(), 2);
  app->update(0.01f);
  EXPECT_EQ(PictureDecoder::pending(), 2);
  app->update(0.01f);
  EXPECT_EQ(s->getLoaded(), 3);
  EXPECT_EQ(PictureDecoder::pending(), 0);
  EXPECT_EQ(app->getImage("i3")->getCanvasPixel(1, 1), Color(3, 0, 0, 255));
}

TEST_F(LoadingTest, KeyPressesReachNoOtherMode) {
  push();
  events.clear();
  EXPECT_TRUE(app->dispatchKeyDown(65, 0));
  EXPECT_TRUE(events.empty());
}

TEST_F(LoadingTest, ListTextsSplitIntoNames) {
  struct Case {
    std::string text;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"", {}},
      {"\r\n\r\n\n", {}},
      {"a\r\nb\r\n\r\n\nc", {"a", "b", "c"}},
      {"single", {"single"}},
      {" spaced name \n#not a comment\n", {" spaced name ", "#not a comment"}},
  };
  for (const Case& c : cases) {
    Qel::List<Qel::String> got = LoadingScreen::splitNames(c.text.data(), static_cast<int>(c.text.size()));
    std::vector<std::string> names;
    for (int i = 0; i < got.size(); ++i) names.push_back(got.get(i).getChars());
    EXPECT_EQ(names, c.names) << c.text;
  }
}

// --- the bar ---

class ProgressBarTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    mode = new apptest::RecMode("m", &events);
    app->pushMode(mode);
    back = solid(nullptr, 100, 10, Color(10, 10, 10, 255));
    front = solid(nullptr, 100, 10, Color(250, 250, 0, 255));
  }
  SmartPtr<ProgressBar> make(SmartPtr<Image> full = SmartPtr<Image>()) {
    return SmartPtr<ProgressBar>(new ProgressBar(mode, back, front, full, 0, 10));
  }
  int shownWidth(const SmartPtr<ProgressBar>& bar) { return bar->getFrontSprite()->getImage()->getWidth(); }

  apptest::RecMode* mode = nullptr;
  SmartPtr<Image> back, front;
};

TEST_F(ProgressBarTest, TheFrontShowsTheValuesShareOfTheRange) {
  SmartPtr<ProgressBar> bar = make();
  EXPECT_TRUE(mode->hasSprite(bar->getBackSprite()));
  EXPECT_TRUE(mode->hasSprite(bar->getFrontSprite()));
  EXPECT_EQ(bar->getFrontSprite()->getLayer() > bar->getBackSprite()->getLayer(), true);
  struct Case {
    float value;
    int width;
  };
  const Case cases[] = {{0.0f, 0}, {5.0f, 50}, {3.33f, 33}, {10.0f, 100}, {20.0f, 100}, {-3.0f, 0}};
  for (const Case& c : cases) {
    bar->setValue(c.value);
    EXPECT_FLOAT_EQ(bar->getValue(), c.value);  // stored unchanged
    EXPECT_EQ(shownWidth(bar), c.width) << c.value;
  }
}

TEST_F(ProgressBarTest, ANewImageOnlyWhenTheWidthChanges) {
  SmartPtr<ProgressBar> bar = make();
  bar->setValue(5.0f);
  Image* shown = bar->getFrontSprite()->getImage().get();
  bar->setValue(5.05f);
  EXPECT_EQ(bar->getFrontSprite()->getImage().get(), shown);
  bar->setValue(5.1f);
  EXPECT_NE(bar->getFrontSprite()->getImage().get(), shown);
  // The crop shares the front image's pixels.
  Image* crop = bar->getFrontSprite()->getImage().get();
  EXPECT_EQ(crop->getWidth(), 51);
  EXPECT_EQ(crop->getHeight(), 10);
}

TEST_F(ProgressBarTest, RangesAreCheckedAndClampTheValue) {
  SmartPtr<ProgressBar> bar = make();
  EXPECT_EQ(uitest::failure([&] { bar->setRange(5, 1); }), "AssertFailException: Assertion failed : nMin <= nMax");
  bar->setValue(8.0f);
  bar->setRange(0, 4);
  EXPECT_FLOAT_EQ(bar->getValue(), 4.0f);
  EXPECT_EQ(shownWidth(bar), 100);
  bar->setRange(6, 6);  // an empty range is full
  EXPECT_FLOAT_EQ(bar->getValue(), 6.0f);
  EXPECT_EQ(shownWidth(bar), 100);
}

TEST_F(ProgressBarTest, AFullBarShowsTheFullImage) {
  SmartPtr<Image> full = solid(nullptr, 100, 10, Color(0, 250, 0, 255));
  SmartPtr<ProgressBar> bar = make(full);
  bar->setValue(9.0f);
  EXPECT_EQ(shownWidth(bar), 90);
  bar->setValue(10.0f);
  EXPECT_EQ(bar->getFrontSprite()->getImage().get(), full.get());
  bar->setValue(12.0f);
  EXPECT_EQ(bar->getFrontSprite()->getImage().get(), full.get());
}

}  // namespace
