// HiddenObjectCore: the game mode of one hidden-object scene. It reads the
// scene script, places the items, answers clicks and runs the items'
// actions one command at a time through a queue. Scene modes of the game
// derive from it and override its virtual operations.
#pragma once

#include <cstdint>

#include <qel2/expression.h>
#include <qel2/hash.h>
#include <qel2/list.h>
#include <qel2/objectstreamer.h>
#include <qel2/random.h>
#include <qel2/str.h>

#include "anim/animsprite.h"
#include "core/contentlimits.h"
#include "core/gamemode.h"
#include "core/scriptreader.h"
#include "core/timer.h"
#include "hocore/hostructs.h"
#include "platform/soundsample.h"

class ScopeEffect;
class SuspendableModeManager;

class HiddenObjectCore : public virtual GameMode, public virtual ScriptReader {
 public:
  // Callback ids.
  static constexpr int CB_PUZZLE_SOLVED = 501;
  static constexpr int CB_PUZZLE_POSTPONED = 502;
  static constexpr int CB_PUZZLE_SKIPPED = 503;
  static constexpr int CB_PUZZLE_CLOSED = 506;
  static constexpr int CB_COMMAND_DONE = 3000;
  static constexpr int CB_REMOVE_ITEM = 3002;
  static constexpr int CB_TOGGLE_SCOPE = 3003;

  // Layers: script layers are put above these bases.
  static constexpr int ITEM_LAYER_BASE = 11;
  static constexpr int FOUND_LAYER = 10011;
  // Largest layer number a script may give (either sign).
  static constexpr int MAX_SCRIPT_LAYER = ContentLimits::MAX_LAYER;
  // Most commands one run of the queue starts without waiting.
  static constexpr int MAX_COMMANDS_PER_RUN = 100000;

  HiddenObjectCore();
  ~HiddenObjectCore() override;

