#include "puzzles/puzzlephases.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/animsprite.h"
#include "anim/appearancecontrollers.h"
#include "anim/motioncontrollers.h"
#include "anim/particle.h"
#include "core/gameapp.h"
#include "puzzles/endstate.h"
#include "puzzles/puzzle.h"
#include "puzzles/treereader.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

[[noreturn]] void missing(const char* kind, const char* key) {
  QTHROWF(Qel::FatalErrorException, "Puzzle script: missing %s '%s'", kind, key);
}

Object* requireObject(Object* parent, const char* key) {
  Qel::SmartPtr<Value> v = parent->has(key) ? parent->get(key) : Qel::SmartPtr<Value>();
  Object* o = v ? v->asObject() : nullptr;
  if (!o) missing("object", key);
  return o;
}

Array* requireArray(Object* parent, const char* key) {
  Qel::SmartPtr<Value> v = parent->has(key) ? parent->get(key) : Qel::SmartPtr<Value>();
  Array* a = v ? v->asArray() : nullptr;
  if (!a) missing("array", key);
  return a;
}

Literal* literal(Object* parent, const char* key) {
  Qel::SmartPtr<Value> v = parent->has(key) ? parent->get(key) : Qel::SmartPtr<Value>();
  Literal* l = v ? v->asLiteral() : nullptr;
  if (!l) missing("literal", key);
  return l;
}

String requireLiteral(Object* parent, const char* key) { return literal(parent, key)->getString(); }

float requireNumber(Object* parent, const char* key) { return literal(parent, key)->toFloat(); }

Object* elementObject(Array* array, int index, const char* key) {
  Qel::SmartPtr<Value> v = array->get(index);
  Object* o = v ? v->asObject() : nullptr;
  if (!o) missing("object in", key);
  return o;
}

// The offset with each coordinate truncated toward zero.
Rect movedRect(Rect r, const Point& offset) {
  r.offset(static_cast<int>(offset.x), static_cast<int>(offset.y));
  return r;
}

}  // namespace

void PhaseInit::enter() {
  QTRACE();
  Puzzle* puzzle = m_pPuzzle;
  SmartPtr<Object> root;
  {
    SmartPtr<Qel::Resource> resource = GameApp::getInstance()->getResource(puzzle->getScriptName().getChars());
    TreeReader reader(resource->toString().getChars());
    root = reader.getRoot();
  }
  puzzle->setRootObject(root);
  Object* head = requireObject(root.get(), "puzzle");

  if (head->has("sfx")) {
    Object* sfx = requireObject(head, "sfx");
    List<String> ids = sfx->getNames();
    for (int i = 0; i < ids.size(); ++i)
      puzzle->addSfx(ids[i].getChars(),
                     SmartPtr<SoundSample>(new SoundSample(requireLiteral(sfx, ids[i].getChars()).getChars())));
  }
  if (!head->has("mode")) return;
  Object* mode = requireObject(head, "mode");

  if (mode->has("offset")) puzzle->setOffset(requireArray(mode, "offset")->toPoint());
  Point offset = puzzle->getOffset();

  const char* layerKeys[] = {"backgrounds", "foregrounds"};
  for (int k = 0; k < 2; ++k) {
    if (!mode->has(layerKeys[k])) continue;
    Array* images = requireArray(mode, layerKeys[k]);
    for (int i = 0; i < images->size(); ++i) {
      Qel::SmartPtr<Value> v = images->get(i);
      Literal* name = v ? v->asLiteral() : nullptr;
      if (!name) missing("literal in", layerKeys[k]);
      SmartPtr<Sprite> s(new Sprite(name->getString().getChars(), offset, k == 0 ? i : 10010 + i));
      if (k == 0)
        puzzle->addBackground(s);
      else
        puzzle->addForeground(s);
      puzzle->addSprite(s);
      puzzle->addSpriteContainer(SmartPtr<ISpriteContainer>(new SpriteContainer(s)), k == 0 ? 0 : 3, true);
    }
  }

  if (mode->has("ending")) parseEnding(requireObject(mode, "ending"));

  if (mode->has("cliprect")) {
    Array* clips = requireArray(mode, "cliprect");
    for (int i = 0; i < clips->size(); ++i) {
      Object* clip = elementObject(clips, i, "cliprect");
      Rect r = movedRect(requireArray(clip, "rect")->toRect(), offset);
      String image = requireLiteral(clip, "image");
      SmartPtr<Sprite> s = puzzle->getSprite(image.getChars());
      if (!s) QTHROWF(Qel::FatalErrorException, "Puzzle script: no sprite shows the image '%s' of 'cliprect'", image.getChars());
      s->setClipRect(r);
    }
  }
}

