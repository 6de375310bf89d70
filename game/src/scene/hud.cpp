/*
 * Runs the strip along the bottom of the screen: a bar of item slots that slides by a vertical
 * offset, a hint meter, and clicks passed on to the mode underneath. setupUI builds the pictures,
 * and onUpdate then drives the bar's state each frame and places what slides with it. Timers,
 * buttons and finished fades report through onCallback, which changes the state or frees a slot. A
 * slot sits in an ordered list for drawing and in a table for lookup by name, and it leaves the
 * table before the list when its item is removed. The hooks at the end reach the current HUD
 * through one static pointer.
 */
#include "scene/hud.h"

#include "anim/appearancecontrollers.h"
#include "anim/effectcontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "hmcursormanager.h"
#include "hmprofile.h"
#include "hmtipmanager.h"
#include "hmtipmode.h"
#include "puzzles/puzzle.h"
#include "hmpuzzles/puzzlehud.h"
#include "platform/soundsample.h"
#include "qel2/error.h"
#include "scene/labelmanager.h"
#include "scene/scenemode.h"
#include "sceneplayseam.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

// Set by the createHUD hook and cleared by the deleteHUD hook or the destructor. The puzzle hooks
// can run while it is null, so each use there tests it first.
HUD* HUD::current = nullptr;

namespace {

// Pixels between the bar's up and down places. At kBarSpeed a full slide takes 115 / 300, about
// 0.38 seconds.
constexpr int kBarDrop = 115;
constexpr float kBarSpeed = 300.0f;
// Centre of the first visible slot with the bar up. The others follow at kSlotStep, so the seventh
// stands at 232 + 6 * 92 = 784.
constexpr int kSlotX = 232;
constexpr int kSlotY = 722;
constexpr int kSlotStep = 92;
// The slots' boxes on the bar's picture are 64 pixels high.
constexpr int kSlotHalfHeight = 32;
// Where slots scrolled out of view wait, off the screen. getSlotRect compares with this exact
// point to tell that a slot is out of view, so nothing else may be used to park a slot's picture.
const Point kParked(2000.0f, 2000.0f);
const Point kLabelParked(1995.0f, 2010.0f);

// Sprite property keys. The first holds a plain integer in the pointer itself; the second holds a
// real pointer to the slot's m_sName and must be nulled before that slot is deleted.
const char* const kOff2Inv = "Off2Inv";
const char* const kItemId = "item_id";

int offsetOf(Sprite* sprite) {
  return sprite->hasProperty(kOff2Inv) ? static_cast<int>(reinterpret_cast<intptr_t>(sprite->getProperty(kOff2Inv)))
                                       : 0;
}

SmartPtr<Sprite> addArt(HUD* hud, const char* name, int x, int y, int layer) {
  SmartPtr<Sprite> sprite(new Sprite(name, x, y, layer));
  hud->addSprite(sprite);
  return sprite;
}

SmartPtr<CustomButton> addButton(HUD* hud, int id, const char* base, int layer) {
  SmartPtr<CustomButton> button(new CustomButton(id, base));
  hud->addControl(button);
  button->setLayer(layer);
  return button;
}

}  // namespace

bool ClickSprite::onMouseButtonUp(int) { return false; }

HUD::HUD()
    : LightweightMode(nullptr),
      m_nBarState(BAR_SHOWN),
      m_nScroll(0),
      m_hItems(97),
      m_pHint(new Hint()),
      m_pSceneMode(nullptr),
      m_bLocked(false) {
  QTRACE();
  // onUpdate advances this only while the bar is fully shown, and moveInventory restarts it, so
  // each showing of the bar gets a whole second before CB_HIDE.
  m_pHideTimer = new Timer(1.0f, 0);
  m_pHideTimer->setCallback(this, CB_HIDE, 0);
}

HUD::~HUD() {
  QTRACE();
  // Taken off its mode first, while the hint meter that onDetached uses still exists.
  detach();
  for (int i = 0; i < m_lItems.size(); ++i) {
    HUDInvItem* slot = m_lItems[i];
    // Fading slots call back here.
    if (slot->m_pSprite) {
      slot->m_pSprite->clearControllers();
      // An HOItem can keep this sprite alive through its pSprite after the slot is gone. With the
      // property null, updateTooltip gives up instead of reading a freed name.
      slot->m_pSprite->setProperty(kItemId, nullptr);
    }
    if (slot->m_pLabel) slot->m_pLabel->clearControllers();
    if (slot->m_pPlate) slot->m_pPlate->clearControllers();
    delete slot;
  }
  m_lItems.clear();
  m_hItems.clear();
  delete m_pHint;
  m_pHint = nullptr;
  if (current == this) current = nullptr;
}

// A key pressed while something still covers the bar does not count as the player's next action.
// The key is never consumed here.
bool HUD::onKeyDown(int, int) {
  if (!isCovered()) m_bAwaitingAction = false;
  return false;
}

bool HUD::onMouseButtonDown(int button, int x, int y) {
  if (!isCovered()) m_bAwaitingAction = false;
  return LightweightMode::onMouseButtonDown(button, x, y);
}

