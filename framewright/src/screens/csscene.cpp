/*
 * Works out what a timeline cutscene shows and plays at a given time. CSScene::update takes the
 * camera's key frame first and hands it to its timelines in turn; the visible and audible ones
 * find their place with getTimeInstant and apply what they find there to a sprite, text, sample or
 * emitter. A timeline reuses one cursor and one current key frame, so what getTimeInstant and
 * getKeyFrameAt return holds only until the next call. Pauses are asked for separately, through
 * the control timeline.
 */
#include "screens/csscene.h"

#include "core/gameapp.h"
#include "core/gamemode.h"
#include "screens/matrix3x3.h"

using Qel::SmartPtr;

// --- CSKeyFrame ---

CSKeyFrame::CSKeyFrame() {}

CSKeyFrame::~CSKeyFrame() {}

// Used on a reused key frame, so that nothing of an earlier blend or camera adjustment stays in
// it.
void CSKeyFrame::copyTo(CSKeyFrame* other) const {
  other->position = position;
  other->scalex = scalex;
  other->scaley = scaley;
  other->alpha = alpha;
  other->rotation = rotation;
  other->action = action;
  other->endFlag = endFlag;
  other->textId = textId;
  other->passed = passed;
}

// next must be later than prev, since the span s divides. With prev at 2.0 and alpha 1, next at
// 4.0 and alpha 0, time 2.5 gives e = 0.5 and s = 2, so alpha is 1 + 0.5 * -1 / 2 = 0.75. Rotation
// is blended as a plain number, not by the shorter way round. Texts can't be blended, so prev's
// stays until next is reached.
void CSKeyFrame::interpolate(const CSKeyFrame* prev, const CSKeyFrame* next, float time, CSKeyFrame* out) {
  const float e = time - prev->time;
  const float s = next->time - prev->time;
  auto mix = [e, s](float a, float b) { return a + e * (b - a) / s; };
  out->position = Point(mix(prev->position.x, next->position.x), mix(prev->position.y, next->position.y));
  out->scalex = mix(prev->scalex, next->scalex);
  out->scaley = mix(prev->scaley, next->scaley);
  out->alpha = mix(prev->alpha, next->alpha);
  out->rotation = mix(prev->rotation, next->rotation);
  out->textId = prev->textId;
}

// --- CSTimeInstant ---

void CSTimeInstant::getKeyFrame(SmartPtr<CSKeyFrame>& key) const {
  if (!key) key = SmartPtr<CSKeyFrame>(new CSKeyFrame());
  // Before the first key frame there is nothing to copy, so key keeps what it held: the defaults
  // when new, else its last values.
  switch (kind) {
    case KIND_AT:
    case KIND_AFTER:
      previous->copyTo(key.get());
      break;
    case KIND_BETWEEN:
      CSKeyFrame::interpolate(previous.get(), next.get(), time, key.get());
      break;
    default:
      break;
  }
}

// A key frame with the end flag still shows at its exact time; the object is hidden after it,
// until a later key frame takes over.
bool CSTimeInstant::isVisible() const {
  switch (kind) {
    case KIND_AT:
      return true;
    case KIND_BETWEEN:
    case KIND_AFTER:
      return !previous->endFlag;
    default:
      return false;
  }
}

// --- CSTimeline ---

CSTimeline::CSTimeline() { m_vIndex.reserve(16); }

CSTimeline::~CSTimeline() { delete m_pCursor; }

void CSTimeline::addKeyFrame(SmartPtr<CSKeyFrame> key) {
  QTRACE();
  // After every key frame of the same or an earlier time.
  size_t at = m_vIndex.size();
  while (at > 0 && key->time < m_vIndex[at - 1]->time) --at;
  // The index holds plain pointers and the list holds the references. Both insert at the same
  // place, so a position found in one is valid in the other.
  m_vIndex.insert(m_vIndex.begin() + static_cast<long>(at), key.get());
  m_lKeyFrames.insert(static_cast<int>(at), key);
  if (!m_pCursor) {
    m_pCursor = new CSTimeInstant();
    m_pCursor->kind = CSTimeInstant::KIND_BEFORE;
  }
  if (at == 0) m_pCursor->next = m_lKeyFrames.get(0);
}

