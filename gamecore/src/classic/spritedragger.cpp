/*
 * Lets the player move sprites with the mouse, either by holding the button or by clicking once to
 * pick up and again to drop. A dragger keeps the list of pieces and a state that goes from idle to
 * dragging or picked, and back to idle either directly or through a flight home. Mouse events find
 * the piece under the pointer, move it within the drag area and report each stage to the piece and
 * to an optional callback target. A linked piece forwards the same calls to its members, so a
 * group drags as one.
 */
#include "classic/spritedragger.h"

#include <algorithm>
#include <vector>

#include <qel2/error.h>
#include <qel2/random.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "anim/motioncontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "core/gamemode.h"

using Qel::List;
using Qel::SmartPtr;

namespace {

// The type is lost here, so the receiver has to know it from the id and its own role. For drag
// start and drop a piece gets the dragger and the target gets the piece; the fly-back ids carry
// the sprite.
intptr_t valueOf(const void* p) { return reinterpret_cast<intptr_t>(p); }

}  // namespace

// ---------------------------------------------------------------------------
// Draggable

Draggable::Draggable() { init(); }

Draggable::Draggable(SmartPtr<Sprite> sprite, int dragLayer, bool flyBack)
    : m_nDragLayer(dragLayer), m_bFlyBack(flyBack), m_pSprite(sprite) {
  init();
}

Draggable::~Draggable() {}

void Draggable::init() {
  m_bEnabled = true;
  m_nLayer = m_pSprite ? m_pSprite->getLayer() : 0;
  m_nFlyBackSpeed = DEFAULT_FLY_BACK_SPEED;
}

void Draggable::onCallback(int id, intptr_t value) {
  QTRACE();
  SpriteDragger* dragger = reinterpret_cast<SpriteDragger*>(value);
  if (id == SpriteDragger::CB_SD_DRAG_START) {
    if (!dragger) QTHROW(Qel::FatalErrorException, "CB_SD_DRAG_START needs pDragger as pData");
    // Set on the sprite directly, so that m_nLayer keeps the resting layer to return to on the
    // drop.
    if (m_pSprite) m_pSprite->setLayer(m_nDragLayer);
    m_ptHome = dragger->getDragStartPosition();
  } else if (id == SpriteDragger::CB_SD_DROP) {
    setLayer(m_nLayer);
    if (m_bFlyBack && dragger && m_pSprite) {
      // The dragger is told before the flight is built, which blocks new drags until the queued
      // callback at the end makes it idle again.
      dragger->onCallback(SpriteDragger::CB_SD_FLY_BACK_START, valueOf(m_pSprite.get()));
      // The resting layer was restored just above. The sprite is raised again for the flight, and
      // the queue lowers it on arrival.
      m_pSprite->setLayer(m_nDragLayer);
      SCQueue* flight = new SCQueue();
      flight->add(new SCLinearPath(m_pSprite->getPosition(), m_ptHome, static_cast<float>(m_nFlyBackSpeed),
                                   SCLinearPath::BY_SPEED));
      flight->add(new SCSetZOrder(m_nLayer));
      flight->add(new SCCallback(dragger, SpriteDragger::CB_SD_FLY_BACK_END, valueOf(m_pSprite.get())));
      m_pSprite->addController(flight);
    }
    m_ptGrabOffset = Point(0.0f, 0.0f);
  }
}

bool Draggable::hitTest(const Point& p) {
  if (!m_bEnabled || !m_pSprite) return false;
  return m_pSprite->hitTest(p);
}

// With absolute set, x and y are the new sprite position; otherwise they are the mouse and the
// grab offset is taken off. A sprite at 100,100 grabbed at 110,105 has offset 10,5, so a mouse at
// 150,125 puts it at 140,120.
void Draggable::moveTo(int x, int y, bool absolute) {
  if (!m_pSprite) return;
  Point to(static_cast<float>(x), static_cast<float>(y));
  m_pSprite->setPosition(absolute ? to : to - m_ptGrabOffset);
}

