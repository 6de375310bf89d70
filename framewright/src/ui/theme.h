// Theme: the user interface's look, read from a theme file: named fonts
// (with per-language variants), button styles, frame styles, cursors,
// separators and the slider and radio-button images. It composes button
// pictures, frame pictures and frame tables from its styles; composed
// pictures go to the application's image cache under generated names.
#pragma once

#include "graphics/rect.h"
#include "qel2/hash.h"
#include "qel2/list.h"
#include "qel2/random.h"
#include "qel2/refcount.h"
#include "qel2/str.h"
#include "qel2/tokenfilereader.h"

class Font;
class GameMode;
class Image;
class Sample;
class Table;

// Button states.
enum { BUTTON_NORMAL = 0, BUTTON_PUSHED = 1, BUTTON_HIGHLIGHT = 2, BUTTON_DISABLED = 3, BUTTON_STATE_COUNT = 4 };

struct ButtonStyle {
  ButtonStyle();

  // "" means the font "Theme::Button".
  Qel::String fontName[BUTTON_STATE_COUNT];
  Qel::SmartPtr<Image> stateImage[BUTTON_STATE_COUNT];
  int textOffsetX[BUTTON_STATE_COUNT];
  int textOffsetY[BUTTON_STATE_COUNT];
  bool resize = false;
  int capLeft = 0;
  int capRight = 0;
  bool tileCenter = false;
  int textPadding = 20;
  Qel::Hash<Qel::String, Qel::List<Qel::SmartPtr<Sample>>> sounds;
  Qel::Hash<Qel::String, bool> soundGiven;
};

struct Decoration {
  Qel::SmartPtr<Image> image;
  bool ignoreSize = false;
};

// Frame part indices.
enum {
  FRAME_TOP = 0, FRAME_BOTTOM, FRAME_LEFT, FRAME_RIGHT,
  FRAME_UL, FRAME_UR, FRAME_LL, FRAME_LR,
  FRAME_LT, FRAME_LB, FRAME_RT, FRAME_RB,
  FRAME_TL, FRAME_TR, FRAME_BL, FRAME_BR,
  FRAME_BACK, FRAME_PART_COUNT
};

class FrameStyle {
 public:
  FrameStyle();
  virtual ~FrameStyle();
  FrameStyle(const FrameStyle&) = delete;
  FrameStyle& operator=(const FrameStyle&) = delete;

  Rect border;
  Qel::SmartPtr<Image> lFramePart[FRAME_PART_COUNT];
  bool bFrameFixed[FRAME_PART_COUNT];
  Qel::List<Qel::SmartPtr<Image>> partVariants[FRAME_PART_COUNT];
  Qel::List<Decoration*> decorations[FRAME_PART_COUNT];  // owned
  bool hasEdges = false;
  bool hasAlpha = false;
  bool borderGiven = false;
};

class Theme : public Qel::RefCountedObject {
 public:
  // The built-in font "System::DefaultFont" and the frame style
  // "System::DefaultFrame"; both need a running application.
  Theme();
  ~Theme() override;
  Theme(const Theme&) = delete;
  Theme& operator=(const Theme&) = delete;

  // Reads a theme file; a failure ends the load at the failing line with
  // the lines before it applied.
  void load(const char* file);

  // A new copy of the font each time: the language variant first, then the
  // name; an unknown name is reported through GameApp::debugNotify and
  // answered with "System::DefaultFont".
  virtual Qel::SmartPtr<Font> getFont(const char* name);
  void addFont(const char* name, Qel::SmartPtr<Font> font);

  // Style names are compared lower-cased; null means the default style "".
  // The default style "" falls back to "System::DefaultButton" while the
  // theme has none of its own.
  ButtonStyle* getButtonStyle(const char* name);
  virtual bool hasButtonStyle(const char* name);
  FrameStyle* getFrameStyle(const char* name);
  Qel::List<Qel::String> getButtonStyleNames() const { return buttonStyles.getKeys(); }
  Qel::List<Qel::String> getFrameStyleNames() const { return m_hFrmStyle.getKeys(); }
  bool hasFrameStyle(const char* name);
  Rect getFrameBorders(const char* style);
  bool hasFrameEdges(const char* style);
  void setFramePart(FrameStyle* pStyle, const char* part, Qel::SmartPtr<Image> image, bool fixed);
  void computeFrameBorders();

  void playClickedSound(const char* style);
  void playHighlightedSound(const char* style);

  // A cursor image carries its hot spot as its insertion point. A non-empty
  // unknown name is reported and answered with the default cursor.
  virtual Qel::SmartPtr<Image> getCursor(const char* name);
  void addCursor(const char* name, Qel::SmartPtr<Image> image);
  virtual Qel::SmartPtr<Image> getDefaultCursor();
  void setDefaultCursor(Qel::SmartPtr<Image> image);

