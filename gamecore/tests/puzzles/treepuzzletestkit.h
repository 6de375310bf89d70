// Shared set-up of the tree-script puzzle tests: an application over the
// fake platform and clock, tree files and pictures held in memory, and a
// plain mode on the stack that holds the sprites of the container tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "failurekit.h"
#include "apptestkit.h"
#include "graphics/sprite.h"
#include "qel2/error.h"
#include "qel2/resource.h"
#include "qel2/resourcefile.h"

namespace treepuzzletest {

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

using failurekit::failure;

// Records the callbacks it receives.
class RecordingTarget : public ICallbackTarget {
 public:
  void onCallback(int id, intptr_t value) override { calls.push_back({id, value}); }
  std::vector<std::pair<int, intptr_t>> calls;
};

class HostMode : public GameMode {
 public:
  HostMode() { addFlags(FLAG_ACTIVE | FLAG_VISIBLE); }
};

class TreePuzzleTest : public ::testing::Test, public apptest::AppFixture {
 protected:
  void SetUp() override {
    start();
    files = new Qel::MemoryResourceProvider();
    app->addResourceProvider(files, false);
    host = new HostMode();
    app->pushMode(host);
  }

  // Frames of at most 50 ms (the longest step the application takes).
  void run(int ms) {
    while (ms > 0) {
      int step = ms < 50 ? ms : 50;
      frame(step);
      ms -= step;
    }
  }

  void addFile(const char* name, const std::string& text) {
    auto* r = new Qel::Resource(static_cast<int>(text.size()), nullptr, true);
    if (!text.empty()) std::memcpy(r->getData(), text.data(), text.size());
    files->addResource(name, r);
  }

  // An opaque w x h picture of one colour, registered under the name.
  SmartPtr<Image> solid(const char* name, int w, int h, Color c = Color(200, 50, 50, 255)) {
    SmartPtr<Image> image = app->createImage(w, h, true);
    image->fill(c);
    app->registerImage(name, image, true);
    return image;
  }

  // A sprite of a new w x h picture at (x, y), in the host mode unless told not.
  SmartPtr<Sprite> sprite(int x, int y, int w = 20, int h = 20, int layer = 0, bool inMode = true) {
    static int count = 0;
    std::string name = "pic" + std::to_string(++count);
    SmartPtr<Sprite> s(new Sprite(solid(name.c_str(), w, h), x, y, layer));
    if (inMode) host->addSprite(s);
    return s;
  }

  Qel::MemoryResourceProvider* files = nullptr;  // owned by the app
  HostMode* host = nullptr;                      // owned by the app
};

}  // namespace treepuzzletest
