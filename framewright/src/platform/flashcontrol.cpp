/*
 * Hosts a Flash control that draws into memory and turns its frames into sprite images.
 * FlashHost::create obtains the control from the installed factory, configures it, loads the movie
 * and reads its size straight from the SWF header; draw then renders into bitmaps the host keeps,
 * recovering alpha from two renderings where it can. In the other direction the control calls back
 * through queryInterface and call, which answer mostly from fixed tables. Only an invalidate
 * request leads from there back into draw.
 */
#include "platform/flashcontrol.h"

#include <cstring>

#include "core/gameapp.h"
#include "graphics/sprite.h"
#include "platform/ivideodriver.h"
#include "platform/userfolder.h"
#include "qel2/error.h"
#include "qel2/file.h"
#include "qel2/trace.h"
#include "qel2/zstream.h"

using Qel::SmartPtr;
using Qel::String;

IFlashControl::~IFlashControl() {}

IFlashSite::~IFlashSite() {}

namespace {

// A function-local static is built at first use, so a factory can be installed even while other
// static objects are still being initialised.
FlashControlFactory& installedFactory() {
  static FlashControlFactory factory;
  return factory;
}

// One fixed reply: the status code that FlashHost::call gives for an interface and operation. A
// pair that is not in the table is answered as not implemented.
struct Answer {
  const char* interfaceName;
  const char* operation;
  int32_t result;
};

constexpr int32_t kOk = IFlashSite::RESULT_OK;
constexpr int32_t kFalse = IFlashSite::RESULT_FALSE;
constexpr int32_t kNotImpl = IFlashSite::RESULT_NOT_IMPLEMENTED;
constexpr int32_t kNoInterface = IFlashSite::RESULT_NO_INTERFACE;

const Answer kAnswers[] = {
    {"IOleClientSite", "SaveObject", kNotImpl},
    {"IOleClientSite", "GetMoniker", kNotImpl},
    {"IOleClientSite", "GetContainer", kNoInterface},
    {"IOleClientSite", "ShowObject", kOk},
    {"IOleClientSite", "OnShowWindow", kNotImpl},
    {"IOleClientSite", "RequestNewObjectLayout", kNotImpl},
    {"IOleInPlaceSiteWindowless", "ContextSensitiveHelp", kNotImpl},
    {"IOleInPlaceSiteWindowless", "CanInPlaceActivate", kOk},
    {"IOleInPlaceSiteWindowless", "OnInPlaceActivate", kOk},
    {"IOleInPlaceSiteWindowless", "OnUIActivate", kOk},
    {"IOleInPlaceSiteWindowless", "GetWindowContext", kOk},
    {"IOleInPlaceSiteWindowless", "Scroll", kNotImpl},
    {"IOleInPlaceSiteWindowless", "OnUIDeactivate", kOk},
    {"IOleInPlaceSiteWindowless", "OnInPlaceDeactivate", kOk},
    {"IOleInPlaceSiteWindowless", "DiscardUndoState", kNotImpl},
    {"IOleInPlaceSiteWindowless", "DeactivateAndUndo", kNotImpl},
    {"IOleInPlaceSiteWindowless", "OnPosRectChange", kOk},
    {"IOleInPlaceSiteWindowless", "OnInPlaceActivateEx", kOk},
    {"IOleInPlaceSiteWindowless", "OnInPlaceDeactivateEx", kFalse},
    {"IOleInPlaceSiteWindowless", "RequestUIActivate", kFalse},
    {"IOleInPlaceSiteWindowless", "CanWindowlessActivate", kOk},
    {"IOleInPlaceSiteWindowless", "GetCapture", kFalse},
    {"IOleInPlaceSiteWindowless", "SetCapture", kFalse},
    {"IOleInPlaceSiteWindowless", "GetFocus", kOk},
    {"IOleInPlaceSiteWindowless", "SetFocus", kOk},
    {"IOleInPlaceSiteWindowless", "GetDC", kFalse},
    {"IOleInPlaceSiteWindowless", "ReleaseDC", kFalse},
    {"IOleInPlaceSiteWindowless", "InvalidateRgn", kOk},
    {"IOleInPlaceSiteWindowless", "ScrollRect", kNotImpl},
    {"IOleInPlaceSiteWindowless", "AdjustRect", kFalse},
    {"IOleInPlaceSiteWindowless", "OnDefWindowMessage", kFalse},
    {"IOleInPlaceFrame", "ContextSensitiveHelp", kNotImpl},
    {"IOleInPlaceFrame", "GetBorder", kNotImpl},
    {"IOleInPlaceFrame", "RequestBorderSpace", kNotImpl},
    {"IOleInPlaceFrame", "SetBorderSpace", kNotImpl},
    {"IOleInPlaceFrame", "SetActiveObject", kOk},
    {"IOleInPlaceFrame", "InsertMenus", kNotImpl},
    {"IOleInPlaceFrame", "SetMenu", kOk},
    {"IOleInPlaceFrame", "RemoveMenus", kNotImpl},
    {"IOleInPlaceFrame", "SetStatusText", kOk},
    {"IOleInPlaceFrame", "EnableModeless", kOk},
    {"IOleInPlaceFrame", "TranslateAccelerator", kNotImpl},
    {"IStorage", "SetClass", kOk},
    {"_IShockwaveFlashEvents", "GetTypeInfoCount", kNotImpl},
    {"_IShockwaveFlashEvents", "GetTypeInfo", kNotImpl},
    {"_IShockwaveFlashEvents", "GetIDsOfNames", kNotImpl},
    {"_IShockwaveFlashEvents", "Invoke", kOk},
    {"IServiceProvider", "QueryService", kNoInterface},
};

// The interfaces the host answers for, by name or interface id.
const char* const kOffered[] = {
    "IUnknown",
    "IOleInPlaceSite",
    "IOleInPlaceSiteEx",
    "IOleInPlaceSiteWindowless",
    "IOleInPlaceFrame",
    "IStorage",
    "_IShockwaveFlashEvents",
    "{D27CDB6D-AE6D-11CF-96B8-444553540000}",
    "IServiceProvider",
    "{6D5140C1-7436-11CE-8034-00AA006009FA}",
};

}  // namespace

