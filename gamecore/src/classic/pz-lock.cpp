/*
 * Runs a combination lock whose reels are lists of picture names, with rest pictures on even
 * frames and transitions on odd ones. The script gives name formats, counts and a solution;
 * buildReels turns them into frames and sprites once reading is done, and starts each reel away
 * from its solution. Clicks and onUpdate then advance m_lFrames through setFrame, until onUpdate
 * finds the reels solved and startOpening leads through ID_OPENED to ID_SOLVED.
 */
#include "classic/pz-lock.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/animsprite.h"
#include "anim/effectcontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

PzLock::PzLock(const List<String>& args)
    : PuzzleMode(TYPE_NAME), m_pSfxSelect(emptySoundSample), m_pSfxAnimStart(emptySoundSample) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptName = args.get(0);
}

PzLock::~PzLock() = default;

SuspendableMode* PzLock::create(const List<String>& args) { return new PzLock(args); }

// buildReels must follow readScript, as it combines values from several script lines. The null
// context is why processLine tests context before using it.
void PzLock::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  GameApp::getInstance()->showCursor(true);
  readScript(m_sScriptName.getChars(), nullptr);
  buildReels();
}

// Walks the format once: "%%" is skipped as a pair, "%d" counts as a field, and a % before
// anything else, or at the end, fails. So "r%d_%d" passes and "r%02d_%d" doesn't.
void PzLock::checkFormat(const char* keyword, const String& format) {
  QTRACE();
  const char* s = format.getChars();
  int fields = 0;
  bool ok = true;
  for (int i = 0; s[i]; ++i) {
    if (s[i] != '%') continue;
    if (s[i + 1] == '%') {
      ++i;
    } else if (s[i + 1] == 'd') {
      ++fields;
      ++i;
    } else {
      ok = false;
    }
  }
  if (!ok || fields != 2)
    QTHROWF(Qel::FatalErrorException, "Lock : %s '%s' must hold exactly two %%d fields", keyword, s);
}

// Fills the fields by hand: the first %d takes a, a later one b, so "r%d_%d" with 1 and 3 gives
// "r1_3". Other characters are copied as they are.
String PzLock::formatName(const String& format, int a, int b) {
  const char* s = format.getChars();
  std::string out;
  int field = 0;
  for (int i = 0; s[i]; ++i) {
    if (s[i] == '%' && s[i + 1] == '%') {
      out += '%';
      ++i;
    } else if (s[i] == '%' && s[i + 1] == 'd') {
      out += std::to_string(field++ == 0 ? a : b);
      ++i;
    } else {
      out += s[i];
    }
  }
  return String(out.c_str());
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPzLockKeywords[] = {"foreground", "slotimagesformat", "transitionimages", "reelnumber",
                                       "positionnumber", "spindelay", "endanimation", "endimage", "solution",
                                       "sfxselect", "sfxanimstart", nullptr};
}  // namespace

List<String> PzLock::getKeywords() { return wordList(kPzLockKeywords); }

