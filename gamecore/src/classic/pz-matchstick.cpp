/*
 * Runs a drag puzzle in which sticks move between numbered places and the layout is judged once
 * the chances run out. processLine builds the pieces from the script, and onBeginMode then checks
 * that they fit together. In play the mouse handlers feed the dragger, whose drop message returns
 * through onCallback to drop, which snaps the stick and may call evaluate. A wrong layout starts a
 * chain of callbacks that fades, resets and shows the sticks again. Places and sticks refer to
 * each other, and placeStick keeps both sides in step.
 */
#include "classic/pz-matchstick.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "anim/spritecontroller.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// A fade whose timing may run outside 0..1 while the sprite only ever gets
// an alpha within it.
class ClampedFade : public SCLinearFade {
 public:
  using SCLinearFade::SCLinearFade;
  // The base controller runs first and may leave an alpha such as 2 on the sprite, so the clamp
  // has to follow it, here and in update.
  void onStart(const SmartPtr<Sprite>& sprite) override {
    SCLinearFade::onStart(sprite);
    clamp(sprite);
  }
  bool update(float dt, const SmartPtr<Sprite>& sprite) override {
    const bool done = SCLinearFade::update(dt, sprite);
    clamp(sprite);
    return done;
  }

 private:
  static void clamp(const SmartPtr<Sprite>& sprite) {
    const float a = sprite->getAlpha();
    sprite->setAlpha(a < 0.0f ? 0.0f : a > 1.0f ? 1.0f : a);
  }
};

}  // namespace

PuzzleStick::~PuzzleStick() {}

// The samples start as emptySoundSample, so play can be called on them even when the script names
// no sound.
PuzzleMatchstick::PuzzleMatchstick(const List<String>& args)
    : PuzzleMode(TYPE_NAME), m_pSfxPickUp(emptySoundSample), m_pSfxSnap(emptySoundSample), m_pSfxFail(emptySoundSample) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptName = args.get(0);
}

// The sticks aren't deleted here because m_lStickRefs owns them; m_lSticks and pOccupant hold
// plain pointers to the same objects, and deleting through those would free a stick twice.
PuzzleMatchstick::~PuzzleMatchstick() {
  for (int i = 0; i < m_lPlaces.size(); ++i) delete m_lPlaces[i];
  for (int i = 0; i < m_lFigures.size(); ++i) delete m_lFigures[i];
  for (int i = 0; i < m_lChances.size(); ++i) delete m_lChances[i];
  delete m_pSolution;
}

SuspendableMode* PuzzleMatchstick::create(const List<String>& args) { return new PuzzleMatchstick(args); }

void PuzzleMatchstick::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  readScript(m_sScriptName.getChars(), nullptr);
  // A layout could never be judged without these.
  if (!m_pSolution) QTHROW(Qel::FatalErrorException, "Matchsticks : the script gives no Solution");
  // Place numbers can be checked only now, because a Figure line may come before the Place lines
  // it refers to. With 9 places the valid numbers are 0 to 8. evaluate relies on this check.
  for (int i = 0; i < m_lFigures.size(); ++i) {
    const PuzzleFigure* figure = m_lFigures[i];
    for (int k = 0; k < figure->lPlaces.size(); ++k)
      if (figure->lPlaces[k] < 0 || figure->lPlaces[k] >= m_lPlaces.size())
        QTHROWF(Qel::FatalErrorException, "Matchsticks : figure '%s' names place %d of %d", figure->sName.getChars(),
                figure->lPlaces[k], m_lPlaces.size());
  }
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleMatchstickKeywords[] = {"solution", "chance", "place", "figure", "stick", "placeimage",
                                                 "placesoffset", "correct", "incorrect", "sfxpickup", "sfxsnap",
                                                 "sfxfail", nullptr};
}  // namespace

List<String> PuzzleMatchstick::getKeywords() { return wordList(kPuzzleMatchstickKeywords); }

