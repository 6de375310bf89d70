/*
 * Creates the game's puzzles and dresses them, by two routes that createMode picks from the type
 * of the mode it gets. A line-script PuzzleMode gets an HMPMC customizer, which adds the frame,
 * bar, buttons and solved plate as the mode calls it. A framework Puzzle gets a module chosen by
 * its instance name, a decorator, the manager itself as listener, and a watch. Module and
 * decorator sit in tables keyed by the puzzle until releasePuzzle takes them out, when the puzzle
 * ends, is deleted or outlives the manager. The watch's destructor is what reports the deletion.
 */
#include "hmpuzzles/hmsmm.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "classic/puzzlemode.h"
#include "classic/pz-simon.h"
#include "core/gameapp.h"
#include "hmcursormanager.h"
#include "puzzles/gridrotatemodule.h"
#include "hmpuzzles/hmpuzzledecorator.h"
#include "puzzles/jigsawmodule.h"
#include "puzzles/placingmodule.h"
#include "hmpuzzles/puzzlebar.h"
#include "hmpuzzles/puzzlehud.h"
#include "puzzles/puzzlephases.h"
#include "hmpuzzles/hmpuzzlecommands.h"
#include "hmpuzzles/pz2-color.h"
#include "hmpuzzles/pz2-differences.h"
#include "hmpuzzles/pz2-finishpainting.h"
#include "hmpuzzles/pz2-gps.h"
#include "hmpuzzles/pz2-outline.h"
#include "hmpuzzles/pz2-riders.h"
#include "hmpuzzles/pz2-rmvpairs.h"
#include "hmpuzzles/solvedplate.h"
#include "hmpuzzles/pz2-symbolpaint.h"
#include "ui/custombutton.h"
#include "ui/theme.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// Gives a module's constructor the plain function shape that the table of kinds stores. The caller
// takes over the new object; createMode puts it straight into a SmartPtr.
template <class Module>
PuzzleModule* makeModule(Puzzle* puzzle) {
  return new Module(puzzle);
}

PuzzleModule* makeColors(Puzzle* puzzle) { return PuzzleColors::create<HMCommandFactory, HMTransitionFactory>(puzzle); }

PuzzleModule* makeRiders(Puzzle* puzzle) { return PuzzleRiders::create<HMCommandFactory>(puzzle); }

// One line per kind: a kind whose module is not in the game yet has no maker.
const HMSMM::Kind kKinds[HMSMM::KIND_COUNT] = {
    {"jigsaw2", 0, makeModule<PzJigsaw>},
    {"pieceplacing", 1, makeModule<PzPiecePlacing>},
    {"riders", 2, makeRiders},
    {"gridrotate", 3, makeModule<PzGridRotate>},
    {"rmvpairs", 4, makeModule<PzRemovePairs>},
    {"diffs", 5, makeModule<PzDifferences>},
    {"colors", 6, makeColors},
    {"finishpainting", 7, makeModule<PuzzleFinishPainting>},
    {"outline", 8, makeModule<PzOutline>},
    {"symbolpaint", 9, makeModule<PzSymbolPaint>},
    {"laptop", 10, makeModule<PuzzleGPS>},
};

}  // namespace

// --- HMPMC

HMPMC::HMPMC(ICallbackTarget* owner, PuzzleMode* puzzle, const String& skipKey, const String& script)
    : PuzzleModeCustomizer(owner, puzzle), m_sSkipKey(skipKey), m_sScript(script) {}

HMPMC::~HMPMC() = default;

