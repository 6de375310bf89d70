// GhostItem: the blurred copy, its sharpening, its end and its record.
#include "scene/ghostitem.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/gameapp.h"
#include "graphics/filter.h"
#include "qel2/error.h"
#include "scene/scenemode.h"

using Qel::SmartPtr;
using Qel::String;

namespace {

constexpr int kCentre = Image::ALIGN_HCENTER | Image::ALIGN_VCENTER;
// The copy sharpens in this many steps: it is blurred anew once a step, not
// every frame.
constexpr int kBlurSteps = 64;

// The clear pixels of the copy take the colour most of its opaque pixels
// have (the writing's), so the blur spreads the writing's colour instead of
// the clear pixels' unseen black: the word shows as a soft glow of itself,
// not a grey smudge. What shows of the copy before the blur is unchanged.
void tintClearPixels(const SmartPtr<Image>& image) {
  int dw = 0, dh = 0;
  image->getDataSize(dw, dh);
  std::map<uint32_t, int> counts;
  image->lock();
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      const Color c = image->getPixel(x, y);
      // Only fully opaque pixels vote, as soft edges may carry mixed colours. The colour is packed
      // into one number as key, so (255, 128, 0) counts under 0xFF8000, and is taken apart again
      // below.
      if (c.a == 255) ++counts[(static_cast<uint32_t>(c.r) << 16) | (c.g << 8) | c.b];
    }
  // A picture without an opaque pixel has no colour to spread and stays as it is.
  if (!counts.empty()) {
    const uint32_t most =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    const Color clear((most >> 16) & 0xFF, (most >> 8) & 0xFF, most & 0xFF, 0);
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x)
        if (image->getPixel(x, y).a == 0) image->setPixel(x, y, clear);
  }
  image->unlock();
}

// Works on a clone, so the label keeps its sharp picture for the next step. The tint must come
// before the blur, which mixes neighbouring pixels.
SmartPtr<Image> blurred(const SmartPtr<Image>& image, float coefficient) {
  SmartPtr<Image> copy = image->clone(true);
  tintClearPixels(copy);
  SmartPtr<BoxBlur> blur(new BoxBlur(7, coefficient));
  blur->apply(copy);
  return copy;
}

}  // namespace

QEL_DEFINE_STREAMED_CLASS(GhostItem)

void GhostItem::commonConstruct() {
  m_pOwner = nullptr;
  m_nBlurStep = kBlurSteps;
  m_nLabelLayer = 0;
  m_nState = STATE_WAITING;
}

GhostItem::GhostItem(SceneMode* owner, SmartPtr<KLHOUILabel> label, float duration) {
  // The owner and the label must be set before setupImage(), which does nothing without them. The
  // timer stands still until start() gives it to the owner.
  commonConstruct();
  m_pOwner = owner;
  m_pLabel = label;
  m_sId = label ? label->getName() : String();
  m_pTimer = new Timer(duration, Timer::CLAMP);
  m_pTimer->setCallback(this, CB_GHOST_DONE, 0);
  setupImage();
}

// For an item read from a stream: persistFrom() fills in the id, the state and the times,
// setMode() the owner and the timer's callback.
GhostItem::GhostItem() {
  commonConstruct();
  m_pTimer = new Timer(0.0f, 0);
}

GhostItem::~GhostItem() {
  detach();
  // The timer may be held elsewhere and outlive the item; it must not call back into it.
  if (m_pTimer) m_pTimer->setCallback(nullptr, 0, 0);
}

// Clearing the owner at the end makes a second call harmless, and the later owner checks then skip
// the scene.
void GhostItem::detach() {
  if (!m_pOwner) return;
  m_pOwner->removeUpdateTarget(this);
  if (m_pTimer) m_pOwner->removeUpdateTarget(m_pTimer.get());
  if (m_pEmitter) m_pOwner->removeUpdateTarget(m_pEmitter.get());
  m_pOwner = nullptr;
}

