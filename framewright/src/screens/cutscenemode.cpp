/*
 * Plays a dialogue cutscene from a script as a game mode. onBeginMode builds the screen and reads
 * the script; processLine carries out lines until one pauses the reader, such as a spoken line, a
 * slide or a wait. Timers, sprite controllers and clicks report to onCallback, which resumes the
 * reader. The end of the script and the Skip button both lead to CB_END, which closes the mode at
 * once or after a fade. checkScript goes over the lines beforehand without running them.
 */
#include "screens/cutscenemode.h"

#include "anim/appearancecontrollers.h"
#include "anim/motioncontrollers.h"
#include "anim/particle.h"
#include "anim/spritecontroller.h"
#include "core/contentfaults.h"
#include "core/gameapp.h"
#include "platform/iaudiodriver.h"
#include "qel2/error.h"
#include "qel2/random.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

// Too few tokens for a command.
#define CS_NEED_TOKENS(n) ScriptReader::requireTokens(lTokens, n)

// Shared by all cutscenes; while it is null the Menu button does nothing.
CutsceneMenuFactory CutsceneMode::s_menuFactory = nullptr;

CSCharacter::~CSCharacter() {}

namespace {

GameApp* app() { return GameApp::getInstance(); }

// Bounds of the numbers a script gives: positions and layers, and times in
// seconds (a negative time is no time).
constexpr int kMaxPosition = 100000;
constexpr float kMaxSeconds = 3600.0f;

// A number of a script line within [-bound, bound] (finite); raises
// FatalErrorException "<command> : <what> <value> is out of range".
float checkedFloat(float value, float bound, const char* command, const char* what) {
  // Written as a negated range so that a value that is not a number fails too: its comparisons are
  // both false.
  if (!(value >= -bound && value <= bound))
    QTHROWF(Qel::FatalErrorException, "%s : %s %g is out of range", command, what, static_cast<double>(value));
  return value;
}

int checkedInt(int value, int bound, const char* command, const char* what) {
  if (value < -bound || value > bound)
    QTHROWF(Qel::FatalErrorException, "%s : %s %d is out of range", command, what, value);
  return value;
}

// The text split at "|", every field trimmed.
List<String> splitSpec(const char* spec) {
  List<String> fields = String(spec).trim().split("|");
  for (int i = 0; i < fields.size(); ++i) fields.set(i, fields.get(i).trim());
  return fields;
}

// The base name, then base_2, base_3, ... while such pictures exist; one of
// them at random, cloned.
SmartPtr<Image> randomVariant(const String& base) {
  List<String> candidates;
  candidates.add(base);
  // The search stops at the first gap: with base, base_2 and base_4 present, only the first two
  // are candidates.
  for (int i = 2;; ++i) {
    String name = String::format("%s_%d", base.getChars(), i);
    if (!app()->imageExists(name.getChars())) break;
    candidates.add(name);
  }
  String chosen = Qel::randomElement<String>(candidates);
  // Callers move the insertion point of what they get, so they need a picture of their own.
  return app()->getImage(chosen.getChars())->clone(false);
}

// The names of a list, as "a, b" (each once), or "none".
String nameList(const List<String>& names) {
  List<String> seen;
  for (int i = 0; i < names.size(); ++i)
    if (!seen.containsValue(names[i])) seen.add(names[i]);
  return seen.isEmpty() ? String("none") : seen.join(", ");
}

[[noreturn]] void noCharacter(const String& name, const List<String>& characters) {
  QTHROWF(Qel::FatalErrorException, "no character '%s' (characters: %s)", name.getChars(),
          nameList(characters).getChars());
}

[[noreturn]] void noEmitter(const String& id, const List<String>& emitters) {
  QTHROWF(Qel::FatalErrorException, "no emitter '%s' (emitters: %s)", id.getChars(), nameList(emitters).getChars());
}

// The fewest tokens of each command (the command included) and what its
// arguments are: "w" a word, "n" a number, "d" a whole number, "b" a boolean, "c" a character
// added before, "C" a character it adds, "e" an emitter added before, "E"
// an emitter it adds; kinds after a "|" are optional. Speak and
// CharacterSpeak take the rest of the line.
const struct {
  // In lower case, because checkScript lowers the script's word before comparing.
  const char* command;
  int tokens;
  // For "Cd|dd" the words are a new name, x, and optionally layer and y. Only the kinds b, c, C, e
  // and E are looked into by checkScript; a wrong number or word is found when the line runs.
  const char* kinds;
} kCommands[] = {
    {"passupdate", 1, ""},      {"background", 2, "w"},     {"speak", 3, ""},         {"characterspeak", 4, ""},
    {"fadestart", 0, ""},       {"fadeend", 0, ""},         {"fadetransitions", 2, "b"}, {"autoflip", 2, "b"},
    {"slidecharacter", 4, "cdn"}, {"addcharacter", 3, "Cd|dd"}, {"showcharacter", 3, "cn"}, {"hidecharacter", 3, "cn"},
    {"changeemotion", 3, "cw"}, {"wait", 2, "n"},           {"addemitter", 6, "Ewnnn"}, {"removeemitter", 2, "e"},
};

}  // namespace

