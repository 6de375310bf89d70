/*
 * Lays out a grid of visual objects and keeps their positions, layers and visibility in step with
 * the table that holds them. Items go into cells through addItem; measure then turns their sizes
 * into column widths and row heights, and arrange places everything from the results.
 * m_bLayoutValid links the two: changes to content or size clear it, and the next size query or
 * arrange measures again. Nested tables are handled as items, so sizing, placing and teardown
 * recurse through them. The frame is another Table, built by the theme and refreshed by
 * updateFrame on each arrange.
 */
#include "ui/uitable.h"

#include <functional>
#include <vector>

#include "anim/animsprite.h"
#include "anim/effectcontrollers.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "qel2/error.h"
#include "qel2/trace.h"
#include "ui/theme.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// Gives null for objects that are not tables and for a null pointer, so callers can use the result
// directly as a test.
Table* asTable(const SmartPtr<IVisualObject>& object) { return dynamic_cast<Table*>(object.get()); }

// Offset of an item of size `size` in a box of `box` along one axis.
int alignOffset(int align, int box, int size, int far, int centre) {
  if (align & far) return box - size;
  if (align & centre) return (box - size) / 2;
  return 0;
}

}  // namespace

void getVisualSize(SmartPtr<IVisualObject> object, int& w, int& h) {
  if (Table* t = asTable(object))
    t->getSizeWithFrame(w, h, true);
  else
    object->getSizeInts(w, h);
}

// For a nested table this only stores the wanted size and invalidates its layout; the table
// measures itself again when its size is next asked for.
void setVisualSize(SmartPtr<IVisualObject> object, int w, int h) {
  if (Table* t = asTable(object))
    t->setSizeWithFrame(w, h, true);
  else
    object->setSizeInts(w, h);
}

void setVisualPosition(SmartPtr<IVisualObject> object, int x, int y) {
  if (Table* t = asTable(object))
    t->setPositionWithFrame(x, y, true);
  else
    object->setPositionInts(x, y);
}

// The owner may be null: adding and removing sprites test for it, and the table then only does
// layout.
Table::Table(GameMode* owner) : m_pOwner(owner), m_hNamedItems(97) {}

// The attachment records are plain pointers and are freed here in either case. Cell items are
// taken out of the mode only if setRemoveContentOnDestroy was called.
Table::~Table() {
  QTRACE();
  m_lAttachedSprites.deleteAll();
  if (m_bRemoveContentOnDestroy) destroyContent();
}

// ---------------------------------------------------------------------------
// Building

void Table::addRow() { m_lRows.add(SmartPtr<Row>(new Row())); }

void Table::addCell(int span) {
  if (m_lRows.isEmpty()) addRow();
  m_lRows.getTail()->add(SmartPtr<Cell>(new Cell(span < 1 ? 1 : span)));
}

// Creates the missing row or cell on demand, so items and flags can be given to an empty table or
// right after addRow. The cell made this way has span 1.
SmartPtr<Cell> Table::getCurrentCell() {
  if (m_lRows.isEmpty()) addRow();
  if (m_lRows.getTail()->isEmpty()) addCell(1);
  return m_lRows.getTail()->getTail();
}

// Repeated calls without addCell stack objects in the same cell, each one above the last. Nothing
// is placed yet: the layout is only marked stale, and a later arrange positions the new item.
void Table::addItem(SmartPtr<IVisualObject> object, int align) {
  QTRACE();
  SmartPtr<CellLayer> layer(new CellLayer());
  layer->object = object;
  layer->align = align;
  getCurrentCell()->layers.add(layer);
  Sprite* sprite = dynamic_cast<Sprite*>(object.get());
  // A sprite that already belongs to a mode is not added again. Wrapping the raw pointer in a new
  // SmartPtr relies on the reference count living in the object itself.
  if (sprite && !sprite->getOwnerMode() && m_pOwner) m_pOwner->addSprite(SmartPtr<Sprite>(sprite));
  if (Table* t = asTable(object)) m_lChildTables.add(SmartPtr<Table>(t));
  m_bLayoutValid = false;
}

