/*
 * Builds the overlay's boxes, portraits and texts and drives them from opening to the owner's
 * callback. setupUI cuts the text into lines, lets showNextPage build the first page, starts the
 * growth and arms the open timer. Both timers and the mouse lead to onCallback, where ID_ADVANCE
 * turns the page or calls close(). close() starts the shrinking and queues ID_CLOSED behind it,
 * which triggers the owner's callback. m_bReady, m_bClosing and m_bFinished keep these steps from
 * running early or twice.
 */
#include "hmdialog.h"

#include <cstdlib>
#include <utility>

#include "anim/appearancecontrollers.h"
#include "anim/effectcontrollers.h"
#include "core/gameapp.h"
#include "graphics/image.h"
#include "hmcursormanager.h"
#include "hmingamemenu.h"
#include "platform/soundsample.h"
#include "qel2/error.h"
#include "qel2/trace.h"
#include "ui/textarea.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

constexpr int kCanvasCentred = 36;
constexpr int kContentCentred = 100;

// Both points are offsets from the box's centre, to the portrait's centre and to the text's left
// edge. For a box at x 512 the right style gives 783 and 195, the left one 241 and 295.
struct Side {
  const char* box;
  const char* suffix;
  Point portrait;
  Point text;
};

const Side kSides[2] = {
    {"dialog_box_l", "_l", Point(-271.0f, 0.0f), Point(-217.0f, -26.0f)},
    {"dialog_box_r", "_r", Point(271.0f, 0.0f), Point(-317.0f, -26.0f)},
};

String trimLine(const String& s) { return s.trim(); }

// A page's first box is centred this far down at most, the next ones this
// far apart at least; every box keeps the margin from the screen's top and
// the gap from the next box.
constexpr int kFirstBoxY = 80;
constexpr int kBoxStep = 150;
constexpr int kScreenMargin = 8;
constexpr int kBoxGap = 10;
// A line's text is at least this high, and keeps this far from its box's
// top and bottom.
constexpr int kTextHeight = 60;
constexpr int kTextMargin = 20;
// The words asking for a click: their place inside the foot of the box,
// clear of its corner.
constexpr int kCueWidth = 260;
constexpr int kCueHeight = 22;
constexpr int kCueInset = 12;

}  // namespace

// Measures with the larger of the two box pictures, so one column fits either side. With pictures
// 150 high, 80 - 75 = 5 is above the margin of 8, so the first centre becomes 8 + 75 = 83 and the
// step 150 + 10 = 160. Without the pictures 80 and 150 stand.
void HMDialog::boxColumn(int& firstY, int& step, GameMode* over) {
  GameApp* app = GameApp::getInstance();
  int width = 0, height = 0;
  for (const Side& side : kSides) {
    if (!app->imageExists(side.box)) continue;
    const Rect data = app->getImage(side.box)->getDataRect();
    if (data.getHeight() > height) height = data.getHeight();
    if (data.getWidth() > width) width = data.getWidth();
  }
  firstY = kFirstBoxY;
  int top = kScreenMargin;
  Qel::List<Rect> keepClear;
  // A null or ordinary mode fails the cast, which leaves the whole screen as room.
  if (auto* backdrop = dynamic_cast<HMDialogBackdrop*>(over)) {
    top = backdrop->getDialogRoom().top + kScreenMargin;
    keepClear = backdrop->getDialogKeepClear();
  }
  if (firstY - height / 2 < top) firstY = top + (height + 1) / 2;
  // Below each thing to keep clear that the first box would cover.
  for (bool moved = true; moved;) {
    // Starts over after each move, because the new place may meet another rectangle. A move puts
    // the box's top 10 pixels below the rectangle it met, so the box only goes down and the loop
    // ends.
    moved = false;
    const Rect box(512 - width / 2, firstY - height / 2, 512 - width / 2 + width, firstY - height / 2 + height);
    for (int i = 0; i < keepClear.size(); ++i)
      if (box.intersects(keepClear[i])) {
        firstY = keepClear[i].bottom + kBoxGap + height / 2;
        moved = true;
        break;
      }
  }
  step = kBoxStep;
  if (step < height + kBoxGap) step = height + kBoxGap;
}

