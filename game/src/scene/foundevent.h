// HMOnFoundEvent: a follow-up of a find ("OnFound" line of a scene file): a
// dialogue, a pop-up or a cutscene, fired at a given find of the item's
// group.
#pragma once

#include "qel2/list.h"
#include "qel2/str.h"

class HMOnFoundEvent {
 public:
  // Kinds.
  static constexpr int KIND_DIALOG = 2;
  static constexpr int KIND_POPUP = 3;
  static constexpr int KIND_CUTSCENE = 4;
  // Kind tokens of the scene file.
  static constexpr int TOKEN_CUTSCENE = 0;
  static constexpr int TOKEN_DIALOG = 1;
  static constexpr int TOKEN_POPUP = 2;
  // Positions: 0 first, 1 last, 2 mid, 3 none (single), 4 + N the N-th find.
  static constexpr int POSITION_FIRST = 0;
  static constexpr int POSITION_LAST = 1;
  static constexpr int POSITION_MID = 2;
  static constexpr int POSITION_SINGLE = 3;
  static constexpr int POSITION_NTH = 4;

  // tokens: id, item, then the text words.
  HMOnFoundEvent(int position, int kindToken, const Qel::List<Qel::String>& tokens);
  virtual ~HMOnFoundEvent();

  int nKind;
  int nPosition;
  Qel::String sText;
  Qel::String sId;
  Qel::String sItem;
};
