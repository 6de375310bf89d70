/*
 * Connects sprites with particles, frame animation, sounds and scaling. The emitter controller
 * carries its emitter along with the sprite and hands the particles to the mode when its time is
 * up, while the particle controller adds one particle and is done. The animation controller
 * advances an AnimSprite itself and plays the sounds of the frames it passes. The free functions
 * anchor sprites at a common pivot and give each suitable one a grow and bounce, with or without a
 * fade.
 */
#include "anim/effectcontrollers.h"

#include "anim/animsprite.h"
#include "anim/appearancecontrollers.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "qel2/error.h"
#include "qel2/trace.h"

using Qel::List;
using Qel::SmartPtr;

// --- SCAttachEmitter ---

SCAttachEmitter::SCAttachEmitter(const char* emitterFile, float duration, GameMode* mode, int layer, int anchor)
    : m_pEmitter(new ParticleEmitter(mode)), m_pMode(mode), m_iAnchor(anchor) {
  QTRACE();
  m_pEmitter->loadEmitter(emitterFile);
  init(duration, layer);
}

SCAttachEmitter::SCAttachEmitter(SmartPtr<ParticleEmitter> emitter, float duration, GameMode* mode, int layer,
                                 int anchor)
    : m_pEmitter(emitter), m_pMode(mode), m_iAnchor(anchor) {
  init(duration, layer);
}

void SCAttachEmitter::init(float duration, int layer) {
  m_pEmitter->setLayer(layer + 1);
  // Only a positive duration sets up the timer. While m_bTimed is false, update returns false for
  // as long as there is an emitter.
  if (duration > 0.0f) {
    timer().setDuration(duration, true);
    setTimerFlags(Timer::CLAMP);
    m_bTimed = true;
  }
}

SCAttachEmitter::~SCAttachEmitter() {}

bool SCAttachEmitter::update(float dt, const SmartPtr<Sprite>& sprite) {
  QTRACE();
  if (!m_pEmitter) return true;
  if (m_bTimed && advanceTimer(dt)) {
    // The particles are taken out before the emitter is let go, so the mode can go on showing
    // them. The cleared pointer makes a further update return true at once.
    List<SmartPtr<Particle>> particles = m_pEmitter->detachParticles();
    if (m_pMode) m_pMode->addParticles(particles);
    m_pEmitter = SmartPtr<ParticleEmitter>();
    return true;
  }
  // Anchor 100 follows the centre of the drawn bounds, any other value the sprite's position. This
  // comes before onUpdate so the emitter's step starts from the sprite's current place.
  m_pEmitter->setPosition(m_iAnchor == 100 ? sprite->getDrawnBounds().getCenter() : sprite->getPosition());
  m_pEmitter->onUpdate(dt);
  return m_bTimed && timer().isExpired();
}

// --- SCAttachParticle ---

SCAttachParticle::SCAttachParticle(SmartPtr<Particle> particle, GameMode* mode)
    : m_pParticle(particle), m_pMode(mode) {}

bool SCAttachParticle::apply(const SmartPtr<Sprite>&) {
  QTRACE();
  if (m_pParticle->getSprite()) m_pParticle->getSprite()->setVisible(true);
  // Needs a mode: unlike the emitter's, this pointer is used without a test.
  m_pMode->addParticle(m_pParticle);
  return true;
}

// --- SCPlayAnimation ---

SCPlayAnimation::SCPlayAnimation(bool removeWhenDone, bool restart)
    : m_bRemoveWhenDone(removeWhenDone), m_bRestart(restart) {}

void SCPlayAnimation::onStart(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  AnimSprite* pAS = dynamic_cast<AnimSprite*>(sprite.get());
  // Without a restart the animation goes on from its current frame. Other kinds of sprite pass
  // here, but update requires an AnimSprite.
  if (!m_bRestart || !pAS) return;
  pAS->setFrameIndex(0, -1.0f);
  pAS->resume();
}

