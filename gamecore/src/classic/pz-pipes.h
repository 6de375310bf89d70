// Pipes: pipe pieces dragged onto the board and joined connector to
// connector, growing a run out of a fixed start and end connector. Joined
// pieces show their highlight; pieces over an obstacle or another piece they
// are not joined to turn reddish. Solved when every connector is joined, no
// piece covers an obstacle and both fixed connectors are joined.
#pragma once

#include <qel2/list.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"
#include "classic/spritedragger.h"

class Pipe;

class ConnectionPoint : public virtual Qel::RefCountedObject {
 public:
  static constexpr int LEFT = 0;
  static constexpr int RIGHT = 1;
  static constexpr int UP = 2;
  static constexpr int DOWN = 3;

  // A piece's connector: offset from the sprite's position; the start and
  // end connectors: screen position.
  Point ptPosition;
  int nDirection = LEFT;
  bool bConnected = false;
  Qel::SmartPtr<ConnectionPoint> pPartner;
  // Null for the start and end connectors.
  Pipe* pOwner = nullptr;
};

class Pipe : public Draggable {
 public:
  Pipe(Qel::SmartPtr<Sprite> sprite, int dragLayer, bool flyBack);
  ~Pipe() override;

  Qel::SmartPtr<Image> m_pImage;
  // Null without a Highlight line: the piece then keeps its normal look.
  Qel::SmartPtr<Image> m_pHighlightImage;
  Qel::List<Qel::SmartPtr<ConnectionPoint>> m_lConnectionPoints;
};

class PuzzlePipes : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "Pipes";
  static constexpr int PIPE_LAYER_BASE = 3;
  static constexpr int DRAG_LAYER = 53;
  // Connectors closer than this (squared pixels) join.
  static constexpr float SNAP_DISTANCE_SQUARED = 100.0f;
  static constexpr int COLLISION_ALPHA = 64;
  static constexpr int COLLISION_CELL = 3;
  // Opaque pixels over an obstacle that make a piece cover it.
  static constexpr int COVER_PIXELS = 200;

  explicit PuzzlePipes(const Qel::List<Qel::String>& args);
  ~PuzzlePipes() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  // A free connector from the direction word and the position at the cursor.
  virtual Qel::SmartPtr<ConnectionPoint> parseConnectionPoint(const Qel::List<Qel::String>& tokens);

  void onBeginMode() override;
  void onCallback(int id, intptr_t value) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;

  static bool facing(int a, int b);
  static Point connectionPointPosition(Pipe* pipe, ConnectionPoint* point);
  // Joins connector j of the dropped piece to other (of piece owner, or a
  // fixed connector when owner is null); moves the piece onto it.
  bool tryConnect(Pipe* pipe, int j, Pipe* owner, Qel::SmartPtr<ConnectionPoint> other);
  void connectDroppedPipe();
  void updatePipeLooks();
  // At least COVER_PIXELS opaque pixels of the sprite in the overlap.
  bool coversObstacle(const Qel::SmartPtr<Sprite>& sprite, const Rect& overlap);
  bool isSolved();

  const Qel::List<Qel::SmartPtr<Pipe>>& getPipes() const { return m_lPipes; }
  Qel::SmartPtr<ConnectionPoint> getStartPoint() const { return m_pStartPoint; }
  Qel::SmartPtr<ConnectionPoint> getEndPoint() const { return m_pEndPoint; }
  const Qel::List<Rect>& getObstacles() const { return m_lObstacles; }
  Rect getNoCollisionArea() const { return m_rcNoCollisionArea; }

 private:
  Qel::List<Qel::SmartPtr<Pipe>> m_lPipes;
  Qel::SmartPtr<ConnectionPoint> m_pStartPoint;
  Qel::SmartPtr<ConnectionPoint> m_pEndPoint;
  Qel::List<Rect> m_lObstacles;
  Qel::String m_sScriptName;
  Rect m_rcNoCollisionArea;
  Qel::SmartPtr<SoundSample> m_pSfxSelect;
  Qel::SmartPtr<SoundSample> m_pSfxSnap;
  Qel::SmartPtr<SoundSample> m_pSfxWrong;
};