// For times 1, 3, 5 and time 4 the search ends with lo = 2 and returns -3, which getTimeInstant
// turns back into p = 2. The extra 1 tells insertion point 0 from a hit at index 0. Among equal
// times the one the halving meets first is returned.
int CSTimeline::findKeyFrame(float time) const {
  int lo = 0;
  int hi = static_cast<int>(m_vIndex.size()) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const float t = m_vIndex[static_cast<size_t>(mid)]->time;
    if (t < time) {
      lo = mid + 1;
    } else if (t > time) {
      hi = mid - 1;
    } else {
      return mid;
    }
  }
  return -(lo + 1);
}

CSTimeInstant* CSTimeline::getTimeInstant(float time) {
  // The cursor is made with the first key frame, so past this line the index has at least one
  // entry.
  if (!m_pCursor) return nullptr;
  CSTimeInstant* c = m_pCursor;
  // Playing mostly stays between the same two key frames, which saves the search. Both comparisons
  // are strict, because a time exactly on a key frame has to become KIND_AT.
  if (c->kind == CSTimeInstant::KIND_BETWEEN && c->previous && c->next && c->previous->time < time &&
      time < c->next->time) {
    c->time = time;
    return c;
  }
  const int n = static_cast<int>(m_vIndex.size());
  if (time < m_vIndex[0]->time) {
    c->next = m_lKeyFrames.get(0);
    c->previous = SmartPtr<CSKeyFrame>();
    c->kind = CSTimeInstant::KIND_BEFORE;
  } else if (time > m_vIndex[static_cast<size_t>(n - 1)]->time) {
    c->previous = m_lKeyFrames.get(n - 1);
    c->next = SmartPtr<CSKeyFrame>();
    c->kind = CSTimeInstant::KIND_AFTER;
  } else {
    const int i = findKeyFrame(time);
    if (i >= 0) {
      c->previous = c->next = m_lKeyFrames.get(i);
      c->kind = CSTimeInstant::KIND_AT;
    } else {
      // A time inside the range that hits no key frame gives p from 1 to n - 1, so it has a
      // neighbour on both sides.
      const int p = -(i + 1);
      c->previous = p > 0 ? m_lKeyFrames.get(p - 1) : SmartPtr<CSKeyFrame>();
      c->next = p < n ? m_lKeyFrames.get(p) : SmartPtr<CSKeyFrame>();
      // A time that compares with nothing (not a number) finds no place.
      c->kind = (c->previous && c->next) ? CSTimeInstant::KIND_BETWEEN : CSTimeInstant::KIND_NONE;
    }
  }
  c->time = time;
  return c;
}

// The scene reads its camera through this. Without key frames the result is a default key frame:
// no offset, no rotation, scale 1.
SmartPtr<CSKeyFrame> CSTimeline::getKeyFrameAt(float time) {
  CSTimeInstant* cursor = getTimeInstant(time);
  if (cursor) {
    cursor->getKeyFrame(m_pCurrent);
  } else if (!m_pCurrent) {
    m_pCurrent = SmartPtr<CSKeyFrame>(new CSKeyFrame());
  }
  return m_pCurrent;
}

// --- sprite and text timelines ---

CSVisualTimeline::CSVisualTimeline() { m_pCurrent = SmartPtr<CSKeyFrame>(new CSKeyFrame()); }

void CSVisualTimeline::update(float time, float, CSKeyFrame* camera) {
  QTRACE();
  Sprite* object = getObject();
  if (!object) return;
  // The default end time of -1 means the timeline has no end of its own.
  if (m_fEndTime > 0.0f && m_fEndTime <= time) {
    object->setVisible(false);
    return;
  }
  CSTimeInstant* cursor = getTimeInstant(time);
  // A camera without scale would put everything at infinity.
  if (!cursor || !cursor->isVisible() || camera->scalex == 0.0f || camera->scaley == 0.0f) {
    object->setVisible(false);
    return;
  }
  object->setVisible(true);
  // m_pCurrent is refilled from the key frames here, so the camera changes below are made on a
  // copy and don't add up from frame to frame.
  cursor->getKeyFrame(m_pCurrent);
  CSKeyFrame* k = m_pCurrent.get();
  k->scalex = k->scalex / camera->scalex;
  k->scaley = k->scaley / camera->scaley;
  k->rotation = k->rotation - camera->rotation;
  // The camera is undone rather than applied: with the camera at (100, 50), scale 1 and no
  // rotation, an object at (120, 50) lands at (20, 0). A camera scale of 2 halves the objects'
  // sizes.
  const Matrix3x3 m = Matrix3x3::scale(1.0f / camera->scalex, 1.0f / camera->scaley) *
                      Matrix3x3::rotation(-camera->rotation) *
                      Matrix3x3::translation(Point(-camera->position.x, -camera->position.y));
  k->position = m.transform(k->position);
  applyKeyFrame(k);
}

