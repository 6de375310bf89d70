// CutsceneMode: the scripted dialogue scene. It reads a line script of
// characters, dialogue lines, slides, fades, waits and particle effects and
// plays it: the script runs until a command has to wait, and a click, a
// timer or the end of a movement moves it on. Skip or the end of the script
// ends the scene (with a fade when the script asks for one), then the mode
// fires its callback trigger. The default look is a plain grey panel; games
// replace it through the virtual operations.
#pragma once

#include <cstdint>

#include "core/callbacktrigger.h"
#include "core/gamemode.h"
#include "core/scriptreader.h"
#include "core/timer.h"
#include "graphics/rect.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/str.h"
#include "ui/button.h"
#include "ui/label.h"

class ParticleEmitter;

class CSCharacter {
 public:
  virtual ~CSCharacter();
  Qel::String name;
  Qel::String emotion;
  Qel::SmartPtr<Sprite> sprite;
};

// The words of the dialogue panel. The sprites that belong to them (the
// panel, a Next button) show exactly while words show, at the words' alpha;
// an opaque one (the panel) at full alpha, nothing showing through it.
class CSCaptionLabel : public Label {
 public:
  CSCaptionLabel(int x, int y, int layer, int textWidth);
  ~CSCaptionLabel() override;
  void addCompanion(const Qel::SmartPtr<Sprite>& sprite, bool opaque = false);
  void setText(const char* text) override;
  void setVisible(bool visible) override;
  void setAlpha(float alpha) override;

 private:
  void updateCompanions();

  Qel::List<Qel::SmartPtr<Sprite>> m_lCompanions;
  Qel::List<Qel::SmartPtr<Sprite>> m_lOpaque;
};

// Makes the in-game menu over owner; null for none.
using CutsceneMenuFactory = GameMode* (*)(ICallbackTarget* owner, const char* text, int flags);

class CutsceneMode : public GameMode, public CallbackTrigger, public ScriptReader {
 public:
  // Callbacks the mode sends itself.
  static constexpr int CB_FADE_IN_DONE = 0;
  static constexpr int CB_FADE_OUT_DONE = 1;
  static constexpr int CB_SLIDE_DONE = 2;
  static constexpr int CB_RESUME = 3;
  static constexpr int CB_WAIT_DONE = 4;
  static constexpr int CB_MENU = 5;
  static constexpr int CB_CONTINUE = 6;
  static constexpr int CB_END = 7;

  // owner is only handed to the in-game menu.
  CutsceneMode(ICallbackTarget* owner, const char* scriptName);
  ~CutsceneMode() override;

  void onCallback(int id, intptr_t value) override;
  void onBeginMode() override;
  void onEndMode() override;
  void onBecomeTop() override;
  void onLosingTop(GameMode* newTop) override;

  virtual Qel::SmartPtr<Image> getCharacterImage(const char* name, const char* emotion);
  // Null when the character has no picture for facing left.
  virtual Qel::SmartPtr<Image> getCharacterFlipImage(const char* name, const char* emotion);
  virtual void updateCharacterImage(CSCharacter* character, int targetX);
  virtual void setupUI();
  virtual Rect getScreenRect();
  virtual void placeNameTag(CSCharacter* character);
  virtual void placeNameTagAt(int x);
  virtual void calcSpeechEndTime();
  virtual float calcSpeechTimerDuration();
  virtual Qel::List<Qel::SmartPtr<Sprite>> getSceneFadeSprites(bool out);
  virtual Qel::List<Qel::SmartPtr<Sprite>> getTextFadeSprites(bool out);
  virtual void speak(const char* spec);
  virtual void characterSpeak(const char* spec);
  virtual void setNameKeyPrefix(const char* prefix);
  virtual void setSpeakerName(const char* text);

