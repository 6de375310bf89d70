// The theme's composed pictures: button images, frame images and frame
// tables. Composed pictures are drawn with the compositing blit, so that a
// picture with alpha keeps the coverage of what is drawn into it.
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "qel2/error.h"
#include "qel2/random.h"
#include "qel2/trace.h"
#include "ui/theme.h"
#include "ui/uitable.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

// Each row runs along its edge from start to end: left to right when horizontal, top to bottom
// when vertical. The layout, drawing and table code read parts by position (0 and 4 corners, 1 and
// 3 sides, 2 middle), so the order must hold. Neighbouring edges name the same corner, as FRAME_UL
// does for top and left.
const Theme::Edge Theme::kTopEdge = {false, {FRAME_UL, FRAME_TL, FRAME_TOP, FRAME_TR, FRAME_UR}};
const Theme::Edge Theme::kBottomEdge = {false, {FRAME_LL, FRAME_BL, FRAME_BOTTOM, FRAME_BR, FRAME_LR}};
const Theme::Edge Theme::kLeftEdge = {true, {FRAME_UL, FRAME_LT, FRAME_LEFT, FRAME_LB, FRAME_LL}};
const Theme::Edge Theme::kRightEdge = {true, {FRAME_UR, FRAME_RT, FRAME_RIGHT, FRAME_RB, FRAME_LR}};

namespace {

// Indexed by the FRAME_ enum for error texts, so a part added or moved there needs the same change
// here.
const char* const kPartNames[FRAME_PART_COUNT] = {"top", "bottom", "left", "right", "ul", "ur", "ll", "lr", "lt",
                                                  "lb",  "rt",     "rb",   "tl",    "tr", "bl", "br", "back"};

// A missing piece counts as length 0, which lets the layout add up optional parts without testing
// each one.
int extentOf(const SmartPtr<Image>& image, bool vertical) { return notNULL(image) ? image->getExtent(vertical) : 0; }

// A part the layout cannot do without.
const SmartPtr<Image>& requirePart(FrameStyle* pStyle, const char* styleName, int part) {
  if (isNULL(pStyle->lFramePart[part]))
    QTHROWF(Qel::FatalErrorException, "Frame style '%s' has no '%s' part", styleName, kPartNames[part]);
  // The reference points into the style itself, so it must not outlive the style.
  return pStyle->lFramePart[part];
}

// Guards extents that the callers divide by or step their loops with: a zero would cause a
// division by zero or a loop that makes no progress.
void requireExtent(int extent, const char* styleName, int part) {
  if (extent <= 0)
    QTHROWF(Qel::FatalErrorException, "Frame style '%s': the '%s' part has no extent", styleName, kPartNames[part]);
}

GameApp* app() { return GameApp::getInstance(); }

// Adds a piece's sprite in a new cell (a new row on a vertical edge).
void addPiece(Table* table, bool vertical, const SmartPtr<Image>& piece) {
  // Vertical edges stack one piece per row, horizontal ones put one piece per cell in a single
  // row.
  if (vertical)
    table->addRow();
  else
    table->addCell(1);
  table->addItem(SmartPtr<IVisualObject>(new Sprite(piece, 0, 0, 0)), 0x09);
}

// The first `extent` columns (rows when vertical) of the piece, or the last
// ones with fromEnd.
SmartPtr<Image> slicePiece(const SmartPtr<Image>& piece, bool vertical, int extent, bool fromEnd) {
  // The cut runs along the edge and leaves the thickness whole. For a piece 30 long and an extent
  // of 10, fromEnd copies from 20 to 30, otherwise from 0 to 10.
  if (vertical) return piece->copyRegion(0, fromEnd ? piece->getHeight() - extent : 0, piece->getWidth(), extent, false);
  return piece->copyRegion(fromEnd ? piece->getWidth() - extent : 0, 0, extent, piece->getHeight(), false);
}

}  // namespace

// ---------------------------------------------------------------------------
// Button images

