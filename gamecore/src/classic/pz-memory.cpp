/*
 * Plays a card matching game driven by m_nOpenState: 0 with no card open, 1 with one, 2 while two
 * open cards wait for the timer, 3 while the last card turns. processLine makes the cards from the
 * script, and onBeginMode checks, shuffles and deals them. Clicks lead from 0 to 2; onUpdate then
 * compares the two cards and goes back to 0, or on to 3 when only the last card is left. From 3 it
 * reports ID_SOLVED once.
 */
#include "classic/pz-memory.h"

#include <algorithm>

#include <qel2/error.h>
#include <qel2/trace.h>

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

PuzzleMemory::PuzzleMemory(const List<String>& args)
    : PuzzleMode(TYPE_NAME),
      m_pSfxSelect(emptySoundSample),
      m_pSfxCorrect(emptySoundSample),
      m_pSfxWrong(emptySoundSample) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptName = args.get(0);
}

// m_pLastPiece, m_pFirstOpen and m_pSecondOpen only point at cards in this list, so deleting the
// list's cards frees them all.
PuzzleMemory::~PuzzleMemory() {
  for (int i = 0; i < m_lPieces.size(); ++i) delete m_lPieces[i];
}

SuspendableMode* PuzzleMemory::create(const List<String>& args) { return new PuzzleMemory(args); }

void PuzzleMemory::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  readScript(m_sScriptName.getChars(), nullptr);
  // The grid and the final card are needed by the layout and the play.
  if (m_nColumns < 1) QTHROWF(Qel::FatalErrorException, "Memory : GridWidth must be at least 1 (have %d)", m_nColumns);
  if (!m_pLastPiece) QTHROW(Qel::FatalErrorException, "Memory : the script has no Last card");
  // The last card turns over only once a pair has been found.
  if (m_nPairsTotal < 2) QTHROW(Qel::FatalErrorException, "Memory : the script has no Pair");
  // Shuffles by swapping two random positions, once for each card. Only the pointers in the list
  // move, so m_pLastPiece still names the right card wherever it ends up.
  const int n = m_lPieces.size();
  for (int r = 0; r < m_nPieceCount; ++r) {
    const int i = m_random.getInt(0, n - 1);
    const int k = m_random.getInt(0, n - 1);
    if (i != k) {
      MemoryPiece* t = m_lPieces[k];
      m_lPieces[k] = m_lPieces[i];
      m_lPieces[i] = t;
    }
  }
  // Deals row by row. With 4 columns, card 6 gets column 2 and row 1; an offset of 10, 20 and a
  // separation of 50, 60 put it at 110, 80, plus m_ptOffset.
  for (int p = 0; p < n; ++p) {
    const int column = p % m_nColumns, row = p / m_nColumns;
    const int x = m_ptPiecesOffsetX + column * m_ptPiecesSeparationX + static_cast<int>(m_ptOffset.x);
    const int y = m_ptPiecesOffsetY + row * m_ptPiecesSeparationY + static_cast<int>(m_ptOffset.y);
    m_lPieces[p]->pPicture->setPositionInts(x, y);
    m_lPieces[p]->pCover->setPositionInts(x, y);
  }
  // Kept because turnLastPiece moves the sprites while it narrows them and needs the dealt
  // position to measure from.
  m_ptLastHome = m_pLastPiece->pCover->getPosition();
  m_bLastShown = false;
  m_nOpenState = 0;
  m_nPairsFound = 0;
  m_pTimer = new Timer(0.0f, 0);
}

namespace {

// Narrows the sprite to the share of its width, about the middle of where
// it stands at full width from home.
void narrowAboutMiddle(Sprite* sprite, const Point& home, float share) {
  const Qel::SmartPtr<Image> image = sprite->getImage();
  if (!image) return;
  const Rect bounds = image->getBounds();
  // For bounds from 0 to 80 the middle is 40. A share of 0.25 leaves a width of 20 and shifts it
  // by 40 * 0.75 = 30, so it spans 30 to 50 and the middle stays put.
  const float middle = (bounds.left + bounds.right) / 2.0f;
  sprite->setScaleXY(share, 1.0f);
  sprite->setPositionFloats(home.x + middle * (1.0f - share), home.y);
}

}  // namespace

void PuzzleMemory::turnLastPiece(float seconds) {
  MemoryPiece* last = m_pLastPiece;
  const float half = TURN_SECONDS / 2.0f;
  if (seconds < half) {
    narrowAboutMiddle(last->pCover.get(), m_ptLastHome, 1.0f - seconds / half);
    return;
  }
  // revealPiece plays a sound and switches the cover, so it may run only once. It also runs when a
  // long step skips the first half.
  if (!m_bLastShown) {
    m_bLastShown = true;
    revealPiece(last);
  }
  const float share = seconds >= TURN_SECONDS ? 1.0f : (seconds - half) / half;
  narrowAboutMiddle(last->pPicture.get(), m_ptLastHome, share);
  // An open cover lies over the face and turns with it.
  narrowAboutMiddle(last->pCover.get(), m_ptLastHome, last->pCover->isVisible() ? share : 1.0f);
}

