// Puzzles from scenes under test: the scene kit's game with the puzzle
// pictures, sounds, emitters and tree files, a HUD whose puzzle hooks are
// recorded, a test line-script puzzle type, and helpers that run frames
// and click on the fake clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classic/puzzlemode.h"
#include "hmpuzzles/hmpuzzledecorator.h"
#include "hmpuzzles/hmsmm.h"
#include "hmpuzzles/puzzlehud.h"
#include "hmpuzzles/solvedplate.h"
#include "puzzles/puzzlephases.h"
#include "hmpuzzles/pz2-differences.h"
#include "hmpuzzles/pz2-finishpainting.h"
#include "scene/scenetestkit.h"

namespace puzzlehost {

using namespace scenetest;

// What reached the HUD hooks, one line per call.
inline std::vector<std::string>& hudLog() {
  static std::vector<std::string> log;
  return log;
}

inline void recordHud() {
  hudLog().clear();
  PuzzleHudHooks& h = getPuzzleHudHooks();
  h.attach = [](GameMode*) { hudLog().push_back("attach"); };
  h.detach = [](GameMode*) { hudLog().push_back("detach"); };
  h.setHintTimes = [](const List<float>& t) {
    std::string s = "times";
    for (int i = 0; i < t.size(); ++i) s += " " + std::to_string(static_cast<int>(t[i]));
    hudLog().push_back(s);
  };
  h.setHintEnabled = [](bool on) { hudLog().push_back(on ? "hint on" : "hint off"); };
  h.setHintState = [](int usages, float percent) {
    hudLog().push_back("state " + std::to_string(usages) + " " + std::to_string(static_cast<int>(percent)));
  };
  // The scale only when the bees are not their own size.
  h.showHint = [](const Point& c, float r, float scale) {
    hudLog().push_back("show " + std::to_string(static_cast<int>(c.x)) + " " + std::to_string(static_cast<int>(c.y)) +
                       " " + std::to_string(static_cast<int>(r)) +
                       (scale != 1.0f ? " x" + std::to_string(static_cast<int>(scale * 10 + 0.5f)) : ""));
  };
}

inline std::vector<std::string> takeHud() {
  std::vector<std::string> out;
  out.swap(hudLog());
  return out;
}

// A line-script puzzle with no script of its own.
class LinePuzzle : public PuzzleMode {
 public:
  LinePuzzle() : PuzzleMode("linepz") {}
  static SuspendableMode* create(const List<String>&) { return new LinePuzzle(); }
};

// Records what reaches the owner, with whether the host still held a
// module or decorator for the puzzle at that moment.
class Owner : public ICallbackTarget {
 public:
  void onCallback(int id, intptr_t value) override {
    std::string s = std::to_string(id);
    if (host && watched) s += std::string(host->getModule(watched) ? " module" : "") +
                              (host->getDecorator(watched) ? " decorator" : "");
    calls.push_back(s);
    values.push_back(value);
  }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }
  HMSMM* host = nullptr;
  Puzzle* watched = nullptr;
  std::vector<std::string> calls;
  std::vector<intptr_t> values;
};

inline std::string png(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  return imagetest::makePng(w, h, 6, imagetest::solid(Color(r, g, b, 255)));
}

// A difference piece at (x, y): "default" turns "found" on a click.
inline std::string hotspot(const char* id, int x, int y, bool inSolution = true) {
  return std::string("{ id = ") + id + ", position = [" + std::to_string(x) + ", " + std::to_string(y) +
         "], startstate = default, states = {\n  default = { image = spot, actions = { onClick = { commands = [ "
         "{ type = stateChange, target = " +
         id + ", state = found } ] } } }\n  found = { image = spot_found }\n }" +
         (inSolution ? ", solution = { states = [found] }" : "") + " }\n";
}

inline std::string tree(const std::string& pieces, const std::string& mode = "offset = [112, 50]") {
  return "puzzle = {\n sfx = { correct = ok, incorrect = bad }\n mode = { " + mode + " }\n pieces = [\n" + pieces +
         " ]\n}\n";
}

// The "Solved!" plates the mode shows.
// Milliseconds from a framework puzzle's solve or skip until it has gone:
// its plate's while and its closing, with a margin.
inline constexpr int kEndMs =
    static_cast<int>((solvedplate::HOLD_SECONDS + HMPuzzleDecorator::CLOSE_SECONDS) * 1000) + 500;