SmartPtr<Image> Theme::createButtonImage(const char* text, int state, int width, const char* style) {
  // Looks up the finished button first, then its text picture, and composes just what the image
  // cache lacks. The text comes from an image if one exists, else from the state's font. It is
  // then drawn over a background that is stretched by tiling or used at its own size.
  QTRACE();
  const char* styleName = style ? style : "";
  if (!hasButtonStyle(style)) QTHROWF(Qel::FatalErrorException, "Unknown button style '%s'", styleName);
  QASSERT(state >= 0 && state < BUTTON_STATE_COUNT);
  ButtonStyle* bs = getButtonStyle(style);
  GameApp* a = app();
  const char* rawText = text ? text : "";
  // The lower-cased text serves as a string key. If the application has such a string, its value
  // replaces the key and so decides which prefixed text image is looked for below.
  String textKey = String(rawText).lower();
  if (a->hasString(textKey.getChars())) textKey = a->getString(textKey.getChars());

  // A style that cannot resize ignores the wanted width, so requests of every width share one
  // cache entry under -1.
  const int nameWidth = bs->resize ? width : -1;
  const String name =
      String::format("%s::Btn::%s::%s_%d_%d", fileName.getChars(), styleName, rawText, nameWidth, state);
  if (a->isImageCached(name.getChars())) return a->getImage(name.getChars());

  SmartPtr<Image> background = bs->stateImage[state];
  if (isNULL(background))
    QTHROWF(Qel::FatalErrorException, "Button style '%s' has no image for state %d", styleName, state);

  // The text picture is cached under the button's full name, so it is kept separately for each
  // state and width, which matters because each state can have its own font.
  const String textName = String("Txt::") + name;
  SmartPtr<Image> textImage;
  if (a->isImageCached(textName.getChars())) {
    textImage = a->getImage(textName.getChars());
  } else {
    SmartPtr<Image> picture;
    // Order of preference: the image named by prefix and translated key, then an image named by
    // the raw text, then text drawn with the font. Empty text skips the second step.
    const String prefixed = textPrefix + textKey;
    if (a->imageExists(prefixed.getChars())) {
      picture = a->getImage(prefixed.getChars());
    } else if (*rawText && a->imageExists(rawText)) {
      picture = a->getImage(rawText);
    } else {
      const String& fontName = bs->fontName[state];
      // The state's font is cloned before use; an empty font name selects "Theme::Button".
      SmartPtr<Font> font = getFont(fontName.length() > 0 ? fontName.getChars() : "Theme::Button")->clone();
      const char* shown = a->hasString(rawText) ? a->getString(rawText) : rawText;
      int w = font->getTextWidth(shown);
      // Empty text measures 0 wide, so the width is raised to 1 to keep a real image to draw into
      // and register.
      picture = a->createImage(w > 0 ? w : 1, 2 * font->getLineHeight(), true);
      font->drawText(picture, picture->getBounds(), shown);
    }
    // The insertion point is changed on a clone, because the picture may be an image that others
    // fetch by the same name.
    textImage = picture->clone(false);
    // With the insertion point in its middle, the text can be centred later by blitting it at the
    // centre of the button.
    textImage->setInsPointXY(textImage->getWidth() / 2, textImage->getHeight() / 2);
    a->registerImage(textName.getChars(), textImage, false);
  }
  // Dimming for the disabled state is done on a second clone, since textImage is already
  // registered for reuse.
  SmartPtr<Image> text2 = textImage->clone(false);
  if (state == BUTTON_DISABLED) {
    if (text2->hasAlpha()) {
      text2->multiplyAlpha(128);
    } else {
      // An image without alpha has no per-pixel coverage to scale, so the whole surface gets the
      // alpha. It must first stop sharing its surface, or the setting would reach the registered
      // text picture as well.
      text2->materializeShared();
      text2->setSurfaceAlpha(128);
    }
  }

  const int bgW = background->getWidth(), bgH = background->getHeight();
  const int textW = textImage->getWidth();
  SmartPtr<Image> picture;
  if (bs->resize) {
    const int capL = bs->capLeft, capR = bs->capRight;
    // m is the width of the strip between the caps. It is both the tiling step and a divisor, so
    // it has to be positive.
    const int m = bgW - capL - capR;
    if (m <= 0)
      QTHROWF(Qel::FatalErrorException, "Button style '%s': caps of %d and %d leave no middle in a %d wide image",
              styleName, capL, capR, bgW);
    // Width -1 means the text plus padding on both sides; a given width is taken without padding.
    int W = width == -1 ? textW + 2 * bs->textPadding : width;
    if (bs->tileCenter) {
      // Makes the middle a whole number of tiles: round up, then drop one if the rest still holds
      // the text. With caps of 10 and 10, m 30, text 45 and padding 20, W starts at 85 and inner
      // is 65, giving n = 3. Two tiles (60) still hold 45, so n = 2 and W = 80. An explicit width
      // is adjusted the same way, so the result can be narrower than asked.
      const int inner = W - capL - capR;
      int n = inner > 0 ? (inner + m - 1) / m : 0;
      if ((n - 1) * m >= textW) --n;
      if (n < 0) n = 0;
      W = n * m + capL + capR;
    }
    if (W < 1) W = 1;
    picture = a->createImage(W, bgH, background->hasAlpha());
    const Rect middle(capL, 0, bgW - capR, bgH);
    // The last tile may run past the middle into the right cap's place, so the caps are drawn
    // after it. With W 100, caps of 10 and m 30, tiles start at 10, 40 and 70, and the last one
    // ends at 100 instead of 90.
    for (int x = capL; x < W - capR; x += m) picture->blitRect(background.get(), middle, x, 0);
    if (capL > 0) picture->blitRect(background.get(), Rect(0, 0, capL, bgH), 0, 0);
    if (capR > 0) picture->blitRect(background.get(), Rect(bgW - capR, 0, bgW, bgH), W - capR, 0);
  } else {
    // Without resizing, the picture widens just enough for longer text. The background keeps its
    // size and is centred, leaving the extra width at both ends undrawn.
    const int W = bgW > textW ? bgW : textW;
    picture = a->createImage(W, bgH, background->hasAlpha());
    picture->blit(background.get(), (W - bgW) / 2, 0);
  }
  // The offsets move the text away from the centre for each state, for instance to shift it while
  // the button is pushed.
  picture->blit(text2.get(), picture->getWidth() / 2 + bs->textOffsetX[state],
                picture->getHeight() / 2 + bs->textOffsetY[state]);
  a->registerImage(name.getChars(), picture, false);
  return a->getImage(name.getChars());
}