  // --- own virtual operations, in slot order ---
  virtual void markItem(Qel::SmartPtr<HOItem> item);
  virtual void markGroup(Qel::SmartPtr<HOGroup> group);
  virtual void updateCursor();
  virtual void restoreFromSaveData(HOSaveData& data);
  virtual void storeToSaveData(HOSaveData& data);
  virtual Qel::List<Point> getClickPoints(Point p);
  virtual void doCommand(Qel::SmartPtr<HOItem> item, Qel::List<Qel::String> tokens);
  virtual void finishCommand(Qel::SmartPtr<HOItem> item, Qel::List<Qel::String> tokens);
  virtual void substituteTokens(Qel::SmartPtr<HOItem> item, Qel::List<Qel::String>& tokens);
  virtual void fadeInItem(Qel::SmartPtr<HOItem> item, Qel::String effect);
  virtual void fadeOutItem(Qel::SmartPtr<HOItem> item, Qel::String effect);
  virtual void onItemCommandsDone(Qel::SmartPtr<HOItem> pItem);
  virtual void onFinishedLoading();
  virtual void onItemClicked(Qel::SmartPtr<HOItem> item);
  virtual void itemFound(Qel::SmartPtr<HOItem> item);
  virtual bool useWith(Qel::SmartPtr<HOItem> item);
  virtual bool onMissWithHeldItem();
  virtual void markFound(Qel::SmartPtr<HOItem> item);
  virtual void onItemFound(Qel::SmartPtr<HOItem> item);
  virtual Qel::SmartPtr<HOItem> hitTest(Point p, const Qel::List<int>& states);
  virtual bool isPointOnItem(Qel::SmartPtr<HOItem> item, Point p);
  virtual void updateScopeEffect();
  virtual void showScopeEffect(bool show);
  virtual void addScopeSprite(Qel::SmartPtr<Sprite> sprite);
  // A picture out of the scene seen through the scope effects in place of a
  // scene sprite, while that sprite is in the scene and visible; a thing to
  // find is shown in place (see ScopeEffect::addStandIn).
  void addScopeStandIn(Qel::SmartPtr<Sprite> picture, Qel::SmartPtr<Sprite> sceneSprite, bool inPlace = false);
  virtual void removeScopeSprite(Qel::SmartPtr<Sprite> sprite);
  virtual bool showsInScope(Qel::SmartPtr<HOItem> item);
  // Where on the screen a scope's lens may lie, whole: the screen.
  virtual Rect getScopeRoom();
  // The point moved so that the lens (bounds about the point) lies inside
  // the room.
  static Point keepInside(Point p, const Rect& lens, const Rect& room);
  virtual HOLoadCtx* createLoadContext();
  virtual Qel::SmartPtr<HOItem> createItem();
  virtual Qel::SmartPtr<HOGroup> createGroup();
  virtual void addItemToScene(Qel::SmartPtr<HOItem> item);
  virtual void buildScene();
  virtual void setItemShown(Qel::SmartPtr<HOItem> item, bool shown);
  virtual void loadScene(const char* script);
  virtual void loadItemSprites(Qel::SmartPtr<HOItem> item);
  virtual Qel::String itemImageName(Qel::SmartPtr<HOItem> item, int type);
  virtual void persistFrom(Qel::ObjectStreamer& streamer);
  virtual void persistTo(Qel::ObjectStreamer& streamer);
  virtual void persistGlobalFrom(Qel::ObjectStreamer& streamer);
  virtual void persistGlobalTo(Qel::ObjectStreamer& streamer);
  virtual void dumpScene();
  virtual Qel::List<Qel::SmartPtr<HOItem>> selectItems(const char* selector);
  virtual bool isClickable(Qel::SmartPtr<HOItem> item);
  virtual void setCurrentItem(Qel::SmartPtr<HOItem> item);
  virtual Qel::SmartPtr<HOItem> getCurrentItem();
  virtual bool addClickTime();
  virtual void clearClickTimes();
  virtual void doPenalty();
  virtual bool isItemHintable(Qel::SmartPtr<HOItem> item);
  virtual bool showRandomHint();
  virtual void showHint(Qel::SmartPtr<HOItem> item);
  virtual Point getItemCenter(Qel::SmartPtr<HOItem> item);
  virtual void resetItemPosition(Qel::SmartPtr<HOItem> item);
  virtual void setModeManager(SuspendableModeManager* manager);
  virtual SuspendableModeManager* getModeManager();
  virtual void cmdAddParticleEmitter(const char* file, int x, int y, int layer, const char* name, int delay);
  virtual void cmdRemoveParticleEmitter(const char* name, bool keepParticles);
  virtual void cmdEmitterOnce(const char* file, int x, int y, int layer, int count);
  virtual void setItemTag(Qel::SmartPtr<HOItem> item, const char* tag, const char* value);
  virtual void removeItemTag(Qel::SmartPtr<HOItem> item, const char* tag);
  virtual void removeItem(Qel::SmartPtr<HOItem> item, const char* effect);
  virtual void addItem(Qel::SmartPtr<HOItem> item, const char* effect);
  virtual void cmdAddToInventory(const char* name);
  virtual void cmdIncrementInventory(const char* name);
  // One less of a counted item; the last one leaves the inventory.
  void cmdDecrementInventory(const char* name);
  // True (and logged) when the item is in the inventory already.
  bool alreadyInInventory(const char* name);
  virtual void cmdRemoveFromInventory(const char* name);
  // The saved state has changed: a command has finished, or an item's
  // commands are done (a find, a puzzle set aside).
  virtual void onStateChanged();

  // --- bases ---
  void onCallback(int id, intptr_t value) override;
  void onBeginMode() override;
  void onEndMode() override;
  void onBecomeTop() override;
  void onLosingTop(GameMode* newTop) override;
  bool onKeyDown(int key, int modifiers) override;
  bool onMouseMove(int x, int y) override;
  bool onMouseButtonUp(int button, int x, int y) override;
  void onUpdate(float dt) override;
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override;

  // --- actions, conditions and tags ---
  bool evalCondition(const Qel::Expression* node);
  bool hasAction(const char* name);
  HOAction* getAction(const char* name);
  HOAction* createAction(const char* key);
  void addActionAlias(const char* key, HOAction* pAction);
  Qel::List<Qel::SmartPtr<HOItem>> getItemsWithTag(const Qel::List<Qel::SmartPtr<HOItem>>& items, const char* tag);
  Qel::List<Qel::SmartPtr<HOItem>> getItemsWithoutTag(const Qel::List<Qel::SmartPtr<HOItem>>& items,
                                                      const char* tag);
  Qel::List<Qel::SmartPtr<HOItem>> getItemsWithTagValue(const Qel::List<Qel::SmartPtr<HOItem>>& items,
                                                        const char* tag, const char* value);
  // Whether an action of the item or of its group runs the verb.
  bool itemHasVerb(Qel::SmartPtr<HOItem> item, const char* verb);