  bool onMouseButtonUp(int button, int x, int y) override;
  // Escape does what Skip does while there is a Skip button.
  bool onKeyDown(int key, int modifiers) override;
  void onUpdate(float dt) override;
  // Every line of the script, before it runs: known commands with their
  // arguments, characters and emitters added before they are used.
  void checkScript(Qel::TokenFileReader* reader, ScriptReaderContext* context) override;
  // The commands of a dialogue script (lower case), as checkScript knows them.
  static Qel::List<Qel::String> getCommands();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& lTokens,
                   Qel::TokenFileReader* reader) override;
  // Reaching the end of the script ends the scene as Skip does.
  void onReadDone() override;

  // Whether the reading timer may move the script on after a line.
  void setContinueTimer(bool on) { m_bContinueTimerOn = on; }
  bool isContinueTimerOn() const { return m_bContinueTimerOn; }
  void startFade(bool out);

  // The in-game menu of callback 5; without a factory there is no menu.
  static void setMenuFactory(CutsceneMenuFactory factory);
  static CutsceneMenuFactory getMenuFactory();

  // For the game's look and the tests.
  const Qel::String& getScriptName() const { return m_sScriptName; }
  CSCharacter* findCharacter(const char* name);
  ParticleEmitter* findEmitter(const char* id);
  Qel::SmartPtr<Sprite> getBackground() const { return m_pBackground; }
  Qel::SmartPtr<Sprite> getDialoguePanel() const { return m_pDialoguePanel; }
  Qel::SmartPtr<Label> getTextLabel() const { return m_pTextLabel; }
  Qel::SmartPtr<Sprite> getNameBox() const { return m_pNameBox; }
  Qel::SmartPtr<Label> getNameLabel() const { return m_pNameLabel; }
  Qel::SmartPtr<Button> getSkipButton() const { return m_pSkipButton; }
  Qel::SmartPtr<Button> getMenuButton() const { return m_pMenuButton; }
  Qel::SmartPtr<Timer> getContinueTimer() const { return m_pContinueTimer; }
  Qel::SmartPtr<Timer> getWaitTimer() const { return m_pWaitTimer; }
  int getVoiceChannel() const { return m_iVoiceChannel; }
  bool isReady() const { return m_bReady; }
  bool isFadingIn() const { return m_bFadingIn; }
  bool isEnding() const { return m_bEnding; }
  bool isWaitingForReader() const { return m_bWaitingForReader; }
  float getSpeechEndTime() const { return m_fSpeechEndTime; }

 protected:
  // The "|" fields of a dialogue line, trimmed; fewer than count raise
  // "'<command>' needs '<form>', has '<spec>'".
  static Qel::List<Qel::String> speechFields(const char* spec, int count, const char* command, const char* form);
  // Resumes the reader when it is paused; nothing otherwise.
  void resumeReader();
  // Ends the mode and fires the trigger, once.
  void endNow();
  // Shows the line of the text key and arranges its voice or reading timer.
  void showLine(const char* textKey);
  // Keeps an object that leaves the update targets alive until the next frame.
  void retire(Qel::SmartPtr<IUpdateTarget> target);
  void removeEmitter(const Qel::String& sId);
  // Ends at once the opening fade, the characters' movements and the
  // words' fade in; whether any was still running.
  bool finishShowing();
  CSCharacter* character(const Qel::String& name);

  Qel::String m_sScriptName;
  ICallbackTarget* m_pOwner;
  Qel::SmartPtr<Button> m_pSkipButton;
  Qel::SmartPtr<Button> m_pMenuButton;
  Qel::SmartPtr<Sprite> m_pBackground;
  Qel::SmartPtr<Sprite> m_pDialoguePanel;
  Qel::SmartPtr<Label> m_pTextLabel;
  Qel::SmartPtr<Sprite> m_pNameBox;
  Qel::SmartPtr<Label> m_pNameLabel;
  Qel::SmartPtr<Timer> m_pContinueTimer;
  int m_iVoiceChannel = -1;
  bool m_bFirstEmotionChange = true;
  bool m_bReady = false;
  bool m_bFadingIn = false;
  bool m_bFadeAtEnd = false;
  bool m_bEnding = false;
  Qel::String m_sPendingVoice;
  bool m_bWaitingForReader = false;
  bool m_bAutoFlip = true;
  bool m_bFadeTransitions = true;
  float m_fSpeechEndTime = 0.0f;
  Qel::Hash<Qel::String, CSCharacter*> m_hCharacters;
  Qel::String m_sNameKeyPrefix;
  int m_iScreenWidth = 0;
  int m_iScreenHeight = 0;
  Qel::SmartPtr<Timer> m_pWaitTimer;
  Qel::Hash<Qel::String, Qel::SmartPtr<ParticleEmitter>> m_hEmitters;
  bool m_bContinueTimerOn = true;

 private:
  // Every character ever added, in order (a name added twice keeps both).
  Qel::List<CSCharacter*> m_lCharacters;
  Qel::List<Qel::SmartPtr<IUpdateTarget>> m_lRetired;
  // Counts the reader's resumes, so a click that already moved it on by
  // finishing a movement does not move it a second time.
  int m_iResumes = 0;
  // Ending came while the opening fade ran: the closing fade follows it.
  bool m_bFadeOutAfterFadeIn = false;
  bool m_bEnded = false;
  // The script's first read (up to its first pause) is over.
  bool m_bBegun = false;
  static CutsceneMenuFactory s_menuFactory;
};
