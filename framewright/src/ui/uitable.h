// Table: the grid container of the user interface. It holds visual objects
// (sprites, controls, other tables) in rows of cells, measures column widths
// and row heights from them, places every object and puts it on a layer of
// its owner mode. It can carry a theme frame (a second table of frame
// pieces) and sprites attached to its corners and edges.
#pragma once

#include <functional>

#include "graphics/sprite.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/refcount.h"
#include "qel2/str.h"

class GameMode;

class CellLayer : public Qel::RefCountedObject {
 public:
  Qel::SmartPtr<IVisualObject> object;  // null once the content is detached
  int align = 0;
};

class Cell : public Qel::RefCountedObject {
 public:
  // Flags.
  static constexpr int FLAG_NO_STRETCH = 0x01;
  static constexpr int FLAG_IMAGE_CORNER = 0x02;

  explicit Cell(int span) : span(span) {}

  Qel::List<Qel::SmartPtr<CellLayer>> layers;  // first added lowest
  int span;
  int width = 0;
  int rowHeight = 0;
  int flags = 0;
  int column = 0;  // first column, found by the measure
};

class AnimSprite;

// A sprite attached to the table's box; animation is the same sprite when it
// is an AnimSprite (it plays while attached), else null.
struct AttachedSprite {
  Qel::SmartPtr<Sprite> sprite;
  Qel::SmartPtr<AnimSprite> animation;
  int align = 0;
  int layerOffset = 0;
};

class Table : public IVisualObject {
 public:
  // Flags: which sizes setSizeInts may set.
  static constexpr int FLAG_SET_WIDTH = 0x01;
  static constexpr int FLAG_SET_HEIGHT = 0x02;

  explicit Table(GameMode* owner);
  ~Table() override;
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Building.
  void addRow();
  // A span below 1 counts as 1.
  void addCell(int span);
  Qel::SmartPtr<Cell> getCurrentCell();
  void addItem(Qel::SmartPtr<IVisualObject> object, int align);
  void setCellFlags(int flags);
  void nameLastItem(const char* name);
  // This table's item of that name, else the first found in the nested
  // tables (depth first), else null.
  Qel::SmartPtr<IVisualObject> findItem(const char* name);

  // Layout settings.
  void setFlags(int flags) { m_iFlags = flags; }
  int getFlags() const { return m_iFlags; }
  void setSpacing(int gap);
  void setColumnSpacing(int gap);
  void setRowSpacing(int gap);
  void setLayerOffsets(int base, int step);
  void setMargins(int top, int left, int bottom, int right);
  void setName(const char* name) { m_sName = name; }
  const Qel::String& getName() const { return m_sName; }
  GameMode* getMode() const { return m_pOwner; }

  // Frame.
  void setShowFrame(bool show) { m_bShowFrame = show; }
  bool isFrameShown() const { return m_bShowFrame; }
  void setFrameStyle(const char* style);
  const Qel::String& getFrameStyle() const { return m_sFrameStyle; }
  Qel::SmartPtr<Table> getFrame() const { return m_pFrameTable; }
  const Qel::String& getFrameSpec() const { return m_sOldFrameSpec; }

  // IVisualObject. The size is the content's, frame not included; the
  // position is the top-left corner.
  Point getSize() override;
  void getSizeInts(int& w, int& h) override;
  void setSize(const Point& size) override;
  void setSizeInts(int w, int h) override;
  Point getPosition() override;
  void getPositionFloats(float& x, float& y) override;
  void getPositionInts(int& x, int& y) override;
  void setPosition(const Point& p) override;
  void setPositionFloats(float x, float y) override;
  void setPositionInts(int x, int y) override;
  void moveBy(const Point& d) override;
  int getLayer() override { return m_iLayer; }
  void setLayer(int layer) override;
  bool isVisible() override { return m_bVisible; }
  void setVisible(bool visible) override;
  void setClipRect(const Rect& r) override;
  void clearClipRect() override;

  void relayout();
  void measure();
  void arrange();
  void updateFrame();

  // Sizes and places by the outer frame box when withFrame and the frame is
  // shown.
  void getSizeWithFrame(int& w, int& h, bool withFrame);
  void setSizeWithFrame(int w, int h, bool withFrame);
  void setPositionWithFrame(int x, int y, bool withFrame);

  // The caller adds the sprite to the mode.
  void attachSprite(Qel::SmartPtr<Sprite> sprite, int align, int layerOffset);
  void placeAttachedSprites();
  void removeAttachedSprites();
  Qel::List<Qel::SmartPtr<Sprite>> getAttachedSprites();

  // Queries; indices outside raise the list's range error.
  int getRowCount() const { return m_lRows.size(); }
  int getCellCount(int row);
  int getLayerCount(int row, int cell);
  Qel::SmartPtr<IVisualObject> getItem(int row, int cell, int layer);
  Qel::SmartPtr<Cell> getCell(int row, int cell);
  Qel::List<Qel::SmartPtr<Sprite>> getSprites(bool recursive);
  bool isLayoutValid() const { return m_bLayoutValid; }

  // Teardown.
  void detachContent();
  void clear();
  void destroyContent();
  void setRemoveContentOnDestroy() { m_bRemoveContentOnDestroy = true; }

 private:
  using Row = Qel::List<Qel::SmartPtr<Cell>>;
  Rect frameBorders();
  // Takes every object out of the mode and the cells; tables recurse.
  void releaseContent(bool destroy);
  // Every object of every cell, bottom layers first.
  void forEachObject(const std::function<void(IVisualObject*)>& f);

  Qel::List<Qel::SmartPtr<Row>> m_lRows;
  Point m_position;
  bool m_bVisible = true;
  int m_iWidth = 0;
  int m_iHeight = 0;
  bool m_bLayoutValid = false;
  int m_iFixedWidth = 0;
  int m_iFixedHeight = 0;
  int m_iColumnSpacing = 0;
  int m_iRowSpacing = 0;
  bool m_bShowFrame = false;
  int m_iLayer = 0;
  bool m_bRemoveContentOnDestroy = false;
  Qel::SmartPtr<Table> m_pFrameTable;
  Qel::String m_sFrameStyle;
  Qel::String m_sOldFrameSpec;
  Qel::List<AttachedSprite*> m_lAttachedSprites;  // owned
  GameMode* m_pOwner;
  int m_iFlags = FLAG_SET_WIDTH | FLAG_SET_HEIGHT;
  int m_iMarginTop = 0;
  int m_iMarginLeft = 0;
  int m_iMarginBottom = 0;
  int m_iMarginRight = 0;
  Qel::Hash<Qel::String, Qel::SmartPtr<IVisualObject>> m_hNamedItems;
  Qel::List<Qel::SmartPtr<Table>> m_lChildTables;
  int m_iLayerBase = 3;
  int m_iLayerStep = 10;
  Qel::String m_sName;
};

// Size, size setting and placing of a layout item: a table by its outer
// frame box, anything else directly.
void getVisualSize(Qel::SmartPtr<IVisualObject> object, int& w, int& h);
void setVisualSize(Qel::SmartPtr<IVisualObject> object, int w, int h);
void setVisualPosition(Qel::SmartPtr<IVisualObject> object, int x, int y);
