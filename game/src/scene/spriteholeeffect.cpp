/*
 * Covers a scene with sprites cut from one image, leaving an opening around a centre point. Each
 * mouse move while enabled sets the centre and calls refresh(), which computes the bands and
 * fill-ins and passes them to addPiece(). Pieces from the previous cut are reused in list order,
 * and any surplus is removed when refresh() ends. The owner mode is held as a plain pointer and
 * used up to the destructor, so it must outlive the effect.
 */
#include "scene/spriteholeeffect.h"

#include <algorithm>

#include "core/gameapp.h"
#include "core/scriptreader.h"
#include "hmcursormanager.h"
#include "qel2/error.h"
#include "qel2/resource.h"
#include "scene/scenelinks.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

const char* const kCursorContext = "HMSpriteHole";

void setCursorContext(bool on) {
  HMCursorManager* cursors = getCursorManager();
  // Without a cursor manager, or if it lacks this context, the call does nothing.
  if (cursors && cursors->hasContext(kCursorContext)) cursors->setContext(kCursorContext, on);
}

}  // namespace

SceneLinks& getSceneLinks() {
  // One shared instance, created on first use and returned by reference, so a hook set by one
  // caller is seen by all.
  static SceneLinks links;
  return links;
}

SpriteHoleEffect::SpriteHoleEffect(GameMode* owner, SmartPtr<Sprite> cover, SmartPtr<Sprite> holeFrame,
                                   const char* rectFile)
    : m_pCover(cover),
      m_nHoleWidth(0),
      m_nHoleHeight(0),
      m_pOwner(owner),
      m_bEnabled(true),
      m_rCursorArea(0, 680, 1024, 768) {
  QTRACE();
  setCursorContext(true);
  readRects(rectFile);
  // No cut is made here; pieces first appear with refresh() or a mouse move.
  setHoleSprite(holeFrame);
}

SpriteHoleEffect::~SpriteHoleEffect() {
  removePieces();
  if (m_pHoleSprite && m_pOwner->hasSprite(m_pHoleSprite)) m_pOwner->removeSprite(m_pHoleSprite);
  setCursorContext(false);
}

void SpriteHoleEffect::setHoleSprite(SmartPtr<Sprite> frame) {
  QTRACE();
  m_pHoleSprite = frame;
  if (!frame) return;
  // Centring the insertion point lets the frame take the mouse position directly and line up with
  // the hole, which is computed as centre plus and minus half its size.
  if (frame->getImage()) frame->getImage()->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
  m_pOwner->addSprite(frame);
  m_nHoleWidth = frame->getWidth();
  m_nHoleHeight = frame->getHeight();
}

List<Rect> SpriteHoleEffect::parseRects(Qel::TokenFileReader& reader) {
  List<Rect> rects;
  reader.forEachLine([&rects](const Qel::TokenLine& lTokens) {
    if (lTokens[0].lower() != "rect")
      QTHROWF(Qel::FatalErrorException, "Unknown command '%s'", lTokens[0].getChars());
    ScriptReader::requireTokens(lTokens, 5);
    rects.add(Rect(Qel::stringToInt(lTokens[1].getChars()), Qel::stringToInt(lTokens[2].getChars()),
                   Qel::stringToInt(lTokens[3].getChars()), Qel::stringToInt(lTokens[4].getChars())));
  });
  return rects;
}

void SpriteHoleEffect::readRects(const char* fileName) {
  QTRACE();
  m_lRects.clear();
  String text = GameApp::getInstance()->getResource(fileName)->toString();
  // The reader works on this string's characters, so text must live until parsing ends.
  Qel::TokenFileReader reader(text.getChars());
  reader.setName(fileName);
  m_lRects = parseRects(reader);
}

void SpriteHoleEffect::removePieces() {
  if (m_lPieces.isEmpty()) return;
  m_pOwner->removeSprites(m_lPieces);
  m_lPieces.clear();
}

void SpriteHoleEffect::addPiece(SmartPtr<Image> image, int x, int y) {
  // A piece of the last cut still on the mode is used again: a new sprite
  // costs many times the cut itself, and the darkness is cut every frame.
  const int layer = m_pCover->getLayer();
  // New sprites are appended only once the old ones run out, so the first m_nUsed entries are
  // exactly the current cut.
  if (m_pReuse) {
    Sprite* piece = m_pReuse->value.get();
    m_pReuse = m_pReuse->next;
    ++m_nUsed;
    piece->setImage(image);
    piece->setPositionInts(x, y);
    if (piece->getLayer() != layer) piece->setLayer(layer);
    return;
  }
  ++m_nUsed;
  SmartPtr<Sprite> piece(new Sprite(image, x, y, layer));
  m_pOwner->addSprite(piece);
  m_lPieces.add(piece);
}

