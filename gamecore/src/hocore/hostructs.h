// The records of a hidden-object scene: items, groups, actions, the reader's
// context, named particle emitters and the stored state of one scene.
#pragma once

#include <qel2/expression.h>
#include <qel2/hash.h>
#include <qel2/list.h>
#include <qel2/objectstreamer.h>
#include <qel2/refcount.h>
#include <qel2/str.h>

#include "anim/animsprite.h"
#include "anim/particle.h"
#include "core/point.h"
#include "core/scriptreader.h"
#include "core/timer.h"
#include "graphics/image.h"
#include "graphics/sprite.h"

class GameMode;
class HOGroup;
class HOAction;

// Item classes.
enum HOItemClass { HO_INVENTORY = 0, HO_SCENEITEM = 1, HO_HIDDENOBJECT = 2, HO_GLOBAL = 3 };

// Item states.
enum HOItemState {
  HO_STATE_PLAY = 0,
  HO_STATE_SUSPENDED = 1,
  HO_STATE_FOUND = 2,
  HO_STATE_NOTTOFIND = 3,
  HO_STATE_HIDDEN = 4,
  HO_STATE_RESTORING = 6
};

// Pending results: what happens to an item once its queued work is done.
enum HOPendingResult {
  HO_RESULT_PLAY = 0,
  HO_RESULT_SUSPEND = 1,
  HO_RESULT_FOUND = 2,
  HO_RESULT_WRONG = 3,
  HO_RESULT_NONE = 6
};

class HOItem : public Qel::RefCountedObject {
 public:
  static constexpr unsigned char VERSION = 4;

  HOItem();
  ~HOItem() override;

  virtual void persistTo(Qel::ObjectStreamer& streamer);
  virtual void persistFrom(Qel::ObjectStreamer& streamer);
  // Centre of the shown sprite's screen bounds, else the screen centre.
  virtual Point getScreenPosition();

  Qel::String sName;
  Qel::SmartPtr<Sprite> pSprite;
  Qel::SmartPtr<Image> pIcon;
  Qel::SmartPtr<Image> pHitImage;
  Qel::SmartPtr<AnimSprite> pAnimSprite;
  Qel::String sSavedSequence;
  int nSavedFrame = 0;
  Qel::SmartPtr<HOGroup> pGroup;
  int nClass = HO_HIDDENOBJECT;
  int nState = HO_STATE_PLAY;
  int nLayer = 0;
  Point ptOffset;
  Qel::Hash<Qel::String, Qel::String> hTags;
  Qel::List<HOAction*> lActions;
  Qel::List<Qel::List<Qel::String>> lActionCommands;
  Qel::List<Qel::String> lPendingActions;
  int nPendingResult = HO_RESULT_NONE;
  int nSuspendedState = 0;
  int nSuspendedResult = 0;
  Qel::List<Qel::List<Qel::String>> lSuspendedCommands;
  Qel::List<Qel::String> lSuspendedActions;
  bool bMarked = true;
  int nSelectedOffsetX = -1;
  int nSelectedOffsetY = -1;
};

class HOGroup : public Qel::RefCountedObject {
 public:
  HOGroup();
  ~HOGroup() override;

  // A group stores nothing of its own.
  virtual void persistTo(Qel::ObjectStreamer& streamer);
  virtual void persistFrom(Qel::ObjectStreamer& streamer);

  Qel::String sName;
  Qel::String sDisplayName;
  Qel::String sCountName;
  bool bStarting = true;
  Qel::List<HOAction*> lActions;
  Qel::List<Qel::SmartPtr<HOItem>> lItems;
};

class HOAction {
 public:
  HOAction();
  virtual ~HOAction();
  HOAction(const HOAction&) = delete;
  HOAction& operator=(const HOAction&) = delete;

  Qel::List<Qel::List<Qel::String>> lCommands;
  // Where the script gives each command ("file:line"); empty for commands
  // made by the core.
  Qel::List<Qel::String> lCommandPlaces;
  Qel::List<Qel::Expression*> lConditions;  // owned
};

class HOLoadCtx : public ScriptReaderContext {
 public:
  HOLoadCtx();
  ~HOLoadCtx() override;

  Qel::SmartPtr<HOItem> pItem;
  Qel::SmartPtr<HOGroup> pGroup;
  HOAction* pAction = nullptr;
  Qel::ExpressionParser* pParser;  // owned
  int nClass = HO_HIDDENOBJECT;
  Qel::Hash<Qel::String, Qel::String> hTags;
};

class HOParticleEmitter {
 public:
  HOParticleEmitter();
  virtual ~HOParticleEmitter();
  HOParticleEmitter(const HOParticleEmitter&) = delete;
  HOParticleEmitter& operator=(const HOParticleEmitter&) = delete;

  virtual void persistTo(Qel::ObjectStreamer& streamer);
  virtual void persistFrom(Qel::ObjectStreamer& streamer);
  virtual void reset();

  // Makes the delay timer and the emitter in the owner mode.
  void start(GameMode* owner);
  void setVisible(bool visible);
  // Whole seconds of the delay still to wait, as stored.
  int getRemainingDelay() const;

  Qel::String sFile;
  int nX = 0;
  int nY = 0;
  int nLayer = 0;
  int nDelay = 0;
  Qel::SmartPtr<ParticleEmitter> pEmitter;
  Qel::SmartPtr<Timer> pTimer;
  bool bVisible = true;
};

class HOSaveData : public Qel::RefCountedObject {
 public:
  HOSaveData();
  ~HOSaveData() override;

  virtual void persistTo(Qel::ObjectStreamer& streamer);
  virtual void persistFrom(Qel::ObjectStreamer& streamer);
  // Marks the record as holding no state; the text stays.
  virtual void reset();

  bool bStored = false;
  Qel::String sState;
};

QEL_DECLARE_STREAMED_CLASS(HOParticleEmitter)
QEL_DECLARE_STREAMED_CLASS(HOSaveData)
