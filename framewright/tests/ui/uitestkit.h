// Shared set-up of the user-interface tests: a started application over the
// fake platform, theme files held in memory and pictures made pixel by pixel
// and put straight into the image cache.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "failurekit.h"
#include "apptestkit.h"
#include "core/color.h"
#include "graphics/image.h"
#include "qel2/error.h"
#include "qel2/resource.h"
#include "ui/theme.h"

namespace uitest {

using PixelFn = std::function<Color(int x, int y)>;

using failurekit::failure;

class UiTest : public ::testing::Test, public apptest::AppFixture {
 protected:
  void SetUp() override {
    start();
    files = new Qel::MemoryResourceProvider();
    app->addResourceProvider(files, false);
  }

  void addFile(const char* name, const std::string& text) {
    auto* r = new Qel::Resource(static_cast<int>(text.size()), nullptr, true);
    if (!text.empty()) std::memcpy(r->getData(), text.data(), text.size());
    files->addResource(name, r);
  }

  // An image of the pixels, cached under the name.
  Qel::SmartPtr<Image> picture(const char* name, int w, int h, bool alpha, const PixelFn& pixel) {
    Qel::SmartPtr<Image> image = app->createImage(w, h, alpha);
    image->lock();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image->setPixel(x, y, pixel(x, y));
    image->unlock();
    if (name) app->registerImage(name, image, true);
    return image;
  }
  Qel::SmartPtr<Image> solid(const char* name, int w, int h, Color c, bool alpha = false) {
    return picture(name, w, h, alpha, [c](int, int) { return c; });
  }

  // A theme loaded from the text (stored as "t.theme").
  Qel::SmartPtr<Theme> loadTheme(const std::string& text) {
    addFile("t.theme", text);
    Qel::SmartPtr<Theme> theme(new Theme());
    theme->load("t.theme");
    return theme;
  }

  Qel::MemoryResourceProvider* files = nullptr;  // owned by the app
};

inline std::string rgba(Color c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

}  // namespace uitest
