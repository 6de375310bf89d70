#include "hmpuzzles/hmpuzzledecorator.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "anim/cuttingcontrollers.h"
#include "anim/effectcontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "graphics/image.h"
#include "hmcursormanager.h"
#include "platform/soundsample.h"
#include "hmpuzzles/puzzlebar.h"
#include "hmpuzzles/puzzlehud.h"
#include "hmpuzzles/solvedplate.h"
#include "puzzles/puzzlephases.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

const char* const kCloudScripts[] = {"c01_3a_pz_colors.txt", "c01_s10_pz_riders.txt"};
const Point kPivot(512.0f, 325.0f);
// The hint lines keep clear of the bar's ends by the inset, which leaves
// the bees room at a line's end, half as large again as their own size: a bee's picture
// (at most 43 px square so) hangs down and right from its point, which
// circles its spot by 3 and 2 radii across and up.
const int kHintInset = 80, kBeeSize = 43;
const float kBeeRadius = 4.0f, kBeeScale = 1.5f;

struct CloudEmitter {
  const char* file;
  int x, y;
};
const CloudEmitter kClouds[] = {
    {"clouds.emitter", 512, 10},
    {"clouds.emitter", 512, 645},
    {"clouds_vertical.emitter", 50, 300},
    {"clouds_vertical.emitter", 975, 300},
};

SpriteController* fade(float from, float to, float seconds) {
  SCQueue* q = new SCQueue();
  q->add(new SCLinearFade(from, to, seconds, true));
  return q;
}

void setContext(const char* name, bool on) {
  if (HMCursorManager* cursors = getCursorManager())
    if (cursors->hasContext(name)) cursors->setContext(name, on);
}

// The part of the sprite's picture that lies on the panel, drawn where the
// whole picture is (sharing its pixels); null when none of it does.
SmartPtr<Image> partOnPanel(const SmartPtr<Sprite>& sprite, const Rect& panel) {
  sprite->setClipRect(panel);
  SmartPtr<Image> part = sprite->getDisplayImage();
  sprite->clearClipRect();
  return part;
}

}  // namespace

SmartPtr<Sprite> HMPuzzleDecorator::addFrame(GameMode* mode) {
  SmartPtr<Sprite> frame(new Sprite(FRAME_IMAGE, FRAME_X, FRAME_Y, FRAME_LAYER));
  mode->addSprite(frame);
  return frame;
}

HMPuzzleDecorator::HMPuzzleDecorator(ICallbackTarget* owner, Puzzle* puzzle)
    : PuzzleListener(puzzle), GameModeListener(puzzle), SuspendableModeListener(puzzle), m_pOwner(owner) {
  QTRACE();
  puzzle->addGameModeListener(this);
  puzzle->addSuspendableModeListener(this);
  puzzle->addInputHandler(this);
  String script = puzzle->getScriptName();
  for (const char* name : kCloudScripts)
    if (script == name) m_bClouds = true;
}

HMPuzzleDecorator::~HMPuzzleDecorator() {
  QTRACE();
  if (m_pSkip && m_pPuzzle) m_pSkip->detach();
  if (m_pPuzzle) m_pPuzzle->removeInputHandler(this);
  for (int i = 0; i < m_lCloudEmitters.size(); ++i)
    if (m_pPuzzle) m_pPuzzle->removeUpdateTarget(m_lCloudEmitters[i].get());
}

// --- phases

void HMPuzzleDecorator::phaseChanged(Phase* oldPhase, Phase* newPhase) {
  QTRACE();
  if (dynamic_cast<PhaseInit*>(newPhase)) {
    setupInit();
  } else if (dynamic_cast<PhaseEnding*>(newPhase)) {
    const bool solved = m_pSkip && !m_pSkip->wasTaken();
    const bool skipped = m_pSkip && m_pSkip->wasTaken();
    if (m_pSkip) m_pSkip->end();
    hideButton(m_pCloseButton);
    if (solved || skipped) {
      // The ending waits for the plate to be seen (the plate first: its
      // picture may be missing, and then nothing is made to wait on it).
      SmartPtr<Sprite> plate = solvedplate::show(m_pPuzzle, solved ? solvedplate::IMAGE : solvedplate::SKIPPED_IMAGE);
      SCQueue* q = new SCQueue();
      q->add(new SCDelay(solvedplate::HOLD_SECONDS));
      q->add(new SCCallback(this, ID_PLATE_SEEN, 0));
      plate->addController(q);
    } else {
      m_pPuzzle->phaseCompleted(this);
    }
  } else if (dynamic_cast<PhaseClose*>(newPhase)) {
    onCallback(ID_CLOSING, 0);
  } else {
    PuzzleListener::phaseChanged(oldPhase, newPhase);
  }
}