// May run again whenever the mode returns to the top, so the frame and bar are made once, behind
// null checks, while the HUD is set up anew with the remembered hint state.
void HMPMC::onBecomeTop() {
  QTRACE();
  PuzzleModeCustomizer::onBecomeTop();
  PuzzleMode* pPM = getPuzzleMode();
  QASSERT(pPM);
  puzzlehud::showOverPuzzle(pPM, m_bHintable);
  if (!m_pFrame) m_pFrame = HMPuzzleDecorator::addFrame(pPM);
  if (!m_pBar) m_pBar = puzzlebar::show(pPM, m_sScript);
  GameApp* app = GameApp::getInstance();
  // The chimes' lone button stands centred under them.
  if (auto* chimes = dynamic_cast<PuzzleSimon*>(pPM))
    if (SmartPtr<Button> restart = chimes->getRestartButton()) {
      // Half the screen less half the button: on a screen 1024 wide a button 100 wide goes to 512
      // - 50 = 462. The top is kept, so a second run moves nothing.
      const Rect at = restart->getBounds();
      restart->setPositionInts(app->getScreenWidth() / 2 - at.getWidth() / 2, at.getTop());
    }
  // The hourglass of the start is over once the puzzle shows.
  HMCursorManager* cursors = getCursorManager();
  // Ends the context that activateSuspendableMode set before the mode was made.
  if (cursors && cursors->hasContext("HMHourglass")) cursors->setContext("HMHourglass", false);
  if (SmartPtr<Theme> theme = app->getTheme()) app->setCursorImage(theme->getDefaultCursor());
}

void HMPMC::onPuzzleEnd() {
  QTRACE();
  puzzlehud::detach(getPuzzleMode());
  releaseSkip();
}

// Detaches the skip before destroying it. A second call finds null and does nothing, so both the
// puzzle's end and the manager's destructor may call it.
void HMPMC::releaseSkip() {
  if (m_pSkip) m_pSkip->detach();
  m_pSkip.reset();
}

// Escape goes to the owner as a request for the menu and counts as handled. Other keys, or Escape
// without a target, fall through to the base.
bool HMPMC::onKeyDown(int key, int modifiers) {
  QTRACE();
  if (key != KEY_ESCAPE || !m_pTarget) return PuzzleModeCustomizer::onKeyDown(key, modifiers);
  m_pTarget->onCallback(HMSMM::CB_OPEN_MENU, 0);
  return true;
}

void HMPMC::showSolveLaterButton(bool show) {
  QTRACE();
  if (!show) {
    if (m_pSolveLaterButton) m_pPuzzle->removeSprite(m_pSolveLaterButton);
    m_pSolveLaterButton = SmartPtr<Button>();
    return;
  }
  if (m_pSolveLaterButton) return;
  m_pSolveLaterButton =
      new CustomButton(ID_SOLVE_LATER, "interface_zoomin_close_normal", "interface_zoomin_close_pressed",
                       "interface_zoomin_close_highlight", "interface_zoomin_close_normal");
  m_pSolveLaterButton->setLayer(CLOSE_LAYER);
  m_pSolveLaterButton->setPositionInts(CLOSE_X, CLOSE_Y);
  m_pPuzzle->addControl(m_pSolveLaterButton);
}

// Hiding ends the skip and drops it, so a later show builds a new PuzzleSkip under the same key.
// Showing twice in a row keeps the one that is there.
void HMPMC::showSkipButton(bool show) {
  QTRACE();
  if (!show) {
    if (m_pSkip) {
      m_pSkip->end();
      if (m_pSkipButton) m_pPuzzle->removeSprite(m_pSkipButton);
    }
    m_pSkip.reset();
    m_pSkipButton = SmartPtr<Button>();
    return;
  }
  if (m_pSkip) return;
  m_pSkip.reset(new PuzzleSkip(m_pPuzzle, ID_SKIP, m_sSkipKey));
  m_pSkip->show();
  m_pSkipButton = m_pSkip->getButton();
}

// The flag is stored even when the HUD is left alone: triggerHint reads it, and onBecomeTop hands
// it to the HUD once this puzzle is on top.
void HMPMC::showHintButton(bool show) {
  QTRACE();
  m_bHintable = show;
  // An ended puzzle gives no more hints, but its moon stays as it was to
  // the end, as over a framework puzzle: no jump as the plate comes.
  if (m_pPuzzle->getEndState() != PuzzleMode::END_NONE) return;
  if (GameApp::getInstance()->getTopMode() == static_cast<GameMode*>(m_pPuzzle)) puzzlehud::setHintEnabled(show);
}

