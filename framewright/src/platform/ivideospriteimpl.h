// The decoding side of a movie sprite: the platform makes one per movie
// (IPlatform::createVideo), the sprite opens it and advances it every frame.
#pragma once

#include "graphics/image.h"
#include "qel2/refcount.h"

class IVideoSpriteImpl {
 public:
  virtual ~IVideoSpriteImpl();
  // False when the file does not exist; a damaged movie raises.
  virtual bool open(const char* fileName) = 0;
  // Advances by dt seconds; the new frame's image when one is due, else null.
  virtual Qel::SmartPtr<Image> update(float dt) = 0;
  virtual void play() = 0;
  virtual void stop() = 0;
  // Not supported by any source: raises FatalErrorException "Not implemented".
  virtual void notImplemented();
  virtual bool isFinished() = 0;
  virtual int getWidth() = 0;
  virtual int getHeight() = 0;
  // Gain of the movie's sound, 0 to 1.
  virtual void setVolume(float volume) = 0;
  // On: the movie's sound replaces the mixer's output instead of being mixed in.
  virtual void setExclusiveAudio(bool on) = 0;
  virtual bool getExclusiveAudio() = 0;
  // The movie's clock in seconds.
  virtual float getTime() = 0;
  // Jumps forward to the given time; backwards raises.
  virtual void seek(float seconds) = 0;
};
