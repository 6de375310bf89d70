/*
 * Runs a screen transition as a mode: updates advance step() until it reports the end, then the
 * modes are switched and a follow-up runs the effect backwards. The follow-up gets no target,
 * which is what stops the chain. setup() must come before the mode begins, because
 * TrnFadeToBlack::onBeginMode() picks its starting alpha from the direction.
 */
#include "core/modetransition.h"

#include "core/gameapp.h"
#include "qel2/trace.h"

ModeTransition::ModeTransition() { addFlags(FLAG_SEE_THROUGH); }

ModeTransition::~ModeTransition() {
  // A target that was to be ended, or was already pushed, belongs to the mode stack and must not
  // be deleted here.
  if (m_pTarget && !m_bEndTarget && !m_bHandedOver) delete m_pTarget;
}

void ModeTransition::setup(bool direction, GameMode* target, bool endTarget) {
  QTRACE();
  m_bDirection = direction;
  m_pTarget = target;
  m_bEndTarget = endTarget;
  m_bHandedOver = false;
}

void ModeTransition::onUpdate(float dt) {
  QTRACE();
  // A long frame counts as 1/30 s: at speed 2 alpha moves by at most about 0.067 per update, so a
  // stall can't skip the fade.
  if (dt > MAX_STEP) dt = MAX_STEP;
  if (!step(dt)) finishTransition();
}

void ModeTransition::finishTransition() {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  if (!m_pTarget) {
    endMode();
    return;
  }
  // Mode notifications are held back while one mode ends and the other is ended or pushed; they
  // are released before the follow-up goes on top.
  app->setModeSwitchInProgress(true);
  try {
    endMode();
    if (m_bEndTarget)
      m_pTarget->endMode();
    else {
      // The stack owns it from here.
      m_bHandedOver = true;
      // The flag is set before the push, so that the destructor leaves the target alone even if
      // pushMode() throws.
      app->pushMode(m_pTarget);
    }
  } catch (...) {
    // The notifications must not stay held back.
    app->setModeSwitchInProgress(false);
    throw;
  }
  app->setModeSwitchInProgress(false);
  // This object is still used after its endMode(), so it has to outlive that call.
  ModeTransition* followUp = createFollowUp();
  followUp->setup(false, nullptr, false);
  app->pushMode(followUp);
}

TrnFadeToBlack::TrnFadeToBlack(float speed) : m_fSpeed(speed) {}

TrnFadeToBlack::~TrnFadeToBlack() {}

void TrnFadeToBlack::onBeginMode() {
  QTRACE();
  Qel::SmartPtr<Image> image = createImage(10, 10, false);
  m_pSprite = addSprite(Qel::SmartPtr<Sprite>(new Sprite(image, 0, 0, 0)));
  GameApp* app = GameApp::getInstance();
  // The image is 10 pixels wide and the division rounds down, so one is added to cover the rest: a
  // width of 1024 gives scale 103, or 1030 pixels.
  m_pSprite->setScaleXY(static_cast<float>(app->getScreenWidth() / 10 + 1),
                        static_cast<float>(app->getScreenHeight() / 10 + 1));
  m_fAlpha = getDirection() ? 0.0f : 1.0f;
  m_pSprite->setAlpha(m_fAlpha);
}

ModeTransition* TrnFadeToBlack::createFollowUp() {
  QTRACE();
  return new TrnFadeToBlack(2.0f);
}

bool TrnFadeToBlack::step(float dt) {
  QTRACE();
  if (getDirection()) {
    m_fAlpha += m_fSpeed * dt;
    if (m_fAlpha > 1.0f) m_fAlpha = 1.0f;
  } else {
    m_fAlpha -= m_fSpeed * dt;
    if (m_fAlpha < 0.0f) m_fAlpha = 0.0f;
  }
  if (m_pSprite) m_pSprite->setAlpha(m_fAlpha);
  // Clamping lands exactly on 0 or 1, and the strict comparisons take either as the end.
  return m_fAlpha > 0.0f && m_fAlpha < 1.0f;
}
