// PuzzleSkip: a puzzle's skip button, usable once the puzzle has been on
// screen for 90 seconds. While the count runs the button shows disabled and
// a fill picture reveals it from the left and the words under the pointer
// say it can be used once full; when the count is over a sound and a burst
// of particles tell the player. The count runs while its timer
// is among the mode's update targets, so only while the mode is updated.
// A puzzle left unfinished keeps its count in the player's profile, under
// the key it was given, and a later start of it goes on from there.
#pragma once

#include <cstdint>

#include <qel2/list.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "core/listeners.h"
#include "core/timer.h"
#include "graphics/sprite.h"
#include "ui/custombutton.h"

class GameMode;

class PuzzleSkip : public ICallbackTarget {
 public:
  static constexpr float SECONDS = 90.0f;
  static constexpr int BUTTON_LAYER = 10071;
  static constexpr int FILL_LAYER = 10072;
  // The word over the fill, so the fill never hides it.
  static constexpr int LABEL_LAYER = 10073;
  static constexpr int BURST_LAYER = 11135;

  // The button sends id to the mode it is added to. The count starts where
  // the profile's count under the key stood (none for an empty key).
  PuzzleSkip(GameMode* mode, int id, const Qel::String& key);
  // Keeps the count unless the skip has ended; the mode, which may be gone
  // by then, is not touched.
  ~PuzzleSkip() override;

  // Makes the button anew: enabled once the count is over, otherwise
  // disabled while the count goes on from where it stood.
  void show();
  // Stops the count and hides the fill; the button leaves the mode.
  void pause();
  // The button is hidden and out of the mode, with its words, until it is
  // shown again, also when the count ends meanwhile.
  void disable();
  // The count ends for good: the timer, the fill and the button go, and
  // the profile forgets the count.
  void end();
  // The mode keeps no timer of it; the count is kept. For a mode that
  // lives on without being played.
  void detach();
  bool isReady() const { return !m_pTimer; }
  // Seconds counted so far, SECONDS once ready.
  float getCounted() const;

  // The timer's report: the count is over; the button's click: the skip
  // is taken, and its id goes on to the mode.
  void onCallback(int id, intptr_t value) override;
  // Whether the player took the skip.
  bool wasTaken() const { return m_bTaken; }

  // The words the button shows under the pointer: how it charges, or
  // what it does once ready.
  Qel::String getTooltipText() const;

  Qel::SmartPtr<Timer> getTimer() const { return m_pTimer; }
  Qel::SmartPtr<Sprite> getFill() const { return m_pFill; }
  // The button's word drawn over the fill while it charges; null once ready.
  Qel::SmartPtr<Sprite> getLabel() const { return m_pLabel; }
  Qel::SmartPtr<CustomButton> getButton() const { return m_pButton; }

 private:
  void sayWhatItDoes();
  void dropLabel();
  GameMode* m_pMode;  // not owned
  int m_nId;
  Qel::SmartPtr<Timer> m_pTimer;
  Qel::SmartPtr<Sprite> m_pFill;
  Qel::SmartPtr<Sprite> m_pLabel;
  Qel::SmartPtr<CustomButton> m_pButton;
  bool m_bCounting = false;
  Qel::String m_sKey;
  bool m_bEnded = false;
  bool m_bHidden = false;
  bool m_bTaken = false;
};

namespace puzzleskip {
// The key of a puzzle's count: its instance name and script.
Qel::String keyOf(const char* instance, const Qel::List<Qel::String>& args);
}  // namespace puzzleskip
