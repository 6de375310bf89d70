// The bench of the classic puzzle tests: a puzzle started by its type name
// through the mode registry, with a script and pictures made by the test,
// the base customizer counting skips, a target recording what reaches the
// game, and the fake platform's mouse (button state kept by its events) and
// clock moved in fixed frames. ClassicTestPuzzle is a plain classic puzzle
// that hands its mouse to its drag layer and records the drag callbacks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "classic/puzzlemode.h"
#include "classic/spritedragger.h"
#include "puzzles/puzzletestkit.h"
#include "puzzles/suspendablemode.h"

namespace classicbench {

// Reads its script in onBeginMode and feeds the mouse to its dragger.
class ClassicTestPuzzle : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "ClassicTestPuzzle";

  explicit ClassicTestPuzzle(const Qel::List<Qel::String>& args) : PuzzleMode(TYPE_NAME) {
    if (!args.isEmpty()) script = args.get(0);
  }
  static SuspendableMode* create(const Qel::List<Qel::String>& args) { return new ClassicTestPuzzle(args); }

  void onBeginMode() override {
    PuzzleMode::onBeginMode();
    PuzzleModeContext context;
    readScript(script.getChars(), &context);
    lastLabel = context.pLastLabel;
  }
  bool onMouseButtonDown(int button, int x, int y) override {
    if (m_pSpriteDragger->onMouseButtonDown(button, x, y)) return true;
    return PuzzleMode::onMouseButtonDown(button, x, y);
  }
  bool onMouseButtonUp(int button, int x, int y) override {
    if (passEndDisplayClick(button, x, y)) return true;
    if (m_pSpriteDragger->onMouseButtonUp(button, x, y)) return true;
    return PuzzleMode::onMouseButtonUp(button, x, y);
  }
  bool onMouseMove(int x, int y) override {
    if (m_pSpriteDragger->onMouseMove(x, y)) return true;
    return PuzzleMode::onMouseMove(x, y);
  }
  void onCallback(int id, intptr_t value) override {
    if (id >= SpriteDragger::CB_SD_DRAG_START && id <= SpriteDragger::CB_SD_FLY_BACK_END) {
      drags.push_back({id, value});
      if (id == SpriteDragger::CB_SD_DROP && takeDropped) m_pSpriteDragger->setDraggable(Qel::SmartPtr<Draggable>(), false);
      return;
    }
    PuzzleMode::onCallback(id, value);
  }

  Qel::String script;
  Qel::SmartPtr<Label> lastLabel;
  // The drag callbacks heard, with their values.
  std::vector<std::pair<int, intptr_t>> drags;
  // The drop handler takes the dropped draggable over.
  bool takeDropped = false;
};

// The base customizer, counting what the puzzle hands it.
class BenchCustomizer : public puzzletest::CountingCustomizer {
 public:
  using CountingCustomizer::CountingCustomizer;
  bool onMouseButtonDown(int, int, int) override {
    ++downs;
    return false;
  }
  bool onMouseButtonUp(int, int, int) override {
    ++ups;
    return false;
  }
  void onWinSequence() override { ++winSequences; }
  void requestCompletion() override {
    ++completionRequests;
    CountingCustomizer::requestCompletion();
  }
  int downs = 0;
  int ups = 0;
  int winSequences = 0;
  int completionRequests = 0;
};

class ClassicBench : public puzzletest::PuzzleTest {
 protected:
  void SetUp() override {
    PuzzleTest::SetUp();
    manager = std::make_unique<SuspendableModeManager>();
    if (!SuspendableModeManager::hasFactory(ClassicTestPuzzle::TYPE_NAME))
      SuspendableModeManager::registerFactory(ClassicTestPuzzle::TYPE_NAME, ClassicTestPuzzle::create);
    addFile("win", "x");
    addFile("ok", "x");
    addFile("no", "x");
    addFile("endsfx", "x");
  }
  void TearDown() override {
    // The puzzle may still be on the stack; the application ends it.
    manager.reset();
    PuzzleTest::TearDown();
  }

