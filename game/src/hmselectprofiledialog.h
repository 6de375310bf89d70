// The game's profile chooser: six rows over the game's picture, a draggable
// scroll thumb and at most ten profiles.
#pragma once

#include <cstdint>

#include "dialogs/selectprofile.h"
#include "ui/custombutton.h"

class HMSelectProfileDialog : public SelectProfileDialog {
 public:
  static constexpr int ROWS = 6;
  static constexpr int MAX_PROFILES = 10;
  // The thumb's y at the first and at the last scroll position.
  static constexpr int THUMB_TOP = 249;
  static constexpr int THUMB_BOTTOM = 442;

  HMSelectProfileDialog(ProfileManager* manager, intptr_t value);
  ~HMSelectProfileDialog() override;

  void onBeginMode() override;
  void onEndMode() override;
  void onBecomeTop() override;
  void onLosingTop(GameMode* newTop) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  // Scroll changed: the thumb follows the list.
  void onListChanged() override;
  void openCreateDialog(ProfileManager* manager, bool allowCancel) override;
  void openDeleteDialog(const char* displayName) override;

  Qel::SmartPtr<Sprite> getScrollThumb() const { return m_pScrollThumb; }
  Qel::SmartPtr<CustomButton> getNewButton() const { return m_pNewButton; }
  bool isDragging() const { return m_bDragging; }
  int getLastFirst() const { return m_iMaxFirst; }

 private:
  Qel::SmartPtr<Sprite> m_pScrollThumb;
  bool m_bDragging = false;
  Qel::SmartPtr<CustomButton> m_pNewButton;
};

// Shared by the game's profile dialogs: the background picture centred on
// the screen on layer 0, and a picture button on layer 1.
void addProfileDialogBackground(GameMode* mode, const char* name);
Qel::SmartPtr<CustomButton> addProfileDialogButton(GameMode* mode, int id, const char* base, int x, int y);