// Builds the pictures once. What must travel with the bar goes through addInventorySprite, while
// plain addArt and addButton pieces stay put. Layers set the stacking: bag handle 11020, bar frame
// 11022, arrows and tab 11072, item pictures 11122.
void HUD::setupUI() {
  QTRACE();
  addArt(this, "interface_bg", 0, 0, 11011);
  addArt(this, "interface_frame_decoration", 0, 0, 11012);
  addArt(this, "interface_frame_hidden_object", 0, 0, 11124);
  addArt(this, "hud_clues", 0, 0, 11013);
  // Shows where the bag is while the bar is down: it lies where the pointer
  // brings the bar up, under the bar.
  m_pBagHandle = addArt(this, "hud_bag_handle", 0, 0, 11020);
  addButton(this, 3005, "interface_menu", 11126);
  addButton(this, 3006, "interface_map", 11125);

  m_pInventoryFrame = new ClickSprite();
  addInventorySprite(m_pInventoryFrame, 0);
  addControl(m_pInventoryFrame);
  m_pInventoryFrame->setImageByName("interface_frame_inventory");
  m_pInventoryFrame->setLayer(11022);
  m_nBarState = BAR_SHOWN;

  m_pLeftArrow = new CustomButton(CB_LEFT, "hud_arrow_1");
  addInventorySprite(m_pLeftArrow, 0);
  addControl(m_pLeftArrow);
  m_pLeftArrow->setLayer(11072);
  m_pRightArrow = new CustomButton(CB_RIGHT, "hud_arrow_2");
  addInventorySprite(m_pRightArrow, 0);
  addControl(m_pRightArrow);
  m_pRightArrow->setLayer(11072);
  m_nScroll = 0;
  // On the bar's top edge, clear of the zone that brings the bar up.
  m_pTasksTab = new CustomButton(CB_TASKS, "hud_tasks_tab");
  addInventorySprite(m_pTasksTab, 0);
  addControl(m_pTasksTab);
  m_pTasksTab->setLayer(11072);

  SmartPtr<Sprite> empty = addArt(this, "hud_moon_empty", 4, 616, 11136);
  SmartPtr<Sprite> mask = addArt(this, "moon_fill_mask", 14, 621, 11137);
  // The mask writes the stencil and the fill one layer above is tested against it, so the mask has
  // to stay on the lower layer or the fill would not be cut to the moon's shape.
  mask->setDrawMode(Sprite::DRAW_STENCIL_WRITE);
  SmartPtr<AnimSprite> fill(new AnimSprite("moon_fill.anim", Point(15.0f, 621.0f), 11138));
  addSprite(fill);
  fill->setStencilTest(true);
  fill->addController(new SCPlayAnimation(false, false));
  SmartPtr<Sprite> cover = addArt(this, "moon_cover", 14, 621, 11139);
  SmartPtr<CustomButton> hintButton = addButton(this, CB_HINT, "interface_hint", 11014);
  // A clone is used because its insertion point is moved to the middle, which must not shift other
  // users of the same image.
  SmartPtr<Image> glowImage = getApp()->getImage("moon_glow2")->clone(false);
  glowImage->alignInsPoint(Image::ALIGN_DATA | Image::ALIGN_VCENTER | Image::ALIGN_HCENTER);
  Point centre = empty->getContentBounds().getCenter();
  SmartPtr<Sprite> glow(new Sprite(glowImage, Point(centre.x, centre.y - 4.0f), 11141));
  addSprite(glow);
  SmartPtr<Sprite> full = addArt(this, "hud_moon_normal", 4, 616, 11140);

  // The meter gets all of its pieces before setup() is called on it.
  m_pHint->setEmptySprite(empty);
  m_pHint->setFillSprite(fill);
  m_pHint->setCoverSprite(cover);
  m_pHint->setButton(hintButton);
  m_pHint->setGlowSprite(glow);
  m_pHint->setFullSprite(full);
  m_pHint->setup();
}

void HUD::onAttached() {
  QTRACE();
  updateTooltips();
  m_pHint->sayWhetherHintsAreUsed();
  GameMode* parent = getParentMode();
  // A puzzle writes in the panel and has no use for the bag.
  const bool scene = dynamic_cast<SceneMode*>(parent) != nullptr;
  if (m_pTasksTab) m_pTasksTab->setVisible(scene);
  showBagHandle();
  // The emitter is built for the mode now underneath, so each attachment makes a new one and
  // onDetached drops it. A rate of zero keeps it quiet at first.
  SmartPtr<ParticleEmitter> bees(new ParticleEmitter(parent));
  // The effect file may be missing from a pack: the bees then stay away.
  if (getApp()->hasResource("bees.emitter")) bees->loadEmitter("bees.emitter");
  bees->setLayer(11143);
  bees->setEmissionRate(0.0f);
  m_pHint->setEmitter(bees);
}

void HUD::showBagHandle() {
  // Only once the bar is all the way down: the tab sliding past it would
  // otherwise show its word over the handle's.
  if (m_pBagHandle)
    m_pBagHandle->setVisible(dynamic_cast<SceneMode*>(getParentMode()) && m_ptOffset.y >= static_cast<float>(kBarDrop));
}

