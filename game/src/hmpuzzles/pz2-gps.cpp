/*
 * Keeps a scrolling strip of samples and answers hasty clicking with a pause. Parsing the tree
 * sets how many spots belong to the patterns and how many to the visible window; the spots after
 * those hold samples out of view. Arrow clicks change m_nOffset and the removal command clears a
 * flag in m_lActive, and both then call updateSamples to lay the strip out anew. Flags are matched
 * to pieces by index, and pieces and spots alike start with the patterns. In play, PuzzleGPSState
 * and PuzzleGPSPenaltyState hand control to each other until the solutions hold.
 */
#include "hmpuzzles/pz2-gps.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "hmcursormanager.h"
#include "puzzles/puzzlelimits.h"
#include "puzzles/puzzlephases.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

void playSfx(Puzzle* puzzle, const char* name) {
  SmartPtr<SoundSample> sound = puzzle ? puzzle->getSfx(name) : SmartPtr<SoundSample>();
  if (sound) sound->play();
}

void setCursorContext(const char* name, bool on) {
  HMCursorManager* cursors = getCursorManager();
  if (cursors && cursors->hasContext(name)) cursors->setContext(name, on);
}

}  // namespace

// ---- PuzzleGPS

PuzzleGPS::PuzzleGPS(Puzzle* puzzle) : Base(puzzle) {
  registerCommandFactory(SmartPtr<PuzzlePieceCommandFactory>(new GPSCommandFactory(this)));
}

PuzzleGPS::~PuzzleGPS() {
  // The arrows may outlive the module in their mode.
  if (m_pArrow1) m_pArrow1->setCallbackTarget(nullptr);
  if (m_pArrow2) m_pArrow2->setCallbackTarget(nullptr);
}

void PuzzleGPS::onCallback(int id, intptr_t) {
  QTRACE();
  // No limit is checked here: updateSamples pulls the offset back, so a click at either end of the
  // strip leaves the samples where they are.
  if (id == ARROW_BACK) {
    --m_nOffset;
    updateSamples();
  } else if (id == ARROW_FORWARD) {
    ++m_nOffset;
    updateSamples();
  }
}

SmartPtr<CustomButton> PuzzleGPS::makeArrow(int id, const char* baseName) {
  SmartPtr<CustomButton> arrow(new CustomButton(id, baseName));
  arrow->setPosition(getPuzzle()->getOffset());
  arrow->setLayer(ARROW_LAYER);
  arrow->setCallbackTarget(this);
  getPuzzle()->addControl(arrow);
  return arrow;
}

void PuzzleGPS::phaseChanged(Phase* oldPhase, Phase* newPhase) {
  QTRACE();
  if (dynamic_cast<PhaseInit*>(newPhase)) {
    parseTree(getPuzzle()->getRootObject());
    m_pArrow1 = makeArrow(ARROW_FORWARD, "pz_gps_arrow_1_");
    m_pArrows = SmartPtr<SpriteGroup>(new SpriteGroup("Arrows", List<SmartPtr<ISpriteContainer>>()));
    getPuzzle()->addSpriteContainer(m_pArrows, ARROW_GROUP, true);
    m_pArrows->addElement(SmartPtr<ISpriteContainer>(new SpriteContainer(m_pArrow1)), true);
    m_pArrow2 = makeArrow(ARROW_BACK, "pz_gps_arrow_2_");
    m_pArrows->addElement(SmartPtr<ISpriteContainer>(new SpriteContainer(m_pArrow2)), true);
    getPuzzle()->phaseCompleted(this);
    return;
  }
  if (!dynamic_cast<PhasePlay*>(newPhase)) {
    Base::phaseChanged(oldPhase, newPhase);
    return;
  }
  PuzzleGPSState* play = new PuzzleGPSState(this);
  PuzzleGPSPenaltyState* penalty = new PuzzleGPSPenaltyState(this, play);
  // The two states need each other's pointer, so this link is set once both exist. They hold plain
  // pointers; m_pState and m_pPenaltyState keep the objects alive.
  play->setPenaltyState(penalty);
  m_pState = SmartPtr<State>(play);
  m_pPenaltyState = SmartPtr<State>(penalty);
  m_pState->addInputHandler(getDragger());
  m_pState->addInputHandler(this);
  getDragger()->setCallbackTarget(m_pState.get());
  newPhase->registerState(m_pState.get());
  newPhase->registerState(m_pPenaltyState.get());
  getPuzzle()->requestStateChange(m_pState);
  int pieces = getPuzzlePieces().size();
  // Patterns get a flag too, though only samples are looked up, so that a flag's index equals its
  // piece's index.
  for (int i = 0; i < pieces; ++i) m_lActive.add(true);
}

