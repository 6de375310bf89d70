// SceneManager: the case map. Reads the case's map script into stages and
// locations, shows the current stage's locations as buttons (a done one as
// its picture dimmed under a tick), launches the one the player clicks and
// reads how it ended from the profile's scene result code when the map is
// top again.
#pragma once

#include <cstdint>

#include "captionplate.h"
#include "core/callbacktrigger.h"
#include "core/gamemode.h"
#include "core/scriptreader.h"
#include "hmstage.h"
#include "hmtipmode.h"
#include "ui/textarea.h"

class Case;
class Control;
class HMProfile;
class Timer;

class SceneManager : public GameMode, public ScriptReader, public CallbackTrigger, public HMTipBackdrop {
 public:
  // Callback ids the map answers.
  static constexpr int ID_END = 7;
  static constexpr int ID_MENU = 8;
  static constexpr int ID_CASE_END = 9;
  static constexpr int ID_APPEARED = 10;
  static constexpr int ID_FLASH_DONE = 11;
  static constexpr int ID_ENTER_SHOWN = 12;
  static constexpr int ID_FIRST_SCENE = 8001;
  static constexpr int ID_LAST_SCENE = 10999;
  static constexpr int ID_OPTIONS = 50000;
  static constexpr int ID_SAVE_AND_EXIT = 50003;
  // Layers of the map.
  static constexpr int LAYER_ENABLED_BUTTON = 1002;
  static constexpr int LAYER_ENABLED_LABEL = 1003;
  static constexpr int LAYER_MENU_BUTTON = 1003;
  static constexpr int LAYER_DONE_FLASH = 1005;
  static constexpr int LAYER_APPEAR_FLASH = 1006;
  static constexpr int LAYER_PARTICLES = 1007;
  // The done mark: the place's picture this dim, its tick on the picture's
  // lower right.
  static constexpr float DONE_PICTURE_ALPHA = 0.6f;
  static constexpr const char* DONE_TICK_IMAGE = "map_done_tick";
  // Over everything of the map once its case has ended.
  static constexpr int LAYER_CASE_END_COVER = 20000;
  // The ids stay in 8001..10999 with at most this many stages and scenes.
  static constexpr int MAX_STAGES = 29;
  static constexpr int MAX_SCENES = 99;
  // An ended case has no place left to show: the map covers itself in
  // black, says the case is solved, and leaves this much later.
  static constexpr float CASE_END_DELAY = 3.0f;
  // A place a scene's step goes to stands open on the map, its name read
  // and a caption saying the way goes there, this long before it is
  // entered (or until a click).
  static constexpr float SHOW_BEFORE_ENTER = 2.5f;
  // A place done that the player never saw open on the map shows its name
  // with its tick this long, once.
  static constexpr float DONE_NAME_SECONDS = 4.0f;

  SceneManager();
  ~SceneManager() override;

  void onCallback(int id, intptr_t value) override;
  void endUpperModes() override;
  void onBeginMode() override;
  void onEndMode() override;
  void onBecomeTop() override;
  void onLosingTop(GameMode* newTop) override;
  bool onKeyDown(int key, int modifiers) override;
  // A click while the map shows where a step goes enters it at once.
  bool onMouseButtonUp(int button, int x, int y) override;
  void onUpdate(float dt) override;
  void onAppDeactivate() override;
  // The places open on the map, each with its name, and the places done.
  Qel::List<Rect> getTipKeepClear() override;