// ---------------------------------------------------------------------------
// Frame layout

void Theme::layoutFrameEdge(FrameStyle* pStyle, const char* styleName, const Edge& edge, int wanted, int& length,
                            int& sides, int& middles) {
  // Finds how many pieces fill an edge at least `wanted` long. If the middle or a side is fixed,
  // length grows in whole pieces and may exceed the wish; otherwise length stays as wanted and the
  // middle is tiled to cover it. `sides` counts both ends together and is therefore even.
  QTRACE();
  const bool bIsY = edge.vertical;
  const int nLCorner = edge.parts[0], nLSide = edge.parts[1], nMid = edge.parts[2], nRSide = edge.parts[3],
            nRCorner = edge.parts[4];
  sides = middles = 0;
  if (pStyle->bFrameFixed[nMid] || pStyle->bFrameFixed[nLSide] || pStyle->bFrameFixed[nRSide]) {
    QASSERT(notNULL(pStyle->lFramePart[nLCorner]));
    QASSERT(notNULL(pStyle->lFramePart[nRCorner]));
    QASSERT(isNULL(pStyle->lFramePart[nLSide]) == isNULL(pStyle->lFramePart[nRSide]));
    QASSERT(pStyle->bFrameFixed[nLSide] == pStyle->bFrameFixed[nRSide]);
    if (pStyle->bFrameFixed[nLSide]) QASSERT(pStyle->bFrameFixed[nMid] || isNULL(pStyle->lFramePart[nMid]));
    // Index 0 holds the width and 1 the height, so bIsY picks the extent along the edge.
    const int lSide1Size[2] = {extentOf(pStyle->lFramePart[nLSide], false), extentOf(pStyle->lFramePart[nLSide], true)};
    const int lSide2Size[2] = {extentOf(pStyle->lFramePart[nRSide], false), extentOf(pStyle->lFramePart[nRSide], true)};
    // Sides are added in pairs of equal length; this keeps the middle piece centred.
    QASSERT(lSide1Size[bIsY] == lSide2Size[bIsY]);
    const bool hasSides = notNULL(pStyle->lFramePart[nLSide]);
    const bool hasMid = notNULL(pStyle->lFramePart[nMid]);
    const int midExtent = extentOf(pStyle->lFramePart[nMid], bIsY);
    length = extentOf(pStyle->lFramePart[nLCorner], bIsY) + extentOf(pStyle->lFramePart[nRCorner], bIsY);
    // One middle goes in first, if there is one, then pairs of sides; without sides the middle
    // repeats. With corners of 10 and 10, middle 30, sides 8 and wanted 80, length goes 20, 50,
    // 66, 82, giving one middle and four sides. If the corners alone reach the wanted length,
    // nothing is added.
    while (length < wanted) {
      if (!hasSides || (middles == 0 && hasMid)) {
        requirePart(pStyle, styleName, nMid);
        requireExtent(midExtent, styleName, nMid);
        ++middles;
        length += midExtent;
      } else {
        requireExtent(lSide1Size[bIsY], styleName, nLSide);
        sides += 2;
        length += 2 * lSide1Size[bIsY];
      }
    }
    return;
  }
  const int corners = requirePart(pStyle, styleName, nLCorner)->getExtent(bIsY) +
                      requirePart(pStyle, styleName, nRCorner)->getExtent(bIsY);
  const int midExtent = requirePart(pStyle, styleName, nMid)->getExtent(bIsY);
  requireExtent(midExtent, styleName, nMid);
  length = wanted;
  // The division rounds down and the extra tile covers the remainder. Wanted 100 with corners of
  // 20 in total and a middle of 30 gives 80 / 30 + 1 = 3 tiles, 90 long; the overshoot runs under
  // the far corner. Corners longer than the wanted length can make the count negative, hence the
  // clamp.
  middles = (wanted - corners) / midExtent + 1;
  if (middles < 0) middles = 0;
}

