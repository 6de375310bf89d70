// Shared set-up of the dialog tests: a small theme made in the test (plain
// button pictures per state, a frame of plain pieces, a long separator), a
// base mode that records the callbacks it gets, and clicks and keys pushed
// through the fake platform's pump.
#pragma once

#include <string>
#include <vector>

#include "buttontestkit.h"
#include "ui/button.h"
#include "ui/dialogmode.h"
#include "ui/label.h"

namespace dialogtest {

// Colours of the button state pictures: normal, pushed, highlight, disabled.
inline const Color kButtonColor[4] = {Color(0, 0, 200, 255), Color(0, 0, 120, 255), Color(0, 200, 0, 255),
                                      Color(90, 90, 90, 255)};
inline const Color kFrameColor(200, 0, 200, 255);
inline const Color kFrameBack(250, 250, 250, 255);

// The theme's text: every picture is made by makeThemePictures.
inline const char* kThemeText =
    "buttonimage normal bt_n\nbuttonimage pushed bt_p\nbuttonimage highlight bt_h\nbuttonimage disabled bt_d\n"
    "frame ul fr_c\nframe ur fr_c\nframe ll fr_c\nframe lr fr_c\nframe top fr_h\nframe bottom fr_h\n"
    "frame left fr_v\nframe right fr_v\nframe back fr_b\nlongseparator sep_long\n";

class DialogTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    const char* names[4] = {"bt_n", "bt_p", "bt_h", "bt_d"};
    for (int s = 0; s < 4; ++s) solid(names[s], 60, 20, kButtonColor[s]);
    solid("fr_c", 8, 8, kFrameColor);
    solid("fr_h", 40, 8, kFrameColor);
    solid("fr_v", 8, 40, kFrameColor);
    solid("fr_b", 40, 40, kFrameBack);
    solid("sep_long", 120, 4, Color(10, 10, 10, 255));
    app->setTheme(loadTheme(kThemeText));
    base = new buttontest::CallbackMode("base", &events);
    app->pushMode(base);
    frame(10);
    events.clear();
  }

  template <class T>
  T* top() {
    return dynamic_cast<T*>(app->getTopMode());
  }

  // The first button of the mode showing that text (key).
  static Button* findButton(GameMode* mode, const char* text) {
    Qel::List<Qel::SmartPtr<Sprite>> sprites = mode->getSprites();
    for (int i = 0; i < sprites.size(); ++i) {
      Button* b = dynamic_cast<Button*>(sprites.get(i).get());
      if (b && b->getText() == text) return b;
    }
    return nullptr;
  }
  // The texts of the visible labels of the mode, top to bottom.
  static std::vector<std::string> labelTexts(GameMode* mode) {
    std::vector<std::pair<int, std::string>> found;
    Qel::List<Qel::SmartPtr<Sprite>> sprites = mode->getSprites();
    for (int i = 0; i < sprites.size(); ++i) {
      Label* l = dynamic_cast<Label*>(sprites.get(i).get());
      if (l && l->isVisible() && !dynamic_cast<Button*>(l)) found.push_back({l->getY(), l->getText().getChars()});
    }
    std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<std::string> texts;
    for (auto& f : found) texts.push_back(f.second);
    return texts;
  }
  // The texts of the visible buttons of the mode, top to bottom, then left
  // to right.
  static std::vector<std::string> buttonTexts(GameMode* mode) {
    std::vector<std::pair<std::pair<int, int>, std::string>> found;
    Qel::List<Qel::SmartPtr<Sprite>> sprites = mode->getSprites();
    for (int i = 0; i < sprites.size(); ++i) {
      Button* b = dynamic_cast<Button*>(sprites.get(i).get());
      if (b && b->isVisible()) found.push_back({{b->getY(), b->getX()}, b->getText().getChars()});
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> texts;
    for (auto& f : found) texts.push_back(f.second);
    return texts;
  }

  void moveTo(Sprite* s) {
    const Rect r = s->getBounds();
    platform->pushMouseMove((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    frame(10);
  }
  // A left click in the middle of the sprite, each event in its own frame.
  void click(Sprite* s) {
    const Rect r = s->getBounds();
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    platform->pushMouseMove(x, y);
    frame(10);
    platform->pushMouseButtonDown(1, x, y);
    frame(10);
    platform->pushMouseButtonUp(1, x, y);
    frame(10);
  }
  void clickText(GameMode* mode, const char* text) {
    Button* b = findButton(mode, text);
    ASSERT_NE(b, nullptr) << text;
    click(b);
  }
  void keyDown(int key, int character = 0) {
    platform->pushKeyDown(key, 0, character);
    frame(10);
  }
  void keyUp(int key) {
    platform->pushKeyUp(key, 0);
    frame(10);
  }
  void key(int key, int character = 0) {
    keyDown(key, character);
    keyUp(key);
  }
  // Callbacks that reached the base mode since the last call.
  std::vector<std::string> callbacks() {
    std::vector<std::string> out;
    for (const std::string& e : events)
      if (e.rfind("cb ", 0) == 0) out.push_back(e);
    events.clear();
    return out;
  }

  buttontest::CallbackMode* base = nullptr;
};

// A callback target that records the ids and which mode was on top when it
// heard them.
class RecordingTarget : public ICallbackTarget {
 public:
  void onCallback(int id, intptr_t) override {
    ids.push_back(id);
    tops.push_back(GameApp::getInstance()->getTopMode());
  }
  std::vector<int> ids;
  std::vector<GameMode*> tops;
};

}  // namespace dialogtest
