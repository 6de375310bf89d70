// The player's saved progress: HMProfile (one per player) owns its cases,
// a Case owns the stored state of its hidden-object scenes (HMSceneData).
// The profiles are written through the object streamer into the
// configuration by the engine's profile store.
#pragma once

#include "core/profilemanager.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/objectstreamer.h"
#include "qel2/refcount.h"
#include "qel2/str.h"

class HMTipManager;

// How the last scene or cutscene ended; the case map reads it.
enum SceneResultCode {
  SRC_NONE = 0,
  SRC_SAVE_AND_EXIT = 2,
  SRC_BACK_TO_MAP = 3,
  SRC_GO_TO_SCENE = 4,
  SRC_NO_HANDLER = 5,
  SRC_COMPLETED = 6,
};

// The stored state of one hidden-object scene: the stored flag and the
// scene state (escaped text), then the game's two flags.
class HMSceneData : public Qel::RefCountedObject {
 public:
  HMSceneData();
  ~HMSceneData() override;

  virtual void persistTo(Qel::ObjectStreamer& streamer);
  virtual void persistFrom(Qel::ObjectStreamer& streamer);
  // Stored flag, completed and closed become false.
  virtual void reset();

  bool isStored() const { return m_bStored; }
  void setStored(bool on) { m_bStored = on; }
  const Qel::String& getState() const { return m_sState; }
  void setState(const char* text) { m_sState = text; }
  bool isCompleted() const { return m_bCompleted; }
  void setCompleted(bool on) { m_bCompleted = on; }
  bool isClosed() const { return m_bClosed; }
  void setClosed(bool on) { m_bClosed = on; }

 private:
  bool m_bStored = false;
  Qel::String m_sState;
  bool m_bCompleted = false;
  bool m_bClosed = false;
};

QEL_DECLARE_STREAMED_CLASS(HMSceneData)

class Case : public Qel::RefCountedObject {
 public:
  enum State { NOT_STARTED = 1, STARTED = 2, COMPLETED = 3, COMPLETED_CLEARED = 4 };

  Case();
  ~Case() override;

  virtual void reset();
  // As reset, but keeps the state; a completed case (3 or 4) becomes 4.
  virtual void resetKeepState();
  virtual void persistTo(Qel::ObjectStreamer& streamer);
  virtual void persistFrom(Qel::ObjectStreamer& streamer);

  int getState() const { return m_iState; }
  void setState(int state) { m_iState = state; }
  Qel::Hash<Qel::String, Qel::SmartPtr<HMSceneData>>& getSceneTable() { return m_hScenes; }
  Qel::SmartPtr<HMSceneData> getSharedSceneData() const { return m_pSharedData; }
  void setSharedSceneData(Qel::SmartPtr<HMSceneData> data) { m_pSharedData = data; }
  int getStage() const { return m_iStage; }
  void setStage(int stage) { m_iStage = stage; }
  Qel::Hash<Qel::String, bool>& getSceneFlags() { return m_hSceneFlags; }
  const Qel::String& getCurrentScene() const { return m_sCurrentScene; }
  void setCurrentScene(const char* name) { m_sCurrentScene = name; }
  Qel::List<Qel::String>& getJournalPages() { return m_lJournalPages; }

 private:
  void clear();

  int m_iState = NOT_STARTED;
  Qel::Hash<Qel::String, Qel::SmartPtr<HMSceneData>> m_hScenes;
  Qel::SmartPtr<HMSceneData> m_pSharedData;
  int m_iStage = 0;
  Qel::Hash<Qel::String, bool> m_hSceneFlags;
  Qel::String m_sCurrentScene;
  Qel::List<Qel::String> m_lJournalPages;
};

QEL_DECLARE_STREAMED_CLASS(Case)

class HMProfile : public ProfileData {
 public:
  // The record version written.
  static constexpr int RECORD_VERSION = 2;

  HMProfile();
  ~HMProfile() override;

  void persistTo(Qel::ObjectStreamer* streamer) override;
  // A record of a later version raises BadStreamFormatException. After any
  // read the profile has its tip manager and cases 1 and 2.
  void persistFrom(Qel::ObjectStreamer* streamer) override;

  // A new tip manager and cases; case number 0 and the play flags false.
  // Tips asked and tips enabled stay.
  void reset();

  int getSceneResultCode() const { return m_iSceneResult; }
  void setSceneResultCode(int code) { m_iSceneResult = code; }
  Qel::List<Qel::String>& getSceneRequest() { return m_lSceneRequest; }
  Qel::SmartPtr<Case> getCurrentCase() const { return m_pCurrentCase; }
  void setCurrentCase(Qel::SmartPtr<Case> c) { m_pCurrentCase = c; }
  // Element 0 is null; element n is case n.
  Qel::List<Qel::SmartPtr<Case>>& getCases() { return m_lCases; }
  int getCaseNumber() const { return m_iCaseNumber; }
  void setCaseNumber(int n) { m_iCaseNumber = n; }
  bool isExpertMode() const { return m_bExpertMode; }
  void setExpertMode(bool on) { m_bExpertMode = on; }
  bool isFirstSceneStarted() const { return m_bFirstSceneStarted; }
  void setFirstSceneStarted(bool on) { m_bFirstSceneStarted = on; }
  bool areTipsAsked() const { return m_bTipsAsked; }
  void setTipsAsked(bool on) { m_bTipsAsked = on; }
  bool areTipsEnabled() const { return m_bTipsEnabled; }
  void setTipsEnabled(bool on) { m_bTipsEnabled = on; }
  HMTipManager* getTipManager() const { return m_pTipManager; }
  bool isDialogueD04Played() const { return m_bD04Played; }
  void setDialogueD04Played(bool on) { m_bD04Played = on; }
  bool isDialogueD05Played() const { return m_bD05Played; }
  void setDialogueD05Played(bool on) { m_bD05Played = on; }
  // Seconds each puzzle left unfinished has counted towards its skip, by
  // the puzzle's name and script; kept while the game runs, not saved.
  Qel::Hash<Qel::String, float>& getPuzzleSkipCounts() { return m_hSkipCounts; }

 private:
  void readTipManager(Qel::ObjectStreamer& streamer);
  // Fresh objects where a damaged record left none.
  void completeAfterRead();

  int m_iSceneResult = SRC_NONE;
  Qel::List<Qel::String> m_lSceneRequest;
  Qel::SmartPtr<Case> m_pCurrentCase;
  Qel::List<Qel::SmartPtr<Case>> m_lCases;
  int m_iCaseNumber = 0;
  bool m_bExpertMode = false;
  bool m_bFirstSceneStarted = false;
  bool m_bTipsAsked = false;
  bool m_bTipsEnabled = true;
  HMTipManager* m_pTipManager = nullptr;
  bool m_bD04Played = false;
  bool m_bD05Played = false;
  Qel::Hash<Qel::String, float> m_hSkipCounts;
};

using HMProfileManager = ProfileManagerImpl<HMProfile>;

// The profile in use (null until the main menu picks one) and the profile
// store (made and deleted by the main menu); neither is owned here.
HMProfile* getCurrentProfile();
void setCurrentProfile(HMProfile* profile);
HMProfileManager* getProfileStore();
void setProfileStore(HMProfileManager* store);