SmartPtr<Sprite> GhostItem::labelSprite() const {
  if (!m_pLabel || !m_pLabel->getTextArea()) return SmartPtr<Sprite>();
  return SmartPtr<Sprite>(m_pLabel->getTextArea().get());
}

void GhostItem::setMode(SceneMode* owner) {
  m_pOwner = owner;
  m_pTimer->setCallback(this, CB_GHOST_DONE, 0);
}

void GhostItem::setupImage() {
  QTRACE();
  SmartPtr<Sprite> label = labelSprite();
  if (!m_pOwner || !label || !label->getImage()) return;
  SmartPtr<Image> copy = blurred(label->getImage(), 1.0f);
  m_pBlurSource = label->getImage();
  m_nBlurStep = kBlurSteps;
  m_pSprite = new Sprite(copy, m_pLabel->getPosition(), SPRITE_LAYER);
  copy->alignInsPoint(kCentre);
  // The label's layer is remembered before the label is sent behind everything; restoreLabel()
  // needs it to bring the sharp text back.
  m_nLabelLayer = label->getLayer();
  label->setLayer(-1000);
  if (m_pEmitter) m_pOwner->removeUpdateTarget(m_pEmitter.get());
  m_pEmitter = new ParticleEmitter(m_pOwner);
  if (GameApp::getInstance()->hasResource("ghost_item.emitter")) m_pEmitter->loadEmitter("ghost_item.emitter");
  m_pEmitter->setLayer(EMITTER_LAYER);
  m_pEmitter->setPosition(m_pLabel->getPosition() + Point(-20.0f, 0.0f));
  m_pOwner->addUpdateTarget(m_pEmitter.get());
  m_pOwner->addSprite(m_pSprite);
}

void GhostItem::noteStep() {
  if (m_pOwner) m_pOwner->noteSceneProgress();
}

void GhostItem::start() {
  m_nState = STATE_RUNNING;
  noteStep();
  if (!m_pOwner) return;
  // Removed before being added, so a second start() does not leave the timer or the item
  // registered twice.
  m_pOwner->removeUpdateTarget(m_pTimer.get());
  m_pOwner->removeUpdateTarget(this);
  m_pOwner->addUpdateTarget(m_pTimer.get());
  m_pOwner->addUpdateTarget(this);
}

// Counts only while running, so the callback is triggered once for it. The timer stays with the
// owner and runs on, and done() still follows at its end.
void GhostItem::release() {
  if (m_nState != STATE_RUNNING) return;
  m_nState = STATE_RELEASED;
  noteStep();
  triggerCallback();
}

void GhostItem::onUpdate(float) {
  const float duration = m_pTimer->getDuration();
  const float f = duration == 0.0f ? 0.0f : m_pTimer->getRemaining() / duration;
  // Rounded up, so the step stays within 1 to 64 while time remains: with 4.99 of 10 seconds left,
  // 0.499 * 64 = 31.9 gives step 32. At 0 no step is drawn, as done() takes the copy away.
  if (f > 0.0f) showBlurStep(static_cast<int>(std::ceil(std::min(f, 1.0f) * kBlurSteps)));
  if (m_pEmitter) m_pEmitter->setMaxAlpha(f);
}

void GhostItem::showBlurStep(int step) {
  SmartPtr<Sprite> label = labelSprite();
  if (!m_pSprite || !label || !label->getImage()) return;
  // The same step is blurred again only if the label has got a new picture since. Step 32 gives
  // the coefficient 0.5.
  if (step == m_nBlurStep && label->getImage() == m_pBlurSource) return;
  SmartPtr<Image> copy = blurred(label->getImage(), static_cast<float>(step) / kBlurSteps);
  m_pBlurSource = label->getImage();
  m_nBlurStep = step;
  m_pSprite->setImage(copy);
  copy->alignInsPoint(kCentre);
}

