/*
 * Shows part of an image by cutting a rectangle out of it and setting the piece as the sprite's
 * image. Each update moves a measure of how much shows, an edge, a timer or a row count, turns it
 * into whole pixels and hands it to a helper that cuts the piece. The helper also sets the piece's
 * insertion point, so its pixels stay where they belong in the full picture. Controllers start
 * through onStart, which shows the first piece or records the sprite's place and image, and update
 * returns true once the end is reached.
 */
#include "anim/cuttingcontrollers.h"

#include "core/gamemode.h"
#include "platform/resourceservices.h"
#include "qel2/error.h"
#include "qel2/trace.h"

using Qel::SmartPtr;

namespace {

void checkDirection(int direction) {
  if (direction < 0 || direction > 3) QTHROWF(Qel::FatalErrorException, "Unsupported direction %d", direction);
}

}  // namespace

// Reveal.

SCReveal::SCReveal(int direction, float speed, const char* imageName)
    : m_iDirection(direction), m_fSpeed(speed), m_pImage(getResourceServices()->getImage(imageName)) {
  QTRACE();
  // Must come before the direction is used as an index into the four-entry table below.
  checkDirection(direction);
  Rect r = m_pImage->getDataRect();
  m_iTop = r.top;
  m_iLeft = r.left;
  m_iBottom = r.bottom;
  m_iRight = r.right;
  m_pImage->getInsPointXY(m_iInsX, m_iInsY);
  m_iSign = direction == FROM_BOTTOM || direction == FROM_RIGHT ? -1 : 1;
  // The table follows the order of the direction constants. The sides are relative to the
  // insertion point: with top -20 and bottom 30, FROM_BOTTOM starts the edge at 30 and moves it up
  // to -20.
  static const int SCReveal::*const starts[] = {&SCReveal::m_iBottom, &SCReveal::m_iTop, &SCReveal::m_iLeft,
                                                &SCReveal::m_iRight};
  m_fEdge = static_cast<float>(this->*starts[direction]);
}

// A step of zero leaves the edge in place but still makes update cut a piece, so the sprite does
// not keep its former image until the edge crosses a pixel.
void SCReveal::onStart(const SmartPtr<Sprite>& sprite) { update(0.0f, sprite); }

bool SCReveal::update(float dt, const SmartPtr<Sprite>& sprite) {
  QTRACE();
  int old = static_cast<int>(m_fEdge);
  m_fEdge += static_cast<float>(m_iSign) * dt * m_fSpeed;
  // The side of the stored pixels where the edge stops.
  static const int SCReveal::*const ends[] = {&SCReveal::m_iTop, &SCReveal::m_iBottom, &SCReveal::m_iRight,
                                              &SCReveal::m_iLeft};
  float limit = static_cast<float>(this->*ends[m_iDirection]);
  // The sign decides which side of the limit counts as past it. An overshoot is pulled back to the
  // limit, so the last piece ends exactly at the side of the stored pixels.
  bool done = m_iSign < 0 ? m_fEdge <= limit : m_fEdge >= limit;
  if (done) m_fEdge = limit;
  // A move from 12.3 to 12.9 stays on pixel 12 and cuts nothing.
  if (static_cast<int>(m_fEdge) != old || dt == 0.0f) showPiece(sprite.get());
  return done;
}

void SCReveal::showPiece(Sprite* sprite) {
  QTRACE();
  int e = static_cast<int>(m_fEdge);
  Rect r;
  Point ins;
  const float left = static_cast<float>(m_iLeft);
  const float top = static_cast<float>(m_iTop);
  switch (m_iDirection) {
    case FROM_BOTTOM:
      r = Rect(m_iLeft, e, m_iRight, m_iBottom);
      // The insertion point is counted from the piece's own corner. With the edge at 12 the piece
      // begins 12 pixels below the point, so the point's y in the piece is -12.
      ins = Point(-left, -m_fEdge);
      break;
    case FROM_TOP:
      r = Rect(m_iLeft, m_iTop, m_iRight, e);
      // The top left corner stays fixed here and for FROM_LEFT; only the far side moves.
      ins = Point(-left, -top);
      break;
    case FROM_LEFT:
      r = Rect(m_iLeft, m_iTop, e, m_iBottom);
      ins = Point(-left, -top);
      break;
    default:
      r = Rect(e, m_iTop, m_iRight, m_iBottom);
      ins = Point(-m_fEdge, -top);
      break;
  }
  // The rectangle is relative to the insertion point; the cut takes canvas
  // coordinates.
  r.offset(m_iInsX, m_iInsY);
  SmartPtr<Image> piece = m_pImage->copyRect(r, false);
  piece->setInsPoint(ins);
  sprite->setImage(piece);
}