void Table::setCellFlags(int flags) { getCurrentCell()->flags = flags; }

void Table::nameLastItem(const char* name) {
  m_hNamedItems.set(String(name), getCurrentCell()->layers.get(0)->object);
}

// Names in this table hide equal names in nested tables. Among the nested ones, the order in which
// they were added decides.
SmartPtr<IVisualObject> Table::findItem(const char* name) {
  QTRACE();
  String key(name);
  if (m_hNamedItems.hasKey(key)) return m_hNamedItems.get(key);
  for (int i = 0; i < m_lChildTables.size(); ++i) {
    SmartPtr<IVisualObject> found = m_lChildTables.get(i)->findItem(name);
    if (notNULL(found)) return found;
  }
  return SmartPtr<IVisualObject>();
}

// ---------------------------------------------------------------------------
// Settings

void Table::setSpacing(int gap) {
  m_iColumnSpacing = m_iRowSpacing = gap;
  relayout();
}

void Table::setColumnSpacing(int gap) {
  m_iColumnSpacing = gap;
  relayout();
}

void Table::setRowSpacing(int gap) {
  m_iRowSpacing = gap;
  relayout();
}

// Takes effect at the next arrange; unlike the spacing setters, this does not lay out again.
void Table::setLayerOffsets(int base, int step) {
  m_iLayerBase = base;
  m_iLayerStep = step;
}

// Margins widen only the frame around the content, not the content size, so the measured layout
// stays valid. updateFrame reads them at the next arrange.
void Table::setMargins(int top, int left, int bottom, int right) {
  m_iMarginTop = top;
  m_iMarginLeft = left;
  m_iMarginBottom = bottom;
  m_iMarginRight = right;
}

// Also turns the frame on. A null style is stored as an empty string, and the frame itself is
// built at the next arrange.
void Table::setFrameStyle(const char* style) {
  m_sFrameStyle = style ? style : "";
  m_bShowFrame = true;
}

// ---------------------------------------------------------------------------
// IVisualObject

Point Table::getSize() {
  int w, h;
  getSizeInts(w, h);
  return Point(static_cast<float>(w), static_cast<float>(h));
}

// Measures on demand, so the size is right even before the table has been placed.
void Table::getSizeInts(int& w, int& h) {
  if (!m_bLayoutValid) measure();
  w = m_iWidth;
  h = m_iHeight;
}

void Table::setSize(const Point& size) { setSizeInts(static_cast<int>(size.x), static_cast<int>(size.y)); }

// The fixed size is a minimum, not a limit: measure spreads spare room up to it, but larger
// content still makes the table larger. A dimension whose flag is off is ignored. The items do not
// move until the next arrange.
void Table::setSizeInts(int w, int h) {
  if (m_iFlags & FLAG_SET_WIDTH) m_iWidth = m_iFixedWidth = w;
  if (m_iFlags & FLAG_SET_HEIGHT) m_iHeight = m_iFixedHeight = h;
  m_bLayoutValid = false;
}

Point Table::getPosition() { return m_position; }

void Table::getPositionFloats(float& x, float& y) {
  x = m_position.x;
  y = m_position.y;
}

void Table::getPositionInts(int& x, int& y) {
  x = static_cast<int>(m_position.x);
  y = static_cast<int>(m_position.y);
}

// Items hold absolute positions, so moving the table has to arrange all of them again; nested
// tables do the same in turn.
void Table::setPosition(const Point& p) {
  m_position = p;
  arrange();
}

void Table::setPositionFloats(float x, float y) { setPosition(Point(x, y)); }

void Table::setPositionInts(int x, int y) { setPosition(Point(static_cast<float>(x), static_cast<float>(y))); }

