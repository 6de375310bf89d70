/*
 * Holds a player's progress and moves it to and from the object streamer. A profile streams its
 * base data, a record version, its cases with their scene states, and then its own flags and tip
 * manager. Fields carry no names, so each persistFrom must read in exactly the order its persistTo
 * writes, and the two have to change together. Scene result, scene request, current case and skip
 * counts are not in the record. The current profile and the store are plain shared pointers,
 * reached through the accessors.
 */
#include "hmprofile.h"

#include "hmtipmanager.h"
#include "qel2/containerstore.h"
#include "qel2/error.h"
#include "qel2/trace.h"

using Qel::ObjectStreamer;
using Qel::SmartPtr;

namespace {
constexpr int kBuckets = 97;
HMProfile* s_pCurrentProfile = nullptr;
HMProfileManager* s_pProfileStore = nullptr;
}  // namespace

HMProfile* getCurrentProfile() { return s_pCurrentProfile; }
void setCurrentProfile(HMProfile* profile) { s_pCurrentProfile = profile; }
HMProfileManager* getProfileStore() { return s_pProfileStore; }
void setProfileStore(HMProfileManager* store) { s_pProfileStore = store; }

// ---------------------------------------------------------------------------
// HMSceneData

HMSceneData::HMSceneData() { reset(); }

HMSceneData::~HMSceneData() {}

void HMSceneData::persistTo(ObjectStreamer& streamer) {
  QTRACE();
  streamer.writeBool(m_bStored);
  streamer.writeString(m_sState);
  streamer.writeBool(m_bCompleted);
  streamer.writeBool(m_bClosed);
}

void HMSceneData::persistFrom(ObjectStreamer& streamer) {
  QTRACE();
  streamer.readBool(m_bStored);
  streamer.readString(m_sState);
  streamer.readBool(m_bCompleted);
  streamer.readBool(m_bClosed);
}

// The state text keeps its old value and is still written by persistTo, so ask isStored before
// using it.
void HMSceneData::reset() {
  QTRACE();
  m_bStored = false;
  m_bCompleted = false;
  m_bClosed = false;
}

QEL_DEFINE_STREAMED_CLASS(HMSceneData)

// ---------------------------------------------------------------------------
// Case

Case::Case() : m_hScenes(kBuckets), m_hSceneFlags(kBuckets) { reset(); }

Case::~Case() {}

// Empties all but m_iState, which reset and resetKeepState treat differently.
void Case::clear() {
  QTRACE();
  m_hScenes.clear();
  m_iStage = 0;
  m_hSceneFlags.clear();
  m_sCurrentScene = "";
  m_pSharedData = nullptr;
  m_lJournalPages.clear();
}

void Case::reset() {
  QTRACE();
  m_iState = NOT_STARTED;
  clear();
}

void Case::resetKeepState() {
  QTRACE();
  clear();
  // clear has not touched the state, so this test still sees the old one: 2 stays 2, while 3
  // becomes 4.
  if (m_iState == COMPLETED || m_iState == COMPLETED_CLEARED) m_iState = COMPLETED_CLEARED;
}

void Case::persistTo(ObjectStreamer& streamer) {
  QTRACE();
  streamer.writeInt(m_iState);
  Qel::persistTo(streamer, m_hScenes);
  Qel::persistTo(streamer, m_pSharedData);
  streamer.writeInt(m_iStage);
  Qel::persistTo(streamer, m_hSceneFlags);
  streamer.writeString(m_sCurrentScene);
  Qel::persistTo(streamer, m_lJournalPages);
}

void Case::persistFrom(ObjectStreamer& streamer) {
  QTRACE();
  streamer.readInt(m_iState);
  Qel::persistFrom(streamer, m_hScenes);
  Qel::persistFrom(streamer, m_pSharedData);
  streamer.readInt(m_iStage);
  Qel::persistFrom(streamer, m_hSceneFlags);
  streamer.readString(m_sCurrentScene);
  Qel::persistFrom(streamer, m_lJournalPages);
}

QEL_DEFINE_STREAMED_CLASS(Case)

// ---------------------------------------------------------------------------
// HMProfile

HMProfile::HMProfile() {
  QTRACE();
  reset();
  // reset leaves both tip flags alone, so they get their first values here and a later reset keeps
  // the player's answer.
  m_bTipsAsked = false;
  m_bTipsEnabled = true;
}

