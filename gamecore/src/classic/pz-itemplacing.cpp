/*
 * Reads a script into a list of items, scatters their sprites unless the script keeps its own
 * positions, and judges the layout on every update and every drop. The dragger reports a drop
 * through onCallback, which snaps the sprite if there is a grid, refreshes the misplaced flags and
 * sends ID_SOLVED when none is set. The item list and the flags share one index, so they must grow
 * together. An update refreshes the pulses but does not end the puzzle.
 */
#include "classic/pz-itemplacing.h"

#include <qel2/error.h>
#include <qel2/trace.h>

#include "anim/appearancecontrollers.h"
#include "core/gameapp.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

const Color kWhite(255, 255, 255, 255);
const Color kPulseFrom(255, 150, 150, 255);
const Color kPulseTo(255, 170, 170, 255);
constexpr float kPulseSpeed = 3.0f;
// The largest snap cell side.
constexpr float kMaxCell = 10000.0f;

// Toward zero, held within the range of int whatever the script gave.
int truncated(float v) {
  // NaN is the value that differs from itself. Casting it, or a number beyond int, is undefined,
  // so those cases are answered before the cast.
  if (!(v == v)) return 0;
  if (v > 1e9f) return 1000000000;
  if (v < -1e9f) return -1000000000;
  return static_cast<int>(v);
}

}  // namespace

PuzzleItemPlacing::PuzzleItemPlacing(const List<String>& args) : PuzzleMode(TYPE_NAME) {
  QTRACE();
  if (!args.isEmpty()) m_sScriptName = args.get(0).lower();
}

PuzzleItemPlacing::~PuzzleItemPlacing() {
  // This list owns the records; the sprite's property is only a way back to the same record.
  for (int i = 0; i < m_lItems.size(); ++i) delete m_lItems[i];
}

SuspendableMode* PuzzleItemPlacing::create(const List<String>& args) { return new PuzzleItemPlacing(args); }

void PuzzleItemPlacing::onBeginMode() {
  QTRACE();
  PuzzleMode::onBeginMode();
  GameApp* app = GameApp::getInstance();
  // Set before the script is read, so that its area lines can replace the full screen.
  m_rcStartArea = m_rcDragArea = Rect(0, 0, app->getScreenWidth(), app->getScreenHeight());
  readScript(m_sScriptName.getChars(), nullptr);
  m_lItemSprites.clear();
  for (int i = 0; i < m_lItems.size(); ++i) m_lItemSprites.add(m_lItems[i]->pSprite);
  // Loose crates keep off the tray.
  List<Rect> tray;
  // A play area without width or height is not handed on as an obstacle.
  if (m_rcPlayArea.right > m_rcPlayArea.left && m_rcPlayArea.bottom > m_rcPlayArea.top) tray.add(m_rcPlayArea);
  if (!m_bUseItemPosition) scatterSpritesClearOf(m_lItemSprites, m_rcStartArea, SCATTER_TRIES, tray);
  for (int i = 0; i < m_lItemSprites.size(); ++i) addSprite(m_lItemSprites[i]);
  // Judges the starting layout at once, so the pulses need not wait for the first update.
  validate();
}

Rect PuzzleItemPlacing::readArea(const List<String>& tokens) const {
  Rect r(intAt(tokens, 1), intAt(tokens, 2),
         intAt(tokens, 3), intAt(tokens, 4), true);
  // The offset is cut to whole pixels: 10.7 moves the rectangle by 10.
  r.offset(static_cast<int>(m_ptOffset.x), static_cast<int>(m_ptOffset.y));
  return r;
}

namespace {
// The keywords this kind reads besides the shared ones; every other line
// goes to the base.
const char* const kPuzzleItemPlacingKeywords[] = {"playarea", "startarea", "dragarea", "useitemposition", "item",
                                                  "sfxitempick", "sfxitemrelease", "validareabackground", "snapgrid",
                                                  "snapoffset", "maxtransparentalpha", nullptr};
}  // namespace

List<String> PuzzleItemPlacing::getKeywords() { return wordList(kPuzzleItemPlacingKeywords); }

