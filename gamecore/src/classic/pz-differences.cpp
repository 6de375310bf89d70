/*
 * Builds a spot-the-difference board from script lines, then plays it through clicks. Each diff
 * line becomes a Diff whose sprites point back to it, so a click leads from screen point to sprite
 * to Diff. With the second cursor on, a click that hits nothing is tried again half a band away.
 * markFound draws the markers and reports ID_SOLVED once no Diff is left open. The second cursor
 * follows mouse moves, and onUpdate keeps its picture current between them. Script order matters:
 * nouimarkers changes how later diff lines are read.
 */
#include "classic/pz-differences.h"

#include <qel2/error.h>
#include <qel2/random.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "core/gameapp.h"
#include "platform/ivideodriver.h"
#include "puzzles/puzzlemodecustomizer.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

PuzzleDifferences::PuzzleDifferences(const List<String>& args)
    : PuzzleMode(TYPE_NAME), m_rcBackground(0, 0, 0, 0), m_pSfxCorrect(emptySoundSample), m_pSfxWrong(emptySoundSample) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptName = args.get(0);
}

// m_lDiffs owns the Diff objects; the "diff" property on the sprites is only a second pointer to
// them.
PuzzleDifferences::~PuzzleDifferences() {
  for (int i = 0; i < m_lDiffs.size(); ++i) delete m_lDiffs[i];
}

SuspendableMode* PuzzleDifferences::create(const List<String>& args) { return new PuzzleDifferences(args); }

void PuzzleDifferences::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  readScript(m_sScriptName.getChars(), nullptr);
  // Known only after the script has run. Placing the copy now spares it waiting for the first
  // mouse move.
  if (m_pSecondCursor) {
    int x = 0, y = 0;
    GameApp::getInstance()->getMousePosition(&x, &y);
    updateSecondCursor(x, y);
  }
  customizer()->showHintButton(true);
}

void PuzzleDifferences::onBecomeTop() {
  QTRACE();
  GameApp::getInstance()->showCursor(true);
  PuzzleMode::onBecomeTop();
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleDifferencesKeywords[] = {"background", "diff", "marker", "hint", "nouimarkers",
                                                  "enablesecondcursor", "sfxcorrect", "sfxwrong", nullptr};
}  // namespace

List<String> PuzzleDifferences::getKeywords() { return wordList(kPuzzleDifferencesKeywords); }

