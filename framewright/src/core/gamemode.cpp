/*
 * Runs one screen of the mode stack: its life cycle, its frame update, its sprites and controls,
 * and its tooltips. A sprite can be in three layered lists at once, and adding, removing or
 * clearing keeps these in step with the sprite's owner and with the hover and focus controls. Each
 * update calls the mode's own hook, then runs the sprite controllers over a cached snapshot, then
 * the particles and the tooltip countdown. Ending or suspending is allowed for the topmost mode
 * alone and takes it off the stack.
 */
#include "core/gamemode.h"

#include <cstdint>

#include "core/gameapp.h"
#include "graphics/image.h"
#include "qel2/error.h"
#include "qel2/trace.h"
#include "ui/lightweightmode.h"
#include "ui/theme.h"

// Each list gets its own membership accessor, which lets one sprite be in several lists at the
// same time. The countdown starts at zero, so the first update with a positive dt already looks
// for a tooltip under a resting mouse.
GameMode::GameMode()
    : m_iFlags(FLAG_ACTIVE | FLAG_VISIBLE),
      m_iState(STATE_NEW),
      m_spriteLayers(&Sprite::getLayerMembership),
      m_controlLayers(&Sprite::getControlMembership),
      m_animatedLayers(&Sprite::getAnimatedMembership),
      m_pShownTooltip(nullptr),
      m_fTooltipCountdown(0.0f),
      m_fTooltipDelay(0.25f),
      m_tooltipOffset(25.0f, 25.0f) {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  // A mode can be made without an application or theme; the tooltip style then stays empty.
  if (app) {
    Qel::SmartPtr<Theme> theme = app->getTheme();
    if (theme && theme->hasButtonStyle("Tooltip")) m_sTooltipStyle = "Tooltip";
  }
}

GameMode::~GameMode() {
  QTRACE();
  // Overlays still attached go first, taking their sprites along: one
  // released later must not reach back into this mode.
  Qel::List<IGlobalEventListener*> listeners = getGlobalEventListeners();
  // Works on a copy of the listener list, so an overlay that leaves the mode's list while
  // detaching does not disturb the loop.
  for (int i = 0; i < listeners.size(); ++i) {
    LightweightMode* overlay = dynamic_cast<LightweightMode*>(listeners.get(i));
    if (overlay && overlay->getParentMode() == this) overlay->detach();
  }
  // Particles take their sprites out while the lists are whole.
  m_lParticles.clear();
  // Sprites that outlive the mode must not call back into it: detach every
  // sprite still held (this also takes down the tooltips they own).
  Qel::List<Qel::SmartPtr<Sprite>> sprites = m_spriteLayers.flatten();
  for (int i = 0; i < sprites.size(); ++i) {
    // Detaching one sprite may already have released another, so the owner is checked again for
    // each.
    if (sprites.get(i)->getOwnerMode() == this) sprites.get(i)->detach();
  }
  while (!m_lTooltips.isEmpty()) removeTooltip(m_lTooltips.getHead());
  GameMode::removeAllSprites();
}

void GameMode::onCallback(int id, intptr_t value) {
  (void)id;
  (void)value;
}

// Ends the modes above this one from the top down; this mode stays. The top is read anew each
// round because ending a mode changes the stack.
void GameMode::endUpperModes() {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  while (app->getTopMode() != this) {
    GameMode* top = app->getTopMode();
    // Called on a mode that is not on the stack, every mode ends first.
    if (!top) QTHROW(Qel::AssertFailException, "Assertion failed : this");
    top->endMode();
  }
}

void GameMode::onBeginMode() {}

// An override that does not call this version keeps its sprites until the destructor takes them
// out.
void GameMode::onEndMode() {
  QTRACE();
  removeAllSprites();
}

void GameMode::onEndModeDone() {}
void GameMode::onSuspendMode() {}
void GameMode::onBecomeTop() {}
void GameMode::onLosingTop(GameMode* newTop) { (void)newTop; }