void Draggable::moveBy(const Point& delta) {
  if (m_pSprite) m_pSprite->setPosition(m_pSprite->getPosition() + delta);
}

int Draggable::getLayer() { return m_nLayer; }

void Draggable::setLayer(int layer) {
  m_nLayer = layer;
  if (m_pSprite) m_pSprite->setLayer(layer);
}

void Draggable::setGrabPoint(const Point& p) { m_ptGrabOffset = p - getPosition(); }

void Draggable::setEnabled(bool enabled) { m_bEnabled = enabled; }

Point Draggable::getPosition() { return m_pSprite ? m_pSprite->getPosition() : Point(); }

Point Draggable::getGrabOffset() { return m_ptGrabOffset; }

void Draggable::setGrabOffset(const Point& offset) { m_ptGrabOffset = offset; }

SmartPtr<Sprite> Draggable::getSprite() { return m_pSprite; }

// The resting layer is not read from the new sprite, so m_nLayer still holds the earlier value and
// the next drop applies it.
void Draggable::setSprite(SmartPtr<Sprite> sprite) { m_pSprite = sprite; }

Rect Draggable::getScreenBounds() { return m_pSprite ? m_pSprite->getBounds() : Rect(0, 0, 0, 0); }

bool Draggable::getFlyBack() { return m_bFlyBack; }

void Draggable::setFlyBack(bool flyBack) { m_bFlyBack = flyBack; }

void Draggable::setFlyBackSpeed(int speed) { m_nFlyBackSpeed = speed; }

int Draggable::getFlyBackSpeed() { return m_nFlyBackSpeed; }

void Draggable::setHome(const Point& home) { m_ptHome = home; }

// Tries the move, then takes it back if any part of the piece sticks out. With an area 800 wide, a
// piece 50 wide moved to left edge 770 would end at 820, so it returns to where it was and the
// result is false.
bool Draggable::moveWithin(int x, int y, Rect area) {
  QTRACE();
  const Point before = getPosition();
  moveTo(x, y, false);
  const Rect bounds = getScreenBounds();
  if (bounds.intersect(area) == bounds) return true;
  moveTo(static_cast<int>(before.x), static_cast<int>(before.y), true);
  return false;
}

// ---------------------------------------------------------------------------
// LinkedDraggable

LinkedDraggable::LinkedDraggable(const List<SmartPtr<Draggable>>& members) : m_lMembers(members) {
  QTRACE();
  m_bEnabled = true;
  // The group rests on one layer, that of its first member, so the list must not be empty.
  const int layer = m_lMembers.get(0)->getLayer();
  for (int i = 0; i < m_lMembers.size(); ++i) m_lMembers[i]->setLayer(layer);
}

LinkedDraggable::~LinkedDraggable() {}

void LinkedDraggable::onCallback(int id, intptr_t value) {
  QTRACE();
  // The loop runs over a copy, so a member's callback may change the group without disturbing it.
  List<SmartPtr<Draggable>> members = m_lMembers;
  for (int i = 0; i < members.size(); ++i) members[i]->onCallback(id, value);
}

// Also records which member was hit. getPosition and the dragger's stacking test rely on that
// record, so a hit test must come before them; a miss clears it.
bool LinkedDraggable::hitTest(const Point& p) {
  if (m_bEnabled) {
    for (int i = 0; i < m_lMembers.size(); ++i) {
      if (m_lMembers[i]->hitTest(p)) {
        m_pHitMember = m_lMembers[i];
        return true;
      }
    }
  }
  m_pHitMember = SmartPtr<Draggable>();
  return false;
}

// In mouse mode each member takes off its own grab offset, which keeps the formation. In absolute
// mode the members all receive the same position.
void LinkedDraggable::moveTo(int x, int y, bool absolute) {
  for (int i = 0; i < m_lMembers.size(); ++i) m_lMembers[i]->moveTo(x, y, absolute);
}

