/*
 * Builds puzzle pieces from their data objects and gives the game its rules for finding, starting
 * and combining them. readPiece() is the way in: for each state it makes the sprites, the actions
 * and the emitter, and once the states exist it adds the transitions. Sprite groups carry their
 * piece as "piece" user data, and findPiece() and getPieces() use that property to get from a
 * sprite back to its piece. judgeDrop() builds on both to decide which action a drop sets off.
 * Commands and transitions come from the handler's factories, so a type that none of them knows
 * ends the reading with an exception.
 */
#include "puzzles/puzzleitemhandler.h"

#include <qel2/trace.h>

#include "anim/animsprite.h"
#include "anim/effectcontrollers.h"
#include "anim/spritecontroller.h"
#include "graphics/image.h"
#include "puzzles/startclear.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace piecehandler {

// Makes one container per image name. "/image" may be a single name or an array, and array entries
// that are not literals are skipped.
List<SmartPtr<ISpriteContainer>> parseSprites(Object* state) {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  List<String> names;
  SmartPtr<Value> image = state->getPath("/image");
  if (image && image->asArray()) {
    Array* a = image->asArray();
    for (int i = 0; i < a->size(); ++i) {
      SmartPtr<Value> e = a->get(i);
      if (e && e->asLiteral()) names.add(e->asLiteral()->getString());
    }
  } else {
    names.add(state->getString("/image", ""));
  }
  String insPoint = state->getString("/inspoint", "maintain");
  bool middle = insPoint == "contents_middle" || insPoint == "contents_middle_offset";
  List<SmartPtr<ISpriteContainer>> out;
  for (int i = 0; i < names.size(); ++i) {
    String anim = names[i] + ".anim";
    SmartPtr<Sprite> sprite;
    SmartPtr<Image> copy;
    // An animation of the same name wins over a still image. The "/inspoint" setting affects still
    // images only, since copy stays null here.
    if (app->hasResource(anim.getChars())) {
      sprite = SmartPtr<Sprite>(new AnimSprite(app->getAnimation(anim.getChars()), Point(0, 0), 1010));
    } else {
      // alignInsPoint() changes the image it is called on, so it is given a clone and not the
      // image the app hands out.
      copy = app->getImage(names[i].getChars())->clone(false);
      if (middle) copy->alignInsPoint(100);
      sprite = SmartPtr<Sprite>(new Sprite(copy, 0, 0, 1010));
    }
    sprite->setHitTestMode(Sprite::HIT_PIXELS);
    SmartPtr<ISpriteContainer> c(new SpriteContainer(sprite));
    // Moves the container by the new insertion point, to make up for having moved that point to
    // the middle of the contents.
    if (copy && insPoint == "contents_middle_offset") c->setPosition(copy->getInsPoint());
    out.add(c);
  }
  return out;
}

// Reads each named action into the state. An action without a command array is still registered,
// so hasAction() is true for it and applying it does nothing.
void parseActions(IPuzzlePieceHandler* handler, Object* state, SmartPtr<PuzzlePieceState> pieceState) {
  QTRACE();
  SmartPtr<Value> v = state->getPath("/actions");
  Object* actions = v ? v->asObject() : nullptr;
  if (!actions) return;
  List<String> names = actions->getNames();
  List<SmartPtr<PuzzlePieceCommandFactory>> factories = handler->getCommandFactories();
  for (int n = 0; n < names.size(); ++n) {
    String path = String("/") + names[n];
    SmartPtr<PuzzlePieceAction> action(new PuzzlePieceAction(pieceState));
    action->setTarget(actions->getString((path + "/target").getChars(), "").getChars());
    SmartPtr<Value> cv = actions->getPath((path + "/commands").getChars());
    Array* commands = cv ? cv->asArray() : nullptr;
    try {
      for (int i = 0; commands && i < commands->size(); ++i) {
        SmartPtr<Value> e = commands->get(i);
        Object* c = e ? e->asObject() : nullptr;
        // Entries that are not objects are skipped, while an unknown command type is an error.
        if (!c) continue;
        String type = c->getString("/type", "");
        // The first factory that claims the type makes the command, so the order of the handler's
        // list decides between two that do.
        int f = 0;
        while (f < factories.size() && !factories[f]->hasCommandType(type.getChars())) ++f;
        if (f == factories.size()) QTHROWF(Qel::FatalErrorException, "Command Type [%s] not found\n", type.getChars());
        // The factory gets the action to pass to the command, but adding the command to the list
        // is done here.
        action->addCommand(factories[f]->createCommand(type.getChars(), c, action));
      }
    } catch (...) {
      // The commands made so far hold the action: break the cycle.
      action->release();
      throw;
    }
    // Reached after the whole command list was read, so the state does not receive a half-built
    // action.
    pieceState->setAction(names[n].getChars(), action);
  }
}

