/*
 * Keeps the moon meter's state and turns hint use into a timed refill. used() raises the usage
 * count and calls setup(), which puts a queue on the fill sprite: the rise of the fill, then a
 * callback that reaches onCallback() and marks the meter charged. The progress of a refill lives
 * only in that queue's path timer, so reading or restoring a charge goes through the queue.
 * Switched off, the meter has no queue and its level is just the place of the fill. The sprites
 * have to be set before setup(), since without a fill sprite the meter charges at once.
 */
#include "scene/hint.h"

#include <algorithm>

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "hmprofile.h"
#include "platform/soundsample.h"
#include "qel2/random.h"
#include "scene/hud.h"

using Qel::List;
using Qel::SmartPtr;

namespace {

// Screen y grows downwards, so the fill rises as y falls from 728 to 619, a travel of 109 pixels.
// Only y differs between the two points.
const Point kFillLow(14.0f, 728.0f);
const Point kFillHigh(14.0f, 619.0f);

void show(const SmartPtr<Sprite>& sprite, bool visible) {
  if (sprite) sprite->setVisible(visible);
}

bool hits(const SmartPtr<Sprite>& sprite, const Point& p) { return sprite && sprite->hitTestPixels(p, 0); }

void tint(const SmartPtr<Sprite>& sprite, Color color) {
  if (sprite) sprite->setTint(color);
}

}  // namespace

SCSpecialLinearPath::SCSpecialLinearPath(const Point& start, const Point& end, float value, int eType)
    : SCLinearPath(start, end, value, eType) {}

// Shrinking the step stretches the whole run: a 30 second recharge takes about 45 seconds in
// expert mode (30 / 0.66). The profile is asked at each step, so a change of mode takes effect in
// the middle of a run.
bool SCSpecialLinearPath::update(float dt, const SmartPtr<Sprite>& sprite) {
  HMProfile* profile = getCurrentProfile();
  if (profile && profile->isExpertMode()) dt *= 0.66f;
  return SCLinearPath::update(dt, sprite);
}

// The single entry of 0 makes setup() charge the meter at once until setTimes() gives a real list.
Hint::Hint() : m_nUsages(0), m_bEnabled(true), m_bCharged(false) { m_lTimes.add(0); }

Hint::~Hint() {
  // The fill's run calls back here.
  if (m_pFillSprite) m_pFillSprite->clearControllers();
  // The glow's queue ends in a callback to this object as well, so it must not outlive it.
  if (m_pGlowSprite) m_pGlowSprite->clearControllers();
}

// Swaps the two sets of pictures and the button. Uncharging also drops the recharge run and puts
// the fill at the bottom, so setup() and showOff() call it before they place the fill or add a new
// run.
void Hint::setCharged(bool charged) {
  m_bCharged = charged;
  if (!charged) {
    if (m_pFillSprite) {
      m_pFillSprite->setPosition(kFillLow);
      m_pFillSprite->clearControllers();
    }
    show(m_pFillSprite, true);
    show(m_pCoverSprite, true);
    show(m_pEmptySprite, true);
    if (m_pButton) m_pButton->setEnabled(false);
    show(m_pGlowSprite, false);
    show(m_pFullSprite, false);
  } else {
    show(m_pFillSprite, false);
    show(m_pCoverSprite, false);
    show(m_pEmptySprite, false);
    if (m_pButton) m_pButton->setEnabled(true);
    show(m_pFullSprite, true);
    // The glow is hidden in both cases; onCallback() has to show it after this call, not before.
    show(m_pGlowSprite, false);
  }
  const Color look = m_bEnabled ? Color(255, 255, 255, 255) : greyTint();
  tint(m_pEmptySprite, look);
  tint(m_pFillSprite, look);
  tint(m_pCoverSprite, look);
  tint(m_pFullSprite, look);
}

// With times 10, 20, 30, usage 0 waits 10 seconds, usage 2 waits 30, and so does usage 5. An empty
// list means no wait.
int Hint::rechargeTime() const {
  if (m_lTimes.isEmpty()) return 0;
  return m_nUsages < m_lTimes.size() ? m_lTimes[m_nUsages] : m_lTimes.getTail();
}

// Measures the picture instead of the run's timer, so it also works when no run exists. The full
// moon's visibility is asked because showOff(100) shows it without setting m_bCharged. A fill at y
// 673.5 has risen 54.5 of 109 pixels and gives 50.
float Hint::shownPercentage() {
  if (m_bCharged || (m_pFullSprite && m_pFullSprite->isVisible())) return 100.0f;
  if (!m_pFillSprite) return 0.0f;
  const float risen = kFillLow.y - m_pFillSprite->getPosition().y;
  return std::clamp(100.0f * risen / (kFillLow.y - kFillHigh.y), 0.0f, 100.0f);
}

