// TV: television sets whose pictures are cut into rows rolled out of
// place, one knob per set rolling it by a row, and a flickering static
// with a looping noise. Solved when every set shows its rows in place.
#pragma once

#include <qel2/hash.h>
#include <qel2/list.h>
#include <qel2/random.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"
#include "core/timer.h"

class GameMode;

// One strip of a set's picture.
class PuzzleTVRow {
 public:
  PuzzleTVRow(Qel::SmartPtr<Image> normal, Qel::SmartPtr<Image> dull);
  virtual ~PuzzleTVRow() = default;
  // Shows the picture stored under "normal" or "dull".
  virtual void setState(const char* state);

  Qel::SmartPtr<Sprite> m_pSprite;
  Qel::Hash<Qel::String, Qel::SmartPtr<Image>> m_hImages;
};

class PuzzleTVSet {
 public:
  explicit PuzzleTVSet(const Point& position);
  virtual ~PuzzleTVSet();
  virtual void addToMode(GameMode* mode);
  virtual void addRow(PuzzleTVRow* row);
  // One or two advances.
  virtual void shufflePositions();
  // Rolls the picture by one row.
  virtual void advancePositions();
  virtual bool isSolved();
  // The clear pictures.
  virtual void finished();
  // Centres row i on position i; the rows show their clear pictures
  // while the set is in place, else their dull ones.
  virtual void updateRows();

  Point m_ptPosition;
  int m_nShift = 0;
  Qel::List<PuzzleTVRow*> m_lRows;
  Qel::List<Point> m_lPositions;
};

class PuzzleTVKnob {
 public:
  explicit PuzzleTVKnob(Qel::SmartPtr<Sprite> body);
  virtual ~PuzzleTVKnob() = default;
  virtual void addState(Qel::SmartPtr<Image> image);
  // Puts body and face into the mode and shuffles the faces.
  virtual void addToMode(GameMode* mode);
  virtual void onPressed();
  virtual void setTVSet(PuzzleTVSet* set);
  virtual bool pointInside(const Point& p);

  Qel::SmartPtr<Sprite> m_pSprite;
  Qel::SmartPtr<Sprite> m_pStateSprite;
  int m_nCurrent = 0;
  Qel::List<Qel::SmartPtr<Image>> m_lStates;
  PuzzleTVSet* m_pTvSet = nullptr;
};

class PuzzleTVStatic {
 public:
  explicit PuzzleTVStatic(const Point& position);
  virtual ~PuzzleTVStatic() = default;
  virtual void update(float dt);
  virtual void addFrame(Qel::SmartPtr<Image> image);
  virtual void addToMode(GameMode* mode);

  Point m_ptPosition;
  int m_nLayer = 11;
  int m_nCurrent = 0;
  Qel::SmartPtr<Sprite> m_pSprite;
  Qel::List<Qel::SmartPtr<Image>> m_lFrames;
  Qel::SmartPtr<Timer> m_pTimer;
};

class PuzzleTVContext : public PuzzleModeContext {
 public:
  // The set of the latest Set line.
  PuzzleTVSet* pCurrentSet = nullptr;
};

class PuzzleTV : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "TV";
  static constexpr int ROW_LAYER = 10;
  static constexpr int STATIC_LAYER = 11;
  static constexpr int KNOB_LAYER = 10070;

  PuzzleTV(const char* typeName, const Qel::List<Qel::String>& args);
  ~PuzzleTV() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);
  // The generator of the start rolls and the static frames.
  static Qel::Random& tvRandom();

  // True when every set is solved; then every set is finished first.
  virtual bool checkSolved();

  void onBeginMode() override;
  void onEndMode() override;
  void onSuspendMode() override;
  void onCallback(int id, intptr_t value) override;
  // Always handled.
  bool onMouseButtonUp(int button, int x, int y) override;
  void onUpdate(float dt) override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;

  const Qel::List<PuzzleTVSet*>& getSets() const { return m_lSets; }
  const Qel::List<PuzzleTVKnob*>& getKnobs() const { return m_lKnobs; }
  PuzzleTVStatic* getStaticAnim() const { return m_pStaticAnim; }
  Qel::SmartPtr<SoundSample> getSfxSelect() const { return m_pSfxSelect; }
  Qel::SmartPtr<SoundSample> getSfxStatic() const { return m_pSfxStatic; }

 protected:
  // A copy of the named picture, its insertion point centred.
  Qel::SmartPtr<Image> centredCopy(const Qel::List<Qel::String>& tokens, int index);

  Qel::String m_sScriptFile;
  Qel::List<PuzzleTVSet*> m_lSets;
  Qel::List<PuzzleTVKnob*> m_lKnobs;
  PuzzleTVStatic* m_pStaticAnim = nullptr;
  Qel::SmartPtr<SoundSample> m_pSfxSelect;
  Qel::SmartPtr<SoundSample> m_pSfxStatic;
};
