// Shared set-up of the tracing puzzle tests: an application over the fake
// platform and clock, tree files held in memory, mask images of flat colour
// sections made here, sounds that log their use, and synthetic strokes.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "failurekit.h"
#include "apptestkit.h"
#include "puzzles/puzzle.h"
#include "puzzles/puzzlephases.h"
#include "puzzles/strokefeedback.h"
#include "puzzles/treereader.h"
#include "qel2/error.h"
#include "qel2/resource.h"
#include "qel2/resourcefile.h"

namespace tracetest {

using Qel::List;
using Qel::SmartPtr;
using Qel::String;
using Log = std::vector<std::string>;
using PixelFn = std::function<Color(int x, int y)>;

const Color kClear(0, 0, 0, 0);
const Color kA(200, 0, 0, 255);
const Color kB(0, 200, 0, 255);
const Color kC(0, 0, 200, 255);
const Color kD(200, 200, 0, 255);

using failurekit::failure;

// Logs "<name>" for a start and "<name> stop" for a stop of a playing sound.
class LogSound : public SoundSample {
 public:
  LogSound(Log* log, const char* name) : SoundSample(name), m_pLog(log), m_sName(name) {}
  void play() override {
    m_pLog->push_back(m_sName);
    m_bPlaying = true;
  }
  void stop() override {
    if (m_bPlaying) m_pLog->push_back(m_sName + " stop");
    m_bPlaying = false;
  }
  bool isPlaying() override { return m_bPlaying; }

 private:
  Log* m_pLog;
  std::string m_sName;
  bool m_bPlaying = false;
};

class HostMode : public GameMode {
 public:
  HostMode() { addFlags(FLAG_ACTIVE | FLAG_VISIBLE); }
};

// The puzzle sits at this offset.
constexpr int OX = 100;
constexpr int OY = 50;

class TraceTest : public ::testing::Test, public apptest::AppFixture {
 protected:
  void SetUp() override {
    start();
    files = new Qel::MemoryResourceProvider();
    app->addResourceProvider(files, false);
    app->pushMode(new HostMode());
    image("brush", 9, 9, [](int, int) { return Color(255, 255, 255, 255); });
    image("cursor", 8, 8, [](int, int) { return Color(0, 0, 0, 255); });
    image("solved", 100, 100, [](int, int) { return Color(10, 20, 30, 255); });
    image("guide", 100, 100, [](int, int) { return Color(30, 20, 10, 255); });
    // Four quadrants inside a clear border of 10 pixels: A top left, B top
    // right, C bottom right, D bottom left.
    image("quad", 100, 100, [](int x, int y) {
      if (x < 10 || y < 10 || x >= 90 || y >= 90) return kClear;
      if (y < 50) return x < 50 ? kA : kB;
      return x < 50 ? kD : kC;
    });
    // Two halves: A left, B right.
    image("halves", 100, 100, [](int x, int y) {
      if (x < 10 || y < 10 || x >= 90 || y >= 90) return kClear;
      return x < 50 ? kA : kB;
    });
  }

  // A new application for the next case of a table.
  void renew() {
    log.clear();
    puzzle = nullptr;
    delete app;
    app = nullptr;
    SetUp();
  }

  // A w x h picture registered under the name.
  SmartPtr<Image> image(const char* name, int w, int h, const PixelFn& pixel) {
    SmartPtr<Image> img = app->createImage(w, h, true);
    img->lock();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img->setPixel(x, y, pixel(x, y));
    img->unlock();
    app->registerImage(name, img, true);
    return img;
  }

  void addFile(const char* name, const std::string& text) {
    auto* r = new Qel::Resource(static_cast<int>(text.size()), nullptr, true);
    if (!text.empty()) std::memcpy(r->getData(), text.data(), text.size());
    files->addResource(name, r);
  }