IFlashControl* createFlashControl(const char* classId) {
  QTRACE();
  FlashControlFactory& factory = installedFactory();
  // An empty std::function tests false, so installing one brings back the null result below.
  if (factory) return factory(classId);
  // No Flash control exists for this platform.
  return nullptr;
}

void setFlashControlFactory(FlashControlFactory factory) { installedFactory() = std::move(factory); }

// --- the SWF header ---

int readSignedBits(int count, int bitPos, const uint8_t* bytes, int byteCount) {
  // A zero-width field is 0, which also covers an empty header. More than 32 bits would not fit
  // the result.
  if (count <= 0 || count > 32) return 0;
  uint32_t v = 0;
  for (int i = 0; i < count; ++i) {
    int p = bitPos + i;
    int index = p >> 3;
    // Bit 0 is the top bit of byte 0: position 10 is in byte 1, shifted right by 5.
    uint32_t bit = index < byteCount ? (bytes[index] >> (7 - (p & 7))) & 1u : 0u;
    v = (v << 1) | bit;
  }
  // Extends the sign: the five bits 11110 read as 30, their top bit is set, and filling the bits
  // above gives -2. A full 32-bit field needs no filling, and shifting by 32 would be undefined.
  if (count < 32 && (v & (1u << (count - 1)))) v |= ~0u << count;
  return static_cast<int32_t>(v);
}

// The top five bits of the first byte give the width n of the four fields that follow: xMin, xMax,
// yMin, yMax. With n = 15 they start at bits 5, 20, 35 and 50. Coordinates are in twentieths of a
// pixel, so an xMin of 0 and an xMax of 11000 give a width of 550. Each edge is divided before
// subtracting, so fractions are cut off per edge.
void swfFrameSize(const uint8_t* bytes, int count, int* width, int* height) {
  int n = count > 0 ? bytes[0] >> 3 : 0;
  int xMin = readSignedBits(n, 5, bytes, count);
  int xMax = readSignedBits(n, 5 + n, bytes, count);
  int yMin = readSignedBits(n, 5 + 2 * n, bytes, count);
  int yMax = readSignedBits(n, 5 + 3 * n, bytes, count);
  *width = xMax / 20 - xMin / 20;
  *height = yMax / 20 - yMin / 20;
}

void readSwfMovieSize(const char* path, int* width, int* height) {
  QTRACE();
  SmartPtr<Qel::File> file(new Qel::File(path, 1));
  char signature[3] = {0, 0, 0};
  file->read(3, signature);
  // Ample for the rectangle: at the largest width, 31, it takes 5 + 4 * 31 = 129 bits, or 17
  // bytes.
  uint8_t bytes[256];
  std::memset(bytes, 0, sizeof(bytes));
  int got = 0;
  // A file shorter than its eight-byte head leaves got at 0, which makes the size 0 x 0 and keeps
  // FlashHost::draw from rendering.
  if (file->size() >= 8) {
    file->seek(8);
    // Compression starts only after the head, so the inflater is set up once the file stands at
    // byte 8. Any other signature is read as plain data. Both loops repeat because one read may
    // return less than asked.
    if (std::memcmp(signature, "CWS", 3) == 0) {
      Qel::ZStream zip(file.get(), -1);
      int n;
      while (got < 256 && (n = zip.read(256 - got, bytes + got)) > 0) got += n;
    } else {
      int n;
      while (got < 256 && (n = file->read(256 - got, bytes + got)) > 0) got += n;
    }
  }
  swfFrameSize(bytes, got, width, height);
}

