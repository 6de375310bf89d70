// The data model of a timeline cutscene: key frames, the time cursor of a
// timeline, the six timeline kinds and the scene that holds them.
#pragma once

#include <vector>

#include "anim/particle.h"
#include "core/point.h"
#include "graphics/sprite.h"
#include "platform/soundsample.h"
#include "qel2/list.h"
#include "qel2/refcount.h"
#include "qel2/str.h"
#include "ui/textarea.h"

class GameMode;

class CSKeyFrame : public Qel::RefCountedObject {
 public:
  static constexpr int ACTION_PLAY = 0;
  static constexpr int ACTION_LOOP = 1;
  static constexpr int ACTION_END = 2;
  static constexpr int ACTION_PAUSE = 3;

  CSKeyFrame();
  ~CSKeyFrame() override;

  // Every field but the time.
  void copyTo(CSKeyFrame* other) const;
  // Places into out the values between prev and next at time; time,
  // action and flags of out stay.
  static void interpolate(const CSKeyFrame* prev, const CSKeyFrame* next, float time, CSKeyFrame* out);

  float time = 0.0f;
  Point position;
  float scalex = 1.0f;
  float scaley = 1.0f;
  float alpha = 1.0f;
  float rotation = 0.0f;
  int action = -1;
  bool endFlag = false;
  Qel::String textId;
  bool passed = false;
};

class CSTimeInstant {
 public:
  static constexpr int KIND_NONE = 0;
  static constexpr int KIND_AT = 1;
  static constexpr int KIND_BETWEEN = 2;
  static constexpr int KIND_AFTER = 3;
  static constexpr int KIND_BEFORE = 4;

  // Into key, which is made when null; see the player for the rules.
  void getKeyFrame(Qel::SmartPtr<CSKeyFrame>& key) const;
  bool isVisible() const;

  int kind = KIND_NONE;
  float time = 0.0f;
  Qel::SmartPtr<CSKeyFrame> previous;
  Qel::SmartPtr<CSKeyFrame> next;
};

class CSTimeline : public Qel::RefCountedObject {
 public:
  CSTimeline();
  ~CSTimeline() override;

  CSTimeline(const CSTimeline&) = delete;
  CSTimeline& operator=(const CSTimeline&) = delete;

  // Moves the timeline's object to time; camera is the camera's key frame.
  virtual void update(float time, float dt, CSKeyFrame* camera) = 0;

  // Keeps the list in time order; key frames of equal time keep the order
  // in which they came.
  void addKeyFrame(Qel::SmartPtr<CSKeyFrame> key);
  // Index of a key frame at exactly time, else -(p + 1) for the insertion
  // point p.
  int findKeyFrame(float time) const;
  // The cursor placed at time; null while there is no key frame.
  CSTimeInstant* getTimeInstant(float time);
  // The cursor at time, then the current key frame from it.
  Qel::SmartPtr<CSKeyFrame> getKeyFrameAt(float time);

  const Qel::String& getName() const { return m_sName; }
  void setName(const char* name) { m_sName = name; }
  float getEndTime() const { return m_fEndTime; }
  void setEndTime(float t) { m_fEndTime = t; }
  const Qel::List<Qel::SmartPtr<CSKeyFrame>>& getKeyFrames() const { return m_lKeyFrames; }
  CSTimeInstant* getCursor() const { return m_pCursor; }
  Qel::SmartPtr<CSKeyFrame> getCurrentKeyFrame() const { return m_pCurrent; }

 protected:
  Qel::String m_sName;
  Qel::List<Qel::SmartPtr<CSKeyFrame>> m_lKeyFrames;
  // The same key frames in time order, for the binary search.
  std::vector<CSKeyFrame*> m_vIndex;
  CSTimeInstant* m_pCursor = nullptr;
  float m_fEndTime = -1.0f;
  // The kinds with a position keep it here.
  Qel::SmartPtr<CSKeyFrame> m_pCurrent;
};

class CSCameraTimeline : public CSTimeline {
 public:
  void update(float, float, CSKeyFrame*) override {}
};

// The common part of the sprite and text timelines.
class CSVisualTimeline : public CSTimeline {
 public:
  CSVisualTimeline();
  void update(float time, float dt, CSKeyFrame* camera) override;

 protected:
  virtual Sprite* getObject() const = 0;
  virtual void applyKeyFrame(CSKeyFrame* key);
};