bool PuzzleItemPlacing::processLine(ScriptReaderContext* context, List<String>& tokens,
                                    Qel::TokenFileReader* reader) {
  QTRACE();
  // While the context holds a template the line goes straight to ScriptReader, so no keyword below
  // acts on it.
  if (context && context->m_pSRTemplate) return ScriptReader::processLine(context, tokens, reader);
  // Token 0 is the keyword, so the getters called without an index start at 1.
  m_iSRToken = 1;
  const String command = tokens.isEmpty() ? String() : tokens.get(0).lower();
  if (!isListed(kPuzzleItemPlacingKeywords, command)) return PuzzleMode::processLine(context, tokens, reader);

  if (command == "playarea" || command == "startarea" || command == "dragarea") {
    requireTokens(tokens, 5);
    const Rect r = readArea(tokens);
    if (command == "playarea")
      m_rcPlayArea = r;
    else if (command == "startarea")
      m_rcStartArea = r;
    else
      m_rcDragArea = r;
    return true;
  }
  if (command == "useitemposition") {
    requireTokens(tokens, 2);
    m_bUseItemPosition = getBool(tokens, 1);
    return true;
  }
  if (command == "item") {
    requireTokens(tokens, 2);
    IPItem* item = new IPItem();
    // Items stack in script order: the first gets layer 12, the second 13.
    const int layer = ITEM_LAYER + m_lItems.size();
    // Listed before its picture is loaded, so the destructor frees the record even if loading
    // throws.
    m_lItems.add(item);
    item->pSprite = new Sprite(getString(tokens, 1, true).getChars(), m_ptOffset, layer);
    item->pSprite->setProperty(ITEM_PROPERTY, item);
    // A position needs both numbers; with only x given, the item stays at the offset.
    if (tokens.size() >= 4) {
      const int x = getInt(tokens);
      const int y = getInt(tokens);
      item->pSprite->setPosition(m_ptOffset + Point(static_cast<float>(x), static_cast<float>(y)));
    }
    m_pSpriteDragger->addDraggable(SmartPtr<Draggable>(new Draggable(item->pSprite, DRAG_LAYER, false)));
    // One flag for each item at the same index; validate writes them by item index.
    m_lMisplaced.add(true);
    return true;
  }
  if (command == "sfxitempick" || command == "sfxitemrelease") {
    requireTokens(tokens, 2);
    SmartPtr<SoundSample> sample(new SoundSample(getString(tokens, 1, true).getChars()));
    if (command == "sfxitempick")
      m_pSpriteDragger->setPickSample(sample);
    else
      m_pSpriteDragger->setDropSample(sample);
    return true;
  }
  if (command == "validareabackground") {
    if (m_lBackgrounds.isEmpty()) QTHROW(Qel::FatalErrorException, "ItemPlacing : ValidAreaBackground before any Background");
    // Takes the background added last so far, so the place of this line in the script matters.
    m_pSpriteDragger->setDragArea(m_lBackgrounds.getTail()->getBounds());
    return true;
  }
  if (command == "snapgrid") {
    requireTokens(tokens, 7);
    SmartPtr<Grid> grid(new Grid());
    grid->columns = getInt(tokens);
    grid->rows = getInt(tokens);
    grid->cellWidth = getFloat(tokens);
    grid->cellHeight = getFloat(tokens);
    grid->origin = getPoint(tokens) + m_ptOffset;
    if (tokens.size() > 7) grid->cellOffset = getPoint(tokens);
    // The snap divides by the cell size.
    if (!(grid->cellWidth > 0.0f && grid->cellWidth <= kMaxCell) ||
        !(grid->cellHeight > 0.0f && grid->cellHeight <= kMaxCell))
      QTHROWF(Qel::FatalErrorException, "ItemPlacing : bad snap cell size %g x %g",
              static_cast<double>(grid->cellWidth), static_cast<double>(grid->cellHeight));
    // Reached only with both cell sides above 0 and at most 10000. The negated tests also turn
    // away NaN, so a rejected grid never becomes the active one.
    m_pSnapGrid = grid;
    return true;
  }
  if (command == "snapoffset") {
    requireTokens(tokens, 3);
    if (m_lItems.isEmpty()) QTHROW(Qel::FatalErrorException, "SnapOffset must be applied to an item");
    m_lItems.getTail()->ptSnapOffset = getPoint(tokens);
    return true;
  }
  if (command == "maxtransparentalpha") {
    requireTokens(tokens, 2);
    m_nMaxTransparentAlpha = getInt(tokens);
    return true;
  }
  return PuzzleMode::processLine(context, tokens, reader);
}