HMDialog::HMDialog(GameMode* parent, const char* text, const char* itemImage, const Point& position,
                   const char* backgroundImage, bool timed)
    : LightweightMode(nullptr),
      m_bTimed(timed),
      m_sText(text ? text : ""),
      m_sItemImage(itemImage ? itemImage : ""),
      m_position(position),
      m_sBackground(backgroundImage ? backgroundImage : "interface_popup_bg") {
  QTRACE();
  // Comes last because attaching shows the dialog at once, when the texts and names above must
  // already be set.
  attach(parent);
}

HMDialog::~HMDialog() {}

SmartPtr<Sprite> HMDialog::picture(const char* name, const Point& at, int layer, int align) {
  // The alignment below changes the insertion point, so it is done on a copy and other users of
  // the picture keep theirs.
  SmartPtr<Image> copy = GameApp::getInstance()->getImage(name)->clone(false);
  SmartPtr<Sprite> sprite(new Sprite(copy, at, layer));
  copy->alignInsPoint(align);
  return sprite;
}

SmartPtr<Sprite> HMDialog::addPicture(const char* name, const Point& at, int layer, int align) {
  SmartPtr<Sprite> sprite = picture(name, at, layer, align);
  addSprite(sprite);
  return sprite;
}

SmartPtr<TextArea> HMDialog::lineText(const char* text, Sprite* box, const Point& offset, bool middle, int layer) {
  // The text has the box's height inside its edge, so that a longer line
  // takes more rows before its letters get smaller.
  int height = box->getImage()->getDataRect().getHeight() - 2 * kTextMargin;
  if (height < kTextHeight) height = kTextHeight;
  SmartPtr<TextArea> words(new TextArea("HM::Dialog", text, 535, height));
  words->setLayer(layer);
  const Point at = box->getPosition();
  const int x = middle ? static_cast<int>(at.x) - words->getWidth() / 2 : static_cast<int>(at.x + offset.x);
  // Keeps the text's middle where that of a text 60 high at the offset would be, whatever its real
  // height. With the box at y 83, offset -26 and a height of 110, the top is 83 - 26 + 30 - 55 =
  // 32 and the middle 87.
  words->setPositionInts(x, static_cast<int>(at.y + offset.y) + kTextHeight / 2 - words->getHeight() / 2);
  return words;
}

// Uses the right-hand style because a dialogue's first line has it too. The column is taken
// without a mode, so no room or keep-clear list applies here.
void HMDialog::makeNarration(const char* text, int boxLayer, int textLayer, SmartPtr<Sprite>& box,
                             SmartPtr<TextArea>& words) {
  int y = 0, step = 0;
  boxColumn(y, step);
  const Side& side = kSides[1];
  const Point at(512.0f, static_cast<float>(y));
  // A game without the speech boxes still shows its messages, without box.
  if (GameApp::getInstance()->imageExists(side.box))
    box = picture(side.box, at, boxLayer, kContentCentred);
  else
    box = new Sprite(GameApp::getInstance()->createImage(1, 1, false), at, boxLayer);
  words = lineText(text, box.get(), side.text, true, textLayer);
}

// Tries each whole-pixel shift in the allowed range and rates it by a pair, point covered and then
// spot area covered. Pairs compare by their first member first, so freeing the point outweighs any
// area.
int HMDialog::messageShift(const Rect& box, const Rect& spot, const Point& point, int floor, int ceiling,
                           const List<Rect>& keepClear) {
  const int px = static_cast<int>(point.x), py = static_cast<int>(point.y);
  auto allowed = [&](int dy) {
    Rect moved = box;
    moved.offset(0, dy);
    for (int i = 0; i < keepClear.size(); ++i)
      if (moved.intersects(keepClear[i])) return false;
    return true;
  };
  // What the box covers moved by dy: the point first, then the spot's area.
  auto covers = [&](int dy) {
    Rect moved = box;
    moved.offset(0, dy);
    const Rect overlap = moved.intersect(spot);
    return std::make_pair(moved.contains(px, py) ? 1 : 0,
                          static_cast<long long>(overlap.getWidth()) * overlap.getHeight());
  };
  const auto usual = covers(0);
  if (usual.first == 0 && usual.second == 0) return 0;
  // The range keeps the box 8 pixels inside ceiling and floor. A box from 50 to 150 between 0 and
  // 768 may move from -42 to 610. If it does not fit, the range is empty and the result is 0.
  const int lowest = ceiling + kScreenMargin - box.top, highest = floor - kScreenMargin - box.bottom;
  auto best = usual;
  int shift = 0, distance = -1;
  for (int dy = lowest; dy <= highest; ++dy) {
    if (!allowed(dy)) continue;
    const auto c = covers(dy);
    // Twice the distance from the box's middle to the point, which avoids halving an odd sum.
    const int d = std::abs(box.top + box.bottom + 2 * dy - 2 * py);
    // Distance decides only between places already better than the usual one, so a box that cannot
    // improve stays where it is.
    if (c < best || (c == best && best < usual && d > distance)) {
      best = c;
      shift = dy;
      distance = d;
    }
  }
  return shift;
}

