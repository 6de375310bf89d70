/*
 * Builds the options screen and carries a control's change straight to the application or the
 * current profile. onBeginMode creates the controls from the present settings, and onCallback then
 * applies changes by control id. On every frame onUpdate sets the screen-mode and difficulty
 * radios again from the real state, so a change made elsewhere shows here too. The click sample is
 * the volume preview, shared by the slider callback, the frame update and the mouse release.
 */
#include "hmoptionsdialog.h"

#include "core/gameapp.h"
#include "graphics/image.h"
#include "hmprofile.h"
#include "hmtipmanager.h"
#include "qel2/trace.h"
#include "ui/custombutton.h"

using Qel::SmartPtr;

namespace {

constexpr int kCentred = 36;
constexpr int kControlLayer = 1;

// With no current profile the answer is false, so the screen shows casual.
bool expertMode() {
  HMProfile* profile = getCurrentProfile();
  return profile && profile->isExpertMode();
}

void saveProfiles() {
  HMProfileManager* store = getProfileStore();
  if (store) store->saveProfiles();
}

}  // namespace

HMGameOptionsDialog::HMGameOptionsDialog() : m_pClick(new SoundSample("button_click")) {
  QTRACE();
  addFlags(FLAG_ACTIVE | FLAG_SEE_THROUGH);
}

HMGameOptionsDialog::~HMGameOptionsDialog() {}

void HMGameOptionsDialog::addRadio(RadioGroup& group, int id, int x, int y, bool on) {
  SmartPtr<RadioButton> radio(
      new RadioButton(this, getImage("btn_round_unselected"), getImage("btn_round_selected"), "", id));
  radio->setLayerOffsets(0, 1);
  radio->setPositionInts(x, y);
  radio->setLayer(kControlLayer);
  radio->setChecked(on);
  group.add(radio);
}

SmartPtr<HSlider> HMGameOptionsDialog::addSlider(int id, int value, int x, int y) {
  SmartPtr<HSlider> slider(new HSlider(getImage("slider_empty_bar"), getImage("slider_full_bar"),
                                       getImage("slider_handle"), id, 0, 255, value));
  slider->setRange(8, 141);
  slider->setPositionInts(x, y);
  slider->setLayer(kControlLayer);
  addControl(slider);
  return slider;
}

void HMGameOptionsDialog::onBeginMode() {
  QTRACE();
  GameApp* app = getApp();
  SmartPtr<Image> back = getImage("popup_game_options");
  back->alignInsPoint(kCentred);
  addSprite(new Sprite(back, app->getScreenWidth() / 2, app->getScreenHeight() / 2, 0));

  SmartPtr<CustomButton> ok(new CustomButton(ID_OK, "btn_ok"));
  ok->setPositionInts(466, 548);
  ok->setLayer(kControlLayer);
  addControl(ok);

  // Each setting is read once and given to its pair of radios as opposite values, so exactly one
  // of the two starts checked.
  const bool full = app->isFullscreen();
  const bool expert = expertMode();
  const bool cursor = app->isCustomCursorEnabled();
  addRadio(m_screenMode, ID_FULLSCREEN, 333, 367, full);
  addRadio(m_screenMode, ID_WINDOW, 533, 367, !full);
  addRadio(m_difficulty, ID_CASUAL, 333, 437, !expert);
  addRadio(m_difficulty, ID_EXPERT, 533, 437, expert);
  addRadio(m_cursor, ID_CURSOR_ON, 533, 502, cursor);
  addRadio(m_cursor, ID_CURSOR_OFF, 615, 502, !cursor);

  m_pSoundSlider = addSlider(ID_SOUND, app->getSoundVolume(), 530, 306);
  m_pMusicSlider = addSlider(ID_MUSIC, app->getMusicVolume(), 530, 274);
  getImage("slider_handle")->alignInsPoint(kCentred);
}

void HMGameOptionsDialog::refresh() {
  m_screenMode.select(getApp()->isFullscreen() ? ID_FULLSCREEN : ID_WINDOW);
  m_difficulty.select(expertMode() ? ID_EXPERT : ID_CASUAL);
}

void HMGameOptionsDialog::onCallback(int id, intptr_t) {
  QTRACE();
  GameApp* app = getApp();
  switch (id) {
    case ID_OK:
      endMode();
      break;
    case ID_FULLSCREEN:
    case ID_WINDOW:
      app->setFullscreen(id == ID_FULLSCREEN);
      refresh();
      break;
    case ID_CASUAL:
    case ID_EXPERT: {
      HMProfile* profile = getCurrentProfile();
      if (profile) profile->setExpertMode(id == ID_EXPERT);
      // Without a profile the choice has nowhere to go, and refresh moves the mark back to casual.
      refresh();
      saveProfiles();
      app->saveConfig();
      if (profile && profile->getTipManager())
        profile->getTipManager()->showTipOnce(true, "TipCasualExpertMode", nullptr);
      break;
    }
    case ID_SOUND:
      app->setSoundVolume(m_pSoundSlider->getValue());
      // A click still sounding is left to finish, so a run of slider callbacks does not cut it off
      // at every step.
      if (!m_pClick->isPlaying()) m_pClick->play();
      break;
    case ID_MUSIC:
      app->setMusicVolume(m_pMusicSlider->getValue());
      break;
    case ID_CURSOR_ON:
    case ID_CURSOR_OFF:
      app->setCustomCursor(id == ID_CURSOR_ON);
      // refresh does not cover the cursor pair, so its mark is moved here.
      m_cursor.select(id);
      break;
    default:
      break;
  }
}

void HMGameOptionsDialog::onUpdate(float) {
  refresh();
  // The sliders are null until onBeginMode has run.
  if (!m_pSoundSlider) return;
  if (m_pSoundSlider->isDragging()) {
    m_bSoundDrag = true;
    if (!m_pClick->isPlaying()) m_pClick->play();
  } else if (m_bSoundDrag && m_pClick->isPlaying()) {
    // The flag limits this to one restart per drag: the click begun during the drag starts over
    // after the release and is heard whole.
    m_bSoundDrag = false;
    m_pClick->stop();
    m_pClick->play();
  }
}

bool HMGameOptionsDialog::onMouseButtonUp(int, int, int) {
  QTRACE();
  // A silent click is not started, so releasing the button elsewhere on the screen makes no sound.
  if (m_pClick->isPlaying()) {
    m_pClick->stop();
    m_pClick->play();
  }
  return true;
}

void HMGameOptionsDialog::onEndMode() {
  QTRACE();
  GameMode::onEndMode();
  // Saving here also covers an end that did not come from the OK button.
  saveProfiles();
}