// Clears all flags, sets them by two tests, lying inside the play area and colliding in pairs, and
// only then adjusts the pulses, so that a flag is final before it is acted on.
void PuzzleItemPlacing::validate() {
  QTRACE();
  const int n = m_lItems.size();
  for (int i = 0; i < n; ++i) m_lMisplaced[i] = false;
  for (int i = 0; i < n; ++i) {
    const Rect bounds = m_lItems[i]->pSprite->getBounds();
    // The cut equals the bounds only when the whole item is inside: one spanning 90 to 110 in an
    // area ending at 100 is cut to 90 to 100 and so is misplaced.
    if (!(m_rcPlayArea.intersect(bounds) == bounds)) m_lMisplaced[i] = true;
  }
  for (int i = 0; i < n; ++i)
    for (int k = i + 1; k < n; ++k)
      if (m_lItems[i]->pSprite->collidesWith(m_lItems[k]->pSprite, m_nMaxTransparentAlpha, COLLISION_CELL))
        m_lMisplaced[i] = m_lMisplaced[k] = true;
  // The controller count tells whether the pulse is on. It is added only to a sprite without
  // controllers, so calling this every frame does not stack pulses, and white is restored once the
  // pulse is gone.
  for (int i = 0; i < n; ++i) {
    SmartPtr<Sprite> sprite = m_lItems[i]->pSprite;
    if (m_lMisplaced[i] && sprite->getControllerCount() == 0) {
      sprite->addController(new SCPulseColor(kPulseFrom, kPulseTo, kPulseSpeed));
    } else if (!m_lMisplaced[i] && sprite->getControllerCount() == 1) {
      sprite->removeController(sprite->getController(0));
      sprite->setTint(kWhite);
    }
  }
}

void PuzzleItemPlacing::snap(const SmartPtr<Sprite>& sprite) {
  QTRACE();
  const Grid& grid = *m_pSnapGrid;
  const Rect b = sprite->getBounds();
  // Half a cell is added so that cutting the fraction picks the nearest cell. With origin 100,
  // cell width 50 and left edge 130, p.x is 155, the column is 1 and its centre 175, so the sprite
  // moves 20 to a left edge of 150.
  const Point p(static_cast<float>(b.left) + grid.cellWidth / 2.0f, static_cast<float>(b.top) + grid.cellHeight / 2.0f);
  const int column = truncated((p.x - grid.origin.x) / grid.cellWidth);
  const int row = truncated((p.y - grid.origin.y) / grid.cellHeight);
  if (column >= 0 && column < grid.columns && row >= 0 && row < grid.rows) {
    const Point c = grid.origin + Point(static_cast<float>(column) * grid.cellWidth + grid.cellWidth / 2.0f,
                                        static_cast<float>(row) * grid.cellHeight + grid.cellHeight / 2.0f);
    IPItem* item = static_cast<IPItem*>(sprite->getProperty(ITEM_PROPERTY));
    sprite->setPosition(sprite->getPosition() + (c - p) + item->ptSnapOffset);
  }
  // Needed even when no cell was in range, because the drop itself moved the item.
  validate();
}

bool PuzzleItemPlacing::onMouseButtonDown(int button, int x, int y) {
  QTRACE();
  if (!m_pSpriteDragger->isDragging() && !m_bEnded) m_pSpriteDragger->onMouseButtonDown(button, x, y);
  return true;
}

bool PuzzleItemPlacing::onMouseMove(int x, int y) {
  QTRACE();
  m_pSpriteDragger->onMouseMove(x, y);
  return true;
}

bool PuzzleItemPlacing::onMouseButtonUp(int button, int x, int y) {
  QTRACE();
  // A click meant for the end display is used up there and does not reach the dragger.
  if (passEndDisplayClick(button, x, y)) return true;
  if (m_pSpriteDragger->isDragging()) m_pSpriteDragger->onMouseButtonUp(button, x, y);
  return true;
}

void PuzzleItemPlacing::onUpdate(float dt) {
  QTRACE();
  PuzzleMode::onUpdate(dt);
  validate();
}

void PuzzleItemPlacing::onCallback(int id, intptr_t value) {
  QTRACE();
  // The ID_SOLVED sent at the end of this method comes back in here and leaves by this branch to
  // the base class.
  if (id != SpriteDragger::CB_SD_DROP) {
    PuzzleMode::onCallback(id, value);
    return;
  }
  Draggable* dropped = reinterpret_cast<Draggable*>(value);
  // Judged on where the item lies now, not on the last frame.
  if (m_pSnapGrid && dropped && dropped->getSprite())
    snap(dropped->getSprite());
  else
    validate();
  for (int i = 0; i < m_lMisplaced.size(); ++i)
    if (m_lMisplaced[i]) return;
  onCallback(ID_SOLVED, 0);
}