void HUD::onDetached() { m_pHint->setEmitter(SmartPtr<ParticleEmitter>()); }

void HUD::setSceneMode(SceneMode* scene) {
  // The old scene's list must be freed before the pointer changes, since keepTaskListClear only
  // reaches the current scene and would leave the old rows cut off. A null scene is accepted and
  // simply leaves no list to adjust.
  if (m_pSceneMode && m_pSceneMode != scene && m_pSceneMode->getShownList())
    m_pSceneMode->getShownList()->setFloor(KLLabelManager::NO_FLOOR);
  m_pSceneMode = scene;
  // A click kept for the scene left goes nowhere.
  m_bClickHeld = false;
  keepTaskListClear();
}

void HUD::keepTaskListClear() {
  // Each row of the task list the bar reaches goes out of sight whole.
  if (!m_pSceneMode || !m_pSceneMode->getShownList() || !m_pInventoryFrame) return;
  // Measured from where the bar is drawn now, so the floor follows the slide frame by frame.
  // Smaller y is higher: a bar top at 690 with a visible tab at 660 gives a floor of 660.
  const Rect bar = m_pInventoryFrame->getDrawnBounds();
  int top = bar.getHeight() > 0 ? bar.top : KLLabelManager::NO_FLOOR;
  // The tab rides above the bar.
  if (m_pTasksTab && m_pTasksTab->isVisible()) {
    const Rect tab = m_pTasksTab->getDrawnBounds();
    if (tab.getHeight() > 0 && tab.top < top) top = tab.top;
  }
  m_pSceneMode->getShownList()->setFloor(top);
}

// Membership of m_lSlidingSprites is what makes a sprite count as part of the bar in pointerOnBar
// and makes getShownTop undo its slide. Whatever is added here must also be taken out of that list
// when it is removed, as deleteSlot does.
void HUD::addInventorySprite(SmartPtr<Sprite> sprite, int offsetY) {
  addSprite(sprite);
  m_lSlidingSprites.addHead(sprite);
  sprite->setProperty(kOff2Inv, reinterpret_cast<void*>(static_cast<intptr_t>(offsetY)));
}

// The order matters: the offset changes first, then sprites are placed from it, and only then are
// the task list, the handle and the pointer checked, because those read the positions just set.
// While locked, the offset stays as it is but placing still runs.
void HUD::onUpdate(float dt) {
  // A pointer that comes onto what shows of a bar going or gone down turns
  // it back up; one that sent it down from its tab leaves it first.
  const bool onBar = pointerOnBar();
  if (!onBar) m_bPointerMustLeave = false;
  if (!m_bLocked && onBar && !m_bPointerMustLeave && (m_nBarState == BAR_SLIDING_OUT || m_nBarState == BAR_HIDDEN))
    riseToPointer();
  if (!m_bLocked) {
    switch (m_nBarState) {
      case BAR_SHOWN:
        // It hides once the pointer has left it, not while a step shows it,
        // nor, once raised, while something is read over it; after that, its
        // second starts from the player's next action.
        if (m_bRaised && isCovered()) {
          m_pHideTimer->restart();
          m_bAwaitingAction = true;
          if (getApp()) m_ptAwaited = getApp()->getMousePoint();
        } else if (m_bAwaitingAction && getApp() && getApp()->getMousePoint() != m_ptAwaited) {
          m_bAwaitingAction = false;
        }
        if (!m_bShownForStep && !m_bAwaitingAction) m_pHideTimer->advance(dt);
        // The timer may have fired CB_HIDE just above and switched the state. The offset stays at
        // zero for this frame and the slide starts on the next.
        m_ptOffset = Point(0.0f, 0.0f);
        break;
      case BAR_HIDDEN:
        m_ptOffset = Point(0.0f, static_cast<float>(kBarDrop));
        break;
      case BAR_SLIDING_OUT:
        // At 60 frames a second this is 5 pixels a frame, so 115 pixels take 23 frames. The clamp
        // below keeps a long frame from carrying the bar past its resting place.
        m_ptOffset.y += kBarSpeed * dt;
        if (m_ptOffset.y >= kBarDrop) {
          m_ptOffset.y = static_cast<float>(kBarDrop);
          onCallback(CB_BAR_DONE, 0);
        }
        break;
      case BAR_SLIDING_IN:
        m_ptOffset.y -= kBarSpeed * dt;
        if (m_ptOffset.y <= 0.0f) {
          m_ptOffset.y = 0.0f;
          onCallback(CB_BAR_DONE, 0);
        }
        break;
      default:
        break;
    }
  }
  collapseItems();
  // Slots and their counts are missing here because collapseItems has already placed them. Entries
  // are null until setupUI has run.
  Sprite* fixed[] = {m_pInventoryFrame.get(), m_pLeftArrow.get(), m_pRightArrow.get(), m_pTasksTab.get()};
  for (Sprite* sprite : fixed)
    if (sprite) sprite->setPosition(Point(m_ptOffset.x, m_ptOffset.y + static_cast<float>(offsetOf(sprite))));
  keepTaskListClear();
  showBagHandle();
  // Asked again because the bar may have moved under a still pointer since the first test. A
  // pointer on the bar keeps it up and ends the stay given to it by a step.
  if (pointerOnBar()) {
    m_pHideTimer->restart();
    m_bShownForStep = false;
  }
  // Nor does it go while a thing taken from it is held.
  if (isHoldingBagItem()) m_pHideTimer->restart();
  m_pHint->onUpdate(dt);
  if (m_bClickHeld && (m_nBarState == BAR_SHOWN || m_bLocked)) releaseClick();
}

