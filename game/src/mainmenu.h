// MainMenu: the title screen and the bottom mode of the game. It owns the
// profile store, makes one profile current, greets the player, opens the
// case map on Play and, back from a case's end, says the case is solved.
#pragma once

#include <cstdint>

#include "core/gamemode.h"
#include "dialogs/selectprofile.h"

class Label;

// The engine's profile glue with the game's dialogs.
class HMMainMenuProfileManager : public MainMenuProfileManager {
 public:
  explicit HMMainMenuProfileManager(ProfileManager* store);
  ~HMMainMenuProfileManager() override;

  CreateProfileDialog* createCreateProfileDialog() override;
  SelectProfileDialog* createSelectProfileDialog() override;
};

class MainMenu : public GameMode {
 public:
  static constexpr int ID_EXIT = 0;
  static constexpr int ID_PLAY = 1;
  static constexpr int ID_OPTIONS = 3;
  static constexpr int ID_PROFILES = 4;
  static constexpr int ID_MAP_ENDED = 5;
  static constexpr int KEY_ESCAPE = 27;

  MainMenu();
  // Deletes the glue, then the store (which saves the profiles).
  ~MainMenu() override;

  void onCallback(int id, intptr_t value) override;
  void onBeginMode() override;
  void onEndMode() override;
  void onBecomeTop() override;
  void onLosingTop(GameMode* newTop) override;
  bool onKeyDown(int key, int modifiers) override;
  // Under the profile dialogs (which keep it updating): once the greeted
  // player's profile is deleted, nobody is greeted and no profile is current
  // until the menu is on top again.
  void onUpdate(float dt) override;
  // The profiles go into the configuration before the application's last
  // configuration write.
  void onExitApp() override;

  Qel::SmartPtr<Label> getWelcomeLabel() const { return m_pWelcomeLabel; }
  HMMainMenuProfileManager* getProfileGlue() const { return m_pProfileGlue; }

 private:
  // The box that says the case is solved, below the buttons.
  void tellCaseSolved();
  // The buttons are hidden while a dialog is over the title.
  void showButtons(bool show);

  Qel::SmartPtr<Label> m_pWelcomeLabel;
  // The title and its figures, which the case-solved box keeps clear of.
  Qel::List<Qel::SmartPtr<Sprite>> m_lKeepClear;
  HMMainMenuProfileManager* m_pProfileGlue = nullptr;
  // The case map ended with the case solved: the title says so once when
  // it is top again.
  bool m_bTellSolved = false;
  // The key of the greeted player's profile; "" while nobody is greeted.
  Qel::String m_sGreeted;
};

// "MMWelcome" with the name for its one "%s"; any other "%" stays as it is.
Qel::String formatWelcome(const char* pattern, const char* name);