void HMPMC::setSkipEnabled(bool enabled) {
  QTRACE();
  if (!m_pSkip) return;
  if (enabled)
    m_pSkip->show();
  else
    m_pSkip->disable();
  // Fetched again after the change, so that showSkipButton later removes the button the skip holds
  // now.
  m_pSkipButton = m_pSkip->getButton();
}

// Works together with onFinishedPicture through m_bPlateShown: whichever comes first decides, and
// a plate already up means neither a second plate nor a hold here.
void HMPMC::onWinSequence() {
  QTRACE();
  const int end = m_pPuzzle->getEndState();
  if (!m_bPlateShown && (end == PuzzleMode::ID_SOLVED || end == PuzzleMode::ID_SKIP)) {
    solvedplate::show(m_pPuzzle, end == PuzzleMode::ID_SKIP ? solvedplate::SKIPPED_IMAGE : solvedplate::IMAGE);
    // A click at the end (on the last card, say) leaves the plate seen.
    m_pPuzzle->holdWinSequence(solvedplate::HOLD_SECONDS);
  }
  // Set for other end states too, so a later call brings no plate either.
  m_bPlateShown = true;
}

void HMPMC::onFinishedPicture() {
  QTRACE();
  // The plate comes with the finished picture, not seconds after it.
  if (!m_bPlateShown) solvedplate::show(m_pPuzzle);
  m_bPlateShown = true;
}

bool HMPMC::triggerHint() {
  QTRACE();
  return m_bHintable && m_pPuzzle->showHint();
}


// --- HMSMM

const HMSMM::Kind* HMSMM::getKinds() { return kKinds; }

HMSMM::HMSMM(ICallbackTarget* owner)
    : SuspendableModeManager(),
      PuzzleListener(nullptr),
      GameModeListener(nullptr),
      m_pOwner(owner),
      m_hModules(97),
      m_hDecorators(97),
      m_hPuzzleIds(97) {
  QTRACE();
  // Names lead to ids, and ids are used as row numbers in kKinds, so a kind's id must equal its
  // place in the table: "gridrotate" gives 3, which is the fourth row.
  for (int i = 0; i < KIND_COUNT; ++i) m_hPuzzleIds.set(kKinds[i].name, kKinds[i].id);
}

// The puzzle holds the watch as an adopted listener, so this runs when the puzzle lets its
// listeners go. Without a host there is nobody to tell.
HMPuzzleWatch::~HMPuzzleWatch() {
  if (m_pHost) m_pHost->forgetPuzzle(this);
}

HMSMM::~HMSMM() {
  QTRACE();
  // Comes first because puzzles can outlive the manager: a watch dying later must not call
  // forgetPuzzle on a destroyed host.
  for (int i = 0; i < m_lWatches.size(); ++i) m_lWatches[i]->disarm();
  m_lWatches.clear();
  // A puzzle still holding a module is alive (a deleted one was forgotten):
  // suspended, or still on the stack. It must not call back into a host
  // that is gone.
  List<Puzzle*> puzzles = m_hModules.getKeys();
  // Walks a list of keys taken beforehand, since releasePuzzle removes entries from m_hModules
  // during the loop.
  for (int i = 0; i < puzzles.size(); ++i) {
    puzzles[i]->removeGameModeListener(this);
    puzzles[i]->removePuzzleListener(this);
    releasePuzzle(puzzles[i]);
  }
  m_pPuzzle = nullptr;
  for (int i = 0; i < m_lCustomizers.size(); ++i) {
    // An ended puzzle is gone; a suspended one lives until the base deletes it.
    SuspendableMode* suspended = getSuspended(m_lCustomizerNames[i].getChars());
    PuzzleMode* mode = m_lCustomizers[i]->getPuzzleMode();
    // The customizer's mode may already be gone, so its pointer is compared with the suspended
    // mode before anything is called on it.
    if (suspended && static_cast<SuspendableMode*>(mode) == suspended) {
      m_lCustomizers[i]->releaseSkip();
      // The mode lives on after the customizer is deleted below, so it must not keep the pointer.
      mode->setCustomizer(nullptr);
    }
    delete m_lCustomizers[i];
  }
  m_lCustomizers.clear();
}