bool PuzzleMatchstick::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleMatchstickKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);
  auto num = [&tokens](int i) { return intAt(tokens, i); };

  if (command == "solution") {
    requireTokens(tokens, 4);
    // m_pSolution takes the new object before its kind is checked, so the destructor still frees
    // it when the check throws. A later Solution line replaces an earlier one.
    PuzzleMatchstickSolution* solution = new PuzzleMatchstickSolution();
    delete m_pSolution;
    m_pSolution = solution;
    solution->eType = tokens[1].lower() == "alldifferent" ? PuzzleMatchstickSolution::PS_ALL_DIFFERENT
                                                          : PuzzleMatchstickSolution::PS_UNKNOWN;
    if (solution->eType == PuzzleMatchstickSolution::PS_UNKNOWN)
      QTHROWF(Qel::FatalErrorException, "'%s': '%s' is not a kind of solution (AllDifferent)", tokens[0].getChars(),
              tokens[1].getChars());
    solution->nCount = num(2);
    for (int i = 3; i < tokens.size(); ++i) solution->lNames.add(tokens[i]);
    return true;
  }
  if (command == "chance") {
    requireTokens(tokens, 3);
    PuzzleChance* chance = new PuzzleChance();
    m_lChances.add(chance);
    chance->pFreeImage = getImage(tokens[1].getChars());
    chance->pUsedImage = getImage(tokens[2].getChars());
    chance->pSprite = new Sprite(chance->pFreeImage, m_ptOffset, CHANCE_LAYER);
    addSprite(chance->pSprite);
    return true;
  }
  if (command == "place") {
    requireTokens(tokens, 4);
    // Numbers first: a word where one belongs throws before anything is owned.
    const Point position = m_ptOffset + Point(static_cast<float>(num(2)), static_cast<float>(num(3)));
    PuzzlePlace* place = new PuzzlePlace();
    place->sName = tokens[1].lower();
    place->ptPosition = position;
    m_lPlaces.add(place);
    return true;
  }
  if (command == "figure") {
    requireTokens(tokens, 3);
    PuzzleFigure* figure = new PuzzleFigure();
    m_lFigures.add(figure);
    figure->sName = tokens[1].lower();
    for (int i = 2; i < tokens.size(); ++i) figure->lPlaces.add(num(i));
    return true;
  }
  if (command == "stick") {
    requireTokens(tokens, 4);
    // The place is looked up at once, so its Place line must come earlier in the script.
    // placeStick also reads the place's suffix and the offset now; a later PlaceImage or
    // PlacesOffset shows only when the stick is placed again.
    const int start = num(2);
    PuzzlePlace* place = m_lPlaces.get(start);
    const String base = tokens[3].lower();
    SmartPtr<Image> image = getImage((base + place->sImageSuffix).getChars())->clone(false);
    image->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
    SmartPtr<Sprite> sprite(new Sprite(image, Point(0, 0), STICK_LAYER));
    PuzzleStick* stick = new PuzzleStick(sprite, DRAG_LAYER, false);
    m_lStickRefs.add(SmartPtr<PuzzleStick>(stick));
    m_lSticks.add(stick);
    addSprite(sprite);
    m_pSpriteDragger->addDraggable(SmartPtr<Draggable>(stick));
    stick->m_sName = tokens[1].lower();
    // placeStick looks up m_nCurrentPlace and builds the image name from the base and the state,
    // so all of these are set before the call.
    stick->m_nStartPlace = stick->m_nCurrentPlace = start;
    stick->m_sImageBase = base;
    stick->m_nState = 0;
    placeStick(stick, place);
    return true;
  }
  if (command == "placeimage") {
    requireTokens(tokens, 3);
    const String name = tokens[1].lower();
    for (int i = 0; i < m_lPlaces.size(); ++i)
      if (m_lPlaces[i]->sName == name) m_lPlaces[i]->sImageSuffix = tokens[2].lower();
    return true;
  }
  if (command == "placesoffset") {
    requireTokens(tokens, 3);
    m_ptPlacesOffset = Point(static_cast<float>(num(1)), static_cast<float>(num(2)));
    return true;
  }
  if (command == "correct" || command == "incorrect") {
    requireTokens(tokens, 2);
    (command == "correct" ? m_sCorrectSuffix : m_sIncorrectSuffix) = tokens[1].lower();
    return true;
  }
  if (command == "sfxpickup" || command == "sfxsnap" || command == "sfxfail") {
    requireTokens(tokens, 2);
    SmartPtr<SoundSample> sample(new SoundSample(getString(tokens, 1, true).getChars()));
    if (command == "sfxpickup")
      m_pSfxPickUp = sample;
    else if (command == "sfxsnap")
      m_pSfxSnap = sample;
    else
      m_pSfxFail = sample;
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

// Base "red" on a place with suffix "_up" gives "red_up" while not judged; with "_ok" as the
// Correct suffix it gives "red_up_ok" once judged right.
String PuzzleMatchstick::stickImageName(const PuzzleStick* stick, const PuzzlePlace* place) const {
  String name = stick->m_sImageBase + place->sImageSuffix;
  if (stick->m_nState == 1) name += m_sCorrectSuffix;
  if (stick->m_nState == 2) name += m_sIncorrectSuffix;
  return name;
}

// Moves a stick, or just redraws it: evaluate passes the place the stick already lies on to show a
// new verdict. Callers set m_nState first, since it is part of the image name.
void PuzzleMatchstick::placeStick(PuzzleStick* stick, PuzzlePlace* place) {
  QTRACE();
  place->pOccupant = stick;
  SmartPtr<Image> image = getImage(stickImageName(stick, place).getChars())->clone(false);
  image->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
  SmartPtr<Sprite> sprite = stick->getSprite();
  sprite->setImage(image);
  sprite->setPosition(m_ptPlacesOffset + place->ptPosition);
  PuzzlePlace* current = m_lPlaces.get(stick->m_nCurrentPlace);
  // The old place is cleared only if it still holds this stick. If reset has to swap A and B, A is
  // entered on B's present place first, and B's move away must not wipe that entry.
  if (current->pOccupant == stick) current->pOccupant = nullptr;
  stick->m_nCurrentPlace = m_lPlaces.indexOf(place);
  // When the stick stays on its place, the check above has just cleared the occupant, so it is
  // entered again.
  place->pOccupant = stick;
}

void PuzzleMatchstick::useChance() {
  QTRACE();
  for (int i = 0; i < m_lChances.size(); ++i) {
    PuzzleChance* chance = m_lChances[i];
    if (chance->bUsed) continue;
    chance->pSprite->setImage(chance->pUsedImage);
    chance->bUsed = true;
    return;
  }
}

// A stick is right as soon as one correct figure contains it. An incomplete figure doesn't fail
// the layout by itself, as long as every stick lies in some correct one.
bool PuzzleMatchstick::evaluate() {
  QTRACE();
  for (int i = 0; i < m_lSticks.size(); ++i) m_lSticks[i]->m_nState = 0;
  for (int f = 0; f < m_lFigures.size(); ++f) {
    PuzzleFigure* figure = m_lFigures[f];
    figure->bComplete = figure->bCorrect = true;
    for (int k = 0; k < figure->lPlaces.size(); ++k)
      if (!m_lPlaces.get(figure->lPlaces[k])->pOccupant) figure->bComplete = false;
    if (!figure->bComplete) figure->bCorrect = false;
    if (figure->bComplete && m_pSolution && m_pSolution->eType == PuzzleMatchstickSolution::PS_ALL_DIFFERENT) {
      // Compares each two names once and stops at the first match: a, b, c pass, while a, b, a
      // fail at i = 0, k = 2. bComplete guarantees that each pOccupant is set here.
      for (int i = 0; i < figure->lPlaces.size() && figure->bCorrect; ++i)
        for (int k = i + 1; k < figure->lPlaces.size() && figure->bCorrect; ++k)
          if (m_lPlaces.get(figure->lPlaces[i])->pOccupant->m_sName ==
              m_lPlaces.get(figure->lPlaces[k])->pOccupant->m_sName)
            figure->bCorrect = false;
    }
    if (figure->bCorrect) {
      for (int k = 0; k < figure->lPlaces.size(); ++k) {
        PuzzlePlace* place = m_lPlaces.get(figure->lPlaces[k]);
        place->pOccupant->m_nState = 1;
        placeStick(place->pOccupant, place);
      }
    }
  }
  // Sticks still at 0 lie in no correct figure, or in no figure at all. One is enough to make the
  // layout wrong, but the loop goes on so that the others get their picture too.
  bool right = true;
  for (int i = 0; i < m_lSticks.size(); ++i) {
    PuzzleStick* stick = m_lSticks[i];
    if (stick->m_nState != 0) continue;
    stick->m_nState = 2;
    placeStick(stick, m_lPlaces.get(stick->m_nCurrentPlace));
    right = false;
  }
  return right;
}

void PuzzleMatchstick::reset() {
  QTRACE();
  for (int i = 0; i < m_lChances.size(); ++i) {
    m_lChances[i]->pSprite->setImage(m_lChances[i]->pFreeImage);
    m_lChances[i]->bUsed = false;
  }
  for (int i = 0; i < m_lSticks.size(); ++i) {
    PuzzleStick* stick = m_lSticks[i];
    stick->m_nState = 0;
    placeStick(stick, m_lPlaces.get(stick->m_nStartPlace));
  }
}

bool PuzzleMatchstick::onMouseMove(int x, int y) {
  QTRACE();
  m_pSpriteDragger->onMouseMove(x, y);
  return true;
}

bool PuzzleMatchstick::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  // The dragger is asked last, so a press during a drag, after the end or during the failure
  // sequence never reaches it.
  if (!m_pSpriteDragger->isDragging() && !m_bEnded && m_bInputEnabled &&
      m_pSpriteDragger->onMouseButtonDown(button, x, y))
    m_pSfxPickUp->play();
  return true;
}