void LinkedDraggable::moveBy(const Point& delta) {
  for (int i = 0; i < m_lMembers.size(); ++i) m_lMembers[i]->moveBy(delta);
}

int LinkedDraggable::getLayer() { return m_lMembers.get(0)->getLayer(); }

void LinkedDraggable::setLayer(int layer) {
  m_nLayer = layer;
  for (int i = 0; i < m_lMembers.size(); ++i) m_lMembers[i]->setLayer(layer);
}

// Members at 100,100 and 150,100 grabbed at 110,105 get offsets 10,5 and -40,5. A mouse at 130,105
// then puts them at 120,100 and 170,100, still 50 apart.
void LinkedDraggable::setGrabPoint(const Point& p) {
  for (int i = 0; i < m_lMembers.size(); ++i) m_lMembers[i]->setGrabPoint(p);
}

Point LinkedDraggable::getPosition() { return m_pHitMember ? m_pHitMember->getPosition() : Point(); }

Rect LinkedDraggable::getScreenBounds() {
  Rect all(0, 0, 0, 0);
  for (int i = 0; i < m_lMembers.size(); ++i) all = all.unite(m_lMembers[i]->getScreenBounds());
  return all;
}

// Unlike a single piece, a group is pushed back to the edge instead of being refused. If its
// bounds run from 780 to 830 in an area ending at 800, every member is shifted by -30. The result
// is true in all cases, so leaving the area does not make the dragger drop a group.
bool LinkedDraggable::moveWithin(int x, int y, Rect area) {
  QTRACE();
  for (int i = 0; i < m_lMembers.size(); ++i) m_lMembers[i]->moveTo(x, y, false);
  const Rect b = getScreenBounds();
  Point fix;
  if (b.left < area.left) fix += Point(static_cast<float>(area.left - b.left), 0.0f);
  if (b.top < area.top) fix += Point(0.0f, static_cast<float>(area.top - b.top));
  if (b.right > area.right) fix += Point(static_cast<float>(area.right - b.right), 0.0f);
  if (b.bottom > area.bottom) fix += Point(0.0f, static_cast<float>(area.bottom - b.bottom));
  for (int i = 0; i < m_lMembers.size(); ++i) m_lMembers[i]->moveBy(fix);
  return true;
}

void LinkedDraggable::addMember(SmartPtr<Draggable> member) {
  if (!m_lMembers.isEmpty()) member->setLayer(getLayer());
  m_lMembers.add(member);
}

void LinkedDraggable::removeMember(SmartPtr<Draggable> member) { m_lMembers.removeAt(m_lMembers.indexOf(member)); }

bool LinkedDraggable::hasMember(SmartPtr<Draggable> member) { return m_lMembers.containsValue(member); }

SmartPtr<Draggable> LinkedDraggable::getHitMember() { return m_pHitMember; }

List<SmartPtr<Draggable>> LinkedDraggable::getMembers() { return m_lMembers; }

// ---------------------------------------------------------------------------
// SpriteDragger

SpriteDragger::SpriteDragger()
    : m_pPickSample(new SoundSample("")), m_pDropSample(m_pPickSample), m_pMoveSample(m_pPickSample) {
  // The three sounds share one sample with an empty name until they are set, so play is called
  // without a test. Without a GameApp the drag area is empty and has to be set by the caller.
  QTRACE();
  GameApp* app = GameApp::getInstance();
  m_rcDragArea = app ? Rect(0, 0, app->getScreenWidth(), app->getScreenHeight()) : Rect(0, 0, 0, 0);
}

SpriteDragger::~SpriteDragger() {}

void SpriteDragger::onCallback(int id, intptr_t value) {
  QTRACE();
  // The state changes before the target is told, so isFlyingBack already gives the new answer
  // inside its callback. Other ids are dropped.
  if (id == CB_SD_FLY_BACK_START)
    m_nState = STATE_FLYING_BACK;
  else if (id == CB_SD_FLY_BACK_END)
    m_nState = STATE_IDLE;
  else
    return;
  if (m_pCallbackTarget) m_pCallbackTarget->onCallback(id, value);
}