bool PzLock::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  // With m_pSRTemplate set the line goes straight to ScriptReader, past both the keywords below
  // and PuzzleMode.
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPzLockKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);

  if (command == "foreground") {
    requireTokens(tokens, 2);
    SmartPtr<Sprite> sprite(new Sprite(getImage(tokens[1].getChars()), m_ptOffset, FOREGROUND_LAYER));
    addSprite(sprite);
    return true;
  }
  if (command == "slotimagesformat") {
    m_sSlotImagesFormat = tokens[1];
    checkFormat("SlotImagesFormat", m_sSlotImagesFormat);
    if (tokens.size() > 2 && tokens[2].lower() == String("reverse")) m_bSlotImagesReversed = true;
    return true;
  }
  if (command == "transitionimages") {
    const String value = tokens[1];
    const String lower = value.lower();
    if (lower == String("odd") || lower == String("even")) {
      // Kept in lower case, since buildReels and the Solution line compare with "odd" and "even"
      // exactly.
      m_sTransitionImages = lower;
    } else {
      checkFormat("TransitionImages", value);
      m_sTransitionImages = value;
    }
    if (tokens.size() > 2 && tokens[2].lower() == String("reverse")) m_bTransitionsReversed = true;
    return true;
  }
  if (command == "reelnumber" || command == "positionnumber") {
    const int n = intAt(tokens, 1);
    if (n < 1) QTHROWF(Qel::FatalErrorException, "Lock : %s must be at least 1 (have %d)", tokens[0].getChars(), n);
    (command == "reelnumber" ? m_nReelCount : m_nPositionCount) = n;
    return true;
  }
  if (command == "spindelay") {
    m_fSpinDelay = floatAt(tokens, 1);
    return true;
  }
  if (command == "endanimation" || command == "endimage") {
    // Both keywords fill the same field; startOpening picks animation or picture by looking the
    // name up. The later line wins.
    m_sEndImage = tokens[1];
    return true;
  }
  if (command == "solution") {
    m_lSolution.clear();
    // Reads the transition setting as it stands now, so a TransitionImages line of odd or even has
    // to come before Solution.
    const bool single = m_sTransitionImages == String("odd") || m_sTransitionImages == String("even");
    for (int i = 1; i < tokens.size(); ++i) {
      const int position = intAt(tokens, i);
      // Turns 1-based positions into frames. With odd or even, PositionNumber counts transition
      // pictures too and position 3 is frame 2; otherwise each position takes two frames and
      // position 3 is frame 4.
      m_lSolution.add(single ? position - 1 : 2 * position - 2);
    }
    return true;
  }
  if (command == "sfxselect" || command == "sfxanimstart") {
    requireTokens(tokens, 2);
    SmartPtr<SoundSample> sample(new SoundSample(getString(tokens, 1, true).getChars()));
    (command == "sfxselect" ? m_pSfxSelect : m_pSfxAnimStart) = sample;
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

// Works in three passes: the names of each reel, then the sprites with their frame and timer, then
// a random start for each.
void PzLock::buildReels() {
  QTRACE();
  if (m_nReelCount < 1) QTHROW(Qel::FatalErrorException, "Lock : ReelNumber must be at least 1 (have 0)");
  if (m_nPositionCount < 1) QTHROW(Qel::FatalErrorException, "Lock : PositionNumber must be at least 1 (have 0)");
  // Without a Solution line the first rest frame of each reel is the goal.
  if (m_lSolution.isEmpty())
    for (int r = 0; r < m_nReelCount; ++r) m_lSolution.add(0);
  if (m_lSolution.size() != m_nReelCount) QTHROW(Qel::FatalErrorException, "Solution size doesn't match reel count");
  const bool odd = m_sTransitionImages == String("odd");
  const bool single = odd || m_sTransitionImages == String("even");
  // The pairwise swap needs whole pairs.
  if (odd && m_nPositionCount % 2 != 0)
    QTHROWF(Qel::FatalErrorException, "Lock : odd transitions need an even PositionNumber (have %d)",
            m_nPositionCount);
  for (int r = 0; r < m_nReelCount; ++r) {
    List<String> frames;
    for (int p = 1; p <= m_nPositionCount; ++p) {
      // "reverse" swaps the arguments, not the text: for reel 1, position 3, "%d_%d" gives "3_1"
      // instead of "1_3".
      const String picture = m_bSlotImagesReversed ? formatName(m_sSlotImagesFormat, p, r + 1)
                                                   : formatName(m_sSlotImagesFormat, r + 1, p);
      frames.add(picture);
      // With no transition pictures the rest picture is entered twice, which keeps the even and
      // odd pattern: 3 positions still make 6 frames.
      if (m_sTransitionImages.length() == 0)
        frames.add(picture);
      else if (!single)
        frames.add(m_bTransitionsReversed ? formatName(m_sTransitionImages, p, r + 1)
                                          : formatName(m_sTransitionImages, r + 1, p));
    }
    if (odd) {
      // Here the odd-numbered pictures are the transitions, so pictures 1, 2, 3, 4 become 2, 1, 4,
      // 3 and the transitions land on odd frames.
      for (int i = 0; i + 1 < frames.size(); i += 2) {
        const String t = frames[i];
        frames[i] = frames[i + 1];
        frames[i + 1] = t;
      }
    }
    m_lReelImages.add(frames);
  }
  // Reel 0 can speak for the others, since each list is built from the same position count.
  m_nFramesPerReel = m_lReelImages[0].size();
  for (int r = 0; r < m_nReelCount; ++r) {
    SmartPtr<Sprite> sprite(new Sprite(getImage(m_lReelImages[r][0].getChars()), m_ptOffset, REEL_LAYER));
    addSprite(sprite);
    m_lReelSprites.add(sprite);
    m_lFrames.add(0);
    m_lSpinTimers.add(0.0f);
  }
  const int rests = m_nFramesPerReel / 2;
  for (int r = 0; r < m_nReelCount; ++r) {
    // With one rest frame on the solution, no draw could ever differ.
    if (rests < 1 || (rests == 1 && m_lSolution[r] == 0))
      QTHROWF(Qel::FatalErrorException, "Lock : reel %d cannot start away from its solution", r + 1);
    int frame;
    // Draws rest frames only: 6 frames give 3 rests, and twice a draw between 0 and 2 is 0, 2 or
    // 4. A draw equal to the solution is repeated, so the lock never starts with a reel in place.
    do {
      frame = 2 * m_random.getInt(0, rests - 1);
    } while (frame == m_lSolution[r]);
    setFrame(r, frame);
  }
}

// Leaves the spin timer alone, and frame must lie within 0 and m_nFramesPerReel - 1, as it indexes
// the name list directly.
void PzLock::setFrame(int reel, int frame) {
  QTRACE();
  m_lFrames[reel] = frame;
  m_lReelSprites[reel]->setImageByName(m_lReelImages[reel][frame].getChars());
}

// True when there are no reels, which is why onUpdate also checks that sprites exist.
bool PzLock::isSolved() {
  for (int r = 0; r < m_nReelCount; ++r)
    if (m_lFrames[r] != m_lSolution[r]) return false;
  return true;
}

// Once the reels are solved, or when the click misses them, the base gets the event.
bool PzLock::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  if (button == 1 && !isSolved()) {
    const Point p(static_cast<float>(x), static_cast<float>(y));
    for (int r = 0; r < m_lReelSprites.size(); ++r) {
      if (!m_lReelSprites[r]->hitTestContent(p)) continue;
      // Wraps from the last frame to 0. A click during a transition doesn't wait for the delay:
      // frame 1 goes straight to 2.
      setFrame(r, (m_lFrames[r] + 1) % m_nFramesPerReel);
      // Timers run on resting reels too; without this reset, a reel at rest for longer than the
      // delay would drop its transition at the next update.
      m_lSpinTimers[r] = 0.0f;
      m_pSfxSelect->play();
      return true;
    }
  }
  return PuzzleMode::onMouseButtonUp(button, x, y);
}

