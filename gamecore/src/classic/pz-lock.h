// Lock: a combination lock of reels. A click turns a reel one frame; odd
// frames are transition pictures the reel leaves by itself after the spin
// delay. When every reel shows its solution frame the opening animation or
// picture plays and the puzzle is solved.
#pragma once

#include <qel2/list.h>
#include <qel2/random.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"

class PzLock : public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "Lock";
  // The opening sequence has finished.
  static constexpr int ID_OPENED = 508;
  static constexpr int FOREGROUND_LAYER = 10071;
  static constexpr int REEL_LAYER = 12;
  static constexpr int END_LAYER = 13;

  explicit PzLock(const Qel::List<Qel::String>& args);
  ~PzLock() override;

  // The registry's factory.
  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  void onBeginMode() override;
  // The keywords this kind reads besides the shared ones.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  void onUpdate(float dt) override;
  void onCallback(int id, intptr_t value) override;
  bool isSolved();

  // The format with its two %d fields filled in; "%%" gives "%".
  static Qel::String formatName(const Qel::String& format, int a, int b);
  const Qel::List<Qel::List<Qel::String>>& getReelImages() const { return m_lReelImages; }
  const Qel::List<int>& getSolution() const { return m_lSolution; }
  const Qel::List<int>& getFrames() const { return m_lFrames; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getReelSprites() const { return m_lReelSprites; }
  int getFramesPerReel() const { return m_nFramesPerReel; }
  float getSpinDelay() const { return m_fSpinDelay; }
  bool hasEndStarted() const { return m_nEndStarted == 1; }
  Qel::SmartPtr<Sprite> getEndSprite() const { return m_pEndSprite; }
  // Test hook: puts a reel on a frame.
  void setFrame(int reel, int frame);

 private:
  // Raises a script error unless the format has exactly two %d fields.
  static void checkFormat(const char* keyword, const Qel::String& format);
  void buildReels();
  void startOpening();

  int m_nEndStarted = 0;
  Qel::String m_sScriptName;
  Qel::String m_sSlotImagesFormat;
  bool m_bSlotImagesReversed = false;
  Qel::String m_sTransitionImages;
  bool m_bTransitionsReversed = false;
  int m_nReelCount = 0;
  int m_nPositionCount = 0;
  float m_fSpinDelay = 1.0f;
  Qel::String m_sEndImage;
  Qel::List<Qel::List<Qel::String>> m_lReelImages;
  Qel::List<int> m_lSolution;
  int m_nFramesPerReel = 0;
  Qel::List<Qel::SmartPtr<Sprite>> m_lReelSprites;
  Qel::List<int> m_lFrames;
  Qel::List<float> m_lSpinTimers;
  Qel::Random m_random;
  Qel::SmartPtr<SoundSample> m_pSfxSelect;
  Qel::SmartPtr<SoundSample> m_pSfxAnimStart;
  Qel::SmartPtr<Sprite> m_pEndSprite;
};