void SpriteDragger::addDraggable(SmartPtr<Draggable> draggable) {
  m_lDraggables.add(draggable);
  sortDraggables();
}

void SpriteDragger::addDraggables(const List<SmartPtr<Draggable>>& draggables) {
  m_lDraggables.addAll(draggables);
  sortDraggables();
}

void SpriteDragger::removeDraggable(SmartPtr<Draggable> draggable) {
  m_lDraggables.removeAt(m_lDraggables.indexOf(draggable));
}

void SpriteDragger::removeAllDraggables() { m_lDraggables.clear(); }

bool SpriteDragger::hasDraggable(SmartPtr<Draggable> draggable) { return m_lDraggables.containsValue(draggable); }

void SpriteDragger::setCallbackTarget(ICallbackTarget* target) { m_pCallbackTarget = target; }

void SpriteDragger::setDragArea(const Rect& area) { m_rcDragArea = area; }

Rect SpriteDragger::getDragArea() { return m_rcDragArea; }

void SpriteDragger::setDropOutsideArea(bool drop) { m_bDropOutsideArea = drop; }

bool SpriteDragger::getDropOutsideArea() { return m_bDropOutsideArea; }

bool SpriteDragger::isDragging() { return m_nState == STATE_DRAGGING || m_nState == STATE_PICKED; }

bool SpriteDragger::isFlyingBack() { return m_nState == STATE_FLYING_BACK; }

SmartPtr<Draggable> SpriteDragger::getDraggable() { return m_pDraggable; }

Point SpriteDragger::getDragStartPosition() { return m_ptDragStartPosition; }

Point SpriteDragger::getDragStartMouse() { return m_ptDragStartMouse; }

// Only the held piece is replaced; m_nState and the recorded drag start stay as they are.
void SpriteDragger::setDraggable(SmartPtr<Draggable> draggable, bool moveToMouse) {
  QTRACE();
  if (moveToMouse && draggable) {
    Point mouse = GameApp::getInstance()->getMousePoint();
    draggable->moveTo(static_cast<int>(mouse.x), static_cast<int>(mouse.y), false);
  }
  m_pDraggable = draggable;
}

void SpriteDragger::setPickSample(SmartPtr<SoundSample> sample) { m_pPickSample = sample; }

void SpriteDragger::setDropSample(SmartPtr<SoundSample> sample) { m_pDropSample = sample; }

void SpriteDragger::setMoveSample(SmartPtr<SoundSample> sample) { m_pMoveSample = sample; }

// Puts the highest resting layer first, so index 0 is the front piece. The sort is stable, so
// pieces on equal layers keep their order.
void SpriteDragger::sortDraggables() {
  std::vector<SmartPtr<Draggable>> all;
  for (int i = 0; i < m_lDraggables.size(); ++i) all.push_back(m_lDraggables[i]);
  std::stable_sort(all.begin(), all.end(),
                   [](const SmartPtr<Draggable>& a, const SmartPtr<Draggable>& b) {
                     return a->getLayer() > b->getLayer();
                   });
  m_lDraggables.clear();
  for (const SmartPtr<Draggable>& d : all) m_lDraggables.add(d);
}

// Sorts the list as a side effect, so that layers[i] is the layer of m_lDraggables[i] until the
// list is reordered.
List<int> SpriteDragger::getSortedLayers() {
  sortDraggables();
  List<int> layers;
  for (int i = 0; i < m_lDraggables.size(); ++i) layers.add(m_lDraggables[i]->getLayer());
  return layers;
}

void SpriteDragger::assignLayers(const List<int>& layers) {
  for (int i = 0; i < m_lDraggables.size() && i < layers.size(); ++i) m_lDraggables[i]->setLayer(layers[i]);
}