  // The map script's line handler.
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens, Qel::TokenFileReader* reader) override;
  // The map script's keywords (lower case).
  static Qel::List<Qel::String> getKeywords();
  // Reads "c%02d_map.txt" for the case number.
  void readMap(int caseNumber);

  void getBackground(Qel::String& name, int& layer);
  void buildMap();
  void setSceneEnabled(Qel::SmartPtr<HMStage> stage, Qel::SmartPtr<HMScene> scene, bool enabled, bool done);
  bool isStageComplete();
  void advanceStage();
  void startScene(Qel::SmartPtr<HMScene> scene);
  // Null when the case's stage index is outside the map.
  Qel::SmartPtr<HMStage> getCurrentStage();

  Qel::List<Qel::SmartPtr<HMStage>>& getStages() { return m_lStages; }
  int getLayerCounter() const { return m_iLayerCounter; }
  Qel::SmartPtr<Sprite> getBackgroundSprite() const { return m_pBackground; }
  Qel::SmartPtr<Sprite> getMenuButton() const { return m_pMenuButton; }
  const Qel::List<Qel::SmartPtr<Sprite>>& getFlashSprites() const { return m_lFlashSprites; }
  Timer* getCaseEndTimer() const { return m_pCaseEndTimer.get(); }
  // The black that hides the map of an ended case; null before.
  Qel::SmartPtr<Sprite> getCaseEndCover() const { return m_pCaseEndCover; }
  // The words on the cover when the case has just been solved.
  Qel::SmartPtr<TextArea> getCaseEndWords() const { return m_pCaseEndWords; }
  bool isBegun() const { return m_bBegun; }
  // The place the map shows appearing before it goes there; null when none.
  Qel::SmartPtr<HMScene> getPlaceGoingTo() const { return m_pGoingTo; }
  // The caption naming the place the map goes to; empty otherwise.
  const CaptionPlate& getGoingToCaption() const { return m_goingTo; }

 private:
  HMProfile* profile();
  Case* currentCase();
  // Profiles, then configuration.
  void saveProgress();
  // Starts the scene a scene asked for (result code 4); false, logged, when
  // the current stage has no such open scene.
  bool goToRequestedScene();
  // The place a scene's step went to is done: back to the place it went
  // from, while that one is not done; false when there is none to go to.
  bool returnAfter(const Qel::String& done);
  // Enters a place a step leads to as the map's own click does, after the
  // map showed it with its name: a locked place appears, an open one
  // flashes.
  void showThenEnter(Qel::SmartPtr<HMStage> stage, Qel::SmartPtr<HMScene> scene);
  // A flash over the place's button; the place has appeared when it ends.
  void flashAppearing(Qel::SmartPtr<HMScene> scene);
  void replaceBackground(const char* name, int layer);
  // The burst's particles, handed to the mode (none without the file).
  Qel::List<Qel::SmartPtr<Particle>> emitParticles(const char* file, const Point& at);
  Qel::SmartPtr<Sprite> makeFlash(Qel::SmartPtr<HMScene> scene, int layer);
  // The done place's mark, where its button was (made once); taken off
  // the map by the next change of the place's state.
  void showDoneMark(Qel::SmartPtr<HMScene> scene);
  void removeDoneMark(Qel::SmartPtr<HMScene> scene);
  bool isSceneCompleted(const Qel::String& file);
  // The current stage's places finished since the map last showed them
  // take their done mark.
  void markFinishedPlaces();
  int nextLayer() { return m_iLayerCounter++; }
  // The scene's flag in the current case; false when missing.
  bool sceneFlag(const Qel::String& file);
  // Hides the whole map under black, once.
  void coverForCaseEnd();
  // Words over the cover: the case is solved.
  void sayTheCaseIsSolved();
  // Every place of a normal stage done, and no normal stage after it.
  bool nothingLeftToShow();

  Qel::List<Qel::SmartPtr<HMStage>> m_lStages;
  int m_iLayerCounter = 2;
  Qel::SmartPtr<Sprite> m_pBackground;
  Qel::SmartPtr<Sprite> m_pMenuButton;
  Qel::List<Qel::SmartPtr<Sprite>> m_lFlashSprites;
  bool m_bBegun = false;
  Qel::SmartPtr<Timer> m_pCaseEndTimer;
  Qel::SmartPtr<Sprite> m_pCaseEndCover;
  Qel::SmartPtr<TextArea> m_pCaseEndWords;
  // The place a scene asked for, shown on the map before the map goes
  // there; null otherwise.
  Qel::SmartPtr<HMScene> m_pGoingTo;
  Qel::SmartPtr<Timer> m_pEnterTimer;
  CaptionPlate m_goingTo;
  void stopGoingTo();
  // The place a scene's step went to, and the scene it went from; empty
  // once the player chooses a place or leaves by the map button.
  Qel::String m_sWentTo;
  Qel::String m_sWentFrom;
};
