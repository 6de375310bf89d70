/*
 * Runs a repeat-the-tune game as a state machine driven by frames and clicks. The script supplies
 * keys and sequences, and onBeginMode checks them before the first tune starts. While showing,
 * onUpdate lights one key each time the timer runs out, then hands over to listening, where
 * onMouseButtonDown compares each click with the key due. m_nPosition serves both phases: it
 * counts the keys already played or repeated, so it is also the index of the next one. State
 * changes go through setState, which resets the position, timer, button and status line that the
 * new state relies on.
 */
#include "classic/pz-simon.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "core/gameapp.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

PuzzleSimon::PuzzleSimon(const List<String>& args) : PuzzleMode(TYPE_NAME) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptName = args.get(0);
}

PuzzleSimon::~PuzzleSimon() = default;

SuspendableMode* PuzzleSimon::create(const List<String>& args) { return new PuzzleSimon(args); }

// Listening is reached only once the start pause has run out or Restart has cleared it, so a
// replay from here begins without a second pause.
void PuzzleSimon::onBecomeTop() {
  QTRACE();
  GameApp::getInstance()->stopSoundtrack();
  PuzzleMode::onBecomeTop();
  // Back from the room or from something shown over it, the player has
  // lost the tune: it is played again before the puzzle listens.
  if (m_nState == STATE_LISTENING && m_pRestartButton) setState(STATE_SHOWING);
}

void PuzzleSimon::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  // Cleared before the script is read, so without a KeyDownTimeDecrease line the key time is not
  // shortened between rounds.
  m_fKeyDownTimeDecrease = 0.0f;
  readScript(m_sScriptName.getChars(), nullptr);
  // A script the play could not run fails here, not at some later frame.
  if (!(m_fKeyDownTime > 0.0f))
    QTHROWF(Qel::FatalErrorException, "PuzzleSimon : KeyDownTime must be positive (got %g)",
            static_cast<double>(m_fKeyDownTime));
  if (m_lSequences.isEmpty()) QTHROWF(Qel::FatalErrorException, "PuzzleSimon : the script has no Song or Sequence");
  // Checked after the whole script is read, because a Song line may stand above the Key lines it
  // refers to. Key numbers start at 0: with four keys, 0 to 3 pass and 4 throws. sequenceKey
  // relies on this and does no check of its own.
  for (int s = 0; s < m_lSequences.size(); ++s)
    for (int i = 0; i < m_lSequences[s].size(); ++i)
      if (m_lSequences[s][i] < 0 || m_lSequences[s][i] >= m_lKeys.size())
        QTHROWF(Qel::FatalErrorException, "PuzzleSimon : key %d of sequence %d is out of range (have %d keys)",
                m_lSequences[s][i], s, m_lKeys.size());
  m_pRestartButton = new Button(getString("BUTTON_RESTART"), ID_RESTART);
  addControl(m_pRestartButton);
  m_pRestartButton->setPositionInts(260, 540);
  m_pRestartButton->setLayer(RESTART_LAYER);
  m_pRestartButton->setEnabled(false);
  m_nSequenceIndex = 0;
  m_nPosition = 0;
  // The union is seeded with the first key's own bounds, so the default Rect takes no part in it.
  // It has to be ready before setState, which places the status line over these bounds.
  m_rcKeys = Rect();
  for (int i = 0; i < m_lKeys.size(); ++i)
    m_rcKeys = i ? m_rcKeys.unite(m_lKeys[i]->pSprite->getBounds()) : m_lKeys[i]->pSprite->getBounds();
  // setState restarts this timer and switches the Restart button, so both must exist before the
  // first call.
  m_pTimer = new Timer(m_fKeyDownTime, 0);
  m_fStartPause = START_PAUSE_SECONDS;
  setState(STATE_SHOWING);
  // The player may ask for the first tune before the pause is over.
  m_pRestartButton->setEnabled(true);
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleSimonKeywords[] = {"key", "keydowntime", "keydowntimedecrease", "restartonerror", "song",
                                            "sequence", "dontrestartonerror", nullptr};
}  // namespace

List<String> PuzzleSimon::getKeywords() { return wordList(kPuzzleSimonKeywords); }

