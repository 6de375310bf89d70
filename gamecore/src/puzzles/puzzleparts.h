// Puzzle pieces: named objects with named states, one of them current. Each
// state shows its own sprite container and carries named actions; a change
// of state runs a transition that reports its end by firing actions named
// after the event.
#pragma once

#include <cstdint>

#include <qel2/hash.h>
#include <qel2/list.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "anim/particle.h"
#include "core/listeners.h"
#include "core/point.h"
#include "puzzles/spritecontainer.h"

class IPuzzlePieceHandler;
class PuzzlePiece;
class PuzzlePieceAction;
class PPTransition;

class PuzzlePieceState : public virtual Qel::RefCountedObject {
 public:
  PuzzlePieceState(PuzzlePiece* piece, const char* id, Qel::SmartPtr<ISpriteContainer> sprites, bool canDrag);
  ~PuzzlePieceState() override;

  virtual void enter(Qel::SmartPtr<PuzzlePieceState>) {}
  virtual void exit(Qel::SmartPtr<PuzzlePieceState>) {}

  PuzzlePiece* getPiece() const { return m_pPiece; }
  Qel::String getId() const { return m_sId; }
  Qel::SmartPtr<ISpriteContainer> getSprites() const { return m_pSprites; }
  bool canDrag() const { return m_bCanDrag; }

  void setAction(const char* name, Qel::SmartPtr<PuzzlePieceAction> action);
  // A missing name raises the hash's key error.
  Qel::SmartPtr<PuzzlePieceAction> getAction(const char* name);
  bool hasAction(const char* name) const;
  // Breaks the action-command cycles; the piece calls it when it goes.
  void releaseActions();

  void setEmitter(Qel::SmartPtr<ParticleEmitter> emitter) { m_pEmitter = emitter; }
  Qel::SmartPtr<ParticleEmitter> getEmitter() const { return m_pEmitter; }
  void setEmitterPoint(const Point& p) { m_emitterPoint = p; }
  Point getEmitterPoint() const { return m_emitterPoint; }
  void setEmitterRelativePoint(bool on) { m_bEmitterRelative = on; }
  bool getEmitterRelativePoint() const { return m_bEmitterRelative; }
  void setTooltip(const char* text) { m_sTooltip = text ? text : ""; }
  Qel::String getTooltip() const { return m_sTooltip; }

 private:
  PuzzlePiece* m_pPiece;  // not counted
  Qel::String m_sId;
  Qel::SmartPtr<ISpriteContainer> m_pSprites;
  bool m_bCanDrag;
  Qel::SmartPtr<ParticleEmitter> m_pEmitter;
  bool m_bEmitterRelative = false;
  Point m_emitterPoint;
  Qel::String m_sTooltip;
  Qel::Hash<Qel::String, Qel::SmartPtr<PuzzlePieceAction>> m_hActions;
};

class PuzzlePiece : public virtual Qel::RefCountedObject {
 public:
  PuzzlePiece();
  ~PuzzlePiece() override;

  virtual bool isDraggable(intptr_t unused);

  void setId(const char* id) { m_sId = id ? id : ""; }
  Qel::String getId() const { return m_sId; }
  void setPieceHandler(IPuzzlePieceHandler* handler) { m_pHandler = handler; }
  IPuzzlePieceHandler* getPieceHandler() const { return m_pHandler; }
  void setInputEnabled(bool on) { m_bInputEnabled = on; }
  bool isInputEnabled() const { return m_bInputEnabled; }
  void setUsedWithFlyback(bool on) { m_bUsedWithFlyback = on; }
  bool getUsedWithFlyback() const { return m_bUsedWithFlyback; }
  void setNotDummy(bool on) { m_bNotDummy = on; }
  bool isNotDummy() const { return m_bNotDummy; }
  void setSnapToBackground(bool on) { m_bSnapToBackground = on; }
  bool getSnapToBackground() const { return m_bSnapToBackground; }
  void setStarting(bool on) { m_bStarting = on; }
  bool isStarting() const { return m_bStarting; }

  void addState(Qel::SmartPtr<PuzzlePieceState> state, bool makeCurrent);
  // A missing id raises the hash's key error.
  Qel::SmartPtr<PuzzlePieceState> getState(const char* id);
  bool hasState(const char* id) const { return m_hStates.hasKey(id); }
  Qel::List<Qel::SmartPtr<PuzzlePieceState>> getStates() const { return m_hStates.getValues(); }
  Qel::SmartPtr<PuzzlePieceState> getCurrentState() const { return m_pState; }
  void addTransition(Qel::SmartPtr<PPTransition> transition);
  // The stored transition, else a new default one that is not stored.
  Qel::SmartPtr<PPTransition> getTransition(const char* from, const char* to);
  Qel::SmartPtr<PPTransition> getCurrentTransition() const { return m_pTransition; }
  void changeState(Qel::SmartPtr<PuzzlePieceState> state, bool keepPosition);
  void changeState(const char* id, bool keepPosition) { changeState(getState(id), keepPosition); }
  void unregisterAllStates();