// Prepares the state's emitter without starting it; startEmitter() does that.
void parseEmitter(Puzzle* puzzle, Object* state, SmartPtr<PuzzlePieceState> pieceState) {
  QTRACE();
  SmartPtr<Value> v = state->getPath("/emitter");
  Object* e = v ? v->asObject() : nullptr;
  if (!e) return;
  SmartPtr<ParticleEmitter> emitter(new ParticleEmitter(puzzle));
  emitter->loadEmitter(e->getString("/filename", "").getChars());
  // Layer and position are provisional here, as startEmitter() sets both from the state's sprites
  // and emitter point.
  emitter->setLayer(100000);
  emitter->setPosition(Point(0, 0));
  // "offset" is relative to the sprites and takes precedence over "pos", which is an absolute
  // point.
  if (e->has("offset")) {
    pieceState->setEmitterRelativePoint(true);
    pieceState->setEmitterPoint(e->getPoint("/offset", Point()));
  } else {
    pieceState->setEmitterRelativePoint(false);
    pieceState->setEmitterPoint(e->getPoint("/pos", Point()));
  }
  pieceState->setEmitter(emitter);
}

// Works like the command part of parseActions(): entries that are not objects are skipped, the
// first matching factory is used and an unknown type throws.
void parseTransitions(IPuzzlePieceHandler* handler, Object* piece, SmartPtr<PuzzlePiece> p) {
  QTRACE();
  SmartPtr<Value> v = piece->getPath("/transitions");
  Array* list = v ? v->asArray() : nullptr;
  if (!list) return;
  List<SmartPtr<PuzzlePieceTransitionFactory>> factories = handler->getTransitionFactories();
  for (int i = 0; i < list->size(); ++i) {
    SmartPtr<Value> e = list->get(i);
    Object* t = e ? e->asObject() : nullptr;
    if (!t) continue;
    String type = t->getString("/type", "");
    int f = 0;
    while (f < factories.size() && !factories[f]->hasTransitionType(type.getChars())) ++f;
    if (f == factories.size()) QTHROWF(Qel::FatalErrorException, "Transition Type [%s] not found\n", type.getChars());
    p->addTransition(factories[f]->createTransition(type.getChars(), t, p));
  }
}

void startEmitter(Puzzle* puzzle, SmartPtr<PuzzlePieceState> state) {
  SmartPtr<ParticleEmitter> emitter = state->getEmitter();
  if (!emitter || !puzzle) return;
  Point p = state->getEmitterPoint();
  // Worked out at each start, as the piece may have moved. An offset of (5, -10) with the sprites
  // at (200, 300) gives (205, 290).
  if (state->getEmitterRelativePoint()) p = p + state->getSprites()->getGlobalPosition();
  emitter->setPosition(p);
  emitter->setLayer(state->getSprites()->getLastLayer() + 1);
  // May be called again for a running emitter; the check keeps it from being registered, and so
  // updated, twice.
  if (!puzzle->getUpdateTargets().containsValue(emitter.get())) puzzle->addUpdateTarget(emitter.get());
}

void stopEmitter(Puzzle* puzzle, SmartPtr<PuzzlePieceState> state) {
  SmartPtr<ParticleEmitter> emitter = state->getEmitter();
  if (!emitter || !puzzle) return;
  // Particles already in the air pass to the puzzle, so they can outlast the emitter's removal
  // from the update targets.
  puzzle->addParticles(emitter->detachParticles());
  puzzle->removeUpdateTarget(emitter.get());
}

// Gives each animated sprite a queue that waits for the delay and then plays. Other sprites in the
// list are passed over.
void attachPlayAnimControllers(const List<SmartPtr<Sprite>>& sprites, float delay) {
  for (int i = 0; i < sprites.size(); ++i) {
    if (!dynamic_cast<AnimSprite*>(sprites[i].get())) continue;
    SCQueue* q = new SCQueue();
    q->add(new SCDelay(delay));
    q->add(new SCPlayAnimation(false, true));
    sprites[i]->addController(q);
  }
}