// Wipe.

SCWipe::SCWipe(int direction, bool split, float duration, bool removeAtEnd)
    : m_iDirection(direction), m_bSplit(split), m_bRemoveAtEnd(removeAtEnd) {
  checkDirection(direction);
  setTimerFlags(Timer::CLAMP);
  timer().setDuration(duration, true);
}

void SCWipe::onStart(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  // Later updates work from these starting values, not from the sprite's current state, which the
  // wipe itself changes.
  m_iHeight = sprite->getHeight();
  m_iWidth = sprite->getWidth();
  m_iX = sprite->getX();
  m_iY = sprite->getY();
  m_pImage = sprite->getImage();
  // A sprite without an image leaves m_pImage null, which update takes as finished.
  if (!m_bSplit || !m_pImage) return;
  Rect kept;
  Rect other;
  if (m_iDirection <= 1) {
    // Directions 0 and 1 split by height: of 100 rows, 0 to 50 stay on this sprite and 50 to 100
    // go to the second.
    int half = m_iHeight / 2;
    kept = Rect(0, 0, m_iWidth, half);
    other = Rect(0, half, m_iWidth, m_iHeight);
  } else {
    int half = m_iWidth / 2;
    kept = Rect(0, 0, half, m_iHeight);
    other = Rect(half, 0, m_iWidth, m_iHeight);
  }
  showPiece(sprite.get(), kept);
  // Placed at its half's corner, as showPiece requires, so the two halves together look like the
  // uncut picture.
  m_pSecond = new Sprite(SmartPtr<Image>(), m_iX + other.left, m_iY + other.top, sprite->getLayer());
  showPiece(m_pSecond.get(), other);
  if (GameMode* mode = sprite->getOwnerMode()) mode->addSprite(m_pSecond);
}

bool SCWipe::update(float dt, const SmartPtr<Sprite>& sprite) {
  QTRACE();
  // Null when onStart has not run or found no image. There is nothing to cut, but end still runs
  // so that a requested removal takes place.
  if (!m_pImage) {
    end(sprite);
    return true;
  }
  advanceTimer(dt);
  // The share still visible: at progress 0.25, 80 rows leave 60.
  float q = 1.0f - timer().getProgress();
  if (!m_bSplit) {
    int shownH = static_cast<int>(static_cast<float>(m_iHeight) * q);
    int shownW = static_cast<int>(static_cast<float>(m_iWidth) * q);
    switch (m_iDirection) {
      case 0: showPiece(sprite.get(), Rect(0, 0, m_iWidth, shownH)); break;
      case 1:
        // The sprite moves down by the rows already gone, so the rest stays still on screen. With
        // 60 of 80 rows left it stands 20 lower and shows rows 20 to 80.
        sprite->setPositionInts(m_iX, m_iY + m_iHeight - shownH);
        showPiece(sprite.get(), Rect(0, m_iHeight - shownH, m_iWidth, m_iHeight));
        break;
      case 2: showPiece(sprite.get(), Rect(0, 0, shownW, m_iHeight)); break;
      default:
        sprite->setPositionInts(m_iX + m_iWidth - shownW, m_iY);
        showPiece(sprite.get(), Rect(m_iWidth - shownW, 0, m_iWidth, m_iHeight));
        break;
    }
  } else if (m_iDirection <= 1) {
    // Each half shrinks from half the height, this one keeping its top rows and the second its
    // bottom rows. m_pSecond is set here, since onStart makes it whenever a split wipe has an
    // image.
    int shown = static_cast<int>(static_cast<float>(m_iHeight / 2) * q);
    showPiece(sprite.get(), Rect(0, 0, m_iWidth, shown));
    m_pSecond->setPositionInts(m_iX, m_iY + m_iHeight - shown);
    showPiece(m_pSecond.get(), Rect(0, m_iHeight - shown, m_iWidth, m_iHeight));
  } else {
    int shown = static_cast<int>(static_cast<float>(m_iWidth / 2) * q);
    showPiece(sprite.get(), Rect(0, 0, shown, m_iHeight));
    m_pSecond->setPositionInts(m_iX + m_iWidth - shown, m_iY);
    showPiece(m_pSecond.get(), Rect(m_iWidth - shown, 0, m_iWidth, m_iHeight));
  }
  if (!timer().isExpired()) return false;
  end(sprite);
  return true;
}