void HMPuzzleDecorator::setupInit() {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  m_pFrame = addFrame(m_pPuzzle);
  m_pDimmer = new Sprite(app->createImage(100, 100, false), 0, 0, DIMMER_LAYER);
  m_pDimmer->setScaleXY(11.0f, 8.0f);
  m_pDimmer->setAlpha(0.0f);
  m_pPuzzle->addSprite(m_pDimmer);
  m_bInitPending = true;
  m_pSkip.reset(new PuzzleSkip(m_pPuzzle, 0, m_sSkipKey));

  m_pCloseButton = new CustomButton(ID_CLOSE, "interface_zoomin_close_normal", "interface_zoomin_close_pressed",
                                    "interface_zoomin_close_highlight", "interface_zoomin_close_normal");
  m_pCloseButton->setLayer(10071);
  m_pCloseButton->setPositionInts(875, 26);
  m_pPuzzle->addControl(m_pCloseButton);
  m_pCloseButton->setEnabled(false);
  m_pCloseButton->setVisible(false);
  m_pCloseButton->setCallbackTarget(this);

  const String script = m_pPuzzle->getScriptName();
  // The first line is the puzzle's instruction, else its title's rule.
  m_pHints[0] = puzzlebar::show(m_pPuzzle, script, m_bUnderHeading);
  const Rect box = puzzlebar::lineBox(m_bUnderHeading);
  for (int i = 1; i <= HINT_COUNT; ++i) {
    String key = script + String::format("_hint%d", i);
    m_pHints[i] = new TextArea("HM::PuzzleHint", app->getString(key.getChars()), box.getWidth() - 2 * kHintInset,
                               box.getHeight());
    m_pHints[i]->setLayer(puzzlebar::LAYER + i);
    m_pHints[i]->setPositionInts(box.left + kHintInset, box.top);
    m_pPuzzle->addSprite(m_pHints[i]);
    m_pHints[i]->setAlpha(0.0f);
  }
  m_nHintsUsed = 0;
}

// --- opening

void HMPuzzleDecorator::onActivateEvent() {
  QTRACE();
  const float d = getOpeningSeconds();
  // Only what lies on the panel grows with it, cut at the panel's edge;
  // the texts in the bar below it stay in their place.
  struct Cut {
    SmartPtr<Sprite> sprite;
    SmartPtr<Image> whole;
    Point place;
    float alpha;
    int controllers;
  };
  std::vector<Cut> cuts;
  List<SmartPtr<Sprite>> all = getGrowSprites(), sprites;
  for (int i = 0; i < all.size(); ++i) {
    const SmartPtr<Sprite>& s = all[i];
    SmartPtr<Image> part = s->getImage();
    if (m_pFrame && part && s->isVisible()) part = partOnPanel(s, m_pFrame->getDrawnBounds());
    if (!part && s->getImage()) continue;
    sprites.add(s);
    if (part == s->getImage()) continue;
    cuts.push_back({s, s->getImage(), s->getPosition(), s->getAlpha(), s->getControllerCount()});
    s->setImage(part);
  }
  growBounceSpritesWithFade(sprites, kPivot, 0.25f, 1.0f, 0.25f, 1.0f, d);
  // Once grown, the whole picture again.
  for (const Cut& c : cuts) {
    const int n = c.sprite->getControllerCount();
    auto* grow = n > c.controllers ? dynamic_cast<SCQueue*>(c.sprite->getController(n - 1)) : nullptr;
    if (grow)
      grow->add(new SCSetImage(c.whole, c.place, c.alpha));
    else
      c.sprite->setImage(c.whole);
  }
  if (m_pDimmer) {
    m_pDimmer->finishControllers();
    m_pDimmer->addController(fade(m_pDimmer->getAlpha(), DIMMED_ALPHA, d));
  }
  playSampleByName("pop_up_open", false, -1);
  makeAnimTimer(d, ID_OPENED);
  if (m_bClouds && m_lCloudEmitters.isEmpty()) {
    for (const CloudEmitter& c : kClouds) {
      SmartPtr<ParticleEmitter> e(new ParticleEmitter(m_pPuzzle));
      e->loadEmitter(c.file);
      e->setLayer(-1);
      e->setPositionXY(c.x, c.y);
      m_lCloudEmitters.add(e);
      m_pPuzzle->addUpdateTarget(e.get());
    }
  }
}

