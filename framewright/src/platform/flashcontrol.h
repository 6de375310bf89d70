// The Flash control and its host. The control is outside the program: a
// component made by class id that loads a movie, plays it, reports its
// playing state and current frame, goes to a frame and draws itself into a
// 32-bit bitmap. IFlashControl is that component as the host sees it and
// IFlashSite the host as the control sees it. On Linux the factory finds no
// control, so a Flash movie shows nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/image.h"
#include "qel2/str.h"

class Sprite;
class IFlashSite;

// Pixels of the control's bitmaps: 32 bits, top-down, blue in the low byte,
// then green, red and alpha.
class IFlashControl {
 public:
  // Drawing aspects.
  static constexpr int ASPECT_CONTENT = 1;
  static constexpr int ASPECT_TRANSPARENT = 32;

  virtual ~IFlashControl();
  // Gives the control its site; false when it refuses it.
  virtual bool setClientSite(IFlashSite* site) = 0;
  // Whether the control can be activated without a window of its own.
  virtual bool offersWindowless() = 0;
  // The version number, major version in the byte above the low 16 bits.
  virtual int getFlashVersion() = 0;
  // Connects the host's event sink; false on failure.
  virtual bool connectEvents() = 0;
  virtual void disconnectEvents() = 0;
  // "WMode", "Scale", "BackgroundColor", "EmbedMovie".
  virtual void setProperty(const char* name, const char* value) = 0;
  virtual bool loadMovie(int layer, const char* path) = 0;
  virtual void play() = 0;
  virtual bool isPlaying() = 0;
  // The current frame of a timeline ("/" is the main one).
  virtual int getCurrentFrame(const char* target) = 0;
  virtual void gotoFrame(int frame) = 0;
  // Activates the control in place; false on failure.
  virtual bool activate() = 0;
  virtual void draw(uint32_t* pixels, int width, int height, int aspect) = 0;
  virtual void close() = 0;
};

// The host's answers to the control's calls, as status codes.
class IFlashSite {
 public:
  static constexpr int32_t RESULT_OK = 0;
  static constexpr int32_t RESULT_FALSE = 1;
  static constexpr int32_t RESULT_NOT_IMPLEMENTED = static_cast<int32_t>(0x80004001u);
  static constexpr int32_t RESULT_NO_INTERFACE = static_cast<int32_t>(0x80004002u);

  virtual ~IFlashSite();
  // An interface of the host by name or interface id; *answered is whether
  // the host offers it.
  virtual int32_t queryInterface(const char* name, bool* answered) = 0;
  virtual int addRef() = 0;
  virtual int release() = 0;
  // Any other call, by interface and operation name.
  virtual int32_t call(const char* interfaceName, const char* operation) = 0;
  // The control asks to be drawn again: the host renders it at once.
  virtual int32_t invalidateRect() = 0;
  // The host window; raises "Assertion failed : m_hWnd" when there is none.
  virtual intptr_t getWindow() = 0;
};

// The platform's control factory: null when no control can be made (always
// on Linux unless a test installs a factory).
IFlashControl* createFlashControl(const char* classId);
using FlashControlFactory = std::function<IFlashControl*(const char* classId)>;
// Installs a factory for the tests; an empty one restores the platform's.
void setFlashControlFactory(FlashControlFactory factory);

// The movie size from an SWF file's header, in pixels. The frame rectangle
// follows the signature, version and length: "FWS" files plainly, "CWS" files
// zlib-compressed. Raises FileAccessException when the file can't be opened.
void readSwfMovieSize(const char* path, int* width, int* height);
// The same from the first bytes after the eight-byte file head.
void swfFrameSize(const uint8_t* bytes, int count, int* width, int* height);
// A signed field of count bits (two's complement) at bit position bitPos,
// most significant bit first; bits past count bytes read as 0.
int readSignedBits(int count, int bitPos, const uint8_t* bytes, int byteCount);

// Per-pixel alpha from a picture drawn once over black and once over white:
// 255 - (the sum of the three colour differences) / 3, written into the
// black picture's alpha byte.
void recoverAlpha(uint32_t* onBlack, const uint32_t* onWhite, int count);

// The windowless host of one control, drawing it into memory bitmaps.
class FlashHost : public IFlashSite {
 public:
  static constexpr const char* CLASS_ID = "{D27CDB6E-AE6D-11CF-96B8-444553540000}";

  FlashHost();
  ~FlashHost() override;
  FlashHost(const FlashHost&) = delete;
  FlashHost& operator=(const FlashHost&) = delete;

  // Creates the control for the movie; false when there is none or it fails.
  // A movie no resource provider knows raises "Resource %s not found".
  bool create(const char* classId, bool transparent, const char* movieName);
  // Renders the control; with a target the sprite gets the picture.
  void draw(Sprite* target);
  void getMovieSize(int* width, int* height);

  IFlashControl* getControl() const { return m_pControl; }
  bool isTransparent() const { return m_bTransparent; }
  bool isVersion8() const { return m_bVersion8; }
  int getWindowWidth() const { return m_iWidth; }
  int getWindowHeight() const { return m_iHeight; }
  // How many times the bitmaps were made.
  int getBitmapBuilds() const { return m_iBitmapBuilds; }
  // The display depth, read once at the first drawing (tests may set it).
  void setDisplayBits(int bits) { m_iDisplayBits = bits; }

  // IFlashSite.
  int32_t queryInterface(const char* name, bool* answered) override;
  int addRef() override { return ++m_iRefs; }
  int release() override { return --m_iRefs; }
  int32_t call(const char* interfaceName, const char* operation) override;
  int32_t invalidateRect() override;
  intptr_t getWindow() override;

 private:
  Qel::String moviePath();

  IFlashControl* m_pControl = nullptr;
  Qel::String m_sClassId;
  Qel::String m_sMovie;
  intptr_t m_hWnd = 0;
  bool m_bTransparent = false;
  // A layered window was asked for: the picture carries alpha.
  bool m_bLayered = false;
  bool m_bVersion8 = false;
  bool m_bEventsConnected = false;
  int m_iVersion = 0;
  int m_iRefs = 0;
  int m_iWidth = 0;
  int m_iHeight = 0;
  std::vector<uint32_t> m_first;
  std::vector<uint32_t> m_second;
  int m_iBitmapWidth = -1;
  int m_iBitmapHeight = -1;
  int m_iBitmapBuilds = 0;
  int m_iDisplayBits = 0;
};
