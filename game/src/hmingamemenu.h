// HMInGameMenu: the pause menu over the case map, a scene or the journal,
// drawn from the game's pictures over a veil that fades in; and
// HMExitConfirmMode, the quit question in the same look.
#pragma once

#include <cstdint>

#include "dialogs/ingamemenu.h"
#include "dialogs/miscdialogs.h"

// Switches a cursor context of the game's cursor manager when there is one.
void setGameCursorContext(const char* name, bool on);

class HMInGameMenu : public InGameMenu {
 public:
  // Bit of the value that veils the screen behind the menu.
  static constexpr int VALUE_DIM = 0x1000;

  HMInGameMenu(ICallbackTarget* owner, const char* data, int value);
  ~HMInGameMenu() override;

  void onBeginMode() override;
  void onEndMode() override;
  void onBecomeTop() override;
  void onLosingTop(GameMode* newTop) override;

  bool isDimmed() const { return m_bDim; }
  Qel::SmartPtr<Sprite> getVeil() const { return m_pVeil; }

 private:
  bool m_bDim;
  Qel::SmartPtr<Sprite> m_pVeil;
};

class HMExitConfirmMode : public ExitConfirmMode {
 public:
  HMExitConfirmMode();
  ~HMExitConfirmMode() override;

  void onBeginMode() override;
  void onEndMode() override;
  void onBecomeTop() override;
  void onLosingTop(GameMode* newTop) override;
};
