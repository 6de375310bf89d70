/*
 * Shows buttons with four given images in place of pictures made by the theme. Both button classes
 * keep their images in a StateImages and override getStateImage, which Button's redraw calls to
 * pick the one for the current state. One CustomButton constructor gets its images from a base
 * name, through findStateImageNames.
 */
#include "ui/custombutton.h"

#include "core/gameapp.h"
#include "graphics/image.h"
#include "qel2/trace.h"

using Qel::SmartPtr;
using Qel::String;

namespace {

// Suffixes per state, in the order they are tried; null ends a list.
const char* const kSuffixes[BUTTON_STATE_COUNT][6] = {
    {"normal", "up", "", nullptr},
    {"pushed", "pressed", "down", "dn", nullptr},
    {"highlight", "highlighted", "high", "o", "hl", nullptr},
    {"disabled", "gray", "grey", nullptr},
};

}  // namespace

void StateImages::set(SmartPtr<Image> normal, SmartPtr<Image> pushed, SmartPtr<Image> highlight,
                      SmartPtr<Image> disabled) {
  m_pImages[BUTTON_NORMAL] = normal;
  m_pImages[BUTTON_PUSHED] = pushed;
  m_pImages[BUTTON_HIGHLIGHT] = highlight;
  m_pImages[BUTTON_DISABLED] = disabled;
}

SmartPtr<Image> StateImages::get(int state) const {
  // Button::setState accepts any number, so the index is checked before it reaches the array.
  if (state < 0 || state >= BUTTON_STATE_COUNT) return SmartPtr<Image>();
  return m_pImages[state];
}

void CustomButton::findStateImageNames(const char* baseName, String names[BUTTON_STATE_COUNT]) {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  const String base(baseName ? baseName : "");
  // The normal state has to come first, because the others fall back to the name chosen for it.
  for (int state = 0; state < BUTTON_STATE_COUNT; ++state) {
    names[state] = String();
    bool found = false;
    String last;
    // With base "ok" and only the images "ok" and "ok_down", normal tries oknormal, ok_normal,
    // okup and ok_up before it finds "ok" through the empty suffix. Pushed gets as far as
    // "ok_down"; highlight and disabled find nothing and take "ok".
    for (int i = 0; kSuffixes[state][i] && !found; ++i) {
      for (const char* separator : {"", "_"}) {
        last = base + separator + kSuffixes[state][i];
        if (app->imageExists(last.getChars())) {
          names[state] = last;
          // The break leaves just the separator loop; this flag ends the suffix loop.
          found = true;
          break;
        }
      }
    }
    // The normal state keeps its last candidate; the others fall back to it.
    if (!found) names[state] = state == BUTTON_NORMAL ? last : names[BUTTON_NORMAL];
  }
}

CustomButton::CustomButton(int id, const char* normal, const char* pushed, const char* highlight,
                           const char* disabled)
    : Button("", id) {
  GameApp* app = GameApp::getInstance();
  setImages(app->getImage(normal), app->getImage(pushed), app->getImage(highlight), app->getImage(disabled));
}

CustomButton::CustomButton(int id, const char* baseName) : Button("", id) {
  String names[BUTTON_STATE_COUNT];
  findStateImageNames(baseName, names);
  GameApp* app = GameApp::getInstance();
  setImages(app->getImage(names[0].getChars()), app->getImage(names[1].getChars()),
            app->getImage(names[2].getChars()), app->getImage(names[3].getChars()));
}

CustomButton::~CustomButton() {}

void CustomButton::setImages(SmartPtr<Image> normal, SmartPtr<Image> pushed, SmartPtr<Image> highlight,
                             SmartPtr<Image> disabled) {
  // Store the images before the redraw, which reads them back through getStateImage.
  m_stateImages.set(normal, pushed, highlight, disabled);
  Button::updateAppearance();
}

SmartPtr<Image> CustomButton::getStateImage() { return m_stateImages.get(getState()); }

// ---------------------------------------------------------------------------

CustomToggleButton::CustomToggleButton(int id, SmartPtr<Image> normal, SmartPtr<Image> pushed,
                                       SmartPtr<Image> highlight, SmartPtr<Image> disabled)
    : ToggleButton("", id) {
  // This has to wait for the constructor body: m_stateImages doesn't exist yet while the
  // ToggleButton base is being built.
  setImages(normal, pushed, highlight, disabled);
}

CustomToggleButton::~CustomToggleButton() {}

void CustomToggleButton::setImages(SmartPtr<Image> normal, SmartPtr<Image> pushed, SmartPtr<Image> highlight,
                                   SmartPtr<Image> disabled) {
  // The pushed image also serves as the checked picture, since setChecked selects BUTTON_PUSHED.
  m_stateImages.set(normal, pushed, highlight, disabled);
  Button::updateAppearance();
}

SmartPtr<Image> CustomToggleButton::getStateImage() { return m_stateImages.get(getState()); }