// What the control left untouched differs by 255 in each colour and gets alpha 0; what it covered
// fully does not differ and gets 255. Half-covering red, 0x800000 over black and 0xFF7F7F over
// white, differs by 127 three times: 255 - 381 / 3 = 128. The colour stays as drawn over black, so
// it is already scaled by the coverage.
void recoverAlpha(uint32_t* onBlack, const uint32_t* onWhite, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t b = onBlack[i];
    uint32_t w = onWhite[i];
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8)
      sum += static_cast<uint8_t>(static_cast<uint8_t>(w >> shift) - static_cast<uint8_t>(b >> shift));
    uint32_t alpha = static_cast<uint32_t>(255 - sum / 3) & 0xFFu;
    onBlack[i] = (b & 0x00FFFFFFu) | alpha << 24;
  }
}

// --- the host ---

FlashHost::FlashHost() {}

FlashHost::~FlashHost() {
  QTRACE();
  if (m_pControl) {
    // Events are disconnected only if create got as far as connecting them, and before the control
    // is closed. The host owns the control, so this also cleans up after a create that failed
    // halfway.
    if (m_bEventsConnected) m_pControl->disconnectEvents();
    m_pControl->close();
    delete m_pControl;
  }
}

String FlashHost::moviePath() {
  QTRACE();
  // The name is resolved again at each call, through the application's resource lookup, so a
  // GameApp must exist by then.
  String resolved = GameApp::getInstance()->findResourceName(m_sMovie.getChars(), nullptr);
  if (resolved.length() == 0) QTHROWF(Qel::FatalErrorException, "Resource %s not found", m_sMovie.getChars());
  return getFullPath((getCurrentFolder() + resolved).getChars());
}

bool FlashHost::create(const char* classId, bool transparent, const char* movieName) {
  QTRACE();
  m_sClassId = classId ? classId : "";
  m_sMovie = movieName ? movieName : "";
  m_bTransparent = transparent;
  m_bLayered = transparent;
  // The host's own window: hidden, never painted, sized to the movie below.
  m_hWnd = 1;
  m_pControl = createFlashControl(m_sClassId.getChars());
  if (!m_pControl) return false;
  if (!m_pControl->setClientSite(this)) return false;
  // Only the windowless mode is given up here; m_bLayered keeps the request, so the image still
  // gets an alpha channel.
  if (m_bTransparent && !m_pControl->offersWindowless()) m_bTransparent = false;

  // The control is made: version, events and display properties.
  m_iVersion = m_pControl->getFlashVersion();
  // The major version is in bits 16 to 23: 0x00080016 gives 8, 0x00090000 gives 9. Exactly 8
  // selects the two-picture drawing.
  m_bVersion8 = ((m_iVersion >> 16) & 0xFF) == 8;
  if (!m_pControl->connectEvents()) return false;
  m_bEventsConnected = true;
  if (m_bTransparent) m_pControl->setProperty("WMode", "transparent");
  m_pControl->setProperty("Scale", "showAll");
  m_pControl->setProperty("BackgroundColor", "0");
  m_pControl->setProperty("EmbedMovie", "false");

  // The movie.
  m_pControl->setProperty("EmbedMovie", "true");
  if (!m_pControl->loadMovie(0, moviePath().getChars())) return false;
  m_pControl->play();

  // Until this point in a first create the size is 0 x 0, so an invalidate request from the
  // control draws nothing. It must be known before activate, where the control may ask to be
  // drawn.
  getMovieSize(&m_iWidth, &m_iHeight);
  return m_pControl->activate();
}

void FlashHost::getMovieSize(int* width, int* height) {
  QTRACE();
  readSwfMovieSize(moviePath().getChars(), width, height);
}

