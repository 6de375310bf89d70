/*
 * Runs a script-built puzzle from its start to the report of how it ended. While the script is
 * read, processLine fills in the offset, sprites, sounds and end timings. After that onCallback
 * moves m_nEndState and m_bEnded forward, and onUpdate runs the timers for the end display and the
 * close. A solve or skip asks the customizer for completion, ID_WIN_SEQUENCE starts
 * playWinSequence, and finish closes the mode and hands the end state to the customizer. The input
 * handlers reach the customizer through customizer(), so it must be set before play begins.
 */
#include "classic/puzzlemode.h"

#include <algorithm>

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "classic/spritedragger.h"
#include "core/gameapp.h"
#include "puzzles/puzzlemodecustomizer.h"
#include "puzzles/startclear.h"
#include "ui/label.h"
#include "ui/theme.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

PuzzleMode::PuzzleMode(const char* name)
    : m_pSfxWin(emptySoundSample), m_pSfxEndForeground(emptySoundSample), m_pSpriteDragger(new SpriteDragger()) {
  QTRACE();
  // A null name is read as an empty one, since building a String from it comes first. "Jigsaw%3"
  // would give the mode name "Jigsaw".
  List<String> pieces = String(name ? name : "").split("%");
  m_sModeName = pieces.isEmpty() ? String() : pieces.get(0);
  addFlags(FLAG_SEE_THROUGH);
  m_pSpriteDragger->setCallbackTarget(static_cast<GameMode*>(this));
}

// The mode owns its dragger but not the customizer, which is therefore left alone here.
PuzzleMode::~PuzzleMode() { delete m_pSpriteDragger; }

PuzzleModeCustomizer* PuzzleMode::customizer() {
  QASSERT(m_pCustomizer);
  return m_pCustomizer;
}

// Unlike customizer(), this may return null, so callers have to test the result.
PuzzleModeCustomizer* PuzzleMode::getCustomizer() { return m_pCustomizer; }

void PuzzleMode::setCustomizer(PuzzleModeCustomizer* customizer) { m_pCustomizer = customizer; }

String PuzzleMode::getModeName() { return m_sModeName; }

SmartPtr<Sprite> PuzzleMode::getBackground() { return m_pBackgroundSprite; }

void PuzzleMode::onBeginMode() {
  QTRACE();
  SuspendableMode::onBeginMode();
  // The buttons are shown before a derived puzzle reads its script, so that lines such as
  // NonSuspendable can hide them again.
  customizer()->showSolveLaterButton(true);
  customizer()->showSkipButton(true);
  customizer()->showTip();
}

void PuzzleMode::onActivate() {
  QTRACE();
  SuspendableMode::onActivate();
  // Only the solve-later state is undone. A solved or skipped state stays, so onCallback still
  // refuses to start a second end.
  if (m_nEndState == ID_SOLVE_LATER) m_nEndState = END_NONE;
}

void PuzzleMode::onBecomeTop() {
  QTRACE();
  SuspendableMode::onBecomeTop();
  if (m_pCustomizer) m_pCustomizer->onBecomeTop();
}

void PuzzleMode::onEndMode() {
  QTRACE();
  // The customizer hears of the end while the base mode has not yet run its own end handling.
  if (m_pCustomizer) m_pCustomizer->onPuzzleEnd();
  SuspendableMode::onEndMode();
}

// Works as a small state machine. ID_SOLVED and ID_SKIP record the end state and then call back in
// with ID_COMPLETION_REQUEST; ID_WIN_SEQUENCE later sets m_bEnded and starts the closing phase.
// Ids without a case here go to the customizer unchanged.
void PuzzleMode::onCallback(int id, intptr_t value) {
  QTRACE();
  // Once solved or skipped, the end runs its course once.
  const bool ending = m_nEndState == ID_SOLVED || m_nEndState == ID_SKIP;
  switch (id) {
    case ID_SOLVED:
      if (ending) break;
      // When the end display waits for a click, only the state is recorded here. The display and
      // the completion request then follow from onMouseButtonUp.
      if (!m_bEndForegroundWaitClick) {
        // Zero, the default, shows the end display at once; any other value leaves it to onUpdate.
        // The completion request below does not wait for this timer.
        if (m_fEndForegroundsTime == 0.0f)
          showEndDisplay();
        else
          m_pEndForegroundTimer = new Timer(m_fEndForegroundsTime, 0);
      }
      // The state must be set before the request goes out, because the request can lead on to
      // finish, which reports m_nEndState.
      m_nEndState = ID_SOLVED;
      if (!m_bEndForegroundWaitClick) onCallback(ID_COMPLETION_REQUEST, 0);
      break;
    case ID_SKIP:
      if (ending) break;
      m_nEndState = ID_SKIP;
      onCallback(ID_COMPLETION_REQUEST, 0);
      break;
    case ID_SOLVE_LATER:
      // The state changes only while this mode is on top, but the customizer is told in either
      // case.
      if (GameApp::getInstance()->getTopMode() == static_cast<GameMode*>(this)) m_nEndState = ID_SOLVE_LATER;
      customizer()->onCallback(id, value);
      break;
    case ID_COMPLETION_REQUEST:
      if (!m_bEnded) requestCompletion();
      break;
    case ID_WIN_SEQUENCE:
      if (m_bEnded) break;
      // Set before the sequence plays, since playWinSequence may call finish directly. From here
      // on, further completion requests and win sequences are ignored and keys are swallowed.
      m_bEnded = true;
      playWinSequence();
      break;
    default:
      customizer()->onCallback(id, value);
      break;
  }
}

