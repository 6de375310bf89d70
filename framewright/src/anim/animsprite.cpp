/*
 * Steps a sprite through one sequence by counting down the time left on the shown frame. play
 * settles speed, looping and pause bounds; update then spends dt, moves the index and hands the
 * new image to Sprite through showFrame. A sequence with a pause switches playing off and leaves a
 * Timer behind, which update also advances and whose callback switches playing on again. So
 * m_bPlaying alone does not tell a pause from a stop: m_pLoopTimer has to be looked at too.
 */
#include "anim/animsprite.h"

#include "core/gameapp.h"
#include "qel2/error.h"
#include "qel2/random.h"
#include "qel2/trace.h"

using Qel::SmartPtr;
using Qel::String;

namespace {

SmartPtr<Animation> cachedAnimation(const char* name) {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  QASSERT(app);
  return app->getAnimation(name);
}

}  // namespace

AnimSprite::AnimSprite(SmartPtr<Animation> animation, int x, int y, int layer) : Sprite(x, y, layer) {
  init(animation);
}

AnimSprite::AnimSprite(SmartPtr<Animation> animation, const Point& position, int layer) : Sprite(position, layer) {
  init(animation);
}

AnimSprite::AnimSprite(const char* name, const Point& position, int layer) : Sprite(position, layer) {
  init(cachedAnimation(name));
}

AnimSprite::~AnimSprite() {
  // getLoopTimer hands the timer out, so it may outlive the sprite; without a target it cannot
  // call back into a destroyed object.
  if (m_pLoopTimer) m_pLoopTimer->setCallbackTarget(nullptr);
}

void AnimSprite::init(SmartPtr<Animation> animation) {
  QTRACE();
  m_bPlaying = false;
  m_bLoop = false;
  m_iFrameIndex = 0;
  m_iPreviousFrameIndex = 0;
  m_bSkippedFrames = false;
  m_bFrameChanged = false;
  m_bEnded = false;
  if (!animation) return;
  // This already starts "default"; the play calls below replace that with the animation's own
  // default sequence.
  setAnimation(animation);
  // An empty animation has no default to play (and nothing to show).
  if (animation->isEmpty()) return;
  String seq = animation->getDefaultSequence();
  if (!animation->hasSequence(seq.getChars())) {
    play(seq.getChars(), 0.0f, -1, 0.0f, 0.0f);
    return;
  }
  float waitMin = 0.0f, waitMax = 0.0f;
  animation->getSequenceLoopRandomWait(seq.getChars(), &waitMin, &waitMax);
  play(seq.getChars(), animation->getSequenceFps(seq.getChars()), animation->getSequenceLoop(seq.getChars()) ? 1 : 0,
       waitMin, waitMax);
}

void AnimSprite::setAnimation(SmartPtr<Animation> animation) {
  QTRACE();
  m_pAnimation = animation;
  if (m_pAnimation) play("default", 0.0f, -1, 0.0f, 0.0f);
}

void AnimSprite::play(const char* sequence, float fps, int loop, float loopWaitMin, float loopWaitMax) {
  QTRACE();
  int n = m_pAnimation ? m_pAnimation->getFrameCount(sequence) : 0;
  if (n == 0) {
    m_bPlaying = false;
    setImage(SmartPtr<Image>());
    return;
  }
  m_sSequence = sequence;
  m_iFrameIndex = 0;
  // From here on 0 and -1 are replaced by the sequence's own settings, so the members hold final
  // values.
  if (fps == 0.0f) fps = m_pAnimation->getSequenceFps(sequence);
  // A speed of 10 gives 0.1 s a frame; -2 with 8 frames gives 2 / 8 = 0.25 s, before frameTime
  // multiplies in the frame's repeat count. A speed still 0 here gives 0, which resume treats as a
  // still picture.
  m_fFrameDuration = fps > 0.0f ? 1.0f / fps : -fps / static_cast<float>(n);
  if (loop == -1) loop = m_pAnimation->getSequenceLoop(sequence) ? 1 : 0;
  m_bLoop = loop != 0;
  if (loopWaitMin == 0.0f && loopWaitMax == 0.0f)
    m_pAnimation->getSequenceLoopRandomWait(sequence, &loopWaitMin, &loopWaitMax);
  m_fLoopWaitMin = loopWaitMin;
  m_fLoopWaitMax = loopWaitMax;
  m_pLoopTimer = SmartPtr<Timer>();
  showFrame();
  if (m_fLoopWaitMax > 0.0f) {
    // Started with a pause: frame 0 waits it out first, whatever was playing.
    stop();
    startPause();
  } else {
    resume();
  }
}

void AnimSprite::startPause() {
  QTRACE();
  Qel::Random random;
  float duration = static_cast<float>(random.getDouble(m_fLoopWaitMin, m_fLoopWaitMax));
  SmartPtr<Timer> timer(new Timer(duration, 0));
  // The id 0 set here is the one onCallback answers to.
  timer->setCallback(this, 0, 0);
  m_pLoopTimer = timer;
}