  // Starts the type through the registry with the script, pushes it and
  // runs one frame. The scene's first line gets "TimeToEnd 0" with fast.
  template <class T = PuzzleMode>
  T* start(const char* type, const std::string& script, bool fast = false) {
    addFile("bench.txt", (fast ? "TimeToEnd 0\n" : "") + script);
    Qel::List<Qel::String> args;
    args.add("bench.txt");
    SuspendableMode* made = manager->createMode(type, "bench", args);
    pz = dynamic_cast<PuzzleMode*>(made);
    EXPECT_NE(pz, nullptr) << type;
    if (!pz) {
      delete made;
      return nullptr;
    }
    bench = new BenchCustomizer(&target, pz);
    customizer.reset(bench);
    bench->skipValue = skipValue;
    pz->setCustomizer(customizer.get());
    app->pushMode(pz);
    frame(kFrameMs);
    return dynamic_cast<T*>(pz);
  }

  // Solve later as the player does it (the button), then the puzzle set
  // aside and resumed through the registry, as the game does.
  void setAsideAndResume() {
    clickControl(bench->getSolveLaterButton().get());
    EXPECT_EQ(pz->getEndState(), PuzzleMode::ID_SOLVE_LATER);
    manager->suspendMode(pz);
    frame(kFrameMs);
    Qel::List<Qel::String> args;
    args.add("bench.txt");
    EXPECT_EQ(manager->activateSuspendableMode("", "bench", args), static_cast<SuspendableMode*>(pz));
    frame(kFrameMs);
  }

  // A picture whose pixels inside the rectangle are opaque in the colour,
  // all others transparent.
  Qel::SmartPtr<Image> shape(const char* name, int w, int h, Color c, Rect opaque) {
    return picture(name, w, h, true, [c, opaque](int x, int y) {
      return opaque.contains(x, y) ? c : Color(0, 0, 0, 0);
    });
  }

  // One frame: longer than the application's frame period, so the clock
  // moves by exactly this much.
  static constexpr int kFrameMs = 20;

  // Mouse steps through the platform's pump, one frame each.
  void press(int x, int y) {
    platform->pushMouseButtonDown(1, x, y);
    frame(kFrameMs);
  }
  void release(int x, int y) {
    platform->pushMouseButtonUp(1, x, y);
    frame(kFrameMs);
  }
  void move(int x, int y) {
    platform->pushMouseMove(x, y);
    frame(kFrameMs);
  }
  void rightClick(int x, int y) {
    platform->pushMouseButtonDown(3, x, y);
    frame(kFrameMs);
    platform->pushMouseButtonUp(3, x, y);
    frame(kFrameMs);
  }
  // Press and release in two frames without a move: picks under both
  // styles.
  void click(int x, int y) {
    press(x, y);
    release(x, y);
  }
  // Press, move in steps to the end point, release: a drag, since it goes
  // further than 5 pixels.
  void drag(int x0, int y0, int x1, int y1, int steps = 4) {
    press(x0, y0);
    for (int i = 1; i <= steps; ++i) move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    release(x1, y1);
  }
  // Frames for ms milliseconds.
  void wait(int ms) {
    for (int t = 0; t < ms; t += kFrameMs) frame(kFrameMs);
  }
  // Over the middle of a control, then a left click on it.
  void clickControl(Sprite* control) {
    const Rect r = control->getBounds();
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    move(x, y);
    click(x, y);
  }

  // The ids that reached the game so far.
  std::vector<int> reported() const {
    std::vector<int> ids;
    for (const auto& c : target.calls) ids.push_back(c.first);
    return ids;
  }
  bool onScreen(const Qel::SmartPtr<Sprite>& s) { return pz->hasSprite(s); }
  // Sounds played since the last call, by resource name.
  std::vector<std::string> heard() {
    std::vector<std::string> out;
    for (const Sample* p : platform->audio->played) {
      std::string n = "?";
      for (const char* name : {"win", "ok", "no", "endsfx"})
        if (app->getSample(name).get() == p) n = name;
      out.push_back(n);
    }
    platform->audio->played.clear();
    return out;
  }

  std::unique_ptr<SuspendableModeManager> manager;
  PuzzleMode* pz = nullptr;
  BenchCustomizer* bench = nullptr;  // owned by customizer
  // The count on the skip button; from 1 on the button is enabled.
  int skipValue = 0;
};

}  // namespace classicbench
