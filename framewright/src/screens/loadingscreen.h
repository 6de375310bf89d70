// LoadingScreen: warms the resource caches at start-up. It reads five
// preload lists (images, animations, sounds, music, particle emitters) and
// loads their entries a few at a time in each frame, within a time budget,
// under a progress bar; when all are loaded it ends itself.
#pragma once

#include <string>
#include <vector>

#include "core/gamemode.h"
#include "qel2/list.h"
#include "qel2/str.h"
#include "ui/uitable.h"

// A bar that fills from the left: the front image cropped to the value's
// share of the range, over the back image.
class ProgressBar : public Table {
 public:
  // owner: the mode that shows the table; full may be null.
  ProgressBar(GameMode* owner, Qel::SmartPtr<Image> back, Qel::SmartPtr<Image> front, Qel::SmartPtr<Image> full,
              int minimum, int maximum);
  ~ProgressBar() override;

  // Raises "Assertion failed : nMin <= nMax" when nMax is below nMin.
  void setRange(int nMin, int nMax);
  // Stored unchanged; drawn clamped to the range.
  void setValue(float value);
  float getValue() const { return m_fValue; }
  int getMinimum() const { return m_iMinimum; }
  int getMaximum() const { return m_iMaximum; }
  void refresh();

  Qel::SmartPtr<Sprite> getBackSprite() const { return m_pBackSprite; }
  Qel::SmartPtr<Sprite> getFrontSprite() const { return m_pFrontSprite; }

 private:
  Qel::SmartPtr<Sprite> m_pBackSprite;
  Qel::SmartPtr<Sprite> m_pFrontSprite;
  Qel::SmartPtr<Image> m_pFrontImage;
  Qel::SmartPtr<Image> m_pFullImage;
  int m_iMinimum = 0;
  int m_iMaximum = 0;
  float m_fValue = 0.0f;
};

class LoadingScreen : public GameMode {
 public:
  // The lists, in the order images, animations, sounds, music, emitters.
  static constexpr int LIST_COUNT = 5;
  static constexpr int BUDGET_MS = 25;

  LoadingScreen();
  ~LoadingScreen() override;

  void onBeginMode() override;
  void onBecomeTop() override;
  void onEndMode() override;
  // Swallows every key press.
  bool onKeyDown(int key, int modifiers) override;
  void onUpdate(float dt) override;

  // State for the tests.
  const Qel::List<Qel::String>& getList(int index) const { return m_lists[index]; }
  int getTotal() const { return m_iTotal; }
  int getLoaded() const { return m_iLoaded; }
  bool isDone() const { return m_bDone; }
  Qel::SmartPtr<ProgressBar> getProgressBar() const { return m_pBar; }
  Qel::SmartPtr<Sprite> getLabel() const { return m_pLabel; }

  // The names of a preload list's text: one per line, blank lines skipped.
  static Qel::List<Qel::String> splitNames(const char* bytes, int size);
  // Starts decoding the pictures named first, then those of the image
  // list, on worker threads (see Surface::prefetchPictures); what no load
  // took is dropped when a loading screen ends.
  static void prefetchPictures(GameApp* app, const std::vector<std::string>& first);
  // Whether the image list names the picture: a loading screen loads it.
  static bool listsImage(GameApp* app, const char* name);

 private:
  static Qel::List<Qel::String> readList(GameApp* app, int list);
  void firstFrame();
  void loadPass();

  Qel::List<Qel::String> m_lists[LIST_COUNT];
  int m_iTotal = 0;
  int m_iLoaded = 0;
  Qel::SmartPtr<ProgressBar> m_pBar;
  Qel::SmartPtr<Sprite> m_pLabel;
  int m_iSavedFrameRate = 0;
  bool m_bFirstFrame = false;
  bool m_bDone = false;
};