// Takes the wanted size in width and height and replaces it with the size the edges produce. Rows
// of counts are top, bottom, left and right; column 0 holds the sides and column 1 the middles.
void Theme::layoutAllEdges(FrameStyle* pStyle, const char* styleName, int& width, int& height, int counts[4][2]) {
  QTRACE();
  int nTopW, nBotW, nLeftH, nRightH;
  layoutFrameEdge(pStyle, styleName, kTopEdge, width, nTopW, counts[0][0], counts[0][1]);
  layoutFrameEdge(pStyle, styleName, kBottomEdge, width, nBotW, counts[1][0], counts[1][1]);
  layoutFrameEdge(pStyle, styleName, kLeftEdge, height, nLeftH, counts[2][0], counts[2][1]);
  layoutFrameEdge(pStyle, styleName, kRightEdge, height, nRightH, counts[3][0], counts[3][1]);
  // Opposite edges may use different pieces but must reach the same length, because the frame has
  // a single width and height.
  QASSERT(nTopW == nBotW);
  QASSERT(nLeftH == nRightH);
  width = nTopW;
  height = nLeftH;
}

// Runs the same layout as the composing methods and discards the counts, so a size fitted here is
// the one they will use.
void Theme::fitFrameSize(int& width, int& height, const char* style) {
  QTRACE();
  int counts[4][2];
  layoutAllEdges(getFrameStyle(style), style ? style : "", width, height, counts);
}