void Table::moveBy(const Point& d) { setPosition(m_position + d); }

void Table::setLayer(int layer) {
  m_iLayer = layer;
  arrange();
}

void Table::forEachObject(const std::function<void(IVisualObject*)>& f) {
  for (int r = 0; r < m_lRows.size(); ++r) {
    SmartPtr<Row> row = m_lRows.get(r);
    for (int c = 0; c < row->size(); ++c)
      for (int l = 0; l < row->get(c)->layers.size(); ++l) {
        SmartPtr<IVisualObject> o = row->get(c)->layers.get(l)->object;
        if (notNULL(o)) f(o.get());
      }
  }
}

void Table::setVisible(bool visible) {
  QTRACE();
  m_bVisible = visible;
  forEachObject([visible](IVisualObject* o) { o->setVisible(visible); });
  if (notNULL(m_pFrameTable)) m_pFrameTable->setVisible(visible);
  for (int i = 0; i < m_lAttachedSprites.size(); ++i) m_lAttachedSprites.get(i)->sprite->setVisible(visible);
}

// Reaches the cell items and the frame, but not the attached sprites.
void Table::setClipRect(const Rect& r) {
  forEachObject([&r](IVisualObject* o) { o->setClipRect(r); });
  if (notNULL(m_pFrameTable)) m_pFrameTable->setClipRect(r);
}

void Table::clearClipRect() {
  forEachObject([](IVisualObject* o) { o->clearClipRect(); });
  if (notNULL(m_pFrameTable)) m_pFrameTable->clearClipRect();
}

// ---------------------------------------------------------------------------
// Layout

void Table::relayout() {
  m_bLayoutValid = false;
  arrange();
}