void HMDialog::setupUI() {
  QTRACE();
  GameApp* app = getApp();
  m_iLinesPerPage = m_sItemImage.length() > 0 ? 1 : 3;
  if (app->hasString(m_sText.getChars())) m_sText = app->getString(m_sText.getChars());
  m_lLines = m_sText.split("%");
  m_iNextLine = 0;
  // Needs the lines, the line index and the page size set above, and fills the line groups that
  // are animated below.
  showNextPage();

  if (m_sItemImage.length() > 0) {
    const Point centre = m_sText.length() == 0 ? Point(512.0f, 325.0f) : Point(512.0f, 348.0f);
    m_lItemSprites.add(addPicture(m_sBackground.getChars(), centre, LAYER_BOX, kContentCentred));
    m_lItemSprites.add(addPicture(m_sItemImage.getChars(), centre, LAYER_PICTURE, kContentCentred));
    // Only pictures named with this prefix get a caption; "inv_key" would look up
    // "Tooltip_inv_key".
    if (m_sItemImage.left(4) == "inv_") {
      const String key = String("Tooltip_") + m_sItemImage;
      SmartPtr<TextArea> caption(new TextArea("HM::Tooltip", app->getString(key.getChars()), 245, 40));
      caption->setPositionInts(static_cast<int>(centre.x) - caption->getWidth() / 2, static_cast<int>(centre.y) + 50);
      caption->setLayer(LAYER_TEXT);
      addSprite(caption);
      // As part of the item group the caption grows and shrinks with the picture.
      m_lItemSprites.add(caption);
    }
  }
  playSampleByName("pop_up_open", false, -1);
  m_bReady = false;
  for (int i = 0; i < m_lLineGroups.size(); ++i) {
    List<SmartPtr<Sprite>> group = m_lLineGroups[i];
    growBounceSpritesWithFade(group, getSpritesCenter(group), 0.25f, 1.1f, 0.25f, 1.0f, 0.5f);
  }
  growBounceSpritesWithFade(m_lItemSprites, getSpritesCenter(m_lItemSprites), 0.25f, 1.1f, 0.25f, 1.0f, 0.5f);
  // Clicks have no effect until this timer sends ID_OPENED.
  m_pOpenTimer = new Timer(0.5f, 0);
  m_pOpenTimer->setCallback(this, ID_OPENED, 0);
}