// Only the look is set: even at 100 the meter stays uncharged and its button disabled. At 25 the
// fill stands at y 700.75, a quarter of the way up.
void Hint::showOff(float percentage) {
  setCharged(false);
  if (percentage >= 100.0f) {
    show(m_pFillSprite, false);
    show(m_pCoverSprite, false);
    show(m_pEmptySprite, false);
    show(m_pFullSprite, true);
  } else if (m_pFillSprite) {
    m_pFillSprite->setPosition(kFillLow + (kFillHigh - kFillLow) * (percentage / 100.0f));
  }
  sayWhetherHintsAreUsed();
}

void Hint::sayWhetherHintsAreUsed() {
  GameApp* app = GameApp::getInstance();
  const char* off = app && app->hasString("Tooltip_HintOff") ? app->getString("Tooltip_HintOff")
                                                              : "No hints here: this one is yours to solve.";
  const char* text = m_bEnabled ? "" : off;
  for (const SmartPtr<Sprite>& sprite :
       {SmartPtr<Sprite>(m_pButton.get()), m_pEmptySprite, m_pFullSprite}) {
    // Skips sprites that are in no mode yet, and those where an empty text would have no tooltip
    // to clear.
    if (!sprite || !sprite->getOwnerMode() || (!*text && !sprite->getTooltip())) continue;
    // Above the moon, clear of the panel's words.
    sprite->setTooltip(text, Point(Sprite::NO_TOOLTIP_POSITION, Sprite::NO_TOOLTIP_POSITION));
    Tooltip* tip = sprite->getTooltip();
    SmartPtr<Image> image = tip && tip->sprite ? tip->sprite->getImage() : SmartPtr<Image>();
    if (!image || !m_pEmptySprite) continue;
    const Rect moon = m_pEmptySprite->getDrawnBounds();
    // The tooltip is set a second time because its height is known only once the first call has
    // made its picture. It ends 6 pixels above the moon.
    sprite->setTooltip(text, Point(static_cast<float>(moon.left), static_cast<float>(moon.top - image->getHeight() - 6)));
  }
}

void Hint::setup() {
  QTRACE();
  const int t = rechargeTime();
  if (!m_bEnabled) {
    // As full as it would be at the start of this usage's run.
    showOff(t <= 0 ? 100.0f : 0.0f);
    return;
  }
  setCharged(false);
  sayWhetherHintsAreUsed();
  // With no wait or no fill to move, no callback would ever come, so the meter is charged here.
  if (t <= 0 || !m_pFillSprite) {
    setCharged(true);
    return;
  }
  // The path has to be the first entry: getPercentage() and setHintState() read its timer as
  // controller 0.
  SCQueue* run = new SCQueue();
  run->add(new SCSpecialLinearPath(kFillLow, kFillHigh, static_cast<float>(t), SCLinearPath::BY_DURATION));
  run->add(new SCCallback(this, CB_RECHARGED, 0));
  m_pFillSprite->addController(run);
}

// The count goes up first, so with times 30, 60 the first hint used is followed by the 60 second
// wait.
void Hint::used() {
  ++m_nUsages;
  setup();
}

// The first queue found on the fill is taken for the recharge run, so no other SCQueue belongs on
// that sprite.
SCQueue* Hint::rechargeRun() {
  if (!m_pFillSprite) return nullptr;
  return m_pFillSprite->findController<SCQueue>(0);
}

float Hint::getPercentage() {
  SCQueue* run = rechargeRun();
  if (!run || run->getControllerCount() == 0) return 100.0f;
  return 100.0f * run->getController(0)->getTimer()->getProgress();
}

// setup() builds the run for the given usage count, then the run is wound forward: 40 percent of a
// 30 second recharge sets the timer to 12 seconds. The level is compared with exactly 100, as
// getPercentage() returns it for a meter without a run.
void Hint::setHintState(int usages, float percentage) {
  QTRACE();
  m_nUsages = usages;
  setup();
  if (!m_bEnabled) {
    showOff(percentage);
    return;
  }
  if (percentage != 100.0f) {
    // Without a run (a time of 0) the meter stays as set-up left it.
    SCQueue* run = rechargeRun();
    if (!run || run->getControllerCount() == 0) return;
    SpriteController* path = run->getController(0);
    SmartPtr<Timer> timer = path->getTimer();
    timer->setElapsed(percentage * timer->getDuration() / 100.0f);
    // A step of zero time lets the path place the fill for the new timer value without advancing
    // it.
    path->update(0.0f, SmartPtr<Sprite>(m_pFillSprite.get()));
  } else {
    // A full meter: no run may go on behind the full moon, or the charge
    // read back (and saved) would be that run's progress.
    if (m_pFillSprite) m_pFillSprite->clearControllers();
    setCharged(true);
  }
}

void Hint::setEnabled(bool enabled) {
  if (enabled == m_bEnabled) return;
  // Switched off, the moon stays as full as it shows, greyed.
  const float shown = shownPercentage();
  m_bEnabled = enabled;
  if (enabled)
    setup();
  else
    showOff(shown);
}

void Hint::reset() {
  if (m_pFillSprite) m_pFillSprite->finishControllers();
}

bool Hint::isFilling() {
  if (!m_bEnabled || m_bCharged) return false;
  SCQueue* run = rechargeRun();
  return run && run->getControllerCount() > 0;
}