bool PuzzleSimon::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  // A new command needs both an entry in the keyword table and a branch below; without the entry
  // its lines go to the base class and never reach the branch.
  if (!isListed(kPuzzleSimonKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);

  if (command == "key") {
    requireTokens(tokens, 5);
    SmartPtr<Key> key(new Key());
    key->sNormalImage = tokens[1];
    key->sLitImage = tokens[2];
    key->sHoverImage = tokens[3];
    key->pSound = new SoundSample(tokens[4].getChars());
    // A Key line carries no coordinates: the sprite is placed at m_ptOffset, and clicks and
    // hovering find their key by testing the sprite's pixels.
    key->pSprite = new Sprite(key->sNormalImage.getChars(), m_ptOffset, KEY_LAYER);
    addSprite(key->pSprite);
    m_lKeys.add(key);
    return true;
  }
  if (command == "keydowntime" || command == "keydowntimedecrease") {
    requireTokens(tokens, 2);
    const float seconds = floatAt(tokens, 1);
    (command == "keydowntime" ? m_fKeyDownTime : m_fKeyDownTimeDecrease) = seconds;
    return true;
  }
  if (command == "restartonerror") {
    requireTokens(tokens, 2);
    m_bRestartOnError = getBool(tokens, 1);
    return true;
  }
  if (command == "song") {
    requireTokens(tokens, 2);
    // A Song is one round: the whole tune is played at once.
    List<int> sequence;
    for (int i = 1; i < tokens.size(); ++i) sequence.add(intAt(tokens, i));
    m_lSequences.add(sequence);
    return true;
  }
  if (command == "sequence") {
    requireTokens(tokens, 2);
    List<int> sequence;
    // A Sequence builds up over several rounds, since the growing list is added after each key.
    // The line "Sequence 2 0 1" gives three rounds: 2, then 2 0, then 2 0 1.
    for (int i = 1; i < tokens.size(); ++i) {
      sequence.add(intAt(tokens, i));
      m_lSequences.add(sequence);
    }
    return true;
  }
  if (command == "dontrestartonerror") {
    GameApp::getInstance()->runtimeWarning(
        0, "PuzzleSimon : please change 'DontRestartOnError' to 'RestartOnError False' in script");
    m_bRestartOnError = false;
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

// ---------------------------------------------------------------------------
// Keys

void PuzzleSimon::light(Key* key) {
  // A key that is already lit neither changes nor sounds again, so a key due twice in a row must
  // be released in between.
  if (key->nState == 1) return;
  key->pSprite->setImageByName(key->sLitImage.getChars());
  key->nState = 1;
  key->pSound->play();
}

// Takes a key back to rest from either the lit or the hovered state.
void PuzzleSimon::release(Key* key) {
  if (key->nState == 0) return;
  key->nState = 0;
  key->pSprite->setImageByName(key->sNormalImage.getChars());
}

// Only a key at rest takes the hover picture; a lit key under the pointer keeps its lit one.
void PuzzleSimon::hover(Key* key) {
  if (key->nState != 0) return;
  key->nState = 2;
  key->pSprite->setImageByName(key->sHoverImage.getChars());
}

void PuzzleSimon::unhover(Key* key) {
  if (key->nState == 2) release(key);
}

const List<int>& PuzzleSimon::currentSequence() const { return m_lSequences[m_nSequenceIndex]; }

Key* PuzzleSimon::sequenceKey(int i) { return m_lKeys[currentSequence()[i]].get(); }

void PuzzleSimon::restartTimer() { m_pTimer->setDuration(m_fKeyDownTime, true); }

// Going dark at half time leaves a gap before the next key, so a tune such as 1 1 shows and sounds
// as two notes. The position is already past the lit key, hence the minus one; at position 0 there
// is no such key and the index would be negative.
void PuzzleSimon::releaseAtHalfTime() {
  if (m_pTimer->getProgress() > 0.5f && m_nPosition > 0) release(sequenceKey(m_nPosition - 1));
}

namespace {
// The game's text for the key, or the English one.
const char* textOr(const char* key, const char* english) {
  GameApp* app = GameApp::getInstance();
  return app->hasString(key) ? app->getString(key) : english;
}
}  // namespace

void PuzzleSimon::say(const String& line) {
  puzzlesign::show(this, line, puzzlesign::boxOver(m_rcKeys, STATUS_WIDTH, STATUS_HEIGHT), -1.0f, m_status);
}

// The index counts from 0 and the text from 1: at index 1 of five sequences the English line reads
// "Round 2 of 5: your turn".
void PuzzleSimon::sayRound(const char* key, const char* english) {
  say(String(textOr("puzzle_round", "Round")) +
      String::format(" %d of %d: %s", m_nSequenceIndex + 1, m_lSequences.size(), textOr(key, english)));
}

// ---------------------------------------------------------------------------
// States, frames and clicks

void PuzzleSimon::setState(int state) {
  // Works in two steps: the first switch prepares position, timer, button and keys, the second
  // writes the status line. The line comes last because it reads m_nSequenceIndex, which an error
  // may just have set back to 0.
  QTRACE();
  switch (state) {
    case STATE_SHOWING:
      m_nPosition = 0;
      restartTimer();
      m_pRestartButton->setEnabled(false);
      for (int i = 0; i < m_lKeys.size(); ++i) release(m_lKeys[i].get());
      break;
    case STATE_LISTENING:
      m_nPosition = 0;
      // A player who missed the tune may hear it again.
      m_pRestartButton->setEnabled(true);
      break;
    case STATE_ERROR:
      m_pRestartButton->setEnabled(false);
      // The keys not yet lit all sound together here. They stay lit through the wait for a
      // restart, until the showing state releases them.
      for (int i = 0; i < m_lKeys.size(); ++i) light(m_lKeys[i].get());
      restartTimer();
      if (m_bRestartOnError) m_nSequenceIndex = 0;
      break;
    case STATE_WAITING_FOR_RESTART:
      m_pRestartButton->setEnabled(true);
      break;
    default:
      break;
  }
  m_nState = state;
  switch (state) {
    case STATE_SHOWING:
      sayRound("pz_simon_listen", "listen...");
      break;
    case STATE_LISTENING:
      sayRound("pz_simon_turn", "your turn");
      break;
    case STATE_ERROR:
    case STATE_WAITING_FOR_RESTART:
      say(textOr("pz_simon_wrong", "Wrong chime: click Restart"));
      break;
    default:
      puzzlesign::hide(m_status);
      break;
  }
  // Reported after m_nState is set and the line is hidden, so the callback finds the puzzle
  // already in its solved state.
  if (state == STATE_SOLVED) onCallback(ID_SOLVED, 0);
}

void PuzzleSimon::onUpdate(float dt) {
  QTRACE();
  PuzzleMode::onUpdate(dt);
  switch (m_nState) {
    case STATE_SHOWING: {
      // Nothing of the tune is played under another mode, nor in the pause
      // before the first one.
      if (GameApp::getInstance()->getTopMode() != static_cast<GameMode*>(this)) break;
      if (m_fStartPause > 0.0f) {
        m_fStartPause -= dt;
        if (m_fStartPause > 0.0f) break;
        m_fStartPause = 0.0f;
        // Entering the state again restarts the timer and turns off the Restart button, which
        // onBeginMode had left enabled during the pause.
        setState(STATE_SHOWING);
      }
      releaseAtHalfTime();
      const int length = currentSequence().size();
      if (m_pTimer->advance(dt) && m_nPosition < length) {
        light(sequenceKey(m_nPosition));
        ++m_nPosition;
        restartTimer();
        break;
      }
      // The timer was restarted for the last key as well, so the player's turn begins only when it
      // has run out again.
      if (m_pTimer->advance(dt) && m_nPosition == length) setState(STATE_LISTENING);
      break;
    }
    case STATE_LISTENING:
    case STATE_SOLVED: {
      // Must come before the hover loop: past half time it returns the last key to rest on each
      // frame, even a hovered one, and the loop then gives the hover picture back. It also runs
      // once solved, so the final key still goes dark.
      releaseAtHalfTime();
      m_pTimer->advance(dt);
      const Point mouse = GameApp::getInstance()->getMousePoint();
      bool hovered = false;
      for (int i = 0; i < m_lKeys.size(); ++i) {
        Key* key = m_lKeys[i].get();
        if (!hovered && key->pSprite->hitTestPixels(mouse, 0)) {
          hovered = true;
          hover(key);
        } else {
          unhover(key);
        }
      }
      break;
    }
    case STATE_ERROR:
      if (m_pTimer->advance(dt)) setState(STATE_WAITING_FOR_RESTART);
      break;
    default:
      break;
  }
}

bool PuzzleSimon::onMouseButtonDown(int, int x, int y) {
  QTRACE();
  // A click while the tune plays is not taken: the line says so.
  if (m_nState == STATE_SHOWING) sayRound("pz_simon_wait", "wait, listen first");
  if (m_nState != STATE_LISTENING) return true;
  const Point p(static_cast<float>(x), static_cast<float>(y));
  // Only the first key hit counts, so overlapping keys are not judged twice.
  Key* hit = nullptr;
  for (int i = 0; i < m_lKeys.size() && !hit; ++i)
    if (m_lKeys[i]->pSprite->hitTestPixels(p, 0)) hit = m_lKeys[i].get();
  if (!hit) return true;
  Key* expected = sequenceKey(m_nPosition);
  // Released before the new key is lit, because a quick player may click before half time; if the
  // same key is due again, light would otherwise ignore it and play no sound.
  if (m_nPosition >= 1) release(sequenceKey(m_nPosition - 1));
  if (hit != expected) {
    setState(STATE_ERROR);
    return true;
  }
  light(hit);
  ++m_nPosition;
  restartTimer();
  if (m_nPosition < currentSequence().size()) return true;
  if (m_nSequenceIndex < m_lSequences.size() - 1) {
    ++m_nSequenceIndex;
    setState(STATE_SHOWING);
    // The time shrinks after each round but the last and stops at MIN_KEY_TIME: 0.3 with a
    // decrease of 0.25 gives 0.05, which is raised to 0.1. setState has already started the timer,
    // so the wait before the new round's first key still has the old length.
    m_fKeyDownTime -= m_fKeyDownTimeDecrease;
    if (m_fKeyDownTime < MIN_KEY_TIME) m_fKeyDownTime = MIN_KEY_TIME;
  } else {
    setState(STATE_SOLVED);
  }
  return true;
}

void PuzzleSimon::onCallback(int id, intptr_t) {
  QTRACE();
  if (id == ID_RESTART) {
    // Drops what is left of the start pause, so a player who asks for the tune early does not wait
    // for it.
    m_fStartPause = 0.0f;
    setState(STATE_SHOWING);
    for (int i = 0; i < m_lKeys.size(); ++i) release(m_lKeys[i].get());
    return;
  }
  if (id == ID_SOLVED && m_pRestartButton) {
    m_pRestartButton->setEnabled(false);
    m_pRestartButton->setVisible(false);
  }
  PuzzleMode::onCallback(id, 0);
}
