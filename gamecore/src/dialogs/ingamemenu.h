// InGameMenu: the menu dialog opened over a running game. Its rows (Restart,
// Options, Instructions, Quit, Continue) follow its flags; it tells its
// owner the ids 50000 to 50005 and closes on Continue or a released Escape.
#pragma once

#include <cstdint>

#include "qel2/str.h"
#include "ui/dialogmode.h"

class InGameMenu : public DialogMode {
 public:
  // Flags.
  static constexpr int FLAG_NO_OPTIONS = 0x01;
  static constexpr int FLAG_NO_INSTRUCTIONS = 0x02;
  static constexpr int FLAG_RESTART = 0x04;

  // Ids told to the owner.
  static constexpr int ID_OPTIONS = 50000;
  static constexpr int ID_INSTRUCTIONS = 50001;
  static constexpr int ID_RESTART = 50002;
  static constexpr int ID_QUIT = 50003;
  static constexpr int ID_EXTRA1 = 50004;
  static constexpr int ID_EXTRA2 = 50005;
  static constexpr int ID_CONTINUE = -1;

  // owner must not be null; text may be null.
  InGameMenu(ICallbackTarget* owner, const char* text, int flags);
  ~InGameMenu() override;

  void onBeginMode() override;
  void onBecomeTop() override;
  void onCallback(int id, intptr_t value) override;
  // Escape released closes the menu.
  bool onKeyUp(int key, int modifiers) override;

  int getMenuFlags() const { return m_iFlags; }

 protected:
  ICallbackTarget* m_pOwner;  // not owned
  int m_iFlags;
  Qel::String m_sText;
};