void PuzzleGPS::stateCompleted(State* state) {
  QTRACE();
  if (state && state == m_pState.get()) getPuzzle()->phaseCompleted(this);
}

void PuzzleGPS::parseTree(SmartPtr<Object> root) {
  QTRACE();
  Base::parseTree(root);
  List<SmartPtr<Spot>> spots = getSpots();
  m_nPatterns = PuzzleLimits::intWithin(root.get(), "/puzzle/patterns", 0, 0, spots.size());
  // The spots left after the patterns limit the window: with 10 spots and 4 patterns, at most 6.
  // This keeps the loop below inside the list.
  m_nFixedSpots = PuzzleLimits::intWithin(root.get(), "/puzzle/fixedSpots", 0, 0, spots.size() - m_nPatterns);
  // Samples are clicked in the window: every spot of it must be on screen.
  GameApp* app = GameApp::getInstance();
  const Point offset = getPuzzle() ? getPuzzle()->getOffset() : Point();
  for (int i = m_nPatterns; i < m_nPatterns + m_nFixedSpots; ++i) {
    Point p = spots[i]->getPosition() + offset;
    // The negated test also refuses a NaN coordinate, which fails every comparison. The right and
    // bottom edges count as outside: on a screen 800 wide, x = 800 throws.
    if (!(p.x >= 0.0f && p.y >= 0.0f && p.x < app->getScreenWidth() && p.y < app->getScreenHeight()))
      QTHROWF(Qel::FatalErrorException, "Puzzle script: spot %d of the route finder's window lies off the screen at (%g, %g)",
              i, static_cast<double>(p.x), static_cast<double>(p.y));
  }
}

bool PuzzleGPS::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  bool taken = Base::onMouseButtonUp(button, x, y);
  // This sounds for any button, whereas the play state counts only left releases toward the
  // penalty.
  if (!taken) playSfx(getPuzzle(), "incorrect");
  return taken;
}

void PuzzleGPS::changedPieceState(PuzzlePiece* piece, SmartPtr<PuzzlePieceState> oldState) {
  Base::changedPieceState(piece, oldState);
}

void PuzzleGPS::removeGPSPiece(PuzzlePiece* piece) {
  QTRACE();
  if (!piece) return;
  List<SmartPtr<PuzzlePiece>> pieces = getPuzzlePieces();
  for (int i = 0; i < pieces.size(); ++i) {
    if (pieces[i]->getId() != piece->getId()) continue;
    // The list is filled when play starts. An index past its end has no flag to clear, and
    // isActive treats it as active.
    if (i < m_lActive.size()) m_lActive[i] = false;
    updateSamples();
    return;
  }
}

void PuzzleGPS::updateSamples() {
  QTRACE();
  List<SmartPtr<PuzzlePiece>> pieces = getPuzzlePieces();
  List<SmartPtr<Spot>> spots = getSpots();
  List<SmartPtr<PuzzlePiece>> shown;
  List<SmartPtr<PuzzlePiece>> removed;
  for (int i = m_nPatterns; i < pieces.size(); ++i) {
    if (isActive(i))
      shown.add(pieces.get(i));
    else
      removed.add(pieces.get(i));
  }
  // Fewer shown samples than visible spots leave a negative offset.
  if (m_nOffset < 0)
    m_nOffset = 0;
  else if (m_nOffset > shown.size() - m_nFixedSpots)
    m_nOffset = shown.size() - m_nFixedSpots;
  int hidden = 0;
  int visible = 0;
  for (int j = 0; j < shown.size(); ++j) {
    // With 2 patterns, 3 fixed spots, 5 shown samples and offset 2, samples 0 and 1 go to spots 5
    // and 6, outside the window, and samples 2, 3 and 4 to spots 2, 3 and 4. An offset of 0 or
    // less fills the window from the first sample.
    int target = j < m_nOffset ? m_nPatterns + m_nFixedSpots + hidden++ : m_nPatterns + visible++;
    movePieceToSpot(shown[j], spots.get(target));
  }
  // Removed samples follow the ones scrolled off the front: in the example above the first takes
  // spot 7.
  for (int k = 0; k < removed.size(); ++k)
    movePieceToSpot(removed[k], spots.get(m_nPatterns + m_nFixedSpots + hidden + k));
}