// Hands the existing layers out again in a new order, so no new layer values arise. If A, B, C
// rest on 30, 20, 10 and C is dragged, the order becomes C, A, B and they get 30, 20, 10. Index 0
// is already in front and -1 is not in the list.
void SpriteDragger::bringDraggedToFront() {
  QTRACE();
  if (!m_pDraggable) return;
  List<int> layers = getSortedLayers();
  const int at = m_lDraggables.indexOf(m_pDraggable);
  if (at <= 0) return;
  m_lDraggables.addHead(m_lDraggables.removeAt(at));
  assignLayers(layers);
}

// With A, B, C on 30, 20, 10, sending A back leaves B on 30, C on 20 and A on 10.
void SpriteDragger::sendToBack(SmartPtr<Draggable> draggable) {
  QTRACE();
  List<int> layers = getSortedLayers();
  const int at = m_lDraggables.indexOf(draggable);
  if (at < 0) return;
  m_lDraggables.add(m_lDraggables.removeAt(at));
  assignLayers(layers);
}

void SpriteDragger::shuffleLayers() {
  QTRACE();
  List<int> layers = getSortedLayers();
  const int at = m_pDraggable ? m_lDraggables.indexOf(m_pDraggable) : -1;
  if (at > 0) {
    m_lDraggables.addHead(m_lDraggables.removeAt(at));
    // The top layer is set aside before the shuffle, so the piece just moved to the head gets it.
    // Of 30, 20, 10 only 20 and 10 are shuffled among the others.
    const int top = layers.removeHead();
    Qel::shuffleList(layers);
    layers.addHead(top);
  } else {
    Qel::shuffleList(layers);
  }
  assignLayers(layers);
}

SmartPtr<Draggable> SpriteDragger::findDraggableAt(const Point& p) {
  QTRACE();
  // Decided by the pictures as drawn: a puzzle may restack a piece's
  // sprite without its draggable knowing.
  SmartPtr<Draggable> best;
  SmartPtr<Sprite> bestSprite;
  for (int i = 0; i < m_lDraggables.size(); ++i) {
    SmartPtr<Draggable> d = m_lDraggables[i];
    // The hit test must run first, because for a group it chooses the member whose sprite is
    // compared next.
    if (!d->hitTest(p)) continue;
    SmartPtr<Sprite> s = drawnSpriteOf(d);
    if (!best || drawnAbove(s, bestSprite, d->getLayer(), best->getLayer())) {
      best = d;
      bestSprite = s;
    }
  }
  return best;
}

SmartPtr<Sprite> SpriteDragger::drawnSpriteOf(const SmartPtr<Draggable>& d) {
  if (LinkedDraggable* set = dynamic_cast<LinkedDraggable*>(d.get()))
    return set->getHitMember() ? set->getHitMember()->getSprite() : SmartPtr<Sprite>();
  return d->getSprite();
}

bool SpriteDragger::drawnAbove(const SmartPtr<Sprite>& a, const SmartPtr<Sprite>& b, int layerA, int layerB) {
  if (!a || !b) return layerA > layerB;
  if (a->getLayer() != b->getLayer()) return a->getLayer() > b->getLayer();
  GameMode* mode = a->getOwnerMode();
  // Sprites of different modes, or of none, have no common drawing order. The answer false keeps
  // the piece found first.
  if (!mode || mode != b->getOwnerMode()) return false;
  // On one layer the later sprite of the mode's list is drawn over.
  const List<SmartPtr<Sprite>> drawn = mode->getSprites();
  return drawn.indexOf(a) > drawn.indexOf(b);
}

bool SpriteDragger::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  if (button != 1 || m_nState != STATE_IDLE) return false;
  const Point at(static_cast<float>(x), static_cast<float>(y));
  // Remembered even when no drag starts, because the pick style compares it with the piece under
  // the mouse on release.
  m_pPressed = findDraggableAt(at);
  if ((m_nStyle & STYLE_DRAG_DROP) && m_pPressed) {
    // The state is set first, since beginDrag asserts that a drag is under way.
    m_nState = STATE_DRAGGING;
    beginDrag(m_pPressed, at);
    return true;
  }
  return false;
}

