// Sliders: a picture of image layers whose names carry the puzzle's
// variables; a slider per variable picks its value, and the puzzle is
// solved when every variable stands at its goal. A switch button shows the
// goal picture for a second.
#pragma once

#include <qel2/list.h>
#include <qel2/random.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"
#include "ui/button.h"
#include "ui/slider.h"

// One puzzle variable.
struct SliderVar {
  Qel::String sName;
  Qel::List<Qel::String> lValues;
  int nCurrent = 0;
  // -1 until set.
  int nGoal = -1;
  Qel::SmartPtr<SliderBase> pControl;
};

class SliderCtx : public ScriptReaderContext {
 public:
  // The variable of the latest Var line.
  SliderVar* pCurrentVar = nullptr;
};

class PuzzleSlider : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "Sliders";
  static constexpr int ID_SHOW_CURRENT = 600;
  static constexpr int ID_SHOW_GOAL = 601;
  static constexpr int ID_FIRST_SLIDER = 602;
  static constexpr int PICTURE_LAYER = 10070;

  explicit PuzzleSlider(const Qel::List<Qel::String>& args);
  ~PuzzleSlider() override;

  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  virtual void showPicture(bool showGoal);
  virtual void checkSolved();

  void onBeginMode() override;
  void onCallback(int id, intptr_t value) override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;

  // The image name of pattern i with every variable at its goal or current value.
  Qel::String substitute(const Qel::String& pattern, bool showGoal) const;
  const Qel::List<SliderVar*>& getVars() const { return m_lVars; }
  const Qel::List<Qel::String>& getImagePatterns() const { return m_lImagePatterns; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getImageSprites() const { return m_lImageSprites; }
  Qel::SmartPtr<Button> getSwitchButton() const { return m_pSwitchButton; }
  const Qel::String& getTickSample() const { return m_sTickSample; }

 private:
  Qel::String m_sScriptFile;
  Qel::List<Qel::String> m_lImagePatterns;
  Qel::List<Qel::SmartPtr<Sprite>> m_lImageSprites;
  Qel::List<SliderVar*> m_lVars;
  Qel::SmartPtr<Button> m_pSwitchButton;
  bool m_bVertical = false;
  Qel::Random m_random;
  Qel::String m_sTickSample;
};
