// CustomButton and CustomToggleButton: the button and the toggle button
// with their four state pictures given as images instead of composed by
// the theme. The default button style still supplies their sounds.
#pragma once

#include "ui/button.h"
#include "ui/theme.h"

// The four state pictures of a custom button, indexed by the state.
class StateImages {
 public:
  void set(Qel::SmartPtr<Image> normal, Qel::SmartPtr<Image> pushed, Qel::SmartPtr<Image> highlight,
           Qel::SmartPtr<Image> disabled);
  // Null for a state outside the four.
  Qel::SmartPtr<Image> get(int state) const;

 private:
  Qel::SmartPtr<Image> m_pImages[BUTTON_STATE_COUNT];
};

class CustomButton : public Button {
 public:
  // Image names of the normal, pushed, highlight and disabled states.
  CustomButton(int id, const char* normal, const char* pushed, const char* highlight, const char* disabled);
  // The four names are found from the base name (see findStateImageNames).
  CustomButton(int id, const char* baseName);
  ~CustomButton() override;

  void setImages(Qel::SmartPtr<Image> normal, Qel::SmartPtr<Image> pushed, Qel::SmartPtr<Image> highlight,
                 Qel::SmartPtr<Image> disabled);
  Qel::SmartPtr<Image> getStateImage() override;

  // For each state the first existing image among the base name joined to
  // the state's suffixes, each without and then with "_"; a state without
  // one takes the normal state's name.
  static void findStateImageNames(const char* baseName, Qel::String names[BUTTON_STATE_COUNT]);

 private:
  StateImages m_stateImages;
};

class CustomToggleButton : public ToggleButton {
 public:
  CustomToggleButton(int id, Qel::SmartPtr<Image> normal, Qel::SmartPtr<Image> pushed,
                     Qel::SmartPtr<Image> highlight, Qel::SmartPtr<Image> disabled);
  ~CustomToggleButton() override;

  void setImages(Qel::SmartPtr<Image> normal, Qel::SmartPtr<Image> pushed, Qel::SmartPtr<Image> highlight,
                 Qel::SmartPtr<Image> disabled);
  Qel::SmartPtr<Image> getStateImage() override;

 private:
  StateImages m_stateImages;
};