void HMPuzzleDecorator::makeAnimTimer(float seconds, int id) {
  dropAnimTimer();
  m_pAnimTimer = new Timer(seconds, 0);
  m_pAnimTimer->setCallback(this, id, 0);
  m_pPuzzle->addUpdateTarget(m_pAnimTimer.get());
}

void HMPuzzleDecorator::dropAnimTimer() {
  if (m_pAnimTimer) m_pPuzzle->removeUpdateTarget(m_pAnimTimer.get());
}

void HMPuzzleDecorator::onOpened() {
  QTRACE();
  setContext("HMHourglass", false);
  cursorStatus(true);
  dropAnimTimer();
  if (m_pSkip) m_pSkip->show();
  if (m_pCloseButton) {
    m_pCloseButton->setVisible(true);
    m_pCloseButton->setEnabled(true);
  }
  if (m_bInitPending) {
    m_bInitPending = false;
    m_pPuzzle->phaseCompleted(this);
  }
}

// --- closing

void HMPuzzleDecorator::hideButton(const SmartPtr<CustomButton>& button) {
  if (!button) return;
  button->setEnabled(false);
  button->setVisible(false);
}

void HMPuzzleDecorator::startClosing() {
  QTRACE();
  if (m_pSkip) m_pSkip->pause();
  GameApp* app = GameApp::getInstance();
  m_lGrowSprites = getGrowSprites();
  m_pPuzzle->removeSprites(m_lGrowSprites);
  // The HUD stays over the closing panel as over the puzzle, all of it
  // alike: the copies, in their order, and the shade go under its lowest
  // layer when some lie over it.
  int hudLayer = std::numeric_limits<int>::max();
  const List<SmartPtr<Sprite>> left = m_pPuzzle->getSprites();
  for (int i = 0; i < left.size(); ++i)
    if (puzzlehud::holds(left[i])) hudLayer = std::min(hudLayer, left[i]->getLayer());
  std::vector<int> layers;
  for (int i = 0; i < m_lGrowSprites.size(); ++i) layers.push_back(m_lGrowSprites[i]->getLayer());
  std::sort(layers.begin(), layers.end());
  layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
  const bool under = !layers.empty() && hudLayer < std::numeric_limits<int>::max() && layers.back() + 1 >= hudLayer;
  auto layerOf = [&](int layer) {
    if (!under) return layer;
    const int rank = static_cast<int>(std::lower_bound(layers.begin(), layers.end(), layer) - layers.begin());
    return hudLayer - 1 - static_cast<int>(layers.size()) + rank;
  };
  for (int i = 0; i < m_lGrowSprites.size(); ++i) {
    SmartPtr<Sprite> copy = m_lGrowSprites[i]->clone();
    copy->setLayer(layerOf(m_lGrowSprites[i]->getLayer()));
    m_pPuzzle->addSprite(copy);
    m_lCloneSprites.add(copy);
    copy->finishControllers();
  }
  // Only what lies on the panel shrinks with it, cut at the panel's edge;
  // the texts in the bar below it go at once.
  const int frameAt = m_pFrame ? m_lGrowSprites.indexOf(m_pFrame) : -1;
  const Rect panel = frameAt >= 0 ? m_lCloneSprites[frameAt]->getDrawnBounds() : Rect();
  // The copies keep their alphas, so what covers another (the backdrop the
  // room, the plate the board) still covers it; a shade over them all
  // darkens the shrinking panel as one.
  int top = FRAME_LAYER;
  for (int i = 0; i < m_lCloneSprites.size(); ++i) top = std::max(top, m_lCloneSprites[i]->getLayer());
  const Rect shaded = frameAt >= 0 ? panel : Rect(0, 0, app->getScreenWidth(), app->getScreenHeight());
  SmartPtr<Image> black = app->createImage(shaded.getWidth(), shaded.getHeight(), false);
  black->fill(Color(0, 0, 0, 255));
  // Over the topmost copy; a copy at the last layer shares it, the shade
  // drawn after it.
  const int shadeLayer = under ? hudLayer - 1 : top < std::numeric_limits<int>::max() ? top + 1 : top;
  SmartPtr<Sprite> shade(new Sprite(black, shaded.left, shaded.top, shadeLayer));
  shade->setAlpha(0.0f);
  m_pPuzzle->addSprite(shade);
  m_lCloneSprites.add(shade);
  for (int i = 0; i < m_lCloneSprites.size(); ++i) {
    SmartPtr<Sprite> copy = m_lCloneSprites[i];
    if (copy != shade && (!copy->isVisible() || !copy->getImage())) continue;
    SmartPtr<Image> part = frameAt >= 0 && copy != shade ? partOnPanel(copy, panel) : copy->getImage();
    if (!part) {
      copy->setVisible(false);
      continue;
    }
    copy->setImage(part->clone(false));
    copy->setAnchorPosition(kPivot, true);
    SCSet* set = new SCSet();
    set->add(new SCSinusoidScale(-0.5f, 1.0f, 1.0f / (4.0f * CLOSE_SECONDS), 1.5708f, CLOSE_SECONDS));
    if (copy == shade) set->add(new SCLinearFade(0.0f, CLOSED_SHADE, CLOSE_SECONDS, true));
    SCQueue* q = new SCQueue();
    q->add(set);
    copy->addController(q);
  }
  makeAnimTimer(CLOSE_SECONDS, ID_CLOSED);
  if (m_pDimmer) {
    m_pDimmer->finishControllers();
    m_pDimmer->addController(fade(m_pDimmer->getAlpha(), 0.0f, CLOSE_SECONDS));
  }
  if (m_bClouds && !m_lCloudEmitters.isEmpty()) {
    m_lTmpParticles.clear();
    for (int i = 0; i < m_lCloudEmitters.size(); ++i) {
      m_pPuzzle->removeUpdateTarget(m_lCloudEmitters[i].get());
      m_lTmpParticles.addAll(m_lCloudEmitters[i]->detachParticles());
    }
    for (int i = 0; i < m_lTmpParticles.size(); ++i) {
      SmartPtr<Sprite> s = m_lTmpParticles[i]->getSprite();
      if (!s) continue;
      SCQueue* q = new SCQueue();
      q->add(new SCLinearFade(s->getAlpha(), 0.0f, CLOSE_SECONDS, true));
      q->add(new SCCallback(this, ID_CLOUD_FADED, reinterpret_cast<intptr_t>(m_lTmpParticles[i].get())));
      q->add(new SCRemove());
      s->addController(q);
    }
  }
}