void PuzzleMemory::makePiece(const String& image, const String& matched) {
  QTRACE();
  if (m_sCoverImage.length() == 0) QTHROW(Qel::FatalErrorException, "Memory : a card comes before the Cover line");
  if (m_lPieces.size() >= MAX_GRID_CELLS)
    QTHROWF(Qel::FatalErrorException, "Memory : more than %d cards", MAX_GRID_CELLS);
  MemoryPiece* piece = new MemoryPiece();
  // The list owns the card before its images are fetched, so the destructor frees it even if a
  // fetch throws.
  m_lPieces.add(piece);
  piece->pImage = getImage(image.getChars());
  piece->pPicture = new Sprite(piece->pImage, Point(0, 0), PICTURE_LAYER);
  addSprite(piece->pPicture);
  piece->pPicture->setVisible(false);
  piece->pCover = new Sprite(getImage(m_sCoverImage.getChars()), Point(0, 0), COVER_LAYER);
  addSprite(piece->pCover);
  piece->pMatchedImage = matched.length() > 0 ? getImage(matched.getChars()) : piece->pImage;
  // The picture's name is what makes two cards match, so two Pair lines with the same image give
  // four cards that all match each other.
  piece->sName = image;
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleMemoryKeywords[] = {"clickinsidecontents", "removecovers", "gridwidth", "piecesoffset",
                                             "piecesseparation", "cover", "pair", "last", "sfxselect", "sfxcorrect",
                                             "sfxwrong", nullptr};
}  // namespace

List<String> PuzzleMemory::getKeywords() { return wordList(kPuzzleMemoryKeywords); }

