// The records a case map script builds: its stages (HMStage), their
// locations (HMScene) and the arrows the map's tip points with (Arrow).
#pragma once

#include "arrow.h"

#include "core/point.h"
#include "qel2/list.h"
#include "qel2/refcount.h"
#include "qel2/str.h"

class Button;
class Particle;
class Sprite;
class TextArea;

class HMScene : public Qel::RefCountedObject {
 public:
  enum Kind { KIND_HO = 0, KIND_CINEMATIC = 1, KIND_RTCUTSCENE = 2, KIND_DUMMY = 3 };
  enum MapState { STATE_UNSHOWN = 0, STATE_LOCKED = 1, STATE_ENABLED = 2, STATE_DONE = 3 };

  HMScene();
  ~HMScene() override;

  int kind = KIND_HO;
  Qel::String file;
  Qel::String image;
  Qel::SmartPtr<Button> button;
  int layer = 0;
  Qel::SmartPtr<TextArea> label;
  // The place's name, as its label reads.
  Qel::String name;
  int state = STATE_UNSHOWN;
  // The map has shown it open, with its name, while on top.
  bool seen = false;
  bool starting = true;
  // Shown where a done place was: its picture dimmed and a tick.
  Qel::SmartPtr<Sprite> donePicture;
  Qel::SmartPtr<Sprite> doneTick;
  // The sparks of its appearing, which end when it is done.
  Qel::List<Qel::SmartPtr<Particle>> appearSparks;
};

class HMStage : public Qel::RefCountedObject {
 public:
  HMStage();
  ~HMStage() override;

  int push = 0;
  Qel::List<Qel::SmartPtr<HMScene>> lScenes;
  Qel::String background;
  int backgroundLayer = 0;
  Qel::String menuButton;
  bool hidden = false;
  bool hiddenAlone = false;
};

