// A video driver for tests: opens no window and draws nothing, but keeps the
// mode, cursor and caption state that the interface promises and records
// the calls it receives, so that modes and sprites can be tested with no
// screen.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ivideodriver.h"

class RecordingVideoDriver : public IVideoDriver {
 public:
  RecordingVideoDriver();
  ~RecordingVideoDriver() override;

  void init(Qel::SmartPtr<Image> icon) override;
  void shutdown() override;
  const char* getName() override;
  bool isAvailable() override;
  void onAppActivate() override;
  void onAppDeactivate() override;
  // Records the call; on success (see setModeResult) the logical size and
  // the flags become the current mode.
  bool setVideoMode(int width, int height, int flags) override;
  bool isFullscreen() override;
  void setFullscreen(bool on) override;
  // The depth of the current mode's depth code; 32 while it asks for none.
  int getColorDepth() override;
  bool setColorDepth(int bits) override;
  VideoPixelFormat getOpaqueFormat() override;
  VideoPixelFormat getAlphaFormat() override;
  void setCaption(const char* text) override;
  void iconify() override;
  // Counted, not logged: it runs every frame. Calls whileRendering.
  void render() override;
  // What a test makes happen while a frame is drawn (input the player gives
  // meanwhile); empty by default. It may clear itself.
  std::function<void()> whileRendering;
  void present() override;
  void clear(Color color) override;
  void clearTo(Color color) override;
  int getWidth() override;
  int getHeight() override;
  void getSize(int& width, int& height) override;
  void setCursorImage(Qel::SmartPtr<Image> image) override;
  // Null unless a test gives one: no cursor sprite is made.
  Qel::SmartPtr<Sprite> getCursorSprite() override;
  Qel::SmartPtr<Sprite> m_pCursorSprite;
  void showCursor(bool show) override;
  bool isCursorShown() override;
  void setCustomCursor(bool on) override;
  bool isCustomCursor() override;
  void setViewOrigin(int x, int y) override;
  void prepareImage(Image* image) override;

  // What the next setVideoMode answers (true at first).
  void setModeResult(bool result) { m_bModeResult = result; }

  // One line per call except render, e.g. "setVideoMode 1024 768 0x0c".
  const std::vector<std::string>& getCalls() const { return m_calls; }
  // Forgets the calls, the clear colours and the prepared images so far.
  void clearCalls() {
    m_calls.clear();
    m_clearColors.clear();
    m_preparedImages.clear();
  }
  bool isInitialised() const { return m_bInitialised; }
  int getModeFlags() const { return m_iModeFlags; }
  int getRenderCount() const { return m_iRenderCount; }
  int getPresentCount() const { return m_iPresentCount; }
  const std::vector<Color>& getClearColors() const { return m_clearColors; }
  const std::string& getCaption() const { return m_sCaption; }
  int getViewOriginX() const { return m_iViewOriginX; }
  int getViewOriginY() const { return m_iViewOriginY; }
  // The images passed in; they are not referenced, so they may be gone.
  Image* getIcon() const { return m_pIcon; }
  Image* getCursorImage() const { return m_pCursorImage; }
  const std::vector<Image*>& getPreparedImages() const { return m_preparedImages; }

 private:
  void record(const std::string& call);

  std::vector<std::string> m_calls;
  bool m_bInitialised = false;
  bool m_bModeResult = true;
  int m_iWidth = 0;
  int m_iHeight = 0;
  int m_iModeFlags = 0;
  bool m_bCursorShown = true;
  bool m_bCustomCursor = true;
  int m_iViewOriginX = 0;
  int m_iViewOriginY = 0;
  int m_iRenderCount = 0;
  int m_iPresentCount = 0;
  std::vector<Color> m_clearColors;
  std::string m_sCaption;
  Image* m_pIcon = nullptr;
  Image* m_pCursorImage = nullptr;
  std::vector<Image*> m_preparedImages;
};
