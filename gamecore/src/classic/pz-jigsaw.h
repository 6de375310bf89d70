// Jigsaw: a picture cut into pieces, each an image of the whole canvas
// with only the piece stored. Pieces are dragged, turned a quarter at a
// time, linked into sets that move as one and placed on the picture (build
// groups in ascending order). Pieces may wait in a scrolling strip.
#pragma once

#include <cstdint>

#include <qel2/hash.h>
#include <qel2/list.h>
#include <qel2/str.h>

#include "classic/inventory.h"
#include "classic/puzzlemode.h"
#include "classic/spritedragger.h"
#include "ui/button.h"

// One piece of the picture.
class ItemPiece : public Draggable {
 public:
  static constexpr int STATE_FREE = 0;
  static constexpr int STATE_PLACED = 1;
  static constexpr int STATE_LINKED = 2;
  // Layer of the members of a set placed together.
  static constexpr int PLACED_LAYER_BASE = 10;

  ItemPiece(Qel::SmartPtr<Sprite> sprite, int dragLayer, bool flyBack, bool snapToBackground);
  ~ItemPiece() override;

  // A placed piece is never hit.
  bool hitTest(const Point& p) override;
  // Placed also moves the piece to layer 10.
  virtual void setState(int state);
  virtual int getState();

  int m_nState = STATE_FREE;
  int m_nPlacedLayer = 0;
  Qel::String m_sImageName;
  Qel::SmartPtr<Image> m_pImage;
  Qel::SmartPtr<Image> m_pInventoryImage;
  Qel::SmartPtr<LinkedDraggable> m_pLink;
  Qel::List<int> m_lCanSnapWith;
  bool m_bReal = true;
  int m_nGroup = -1;
  bool m_bSnapToBackground = false;
};

// The marker of the next build group: one steady sprite, or two pulsing.
struct JigsawGroupOverlay {
  Qel::SmartPtr<Sprite> pSprite;
  Qel::SmartPtr<Sprite> pSecondSprite;

  // A shown overlay keeps its running pulse.
  void show();
  void hide();
};

class JigSawLoadContext : public ScriptReaderContext {
 public:
  // The piece of the latest ItemPiece line.
  Qel::SmartPtr<ItemPiece> pItem;
};

