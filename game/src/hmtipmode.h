// The game's tip pop-up: a box with the tip's text, an OK button that fades
// in with it, and animated arrows; holes let a click through to the mode below and
// close the tip. The box stands clear of its arrows, their targets, its
// holes and what the nearest backdrop under it keeps clear, at its anchor
// where it can. HMConfirmTutorialDialog asks whether the player wants tips.
#pragma once

#include <cstdint>

#include "arrow.h"
#include "core/gamemode.h"
#include "graphics/rect.h"
#include "qel2/list.h"
#include "qel2/refcount.h"
#include "qel2/str.h"

// What a tip shows besides its text.
class HMTipData : public Qel::RefCountedObject {
 public:
  Point anchor = Point(512.0f, 384.0f);  // centre of the box
  Qel::List<Qel::SmartPtr<Arrow>> arrows;
  // The screen bounds of what the arrows point at.
  Qel::List<Rect> targets;
  Qel::List<Rect> holes;
  bool showOkButton = true;
  // The box shows whole at once, its OK button with it (no fading in).
  bool wholeAtOnce = false;
  // The box and its text this much wider than the tip's own, for long words.
  int wider = 0;
  // The box at least this tall (to cover what lies under it whole).
  int minHeight = 0;
  // Buttons of the mode under the tip: the box moves up or down the least
  // for its OK button to lie over none of them (a quick second click lands
  // on nothing).
  Qel::List<Rect> clearOfOk;
};

// Where a box (its drawn bounds at the anchor) stands: at the anchor when
// it covers none of the rectangles to keep clear, else at the nearest place
// wholly on the screen that covers none; with no such place, where it
// covers the least of them.
Point clearPlace(const Rect& box, const Point& anchor, const Qel::List<Rect>& keepClear, int width, int height);

// A mode whose things a tip's box over it leaves in sight where it can.
class HMTipBackdrop {
 public:
  virtual ~HMTipBackdrop() = default;
  // Their screen bounds.
  virtual Qel::List<Rect> getTipKeepClear() = 0;
};

class HMTipMode : public GameMode {
 public:
  // Without data the tip gets the defaults.
  HMTipMode(const char* text, HMTipData* data);
  ~HMTipMode() override;

  // Id 0 (the OK button or a hole) ends the modes above the tip, then the tip.
  void onCallback(int id, intptr_t value) override;
  void onBeginMode() override;
  void onBecomeTop() override;
  // A click in a hole closes the tip and is left to the modes below; any
  // other click is swallowed.
  bool onMouseButtonUp(int button, int x, int y) override;
  // Return and Escape do what its OK button does.
  bool onKeyDown(int key, int modifiers) override;

  // Box and text fade in at their full size, in their place.
  void fadeIn();

  const Qel::String& getText() const { return m_sText; }
  Qel::SmartPtr<HMTipData> getTipData() const { return m_pData; }
  Qel::SmartPtr<Sprite> getBox() const { return m_pBox; }
  Qel::SmartPtr<Sprite> getOkButton() const { return m_pOkButton; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getArrowSprites() const { return m_lArrowSprites; }

 private:
  Qel::String m_sText;
  Qel::SmartPtr<HMTipData> m_pData;
  Qel::SmartPtr<Sprite> m_pBox;
  Qel::SmartPtr<Sprite> m_pOkButton;
  Qel::List<Qel::SmartPtr<Sprite>> m_lArrowSprites;
};

class HMConfirmTutorialDialog : public GameMode {
 public:
  static constexpr int ID_YES = 0;
  static constexpr int ID_NO = 1;

  HMConfirmTutorialDialog();
  ~HMConfirmTutorialDialog() override;

  // No switches the current profile's tips off; every answer saves the
  // profiles.
  void onCallback(int id, intptr_t value) override;
  void onBeginMode() override;
  // Return answers yes, Escape no.
  bool onKeyDown(int key, int modifiers) override;
};
