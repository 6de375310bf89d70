// GhostItem: a task-list entry that first shows as a blurred, sparkling
// copy of its label and sharpens as its timer runs; when the time is up or
// the entry is found the real label comes back and the scene is told.
#pragma once

#include <cstdint>

#include "anim/particle.h"
#include "core/callbacktrigger.h"
#include "core/listeners.h"
#include "core/timer.h"
#include "graphics/sprite.h"
#include "qel2/objectstreamer.h"
#include "qel2/str.h"
#include "scene/houilabel.h"

class SceneMode;

class GhostItem : public IUpdateTarget, public CallbackTrigger, public ICallbackTarget {
 public:
  static constexpr int CB_GHOST_DONE = 3012;

  static constexpr int STATE_FINISHED_EARLY = 0;
  static constexpr int STATE_WAITING = 1;
  static constexpr int STATE_RUNNING = 2;
  static constexpr int STATE_RELEASED = 3;
  static constexpr int STATE_DONE = 4;

  static constexpr int SPRITE_LAYER = 11016;
  static constexpr int EMITTER_LAYER = 11017;

  GhostItem(SceneMode* owner, Qel::SmartPtr<KLHOUILabel> label, float duration);
  // For the stream reader.
  GhostItem();
  ~GhostItem() override;

  void onUpdate(float dt) override;
  virtual void persistTo(Qel::ObjectStreamer& streamer);
  virtual void persistFrom(Qel::ObjectStreamer& streamer);
  void onCallback(int id, intptr_t value) override;

  void setupImage();
  void setMode(SceneMode* owner);
  void setLabel(Qel::SmartPtr<KLHOUILabel> label) { m_pLabel = label; }
  Qel::SmartPtr<KLHOUILabel> getLabel() const { return m_pLabel; }
  Qel::SmartPtr<Sprite> getSprite() const { return m_pSprite; }
  Qel::String getId() const { return m_sId; }
  int getState() const { return m_nState; }
  void setState(int state) { m_nState = state; }
  void start();
  void release();
  void finish();
  Qel::SmartPtr<Timer> getTimer() const { return m_pTimer; }
  Qel::SmartPtr<ParticleEmitter> getEmitter() const { return m_pEmitter; }
  // Takes the ghost, its timer and its emitter out of the owner's update
  // targets and forgets the owner, as when its scene goes away.
  void detach();

 private:
  void commonConstruct();
  // The label's text sprite, null when the label has none.
  Qel::SmartPtr<Sprite> labelSprite() const;
  // Removes the blurred copy and gives the label its layer back.
  void restoreLabel();
  void dropEmitter();
  // The blurred copy of the label at a sharpening step.
  void showBlurStep(int step);
  void done();
  // A step of the ghost is progress of its scene.
  void noteStep();

  Qel::String m_sId;
  SceneMode* m_pOwner;  // not owned
  Qel::SmartPtr<Timer> m_pTimer;
  Qel::SmartPtr<KLHOUILabel> m_pLabel;
  Qel::SmartPtr<Sprite> m_pSprite;
  Qel::SmartPtr<ParticleEmitter> m_pEmitter;
  // The label picture and the sharpening step the blurred copy shows.
  Qel::SmartPtr<Image> m_pBlurSource;
  int m_nBlurStep;
  int m_nLabelLayer;
  int m_nState;
};

QEL_DECLARE_STREAMED_CLASS(GhostItem)
