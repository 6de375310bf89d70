// The end sequence of a tree-script puzzle: one state per scripted step,
// run one after another while the puzzle is in its ending phase.
#pragma once

#include <cstdint>

#include <qel2/refcount.h>
#include <qel2/str.h>

#include "anim/animsprite.h"
#include "anim/particle.h"
#include "anim/spritecontroller.h"
#include "core/timer.h"
#include "puzzles/puzzle.h"
#include "puzzles/puzzlestate.h"

// Being both listener and state holder, it hears of phase changes and also gets the completions of
// the states that name it as owner. A state therefore needs no knowledge of its successor.
class EndStateListener : public PuzzleListener, public StateHolder {
 public:
  explicit EndStateListener(Puzzle* puzzle);
  ~EndStateListener() override;
  void phaseChanged(Phase* oldPhase, Phase* newPhase) override;
  void stateCompleted(State* state) override;
  void puzzleClosed() override {}
  // Takes ownership: the state must come from new and must not be deleted by the caller or
  // registered twice.
  void registerState(State* state) override;

 private:
  // The phase and the puzzle are handed states from this list, so it has to last as long as the
  // sequence can run.
  Qel::List<Qel::SmartPtr<State>> m_lOwned;  // keeps the states alive
};

// A state of the sequence; its owner is the listener.
class EndState : public State {
 public:
  explicit EndState(EndStateListener* owner) : State(owner) {}

 protected:
  Puzzle* puzzle() const { return getOwner()->getPuzzle(); }
  void showInGroup3(Qel::SmartPtr<Sprite> sprite);
};

// Shows a sprite and finishes in the same call, so the next step follows without a pause and the
// sprite stays on screen.
class SpriteState : public EndState {
 public:
  SpriteState(EndStateListener* owner, Qel::SmartPtr<Sprite> sprite) : EndState(owner), m_pSprite(sprite) {}
  void enter(Qel::SmartPtr<State> previous) override;

 private:
  Qel::SmartPtr<Sprite> m_pSprite;
};

// Shows an animated sprite and holds the sequence until its animation has played through. The
// sprite is already visible during the delay.
class AnimState : public EndState {
 public:
  AnimState(EndStateListener* owner, Qel::SmartPtr<AnimSprite> sprite, float delay)
      : EndState(owner), m_pSprite(sprite), m_fDelay(delay) {}
  void enter(Qel::SmartPtr<State> previous) override;
  void onCallback(int id, intptr_t value) override;

 private:
  Qel::SmartPtr<AnimSprite> m_pSprite;
  // Wait before the animation starts; zero or less means none.
  float m_fDelay;
};

// Holds the sequence until a mouse press, with an optional lower and upper limit on the wait. Both
// timers start out as update targets in the constructor and report through onCallback.
class ClickState : public EndState {
 public:
  ClickState(EndStateListener* owner, float minTime, float maxTime);
  ~ClickState() override;
  bool stateMouseButtonDown(int button, int x, int y) override;
  void onCallback(int id, intptr_t value) override;
  bool isClickable() const { return m_bClickable; }

 private:
  Qel::SmartPtr<Timer> m_pMinTimer;
  Qel::SmartPtr<Timer> m_pMaxTimer;
  // True from the start without a minimum time, otherwise set by the minimum timer; it is not
  // reset afterwards.
  bool m_bClickable;
};

// Runs a controller on a sprite the puzzle already has, found by its image name only on entry, so
// an earlier step may still add that sprite.
class ControllerState : public EndState {
 public:
  // Takes the controller.
  ControllerState(EndStateListener* owner, const char* imageName, SpriteController* controller)
      : EndState(owner), m_pController(controller), m_sImageName(imageName) {}
  ~ControllerState() override;
  void enter(Qel::SmartPtr<State> previous) override;
  void onCallback(int id, intptr_t value) override;

 private:
  // Null after enter, which keeps the destructor from touching a controller that has been passed
  // on.
  SpriteController* m_pController;  // owned until given to the sprite
  Qel::String m_sImageName;
};

// Plays a sound by its id. The id is looked up again on each update instead of holding the sample,
// and a sample that has disappeared counts as finished.
class SfxState : public EndState {
 public:
  SfxState(EndStateListener* owner, const char* soundId, bool block)
      : EndState(owner), m_sId(soundId), m_bBlock(block) {}
  void enter(Qel::SmartPtr<State> previous) override;
  void stateUpdate(float dt) override;

 private:
  Qel::String m_sId;
  // True holds the sequence until the sound stops playing; false lets the next step begin while it
  // still sounds.
  bool m_bBlock;
};

class EmitterState : public EndState {
 public:
  EmitterState(EndStateListener* owner, Qel::SmartPtr<ParticleEmitter> emitter, int shootCount)
      : EndState(owner), m_pEmitter(emitter), m_iShoot(shootCount) {}
  void enter(Qel::SmartPtr<State> previous) override;

 private:
  Qel::SmartPtr<ParticleEmitter> m_pEmitter;
  int m_iShoot;
};

// Switches the soundtrack context and then waits a fixed time. The wait is counted by this state's
// own timer, not by asking the music whether it has faded.
class FadeoutSoundState : public EndState {
 public:
  FadeoutSoundState(EndStateListener* owner, float time) : EndState(owner), m_pTimer(new Timer(time, 0)) {}
  void enter(Qel::SmartPtr<State> previous) override;
  void stateUpdate(float dt) override;

 private:
  // Advanced by hand in stateUpdate, and not registered as an update target, so it moves only with
  // this state's updates.
  Qel::SmartPtr<Timer> m_pTimer;
};
