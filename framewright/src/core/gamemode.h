// GameMode: one screen on the application's mode stack. It owns its sprites
// in three layered lists (all sprites, the controls that take input, the
// sprites whose controllers run), its particles and its tooltips; it hears
// its life-cycle events through virtual hooks and ends itself with endMode.
#pragma once

#include <cstdint>
#include <vector>

#include "core/listenerholders.h"
#include "core/listeners.h"
#include "anim/particle.h"
#include "core/point.h"
#include "qel2/list.h"
#include "qel2/str.h"
#include "graphics/rect.h"
#include "core/spriteholder.h"

class ModeTransition;


// A tooltip of a mode: shown while the mouse rests in its area.
class Tooltip {
 public:
  Qel::String text;
  Rect area;
  Qel::SmartPtr<Sprite> sprite;  // the tooltip's own sprite in the mode
  bool enabled = true;
  bool fixed = false;  // at position rather than next to the mouse
  Point position;
};

class GameMode : public ICallbackTarget,
                 public ISpriteHolder,
                 public IInputHandler,
                 public InputHandlerHolder,
                 public IUpdateTarget,
                 public UpdateTargetHolder,
                 public IGlobalEventListener,
                 public GlobalEventListenerHolder,
                 public MethodShortcuts {
 public:
  // Flags.
  static constexpr int FLAG_ACTIVE = 0x01;
  static constexpr int FLAG_VISIBLE = 0x02;
  static constexpr int FLAG_SEE_THROUGH = 0x04;
  static constexpr int FLAG_UPDATE_THROUGH = 0x08;
  static constexpr int FLAG_INPUT_THROUGH = 0x10;
  static constexpr int FLAG_CLEAR = 0x20;

  // States.
  static constexpr int STATE_NEW = 0;
  static constexpr int STATE_ON_STACK = 1;
  static constexpr int STATE_SUSPENDED = 2;
  static constexpr int STATE_ENDED = 3;

  // A tooltip position that stands for "next to the mouse".
  static constexpr float NO_POSITION = -1000.0f;

  GameMode();
  ~GameMode() override;

  void onCallback(int id, intptr_t value) override;
  virtual void endUpperModes();
  virtual void onBeginMode();
  virtual void onEndMode();
  virtual void onEndModeDone();
  virtual void onSuspendMode();
  virtual void onBecomeTop();
  virtual void onLosingTop(GameMode* newTop);

  // Flags and state.
  int getFlags() const { return m_iFlags; }
  void setFlags(int flags) { m_iFlags = flags; }
  void addFlags(int bits) { m_iFlags |= bits; }
  void clearFlags(int bits) { m_iFlags &= ~bits; }
  bool isActive() const { return (m_iFlags & FLAG_ACTIVE) != 0; }
  bool isVisible() const { return (m_iFlags & FLAG_VISIBLE) != 0; }
  int getState() const { return m_iState; }
  void setState(int state) { m_iState = state; }

  // Life cycle; endMode and suspendMode only on the top mode.
  void endMode();
  void suspendMode();
  void endWithTransition(ModeTransition* transition);

  // Frame.
  void update(float dt);

  // Top changes, sent by the mode stack.
  void notifyBecomeTop();
  void notifyLosingTop(GameMode* newTop);

  // Input support for the dispatch.
  Qel::SmartPtr<Sprite> getFocusControl();
  void setFocusControl(Qel::SmartPtr<Sprite> control);
  Qel::SmartPtr<Sprite> getHoverControl();
  void setHoverControl(Qel::SmartPtr<Sprite> control);
  Qel::SmartPtr<Sprite> findControlAt(int x, int y);
  bool handleMouseMove(int x, int y);

  // ISpriteHolder.
  bool hasSprite(Qel::SmartPtr<Sprite> sprite) override;
  Qel::SmartPtr<Sprite> addSprite(Qel::SmartPtr<Sprite> sprite) override;
  void removeSprite(Qel::SmartPtr<Sprite> sprite) override;
  bool hasControl(Qel::SmartPtr<Sprite> sprite) override;
  Qel::SmartPtr<Sprite> addControl(Qel::SmartPtr<Sprite> sprite) override;
  void removeControl(Qel::SmartPtr<Sprite> sprite) override;
  Qel::List<Qel::SmartPtr<Sprite>> getSprites() override;
  // Drops every list and the hover and focus controls; the sprites it held
  // forget this mode as their owner (their tooltip records stay here).
  void removeAllSprites() override;

  // Called by Sprite.
  void resortSprite(Qel::SmartPtr<Sprite> sprite);
  void addAnimatedSprite(Qel::SmartPtr<Sprite> sprite);

  // Lists for the renderer and the tests.
  Qel::List<SpriteList*>& getSpriteLayers() { return m_spriteLayers.getLayers(); }
  Qel::List<Qel::SmartPtr<Sprite>> getControls() { return m_controlLayers.flatten(); }
  Qel::List<Qel::SmartPtr<Sprite>> getAnimatedSprites() { return m_animatedLayers.flatten(); }
  Qel::List<Qel::SmartPtr<Particle>>& getParticles() { return m_lParticles; }
  void addParticle(Qel::SmartPtr<Particle> particle);
  void addParticles(const Qel::List<Qel::SmartPtr<Particle>>& particles);

  // A full-screen overlay sprite on layer -1000 with the given alpha.
  Qel::SmartPtr<Sprite> addScreenDimmer(float alpha);

  // Tooltips.
  Tooltip* addTooltip(const Rect& area, const char* text, const Point& position);
  void setTooltipText(Tooltip* tooltip, const char* text);
  void setTooltipPosition(Tooltip* tooltip, const Point& position);
  void setTooltipFixed(Tooltip* tooltip, bool fixed);
  void setTooltipArea(Tooltip* tooltip, const Rect& area);
  void setTooltipEnabled(Tooltip* tooltip, bool enabled);
  void removeTooltip(Tooltip* tooltip);
  void showTooltipAtMouse();
  Tooltip* getShownTooltip() const { return m_pShownTooltip; }
  const Qel::List<Tooltip*>& getTooltips() const { return m_lTooltips; }
  const Qel::String& getTooltipStyle() const { return m_sTooltipStyle; }

 private:
  void hideAllTooltips();
  void rebuildTooltipImage(Tooltip* tooltip);
  void checkTopmost(const char* operation);
  // Changes of the animated layers; each lets the walk cache go (at once, or
  // after a walk in progress) when the list really changed.
  void insertAnimated(const Qel::SmartPtr<Sprite>& sprite);
  void removeAnimated(Sprite* sprite);
  void clearAnimated();
  void animatedChanged();
  void dropAnimatedWalk();
  class AnimatedWalk;

  int m_iFlags;
  int m_iState;
  LayeredSpriteList m_spriteLayers;
  LayeredSpriteList m_controlLayers;
  LayeredSpriteList m_animatedLayers;
  // The animated layers in walk order, kept from update to update while the
  // list stays the same, so a frame walks an array without taking and
  // releasing a reference per sprite. During a walk it is that frame's
  // snapshot: changes only mark it stale, and sprites taken out meanwhile
  // are let go when the update ends.
  std::vector<Qel::SmartPtr<Sprite>> m_animatedWalk;
  bool m_bAnimatedWalkStale = false;
  bool m_bWalkingAnimated = false;
  Qel::SmartPtr<Sprite> m_pHoverControl;
  Qel::SmartPtr<Sprite> m_pFocusControl;
  Qel::List<Qel::SmartPtr<Particle>> m_lParticles;
  Qel::List<Tooltip*> m_lTooltips;
  Tooltip* m_pShownTooltip;
  float m_fTooltipCountdown;
  float m_fTooltipDelay;
  Qel::String m_sTooltipStyle;
  Point m_tooltipOffset;
};
