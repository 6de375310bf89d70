// HUD: the in-scene overlay along the bottom of the screen: the interface
// frame, the menu and map buttons, the hint meter and the inventory bar of
// seven visible slots that slides out of view when the mouse leaves it,
// with a handle that shows where it went.
// One HUD lives while the case map lives; the scene or puzzle on top
// attaches it to itself, so the bar and the meter carry over.
#pragma once

#include <cstdint>

#include "core/callbacktrigger.h"
#include "core/timer.h"
#include "graphics/sprite.h"
#include "hocore/hostructs.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/str.h"
#include "scene/hint.h"
#include "ui/custombutton.h"
#include "ui/label.h"
#include "ui/lightweightmode.h"

class SceneMode;

// One slot of the inventory bar.
struct HUDInvItem {
  Qel::String m_sName;
  Qel::SmartPtr<Sprite> m_pSprite;
  Qel::SmartPtr<Label> m_pLabel;
  // Under the count, clear of the picture; null without the picture.
  Qel::SmartPtr<Sprite> m_pPlate;
  Qel::SmartPtr<HOItem> m_pItem;
};

// A sprite with a callback that lets every click through.
class ClickSprite : public Sprite, public CallbackTrigger {
 public:
  bool onMouseButtonUp(int button) override;
};

class HUD : public LightweightMode {
 public:
  // Callback ids.
  static constexpr int CB_BAR_DONE = 7001;
  static constexpr int CB_SLOT_FADED = 7002;
  static constexpr int CB_HIDE = 7003;
  static constexpr int CB_HINT = 7004;
  static constexpr int CB_LEFT = 7005;
  static constexpr int CB_RIGHT = 7006;
  // The tab on the bar that slides it down to the task list.
  static constexpr int CB_TASKS = 7007;

  // Bar states.
  static constexpr int BAR_HIDDEN = 0;
  static constexpr int BAR_SHOWN = 1;
  static constexpr int BAR_SLIDING_OUT = 2;
  static constexpr int BAR_SLIDING_IN = 3;

  static constexpr int VISIBLE_SLOTS = 7;
  // Top left of a count's plate from its slot's centre.
  static constexpr int PLATE_X = 14;
  static constexpr int PLATE_Y = 12;
  // The tint of the slot whose thing is on the pointer.
  static Color outTint() { return Color(70, 70, 70, 255); }

  // The one HUD of the case map, null when none.
  static HUD* current;

  HUD();
  ~HUD() override;

  bool onKeyDown(int key, int modifiers) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  void setupUI() override;
  void onAttached() override;
  void onDetached() override;
  void onCallback(int id, intptr_t value) override;
  void onUpdate(float dt) override;

  // The scene whose task list gives way to the bar; the one it leaves shows
  // its whole list again.
  void setSceneMode(SceneMode* scene);
  SceneMode* getSceneMode() const { return m_pSceneMode; }

  void setupInventory(const Qel::List<Qel::SmartPtr<HOItem>>& items, const Qel::Hash<Qel::String, int>& counts);
  void addInventoryItem(Qel::SmartPtr<HOItem> item, bool noFadeIn, bool pulse);
  void removeInventoryItem(Qel::SmartPtr<HOItem> item);
  void updateInventoryItem(Qel::SmartPtr<HOItem> item, int count);
  bool moveInvFirstPosition(const char* itemName);
  void collapseItems();
  void moveInventory(int direction, bool instant);
  void setLock(bool lock, int direction);
  bool containsPoint(const Point& p);
  // The highest top of its pictures over the columns [left, right) of the
  // screen, with the bar up; the screen's height when none is there.
  int getShownTop(int left, int right);
  // The slot's whole cell on the bar, where a click takes its thing; an
  // empty rectangle when the name has no slot in view.
  Rect getSlotRect(const char* name) const;

  // Hint meter.
  void setHintTimes(const Qel::List<int>& seconds) { m_pHint->setTimes(seconds); }
  void setHintState(int usages, float percentage) { m_pHint->setHintState(usages, percentage); }
  float getHintPercentage() { return m_pHint->getPercentage(); }
  int getHintUsages() const { return m_pHint->getUsages(); }
  bool isHintEnabled() const { return m_pHint->isEnabled(); }
  void setHintEnabled(bool enabled) { m_pHint->setEnabled(enabled); }
  void resetHint() { m_pHint->reset(); }
  void showHint(Qel::SmartPtr<HOItem> item);
  void showHint(Qel::SmartPtr<Sprite> sprite);
  void showHint(const Point& centre, float radius, float scale = 1.0f) {
    m_pHint->showHintAt(centre, radius, scale);
  }
  // Asks the scene or puzzle the HUD is attached to for a hint.
  bool triggerHint();