void HMPuzzleDecorator::onClosed() {
  QTRACE();
  dropAnimTimer();
  m_pPuzzle->removeSprites(m_lCloneSprites);
  m_lCloneSprites.clear();
  m_pPuzzle->addSprites(m_lGrowSprites);
  m_lGrowSprites.clear();
  if (m_bClosedByPlayer) {
    m_bClosedByPlayer = false;
    if (m_pOwner) m_pOwner->onCallback(ID_CLOSE, reinterpret_cast<intptr_t>(m_pPuzzle));
  } else {
    m_pPuzzle->phaseCompleted(this);
  }
}

void HMPuzzleDecorator::onCallback(int id, intptr_t value) {
  QTRACE();
  switch (id) {
    case ID_OPENED:
      onOpened();
      break;
    case ID_CLOSING:
      startClosing();
      break;
    case ID_CLOSED:
      onClosed();
      break;
    case ID_CLOUD_FADED: {
      SmartPtr<Particle> pParticle(reinterpret_cast<Particle*>(value));
      QASSERT(m_lTmpParticles.containsValue(pParticle));
      m_lTmpParticles.remove(pParticle);
      break;
    }
    case ID_PLATE_SEEN:
      m_pPuzzle->phaseCompleted(this);
      break;
    case ID_CLOSE:
      if (m_pSkip) m_pSkip->disable();
      hideButton(m_pCloseButton);
      m_bClosedByPlayer = true;
      onCallback(ID_CLOSING, 0);
      break;
    default:
      break;
  }
}