void SpriteHoleEffect::refresh() {
  QTRACE();
  // The pieces of the last cut serve the new one; what is left over leaves
  // the mode at the end.
  m_pReuse = m_lPieces.isEmpty() ? nullptr : m_lPieces.getNode(0);
  m_nUsed = 0;
  // The destructor runs on every way out, early returns and exceptions included. After 7 old
  // pieces and 5 new ones, the last 2 go; if nothing was cut, all go.
  struct Leftovers {
    SpriteHoleEffect* self;
    ~Leftovers() {
      self->m_pReuse = nullptr;
      while (self->m_lPieces.size() > self->m_nUsed) {
        SmartPtr<Sprite> unused = self->m_lPieces.removeAt(self->m_lPieces.size() - 1);
        self->m_pOwner->removeSprite(unused);
      }
    }
  } leftovers{this};
  if (!m_pCover || !m_pCover->getImage()) return;
  SmartPtr<Image> image = m_pCover->getImage();
  const Point position = m_pCover->getPosition();
  const int coverX = static_cast<int>(position.x);
  const int coverY = static_cast<int>(position.y);
  const int insX = image->getInsX();
  const int insY = image->getInsY();
  const int cx = static_cast<int>(m_ptCentre.x);
  const int cy = static_cast<int>(m_ptCentre.y);
  // Everything below is in the cover image's canvas; the pieces go to the
  // screen at base + their canvas corner.
  const int baseX = coverX - insX;
  const int baseY = coverY - insY;
  // With base 0, centre (400, 300) and a 200 by 160 hole, the edges are 300, 500, 220 and 380.
  const int left = cx - m_nHoleWidth / 2 - baseX;
  const int right = cx + m_nHoleWidth / 2 - baseX;
  const int top = cy - m_nHoleHeight / 2 - baseY;
  const int bottom = cy + m_nHoleHeight / 2 - baseY;
  Rect data = image->getDataRect();
  // Adding the insertion point moves the data rectangle into canvas coordinates, where the hole's
  // edges already are.
  const Rect stored(data.left + insX, data.top + insY, data.right + insX, data.bottom + insY);
  if (!m_bEnabled) return;
  // Only the stored pixels are cut; what is left empty makes no piece.
  auto cut = [&](int l, int t, int r, int b) {
    l = std::max(l, stored.left);
    t = std::max(t, stored.top);
    r = std::min(r, stored.right);
    b = std::min(b, stored.bottom);
    if (l >= r || t >= b) return;
    addPiece(image->copyRect(Rect(l, t, r, b, false), false), baseX + l, baseY + t);
  };
  // The top and bottom bands take the full width; the side bands only fill the height between
  // them, so they do not overlap.
  if (top > stored.top) cut(stored.left, stored.top, stored.right, top);
  if (bottom < stored.bottom) cut(stored.left, bottom, stored.right, stored.bottom);
  if (left > stored.left) cut(stored.left, top, left, bottom);
  if (right < stored.right) cut(right, top, stored.right, bottom);
  for (int i = 0; i < m_lRects.size(); ++i) {
    const Rect& r = m_lRects[i];
    // Fill-ins are offsets from the centre: (-100, -80, -80, -60) around (400, 300) darkens (300,
    // 220, 320, 240), a corner of the hole above.
    cut(r.left + cx - baseX, r.top + cy - baseY, r.right + cx - baseX, r.bottom + cy - baseY);
  }
}

void SpriteHoleEffect::onMouseMove(int x, int y) {
  QTRACE();
  if (!m_bEnabled) return;
  const SceneLinks& links = getSceneLinks();
  // The HUD hook may be unset; the fixed strip then decides alone.
  const bool over = (links.hudContainsPoint && links.hudContainsPoint(x, y)) || m_rCursorArea.contains(x, y);
  if (m_pHoleSprite) m_pHoleSprite->setPositionInts(x, y);
  GameApp* app = GameApp::getInstance();
  if (over && !app->isCursorShown())
    app->showCursor(true);
  else if (!over && app->isCursorShown())
    app->showCursor(false);
  m_ptCentre = Point(static_cast<float>(x), static_cast<float>(y));
  refresh();
}

void SpriteHoleEffect::setEnabled(bool on) {
  QTRACE();
  if (on == m_bEnabled) return;
  // Set before refresh(), which reads it and cuts nothing while off. Switching on cuts around the
  // last centre, since mouse moves are ignored meanwhile.
  m_bEnabled = on;
  if (!on) {
    setCursorContext(false);
    removePieces();
    refresh();
    if (m_pHoleSprite) m_pHoleSprite->setVisible(false);
  } else {
    setCursorContext(true);
    refresh();
    if (m_pHoleSprite) m_pHoleSprite->setVisible(true);
  }
}
