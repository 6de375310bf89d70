#include "hmtipmode.h"

#include <algorithm>

#include "anim/animsprite.h"
#include "anim/appearancecontrollers.h"
#include "anim/effectcontrollers.h"
#include "core/applog.h"
#include "core/gameapp.h"
#include "graphics/image.h"
#include "hmprofile.h"
#include "platform/soundsample.h"
#include "qel2/trace.h"
#include "ui/custombutton.h"
#include "ui/textarea.h"

using Qel::List;
using Qel::SmartPtr;

namespace {

// The text of a tip: its area 245 x 200 with its top-left corner at
// (-122, -100) from the box's centre; buttons below it, 42 high.
constexpr int kTextWidth = 245;
constexpr int kTextHeight = 200;
constexpr int kTextLeft = -122;
constexpr int kTextTop = -100;
constexpr int kButtonHeight = 42;
// The tip's OK button and the question's answers, their tops from the centre.
constexpr int kOkTop = 122;
constexpr int kAnswerTop = 120;
// The keys that answer a tip or the question.
constexpr int kReturn = 13, kEnter = 271, kEscape = 27;
// Room between the text and the buttons, and round them inside the box.
constexpr int kGap = 14;
constexpr int kMargin = 24;
// The box picture's top and bottom bands (its corners) are kept as drawn;
// the rows between are stretched or squeezed to the height wanted.
constexpr int kBand = 40;

// The source row or column for position i of a length of `to` made from
// one of `from`: the bands at both ends kept, the middle stretched.
int bandedSource(int i, int from, int to) {
  if (i >= to - kBand) return from - (to - i);
  if (i < kBand) return i;
  return kBand + (i - kBand) * (from - 2 * kBand) / std::max(to - 2 * kBand, 1);
}

// The tip's box as tall as its content: rows top to bottom from the centre
// (the insertion point) of a picture as wide as "popup_tip" and `wider`.
SmartPtr<Image> boxPicture(GameMode* mode, int top, int bottom, int wider) {
  SmartPtr<Image> drawn = mode->getImage("popup_tip")->clone(false);
  drawn->setInsPointXY(0, 0);
  const int from = drawn->getWidth(), w = from + wider, fromH = drawn->getHeight();
  const int h = std::max(bottom - top, 2 * kBand);
  SmartPtr<Image> rows = mode->createImage(from, h, true);
  for (int y = 0; y < h; ++y)
    rows->copyFrom(drawn.get(), Rect(0, bandedSource(y, fromH, h), from, bandedSource(y, fromH, h) + 1), 0, y);
  SmartPtr<Image> box = rows;
  if (wider > 0) {
    box = mode->createImage(w, h, true);
    for (int x = 0; x < w; ++x) box->copyFrom(rows.get(), Rect(bandedSource(x, from, w), 0, bandedSource(x, from, w) + 1, h), x, 0);
  }
  box->setInsPointXY(w / 2, -top);
  return box;
}

// The box with the text, and the text's top from the centre: the text
// stands right above the buttons (their top from the centre), or without
// buttons where it always stands; the box holds both with a margin.
struct TipLayout {
  SmartPtr<Sprite> box;
  SmartPtr<TextArea> text;
  int textTop = kTextTop;
  int textLeft = kTextLeft;
};

TipLayout layoutTip(GameMode* mode, const char* words, const Point& centre, int buttonTop, int wider = 0,
                    int minHeight = 0) {
  TipLayout out;
  out.text = new TextArea("HM::TipDialog", words, kTextWidth + wider, kTextHeight);
  out.textLeft = kTextLeft - wider / 2;
  const Rect drawn = out.text->getTextRect();
  int top = kTextTop + drawn.top, bottom = kTextTop + drawn.bottom;
  if (buttonTop >= 0) {
    out.textTop = buttonTop - kGap - drawn.bottom;
    top = out.textTop + drawn.top;
    bottom = buttonTop + kButtonHeight;
  }
  // A box taller than its content: the room above the text, the text in its middle.
  const int extra = minHeight - (bottom - top + 2 * kMargin);
  if (extra > 0) {
    top -= extra;
    out.textTop -= extra / 2;
  }
  out.box = new Sprite(boxPicture(mode, top - kMargin, bottom + kMargin, wider), centre, 0);
  mode->addSprite(out.box);
  return out;
}

void placeText(GameMode* mode, const TipLayout& layout, const Point& centre) {
  layout.text->setPositionInts(static_cast<int>(centre.x) + layout.textLeft, static_cast<int>(centre.y) + layout.textTop);
  layout.text->setLayer(2);
  mode->addSprite(layout.text);
}

SmartPtr<CustomButton> addButton(GameMode* mode, const char* name, int id, int x, int y, int layer) {
  SmartPtr<CustomButton> button(new CustomButton(id, name));
  button->setPositionInts(x, y);
  button->setLayer(layer);
  mode->addControl(button);
  return button;
}

void playOnce(const char* sample) { playSampleByName(sample, false, -1); }

// Every sprite of the mode so far fades in at its full size, in its place.
void fadeInSprites(GameMode* mode) {
  const List<SmartPtr<Sprite>> sprites = mode->getSprites();
  for (int i = 0; i < sprites.size(); ++i) sprites[i]->addController(new SCLinearFade(0.25f, 1.0f, 0.25f, true));
}

// A button that fades in with the box's sprites, in step with them.
SmartPtr<CustomButton> addButtonFadingWithBox(GameMode* mode, const char* name, int id, int x, int y, int layer) {
  SmartPtr<CustomButton> button = addButton(mode, name, id, x, y, layer);
  button->setAlpha(0.25f);
  button->addController(new SCLinearFade(0.25f, 1.0f, 0.25f, true));
  return button;
}

// How far up or down the box (on the screen, of the given height) moves, the
// least, for its OK button's bounds to cover none of the rectangles; 0 when
// no place on the screen does.
int okClearShift(const Rect& box, const Rect& ok, const List<Rect>& clear, int height) {
  for (int step = 0; step <= height; step += 4)
    for (const int dy : {step, -step}) {
      if (box.top + dy < 0 || box.bottom + dy > height) continue;
      Rect moved = ok;
      moved.offset(0, dy);
      bool free = true;
      for (int i = 0; i < clear.size() && free; ++i) free = !moved.intersects(clear[i]);
      if (free) return dy;
    }
  return 0;
}

// The nearest mode under the tip that is a backdrop, or null.
HMTipBackdrop* backdropUnder(GameApp* app, GameMode* tip) {
  int i = 0;
  while (i < app->getModeCount() && app->getMode(i) != tip) ++i;
  for (++i; i < app->getModeCount(); ++i)
    if (HMTipBackdrop* backdrop = dynamic_cast<HMTipBackdrop*>(app->getMode(i))) return backdrop;
  return nullptr;
}

}  // namespace