void SCWipe::showPiece(Sprite* sprite, const Rect& r) {
  QTRACE();
  SmartPtr<Image> piece = m_pImage->copyRect(r, false);
  // The image's own insertion point, so the piece's corner lands where it
  // sits in the whole picture.
  piece->setInsPointXY(m_pImage->getInsX(), m_pImage->getInsY());
  sprite->setImage(piece);
}

// Does not put the full image back: a sprite that is not removed keeps its last piece.
void SCWipe::end(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  if (m_bRemoveAtEnd) removeFromOwnerMode(sprite);
  if (m_pSecond) removeFromOwnerMode(m_pSecond);
}

// Vertical progress.

SCVerticalProgress::SCVerticalProgress(int target, float speed, const char* imageName)
    : m_iTarget(target), m_fSpeed(speed), m_pImage(getResourceServices()->getImage(imageName)) {}

// Starts from zero rows again, so progress set before the start is lost.
void SCVerticalProgress::onStart(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  m_fShown = 0.0f;
  showRows(sprite.get(), 0);
}

bool SCVerticalProgress::update(float dt, const SmartPtr<Sprite>& sprite) {
  QTRACE();
  float old = m_fShown;
  m_fShown += m_fSpeed * dt;
  // The clamp makes the exact comparison in the return reliable, as both sides then come from the
  // same conversion.
  if (m_fShown > static_cast<float>(m_iTarget)) m_fShown = static_cast<float>(m_iTarget);
  if (static_cast<int>(old) != static_cast<int>(m_fShown)) showRows(sprite.get(), static_cast<int>(m_fShown));
  return m_fShown == static_cast<float>(m_iTarget);
}

bool SCVerticalProgress::finish(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  m_fShown = static_cast<float>(m_iTarget);
  // The sprite gets its own Image object, so m_pImage is not the one it holds.
  sprite->setImage(m_pImage->clone(false));
  return true;
}

void SCVerticalProgress::setProgress(float fraction) {
  if (fraction < 0.0f) fraction = 0.0f;
  if (fraction > 1.0f) fraction = 1.0f;
  // With a target of 80, a fraction of 0.25 gives 20 rows.
  m_fShown = static_cast<float>(m_iTarget) * fraction;
}

float SCVerticalProgress::getProgress() const {
  return m_iTarget > 0 ? m_fShown / static_cast<float>(m_iTarget) : 1.0f;
}

void SCVerticalProgress::showRows(Sprite* sprite, int rows) {
  QTRACE();
  int w = m_pImage->getWidth();
  int h = m_pImage->getHeight();
  // For 20 rows of a 50-row image this takes rows 30 to 50. The insertion point's y then drops by
  // 30, because the piece's top lies 30 rows further down.
  SmartPtr<Image> piece = m_pImage->copyRect(Rect(0, h - rows, w, h), false);
  // The lowest rows stay at the bottom of the picture.
  piece->setInsPointXY(m_pImage->getInsX(), m_pImage->getInsY() + rows - h);
  sprite->setImage(piece);
}