// Direction 1 is up, 0 is down, and anything else throws. The offset is left alone, so a turn in
// mid-slide goes on from where the bar is: from offset 60 it needs 0.2 seconds to come up. A bar
// already up passes through BAR_SLIDING_IN and is shown again at the next unlocked update.
void HUD::moveInventory(int direction, bool instant) {
  m_pHideTimer->restart();
  if (direction == 1)
    m_nBarState = BAR_SLIDING_IN;
  else if (direction == 0)
    m_nBarState = BAR_SLIDING_OUT;
  else
    QTHROWF(Qel::FatalErrorException, "Invalid movement direction %d", direction);
  // Up for a step until the pointer comes; down for good.
  m_bShownForStep = direction == 1;
  m_bRaised = direction == 1;
  // A click held for the bar is not given to a bar going down.
  if (direction == 0) m_bClickHeld = false;
  if (direction == 0) m_bAwaitingAction = false;
  // Only the state jumps to its end here; the offset follows at the next unlocked onUpdate.
  if (instant) onCallback(CB_BAR_DONE, 0);
}

void HUD::riseToPointer() {
  moveInventory(1, false);
  // moveInventory(1) marks the bar as shown for a step, which would stop the hide timer. Undoing
  // that lets the second run once the pointer is off the bar.
  m_bShownForStep = false;
}

bool HUD::onMouseMove(int x, int y) {
  if (y >= 734 && x >= 130 && x <= 885) {
    riseToPointer();
    return true;
  }
  return false;
}

// Takes a click aimed at the bar's resting place while the bar is still on its way, since the
// slots are not yet where the player expects them. A bar at rest or locked is refused, and the
// click is then left to the caller.
bool HUD::holdClick(int button, int x, int y) {
  if (m_bLocked || !m_pInventoryFrame || !getParentMode()) return false;
  const bool sliding = m_nBarState == BAR_SLIDING_OUT || m_nBarState == BAR_SLIDING_IN;
  if (!sliding || m_ptOffset.y <= 0.0f) return false;
  // Where the bar lies when up.
  Rect home = m_pInventoryFrame->getDrawnBounds();
  // Undoes the slide: a frame drawn with its top at 750 and an offset of 60 is tested as if its
  // top were at 690.
  home.offset(0, -static_cast<int>(m_ptOffset.y));
  if (!home.contains(x, y)) return false;
  m_bClickHeld = true;
  m_nHeldButton = button;
  m_ptHeldClick = Point(static_cast<float>(x), static_cast<float>(y));
  if (m_nBarState == BAR_SLIDING_OUT) riseToPointer();
  return true;
}

void HUD::releaseClick() {
  // Cleared before the scene is called, so the click is given once even if the scene's handling
  // leads back here. If another mode, such as a puzzle, is now underneath, the click is dropped.
  m_bClickHeld = false;
  if (!m_pSceneMode || getParentMode() != static_cast<GameMode*>(m_pSceneMode)) return;
  m_pSceneMode->onMouseButtonUp(m_nHeldButton, static_cast<int>(m_ptHeldClick.x), static_cast<int>(m_ptHeldClick.y));
}

// Brings scroll, arrows and slot positions into line with the list and the offset. It can be
// called after any change, and the callers that alter m_nScroll rely on it for the range check.
void HUD::collapseItems() {
  const int n = m_lItems.size();
  // With 10 items the largest scroll is 3. With 5 items this gives -2, which the next line lifts
  // to 0, so the two clamps must stay in this order.
  if (m_nScroll > n - VISIBLE_SLOTS) m_nScroll = n - VISIBLE_SLOTS;
  if (m_nScroll < 0) m_nScroll = 0;
  if (m_pLeftArrow) m_pLeftArrow->setEnabled(m_nScroll > 0);
  if (m_pRightArrow) m_pRightArrow->setEnabled(m_nScroll < n - VISIBLE_SLOTS);
  int x = static_cast<int>(m_ptOffset.x) + kSlotX;
  const int y = static_cast<int>(m_ptOffset.y) + kSlotY;
  const HUDInvItem* held = isHoldingBagItem() ? findItem(m_pSceneMode->getCurrentItem()->sName.getChars()) : nullptr;
  for (int i = 0; i < n; ++i) {
    HUDInvItem* slot = m_lItems[i];
    // createInvItem calls this before the new slot has a picture. Such a slot is passed over and
    // takes no room on the bar.
    if (!slot->m_pSprite) continue;
    // A thing on the pointer shows its slot dark until it is put back.
    slot->m_pSprite->setTint(slot == held ? outTint() : Color::White);
    // With a scroll of 2, items 2 to 8 are in view and item 2 stands at the first place. Items
    // outside the window are parked and do not move x on.
    if (i < m_nScroll || i >= m_nScroll + VISIBLE_SLOTS) {
      slot->m_pSprite->setPosition(kParked);
      if (slot->m_pLabel) slot->m_pLabel->setPosition(kLabelParked);
      if (slot->m_pPlate) slot->m_pPlate->setPosition(kLabelParked);
    } else {
      slot->m_pSprite->setPositionInts(x, y);
      placeCount(slot, x, y);
      x += kSlotStep;
    }
  }
}