// Throws unless this mode is on top; an empty stack fails the test as well.
void GameMode::checkTopmost(const char* operation) {
  GameMode* top = GameApp::getInstance()->getTopMode();
  if (top != this) {
    QTHROWF(Qel::FatalErrorException, "Only the topmost mode can call %s() [this = 0x%08lX, topmost = 0x%08lX]", operation,
            static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)),
            static_cast<unsigned long>(reinterpret_cast<uintptr_t>(top)));
  }
}

// onEndMode runs while the mode is still on the stack, onEndModeDone after it has left. If
// onEndMode leads to a nested endMode, the state goes from 1 to 3 inside, and the outer call
// returns without removing the mode or calling onEndModeDone a second time.
void GameMode::endMode() {
  QTRACE();
  checkTopmost("endMode");
  const int state = m_iState;
  onEndMode();
  // Its end may have ended it or set it aside already (a closing animation
  // finished at once, which ends the mode or hands it back to its manager):
  // that inner call took it off the stack.
  if (m_iState != state) return;
  m_iState = STATE_ENDED;
  GameApp::getInstance()->removeMode(this);
  onEndModeDone();
}

// Leaves the stack without onEndMode, so the sprites are not cleared as they are when a mode ends.
void GameMode::suspendMode() {
  QTRACE();
  checkTopmost("suspendMode");
  onSuspendMode();
  m_iState = STATE_SUSPENDED;
  GameApp::getInstance()->removeMode(this);
}

// The walk over the animated sprites of one update, in list order. Sprites
// added during the walk wait for the next frame; sprites taken out during it
// are still updated in it and released when the update ends, as a copy of
// the list taken at its start would do.
class GameMode::AnimatedWalk {
 public:
  explicit AnimatedWalk(GameMode* mode) : m_pMode(mode), m_bNested(mode->m_bWalkingAnimated) {}
  // Restoring the flag in the destructor also covers an exception from a controller. The outermost
  // walk alone drops a stale cache, since a nested one would take the array away from under the
  // outer loop.
  ~AnimatedWalk() {
    m_pMode->m_bWalkingAnimated = m_bNested;
    if (!m_bNested && m_pMode->m_bAnimatedWalkStale) m_pMode->dropAnimatedWalk();
  }
  AnimatedWalk(const AnimatedWalk&) = delete;
  AnimatedWalk& operator=(const AnimatedWalk&) = delete;

  void run(float dt) {
    GameMode* mode = m_pMode;
    if (m_bNested) {
      // An update inside a controller: the outer walk holds the cache.
      std::vector<Qel::SmartPtr<Sprite>> animated;
      mode->m_animatedLayers.appendTo(animated);
      for (const Qel::SmartPtr<Sprite>& sprite : animated) step(sprite.get(), dt);
      return;
    }
    std::vector<Qel::SmartPtr<Sprite>>& walk = mode->m_animatedWalk;
    // Rebuilt when the list has changed since the last walk; the mark is cleared before the loop
    // so that a change made during it sets the mark again.
    if (mode->m_bAnimatedWalkStale) {
      walk.clear();
      mode->m_animatedLayers.appendTo(walk);
      mode->m_bAnimatedWalkStale = false;
    }
    // Until the update ends the array is this frame's snapshot and does not
    // change.
    mode->m_bWalkingAnimated = true;
    // The walk chases pointers: the first two lines of each sprite, which
    // its update reads, are asked for some sprites ahead (its controllers,
    // made with it, mostly follow it).
    constexpr size_t kSpriteAhead = 8;
    const size_t n = walk.size();
    for (size_t i = 0; i < n; ++i) {
      // With 20 sprites, the step for sprite 0 asks for sprite 8 and the step for sprite 11 for
      // sprite 19; after that nothing is left to ask for.
      if (i + kSpriteAhead < n) {
        const char* ahead = reinterpret_cast<const char*>(walk[i + kSpriteAhead].get());
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + 64);
      }
      step(walk[i].get(), dt);
    }
  }

 private:
  void step(Sprite* sprite, float dt) {
    sprite->updateControllers(dt);
    // A sprite whose last controller has finished leaves the list here. The snapshot still holds a
    // reference, so the sprite outlives this step.
    if (!sprite->hasControllers()) m_pMode->removeAnimated(sprite);
  }

  GameMode* m_pMode;
  bool m_bNested;
};

