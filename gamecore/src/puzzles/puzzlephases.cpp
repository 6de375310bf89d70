/*
 * Loads a puzzle's script and builds the board and the end sequence from it. PhaseInit::enter
 * reads the script into a tree, checks its state-change commands, then hands sounds, layer
 * sprites, the ending and clip rectangles to the Puzzle; the order matters because later sections
 * look up images and sounds registered by earlier ones. parseEnding turns each step into a state
 * of one listener, and parseController builds the sprite controllers a step may need. Required
 * entries go through helpers that raise a fatal error naming the key, while optional ones take
 * defaults.
 */
#include "puzzles/puzzlephases.h"

#include <memory>

#include <qel2/error.h>
#include <qel2/hash.h>
#include <qel2/trace.h>

#include "anim/animsprite.h"
#include "anim/appearancecontrollers.h"
#include "anim/motioncontrollers.h"
#include "anim/particle.h"
#include "core/gameapp.h"
#include "puzzles/endstate.h"
#include "puzzles/puzzle.h"
#include "puzzles/puzzlelimits.h"
#include "puzzles/treereader.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// Marked noreturn because the helpers below use their pointer right after the null check, relying
// on this call not coming back.
[[noreturn]] void missing(const char* kind, const char* key) {
  QTHROWF(Qel::FatalErrorException, "Puzzle script: missing %s '%s'", kind, key);
}

// The member's value; null when absent or when the reader stored none.
Value* member(Object* parent, const char* key) { return parent->has(key) ? parent->get(key).get() : nullptr; }

// An absent member, an empty one and one of another type all end in the same error. The returned
// pointer is borrowed from the tree and is good only while the parent keeps the member.
Object* requireObject(Object* parent, const char* key) {
  Value* v = member(parent, key);
  Object* o = v ? v->asObject() : nullptr;
  if (!o) missing("object", key);
  return o;
}

Array* requireArray(Object* parent, const char* key) {
  Value* v = member(parent, key);
  Array* a = v ? v->asArray() : nullptr;
  if (!a) missing("array", key);
  return a;
}

// Shared by requireLiteral and requireNumber, so both report a bad entry as a missing literal.
Literal* literal(Object* parent, const char* key) {
  Value* v = member(parent, key);
  Literal* l = v ? v->asLiteral() : nullptr;
  if (!l) missing("literal", key);
  return l;
}

String requireLiteral(Object* parent, const char* key) { return literal(parent, key)->getString(); }

float requireNumber(Object* parent, const char* key) { return literal(parent, key)->toFloat(); }

// The key names the array, not the element: a non-object in "sequence" is reported as "missing
// object in 'sequence'".
Object* elementObject(Array* array, int index, const char* key) {
  SmartPtr<Value> v = array->get(index);
  Object* o = v ? v->asObject() : nullptr;
  if (!o) missing("object in", key);
  return o;
}

// The offset with each coordinate truncated toward zero.
Rect movedRect(Rect r, const Point& offset) {
  // An offset of (10.7, -3.9) moves the rectangle by 10 and -3. The parameter is a copy, so the
  // caller's rectangle stays as it was.
  r.offset(static_cast<int>(offset.x), static_cast<int>(offset.y));
  return r;
}


// Gives null instead of raising an error, which lets the state check pass over parts that are
// absent or of another type.
Object* objectAt(Object* parent, const char* path) {
  SmartPtr<Value> v = parent->getPath(path);
  return v ? v->asObject() : nullptr;
}

// The member of that name when it is an object (adds no member).
Object* member(Object* parent, const String& name) {
  SmartPtr<Value> v = parent->has(name.getChars()) ? parent->get(name.getChars()) : SmartPtr<Value>();
  return v ? v->asObject() : nullptr;
}