void HUD::placeCount(HUDInvItem* slot, int x, int y) {
  if (!slot->m_pLabel) return;
  if (!slot->m_pPlate) {
    slot->m_pLabel->setPositionInts(x - 5, y + 10);
    return;
  }
  // The plate is placed before it is measured, since the letters are centred on its drawn bounds.
  // Letters 12 wide on a plate from 246 to 278 start at (246 + 278 - 12) / 2 = 256, leaving 10 on
  // each side.
  slot->m_pPlate->setPositionInts(x + PLATE_X, y + PLATE_Y);
  // The count's letters in the middle of its plate.
  const Rect plate = slot->m_pPlate->getDrawnBounds();
  SmartPtr<Image> text = slot->m_pLabel->getImage();
  const int w = text ? text->getWidth() : 0, h = text ? text->getHeight() : 0;
  slot->m_pLabel->setPositionInts((plate.left + plate.right - w) / 2, (plate.top + plate.bottom - h) / 2);
}

Rect HUD::getSlotRect(const char* name) const {
  const HUDInvItem* slot = findItem(name);
  if (!slot || !slot->m_pSprite) return Rect();
  const Point p = slot->m_pSprite->getPosition();
  if (p == kParked) return Rect();
  const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
  // A slot centred at (324, 722) gives 278 to 370 across and 690 to 754 down. Neighbouring cells
  // meet without a gap because the width equals kSlotStep.
  return Rect(x - kSlotStep / 2, y - kSlotHalfHeight, x + kSlotStep / 2, y + kSlotHalfHeight);
}

int HUD::getShownTop(int left, int right) {
  const int height = getApp() ? getApp()->getScreenHeight() : 768;
  int top = height;
  const List<SmartPtr<Sprite>> sprites = getSprites();
  for (int i = 0; i < sprites.size(); ++i) {
    Sprite* sprite = sprites[i].get();
    if (!sprite->isVisible()) continue;
    Rect r = sprite->getDrawnBounds();
    // Sliding pieces are measured as if the bar were up, so the answer does not change while it
    // moves. Parked ones stay off the screen even after this shift.
    if (m_lSlidingSprites.indexOf(sprites[i]) >= 0) r.offset(0, -static_cast<int>(m_ptOffset.y));
    // Parked slots lie off the screen.
    if (r.isEmpty() || r.right <= left || r.left >= right || r.top >= height) continue;
    if (r.top < top) top = r.top;
  }
  return top;
}

bool HUD::pointerOnBar() {
  if (!getApp() || !getParentMode()) return false;
  const Point p = getApp()->getMousePoint();
  // The frame, its arrows, its tab, its slots and their counts where they are.
  for (int i = 0; i < m_lSlidingSprites.size(); ++i) {
    Sprite* sprite = m_lSlidingSprites[i].get();
    if (sprite->isVisible() && sprite->hitTestContent(p)) return true;
  }
  return false;
}

// Mode 0 is the topmost, so finding the parent at 1 or deeper means something lies over it.
// Dialogues and messages belong to the scene itself and need the separate test; without a parent
// nothing counts as covered.
bool HUD::isCovered() {
  GameMode* parent = getParentMode();
  GameApp* app = getApp();
  if (!parent || !app) return false;
  // A mode above the one it is over (a tip, a question, a menu).
  for (int i = 1; i < app->getModeCount(); ++i)
    if (app->getMode(i) == parent) return true;
  // A dialogue or a message of the scene.
  return m_pSceneMode && static_cast<GameMode*>(m_pSceneMode) == parent &&
         (m_pSceneMode->getDialog() || m_pSceneMode->isMessageShowing());
}

bool HUD::isHoldingBagItem() const {
  if (!m_pSceneMode) return false;
  SmartPtr<HOItem> held = m_pSceneMode->getCurrentItem();
  return held && held->nClass == HO_INVENTORY;
}

HUDInvItem* HUD::findItem(const char* name) const {
  String key(name);
  return m_hItems.hasKey(key) ? m_hItems.get(key) : nullptr;
}

// Throws on a name already in the table, before anything is allocated. The new slot goes to the
// head of the list, so the newest item appears leftmost.
HUDInvItem* HUD::createInvItem(const char* name) {
  String key(name);
  if (m_hItems.hasKey(key)) QTHROW(Qel::FatalErrorException, "Item '" + key + "' already in inventory");
  auto* slot = new HUDInvItem();
  slot->m_sName = key;
  m_lItems.addHead(slot);
  m_hItems.set(key, slot);
  collapseItems();
  return slot;
}

