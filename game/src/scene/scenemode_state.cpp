// SceneMode: the game's part of the saved scene state, the check that a
// saved record reads whole, and what the scene does when the application
// quits or loses the focus.
#include <memory>

#include "core/applog.h"
#include "core/gameapp.h"
#include "hmapp.h"
#include "hmprofile.h"
#include "qel2/containerstore.h"
#include "qel2/error.h"
#include "qel2/memstream.h"
#include "scene/ghostitem.h"
#include "scene/hud.h"
#include "scene/labelmanager.h"
#include "scene/scenemode.h"
#include "scene/scenerecord.h"

using Qel::List;
using Qel::ObjectStreamer;
using Qel::SmartPtr;
using Qel::String;

namespace {

// Reads never come short: a record that ends early is damaged.
class WholeReader : public Qel::MemStream {
 public:
  WholeReader(const void* bytes, int count) : Qel::MemStream(bytes, count) {}
  int read(int size, void* buffer) override {
    int got = Qel::MemStream::read(size, buffer);
    if (got < size) QTHROW(Qel::BadStreamFormatException, "Saved state ends early");
    return got;
  }
};

}  // namespace

// The game's part follows the core's part, without version or marker:
//   2  task list          int count, per label: name, state, text, plural format, count  (with a task list)
//   3  ghost items        tag byte 0, list of ghost pointers                             (with a task list)
//   4  hint charge        float      the HUD's meter, 0 to 100
//   5  hint usages        int        the HUD's meter
//   6  object sets        tag byte 0, list of Strings
//   7  current object set String
//   8  wind               bool
//   9  chaos              bool
//   10 queue additions    bool
//   11 queued additions   tag byte 0, list of Strings
//   12 queued increments  tag byte 0, list of Strings
//   13 close blocked      bool
void SceneMode::persistTo(ObjectStreamer& s) {
  QTRACE();
  HiddenObjectCore::persistTo(s);
  if (m_pLabelManager) {
    m_pLabelManager->persistTo(s);
    s.writeChar(0);
    m_lGhostItems.persistTo(s);
  }
  takeHintMeter();
  s.writeFloat(m_fHintPercentage);
  s.writeInt(m_nHintUsages);
  s.writeChar(0);
  m_lObjectSets.persistTo(s);
  s.writeString(m_sObjectSet);
  s.writeBool(m_bWind);
  s.writeBool(m_bChaos);
  s.writeBool(m_bQueueAddedInvItems);
  s.writeChar(0);
  m_lQueuedInvItems.persistTo(s);
  s.writeChar(0);
  m_lQueuedIncItems.persistTo(s);
  s.writeBool(m_bCloseBlocked);
}

void SceneMode::persistFrom(ObjectStreamer& s) {
  QTRACE();
  HiddenObjectCore::persistFrom(s);
  char marker = 0;
  if (m_pLabelManager) {
    m_pLabelManager->persistFrom(s);
    s.readChar(marker);
    List<SmartPtr<GhostItem>> ghosts;
    ghosts.persistFrom(s);
    for (int i = 0; i < ghosts.size(); ++i) {
      if (!ghosts[i]) QTHROW(Qel::BadStreamFormatException, "Scene Load:: Null ghost item");
      for (int j = 0; j < i; ++j)
        if (ghosts[i] == ghosts[j])
          QTHROWF(Qel::BadStreamFormatException, "Scene Load:: Ghost item '%s' listed twice",
                  ghosts[i]->getId().getChars());
    }
    for (int i = 0; i < m_lGhostItems.size(); ++i) m_lGhostItems[i]->detach();
    m_lGhostItems = ghosts;
  }
  float charge = 0.0f;
  int usages = 0;
  s.readFloat(charge);
  s.readInt(usages);
  if (!(charge >= 0.0f && charge <= 100.0f) || usages < 0)
    QTHROWF(Qel::BadStreamFormatException, "Scene Load:: bad hint meter (%g percent, %d hints)",
            static_cast<double>(charge), usages);
  m_fHintPercentage = charge;
  m_nHintUsages = usages;
  // Only the scene that holds the HUD sets its meter (not a probe of a record).
  HUD* hud = HUD::current;
  if (hud && hud->getSceneMode() == this) {
    hud->setHintTimes(sceneHintTimes());
    hud->setHintEnabled(true);
    hud->setHintState(usages, charge);
  }
  s.readChar(marker);
  m_lObjectSets.persistFrom(s);
  s.readString(m_sObjectSet);
  s.readBool(m_bWind);
  s.readBool(m_bChaos);
  s.readBool(m_bQueueAddedInvItems);
  s.readChar(marker);
  m_lQueuedInvItems.persistFrom(s);
  s.readChar(marker);
  m_lQueuedIncItems.persistFrom(s);
  s.readBool(m_bCloseBlocked);
  // Things on their way to the bag that the script no longer has.
  m_lQueuedInvItems = stillKnown(m_lQueuedInvItems, "The bag's queue");
  m_lQueuedIncItems = stillKnown(m_lQueuedIncItems, "The bag's queue");
}

bool SceneMode::recordReadable(HMSceneData* record, String& error) {
  QTRACE();
  try {
    std::unique_ptr<SceneMode> probe(new SceneMode(m_sSceneName.getChars()));
    probe->loadScene(m_sSceneName.getChars());
    probe->m_bRestored = true;
    probe->createLabelManager();
    Case* c = currentCase();
    if (!m_bSharedKept && c->getSharedSceneData() && c->getSharedSceneData()->isStored()) {
      SceneRecord shared(c->getSharedSceneData().get());
      probe->restoreFromSaveData(shared.data());
    }
    std::unique_ptr<Qel::MemStream> bytes(Qel::unescapeToMemStream(record->getState().getChars()));
    WholeReader view(bytes->getData(), bytes->size());
    ObjectStreamer streamer(&view, false);
    probe->persistFrom(streamer);
  } catch (const Qel::Exception& e) {
    error = String(e.getClassName()) + ": " + e.getMessage();
    return false;
  }
  return true;
}

void SceneMode::onStateChanged() { noteSceneProgress(); }

void SceneMode::noteSceneProgress() {
  m_bProgressPending = true;
  noteProgress();
}

void SceneMode::storeProgress(bool withShared) {
  QTRACE();
  if (!withShared && !m_bProgressPending) return;
  m_bProgressPending = false;
  saveSceneState(!withShared);
}

void SceneMode::onExitApp() {
  QTRACE();
  if (m_bChildExitHandled || !checkModeInStack()) return;
  saveAndExit(false, true);
}

void SceneMode::onAppDeactivate() {
  QTRACE();
  if (isPausedAbove(this)) return;
  // The highest scene opens the menu (whatever is over it: a question, a
  // tip), so that its Save & Exit leaves from there.
  GameApp* app = GameMode::getApp();
  for (int i = 0; i < app->getModeCount() && app->getMode(i) != static_cast<GameMode*>(this); ++i)
    if (dynamic_cast<SceneMode*>(app->getMode(i))) return;
  if (m_nSceneType == TYPE_HIDDENOBJECTS && !m_pCloseButton) return;
  onCallback(CB_OPEN_MENU, 0);
}

bool SceneMode::checkModeInStack() {
  GameApp* app = GameMode::getApp();
  for (int i = 0; i + 1 < app->getModeCount(); ++i)
    if (app->getMode(i) == this) return true;
  return false;
}
