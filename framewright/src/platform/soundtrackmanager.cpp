/*
 * Fills contexts from script lines and then keeps the current one sounding frame by frame.
 * processLine() adds pieces and sounds to the context defined last, so the order of the lines
 * decides where they go; onReadDone() then clears the current context and setContext() later picks
 * one by name. update() passes one time step to the music pause, the sounds and the timer of a
 * fading change, whose callback leads back into setContext(). Channel numbers are checked against
 * the sample name before a sound is stopped.
 */
#include "platform/soundtrackmanager.h"

#include <climits>
#include <cmath>
#include <memory>

#include "core/applog.h"
#include "core/gameapp.h"
#include "platform/iaudiodriver.h"
#include "qel2/error.h"
#include "qel2/trace.h"
#include "platform/soundsample.h"

namespace {

// Whole seconds of a delay, kept within the range of int: a script may ask
// for any float.
int wholeSeconds(float seconds) {
  // NaN fails both comparisons below and would reach the cast, whose result is undefined for it.
  if (std::isnan(seconds)) return 0;
  // The bound is 2^31, which a float holds exactly, unlike INT_MAX. The largest float below it is
  // 2147483520, which fits an int. The cast cuts toward zero: 2.9 gives 2.
  if (seconds >= 2147483648.0f) return INT_MAX;
  if (seconds <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(seconds);
}

GameApp* application() {
  QTRACE();
  GameApp* pApp = GameApp::getInstance();
  QASSERT(pApp);
  return pApp;
}

}  // namespace

// ---------------------------------------------------------------------------
// SMContext

SMContext::SMContext() : iShuffleIndex(0), fMusicMinDelay(0.0f), fMusicMaxDelay(0.0f), hEnvironmentSounds(97) {}

SMContext::~SMContext() {
  QTRACE();
  for (int i = 0; i < lRandomSounds.size(); ++i) delete lRandomSounds.get(i);
  lRandomSounds.clear();
}

// ---------------------------------------------------------------------------
// SoundtrackManager

SoundtrackManager::SoundtrackManager()
    : m_hContexts(97), m_pContext(nullptr), m_pMusicTimer(new Timer(0.0f, Timer::CLAMP)), m_pAD(nullptr) {
  QTRACE();
  setStrict(false);
  GameApp* pApp = GameApp::getInstance();
  m_pAD = pApp ? pApp->getAudioDriver() : nullptr;
  QASSERT(m_pAD);
}

SoundtrackManager::~SoundtrackManager() {
  QTRACE();
  m_pContext = nullptr;
  // The pointers are taken out and the table is emptied first, so it holds no deleted context at
  // any moment.
  Qel::List<SMContext*> contexts = m_hContexts.getValues();
  m_hContexts.clear();
  for (int i = 0; i < contexts.size(); ++i) delete contexts.get(i);
  m_pFadeTimer.release();
  m_pMusicTimer.release();
}

bool SoundtrackManager::processLine(ScriptReaderContext* context, Qel::List<Qel::String>& lTokens,
                                    Qel::TokenFileReader* reader) {
  QTRACE();
  m_iSRToken = 1;
  // While the reader context holds a template, its lines go to the base class and the commands
  // below are not carried out.
  if (context && notNULL(context->m_pSRTemplate)) return ScriptReader::processLine(context, lTokens, reader);

  Qel::String command = getString(lTokens, 0, true);
  if (command == "context") {
    requireTokens(lTokens, 2);
    Qel::String name = getString(lTokens, 1, true);
    // Refused here because defineContext() would replace the earlier context without a word.
    if (hasContext(name.getChars()))
      QTHROW(Qel::FatalErrorException, Qel::String("Context ") + name + " already defined");
    defineContext(name.getChars());
    return true;
  }
  if (command == "backgroundmusic") {
    requireTokens(lTokens, 2);
    requireScope(m_pContext, lTokens, "after a 'Context'");
    Qel::String name = getString(lTokens, 1, true);
    // A piece without a resource is reported and left out; the line still counts as handled, so
    // the script reads on.
    GameApp* pApp = application();
    if (pApp->musicExists(name.getChars()))
      addMusic(name.getChars());
    else
      pApp->debugNotify((Qel::String("[soundtrack] ") + name).getChars());
    return true;
  }
  if (command == "loop") {
    requireTokens(lTokens, 2);
    requireScope(m_pContext, lTokens, "after a 'Context'");
    // Both branches write the pair of delays that BackgroundMusicDelay also writes, so the last
    // such line of a context wins. NO_MORE_MUSIC is a pause of about 67 years and still lies below
    // the int limit in wholeSeconds().
    if (getBool(lTokens, 1))
      setMusicDelay(0.0f, 0.0f);
    else
      setMusicDelay(NO_MORE_MUSIC, NO_MORE_MUSIC);
    return true;
  }
  if (command == "backgroundmusicdelay") {
    requireTokens(lTokens, 3);
    requireScope(m_pContext, lTokens, "after a 'Context'");
    float minDelay = getFloat(lTokens, 1);
    float maxDelay = getFloat(lTokens, 2);
    // Written as a negated <= so that a NaN delay is refused as well.
    if (!(minDelay <= maxDelay))
      QTHROWF(Qel::FatalErrorException, "'%s': the shortest delay %g is longer than the longest %g",
              lTokens[0].getChars(), static_cast<double>(minDelay), static_cast<double>(maxDelay));
    setMusicDelay(minDelay, maxDelay);
    return true;
  }
  if (command == "environmentsound") {
    requireTokens(lTokens, 2);
    requireScope(m_pContext, lTokens, "after a 'Context'");
    Qel::String name = getString(lTokens, 1, true);
    GameApp* pApp = application();
    // The table is keyed by name, so a repeated line adds no second loop. The -1 makes the next
    // updateSounds() start it.
    if (pApp->sampleExists(name.getChars()))
      m_pContext->hEnvironmentSounds.set(name, -1);
    else
      pApp->debugNotify((Qel::String("[sample] ") + name).getChars());
    return true;
  }
  if (command == "randomsound") {
    requireTokens(lTokens, 4);
    requireScope(m_pContext, lTokens, "after a 'Context'");
    Qel::String name = getString(lTokens, 1, true);
    GameApp* pApp = application();
    if (!pApp->sampleExists(name.getChars())) {
      pApp->debugNotify((Qel::String("[sample] ") + name).getChars());
      return true;
    }
    // Held by a unique_ptr until the list takes it, since reading the delays or the range check
    // below can raise.
    std::unique_ptr<SMRandomSound> pSound(new SMRandomSound());
    pSound->sName = name;
    pSound->fMinDelay = getFloat(lTokens, 2);
    pSound->fMaxDelay = getFloat(lTokens, 3);
    pSound->iChannel = -1;
    if (!(pSound->fMinDelay <= pSound->fMaxDelay))
      QTHROWF(Qel::FatalErrorException, "'%s': the shortest delay %g is longer than the longest %g",
              lTokens[0].getChars(), static_cast<double>(pSound->fMinDelay), static_cast<double>(pSound->fMaxDelay));
    // The first play falls at a random point of the first period.
    float duration = static_cast<float>(m_rRandom.getDouble(pSound->fMinDelay, pSound->fMaxDelay));
    pSound->pTimer = new Timer(duration, 0);
    // With a period of 10 seconds and a draw of 0.3 the timer starts at 3, and the first play
    // comes after 7 seconds. Later periods run in full.
    pSound->pTimer->setElapsed(duration * static_cast<float>(m_rRandom.nextDouble()));
    m_pContext->lRandomSounds.add(pSound.release());
    return true;
  }
  return ScriptReader::processLine(context, lTokens, reader);
}

void SoundtrackManager::onReadDone() {
  QTRACE();
  // The last Context line left its context current; without this the next update() would start
  // playing it.
  stop();
}

bool SoundtrackManager::hasContext(const char* name) {
  QTRACE();
  return m_hContexts.hasKey(Qel::String(name).lower());
}

void SoundtrackManager::setContext(const char* name, int mode) {
  QTRACE();
  Qel::String key = Qel::String(name).lower();
  // The name is checked before anything changes, so an undefined one leaves the sound and a
  // pending fade as they were.
  if (!m_hContexts.hasKey(key)) QTHROW(Qel::FatalErrorException, Qel::String("Music context '") + key + "' not defined");
  SMContext* pNext = m_hContexts.get(key);
  // Any other change overrides a fade still under way.
  if (mode != MODE_FADE) cancelFade();
  // With the same context but silent music the call goes on, so a restart or follow can cut the
  // pause between two pieces short.
  if (pNext == m_pContext && m_pAD->isMusicPlaying()) return;

  if (pNext != m_pContext) {
    if (mode == MODE_FADE) {
      stopSounds(1.0f);
      m_pAD->stopMusic(1.0f);
      // The old context stays current until the timer fires; a later fading
      // change replaces the timer and the name.
      m_sFadeContext = key;
      m_pFadeTimer = new Timer(1.0f, 0);
      m_pFadeTimer->setCallback(this, 0, 0);
      return;
    }
    stopSounds(0.0f);
  }

  if (mode == MODE_RESTART) {
    m_pAD->stopMusic(0.0f);
    m_sMusicName = "";
    m_pMusicTimer->setDuration(0.0f, true);
  } else if (mode == MODE_FOLLOW) {
    // The piece that plays goes on, as updateMusic() waits for its end. The zero pause replaces
    // the one drawn for the old context, so the new context's piece follows directly.
    m_pMusicTimer->setDuration(0.0f, true);
  }

  m_pContext = pNext;
  // A step of zero time starts the new context's sounds within this call instead of a frame later.
  update(0.0f);
}

void SoundtrackManager::onCallback(int id, intptr_t value) {
  QTRACE();
  (void)value;
  if (id != 0) return;
  // Copied first, because cancelFade() clears the member.
  Qel::String key = m_sFadeContext;
  cancelFade();
  setContext(key.getChars(), MODE_RESTART);
}

void SoundtrackManager::cancelFade() {
  QTRACE();
  // A firing timer keeps itself alive until its update returns.
  m_pFadeTimer.release();
  m_sFadeContext = "";
}

void SoundtrackManager::stopSounds(float fadeSeconds) {
  QTRACE();
  if (!m_pContext) return;
  // The loop runs over a list of the keys taken beforehand, since it writes to the table as it
  // goes.
  Qel::List<Qel::String> names = m_pContext->hEnvironmentSounds.getKeys();
  for (int i = 0; i < names.size(); ++i) {
    const Qel::String& name = names[i];
    int channel = m_pContext->hEnvironmentSounds.get(name);
    // A channel that has passed to another sample is left alone; the entry goes back to -1 either
    // way.
    if (channel != -1 && m_pAD->isPlaying(channel) && m_pAD->getChannelSampleName(channel) == name)
      m_pAD->stop(channel, fadeSeconds);
    m_pContext->hEnvironmentSounds.set(name, -1);
  }
  for (int i = 0; i < m_pContext->lRandomSounds.size(); ++i) {
    SMRandomSound* pSound = m_pContext->lRandomSounds.get(i);
    int channel = pSound->iChannel;
    if (channel != -1 && m_pAD->isPlaying(channel) && m_pAD->getChannelSampleName(channel) == pSound->sName)
      m_pAD->stop(channel, fadeSeconds);
    pSound->iChannel = -1;
  }
}

void SoundtrackManager::stop() {
  QTRACE();
  cancelFade();
  m_pAD->stopMusic(0.0f);
  m_sMusicName = "";
  // The context keeps its channel numbers, so if it is chosen again while its loops still sound,
  // updateSounds() starts no second copy of them.
  m_pContext = nullptr;
}

Qel::String SoundtrackManager::getMusicName() {
  QTRACE();
  return m_sMusicName;
}

void SoundtrackManager::update(float dt) {
  QTRACE();
  updateMusic(dt);
  updateSounds(dt);
  // Comes last because its callback can switch the context and call update() from within; nothing
  // after it in this step relies on the old context.
  if (notNULL(m_pFadeTimer)) m_pFadeTimer->onUpdate(dt);
}

void SoundtrackManager::defineContext(const char* name) {
  QTRACE();
  Qel::String key = Qel::String(name).lower();
  if (m_hContexts.hasKey(key)) {
    SMContext* pOld = m_hContexts.remove(key);
    // The current pointer may name the very object about to be deleted.
    if (pOld == m_pContext) m_pContext = nullptr;
    delete pOld;
  }
  m_pContext = new SMContext();
  m_hContexts.set(key, m_pContext);
}

int SoundtrackManager::addMusic(const char* name) {
  QTRACE();
  QASSERT(m_pContext);
  m_pContext->lMusic.add(Qel::String(name));
  // Pointing at the last position puts the whole list back among the unplayed pieces: with three
  // pieces the index is 2.
  m_pContext->iShuffleIndex = m_pContext->lMusic.size() - 1;
  return m_pContext->iShuffleIndex;
}

void SoundtrackManager::setMusicDelay(float minDelay, float maxDelay) {
  QTRACE();
  QASSERT(m_pContext);
  m_pContext->fMusicMinDelay = minDelay;
  m_pContext->fMusicMaxDelay = maxDelay;
  QASSERT(m_pContext->fMusicMinDelay <= m_pContext->fMusicMaxDelay);
}

void SoundtrackManager::updateMusic(float dt) {
  QTRACE();
  GameApp* pApp = GameApp::getInstance();
  QASSERT(pApp);
  if (m_pAD->isMusicPlaying() || !m_pContext || m_pContext->lMusic.isEmpty()) return;
  // Counted only while no music plays: the pause runs from the end of a piece.
  if (!m_pMusicTimer->advance(dt)) return;

  // A shuffle bag: the positions up to the shuffle index hold the pieces not
  // yet played in this cycle.
  SMContext* pContext = m_pContext;
  // With A B C and index 2, drawing position 0 moves A to the end: B C A, index 1, so the next
  // draw is between B and C. After the draw at index 0 the index returns to 2 and a new cycle
  // begins, which may open with the piece just played.
  int i = m_rRandom.getInt(0, pContext->iShuffleIndex);
  Qel::String name = pContext->lMusic.removeAt(i);
  pContext->lMusic.add(name);
  if (--pContext->iShuffleIndex < 0) pContext->iShuffleIndex = pContext->lMusic.size() - 1;

  Qel::SmartPtr<Music> pMusic;
  try {
    pMusic = pApp->getMusic(name.getChars());
  } catch (const Qel::Exception& e) {
    // A piece that cannot be read leaves the context for good: said once,
    // and the next piece is tried at the next update.
    logPrintf("S: Music %s dropped : %s\n", name.getChars(), e.getMessage());
    // The failed piece was moved to the end above, so the last position is the one to remove. If
    // the index had just returned to 2 of three pieces, it becomes 1; with no piece left it is -1,
    // and the empty test above keeps it from being used.
    pContext->lMusic.removeAt(pContext->lMusic.size() - 1);
    if (pContext->iShuffleIndex >= pContext->lMusic.size()) pContext->iShuffleIndex = pContext->lMusic.size() - 1;
    return;
  }
  m_sMusicName = name;
  pApp->playMusic(pMusic, false);

  // Drawn at the start of the piece but counted after its end. Delays of 1.5 to 3.9 are cut to 1
  // and 3 before the draw.
  int pause = m_rRandom.getInt(wholeSeconds(pContext->fMusicMinDelay), wholeSeconds(pContext->fMusicMaxDelay));
  m_pMusicTimer->setDuration(static_cast<float>(pause), true);
}

void SoundtrackManager::updateSounds(float dt) {
  QTRACE();
  if (!m_pContext) return;
  Qel::List<Qel::String> names = m_pContext->hEnvironmentSounds.getKeys();
  for (int i = 0; i < names.size(); ++i) {
    const Qel::String& name = names[i];
    int channel = m_pContext->hEnvironmentSounds.get(name);
    // A start that fails stores -1, so the sound is tried again at the next update. A loop that
    // has ended asks for its former channel.
    if (channel == -1 || !m_pAD->isPlaying(channel))
      m_pContext->hEnvironmentSounds.set(name, playSampleByName(name.getChars(), true, channel));
  }
  for (int i = 0; i < m_pContext->lRandomSounds.size(); ++i) {
    SMRandomSound* pSound = m_pContext->lRandomSounds.get(i);
    if (!pSound->pTimer->advance(dt)) continue;
    // The next period is drawn before the check below, so a play skipped because the last one
    // still sounds is not made up for.
    pSound->pTimer->setDuration(static_cast<float>(m_rRandom.getDouble(pSound->fMinDelay, pSound->fMaxDelay)), true);
    int channel = pSound->iChannel;
    bool stillPlays =
        channel != -1 && m_pAD->isPlaying(channel) && m_pAD->getChannelSampleName(channel) == pSound->sName;
    if (!stillPlays) pSound->iChannel = playSampleByName(pSound->sName.getChars(), false, -1);
  }
}
