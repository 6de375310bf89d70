// The dialog modes the engine core itself opens: the message dialog that
// shows the collected runtime warnings. The themed frame, font, buttons and
// screen dimmer of dialogs come with the user-interface controls.
#pragma once

#include "core/gamemode.h"
#include "qel2/str.h"

class DialogMode : public GameMode {
 public:
  DialogMode();
  ~DialogMode() override;
  // A frame name of the theme.
  void setFrameStyle(const char* name);
  const Qel::String& getFrameStyle() const { return m_sFrameStyle; }

 private:
  Qel::String m_sFrameStyle;
};

// A dialog with a text and an "ok" button. Until the themed controls exist,
// a left click anywhere or Return stands for the button: the dialog ends.
class DlgMessage : public DialogMode {
 public:
  DlgMessage(GameMode* owner, const char* text, int id, bool mostDerived);
  ~DlgMessage() override;
  bool onKeyDown(int key, int modifiers) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  GameMode* getOwner() const { return m_pOwner; }
  const Qel::String& getText() const { return m_sText; }
  int getId() const { return m_iId; }

 private:
  GameMode* m_pOwner;
  Qel::String m_sText;
  int m_iId;
};