// Works in passes: natural sizes per row and column, then widening for spanning cells, then
// sharing out spare room up to the fixed size, then writing the results into cells and objects.
// The order matters, because each pass builds on the widths left by the one before.
void Table::measure() {
  QTRACE();
  struct Constraint {
    int firstColumn, lastColumn, minWidth;
  };
  m_iWidth = m_iHeight = 0;
  std::vector<int> columnWidths;
  std::vector<bool> stretchable;
  std::vector<int> rowHeights;
  std::vector<Constraint> constraints;

  for (int r = 0; r < m_lRows.size(); ++r) {
    SmartPtr<Row> row = m_lRows.get(r);
    int rowHeight = 0;
    int cursor = 0;
    for (int c = 0; c < row->size(); ++c) {
      SmartPtr<Cell> cell = row->get(c);
      cell->width = 0;
      cell->column = cursor;
      int cw = 0, ch = 0;
      for (int l = 0; l < cell->layers.size(); ++l) {
        SmartPtr<IVisualObject> o = cell->layers.get(l)->object;
        if (isNULL(o)) continue;
        int w = 0, h = 0;
        // For a nested table this may run its own measure first, so sizes are settled from the
        // inside out.
        getVisualSize(o, w, h);
        if (w > cw) cw = w;
        if (h > ch) ch = h;
      }
      if (ch > rowHeight) rowHeight = ch;
      // Grows both column arrays until the last column this cell covers exists; a row wider than
      // the earlier ones adds columns here.
      while (cursor + cell->span - 1 >= static_cast<int>(columnWidths.size())) {
        columnWidths.push_back(0);
        stretchable.push_back(false);
      }
      // One cell without the flag is enough to make a column stretchable, so a column keeps its
      // width only if every cell covering it has FLAG_NO_STRETCH.
      if (!(cell->flags & Cell::FLAG_NO_STRETCH))
        for (int i = cursor; i < cursor + cell->span; ++i) stretchable[i] = true;
      // A spanning cell cannot say which of its columns needs the width, so it is put off until
      // all single-column widths are known.
      if (cell->span == 1) {
        if (cw > columnWidths[cursor]) columnWidths[cursor] = cw;
      } else {
        constraints.push_back(Constraint{cursor, cursor + cell->span - 1, cw});
      }
      cursor += cell->span;
    }
    // An empty row still gets an entry, of height 0, to keep the indices equal to those of
    // m_lRows.
    rowHeights.push_back(rowHeight);
  }

  // Constraints are handled in the order found, and each sees the widths already changed by
  // earlier ones.
  for (const Constraint& k : constraints) {
    int sum = 0;
    std::vector<int> empty;
    for (int i = k.firstColumn; i <= k.lastColumn; ++i) {
      sum += columnWidths[i];
      if (columnWidths[i] == 0) empty.push_back(i);
    }
    if (k.minWidth <= sum) continue;
    if (!empty.empty()) {
      const int n = static_cast<int>(empty.size());
      for (int i : empty) columnWidths[i] = k.minWidth / n;
      // The remainder of the integer division goes to the last empty column: 100 over three
      // columns gives 33, 33 and 34.
      columnWidths[empty.back()] += k.minWidth - n * (k.minWidth / n);
    } else {
      // Scales the columns in proportion to their present widths. Widths 10 and 20 with a needed
      // 100 become 33 and 66, and the last column takes the missing 1 to make 67. The sum cannot
      // be 0 here because no column is empty, and long long keeps the product from overflowing.
      int given = 0;
      for (int i = k.firstColumn; i <= k.lastColumn; ++i) {
        columnWidths[i] = static_cast<int>(static_cast<long long>(k.minWidth) * columnWidths[i] / sum);
        given += columnWidths[i];
      }
      columnWidths[k.lastColumn] += k.minWidth - given;
    }
  }

  const int columns = static_cast<int>(columnWidths.size());
  const int rows = static_cast<int>(rowHeights.size());
  int widthSum = 0, stretchCount = 0, heightSum = 0;
  for (int i = 0; i < columns; ++i) {
    widthSum += columnWidths[i];
    if (stretchable[i]) ++stretchCount;
  }
  for (int h : rowHeights) heightSum += h;

  // Spare room is shared equally among stretchable columns, and the division remainder is dropped.
  // With widths 20 and 30, spacing 10 and a fixed width of 100, extra is 40 and the columns become
  // 40 and 50. With three columns and an extra of 100, each gets 33 and the table stays 1 short.
  int extra = m_iFixedWidth - (columns - 1) * m_iColumnSpacing - widthSum;
  if (extra > 0 && columns > 0 && stretchCount > 0) {
    for (int i = 0; i < columns; ++i)
      if (stretchable[i]) columnWidths[i] += extra / stretchCount;
    widthSum += (extra / stretchCount) * stretchCount;
  }
  // Rows have no stretch flag, so every row takes an equal share of the spare height.
  extra = m_iFixedHeight - (rows - 1) * m_iRowSpacing - heightSum;
  if (extra > 0 && rows > 0) {
    for (int& h : rowHeights) h += extra / rows;
    heightSum += (extra / rows) * rows;
  }

  for (int r = 0; r < rows; ++r) {
    SmartPtr<Row> row = m_lRows.get(r);
    for (int c = 0; c < row->size(); ++c) {
      SmartPtr<Cell> cell = row->get(c);
      cell->rowHeight = rowHeights[r];
      int w = 0;
      for (int i = cell->column; i < cell->column + cell->span && i < columns; ++i) w += columnWidths[i];
      cell->width = w;
    }
  }
  for (int r = 0; r < rows; ++r) {
    SmartPtr<Row> row = m_lRows.get(r);
    for (int c = 0; c < row->size(); ++c) {
      SmartPtr<Cell> cell = row->get(c);
      for (int l = 0; l < cell->layers.size(); ++l) {
        SmartPtr<IVisualObject> o = cell->layers.get(l)->object;
        // Offers each object its whole cell, which lets nested tables fill it. An object may keep
        // another size, as a table with cleared size flags does, so arrange asks for the size
        // again before aligning.
        if (notNULL(o)) setVisualSize(o, cell->width, cell->rowHeight);
      }
    }
  }

  // Without the test for zero columns, the gap term would be minus one spacing. Negative spacing
  // can still bring the sum below zero, hence the clamp.
  m_iWidth = columns > 0 ? widthSum + (columns - 1) * m_iColumnSpacing : 0;
  if (m_iWidth < 0) m_iWidth = 0;
  m_iHeight = rows > 0 ? heightSum + (rows - 1) * m_iRowSpacing : 0;
  m_bLayoutValid = true;
}

