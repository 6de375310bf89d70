/*
 * Plays a Flash movie as a sprite: the constructor tries to create a host, update draws the
 * control into the sprite and compares frame numbers, and the calls that need the control check
 * for the host first.
 */
#include "screens/flashsprite.h"

#include "platform/flashcontrol.h"
#include "qel2/trace.h"

FlashSprite::FlashSprite(const char* fileName, int x, int y, int layer, bool transparent) : Sprite(x, y, layer) {
  QTRACE();
  FlashHost* host = new FlashHost();
  bool created = false;
  try {
    created = host->create(FlashHost::CLASS_ID, transparent, fileName);
  } catch (...) {
    // A destructor does not run for an object whose constructor throws, so the host is freed here.
    delete host;
    throw;
  }
  if (created)
    m_pHost = host;
  else
    delete host;
}

FlashSprite::~FlashSprite() {
  QTRACE();
  delete m_pHost;
}

void FlashSprite::onAddedToMode() {
  QTRACE();
  Sprite::onAddedToMode();
  update(0.0f);
}

void FlashSprite::update(float) {
  QTRACE();
  if (!m_pHost) return;
  m_pHost->draw(this);
  // Frame numbers 8, 9, 0 count one loop, at the 0.
  if (getCurrentFrame() < m_iLastFrame) ++m_iLoopCount;
  m_iLastFrame = getCurrentFrame();
}

int FlashSprite::getCurrentFrame() { return m_pHost ? m_pHost->getControl()->getCurrentFrame("/") : 0; }

bool FlashSprite::isPlaying() { return m_pHost ? m_pHost->getControl()->isPlaying() : false; }

void FlashSprite::play() {
  QTRACE();
  if (m_pHost) m_pHost->getControl()->play();
}

void FlashSprite::gotoFrame(int frame) {
  QTRACE();
  if (m_pHost) m_pHost->getControl()->gotoFrame(frame);
}