void CSVisualTimeline::applyKeyFrame(CSKeyFrame* key) {
  Sprite* object = getObject();
  object->setPosition(key->position);
  object->setAlpha(key->alpha);
  object->setRotation(key->rotation);
  object->setScaleXY(key->scalex, key->scaley);
}

void CSSpriteTimeline::applyKeyFrame(CSKeyFrame* key) { CSVisualTimeline::applyKeyFrame(key); }

void CSTextTimeline::setInsPoint(int x, int y) {
  m_bHasInsPoint = true;
  m_iInsX = x;
  m_iInsY = y;
  if (m_pTextArea && m_pTextArea->getImage()) m_pTextArea->getImage()->setInsPointXY(x, y);
}

void CSTextTimeline::applyKeyFrame(CSKeyFrame* key) {
  QTRACE();
  // Kept to tell a real change: the text is set at every update, but the insertion point needs
  // setting again only for a new one.
  const Qel::String before = m_pTextArea->getText();
  m_pTextArea->setText(GameApp::getInstance()->getString(key->textId.getChars()));
  // A new text makes a new picture: the insertion point goes with it.
  if (m_bHasInsPoint && m_pTextArea->getText() != before && m_pTextArea->getImage())
    m_pTextArea->getImage()->setInsPointXY(m_iInsX, m_iInsY);
  CSVisualTimeline::applyKeyFrame(key);
}

// --- sound ---

void CSSoundTimeline::update(float time, float, CSKeyFrame*) {
  QTRACE();
  CSTimeInstant* cursor = getTimeInstant(time);
  if (!cursor || !cursor->previous) return;
  const int a = cursor->previous->action;
  if (a == CSKeyFrame::ACTION_PLAY) {
    // Coming from another action, the sample is stopped first, so that the test below finds it
    // silent and it starts from the beginning.
    if (m_iLastAction != CSKeyFrame::ACTION_PLAY) m_pSample->stop();
    // A play key frame starts the sample once. With one at 2.0 and a sample of 1 second, time 3.1
    // finds it silent, but 2.0 is not later than m_fLastStart, so it stays silent until a later
    // play key frame.
    if (!m_pSample->isPlaying() && cursor->previous->time > m_fLastStart) {
      m_fLastStart = cursor->previous->time;
      m_pSample->play();
    }
  } else if (a == CSKeyFrame::ACTION_LOOP) {
    if (m_iLastAction != CSKeyFrame::ACTION_LOOP) m_pSample->stop();
    if (!m_pSample->isPlaying()) m_pSample->playLooped();
  } else {
    m_pSample->stop();
  }
  m_iLastAction = a;
}

void CSSoundTimeline::stop() {
  if (m_pSample) m_pSample->stop();
}

// --- emitter ---

void CSEmitterTimeline::setEmitter(SmartPtr<ParticleEmitter> emitter, GameMode* mode) {
  // The mode is held by a plain pointer and has to outlive the updates of this timeline.
  m_pEmitter = emitter;
  m_pMode = mode;
}

void CSEmitterTimeline::update(float time, float dt, CSKeyFrame*) {
  QTRACE();
  if (!m_pEmitter) return;
  CSTimeInstant* cursor = getTimeInstant(time);
  if (cursor && cursor->isVisible()) {
    const CSKeyFrame* p = cursor->previous.get();
    if (p->action != CSKeyFrame::ACTION_PLAY) {
      m_bActive = false;
    } else {
      // Play after another action is a new start; play straight after play lets the emitter run
      // on.
      if (m_iLastAction != CSKeyFrame::ACTION_PLAY) m_bActive = false;
      if (!m_bActive && p->time > m_fLastStart) {
        m_fLastStart = p->time;
        m_fGiven = 0.0f;
        m_bActive = true;
      }
    }
    m_iLastAction = p->action;
  }
  if (m_bActive) {
    // The time since the start that the emitter hasn't had yet. Started by a key frame at 2.0, it
    // gets 0.5 at time 2.5 and 0.1 at 2.6, so a synchronized emitter keeps pace with the scene
    // even when the first update comes late or steps are uneven.
    const float c = time - m_fLastStart - m_fGiven;
    m_pEmitter->onUpdate(m_bSynchronized ? c : dt);
    m_fGiven += c;
  } else {
    // Living particles move to the mode instead of vanishing with the emitter's activity; without
    // a mode they are dropped.
    Qel::List<SmartPtr<Particle>> left = m_pEmitter->detachParticles();
    if (m_pMode && !left.isEmpty()) m_pMode->addParticles(left);
  }
}

