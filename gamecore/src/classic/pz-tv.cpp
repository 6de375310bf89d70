/*
 * Runs a puzzle in which pictures cut into rows are rolled back into place by clicking knobs.
 * Beginning the mode reads the script, whose lines build the sets, knobs and static, then deals
 * the sets out to the knobs and rolls them. A click passes from the puzzle to the knob under it
 * and on to that knob's set, which moves its rows; the puzzle then asks the sets whether they are
 * in place. The puzzle deletes sets, knobs and static itself, while a knob only borrows its set.
 */
#include "classic/pz-tv.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "core/gameapp.h"
#include "core/gamemode.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

constexpr int kCentre = Image::ALIGN_HCENTER | Image::ALIGN_VCENTER;
constexpr int kTopLeft = Image::ALIGN_LEFT | Image::ALIGN_TOP;

}  // namespace

// Made on first use, so that a seeding hook set at start-up applies.
Qel::Random& PuzzleTV::tvRandom() {
  static Qel::Random s_random;
  return s_random;
}

// ---------------------------------------------------------------------------
// Rows and sets

PuzzleTVRow::PuzzleTVRow(SmartPtr<Image> normal, SmartPtr<Image> dull)
    : m_pSprite(new Sprite(normal, 0, 0, PuzzleTV::ROW_LAYER)), m_hImages(97) {
  m_hImages.set("normal", normal);
  m_hImages.set("dull", dull);
}

void PuzzleTVRow::setState(const char* state) { m_pSprite->setImage(m_hImages.get(state)); }

PuzzleTVSet::PuzzleTVSet(const Point& position) : m_ptPosition(position) {}

PuzzleTVSet::~PuzzleTVSet() {
  for (int i = 0; i < m_lRows.size(); ++i) delete m_lRows[i];
}

void PuzzleTVSet::addToMode(GameMode* mode) {
  for (int i = 0; i < m_lRows.size(); ++i) mode->addSprite(m_lRows[i]->m_pSprite);
}

// Row i and position i belong together. The home position is the centre of the dull picture,
// measured with the sprite still at 0,0, so the dull state has to be set first.
void PuzzleTVSet::addRow(PuzzleTVRow* row) {
  QTRACE();
  m_lRows.add(row);
  row->setState("dull");
  m_lPositions.add(m_ptPosition + row->m_pSprite->getDrawnBounds().getCenter());
}

// With three or more rows, one or two advances from shift 0 leave the shift at 1 or 2, so the set
// starts out of place.
void PuzzleTVSet::shufflePositions() {
  const int n = PuzzleTV::tvRandom().getInt(1, 2);
  for (int i = 0; i < n; ++i) advancePositions();
}

// Turns the list of positions and leaves the rows in order. Positions A, B, C become B, C, A, so
// row 0 goes to B and row 2 wraps round to A. After three calls the list and m_nShift are both
// back at the start, so the shift alone can tell whether the set is solved.
void PuzzleTVSet::advancePositions() {
  QTRACE();
  if (m_lRows.isEmpty()) return;
  m_nShift = (m_nShift + 1) % m_lRows.size();
  m_lPositions.add(m_lPositions.removeAt(0));
  updateRows();
}

bool PuzzleTVSet::isSolved() { return m_nShift == 0; }

void PuzzleTVSet::finished() {
  for (int i = 0; i < m_lRows.size(); ++i) m_lRows[i]->setState("normal");
  updateRows();
}

void PuzzleTVSet::updateRows() {
  QTRACE();
  // A set in place shows its clear picture, so the player sees which half
  // is right.
  const char* state = isSolved() ? "normal" : "dull";
  for (int i = 0; i < m_lRows.size(); ++i) {
    m_lRows[i]->setState(state);
    SmartPtr<Sprite> sprite = m_lRows[i]->m_pSprite;
    // Stored positions are centres, so each sprite is anchored at its centre before it is placed.
    // The reset to 0,0 must come before measuring, or the place from the last roll would be mixed
    // into the bounds.
    sprite->setPositionInts(0, 0);
    sprite->getImage()->alignInsPoint(kTopLeft);
    sprite->setAnchorPosition(sprite->getDrawnBounds().getCenter(), true);
    sprite->setPosition(m_lPositions[i]);
  }
}

// ---------------------------------------------------------------------------
// Knobs and the static

PuzzleTVKnob::PuzzleTVKnob(SmartPtr<Sprite> body) : m_pSprite(body) {}

// The first face creates the face sprite from the body's current position, scale and layer. Later
// changes to the body do not reach it, so the body must be scaled before faces are added.
void PuzzleTVKnob::addState(SmartPtr<Image> image) {
  m_lStates.add(image);
  if (m_pStateSprite) return;
  m_pStateSprite = new Sprite(image, m_pSprite->getPosition(), m_pSprite->getLayer() + 1);
  m_pStateSprite->setScale(m_pSprite->getScaleX());
}

