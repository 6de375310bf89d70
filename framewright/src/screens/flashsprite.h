// FlashSprite: a sprite whose picture is a Flash movie drawn by the Flash
// control through a windowless host. Without a control (always on Linux) the
// sprite has no picture, never plays and its loop count stays 0.
#pragma once

#include "graphics/sprite.h"

class FlashHost;

class FlashSprite : public Sprite {
 public:
  FlashSprite(const char* fileName, int x, int y, int layer, bool transparent);
  ~FlashSprite() override;

  // Shows the movie's first picture as soon as the sprite joins a mode.
  void onAddedToMode() override;
  // Draws the control into the sprite and counts the times the frame number
  // went down (dt is not used).
  virtual void update(float dt);
  int getCurrentFrame();
  bool isPlaying();
  void play();
  void gotoFrame(int frame);
  int getLoopCount() const { return m_iLoopCount; }
  // The host; null when the control could not be created.
  FlashHost* getHost() const { return m_pHost; }

 private:
  FlashHost* m_pHost = nullptr;
  int m_iLastFrame = -1;
  int m_iLoopCount = 0;
};
