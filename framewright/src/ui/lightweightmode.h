// LightweightMode: an overlay that lives inside a parent mode instead of on
// the mode stack. While attached, its sprites and controls sit in the
// parent's lists and it hears input, updates and global events through the
// parent's holders. Detached, it keeps a record of its content (sprites,
// controls, callback routes, enabled and visible states) and restores it at
// the next attach, to the same or another mode. Its content is built once,
// by setupUI at the first attach.
#pragma once

#include "core/callbacktrigger.h"
#include "core/gamemode.h"
#include "core/listeners.h"
#include "core/spriteholder.h"
#include "qel2/list.h"
#include "qel2/refcount.h"

class LightweightMode : public IInputHandler,
                        public ICallbackTarget,
                        public IUpdateTarget,
                        public ISpriteHolder,
                        public IGlobalEventListener,
                        public MethodShortcuts {
 public:
  // With a parent it attaches at once; only the base setupUI runs then, so
  // derived overlays pass null and attach at the end of their constructor.
  explicit LightweightMode(GameMode* parent);
  // Removes every sprite (from the parent when attached). An overlay still
  // attached also leaves the parent's update, input and global-event lists.
  ~LightweightMode() override;

  // Input: not handled in the base.
  bool onKeyDown(int key, int modifiers) override;
  bool onKeyUp(int key, int modifiers) override;
  bool onChar(int character) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  bool onMouseButtonDown(int button, int x, int y) override;

  // Builds the content; runs once, at the first attach.
  virtual void setupUI();
  virtual void onAttached();
  virtual void onDetached();

  void onCallback(int id, intptr_t value) override;
  void onUpdate(float dt) override;
  bool onQuitRequest() override;
  // Detaches.
  void onExitApp() override;

  // Raises FatalErrorException for a null parent.
  void attach(GameMode* parent);
  // Nothing happens while detached.
  void detach();
  GameMode* getParentMode() const { return m_pParent; }
  bool isSetupDone() const { return m_bSetupDone; }

  // ISpriteHolder.
  bool hasSprite(Qel::SmartPtr<Sprite> sprite) override;
  Qel::SmartPtr<Sprite> addSprite(Qel::SmartPtr<Sprite> sprite) override;
  void removeSprite(Qel::SmartPtr<Sprite> sprite) override;
  bool hasControl(Qel::SmartPtr<Sprite> sprite) override;
  Qel::SmartPtr<Sprite> addControl(Qel::SmartPtr<Sprite> sprite) override;
  void removeControl(Qel::SmartPtr<Sprite> sprite) override;
  Qel::List<Qel::SmartPtr<Sprite>> getSprites() override;

  // The records, for derived overlays and tests.
  const Qel::List<Qel::SmartPtr<Sprite>>& getControls() const { return m_lControls; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getEnabledControls() const { return m_lEnabledControls; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getVisibleSprites() const { return m_lVisibleSprites; }

 private:
  void unregisterFromParent();

  GameMode* m_pParent;  // not owned
  bool m_bSetupDone;
  Qel::List<Qel::SmartPtr<Sprite>> m_lSprites;
  Qel::List<Qel::SmartPtr<Sprite>> m_lControls;
  Qel::List<CallbackTrigger*> m_lSelfTriggers;    // not owned
  Qel::List<CallbackTrigger*> m_lParentTriggers;  // not owned
  Qel::List<Qel::SmartPtr<Sprite>> m_lEnabledControls;
  Qel::List<Qel::SmartPtr<Sprite>> m_lVisibleSprites;
};