// --- control ---

int CSControlTimeline::checkPause(float time) {
  CSTimeInstant* cursor = getTimeInstant(time);
  if (cursor && cursor->isVisible() && cursor->previous->action == CSKeyFrame::ACTION_PAUSE &&
      !cursor->previous->passed) {
    // The mark sits on the key frame itself. A pause at 5.0 is caught at 5.016, since it is still
    // the previous key frame, and without the mark it would be reported again at the next update.
    cursor->previous->passed = true;
    return 3;
  }
  return 0;
}

float CSControlTimeline::getNextPauseTime(float time) {
  CSTimeInstant* cursor = getTimeInstant(time);
  if (!cursor || !cursor->next) return time;
  // Exactly on a key frame the cursor's next is that key frame too, so a pause at time itself is
  // found. With pauses at 5 and 9, time 5 gives 5 and time 6 gives 9.
  const int from = m_lKeyFrames.indexOf(cursor->next);
  for (int i = from < 0 ? 0 : from; i < m_lKeyFrames.size(); ++i) {
    if (m_lKeyFrames[i]->action == CSKeyFrame::ACTION_PAUSE) return m_lKeyFrames[i]->time;
  }
  return time;
}

// --- CSScene ---

CSScene::CSScene() : m_pNeutral(new CSKeyFrame()) {}

CSScene::~CSScene() {}

void CSScene::addTimeline(SmartPtr<CSTimeline> timeline) {
  QTRACE();
  m_lTimelines.add(timeline);
  // The timeline also stays in the common list; a second camera or control timeline takes the
  // place of the first here.
  if (CSCameraTimeline* camera = dynamic_cast<CSCameraTimeline*>(timeline.get()))
    m_pCamera = SmartPtr<CSCameraTimeline>(camera);
  if (CSControlTimeline* control = dynamic_cast<CSControlTimeline*>(timeline.get()))
    m_pControl = SmartPtr<CSControlTimeline>(control);
}

void CSScene::setVersion(int major, int minor, int patch) {
  m_iMajor = major;
  m_iMinor = minor;
  m_iPatch = patch;
}

void CSScene::getVersion(int& major, int& minor, int& patch) const {
  major = m_iMajor;
  minor = m_iMinor;
  patch = m_iPatch;
}

// Version 1.2.3 gives 65536 + 512 + 3 = 66051. The order is right only while minor and patch stay
// below 256: 1.256.0 equals 2.0.0.
long long CSScene::getVersionValue() const {
  return static_cast<long long>(m_iMajor) * 65536 + static_cast<long long>(m_iMinor) * 256 + m_iPatch;
}

void CSScene::update(float time, float dt) {
  QTRACE();
  // The camera has to be evaluated before the loop, as its own update does nothing. The neutral
  // key frame has scale 1, so dividing by it changes nothing.
  SmartPtr<CSKeyFrame> camera = m_pCamera ? m_pCamera->getKeyFrameAt(time) : m_pNeutral;
  for (int i = 0; i < m_lTimelines.size(); ++i) m_lTimelines[i]->update(time, dt, camera.get());
}

int CSScene::checkPause(float time) { return m_pControl ? m_pControl->checkPause(time) : 0; }

float CSScene::getNextPauseTime(float time) { return m_pControl ? m_pControl->getNextPauseTime(time) : time; }

// A looped sample has no end of its own, so it has to be stopped here once the scene is no longer
// updated.
void CSScene::stopSounds() {
  for (int i = 0; i < m_lTimelines.size(); ++i) {
    if (CSSoundTimeline* sound = dynamic_cast<CSSoundTimeline*>(m_lTimelines[i].get())) sound->stop();
  }
}
