// Sliders: point-to-value steps, thumb placement, the two drawing styles
// and the drag through the application's dispatch.
#include "ui/slider.h"

#include <cstdint>
#include <string>
#include <utility>

#include "uitestkit.h"

using Qel::SmartPtr;
using uitest::UiTest;

namespace {

// Records each callback with the slider's value at that time.
class SliderMode : public apptest::RecMode {
 public:
  SliderMode(apptest::Events* e) : RecMode("m", e) {}
  // The value is read while the callback runs, so a record such as "cb 7 0 = 4" also shows that
  // the slider had stored its new value before it told the mode. With no slider set the record
  // ends in -1.
  void onCallback(int id, intptr_t value) override {
    events->push_back("cb " + std::to_string(id) + " " + std::to_string(value) + " = " +
                      std::to_string(slider ? slider->getValue() : -1));
  }
  // Not owned. The SmartPtr that the test gets back from addSlider keeps the slider alive while
  // this points to it.
  SliderBase* slider = nullptr;
};

// Buttons as the platform numbers them.
const int kLeft = 1;
const int kRight = 3;
const Color kGrey(128, 128, 128, 255);
const Color kRed(255, 0, 0, 255);

class SliderTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    mode = new SliderMode(&events);
    app->pushMode(mode);
    // The test that compares the whole list, and not just callbacks(), needs it empty once the
    // mode is in place.
    events.clear();
  }
  // A 150 x 20 bar, a 20 x 20 thumb, values 0..255, range 8..141, at (100, 50).
  SmartPtr<HSlider> makeSlider(int value = 0) {
    // The 7 is the callback id seen in the "cb 7" records; after it come the minimum, the maximum
    // and the starting value.
    SmartPtr<HSlider> s(new HSlider(solid(nullptr, 150, 20, kGrey), solid(nullptr, 150, 20, kRed),
                                    solid(nullptr, 20, 20, Color(0, 0, 255, 255)), 7, 0, 255, value));
    // The range counts pixels from half a thumb inside the composed image, so the thumb's centre
    // runs from 100 + 10 + 8 = 118 to 100 + 10 + 141 = 251.
    s->setRange(8, 141);
    s->setPositionInts(100, 50);
    return s;
  }
  SmartPtr<HSlider> addSlider(int value = 0) {
    SmartPtr<HSlider> s = makeSlider(value);
    // Set before the slider joins the mode, so that a callback from then on can report its value.
    mode->slider = s.get();
    mode->addControl(s);
    return s;
  }
  // A point whose track offset is c.
  static Point atOffset(int c) { return Point(static_cast<float>(100 + 10 + c), 60.0f); }
  // The thumb is a sprite of its own with a centred insertion point, so this is the place of its
  // centre and not of a corner.
  static std::pair<int, int> thumbAt(SmartPtr<SliderBase> s) {
    return {s->getThumb()->getX(), s->getThumb()->getY()};
  }
  // Call this before making the slider under test, which takes its images, range, scale and style
  // from the theme in force.
  void useTheme(const std::string& text) {
    addFile("s.theme", text);
    app->changeTheme("s.theme");
  }
  // Polls after each push, so that the effect of one event can be checked before the next is
  // queued.
  void input(const std::function<void()>& push) {
    push();
    platform->pollEvents();
  }

  // Keeps just the records that start with "cb ", since the mode logs other events into the same
  // list during a drag.
  apptest::Events callbacks() const {
    apptest::Events out;
    for (const std::string& e : events)
      if (e.rfind("cb ", 0) == 0) out.push_back(e);
    return out;
  }

  SliderMode* mode = nullptr;
};