  // The verbs of "Do" lines and what their operands are, checked when the
  // script is read: the kinds of the required operands, then after a "|"
  // those of the optional ones; "i" an item of the script (looked up
  // lower-cased), "I" an item as written, "s" an item selector, "n" a
  // number, "w" any word, and "*" the kind before it again for every
  // further operand ("i|*": one item or more). A derived mode registers its
  // own verbs (overriding registerVerbs), which take the place of the
  // core's of the same name.
  void registerVerb(const char* verb, const char* operands);
  virtual void registerVerbs();
  bool isVerb(const char* verb);
  // The scene script keywords the core reads (lower case).
  static Qel::List<Qel::String> getKeywords();
  // A command as a "Do" line gives it: a known verb with the operands it
  // needs. Its items are checked once the whole script is read.
  void checkCommand(const Qel::List<Qel::String>& command);
  // Every item that the script's commands name is an item of the script.
  void checkCommandItems();
  // Where the script gives a command ("file:line"), or the script's name.
  Qel::String commandPlace(const Qel::List<Qel::String>& command);

  // --- queue ---
  void queueItemAction(Qel::SmartPtr<HOItem> item, const char* action, Qel::SmartPtr<HOItem> pSelectedItem);
  // The keys tried for the action, in order.
  Qel::List<Qel::String> actionKeys(Qel::SmartPtr<HOItem> item, const char* action,
                                    Qel::SmartPtr<HOItem> pSelectedItem);
  void processCommands();
  void queueStartActions();
  void queueEndActions();
  // 7 alone in its group, 1 first find, 4 last find, 2 between.
  int getGroupPosition(Qel::SmartPtr<HOItem> item);
  // Items of the group (or of every active group when null) neither found
  // nor out of the search.
  int countItemsToFind(Qel::SmartPtr<HOGroup> group);

  // The scene part of the state into the record, and back into a scene
  // loaded but not built.
  void saveState(HOSaveData& data);
  void restoreState(HOSaveData& data);

  Qel::SmartPtr<Sprite> getBackground() { return m_pBackground; }
  const Qel::List<ScopeEffect*>& getScopeEffects() const { return m_lScopeEffects; }
  Qel::SmartPtr<HOItem> getItem(const char* name);
  // The placed items a hint may show now.
  Qel::List<Qel::SmartPtr<HOItem>> getHintableItems();

 protected:
  void runQueue();
  // The topmost item under the point: by its drawn pixels alone, or by its
  // outline (isPointOnItem).
  Qel::SmartPtr<HOItem> topmostAt(Point p, const Qel::List<int>& states, bool drawnOnly);
  // Whether the item's drawn pixels, or its outline with its margin, are
  // under the point, as seen (through an enlarging scope effect too).
  bool pixelsAt(Qel::SmartPtr<HOItem> item, Point p, bool outline);
  bool processItem(Qel::SmartPtr<HOItem> pItem);
  bool fetchNextCommands(Qel::SmartPtr<HOItem> pItem);
  void startCommand(Qel::SmartPtr<HOItem> pItem);
  void finishCurrentCommand();
  // The running command reported done: its finish phase, then the queue.
  void completeCommand();
  void suspendProcessingItem(intptr_t mode);
  // Reports the running command done at once.
  void commandDone();
  // The item named by token 1 among the placed items, else the processing
  // item.
  Qel::SmartPtr<HOItem> commandTarget(Qel::SmartPtr<HOItem> item, const Qel::List<Qel::String>& tokens);
  Point basePoint();
  // The held item's cursor sprite at the pointer, added to the mode.
  Qel::SmartPtr<Sprite> makeCursorSprite(Qel::SmartPtr<HOItem> item, Qel::SmartPtr<Image> icon);
  // Places the named items again as a saved state lists them.
  void placeSavedItems(const Qel::List<Qel::String>& names, const char* duplicateFormat);
  // The names of a saved list that the script still has; the others are
  // logged ("<list> names ...") and dropped.
  Qel::List<Qel::String> stillKnown(const Qel::List<Qel::String>& names, const char* list);
  // The item records of a saved state by name: a record of an item the
  // script no longer has is read and dropped. Returns the items the state
  // does not know.
  Qel::List<Qel::SmartPtr<HOItem>> readNamedItems(Qel::ObjectStreamer& streamer);
  // The group records likewise.
  void readNamedGroups(Qel::ObjectStreamer& streamer);
  // Items added to the script since the state was saved, placed as a new
  // scene places them.
  void placeNewItems(const Qel::List<Qel::SmartPtr<HOItem>>& items);
  // The saved emitter table, each emitter stored in place; replaces the
  // table and starts the emitters.
  void readEmitters(Qel::ObjectStreamer& streamer);
  Point screenCentre();
  // A layer number of the script, refused beyond MAX_SCRIPT_LAYER.
  int scriptLayer(const Qel::List<Qel::String>& tokens, int index, const char* keyword);
  // Registers the verbs on first use.
  void ensureVerbs();

