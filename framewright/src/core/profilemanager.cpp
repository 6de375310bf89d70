#include "core/profilemanager.h"

#include <memory>

#include "core/applog.h"
#include "core/checkedreader.h"
#include "core/configfile.h"
#include "core/gameapp.h"
#include "core/savefile.h"
#include "qel2/error.h"
#include "qel2/memstream.h"
#include "qel2/trace.h"

using Qel::String;

namespace {

// Counts outside this range are taken as written in the other byte order.
constexpr int kMaxTrustedCount = 100;
// The smallest stored profile: name (2 bytes), marker, name again (2 bytes).
constexpr int kMinProfileBytes = 5;

// Reads the count of the stored form; raises when the bytes can't hold it.
int readCount(Qel::ObjectStreamer& streamer, CheckedMemReader& reader) {
  QTRACE();
  int count = 0;
  streamer.readInt(count);
  if (reader.ranShort()) QTHROW(Qel::BadStreamFormatException, "Profile data ends too early");
  return count;
}

}  // namespace

ProfileData::ProfileData() {}

ProfileData::~ProfileData() {}

void ProfileData::persistTo(Qel::ObjectStreamer* streamer) {
  QTRACE();
  streamer->writeString(m_sName);
}

void ProfileData::persistFrom(Qel::ObjectStreamer* streamer) {
  QTRACE();
  streamer->readString(m_sName);
}

ProfileManager::ProfileManager() : m_hProfiles(97) {}

ProfileManager::~ProfileManager() {
  QTRACE();
  // A manager that never loaded holds nothing that belongs in the store.
  if (m_bLoaded || m_bChanged) {
    // A destructor must not throw: a save that fails is logged and dropped.
    try {
      saveProfiles();
    } catch (const Qel::Exception& e) {
      logPrintf("G: ** Profiles not saved : %s **\n", e.getMessage());
    }
  }
  deleteAllProfiles();
}

String ProfileManager::getBadCopyBase() {
  QTRACE();
  return getConfigFileName() + ".profiles";
}

String ProfileManager::keyOf(const char* name) {
  QTRACE();
  return String(name).trim().lower();
}

bool ProfileManager::hasProfile(const char* name) {
  QTRACE();
  return m_hProfiles.hasKey(keyOf(name));
}

ProfileData* ProfileManager::getProfile(const char* name) {
  QTRACE();
  Qel::TraceFrame::setNote(name);
  return m_hProfiles.get(keyOf(name));
}

ProfileData* ProfileManager::createProfile(const char* name) {
  QTRACE();
  String sName(name);
  QASSERT(!hasProfile(sName.getChars()));
  ProfileData* profile = makeProfile();
  profile->setName(name);
  m_hProfiles.set(keyOf(name), profile);
  m_lProfiles.add(profile);
  // The player changed the profiles: an unreadable stored value may go.
  m_bUnreadable = false;
  m_bChanged = true;
  return profile;
}

void ProfileManager::deleteProfile(const char* name) {
  QTRACE();
  ProfileData* profile = getProfile(name);
  m_lProfiles.remove(profile);
  m_hProfiles.remove(keyOf(profile->getName().getChars()));
  delete profile;
  m_bUnreadable = false;
  m_bChanged = true;
}

Qel::List<String> ProfileManager::getProfileNames() {
  QTRACE();
  Qel::List<String> names;
  for (int i = 0; i < m_lProfiles.size(); ++i) names.add(keyOf(m_lProfiles[i]->getName().getChars()));
  return names;
}

bool ProfileManager::keepUnreadableCopy() {
  QTRACE();
  if (m_sUnreadableCopy.length() > 0) return true;
  try {
    m_sUnreadableCopy = saveBadCopy(getBadCopyBase().getChars(), m_sUnreadableText.getChars(),
                                    m_sUnreadableText.length());
  } catch (const Qel::Exception& e) {
    logPrintf("G: ** No copy of the bad profile data : %s **\n", e.getMessage());
    return false;
  }
  logPrintf("G: ** Bad profile data copied to %s **\n", m_sUnreadableCopy.getChars());
  return true;
}