bool SpriteDragger::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  if (button != 1 || m_nState == STATE_FLYING_BACK) return false;
  const Point at(static_cast<float>(x), static_cast<float>(y));
  if (m_nState == STATE_IDLE) {
    if ((m_nStyle & STYLE_PICK_DROP) && m_pPressed && findDraggableAt(at) == m_pPressed) {
      m_nState = STATE_PICKED;
      beginDrag(m_pPressed, at);
      return true;
    }
    return false;
  }
  // With both styles on, a press that was short and hardly moved counts as a click, so the piece
  // stays attached to the mouse. The distance is compared squared, which avoids a root.
  if (m_nState == STATE_DRAGGING && (m_nStyle & STYLE_PICK_DROP) && m_pDraggable) {
    const Point moved = m_pDraggable->getPosition() - m_ptDragStartPosition;
    const unsigned int held = GameApp::getInstance()->getTicks() - m_nDragStartTime;
    if (moved.x * moved.x + moved.y * moved.y <= PICK_DISTANCE_SQUARED && held <= PICK_TIME_MS) {
      m_nState = STATE_PICKED;
      return true;
    }
  }
  // Reached by a release that ends a held drag and by the release of the second click on a picked
  // piece.
  endDrag();
  return true;
}

bool SpriteDragger::onMouseMove(int x, int y) {
  QTRACE();
  if (!isDragging() || !m_pDraggable) return false;
  // The button can be let go where no release event arrives. A picked piece follows the mouse with
  // the button up, so the test applies to held drags alone.
  const bool lost = m_nState == STATE_DRAGGING && !GameApp::getInstance()->isMouseButtonDown(1);
  // Keeps the piece alive if the target's callback replaces m_pDraggable.
  SmartPtr<Draggable> dragged = m_pDraggable;
  const bool moved = dragged->moveWithin(x, y, m_rcDragArea);
  if (lost || (!moved && m_bDropOutsideArea)) {
    onMouseButtonUp(1, x, y);
    return false;
  }
  if (m_pCallbackTarget) m_pCallbackTarget->onCallback(CB_SD_DRAG_MOVE, valueOf(dragged.get()));
  m_pMoveSample->play();
  return true;
}

void SpriteDragger::beginDrag(SmartPtr<Draggable> draggable, const Point& mouse) {
  QTRACE();
  QASSERT(isDragging());
  m_pDraggable = draggable;
  m_ptDragStartMouse = mouse;
  draggable->setGrabPoint(mouse);
  // Recorded before the callbacks, because the piece reads it as its home when told of the drag
  // start.
  m_ptDragStartPosition = draggable->getPosition();
  m_nDragStartTime = GameApp::getInstance()->getTicks();
  draggable->onCallback(CB_SD_DRAG_START, valueOf(this));
  if (m_pCallbackTarget) m_pCallbackTarget->onCallback(CB_SD_DRAG_START, valueOf(draggable.get()));
  m_pPickSample->play();
}

void SpriteDragger::endDrag() {
  QTRACE();
  using Qel::notNULL;
  QASSERT(notNULL(m_pDraggable));
  QASSERT(isDragging());
  // Idle is set before the callbacks, since a piece that flies back changes the state to flying
  // during its own. Setting it afterwards would let a new drag start in mid-flight.
  m_nState = STATE_IDLE;
  // Runs while m_pDraggable is still set, so the piece has its new resting layer before it handles
  // the drop.
  bringDraggedToFront();
  SmartPtr<Draggable> dropped = m_pDraggable;
  // The target hears of the drop before the piece does, so it can still change the home or the
  // fly-back setting the piece is about to use.
  if (m_pCallbackTarget) m_pCallbackTarget->onCallback(CB_SD_DROP, valueOf(dropped.get()));
  // The target may have taken the draggable over.
  if (m_pDraggable) m_pDraggable->onCallback(CB_SD_DROP, valueOf(this));
  m_pDraggable = SmartPtr<Draggable>();
  m_pDropSample->play();
}