// onUpdate comes first, so a sprite it animates is already part of this frame's walk.
void GameMode::update(float dt) {
  QTRACE();
  onUpdate(dt);

  // Lives until the end of the function, so sprites taken out by the particles or the tooltip code
  // are also released last.
  AnimatedWalk walk(this);
  walk.run(dt);

  ParticleEmitter::updateParticleList(m_lParticles, dt);

  // A negative countdown means idle until the mouse moves again. With the delay of 0.25 and a dt
  // of 0.1 it goes 0.15, 0.05, -0.05, and the third update shows the tooltip.
  if (m_fTooltipCountdown >= 0.0f) {
    m_fTooltipCountdown -= dt;
    if (m_fTooltipCountdown < 0.0f && !m_pShownTooltip) showTooltipAtMouse();
  }
}

void GameMode::insertAnimated(const Qel::SmartPtr<Sprite>& sprite) {
  QTRACE();
  // A null sprite or one already listed changes nothing and so does not cost a rebuild of the
  // walk.
  if (!sprite || m_animatedLayers.contains(sprite.get())) return;
  m_animatedLayers.insert(sprite);
  animatedChanged();
}

void GameMode::removeAnimated(Sprite* sprite) {
  QTRACE();
  if (!m_animatedLayers.contains(sprite)) return;
  m_animatedLayers.remove(sprite);
  animatedChanged();
}

void GameMode::clearAnimated() {
  QTRACE();
  if (m_animatedLayers.getLayers().isEmpty()) return;
  m_animatedLayers.clear();
  animatedChanged();
}

// Outside a walk the cached references go at once, so a removed sprite is not kept alive by the
// cache. During a walk the mark is enough, and AnimatedWalk's destructor does the rest.
void GameMode::animatedChanged() {
  m_bAnimatedWalkStale = true;
  if (!m_bWalkingAnimated) dropAnimatedWalk();
}

void GameMode::dropAnimatedWalk() {
  QTRACE();
  // Out of the member first: releasing a sprite may reach this mode again.
  std::vector<Qel::SmartPtr<Sprite>> walk;
  walk.swap(m_animatedWalk);
  // Set before the local array releases its sprites at the end of the function, so code reached
  // from there finds an empty, stale cache.
  m_bAnimatedWalkStale = true;
}

// Hides the sprites but leaves m_pShownTooltip, so the next mouse move can bring the tooltip back.
void GameMode::hideAllTooltips() {
  QTRACE();
  for (int i = 0; i < m_lTooltips.size(); ++i) m_lTooltips.get(i)->sprite->setVisible(false);
}

// Tooltips are hidden before the hook, so one that the hook shows stays visible.
void GameMode::notifyBecomeTop() {
  QTRACE();
  hideAllTooltips();
  onBecomeTop();
}

void GameMode::notifyLosingTop(GameMode* newTop) {
  QTRACE();
  hideAllTooltips();
  onLosingTop(newTop);
}

// ---------------------------------------------------------------------------
// Input support

Qel::SmartPtr<Sprite> GameMode::getFocusControl() { return m_pFocusControl; }

// The new control is in place before either callback runs, and it hears of its gain before the old
// one hears of its loss. The local reference keeps the old control alive for its callback. A null
// control clears the focus.
void GameMode::setFocusControl(Qel::SmartPtr<Sprite> control) {
  QTRACE();
  if (control == m_pFocusControl) return;
  Qel::SmartPtr<Sprite> previous = m_pFocusControl;
  m_pFocusControl = control;
  if (control) control->onFocusGained();
  if (previous) previous->onFocusLost();
}