bool SCPlayAnimation::update(float dt, const SmartPtr<Sprite>& sprite) {
  QTRACE();
  AnimSprite* pAS = dynamic_cast<AnimSprite*>(sprite.get());
  QASSERT(pAS);
  int before = pAS->getFrameIndex();
  // The speed scales time for the animation alone: at 2, a step of 0.1 advances it by 0.2.
  pAS->update(m_fSpeed * dt);
  int after = pAS->getFrameIndex();

  SmartPtr<Animation> anim = pAS->getAnimation();
  Qel::String seq = pAS->getSequenceName();
  int last = pAS->getFrameCount(nullptr) - 1;
  List<int> passed;
  // One long step can pass several frames, and each may have a sound. From 2 to 5 the list is 3,
  // 4, 5; after a wrap from 6 to 1 with last frame 7 it is 7, 0, 1. An unchanged frame adds
  // nothing, so its sound does not repeat.
  if (after >= before) {
    for (int i = before + 1; i <= after; ++i) passed.add(i);
  } else {
    for (int i = before + 1; i <= last; ++i) passed.add(i);
    for (int i = 0; i <= after; ++i) passed.add(i);
  }
  if (anim) {
    GameApp* app = GameApp::getInstance();
    for (int n = 0; n < passed.size(); ++n) {
      int i = passed.get(n);
      if (!anim->hasFrame(seq.getChars(), i) || !anim->hasFrameProp(seq.getChars(), i, "sound")) continue;
      Qel::String sound = anim->getFrameProp(seq.getChars(), i, "sound");
      app->playSample(app->getSample(sound.getChars()), false, -1);
    }
  }

  // Tested after the sounds, so those of the final step are still played.
  if (pAS->isPlaying()) return false;
  if (m_bRemoveWhenDone) removeFromOwnerMode(sprite);
  return true;
}

// --- grow and bounce ---

namespace {

// A copy of the image sharing its pixels, anchored at the pivot without
// moving on screen.
void anchorCopyAt(const SmartPtr<Sprite>& sprite, const Point& pivot) {
  // The copy comes before the anchor change, so the Image object the sprite held stays as it was
  // and can be put back later.
  sprite->setImage(sprite->getImage()->clone(false));
  sprite->setAnchorPosition(pivot, true);
}

}  // namespace

void growBounceSprites(List<SmartPtr<Sprite>>& sprites, const Point& pivot, float startScale, float peakScale,
                       float endScale, float duration) {
  QTRACE();
  for (int i = 0; i < sprites.size(); ++i) {
    SmartPtr<Sprite> sprite = sprites.get(i);
    // anchorCopyAt clones the image, so there must be one.
    if (!sprite->getImage()) continue;
    anchorCopyAt(sprite, pivot);
    sprite->addController(new SCGrowBounce(startScale, peakScale, endScale, duration));
  }
}

void growBounceSpritesWithFade(List<SmartPtr<Sprite>>& sprites, const Point& pivot, float startScale,
                               float peakScale, float fadeFrom, float alphaFactor, float duration) {
  QTRACE();
  for (int i = 0; i < sprites.size(); ++i) {
    SmartPtr<Sprite> sprite = sprites.get(i);
    if (!sprite->getOwnerMode() || !sprite->isVisible() || !sprite->getImage()) continue;
    // The growth ends at scale 1, which would lose any other scale the sprite had.
    if (sprite->getScaleX() != 1.0f || sprite->getScaleY() != 1.0f) continue;
    // Image, position and alpha are saved before anchorCopyAt replaces the image and moves the
    // anchor.
    SmartPtr<Image> image = sprite->getImage();
    Point position = sprite->getPosition();
    float alpha = sprite->getAlpha();
    anchorCopyAt(sprite, pivot);
    SCSet* set = new SCSet();
    set->add(new SCGrowBounce(startScale, peakScale, 1.0f, duration));
    float target = alpha * alphaFactor;
    // The fade only goes upwards. With alpha 0.8 and factor 0.5 the target is 0.4: a start of 0.2
    // fades up to it, a start of 0.6 adds no fade.
    if (fadeFrom <= target) set->add(new SCLinearFade(fadeFrom, target, duration, true));
    // The set runs growth and fade together; the queue holds the restoring step back until both
    // are done.
    SCQueue* queue = new SCQueue();
    queue->add(set);
    queue->add(new SCSetImage(image, position, alpha));
    sprite->addController(queue);
  }
}

void growBounceContainerSprites(GameMode* mode, const Point& pivot, float startScale, float peakScale,
                                float endScale, float duration) {
  // Kept in a variable because growBounceSprites takes a non-const reference, which cannot bind to
  // a temporary.
  List<SmartPtr<Sprite>> sprites = mode->getSprites();
  growBounceSprites(sprites, pivot, startScale, peakScale, endScale, duration);
}

// Sprites of the mode that are hidden, scaled or without an image are left as they are.
void growBounceContainerSpritesWithFade(GameMode* mode, const Point& pivot, float startScale, float peakScale,
                                        float fadeFrom, float alphaFactor, float duration) {
  List<SmartPtr<Sprite>> sprites = mode->getSprites();
  growBounceSpritesWithFade(sprites, pivot, startScale, peakScale, fadeFrom, alphaFactor, duration);
}