void PuzzleMode::requestCompletion() {
  QTRACE();
  customizer()->requestCompletion();
}

void PuzzleMode::playWinSequence() {
  QTRACE();
  customizer()->showSolveLaterButton(false);
  customizer()->showSkipButton(false);
  customizer()->showHintButton(false);
  m_pSfxWin->play();
  customizer()->onWinSequence();
  // The longer of the two times wins: the default 3 seconds with a hold of 5 gives 5. If neither
  // is above zero, the puzzle finishes within this call.
  const float time = std::max(m_fTimeToEnd, m_fWinHold);
  if (time > 0.0f)
    m_pTimeToEndTimer = new Timer(time, 0);
  else
    finish();
}

void PuzzleMode::finish() {
  QTRACE();
  // The flag is raised before close and the customizer's callback, so a call that comes back in
  // from either returns here.
  if (m_bFinished) return;
  m_bFinished = true;
  m_pTimeToEndTimer = SmartPtr<Timer>();
  customizer()->showSolveLaterButton(false);
  customizer()->showSkipButton(false);
  customizer()->showHintButton(false);
  close();
  // The state goes straight to the customizer, not through this class's onCallback, which would
  // take ID_SOLVED or ID_SKIP as a new request to end. It is sent after close.
  customizer()->onCallback(m_nEndState, 0);
}

void PuzzleMode::showEndDisplay() {
  QTRACE();
  // The list keeps its sprites after they leave the scene, so getForegroundsUntilEnd still returns
  // them.
  for (int i = 0; i < m_lForegroundsUntilEnd.size(); ++i) removeSprite(m_lForegroundsUntilEnd[i]);
  for (int i = 0; i < m_lEndForegrounds.size(); ++i) {
    SmartPtr<Sprite> sprite = m_lEndForegrounds[i];
    addSprite(sprite);
    // Starts at a quarter of full opacity rather than at zero and reaches full opacity in one
    // second.
    if (m_bEndForegroundFadeIn) sprite->addController(new SCLinearFade(0.25f, 1.0f, 1.0f, true));
  }
  m_pSfxEndForeground->play();
}

void PuzzleMode::onUpdate(float dt) {
  QTRACE();
  if (m_pCustomizer) m_pCustomizer->onUpdate(dt);
  if (m_pEndForegroundTimer && m_pEndForegroundTimer->advance(dt)) {
    // The timer is dropped first, so the end display is shown once and not on each later update.
    m_pEndForegroundTimer = SmartPtr<Timer>();
    showEndDisplay();
  }
  // The puzzle ends only from the top: a tip shown over it, which lets the
  // puzzle play on below, is closed first.
  if (m_pTimeToEndTimer && m_pTimeToEndTimer->advance(dt) &&
      GameApp::getInstance()->getTopMode() == static_cast<GameMode*>(this)) {
    // This is reached only when both conditions hold. The time is advanced before the top mode is
    // tested, so it runs on beneath a tip, and the timer is kept until this mode is on top again.
    m_pTimeToEndTimer = SmartPtr<Timer>();
    finish();
  }
}

bool PuzzleMode::onKeyDown(int key, int modifiers) {
  QTRACE();
  // Keys are reported as handled once the win sequence has begun, so neither the customizer nor
  // the puzzle acts on them.
  if (m_bEnded) return true;
  return customizer()->onKeyDown(key, modifiers);
}