  // Numbers of the pieces this one may join; filled by puzzles that use it.
  Qel::List<int> m_lCanSnap;

 private:
  bool m_bNotDummy = true;
  bool m_bSnapToBackground = true;
  bool m_bStarting = true;
  Qel::String m_sId;
  Qel::SmartPtr<PuzzlePieceState> m_pState;
  Qel::Hash<Qel::String, Qel::SmartPtr<PuzzlePieceState>> m_hStates;
  Qel::Hash<Qel::String, Qel::Hash<Qel::String, Qel::SmartPtr<PPTransition>>> m_hTransitions;
  Qel::SmartPtr<PPTransition> m_pTransition;
  IPuzzlePieceHandler* m_pHandler = nullptr;  // not counted
  bool m_bInputEnabled = true;
  bool m_bUsedWithFlyback = false;
};

class PPTransition : public virtual Qel::RefCountedObject, public ICallbackTarget {
 public:
  PPTransition(PuzzlePiece* piece, const char* from, const char* to);
  ~PPTransition() override;

  virtual void apply() = 0;
  virtual void reset() {
    m_bSideEffectDone = false;
    m_bFinished = false;
  }
  virtual void finishTransition() = 0;

  Qel::String getFromState() const { return m_sFrom; }
  Qel::String getToState() const { return m_sTo; }
  PuzzlePiece* getPiece() const { return m_pPiece; }
  void finish();
  // Runs the current state's "<name>!<qualifier>" and then "<name>" actions.
  void sideEffect(const char* name, const char* qualifier);
  bool isSideEffectDone() const { return m_bSideEffectDone; }
  bool isFinished() const { return m_bFinished; }

 protected:
  PuzzlePiece* m_pPiece;  // not counted
  Qel::String m_sFrom;
  Qel::String m_sTo;
  bool m_bSideEffectDone = false;
  bool m_bFinished = false;
};

// Swaps the pictures and plays the new state's animations.
class PPTrnDefault : public PPTransition {
 public:
  PPTrnDefault(PuzzlePiece* piece, const char* from, const char* to) : PPTransition(piece, from, to) {}
  void apply() override;
  void finishTransition() override;
  // id 0 with the animated sprite as value.
  void onCallback(int id, intptr_t value) override;
};

// Calls its target once every counted controller made from it has run.
class PPCountedEvent : public Qel::RefCountedObject {
 public:
  // keepAlive, when given, is held until the event has fired.
  PPCountedEvent(ICallbackTarget* target, int id, intptr_t value, Qel::RefCountedObject* keepAlive = nullptr)
      : m_pTarget(target), m_pKeepAlive(keepAlive), m_iId(id), m_iValue(value) {}
  // A controller that counts one down when it runs.
  SpriteController* createController();
  void countDown();
  int getCount() const { return m_iCount; }

 private:
  ICallbackTarget* m_pTarget;  // not owned
  Qel::SmartPtr<Qel::RefCountedObject> m_pKeepAlive;
  int m_iId;
  intptr_t m_iValue;
  int m_iCount = 0;
};

// Cross-fades the states: the new sprites fade in over the old ones, or the
// old ones fade out over the new.
class PPTrnFade : public PPTransition {
 public:
  PPTrnFade(PuzzlePiece* piece, const char* from, const char* to, float time, bool fadeIn)
      : PPTransition(piece, from, to), m_fTime(time), m_bFadeIn(fadeIn) {}
  void apply() override;
  void finishTransition() override;
  void onCallback(int id, intptr_t value) override;
  float getTime() const { return m_fTime; }
  bool isFadeIn() const { return m_bFadeIn; }

 private:
  float m_fTime;
  bool m_bFadeIn;
};

// A list of pieces in registration order.
class PuzzlePieceHolder {
 public:
  virtual ~PuzzlePieceHolder() = default;
  virtual void registerPuzzlePiece(Qel::SmartPtr<PuzzlePiece> piece) { m_lPieces.add(piece); }
  virtual void unregisterPuzzlePiece(Qel::SmartPtr<PuzzlePiece> piece) { m_lPieces.remove(piece); }
  virtual Qel::List<Qel::SmartPtr<PuzzlePiece>> getPuzzlePieces() { return m_lPieces; }

 private:
  Qel::List<Qel::SmartPtr<PuzzlePiece>> m_lPieces;
};
