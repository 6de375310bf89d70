// VideoSprite: a sprite whose picture is the current frame of a movie. The
// owning mode advances it every frame and removes it once it has finished.
#pragma once

#include "graphics/sprite.h"

class IVideoSpriteImpl;

class VideoSprite : public Sprite {
 public:
  // Opens the movie with a source made by the platform. A movie that does not
  // open is reported through GameApp::debugNotify and counts as finished.
  explicit VideoSprite(const char* fileName);
  ~VideoSprite() override;

  int getWidth() override;
  int getHeight() override;

  // Advances the movie by dt seconds and shows the frame that is due.
  virtual void update(float dt);
  void play();
  bool isFinished() const { return m_bFinished; }
  bool isPlaying() const { return m_bPlaying; }
  // Own gain, 0 to 1; the source gets it scaled by the application's sound
  // volume.
  void setVolume(float volume);
  void setExclusiveAudio(bool on);
  // The source (owned); null when the platform makes none.
  IVideoSpriteImpl* getSource() const { return m_pSource; }

 private:
  float scaledVolume() const;

  IVideoSpriteImpl* m_pSource = nullptr;
  bool m_bPlaying = false;
  bool m_bFinished = false;
  float m_fVolume = 1.0f;
};