void HMDialog::showNextPage() {
  QTRACE();
  // Only the groups are cleared here; the old page's sprites must already be removed by the
  // caller, as ID_ADVANCE does.
  m_lLineGroups.clear();
  const int first = m_iNextLine;
  int count = m_lLines.size() - m_iNextLine;
  if (m_iLinesPerPage < count) count = m_iLinesPerPage;
  int y = 0, step = 0;
  boxColumn(y, step, getParentMode());
  for (int i = 0; i < count; ++i) {
    List<String> tokens = m_lLines[first + i].split("|");
    // A line needs a speaker and a text; parts after a second "|" are ignored.
    if (tokens.size() < 2) QTHROW(Qel::FatalErrorException, "Malformed dialogue line");
    const String speaker = trimLine(tokens[0].lower());
    const String spoken = trimLine(tokens[1]);
    const Side& side = kSides[m_iNextLine % 2 == 0 ? 1 : 0];

    m_pLastBox = addPicture(side.box, Point(512.0f, static_cast<float>(y)), LAYER_BOX, kContentCentred);
    const Point at = m_pLastBox->getPosition();
    // Speaker "guide" on the right gives "guide_portrait_r". An unspoken line takes the picture
    // "empty", so its group still has three sprites.
    const String portraitName = speaker == "none" ? String("empty") : speaker + "_portrait" + side.suffix;
    SmartPtr<Sprite> portrait =
        addPicture(portraitName.getChars(), Point(at.x + side.portrait.x, at.y + side.portrait.y), LAYER_PICTURE,
                   kCanvasCentred);
    // Without a portrait the text takes the middle of the box.
    SmartPtr<TextArea> text = lineText(spoken.getChars(), m_pLastBox.get(), side.text, speaker == "none", LAYER_TEXT);
    addSprite(text);

    List<SmartPtr<Sprite>> group;
    group.add(m_pLastBox);
    group.add(portrait);
    group.add(text);
    for (int k = 0; k < group.size(); ++k) m_lPageSprites.add(group[k]);
    m_lLineGroups.add(group);
    ++m_iNextLine;
    y += step;
  }
  const float delay = first == 0 ? 0.5f : 0.0f;
  if (m_bTimed) {
    // Three seconds a line, plus half a second on the first page for the opening: three lines
    // there stay 9.5 seconds, two lines on a later page 6.
    const float seconds = m_sText.length() == 0 ? delay + 1.0f : 3.0f * static_cast<float>(count) + delay;
    m_pCloseTimer = new Timer(seconds, 0);
    m_pCloseTimer->setCallback(this, ID_ADVANCE, 0);
  }
}

void HMDialog::onCallback(int id, intptr_t) {
  QTRACE();
  switch (id) {
    case ID_OPENED:
      m_pOpenTimer = nullptr;
      // A dialog already closing must not become ready for clicks again.
      if (m_bClosing) break;
      m_bReady = true;
      // Nothing to show and nothing to click: close at once.
      if (m_lLines.size() == 0 && m_lItemSprites.size() == 0)
        close();
      else
        placeCue();
      break;
    case ID_CLOSED:
      // Makes the owner's callback fire once even if ID_CLOSED comes again.
      if (m_bFinished) break;
      m_bFinished = true;
      triggerCallback();
      break;
    case ID_ADVANCE:
      if (m_bClosing) break;
      if (m_iNextLine == m_lLines.size()) {
        close();
      } else {
        // Drops the old page's timer, so that after a click it cannot turn the new page too;
        // showNextPage arms another for a timed dialog.
        m_pCloseTimer = nullptr;
        for (int i = 0; i < m_lPageSprites.size(); ++i) removeSprite(m_lPageSprites[i]);
        m_lPageSprites.clear();
        showNextPage();
        placeCue();
      }
      break;
    default:
      break;
  }
}

void HMDialog::placeCue() {
  QTRACE();
  dropCue();
  if (m_bTimed || !m_bReady || m_bClosing) return;
  // The last box of the page, or the picture's background.
  Sprite* foot = m_lPageSprites.size() > 0 ? m_pLastBox.get() : nullptr;
  // The background was added first, so index 0 is the picture's box and not the item.
  if (!foot && m_lItemSprites.size() > 0) foot = m_lItemSprites[0].get();
  if (!foot) return;
  m_pCue = makeCue(foot, LAYER_TEXT);
  addSprite(m_pCue);
}

SmartPtr<TextArea> HMDialog::makeCue(Sprite* foot, int layer) {
  GameApp* app = GameApp::getInstance();
  const String words = app->hasString("DialogContinue") ? app->getString("DialogContinue") : String("Click to continue");
  const Rect box = foot->getContentBounds();
  // A box 200 wide gives 176 and a wide one the limit of 260. A box too narrow for the insets,
  // such as 20 wide with -4 left, also takes 260.
  int width = box.getWidth() - 2 * kCueInset;
  if (width > kCueWidth) width = kCueWidth;
  if (width < 1) width = kCueWidth;
  SmartPtr<TextArea> cue(new TextArea("HM::DialogCue", words.getChars(), width, kCueHeight));
  cue->setLayer(layer);
  cue->setPositionInts((box.left + box.right) / 2 - width / 2, box.bottom - kCueInset - kCueHeight);
  return cue;
}