HMProfile::~HMProfile() {
  QTRACE();
  // A player deleted in the chooser may be the current one.
  if (s_pCurrentProfile == this) s_pCurrentProfile = nullptr;
  delete m_pTipManager;
}

void HMProfile::reset() {
  QTRACE();
  // On the constructor's call the pointer is still null, and deleting null does nothing.
  delete m_pTipManager;
  m_pTipManager = new HMTipManager();
  m_lCases.clear();
  // The null element lets a case number serve directly as the index.
  m_lCases.add(SmartPtr<Case>());
  m_lCases.add(SmartPtr<Case>(new Case()));
  m_lCases.add(SmartPtr<Case>(new Case()));
  m_iCaseNumber = 0;
  m_bExpertMode = false;
  m_bFirstSceneStarted = false;
  m_bD04Played = false;
  m_bD05Played = false;
  m_hSkipCounts.clear();
}

void HMProfile::persistTo(ObjectStreamer* streamer) {
  QTRACE();
  ProfileData::persistTo(streamer);
  streamer->writeInt(RECORD_VERSION);
  Qel::persistTo(*streamer, m_lCases);
  streamer->writeInt(m_iCaseNumber);
  streamer->writeBool(m_bExpertMode);
  streamer->writeBool(m_bFirstSceneStarted);
  ObjectStreamer::writeObject<HMTipManager>(*streamer, m_pTipManager);
  streamer->writeBool(m_bTipsAsked);
  streamer->writeBool(m_bTipsEnabled);
  streamer->writeBool(m_bD04Played);
  streamer->writeBool(m_bD05Played);
}

void HMProfile::persistFrom(ObjectStreamer* streamer) {
  QTRACE();
  // A failed read still leaves a usable profile: the gaps are filled first, then the error goes on
  // to the caller.
  try {
    ProfileData::persistFrom(streamer);
    int version = 0;
    streamer->readInt(version);
    // A 3 is refused before any case is read, so the profile keeps the cases it had.
    if (version > RECORD_VERSION)
      QTHROWF(Qel::BadStreamFormatException, "HMProfile::persistFrom : unknown record version %d", version);
    Qel::persistFrom(*streamer, m_lCases);
    streamer->readInt(m_iCaseNumber);
    streamer->readBool(m_bExpertMode);
    streamer->readBool(m_bFirstSceneStarted);
    readTipManager(*streamer);
    streamer->readBool(m_bTipsAsked);
    streamer->readBool(m_bTipsEnabled);
    streamer->readBool(m_bD04Played);
    streamer->readBool(m_bD05Played);
  } catch (...) {
    completeAfterRead();
    throw;
  }
  completeAfterRead();
}

void HMProfile::readTipManager(ObjectStreamer& streamer) {
  QTRACE();
  // The form of the reference decides who owns what it gives.
  Qel::Stream* stream = streamer.getStream();
  // Peeks at the tag and goes back, because readObject has to see the reference from its first
  // byte.
  int at = stream->tell();
  char tag = 0;
  streamer.readChar(tag);
  stream->seek(at);

  HMTipManager* read = nullptr;
  try {
    ObjectStreamer::readObject<HMTipManager>(streamer, read);
  } catch (...) {
    // A new object that failed halfway has no other owner, so it is deleted here; one met earlier
    // in the stream is left to its owner.
    if (tag == Qel::kObjectNew) delete read;
    throw;
  }
  // A reference to a manager read before belongs to another profile: this
  // one gets a copy, so that no manager has two owners.
  if (read && tag != Qel::kObjectNew) read = new HMTipManager(*read);
  // The old manager goes only after the read has succeeded. A null reference leaves null here,
  // which completeAfterRead replaces.
  delete m_pTipManager;
  m_pTipManager = read;
}

// Runs after good and failed reads alike. A list of one element grows to three, then null places 1
// and 2 get fresh cases; cases already read are kept.
void HMProfile::completeAfterRead() {
  QTRACE();
  if (!m_pTipManager) m_pTipManager = new HMTipManager();
  while (m_lCases.size() < 3) m_lCases.add(SmartPtr<Case>());
  for (int i = 1; i <= 2; ++i)
    if (!m_lCases[i]) m_lCases.set(i, SmartPtr<Case>(new Case()));
}