TEST_F(SliderTest, PointToValueInValueSteps) {
  // Starts at 40 so that the first case, which expects 0, has to change the value.
  SmartPtr<HSlider> s = makeSlider(40);
  // The value is the nearest step for the offset: 74 gives (74 - 8) * 255 / 133 = 126.5, so 127,
  // and 84 gives 145.7, so 146. Offsets outside 8..141 end at the minimum or maximum.
  const struct {
    int offset, value;
  } cases[] = {{-50, 0}, {7, 0}, {8, 0}, {74, 127}, {84, 146}, {140, 253}, {141, 255}, {400, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    // The offset itself is not held to the range, -50 and 400 come back as they are; the limit is
    // applied when the offset becomes a value.
    EXPECT_EQ(s->getTrackOffset(atOffset(c.offset)), c.offset);
    s->setValueFromPoint(atOffset(c.offset));
    EXPECT_EQ(s->getValue(), c.value);
  }
}

TEST_F(SliderTest, AFewStepSliderTakesTheValueNearestThePointer) {
  // Three values over 133 pixels: each stop 66.5 pixels apart.
  SmartPtr<HSlider> s(new HSlider(solid(nullptr, 150, 20, kGrey), solid(nullptr, 150, 20, kRed),
                                  solid(nullptr, 20, 20, Color(0, 0, 255, 255)), 7, 0, 2, 0));
  s->setRange(8, 141);
  s->setPositionInts(100, 50);
  // The value changes halfway between two stops, at 33.25 and 99.75 pixels past the start: offset
  // 41 is 33 pixels in and still gives 0, 42 gives 1, 107 gives 1 and 108 gives 2.
  const struct {
    int offset, value;
  } cases[] = {{8, 0}, {41, 0}, {42, 1}, {74, 1}, {107, 1}, {108, 2}, {141, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    s->setValueFromPoint(atOffset(c.offset));
    EXPECT_EQ(s->getValue(), c.value);
  }
  // A press on the thumb at each stop leaves it there.
  for (int v = 0; v <= 2; ++v) {
    s->setValue(v);
    // The middle stop lies at 66.5 pixels, which a whole pixel can't hold. On either side of it
    // the nearest value is still 1, so placing the thumb and reading it back agree.
    const Point thumb = s->getThumb()->getPosition();
    s->setValueFromPoint(thumb);
    EXPECT_EQ(s->getValue(), v);
  }
}

TEST_F(SliderTest, ThumbPlacementAndBarDrawing) {
  SmartPtr<HSlider> s = makeSlider(0);
  // Half the 20 pixel thumb and the range start of 8 are added to the slider's x: 100 + 10 + 8.
  // Across the track the thumb sits in the middle of the bar, 50 + 10.
  EXPECT_EQ(thumbAt(s), std::make_pair(118, 60));
  EXPECT_EQ(s->getThumb()->getImage()->getInsX(), 10);  // centred
  EXPECT_EQ(s->getHitTestMode(), Sprite::HIT_CONTENT);
  s->setValue(255);
  EXPECT_EQ(thumbAt(s), std::make_pair(251, 60));
  s->setValue(127);
  EXPECT_EQ(thumbAt(s), std::make_pair(184, 60));
  // Moving the slider takes the thumb along.
  s->setPositionInts(0, 0);
  EXPECT_EQ(thumbAt(s), std::make_pair(84, 10));

  // The bar has room for the thumb at both ends; the full part reaches the
  // thumb's centre: 8 + 127 * 133 / 255 = 74 pixels past the half thumb.
  SmartPtr<Image> bar = s->getImage();
  ASSERT_EQ(std::make_pair(bar->getWidth(), bar->getHeight()), std::make_pair(170, 20));
  EXPECT_EQ(uitest::rgba(bar->getCanvasPixel(10, 5)), uitest::rgba(kRed));
  EXPECT_EQ(uitest::rgba(bar->getCanvasPixel(83, 5)), uitest::rgba(kRed));
  EXPECT_EQ(uitest::rgba(bar->getCanvasPixel(84, 5)), uitest::rgba(kGrey));
  EXPECT_EQ(uitest::rgba(bar->getCanvasPixel(159, 5)), uitest::rgba(kGrey));
  // The bar covers pixels 10 to 159; the last ten are room for the thumb and stay transparent.
  EXPECT_EQ(bar->getCanvasPixel(165, 5).a, 0);
  // A value beyond the maximum is drawn as it comes, the fill held to the bar.
  s->setValue(1000);
  // Unheld, the full part would be 8 + 1000 * 133 / 255 = 529 pixels long on a bar of 150. Its
  // last pixel is red, and setValue keeps the 1000, unlike setValueFromPoint, which stays between
  // minimum and maximum.
  EXPECT_EQ(uitest::rgba(s->getImage()->getCanvasPixel(159, 5)), uitest::rgba(kRed));
  EXPECT_EQ(s->getValue(), 1000);
}

TEST_F(SliderTest, ACallbackOnlyForAChangeInsideAMode) {
  SmartPtr<HSlider> loose = makeSlider(3);
  // A redraw gives the slider a new image object, so comparing the pointers tells whether one took
  // place.
  SmartPtr<Image> before = loose->getImage();
  loose->setValue(9);
  EXPECT_NE(loose->getImage(), before);
  EXPECT_EQ(loose->getCallbackTarget(), nullptr);

  SmartPtr<HSlider> s = addSlider(3);
  EXPECT_EQ(s->getCallbackTarget(), mode);
  // Adding the slider brings its thumb into the mode as a second control, on layer 1; removing the
  // slider below has to take it out again.
  EXPECT_TRUE(mode->hasControl(s->getThumb()));
  EXPECT_EQ(s->getThumb()->getLayer(), 1);
  before = s->getImage();
  // An equal value neither redraws the bar nor calls back, which is why the list further down
  // holds one record for two calls.
  s->setValue(3);
  EXPECT_EQ(s->getImage(), before);
  s->setValue(4);
  EXPECT_EQ(events, (apptest::Events{"cb 7 0 = 4"}));

  mode->removeSprite(s);
  EXPECT_FALSE(mode->hasSprite(s->getThumb()));
  EXPECT_EQ(s->getOwnerMode(), nullptr);
}

TEST_F(SliderTest, APressOnTheBarJumpsAndADragFollows) {
  SmartPtr<HSlider> s = addSlider(0);
  input([&] { platform->pushMouseMove(184, 60); });
  // The thumb still covers the pixels around 118, so this press meets the bare bar and the value
  // jumps to the pointer: 184 - 110 = 74, which is 127.
  input([&] { platform->pushMouseButtonDown(kLeft, 184, 60); });
  EXPECT_TRUE(s->isDragging());
  EXPECT_EQ(s->getValue(), 127);
  EXPECT_EQ(thumbAt(s), std::make_pair(184, 60));
  EXPECT_EQ(mode->getFocusControl().get(), s->getThumb().get());
  // The drag goes on far off the slider: the thumb holds the focus.
  input([&] { platform->pushMouseMove(250, 60); });
  EXPECT_EQ(s->getValue(), 253);
  // Offset 490 lies past the range end and gives the maximum; the y of 300 plays no part in a
  // horizontal slider.
  input([&] { platform->pushMouseMove(600, 300); });
  EXPECT_EQ(s->getValue(), 255);
  input([&] { platform->pushMouseMove(600, 310); });  // no change, no callback
  input([&] { platform->pushMouseButtonUp(kLeft, 600, 310); });
  EXPECT_FALSE(s->isDragging());
  EXPECT_TRUE(isNULL(mode->getFocusControl()));
  // Were the drag still on, offset 10 would give the value 4. The release has ended it, so 255
  // stays.
  input([&] { platform->pushMouseMove(120, 60); });
  EXPECT_EQ(s->getValue(), 255);
  EXPECT_EQ(callbacks(), (apptest::Events{"cb 7 0 = 127", "cb 7 0 = 253", "cb 7 0 = 255"}));
}

TEST_F(SliderTest, APressOnTheThumbKeepsItsGrabOffset) {
  SmartPtr<HSlider> s = addSlider(127);
  // The thumb's centre is at (184, 60), so this point is on the thumb, 3 pixels right of the
  // centre and 2 below it.
  input([&] { platform->pushMouseMove(187, 62); });
  input([&] { platform->pushMouseButtonDown(kRight, 187, 62); });
  EXPECT_TRUE(s->isDragging());
  EXPECT_EQ(s->getGrabOffset().x, 3.0f);
  EXPECT_EQ(s->getGrabOffset().y, 2.0f);
  // Taken as a plain point, 187 would be offset 77 and the value 132. The grab offset prevents
  // that jump on the press.
  EXPECT_EQ(s->getValue(), 127);  // no jump
  input([&] { platform->pushMouseMove(197, 62); });
  // The grab offset comes off first: 197 - 3 - 110 = 84, which gives 146.
  EXPECT_EQ(s->getValue(), 146);
  EXPECT_EQ(thumbAt(s), std::make_pair(194, 60));  // still 3 pixels left of the pointer
  input([&] { platform->pushMouseButtonUp(kRight, 197, 62); });
  EXPECT_FALSE(s->isDragging());
  EXPECT_EQ(s->getGrabOffset().x, 0.0f);
  EXPECT_TRUE(isNULL(mode->getFocusControl()));
  // The press itself changed no value, so the move accounts for the single callback. The right
  // button drags just as the left one does.
  EXPECT_EQ(callbacks(), (apptest::Events{"cb 7 0 = 146"}));
}

TEST_F(SliderTest, ThemeImagesRangeAndScale) {
  // With no slider settings in the theme, the blank fallback images serve: the range covers the
  // 100 pixel bar, and the image is 100 + 25 for the bar and its thumb.
  SmartPtr<HSlider> plain(new HSlider(1, 0, 10, 0));
  EXPECT_EQ(plain->getRangeStart(), 0);
  EXPECT_EQ(plain->getRangeEnd(), 100);
  EXPECT_EQ(plain->getImage()->getWidth(), 125);
  EXPECT_EQ(plain->getThumb()->getScaleX(), 1.0f);

  // These need names, because the theme file refers to its images by name.
  solid("se", 150, 20, kGrey);
  solid("sf", 150, 20, kRed);
  solid("st", 20, 20, kRed);
  useTheme("sliderimages se sf st\nsliderrange 8 141\nsliderscale 0.8 1.2\n");
  SmartPtr<HSlider> s(new HSlider(1, 0, 255, 0));
  EXPECT_EQ(std::make_pair(s->getRangeStart(), s->getRangeEnd()), std::make_pair(8, 141));
  // The end room is reckoned from the unscaled thumb, 150 + 20; with the scale of 0.8 it would
  // come to 166.
  EXPECT_EQ(s->getImage()->getWidth(), 170);
  // The first scale belongs to the minimum value and the second to the maximum, for both
  // directions.
  EXPECT_FLOAT_EQ(s->getThumb()->getScaleX(), 0.8f);
  s->setValue(255);
  EXPECT_FLOAT_EQ(s->getThumb()->getScaleX(), 1.2f);
  EXPECT_FLOAT_EQ(s->getThumb()->getScaleY(), 1.2f);
}

TEST_F(SliderTest, FrontBackTintsFromTheGradient) {
  // Red holds the column and green its complement, so a tint tells exactly which pixel of the
  // gradient was read.
  picture("grad", 256, 1, false, [](int x, int) { return Color(x, 255 - x, 0, 255); });
  useTheme("sliderstyle frontback grad\n");
  SmartPtr<HSlider> s(new HSlider(solid(nullptr, 150, 20, kGrey), solid(nullptr, 150, 20, kRed),
                                  solid(nullptr, 20, 20, kRed), 1, 0, 255, 0));
  EXPECT_EQ(s->getStyle(), SliderBase::STYLE_FRONTBACK);
  EXPECT_EQ(s->getImage()->getWidth(), 150);  // the front image itself
  // The value's share of the span picks the column. Values outside the span, such as 300 and -20,
  // take the last or first column instead of reading beyond the picture.
  const struct {
    int value;
    int pixel;
  } cases[] = {{0, 0}, {128, 128}, {255, 255}, {300, 255}, {-20, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    s->setValue(c.value);
    EXPECT_EQ(uitest::rgba(s->getTint()), uitest::rgba(Color(c.pixel, 255 - c.pixel, 0, 255)));
  }
  // A change of style rebuilds the image at once, back to the composed bar with room for the
  // thumb.
  s->setStyle(SliderBase::STYLE_EMPTYFULL);
  EXPECT_EQ(s->getImage()->getWidth(), 170);
}

TEST_F(SliderTest, WithoutSpanTheSliderKeepsItsMinimumAtTheRangeStart) {
  // Minimum and maximum are equal, so there is no span to divide by; both directions of the
  // conversion have to handle that.
  SmartPtr<HSlider> flat(new HSlider(solid(nullptr, 150, 20, kGrey), solid(nullptr, 150, 20, kRed),
                                     solid(nullptr, 20, 20, kRed), 1, 5, 5, 5));
  flat->setRange(8, 141);
  flat->setPositionInts(100, 50);
  flat->setValueFromPoint(atOffset(90));
  EXPECT_EQ(flat->getValue(), 5);
  EXPECT_EQ(thumbAt(flat), std::make_pair(118, 60));

  SmartPtr<HSlider> s = makeSlider(100);
  // Here the values have a span but the track has no length. The thumb stays at 110 + 20 = 130
  // whatever the value, and a point gives the minimum.
  s->setRange(20, 20);
  EXPECT_EQ(thumbAt(s), std::make_pair(130, 60));
  s->setValueFromPoint(atOffset(90));
  EXPECT_EQ(s->getValue(), 0);
  EXPECT_EQ(thumbAt(s), std::make_pair(130, 60));
}

// Ranges a theme or puzzle script gives at the ends of int: the thumb stays
// on its side of the slider, far out, and the bar draws whole or empty.
TEST_F(SliderTest, RangesAtTheEndsOfIntPlaceTheThumbFarOutOnItsSide) {
  // From INT32_MIN to INT32_MAX the track is longer than an int can count, so the sums need a
  // wider type. The thumb's distance is held to 2^24 pixels, up to which a float keeps each whole
  // number exact.
  const struct {
    int start, end, value;
    bool fullBar;
    int thumbX;
  } cases[] = {
      {80, INT32_MIN, 255, false, -(1 << 24)},
      {INT32_MIN, INT32_MAX, 255, true, 1 << 24},
      {INT32_MAX, INT32_MIN, 0, true, 1 << 24},
      {0, INT32_MAX, INT32_MAX, true, 1 << 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.end));
    SmartPtr<HSlider> s = makeSlider(0);
    s->setRange(c.start, c.end);
    s->setValue(c.value);
    EXPECT_EQ(thumbAt(s), std::make_pair(100 + c.thumbX, 60));
    EXPECT_EQ(uitest::rgba(s->getImage()->getCanvasPixel(159, 5)), uitest::rgba(c.fullBar ? kRed : kGrey));
    // A click must still give a value within 0..255 on such a track, however coarse the steps are.
    s->setValueFromPoint(atOffset(70));
    EXPECT_GE(s->getValue(), 0);
    EXPECT_LE(s->getValue(), 255);
  }
  // A slider placed at the end of int keeps its thumb there.
  SmartPtr<HSlider> s = makeSlider(255);
  // Adding the half thumb and the track offset to INT32_MAX must not wrap round to the other side.
  // Near the lower end floats lie 128 apart, so the 10 pixels of half the bar's height can be
  // lost, hence the inequality.
  s->setPositionInts(INT32_MAX, INT32_MIN);
  EXPECT_EQ(thumbAt(s).first, INT32_MAX);
  EXPECT_LE(thumbAt(s).second, INT32_MIN + 10);  // a float holds the place
}

TEST_F(SliderTest, AVerticalSliderRunsTopToBottom) {
  SmartPtr<VSlider> s(new VSlider(solid(nullptr, 20, 150, kGrey), solid(nullptr, 20, 150, kRed),
                                  solid(nullptr, 30, 10, kRed), 1, 0, 255, 0));
  EXPECT_EQ(std::make_pair(s->getRangeStart(), s->getRangeEnd()), std::make_pair(0, 150));
  s->setRange(8, 141);
  s->setPositionInts(100, 50);
  // The room is added along the track, 150 + 10; the width stays that of the bar although the
  // thumb is wider.
  EXPECT_EQ(std::make_pair(s->getImage()->getWidth(), s->getImage()->getHeight()), std::make_pair(20, 160));
  EXPECT_EQ(thumbAt(s), std::make_pair(110, 63));
  // The track runs along y here, 63 - 50 - 5 = 8, and the x of the point is ignored.
  EXPECT_EQ(s->getTrackOffset(Point(0.0f, 63.0f)), 8);
  s->setValueFromPoint(Point(0.0f, 50 + 5 + 74));
  EXPECT_EQ(s->getValue(), 127);
  EXPECT_EQ(thumbAt(s), std::make_pair(110, 129));
  EXPECT_EQ(uitest::rgba(s->getImage()->getCanvasPixel(5, 5 + 73)), uitest::rgba(kRed));
  EXPECT_EQ(uitest::rgba(s->getImage()->getCanvasPixel(5, 5 + 74)), uitest::rgba(kGrey));
}

// Pictures with an alpha channel, as loaded from files: the bar composed
// into the new blank image takes their alpha, so it is not left transparent.
TEST_F(SliderTest, ABarOfAlphaPicturesKeepsTheirAlpha) {
  const Color halfGreen(0, 255, 0, 128);
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    const int w = vertical ? 20 : 150, h = vertical ? 150 : 20;
    // The empty picture changes colour at its pixel 100, so the checks see both an opaque and a
    // half transparent part of it beyond the filled 74 pixels.
    SmartPtr<Image> empty = picture(nullptr, w, h, true, [&](int x, int y) {
      return (vertical ? y : x) < 100 ? kGrey : halfGreen;
    });
    SmartPtr<Image> full = solid(nullptr, w, h, kRed, true);
    SmartPtr<Image> thumb = solid(nullptr, 20, 20, Color(0, 0, 255, 255), true);
    SmartPtr<SliderBase> s;
    if (vertical)
      s = new VSlider(empty, full, thumb, 1, 0, 255, 127);
    else
      s = new HSlider(empty, full, thumb, 1, 0, 255, 127);
    s->setRange(8, 141);
    // 8 + 127 * 133 / 255 = 74 filled pixels past the half thumb.
    auto at = [&](int along) {
      return uitest::rgba(vertical ? s->getImage()->getCanvasPixel(5, along) : s->getImage()->getCanvasPixel(along, 5));
    };
    EXPECT_EQ(at(10), uitest::rgba(kRed));
    EXPECT_EQ(at(10 + 73), uitest::rgba(kRed));
    EXPECT_EQ(at(10 + 74), uitest::rgba(kGrey));
    EXPECT_EQ(at(10 + 99), uitest::rgba(kGrey));
    EXPECT_EQ(at(10 + 100), uitest::rgba(halfGreen));
    EXPECT_EQ(at(10 + 149), uitest::rgba(halfGreen));
    EXPECT_EQ(at(165), uitest::rgba(Color(0, 0, 0, 0)));
  }
}

}  // namespace