List<String> CutsceneMode::getCommands() {
  List<String> names;
  for (const auto& c : kCommands) names.add(String(c.command));
  return names;
}

// Nothing is loaded yet: the screen size, the sprites and the script wait for onBeginMode.
CutsceneMode::CutsceneMode(ICallbackTarget* owner, const char* scriptName)
    : m_sScriptName(scriptName), m_pOwner(owner), m_hCharacters(97), m_hEmitters(97) {}

CutsceneMode::~CutsceneMode() {
  QTRACE();
  // The list owns the characters and the table only points at them. A name added twice has one
  // table entry but two list entries, so deleting has to go by the list.
  for (int i = 0; i < m_lCharacters.size(); ++i) delete m_lCharacters[i];
  m_lCharacters.clear();
  m_hCharacters.clear();
  // A scene skipped in the middle leaves its read paused.
  if (m_bSRPaused) {
    delete m_pSRPausedReader;
    m_pSRPausedReader = nullptr;
    m_bSRPaused = false;
  }
}

void CutsceneMode::setMenuFactory(CutsceneMenuFactory factory) { s_menuFactory = factory; }

CutsceneMenuFactory CutsceneMode::getMenuFactory() { return s_menuFactory; }

// For callers that can do without the character; character() raises instead and lists the known
// names.
CSCharacter* CutsceneMode::findCharacter(const char* name) {
  String key(name);
  return m_hCharacters.hasKey(key) ? m_hCharacters.get(key) : nullptr;
}

ParticleEmitter* CutsceneMode::findEmitter(const char* id) {
  String key(id);
  return m_hEmitters.hasKey(key) ? m_hEmitters.get(key).get() : nullptr;
}

CSCharacter* CutsceneMode::character(const String& name) {
  if (!m_hCharacters.hasKey(name)) {
    List<String> names;
    for (int i = 0; i < m_lCharacters.size(); ++i) names.add(m_lCharacters[i]->name);
    noCharacter(name, names);
  }
  return m_hCharacters.get(name);
}

List<String> CutsceneMode::speechFields(const char* spec, int count, const char* command, const char* form) {
  List<String> fields = splitSpec(spec);
  // More fields than needed pass; the callers read just the first ones.
  if (fields.size() < count)
    QTHROWF(Qel::FatalErrorException, "'%s' needs '%s', has '%s'", command, form, String(spec).trim().getChars());
  return fields;
}

// Peeks at the lines still to be read, so the reader doesn't move. The two lists grow and shrink
// as the commands would change them, which finds a character used before its AddCharacter or an
// emitter removed twice.
void CutsceneMode::checkScript(Qel::TokenFileReader* reader, ScriptReaderContext* context) {
  QTRACE();
  if (!reader || (context && context->m_pSRTemplate)) return;
  List<String> characters;
  List<String> emitters;
  for (int k = 0; k < reader->getLinesLeft(); ++k) {
    // Taken before the try block, so that the handler can name the place whatever fails inside.
    const String place = reader->peekPlace(k);
    try {
      List<String> lTokens = groupLineTokens(reader->peekLine(k).split(" \t"));
      if (lTokens.isEmpty()) continue;
      const String command = lTokens[0].lower();
      int known = -1;
      for (int c = 0; c < static_cast<int>(sizeof kCommands / sizeof kCommands[0]); ++c)
        if (command == kCommands[c].command) known = c;
      if (known < 0) {
        if (isStrict()) QTHROWF(Qel::FatalErrorException, "Unknown command '%s'", lTokens[0].getChars());
        continue;
      }
      const String rest = getRestOfLine(lTokens, 1);
      if (command == "speak" || command == "characterspeak") {
        const bool speak = command == "speak";
        const char* form = speak ? "x | name | text key" : "character | text key";
        List<String> fields = speechFields(rest.getChars(), speak ? 3 : 2, lTokens[0].getChars(), form);
        // "CharacterSpeak guard|line_1" splits into two good fields but has only 2 tokens where 4
        // are needed, so it is told apart here with a message about the blanks.
        if (lTokens.size() < kCommands[known].tokens)
          QTHROWF(Qel::FatalErrorException, "'%s' needs '%s' with blanks around each '|', has '%s'",
                  lTokens[0].getChars(), form, rest.getChars());
        // Speak takes free text as the name; only CharacterSpeak refers to an added character.
        if (!speak && !characters.containsValue(fields[0])) noCharacter(fields[0], characters);
        continue;
      }
      requireTokens(lTokens, kCommands[known].tokens);
      const char* kinds = kCommands[known].kinds;
      for (int i = 1, at = 0; i < lTokens.size() && kinds[at]; ++i, ++at) {
        // The bar takes no word. For "Cd|dd" the third argument arrives at the bar and moves on to
        // the kind behind it. Words beyond the last kind are not looked at.
        if (kinds[at] == '|') ++at;
        const String& word = lTokens[i];
        switch (kinds[at]) {
          case 'b':
            getBool(lTokens, i);
            break;
          case 'c':
            if (!characters.containsValue(word)) noCharacter(word, characters);
            break;
          case 'C':
            characters.add(word);
            break;
          case 'e':
            if (!emitters.containsValue(word.lower())) noEmitter(word.lower(), emitters);
            emitters.remove(word.lower());
            break;
          case 'E':
            // Adding an id in use is allowed, as AddEmitter replaces the old emitter. It is listed
            // once, so a single RemoveEmitter uses it up.
            if (!emitters.containsValue(word.lower())) emitters.add(word.lower());
            break;
          default:
            break;
        }
      }
    } catch (Qel::Exception& e) {
      Qel::placeMessage(e, place.getChars());
      // Once a fault is reported the loop goes on, so one pass can report several lines. Otherwise
      // the same exception, now with its place, goes on to the caller.
      if (!reportContentFault(e)) throw;
    }
  }
}

