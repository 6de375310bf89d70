// Sliders: an integer picked between a minimum and a maximum by dragging a
// thumb along a bar or by clicking the bar. The bar is the slider's own
// image, redrawn for every value; the thumb is a control of its own that
// the slider puts into its mode. HSlider runs left to right, VSlider top to
// bottom.
#pragma once

#include "core/point.h"
#include "graphics/image.h"
#include "ui/control.h"

class SliderBase;

class SliderThumb : public Control {
 public:
  SliderThumb(SliderBase* slider, Qel::SmartPtr<Image> image);
  // Takes the focus, so that a drag goes on off the thumb.
  bool onMouseButtonDown(int button) override;
  bool onMouseButtonUp(int button) override;
  void onMouseMove(int x, int y) override;
  // The slider owns the thumb; it clears this when it goes.
  void forgetSlider() { m_pSlider = nullptr; }

 private:
  SliderBase* m_pSlider;  // not counted
};

class SliderBase : public Control {
 public:
  enum { STYLE_EMPTYFULL = 0, STYLE_FRONTBACK = 1 };

  ~SliderBase() override;

  void onMouseMove(int x, int y) override;
  bool onMouseButtonDown(int button) override;
  bool onMouseButtonUp(int button) override;
  void refresh() override;
  // The mode becomes the callback target; the thumb joins its controls.
  void onAddedToMode() override;
  void detach() override;

  virtual void setValueFromPoint(const Point& p);
  virtual void init();
  // Where the thumb's centre would be for the screen point, measured along
  // the axis from the start of the bar.
  virtual int getTrackOffset(const Point& p) = 0;
  virtual void placeThumb() = 0;

  int getValue() const { return m_nValue; }
  // Not clamped; a change redraws and, inside a mode, fires the callback.
  void setValue(int v);
  void setRange(int start, int end);
  int getRangeStart() const { return m_nRangeStart; }
  int getRangeEnd() const { return m_nRangeEnd; }
  int getStyle() const { return m_nStyle; }
  void setStyle(int style);
  bool isDragging() const { return m_bDragging; }
  Point getGrabOffset() const { return m_grabOffset; }
  Qel::SmartPtr<SliderThumb> getThumb() const { return m_pThumb; }

 protected:
  SliderBase(Qel::SmartPtr<Image> empty, Qel::SmartPtr<Image> full, Qel::SmartPtr<Image> thumb, int callbackId,
             int minValue, int maxValue, int value);
  // The images of the theme's slider settings, in the order empty, full, thumb.
  struct ThemeImages {
    ThemeImages();
    Qel::SmartPtr<Image> empty, full, thumb;
  };

  // The shared geometry; vertical swaps the axes.
  float fraction() const;
  int trackOffsetAlong(const Point& p, bool vertical);
  void placeThumbAlong(bool vertical);
  void drawAlong(bool vertical);
  void initRangeAlong(bool vertical);

 private:
  int m_nStyle = STYLE_EMPTYFULL;
  Qel::SmartPtr<Image> m_pGradientImage;
  Qel::SmartPtr<Image> m_pFullImage;
  Qel::SmartPtr<Image> m_pEmptyImage;
  Qel::SmartPtr<Image> m_pThumbImage;
  Qel::SmartPtr<SliderThumb> m_pThumb;
  int m_nMinValue;
  int m_nMaxValue;
  int m_nValue;
  int m_nRangeStart = 0;
  int m_nRangeEnd = 0;
  float m_fScaleMin = 1.0f;
  float m_fScaleMax = 1.0f;
  bool m_bDragging = false;
  Point m_grabOffset;
};

class HSlider : public SliderBase {
 public:
  HSlider(Qel::SmartPtr<Image> empty, Qel::SmartPtr<Image> full, Qel::SmartPtr<Image> thumb, int callbackId,
          int minValue, int maxValue, int value);
  // The images come from the theme.
  HSlider(int callbackId, int minValue, int maxValue, int value);

  void updateAppearance() override;
  void init() override;
  int getTrackOffset(const Point& p) override;
  void placeThumb() override;

 private:
  HSlider(const ThemeImages& images, int callbackId, int minValue, int maxValue, int value);
};

class VSlider : public SliderBase {
 public:
  VSlider(Qel::SmartPtr<Image> empty, Qel::SmartPtr<Image> full, Qel::SmartPtr<Image> thumb, int callbackId,
          int minValue, int maxValue, int value);
  VSlider(int callbackId, int minValue, int maxValue, int value);

  void updateAppearance() override;
  void init() override;
  int getTrackOffset(const Point& p) override;
  void placeThumb() override;

 private:
  VSlider(const ThemeImages& images, int callbackId, int minValue, int maxValue, int value);
};
