// RemovePairs: items belong to groups; a selection of as many items as the
// group size is judged: all of one group are matched and removed, anything
// else flashes as an error. Steps run one after another, each with its own
// items; the puzzle is solved when the last step is done.
#pragma once

#include <cstdint>

#include <qel2/list.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"
#include "puzzles/puzzlesign.h"
#include "core/listeners.h"
#include "graphics/grid.h"

class PRPGroup;
class PRPStep;
class PuzzleRemovePairs;

// One item of a group.
struct PRPItem {
  // 0 normal, 1 selected, 2 matched, 3 error.
  int32_t nState = 0;
  int32_t nIndex = 0;
  PRPGroup* pGroup = nullptr;
  Point ptSavedPosition;
  Qel::SmartPtr<Sprite> pSprite;
  // Highlights mode only.
  Qel::SmartPtr<Sprite> pHighlightSprite;
  Qel::SmartPtr<Image> pNormalImage;
  Qel::SmartPtr<Image> pSelectedImage;
  Qel::SmartPtr<Image> pErrorImage;
  Qel::SmartPtr<Image> pMatchedImage;
};

// Items that belong together; shows their states and removes them.
class PRPGroup : public ICallbackTarget {
 public:
  static constexpr int MODE_PLAIN = 0;
  static constexpr int MODE_ALTERNATIVES = 1;
  static constexpr int MODE_HIGHLIGHTS = 2;
  static constexpr int STATE_NORMAL = 0;
  static constexpr int STATE_SELECTED = 1;
  static constexpr int STATE_MATCHED = 2;
  static constexpr int STATE_ERROR = 3;
  // Callbacks from the item controllers; the value is the item.
  static constexpr int ID_REMOVED = 0;
  static constexpr int ID_ERROR_SHOWN = 1;
  static constexpr float FADE_TIME = 1.2f;
  static constexpr int FLY_LAYER = 2000;

  PRPGroup(PRPStep* step, int mode);
  ~PRPGroup() override;

  void onCallback(int id, intptr_t value) override;
  virtual void addItemByNames(const Point& position, int layer, const Qel::String& normal,
                              const Qel::String& selected, const Qel::String& matched, const Qel::String& error);
  virtual void addItem(const Point& position, int layer, Qel::SmartPtr<Image> normal, Qel::SmartPtr<Image> selected,
                       Qel::SmartPtr<Image> matched, Qel::SmartPtr<Image> error);
  // The index of the item under the point on the highest layer, or -1.
  virtual int hitTest(int x, int y);
  virtual void addToMode(ISpriteHolder* holder);
  virtual void setItemState(int state, int index);
  virtual bool isDone();
  virtual void setRemoveOnEnd(bool remove);
  // Shows a copy of the image with the old image's insertion point.
  virtual void setSpriteImage(Qel::SmartPtr<Sprite> sprite, Qel::SmartPtr<Image> image);
  virtual void resetScale(int index);
  virtual void playRemoveEffect(Qel::SmartPtr<Sprite> sprite, PRPItem* item, bool flyAllowed);

  int getMode() const { return m_nMode; }
  bool getRemoveOnEnd() const { return m_bRemoveOnEnd; }
  const Qel::List<PRPItem*>& getItems() const { return m_lItems; }

 protected:
  // Centres the item's sprite on the next free selected position.
  void moveToSelectedPosition(PRPItem* item);

  PRPStep* m_pStep;
  bool m_bRemoveOnEnd = true;
  int32_t m_nMode;
  Qel::List<PRPItem*> m_lItems;
};

// One step of the puzzle with its groups and settings.
class PRPStep {
 public:
  explicit PRPStep(PuzzleRemovePairs* owner);
  virtual ~PRPStep();

  virtual void begin();
  virtual void end();
  virtual bool onMouseButtonUp(int button, int x, int y);
  virtual void selectItem(PRPGroup* group, int index);
  virtual void deselectAll();
  virtual bool isComplete();

  // Items of all groups.
  int countItems() const;

  PuzzleRemovePairs* m_pOwner;
  int32_t m_nGroupSize = 2;
  Qel::List<Qel::SmartPtr<Sprite>> m_lBackgrounds;
  Qel::List<PRPGroup*> m_lGroups;
  Qel::List<PRPGroup*> m_lRemaining;
  Qel::List<PRPItem*> m_lPool;
  Qel::List<PRPGroup*> m_lSelectedGroups;
  Qel::List<int> m_lSelectedIndices;
  bool m_bRemoveInOrder = false;
  bool m_bHasSelectedPositions = false;
  int32_t m_nRemoveEffect = 0;
  Point m_ptHighlightOffset;
  int32_t m_nHighlightLayer = 0;
  Qel::List<Point> m_lSelectedPositions;
  Qel::SmartPtr<Image> m_pGlobalSelectedImage;
  Qel::SmartPtr<Image> m_pGlobalMatchedImage;
  Qel::SmartPtr<Image> m_pGlobalErrorImage;
  Qel::SmartPtr<Grid> m_pGrid;
  Qel::SmartPtr<SoundSample> m_pSfxError;
  Qel::SmartPtr<SoundSample> m_pSfxMatch;
  Qel::SmartPtr<SoundSample> m_pSfxSelect;
  // Removal effects started so far; a judgement that starts none releases
  // a waiting board.
  int m_nEffectsStarted = 0;
};

class RemovePairsContext : public PuzzleModeContext {
 public:
  PRPStep* pCurrentStep = nullptr;
  PRPGroup* pCurrentGroup = nullptr;
  int32_t nGroupMode = 0;
  bool bRemoveOnEnd = true;
};

class PuzzleRemovePairs : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "RemovePairs";
  static constexpr int STATE_PLAYING = 0;
  static constexpr int STATE_WAITING = 1;
  static constexpr int STATE_SOLVED = 2;
  // A group's removal effect has ended.
  static constexpr int ID_EFFECT_DONE = 2;

  explicit PuzzleRemovePairs(const Qel::List<Qel::String>& args);
  ~PuzzleRemovePairs() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  void onBeginMode() override;
  void onCallback(int id, intptr_t value) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  void onUpdate(float dt) override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;

  virtual Qel::List<Qel::SmartPtr<Sprite>> getStepBackgrounds();
  virtual void setState(int state);
  virtual int getState();
  virtual int getStepNumber();
  virtual PRPStep* getCurrentStep();
  // Also moves on to the next step when the current one is complete.
  virtual bool isSolved();
  virtual void nextStep();

  bool getHighlightCorrect() const { return m_bHighlightCorrect; }
  bool getWaitMode() const { return m_bWaitMode; }
  const Qel::List<PRPStep*>& getSteps() const { return m_lSteps; }
  // The "Round n of m" sign of each step, when there are two or more.
  const puzzlesign::Sign& getRoundSign() const { return m_roundSign; }
  static constexpr float ROUND_SECONDS = 1.5f;

 protected:
  // Grids and selected positions that the steps' items cannot fill.
  void checkSteps();
  // Shows the current step's round sign.
  void sayRound();

  Qel::String m_sScriptName;
  int32_t m_nState = 0;
  int32_t m_nStepIndex = 0;
  Qel::List<PRPStep*> m_lSteps;
  bool m_bHighlightCorrect = false;
  bool m_bWaitMode = false;
  puzzlesign::Sign m_roundSign;
};
