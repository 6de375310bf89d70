// SceneMode: the game's hidden-object scene over HiddenObjectCore. It reads
// the game's scene keywords, runs the game's verbs, opens close-ups and
// dialogues, and hands its state and result to the current case and
// profile. A close-up is a second SceneMode pushed over its parent.
#pragma once

#include <cstdint>
#include <vector>

#include "anim/particle.h"
#include "captionplate.h"
#include "hmdialog.h"
#include "hmtipmode.h"
#include "hocore/hiddenobjectcore.h"
#include "progress.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/str.h"
#include "ui/custombutton.h"
#include "ui/label.h"
#include "ui/textarea.h"
#include "scene/foundevent.h"

class HMDialog;
class GhostItem;
class KLLabelManager;
class HMSceneData;
class SpriteHoleEffect;
class Case;

class SceneMode : public HiddenObjectCore, public IProgressHolder, public HMTipBackdrop, public HMDialogBackdrop {
 public:
  enum SceneType { TYPE_SCENE = 0, TYPE_ARCHIVES = 1, TYPE_ZOOMIN = 2, TYPE_HIDDENOBJECTS = 3 };

  // Callback ids of the scene.
  // A done puzzle's mark: the item emitter of this name shows the picture
  // at its thing's lower right corner.
  static constexpr const char* DONE_MARK_EMITTER = "puzzle_done";
  static constexpr const char* DONE_MARK_IMAGE = "puzzle_done_mark";
  static constexpr int CB_OPEN_MENU = 3005;
  static constexpr int CB_TO_MAP = 3006;
  static constexpr int CB_OPEN_JOURNAL = 3007;
  static constexpr int CB_CLOSE_BUTTON = 3008;
  static constexpr int CB_GHOST_FOUND = 3009;
  static constexpr int CB_FOUND_EFFECT_DONE = 3010;
  static constexpr int CB_GHOST_DONE = 3012;
  static constexpr int CB_FOUND_FOLLOWUP_DONE = 3013;
  static constexpr int CB_DIALOG_CLOSED = 3014;
  static constexpr int CB_ARCHIVES_START = 3015;
  // Seconds in the archives before their lights first flicker.
  static constexpr float ARCHIVES_FIRST_DARK = 2.0f;
  static constexpr int CB_ARCHIVES_FLICKER = 3016;
  static constexpr int CB_ARCHIVES_ON = 3017;
  static constexpr int CB_ARCHIVES_HOLE_ON = 3018;
  static constexpr int CB_ARCHIVES_HOLE_OFF = 3019;
  static constexpr int CB_WIND_GUST_ON = 3020;
  static constexpr int CB_WIND_GUST_OFF = 3021;
  static constexpr int CB_WIND_ONCE_ON = 3022;
  static constexpr int CB_WIND_ONCE_OFF = 3023;
  static constexpr int CB_CHAOS_ON = 3024;
  static constexpr int CB_CHAOS_ONCE_ON = 3026;
  static constexpr int CB_CHAOS_ONCE_OFF = 3027;
  static constexpr int CB_FINISH_DELAY = 3028;
  static constexpr int CB_FIND_INV_DELAY = 3029;
  static constexpr int CB_MENU_OPTIONS = 50000;
  static constexpr int CB_MENU_SAVE_EXIT = 50003;

  explicit SceneMode(const char* sceneFile);
  ~SceneMode() override;

