// A player's file for a smoke run: the one the program wrote for a new
// player "Ada" who left the bridge while the rope flew, changed by the test
// before the program starts.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/applog.h"
#include "core/configfile.h"
#include "core/gameapp.h"
#include "hmprofile.h"
#include "temphome.h"

namespace smoke {

inline void writeAda(const TempHome& home, const std::function<void(HMProfile*)>& change) {
  setConfigFileName("hm", "Brightwell\\Hollowmere");
  const std::filesystem::path config(getConfigFileName().getChars());
  std::filesystem::copy_file(std::filesystem::path(HM_TEST_DATA_DIR) / "rope_in_flight.dat", config,
                             std::filesystem::copy_options::overwrite_existing);
  openLogPath((home / "writer.log").c_str());
  {
    GameApp app;
    app.loadConfig();
    HMProfileManager store;
    store.loadProfiles();
    HMProfile* ada = store.getProfile("ada");
    ASSERT_NE(ada, nullptr);
    change(ada);
    ASSERT_TRUE(store.saveProfiles());
  }
  closeLogFile();
}

}  // namespace smoke