inline int solvedPlates(GameMode* mode, const char* image = solvedplate::IMAGE) {
  int n = 0;
  Qel::List<Qel::SmartPtr<Sprite>> sprites = mode->getSprites();
  for (int i = 0; i < sprites.size(); ++i)
    n += sprites[i]->getLayer() == solvedplate::LAYER && sprites[i]->getImage() &&
         sprites[i]->getImage()->getName() == Qel::String(image);
  return n;
}

// The puzzle files and pictures every host test has.
inline gametest::Files puzzleFiles() {
  gametest::Files f;
  f["spot.png"] = png(40, 40, 200, 30, 30);
  f["spot_found.png"] = png(40, 40, 30, 200, 30);
  f["pz_solved.png"] = png(400, 120, 250, 230, 150);
  f["pz_skipped.png"] = png(400, 120, 250, 230, 150);
  for (const char* b : {"cs_btn_skip_normal", "cs_btn_skip_pressed", "cs_btn_skip_high", "cs_btn_skip_disabled"})
    f[std::string(b) + ".png"] = png(90, 58, 0, 120, 200);
  for (const char* s : {"ok.wav", "bad.wav", "hint_recharged.wav"}) f[s] = dialogtest::silentWav();
  const char* emitter = "image spot\nemissionrate 10\nmaxparticles 40\nlifetimerange 1 2\n";
  for (const char* e : {"puzzle_skip_fill.emitter", "clouds.emitter", "clouds_vertical.emitter"}) f[e] = emitter;
  f["pz_d.tree"] = tree(hotspot("hotspot_1", 100, 100) + hotspot("hotspot_2", 500, 300));
  // One piece to click into place, with a cursor of its own.
  f["pz_f.tree"] = tree(hotspot("hotspot_1", 100, 100), "offset = [112, 50], cursor = pz_cursor");
  f["c01_3a_pz_colors.txt"] = f["pz_f.tree"];
  f["pz_solved.tree"] = tree(hotspot("hotspot_1", 100, 100, false));
  return f;
}

class HostTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    if (!SuspendableModeManager::hasFactory("hmtestline"))
      SuspendableModeManager::registerFactory("hmtestline", LinePuzzle::create);
    recordHud();
  }
  void TearDown() override {
    getPuzzleHudHooks() = PuzzleHudHooks();
    SceneTest::TearDown();
  }
  void begin(const gametest::Files& extra = {}) {
    gametest::Files files = puzzleFiles();
    for (const auto& [name, text] : extra) files[name] = text;
    SceneTest::begin(files);
  }
  // Frames of at most 50 ms.
  void run(int ms) {
    while (ms > 0) {
      int step = ms < 50 ? ms : 50;
      frame(static_cast<unsigned>(step));
      ms -= step;
    }
  }
  void click(int x, int y, int button = 1) {
    app->platform->pushMouseMove(x, y);
    frame(10);
    app->platform->pushMouseButtonDown(button, x, y);
    app->platform->pushMouseButtonUp(button, x, y);
    frame(10);
  }
  void clickOn(const SmartPtr<Sprite>& s) {
    Point c = s->getBounds().getCenter();
    click(static_cast<int>(c.x), static_cast<int>(c.y));
  }
  Puzzle* topPuzzle() { return dynamic_cast<Puzzle*>(app->getTopMode()); }
  // The sprite of the piece's current state.
  static SmartPtr<Sprite> spriteOf(PzDifferencesBase* m, const char* id) {
    return m->getPiece(id)->getCurrentState()->getSprites()->getSprites().get(0);
  }
  // A host of its own, owned by the test.
  HMSMM* ownHost() {
    host = std::make_unique<HMSMM>(&owner);
    owner.host = host.get();
    return host.get();
  }
  Puzzle* startPuzzle(const char* kind, const char* file) {
    Puzzle* p = dynamic_cast<Puzzle*>(host->activateSuspendableMode("Puzzle", kind, List<String>(String(file))));
    owner.watched = p;
    return p;
  }
  HMPuzzleDecorator* decoratorOf(Puzzle* p) { return dynamic_cast<HMPuzzleDecorator*>(host->getDecorator(p)); }
  // The samples played since the last call, by the names the tests use.
  std::vector<std::string> played() {
    std::vector<std::string> out;
    for (const Sample* s : app->audio->samples) {
      std::string name = "?";
      for (const char* n : {"pop_up_open", "hint_recharged", "ok", "bad"})
        if (app->getSample(n).get() == s) name = n;
      out.push_back(name);
    }
    app->audio->samples.clear();
    return out;
  }

  Owner owner;
  std::unique_ptr<HMSMM> host;
};

}  // namespace puzzlehost
