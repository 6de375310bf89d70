// Schedule: task cards dragged onto a row of time slots. Each item covers
// one or more consecutive slots and may carry rules (slot ranges it must not
// cover, items it must come before or after); items breaking a rule pulse
// reddish, and the puzzle is solved once every item is placed and valid.
#pragma once

#include <qel2/list.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"
#include "classic/spritedragger.h"

struct ScheduleItem;

// One time slot.
struct Slot {
  int nIndex = 0;
  bool bForbidden = false;
  ScheduleItem* pOccupant = nullptr;
  // The drop area on the screen, offset included.
  Rect rcArea;
};

// One task.
struct ScheduleItem {
  Qel::String sName;
  Qel::SmartPtr<Draggable> pLooseDraggable;
  Qel::SmartPtr<Draggable> pPlacedDraggable;
  // The first slot covered, null while loose.
  Slot* pSlot = nullptr;
  int nLength = 1;
  // x = first slot, y = last slot, both included.
  Qel::List<Point> lForbiddenRanges;
  Qel::List<Qel::String> lBefore;
  Qel::List<Qel::String> lAfter;
};

class TaskLoadContext : public PuzzleModeContext {
 public:
  // The item of the latest Item line.
  ScheduleItem* pScheduleItem = nullptr;
};

class PuzzleSchedule : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "Schedule";
  static constexpr int LOOSE_LAYER_BASE = 30;
  static constexpr int PLACED_LAYER_BASE = 10;
  static constexpr int DRAG_LAYER = 50;

  explicit PuzzleSchedule(const Qel::List<Qel::String>& args);
  ~PuzzleSchedule() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  // Every item placed and breaking no rule; refreshes the pulses.
  virtual bool isSolved();

  void onBeginMode() override;
  void onCallback(int id, intptr_t value) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;

  // The item's slots from slot on all exist and are free.
  bool fits(Slot* slot, ScheduleItem* item);
  void placeItem(Slot* slot, ScheduleItem* item);
  void takeOutItem(ScheduleItem* item);
  void updatePreview();
  // The item's rules hold (it is placed, covers no forbidden slot or range,
  // and its Before and After partners agree).
  bool isValid(ScheduleItem* item);

  const Qel::List<Slot*>& getSlots() const { return m_lSlots; }
  const Qel::List<ScheduleItem*>& getItems() const { return m_lItems; }
  Rect getStartArea() const { return m_rcStartArea; }

 private:
  ScheduleItem* findItem(const Qel::String& name);
  // The item whose placed or loose sprite is the dragged one, null if none.
  ScheduleItem* draggedItem();

  Qel::List<Slot*> m_lSlots;
  Qel::List<ScheduleItem*> m_lItems;
  Qel::String m_sScriptName;
  Rect m_rcStartArea;
};