  // --- own virtual operations ---
  virtual void updateTips(float dt);
  // The first hidden-objects close-up's tip, once per profile; true when shown.
  bool showFirstHiddenObjectsTip();
  // The pointer has rested, without a click, long enough for a tip that
  // comes by itself: such a tip never takes a click aimed at the scene.
  bool isPointerResting() const { return m_fPointerRest >= kPointerRestSeconds; }
  // The pointer rests, the player has acted on the scene since the last tip
  // over it closed, and no step of the scene runs (a command, a find and
  // what follows it): a tip that comes by itself may come.
  bool isReadyForTip() const;
  // The pictures of the things still to find in the scene.
  Qel::List<Rect> getTipKeepClear() override;
  virtual void ensureSaveState();
  virtual void saveSceneState(bool sceneOnly);
  virtual void saveAndExit(bool sceneOnly, bool immediately);
  virtual void goToScene(const char* sceneName);
  virtual void openScene(const char* sceneName);
  virtual void closeScene(bool completed);
  // Clears the completed flag of the close-up this scene opened, its
  // completion taken.
  void takeCloseUpCompletion();
  virtual void setMessageVisible(bool visible);
  virtual void showMessage(const Qel::String& text);
  // A message on a thing: its box keeps off the thing and the point clicked
  // where there is room.
  void showMessageAbout(const Qel::String& text, Qel::SmartPtr<HOItem> item);
  // The message box at its usual place moved off the spot and the point
  // where there is room, on the screen and clear of the HUD; an empty spot
  // puts it back at its usual place.
  void placeMessage(const Rect& spot, const Point& point);
  // Fades the message out when it shows and is not fading out on a click
  // already (the end words only once firm); false when none shows.
  bool closeMessage();
  // How long a message stays fully shown: longer for a longer text.
  static float messageSeconds(const Qel::String& text);
  // A message is on screen, or still coming or going.
  bool isMessageShowing();
  // The message line is taken off at once.
  void dropMessage();
  // The name of the place, shown once as it is first on top (however it is
  // entered); empty for none.
  void setPlaceName(const Qel::String& name) { m_sPlaceName = name; }
  const Qel::String& getPlaceName() const { return m_sPlaceName; }
  // The name's caption is on screen, or still coming or going.
  bool isPlaceNameShowing() const;
  const CaptionPlate& getPlaceNameCaption() const { return m_placeName; }
  // The screen bounds of the things that take a click now, and of the HUD.
  Qel::List<Rect> getClickableBounds();
  // How long the name stays fully shown.
  static constexpr float PLACE_NAME_SECONDS = 2.5f;
  // The news of a place opened on the map: its tip (once), a sound and
  // sparks at the Map button.
  void tellOfNewPlace();
  // A completed place that has not yet said so: the words are shown now when
  // the player can read them; true while they are due or showing.
  // goingOn: the place goes on to another place, not to the map.
  bool sayEndWords(bool goingOn = false);
  // The end words take no click to move on this long after they show: a
  // quick second click meant for the message before them (in the same box)
  // does not skip them unseen.
  static constexpr float END_WORDS_FIRM_SECONDS = 1.0f;
  // A thing of the scene still to do has a step that goes to the place.
  bool aStepLeadsTo(const Qel::String& place);

  void setupEffectEmitters();
  void attachHUD();
  void resetCursors();
  void openPopup();
  void closePopup();
  // Opens a dialogue or pop-up overlay; a chained one belongs to no command.
  void doDialog(const char* text, const char* picture, const char* background, bool timed, bool chained = false);
  void cmdBlockClose(bool block);
  // Takes the close button away without blocking the close for good.
  void dropCloseButton();
  void updateObjectSet();
  void setHoleEffect(bool on);

  // --- HiddenObjectCore ---
  void doCommand(Qel::SmartPtr<HOItem> item, Qel::List<Qel::String> tokens) override;
  void finishCommand(Qel::SmartPtr<HOItem> item, Qel::List<Qel::String> tokens) override;
  void registerVerbs() override;
  // Adds the game's verbs of "Do" lines to a core's (for a core that reads
  // the game's scene files without being a SceneMode).
  static void registerSceneVerbs(HiddenObjectCore* core);
  // The scene file keywords the game reads before the core (lower case).
  static Qel::List<Qel::String> getSceneKeywords();
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;
  Qel::String itemImageName(Qel::SmartPtr<HOItem> item, int imageType) override;
  // The core's read, then the names only the whole script can tell: the
  // thing of each "Action usedwith:" must be a thing of the bag in the scene.
  void loadScene(const char* script) override;

  // A name the script gives and the place it gives it ("file:line").
  struct NamedAt {
    Qel::String name;
    Qel::String place;
  };
  // An "OnFound" line: its event's id, its item and its place.
  struct FoundAt {
    Qel::String id;
    Qel::String item;
    Qel::String place;
  };
  const std::vector<NamedAt>& getUsedWith() const { return m_vUsedWith; }
  const std::vector<FoundAt>& getFoundEventLines() const { return m_vFoundEvents; }

  // --- GameMode ---
  void onCallback(int id, intptr_t value) override;
  void onBeginMode() override;
  void onBecomeTop() override;
  void onLosingTop(GameMode* newTop) override;
  void onEndMode() override;
  void onUpdate(float dt) override;

