#include "hmtipmode.h"

#include <cmath>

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

constexpr int kCentred = 36;

SmartPtr<Sprite> addCentredPicture(GameMode* mode, const char* name, const Point& at) {
  SmartPtr<Image> image = mode->getImage(name);
  image->alignInsPoint(kCentred);
  SmartPtr<Sprite> sprite(new Sprite(image, at, 0));
  mode->addSprite(sprite);
  return sprite;
}

// A button that shows after 0.5 s, fading in over 0.25 s.
SmartPtr<CustomButton> addFadingButton(GameMode* mode, const char* name, int id, int x, int y, int layer) {
  SmartPtr<CustomButton> button(new CustomButton(id, name));
  button->setPositionInts(x, y);
  button->setLayer(layer);
  button->setAlpha(0.0f);
  mode->addControl(button);
  SCQueue* queue = new SCQueue();
  queue->add(new SCDelay(0.5f));
  queue->add(new SCLinearFade(0.0f, 1.0f, 0.25f, true));
  button->addController(queue);
  return button;
}

void playOnce(const char* sample) { playSampleByName(sample, false, -1); }

}  // namespace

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
  m_pBox = addCentredPicture(this, "popup_tip", anchor);
  if (m_pData->arrows.size() > 0) {
    const Point arrow = m_pData->arrows[0]->getPosition();
    if (m_pBox->getBounds().contains(arrow)) {
      float dx = anchor.x - arrow.x, dy = anchor.y - arrow.y;
      const float length = std::sqrt(dx * dx + dy * dy);
      // A zero direction stays zero.
      if (length > 0.0f) {
        dx /= length;
        dy /= length;
      }
      anchor = Point(anchor.x + 100.0f * dx, anchor.y + 100.0f * dy);
      m_pData->anchor = anchor;
      m_pBox->setPosition(anchor);
    }
  }
  const int ax = static_cast<int>(anchor.x), ay = static_cast<int>(anchor.y);
  SmartPtr<TextArea> text(new TextArea("HM::TipDialog", m_sText.getChars(), 245, 200));
  text->setPositionInts(ax - 122, ay - 100);
  text->setLayer(2);
  addSprite(text);

  growIn();

  if (m_pData->showOkButton) {
    m_pOkButton = addFadingButton(this, "btn_ok_", 0, ax - 47, ay + 122, 2);
    logPrintf("P: Tip shown, OK at %d,%d\n", ax - 47 + static_cast<int>(m_pOkButton->getWidth()) / 2,
              ay + 122 + static_cast<int>(m_pOkButton->getHeight()) / 2);
  } else {
    logPrintf("P: Tip shown\n");
  }

  for (int i = 0; i < m_pData->arrows.size(); ++i) {
    SmartPtr<Arrow> arrow = m_pData->arrows[i];
    SmartPtr<AnimSprite> sprite(new AnimSprite("help_arrow.anim", arrow->getPosition(), 1));
    sprite->setRotation(arrow->getAngle());
    addSprite(sprite);
    sprite->addController(new SCPlayAnimation(false, false));
    m_lArrowSprites.add(sprite);
  }
}

void HMTipMode::growIn() {
  QTRACE();
  growBounceContainerSprites(this, m_pData->anchor, 0.0f, 1.1f, 1.0f, 0.5f);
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
  SmartPtr<Sprite> box = addCentredPicture(this, "popup_tip", Point(512.0f, 384.0f));
  const Rect bounds = box->getBounds();
  const Point centre((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
  SmartPtr<TextArea> text(new TextArea("HM::TipDialog", getString("TutorialOption"), 245, 200));
  text->setPositionInts(390, 284);
  text->setLayer(2);
  addSprite(text);
  growBounceContainerSprites(this, centre, 0.0f, 1.1f, 1.0f, 0.5f);

  const int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y);
  SmartPtr<CustomButton> yes = addFadingButton(this, "btn_yes_", ID_YES, 0, cy + 120, 1);
  yes->setPositionInts(cx - yes->getWidth() / 2 - 70, cy + 120);
  SmartPtr<CustomButton> no = addFadingButton(this, "btn_no_", ID_NO, 0, cy + 120, 1);
  no->setPositionInts(cx - no->getWidth() / 2 + 70, cy + 120);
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