// --- CSCaptionLabel ---

CSCaptionLabel::CSCaptionLabel(int x, int y, int layer, int textWidth)
    : Label(String(""), x, y, layer, textWidth, 1) {}

CSCaptionLabel::~CSCaptionLabel() {}

// Opaque companions don't follow the label's alpha, just whether it can be seen at all.
void CSCaptionLabel::addCompanion(const SmartPtr<Sprite>& sprite, bool opaque) {
  m_lCompanions.add(sprite);
  if (opaque) m_lOpaque.add(sprite);
  updateCompanions();
}

void CSCaptionLabel::setText(const char* text) {
  Label::setText(text);
  updateCompanions();
}

void CSCaptionLabel::setVisible(bool visible) {
  Label::setVisible(visible);
  updateCompanions();
}

void CSCaptionLabel::setAlpha(float alpha) {
  Label::setAlpha(alpha);
  updateCompanions();
}

// Called after each change of text, visibility or alpha, so companions vanish with blank words. At
// a label alpha of 0.3 an opaque companion has 1 and another one 0.3; at 0 both are hidden.
void CSCaptionLabel::updateCompanions() {
  const bool words = isVisible() && getAlpha() > 0.0f && getText().trim().length() > 0;
  for (int i = 0; i < m_lCompanions.size(); ++i) {
    const SmartPtr<Sprite>& s = m_lCompanions[i];
    if (s->isVisible() != words) s->setVisible(words);
    s->setAlpha(m_lOpaque.containsValue(s) ? 1.0f : getAlpha());
  }
}

// --- life cycle ---

void CutsceneMode::onBeginMode() {
  QTRACE();
  // The order matters: script lines place sprites by the screen size and write into the labels, so
  // both must exist before the script is read.
  m_iScreenWidth = app()->getScreenWidth();
  m_iScreenHeight = app()->getScreenHeight();
  setupUI();
  readScript(m_sScriptName.getChars(), nullptr);
  // Set after the first read, so that FadeStart counts only among the lines before the first
  // pause.
  m_bBegun = true;
  // The fade works on sprites the script has made by now. A script that has already ended the mode
  // gets none.
  if (m_bFadingIn && !m_bEnded) startFade(false);
}

void CutsceneMode::onEndMode() {
  QTRACE();
  if (m_iVoiceChannel != -1) app()->stopSound(m_iVoiceChannel);
  GameMode::onEndMode();
}

void CutsceneMode::onBecomeTop() {
  QTRACE();
  if (m_iVoiceChannel != -1 && app()->getAudioDriver()) app()->getAudioDriver()->resume(m_iVoiceChannel);
}

void CutsceneMode::onLosingTop(GameMode*) {
  QTRACE();
  // Something on top, such as the menu, only pauses the voice; onBecomeTop lets it go on.
  if (m_iVoiceChannel != -1 && app()->getAudioDriver()) app()->getAudioDriver()->pause(m_iVoiceChannel);
}

void CutsceneMode::endNow() {
  QTRACE();
  if (m_bEnded) return;
  // Set before ending, so that a second way to the end can't close the mode or call the owner
  // again.
  m_bEnded = true;
  endMode();
  triggerCallback();
}

void CutsceneMode::resumeReader() {
  QTRACE();
  if (!isPaused()) return;
  // Counted before resuming, so that CB_CONTINUE can see whether finishing a movement has already
  // moved the script on. A callback that arrives while nothing is paused is ignored.
  ++m_iResumes;
  resume();
}

// A timer reports from within its own update, so dropping the last reference there would delete it
// while it runs. The list keeps it until the next onUpdate.
void CutsceneMode::retire(SmartPtr<IUpdateTarget> target) {
  removeUpdateTarget(target.get());
  m_lRetired.add(target);
}

// --- callbacks ---