Point clearPlace(const Rect& box, const Point& anchor, const List<Rect>& keepClear, int width, int height) {
  auto covered = [&](int dx, int dy) {
    Rect moved = box;
    moved.offset(dx, dy);
    long long area = 0;
    for (int i = 0; i < keepClear.size(); ++i) {
      const Rect overlap = moved.intersect(keepClear[i]);
      area += static_cast<long long>(overlap.getWidth()) * overlap.getHeight();
    }
    return area;
  };
  long long bestArea = covered(0, 0);
  if (bestArea == 0) return anchor;
  int bestX = 0, bestY = 0;
  long long bestDistance = 0;
  constexpr int kStep = 8;
  for (int top = 0; top + box.getHeight() <= height; top += kStep)
    for (int left = 0; left + box.getWidth() <= width; left += kStep) {
      const int dx = left - box.left, dy = top - box.top;
      const long long area = covered(dx, dy), distance = 1LL * dx * dx + 1LL * dy * dy;
      if (area < bestArea || (area == bestArea && distance < bestDistance)) {
        bestArea = area;
        bestDistance = distance;
        bestX = dx;
        bestY = dy;
      }
    }
  return Point(anchor.x + static_cast<float>(bestX), anchor.y + static_cast<float>(bestY));
}

// ---------------------------------------------------------------------------
// HMTipMode

HMTipMode::HMTipMode(const char* text, HMTipData* data) : m_sText(text ? text : "") {
  QTRACE();
  addFlags(FLAG_ACTIVE | FLAG_SEE_THROUGH | FLAG_UPDATE_THROUGH);
  m_pData = data ? SmartPtr<HMTipData>(data) : SmartPtr<HMTipData>(new HMTipData());
  if (m_pData->holes.size() > 0) addFlags(FLAG_INPUT_THROUGH);
}

HMTipMode::~HMTipMode() {}