bool PuzzleMemory::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleMemoryKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);

  if (command == "clickinsidecontents" || command == "removecovers") {
    requireTokens(tokens, 2);
    (command == "removecovers" ? m_bRemoveCovers : m_bClickInsideContents) = getBool(tokens, 1);
    return true;
  }
  if (command == "gridwidth") {
    requireTokens(tokens, 2);
    m_nColumns = intAt(tokens, 1);
    if (m_nColumns < 1) QTHROWF(Qel::FatalErrorException, "Memory : GridWidth must be at least 1 (have %d)", m_nColumns);
    return true;
  }
  if (command == "piecesoffset" || command == "piecesseparation") {
    requireTokens(tokens, 3);
    const int x = intAt(tokens, 1), y = intAt(tokens, 2);
    const char* what = command == "piecesoffset" ? "PiecesOffset" : "PiecesSeparation";
    requireDistance("Memory", what, x);
    requireDistance("Memory", what, y);
    if (command == "piecesoffset") {
      m_ptPiecesOffsetX = x;
      m_ptPiecesOffsetY = y;
    } else {
      m_ptPiecesSeparationX = x;
      m_ptPiecesSeparationY = y;
    }
    return true;
  }
  // The optional second image changes how cards open: with it the cover is swapped for the open
  // one, without it the cover is hidden.
  if (command == "cover") {
    requireTokens(tokens, 2);
    m_sCoverImage = getString(tokens, 1, true);
    if (tokens.size() > 2) m_sCoverOpenImage = getString(tokens, 2, true);
    return true;
  }
  if (command == "pair" || command == "last") {
    requireTokens(tokens, 2);
    if (command == "last" && m_pLastPiece) QTHROW(Qel::FatalErrorException, "Memory : only one Last card is allowed");
    const String image = getString(tokens, 1, true);
    const String matched = tokens.size() > 2 ? getString(tokens, 2, true) : String();
    if (command == "pair") {
      m_nPieceCount += 2;
      m_nPairsTotal += 1;
      makePiece(image, matched);
      makePiece(image, matched);
    } else {
      m_nPieceCount += 1;
      // The last card counts as a pair of its own: three Pair lines and a Last line give a total
      // of 4. The checks in onBeginMode and onUpdate allow for this extra one.
      m_nPairsTotal += 1;
      makePiece(image, matched);
      m_pLastPiece = m_lPieces.get(m_lPieces.size() - 1);
    }
    return true;
  }
  if (command == "sfxselect" || command == "sfxcorrect" || command == "sfxwrong") {
    requireTokens(tokens, 2);
    SmartPtr<SoundSample> sample(new SoundSample(getString(tokens, 1, true).getChars()));
    if (command == "sfxselect")
      m_pSfxSelect = sample;
    else if (command == "sfxcorrect")
      m_pSfxCorrect = sample;
    else
      m_pSfxWrong = sample;
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

MemoryPiece* PuzzleMemory::findPieceAt(const Point& p) {
  QTRACE();
  for (int i = 0; i < m_lPieces.size(); ++i) {
    MemoryPiece* piece = m_lPieces[i];
    // Found cards may still have a cover on the table, and skipping them keeps it from being
    // opened again.
    if (piece->bFound) continue;
    if (m_bClickInsideContents ? piece->pCover->hitTestBounds(p) : piece->pCover->hitTestPixels(p, 0)) return piece;
  }
  return nullptr;
}

// An open cover moves to a layer above the picture, so the picture shows only where that cover
// lets it through. hidePiece has to undo the same branch.
void PuzzleMemory::revealPiece(MemoryPiece* piece) {
  QTRACE();
  if (m_sCoverOpenImage.length() == 0) {
    piece->pCover->setVisible(false);
  } else {
    piece->pCover->setImage(getImage(m_sCoverOpenImage.getChars()));
    piece->pCover->setLayer(OPEN_COVER_LAYER);
  }
  piece->pPicture->setVisible(true);
  m_pSfxSelect->play();
}

void PuzzleMemory::hidePiece(MemoryPiece* piece) {
  QTRACE();
  if (m_sCoverOpenImage.length() == 0) {
    piece->pCover->setVisible(true);
  } else {
    piece->pCover->setImage(getImage(m_sCoverImage.getChars()));
    piece->pCover->setLayer(COVER_LAYER);
  }
  piece->pPicture->setVisible(false);
}

// m_bRemoveCovers makes a difference only with an open cover image: without one, revealPiece has
// already hidden both covers. With one and the flag off, the open covers stay on the table.
void PuzzleMemory::matchPair(MemoryPiece* a, MemoryPiece* b) {
  QTRACE();
  a->bFound = b->bFound = true;
  a->pPicture->setVisible(false);
  b->pPicture->setVisible(false);
  if (m_bRemoveCovers) {
    a->pCover->setVisible(false);
    b->pCover->setVisible(false);
  }
}

bool PuzzleMemory::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  // In states 2 and 3 the timer decides what comes next, so clicks are refused until it has run
  // out.
  if (button != 1 || (m_nOpenState != 0 && m_nOpenState != 1)) return false;
  MemoryPiece* piece = findPieceAt(Point(static_cast<float>(x), static_cast<float>(y)));
  if (m_nOpenState == 0) {
    if (piece) {
      revealPiece(piece);
      m_pFirstOpen = piece;
      m_nOpenState = 1;
    }
    return true;
  }
  if (piece && piece != m_pFirstOpen) {
    revealPiece(piece);
    m_pSecondOpen = piece;
    m_nOpenState = 2;
    const bool pair = m_pFirstOpen->sName == piece->sName;
    // With a reveal time of 1 second a pair waits 1 second, and a wrong pair waits the larger of 1
    // and 1.5.
    m_pTimer->setDuration(pair ? m_fRevealTime : std::max(m_fRevealTime, WRONG_PAIR_SECONDS), true);
    if (pair) {
      m_pFirstOpen->pPicture->setImage(m_pFirstOpen->pMatchedImage);
      piece->pPicture->setImage(piece->pMatchedImage);
      m_pSfxCorrect->play();
    } else {
      m_pSfxWrong->play();
    }
    return true;
  }
  // A click on the open card itself, or beside all cards, closes it again without counting as a
  // try.
  hidePiece(m_pFirstOpen);
  m_nOpenState = 0;
  return true;
}

void PuzzleMemory::onUpdate(float dt) {
  QTRACE();
  if (m_nOpenState == 3) {
    // After the report the timer is gone and nothing more is reported.
    if (!m_bEnded && m_pTimer) {
      const bool over = m_pTimer->advance(dt);
      turnLastPiece(m_pTimer->getElapsed());
      if (over) {
        // The timer is dropped before the report, so the test above stops a second one.
        m_pTimer = SmartPtr<Timer>();
        onCallback(ID_SOLVED, 0);
      }
    }
  } else if (m_nOpenState == 2 && m_pTimer->advance(dt)) {
    if (m_pFirstOpen->sName == m_pSecondOpen->sName) {
      matchPair(m_pFirstOpen, m_pSecondOpen);
      ++m_nPairsFound;
      // With a total of 4, this holds when the third pair is found, and only the last card
      // remains.
      if (m_nPairsTotal == m_nPairsFound + 1) {
        // The last card turns over before the final pause.
        m_nOpenState = 3;
        // One timer covers both the turn and the pause: 0.5 + 1 = 1.5 seconds with the default
        // reveal time.
        m_pTimer = new Timer(TURN_SECONDS + m_fRevealTime, 0);
        turnLastPiece(0.0f);
      } else {
        m_nOpenState = 0;
      }
    } else {
      hidePiece(m_pFirstOpen);
      hidePiece(m_pSecondOpen);
      m_nOpenState = 0;
    }
  }
  PuzzleMode::onUpdate(dt);
}