bool AnimSprite::update(float dt) {
  QTRACE();
  if (m_pLoopTimer) {
    // The callback clears m_pLoopTimer while advance is still running, so this local reference
    // keeps the timer alive until it returns.
    SmartPtr<Timer> timer = m_pLoopTimer;
    timer->advance(dt);
  }
  m_bFrameChanged = false;
  m_bEnded = false;
  // Tested after the timer has advanced, so a pause also runs out while the sprite is hidden, and
  // one that ends in this call lets the same dt count on frame 0.
  if (!m_bPlaying || !isVisible()) return false;
  int n = getFrameCount(nullptr);
  if (n <= 0) return false;
  m_bSkippedFrames = false;
  m_iPreviousFrameIndex = m_iFrameIndex;
  // The exact comparison works because showFrame stored the result of the same calculation. It
  // holds until time is first taken off, and again after a wrap to frame 0.
  bool justStarted = m_iFrameIndex == 0 && m_fTimeLeft == frameTime(0);
  m_fTimeLeft -= dt;
  if (m_fTimeLeft > 0.0f) return justStarted;
  int advances = 0;
  int passSteps = 0;
  float passStart = m_fTimeLeft;
  // With 0.1 s frames, 0.1 s left and a dt of 0.25, the time goes to -0.15, -0.05 and 0.05: two
  // advances, so one frame was skipped.
  do {
    ++m_iFrameIndex;
    if (++advances > 1) m_bSkippedFrames = true;
    if (m_iFrameIndex >= n) {
      if (!m_bLoop) {
        m_iFrameIndex = n - 1;
        showFrame();
        m_bEnded = true;
        stop();
        return true;
      }
      m_iFrameIndex = 0;
      if (m_fLoopWaitMax > 0.0f) {
        stop();
        startPause();
        // Leaves frame 0 current, and showFrame below displays it for the length of the pause.
        break;
      }
    }
    m_fTimeLeft += frameTime(m_iFrameIndex);
    // Frames of no length (or a dt that swamps them) gain no time: one pass
    // through the sequence is enough.
    if (++passSteps >= n) {
      // The negated test also ends the loop when the time is NaN.
      if (!(m_fTimeLeft > passStart)) break;
      passSteps = 0;
      passStart = m_fTimeLeft;
    }
  } while (!(m_fTimeLeft > 0.0f));
  m_bFrameChanged = true;
  // The time carried through the loop only decides which frame is reached; showFrame gives that
  // frame its full time.
  showFrame();
  return true;
}

void AnimSprite::resume() {
  QTRACE();
  m_bPlaying = m_fFrameDuration != 0.0f;
  if (m_bPlaying) showFrame();
}

void AnimSprite::setFrameIndex(int index, float timeLeft) {
  QTRACE();
  m_iFrameIndex = index;
  // Has to come before timeLeft is stored, since showFrame sets the full time. For an index
  // without a frame it changes neither image nor time.
  showFrame();
  if (timeLeft > 0.0f) m_fTimeLeft = timeLeft;
}

int AnimSprite::getFrameCount(const char* sequence) {
  if (!m_pAnimation) return 0;
  return m_pAnimation->getFrameCount(sequence ? sequence : m_sSequence.getChars());
}

bool AnimSprite::hasCurrentFrame() {
  return m_pAnimation && m_pAnimation->hasFrame(m_sSequence.getChars(), m_iFrameIndex);
}

float AnimSprite::frameTime(int index) {
  return m_fFrameDuration * static_cast<float>(m_pAnimation->getFrameRepeat(m_sSequence.getChars(), index));
}

void AnimSprite::showFrame() {
  QTRACE();
  if (!hasCurrentFrame()) return;
  SmartPtr<Image> image = m_pAnimation->getFrameImage(m_sSequence.getChars(), m_iFrameIndex);
  if (image != getImage()) setImage(image);
  m_fTimeLeft = frameTime(m_iFrameIndex);
}

SmartPtr<Image> AnimSprite::getCurrentImage() {
  if (!hasCurrentFrame()) return SmartPtr<Image>();
  return m_pAnimation->getFrameImage(m_sSequence.getChars(), m_iFrameIndex);
}

bool AnimSprite::hasFrameProp(const char* name) {
  return hasCurrentFrame() && m_pAnimation->hasFrameProp(m_sSequence.getChars(), m_iFrameIndex, name);
}

String AnimSprite::getFrameProp(const char* name) {
  if (!hasCurrentFrame()) return String();
  return m_pAnimation->getFrameProp(m_sSequence.getChars(), m_iFrameIndex, name);
}

String AnimSprite::getProp(const char* name) {
  QTRACE();
  if (!hasCurrentFrame()) return String();
  const char* seq = m_sSequence.getChars();
  // With the property set on frames 2, 4 and 6 and frame 5 showing, frame 4 supplies the value.
  for (int i = m_iFrameIndex; i >= 0; --i) {
    SmartPtr<FrameData> frame = m_pAnimation->getFrame(seq, i);
    if (frame->hasOwnProp(name)) return frame->getProp(name);
  }
  return m_pAnimation->getFrameProp(seq, m_iFrameIndex, name);
}

void AnimSprite::onCallback(int id, intptr_t) {
  QTRACE();
  if (id != 0) return;
  // Cleared before resume, so that isPlaying answers false afterwards if the sequence has no frame
  // duration.
  m_pLoopTimer = SmartPtr<Timer>();
  resume();
}