// ---------------------------------------------------------------------------
// Frame images

SmartPtr<Image> Theme::createFrameBackground(int width, int height, FrameStyle* pStyle, const char* styleName) {
  QTRACE();
  const SmartPtr<Image>& back = requirePart(pStyle, styleName, FRAME_BACK);
  const int bw = back->getWidth(), bh = back->getHeight();
  requireExtent(bw < bh ? bw : bh, styleName, FRAME_BACK);
  SmartPtr<Image> image = app()->createImage(width > 0 ? width : 1, height > 0 ? height : 1, pStyle->hasAlpha);
  // Tiles start at the top left; the last column and row may overrun the image edge.
  for (int y = 0; y < height; y += bh)
    for (int x = 0; x < width; x += bw) image->blit(back.get(), x, y);
  return image;
}

void Theme::drawFrameEdge(SmartPtr<Image> target, FrameStyle* pStyle, const Edge& edge, int at, int sides,
                          int middles) {
  QTRACE();
  // Drawing starts behind the first corner, which the caller draws itself. `at` is the fixed
  // position across the edge, pos the moving one along it.
  int pos = extentOf(pStyle->lFramePart[edge.parts[0]], edge.vertical);
  auto draw = [&](int part, int count) {
    for (int i = 0; i < count; ++i) {
      // Each piece is a random variant, while the counts were worked out from lFramePart. Variants
      // need the same extent along the edge as that part, or the run ends short of the far corner
      // or beyond it.
      SmartPtr<Image> piece = Qel::randomElement(pStyle->partVariants[part]);
      if (edge.vertical)
        target->blit(piece.get(), at, pos);
      else
        target->blit(piece.get(), pos, at);
      pos += piece->getExtent(edge.vertical);
    }
  };
  // Half the sides go before the middle and half after: sides = 4 and middles = 1 draw two, one,
  // two.
  draw(edge.parts[1], sides / 2);
  draw(edge.parts[2], middles);
  draw(edge.parts[3], sides / 2);
}

// Walks the list once, wrapping around: three entries with start 2 are tried as 2, 0, 1. Entries
// with ignoreSize fit any frame. Returns null if the list is empty or nothing fits; the style
// keeps ownership of the result.
Decoration* Theme::chooseDecoration(const List<Decoration*>& list, int width, int height) {
  // Must come before the random start and the modulo, which need at least one entry.
  if (list.isEmpty()) return nullptr;
  const int count = list.size();
  const int start = random.getInt(0, count - 1);
  for (int k = 0; k < count; ++k) {
    Decoration* d = list.get((start + k) % count);
    if (d->ignoreSize || (d->image->getWidth() <= width && d->image->getHeight() <= height)) return d;
  }
  return nullptr;
}