Qel::SmartPtr<Sprite> GameMode::getHoverControl() { return m_pHoverControl; }

void GameMode::setHoverControl(Qel::SmartPtr<Sprite> control) { m_pHoverControl = control; }

// Searches from the last layer to the first and front to back within a layer; the first control
// hit wins. The test for no layers keeps size() - 1 from becoming an index of -1.
Qel::SmartPtr<Sprite> GameMode::findControlAt(int x, int y) {
  QTRACE();
  const Point p(static_cast<float>(x), static_cast<float>(y));
  Qel::List<SpriteList*>& layers = m_controlLayers.getLayers();
  if (layers.isEmpty()) return Qel::SmartPtr<Sprite>();
  for (Qel::ListNode<SpriteList*>* l = layers.getNode(layers.size() - 1); l; l = l->prev) {
    for (Qel::ListNode<Qel::SmartPtr<Sprite>>* n = l->value->getNode(0); n; n = n->next) {
      if (n->value->hitTest(p)) return n->value;
    }
  }
  return Qel::SmartPtr<Sprite>();
}

// Each move restarts the delay, but a tooltip already shown is updated at once: it follows the
// mouse, changes to another one or goes away.
bool GameMode::handleMouseMove(int x, int y) {
  QTRACE();
  m_fTooltipCountdown = m_fTooltipDelay;
  if (m_pShownTooltip) showTooltipAtMouse();
  return onMouseMove(x, y);
}

// ---------------------------------------------------------------------------
// Sprite lists

bool GameMode::hasSprite(Qel::SmartPtr<Sprite> sprite) { return m_spriteLayers.contains(sprite.get()); }

Qel::SmartPtr<Sprite> GameMode::addSprite(Qel::SmartPtr<Sprite> sprite) {
  QTRACE();
  m_spriteLayers.insert(sprite);
  sprite->setOwner(this);
  // Controllers given to the sprite before it was added are picked up here; for later ones Sprite
  // calls addAnimatedSprite.
  if (sprite->getControllerCount() > 0) insertAnimated(sprite);
  return sprite;
}

// The sprite leaves the lists before detach, so a call back into the mode no longer finds it
// there. The parameter holds a reference, which keeps it alive to the end.
void GameMode::removeSprite(Qel::SmartPtr<Sprite> sprite) {
  QTRACE();
  if (!sprite) return;
  m_spriteLayers.remove(sprite.get());
  if (m_controlLayers.contains(sprite.get())) removeControl(sprite);
  removeAnimated(sprite.get());
  sprite->detach();
}

bool GameMode::hasControl(Qel::SmartPtr<Sprite> sprite) { return m_controlLayers.contains(sprite.get()); }

// A control is also an ordinary sprite and is added as one if needed. The mouse move is sent again
// because the control may have appeared under a mouse that is not moving.
Qel::SmartPtr<Sprite> GameMode::addControl(Qel::SmartPtr<Sprite> sprite) {
  QTRACE();
  if (!hasSprite(sprite)) addSprite(sprite);
  m_controlLayers.insert(sprite);
  if (GameApp* app = GameApp::getInstance()) app->resendMouseMove();
  return sprite;
}

// Takes away the control role and leaves the sprite in the mode. A hovered or focused control gets
// its leave or focus-lost call before the mode lets go of it.
void GameMode::removeControl(Qel::SmartPtr<Sprite> sprite) {
  QTRACE();
  m_controlLayers.remove(sprite.get());
  if (sprite && sprite == m_pHoverControl) {
    sprite->onMouseLeave();
    m_pHoverControl = Qel::SmartPtr<Sprite>();
  }
  if (sprite && sprite == m_pFocusControl) {
    sprite->onFocusLost();
    m_pFocusControl = Qel::SmartPtr<Sprite>();
  }
  if (GameApp* app = GameApp::getInstance()) app->resendMouseMove();
}