  // --- inventory bar, flights, mouse and keys, hints and penalty ---
  virtual void cmdAddToInventoryFly(const char* imageName, Point from, const char* firstName);
  virtual void cmdAddToInventory(const char* name, bool pulse);
  virtual void cmdIncrementInventory(const char* name, bool pulse);
  virtual void showPenaltyEffect();
  void cmdAddToInventory(const char* name) override;
  void cmdIncrementInventory(const char* name) override;
  void cmdRemoveFromInventory(const char* name) override;
  void cmdFlyItem(const char* imageName, Point from, Point to);
  void doFindInvItems();
  // "New in your bag: an oil can and iron nails." from the string table;
  // empty when a thing or the sentence has no text there.
  Qel::String namedArrivals(const Qel::List<Qel::String>& added);
  bool onKeyDown(int key, int modifiers) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  bool onMouseButtonDown(int button, int x, int y) override;
  // Asked by the HUD when the charged meter is clicked.
  bool triggerHint();
  void showHint(Qel::SmartPtr<HOItem> item) override;
  void showScopeEffect(bool on) override;
  // Inside a close-up's frame, else above the HUD.
  Rect getScopeRoom() override;
  // A close-up's frame opening, else the screen.
  Rect getDialogRoom() override;
  // A close-up's close button.
  Qel::List<Rect> getDialogKeepClear() override;
  bool isScopeEffectOn();
  bool addClickTime() override;
  void doPenalty() override;
  // Takes the HUD off this scene when it is attached here.
  void detachHUD();
  // Hands the HUD over from the mode that leaves (a close-up, a puzzle) to
  // the scene just under it, so that scene is never shown without its
  // panel; without a scene there the HUD comes off. False when the HUD is
  // not on that mode.
  static bool handHUDDown(GameMode* leaving);
  // The hint meter from the HUD, when the HUD is over this scene.
  void takeHintMeter();
  // --- task list, found events, ghost items and saved state ---
  void onItemFound(Qel::SmartPtr<HOItem> item) override;
  void cmdAddParticleEmitter(const char* file, int x, int y, int layer, const char* name, int delay) override;
  void onFinishedLoading() override;
  void setCurrentItem(Qel::SmartPtr<HOItem> item) override;
  void addItemToScene(Qel::SmartPtr<HOItem> item) override;
  bool isItemHintable(Qel::SmartPtr<HOItem> item) override;
  bool isPointOnItem(Qel::SmartPtr<HOItem> item, Point p) override;
  void persistTo(Qel::ObjectStreamer& streamer) override;
  void persistFrom(Qel::ObjectStreamer& streamer) override;
  void onExitApp() override;
  void onAppDeactivate() override;
  // Something of the scene was reached: saved at the frame's end.
  void onStateChanged() override;
  void noteSceneProgress();
  // The scene's state (with the shared state when asked) into the case,
  // when it has changed or the shared state is asked for.
  void storeProgress(bool withShared) override;
  void setExpertMode(bool expert);
  void attachDialogs();
  bool startFoundEvent(Qel::SmartPtr<HOItem> item);
  void setupGhostItems(bool restored);
  void startGhostItem();
  Qel::List<Qel::SmartPtr<HOGroup>> createStackList();
  bool isGroupEnabled(Qel::SmartPtr<HOGroup> group);
  bool checkModeInStack();
  KLLabelManager* getLabelManager() const { return m_pLabelManager; }
  // The list the panel shows: the scene's own, else its place's as a
  // close-up without one shows it; null when none.
  KLLabelManager* getShownList() const { return m_pLabelManager ? m_pLabelManager : m_pPlaceList; }
  // A close-up without a list of its own shows the lines of the place that
  // opened it, as that place shows them (not saved: made at each opening).
  void showPlaceList(SceneMode* place);
  const Qel::List<Qel::SmartPtr<GhostItem>>& getGhostItems() const { return m_lGhostItems; }

  // The scene's record in the current case, null when it has none.
  HMSceneData* getSceneRecord();

  const Qel::String& getSceneName() const { return m_sSceneName; }
  int getSceneType() const { return m_nSceneType; }
  bool isRestored() const { return m_bRestored; }
  HMDialog* getDialog() const { return m_pDialog; }