void HMTipMode::onBeginMode() {
  QTRACE();
  GameMode::onBeginMode();
  Point anchor = m_pData->anchor;
  const TipLayout layout =
      layoutTip(this, m_sText.getChars(), anchor, m_pData->showOkButton ? kOkTop : -1, m_pData->wider,
                m_pData->minHeight);
  m_pBox = layout.box;
  // The arrows are made first: the box keeps clear of them, of what they
  // point at and of the holes.
  List<Rect> keepClear = m_pData->targets;
  for (int i = 0; i < m_pData->holes.size(); ++i) keepClear.add(m_pData->holes[i]);
  for (int i = 0; i < m_pData->arrows.size(); ++i) {
    SmartPtr<Arrow> arrow = m_pData->arrows[i];
    SmartPtr<AnimSprite> sprite(new AnimSprite("help_arrow.anim", arrow->getPosition(), 1));
    sprite->setRotation(arrow->getAngle());
    keepClear.add(sprite->getBounds());
    m_lArrowSprites.add(sprite);
  }
  // And of what the nearest mode under it that is a backdrop keeps clear.
  if (HMTipBackdrop* backdrop = backdropUnder(getApp(), this)) keepClear.addAll(backdrop->getTipKeepClear());
  const Point laidOut = anchor;
  anchor = clearPlace(m_pBox->getDrawnBounds(), anchor, keepClear, getApp()->getScreenWidth(),
                       getApp()->getScreenHeight());
  if (m_pData->showOkButton && m_pData->clearOfOk.size() > 0) {
    Rect box = m_pBox->getDrawnBounds();
    box.offset(static_cast<int>(anchor.x - laidOut.x), static_cast<int>(anchor.y - laidOut.y));
    SmartPtr<CustomButton> probe(new CustomButton(0, "btn_ok_"));
    const int ax = static_cast<int>(anchor.x), ay = static_cast<int>(anchor.y);
    const Rect ok(ax - 47, ay + kOkTop, ax - 47 + probe->getWidth(), ay + kOkTop + probe->getHeight());
    anchor.y += static_cast<float>(okClearShift(box, ok, m_pData->clearOfOk, getApp()->getScreenHeight()));
  }
  m_pData->anchor = anchor;
  m_pBox->setPosition(anchor);
  const int ax = static_cast<int>(anchor.x), ay = static_cast<int>(anchor.y);
  placeText(this, layout, anchor);

  if (!m_pData->wholeAtOnce) fadeIn();

  if (m_pData->showOkButton) {
    if (m_pData->wholeAtOnce)
      m_pOkButton = addButton(this, "btn_ok_", 0, ax - 47, ay + kOkTop, 2);
    else
      m_pOkButton = addButtonFadingWithBox(this, "btn_ok_", 0, ax - 47, ay + kOkTop, 2);
    logPrintf("P: Tip shown, OK at %d,%d\n", ax - 47 + static_cast<int>(m_pOkButton->getWidth()) / 2,
              ay + kOkTop + static_cast<int>(m_pOkButton->getHeight()) / 2);
  } else {
    logPrintf("P: Tip shown\n");
  }

  for (int i = 0; i < m_lArrowSprites.size(); ++i) {
    addSprite(m_lArrowSprites[i]);
    m_lArrowSprites[i]->addController(new SCPlayAnimation(false, false));
  }
}

void HMTipMode::fadeIn() {
  QTRACE();
  fadeInSprites(this);
}

void HMTipMode::onBecomeTop() {}

bool HMTipMode::onMouseButtonUp(int, int x, int y) {
  QTRACE();
  for (int i = 0; i < m_pData->holes.size(); ++i) {
    const Rect& hole = m_pData->holes[i];
    if (hole.left <= x && x < hole.right && hole.top <= y && y < hole.bottom) {
      onCallback(0, 0);
      return false;
    }
  }
  return true;
}

bool HMTipMode::onKeyDown(int key, int) {
  QTRACE();
  if (!m_pData->showOkButton || (key != kReturn && key != kEnter && key != kEscape)) return false;
  onCallback(0, 0);
  return true;
}

void HMTipMode::onCallback(int id, intptr_t) {
  QTRACE();
  if (id != 0) return;
  GameApp* app = getApp();
  // Only while the tip is still on the stack: modes above it end first.
  auto onStack = [app, this]() {
    for (int i = 0; i < app->getModeCount(); ++i)
      if (app->getMode(i) == this) return true;
    return false;
  };
  while (onStack() && app->getTopMode() != this) app->getTopMode()->endMode();
  if (app->getTopMode() != this) return;
  playOnce("pop_up_close");
  endMode();
}

// ---------------------------------------------------------------------------
// HMConfirmTutorialDialog

HMConfirmTutorialDialog::HMConfirmTutorialDialog() {
  setFlags(FLAG_ACTIVE | FLAG_VISIBLE | FLAG_SEE_THROUGH | FLAG_UPDATE_THROUGH);
}

HMConfirmTutorialDialog::~HMConfirmTutorialDialog() {}

void HMConfirmTutorialDialog::onBeginMode() {
  QTRACE();
  GameMode::onBeginMode();
  const Point centre(512.0f, 384.0f);
  const TipLayout layout = layoutTip(this, getString("TutorialOption"), centre, kAnswerTop);
  placeText(this, layout, centre);
  fadeInSprites(this);

  const int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y);
  // The answers come with the question: the whole box fades in at once.
  SmartPtr<CustomButton> yes = addButtonFadingWithBox(this, "btn_yes_", ID_YES, 0, cy + kAnswerTop, 1);
  yes->setPositionInts(cx - yes->getWidth() / 2 - 70, cy + kAnswerTop);
  SmartPtr<CustomButton> no = addButtonFadingWithBox(this, "btn_no_", ID_NO, 0, cy + kAnswerTop, 1);
  no->setPositionInts(cx - no->getWidth() / 2 + 70, cy + kAnswerTop);
}

bool HMConfirmTutorialDialog::onKeyDown(int key, int) {
  QTRACE();
  if (key == kReturn || key == kEnter)
    onCallback(ID_YES, 0);
  else if (key == kEscape)
    onCallback(ID_NO, 0);
  else
    return false;
  return true;
}

void HMConfirmTutorialDialog::onCallback(int id, intptr_t) {
  QTRACE();
  HMProfile* profile = getCurrentProfile();
  if (id == ID_NO) {
    if (profile) profile->setTipsEnabled(false);
    endMode();
  } else if (id == ID_YES) {
    endMode();
  }
  HMProfileManager* store = getProfileStore();
  if (store) store->saveProfiles();
}