void CutsceneMode::onCallback(int id, intptr_t value) {
  QTRACE();
  switch (id) {
    case CB_FADE_IN_DONE:
      m_bFadingIn = false;
      clearFlags(FLAG_SEE_THROUGH);
      // The end was asked for during the opening fade; its closing fade starts now.
      if (m_bFadeOutAfterFadeIn) {
        m_bFadeOutAfterFadeIn = false;
        startFade(true);
      }
      break;
    case CB_FADE_OUT_DONE:
      endNow();
      break;
    case CB_SLIDE_DONE: {
      CSCharacter* c = reinterpret_cast<CSCharacter*>(value);
      // The callback carries a plain pointer, so it is looked up in the list before use. After the
      // slide the character turns towards the middle again.
      if (c && m_lCharacters.containsValue(c)) updateCharacterImage(c, m_iScreenWidth / 2);
      onCallback(CB_RESUME, 0);
      break;
    }
    case CB_RESUME:
      resumeReader();
      break;
    case CB_WAIT_DONE:
      if (m_pWaitTimer) {
        retire(SmartPtr<IUpdateTarget>(m_pWaitTimer.get()));
        // Cleared before the resume, as the next line may be another Wait that sets its own timer,
        // and CB_CONTINUE takes a set timer as a wait in progress.
        m_pWaitTimer = SmartPtr<Timer>();
      }
      onCallback(CB_RESUME, 0);
      break;
    case CB_MENU:
      if (s_menuFactory) {
        if (GameMode* menu = s_menuFactory(m_pOwner, nullptr, 2)) app()->pushMode(menu);
      }
      break;
    case CB_CONTINUE: {
      if (m_bEnding) break;
      const int before = m_iResumes;
      // A click first shows what is coming; only a click on shown words
      // goes on. A finished movement may have moved the script on already.
      if (finishShowing() || m_iResumes != before || !m_bReady || m_bFadingIn) break;
      // A Wait can't be clicked away; it runs its full time.
      if (isPaused() && !m_pWaitTimer) {
        // The click ends the line's wait: its reading timer must not
        // resume the reader once more later.
        m_bWaitingForReader = false;
        m_pContinueTimer = SmartPtr<Timer>();
        resumeReader();
      }
      break;
    }
    case CB_END:
      if (m_bEnding) break;
      // Skip, the skip key and the end of the script can all arrive here; only the first counts.
      m_bEnding = true;
      if (m_pSkipButton) m_pSkipButton->setEnabled(false);
      if (m_bFadeAtEnd) {
        // Both fades wait to be alone on their first sprite: the closing
        // one starts when the opening one is over.
        if (m_bFadingIn) {
          m_bFadeOutAfterFadeIn = true;
        } else {
          startFade(true);
        }
      } else {
        endNow();
      }
      break;
    default:
      GameMode::onCallback(id, value);
      break;
  }
}

// Brings running fades and slides to their end at once and tells whether there were any, so that a
// click either completes the picture or goes on, not both. The background and the Skip button
// count only during the opening fade.
bool CutsceneMode::finishShowing() {
  QTRACE();
  bool finished = false;
  // A finish may resume the reader, whose next lines start more.
  for (int round = 0; round < 8; ++round) {
    List<SmartPtr<Sprite>> sprites = getTextFadeSprites(false);
    if (m_bFadingIn && m_pBackground) sprites.add(m_pBackground);
    if (m_bFadingIn && m_pSkipButton) sprites.add(SmartPtr<Sprite>(m_pSkipButton.get()));
    for (int i = 0; i < m_lCharacters.size(); ++i) sprites.add(m_lCharacters[i]->sprite);
    bool any = false;
    for (int i = 0; i < sprites.size(); ++i) {
      // A character whose AddCharacter failed halfway is in the list without a sprite.
      if (!sprites[i] || sprites[i]->getControllerCount() == 0) continue;
      any = true;
      sprites[i]->finishControllers();
    }
    if (!any) break;
    finished = true;
  }
  return finished;
}

bool CutsceneMode::onMouseButtonUp(int button, int, int) {
  QTRACE();
  if (button == GameApp::BUTTON_LEFT) onCallback(CB_CONTINUE, 0);
  return true;
}

bool CutsceneMode::onKeyDown(int key, int) {
  QTRACE();
  // The key works like the Skip button and only where there is one.
  if (key != 27 || !m_pSkipButton) return false;
  onCallback(CB_END, 0);
  return true;
}

// --- frame ---

void CutsceneMode::onUpdate(float dt) {
  QTRACE();
  m_lRetired.clear();
  // Voice and reading time stand still during the opening fade, so the first line isn't over
  // before it can be read.
  if (m_bFadingIn) return;
  if (m_sPendingVoice.length() > 0) {
    m_iVoiceChannel = app()->playSample(app()->getSample(m_sPendingVoice.getChars()), false, m_iVoiceChannel);
    m_sPendingVoice = "";
    // Leaving here keeps m_bReady unset by this frame, and the channel is first asked whether it
    // still plays in the next one.
    return;
  }
  m_bReady = true;
  if (!m_bWaitingForReader) return;
  IAudioDriver* audio = app()->getAudioDriver();
  if (m_iVoiceChannel != -1 && audio && audio->isPlaying(m_iVoiceChannel)) return;
  // Only a voiced line arrives without a timer: its short pause begins when the voice is over. An
  // unvoiced line brought its reading timer from showLine.
  if (!m_pContinueTimer) m_pContinueTimer = SmartPtr<Timer>(new Timer(m_fSpeechEndTime, 0));
  if (m_bContinueTimerOn && m_pContinueTimer->advance(dt) && isPaused()) {
    // Cleared before resuming: the next lines may hold a Speak that sets it again, and clearing it
    // afterwards would leave that line waiting for a click.
    m_bWaitingForReader = false;
    resumeReader();
  }
}

// --- the script ---

void CutsceneMode::onReadDone() {
  QTRACE();
  ScriptReader::onReadDone();
  onCallback(CB_END, 0);
}