 protected:
  // The scene's own scene-name check (lower-cased file names).
  bool isScene(const char* name) const { return m_sSceneName == name; }
  // The case of the current profile; raises when there is none.
  Case* currentCase();
  // Advances a timer field; true when it ran out (it fired its callback).
  static bool advanceTimer(Qel::SmartPtr<Timer>& timer, float dt);
  Qel::SmartPtr<Timer> makeTimer(float seconds, int id);
  void stopDelayTimer();
  // The core's global state from the case's shared record, when stored.
  void restoreShared();
  // The shared record was written by another scene (a close-up above this
  // one) since this scene last read or wrote it: it is newer than this
  // scene's bag and shared flags.
  bool sharedWrittenElsewhere();
  // The scenes above this one store their state before they are ended, the
  // highest of them the shared state too.
  void storeScenesAbove();
  void switchSoundtrack(const char* context, int mode);
  void fireFoundEvent(HOItem* item);
  void archivesObjectSetChange();
  void archivesFirstDialog();
  void showLightsOutDialog();
  void archivesLightsBack();
  // A completed place keeps its lights as they are and says no more of them.
  void stopArchivesCycle();
  // Sprites animated by the pop-up: frame, background, items with a sprite.
  Qel::List<Qel::SmartPtr<Sprite>> popupSprites();
  // A still picture of the close button, when it is shown, to stay until the
  // close-up goes.
  void keepCloseButtonPicture();
  // Wind and chaos: callbacks 3020 to 3027 (true when handled) and the ends
  // of their six verbs.
  bool onEffectCallback(int id);
  void finishEffectVerb(const Qel::String& verb, const Qel::String& written);
  // Starts the wind's gust cycle and the chaos of a restored scene.
  void resumeEffects();
  // Hands an emitter's live particles to the scene, so they finish.
  void releaseParticles(ParticleEmitter* emitter);
  // The spotlight: moved to the mouse and cut again; the verbs "spritehole"
  // and "removespritehole"; switched back on when the scene gets the top.
  void holeToMouse();
  void doSpotlightVerb(const Qel::String& verb, const Qel::String& written);
  void resumeSpotlight();
  // The spotlight's condition left over from a saved record is dropped: a
  // beginning light cycle has the lights on.
  void dropStaleSpotlightCondition();

  Qel::String m_sSceneName;
  int m_nSceneType;
  Qel::SmartPtr<TextArea> m_pMessageLabel;
  Qel::SmartPtr<Sprite> m_pMessageBack;
  // The message's "click to continue": a click on its box moves on.
  Qel::SmartPtr<TextArea> m_pMessageCue;
  // The message fades out on a click: later clicks leave its fade be.
  bool m_bMessageClosing = false;
  // A place's end words have been shown (once the scene is on top and what
  // was said before is read).
  bool m_bEndWordsShown = false;
  // How long the end words have been showing.
  float m_fEndWordsSeconds = 0.0f;

  int m_nActiveFoundEffects;
  bool m_bFadeDark;
  Qel::SmartPtr<Sprite> m_pDimmer;
  Qel::SmartPtr<Sprite> m_pFrameSprite;
  Qel::SmartPtr<CustomButton> m_pCloseButton;
  // The close button's picture, left when its clicks end, to go with the
  // close-up.
  Qel::SmartPtr<Sprite> m_pCloseButtonPicture;
  bool m_bChildExitHandled;
  bool m_bRestored;
  HMDialog* m_pDialog;
  float m_fHintPercentage;
  int m_nHintUsages;
  Qel::SmartPtr<Sprite> m_pOverlay;
  Qel::SmartPtr<Sprite> m_pOverlay2;
  Qel::SmartPtr<Sprite> m_pHoleSprite;
  Qel::String m_sHoleRectFile;
  // The scene has a spotlight ("Hole").
  bool m_bHasHole;
  bool m_bCloseRequested;
  // A step to another place asked for while a mode lay over this one.
  Qel::String m_sGoToWhenTop;
  // The close-up this scene opened last, whose completion it takes.
  Qel::String m_sOpenedCloseUp;
  Qel::String m_sPlaceName;
  bool m_bPlaceNamed = false;
  CaptionPlate m_placeName;
  void showPlaceName();
  // A new place's news, kept until the message line is gone.
  bool m_bNewPlaceNews = false;
  // Seconds the pointer has rested without a click, and where it rests.
  static constexpr float kPointerRestSeconds = 0.5f;
  float m_fPointerRest = kPointerRestSeconds;
  Point m_ptPointerRest;
  bool m_bPointerNoted = false;
  // A click of the player did something in the scene since the last tip
  // over it closed.
  bool m_bActedSinceTip = true;
  // The same since the last message line showed.
  bool m_bActedSinceMessage = true;
  void notePointerRest(float dt);
  Qel::SmartPtr<Timer> m_pPopupOpenTimer;
  Qel::SmartPtr<Timer> m_pPopupCloseTimer;
  Qel::List<Qel::String> m_lObjectSets;
  Qel::String m_sObjectSet;
  Qel::SmartPtr<Timer> m_pArchivesTimer;
  int m_nFlickerStep;
  Qel::List<float> m_lFlickerTimes;
  bool m_bPendingArchivesDialog1;
  bool m_bPendingArchivesDialog2;
  // The open dialogue that says the lights went out, while it shows.
  HMDialog* m_pLightsOutDialog = nullptr;
  Qel::Hash<Qel::String, HMOnFoundEvent*> m_hFoundEvents;  // owned
  int m_nPendingFoundEvents;
  bool m_bBusy;
  int m_nEndSoundState;
  // The completed scene has saved and is ending.
  bool m_bEndDone;
  Qel::SmartPtr<SoundSample> m_pEndSound;
  Qel::SmartPtr<Timer> m_pTipTimer;
  Qel::SmartPtr<Timer> m_pInactivityTimer;
  Qel::SmartPtr<Timer> m_pGhostTipTimer;
  Qel::SmartPtr<ParticleEmitter> m_pWindEmitter;
  bool m_bWind;
  Qel::SmartPtr<Timer> m_pWindTimer;
  Qel::List<Qel::SmartPtr<ParticleEmitter>> m_lChaosEmitters;
  bool m_bChaos;
  Qel::SmartPtr<Timer> m_pChaosTimer;
  Qel::SmartPtr<SoundSample> m_pChaosSound;
  // The spotlight of the archives; owned, null without a "Hole" line.
  SpriteHoleEffect* m_pSpriteHole;
  // The light cycle has the spotlight on (not saved: the cycle restarts).
  bool m_bHoleEffectOn = false;
  bool m_bQueueAddedInvItems;
  bool m_bCollectingInvItems;
  bool m_bChainedDialog;
  bool m_bCloseBlocked;
  bool m_bTipsDisabled;
  Qel::SmartPtr<Timer> m_pDelayTimer;
  // "Taskline" lines in file order (name, text) for the task list.
  Qel::List<Qel::List<Qel::String>> m_lTasklines;
  Qel::List<Qel::String> m_lQueuedInvItems;
  Qel::List<Qel::String> m_lQueuedIncItems;
  Qel::SmartPtr<Timer> m_pPenaltyTimer;
  Qel::SmartPtr<ParticleEmitter> m_pPenaltyEmitter;
  // The puzzle host (an HMSMM), owned.
  SuspendableModeManager* m_pOwnModeManager;
  // The task list (null for zoomin close-ups), owned.
  KLLabelManager* m_pLabelManager;
  // The place's lines shown by a close-up without a list, owned.
  KLLabelManager* m_pPlaceList = nullptr;
  // The scene's ghost items, owned.
  Qel::List<Qel::SmartPtr<GhostItem>> m_lGhostItems;
  // A burst or flight emitter of a find on the effects layer, at a point.
  virtual Qel::SmartPtr<ParticleEmitter> createEffectEmitter(const char* file, const Point& at);
  // Scope copies of items made by addItemToScene, kept alive here.
  Qel::List<Qel::SmartPtr<Sprite>> m_lScopeCopies;

