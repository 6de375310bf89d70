// Simon: a repeat-the-melody game. The puzzle plays a sequence of keys,
// the player clicks them back in order; the sequences follow one another,
// the key time may shrink between them. A wrong key lights every key and
// offers a restart. A line over the keys tells the round and whether the
// puzzle plays or listens.
#pragma once

#include <qel2/list.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"
#include "puzzles/puzzlesign.h"
#include "ui/button.h"

// One key.
struct Key : public Qel::RefCountedObject {
  Qel::SmartPtr<Sprite> pSprite;
  Qel::SmartPtr<SoundSample> pSound;
  Qel::String sNormalImage;
  Qel::String sLitImage;
  Qel::String sHoverImage;
  // 0 at rest, 1 lit, 2 under the pointer.
  int nState = 0;
};

class PuzzleSimon : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "Simon";
  static constexpr int ID_RESTART = 509;
  static constexpr int KEY_LAYER = 10011;
  static constexpr int RESTART_LAYER = 10012;
  static constexpr float MIN_KEY_TIME = 0.1f;
  // Without a KeyDownTime line.
  static constexpr float DEFAULT_KEY_TIME = 1.0f;
  // The tune plays only while the puzzle is the top mode (in full view),
  // the first one after this pause there; Restart plays it at once.
  static constexpr float START_PAUSE_SECONDS = 1.0f;
  // The line over the keys.
  static constexpr int STATUS_WIDTH = 440;
  static constexpr int STATUS_HEIGHT = 40;

  enum State { STATE_SHOWING = 0, STATE_LISTENING = 1, STATE_ERROR = 2, STATE_WAITING_FOR_RESTART = 3, STATE_SOLVED = 4 };

  explicit PuzzleSimon(const Qel::List<Qel::String>& args);
  ~PuzzleSimon() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  virtual void setState(int state);

  void onBecomeTop() override;
  void onBeginMode() override;
  void onCallback(int id, intptr_t value) override;
  // Always handled.
  bool onMouseButtonDown(int button, int x, int y) override;
  void onUpdate(float dt) override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;

  int getState() const { return m_nState; }
  int getSequenceIndex() const { return m_nSequenceIndex; }
  int getPosition() const { return m_nPosition; }
  // Seconds of the start pause still to wait; 0 once the first tune began.
  float getStartPause() const { return m_fStartPause; }
  float getKeyDownTime() const { return m_fKeyDownTime; }
  float getKeyDownTimeDecrease() const { return m_fKeyDownTimeDecrease; }
  bool getRestartOnError() const { return m_bRestartOnError; }
  const Qel::List<Qel::SmartPtr<Key>>& getKeys() const { return m_lKeys; }
  const Qel::List<Qel::List<int>>& getSequences() const { return m_lSequences; }
  Qel::SmartPtr<Button> getRestartButton() const { return m_pRestartButton; }
  Qel::SmartPtr<Timer> getTimer() const { return m_pTimer; }
  const puzzlesign::Sign& getStatusSign() const { return m_status; }

 private:
  void light(Key* key);
  void release(Key* key);
  void hover(Key* key);
  void unhover(Key* key);
  // The key at position i of the current sequence.
  Key* sequenceKey(int i);
  const Qel::List<int>& currentSequence() const;
  void restartTimer();
  // Releases the key last shown or repeated once past half the key time.
  void releaseAtHalfTime();
  // The line over the keys, until the next one.
  void say(const Qel::String& line);
  // The round and what to do in it on the line over the keys.
  void sayRound(const char* key, const char* english);

  puzzlesign::Sign m_status;
  // The keys' bounds, which the line keeps clear of.
  Rect m_rcKeys;

  Qel::SmartPtr<Timer> m_pTimer;
  int m_nState = STATE_SHOWING;
  Qel::SmartPtr<Button> m_pRestartButton;
  bool m_bRestartOnError = true;
  Qel::String m_sScriptName;
  Qel::List<Qel::SmartPtr<Key>> m_lKeys;
  int m_nSequenceIndex = 0;
  int m_nPosition = 0;
  float m_fKeyDownTime = DEFAULT_KEY_TIME;
  float m_fStartPause = START_PAUSE_SECONDS;
  float m_fKeyDownTimeDecrease = 0.0f;
  Qel::List<Qel::List<int>> m_lSequences;
};
