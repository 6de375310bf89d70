// The background sound of the game by named contexts. A context is a set of
// music pieces played one after another in shuffled order with pauses
// between them, looping environment sounds, and random sounds that recur
// after random delays. Contexts come from a soundtrack script:
//   Context name
//   BackgroundMusic name            (a piece of the context)
//   Loop true|false                 (next piece at once | no further piece)
//   BackgroundMusicDelay min max    (seconds between pieces)
//   EnvironmentSound name           (loops while the context is current)
//   RandomSound name min max        (once after every delay in [min, max))
// Context names are kept and looked up lower-cased.
#pragma once

#include <cstdint>

#include "core/listeners.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/random.h"
#include "qel2/refcount.h"
#include "qel2/str.h"
#include "core/scriptreader.h"
#include "core/timer.h"

class IAudioDriver;

class SMRandomSound {
 public:
  Qel::String sName;
  float fMinDelay = 0.0f;
  float fMaxDelay = 0.0f;
  Qel::SmartPtr<Timer> pTimer;
  // The channel of its last play, -1 when none.
  int iChannel = -1;
};

class SMContext {
 public:
  SMContext();
  ~SMContext();
  SMContext(const SMContext&) = delete;
  SMContext& operator=(const SMContext&) = delete;

  Qel::List<Qel::String> lMusic;
  // Positions 0 .. iShuffleIndex hold the pieces not yet played this cycle.
  int iShuffleIndex;
  float fMusicMinDelay;
  float fMusicMaxDelay;
  // Sample name to the channel that plays it, -1 when none.
  Qel::Hash<Qel::String, int> hEnvironmentSounds;
  // Owned.
  Qel::List<SMRandomSound*> lRandomSounds;
};

class SoundtrackManager : public ScriptReader, public ICallbackTarget {
 public:
  // Modes of setContext.
  static constexpr int MODE_RESTART = 0;  // the new context's music at once
  static constexpr int MODE_FOLLOW = 1;   // its music after the piece that plays
  static constexpr int MODE_FADE = 2;     // fade out for a second, then switch

  // The delay that stands for "no further piece".
  static constexpr float NO_MORE_MUSIC = 2123456768.0f;

  // Needs the application's audio driver.
  SoundtrackManager();
  ~SoundtrackManager() override;

  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& lTokens,
                   Qel::TokenFileReader* reader) override;
  // After the script: no context is current and nothing plays.
  void onReadDone() override;

  virtual bool hasContext(const char* name);
  // Raises FatalErrorException for an undefined context. A change that is
  // not a fade cancels a fading change still under way.
  virtual void setContext(const char* name, int mode);
  // Stops the current context's sounds that still play, with the fade.
  virtual void stopSounds(float fadeSeconds);
  // Stops the music and leaves no current context; sounds play on. Cancels a
  // fading change still under way.
  virtual void stop();
  // The piece last started, "" after a stop.
  virtual Qel::String getMusicName();
  // The per-frame step.
  virtual void update(float dt);
  // A new, empty context (replacing one of that name) becomes current.
  virtual void defineContext(const char* name);
  // Appends a piece to the current context; answers its index.
  virtual int addMusic(const char* name);
  virtual void setMusicDelay(float minDelay, float maxDelay);

  void onCallback(int id, intptr_t value) override;

  // The generator behind the shuffle and the delays (tests seed it).
  Qel::Random& getRandom() { return m_rRandom; }
  // Null when none.
  SMContext* getCurrentContext() const { return m_pContext; }

 protected:
  void updateMusic(float dt);
  void updateSounds(float dt);
  // Forgets a fading change that has not switched yet.
  void cancelFade();

  Qel::Random m_rRandom;
  Qel::Hash<Qel::String, SMContext*> m_hContexts;
  SMContext* m_pContext;
  Qel::SmartPtr<Timer> m_pMusicTimer;
  Qel::String m_sMusicName;
  IAudioDriver* m_pAD;
  Qel::SmartPtr<Timer> m_pFadeTimer;
  // The lower-cased name a fading change switches to.
  Qel::String m_sFadeContext;
};
