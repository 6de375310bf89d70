// Gears: a board of pegs on which loose gears are set by dragging. Starter
// gears drive every gear meshing with them, directly or through a chain,
// each turning against its neighbour; a chain that would make two meshing
// gears turn the same way jams and nothing turns. Solved when, after a gear
// is set, nothing is jammed and every objective gear turns the required way.
// Gears whose pictures have a known number of teeth (one tooth pointing
// right at rotation 0) mesh: each takes its angle from the gear it touches,
// teeth in the other's gaps, and a driven one turns at the driver's speed
// times the driver's teeth over its own.
#pragma once

#include <cstdint>

#include <qel2/hash.h>
#include <qel2/list.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"
#include "classic/spritedragger.h"

struct GearPeg {
  Point ptPosition;
  // 0 free, 1 covered by an objective gear, 2 by a movable gear.
  int nOccupant = 0;
  bool bValid = true;
};

struct GearPiece {
  // Carries the property "gear" whose value is this record.
  Qel::SmartPtr<Sprite> pSprite;
  // Size class: covers (2 * (nType / 2) + 1) pegs square.
  int nType = 0;
  int nMovable = 1;
  bool bPlaced = false;
  bool bObjective = false;
  bool bTurning = false;
  bool bClockwise = false;
  // Degrees per second, when no toothed gear drives it.
  float fSpeed = 0.0f;
  Point ptHome;
  bool bRequiredClockwise = false;
  bool bStarter = false;
  // Teeth of its picture; 0 when the script does not tell.
  int nTeeth = 0;
  // The meshing gear whose angle sets this one's; null for none.
  GearPiece* pDriver = nullptr;
  // Whole teeth, in degrees, that it stands on from the meshed angle its
  // driver gives: the meshed angle nearest to where it stood when linked.
  float fMeshShift = 0.0f;
  // When it was set on its peg, counted from 1.
  int nPlacedAt = 0;
};

class PuzzleGear : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "Gears";
  static constexpr const char* GEAR_PROPERTY = "gear";
  static constexpr int GEAR_LAYER = 11;
  static constexpr int DRAG_LAYER = 10021;
  // How far beyond the outer pegs a point still finds a peg.
  static constexpr int BOARD_MARGIN = 20;
  static constexpr int OCCUPANT_FREE = 0;
  static constexpr int OCCUPANT_OBJECTIVE = 1;
  static constexpr int OCCUPANT_MOVABLE = 2;

  explicit PuzzleGear(const Qel::List<Qel::String>& args);
  ~PuzzleGear() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  void onBeginMode() override;
  // Leaves the sprites in place; stops the gear sound.
  void onEndMode() override;
  void onSuspend() override;
  void onSuspendMode() override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  void onUpdate(float dt) override;
  void onCallback(int id, intptr_t value) override;

  // The peg nearest to (x, y) as (column, row); (-1, -1) off the board.
  void nearestPeg(int x, int y, int& column, int& row) const;
  // Sets the gear on the peg; false when it does not fit there.
  bool placeGear(GearPiece* gear, int column, int row);
  void liftGear(GearPiece* gear);
  // The gears meshing with gear: left, below, right, above.
  Qel::List<GearPiece*> meshing(GearPiece* gear);
  void updateTurning();
  // True when nothing is jammed.
  bool jamTest();
  // The angle of a gear with `teeth` at `to` meshing with the toothed gear
  // `from`: a tooth of one in a gap of the other on the line between them.
  static float meshedAngle(const GearPiece* from, const Point& to, int teeth);
  bool isSolved();

  // Null off the board.
  GearPeg* peg(int column, int row) const;
  const Qel::List<GearPiece*>& getGears() const { return m_lGears; }
  bool isNotJammed() const { return m_bNotJammed; }
  int getBoardWidth() const { return m_nBoardWidth; }
  int getBoardHeight() const { return m_nBoardHeight; }
  Qel::SmartPtr<SoundSample> getSfxGears() const { return m_pSfxGears; }

 protected:
  // The first placed gear whose box holds the point.
  GearPiece* gearAt(const Point& p) const;
  void stopSound();
  // Links every placed toothed gear to the meshing gear that sets its angle,
  // starters first, then the gears set earliest.
  void linkTeeth();
  // Sets the angle of every linked gear from its driver, in link order.
  void settleTeeth();

  Qel::String m_sScriptName;
  Qel::List<Qel::List<GearPeg*>> m_lPegs;
  Qel::List<GearPiece*> m_lGears;
  bool m_bNotJammed = true;
  int m_nStarted = 0;
  int m_nOriginX = 0;
  int m_nOriginY = 0;
  int m_nBoardHeight = 0;
  int m_nBoardWidth = 0;
  int m_nCellWidth = 0;
  int m_nCellHeight = 0;
  Qel::Hash<int, Qel::String> m_hGearImages[2];
  // Teeth of the pictures by gear type, when the script gives them.
  Qel::Hash<int, int> m_hGearTeeth;
  // The placed toothed gears, each after its driver.
  Qel::List<GearPiece*> m_lLinked;
  int m_nPlacings = 0;
  Qel::SmartPtr<SoundSample> m_pSfxGears;
  Qel::SmartPtr<SoundSample> m_pSfxSelect;
  Qel::SmartPtr<SoundSample> m_pSfxSnap;
};
