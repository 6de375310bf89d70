// HMApp: the game's application object. Its start-up registers the
// resource packs and string tables in order, opens the 1024 x 768 window
// with the game's theme and makes the cursor manager.
#pragma once

#include <string>

#include "core/gameapp.h"
#include "platform/soundtrackmanager.h"

class IPlatform;
class GameMode;
class ICallbackTarget;

class HMApp : public GameApp {
 public:
  static constexpr int SCREEN_WIDTH = 1024;
  static constexpr int SCREEN_HEIGHT = 768;

  HMApp();
  // Deletes the cursor manager before the application goes.
  ~HMApp() override;

  // HM_FRAME_CLOCK (tests: milliseconds of play per frame, 1 to 50) runs
  // the game's clock by whole frames, never faster than real time unless
  // HM_FRAME_CLOCK_AHEAD is 1; HM_TEST_STATUS names the file of
  // writeStatus. With HM_FRAME_STEPS 1 the program plays only the frames
  // its driver asks for (SIGUSR1, their count as the signal's value) and
  // stops itself (SIGSTOP) after them; it draws a frame only when asked (a
  // count of 0: the frame as it stands, drawn and shown).
  void onInitApp() override;
  // Runs the cursor manager's choice every frame.
  void onPostUpdate(float dt) override;
  // Writes the progress reached in the frame (saveNotedProgress); under
  // HM_FRAME_STEPS, waits for the next step.
  void onFrameEnd() override;
  bool drawsFrame() override { return !m_bStepped; }
  // For tests that drive the program from outside: its frame count, clock
  // and modes, top first, written over the file (every frame).
  void writeStatus(const std::string& file);
  // Pushes the game's quit question.
  void showExitConfirmation() override;
  SoundtrackManager* createSoundtrackManager() override;

  // The sources in their order: the folder ".", the packs, the language
  // pack and folder at the head, then the string tables.
  void registerResources();
  // From the bottom: the main menu, the loading screen, the splash screen
  // with the start-up logos.
  void pushStartupModes();

 protected:
  // The platform the start-up creates (SDL; tests give their own).
  virtual IPlatform* createPlatform();

 private:
  // Stops until the driver asks for frames, drawing when it asks.
  void waitForSteps();

  std::string m_sStatusFile;
  bool m_bStepped = false;
  int m_iStepsLeft = 0;
};

// The game's soundtrack manager: music contexts come from the soundtrack
// script that the theme names.
class HMSoundtrackManager : public SoundtrackManager {
 public:
  void setContext(const char* name, int mode) override;
};

// Push the game's options screen, and its pause menu over the owner (the
// screen behind it veiled).
void openOptionsDialog();
void openInGameMenu(ICallbackTarget* owner);
// Whether a pause menu or the options are on the stack above the mode,
// whatever stands over them (a tip, a question): a focus loss then finds the
// game paused already.
bool isPausedAbove(GameMode* mode);