// Takes away the queues that play an animation and attaches new ones with the given delay. Sprites
// that had no such queue are not started.
void restartAnimations(Puzzle* puzzle, float delay) {
  QTRACE();
  if (!puzzle) return;
  List<SmartPtr<Sprite>> sprites = puzzle->getRootGroup()->getSprites();
  List<SmartPtr<Sprite>> noted;
  for (int i = 0; i < sprites.size(); ++i) {
    SmartPtr<Sprite> s = sprites[i];
    if (!s->getOwnerMode() || !dynamic_cast<AnimSprite*>(s.get())) continue;
    int c = 0;
    // The index moves on only when nothing was removed, because a removal shifts the next
    // controller into the same slot.
    while (c < s->getControllerCount()) {
      SCQueue* q = dynamic_cast<SCQueue*>(s->getController(c));
      bool plays = false;
      for (int k = 0; q && k < q->getControllerCount(); ++k)
        if (dynamic_cast<SCPlayAnimation*>(q->getController(k))) plays = true;
      if (plays) {
        s->removeController(q);
        noted.add(s);
      } else {
        ++c;
      }
    }
  }
  // Attached after the scan: a queue added inside the loop would be found there and removed again.
  attachPlayAnimControllers(noted, delay);
}

// Returns the topmost piece at the point, or null. The puzzle must not be null.
SmartPtr<PuzzlePiece> findPiece(Puzzle* puzzle, const Point& p, const PieceList& exclude) {
  QTRACE();
  // A dragged piece lies under the mouse itself, so without this list a drop would find the piece
  // being dropped.
  List<SmartPtr<Sprite>> excluded;
  for (int i = 0; i < exclude.size(); ++i)
    if (exclude[i] && exclude[i]->getCurrentState()) exclude[i]->getCurrentState()->getSprites()->getSprites(excluded);
  List<SmartPtr<ISpriteContainer>> groups = puzzle->getRootGroup()->getElements();
  // Goes from the last group to the first. A hit sprite without a "piece" property does not block
  // the groups below it.
  for (int i = groups.size() - 1; i >= 0; --i) {
    SmartPtr<Sprite> s = groups[i]->findSprite(p, excluded);
    if (s && s->hasProperty("piece")) return SmartPtr<PuzzlePiece>(static_cast<PuzzlePiece*>(s->getProperty("piece")));
  }
  return SmartPtr<PuzzlePiece>();
}

// A piece can have several sprites, so each is listed once, in the order its first sprite appears.
// A null container gives an empty list.
PieceList getPieces(ISpriteContainer* container) {
  PieceList out;
  if (!container) return out;
  List<SmartPtr<Sprite>> sprites = container->getSprites();
  for (int i = 0; i < sprites.size(); ++i) {
    if (!sprites[i]->hasProperty("piece")) continue;
    SmartPtr<PuzzlePiece> piece(static_cast<PuzzlePiece*>(sprites[i]->getProperty("piece")));
    if (piece && !out.containsValue(piece)) out.add(piece);
  }
  return out;
}

