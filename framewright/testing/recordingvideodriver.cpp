/*
 * Answers a video driver's calls from plain fields and writes the state-changing ones to a text
 * log that tests compare. Mode changes all end in setVideoMode, the one place that stores size and
 * flags, so setFullscreen and setColorDepth leave two lines each: their own, then the mode line.
 * Queries are not logged, and render is only counted. Images are kept as bare pointers for
 * comparison.
 */
#include "testing/recordingvideodriver.h"

#include <cstdarg>
#include <cstdio>

#include "qel2/trace.h"

namespace {
// GCC accepts the attribute on a declaration but not on a definition, hence the separate line. It
// makes the compiler check the arguments against the format.
std::string formatCall(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatCall(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 511 characters, and vsnprintf still ends it with a zero.
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}
}  // namespace

RecordingVideoDriver::RecordingVideoDriver() {}

RecordingVideoDriver::~RecordingVideoDriver() {}

void RecordingVideoDriver::record(const std::string& call) { m_calls.push_back(call); }

void RecordingVideoDriver::init(Qel::SmartPtr<Image> icon) {
  QTRACE();
  m_pIcon = icon.get();
  m_bInitialised = true;
  record(icon.get() ? "init icon" : "init");
}

void RecordingVideoDriver::shutdown() {
  QTRACE();
  // Only this flag is reset: size, mode flags, counters and log survive a shutdown.
  m_bInitialised = false;
  record("shutdown");
}

const char* RecordingVideoDriver::getName() {
  QTRACE();
  return "Recording Video Driver";
}

bool RecordingVideoDriver::isAvailable() {
  QTRACE();
  return true;
}

void RecordingVideoDriver::onAppActivate() {
  QTRACE();
  record("onAppActivate");
}

void RecordingVideoDriver::onAppDeactivate() {
  QTRACE();
  record("onAppDeactivate");
}

bool RecordingVideoDriver::setVideoMode(int width, int height, int flags) {
  QTRACE();
  record(formatCall("setVideoMode %d %d 0x%02x", width, height, flags));
  // A refused mode is in the log but leaves the old size and flags, so isFullscreen and
  // getColorDepth go on describing the previous mode.
  if (!m_bModeResult) return false;
  m_iWidth = width;
  m_iHeight = height;
  m_iModeFlags = flags;
  return true;
}

bool RecordingVideoDriver::isFullscreen() {
  QTRACE();
  return (m_iModeFlags & MODE_FULLSCREEN) != 0;
}

void RecordingVideoDriver::setFullscreen(bool on) {
  QTRACE();
  record(on ? "setFullscreen 1" : "setFullscreen 0");
  // Changes the one bit and keeps the others, so the colour depth survives the switch. The result
  // of setVideoMode is dropped; a refusal shows only in isFullscreen.
  int flags = on ? (m_iModeFlags | MODE_FULLSCREEN) : (m_iModeFlags & ~MODE_FULLSCREEN);
  setVideoMode(m_iWidth, m_iHeight, flags);
}

int RecordingVideoDriver::getColorDepth() {
  QTRACE();
  int bits = bitsFromDepthCode(m_iModeFlags);
  return bits ? bits : 32;
}

bool RecordingVideoDriver::setColorDepth(int bits) {
  QTRACE();
  record(formatCall("setColorDepth %d", bits));
  // The old depth code must be masked out first, or its bits would mix with the new one. The other
  // flags, such as fullscreen, stay.
  return setVideoMode(m_iWidth, m_iHeight, (m_iModeFlags & ~MODE_DEPTH_MASK) | depthCodeFromBits(bits));
}

VideoPixelFormat RecordingVideoDriver::getOpaqueFormat() {
  QTRACE();
  // The colour masks match those of the alpha format, which adds only the top byte, 0xFF000000.
  return VideoPixelFormat{24, 0, 0x000000FFu, 0x0000FF00u, 0x00FF0000u};
}

VideoPixelFormat RecordingVideoDriver::getAlphaFormat() {
  QTRACE();
  return VideoPixelFormat{32, 0xFF000000u, 0x000000FFu, 0x0000FF00u, 0x00FF0000u};
}

void RecordingVideoDriver::setCaption(const char* text) {
  QTRACE();
  // Null counts as an empty caption. The line is joined directly, not through formatCall, so a
  // long caption is logged whole.
  m_sCaption = text ? text : "";
  record("setCaption " + m_sCaption);
}

void RecordingVideoDriver::iconify() {
  QTRACE();
  record("iconify");
}

void RecordingVideoDriver::render() {
  QTRACE();
  // Counted before the hook runs, so the hook sees the current frame in getRenderCount.
  ++m_iRenderCount;
  // A copy: the hook may take itself away.
  if (std::function<void()> hook = whileRendering) hook();
}

void RecordingVideoDriver::present() {
  QTRACE();
  ++m_iPresentCount;
  record("present");
}

void RecordingVideoDriver::clear(Color color) {
  QTRACE();
  m_clearColors.push_back(color);
  record(formatCall("clear %d %d %d %d", color.r, color.g, color.b, color.a));
}

void RecordingVideoDriver::clearTo(Color color) {
  QTRACE();
  // Logged as "clear" and added to the clear colours, so the log doesn't tell the two calls apart.
  clear(color);
}

int RecordingVideoDriver::getWidth() {
  QTRACE();
  return m_iWidth;
}

int RecordingVideoDriver::getHeight() {
  QTRACE();
  return m_iHeight;
}

void RecordingVideoDriver::getSize(int& width, int& height) {
  QTRACE();
  width = m_iWidth;
  height = m_iHeight;
}

void RecordingVideoDriver::setCursorImage(Qel::SmartPtr<Image> image) {
  QTRACE();
  m_pCursorImage = image.get();
  record(image.get() ? "setCursorImage image" : "setCursorImage null");
}

Qel::SmartPtr<Sprite> RecordingVideoDriver::getCursorSprite() {
  QTRACE();
  return m_pCursorSprite;
}

void RecordingVideoDriver::showCursor(bool show) {
  QTRACE();
  m_bCursorShown = show;
  record(show ? "showCursor 1" : "showCursor 0");
}

bool RecordingVideoDriver::isCursorShown() {
  QTRACE();
  return m_bCursorShown;
}

void RecordingVideoDriver::setCustomCursor(bool on) {
  QTRACE();
  m_bCustomCursor = on;
  record(on ? "setCustomCursor 1" : "setCustomCursor 0");
}

bool RecordingVideoDriver::isCustomCursor() {
  QTRACE();
  return m_bCustomCursor;
}

void RecordingVideoDriver::setViewOrigin(int x, int y) {
  QTRACE();
  m_iViewOriginX = x;
  m_iViewOriginY = y;
  record(formatCall("setViewOrigin %d %d", x, y));
}

void RecordingVideoDriver::prepareImage(Image* image) {
  QTRACE();
  // An image prepared twice is listed twice. The log line doesn't say which image it was; the list
  // does, in call order.
  m_preparedImages.push_back(image);
  record("prepareImage");
}
