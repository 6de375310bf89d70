// Classification: loose items dragged into rectangular containers that
// accept them; a container may hold at most a given number. Items not yet
// where they belong pulse reddish. When, after a drop, every item sits in a
// container that accepts it, the items pop and fade and the puzzle is solved.
#pragma once

#include <qel2/list.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"
#include "classic/spritedragger.h"

struct ClassificationContainer {
  // As written in the script.
  Qel::String sName;
  Rect rcArea;
  // Negative: no limit.
  int nCapacity = -1;
  // Items whose centre lay in the area at the last check (0 without a limit).
  int nCount = 0;
};

struct ClassificationItem {
  Qel::SmartPtr<Sprite> pSprite;
  // Names of the accepting containers.
  Qel::List<Qel::String> lContainers;
  bool bCorrect = false;
};

class ClassificationCtx : public ScriptReaderContext {
 public:
  // The item of the latest Item line.
  ClassificationItem* pItem = nullptr;
};

class PuzzleClassification : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "Classification";
  static constexpr int ITEM_LAYER = 102;
  static constexpr int DRAG_LAYER = 152;

  explicit PuzzleClassification(const Qel::List<Qel::String>& args);
  ~PuzzleClassification() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  // Judges every item and starts or stops its pulse.
  virtual void checkItems();

  void onBeginMode() override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;

  const Qel::List<ClassificationContainer*>& getContainers() const { return m_lContainers; }
  const Qel::List<ClassificationItem*>& getItems() const { return m_lItems; }
  // Whether the point lies in the container (right and bottom excluded).
  static bool holds(const ClassificationContainer* container, const Point& p);

 private:
  Qel::List<Rect> m_lRects;
  Qel::List<ClassificationContainer*> m_lContainers;
  Qel::List<ClassificationItem*> m_lItems;
  Qel::String m_sScriptName;
};