// Carries out one script line. Commands that take time call pause and leave it to a callback,
// timer or click to go on; commands not known here go to the base class.
bool CutsceneMode::processLine(ScriptReaderContext* context, List<String>& lTokens, Qel::TokenFileReader* reader) {
  QTRACE();
  if (lTokens.isEmpty()) return ScriptReader::processLine(context, lTokens, reader);
  const String command = lTokens.get(0).lower();
  // Skips the command word. Getters called with -1 take the next token in turn, so their order in
  // the code is the order of the arguments: "SlideCharacter guard 400 1.5" gives the name, then x,
  // then the time.
  m_iSRToken = 1;
  if (command == "passupdate") {
    CS_NEED_TOKENS(1);
    addFlags(FLAG_UPDATE_THROUGH);
  } else if (command == "background") {
    CS_NEED_TOKENS(2);
    SmartPtr<Image> image = ScriptReader::getImage(lTokens, -1)->clone(false);
    SmartPtr<Sprite> sprite(new Sprite(image, 0, 0, 0));
    addSprite(sprite);
    m_pBackground = sprite;
    image->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
    sprite->setPositionInts(m_iScreenWidth / 2, m_iScreenHeight / 2);
  } else if (command == "speak") {
    if (lTokens.size() < 3) speechFields("", 3, lTokens[0].getChars(), "x | name | text key");
    speak(getRestOfLine(lTokens, 1).getChars());
    pause(reader, context);
  } else if (command == "characterspeak") {
    if (lTokens.size() < 4)
      QTHROWF(Qel::FatalErrorException, "'%s' needs 'character | text key' with blanks around each '|', has '%s'",
              lTokens[0].getChars(), getRestOfLine(lTokens, 1).getChars());
    characterSpeak(getRestOfLine(lTokens, 1).getChars());
    pause(reader, context);
  } else if (command == "fadestart") {
    // Only the opening fade fades in: later, nothing would end the fading in.
    if (!m_bBegun) m_bFadingIn = true;
  } else if (command == "fadeend") {
    m_bFadeAtEnd = true;
  } else if (command == "fadetransitions") {
    CS_NEED_TOKENS(2);
    m_bFadeTransitions = getBool(lTokens, -1);
  } else if (command == "autoflip") {
    CS_NEED_TOKENS(2);
    m_bAutoFlip = getBool(lTokens, -1);
  } else if (command == "slidecharacter") {
    CS_NEED_TOKENS(4);
    const String sCharacter = ScriptReader::getString(lTokens, -1);
    const int x = checkedInt(getInt(lTokens, -1), kMaxPosition, "SlideCharacter", "x");
    const float seconds = checkedFloat(getFloat(lTokens, -1), kMaxSeconds, "SlideCharacter", "time");
    CSCharacter* c = character(sCharacter);
    // Pausing comes after the arguments are checked and the character is found, so a faulty line
    // raises without leaving the reader paused.
    pause(reader, context);
    const Point from = c->sprite->getPosition();
    const Point to(static_cast<float>(x), from.y);
    // Turns the character before it moves: with auto flip on, a slide from x 600 to 200 shows it
    // facing left.
    updateCharacterImage(c, x);
    SCQueue* queue = new SCQueue();
    queue->add(new SCLinearPath(from, to, seconds, SCLinearPath::BY_DURATION));
    // Queued behind the path, so the script goes on when the character has arrived. The value
    // names the character to turn back.
    queue->add(new SCCallback(this, CB_SLIDE_DONE, reinterpret_cast<intptr_t>(c)));
    c->sprite->addController(queue);
  } else if (command == "addcharacter") {
    CS_NEED_TOKENS(3);
    CSCharacter* c = new CSCharacter();
    // In the list before anything can raise, so the destructor frees it. The table gets it only
    // once it has a sprite, so character() doesn't find a half-made one.
    m_lCharacters.add(c);
    c->name = ScriptReader::getString(lTokens, -1);
    c->emotion = "normal";
    const int x = checkedInt(getInt(lTokens, -1), kMaxPosition, "AddCharacter", "x");
    const int layer = lTokens.size() > 3 ? checkedInt(getInt(lTokens, -1), kMaxPosition, "AddCharacter", "layer") : 1;
    const int y = lTokens.size() > 4 ? checkedInt(getInt(lTokens, -1), kMaxPosition, "AddCharacter", "y") : 0;
    SmartPtr<Image> image = getCharacterImage(c->name.getChars(), "normal");
    image->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_TOP);
    // The sprite lies one layer above the script's number, so the default layer 1 becomes 2.
    c->sprite = SmartPtr<Sprite>(new Sprite(image, x, y, layer + 1));
    addSprite(c->sprite);
    m_hCharacters.set(c->name, c);
    c->sprite->setClipRect(getScreenRect());
    // Faces the character towards the middle: with auto flip on an 800 wide screen, one at x 600
    // is flipped and one at 200 is not.
    updateCharacterImage(c, m_iScreenWidth / 2);
  } else if (command == "showcharacter" || command == "hidecharacter") {
    CS_NEED_TOKENS(3);
    const bool show = command == "showcharacter";
    CSCharacter* c = character(ScriptReader::getString(lTokens, -1));
    const float seconds =
        checkedFloat(getFloat(lTokens, -1), kMaxSeconds, show ? "ShowCharacter" : "HideCharacter", "time");
    // With no time to fade, the alpha is set at once and the script reads on without a pause.
    if (seconds > 0.0f) {
      pause(reader, context);
      SCQueue* queue = new SCQueue();
      queue->add(new SCLinearFade(show ? 0.0f : 1.0f, show ? 1.0f : 0.0f, seconds, true));
      queue->add(new SCCallback(this, CB_RESUME, 0));
      c->sprite->addController(queue);
    } else {
      c->sprite->setAlpha(show ? 1.0f : 0.0f);
    }
  } else if (command == "changeemotion") {
    CS_NEED_TOKENS(3);
    CSCharacter* c = character(ScriptReader::getString(lTokens, -1));
    c->emotion = ScriptReader::getString(lTokens, -1);
    SmartPtr<Sprite> sprite = c->sprite;
    // Picture and horizontal scale are taken before the update below replaces both.
    SmartPtr<Image> old = sprite->getImage();
    const float oldScaleX = sprite->getScaleX();
    updateCharacterImage(c, m_iScreenWidth / 2);
    // The old picture stays as a ghost one layer above and fades out in 0.25 seconds while the new
    // one fades in. If the random choice gives the same picture again there is nothing to blend.
    if (old && old->getName() != sprite->getImage()->getName() && !m_bFirstEmotionChange) {
      SmartPtr<Sprite> ghost(new Sprite(old, sprite->getPosition(), sprite->getLayer() + 1));
      addSprite(ghost);
      ghost->setClipRect(getScreenRect());
      // The old scale keeps a mirrored picture mirrored, even if the new one isn't.
      ghost->setScaleXY(oldScaleX, sprite->getScaleY());
      if (m_bFadeTransitions) ghost->addController(new SCLinearFade(1.0f, 0.0f, 0.25f, true));
      // The ghost removes itself when its fade is over, or right away without fade transitions.
      ghost->addController(new SCWhenDone(new SCRemove()));
      if (m_bFadeTransitions) sprite->addController(new SCLinearFade(0.0f, 1.0f, 0.25f, true));
    }
    m_bFirstEmotionChange = false;
  } else if (command == "wait") {
    CS_NEED_TOKENS(2);
    m_pWaitTimer = SmartPtr<Timer>(new Timer(checkedFloat(getFloat(lTokens, -1), kMaxSeconds, "Wait", "time"), 0));
    m_pWaitTimer->setCallback(this, CB_WAIT_DONE, 0);
    // The mode's update targets drive this timer, unlike the reading timer, which onUpdate
    // advances itself.
    addUpdateTarget(m_pWaitTimer.get());
    pause(reader, context);
  } else if (command == "addemitter") {
    CS_NEED_TOKENS(6);
    const String sId = ScriptReader::getString(lTokens, -1, true);
    const String file = ScriptReader::getString(lTokens, -1);
    // Fractions are cut off: 12.7 becomes 12. The range check comes first, so the value fits an
    // int.
    const int x = static_cast<int>(checkedFloat(getFloat(lTokens, -1), kMaxPosition, "AddEmitter", "x"));
    const int y = static_cast<int>(checkedFloat(getFloat(lTokens, -1), kMaxPosition, "AddEmitter", "y"));
    const int layer = static_cast<int>(checkedFloat(getFloat(lTokens, -1), kMaxPosition, "AddEmitter", "layer"));
    // An id in use: the old emitter goes as RemoveEmitter would take it.
    if (m_hEmitters.hasKey(sId)) removeEmitter(sId);
    SmartPtr<ParticleEmitter> emitter(new ParticleEmitter(this));
    // Loading comes before the emitter is registered, so a file that fails leaves no half-made
    // emitter in the table.
    emitter->loadEmitter(file.getChars());
    emitter->setPositionXY(x, y);
    emitter->setLayer(layer);
    addUpdateTarget(emitter.get());
    m_hEmitters.set(sId, emitter);
  } else if (command == "removeemitter") {
    CS_NEED_TOKENS(2);
    const String sId = ScriptReader::getString(lTokens, -1, true);
    if (!m_hEmitters.hasKey(sId)) noEmitter(sId, m_hEmitters.getKeys());
    removeEmitter(sId);
  } else {
    return ScriptReader::processLine(context, lTokens, reader);
  }
  return true;
}