Qel::List<Qel::SmartPtr<Sprite>> GameMode::getSprites() { return m_spriteLayers.flatten(); }

void GameMode::removeAllSprites() {
  QTRACE();
  // Sprites that outlive the mode must not reach back into it.
  const Qel::List<Qel::SmartPtr<Sprite>> lists[] = {m_spriteLayers.flatten(), m_controlLayers.flatten(),
                                                    m_animatedLayers.flatten()};
  // Sprites that belong to another owner by now are passed over.
  for (const auto& sprites : lists)
    for (int i = 0; i < sprites.size(); ++i)
      if (sprites.get(i)->getOwnerMode() == this) sprites.get(i)->forgetOwner();
  m_spriteLayers.clear();
  m_controlLayers.clear();
  clearAnimated();
  // Hover and focus are dropped without onMouseLeave or onFocusLost, unlike in removeControl.
  m_pHoverControl = Qel::SmartPtr<Sprite>();
  m_pFocusControl = Qel::SmartPtr<Sprite>();
}

// Takes the sprite out and puts it back so that the list finds its place anew. It works on the
// lists directly, because removeSprite would also detach it and end its hover and focus. The
// animated list keeps its order.
void GameMode::resortSprite(Qel::SmartPtr<Sprite> sprite) {
  QTRACE();
  if (m_spriteLayers.contains(sprite.get())) {
    m_spriteLayers.remove(sprite.get());
    m_spriteLayers.insert(sprite);
  }
  if (m_controlLayers.contains(sprite.get())) {
    m_controlLayers.remove(sprite.get());
    m_controlLayers.insert(sprite);
  }
}

void GameMode::addAnimatedSprite(Qel::SmartPtr<Sprite> sprite) {
  QTRACE();
  insertAnimated(sprite);
}

void GameMode::addParticle(Qel::SmartPtr<Particle> particle) {
  QTRACE();
  m_lParticles.add(particle);
}

void GameMode::addParticles(const Qel::List<Qel::SmartPtr<Particle>>& particles) {
  QTRACE();
  m_lParticles.addAll(particles);
}

Qel::SmartPtr<Sprite> GameMode::addScreenDimmer(float alpha) {
  QTRACE();
  Qel::SmartPtr<Image> image = createImage(10, 10, false);
  Qel::SmartPtr<Sprite> sprite = new Sprite(image, 0, 0, -1000);
  addSprite(sprite);
  sprite->setAlpha(alpha);
  GameApp* app = GameApp::getInstance();
  // Dividing by 9 and not by the image's 10 pixels makes the sprite overshoot: on a screen 800
  // wide the scale is about 88.9 and the sprite about 889 pixels wide. The size is taken once,
  // when the dimmer is added.
  sprite->setScaleXY(static_cast<float>(app->getScreenWidth()) / 9.0f,
                     static_cast<float>(app->getScreenHeight()) / 9.0f);
  return sprite;
}

// ---------------------------------------------------------------------------
// Tooltips

static bool isNoPosition(const Point& p) { return p.x == GameMode::NO_POSITION && p.y == GameMode::NO_POSITION; }

// The mode owns the tooltip; the pointer is good until removeTooltip or the end of the mode.
Tooltip* GameMode::addTooltip(const Rect& area, const char* text, const Point& position) {
  QTRACE();
  Tooltip* tooltip = new Tooltip();
  tooltip->area = area;
  tooltip->enabled = true;
  // Just a position with both coordinates at NO_POSITION means "next to the mouse"; one of them
  // alone still counts as a fixed place.
  tooltip->fixed = !isNoPosition(position);
  tooltip->position = position;
  m_lTooltips.add(tooltip);
  tooltip->sprite = new Sprite();
  addSprite(tooltip->sprite);
  tooltip->sprite->setVisible(false);
  // The largest 32-bit int, so no other sprite can have a higher layer.
  tooltip->sprite->setLayer(2147483647);
  // Comes last because building the image needs the sprite to exist.
  setTooltipText(tooltip, text);
  return tooltip;
}