bool PuzzleMode::onKeyUp(int key, int modifiers) {
  QTRACE();
  if (m_bEnded) return true;
  return customizer()->onKeyUp(key, modifiers);
}

bool PuzzleMode::onMouseMove(int x, int y) {
  QTRACE();
  return customizer()->onMouseMove(x, y);
}

bool PuzzleMode::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  // A click can cut the win sequence short only if the script gave a TimeToEndSkipMin of zero or
  // more; the default -1 turns this off. With a minimum of 1 second and a hold of 2, a click at
  // 1.5 seconds goes on to the customizer, while one at 2.5 seconds ends the wait.
  if (m_pTimeToEndTimer && !m_pTimeToEndTimer->isExpired() && m_fTimeToEndSkipMin >= 0.0f &&
      m_pTimeToEndTimer->getElapsed() >= std::max(m_fTimeToEndSkipMin, m_fWinHold)) {
    // The timer is only run to its end here. The next onUpdate does the finishing, so the test for
    // the top mode still applies.
    m_pTimeToEndTimer->setElapsed(m_pTimeToEndTimer->getDuration());
    return true;
  }
  return customizer()->onMouseButtonDown(button, x, y);
}

bool PuzzleMode::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  if (m_bEndForegroundWaitClick && m_nEndState == ID_SOLVED) {
    // Cleared before anything else, so one release shows the end display and later releases take
    // the normal path.
    m_bEndForegroundWaitClick = false;
    showEndDisplay();
    onCallback(ID_COMPLETION_REQUEST, 0);
  }
  return customizer()->onMouseButtonUp(button, x, y);
}

bool PuzzleMode::passEndDisplayClick(int button, int x, int y) {
  QTRACE();
  if (!m_bEndForegroundWaitClick || m_nEndState != ID_SOLVED) return false;
  // The call names PuzzleMode so that it is not dispatched virtually. A derived release handler
  // that calls this method would otherwise be entered again with the wait flag still set, without
  // end.
  PuzzleMode::onMouseButtonUp(button, x, y);
  return true;
}

void PuzzleMode::scatterSprites(const List<SmartPtr<Sprite>>& sprites, Rect area, int tries) {
  scatterSpritesClearOf(sprites, area, tries, List<Rect>());
}

void PuzzleMode::scatterSpritesClearOf(const List<SmartPtr<Sprite>>& sprites, Rect area, int tries,
                                      const List<Rect>& keepClear) {
  QTRACE();
  // Sprites are placed by what they show: a picture's canvas may be much
  // larger than its drawing.
  List<Rect> boxes;
  // boxes, dealt and sprites are matched by index, so their order must stay the same throughout.
  for (int i = 0; i < sprites.size(); ++i) boxes.add(sprites[i]->getDrawnBounds());
  const List<Rect> dealt = startclear::deal(boxes, area, tries, keepClear);
  // Each sprite moves by the distance between its old and new drawn box, which keeps the drawing's
  // place within its canvas. A sprite at (100,100) whose box starts at (130,120) and is dealt
  // (50,60) ends at (20,40).
  for (int i = 0; i < sprites.size(); ++i)
    sprites[i]->setPosition(sprites[i]->getPosition() + dealt[i].getTopLeft() - boxes[i].getTopLeft());
}

ScriptReader* PuzzleMode::getHandler() {
  QTRACE();
  if (m_pCustomizer) return m_pCustomizer;
  return ScriptReader::getHandler();
}

void PuzzleMode::requireGrid(const char* puzzle, int64_t columns, int64_t rows) {
  // 64 x 64 is exactly 4096 cells and passes; 65 x 64 is 4160 and raises. With 64-bit parameters
  // the product of two int-sized counts cannot overflow before it is compared.
  if (columns < 1 || rows < 1 || columns * rows > MAX_GRID_CELLS)
    QTHROWF(Qel::FatalErrorException, "%s : a grid of %lld x %lld cells (1 to %d cells)", puzzle,
            static_cast<long long>(columns), static_cast<long long>(rows), MAX_GRID_CELLS);
}

void PuzzleMode::requireDistance(const char* puzzle, const char* what, int value) {
  if (value < -MAX_SCRIPT_DISTANCE || value > MAX_SCRIPT_DISTANCE)
    QTHROWF(Qel::FatalErrorException, "%s : %s %d is out of range", puzzle, what, value);
}

