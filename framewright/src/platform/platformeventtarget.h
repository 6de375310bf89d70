// What the platform's event pump delivers to the application object. Button
// arguments are bits: 1 left, 2 middle, 4 right, 8 wheel up, 16 wheel down;
// key codes and modifier bits are SDL's.
#pragma once

class IAudioDriver;

class IPlatformEventTarget {
 public:
  virtual ~IPlatformEventTarget();
  // The window's close request, and Alt+F4.
  virtual void requestQuit() = 0;
  // True when the key was taken; a key not taken may bring a character.
  virtual bool dispatchKeyDown(int key, int modifiers) = 0;
  virtual void dispatchKeyUp(int key, int modifiers) = 0;
  virtual void dispatchChar(int character) = 0;
  virtual void dispatchMouseMove(int x, int y, bool fromPump) = 0;
  virtual void dispatchMouseButtonDown(int button, int x, int y) = 0;
  virtual void dispatchMouseButtonUp(int button, int x, int y) = 0;
  // The application gained or lost input focus together with a visible
  // window.
  virtual void onAppActivate() = 0;
  virtual void onAppDeactivate() = 0;
  // The window gained or lost the mouse.
  virtual void restoreCustomCursor() = 0;
  virtual void hideCustomCursor() = 0;
  // The audio driver in use (paused while the application is inactive);
  // may be null.
  virtual IAudioDriver* getAudioDriver() = 0;
};