  Qel::SmartPtr<Image> getLongSeparator();
  Qel::SmartPtr<Image> getShortSeparator();
  void getSliderImages(Qel::SmartPtr<Image>& first, Qel::SmartPtr<Image>& second, Qel::SmartPtr<Image>& thumb);
  bool getSliderRange(int& min, int& max);
  void getSliderScale(float& a, float& b);
  int getSliderStyle() const { return sliderStyle; }
  Qel::String getSliderStyleName() const { return sliderStyleName; }
  void getRadioButtonImages(Qel::SmartPtr<Image>& first, Qel::SmartPtr<Image>& second);

  const Qel::String& getFileName() const { return fileName; }
  const Qel::String& getTextPrefix() const { return textPrefix; }
  const Qel::String& getLanguageSuffix() const { return languageSuffix; }
  void setLanguageSuffix(const char* language);
  // The generator of frame decorations; tests seed it.
  Qel::Random& getRandom() { return random; }
  static int getFramePartIndex(const char* part);

  // --- composition (theme_images.cpp) ---
  // The picture of a text button in a state; width -1 fits the text.
  virtual Qel::SmartPtr<Image> createButtonImage(const char* text, int state, int width, const char* style);
  // Rounds a wanted frame size to a size the style can make.
  void fitFrameSize(int& width, int& height, const char* style);
  Qel::SmartPtr<Image> createFrameImage(int width, int height, const char* style);
  // A frame of sprites of the owner mode, arranged in a table.
  Qel::SmartPtr<Table> createFrameTable(GameMode* owner, int width, int height, const char* style);

  // An edge: first corner, first side, middle, second side, second corner.
  struct Edge {
    bool vertical;
    int parts[5];
  };
  static const Edge kTopEdge, kBottomEdge, kLeftEdge, kRightEdge;

  Qel::SmartPtr<Image> createFrameBackground(int width, int height, FrameStyle* pStyle, const char* styleName);
  void layoutFrameEdge(FrameStyle* pStyle, const char* styleName, const Edge& edge, int wanted, int& length,
                       int& sides, int& middles);
  void drawFrameEdge(Qel::SmartPtr<Image> target, FrameStyle* pStyle, const Edge& edge, int at, int sides,
                     int middles);
  Qel::SmartPtr<Table> createFrameEdgeTable(GameMode* owner, FrameStyle* pStyle, const char* styleName,
                                            const Edge& edge, int length, int thickness);
  static Qel::SmartPtr<Image> cutFramePiece(Qel::SmartPtr<Image> piece, int thickness, bool vertical,
                                            bool keepStart);

 private:
  void setupDefaults();
  Qel::String buttonStyleKey(const char* name);
  void processLine(const Qel::TokenLine& tokens, Qel::TokenFileReader& reader, ButtonStyle*& button,
                   FrameStyle*& frame);
  void loadFontSpec(const char* name, Qel::TokenFileReader& reader);
  void playSound(const char* style, const char* event);
  // The first decoration, from a random start, that fits width x height.
  Decoration* chooseDecoration(const Qel::List<Decoration*>& list, int width, int height);
  void layoutAllEdges(FrameStyle* pStyle, const char* styleName, int& width, int& height, int counts[4][2]);

  Qel::Hash<Qel::String, ButtonStyle*> buttonStyles;
  Qel::Hash<Qel::String, FrameStyle*> m_hFrmStyle;
  Qel::Hash<Qel::String, Qel::SmartPtr<Font>> fonts;
  Qel::String languageSuffix;
  Qel::SmartPtr<Image> longSeparator;
  Qel::SmartPtr<Image> shortSeparator;
  Qel::String fileName;
  Qel::String textPrefix;
  Qel::Hash<Qel::String, Qel::SmartPtr<Image>> cursors;
  Qel::SmartPtr<Image> sliderImage1;
  Qel::SmartPtr<Image> sliderImage2;
  Qel::SmartPtr<Image> sliderThumb;
  int sliderMin = -1;
  int sliderMax = -1;
  float sliderScaleA = 1.0f;
  float sliderScaleB = 1.0f;
  int sliderStyle = 0;
  Qel::String sliderStyleName;
  Qel::SmartPtr<Image> radioImage1;
  Qel::SmartPtr<Image> radioImage2;
  Qel::Random random;
};

// The font of that name of the application's current theme.
Qel::SmartPtr<Font> getThemeFont(const char* name);

// The theme font of that name at the largest size (from its own down to 6)
// at which the text, wrapped to maxWidth, fits maxHeight pixels (or lines,
// with countLines); the wrapped lines go to wrappedText when given. A font
// without factory gives the default font; when no size fits, the font's copy.
Qel::SmartPtr<Font> findFittingFont(const char* fontName, int maxWidth, int maxHeight, const char* text,
                                    Qel::String* wrappedText, bool countLines);