class CSSpriteTimeline : public CSVisualTimeline {
 public:
  void setSprite(Qel::SmartPtr<Sprite> sprite) { m_pSprite = sprite; }
  Qel::SmartPtr<Sprite> getSprite() const { return m_pSprite; }
  void applyKeyFrame(CSKeyFrame* key) override;

 protected:
  Sprite* getObject() const override { return m_pSprite.get(); }

 private:
  Qel::SmartPtr<Sprite> m_pSprite;
};

class CSTextTimeline : public CSVisualTimeline {
 public:
  void setTextArea(Qel::SmartPtr<TextArea> area) { m_pTextArea = area; }
  Qel::SmartPtr<TextArea> getTextArea() const { return m_pTextArea; }
  void setTextId(const char* id) { m_sTextId = id; }
  const Qel::String& getTextId() const { return m_sTextId; }
  // The insertion point of the text's picture, kept when the text changes.
  void setInsPoint(int x, int y);
  void applyKeyFrame(CSKeyFrame* key) override;

 protected:
  Sprite* getObject() const override { return m_pTextArea.get(); }

 private:
  Qel::SmartPtr<TextArea> m_pTextArea;
  Qel::String m_sTextId;
  bool m_bHasInsPoint = false;
  int m_iInsX = 0;
  int m_iInsY = 0;
};

class CSSoundTimeline : public CSTimeline {
 public:
  void update(float time, float dt, CSKeyFrame* camera) override;
  void setSample(Qel::SmartPtr<SoundSample> sample) { m_pSample = sample; }
  Qel::SmartPtr<SoundSample> getSample() const { return m_pSample; }
  // Stops the sample when it plays.
  void stop();

 private:
  Qel::SmartPtr<SoundSample> m_pSample;
  int m_iLastAction = -1;
  float m_fLastStart = -1.0f;
};

class CSEmitterTimeline : public CSTimeline {
 public:
  void update(float time, float dt, CSKeyFrame* camera) override;
  // The mode that keeps the particles the emitter lets go.
  void setEmitter(Qel::SmartPtr<ParticleEmitter> emitter, GameMode* mode);
  Qel::SmartPtr<ParticleEmitter> getEmitter() const { return m_pEmitter; }
  void setSynchronized(bool on) { m_bSynchronized = on; }
  bool isSynchronized() const { return m_bSynchronized; }
  bool isActive() const { return m_bActive; }

 private:
  Qel::SmartPtr<ParticleEmitter> m_pEmitter;
  GameMode* m_pMode = nullptr;
  bool m_bSynchronized = true;
  bool m_bActive = false;
  int m_iLastAction = -1;
  float m_fLastStart = -1.0f;
  float m_fGiven = 0.0f;
};

class CSControlTimeline : public CSTimeline {
 public:
  void update(float, float, CSKeyFrame*) override {}
  // 3 when time is at or past a pause key frame not passed yet (which is
  // then marked passed), else 0.
  int checkPause(float time);
  // The time of the first pause key frame from the next key frame on, else
  // time itself.
  float getNextPauseTime(float time);
};

class CSScene : public Qel::RefCountedObject {
 public:
  CSScene();
  ~CSScene() override;

  // A camera or control timeline also becomes the scene's one.
  void addTimeline(Qel::SmartPtr<CSTimeline> timeline);
  void setVersion(int major, int minor, int patch);
  void getVersion(int& major, int& minor, int& patch) const;
  // major x 65536 + minor x 256 + patch, without overflow.
  long long getVersionValue() const;

  // Every timeline at time, seen through the camera's key frame there (a
  // neutral one without camera timeline).
  void update(float time, float dt);
  int checkPause(float time);
  float getNextPauseTime(float time);
  // Stops the samples of every sound timeline.
  void stopSounds();

  float length = 0.0f;
  const Qel::List<Qel::SmartPtr<CSTimeline>>& getTimelines() const { return m_lTimelines; }
  Qel::SmartPtr<CSCameraTimeline> getCamera() const { return m_pCamera; }
  Qel::SmartPtr<CSControlTimeline> getControl() const { return m_pControl; }

 private:
  Qel::SmartPtr<CSCameraTimeline> m_pCamera;
  Qel::SmartPtr<CSControlTimeline> m_pControl;
  int m_iMajor = 1;
  int m_iMinor = 0;
  int m_iPatch = 0;
  Qel::List<Qel::SmartPtr<CSTimeline>> m_lTimelines;
  Qel::SmartPtr<CSKeyFrame> m_pNeutral;
};