// Refuses a "stateChange" command to a state its target piece lacks, or of a
// piece to the state the command belongs to (the state it is in then).
void checkStateChanges(Object* head) {
  SmartPtr<Value> pv = head->getPath("/pieces");
  Array* pieces = pv ? pv->asArray() : nullptr;
  if (!pieces) return;
  // All pieces are collected before any command is checked, so a command may target a piece that
  // comes later in the script. Pieces without an id or a states object are left out, both as
  // targets and as sources.
  Qel::Hash<String, Object*> statesOf;
  for (int i = 0; i < pieces->size(); ++i) {
    SmartPtr<Value> v = pieces->get(i);
    Object* piece = v ? v->asObject() : nullptr;
    Object* states = piece ? objectAt(piece, "/states") : nullptr;
    String id = piece ? piece->getString("/id", "") : String();
    if (states && id.length() > 0) statesOf.set(id, states);
  }
  List<String> ids = statesOf.getKeys();
  for (int p = 0; p < ids.size(); ++p) {
    Object* states = statesOf.get(ids[p]);
    List<String> stateNames = states->getNames();
    for (int s = 0; s < stateNames.size(); ++s) {
      Object* state = member(states, stateNames[s]);
      Object* actions = state ? objectAt(state, "/actions") : nullptr;
      List<String> actionNames = actions ? actions->getNames() : List<String>();
      for (int a = 0; a < actionNames.size(); ++a) {
        Object* action = member(actions, actionNames[a]);
        SmartPtr<Value> cv = action ? action->getPath("/commands") : SmartPtr<Value>();
        Array* commands = cv ? cv->asArray() : nullptr;
        for (int c = 0; commands && c < commands->size(); ++c) {
          SmartPtr<Value> e = commands->get(c);
          Object* command = e ? e->asObject() : nullptr;
          if (!command || command->getString("/type", "") != "stateChange") continue;
          // A command without a target means the piece it belongs to.
          String target = command->getString("/target", ids[p].getChars());
          String wanted = command->getString("/state", "");
          // A target that names no piece does nothing when it runs.
          if (!statesOf.hasKey(target)) continue;
          String where = String::format("piece '%s', state '%s', action '%s'", ids[p].getChars(),
                                        stateNames[s].getChars(), actionNames[a].getChars());
          // The name is looked up among the target's states, which need not be those of the piece
          // that owns the command.
          if (!member(statesOf.get(target), wanted))
            QTHROWF(Qel::FatalErrorException, "Puzzle script: %s changes piece '%s' to unknown state '%s'",
                    where.getChars(), target.getChars(), wanted.getChars());
          // A command in state "open" of piece "door" that sets "door" to "open" is refused,
          // because PuzzlePiece::changeState asserts that the new state differs from the current
          // one. The same state name on another piece is allowed.
          if (target == ids[p] && wanted == stateNames[s])
            QTHROWF(Qel::FatalErrorException, "Puzzle script: %s changes the piece to the state it is in",
                    where.getChars());
        }
      }
    }
  }
}
}  // namespace