void PhaseInit::parseEnding(Object* ending) {
  QTRACE();
  if (!ending->has("sequence")) return;
  Puzzle* puzzle = m_pPuzzle;
  Array* sequence = requireArray(ending, "sequence");
  Point offset = puzzle->getOffset();
  // Joins the listeners after every one that exists already.
  EndStateListener* listener = new EndStateListener(puzzle);
  puzzle->adoptListener(listener);
  for (int i = 0; i < sequence->size(); ++i) {
    Object* step = elementObject(sequence, i, "sequence");
    String type = requireLiteral(step, "type");
    State* state = nullptr;
    if (type == "sprite") {
      SmartPtr<Sprite> s(new Sprite(requireLiteral(step, "image").getChars(), offset, step->getInt("/layer", 0)));
      s->setAlpha(step->getFloat("/alpha", 1.0f));
      state = new SpriteState(listener, s);
    } else if (type == "animation") {
      String name = step->getString("/animation", "");
      SmartPtr<AnimSprite> s(
          new AnimSprite(GameApp::getInstance()->getAnimation(name.getChars()), offset, step->getInt("/layer", 0)));
      state = new AnimState(listener, s, 0.0f);
    } else if (type == "click") {
      float minTime = step->has("minTime") ? requireNumber(step, "minTime") : 0.0f;
      float maxTime = step->has("maxTime") ? requireNumber(step, "maxTime") : 0.0f;
      state = new ClickState(listener, minTime, maxTime);
    } else if (type == "controller") {
      SpriteController* controller = parseController(requireObject(step, "controller"));
      String image = requireLiteral(step, "image");
      if (!puzzle->getSprite(image.getChars())) {
        delete controller;
        QTHROWF(Qel::FatalErrorException, "Puzzle script: no sprite shows the image '%s' of 'controller'",
                image.getChars());
      }
      state = new ControllerState(listener, image.getChars(), controller);
    } else if (type == "sfx") {
      String id = requireLiteral(step, "id");
      if (!puzzle->getSfx(id.getChars()))
        QTHROWF(Qel::FatalErrorException, "Puzzle script: unknown sound id '%s' of 'sfx'", id.getChars());
      state = new SfxState(listener, id.getChars(), step->getBool("/block", false));
    } else if (type == "emitter") {
      SmartPtr<ParticleEmitter> emitter(new ParticleEmitter(puzzle));
      emitter->loadEmitter(requireLiteral(step, "id").getChars());
      emitter->setPositionXY(step->getInt("/x", 0), step->getInt("/y", 0));
      emitter->setLayer(step->getInt("/layer", 0));
      state = new EmitterState(listener, emitter, step->getInt("/shoot", 0));
    } else if (type == "fadeoutsound") {
      state = new FadeoutSoundState(listener, step->getFloat("/time", 0.0f));
    }
    if (state) listener->registerState(state);
  }
}

SpriteController* PhaseInit::parseController(Object* object) {
  QTRACE();
  String type = object->getString("/type", "");
  if (type == "queue" || type == "set") {
    Array* data = requireArray(object, "data");
    SCQueue* queue = type == "queue" ? new SCQueue() : nullptr;
    SCSet* set = type == "set" ? new SCSet() : nullptr;
    SpriteController* composite = queue ? static_cast<SpriteController*>(queue) : set;
    try {
      for (int i = 0; i < data->size(); ++i) {
        // A child that names no controller is left out.
        SpriteController* child = parseController(elementObject(data, i, "data"));
        if (!child) continue;
        if (queue)
          queue->add(child);
        else
          set->add(child);
      }
    } catch (...) {
      delete composite;
      throw;
    }
    return composite;
  }
  if (type == "linearpath") {
    Point offset = m_pPuzzle->getOffset();
    Point start = requireArray(object, "start")->toPoint() + offset;
    Point end = requireArray(object, "end")->toPoint() + offset;
    float time = requireNumber(object, "time");
    return new SCLinearPath(start, end, time, SCLinearPath::BY_DURATION);
  }
  if (type == "fade")
    return new SCLinearFade(object->getFloat("/start", 0.0f), object->getFloat("/end", 1.0f),
                            object->getFloat("/time", 1.0f), true);
  if (type == "layer") return new SCSetZOrder(object->getInt("/layer", 0));
  return nullptr;
}