SuspendableMode* HMSMM::activateSuspendableMode(const char* type, const char* instance, const List<String>& args) {
  QTRACE();
  if (HMCursorManager* cursors = getCursorManager()) {
    cursors->setContext("HMHourglass", true);
    // An update of zero seconds lets the cursor manager act on the new context now, before the
    // mode is created.
    cursors->onUpdate(0.0f);
  }
  SuspendableMode* mode = SuspendableModeManager::activateSuspendableMode(type, instance, args);
  // Null for a line-script puzzle or a failed activation, so m_pPuzzle names a framework puzzle or
  // nothing.
  m_pPuzzle = dynamic_cast<Puzzle*>(mode);
  return mode;
}

SuspendableMode* HMSMM::createMode(const char* type, const char* instance, const List<String>& args) {
  QTRACE();
  SuspendableMode* mode = SuspendableModeManager::createMode(type, instance, args);
  if (!mode) return nullptr;
  if (PuzzleMode* lineScript = dynamic_cast<PuzzleMode*>(mode)) {
    HMPMC* customizer =
        new HMPMC(m_pOwner, lineScript, puzzleskip::keyOf(instance, args), args.isEmpty() ? String() : args.get(0));
    // The two lists run in parallel: the destructor finds a customizer's suspended mode by the
    // name at the same index, so both must grow together.
    m_lCustomizers.add(customizer);
    m_lCustomizerNames.add(String(instance ? instance : ""));
    lineScript->setCustomizer(customizer);
    m_pPuzzle = nullptr;
    return mode;
  }
  Puzzle* puzzle = dynamic_cast<Puzzle*>(mode);
  if (!puzzle) return mode;
  m_pPuzzle = puzzle;
  try {
    // Made before anything else is attached: an unknown instance name throws here, while the
    // puzzle can still simply be deleted.
    SmartPtr<PuzzleListener> module(createPuzzleInstance(String(instance ? instance : ""), puzzle));
    m_hModules.set(puzzle, module);
  } catch (...) {
    // The new puzzle is on no stack and in no table: nobody else frees it.
    m_pPuzzle = nullptr;
    delete puzzle;
    throw;
  }
  auto* decorator = new HMPuzzleDecorator(m_pOwner, puzzle);
  decorator->setSkipKey(puzzleskip::keyOf(instance, args));
  // The differences head the bar with their count.
  decorator->setUnderHeading(dynamic_cast<PzDifferences*>(getModule(puzzle)) != nullptr);
  m_hDecorators.set(puzzle, SmartPtr<PuzzleListener>(decorator));
  puzzle->addGameModeListener(this);
  puzzle->addPuzzleListener(this);
  m_pMode = puzzle;
  puzzle->setCallback(m_pOwner, CB_OPEN_MENU, 0);
  HMPuzzleWatch* watch = new HMPuzzleWatch(this, puzzle);
  // A plain pointer for disarming; the puzzle's SmartPtr keeps the watch alive, and forgetPuzzle
  // takes the entry out when the watch dies.
  m_lWatches.add(watch);
  puzzle->adoptListener(SmartPtr<PuzzleListener>(watch));
  return mode;
}

void HMSMM::suspendMode(SuspendableMode* mode) {
  QTRACE();
  SuspendableModeManager::suspendMode(mode);
  m_pPuzzle = nullptr;
}

