// The game's piece command "dialog" (a string-table text in the game's
// pop-up over the puzzle), its transition "rainbow" (the new pictures are
// revealed from the left under a coloured particle burst, then
// "onRainbowEnd" runs), their factories, and CountedEvent, which fires once
// every callback it handed out has arrived.
#pragma once

#include <cstdint>

#include <qel2/list.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "anim/spritecontroller.h"
#include "core/callbacktrigger.h"
#include "core/listeners.h"
#include "puzzles/puzzlelayers.h"

class HMDialog;

class CountedEvent : public virtual Qel::RefCountedObject, public CallbackTrigger, public ICallbackTarget {
 public:
  CountedEvent(ICallbackTarget* target, int id, intptr_t value);
  // A controller calling this event back; the caller queues and owns it.
  SpriteController* newCallback();
  // One handed-out callback arrived; the last fires the trigger.
  void onCallback(int id, intptr_t value) override;
  int getCount() const { return m_nCount; }

 private:
  int m_nCount = 0;
};

class HMCommandFactory : public PuzzlePieceCommandFactory {
 public:
  explicit HMCommandFactory(PuzzleModule* owner) : PuzzlePieceCommandFactory(owner) {}
  bool hasCommandType(const char* type) override;
  // Null for any type but "dialog". A dialog's "/id" without a string-table
  // entry is logged and its command shows nothing.
  Qel::SmartPtr<PuzzlePieceCommand> createCommand(const char* type, Object* command,
                                                  Qel::SmartPtr<PuzzlePieceAction> action) override;
};

class HMTransitionFactory : public PuzzlePieceTransitionFactory {
 public:
  explicit HMTransitionFactory(PuzzleModule* owner) : PuzzlePieceTransitionFactory(owner) {}
  bool hasTransitionType(const char* type) override;
  // "/type" other than "rainbow" raises "Transitions type not found\n".
  Qel::SmartPtr<PPTransition> createTransition(const char* type, Object* transition,
                                               Qel::SmartPtr<PuzzlePiece> piece) override;
};

class DialogPieceCommand : public PuzzlePieceCommand, public ICallbackTarget {
 public:
  // A line of the text without "speaker|" becomes a plain line; an empty
  // or null text shows nothing.
  DialogPieceCommand(Puzzle* puzzle, Qel::SmartPtr<PuzzlePieceAction> action, const char* text);
  // Deletes every dialog it showed; the current dialog pointer is cleared
  // when it is one of them.
  ~DialogPieceCommand() override;

  // Closes the current dialog of any command, then shows its own; with
  // nothing to show it does nothing.
  void apply() override;
  // Id 0: the dialog given as value was closed by the player.
  void onCallback(int id, intptr_t value) override;

  const Qel::String& getText() const { return m_sText; }
  const Qel::List<HMDialog*>& getDialogs() const { return m_lDialogs; }
  static HMDialog* getCurrentDialog() { return s_pCurrentDialog; }

 private:
  static void closeDialog(HMDialog* dialog);

  Puzzle* m_pPuzzle;  // not owned
  Qel::String m_sText;
  Qel::List<HMDialog*> m_lDialogs;  // owned
  static HMDialog* s_pCurrentDialog;
};

class PPTrnRainbow : public PPTransition {
 public:
  PPTrnRainbow(PuzzlePiece* piece, const char* from, const char* to, const char* color, float speed);
  void apply() override;
  // Completes the reveals at once; the end actions run.
  void finishTransition() override;
  // Id 0: every reveal has finished.
  void onCallback(int id, intptr_t value) override;

  float getSpeed() const { return m_fSpeed; }
  const Qel::String& getColor() const { return m_sColor; }

 private:
  float m_fSpeed;
  Qel::SmartPtr<CountedEvent> m_pEvent;
  Qel::String m_sColor;
};