void HUD::addInventoryItem(SmartPtr<HOItem> item, bool noFadeIn, bool pulse) {
  QTRACE();
  HUDInvItem* slot = createInvItem(item->sName.getChars());
  slot->m_pItem = item;
  const int frameY = m_pInventoryFrame ? static_cast<int>(m_pInventoryFrame->getPosition().y) : 0;
  // The x of 0 is only a start; collapseItems at the end of this method gives the real place.
  SmartPtr<Sprite> sprite(new Sprite(item->pIcon, 0, frameY + kSlotY, 11122));
  item->pSprite = sprite;
  slot->m_pSprite = sprite;
  addInventorySprite(sprite, kSlotY);
  addControl(sprite);
  // The slot's own name: it lives as long as the slot.
  sprite->setProperty(kItemId, &slot->m_sName);
  updateTooltip(sprite);
  // A bar that is up or coming up is kept up and its second restarted. One that is down or going
  // down stays that way, so adding an item does not by itself raise the bar.
  moveInventory(m_nBarState == BAR_SLIDING_IN || m_nBarState == BAR_SHOWN ? 1 : 0, false);
  if (!noFadeIn) sprite->addController(new SCLinearFade(0.0f, 1.0f, 1.0f, true));
  if (pulse) sprite->addController(new SCSinusoidScale(0.8f, 1.2f, 1.0f, 0.0f, 3.0f));
  collapseItems();
}

void HUD::removeInventoryItem(SmartPtr<HOItem> item) {
  QTRACE();
  String name = item->sName;
  if (!m_hItems.hasKey(name)) QTHROW(Qel::FatalErrorException, "Item '" + name + "' not in inventory");
  // The name leaves the table at once: the item may be taken again while
  // its old slot fades.
  HUDInvItem* slot = m_hItems.remove(name);
  slot->m_pItem = SmartPtr<HOItem>();
  item->pSprite = SmartPtr<Sprite>();
  // Only the picture's queue carries the callback, so one fade leads to one deleteSlot, which also
  // removes the count and plate. Until then the slot stays in m_lItems, keeping its place and
  // counting towards the scroll range.
  auto fadeOut = [&](const SmartPtr<Sprite>& sprite, bool callback) {
    SCQueue* queue = new SCQueue();
    queue->add(new SCLinearFade(1.0f, 0.0f, 1.0f, true));
    if (callback) queue->add(new SCCallback(this, CB_SLOT_FADED, reinterpret_cast<intptr_t>(slot)));
    sprite->addController(queue);
  };
  if (slot->m_pSprite) fadeOut(slot->m_pSprite, true);
  if (slot->m_pLabel) fadeOut(slot->m_pLabel, false);
  if (slot->m_pPlate) fadeOut(slot->m_pPlate, false);
  collapseItems();
}

void HUD::deleteSlot(HUDInvItem* slot) {
  // Compares the pointer alone, so a call for a slot already deleted ends here without touching
  // its memory.
  if (m_lItems.indexOf(slot) < 0) return;
  if (slot->m_pSprite) {
    slot->m_pSprite->setProperty(kItemId, nullptr);
    removeSprite(slot->m_pSprite);
    m_lSlidingSprites.remove(slot->m_pSprite);
  }
  Sprite* counts[] = {slot->m_pLabel.get(), slot->m_pPlate.get()};
  for (Sprite* count : counts) {
    if (!count) continue;
    SmartPtr<Sprite> held(count);
    removeSprite(held);
    m_lSlidingSprites.remove(held);
  }
  // The same name may by now belong to a newer slot, added while this one faded. Only an entry
  // that still points at this slot may be removed.
  if (m_hItems.hasKey(slot->m_sName) && m_hItems.get(slot->m_sName) == slot) m_hItems.remove(slot->m_sName);
  m_lItems.remove(slot);
  delete slot;
  collapseItems();
}

// The first count for an item creates its label, and its plate if that picture exists; later
// counts only change the text. An item not in the bar throws.
void HUD::updateInventoryItem(SmartPtr<HOItem> item, int count) {
  QTRACE();
  if (!m_hItems.hasKey(item->sName))
    QTHROW(Qel::FatalErrorException, "Item '" + item->sName + "' not in inventory");
  HUDInvItem* slot = m_hItems.get(item->sName);
  String text = String::format("x%d", count);
  if (!slot->m_pLabel) {
    Point p = slot->m_pSprite ? slot->m_pSprite->getPosition() : kParked;
    SmartPtr<Label> label(new Label(text, static_cast<int>(p.x) - 5, static_cast<int>(p.y) + 10, 11123));
    label->setFont("HM::InventoryMultiply");
    slot->m_pLabel = label;
    if (getApp()->imageExists("hud_count_plate")) {
      // Over the picture, under the letters.
      slot->m_pPlate = new Sprite("hud_count_plate", 0, 0, label->getLayer());
      // The plate takes the label's layer and the label moves up one: plate 11123, letters 11124.
      label->setLayer(label->getLayer() + 1);
      addInventorySprite(slot->m_pPlate, kSlotY);
      slot->m_pPlate->addController(new SCLinearFade(0.0f, 1.0f, 1.0f, true));
    }
    addInventorySprite(label, kSlotY);
    addControl(label);
    label->addController(new SCLinearFade(0.0f, 1.0f, 1.0f, true));
  } else {
    slot->m_pLabel->setText(text.getChars());
  }
  // The new text may be wider, as from x9 to x10, so the letters have to be centred again.
  collapseItems();
}