  // The tree text of a puzzle at (OX, OY) with the sounds, the given head
  // keys and the given list.
  static std::string tree(const std::string& keys, const std::string& listKey, const std::string& list) {
    return "puzzle = {\n sfx = { outline = o.wav, endtarget = e.wav, wrong = w.wav }\n mode = { offset = [" +
           std::to_string(OX) + ", " + std::to_string(OY) + "] }\n cursor = cursor\n" + keys + "\n " + listKey +
           " = [\n" + list + "\n ]\n}\n";
  }

  // A pushed puzzle whose module M reads the text; in its play phase.
  template <class M>
  M* play(const std::string& text) {
    addFile("t.tree", text);
    puzzle = new Puzzle("t.tree");
    M* module = new M(puzzle);
    puzzle->adoptListener(module);
    app->pushMode(puzzle);
    for (const char* n : {"outline", "endtarget", "wrong"})
      puzzle->addSfx(n, SmartPtr<SoundSample>(new LogSound(&log, n)));
    frame(10);
    return module;
  }

  // The module's parseTree on the text, with the puzzle not pushed; what it
  // raised.
  template <class M>
  std::string parseFailure(const std::string& text) {
    Puzzle p("t.tree");
    SmartPtr<M> module(new M(&p));
    TreeReader reader(text.c_str());
    return failure([&] { module->parseTree(reader.getRoot()); });
  }

  // Synthetic input in puzzle coordinates (the offset is added).
  void press(int x, int y, int button = 1) {
    platform->setMousePosition(OX + x, OY + y);
    app->dispatchMouseButtonDown(button, OX + x, OY + y);
  }
  void move(int x, int y) {
    platform->setMousePosition(OX + x, OY + y);
    app->dispatchMouseMove(OX + x, OY + y, true);
  }
  void release(int x, int y, int button = 1) { app->dispatchMouseButtonUp(button, OX + x, OY + y); }
  // Moves in steps of at most `step` pixels along a polyline.
  void drag(const std::vector<std::pair<int, int>>& points, int step = 4) {
    for (size_t i = 1; i < points.size(); ++i) {
      int x0 = points[i - 1].first, y0 = points[i - 1].second;
      int x1 = points[i].first, y1 = points[i].second;
      int dx = x1 - x0, dy = y1 - y0;
      int len = std::max(std::abs(dx), std::abs(dy));
      int n = (len + step - 1) / step;
      for (int k = 1; k <= n; ++k) move(x0 + dx * k / n, y0 + dy * k / n);
    }
  }

  // Frames of at most 50 ms.
  void run(int ms) {
    while (ms > 0) {
      int step = ms < 50 ? ms : 50;
      frame(step);
      ms -= step;
    }
  }

  // The puzzle's sprites on layers [lo, hi] showing the image.
  List<SmartPtr<Sprite>> spritesOf(const char* imageName, int lo = 0, int hi = 100000) {
    List<SmartPtr<Sprite>> all = puzzle->getSprites(), out;
    SmartPtr<Image> img = app->getImage(imageName);
    for (int i = 0; i < all.size(); ++i)
      if (all[i]->getImage() == img && all[i]->getLayer() >= lo && all[i]->getLayer() <= hi) out.add(all[i]);
    return out;
  }
  int dotCount(int lo, int hi = 100000) { return spritesOf("brush", lo, hi).size(); }
  // The dots of a failed stroke (layers from lo on) are red at first and
  // gone once they have faded.
  void expectFailedDotsGo(int lo = 21) {
    List<SmartPtr<Sprite>> failed = spritesOf("brush", lo);
    EXPECT_FALSE(failed.isEmpty());
    for (int i = 0; i < failed.size(); ++i) EXPECT_EQ(strokefeedback::FAIL_TINT, failed[i]->getTint()) << i;
    run(static_cast<int>(strokefeedback::FAIL_SECONDS * 1000) + 100);
    EXPECT_EQ(0, dotCount(lo));
  }
  bool inPlay() { return puzzle->getPhaseIndex() == 2; }

  Qel::MemoryResourceProvider* files = nullptr;  // owned by the app
  Puzzle* puzzle = nullptr;                      // owned by the app once pushed
  Log log;
};

}  // namespace tracetest
