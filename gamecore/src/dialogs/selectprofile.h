// The profile dialogs: the glue the main menu uses to make sure there is a
// current player (MainMenuProfileManager), the chooser with its scrolling
// list of names (SelectProfileDialog), the name entry (CreateProfileDialog)
// and the delete confirmation (DeleteProfileDialog). The current player's
// stored name is the configuration value "CurrentPlayerName".
#pragma once

#include <cstdint>

#include "core/profilemanager.h"
#include "platform/iaudiodriver.h"
#include "qel2/list.h"
#include "qel2/str.h"
#include "ui/button.h"
#include "ui/dialogmode.h"
#include "ui/editbox.h"

class CreateProfileDialog;
class SelectProfileDialog;

// While alive, remembers the names in the application's image cache; at the
// end it releases from the cache every image loaded meanwhile.
class __CleanupTempImages {
 public:
  __CleanupTempImages();
  ~__CleanupTempImages();
  __CleanupTempImages(const __CleanupTempImages&) = delete;
  __CleanupTempImages& operator=(const __CleanupTempImages&) = delete;

 private:
  Qel::List<Qel::String> m_lNames;
};

class MainMenuProfileManager {
 public:
  explicit MainMenuProfileManager(ProfileManager* manager);
  virtual ~MainMenuProfileManager();
  // A new name dialog for the store, without chooser.
  virtual CreateProfileDialog* createCreateProfileDialog();
  // A new, unsorted chooser for the store.
  virtual SelectProfileDialog* createSelectProfileDialog();

  ProfileManager* getProfileManager() const { return m_pManager; }
  Qel::String getCurrentName() const { return m_sCurrentName; }
  // "ProfilePlayPressed" is "true".
  bool isPlayPressed();
  // Pushes a new chooser.
  void openDialog();
  // 0: there is no profile and a name dialog was pushed; 1: the current
  // player is new or changed since the last call; 2: unchanged. Saves the
  // profiles and the configuration unless it answers 0.
  int checkCurrentProfile();

 private:
  ProfileManager* m_pManager;  // not owned
  Qel::String m_sCurrentName;
};

class SelectProfileDialog : public DialogMode {
 public:
  // Ids inside the chooser.
  static constexpr int ID_SELECT = 1;
  static constexpr int ID_PLAY = 2;
  static constexpr int ID_DELETE = 3;
  static constexpr int ID_CANCEL = 4;
  static constexpr int ID_DELETE_CONFIRMED = 5;
  static constexpr int ID_UP = 6;
  static constexpr int ID_DOWN = 7;
  static constexpr int ID_CREATE = 8;
  static constexpr int ID_FIRST_NAME = 9;
  // Two clicks on one name closer than this select it.
  static constexpr unsigned int DOUBLE_CLICK_MS = 300;

  SelectProfileDialog(ProfileManager* manager, bool sortNames);
  ~SelectProfileDialog() override;

  void onBeginMode() override;
  // Raises AssertFailException when the selected profile does not exist.
  void onEndMode() override;
  void onBecomeTop() override;
  void onCallback(int id, intptr_t value) override;
  // The mouse wheel scrolls.
  bool onMouseButtonDown(int button, int x, int y) override;

  // After every list refresh; nothing here.
  virtual void onListChanged();
  virtual void openCreateDialog(ProfileManager* manager, bool allowCancel);
  virtual void openDeleteDialog(const char* displayName);

  void refreshList();
  void setVisibleRows(int rows) { m_iVisibleRows = rows; }
  int getVisibleRows() const { return m_iVisibleRows; }
  void setSortNames(bool sort) { m_bSortNames = sort; }
  void setFirstVisible(int first);
  int getFirstVisible() const { return m_iFirst; }
  // Selects the profile of that name (stored form) and scrolls to it at the
  // next refresh.
  void setSelectedProfile(Qel::String name);
  const Qel::String& getSelectedProfile() const { return m_sSelProfile; }
  int getSelectedIndex() const { return m_iSelIndex; }
  // Not empty, not taken, and at least one ASCII digit or letter.
  bool isValidNewName(Qel::String name);
  // The stored names, sorted when the chooser sorts.
  Qel::List<Qel::String> getProfileNames();
  ProfileManager* getProfileManager() const { return m_pManager; }
  const Qel::List<Qel::SmartPtr<ToggleButton>>& getNameButtons() const { return m_lNameButtons; }
  Qel::SmartPtr<Button> getUpButton() const { return m_pUpButton; }
  Qel::SmartPtr<Button> getDownButton() const { return m_pDownButton; }

 protected:
  ProfileManager* m_pManager;  // not owned
  int m_iVisibleRows;
  Qel::List<Qel::SmartPtr<ToggleButton>> m_lNameButtons;
  Qel::SmartPtr<Button> m_pUpButton;
  Qel::SmartPtr<Button> m_pDownButton;
  int m_iMaxFirst;
  int m_iFirst;
  Qel::String m_sSelProfile;
  int m_iSelIndex;
  bool m_bScrollToSelection;
  bool m_bSortNames;
  unsigned int m_iLastClickTicks;
  // Whether a name was clicked before: the first click never completes a
  // double click.
  bool m_bNameClicked;

 private:
  void selectAndClose();
  void saveAll();
};

class CreateProfileDialog : public DialogMode {
 public:
  static constexpr int ID_OK = 0;
  static constexpr int ID_CANCEL = 1;
  static constexpr int ID_CHANGED = 2;

  // chooser may be null (the glue's name dialog).
  CreateProfileDialog(ProfileManager* manager, SelectProfileDialog* chooser);
  ~CreateProfileDialog() override;

  void disallowCancel() { m_bAllowCancel = false; }
  bool isCancelAllowed() const { return m_bAllowCancel; }
  // Set when the stored configuration could not be read; carried for
  // derived dialogs.
  void setBadConfig(bool bad) { m_bBadConfig = bad; }
  bool isBadConfig() const { return m_bBadConfig; }

  void onBeginMode() override;
  void onBecomeTop() override;
  void onCallback(int id, intptr_t value) override;
  bool onKeyDown(int key, int modifiers) override;
  bool onChar(int character) override;

  Qel::SmartPtr<EditBox> getEditBox() const { return m_pEditBox; }
  Qel::SmartPtr<Button> getOkButton() const { return m_pOkButton; }

 protected:
  bool m_bAllowCancel;
  bool m_bBadConfig;
  Qel::SmartPtr<EditBox> m_pEditBox;
  Qel::SmartPtr<Button> m_pOkButton;
  SelectProfileDialog* m_pSelectDialog;  // not owned
  ProfileManager* m_pManager;            // not owned
  Qel::List<Qel::SmartPtr<Sample>> m_lKeySounds;
};

class DeleteProfileDialog : public DialogMode {
 public:
  static constexpr int ID_CONFIRM = 0;
  static constexpr int ID_CANCEL = 1;

  DeleteProfileDialog(SelectProfileDialog* chooser, const char* name);
  ~DeleteProfileDialog() override;

  void onBeginMode() override;
  void onCallback(int id, intptr_t value) override;
  bool onKeyDown(int key, int modifiers) override;

 protected:
  Qel::String m_sName;
  SelectProfileDialog* m_pSelectDialog;  // not owned
};