// Runs the whole load in one call; an error raised on the way leaves whatever was registered
// before it in the puzzle.
void PhaseInit::enter() {
  QTRACE();
  Puzzle* puzzle = m_pPuzzle;
  SmartPtr<Object> root;
  {
    // The inner block lets the script text and the reader go once the tree is built; the counted
    // root keeps the tree.
    SmartPtr<Qel::Resource> resource = GameApp::getInstance()->getResource(puzzle->getScriptName().getChars());
    TreeReader reader(resource->toString().getChars(), puzzle->getScriptName().getChars());
    root = reader.getRoot();
  }
  puzzle->setRootObject(root);
  Object* head = requireObject(root.get(), "puzzle");
  // Checked before anything is built, so a script refused here has added no sounds or sprites.
  checkStateChanges(head);

  if (head->has("sfx")) {
    Object* sfx = requireObject(head, "sfx");
    List<String> ids = sfx->getNames();
    // Each member name is the id that steps use later, and its literal names the sample to load.
    for (int i = 0; i < ids.size(); ++i)
      puzzle->addSfx(ids[i].getChars(),
                     SmartPtr<SoundSample>(new SoundSample(requireLiteral(sfx, ids[i].getChars()).getChars())));
  }
  // A script without a mode gets its sounds but no sprites, ending or clip rectangles.
  if (!head->has("mode")) return;
  Object* mode = requireObject(head, "mode");

  if (mode->has("offset")) puzzle->setOffset(requireArray(mode, "offset")->toPoint());
  // Read back from the puzzle, so that its existing offset applies when the script gives none.
  Point offset = puzzle->getOffset();

  const char* layerKeys[] = {"backgrounds", "foregrounds"};
  for (int k = 0; k < 2; ++k) {
    if (!mode->has(layerKeys[k])) continue;
    Array* images = requireArray(mode, layerKeys[k]);
    for (int i = 0; i < images->size(); ++i) {
      SmartPtr<Value> v = images->get(i);
      Literal* name = v ? v->asLiteral() : nullptr;
      if (!name) missing("literal in", layerKeys[k]);
      // Layers follow the array order: the third background gets layer 2, the third foreground
      // FOREGROUND_LAYER + 2.
      SmartPtr<Sprite> s(new Sprite(name->getString().getChars(), offset, k == 0 ? i : Puzzle::FOREGROUND_LAYER + i));
      if (k == 0)
        puzzle->addBackground(s);
      else
        puzzle->addForeground(s);
      puzzle->addSprite(s);
      puzzle->addSpriteContainer(SmartPtr<ISpriteContainer>(new SpriteContainer(s)), k == 0 ? 0 : Puzzle::FOREGROUND_GROUP, true);
    }
  }

  // Comes after the sounds and layers, because "sfx" steps look up their id and "controller" steps
  // their image in the puzzle.
  if (mode->has("ending")) parseEnding(requireObject(mode, "ending"));

  if (mode->has("cliprect")) {
    Array* clips = requireArray(mode, "cliprect");
    for (int i = 0; i < clips->size(); ++i) {
      Object* clip = elementObject(clips, i, "cliprect");
      // The script gives the rectangle relative to the board, so it moves with the sprites: with
      // offset (20, 10) a corner at (100, 50) lands at (120, 60).
      Rect r = movedRect(requireArray(clip, "rect")->toRect(), offset);
      String image = requireLiteral(clip, "image");
      SmartPtr<Sprite> s = puzzle->getSprite(image.getChars());
      if (!s) QTHROWF(Qel::FatalErrorException, "Puzzle script: no sprite shows the image '%s' of 'cliprect'", image.getChars());
      s->setClipRect(r);
    }
  }
}