// A charged moon is hit only on its full picture; otherwise the empty moon, the button or the fill
// will do.
bool Hint::containsPoint(const Point& p) {
  if (m_bCharged) return hits(m_pFullSprite, p);
  return hits(m_pEmptySprite, p) || hits(m_pButton, p) || hits(m_pFillSprite, p);
}

// Takes the end of both queues: the recharge starts the glow, and the glow's own queue hides it
// again after its pulse.
void Hint::onCallback(int id, intptr_t) {
  QTRACE();
  if (id == CB_RECHARGED) {
    setCharged(true);
    if (m_pGlowSprite) {
      m_pGlowSprite->setVisible(true);
      auto* pulse = new SCSinusoidAlpha(-0.75f, 1.0f, 0.5f, 0.0f);
      pulse->setDuration(2.0f);
      SCQueue* glow = new SCQueue();
      glow->add(pulse);
      glow->add(new SCCallback(this, CB_GLOW_DONE, 0));
      m_pGlowSprite->addController(glow);
    }
    GameMode* mode = HUD::current ? HUD::current->getParentMode() : nullptr;
    GameApp* app = GameApp::getInstance();
    if (mode && app && app->hasResource("hint_explosion.emitter")) {
      // The burst emitter lives only for this block, so its 50 particles are handed to the mode,
      // which keeps them going.
      SmartPtr<ParticleEmitter> burst(new ParticleEmitter(mode));
      burst->loadEmitter("hint_explosion.emitter");
      burst->setLayer(11142);
      burst->setPositionXY(60, 679);
      burst->emit(50);
      mode->addParticles(burst->detachParticles());
    }
    playSampleByName("hint_recharged", false, -1);
  } else if (id == CB_GLOW_DONE) {
    show(m_pGlowSprite, false);
  }
}

void Hint::setEmitter(SmartPtr<ParticleEmitter> emitter) {
  m_pEmitter = emitter;
  if (!emitter) return;
  // The loaded ranges are kept as a base. showHintAt() multiplies these and not the current ones,
  // so a hint at scale 2 does not enlarge the next one.
  emitter->getStartScaleRange(m_fStartScale[0], m_fStartScale[1]);
  emitter->getEndScaleRange(m_fEndScale[0], m_fEndScale[1]);
}

void Hint::showHintAt(const Point& t, float r, float scale) {
  QTRACE();
  playSampleByName("bees", false, -1);
  // Hints are shown while the HUD is attached, which gives the emitter.
  if (!m_pEmitter) return;
  m_pEmitter->setStartScaleRange(m_fStartScale[0] * scale, m_fStartScale[1] * scale);
  m_pEmitter->setEndScaleRange(m_fEndScale[0] * scale, m_fEndScale[1] * scale);
  m_pEmitter->setPosition(t);
  m_pEmitter->clearBezierSegments();
  // Both control points lie above the target, so the swarm comes down on it; they are held at the
  // top of the screen. For a target at y 250 they are at 0 and 150.
  m_pEmitter->addBezierSegment(Point(66.0f, 684.0f), Point(0.0f, std::max(t.y - 300.0f, 0.0f)),
                               Point(t.x, std::max(t.y - 100.0f, 0.0f)), t, 1.0f, 0, r);
  Qel::Random random;
  // Drawn once for both rounds, so the two circles follow the same curve. A radius of 40 gives a
  // between 60 and 120 and b between 40 and 80.
  const float a = static_cast<float>(random.getDouble(1.5 * r, 3.0 * r));
  const float b = static_cast<float>(random.getDouble(r, 2.0 * r));
  const Point top(t.x, t.y - r);
  const Point bottom(t.x, t.y + r);
  for (int round = 0; round < 2; ++round) {
    // Down the right side from top to bottom, then back up the left side, which closes the loop
    // for the next round.
    m_pEmitter->addBezierSegment(top, Point(t.x + a, t.y - b), Point(t.x + a, t.y + b), bottom, 1.5f, 2, 0.0f);
    m_pEmitter->addBezierSegment(bottom, Point(t.x - a, t.y + b), Point(t.x - a, t.y - b), top, 1.5f, 2, 0.0f);
  }
  m_pEmitter->setEmissionRate(20.0f);
  // Limits the emission, not the flight. A new hint replaces the timer and so starts the 2 seconds
  // again.
  m_pEmissionTimer = new Timer(2.0f, Timer::CLAMP);
}

void Hint::onUpdate(float dt) {
  if (m_pEmitter && m_pEmissionTimer) {
    SmartPtr<Timer> timer = m_pEmissionTimer;
    timer->onUpdate(dt);
    if (timer->isExpired()) {
      m_pEmitter->setEmissionRate(0.0f);
      m_pEmissionTimer = SmartPtr<Timer>();
    }
  }
  // Still updated after the emission has stopped, so that the bees already in the air finish their
  // way.
  if (m_pEmitter) m_pEmitter->onUpdate(dt);
}