  // Makes the task list of the scene kind (none for zoomin).
  void createLabelManager();
  // A list of the panel's look for a scene of the kind, owned by the caller.
  KLLabelManager* newList(int sceneType);

 private:
  // The kept "Taskline" lines into the list, unless one has the name.
  void addTasklines();
  // A record saved under an earlier form of the script: the list is brought
  // to the script's groups and task lines.
  void matchListToScript();
  // The task list has a label of the name (counted, when asked to count it
  // down).
  bool taskInSavedList(const Qel::String& name, bool counted);
  // A record that reads whole in a scratch scene; error holds why not.
  bool recordReadable(HMSceneData* record, Qel::String& error);
  // A record that can't be read is kept as a numbered ".bad" copy beside the
  // configuration (named after the record); the copy's name, "" when it
  // could not be written (logged).
  Qel::String keepBadCopy(const char* record, HMSceneData* data, const Qel::String& error);
  // The case's shared record could not be read and no copy of it could be
  // kept: it stays as it is and this scene never writes it.
  bool m_bSharedKept = false;
  // Likewise the scene's own record: the scene is played fresh and its state
  // is not written over the record.
  bool m_bRecordKept = false;
  // Progress of this scene not yet stored into the case.
  bool m_bProgressPending = false;
  // The things "Action usedwith:" lines use and the items of "OnFound"
  // lines, with their places, checked once the script is read.
  std::vector<NamedAt> m_vUsedWith;
  std::vector<FoundAt> m_vFoundEvents;
  void noteUsedWith(const Qel::List<Qel::String>& tokens, Qel::TokenFileReader* reader);
  void checkNamesAfterRead();
  // The shared record's text as this scene last read or wrote it.
  Qel::String m_sSharedSeen;
  void ghostFaceFlight(Qel::SmartPtr<HOItem> item);
  // Callback 3009: the burst at the ghost's label and its end.
  void onGhostFound(intptr_t value);
};

// Fills the case map's scene-play hooks with SceneMode where they are empty.
void registerSceneMode();

// Hint recharge times of the scenes, one per hint used.
Qel::List<int> sceneHintTimes();