class PuzzleJigsaw : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "Jigsaw";
  // Callback ids.
  static constexpr int ID_PREVIOUS = 508;
  static constexpr int ID_NEXT = 509;
  static constexpr int ID_ROTATED = 510;
  // Layers.
  static constexpr int PIECE_LAYER_BASE = 1010;
  static constexpr int DRAG_LAYER = 10071;
  // How far loose pieces start from the places of the pieces: past a rim
  // drawn round the board, with a clear gap.
  static constexpr int BOARD_MARGIN = 20;
  static constexpr int BUTTON_LAYER = 10070;
  static constexpr int COVER_LAYER = 2009;
  static constexpr int SECOND_OVERLAY_LAYER = 2008;
  static constexpr int END_IMAGE_LAYER = 2011;
  // The hint's outline of a piece at its place: over the board and the
  // placed pieces, under the end image.
  static constexpr int HINT_LAYER = 2010;
  static constexpr float END_IMAGE_TIME = 4.0f;
  // A strip piece let go off its place glides back to its slot.
  static constexpr float STRIP_RETURN_SECONDS = 0.25f;
  // Phases.
  static constexpr int PHASE_PLAYING = 0;
  static constexpr int PHASE_ROTATING = 1;
  static constexpr int PHASE_END_IMAGE = 2;
  static constexpr int PHASE_SOLVED = 3;

  // What a quarter turn needs back when it ends: the insertion point the
  // piece's image had before the pivot moved to the clicked point.
  struct RotationRecord {
    ItemPiece* pPiece = nullptr;
    int x = 0;
    int y = 0;
  };

  // The first argument names the script; an empty list raises the list's
  // index error.
  PuzzleJigsaw(const char* name, const Qel::List<Qel::String>& args);
  ~PuzzleJigsaw() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  virtual bool isSolved();
  virtual void setRotationPivotMode(int mode);
  virtual void clearPieces();
  // A quarter turn of the topmost free piece under the point.
  virtual void rotatePieceAt(int x, int y, bool positive);
  // The decisions after a drop or a finished turn.
  virtual void onPieceDropped();
  virtual void placePiecesAtStart(Qel::List<Qel::SmartPtr<Sprite>> sprites);
  virtual void showEndImage();
  // Shows where the first piece not yet in the picture goes: its picture,
  // upright, glows at its place. False when no such piece is left.
  bool showHint() override;

  void onCallback(int id, intptr_t value) override;
  void onBeginMode() override;
  void onEndMode() override;
  void onLosingTop(GameMode* newTop) override;
  bool onKeyDown(int key, int modifiers) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  void onUpdate(float dt) override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;

  // The rules.
  bool canSnapToBackground(Qel::SmartPtr<ItemPiece> piece);
  void placeOnBackground(Qel::SmartPtr<ItemPiece> piece);
  void highlightPiece(Qel::SmartPtr<ItemPiece> piece);
  bool canLink(Qel::SmartPtr<ItemPiece> a, Qel::SmartPtr<ItemPiece> b);
  bool canLinkToAny(Qel::SmartPtr<ItemPiece> piece);
  bool linkPieces(const Qel::List<int>& numbers, bool allowBackground);
  Qel::List<int> groupMemberIndices(Qel::SmartPtr<ItemPiece> piece);
  bool isGroupReady(int group);
  int highestCompletedGroup();
  bool isSetComplete(Qel::SmartPtr<ItemPiece> piece);
  void updateGroupOverlays();

  // The screen point of the picture's top-left corner if the piece sat in it.
  static Point canvasOrigin(Qel::SmartPtr<ItemPiece> piece);
  // Truncated degrees, remainder 0 modulo 360.
  static bool isAtRotationZero(float degrees);

  const Qel::List<Qel::SmartPtr<ItemPiece>>& getPieces() const { return m_lPieces; }
  Qel::SmartPtr<ItemPiece> getPiece(int n) const { return m_lPieces.get(n); }
  int getPhase() const { return m_nPhase; }
  float getGoalRadius() const { return m_fGoalRadius; }
  bool isRotatable() const { return m_bRotatable; }
  bool isDoubleClickRotate() const { return m_bDoubleClickRotate; }
  int getDoubleClickTime() const { return m_nDoubleClickTime; }
  float getRotationTime() const { return m_fRotationTime; }
  int getHighlightMode() const { return m_nHighlightMode; }
  bool getHighlightSnapped() const { return m_bHighlightSnapped; }
  bool isSequentialBuild() const { return m_bSequentialBuild; }
  bool getSnapIndividualPieces() const { return m_bSnapIndividualPieces; }
  bool getGroupSnapOnlyBackground() const { return m_bGroupSnapOnlyBackground; }
  bool getRandomStartZOrder() const { return m_bRandomStartZOrder; }
  int getPieceHitMode() const { return m_nPieceHitMode; }
  Rect getStartArea() const { return m_rcStartArea; }
  const Qel::List<Point>& getStartPositions() const { return m_lStartPositions; }
  const Qel::List<Point>& getPossibleStartPositions() const { return m_lPossibleStartPositions; }
  Inventory* getInventory() const { return m_pInventory; }
  Qel::SmartPtr<Button> getPrevButton() const { return m_pPrevButton; }
  Qel::SmartPtr<Button> getNextButton() const { return m_pNextButton; }
  Qel::SmartPtr<Sprite> getEndImage() const { return m_pEndImage; }
  JigsawGroupOverlay* getGroupOverlay(int group) const;
  const Qel::String& getScriptName() const { return m_sScriptName; }
  Qel::SmartPtr<SoundSample> getSfxSelect() const { return m_pSfxSelect; }
  Qel::SmartPtr<SoundSample> getSfxSnap() const { return m_pSfxSnap; }
  Qel::SmartPtr<SoundSample> getSfxRelease() const { return m_pSfxRelease; }
  Qel::SmartPtr<SoundSample> getSfxDrag() const { return m_pSfxDrag; }
  Qel::SmartPtr<SoundSample> getSfxRotate() const { return m_pSfxRotate; }
  Qel::SmartPtr<SoundSample> getSfxSetComplete() const { return m_pSfxSetComplete; }
  bool hasPendingRotation() const { return m_pPendingRotation != nullptr; }
  Qel::SmartPtr<Sprite> getHintSprite() const { return m_pHintSprite; }

 protected:
  int pieceNumber(Qel::SmartPtr<ItemPiece> piece) const;
  bool inSameLinkedSet(Qel::SmartPtr<ItemPiece> a, Qel::SmartPtr<ItemPiece> b);
  Qel::List<int> linkedSetCanSnapIndices(Qel::SmartPtr<ItemPiece> piece);
  Qel::List<int> otherLinkedIndices(Qel::SmartPtr<ItemPiece> piece);
  static bool sharesIndex(const Qel::List<int>& a, const Qel::List<int>& b);
  void addCanSnapClosure(Qel::List<Qel::SmartPtr<ItemPiece>>& pieces);
  // The piece a draggable is, null for a set.
  static Qel::SmartPtr<ItemPiece> asPiece(Qel::SmartPtr<Draggable> d);
  Qel::SmartPtr<Button> makeStripButton(Qel::List<Qel::String>& tokens, int id);
  void removeFromDragger(Qel::SmartPtr<Draggable> d);

  float m_fGoalRadius = 40.0f;
  Qel::List<Qel::SmartPtr<ItemPiece>> m_lPieces;
  bool m_bFlyback = false;
  int m_nFlybackSpeed = 200;
  int m_nRotationPivotMode = 1;
  int m_nPieceHitMode = 0;
  Qel::String m_sScriptName;
  bool m_bDragSoundPending = false;
  Qel::SmartPtr<Sprite> m_pEndImage;
  int m_nPhase = PHASE_PLAYING;
  Qel::SmartPtr<Timer> m_pEndImageTimer;
  bool m_bRotatable = false;
  bool m_bRandomStartZOrder = false;
  int m_nHighlightMode = 1;
  bool m_bHighlightSnapped = true;
  Qel::List<Point> m_lStartPositions;
  Qel::List<Point> m_lPossibleStartPositions;
  bool m_bSnapToBackgroundDefault = false;
  bool m_bSnapIndividualPieces = false;
  Rect m_rcStartArea;
  bool m_bSequentialBuild = false;
  Qel::SmartPtr<SoundSample> m_pSfxSelect;
  Qel::SmartPtr<SoundSample> m_pSfxSnap;
  Qel::SmartPtr<SoundSample> m_pSfxRelease;
  Qel::SmartPtr<SoundSample> m_pSfxDrag;
  Qel::SmartPtr<SoundSample> m_pSfxRotate;
  Qel::SmartPtr<SoundSample> m_pSfxSetComplete;
  Qel::SmartPtr<Sprite> m_pHintSprite;
  Inventory* m_pInventory = nullptr;
  Qel::SmartPtr<Button> m_pNextButton;
  Qel::SmartPtr<Button> m_pPrevButton;
  bool m_bDoubleClickRotate = false;
  unsigned int m_nLastClickTicks = 0;
  int m_nDoubleClickTime = 300;
  float m_fRotationTime = 0.25f;
  bool m_bGroupSnapOnlyBackground = false;
  Qel::Hash<int, JigsawGroupOverlay*> m_hGroupOverlays;
  // A release was handled: only then can the next one be a double click.
  bool m_bClickSeen = false;
  // The record of the running turn; owned until its callback uses it.
  RotationRecord* m_pPendingRotation = nullptr;
};