void HMDialog::dropCue() {
  if (!m_pCue) return;
  removeSprite(m_pCue);
  m_pCue = nullptr;
}

void HMDialog::close() {
  QTRACE();
  dropCue();
  m_bClosing = true;
  setGameCursorContext("HMMenu", false);
  setGameCursorContext("HMHourglass", true);
  // Applies the new cursor now instead of at the manager's next update.
  if (HMCursorManager* cursors = getCursorManager()) cursors->onUpdate(0.0f);
  m_pCloseTimer = nullptr;
  shrinkSprites(m_lItemSprites);
  for (int i = 0; i < m_lLineGroups.size(); ++i) shrinkSprites(m_lLineGroups[i]);

  SmartPtr<Sprite> carrier;
  if (m_lItemSprites.size() > 0)
    carrier = m_lItemSprites[m_lItemSprites.size() - 1];
  else if (m_lPageSprites.size() > 0)
    carrier = m_lPageSprites[m_lPageSprites.size() - 1];
  // Must follow shrinkSprites, which gave the sprite this queue. The callback added behind the
  // shrinking arrives when it is done, and since all groups shrink equally long, one sprite can
  // speak for all.
  SCQueue* queue = carrier ? carrier->findController<SCQueue>(0) : nullptr;
  playSampleByName("pop_up_close", false, -1);
  m_bReady = false;
  if (queue)
    queue->add(new SCCallback(this, ID_CLOSED, 0));
  else
    onCallback(ID_CLOSED, 0);  // nothing on screen to wait for
}

Point HMDialog::getSpritesCenter(const List<SmartPtr<Sprite>>& sprites) {
  if (sprites.size() == 0) return Point(0.0f, 0.0f);
  Rect all = sprites[0]->getDrawnBounds();
  for (int i = 1; i < sprites.size(); ++i) {
    const Rect r = sprites[i]->getDrawnBounds();
    if (r.left < all.left) all.left = r.left;
    if (r.top < all.top) all.top = r.top;
    if (r.right > all.right) all.right = r.right;
    if (r.bottom > all.bottom) all.bottom = r.bottom;
  }
  return Point(static_cast<float>((all.left + all.right) / 2), static_cast<float>((all.top + all.bottom) / 2));
}

void HMDialog::shrinkSprites(const List<SmartPtr<Sprite>>& sprites) {
  QTRACE();
  const Point pivot = getSpritesCenter(sprites);
  for (int i = 0; i < sprites.size(); ++i) {
    SmartPtr<Sprite> sprite = sprites[i];
    // Ends a growth still running, so that it does not work against the shrinking.
    sprite->finishControllers();
    const float alpha = sprite->getAlpha();
    sprite->setAnchorPosition(pivot, true);
    SCSet* set = new SCSet();
    set->add(new SCSinusoidScale(-0.5f, 1.0f, 0.5f, 1.5708f, 0.5f));
    // A sprite already at or below 0.25 keeps its alpha, since fading to 0.25 would make it
    // brighter.
    if (alpha > 0.25f) set->add(new SCLinearFade(alpha, 0.25f, 0.5f, true));
    SCQueue* queue = new SCQueue();
    queue->add(set);
    sprite->addController(queue);
  }
}

// A click also turns a timed page before its time is up. Before opening ends and after closing
// starts it is taken without effect.
bool HMDialog::onMouseButtonUp(int, int, int) {
  QTRACE();
  // The box is modal: every click while it is on, also the one that closes
  // it, is its own and reaches nothing under it.
  if (m_bReady) onCallback(ID_ADVANCE, 0);
  return true;
}

void HMDialog::onUpdate(float dt) {
  // Held here: a callback may drop the field.
  SmartPtr<Timer> open = m_pOpenTimer;
  if (open) open->onUpdate(dt);
  // Read only after the open timer has run, as its callback may close the dialog and drop this
  // timer.
  SmartPtr<Timer> page = m_pCloseTimer;
  if (page) page->onUpdate(dt);
}