void PzLock::onUpdate(float dt) {
  QTRACE();
  PuzzleMode::onUpdate(dt);
  for (int r = 0; r < m_lReelSprites.size(); ++r) {
    m_lSpinTimers[r] += dt;
    // Only odd frames move by themselves, so a reel comes to rest on the following even frame.
    if (m_lFrames[r] % 2 == 1 && m_fSpinDelay < m_lSpinTimers[r]) setFrame(r, (m_lFrames[r] + 1) % m_nFramesPerReel);
  }
  // Tested after the reels have advanced, so the update that brings the last reel to rest also
  // starts the opening.
  if (!m_bEnded && m_nEndStarted != 1 && !m_lReelSprites.isEmpty() && isSolved()) startOpening();
}

void PzLock::startOpening() {
  QTRACE();
  // Set before anything else, or each further update of the solved lock would start the opening
  // again.
  m_nEndStarted = 1;
  if (m_sEndImage.length() == 0) {
    onCallback(ID_OPENED, 0);
    return;
  }
  m_pSfxAnimStart->play();
  GameApp* app = GameApp::getInstance();
  SCQueue* queue = new SCQueue();
  // A name known as a resource is played as an animation; any other is loaded as a still picture,
  // whose queue holds nothing but the callback.
  if (app->hasResource(m_sEndImage.getChars())) {
    m_pEndSprite = new AnimSprite(app->getAnimation(m_sEndImage.getChars()), m_ptOffset, END_LAYER);
    queue->add(new SCPlayAnimation(false, false));
  } else {
    m_pEndSprite = new Sprite(getImage(m_sEndImage.getChars()), m_ptOffset, END_LAYER);
  }
  // Queued behind the animation, so ID_OPENED waits until that has played.
  queue->add(new SCCallback(this, ID_OPENED, 0));
  addSprite(m_pEndSprite);
  m_pEndSprite->addController(queue);
}

// ID_OPENED is turned into ID_SOLVED and sent through this method again, where it falls to the
// base. With or without an end picture, the solving takes this one path.
void PzLock::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id == ID_OPENED) {
    onCallback(ID_SOLVED, 0);
    return;
  }
  PuzzleMode::onCallback(id, value);
}
