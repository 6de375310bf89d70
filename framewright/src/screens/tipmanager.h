// TipManager: which named tips a player has seen, and the door through which
// tips are shown. A tip's name is also its string-table key; names compare
// lower-cased. The record is saved with the player's profile.
#pragma once

#include "qel2/list.h"
#include "qel2/objectstreamer.h"
#include "qel2/str.h"

class TipManager {
 public:
  TipManager();
  virtual ~TipManager();

  virtual bool isTipShown(const char* name);
  // Version byte (1), a 0 byte, then the list of shown names.
  virtual void persistTo(Qel::ObjectStreamer& streamer);
  // Takes the two leading bytes unchecked, then replaces the list.
  virtual void persistFrom(Qel::ObjectStreamer& streamer);
  // Pushes a message dialog with the string-table text of the name (the
  // name itself when the table lacks it); the argument is not used here.
  virtual void showTip(const char* name, void* argument);

  // The first call for a name (while enabled) records it, shows the tip and
  // answers true; later calls do nothing and answer false.
  bool showTipOnce(bool enabled, const char* name, void* argument);
  // Marks or unmarks a tip without showing anything.
  void setTipShown(const char* name, bool shown);

  // Lower-cased names in the order they were first shown.
  const Qel::List<Qel::String>& getShownTips() const { return m_lShownTips; }

 protected:
  Qel::List<Qel::String> m_lShownTips;
};