// Walks the rows from the top-left corner, placing and layering each item. The measure must come
// first, since the frame, the alignment and the steps to the next cell all use its results.
void Table::arrange() {
  QTRACE();
  if (!m_bLayoutValid) measure();
  updateFrame();
  float y = m_position.y;
  for (int r = 0; r < m_lRows.size(); ++r) {
    SmartPtr<Row> row = m_lRows.get(r);
    // An empty row has no tail cell to read the height from, so it is passed over and y does not
    // advance.
    if (row->isEmpty()) continue;
    float x = m_position.x;
    for (int c = 0; c < row->size(); ++c) {
      SmartPtr<Cell> cell = row->get(c);
      // Layers restart in each cell. With the default base 3 and step 10, a table on layer 0 puts
      // its stacked items on 3, 13 and 23. A released item uses up no step.
      int layer = m_iLayer + m_iLayerBase;
      for (int l = 0; l < cell->layers.size(); ++l) {
        SmartPtr<CellLayer> item = cell->layers.get(l);
        SmartPtr<IVisualObject> o = item->object;
        if (isNULL(o)) continue;
        int w = 0, h = 0;
        getVisualSize(o, w, h);
        // Bits 0x02 and 0x04 align to the right and the horizontal centre, 0x10 and 0x20 to the
        // bottom and the vertical centre. No bit on an axis means left or top.
        int dx = alignOffset(item->align, cell->width, w, 0x02, 0x04);
        int dy = alignOffset(item->align, cell->rowHeight, h, 0x10, 0x20);
        Sprite* sprite = dynamic_cast<Sprite*>(o.get());
        if ((cell->flags & Cell::FLAG_IMAGE_CORNER) && sprite && notNULL(sprite->getImage())) {
          dx += sprite->getImage()->getInsX();
          dy += sprite->getImage()->getInsY();
        }
        setVisualPosition(o, static_cast<int>(x + static_cast<float>(dx)), static_cast<int>(y + static_cast<float>(dy)));
        o->setLayer(layer);
        layer += m_iLayerStep;
      }
      x += static_cast<float>(cell->width + m_iColumnSpacing);
    }
    y += static_cast<float>(row->getTail()->rowHeight + m_iRowSpacing);
  }
  placeAttachedSprites();
}

Rect Table::frameBorders() {
  SmartPtr<Theme> theme = GameApp::getInstance()->getTheme();
  QASSERT(notNULL(theme));
  return theme->getFrameBorders(m_sFrameStyle.getChars());
}