void GhostItem::restoreLabel() {
  // m_pSprite doubles as the sign that the blurred copy is up, so a second call cannot touch the
  // label's layer.
  if (!m_pSprite) return;
  if (m_pOwner) m_pOwner->removeSprite(m_pSprite);
  m_pSprite = SmartPtr<Sprite>();
  if (SmartPtr<Sprite> label = labelSprite()) label->setLayer(m_nLabelLayer);
}

void GhostItem::dropEmitter() {
  if (!m_pEmitter) return;
  if (m_pOwner) {
    m_pOwner->removeUpdateTarget(m_pEmitter.get());
    // The particles already in the air pass to the owner and can outlast the emitter.
    m_pOwner->addParticles(m_pEmitter->detachParticles());
  }
  m_pEmitter = SmartPtr<ParticleEmitter>();
}

void GhostItem::onCallback(int id, intptr_t) {
  if (id == CB_GHOST_DONE) done();
}

void GhostItem::done() {
  QTRACE();
  // Held: the trigger may lead the scene to drop its last reference.
  SmartPtr<GhostItem> self(this);
  if (m_pSprite) {
    restoreLabel();
    m_pTimer->setRemaining(0.0f);
    dropEmitter();
  }
  // The state is set and the update targets are removed before the trigger, so whatever it calls
  // finds the item already finished.
  m_nState = STATE_DONE;
  noteStep();
  if (m_pOwner) {
    m_pOwner->removeUpdateTarget(this);
    m_pOwner->removeUpdateTarget(m_pTimer.get());
  }
  triggerCallback();
}

void GhostItem::finish() {
  QTRACE();
  SmartPtr<GhostItem> self(this);
  if (m_pSprite) {
    restoreLabel();
    if (m_pEmitter) {
      SmartPtr<Image> palette = GameApp::getInstance()->createImage(1, 1, true);
      palette->setCanvasPixel(0, 0, Color(255, 255, 255, 255));
      m_pEmitter->setPalette(palette);
      // A last burst in white. It must come before dropEmitter(), which hands these particles to
      // the owner with the rest.
      m_pEmitter->emit(10);
    }
    m_pTimer->setRemaining(0.0f);
    dropEmitter();
  }
  // An item that never started ends without triggering its callback. Any other goes through
  // done(), which finds m_pSprite empty, skips the clearing done above, and sets the state and
  // triggers.
  if (m_nState == STATE_WAITING) {
    m_nState = STATE_FINISHED_EARLY;
    noteStep();
  } else {
    done();
  }
}

// persistFrom() reads in this same order: id, state, duration, elapsed.
void GhostItem::persistTo(Qel::ObjectStreamer& s) {
  s.writeString(m_sId);
  s.writeInt(m_nState);
  s.writeFloat(m_pTimer->getDuration());
  s.writeFloat(m_pTimer->getElapsed());
}

void GhostItem::persistFrom(Qel::ObjectStreamer& s) {
  QTRACE();
  s.readString(m_sId);
  s.readInt(m_nState);
  // The range check relies on STATE_FINISHED_EARLY being the lowest state and STATE_DONE the
  // highest.
  if (m_nState < STATE_FINISHED_EARLY || m_nState > STATE_DONE)
    QTHROWF(Qel::BadStreamFormatException, "Ghost item '%s': bad state %d", m_sId.getChars(), m_nState);
  float duration = 0.0f;
  float elapsed = 0.0f;
  s.readFloat(duration);
  s.readFloat(elapsed);
  // isfinite() is needed beside the sign checks: a NaN compares false with everything and would
  // pass them, then spoil the fraction in onUpdate().
  if (!std::isfinite(duration) || !std::isfinite(elapsed) || duration < 0.0f || elapsed < 0.0f)
    QTHROWF(Qel::BadStreamFormatException, "Ghost item '%s': bad timer", m_sId.getChars());
  m_pTimer->setDuration(duration, true);
  m_pTimer->setElapsed(elapsed);
}