List<SmartPtr<Sprite>> HMPuzzleDecorator::getGrowSprites() {
  // All the puzzle shows grows and shrinks with it: its pieces and pictures,
  // what its module drew into the mode (a traced stroke), the texts and the
  // frame; not the dimmed scene round it, nor the decorator's buttons and
  // the skip's words under the pointer, nor the HUD over it (a mode over the
  // closing takes it away and back), nor the copies of a closing already
  // under way.
  List<SmartPtr<Sprite>> all = m_pPuzzle->getSprites();
  List<SmartPtr<Sprite>> out;
  for (int i = 0; i < all.size(); ++i) {
    const SmartPtr<Sprite>& s = all[i];
    const Sprite* p = s.get();
    const Tooltip* skipTip = m_pSkip && m_pSkip->getButton() ? m_pSkip->getButton()->getTooltip() : nullptr;
    const bool own = p == m_pDimmer.get() || p == m_pCloseButton.get() || (skipTip && p == skipTip->sprite.get()) ||
                     (m_pSkip && (p == m_pSkip->getButton().get() || p == m_pSkip->getFill().get() ||
                                  p == m_pSkip->getLabel().get()));
    if (!s->getOwnerMode() || own || m_lCloneSprites.containsValue(s) || puzzlehud::holds(s)) continue;
    out.add(s);
  }
  return out;
}

// --- hints

bool HMPuzzleDecorator::triggerHint() {
  QTRACE();
  // The HUD's button is off after the third; a late request shows nothing.
  if (m_nHintsUsed >= HINT_COUNT) return false;
  const int n = m_nHintsUsed;
  // One text at a time in the bar: the ones before are gone at once, the one
  // on show fades out from where it stands, and only then the next fades in.
  for (int i = 0; i < n; ++i)
    if (m_pHints[i]) m_pHints[i]->finishControllers();
  if (SmartPtr<TextArea> shown = m_pHints[n]) {
    const float alpha = shown->getAlpha();
    shown->finishControllers();
    shown->setAlpha(alpha);
    shown->addController(fade(alpha, 0.0f, HINT_SWAP_SECONDS));
  }
  if (SmartPtr<TextArea> next = m_pHints[n + 1]) {
    SCQueue* q = new SCQueue();
    q->add(new SCDelay(HINT_SWAP_SECONDS));
    q->add(new SCLinearFade(0.0f, 1.0f, HINT_SWAP_SECONDS, true));
    next->addController(q);
  }
  // The bees go to the end of the hint's words, not onto them.
  const Rect box = puzzlebar::lineBox(m_bUnderHeading);
  Point spot = box.getCenter();
  if (SmartPtr<TextArea> next = m_pHints[n + 1]) {
    const Rect words = next->getTextRect();
    spot = Point(box.left + kHintInset + words.right + 3 * kBeeRadius + 2,
                 box.top + (words.top + words.bottom) / 2.0f - kBeeSize / 2.0f);
  }
  puzzlehud::showHint(spot, kBeeRadius, kBeeScale);
  if (++m_nHintsUsed == HINT_COUNT) puzzlehud::setHintEnabled(false);
  return true;
}

// --- cursor

String HMPuzzleDecorator::cursorName() {
  SmartPtr<Object> root = m_pPuzzle->getRootObject();
  return root ? root->getString("/puzzle/mode/cursor", "") : String();
}

void HMPuzzleDecorator::cursorStatus(bool on) {
  QTRACE();
  HMCursorManager* cursors = getCursorManager();
  if (!cursors) return;
  const String name = cursorName();
  setContext("HMMenu", false);
  if (on) {
    if (name.length() > 0) {
      if (!cursors->hasContext(name.getChars()))
        cursors->addContext(name.getChars(), new ThemeCursorContext(7, name.getChars()));
      cursors->setContext(name.getChars(), true);
    } else {
      setContext("HMMenu", true);
    }
  } else if (name.length() > 0 && cursors->hasContext(name.getChars())) {
    cursors->removeContext(name.getChars());
  }
}

// --- mode events

void HMPuzzleDecorator::onBecomeTopEvent() {
  QTRACE();
  puzzlehud::showOverPuzzle(m_pPuzzle, m_nHintsUsed < HINT_COUNT);
  HMCursorManager* cursors = getCursorManager();
  if (cursors && !cursors->getContextOn("HMHourglass")) cursorStatus(true);
}

void HMPuzzleDecorator::onLosingTopEvent(GameMode*) { cursorStatus(false); }

void HMPuzzleDecorator::onSuspendEvent() { cursorStatus(false); }

void HMPuzzleDecorator::onEndModeEvent() {
  QTRACE();
  if (m_pAnimTimer && !m_pAnimTimer->isExpired()) onCallback(m_pAnimTimer->getCallbackId(), 0);
  List<SmartPtr<Particle>> fading = m_lTmpParticles;
  for (int i = 0; i < fading.size(); ++i)
    if (SmartPtr<Sprite> s = fading[i]->getSprite()) s->finishControllers();
  cursorStatus(false);
  puzzlehud::detach(m_pPuzzle);
}