// An ending without a sequence adds no listener at all.
void PhaseInit::parseEnding(Object* ending) {
  QTRACE();
  if (!ending->has("sequence")) return;
  Puzzle* puzzle = m_pPuzzle;
  Array* sequence = requireArray(ending, "sequence");
  Point offset = puzzle->getOffset();
  // Joins the listeners after every one that exists already.
  EndStateListener* listener = new EndStateListener(puzzle);
  // Handed over before the steps are read, so an error in a later step does not leave the listener
  // without an owner.
  puzzle->adoptListener(listener);
  // Images that an earlier "sprite" step will show.
  List<String> stepImages;
  for (int i = 0; i < sequence->size(); ++i) {
    Object* step = elementObject(sequence, i, "sequence");
    String type = requireLiteral(step, "type");
    State* state = nullptr;
    if (type == "sprite") {
      // This sprite goes to the step's state, not to the puzzle, so its image name is noted for
      // the lookup in later "controller" steps.
      stepImages.add(requireLiteral(step, "image"));
      SmartPtr<Sprite> s(new Sprite(requireLiteral(step, "image").getChars(), offset, step->getInt("/layer", 0)));
      s->setAlpha(step->getFloat("/alpha", 1.0f));
      state = new SpriteState(listener, s);
    } else if (type == "animation") {
      String name = step->getString("/animation", "");
      SmartPtr<AnimSprite> s(
          new AnimSprite(GameApp::getInstance()->getAnimation(name.getChars()), offset, step->getInt("/layer", 0)));
      state = new AnimState(listener, s, 0.0f);
    } else if (type == "click") {
      // Each limit may be left out on its own and is then 0, but one that is present must be a
      // literal.
      float minTime = step->has("minTime") ? requireNumber(step, "minTime") : 0.0f;
      float maxTime = step->has("maxTime") ? requireNumber(step, "maxTime") : 0.0f;
      state = new ClickState(listener, minTime, maxTime);
    } else if (type == "controller") {
      // The controller is the step's until the state takes it.
      std::unique_ptr<SpriteController> controller(parseController(requireObject(step, "controller")));
      String image = requireLiteral(step, "image");
      // The image must be on the board already or come from a preceding "sprite" step. A
      // controller placed before the step that shows its image is refused, since the list fills as
      // the loop advances.
      if (!puzzle->getSprite(image.getChars()) && !stepImages.containsValue(image))
        QTHROWF(Qel::FatalErrorException, "Puzzle script: no sprite shows the image '%s' of 'controller'",
                image.getChars());
      state = new ControllerState(listener, image.getChars(), controller.release());
    } else if (type == "sfx") {
      String id = requireLiteral(step, "id");
      // Tested at load, so a wrong id shows up at once and not when the puzzle has been solved.
      if (!puzzle->getSfx(id.getChars()))
        QTHROWF(Qel::FatalErrorException, "Puzzle script: unknown sound id '%s' of 'sfx'", id.getChars());
      state = new SfxState(listener, id.getChars(), step->getBool("/block", false));
    } else if (type == "emitter") {
      SmartPtr<ParticleEmitter> emitter(new ParticleEmitter(puzzle));
      emitter->loadEmitter(requireLiteral(step, "id").getChars());
      emitter->setPositionXY(step->getInt("/x", 0), step->getInt("/y", 0));
      emitter->setLayer(step->getInt("/layer", 0));
      // The value goes through PuzzleLimits with -1 and MAX_SHOOT as its bounds; without one in
      // the script it is 0.
      state = new EmitterState(listener, emitter, PuzzleLimits::intWithin(step, "/shoot", 0, -1, PuzzleLimits::MAX_SHOOT));
    } else if (type == "fadeoutsound") {
      state = new FadeoutSoundState(listener, step->getFloat("/time", 0.0f));
    }
    // States are registered in script order. A step of an unknown type has made no state and is
    // passed over without an error.
    if (state) listener->registerState(state);
  }
}

// Builds one controller from its script object and calls itself for the children of a "queue" or
// "set", so these can nest. The caller owns the result, which is null for an unknown type.
SpriteController* PhaseInit::parseController(Object* object) {
  QTRACE();
  String type = object->getString("/type", "");
  if (type == "queue" || type == "set") {
    Array* data = requireArray(object, "data");
    SCQueue* queue = type == "queue" ? new SCQueue() : nullptr;
    SCSet* set = type == "set" ? new SCSet() : nullptr;
    // Just one of queue and set is non-null here. The cast gives both branches a common type, as
    // the two classes' pointers do not convert to each other.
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
      // Nobody else owns the composite yet, so an error from a child, however deeply nested, must
      // free it before passing on.
      delete composite;
      throw;
    }
    return composite;
  }
  if (type == "linearpath") {
    Point offset = m_pPuzzle->getOffset();
    // Both ends are shifted by the board's offset: with offset (20, 10) a path from (0, 0) to (50,
    // 0) runs from (20, 10) to (70, 10).
    Point start = requireArray(object, "start")->toPoint() + offset;
    Point end = requireArray(object, "end")->toPoint() + offset;
    float time = requireNumber(object, "time");
    return new SCLinearPath(start, end, time, SCLinearPath::BY_DURATION);
  }
  // With no values given the sprite fades from 0 to 1 over a time of 1, so it appears; fading out
  // needs both start and end in the script.
  if (type == "fade")
    return new SCLinearFade(object->getFloat("/start", 0.0f), object->getFloat("/end", 1.0f),
                            object->getFloat("/time", 1.0f), true);
  if (type == "layer") return new SCSetZOrder(object->getInt("/layer", 0));
  return nullptr;
}
