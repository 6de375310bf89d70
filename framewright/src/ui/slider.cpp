#include "ui/slider.h"

#include <cmath>
#include <cstdint>

#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/rect.h"
#include "qel2/trace.h"
#include "ui/theme.h"

namespace {

// Ranges and values come from themes and puzzle scripts: their differences
// and products are taken in 64 bits, and what goes back to an int is held
// to its range.
int64_t difference(int a, int b) { return static_cast<int64_t>(a) - b; }

int toInt(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

int64_t toInt64(float v) {
  constexpr float kEnd = 4611686018427387904.0f;  // 2^62
  if (!(v < kEnd)) return v > 0 ? static_cast<int64_t>(kEnd) : 0;
  if (!(v > -kEnd)) return -static_cast<int64_t>(kEnd);
  return static_cast<int64_t>(v);
}

int toInt(float v) { return toInt(toInt64(v)); }

// a * b / c, rounded toward zero as integers are; c is not 0.
int64_t scaled(int64_t a, int64_t b, int64_t c) {
  int64_t product;
  if (!__builtin_mul_overflow(a, b, &product)) return product / c;
  long double q = static_cast<long double>(a) * static_cast<long double>(b) / static_cast<long double>(c);
  if (q > static_cast<long double>(INT64_MAX)) return INT64_MAX;
  if (q < static_cast<long double>(INT64_MIN)) return INT64_MIN;
  return static_cast<int64_t>(q);
}

GameApp* app() { return GameApp::getInstance(); }

}  // namespace

using Qel::SmartPtr;

// ---------------------------------------------------------------------------
// Thumb

SliderThumb::SliderThumb(SliderBase* slider, SmartPtr<Image> image) : Control(0, 0, 0, true), m_pSlider(slider) {
  setImage(image);
}

bool SliderThumb::onMouseButtonDown(int button) {
  QTRACE();
  setTakesFocus(true);
  setFocus();
  return m_pSlider ? m_pSlider->onMouseButtonDown(button) : true;
}

bool SliderThumb::onMouseButtonUp(int button) {
  QTRACE();
  if (isFocused()) releaseFocus();
  setTakesFocus(false);
  return m_pSlider ? m_pSlider->onMouseButtonUp(button) : true;
}

void SliderThumb::onMouseMove(int x, int y) {
  if (m_pSlider) m_pSlider->onMouseMove(x, y);
}

// ---------------------------------------------------------------------------
// Base

SliderBase::ThemeImages::ThemeImages() { app()->getTheme()->getSliderImages(empty, full, thumb); }

SliderBase::SliderBase(SmartPtr<Image> empty, SmartPtr<Image> full, SmartPtr<Image> thumb, int callbackId,
                       int minValue, int maxValue, int value)
    : Control(0, 0, 0, true),
      m_pFullImage(full),
      m_pEmptyImage(empty),
      m_pThumbImage(thumb),
      m_nMinValue(minValue),
      m_nMaxValue(maxValue),
      m_nValue(value) {
  setCallback(nullptr, callbackId, 0);
}

SliderBase::~SliderBase() {
  if (m_pThumb) m_pThumb->forgetSlider();
}

void SliderBase::init() {
  QTRACE();
  setHitTestMode(HIT_CONTENT);
  SmartPtr<Theme> theme = app()->getTheme();
  theme->getSliderScale(m_fScaleMin, m_fScaleMax);
  m_pThumbImage->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
  m_pThumb = new SliderThumb(this, m_pThumbImage);
  m_nStyle = theme->getSliderStyle();
  if (m_nStyle == STYLE_FRONTBACK) m_pGradientImage = app()->getImage(theme->getSliderStyleName().getChars());
  // The kind draws once its range is known.
}

void SliderBase::initRangeAlong(bool vertical) {
  int start = -1, end = -1;
  app()->getTheme()->getSliderRange(start, end);
  if (start == -1) {
    start = 0;
    end = m_pFullImage->getExtent(vertical);
  }
  m_nRangeStart = start;
  m_nRangeEnd = end;
  updateAppearance();
}

void SliderBase::setValue(int v) {
  QTRACE();
  if (v == m_nValue) return;
  m_nValue = v;
  updateAppearance();
  if (getOwnerMode()) triggerCallback();
}

void SliderBase::setRange(int start, int end) {
  m_nRangeStart = start;
  m_nRangeEnd = end;
  updateAppearance();
}

void SliderBase::setStyle(int style) {
  m_nStyle = style;
  updateAppearance();
}

float SliderBase::fraction() const {
  // A slider without span stays at its start.
  if (m_nMaxValue == m_nMinValue) return 0.0f;
  return static_cast<float>(difference(m_nValue, m_nMinValue)) /
         static_cast<float>(difference(m_nMaxValue, m_nMinValue));
}

void SliderBase::setValueFromPoint(const Point& p) {
  QTRACE();
  const int64_t span = difference(m_nMaxValue, m_nMinValue);
  const int64_t range = difference(m_nRangeEnd, m_nRangeStart);
  int v = m_nMinValue;
  if (span != 0 && range != 0) {
    const int c = getTrackOffset(p);
    // Half a value step in pixels rounds to the nearest value, so a press
    // on the thumb leaves it where it is.
    const float t =
        static_cast<float>(range) / static_cast<float>(2 * span) + static_cast<float>(difference(c, m_nRangeStart));
    const float u = static_cast<float>(span) * t;
    v = toInt(std::floor(u / static_cast<float>(range)) + static_cast<float>(m_nMinValue));
    if (v < m_nMinValue) v = m_nMinValue;
    if (v > m_nMaxValue) v = m_nMaxValue;
  }
  setValue(v);
}

int SliderBase::trackOffsetAlong(const Point& p, bool vertical) {
  const float along = vertical ? p.y - static_cast<float>(getY()) : p.x - static_cast<float>(getX());
  return static_cast<int>(along - static_cast<float>(m_pThumbImage->getExtent(vertical) / 2));
}

void SliderBase::placeThumbAlong(bool vertical) {
  if (!m_pThumb) return;
  const float f = fraction();
  // A thumb placed far outside any screen stays there, clear of int's end.
  constexpr int64_t kFar = 1 << 24;
  const int64_t along = m_nRangeStart +
                        toInt64(static_cast<float>(difference(m_nRangeEnd, m_nRangeStart)) * f) +
                        m_pThumbImage->getExtent(vertical) / 2;
  const int place = static_cast<int>(along > kFar ? kFar : along < -kFar ? -kFar : along);
  const int across = notNULL(getImage()) ? getImage()->getExtent(!vertical) / 2 : 0;
  // The slider itself may stand anywhere a script puts it.
  const int x = toInt(static_cast<int64_t>(getX()) + (vertical ? across : place));
  const int y = toInt(static_cast<int64_t>(getY()) + (vertical ? place : across));
  m_pThumb->setPositionInts(x, y);
  if (m_pThumb->getOwnerMode() && m_pThumb->getLayer() != getLayer() + 1) m_pThumb->setLayer(getLayer() + 1);
  m_pThumb->setScale(m_fScaleMin + (m_fScaleMax - m_fScaleMin) * f);
}

void SliderBase::drawAlong(bool vertical) {
  QTRACE();
  if (m_nStyle == STYLE_EMPTYFULL) {
    const int half = m_pThumbImage->getExtent(vertical) / 2;
    const int extra = m_pThumbImage->getExtent(vertical);
    const int ew = m_pEmptyImage->getWidth(), eh = m_pEmptyImage->getHeight();
    SmartPtr<Image> bar = vertical ? app()->createImage(ew, extra + eh, true) : app()->createImage(ew + extra, eh, true);
    const int x = vertical ? 0 : half, y = vertical ? half : 0;
    // blitRect composites pictures with alpha, so the blank bar takes their
    // alpha; blendFrom would leave it transparent.
    bar->blitRect(m_pEmptyImage.get(), Rect(0, 0, ew, eh), x, y);
    int64_t along = m_nRangeStart;
    if (m_nMaxValue != m_nMinValue)
      along += scaled(difference(m_nValue, m_nMinValue), difference(m_nRangeEnd, m_nRangeStart),
                      difference(m_nMaxValue, m_nMinValue));
    // A value outside the range draws no more than the whole bar.
    const int fullLength = m_pFullImage->getExtent(vertical);
    const int filled = along > fullLength ? fullLength : toInt(along);
    if (filled > 0) {
      const Rect part = vertical ? Rect(0, 0, m_pFullImage->getWidth(), filled) : Rect(0, 0, filled, m_pFullImage->getHeight());
      bar->blitRect(m_pFullImage.get(), part, x, y);
    }
    setImage(bar);
  } else {
    setImage(m_pFullImage);
    if (notNULL(m_pGradientImage)) {
      const int length = m_pGradientImage->getExtent(vertical);
      float pos = static_cast<float>(length) * fraction();
      if (!(pos < static_cast<float>(length - 1))) pos = static_cast<float>(length - 1);
      if (pos < 0.0f) pos = 0.0f;
      const int at = static_cast<int>(pos);
      setTint(vertical ? m_pGradientImage->getCanvasPixel(0, at) : m_pGradientImage->getCanvasPixel(at, 0));
    }
  }
  placeThumb();
}

void SliderBase::refresh() {
  Control::refresh();
  placeThumb();
}

void SliderBase::onAddedToMode() {
  QTRACE();
  GameMode* mode = getOwnerMode();
  if (!mode) return;
  setCallbackTarget(mode);
  mode->addControl(m_pThumb);
  placeThumb();
}

void SliderBase::detach() {
  QTRACE();
  if (GameMode* mode = getOwnerMode()) mode->removeSprite(m_pThumb);
  Control::detach();
}

bool SliderBase::onMouseButtonDown(int) {
  QTRACE();
  m_bDragging = true;
  const Point m = app()->getMousePoint();
  m_grabOffset = m_pThumb->hitTestBounds(m) ? m - m_pThumb->getPosition() : Point();
  setValueFromPoint(m - m_grabOffset);
  m_pThumb->setTakesFocus(true);
  m_pThumb->setFocus();
  return true;
}

bool SliderBase::onMouseButtonUp(int) {
  QTRACE();
  if (m_pThumb->isFocused()) m_pThumb->releaseFocus();
  m_pThumb->setTakesFocus(false);
  m_bDragging = false;
  m_grabOffset = Point();
  return true;
}

void SliderBase::onMouseMove(int x, int y) {
  if (m_bDragging) setValueFromPoint(Point(static_cast<float>(x), static_cast<float>(y)) - m_grabOffset);
}

// ---------------------------------------------------------------------------
// Kinds

HSlider::HSlider(SmartPtr<Image> empty, SmartPtr<Image> full, SmartPtr<Image> thumb, int callbackId, int minValue,
                 int maxValue, int value)
    : SliderBase(empty, full, thumb, callbackId, minValue, maxValue, value) {
  init();
}

HSlider::HSlider(int callbackId, int minValue, int maxValue, int value)
    : HSlider(ThemeImages(), callbackId, minValue, maxValue, value) {}

HSlider::HSlider(const ThemeImages& images, int callbackId, int minValue, int maxValue, int value)
    : HSlider(images.empty, images.full, images.thumb, callbackId, minValue, maxValue, value) {}

void HSlider::init() {
  SliderBase::init();
  initRangeAlong(false);
}

void HSlider::updateAppearance() { drawAlong(false); }
int HSlider::getTrackOffset(const Point& p) { return trackOffsetAlong(p, false); }
void HSlider::placeThumb() { placeThumbAlong(false); }

VSlider::VSlider(SmartPtr<Image> empty, SmartPtr<Image> full, SmartPtr<Image> thumb, int callbackId, int minValue,
                 int maxValue, int value)
    : SliderBase(empty, full, thumb, callbackId, minValue, maxValue, value) {
  init();
}

VSlider::VSlider(int callbackId, int minValue, int maxValue, int value)
    : VSlider(ThemeImages(), callbackId, minValue, maxValue, value) {}

VSlider::VSlider(const ThemeImages& images, int callbackId, int minValue, int maxValue, int value)
    : VSlider(images.empty, images.full, images.thumb, callbackId, minValue, maxValue, value) {}

void VSlider::init() {
  SliderBase::init();
  initRangeAlong(true);
}

void VSlider::updateAppearance() { drawAlong(true); }
int VSlider::getTrackOffset(const Point& p) { return trackOffsetAlong(p, true); }
void VSlider::placeThumb() { placeThumbAlong(true); }