  bool m_bEnded;
  int m_nPoolSize;
  bool m_bGroupPool;
  Qel::List<Qel::SmartPtr<HOItem>> m_lItems;
  Qel::Hash<Qel::String, Qel::SmartPtr<HOItem>> m_hItems;
  Qel::List<Qel::SmartPtr<HOGroup>> m_lGroups;
  Qel::Random m_random;
  int m_nFoundCount;
  Qel::List<Qel::SmartPtr<HOItem>> m_lSceneItems;
  Qel::Hash<Qel::String, Qel::SmartPtr<HOItem>> m_hSceneItems;
  Qel::List<Qel::SmartPtr<HOGroup>> m_lActiveGroups;
  Qel::List<Qel::SmartPtr<HOGroup>> m_lFixedGroups;
  Qel::List<Qel::SmartPtr<HOItem>> m_lInventory;
  Qel::Hash<Qel::String, Qel::SmartPtr<HOItem>> m_hInventory;
  Qel::Hash<Qel::String, int> m_hInventoryCounts;
  Qel::SmartPtr<HOItem> m_pCurrentItem;
  Qel::SmartPtr<Sprite> m_pCursorSprite;
  Qel::List<HOAction*> m_lActions;
  Qel::Hash<Qel::String, Qel::List<HOAction*>> m_hActions;
  Qel::List<Qel::String> m_lConditions;
  Qel::List<Qel::String> m_lGlobalConditions;
  // The global part's bag as last read, and the things of it (with their
  // counts) that this scene does not hold: written back as they were.
  Qel::List<Qel::String> m_lSavedBag;
  Qel::List<Qel::String> m_lCarriedItems;
  Qel::Hash<Qel::String, int> m_hCarriedCounts;
  Qel::List<Qel::SmartPtr<SoundSample>> m_lSamples;
  Qel::List<Qel::SmartPtr<SoundSample>> m_lLoopingSamples;
  Qel::List<Qel::SmartPtr<RandomSampleGroup>> m_lRandomGroups;
  Qel::SmartPtr<SoundSample> m_pWaitSample;
  Qel::Hash<Qel::String, HOParticleEmitter*> m_hEmitters;
  Qel::List<int> m_lClickTimes;
  Point m_ptLastClick;
  int m_nBusy;
  Qel::SmartPtr<HOItem> m_pProcessingItem;
  Qel::List<Qel::SmartPtr<HOItem>> m_lQueue;
  bool m_bProcessingCommand;
  bool m_bInProcessCommands;
  Qel::List<Qel::SmartPtr<AnimSprite>> m_lAnimations;
  Qel::SmartPtr<Sprite> m_pBackground;
  Qel::SmartPtr<Timer> m_pScopeTimer;
  bool m_bScopeEffect;
  Qel::List<ScopeEffect*> m_lScopeEffects;  // owned
  SuspendableModeManager* m_pModeManager;
  Qel::SmartPtr<HOItem> m_pGlobalItem;
  Qel::SmartPtr<HOGroup> m_pGlobalGroup;
  Qel::SmartPtr<Timer> m_pWaitTimer;
  // Commands started by the current run of the queue.
  int m_nCommandsThisRun;
  // The verbs that "Do" lines may use (registerVerb), the script read, and
  // where it gives each item and each command, for its messages.
  Qel::Hash<Qel::String, Qel::String> m_hVerbs;
  Qel::String m_sScriptName;
  Qel::Hash<Qel::String, Qel::String> m_hItemPlaces;
  Qel::Hash<Qel::String, Qel::String> m_hCommandPlaces;
};
