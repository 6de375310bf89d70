// The store of named player profiles. All profiles are kept as one
// configuration value ("PLAYER_MANAGER_PLAYER_PROFILE_DATA"): an object stream
// over memory, escaped so that the text holds no zero byte.
#pragma once

#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/objectstreamer.h"
#include "qel2/str.h"

// One profile: its name. The game derives its profile class from it and
// stores its own fields after the base's.
class ProfileData {
 public:
  ProfileData();
  virtual ~ProfileData();

  virtual void persistTo(Qel::ObjectStreamer* streamer);
  virtual void persistFrom(Qel::ObjectStreamer* streamer);

  const Qel::String& getName() const { return m_sName; }
  void setName(const char* name) { m_sName = name; }

 private:
  Qel::String m_sName;
};

class ProfileManager {
 public:
  // The configuration key of the stored profiles.
  static constexpr const char* CONFIG_KEY = "PLAYER_MANAGER_PLAYER_PROFILE_DATA";

  ProfileManager();
  // Saves (when the profiles were loaded or changed), then deletes every
  // profile.
  virtual ~ProfileManager();

  ProfileManager(const ProfileManager&) = delete;
  ProfileManager& operator=(const ProfileManager&) = delete;

  // A missing name raises FatalErrorException "Hash key not found : ...".
  virtual ProfileData* getProfile(const char* name);
  virtual ProfileData* createProfile(const char* name);
  // A new, empty profile of the game's class.
  virtual ProfileData* makeProfile() = 0;

  bool hasProfile(const char* name);
  void deleteProfile(const char* name);
  // The keys (trimmed, lower-cased names) in list order.
  Qel::List<Qel::String> getProfileNames();
  int getProfileCount() const { return m_lProfiles.size(); }

  // Writes the stored form into the configuration and saves the file;
  // returns whether the file was saved. The stored value is left as it is
  // while the manager has neither loaded nor changed its profiles, and while
  // a value that could not be read is held and the profiles have not been
  // changed. An unreadable value is replaced only once a copy of it is kept.
  // Unless flushed, the file written is the configuration's latest file
  // (GameApp::saveLatestConfig), for saves made often.
  bool saveProfiles(bool flushed = true);
  // Replaces the held profiles by the stored ones. A value that can't be read
  // leaves no profiles; it is copied at once beside the configuration file
  // (as ".profiles.N.bad", the same rule as a bad configuration file) and
  // kept unchanged until the profiles change.
  void loadProfiles();
  // Whether the last load met a stored value it could not read.
  bool isStoredDataUnreadable() const { return m_bUnreadable; }
  // The name of the copy of the unreadable value; "" when none was kept.
  const Qel::String& getUnreadableCopyName() const { return m_sUnreadableCopy; }

  // The base name of the copies of unreadable profile data.
  static Qel::String getBadCopyBase();

  // The key of a name: trimmed and lower-cased.
  static Qel::String keyOf(const char* name);

 private:
  void deleteAllProfiles();
  // Keeps a copy of the unreadable value held; false when that failed.
  bool keepUnreadableCopy();

  Qel::Hash<Qel::String, ProfileData*> m_hProfiles;
  Qel::List<ProfileData*> m_lProfiles;
  bool m_bUnreadable = false;
  // Whether the held profiles came from a load or were created or deleted
  // since: only then do they replace the stored value.
  bool m_bLoaded = false;
  bool m_bChanged = false;
  // The unreadable stored value until it is replaced, and its copy's name.
  Qel::String m_sUnreadableText;
  Qel::String m_sUnreadableCopy;
};

// A manager whose profiles are of class T (derived from ProfileData).
template <class T>
class ProfileManagerImpl : public ProfileManager {
 public:
  ProfileData* makeProfile() override { return new T(); }
  T* getProfile(const char* name) override { return static_cast<T*>(ProfileManager::getProfile(name)); }
  T* createProfile(const char* name) override { return static_cast<T*>(ProfileManager::createProfile(name)); }
};
