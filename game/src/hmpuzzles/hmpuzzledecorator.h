// HMPuzzleDecorator: the game's dressing of a tree-script puzzle: frame,
// close and skip buttons, the introduction and three hint texts, the
// opening and closing animations, the puzzle's own cursor, the HUD with
// puzzle hint settings and, for two puzzles, drifting clouds. It holds the
// init phase until the opening ends and the close phase until the closing
// ends.
#pragma once

#include <cstdint>
#include <memory>

#include <qel2/list.h>
#include <qel2/refcount.h>

#include "anim/particle.h"
#include "core/listeners.h"
#include "core/timer.h"
#include "graphics/sprite.h"
#include "hmpuzzles/puzzleskip.h"
#include "puzzles/puzzle.h"
#include "ui/custombutton.h"
#include "ui/textarea.h"

class HMPuzzleDecorator : public PuzzleListener,
                          public GameModeListener,
                          public SuspendableModeListener,
                          public IInputHandler,
                          public ICallbackTarget {
 public:
  // Callback ids.
  static constexpr int ID_OPENED = 0;
  static constexpr int ID_CLOSING = 1;
  static constexpr int ID_CLOSED = 2;
  static constexpr int ID_CLOUD_FADED = 4;
  static constexpr int ID_PLATE_SEEN = 5;
  static constexpr int ID_CLOSE = 502;

  static constexpr float SKIP_SECONDS = PuzzleSkip::SECONDS;
  static constexpr float CLOSE_SECONDS = 0.5f;
  // How dark the shade over the closing panel grows.
  static constexpr float CLOSED_SHADE = 0.75f;
  static constexpr int HINT_COUNT = 3;
  // A hint's text swap: the text on show fades out, then the next fades in.
  static constexpr float HINT_SWAP_SECONDS = 0.5f;
  // Under the puzzle's backgrounds and clouds: the dimmed scene.
  static constexpr int DIMMER_LAYER = -2;
  static constexpr float DIMMED_ALPHA = 0.5f;

  // The gold frame round every puzzle of the game, framework or classic.
  static constexpr const char* FRAME_IMAGE = "interface_zoomin_frame";
  static constexpr int FRAME_X = -10, FRAME_Y = -18, FRAME_LAYER = 10070;
  // A frame added to the mode.
  static Qel::SmartPtr<Sprite> addFrame(GameMode* mode);

  HMPuzzleDecorator(ICallbackTarget* owner, Puzzle* puzzle);
  ~HMPuzzleDecorator() override;

  // PuzzleListener.
  void phaseChanged(Phase* oldPhase, Phase* newPhase) override;
  // The next hint text; false once the three are given.
  bool triggerHint() override;
  virtual void cursorStatus(bool on);

  // What the puzzle shows, held by a mode: every sprite of the puzzle's
  // mode but the dimmer, the close and skip buttons and the closing copies.
  Qel::List<Qel::SmartPtr<Sprite>> getGrowSprites();

  // GameModeListener.
  void onEndModeEvent() override;
  void onBecomeTopEvent() override;
  void onLosingTopEvent(GameMode* newTop) override;
  // SuspendableModeListener.
  void onActivateEvent() override;
  void onSuspendEvent() override;
  // IInputHandler: nothing is taken.
  bool onKeyUp(int, int) override { return false; }
  // ICallbackTarget.
  void onCallback(int id, intptr_t value) override;

  // The name under which the player's profile keeps the skip's count
  // (PuzzleSkip); given before the puzzle begins.
  void setSkipKey(const Qel::String& key) { m_sSkipKey = key; }
  // The puzzle heads the bar with a line of its own (its count): the
  // decorator's lines keep under that row. Given before the puzzle begins.
  void setUnderHeading(bool under) { m_bUnderHeading = under; }

  // What the tests look at.
  Qel::SmartPtr<Timer> getSkipTimer() const { return m_pSkip ? m_pSkip->getTimer() : Qel::SmartPtr<Timer>(); }
  Qel::String getSkipTooltip() const { return m_pSkip ? m_pSkip->getTooltipText() : Qel::String(); }
  Qel::SmartPtr<Sprite> getSkipFill() const { return m_pSkip ? m_pSkip->getFill() : Qel::SmartPtr<Sprite>(); }
  Qel::SmartPtr<CustomButton> getSkipButton() const {
    return m_pSkip ? m_pSkip->getButton() : Qel::SmartPtr<CustomButton>();
  }
  Qel::SmartPtr<CustomButton> getCloseButton() const { return m_pCloseButton; }
  Qel::SmartPtr<TextArea> getHint(int i) const { return m_pHints[i]; }
  int getHintsUsed() const { return m_nHintsUsed; }
  bool isInitPending() const { return m_bInitPending; }
  Qel::SmartPtr<Timer> getAnimTimer() const { return m_pAnimTimer; }
  Qel::SmartPtr<Sprite> getFrame() const { return m_pFrame; }
  Qel::SmartPtr<Sprite> getDimmer() const { return m_pDimmer; }
  bool hasClouds() const { return m_bClouds; }
  const Qel::List<Qel::SmartPtr<ParticleEmitter>>& getCloudEmitters() const { return m_lCloudEmitters; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getCloneSprites() const { return m_lCloneSprites; }
  // Seconds of the opening animation.
  float getOpeningSeconds() const { return m_bClouds ? 1.0f : 0.5f; }

 private:
  void setupInit();
  void onOpened();
  void startClosing();
  void onClosed();
  void hideButton(const Qel::SmartPtr<CustomButton>& button);
  void makeAnimTimer(float seconds, int id);
  void dropAnimTimer();
  Qel::String cursorName();

  ICallbackTarget* m_pOwner;  // not owned
  std::unique_ptr<PuzzleSkip> m_pSkip;
  Qel::String m_sSkipKey;
  Qel::SmartPtr<CustomButton> m_pCloseButton;
  // The introduction (null without one) and the three hints.
  Qel::SmartPtr<TextArea> m_pHints[4];
  int m_nHintsUsed = 0;
  bool m_bUnderHeading = false;
  bool m_bInitPending = false;
  Qel::SmartPtr<Timer> m_pAnimTimer;
  bool m_bClosedByPlayer = false;
  Qel::List<Qel::SmartPtr<Sprite>> m_lGrowSprites;
  Qel::List<Qel::SmartPtr<Sprite>> m_lCloneSprites;
  Qel::SmartPtr<Sprite> m_pFrame;
  // Dims the scene round a puzzle whose pictures leave it showing, as a
  // close-up's dimmer does.
  Qel::SmartPtr<Sprite> m_pDimmer;
  bool m_bClouds = false;
  Qel::List<Qel::SmartPtr<ParticleEmitter>> m_lCloudEmitters;
  Qel::List<Qel::SmartPtr<Particle>> m_lTmpParticles;
};