void FlashHost::draw(Sprite* target) {
  QTRACE();
  QASSERT(m_hWnd);
  if (!m_pControl || m_iWidth <= 0 || m_iHeight <= 0) return;
  size_t count = static_cast<size_t>(m_iWidth) * static_cast<size_t>(m_iHeight);
  // The bitmaps are kept between frames and made anew only when the size changes; the initial -1
  // forces the first build. create settles m_bVersion8 before the size, so m_second is there when
  // the two-picture path needs it.
  if (m_iWidth != m_iBitmapWidth || m_iHeight != m_iBitmapHeight) {
    m_first.assign(count, 0);
    if (m_bVersion8) m_second.assign(count, 0);
    m_iBitmapWidth = m_iWidth;
    m_iBitmapHeight = m_iHeight;
    ++m_iBitmapBuilds;
  }
  // Zero means not read yet. Without an application or video driver the depth is taken as 32.
  if (m_iDisplayBits == 0) {
    IVideoDriver* video = GameApp::getInstance() ? GameApp::getInstance()->getVideoDriver() : nullptr;
    m_iDisplayBits = video ? video->getColorDepth() : 32;
  }
  if (m_iDisplayBits == 32 && m_bVersion8) {
    // Over black and over white: the difference gives the alpha.
    std::fill(m_first.begin(), m_first.end(), 0u);
    std::fill(m_second.begin(), m_second.end(), 0xFFFFFFFFu);
    m_pControl->draw(m_first.data(), m_iWidth, m_iHeight, IFlashControl::ASPECT_TRANSPARENT);
    m_pControl->draw(m_second.data(), m_iWidth, m_iHeight, IFlashControl::ASPECT_TRANSPARENT);
    recoverAlpha(m_first.data(), m_second.data(), static_cast<int>(count));
  } else if (m_iDisplayBits == 32) {
    std::fill(m_first.begin(), m_first.end(), 0u);
    m_pControl->draw(m_first.data(), m_iWidth, m_iHeight, IFlashControl::ASPECT_CONTENT);
  } else {
    // The game window's pixels can't be read back here: the control draws
    // over a cleared bitmap.
    std::fill(m_first.begin(), m_first.end(), 0u);
    m_pControl->draw(m_first.data(), m_iWidth, m_iHeight, IFlashControl::ASPECT_TRANSPARENT);
  }
  // invalidateRect passes no target: the bitmaps are refreshed and no image is made.
  if (!target) return;
  // The masks match the control's layout, blue in the low byte, with rows of width * 4 bytes. An
  // alpha mask of 0 makes the image opaque when no transparency was asked for.
  SmartPtr<Image> image = GameApp::getInstance()->createImageFromPixels(
      m_first.data(), m_iWidth, m_iHeight, 32, m_iWidth * 4, 0x00FF0000, 0x0000FF00, 0x000000FF,
      m_bLayered ? 0xFF000000 : 0);
  // The bitmap is drawn over at the next frame: the image keeps its own pixels.
  image->unshare();
  target->setImage(image);
}

int32_t FlashHost::queryInterface(const char* name, bool* answered) {
  bool found = false;
  for (const char* offered : kOffered)
    if (name && std::strcmp(name, offered) == 0) found = true;
  if (answered) *answered = found;
  if (!found) return RESULT_NO_INTERFACE;
  // A successful query counts as a reference, as COM expects, so the control owes a matching
  // release.
  addRef();
  return RESULT_OK;
}

int32_t FlashHost::call(const char* interfaceName, const char* operation) {
  QTRACE();
  String iface(interfaceName ? interfaceName : "");
  String op(operation ? operation : "");
  // These three are answered for any interface name. The count is only reported back: reaching
  // zero does not delete the host.
  if (op == "AddRef") return addRef();
  if (op == "Release") return release();
  if (op == "GetWindow") {
    // Called for its assertion alone; only the status goes back to the control.
    getWindow();
    return RESULT_OK;
  }
  // Operations of the base interfaces are answered as the derived one's.
  if (iface == "IOleInPlaceSite" || iface == "IOleInPlaceSiteEx" || iface == "IOleWindow")
    iface = "IOleInPlaceSiteWindowless";
  if (iface == "IOleInPlaceUIWindow") iface = "IOleInPlaceFrame";
  // Handled before the table because it has an effect, whereas InvalidateRgn is merely answered
  // with success.
  if (iface == "IOleInPlaceSiteWindowless" && op == "InvalidateRect") return invalidateRect();
  for (const Answer& a : kAnswers)
    if (iface == a.interfaceName && op == a.operation) return a.result;
  return RESULT_NOT_IMPLEMENTED;
}

// Redraws the host's bitmaps at once, but a sprite shows the change only after the next draw that
// names it as target.
int32_t FlashHost::invalidateRect() {
  QTRACE();
  draw(nullptr);
  return RESULT_OK;
}

intptr_t FlashHost::getWindow() {
  QASSERT(m_hWnd);
  return m_hWnd;
}