// Keeps the frame table in step with the content box, and takes it down when the frame is switched
// off. It reads m_iWidth and m_iHeight directly, so the layout must be measured before the call.
void Table::updateFrame() {
  QTRACE();
  if (!m_bShowFrame) {
    if (notNULL(m_pFrameTable)) {
      // Takes the frame pieces out of the mode before the reference is dropped.
      m_pFrameTable->detachContent();
      m_pFrameTable.release();
    }
    m_sOldFrameSpec = "";
    return;
  }
  SmartPtr<Theme> theme = GameApp::getInstance()->getTheme();
  QASSERT(notNULL(theme));
  const Rect border = theme->getFrameBorders(m_sFrameStyle.getChars());
  const int W = m_iWidth + border.left + border.right + m_iMarginLeft + m_iMarginRight;
  const int H = m_iHeight + border.top + border.bottom + m_iMarginTop + m_iMarginBottom;
  int fitW = W, fitH = H;
  // The theme may change the wanted size to one its frame can have, so both the spec and the
  // placing use the fitted values.
  theme->fitFrameSize(fitW, fitH, m_sFrameStyle.getChars());
  String spec = border.toString() + String::format(" %d %d", fitW, fitH);
  QASSERT(notNULL(m_pFrameTable) || m_sOldFrameSpec == "");
  // Half of the size added by fitting goes to the left and top, which keeps the content centred in
  // the frame. With x 50, left margin 4, left border 8, W 100 and fitW 110, the frame starts at 50
  // - (4 + 5 + 8) = 33.
  const float fx = m_position.x - static_cast<float>(m_iMarginLeft + (fitW - W) / 2 + border.left);
  const float fy = m_position.y - static_cast<float>(m_iMarginTop + (fitH - H) / 2 + border.top);

  bool built = false;
  // The spec holds the borders and the fitted size, so moving the table reuses the existing frame
  // and only a change in that text builds a new one.
  if (spec != m_sOldFrameSpec) {
    if (notNULL(m_pFrameTable)) m_pFrameTable->detachContent();
    m_pFrameTable = theme->createFrameTable(m_pOwner, fitW, fitH, m_sFrameStyle.getChars());
    built = true;
  }
  // A new frame is placed even when its corner is where tables start.
  if (built || m_pFrameTable->getPosition() != Point(fx, fy)) m_pFrameTable->setPosition(Point(fx, fy));
  if (m_pFrameTable->getLayer() != m_iLayer) m_pFrameTable->setLayer(m_iLayer);
  m_sOldFrameSpec = spec;
  placeAttachedSprites();
}

// Adds only the theme borders, not the margins: content of 200 by 80 with borders of 8 on each
// side gives 216 by 96.
void Table::getSizeWithFrame(int& w, int& h, bool withFrame) {
  getSizeInts(w, h);
  if (withFrame && m_bShowFrame) {
    Rect b = frameBorders();
    w += b.left + b.right;
    h += b.top + b.bottom;
  }
}

void Table::setSizeWithFrame(int w, int h, bool withFrame) {
  if (withFrame && m_bShowFrame) {
    Rect b = frameBorders();
    w -= b.left + b.right;
    h -= b.top + b.bottom;
  }
  setSizeInts(w, h);
}

// Takes the outer corner and moves in by the left and top borders, because the stored position is
// that of the content.
void Table::setPositionWithFrame(int x, int y, bool withFrame) {
  if (withFrame && m_bShowFrame) {
    Rect b = frameBorders();
    x += b.left;
    y += b.top;
  }
  setPositionInts(x, y);
}

// ---------------------------------------------------------------------------
// Attached sprites

void Table::attachSprite(SmartPtr<Sprite> sprite, int align, int layerOffset) {
  QTRACE();
  AttachedSprite* a = new AttachedSprite();
  a->sprite = sprite;
  a->animation = dynamic_cast<AnimSprite*>(sprite.get());
  a->align = align;
  a->layerOffset = layerOffset;
  m_lAttachedSprites.add(a);
  if (a->animation) a->animation->addController(new SCPlayAnimation(false, false));
  placeAttachedSprites();
}

// Puts the sprite's position on a point of the content box and does not subtract the sprite's
// size. For a table at 100, 50 sized 200 by 80, align 0x02 with 0x20 gives 300, 90.
void Table::placeAttachedSprites() {
  QTRACE();
  if (m_lAttachedSprites.isEmpty()) return;
  int x, y, w, h;
  getPositionInts(x, y);
  getSizeInts(w, h);
  for (int i = 0; i < m_lAttachedSprites.size(); ++i) {
    AttachedSprite* a = m_lAttachedSprites.get(i);
    int dx = (a->align & 0x02) ? w : (a->align & 0x04) ? w / 2 : 0;
    int dy = (a->align & 0x10) ? h : (a->align & 0x20) ? h / 2 : 0;
    a->sprite->setPositionInts(x + dx, y + dy);
    a->sprite->setLayer(m_iLayer + a->layerOffset);
  }
}