// Token 1 is the image and tokens 2 and 3 are an optional position relative to the offset: with
// offset (10,20), "5 7" gives (15,27). The offset is taken as it stands now, so a later Offset
// line does not move sprites already read.
SmartPtr<Sprite> PuzzleMode::readPositionedSprite(List<String>& tokens, int layer) {
  QTRACE();
  String image = getString(tokens, 1);
  Point position = m_ptOffset;
  if (tokens.size() > 2) {
    const int x = getInt(tokens, 2);
    const int y = getInt(tokens, 3);
    position = m_ptOffset + Point(static_cast<float>(x), static_cast<float>(y));
  }
  return SmartPtr<Sprite>(new Sprite(image.getChars(), position, layer));
}

namespace {
// The keywords processLine reads; every other line goes to the base.
const char* const kPuzzleKeywords[] = {"offset", "timetoend", "timetoendskipmin", "sfxwin", "background", "foreground",
                                       "foregrounduntilend", "endforeground", "endforegroundfadein",
                                       "sfxendforeground", "endforegroundstime", "endforegroundwaitclick",
                                       "nonsuspendable", "nonskipable", "nonskippable", "nonhintable", "setuioffset",
                                       "addlabel", "addtextarea", "cliprect", "addsprite", "dragstyle", nullptr};
}  // namespace

List<String> PuzzleMode::getKeywords() { return wordList(kPuzzleKeywords); }