bool HUD::moveInvFirstPosition(const char* itemName) {
  HUDInvItem* slot = findItem(itemName);
  if (!slot) return false;
  const int index = m_lItems.indexOf(slot);
  // A swap, not a shift: the item that was first takes the vacated place and the others keep
  // theirs. The scroll is reset so that the moved item is in view.
  m_lItems.swap(0, index);
  m_nScroll = 0;
  collapseItems();
  return true;
}

void HUD::setLock(bool lock, int direction) {
  if (lock) {
    // A bar locked before still moves to the new place.
    m_bLocked = false;
    moveInventory(direction, true);
    // A zero-length update carries the new state into the offset and the sprites. It has to come
    // before m_bLocked is set, because a locked update leaves the offset alone.
    onUpdate(0.0f);
  }
  m_bLocked = lock;
}

bool HUD::containsPoint(const Point& p) {
  if (!getParentMode()) return false;
  return findSpriteAt(p, getSprites(), true, 25) != nullptr;
}

bool HUD::updateTooltip(SmartPtr<Sprite> sprite) {
  if (!sprite->hasProperty(kItemId)) return false;
  auto* name = static_cast<String*>(sprite->getProperty(kItemId));
  if (!name) return false;
  sprite->setTooltip(getApp()->getString(("Tooltip_" + *name).getChars()),
                     Point(Sprite::NO_TOOLTIP_POSITION, Sprite::NO_TOOLTIP_POSITION));
  return true;
}

void HUD::updateTooltips() {
  for (int i = 0; i < m_lItems.size(); ++i)
    if (m_lItems[i]->m_pSprite) updateTooltip(m_lItems[i]->m_pSprite);
}

void HUD::setupInventory(const List<SmartPtr<HOItem>>& items, const Qel::Hash<String, int>& counts) {
  QTRACE();
  // Filling the bar is no step: the bar stays as the player had it.
  const bool forStep = m_bShownForStep;
  for (int i = 0; i < items.size(); ++i) {
    SmartPtr<HOItem> item = items[i];
    if (!m_hItems.hasKey(item->sName)) addInventoryItem(item, false, false);
    // An item whose name already has a slot gets no new one, but this HOItem may be another object
    // for the same name, so it is linked to the slot's picture here. Filling the bar twice
    // therefore adds no duplicates.
    item->pSprite = m_hItems.get(item->sName)->m_pSprite;
    if (counts.hasKey(item->sName)) updateInventoryItem(item, counts.get(item->sName));
  }
  m_bShownForStep = forStep;
  m_nScroll = 0;
  collapseItems();
}

void HUD::onCallback(int id, intptr_t value) {
  QTRACE();
  switch (id) {
    case CB_BAR_DONE:
      // Any state other than sliding in ends as hidden, so moveInventory must set the direction
      // before this id is sent.
      m_nBarState = m_nBarState == BAR_SLIDING_IN ? BAR_SHOWN : BAR_HIDDEN;
      break;
    case CB_SLOT_FADED:
      deleteSlot(reinterpret_cast<HUDInvItem*>(value));
      break;
    case CB_HIDE:
      moveInventory(0, false);
      break;
    case CB_HINT:
      triggerHint();
      break;
    case CB_LEFT:
      // May reach -1 here; collapseItems brings it back into range, as it does for the step to the
      // right.
      --m_nScroll;
      collapseItems();
      break;
    case CB_RIGHT:
      ++m_nScroll;
      collapseItems();
      break;
    case CB_TASKS:
      // Only a still bar: the tab slides past a pointer waiting for the bag.
      if (m_bLocked || m_nBarState != BAR_SHOWN) break;
      moveInventory(0, false);
      // Read after the bar is sent down: with the pointer still on the tab, the next onUpdate
      // would otherwise turn the bar straight back up.
      m_bPointerMustLeave = pointerOnBar();
      break;
    default:
      // These four ids, with the menu and map buttons among them, go to the scene even when a
      // puzzle is the mode underneath. Other ids go to the parent mode, or nowhere when there is
      // none.
      if (m_pSceneMode && (id == 3005 || id == 3006 || id == 50000 || id == 50003))
        m_pSceneMode->onCallback(id, value);
      else if (GameMode* parent = getParentMode())
        parent->onCallback(id, value);
      break;
  }
}

void HUD::showHint(SmartPtr<HOItem> item) {
  if (!item->pSprite) return;
  Rect r = item->pSprite->getContentBounds();
  m_pHint->showHintAt(r.getCenter(), 50.0f);
}

