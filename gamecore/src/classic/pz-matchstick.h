// Matchsticks: sticks lie on fixed places; the player drags a stick near a
// free place and it snaps there, using one chance. When the last chance is
// used the layout is judged: every stick must lie in a figure whose places
// are all occupied by sticks of different names. Right solves the puzzle;
// wrong shows right and wrong pictures, fades the sticks out, puts them back
// at the start with every chance restored and fades them in again.
#pragma once

#include <cstdint>

#include <qel2/list.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"
#include "classic/spritedragger.h"

class PuzzleStick : public Draggable {
 public:
  PuzzleStick(Qel::SmartPtr<Sprite> sprite, int dragLayer, bool flyBack) : Draggable(sprite, dragLayer, flyBack) {}
  ~PuzzleStick() override;

  Qel::String m_sName;
  Qel::String m_sImageBase;
  int m_nStartPlace = 0;
  int m_nCurrentPlace = 0;
  // 0 not judged, 1 judged right, 2 judged wrong.
  int m_nState = 0;
};

struct PuzzlePlace {
  Qel::String sName;
  Point ptPosition;
  Qel::String sImageSuffix;
  PuzzleStick* pOccupant = nullptr;
};

struct PuzzleFigure {
  Qel::String sName;
  Qel::List<int> lPlaces;
  bool bComplete = false;
  bool bCorrect = false;
};

struct PuzzleChance {
  Qel::SmartPtr<Image> pUsedImage;
  Qel::SmartPtr<Image> pFreeImage;
  Qel::SmartPtr<Sprite> pSprite;
  bool bUsed = false;
};

struct PuzzleMatchstickSolution {
  static constexpr int PS_UNKNOWN = 0;
  static constexpr int PS_ALL_DIFFERENT = 1;
  int eType = PS_UNKNOWN;
  int nCount = 0;
  Qel::List<Qel::String> lNames;
};

class PuzzleMatchstick : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "Matchsticks";
  // The failure sequence: fade out, reset and fade in, input back on.
  static constexpr int ID_FAIL_START = 0;
  static constexpr int ID_FAIL_RESET = 1;
  static constexpr int ID_FAIL_DONE = 2;
  static constexpr int STICK_LAYER = 10;
  static constexpr int CHANCE_LAYER = 11;
  static constexpr int DRAG_LAYER = 12;
  // Squared snap radius: 40 pixels.
  static constexpr int SNAP_DISTANCE_SQUARED = 1600;
  // The fade runs from this alpha, so the sticks stay opaque for its first half.
  static constexpr float FADE_TOP = 2.0f;
  static constexpr float FADE_TIME = 1.0f;

  explicit PuzzleMatchstick(const Qel::List<Qel::String>& args);
  ~PuzzleMatchstick() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  // Judges the layout and shows the right and wrong pictures.
  virtual bool evaluate();
  // Every chance free, every stick back on its start place.
  virtual void reset();
  virtual void useChance();
  virtual void placeStick(PuzzleStick* stick, PuzzlePlace* place);

  void onBeginMode() override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  void onCallback(int id, intptr_t value) override;

  const Qel::List<PuzzleStick*>& getSticks() const { return m_lSticks; }
  const Qel::List<PuzzlePlace*>& getPlaces() const { return m_lPlaces; }
  const Qel::List<PuzzleFigure*>& getFigures() const { return m_lFigures; }
  const Qel::List<PuzzleChance*>& getChances() const { return m_lChances; }
  const PuzzleMatchstickSolution* getSolution() const { return m_pSolution; }
  Point getPlacesOffset() const { return m_ptPlacesOffset; }
  bool isInputEnabled() const { return m_bInputEnabled; }
  // The image name the stick shows on the place in its state.
  Qel::String stickImageName(const PuzzleStick* stick, const PuzzlePlace* place) const;

 private:
  void drop(PuzzleStick* stick);
  void fadeSticks(float from, float to, int doneId);

  Qel::String m_sScriptName;
  Qel::List<PuzzleStick*> m_lSticks;
  // Keeps the sticks alive as long as the mode.
  Qel::List<Qel::SmartPtr<PuzzleStick>> m_lStickRefs;
  Qel::List<PuzzlePlace*> m_lPlaces;
  Qel::List<PuzzleFigure*> m_lFigures;
  Qel::List<PuzzleChance*> m_lChances;
  Qel::String m_sCorrectSuffix;
  Qel::String m_sIncorrectSuffix;
  Point m_ptPlacesOffset;
  PuzzleMatchstickSolution* m_pSolution = nullptr;
  bool m_bInputEnabled = true;
  Qel::SmartPtr<SoundSample> m_pSfxPickUp;
  Qel::SmartPtr<SoundSample> m_pSfxSnap;
  Qel::SmartPtr<SoundSample> m_pSfxFail;
};