bool PuzzleMode::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  // A template being defined keeps its lines to itself.
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  // The command is lower-cased before it is compared, so entries in kPuzzleKeywords must be lower
  // case.
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  // A new keyword needs both an entry in the list and a branch below. Without the entry the line
  // goes to ScriptReader from here and never reaches its branch.
  if (!isListed(kPuzzleKeywords, command)) return ScriptReader::processLine(context, tokens, reader);
  GameApp* app = GameApp::getInstance();

  if (command == "offset") {
    requireTokens(tokens, 3);
    const int x = getInt(tokens, 1);
    const int y = getInt(tokens, 2);
    m_ptOffset = Point(static_cast<float>(x), static_cast<float>(y));
  } else if (command == "timetoend") {
    requireTokens(tokens, 2);
    m_fTimeToEnd = getFloat(tokens, 1);
  } else if (command == "timetoendskipmin") {
    requireTokens(tokens, 2);
    m_fTimeToEndSkipMin = getFloat(tokens, 1);
  } else if (command == "sfxwin") {
    requireTokens(tokens, 2);
    m_pSfxWin = new SoundSample(getString(tokens, 1, true).getChars());
  } else if (command == "background") {
    requireTokens(tokens, 2);
    SmartPtr<Sprite> sprite = readPositionedSprite(tokens, m_nBackgroundLayer);
    addSprite(sprite);
    // The first background stays the one getBackground returns; later ones only join the list on
    // higher layers.
    if (m_lBackgrounds.isEmpty()) m_pBackgroundSprite = sprite;
    m_lBackgrounds.add(sprite);
    ++m_nBackgroundLayer;
  } else if (command == "foreground" || command == "foregrounduntilend") {
    requireTokens(tokens, 2);
    SmartPtr<Sprite> sprite = readPositionedSprite(tokens, m_nForegroundLayer + FOREGROUND_LAYER_BASE);
    addSprite(sprite);
    (command == "foreground" ? m_lForegrounds : m_lForegroundsUntilEnd).add(sprite);
    // The three foreground kinds share this counter, so script order sets their layers: the first
    // gets 10011, the next 10012, whichever kind they are.
    ++m_nForegroundLayer;
  } else if (command == "endforeground") {
    requireTokens(tokens, 2);
    // The sprite is only stored, not added to the scene; showEndDisplay adds it.
    m_lEndForegrounds.add(readPositionedSprite(tokens, m_nForegroundLayer + FOREGROUND_LAYER_BASE));
    ++m_nForegroundLayer;
  } else if (command == "endforegroundfadein") {
    requireTokens(tokens, 2);
    m_bEndForegroundFadeIn = getBool(tokens, 1);
  } else if (command == "sfxendforeground") {
    requireTokens(tokens, 2);
    m_pSfxEndForeground = new SoundSample(getString(tokens, 1, true).getChars());
  } else if (command == "endforegroundstime") {
    requireTokens(tokens, 2);
    m_fEndForegroundsTime = getFloat(tokens, 1);
  } else if (command == "endforegroundwaitclick") {
    requireTokens(tokens, 2);
    m_bEndForegroundWaitClick = getBool(tokens, 1);
  } else if (command == "nonsuspendable") {
    customizer()->showSolveLaterButton(false);
  } else if (command == "nonskipable") {
    app->runtimeWarning(0, "PuzzleMode : please change 'NonSkipable' to 'NonSkippable' in the script");
    customizer()->showSkipButton(false);
  } else if (command == "nonskippable") {
    customizer()->showSkipButton(false);
  } else if (command == "nonhintable") {
    customizer()->showHintButton(false);
  } else if (command == "setuioffset") {
    requireTokens(tokens, 3);
    customizer()->setUIOffset(getPoint(tokens, 1));
  } else if (command == "addlabel") {
    requireTokens(tokens, 7);
    const String key = getString(tokens, 1);
    const int x = getInt(tokens, 2);
    const int y = getInt(tokens, 3);
    const int layer = getInt(tokens, 4);
    const int width = getInt(tokens, 5);
    const String font = getString(tokens, 6);
    if (width < 0 || width > MAX_LABEL_SIZE) QTHROWF(Qel::FatalErrorException, "AddLabel: bad width %d", width);
    // -1 means that the script gave no line count, and the label then keeps its own.
    int lines = -1;
    if (tokens.size() > 7) {
      lines = getInt(tokens, 7);
      if (lines < 1 || lines > MAX_LABEL_LINES) QTHROWF(Qel::FatalErrorException, "AddLabel: bad line count %d", lines);
    }
    SmartPtr<Label> label(new Label(String(app->getString(key.getChars())), x + static_cast<int>(m_ptOffset.x),
                                    y + static_cast<int>(m_ptOffset.y), layer, width, 1));
    label->setFont(font.getChars());
    if (lines > 0) label->setLineCount(lines);
    addSprite(label);
    // The cast gives null for a missing context or one of another type, and the label is then
    // simply not remembered.
    if (PuzzleModeContext* ctx = dynamic_cast<PuzzleModeContext*>(context)) ctx->pLastLabel = label;
  } else if (command == "addtextarea") {
    requireTokens(tokens, 9);
    const String font = getString(tokens, 1);
    const String key = getString(tokens, 2);
    // The point takes tokens 3 and 4, which is why the width starts at token 5.
    const Point at = getPoint(tokens, 3) + m_ptOffset;
    const int width = getInt(tokens, 5);
    const int height = getInt(tokens, 6);
    const int layer = getInt(tokens, 7);
    const int lines = getInt(tokens, 8);
    if (width < 1 || width > MAX_LABEL_SIZE || height < 1 || height > MAX_LABEL_SIZE)
      QTHROWF(Qel::FatalErrorException, "AddTextArea: bad size %d x %d", width, height);
    if (lines < 1 || lines > MAX_LABEL_LINES) QTHROWF(Qel::FatalErrorException, "AddTextArea: bad line count %d", lines);
    const char* text = app->getString(key.getChars());
    SmartPtr<Label> label(
        new Label(String(text), static_cast<int>(at.x), static_cast<int>(at.y), layer, width, 1));
    // The named font is a starting point: the one used is chosen to fit this text into width x
    // height.
    label->setFont(findFittingFont(font.getChars(), width, height, text, nullptr, false));
    label->setLineCount(lines);
    addSprite(label);
    if (PuzzleModeContext* ctx = dynamic_cast<PuzzleModeContext*>(context)) ctx->pLastLabel = label;
  } else if (command == "cliprect") {
    requireTokens(tokens, 5);
    Rect r = getRect(tokens, 1);
    r.offset(static_cast<int>(m_ptOffset.x), static_cast<int>(m_ptOffset.y));
    m_rcClipRect = r;
  } else if (command == "addsprite") {
    QTHROW(Qel::FatalErrorException, "Not implemented yet.");
  } else if (command == "dragstyle") {
    // Words combine as flags, so "DragStyle DragDrop PickDrop" sets both. An unknown word raises
    // before setStyle is called, leaving the dragger's style as it was.
    int style = 0;
    for (int i = 1; i < tokens.size(); ++i) {
      const String word = tokens[i].lower();
      if (word == "dragdrop")
        style |= SpriteDragger::STYLE_DRAG_DROP;
      else if (word == "pickdrop")
        style |= SpriteDragger::STYLE_PICK_DROP;
      else
        QTHROWF(Qel::FatalErrorException, "Unknown drag style '%s'", word.getChars());
    }
    if (tokens.size() < 2)
      app->runtimeWarning(0, "Empty DragStyle specified, ignoring");
    else
      m_pSpriteDragger->setStyle(style);
  } else {
    return ScriptReader::processLine(context, tokens, reader);
  }
  return true;
}