// Images for "dragAlternative" are stored in the groups as bare pointers. The references go into
// keep, so the caller must hold that list as long as the piece can be dragged.
SmartPtr<PuzzlePiece> readPiece(IPuzzlePieceHandler* handler, Puzzle* puzzle, Object* o, List<SmartPtr<Image>>& keep) {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  String id = o->getString("/id", "");
  bool flyback = o->getBool("/flyback", false);
  SmartPtr<PuzzlePiece> piece(new PuzzlePiece());
  piece->setNotDummy(!o->getBool("/dummy", false));
  piece->setSnapToBackground(o->getBool("/snapToBackground", true));
  piece->setStarting(o->getBool("/starting", true));
  piece->setUsedWithFlyback(o->getBool("/flybackUsedWith", false));
  Point position = o->getPoint("/position", Point());
  piece->setId(id.getChars());
  SmartPtr<Value> sv = o->has("states") ? o->getPath("/states") : SmartPtr<Value>();
  Object* states = sv ? sv->asObject() : nullptr;
  // A piece must have a "states" object. An image placed directly on the piece gets its own
  // message, since it belongs inside a state.
  if (!states) {
    if (o->has("image")) QTHROW(Qel::FatalErrorException, "Define a default state with an image");
    QTHROWF(Qel::FatalErrorException, "Piece '%s' has no states", id.getChars());
  }
  // Without "startstate" the state named "default" is the start state and has to exist.
  String start = o->has("startstate") ? o->getString("/startstate", "") : String("default");
  List<String> names = states->getNames();
  for (int n = 0; n < names.size(); ++n) {
    SmartPtr<Value> stv = states->get(names[n].getChars());
    Object* st = stv ? stv->asObject() : nullptr;
    if (!st) continue;
    if (!st->has("image"))
      QTHROWF(Qel::FatalErrorException, "Piece '%s': state '%s' has no image", id.getChars(), names[n].getChars());
    String groupName = id + "::" + names[n];
    SmartPtr<SpriteGroup> group(new SpriteGroup(groupName.getChars(), List<SmartPtr<ISpriteContainer>>()));
    group->setStartLayer(11);
    List<SmartPtr<ISpriteContainer>> pictures = parseSprites(st);
    for (int i = 0; i < pictures.size(); ++i) group->addElement(pictures[i], true);
    String tooltip = st->getString("/tooltip", "");
    // The data holds a string id, which is replaced by the app's text for it; an empty one is not
    // looked up.
    if (tooltip.length() > 0) tooltip = app->getString(tooltip.getChars());
    bool drag = st->getBool("/drag", false);
    // A bare pointer, as a counted one would make piece and group keep each other alive.
    // findPiece() and getPieces() cast it back to PuzzlePiece.
    group->setUserData("piece", piece.get());
    if (drag) {
      // Only the presence of this key counts, since findDraggable() asks hasProperty(), so the
      // value can be null.
      group->setUserData("canDrag", nullptr);
      String dragImage = st->getString("/dragImage", "");
      if (dragImage.length() > 0) {
        SmartPtr<Image> image = app->getImage(dragImage.getChars());
        keep.add(image);
        group->setUserData("dragAlternative", image.get());
      }
    }
    group->setFlyBackEnabled(flyback);
    SmartPtr<PuzzlePieceState> state(new PuzzlePieceState(piece.get(), names[n].getChars(), group, drag));
    // The flag marks the start state. If no name matches, the piece is left without a current
    // state and the check after the loop throws.
    piece->addState(state, names[n] == start);
    state->setTooltip(tooltip.getChars());
    parseActions(handler, st, state);
    parseEmitter(puzzle, st, state);
  }
  if (!piece->getCurrentState())
    QTHROWF(Qel::FatalErrorException, "Piece '%s' has no start state '%s'", id.getChars(), start.getChars());
  Point offset = puzzle ? puzzle->getOffset() : Point();
  // Places the start state's sprites only. The puzzle's offset is added because the data gives
  // positions without it.
  piece->getCurrentState()->getSprites()->setPosition(position + offset);
  // Comes last, so that the factories receive a piece with its states in place.
  parseTransitions(handler, o, piece);
  return piece;
}

// A null piece, a piece without a current state and an unknown action name are accepted and do
// nothing.
void runAction(SmartPtr<PuzzlePiece> piece, const char* name) {
  SmartPtr<PuzzlePieceState> s = piece ? piece->getCurrentState() : SmartPtr<PuzzlePieceState>();
  if (s && s->hasAction(name)) s->getAction(name)->apply();
}

// Moves the pieces to places dealt inside the area. Each piece must have a current state, as it is
// used without a check.
void distributePieces(const PieceList& pieces, const Rect& area, int maxTries, const List<Rect>& keepClear) {
  QTRACE();
  List<Rect> boxes;
  // Measured for the whole list before anything moves; the boxes, the dealt places and the pieces
  // share one index.
  for (int i = 0; i < pieces.size(); ++i) boxes.add(pieces[i]->getCurrentState()->getSprites()->getContentsRect());
  const List<Rect> dealt = startclear::deal(boxes, area, maxTries, keepClear);
  for (int i = 0; i < pieces.size(); ++i) {
    SmartPtr<ISpriteContainer> c = pieces[i]->getCurrentState()->getSprites();
    // Shifts by the distance between the boxes, since a container's position need not be the
    // corner of its contents. A box at (10, 20) dealt to (110, 70) moves a container at (15, 25)
    // to (115, 75).
    c->setPosition(c->getPosition() + dealt[i].getTopLeft() - boxes[i].getTopLeft());
  }
}