void GameMode::rebuildTooltipImage(Tooltip* tooltip) {
  QTRACE();
  Qel::SmartPtr<Theme> theme = GameApp::getInstance()->getTheme();
  Qel::SmartPtr<Image> image =
      theme->createButtonImage(tooltip->text.getChars(), 0, -1, m_sTooltipStyle.getChars());
  // Visibility is put back after the image change, so new text does not reveal a hidden tooltip or
  // hide a shown one.
  const bool visible = tooltip->sprite->isVisible();
  tooltip->sprite->setImage(image);
  tooltip->sprite->setVisible(visible);
}

void GameMode::setTooltipText(Tooltip* tooltip, const char* text) {
  QTRACE();
  // A null text is stored as empty, and showTooltipAtMouse passes over empty ones.
  tooltip->text = text ? text : "";
  rebuildTooltipImage(tooltip);
}

void GameMode::setTooltipPosition(Tooltip* tooltip, const Point& position) {
  tooltip->position = position;
  // NO_POSITION does not undo an earlier fixed position; setTooltipFixed does that.
  if (!isNoPosition(position)) tooltip->fixed = true;
}

void GameMode::setTooltipFixed(Tooltip* tooltip, bool fixed) { tooltip->fixed = fixed; }

void GameMode::setTooltipArea(Tooltip* tooltip, const Rect& area) { tooltip->area = area; }

void GameMode::setTooltipEnabled(Tooltip* tooltip, bool enabled) { tooltip->enabled = enabled; }

void GameMode::removeTooltip(Tooltip* tooltip) {
  QTRACE();
  if (!tooltip) return;
  removeSprite(tooltip->sprite);
  m_lTooltips.remove(tooltip);
  // Cleared before the delete, since the next mouse move would otherwise use a dead tooltip.
  if (m_pShownTooltip == tooltip) m_pShownTooltip = nullptr;
  delete tooltip;
}

void GameMode::showTooltipAtMouse() {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  int mx = 0, my = 0;
  app->getMousePosition(&mx, &my);
  hideAllTooltips();
  // The current tooltip stays while the mouse is in its area, even where areas overlap; otherwise
  // the first match in the order of adding is taken.
  if (!m_pShownTooltip || !m_pShownTooltip->area.contains(mx, my)) {
    m_pShownTooltip = nullptr;
    for (int i = 0; i < m_lTooltips.size(); ++i) {
      Tooltip* t = m_lTooltips.get(i);
      // An empty text says nothing: no box shows.
      if (t->enabled && t->text.length() > 0 && t->area.contains(mx, my)) {
        m_pShownTooltip = t;
        break;
      }
    }
  }
  if (!m_pShownTooltip) return;
  Qel::SmartPtr<Sprite> sprite = m_pShownTooltip->sprite;
  sprite->setVisible(true);
  Point pos = m_pShownTooltip->fixed
                  ? m_pShownTooltip->position
                  : Point(static_cast<float>(mx), static_cast<float>(my)) + m_tooltipOffset;
  Qel::SmartPtr<Image> image = sprite->getImage();
  const float w = image ? static_cast<float>(image->getWidth()) : 0.0f;
  const float h = image ? static_cast<float>(image->getHeight()) : 0.0f;
  const float sw = static_cast<float>(app->getScreenWidth());
  const float sh = static_cast<float>(app->getScreenHeight());
  // Keeps the box on the screen: with the mouse at 700 the offset gives 725, and a box 120 wide on
  // a screen of 800 would end at 845, so it moves back to 680.
  if (pos.x < 0.0f)
    pos.x = 0.0f;
  else if (pos.x + w > sw)
    pos.x = sw - w;
  if (pos.y < 0.0f)
    pos.y = 0.0f;
  else if (pos.y + h > sh)
    pos.y = sh - h;
  sprite->setPosition(pos);
}