  // For the tests and the scenes.
  Hint* getHint() const { return m_pHint; }
  int getBarState() const { return m_nBarState; }
  int getScroll() const { return m_nScroll; }
  Point getOffset() const { return m_ptOffset; }
  bool isLocked() const { return m_bLocked; }
  const Qel::List<HUDInvItem*>& getItems() const { return m_lItems; }
  // The slot shown for the name (a fading slot has left the table).
  HUDInvItem* findItem(const char* name) const;
  Qel::SmartPtr<ClickSprite> getInventoryFrame() const { return m_pInventoryFrame; }
  Qel::SmartPtr<CustomButton> getLeftArrow() const { return m_pLeftArrow; }
  Qel::SmartPtr<CustomButton> getRightArrow() const { return m_pRightArrow; }
  Qel::SmartPtr<Timer> getHideTimer() const { return m_pHideTimer; }
  Qel::SmartPtr<Sprite> getBagHandle() const { return m_pBagHandle; }
  Qel::SmartPtr<CustomButton> getTasksTab() const { return m_pTasksTab; }
  // Whether the scene holds a thing of the bar.
  bool isHoldingBagItem() const;
  // Whether a mode, a dialogue or a message is shown over what it is on.
  bool isCovered();
  // Brought up by a step (a thing arrived, a message about the bag): the bar
  // stays until the pointer has been on it or the player sends it down.
  bool isShownForStep() const { return m_bShownForStep; }
  // A click on where the shown bar lies while it slides: kept, the bar sent
  // up, and given to the scene once the bar is up. False when not taken.
  bool holdClick(int button, int x, int y);
  bool isHoldingClick() const { return m_bClickHeld; }

 protected:
  void addInventorySprite(Qel::SmartPtr<Sprite> sprite, int offsetY);
  HUDInvItem* createInvItem(const char* name);
  void updateTooltips();
  bool updateTooltip(Qel::SmartPtr<Sprite> sprite);
  void deleteSlot(HUDInvItem* slot);
  void keepTaskListClear();
  // Whether the pointer lies on what shows of the bar where it is now.
  bool pointerOnBar();
  // The count's plate and letters at the slot centred at (x, y).
  void placeCount(HUDInvItem* slot, int x, int y);
  // The bar going up because the pointer came to it.
  void riseToPointer();
  // The held click, to the scene, once the bar is up.
  void releaseClick();

 private:
  // The bag's handle shows only over a scene with the bar all the way down.
  void showBagHandle();
  Qel::List<Qel::SmartPtr<Sprite>> m_lSlidingSprites;
  Qel::SmartPtr<ClickSprite> m_pInventoryFrame;
  int m_nBarState;
  Qel::SmartPtr<CustomButton> m_pLeftArrow;
  Qel::SmartPtr<CustomButton> m_pRightArrow;
  int m_nScroll;
  Qel::List<HUDInvItem*> m_lItems;  // owned
  Qel::Hash<Qel::String, HUDInvItem*> m_hItems;
  Hint* m_pHint;  // owned
  Qel::SmartPtr<Timer> m_pHideTimer;
  Point m_ptOffset;
  SceneMode* m_pSceneMode;  // not owned
  bool m_bLocked;
  Qel::SmartPtr<Sprite> m_pBagHandle;
  Qel::SmartPtr<CustomButton> m_pTasksTab;
  // The bar went down from its tab under the pointer: the pointer turns it
  // back up only once it has left the bar.
  bool m_bPointerMustLeave = false;
  bool m_bShownForStep = false;
  // Something was read over the bar: its second waits for the player's next
  // move, click or key, not counting the pointer where it rested then.
  bool m_bAwaitingAction = false;
  // Brought up after the place opened (by a step or the player): only then
  // does it wait out what is read over it. The bar the place opens with
  // goes down on its own second, so the first tip finds the task list.
  bool m_bRaised = false;
  Point m_ptAwaited;
  bool m_bClickHeld = false;
  int m_nHeldButton = 0;
  Point m_ptHeldClick;
};

// Fills the case map's HUD hooks where they are empty, and the puzzles'.
void registerHUD();
// Fills the puzzles' HUD hooks where they are empty: the current HUD.
void registerPuzzleHUD();