// The id must be in the table; both callers test that. The living particles pass to the mode
// first, so they don't disappear with their emitter.
void CutsceneMode::removeEmitter(const String& sId) {
  QTRACE();
  SmartPtr<ParticleEmitter> emitter = m_hEmitters.remove(sId);
  addParticles(emitter->detachParticles());
  retire(SmartPtr<IUpdateTarget>(emitter.get()));
}

// --- characters ---

SmartPtr<Image> CutsceneMode::getCharacterImage(const char* name, const char* emotion) {
  QTRACE();
  // For "guard" and "normal" this chooses among guard_normal, guard_normal_2 and so on.
  return randomVariant(String::format("%s_%s", name, emotion));
}

SmartPtr<Image> CutsceneMode::getCharacterFlipImage(const char* name, const char* emotion) {
  QTRACE();
  String base = String::format("%s_%s_flip", name, emotion);
  // Null tells updateCharacterImage to mirror the normal picture instead.
  if (!app()->imageExists(base.getChars())) return SmartPtr<Image>();
  return randomVariant(base);
}

// targetX is the point to look at, not a place to move to. The variant is drawn anew at each call,
// so a character with several pictures may change its look when it turns or starts to slide.
void CutsceneMode::updateCharacterImage(CSCharacter* c, int targetX) {
  QTRACE();
  SmartPtr<Image> image;
  float scaleX = 1.0f;
  if (m_bAutoFlip && static_cast<float>(targetX) < c->sprite->getPosition().x) {
    image = getCharacterFlipImage(c->name.getChars(), c->emotion.getChars());
    if (!image) {
      image = getCharacterImage(c->name.getChars(), c->emotion.getChars());
      scaleX = -1.0f;
    }
  } else {
    image = getCharacterImage(c->name.getChars(), c->emotion.getChars());
  }
  // With the insertion point at the top middle, the sprite's position stays the same point for
  // pictures of other sizes, and mirroring turns the character on the spot.
  image->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_TOP);
  c->sprite->setImage(image);
  c->sprite->setScaleXY(scaleX, 1.0f);
}