// Takes the sprites out of the mode too, although the caller was the one who added them.
void Table::removeAttachedSprites() {
  QTRACE();
  for (int i = 0; i < m_lAttachedSprites.size(); ++i)
    if (m_pOwner) m_pOwner->removeSprite(m_lAttachedSprites.get(i)->sprite);
  m_lAttachedSprites.deleteAll();
}

List<SmartPtr<Sprite>> Table::getAttachedSprites() {
  List<SmartPtr<Sprite>> list;
  for (int i = 0; i < m_lAttachedSprites.size(); ++i) list.add(m_lAttachedSprites.get(i)->sprite);
  return list;
}

// ---------------------------------------------------------------------------
// Queries

int Table::getCellCount(int row) { return m_lRows.get(row)->size(); }

int Table::getLayerCount(int row, int cell) { return getCell(row, cell)->layers.size(); }

SmartPtr<Cell> Table::getCell(int row, int cell) { return m_lRows.get(row)->get(cell); }

SmartPtr<IVisualObject> Table::getItem(int row, int cell, int layer) {
  return getCell(row, cell)->layers.get(layer)->object;
}

// Without recursive, only sprites lying directly in the cells are listed. With it, the shown
// frame's sprites come first, then nested tables in cell order. Attached sprites are not included;
// getAttachedSprites returns those.
List<SmartPtr<Sprite>> Table::getSprites(bool recursive) {
  QTRACE();
  List<SmartPtr<Sprite>> list;
  if (recursive && m_bShowFrame && notNULL(m_pFrameTable)) list.addAll(m_pFrameTable->getSprites(true));
  for (int r = 0; r < m_lRows.size(); ++r) {
    SmartPtr<Row> row = m_lRows.get(r);
    for (int c = 0; c < row->size(); ++c)
      for (int l = 0; l < row->get(c)->layers.size(); ++l) {
        SmartPtr<IVisualObject> o = row->get(c)->layers.get(l)->object;
        if (Sprite* s = dynamic_cast<Sprite*>(o.get()))
          list.add(SmartPtr<Sprite>(s));
        else if (Table* t = asTable(o); t && recursive)
          list.addAll(t->getSprites(true));
      }
  }
  return list;
}

// ---------------------------------------------------------------------------
// Teardown

void Table::releaseContent(bool destroy) {
  QTRACE();
  for (int r = 0; r < m_lRows.size(); ++r) {
    SmartPtr<Row> row = m_lRows.get(r);
    for (int c = 0; c < row->size(); ++c)
      for (int l = 0; l < row->get(c)->layers.size(); ++l) {
        SmartPtr<CellLayer> item = row->get(c)->layers.get(l);
        if (Sprite* s = dynamic_cast<Sprite*>(item->object.get())) {
          if (m_pOwner) m_pOwner->removeSprite(SmartPtr<Sprite>(s));
        } else if (Table* t = asTable(item->object)) {
          if (destroy)
            t->destroyContent();
          else
            t->detachContent();
        }
        // Must come last, because s and t are raw pointers that may depend on this reference to
        // stay alive.
        item->object.release();
      }
  }
  removeAttachedSprites();
}

void Table::detachContent() { releaseContent(false); }

void Table::clear() {
  detachContent();
  m_lRows.clear();
}

void Table::destroyContent() {
  QTRACE();
  releaseContent(true);
  if (notNULL(m_pFrameTable)) {
    // Switched off so that a later arrange does not build the frame again.
    m_bShowFrame = false;
    m_pFrameTable->destroyContent();
    m_pFrameTable.release();
    m_sOldFrameSpec = "";
  }
}