void PuzzleTVKnob::addToMode(GameMode* mode) {
  QTRACE();
  mode->addSprite(m_pSprite);
  mode->addSprite(m_pStateSprite);
  Qel::shuffleList(m_lStates);
  m_pStateSprite->setImage(m_lStates[m_nCurrent]);
}

// Face and set step on separate cycles. With four faces and three rows, four presses return to the
// first face but leave a set that began at shift 0 at shift 1.
void PuzzleTVKnob::onPressed() {
  QTRACE();
  m_nCurrent = (m_nCurrent + 1) % m_lStates.size();
  m_pStateSprite->setImage(m_lStates[m_nCurrent]);
  if (m_pTvSet) m_pTvSet->advancePositions();
}

void PuzzleTVKnob::setTVSet(PuzzleTVSet* set) { m_pTvSet = set; }

bool PuzzleTVKnob::pointInside(const Point& p) { return m_pSprite->hitTestBounds(p); }

PuzzleTVStatic::PuzzleTVStatic(const Point& position) : m_ptPosition(position), m_pTimer(new Timer(0.5f, 0)) {}

void PuzzleTVStatic::update(float dt) {
  if (!m_pTimer->advance(dt)) return;
  m_pTimer->restart();
  const int frames = m_lFrames.size();
  if (frames < 2) return;
  // The step is at least 1 and less than the frame count, so the next frame differs from the
  // current one. With 4 frames, current 2 and step 3 give 5 % 4 = 1.
  m_nCurrent = (m_nCurrent + PuzzleTV::tvRandom().getInt(1, frames - 1)) % frames;
  m_pSprite->setImage(m_lFrames[m_nCurrent]);
}

void PuzzleTVStatic::addFrame(SmartPtr<Image> image) {
  m_lFrames.add(image);
  if (!m_pSprite) m_pSprite = new Sprite(image, m_ptPosition, m_nLayer);
}

void PuzzleTVStatic::addToMode(GameMode* mode) { mode->addSprite(m_pSprite); }

// ---------------------------------------------------------------------------
// The puzzle

PuzzleTV::PuzzleTV(const char* typeName, const List<String>& args)
    : PuzzleMode(typeName), m_pSfxSelect(emptySoundSample), m_pSfxStatic(emptySoundSample) {
  QTRACE();
  m_sScriptFile = args.get(0);
}

PuzzleTV::~PuzzleTV() {
  m_pSfxStatic->stop();
  for (int i = 0; i < m_lSets.size(); ++i) delete m_lSets[i];
  for (int i = 0; i < m_lKnobs.size(); ++i) delete m_lKnobs[i];
  delete m_pStaticAnim;
}

SuspendableMode* PuzzleTV::create(const List<String>& args) { return new PuzzleTV(TYPE_NAME, args); }

void PuzzleTV::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  PuzzleTVContext context;
  readScript(m_sScriptFile.getChars(), &context);
  // Without these the start and every frame would fail.
  if (!m_pStaticAnim) QTHROWF(Qel::FatalErrorException, "PuzzleTV : the script has no StaticAnim line");
  if (m_lKnobs.size() != m_lSets.size())
    QTHROWF(Qel::FatalErrorException, "PuzzleTV : %d knobs for %d sets", m_lKnobs.size(), m_lSets.size());
  m_pStaticAnim->addToMode(this);
  for (int i = 0; i < m_lKnobs.size(); ++i) m_lKnobs[i]->addToMode(this);
  // Knob j and set j of the script belong side by side. Their order and places are noted now,
  // because the shuffle reorders m_lSets and the loop below moves the knobs.
  const List<PuzzleTVSet*> scriptSets = m_lSets;
  List<Point> places;
  for (int i = 0; i < m_lKnobs.size(); ++i) places.add(m_lKnobs[i]->m_pSprite->getPosition());
  Qel::shuffleList(m_lSets);
  for (int i = 0; i < m_lSets.size(); ++i) {
    // If S0, S1, S2 are shuffled to S2, S0, S1, knob 0 drives S2 and moves to places[2]. The
    // places in use stay the same; only which knob stands at each one changes.
    m_lKnobs[i]->setTVSet(m_lSets[i]);
    // A knob stands where the script put the knob of its set, beside it.
    for (int j = 0; j < scriptSets.size(); ++j)
      if (scriptSets[j] == m_lSets[i]) {
        m_lKnobs[i]->m_pSprite->setPosition(places[j]);
        if (m_lKnobs[i]->m_pStateSprite) m_lKnobs[i]->m_pStateSprite->setPosition(places[j]);
      }
    m_lSets[i]->addToMode(this);
    m_lSets[i]->shufflePositions();
    m_lSets[i]->updateRows();
  }
  m_pSfxStatic->playLooped();
}

// The noise loops until it is stopped, so ending, suspending, solving, skipping and destruction
// each stop it.
void PuzzleTV::onEndMode() {
  m_pSfxStatic->stop();
  PuzzleMode::onEndMode();
}

