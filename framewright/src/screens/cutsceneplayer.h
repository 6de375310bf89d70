// CutscenePlayer: the mode that plays a timeline cutscene from an XML scene
// file. A scene clock runs the timelines; pause points of the control
// timeline stop it until Next, Skip ends the cutscene at once, and the end
// of the scene ends the mode. Either end fires the mode's callback trigger.
#pragma once

#include "core/callbacktrigger.h"
#include "core/gamemode.h"
#include "qel2/str.h"
#include "screens/csscene.h"
#include "screens/xmlnode.h"
#include "ui/button.h"

class CutscenePlayer : public GameMode, public CallbackTrigger {
 public:
  static constexpr int STATE_PLAYING = 0;
  static constexpr int STATE_JUMP = 2;
  static constexpr int STATE_PAUSED = 3;

  static constexpr int CB_SKIP = 0;
  static constexpr int CB_NEXT = 1;

  explicit CutscenePlayer(const char* sceneFile);
  ~CutscenePlayer() override;

  void onCallback(int id, intptr_t value) override;
  void onBeginMode() override;
  // Stops the scene's sounds, then the base.
  void onEndMode() override;
  bool onMouseButtonUp(int button, int x, int y) override;
  // Escape does what Skip does while there is a Skip button.
  bool onKeyDown(int key, int modifiers) override;
  void onUpdate(float dt) override;

  virtual void setupUI();
  virtual void onPauseEvent(bool paused);

  // Fills the scene from the document tree of the scene file. Raises
  // FatalErrorException naming the file for a tree without "Scene" and for
  // a sprite, sound or emitter timeline without file.
  void loadScene(Qel::SmartPtr<XMLNode> tree);
  // The timeline types a scene file may give.
  static Qel::List<Qel::String> getTimelineTypes();

  Qel::SmartPtr<CSScene> getScene() const { return m_pScene; }
  const Qel::String& getSceneFile() const { return m_sSceneFile; }
  float getClock() const { return m_fClock; }
  int getPlayState() const { return m_iPlayState; }
  bool isDone() const { return m_bDone; }
  Qel::SmartPtr<Button> getSkipButton() const { return m_pSkipButton; }
  Qel::SmartPtr<Button> getNextButton() const { return m_pNextButton; }

 protected:
  // Ends the mode, then fires the trigger.
  void finish();

  Qel::SmartPtr<Button> m_pSkipButton;
  Qel::SmartPtr<Button> m_pNextButton;
  Qel::String m_sSceneFile;
  Qel::SmartPtr<CSScene> m_pScene;
  float m_fClock = 0.0f;
  bool m_bDone = false;
  int m_iPlayState = STATE_PLAYING;

 private:
  Qel::SmartPtr<CSTimeline> readTimeline(XMLNode* element, int layer);
  void readKeyFrames(XMLNode* element, CSTimeline* timeline, int kind, const Qel::String& timelineTextId);
};
