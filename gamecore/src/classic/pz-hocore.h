// PzHoCore: a hidden-object scene run as a classic puzzle. One mode and one
// script reader are shared by the scene core and the puzzle half; the
// scene's keywords win over the common ones, calls reach the puzzle half
// first, and the end-protocol ids belong to the puzzle half alone. Once
// every item to find is found and no command runs, the puzzle is solved.
#pragma once

#include <qel2/list.h>
#include <qel2/str.h>

#include "classic/puzzlemode.h"
#include "hocore/hiddenobjectcore.h"

class PzHoCore : public HiddenObjectCore, public PuzzleMode {
 public:
  static constexpr const char* TYPE_NAME = "HiddenObjects";

  PzHoCore(const char* name, const Qel::List<Qel::String>& args);
  ~PzHoCore() override;

  // The registry's factory.
  static SuspendableMode* create(const Qel::List<Qel::String>& args);

  void onBeginMode() override;
  void onEndMode() override;
  void onBecomeTop() override;
  void onLosingTop(GameMode* newTop) override;
  void onCallback(int id, intptr_t value) override;
  bool onKeyDown(int key, int modifiers) override;
  bool onKeyUp(int key, int modifiers) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  void onUpdate(float dt) override;
  ScriptReader* getHandler() override;
  // The scene core's keywords: this kind reads a scene script.
  static Qel::List<Qel::String> getKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;

  // The scene's background.
  Qel::SmartPtr<Sprite> getBackground() override { return HiddenObjectCore::getBackground(); }

  const Qel::String& getScriptFile() const { return m_sScriptFile; }
  // Every item of the active groups is found and no command runs.
  bool isSceneDone();

 private:
  Qel::String m_sScriptFile;
  // The scene has reported itself solved.
  bool m_bSolvedSent = false;
};
