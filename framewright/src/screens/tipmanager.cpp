/*
 * Keeps a list of lower-cased tip names so that a tip is shown at most once per name. showTipOnce
 * looks the name up, records it and then calls the virtual showTip, which pushes a message dialog.
 * setTipShown edits the same list without a dialog, and the persist pair must write and read its
 * parts in the same order.
 */
#include "screens/tipmanager.h"

#include "core/gameapp.h"
#include "qel2/containerstore.h"
#include "qel2/trace.h"
#include "ui/dialogmode.h"

using Qel::String;

namespace {
constexpr unsigned char kRecordVersion = 1;
}

TipManager::TipManager() {}

TipManager::~TipManager() {}

bool TipManager::isTipShown(const char* name) {
  QTRACE();
  return m_lShownTips.indexOf(String(name).lower()) >= 0;
}

void TipManager::persistTo(Qel::ObjectStreamer& streamer) {
  QTRACE();
  streamer.writeUChar(kRecordVersion);
  Qel::persistTo(streamer, m_lShownTips);
}

void TipManager::persistFrom(Qel::ObjectStreamer& streamer) {
  QTRACE();
  unsigned char version = 0;
  streamer.readUChar(version);
  Qel::persistFrom(streamer, m_lShownTips);
}

void TipManager::showTip(const char* name, void* argument) {
  QTRACE();
  (void)argument;
  GameApp* app = GameApp::getInstance();
  QASSERT(app);
  const char* text = app->hasString(name) ? app->getString(name) : name;
  // With a null target the ok id 0 reaches nobody: the answer just ends the dialog's mode.
  app->pushMode(new DlgMessage(nullptr, text, 0));
}

bool TipManager::showTipOnce(bool enabled, const char* name, void* argument) {
  QTRACE();
  if (!enabled) return false;
  if (isTipShown(name)) return false;
  // Recorded first: a subclass that shows nothing still uses the tip up.
  m_lShownTips.add(String(name).lower());
  showTip(name, argument);
  return true;
}

void TipManager::setTipShown(const char* name, bool shown) {
  QTRACE();
  String key = String(name).lower();
  // One lookup serves both cases: marking a marked name adds no duplicate, and unmarking an
  // unknown one changes nothing.
  int index = m_lShownTips.indexOf(key);
  if (shown && index < 0) m_lShownTips.add(key);
  if (!shown && index >= 0) m_lShownTips.removeAt(index);
}