// --- dialogue lines ---

void CutsceneMode::speak(const char* spec) {
  QTRACE();
  List<String> lSpec = speechFields(spec, 3, "Speak", "x | name | text key");
  placeNameTagAt(checkedInt(Qel::stringToInt(lSpec.get(0).getChars()), kMaxPosition, "Speak", "x"));
  // The name is shown as written, while characterSpeak looks up a text for it.
  setSpeakerName(lSpec.get(1).getChars());
  showLine(lSpec.get(2).getChars());
}

void CutsceneMode::characterSpeak(const char* spec) {
  QTRACE();
  List<String> lSpec = speechFields(spec, 2, "CharacterSpeak", "character | text key");
  CSCharacter* c = character(lSpec.get(0));
  placeNameTag(c);
  // With the prefix "name_", character "guard" gets the text stored under "name_guard".
  setSpeakerName(app()->getString((m_sNameKeyPrefix + c->name).getChars()));
  showLine(lSpec.get(1).getChars());
}

void CutsceneMode::showLine(const char* textKey) {
  QTRACE();
  if (m_pTextLabel) {
    m_pTextLabel->setText(app()->getString(textKey));
    // The line count has to be brought up to date before the times below are worked out from it.
    m_pTextLabel->updateLineCount();
  }
  calcSpeechEndTime();
  // The text key is also the sample's name. A voiced line gets no timer yet, because onUpdate
  // starts the voice and makes one after it.
  if (app()->sampleExists(textKey)) {
    m_sPendingVoice = textKey;
    m_pContinueTimer = SmartPtr<Timer>();
  } else {
    m_pContinueTimer = SmartPtr<Timer>(new Timer(calcSpeechTimerDuration(), 0));
    // No channel, so onUpdate doesn't wait for the voice of an earlier line.
    m_iVoiceChannel = -1;
  }
  if (m_pTextLabel && m_pTextLabel->getImage())
    m_pTextLabel->getImage()->alignInsPoint(Image::ALIGN_LEFT | Image::ALIGN_VCENTER);
  m_bWaitingForReader = true;
}

float CutsceneMode::calcSpeechTimerDuration() {
  // Two seconds per line of text for an unvoiced line: three lines stay 6 seconds.
  return 2.0f * static_cast<float>(m_pTextLabel ? m_pTextLabel->getLineCount() : 1);
}

void CutsceneMode::calcSpeechEndTime() {
  const int lines = m_pTextLabel ? m_pTextLabel->getLineCount() : 1;
  // The pause after a voice has ended, a little longer from three lines on.
  m_fSpeechEndTime = lines < 3 ? 1.5f : 2.5f;
}

void CutsceneMode::setNameKeyPrefix(const char* prefix) { m_sNameKeyPrefix = prefix; }

void CutsceneMode::setSpeakerName(const char* text) {
  if (m_pNameLabel) m_pNameLabel->setText(text);
}

void CutsceneMode::placeNameTagAt(int x) {
  // The name sits inside its box: for x = 100 the box is at (100, 416) and the label at (125,
  // 427).
  if (m_pNameLabel) m_pNameLabel->setPositionInts(x + 25, 427);
  if (m_pNameBox) m_pNameBox->setPositionInts(x, 416);
}

void CutsceneMode::placeNameTag(CSCharacter* c) { placeNameTagAt(static_cast<int>(c->sprite->getPosition().x)); }

Rect CutsceneMode::getScreenRect() { return Rect(0, 0, m_iScreenWidth, m_iScreenHeight); }

// --- the look ---

