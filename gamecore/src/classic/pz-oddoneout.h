// OddOneOut: steps of a grid of cells in which one cell differs; the player
// picks it. A right pick moves to the next step with another object, a wrong
// one starts the run again. In the reversed form the odd cell shows the
// normal image and the others show variants.
#pragma once

#include <cstdint>

#include <qel2/list.h>
#include <qel2/random.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"
#include "puzzles/puzzlesign.h"

// One object: its normal image and its variants, lower-cased.
struct OddOneOutItem {
  Qel::String sName;
  Qel::List<Qel::String> lVariants;
};

class PuzzleOddOneOutContext : public PuzzleModeContext {
 public:
  // The object of the latest Item line.
  OddOneOutItem* pItem = nullptr;
};

class PuzzleOddOneOut : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "OddOneOut";
  // Own callback ids.
  static constexpr int CB_NEXT_STEP = 0;
  static constexpr int CB_FINISHED = 1;
  static constexpr int CB_UNLOCK = 2;
  static constexpr int CB_JUDGE = 3;
  // The board before is gone: the round's sign (value: the round).
  static constexpr int CB_ROUND = 4;
  static constexpr int CONTAINER_LAYER = 10;
  static constexpr int ITEM_LAYER = 11;
  static constexpr int HIGHLIGHT_LAYER = 12;

  explicit PuzzleOddOneOut(const Qel::List<Qel::String>& args);
  ~PuzzleOddOneOut() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  // Every step of the run is done. (PuzzleMode::isFinished tells whether
  // the mode has finished.)
  virtual bool areStepsDone();
  virtual void nextStep();
  // The last step is done: the end with the board still shown.
  void finishSteps();
  virtual void buildStep(OddOneOutItem* item);
  virtual void restart();
  virtual void revealOdd();
  virtual int getStepNumber();

  void onBeginMode() override;
  void onCallback(int id, intptr_t value) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;

  // Shows a mark over the target; with notify the pick is judged after it.
  void highlight(Qel::SmartPtr<Sprite> target, Qel::SmartPtr<Image> image, bool global, bool notify);

  Qel::Random& getRandom() { return m_random; }
  bool isInputLocked() const { return m_bInputLocked != 0; }
  int getStepIndex() const { return m_nStepIndex; }
  int getOddIndex() const { return m_nOddIndex; }
  bool isNormalItemOdd() const { return m_bNormalItemIsOdd; }
  int getHighlightSelectedTime() const { return m_nHighlightSelectedTime; }
  const Qel::List<OddOneOutItem*>& getItems() const { return m_lItems; }
  const Qel::List<OddOneOutItem*>& getPendingItems() const { return m_lPendingItems; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getItemSprites() const { return m_lItemSprites; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getContainerSprites() const { return m_lContainerSprites; }
  const Qel::List<int>& getSteps() const { return m_lSteps; }
  const puzzlesign::Sign& getRoundSign() const { return m_roundSign; }
  // How long a new grid's round sign shows, from when the board before is
  // gone: a second past the grid's fade-in.
  static constexpr float ROUND_SECONDS = 2.0f;

 private:
  // Centres the image's insertion point.
  static void centre(const Qel::SmartPtr<Image>& image);
  static constexpr int CENTRED = Image::ALIGN_HCENTER | Image::ALIGN_VCENTER;
  void judge(intptr_t value);
  // Takes the board before down, if still shown, and says the round.
  void showRound(int round);
  Qel::SmartPtr<Image> readImageCopy(Qel::List<Qel::String>& tokens);

  Qel::Random m_random;
  Qel::String m_sScriptName;
  bool m_bNormalItemIsOdd = false;
  int m_bInputLocked = 1;
  Qel::SmartPtr<Sprite> m_pSelectedContainer;
  Qel::List<OddOneOutItem*> m_lItems;
  Qel::List<OddOneOutItem*> m_lPendingItems;
  Qel::List<Qel::SmartPtr<Sprite>> m_lItemSprites;
  Qel::List<Qel::SmartPtr<Sprite>> m_lContainerSprites;
  // The marks shown over the current grid.
  Qel::List<Qel::SmartPtr<Sprite>> m_lMarks;
  // The grid before, with its marks, while it fades out.
  Qel::List<Qel::SmartPtr<Sprite>> m_lOldBoard;
  // Image names of the object sprites, in cell order.
  Qel::List<Qel::String> m_lItemImageNames;
  int m_nCurrentItemIndex = 0;
  int m_nOddIndex = 0;
  // Whether a grid was built before: the first one shows at once, the
  // others wait for the grid before them to fade out.
  bool m_bGridShown = false;
  Qel::String m_sContainerNormal;
  Qel::String m_sContainerCorrect;
  Qel::String m_sContainerIncorrect;
  Qel::SmartPtr<Image> m_pHighlightSelected;
  Qel::String m_sHighlightSelectedSuffix;
  int m_nHighlightSelectedTime = 0;
  Qel::SmartPtr<Image> m_pHighlightCorrect;
  Qel::SmartPtr<Image> m_pHighlightIncorrect;
  Qel::List<int> m_lSteps;
  int m_nStepIndex = 0;
  puzzlesign::Sign m_roundSign;
  Point m_ptGridOffset;
  // The script must give all four; 0 means not given.
  int m_nGridRows = 0;
  int m_nGridColumns = 0;
  int m_nGridWidth = 0;
  int m_nGridHeight = 0;
  Qel::SmartPtr<SoundSample> m_pSfxSelect;
  Qel::SmartPtr<SoundSample> m_pSfxCorrect;
  Qel::SmartPtr<SoundSample> m_pSfxWrong;
  Qel::SmartPtr<SoundSample> m_pSfxWipe;
  bool m_bWipeEffect = false;
  bool m_bClickOnContainer = false;
  bool m_bGlobalCorrectHighlight = false;
};
