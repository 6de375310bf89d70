// Where scene play joins the case map: the hidden-object scene mode, the
// in-scene HUD and the two cutscene players are made through these hooks.
// A hook left empty makes the map log a line and carry on.
#pragma once

#include "qel2/str.h"

class GameMode;
class ICallbackTarget;
class HUD;

struct ScenePlayHooks {
  // A new SceneMode for the scene file.
  GameMode* (*createSceneMode)(const char* file, bool flag) = nullptr;
  // Gives a new SceneMode the name of its place, shown as it is entered.
  void (*namePlace)(GameMode* mode, const char* name) = nullptr;
  // Whether the mode is a SceneMode.
  bool (*isSceneMode)(GameMode* mode) = nullptr;
  HUD* (*createHUD)() = nullptr;
  void (*deleteHUD)(HUD* hud) = nullptr;
  // A new HMCutscenePlayer for the file.
  GameMode* (*createCutscenePlayer)(const char* file) = nullptr;
  // A new HMRealtimeCutscene with its owner and script.
  GameMode* (*createRealtimeCutscene)(ICallbackTarget* owner, const char* file) = nullptr;
};

// The hooks in use; scene play (or a test) fills them.
ScenePlayHooks& getScenePlayHooks();

// Fills the two cutscene hooks left empty with the game's players.
void registerCutscenePlayers();

// The HUD the case map made (null while no map lives); not owned here.
HUD* getHUD();
void setHUD(HUD* hud);