// ---- PuzzleGPSState

PuzzleGPSState::PuzzleGPSState(PuzzleGPS* module)
    : PuzzleSolutionHandlerState(module), m_pPuzzle(module), m_pTimer(new Timer(PERIOD, 0)) {}

void PuzzleGPSState::enter(SmartPtr<State>) {
  m_pTimer->restart();
  // After a penalty the count must start over, or the next click would bring the penalty straight
  // back.
  m_nClicks = 0;
}

void PuzzleGPSState::stateUpdate(float dt) {
  QTRACE();
  // Periods follow one another and do not slide: three clicks just before the end of one and two
  // just after it do not add up to five.
  if (m_pTimer->advance(dt)) {
    m_pTimer->restart();
    m_nClicks = 0;
  }
  if (m_pSolutionHandler && m_pSolutionHandler->checkAllSolutions()) finishedState();
}

bool PuzzleGPSState::stateMouseButtonUp(int button, int, int) {
  QTRACE();
  if (button != 1) return false;
  ++m_nClicks;
  if (m_nClicks < PENALTY_CLICKS || !m_pPenaltyState) return true;
  m_pPuzzle->getPuzzle()->requestStateChange(SmartPtr<State>(m_pPenaltyState));
  return true;
}

// ---- PuzzleGPSPenaltyState

PuzzleGPSPenaltyState::PuzzleGPSPenaltyState(PuzzleGPS* module, PuzzleGPSState* returnState)
    : State(module), m_pReturnState(returnState), m_pTimer(new Timer(DURATION, 0)) {}

void PuzzleGPSPenaltyState::enter(SmartPtr<State>) {
  m_pTimer->restart();
  setCursorContext("HMMenu", false);
  setCursorContext("HMHourglass", true);
}

void PuzzleGPSPenaltyState::stateUpdate(float dt) {
  QTRACE();
  if (!m_pTimer->advance(dt) || !m_pReturnState) return;
  getOwner()->getPuzzle()->requestStateChange(SmartPtr<State>(m_pReturnState));
}

void PuzzleGPSPenaltyState::exit(SmartPtr<State>) {
  setCursorContext("HMMenu", true);
  setCursorContext("HMHourglass", false);
}

// ---- GPSCommandFactory

bool GPSCommandFactory::hasCommandType(const char* type) { return String(type) == "removeGPSPiece"; }

SmartPtr<PuzzlePieceCommand> GPSCommandFactory::createCommand(const char* type, Object* command,
                                                              SmartPtr<PuzzlePieceAction> action) {
  QTRACE();
  if (String(type) != "removeGPSPiece") return SmartPtr<PuzzlePieceCommand>();
  SmartPtr<PuzzlePieceState> state = action ? action->getPieceState() : SmartPtr<PuzzlePieceState>();
  String self = state && state->getPiece() ? state->getPiece()->getId() : String();
  // The target id is settled when the command is made; the piece itself is looked up when apply
  // runs.
  String target = command ? command->getString("/target", self.getChars()) : self;
  return SmartPtr<PuzzlePieceCommand>(new RemoveGPSPieceCommand(action, m_pGPS, target.getChars()));
}

// ---- RemoveGPSPieceCommand

void RemoveGPSPieceCommand::apply() {
  QTRACE();
  IPuzzlePieceHandler* h = handler();
  if (!h || !m_pGPS) return;
  SmartPtr<PuzzlePiece> piece = h->getPiece(m_sTarget.getChars());
  m_pGPS->removeGPSPiece(piece.get());
}
