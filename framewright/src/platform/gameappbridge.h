// Connects the platform's event pump and the video driver to the application
// object: pumped events become GameApp calls, and the driver reads the
// frame counter, command line, mouse, log and mode stack from it.
#pragma once

#include "platform/platformeventtarget.h"
#include "platform/videohost.h"

class GameApp;

class GameAppBridge : public IVideoHost, public IPlatformEventTarget {
 public:
  explicit GameAppBridge(GameApp* app);
  ~GameAppBridge() override;

  int getFrameCounter() override;
  bool hasArgument(const char* argument) override;
  bool getArgumentAfter(const char* argument, int offset, std::string& value) override;
  void getMousePosition(int* x, int* y) override;
  void log(const char* text) override;
  int getModeCount() override;
  int getLowestDrawnMode() override;
  int getModeFlags(int index) override;
  void getModeSprites(int index, std::vector<Sprite*>& sprites) override;

  void requestQuit() override;
  bool dispatchKeyDown(int key, int modifiers) override;
  void dispatchKeyUp(int key, int modifiers) override;
  void dispatchChar(int character) override;
  void dispatchMouseMove(int x, int y, bool fromPump) override;
  void dispatchMouseButtonDown(int button, int x, int y) override;
  void dispatchMouseButtonUp(int button, int x, int y) override;
  void onAppActivate() override;
  void onAppDeactivate() override;
  void restoreCustomCursor() override;
  void hideCustomCursor() override;
  IAudioDriver* getAudioDriver() override;

  GameApp* getApp() const { return m_pApp; }

 private:
  GameApp* m_pApp;
};