// An id outside the table, or a kind without a maker, throws rather than returning null.
PuzzleModule* HMSMM::createPuzzleInstance(int id, Puzzle* puzzle) {
  QTRACE();
  if (id < 0 || id >= KIND_COUNT || !kKinds[id].make) QTHROW(Qel::FatalErrorException, "Puzzle Id not found\n");
  return kKinds[id].make(puzzle);
}

PuzzleModule* HMSMM::createPuzzleInstance(const String& name, Puzzle* puzzle) {
  QTRACE();
  if (!m_hPuzzleIds.hasKey(name)) QTHROW(Qel::FatalErrorException, "Hash key not found : " + name);
  return createPuzzleInstance(m_hPuzzleIds.get(name), puzzle);
}

// Null when the puzzle is not in the table. The pointer is borrowed: the table keeps its reference
// until releasePuzzle.
PuzzleListener* HMSMM::getModule(Puzzle* puzzle) {
  return m_hModules.hasKey(puzzle) ? m_hModules.get(puzzle).get() : nullptr;
}

PuzzleListener* HMSMM::getDecorator(Puzzle* puzzle) {
  return m_hDecorators.hasKey(puzzle) ? m_hDecorators.get(puzzle).get() : nullptr;
}

// Harmless to repeat, thanks to the key checks: a puzzle that ended comes here from onEndModeEvent
// and again from forgetPuzzle when it is deleted.
void HMSMM::releasePuzzle(Puzzle* puzzle) {
  QTRACE();
  if (m_hModules.hasKey(puzzle)) {
    // The local reference keeps the module alive until the puzzle has dropped it from its
    // listeners. The decorator below is held the same way.
    SmartPtr<PuzzleListener> module = m_hModules.remove(puzzle);
    puzzle->removePuzzleListener(module.get());
  }
  if (m_hDecorators.hasKey(puzzle)) {
    SmartPtr<PuzzleListener> decorator = m_hDecorators.remove(puzzle);
    // The decorator listens through three interfaces, and each registration has to be undone with
    // the pointer of its own type.
    auto* gameModeListener = dynamic_cast<GameModeListener*>(decorator.get());
    if (!gameModeListener) QTHROW(Qel::FatalErrorException, "Decorator not being GameModeListener");
    puzzle->removeGameModeListener(gameModeListener);
    auto* suspendableListener = dynamic_cast<SuspendableModeListener*>(decorator.get());
    if (!suspendableListener) QTHROW(Qel::FatalErrorException, "Decorator not being SuspendableModeListener");
    puzzle->removeSuspendableModeListener(suspendableListener);
    puzzle->removePuzzleListener(decorator.get());
  }
}

void HMSMM::forgetPuzzle(HMPuzzleWatch* watch) {
  QTRACE();
  m_lWatches.remove(watch);
  Puzzle* puzzle = watch->getWatched();
  // Its lists still stand while the puzzle releases what it holds.
  releasePuzzle(puzzle);
  if (m_pPuzzle == puzzle) m_pPuzzle = nullptr;
}

// The manager has nothing to wait for, so it reports its part of the phase done at once. Without a
// new phase the current puzzle is used.
void HMSMM::phaseChanged(Phase*, Phase* newPhase) {
  QTRACE();
  Puzzle* puzzle = newPhase ? newPhase->getPuzzle() : m_pPuzzle;
  if (puzzle) puzzle->phaseCompleted(this);
}

void HMSMM::onEndModeEvent() {
  QTRACE();
  // Only the top mode ends: that is the puzzle reporting, whatever the
  // current pointer says.
  Puzzle* p = dynamic_cast<Puzzle*>(GameApp::getInstance()->getTopMode());
  // A top mode that is not a puzzle, or has no module in the table, gives way to the current
  // puzzle.
  if (!p || !m_hModules.hasKey(p)) p = m_pPuzzle;
  if (!p) return;
  releasePuzzle(p);
  p->removeGameModeListener(this);
  // The owner hears of the end last, once the puzzle's module, decorator and this listener are off
  // it.
  if (m_pOwner) m_pOwner->onCallback(CB_PUZZLE_ENDED, 0);
}
