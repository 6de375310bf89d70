// HMDialog: the dialogue and pop-up box laid over a running mode. The text
// is cut into dialogue lines ("speaker|text", lines split at "%"), shown as
// speech boxes with portraits, three a page (one beside an item picture).
// Clicks or a page timer turn the pages; after the last page the boxes
// shrink away and the owner's callback fires once. The owner detaches and
// releases the overlay.
#pragma once

#include <cstdint>

#include "core/callbacktrigger.h"
#include "core/point.h"
#include "core/timer.h"
#include "graphics/rect.h"
#include "overlaylayers.h"
#include "qel2/list.h"
#include "qel2/str.h"
#include "ui/lightweightmode.h"
#include "ui/textarea.h"

// A mode whose overlay's boxes stand inside a room of it and clear of some
// of its things (a close-up: inside its frame, off its close button).
class HMDialogBackdrop {
 public:
  virtual ~HMDialogBackdrop() = default;
  // The screen area the boxes lie inside.
  virtual Rect getDialogRoom() = 0;
  // The screen bounds the boxes leave clear.
  virtual Qel::List<Rect> getDialogKeepClear() = 0;
};

class HMDialog : public LightweightMode, public CallbackTrigger {
 public:
  static constexpr int LAYER_BOX = OverlayLayers::DIALOG_BOX;
  static constexpr int LAYER_TEXT = OverlayLayers::DIALOG_TEXT;
  static constexpr int LAYER_PICTURE = OverlayLayers::DIALOG_PICTURE;

  // Callback ids of its own.
  static constexpr int ID_OPENED = 0;
  static constexpr int ID_CLOSED = 1;
  static constexpr int ID_ADVANCE = 2;

  // text: a string-table key or the text itself; itemImage and background
  // may be null. Attaches to the parent at once, so the dialog shows.
  HMDialog(GameMode* parent, const char* text, const char* itemImage, const Point& position,
           const char* backgroundImage, bool timed);
  ~HMDialog() override;

  // Any button's release advances once the dialog is ready; every release
  // is taken, none goes on to the parent.
  bool onMouseButtonUp(int button, int x, int y) override;
  void setupUI() override;
  void onCallback(int id, intptr_t value) override;
  void onUpdate(float dt) override;

  // Builds the next page of lines; raises "Malformed dialogue line".
  void showNextPage();
  // Where a page's speech boxes stand, from the boxes' pictures: the centre's
  // y of the first and the step to the next. Every box lies inside the
  // screen and clear of the next; over an HMDialogBackdrop, the first lies
  // inside its room and below what it keeps clear.
  static void boxColumn(int& firstY, int& step, GameMode* over = nullptr);
  // A line that no one speaks, as a page's first line shows it: its box and
  // its text in the middle. The scene's message line has this look.
  static void makeNarration(const char* text, int boxLayer, int textLayer, Qel::SmartPtr<Sprite>& box,
                            Qel::SmartPtr<TextArea>& words);
  // How far down (up when negative) a message box drawn over `box` moves so
  // that it covers neither the point nor the spot it tells of, lying on the
  // screen between `ceiling` and `floor` and off every rectangle to keep
  // clear: not at all when it covers neither; else to the clear place
  // farthest from the point; with none clear, to the place that covers the
  // point least, then the spot least.
  static int messageShift(const Rect& box, const Rect& spot, const Point& point, int floor, int ceiling = 0,
                          const Qel::List<Rect>& keepClear = Qel::List<Rect>());
  // The words at the foot of a box that a click moves on from.
  static Qel::SmartPtr<TextArea> makeCue(Sprite* foot, int layer);
  // Centre of the union of the sprites' bounds; (0, 0) for none.
  static Point getSpritesCenter(const Qel::List<Qel::SmartPtr<Sprite>>& sprites);
  // Shrinks and fades the sprites about their common centre in 0.5 s.
  void shrinkSprites(const Qel::List<Qel::SmartPtr<Sprite>>& sprites);

  bool isReady() const { return m_bReady; }
  bool isTimed() const { return m_bTimed; }
  bool isClosing() const { return m_bClosing; }
  const Qel::String& getText() const { return m_sText; }
  // As given; the layout does not use it.
  const Point& getPosition() const { return m_position; }
  int getLinesPerPage() const { return m_iLinesPerPage; }
  int getNextLine() const { return m_iNextLine; }
  const Qel::List<Qel::String>& getLines() const { return m_lLines; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getPageSprites() const { return m_lPageSprites; }
  const Qel::List<Qel::List<Qel::SmartPtr<Sprite>>>& getLineGroups() const { return m_lLineGroups; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getItemSprites() const { return m_lItemSprites; }
  Qel::SmartPtr<Timer> getCloseTimer() const { return m_pCloseTimer; }
  // The words at the foot of a page that waits for a click; null while none
  // is asked for (opening, closing, a timed dialog).
  Qel::SmartPtr<TextArea> getCue() const { return m_pCue; }

 private:
  void close();
  // A page that waits for a click says so at its foot, once clicks are
  // taken.
  void placeCue();
  void dropCue();
  // A copy of the named picture sharing its pixels, as a sprite of the overlay.
  Qel::SmartPtr<Sprite> addPicture(const char* name, const Point& at, int layer, int align);
  // A copy of the named picture sharing its pixels, aligned, at the point.
  static Qel::SmartPtr<Sprite> picture(const char* name, const Point& at, int layer, int align);
  // The spoken text of a line, placed in its box (in the middle without a
  // speaker).
  static Qel::SmartPtr<TextArea> lineText(const char* text, Sprite* box, const Point& offset, bool middle, int layer);

  bool m_bTimed;
  Qel::String m_sText;
  Qel::String m_sItemImage;
  Point m_position;
  Qel::String m_sBackground;
  int m_iLinesPerPage = 3;
  Qel::List<Qel::String> m_lLines;
  int m_iNextLine = 0;
  Qel::List<Qel::SmartPtr<Sprite>> m_lPageSprites;
  Qel::List<Qel::List<Qel::SmartPtr<Sprite>>> m_lLineGroups;
  Qel::SmartPtr<Sprite> m_pLastBox;
  Qel::SmartPtr<Timer> m_pCloseTimer;
  bool m_bReady = false;
  Qel::SmartPtr<Timer> m_pOpenTimer;
  Qel::List<Qel::SmartPtr<Sprite>> m_lItemSprites;
  bool m_bClosing = false;
  bool m_bFinished = false;
  Qel::SmartPtr<TextArea> m_pCue;
};