SmartPtr<Image> Theme::createFrameImage(int width, int height, const char* style) {
  QTRACE();
  const char* styleName = style ? style : "";
  FrameStyle* pStyle = getFrameStyle(style);
  int W = width, H = height;
  int counts[4][2];
  // The layout runs before the cache lookup because the name holds the fitted size, so different
  // wishes that round to one size share a picture.
  layoutAllEdges(pStyle, styleName, W, H, counts);
  GameApp* a = app();
  const String name = String::format("Frm::%s::%dx%d", styleName, W, H);
  if (a->isImageCached(name.getChars())) return a->getImage(name.getChars());

  SmartPtr<Image> image = createFrameBackground(W, H, pStyle, styleName);
  if (hasFrameStyle("") && hasFrameEdges("")) {
    // The lower left corner's height places the whole bottom row, and the upper right corner's
    // width the whole right column.
    const int llH = pStyle->lFramePart[FRAME_LL]->getHeight();
    const int urW = pStyle->lFramePart[FRAME_UR]->getWidth();
    drawFrameEdge(image, pStyle, kTopEdge, 0, counts[0][0], counts[0][1]);
    drawFrameEdge(image, pStyle, kBottomEdge, H - llH, counts[1][0], counts[1][1]);
    drawFrameEdge(image, pStyle, kLeftEdge, 0, counts[2][0], counts[2][1]);
    drawFrameEdge(image, pStyle, kRightEdge, W - urW, counts[3][0], counts[3][1]);
    // Corners come after the edges so that they cover edge tiles that ran too far.
    image->blit(pStyle->lFramePart[FRAME_UL].get(), 0, 0);
    image->blit(pStyle->lFramePart[FRAME_UR].get(), W - urW, 0);
    image->blit(pStyle->lFramePart[FRAME_LL].get(), 0, H - llH);
    image->blit(pStyle->lFramePart[FRAME_LR].get(), W - urW, H - llH);
    // Just the four corner parts are decorated here, each flush with its own corner; decorations
    // of the four edges appear in createFrameTable.
    for (int part = FRAME_UL; part <= FRAME_LR; ++part) {
      Decoration* d = chooseDecoration(pStyle->decorations[part], W, H);
      if (!d) continue;
      const bool right = part == FRAME_UR || part == FRAME_LR;
      const bool bottom = part == FRAME_LL || part == FRAME_LR;
      image->blit(d->image.get(), right ? W - d->image->getWidth() : 0, bottom ? H - d->image->getHeight() : 0);
    }
  }
  // Registering also freezes the random variants and decorations: later calls for this style and
  // size get the same picture while it stays cached.
  a->registerImage(name.getChars(), image, false);
  return image;
}

// ---------------------------------------------------------------------------
// Frame tables

SmartPtr<Image> Theme::cutFramePiece(SmartPtr<Image> piece, int thickness, bool vertical, bool keepStart) {
  if (isNULL(piece)) return piece;
  // Thickness is measured across the edge: the width of a vertical piece, the height of a
  // horizontal one. A piece that is thin enough, or null, is returned as it is.
  const int own = vertical ? piece->getWidth() : piece->getHeight();
  if (own <= thickness) return piece;
  if (vertical)
    return piece->copyRegion(keepStart ? 0 : own - thickness, 0, thickness, piece->getHeight(), false);
  return piece->copyRegion(0, keepStart ? 0 : own - thickness, piece->getWidth(), thickness, false);
}