void CutsceneMode::setupUI() {
  QTRACE();
  SmartPtr<Image> panel = app()->createImage(800, 150, false);
  panel->fill(Color(128, 128, 128, 255));
  // The panel begins the dialogue layers: words and buttons lie above it on 102, the name box on
  // 103 and the name on 104. A character's script layer of up to 99 stays below them all.
  m_pDialoguePanel = SmartPtr<Sprite>(new Sprite(panel, 0, 450, 101));
  addSprite(m_pDialoguePanel);
  SmartPtr<Image> box = app()->createImage(80, 30, false);
  box->fill(Color(64, 64, 64, 255));
  m_pNameBox = SmartPtr<Sprite>(new Sprite(box, 0, 0, 103));
  addSprite(m_pNameBox);
  CSCaptionLabel* words = new CSCaptionLabel(180, 517, 102, 580);
  // As an opaque companion the panel is hidden while there are no words and stands at full alpha
  // once they begin to show.
  words->addCompanion(m_pDialoguePanel, true);
  m_pTextLabel = SmartPtr<Label>(words);
  m_pTextLabel->setLineCount(5);
  addSprite(SmartPtr<Sprite>(m_pTextLabel.get()));
  m_pNameLabel = SmartPtr<Label>(new Label(String(""), 0, 0, 104, 114, 1));
  addSprite(SmartPtr<Sprite>(m_pNameLabel.get()));
  m_pSkipButton = SmartPtr<Button>(new Button("Skip", CB_END));
  m_pSkipButton->setPositionInts(133, 542);
  m_pSkipButton->setLayer(102);
  addControl(SmartPtr<Sprite>(m_pSkipButton.get()));
  m_pMenuButton = SmartPtr<Button>(new Button("Menu", CB_MENU));
  m_pMenuButton->setPositionInts(22, 562);
  m_pMenuButton->setLayer(102);
  addControl(SmartPtr<Sprite>(m_pMenuButton.get()));
}

// --- fades ---

List<SmartPtr<Sprite>> CutsceneMode::getSceneFadeSprites(bool) {
  QTRACE();
  List<SmartPtr<Sprite>> sprites;
  if (m_pBackground) sprites.add(m_pBackground);
  if (m_pSkipButton) sprites.add(SmartPtr<Sprite>(m_pSkipButton.get()));
  for (int i = 0; i < m_lCharacters.size(); ++i) {
    CSCharacter* c = m_lCharacters[i];
    // Takes only the character a name currently stands for, which also leaves out one whose
    // AddCharacter failed before it had a sprite.
    if (!m_hCharacters.hasKey(c->name) || m_hCharacters.get(c->name) != c) continue;
    SmartPtr<Sprite> s = c->sprite;
    // A fade still running would set the alpha along with the new one, so it is brought to its end
    // value and taken off. The alpha test below then sees the final value.
    while (SCLinearFade* fade = s->findController<SCLinearFade>(0)) {
      fade->finish(s);
      s->removeController(fade);
    }
    // The scene fades run between 0 and 1, so a hidden character would flash up at the closing
    // fade or stay visible after the opening one.
    if (s->getAlpha() == 0.0f) continue;
    sprites.add(s);
  }
  return sprites;
}

List<SmartPtr<Sprite>> CutsceneMode::getTextFadeSprites(bool) {
  List<SmartPtr<Sprite>> sprites;
  if (m_pNameLabel) sprites.add(SmartPtr<Sprite>(m_pNameLabel.get()));
  if (m_pNameBox) sprites.add(m_pNameBox);
  // The panel follows its words (CSCaptionLabel).
  if (m_pTextLabel) sprites.add(SmartPtr<Sprite>(m_pTextLabel.get()));
  return sprites;
}

void CutsceneMode::startFade(bool out) {
  QTRACE();
  addFlags(FLAG_SEE_THROUGH);
  List<SmartPtr<Sprite>> scene = getSceneFadeSprites(out);
  List<SmartPtr<Sprite>> text = getTextFadeSprites(out);
  if (out) {
    scene.addAll(text);
    for (int i = 0; i < scene.size(); ++i) {
      scene[i]->addController(new SCLinearFade(1.0f, 0.0f, 0.5f, true));
      // All these fades last 0.5 seconds, so one callback on the first sprite is enough; one on
      // each would report the end several times.
      if (i == 0) scene[i]->addController(new SCWhenDone(new SCCallback(this, CB_FADE_OUT_DONE, 0)));
    }
    // Nothing to fade: the fade is over at once.
    if (scene.isEmpty()) onCallback(CB_FADE_OUT_DONE, 0);
    return;
  }
  for (int i = 0; i < scene.size(); ++i) {
    scene[i]->addController(new SCLinearFade(0.0f, 1.0f, 0.5f, true));
    if (i == 0) scene[i]->addController(new SCWhenDone(new SCCallback(this, CB_FADE_IN_DONE, 0)));
  }
  for (int i = 0; i < text.size(); ++i) {
    // Hidden at once, as the fade that sets the alpha starts only after the delay. The text thus
    // appears from 0.5 to 0.75 seconds, when the scene is there, and the panel comes with its
    // words.
    text[i]->setAlpha(0.0f);
    SCQueue* queue = new SCQueue();
    queue->add(new SCDelay(0.5f));
    queue->add(new SCLinearFade(0.0f, 1.0f, 0.25f, true));
    text[i]->addController(queue);
  }
  // With no sprite to carry the callback the fading in has to be ended here, or onUpdate would
  // stand still for good.
  if (scene.isEmpty()) onCallback(CB_FADE_IN_DONE, 0);
}