bool PuzzleMatchstick::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  if (passEndDisplayClick(button, x, y)) return true;
  if (m_pSpriteDragger->isDragging()) m_pSpriteDragger->onMouseButtonUp(button, x, y);
  return true;
}

void PuzzleMatchstick::drop(PuzzleStick* stick) {
  QTRACE();
  m_pSfxSnap->play();
  const Point p = stick->getSprite()->getPosition() - m_ptPlacesOffset;
  auto distance = [&p](const Point& q) {
    const float dx = p.x - q.x, dy = p.y - q.y;
    return dx * dx + dy * dy;
  };
  PuzzlePlace* best = nullptr;
  float bestDistance = m_lPlaces.isEmpty() ? 0.0f : distance(m_lPlaces[0]->ptPosition);
  for (int i = 0; i < m_lPlaces.size(); ++i) {
    const float d = distance(m_lPlaces[i]->ptPosition);
    // Squared distances are compared: 24 across and 32 down give 576 + 1024 = 1600 and still snap,
    // 25 and 32 give 1625 and don't. At equal distance the later place wins.
    if (d <= bestDistance && d <= SNAP_DISTANCE_SQUARED) {
      best = m_lPlaces[i];
      bestDistance = d;
    }
  }
  // The stick returns to its current place, at no cost, unless the nearest place in reach is free.
  // Its own place counts as occupied, by itself, and if the nearest is taken the next nearest
  // isn't tried.
  PuzzlePlace* target = m_lPlaces.get(stick->m_nCurrentPlace);
  if (best && !best->pOccupant) {
    useChance();
    target = best;
  }
  stick->m_nState = 0;
  placeStick(stick, target);
  // A single free chance puts off the judging; with no Chance line in the script, every drop is
  // judged.
  for (int i = 0; i < m_lChances.size(); ++i)
    if (!m_lChances[i]->bUsed) return;
  if (evaluate()) {
    onCallback(ID_SOLVED, 0);
  } else {
    m_pSfxFail->play();
    onCallback(ID_FAIL_START, 0);
  }
}

