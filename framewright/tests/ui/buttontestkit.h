// Shared set-up of the button tests: a theme whose default button style has
// a plain colour per state and two sounds, a mode that records the
// callbacks it gets, and input pushed through the fake platform's pump.
#pragma once

#include <string>
#include <vector>

#include "platform/iaudiodriver.h"
#include "uitestkit.h"

namespace buttontest {

// Colours of the state pictures: normal, pushed, highlight, disabled.
inline const Color kStateColor[4] = {Color(10, 0, 0, 255), Color(20, 0, 0, 255), Color(30, 0, 0, 255),
                                     Color(40, 0, 0, 255)};

class CallbackMode : public apptest::RecMode {
 public:
  using RecMode::RecMode;
  void onCallback(int id, intptr_t value) override {
    events->push_back("cb " + std::to_string(id) + " " + std::to_string(static_cast<long long>(value)));
  }
};

class ButtonTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    const char* names[4] = {"st_n", "st_p", "st_h", "st_d"};
    for (int s = 0; s < 4; ++s) solid(names[s], 40, 20, kStateColor[s]);
    addFile("click", "x");
    addFile("hover", "x");
    app->setTheme(loadTheme("buttonimage normal st_n\nbuttonimage pushed st_p\nbuttonimage highlight st_h\n"
                            "buttonimage disabled st_d\nbuttonsound clicked click\n"
                            "buttonsound highlighted hover\n"));
    mode = new CallbackMode("m", &events);
    app->pushMode(mode);
    frame(10);
    events.clear();
  }

  // The state whose colour the picture shows, -1 for none.
  static int shownState(Sprite* s) {
    Qel::SmartPtr<Image> image = s->getImage();
    if (!image) return -1;
    const Color c = image->getCanvasPixel(0, 0);
    for (int i = 0; i < 4; ++i)
      if (c.r == kStateColor[i].r && c.a == kStateColor[i].a) return i;
    return -1;
  }

  // One input step through the pump: "move", "down", "up" (left button) or
  // "rdown", "rup" (right button) at (x, y).
  void input(const std::string& what, int x, int y) {
    if (what == "move") platform->pushMouseMove(x, y);
    if (what == "down") platform->pushMouseButtonDown(1, x, y);
    if (what == "up") platform->pushMouseButtonUp(1, x, y);
    if (what == "rdown") platform->pushMouseButtonDown(3, x, y);
    if (what == "rup") platform->pushMouseButtonUp(3, x, y);
    frame(10);
  }

  // Sounds played since the last call, space separated.
  std::string heard() {
    std::string s;
    for (const Sample* p : platform->audio->played) {
      std::string n = "?";
      for (const char* name : {"click", "hover"})
        if (app->getSample(name).get() == p) n = name;
      s += (s.empty() ? "" : " ") + n;
    }
    platform->audio->played.clear();
    return s;
  }

  // Callbacks and mouse events that reached the mode since the last call.
  std::string reported() {
    std::string s;
    for (const std::string& e : events)
      if (e.rfind("cb ", 0) == 0 || e.rfind("m down", 0) == 0 || e.rfind("m up ", 0) == 0)
        s += (s.empty() ? "" : ", ") + e;
    events.clear();
    return s;
  }

  CallbackMode* mode = nullptr;
};

}  // namespace buttontest
