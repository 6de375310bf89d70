// Set-up of the profile dialog tests: the dialog test application over a
// temporary HOME with its own configuration file, and a profile store.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/configfile.h"
#include "core/profilemanager.h"
#include "dialogs/selectprofile.h"
#include "temphome.h"
#include "ui/dialogtestkit.h"

namespace profiletest {

using Names = std::vector<std::string>;

class ProfileTest : public dialogtest::DialogTest {
 protected:
  void SetUp() override {
    setConfigFileName("hm", "Brightwell\\Hollowmere");
    DialogTest::SetUp();
    app->loadConfig();
    manager = std::make_unique<ProfileManagerImpl<ProfileData>>();
    manager->loadProfiles();
  }
  void TearDown() override {
    // The store saves on the way out, while the application lives.
    manager.reset();
  }

  void addProfiles(const Names& names) {
    for (const std::string& n : names) manager->createProfile(n.c_str());
  }
  // What the configuration file on disk holds for the key.
  std::string savedConfig(const char* key) {
    Qel::Hash<Qel::String, Qel::String> config(97);
    if (readConfigMap(getConfigFileName().getChars(), config) != CONFIG_READ) return "<unread>";
    return config.hasKey(key) ? config.get(key).getChars() : "<none>";
  }
  Names storedNames() {
    Names out;
    Qel::List<Qel::String> names = manager->getProfileNames();
    for (int i = 0; i < names.size(); ++i) out.push_back(names.get(i).getChars());
    return out;
  }
  // The texts of the chooser's shown name buttons, top to bottom, and the
  // checked ones marked with "*".
  static Names shownNames(SelectProfileDialog* chooser) {
    Names out;
    const Qel::List<Qel::SmartPtr<ToggleButton>>& buttons = chooser->getNameButtons();
    for (int i = 0; i < buttons.size(); ++i) {
      ToggleButton* b = buttons.get(i).get();
      if (b->isVisible()) out.push_back(std::string(b->isChecked() ? "*" : "") + b->getText().getChars());
    }
    return out;
  }
  // Types the text into the focused field.
  void type(const std::string& text) {
    for (char c : text) key(static_cast<unsigned char>(c), static_cast<unsigned char>(c));
  }

  TempHome home;
  std::unique_ptr<ProfileManager> manager;
};

}  // namespace profiletest