bool ProfileManager::saveProfiles(bool flushed) {
  QTRACE();
  GameApp* pApp = GameApp::getInstance();
  QASSERT(pApp);
  const auto save = [pApp, flushed] { return flushed ? pApp->saveConfig() : pApp->saveLatestConfig(); };
  if (m_bUnreadable) {
    // The stored value stays as it is; the other settings are saved.
    logPrintf("G: ** Unreadable profile data kept **\n");
    return save();
  }
  // Nothing loaded, nothing changed: the stored profiles are not ours to
  // replace.
  if (!m_bLoaded && !m_bChanged) return save();
  if (m_sUnreadableText.length() > 0) {
    // The unreadable value goes only once a copy of it is safe.
    if (!keepUnreadableCopy()) {
      logPrintf("G: ** Profiles not saved : the bad profile data could not be copied **\n");
      return false;
    }
    m_sUnreadableText = String();
  }
  Qel::MemStream bytes;
  {
    Qel::ObjectStreamer streamer(&bytes, false);
    streamer.writeInt(m_lProfiles.size());
    for (int i = 0; i < m_lProfiles.size(); ++i) {
      ProfileData* profile = m_lProfiles[i];
      streamer.writeString(profile->getName());
      streamer.writeChar(0);
      profile->persistTo(&streamer);
    }
  }
  String text = Qel::escapeBytes(bytes.getData(), bytes.size());
  pApp->setConfig(CONFIG_KEY, text.getChars());
  return save();
}

void ProfileManager::deleteAllProfiles() {
  QTRACE();
  for (int i = 0; i < m_lProfiles.size(); ++i) delete m_lProfiles[i];
  m_lProfiles.clear();
  m_hProfiles.clear();
}

void ProfileManager::loadProfiles() {
  QTRACE();
  GameApp* pApp = GameApp::getInstance();
  QASSERT(pApp);
  String text = pApp->getConfig(CONFIG_KEY);
  m_bLoaded = true;
  if (text.length() == 0) return;
  deleteAllProfiles();
  m_bUnreadable = false;
  m_bChanged = false;
  m_sUnreadableText = String();
  m_sUnreadableCopy = String();

  std::unique_ptr<Qel::MemStream> bytes(Qel::unescapeToMemStream(text.getChars()));
  Qel::List<ProfileData*> loaded;
  try {
    CheckedMemReader reader(bytes->getData(), bytes->size());
    std::unique_ptr<Qel::ObjectStreamer> streamer(new Qel::ObjectStreamer(&reader, false));
    int count = readCount(*streamer, reader);
    if (count < 0 || count > kMaxTrustedCount) {
      // Written in the other byte order: read it again swapped.
      streamer.reset();
      reader.seek(0);
      reader.setByteOrder(false);
      streamer.reset(new Qel::ObjectStreamer(&reader, false));
      count = readCount(*streamer, reader);
    }
    // Every profile takes some bytes: a count the data can't hold is damage.
    if (count < 0 || count > reader.remainingBytes() / kMinProfileBytes)
      QTHROWF(Qel::BadStreamFormatException, "Bad profile count %d", count);
    for (int i = 0; i < count; ++i) {
      String name;
      streamer->readString(name);
      ProfileData* profile = makeProfile();
      loaded.add(profile);
      char marker = 0;
      streamer->readChar(marker);
      profile->persistFrom(streamer.get());
      if (reader.ranShort()) QTHROW(Qel::BadStreamFormatException, "Profile data ends too early");
      String key = keyOf(name.getChars());
      // The entry's name and the profile's own give the same key, else the
      // names listed would not find their profiles.
      if (keyOf(profile->getName().getChars()) != key)
        QTHROW(Qel::BadStreamFormatException, "Profile name differs from its entry");
      if (m_hProfiles.hasKey(key)) QTHROW(Qel::BadStreamFormatException, "Profile stored twice");
      m_hProfiles.set(key, profile);
      m_lProfiles.add(profile);
    }
  } catch (const Qel::Exception& e) {
    logPrintf("G: ** Bad profile data, kept unchanged : %s **\n", e.getMessage());
    for (int i = 0; i < loaded.size(); ++i) delete loaded[i];
    m_lProfiles.clear();
    m_hProfiles.clear();
    m_bUnreadable = true;
    m_sUnreadableText = text;
    keepUnreadableCopy();
  }
}