namespace {

// Looks in the current state only, so what a piece can be used with changes with its state. The
// piece must not be null.
SmartPtr<PuzzlePieceAction> actionOf(SmartPtr<PuzzlePiece> piece, const String& name) {
  SmartPtr<PuzzlePieceState> s = piece->getCurrentState();
  return s && s->hasAction(name.getChars()) ? s->getAction(name.getChars()) : SmartPtr<PuzzlePieceAction>();
}

// An action without a target fits any piece; otherwise the ids must be equal. A null action does
// not fit.
bool fits(const SmartPtr<PuzzlePieceAction>& a, const String& id) {
  return a && (a->getTarget().length() == 0 || a->getTarget() == id);
}

// Puts the container back at its drag start at once, so no fly-back follows.
void putBack(PuzzlePieceDragger* dragger, SmartPtr<ISpriteContainer> c) {
  // With the container at zero, its global position is the origin of its parent. If that is (100,
  // 50) and the drag began at global (130, 90), the next line sets the local position to (30, 40).
  c->setPosition(Point(0, 0));
  c->setPosition(dragger->getDragStartPosition() - c->getGlobalPosition());
  dragger->clearDraggable();
}

}  // namespace

// Judges a drop for the dragger's listeners and runs at most one action. The result stays empty if
// no other piece lies under the mouse or nothing reacts.
UsedWith judgeDrop(IPuzzlePieceHandler* handler, PuzzlePieceDragger* dragger, SmartPtr<ISpriteContainer> c,
                   Puzzle* puzzle) {
  QTRACE();
  UsedWith r;
  PieceList dragged = getPieces(c.get());
  SmartPtr<PuzzlePiece> target = findPiece(puzzle, dragger->getDragEnd(), dragged);
  if (!target) return r;
  String targetId = target->getId();
  // Looked up before the loop, as it does not depend on the dragged piece.
  SmartPtr<PuzzlePieceAction> general = actionOf(target, "usedWith");
  for (int i = 0; i < dragged.size(); ++i) {
    SmartPtr<PuzzlePiece> d = dragged[i];
    SmartPtr<PuzzlePieceAction> own = actionOf(d, "usedWith");
    // The name with the target's id is tried only if there is no plain "usedWith". A plain one
    // whose target does not fit therefore still hides the specific one.
    if (!own) own = actionOf(d, String("usedWith!") + targetId);
    if (fits(own, targetId)) {
      // Done before the action runs, so its commands find the piece at its drag start. With
      // "flybackUsedWith" the container stays with the dragger, which then goes on to its usual
      // end of drag.
      if (!d->getUsedWithFlyback()) putBack(dragger, c);
      own->apply();
      r.fired = true;
      r.a = d;
      // Looked up by id after the action has run, because its commands may have changed which
      // pieces the handler knows.
      r.b = handler->getPiece(targetId.getChars());
      return r;
    }
    // The dragged piece's own action comes first; the target's is tried when that one is missing
    // or does not fit.
    SmartPtr<PuzzlePieceAction> theirs = general ? general : actionOf(target, String("usedWith!") + d->getId());
    if (fits(theirs, d->getId())) {
      if (!d->getUsedWithFlyback()) putBack(dragger, c);
      theirs->apply();
      r.fired = true;
      String x = theirs->getTarget().length() > 0 ? theirs->getTarget() : targetId;
      r.a = handler->getPiece(x.getChars());
      r.b = d;
      return r;
    }
  }
  // Reached when no pairing fitted for any dragged piece. The first piece with a "wrongUsedWith"
  // action answers, and the container is not put back here, so the dragger still ends the drag
  // itself.
  for (int i = 0; i < dragged.size(); ++i) {
    SmartPtr<PuzzlePieceAction> wrong = actionOf(dragged[i], "wrongUsedWith");
    if (!wrong) continue;
    wrong->apply();
    r.wrong = true;
    r.a = dragged[i];
    r.b = handler->getPiece(targetId.getChars());
    return r;
  }
  return r;
}

}  // namespace piecehandler