// Only the first stick's queue ends in the callback, so doneId arrives once and not once for each
// stick.
void PuzzleMatchstick::fadeSticks(float from, float to, int doneId) {
  QTRACE();
  for (int i = 0; i < m_lSticks.size(); ++i) {
    SCQueue* queue = new SCQueue();
    queue->add(new ClampedFade(from, to, FADE_TIME, true));
    if (i == 0) queue->add(new SCCallback(static_cast<GameMode*>(this), doneId, 0));
    m_lSticks[i]->getSprite()->addController(queue);
  }
}

void PuzzleMatchstick::onCallback(int id, intptr_t value) {
  QTRACE();
  switch (id) {
    case ID_FAIL_START:
      m_bInputEnabled = false;
      fadeSticks(FADE_TOP, 0.0f, ID_FAIL_RESET);
      // Without sticks nothing would call back.
      if (m_lSticks.isEmpty()) onCallback(ID_FAIL_RESET, 0);
      return;
    case ID_FAIL_RESET:
      reset();
      fadeSticks(0.0f, FADE_TOP, ID_FAIL_DONE);
      if (m_lSticks.isEmpty()) onCallback(ID_FAIL_DONE, 0);
      return;
    case ID_FAIL_DONE:
      m_bInputEnabled = true;
      return;
    case SpriteDragger::CB_SD_DRAG_START:
      m_pSfxPickUp->play();
      return;
    case SpriteDragger::CB_SD_DROP: {
      // The value is the address of a Draggable, so each stick is cast to that base before the
      // comparison. An address that matches no stick is ignored.
      Draggable* dropped = reinterpret_cast<Draggable*>(value);
      for (int i = 0; i < m_lSticks.size(); ++i)
        if (static_cast<Draggable*>(m_lSticks[i]) == dropped) drop(m_lSticks[i]);
      return;
    }
    default:
      PuzzleMode::onCallback(id, value);
  }
}