SmartPtr<Table> Theme::createFrameEdgeTable(GameMode* owner, FrameStyle* pStyle, const char* styleName,
                                            const Edge& edge, int length, int thickness) {
  QTRACE();
  const bool bIsY = edge.vertical;
  const int nLCorner = edge.parts[0], nLSide = edge.parts[1], nMid = edge.parts[2], nRSide = edge.parts[3],
            nRCorner = edge.parts[4];
  // Top and left edges begin at FRAME_UL and keep the start of a piece; bottom and right keep its
  // end. A cut therefore takes away the inner part and leaves the outer rim.
  const bool keepStart = nLCorner == FRAME_UL;
  SmartPtr<Table> table(new Table(owner));
  table->setLayerOffsets(0, 1);

  // The horizontal edges carry the corners; the vertical tables fit between them.
  if (!bIsY) {
    QASSERT(notNULL(pStyle->lFramePart[nLCorner]));
    addPiece(table.get(), bIsY, cutFramePiece(pStyle->lFramePart[nLCorner], thickness, bIsY, keepStart));
  }
  QASSERT(isNULL(pStyle->lFramePart[nLSide]) == isNULL(pStyle->lFramePart[nRSide]));
  QASSERT(pStyle->bFrameFixed[nLSide] == pStyle->bFrameFixed[nRSide]);
  if (pStyle->bFrameFixed[nLSide]) QASSERT(pStyle->bFrameFixed[nMid] || isNULL(pStyle->lFramePart[nMid]));

  // Both corners are subtracted for vertical edges too, since that height is taken by the top and
  // bottom tables.
  int remaining = length - extentOf(pStyle->lFramePart[nLCorner], bIsY) - extentOf(pStyle->lFramePart[nRCorner], bIsY);
  if (remaining < 0) remaining = 0;

  if (isNULL(pStyle->lFramePart[nLSide])) {
    SmartPtr<Image> pMid = cutFramePiece(pStyle->lFramePart[nMid], thickness, bIsY, keepStart);
    QASSERT(notNULL(pMid));
    const int extent = pMid->getExtent(bIsY);
    requireExtent(extent, styleName, nMid);
    // Whole middles first, then a slice for the rest: 70 left with an extent of 30 gives two
    // pieces and a slice of 10.
    for (; remaining >= extent; remaining -= extent) addPiece(table.get(), bIsY, pMid);
    if (remaining > 0) addPiece(table.get(), bIsY, slicePiece(pMid, bIsY, remaining, false));
  } else {
    const SmartPtr<Image>& mid = pStyle->lFramePart[nMid];
    if (notNULL(mid)) remaining -= cutFramePiece(mid, thickness, bIsY, keepStart)->getExtent(bIsY);
    if (remaining < 0) remaining = 0;
    int first = remaining / 2;
    int second = remaining - first;
    const SmartPtr<Image>& side1 = pStyle->lFramePart[nLSide];
    const SmartPtr<Image>& side2 = pStyle->lFramePart[nRSide];
    const int s1 = side1->getExtent(bIsY), s2 = side2->getExtent(bIsY);
    requireExtent(s1, styleName, nLSide);
    requireExtent(s2, styleName, nRSide);
    // The cut piece of the first half lies next to the corner, so whole pieces meet the middle.
    // For a half of 22 and s1 = 8, r is 6: the last 6 of the side piece, then two whole ones.
    const int r = first % s1;
    if (r != 0) addPiece(table.get(), bIsY, slicePiece(side1, bIsY, r, true));
    for (; first >= s1; first -= s1) addPiece(table.get(), bIsY, side1);
    if (notNULL(mid)) addPiece(table.get(), bIsY, mid);
    // Mirrors the first half: whole pieces from the middle outwards, then the start of a side
    // piece next to the far corner.
    for (; second >= s2; second -= s2) addPiece(table.get(), bIsY, side2);
    if (second > 0) addPiece(table.get(), bIsY, slicePiece(side2, bIsY, second, false));
  }

  if (!bIsY) {
    QASSERT(notNULL(pStyle->lFramePart[nRCorner]));
    addPiece(table.get(), bIsY, cutFramePiece(pStyle->lFramePart[nRCorner], thickness, bIsY, keepStart));
  }
  return table;
}