void PuzzleTV::onSuspendMode() {
  m_pSfxStatic->stop();
  PuzzleMode::onSuspendMode();
}

SmartPtr<Image> PuzzleTV::centredCopy(const List<String>& tokens, int index) {
  SmartPtr<Image> image = getImage(tokens, index)->clone(false);
  image->alignInsPoint(kCentre);
  return image;
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleTVKeywords[] = {"set", "row", "knob", "staticanim", "sfxselect", "sfxstatic", nullptr};
}  // namespace

List<String> PuzzleTV::getKeywords() { return wordList(kPuzzleTVKeywords); }

bool PuzzleTV::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleTVKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);
  // Null when the context is of another kind. Set and Row lines assert it; the other lines do not
  // use it.
  PuzzleTVContext* pCtx = dynamic_cast<PuzzleTVContext*>(context);

  if (command == "set") {
    QASSERT(pCtx);
    PuzzleTVSet* set = new PuzzleTVSet(m_ptOffset);
    m_lSets.add(set);
    pCtx->pCurrentSet = set;
    return true;
  }
  if (command == "row") {
    requireTokens(tokens, 3);
    QASSERT(pCtx);
    if (!pCtx->pCurrentSet) QTHROWF(Qel::FatalErrorException, "PuzzleTV : Row before any Set");
    SmartPtr<Image> normal = getImage(tokens, 1)->clone(false);
    SmartPtr<Image> dull = getImage(tokens, 2)->clone(false);
    pCtx->pCurrentSet->addRow(new PuzzleTVRow(normal, dull));
    return true;
  }
  if (command == "knob") {
    requireTokens(tokens, 5);
    // The tokens are keyword, body picture, x, y and scale, then the faces. A line with two faces
    // has 7 tokens, and the loop below adds tokens 5 and 6.
    if (tokens.size() < 6) QTHROWF(Qel::FatalErrorException, "PuzzleTV : Knob needs at least one face picture");
    SmartPtr<Image> body = centredCopy(tokens, 1);
    const Point at = getPoint(tokens, 2);
    const float scale = getFloat(tokens, 4);
    SmartPtr<Sprite> sprite(new Sprite(body, m_ptOffset + at, KNOB_LAYER));
    sprite->setScale(scale);
    PuzzleTVKnob* knob = new PuzzleTVKnob(sprite);
    m_lKnobs.add(knob);
    for (int i = 5; i < tokens.size(); ++i) knob->addState(centredCopy(tokens, i));
    return true;
  }
  if (command == "staticanim") {
    requireTokens(tokens, 2);
    PuzzleTVStatic* anim = new PuzzleTVStatic(m_ptOffset);
    // A later line replaces the earlier static. The new one is stored before its frames load, so
    // the destructor still frees it if a picture fails to load.
    delete m_pStaticAnim;
    m_pStaticAnim = anim;
    for (int i = 1; i < tokens.size(); ++i) anim->addFrame(getImage(tokens, i)->clone(false));
    return true;
  }
  if (command == "sfxselect" || command == "sfxstatic") {
    requireTokens(tokens, 2);
    SmartPtr<SoundSample> sample(new SoundSample(getString(tokens, 1, true).getChars()));
    if (command == "sfxselect") {
      m_pSfxSelect = sample;
    } else {
      m_pSfxStatic->stop();
      m_pSfxStatic = sample;
    }
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

// No set is finished until all have passed, so one set out of place leaves every set as it is.
bool PuzzleTV::checkSolved() {
  for (int i = 0; i < m_lSets.size(); ++i)
    if (!m_lSets[i]->isSolved()) return false;
  for (int i = 0; i < m_lSets.size(); ++i) m_lSets[i]->finished();
  return true;
}

bool PuzzleTV::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  PuzzleMode::onMouseButtonUp(button, x, y);
  if (m_bEnded || button != 1) return true;
  const Point p(static_cast<float>(x), static_cast<float>(y));
  PuzzleTVKnob* knob = nullptr;
  for (int i = 0; i < m_lKnobs.size() && !knob; ++i)
    if (m_lKnobs[i]->pointInside(p)) knob = m_lKnobs[i];
  if (!knob) return true;
  m_pSfxSelect->play();
  knob->onPressed();
  if (checkSolved()) {
    // The onCallback override stops the noise only for solving later and skipping, so a solve by
    // hand stops it here.
    m_pSfxStatic->stop();
    onCallback(ID_SOLVED, 0);
  }
  return true;
}

void PuzzleTV::onUpdate(float dt) {
  PuzzleMode::onUpdate(dt);
  if (!m_bEnded && m_pStaticAnim) m_pStaticAnim->update(dt);
}

void PuzzleTV::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id == ID_SOLVE_LATER || id == ID_SKIP) m_pSfxStatic->stop();
  PuzzleMode::onCallback(id, value);
}