void HUD::showHint(SmartPtr<Sprite> sprite) {
  Rect r = sprite->getContentBounds();
  // The radius follows the sprite: one 80 pixels high gets 40. An inventory item gets a fixed 50
  // instead.
  m_pHint->showHintAt(r.getCenter(), static_cast<float>(r.getHeight() / 2));
}

bool HUD::triggerHint() {
  QTRACE();
  if (!m_pHint->isEnabled()) return false;
  HMCursorManager* cursors = getCursorManager();
  if (cursors && cursors->getContextOn("HMHourglass")) return false;
  GameMode* parent = getParentMode();
  bool result = false;
  if (auto* scene = dynamic_cast<SceneMode*>(parent))
    result = scene->triggerHint();
  else if (auto* puzzle = dynamic_cast<Puzzle*>(parent))
    result = puzzle->triggerHint();
  else
    result = puzzlehud::triggerClassicHint(parent);
  // The meter is spent only when a hint was really given; a refusal leaves the charge as it was.
  if (result) m_pHint->used();
  return result;
}

bool HUD::onMouseButtonUp(int, int x, int y) {
  const Point p(static_cast<float>(x), static_cast<float>(y));
  // The handle of a bar that is down brings it up, as the pointer does.
  if (!m_bLocked && m_nBarState == BAR_HIDDEN && m_pBagHandle && m_pBagHandle->isVisible() &&
      m_pBagHandle->hitTestContent(p)) {
    riseToPointer();
    return true;
  }
  SmartPtr<AnimSprite> fill = m_pHint->getFillSprite();
  // A charged moon returns the result of the hint itself, so a click that gave no hint is reported
  // as not taken.
  if (fill && fill->hitTestPixels(p, 0) && m_pHint->isEnabled() && m_pHint->isCharged()) return triggerHint();
  // A puzzle that gives no hints (or none more) says so when its moon or
  // its greyed button is clicked.
  if (!m_pHint->isEnabled() && m_pHint->containsPoint(p) && getParentMode()) {
    GameApp* app = getApp();
    // A missing text shows its own key rather than failing.
    const char* text = app->hasString("HintNoneLeft") ? app->getString("HintNoneLeft") : "HintNoneLeft";
    playSampleByName("pop_up_open", false, -1);
    app->pushMode(new HMTipMode(text, nullptr));
    return true;
  }
  // The words follow the picture: only a meter seen filling up is said to
  // fill up (a full one, or one switched off, is not).
  if (m_pHint->containsPoint(p) && m_pHint->isFilling()) {
    HMProfile* profile = getCurrentProfile();
    HMTipManager* tips = profile ? profile->getTipManager() : nullptr;
    if (tips && !tips->isTipShown("TipHintRecharging")) tips->showTipOnce(true, "TipHintRecharging", nullptr);
  }
  // Also reached after the recharging tip, which does not take the click.
  return false;
}

// Hooks already filled are kept, so whoever registers first wins and calling this twice changes
// nothing.
void registerHUD() {
  ScenePlayHooks& hooks = getScenePlayHooks();
  if (!hooks.createHUD)
    hooks.createHUD = []() -> HUD* {
      HUD::current = new HUD();
      return HUD::current;
    };
  if (!hooks.deleteHUD)
    hooks.deleteHUD = [](HUD* hud) {
      // Cleared before the delete, so a hook called while the HUD is being taken apart finds none.
      if (HUD::current == hud) HUD::current = nullptr;
      delete hud;
    };
  registerPuzzleHUD();
}

// The lambdas look up HUD::current at each call and capture nothing, so they can be registered
// before any HUD exists and still work after one is replaced.
void registerPuzzleHUD() {
  PuzzleHudHooks& puzzle = getPuzzleHudHooks();
  if (!puzzle.attach)
    puzzle.attach = [](GameMode* mode) {
      if (HUD::current && mode) HUD::current->attach(mode);
    };
  // Only the mode it is over takes it off, before that mode's sprites go;
  // it goes back to the scene under the puzzle.
  if (!puzzle.detach) puzzle.detach = [](GameMode* mode) { SceneMode::handHUDDown(mode); };
  if (!puzzle.setHintTimes)
    puzzle.setHintTimes = [](const List<float>& seconds) {
      if (!HUD::current) return;
      List<int> times;
      // The cast drops the fraction: 2.7 seconds become 2.
      for (int i = 0; i < seconds.size(); ++i) times.add(static_cast<int>(seconds[i]));
      HUD::current->setHintTimes(times);
    };
  if (!puzzle.setHintEnabled)
    puzzle.setHintEnabled = [](bool enabled) {
      if (HUD::current) HUD::current->setHintEnabled(enabled);
    };
  if (!puzzle.setHintState)
    puzzle.setHintState = [](int usages, float percent) {
      if (HUD::current) HUD::current->setHintState(usages, percent);
    };
  if (!puzzle.holds)
    puzzle.holds = [](const SmartPtr<Sprite>& sprite) { return HUD::current && HUD::current->hasSprite(sprite); };
  if (!puzzle.showHint)
    puzzle.showHint = [](const Point& centre, float radius, float scale) {
      if (HUD::current) HUD::current->showHint(centre, radius, scale);
    };
}