bool PuzzleDifferences::processLine(ScriptReaderContext* context, List<String>& tokens,
                                    Qel::TokenFileReader* reader) {
  QTRACE();
  // With a template set, the line bypasses this keyword table and PuzzleMode, so it builds nothing
  // here.
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleDifferencesKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);

  if (command == "background") {
    PuzzleMode::processLine(context, tokens, reader);
    // The base has just appended this line's sprite, so the last entry is the one wanted. With
    // several background lines the last sets the band.
    m_pBand = m_lBackgrounds.get(m_lBackgrounds.size() - 1);
    m_rcBackground = m_pBand->getBounds();
    // The distance between a spot and its twin: a band from 0 to 1000 gives 500.
    m_nHalfWidth = (m_rcBackground.right - m_rcBackground.left) / 2;
    return true;
  }
  if (command == "diff") {
    requireTokens(tokens, 2);
    Diff* diff = new Diff();
    // Listed before its pictures load, so the destructor frees it even if loading throws.
    m_lDiffs.add(diff);
    int first = 1;
    // "diff a b c" takes a as the panel picture and b, c as sprites; after nouimarkers all three
    // are sprites.
    if (m_bUIMarkers) diff->pUIMarker = getImage(tokens[first++].getChars());
    for (int i = first; i < tokens.size(); ++i) {
      SmartPtr<Sprite> sprite(new Sprite(getImage(tokens[i].getChars()), m_ptOffset,
                                         DIFF_LAYER_BASE + m_lDiffSprites.size()));
      addSprite(sprite);
      m_lDiffSprites.add(sprite);
      // findDiffAt reads this to get from a hit sprite to its difference.
      sprite->setProperty("diff", diff);
      diff->lSprites.add(sprite);
    }
    return true;
  }
  if (command == "marker") {
    requireTokens(tokens, 2);
    m_sMarkerImage = tokens[1];
    return true;
  }
  if (command == "hint") {
    requireTokens(tokens, 2);
    m_sHintImage = tokens[1];
    // showHint fetches the picture by name again without aligning it, so it relies on getImage
    // returning this same object.
    getImage(m_sHintImage.getChars())->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
    return true;
  }
  if (command == "nouimarkers") {
    m_bUIMarkers = false;
    return true;
  }
  if (command == "enablesecondcursor") {
    // An empty image means hidden; updateSecondCursor supplies one when the pointer is over the
    // pictures.
    m_pSecondCursor = new Sprite(SmartPtr<Image>(), Point(0, 0), SECOND_CURSOR_LAYER);
    addSprite(m_pSecondCursor);
    return true;
  }
  if (command == "sfxcorrect" || command == "sfxwrong") {
    requireTokens(tokens, 2);
    SmartPtr<SoundSample> sample(new SoundSample(getString(tokens, 1, true).getChars()));
    (command == "sfxcorrect" ? m_pSfxCorrect : m_pSfxWrong) = sample;
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

// Found differences stay in the list and are still returned, so callers must check bFound.
Diff* PuzzleDifferences::findDiffAt(const Point& p) {
  QTRACE();
  SmartPtr<Sprite> sprite = findSpriteAt(p, m_lDiffSprites, false, 0);
  return sprite ? static_cast<Diff*>(sprite->getProperty("diff")) : nullptr;
}

bool PuzzleDifferences::onMouseMove(int x, int y) {
  QTRACE();
  updateSecondCursor(x, y);
  return true;
}

bool PuzzleDifferences::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  if (passEndDisplayClick(button, x, y)) return true;
  if (button != 1 || customizer()->isClickBlocked()) return false;
  Diff* diff = findDiffAt(Point(static_cast<float>(x), static_cast<float>(y)));
  if (!diff && m_pSecondCursor) {
    // With offset 0 and half width 400, a click at 100 also tests 500, and one at 500 also tests
    // 100.
    const int mx = x < static_cast<int>(m_ptOffset.x) + m_nHalfWidth ? x + m_nHalfWidth : x - m_nHalfWidth;
    diff = findDiffAt(Point(static_cast<float>(mx), static_cast<float>(y)));
  }
  if (diff && diff->bFound) {
    // Clicking a found difference sounds wrong but, unlike a miss, adds no click time.
    m_pSfxWrong->play();
  } else if (diff) {
    m_pSfxCorrect->play();
    customizer()->clearClickTimes();
    markFound(diff);
  } else {
    m_pSfxWrong->play();
    customizer()->addClickTime();
  }
  return true;
}

void PuzzleDifferences::markFound(Diff* pDiff) {
  QTRACE();
  // onMouseButtonUp filters out found differences before calling.
  QASSERT(!pDiff->bFound);
  pDiff->bFound = true;
  // Without a Marker line there is no marker picture to show. Side by side
  // pictures are marked on both halves, also where only one has a picture.
  List<Point> centres;
  for (int i = 0; i < pDiff->lSprites.size(); ++i) centres.add(pDiff->lSprites[i]->getDrawnBounds().getCenter());
  // With offset 0 and half width 400, a lone picture centred at 150 gets a second marker at 550.
  if (m_pSecondCursor && centres.size() == 1) {
    const Point c = centres[0];
    const float mirrored = c.x < m_ptOffset.x + static_cast<float>(m_nHalfWidth) ? c.x + static_cast<float>(m_nHalfWidth)
                                                                                  : c.x - static_cast<float>(m_nHalfWidth);
    centres.add(Point(mirrored, c.y));
  }
  for (int i = 0; i < centres.size() && m_sMarkerImage.length() > 0; ++i) {
    // Aligning changes the image, so each marker works on its own clone.
    SmartPtr<Image> image = getImage(m_sMarkerImage.getChars())->clone(false);
    image->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
    SmartPtr<Sprite> marker(new Sprite(image, centres[i], MARKER_LAYER));
    addSprite(marker);
    marker->addController(new SCLinearFade(0.0f, 1.0f, 0.8f, true));
    marker->addController(new SCScale(3.0f, 0.6f, 0.5f));
    m_lMarkers.add(marker);
  }
  if (m_bUIMarkers && pDiff->pUIMarker) {
    SmartPtr<Sprite> panel(new Sprite(pDiff->pUIMarker, m_ptOffset, UI_MARKER_LAYER));
    addSprite(panel);
    panel->addController(new SCLinearFade(0.0f, 1.0f, 2.0f, true));
  }
  int found = 0;
  for (int i = 0; i < m_lDiffs.size(); ++i)
    if (m_lDiffs[i]->bFound) ++found;
  // The flag was set above, so the last difference counts itself and ends the puzzle.
  if (found == m_lDiffs.size()) onCallback(ID_SOLVED, 0);
}