SmartPtr<Table> Theme::createFrameTable(GameMode* owner, int width, int height, const char* style) {
  // Builds the frame from separate sprites instead of one picture. It goes through the same size
  // fitting as createFrameImage but uses the main parts without random variants, and makes new
  // tables on each call, with no cache.
  QTRACE();
  const char* styleName = style ? style : "";
  FrameStyle* pStyle = getFrameStyle(style);
  int W = width, H = height;
  fitFrameSize(W, H, style);
  SmartPtr<Table> table(new Table(owner));
  table->setLayerOffsets(0, 1);

  // An edge without a middle piece takes its thickness from its side piece.
  auto thicknessOf = [pStyle](const Edge& e) {
    const int part = notNULL(pStyle->lFramePart[e.parts[2]]) ? e.parts[2] : e.parts[1];
    return notNULL(pStyle->lFramePart[part]) ? pStyle->lFramePart[part]->getExtent(!e.vertical) : 0;
  };
  // Trims two opposite edges that together are thicker than the frame. With 10 and 10 in a total
  // of 15, the excess is 5, so a loses 2 and b loses 3, leaving 8 and 7.
  auto share = [](int& a, int& b, int total) {
    const int excess = a + b - total;
    if (excess <= 0) return;
    a -= excess / 2;
    b -= excess - excess / 2;
  };
  int topT = thicknessOf(kTopEdge), bottomT = thicknessOf(kBottomEdge);
  int leftT = thicknessOf(kLeftEdge), rightT = thicknessOf(kRightEdge);
  share(topT, bottomT, H);
  share(leftT, rightT, W);

  SmartPtr<Table> top = createFrameEdgeTable(owner, pStyle, styleName, kTopEdge, W, topT);
  SmartPtr<Table> bottom = createFrameEdgeTable(owner, pStyle, styleName, kBottomEdge, W, bottomT);
  SmartPtr<Table> left = createFrameEdgeTable(owner, pStyle, styleName, kLeftEdge, H, leftT);
  SmartPtr<Table> right = createFrameEdgeTable(owner, pStyle, styleName, kRightEdge, H, rightT);
  // The background gets what the finished edge tables leave free, measured from the tables
  // themselves.
  int innerW = W - left->getWidth() - right->getWidth();
  int innerH = H - top->getHeight() - bottom->getHeight();
  if (innerW < 0) innerW = 0;
  if (innerH < 0) innerH = 0;

  const SmartPtr<Image>& back = requirePart(pStyle, styleName, FRAME_BACK);
  const int bw = back->getWidth(), bh = back->getHeight();
  requireExtent(bw < bh ? bw : bh, styleName, FRAME_BACK);
  SmartPtr<Table> backTable(new Table(owner));
  backTable->setLayerOffsets(0, 1);
  // Remainder pieces for the background: A closes each full row on the right, B fills the bottom
  // row, C is the corner where both meet. An inner width of 100 with bw 32 takes three whole tiles
  // and an A of width 4.
  SmartPtr<Image> pieceA = back->copyRegion(0, 0, innerW % bw, bh, false);
  SmartPtr<Image> pieceB = back->copyRegion(0, 0, bw, innerH % bh, false);
  SmartPtr<Image> pieceC = back->copyRegion(0, 0, innerW % bw, innerH % bh, false);
  auto fillRow = [&](const SmartPtr<Image>& whole, const SmartPtr<Image>& rest) {
    int w = innerW;
    for (; w >= bw; w -= bw) {
      backTable->addItem(SmartPtr<IVisualObject>(new Sprite(whole, 0, 0, 0)), 0x09);
      backTable->addCell(1);
    }
    if (w > 0) backTable->addItem(SmartPtr<IVisualObject>(new Sprite(rest, 0, 0, 0)), 0x09);
  };
  for (int h = innerH; h >= bh; h -= bh) {
    fillRow(back, pieceA);
    backTable->addRow();
  }
  fillRow(pieceB, pieceC);

  // Three rows: the top edge with its corners, then left edge, background and right edge, then the
  // bottom edge with its corners.
  table->addCell(3);
  table->addItem(top, 0x09);
  table->addRow();
  table->addItem(left, 0x09);
  table->addCell(1);
  table->addItem(backTable, 0x09);
  table->addCell(1);
  table->addItem(right, 0x09);
  table->addRow();
  table->addCell(3);
  table->addItem(bottom, 0x09);

  // One alignment per part in enum order from FRAME_TOP to FRAME_LR, which are the values 0 to 7
  // that the loop uses as index.
  static const int kAlign[8] = {0x0C, 0x14, 0x21, 0x22, 0x09, 0x0A, 0x11, 0x12};
  for (int part = FRAME_TOP; part <= FRAME_LR; ++part) {
    Decoration* d = chooseDecoration(pStyle->decorations[part], W, H);
    if (!d) continue;
    SmartPtr<Sprite> sprite(new Sprite(d->image, 0, 0, 0));
    // With an owner the decoration also joins that mode's sprites; without one it is just attached
    // to the table.
    if (owner) owner->addSprite(sprite);
    table->attachSprite(sprite, kAlign[part], 1);
  }
  return table;
}
