/*
 * Plays a movie as a sprite by pulling frames from a source that the platform creates. The
 * constructor opens and starts it; each update then passes on the volume, asks for a frame and
 * makes it the sprite's image until the source reports its end.
 */
#include "screens/videosprite.h"

#include "core/gameapp.h"
#include "platform/iplatform.h"
#include "platform/sdltheoravideo.h"
#include "qel2/trace.h"

VideoSprite::VideoSprite(const char* fileName) : Sprite() {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  IPlatform* platform = app ? app->getPlatform() : nullptr;
  m_pSource = platform ? platform->createVideo() : nullptr;
  bool opened = false;
  // No destructor runs for an object whose constructor throws, so the source has to be freed here
  // before the exception goes on.
  try {
    opened = m_pSource && m_pSource->open(fileName);
  } catch (...) {
    delete m_pSource;
    m_pSource = nullptr;
    throw;
  }
  if (opened) {
    setExclusiveAudio(true);
    setVolume(1.0f);
    play();
  } else {
    if (app) app->debugNotify(fileName ? fileName : "");
    // Nothing to wait for: the owner may take it off at once.
    m_bFinished = true;
  }
}

VideoSprite::~VideoSprite() {
  QTRACE();
  delete m_pSource;
}

int VideoSprite::getWidth() { return m_pSource ? m_pSource->getWidth() : 0; }

int VideoSprite::getHeight() { return m_pSource ? m_pSource->getHeight() : 0; }

float VideoSprite::scaledVolume() const {
  GameApp* app = GameApp::getInstance();
  int appVolume = app ? app->getSoundVolume() : 255;
  // An application volume of 255 leaves the own gain as it is; 51 with a gain of 0.5 gives 0.1.
  return static_cast<float>(appVolume) * m_fVolume / 255.0f;
}

void VideoSprite::update(float dt) {
  QTRACE();
  if (!m_bPlaying || !m_pSource) return;
  // Sent on every update so that a change of the application's volume reaches a movie already
  // playing.
  m_pSource->setVolume(scaledVolume());
  Qel::SmartPtr<Image> image = m_pSource->update(dt);
  if (m_pSource->isFinished()) {
    m_bPlaying = false;
    m_bFinished = true;
  } else if (image) {
    setImage(image);
  }
}

void VideoSprite::play() {
  QTRACE();
  if (!m_pSource) return;
  m_pSource->play();
  m_bPlaying = true;
  m_bFinished = false;
}

void VideoSprite::setVolume(float volume) {
  QTRACE();
  m_fVolume = volume;
  if (m_pSource) m_pSource->setVolume(scaledVolume());
}

void VideoSprite::setExclusiveAudio(bool on) {
  QTRACE();
  if (m_pSource) m_pSource->setExclusiveAudio(on);
}