void PuzzleDifferences::updateSecondCursor(int x, int y) {
  QTRACE();
  if (!m_pSecondCursor) return;
  // Must match the mirroring in onMouseButtonUp, or the copy would show a different place from the
  // one a click tests.
  const int mx = static_cast<int>(m_ptOffset.x) + m_nHalfWidth > x ? x + m_nHalfWidth : x - m_nHalfWidth;
  // Over the band's drawn pixels only, on both sides: its clear margins
  // and gap hold no picture to mirror.
  auto onPicture = [this](int px, int py) {
    return m_pBand->hitTestPixels(Point(static_cast<float>(px), static_cast<float>(py)), 0);
  };
  if (m_rcBackground.contains(x, y) && onPicture(x, y) && onPicture(mx, y)) {
    // Without a cursor picture there is nothing to mirror.
    if (!mirrorCursorPicture()) return;
    m_pSecondCursor->setPositionInts(mx, y);
  } else {
    // Clearing both hides the copy and makes the next visit take a fresh clone.
    m_pSecondCursor->setImage(SmartPtr<Image>());
    m_pMirrored = SmartPtr<Image>();
  }
}

bool PuzzleDifferences::mirrorCursorPicture() {
  IVideoDriver* driver = GameApp::getInstance()->getVideoDriver();
  SmartPtr<Sprite> cursor = driver ? driver->getCursorSprite() : SmartPtr<Sprite>();
  if (!cursor || !cursor->getImage()) return false;
  // The copy shows the pointer's picture of the moment, the busy one only
  // while the pointer shows it.
  if (cursor->getImage().get() != m_pMirrored.get() || !m_pSecondCursor->getImage()) {
    // Keeps the pointer's own image, not the clone, because the test above compares pointers.
    m_pMirrored = cursor->getImage();
    m_pSecondCursor->setImage(m_pMirrored->clone(false));
  }
  return true;
}

// The pointer's picture can change while the mouse rests, which updateSecondCursor would not
// notice. A hidden copy is left hidden.
void PuzzleDifferences::onUpdate(float dt) {
  PuzzleMode::onUpdate(dt);
  if (m_pSecondCursor && m_pSecondCursor->getImage()) mirrorCursorPicture();
}

bool PuzzleDifferences::showHint() {
  QTRACE();
  List<Diff*> open;
  for (int i = 0; i < m_lDiffs.size(); ++i)
    if (!m_lDiffs[i]->bFound) open.add(m_lDiffs[i]);
  if (open.isEmpty() || m_sHintImage.length() == 0) return false;
  // The list is known to be non-empty here, as a random pick needs.
  Diff* diff = Qel::randomElement(open);
  // A difference without pictures has nowhere to point.
  if (diff->lSprites.isEmpty()) return false;
  SmartPtr<Sprite> target = Qel::randomElement(diff->lSprites);
  // Only one hint sprite exists at a time; a new hint replaces the old one.
  if (m_pHintSprite) removeSprite(m_pHintSprite);
  m_pHintSprite = new Sprite(getImage(m_sHintImage.getChars()), target->getDrawnBounds().getCenter(), MARKER_LAYER);
  addSprite(m_pHintSprite);
  m_pHintSprite->addController(new SCScale(10.0f, 1.0f, 0.25f));
  m_pHintSprite->addController(new SCLinearFade(0.5f, 0.0f, 1.5f, true));
  return true;
}
