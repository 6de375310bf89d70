#include "ui/theme.h"

#include <string>

#include "core/gameapp.h"
#include "core/layout.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "graphics/simplefont.h"
#include "graphics/systemfontsheet.h"
#include "platform/iaudiodriver.h"
#include "platform/soundtrackmanager.h"
#include "qel2/error.h"
#include "qel2/phasetimer.h"
#include "qel2/trace.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

const char* const kDefaultFont = "System::DefaultFont";
const char* const kDefaultFrame = "System::DefaultFrame";
const char* const kDefaultButton = "System::DefaultButton";

Qel::Hash<String, int>& framePartIndex() {
  static Qel::Hash<String, int> s_table(97);
  return s_table;
}

void fillFramePartIndex() {
  static const struct {
    const char* name;
    int index;
  } kParts[] = {{"top", FRAME_TOP}, {"bottom", FRAME_BOTTOM}, {"down", FRAME_BOTTOM}, {"left", FRAME_LEFT},
                {"right", FRAME_RIGHT}, {"ul", FRAME_UL}, {"ur", FRAME_UR}, {"ll", FRAME_LL},
                {"lr", FRAME_LR}, {"lt", FRAME_LT}, {"lb", FRAME_LB}, {"rt", FRAME_RT},
                {"rb", FRAME_RB}, {"tl", FRAME_TL}, {"tr", FRAME_TR}, {"bl", FRAME_BL},
                {"br", FRAME_BR}, {"back", FRAME_BACK}};
  for (const auto& p : kParts) framePartIndex().set(String(p.name), p.index);
}

int stateIndex(const String& name) {
  static Qel::Hash<String, int> s_states = [] {
    Qel::Hash<String, int> h(97);
    h.set(String("normal"), BUTTON_NORMAL);
    h.set(String("pushed"), BUTTON_PUSHED);
    h.set(String("highlight"), BUTTON_HIGHLIGHT);
    h.set(String("disabled"), BUTTON_DISABLED);
    return h;
  }();
  String key = name.lower();
  if (!s_states.hasKey(key))
    QTHROWF(Qel::FatalErrorException, "'%s' is not a button state (normal, pushed, highlight, disabled)",
            name.getChars());
  return s_states.get(key);
}

String styleKey(const char* name) { return name ? String(name).lower() : String(); }

int toInt(const String& s) { return Qel::stringToInt(s.getChars()); }

GameApp* app() {
  GameApp* a = GameApp::getInstance();
  QASSERT(a);
  return a;
}

// A blank image stored in slot the first time it is asked for.
SmartPtr<Image> blankOnce(SmartPtr<Image>& slot, int w, int h) {
  if (isNULL(slot)) slot = app()->createImage(w, h, false);
  return slot;
}

}  // namespace

ButtonStyle::ButtonStyle() : sounds(97), soundGiven(97) {
  for (int i = 0; i < BUTTON_STATE_COUNT; ++i) {
    textOffsetX[i] = i == BUTTON_PUSHED ? 3 : 0;
    textOffsetY[i] = i == BUTTON_PUSHED ? 3 : 0;
  }
  sounds.set(String("clicked"), List<SmartPtr<Sample>>());
  sounds.set(String("highlighted"), List<SmartPtr<Sample>>());
  soundGiven.set(String("clicked"), false);
  soundGiven.set(String("highlighted"), false);
}

FrameStyle::FrameStyle() {
  for (bool& f : bFrameFixed) f = false;
}

FrameStyle::~FrameStyle() {
  for (auto& list : decorations) list.deleteAll();
}

Theme::Theme() : buttonStyles(97), m_hFrmStyle(97), fonts(97), cursors(97) {
  QTRACE();
  setupDefaults();
}

void Theme::setupDefaults() {
  QTRACE();
  fillFramePartIndex();
  GameApp* a = GameApp::getInstance();
  if (!a) return;
  setLanguageSuffix(a->getLanguage().getChars());

  // The glyphs the application's theme cut from the same sheet, if any.
  SmartPtr<SimpleFontCore> cut;
  SmartPtr<Theme> current = a->getTheme();
  if (notNULL(current) && current->fonts.hasKey(kDefaultFont)) {
    auto* before = dynamic_cast<SimpleFont*>(current->fonts.get(kDefaultFont).get());
    if (before) cut = before->getCore();
  }
  SmartPtr<SimpleFont> font(new SimpleFont());
  font->loadSheet(a->getImage(kSystemFontSheetImage), cut);
  addFont(kDefaultFont, font);

  FrameStyle* frame = new FrameStyle();
  m_hFrmStyle.set(String(kDefaultFrame).lower(), frame);
  const Color grey(128, 128, 128, 255);
  SmartPtr<Image> corner = a->createImage(5, 5, false);
  SmartPtr<Image> horizontal = a->createImage(100, 5, false);
  SmartPtr<Image> vertical = a->createImage(5, 100, false);
  corner->fill(grey);
  horizontal->fill(grey);
  vertical->fill(grey);
  for (const char* part : {"ul", "ur", "ll", "lr"}) setFramePart(frame, part, corner, false);
  setFramePart(frame, "top", horizontal, false);
  setFramePart(frame, "bottom", horizontal, false);
  setFramePart(frame, "right", vertical, false);
  setFramePart(frame, "left", vertical, false);
  setFramePart(frame, "back", a->createImage(100, 100, false), false);
  computeFrameBorders();

  // A plain button for the engine's own dialogs while no theme file is
  // loaded: the default style falls back to it.
  ButtonStyle* button = new ButtonStyle();
  buttonStyles.set(String(kDefaultButton).lower(), button);
  const int shades[BUTTON_STATE_COUNT] = {96, 64, 128, 48};
  for (int i = 0; i < BUTTON_STATE_COUNT; ++i) {
    SmartPtr<Image> image = a->createImage(80, 24, false);
    image->fill(Color(shades[i], shades[i], shades[i], 255));
    button->stateImage[i] = image;
    button->fontName[i] = kDefaultFont;
  }
}

Theme::~Theme() {
  QTRACE();
  buttonStyles.deleteAll();
  m_hFrmStyle.deleteAll();
}

void Theme::setLanguageSuffix(const char* language) {
  languageSuffix = (language && *language) ? String("_") + language : String();
}

int Theme::getFramePartIndex(const char* part) {
  if (framePartIndex().isEmpty()) fillFramePartIndex();
  String key = String(part).lower();
  if (!framePartIndex().hasKey(key))
    QTHROWF(Qel::FatalErrorException,
            "'%s' is not a frame part (top, bottom, left, right, ul, ur, ll, lr, lt, lb, rt, rb, tl, tr, bl, br, back)",
            part);
  return framePartIndex().get(key);
}

// ---------------------------------------------------------------------------
// Loading

void Theme::load(const char* file) {
  QTRACE();
  Qel::PhaseTimer timer("theme");
  Qel::TraceFrame::setNote(file);
  fileName = file;
  textPrefix = fileName + "::";

  ButtonStyle* button = new ButtonStyle();
  if (buttonStyles.hasKey(String())) delete buttonStyles.get(String());
  buttonStyles.set(String(), button);
  FrameStyle* frame = new FrameStyle();
  if (m_hFrmStyle.hasKey(String())) delete m_hFrmStyle.get(String());
  m_hFrmStyle.set(String(), frame);

  sliderScaleA = sliderScaleB = 1.0f;
  sliderMin = sliderMax = -1;
  sliderStyle = 0;

  SmartPtr<Qel::Resource> resource = app()->getResource(file);
  std::string text(reinterpret_cast<const char*>(resource->getData()), static_cast<size_t>(resource->getSize()));
  {
    Qel::TokenFileReader reader(text.c_str());
    reader.setName(file);
    reader.forEachLine([&](const Qel::TokenLine& tokens) { processLine(tokens, reader, button, frame); });
  }
  computeFrameBorders();
}

void Theme::processLine(const Qel::TokenLine& tokens, Qel::TokenFileReader& reader, ButtonStyle*& button,
                        FrameStyle*& frame) {
  QTRACE();
  GameApp* a = app();
  const String cmd = tokens.get(0).lower();
  const int n = tokens.size();

  if (cmd == "buttonstyle") {
    String key = tokens.get(1).lower();
    if (!buttonStyles.hasKey(key)) buttonStyles.set(key, new ButtonStyle());
    button = buttonStyles.get(key);
  } else if (cmd == "buttonimage") {
    int state = stateIndex(tokens.get(1));
    button->stateImage[state] = a->getImage(tokens.get(2).getChars());
  } else if (cmd == "buttontextoffset") {
    int state = stateIndex(tokens.get(1));
    button->textOffsetX[state] = toInt(tokens.get(2));
    button->textOffsetY[state] = toInt(tokens.get(3));
  } else if (cmd == "buttonfont") {
    if (n == 2) {
      for (auto& f : button->fontName) f = tokens.get(1);
    } else {
      button->fontName[stateIndex(tokens.get(1))] = tokens.get(2);
    }
  } else if (cmd == "buttonsound") {
    String event = tokens.get(1).lower();
    SmartPtr<Sample> sample = a->getSample(tokens.get(2).getChars());
    if (!button->sounds.hasKey(event)) button->sounds.set(event, List<SmartPtr<Sample>>());
    button->sounds.get(event).add(sample);
    button->soundGiven.set(event, true);
  } else if (cmd == "buttoncap") {
    button->capLeft = toInt(tokens.get(1));
    button->capRight = n == 2 ? button->capLeft : toInt(tokens.get(2));
  } else if (cmd == "resizebuttons") {
    button->resize = !(tokens.get(1).lower() == "false");
  } else if (cmd == "tilecenter") {
    button->tileCenter = tokens.get(1).lower() == "true";
  } else if (cmd == "framestyle") {
    String key = tokens.get(1).lower();
    if (m_hFrmStyle.hasKey(key)) delete m_hFrmStyle.remove(key);
    frame = new FrameStyle();
    m_hFrmStyle.set(key, frame);
  } else if (cmd == "frame") {
    String part = tokens.get(1);
    SmartPtr<Image> image = a->getImage(tokens.get(2).getChars());
    bool fixed = false;
    for (int i = 3; i < n; ++i)
      if (tokens.get(i).lower() == "fixed") fixed = true;
    setFramePart(frame, part.getChars(), image, fixed);
  } else if (cmd == "decoration") {
    int index = getFramePartIndex(tokens.get(1).getChars());
    SmartPtr<Image> image = a->getImage(tokens.get(2).getChars());
    Decoration* d = new Decoration();
    d->image = image;
    d->ignoreSize = n >= 4 && tokens.get(3).lower() == "ignoresize";
    frame->decorations[index].add(d);
  } else if (cmd == "border_udlr") {
    int up = toInt(tokens.get(1)), down = toInt(tokens.get(2));
    int left = toInt(tokens.get(3)), right = toInt(tokens.get(4));
    frame->border = Rect(left, up, right, down, false);
    frame->borderGiven = true;
  } else if (cmd == "font") {
    loadFontSpec(tokens.get(1).getChars(), reader);
  } else if (cmd == "defaultcursor") {
    SmartPtr<Image> image = a->getImage(tokens.get(1).getChars());
    if (n == 4) image->setInsPointXY(toInt(tokens.get(2)), toInt(tokens.get(3)));
    setDefaultCursor(image);
  } else if (cmd == "cursor") {
    String name = tokens.get(1).lower();
    SmartPtr<Image> image = a->getImage(tokens.get(2).getChars());
    if (n == 5) image->setInsPointXY(toInt(tokens.get(3)), toInt(tokens.get(4)));
    addCursor(name.getChars(), image);
  } else if (cmd == "longseparator") {
    longSeparator = a->getImage(tokens.get(1).getChars());
  } else if (cmd == "shortseparator") {
    shortSeparator = a->getImage(tokens.get(1).getChars());
  } else if (cmd == "textprefix") {
    textPrefix = tokens.get(1);
  } else if (cmd == "sliderimages") {
    sliderImage1 = a->getImage(tokens.get(1).getChars());
    sliderImage2 = a->getImage(tokens.get(2).getChars());
    sliderThumb = a->getImage(tokens.get(3).getChars());
  } else if (cmd == "sliderstyle") {
    String word = tokens.get(1);
    if (word.lower() == "emptyfull") {
      sliderStyle = 0;
    } else if (word.lower() == "frontback") {
      sliderStyleName = tokens.get(2);
      sliderStyle = 1;
    } else {
      QTHROWF(Qel::FatalErrorException, "Unknown slider style '%s'", word.getChars());
    }
  } else if (cmd == "sliderrange") {
    sliderMin = toInt(tokens.get(1));
    sliderMax = toInt(tokens.get(2));
  } else if (cmd == "sliderscale") {
    sliderScaleA = Qel::stringToFloat(tokens.get(1).getChars());
    sliderScaleB = Qel::stringToFloat(tokens.get(2).getChars());
  } else if (cmd == "radiobuttonimages") {
    radioImage1 = a->getImage(tokens.get(1).getChars());
    radioImage2 = a->getImage(tokens.get(2).getChars());
  } else if (cmd == "soundtrackscript") {
    String script = tokens.get(1);
    SoundtrackManager* soundtrack = a->getSoundtrackManager();
    if (soundtrack) soundtrack->readScript(script.getChars(), nullptr);
  } else if (cmd == "imagecopy") {
    SmartPtr<Image> source = a->getImage(tokens.get(1).getChars());
    String name = tokens.get(2);
    a->registerImage(name.getChars(), source->clone(false), false);
  } else if (cmd == "imageinspos") {
    SmartPtr<Image> image = a->getImage(tokens.get(1).getChars());
    String x = tokens.get(2).trim(), y = tokens.get(3).trim();
    QASSERT(notNULL(image));
    image->setInsPointXY(resolvePosition(x.getChars(), image.get(), true),
                         resolvePosition(y.getChars(), image.get(), false));
  } else {
    QTHROWF(Qel::BadStateException, "Theme::load : Unknown command %s", cmd.getChars());
  }
}

void Theme::loadFontSpec(const char* name, Qel::TokenFileReader& reader) {
  QTRACE();
  SmartPtr<Font> font;
  while (true) {
    if (reader.atEnd())
      QTHROWF(Qel::BadStateException, "Theme::loadFontSpec : Font block '%s' has no closing }", name);
    reader.nextLine();
    const Qel::TokenLine& tokens = reader.getLineTokens();
    const String cmd = tokens.get(0).lower();
    if (cmd == "{") continue;
    if (cmd == "}") break;
    if (cmd == "copy") {
      font = getFont(tokens.get(1).getChars());
      continue;
    }
    if (cmd == "class") {
      List<String> params;
      for (int i = 2; i < tokens.size(); ++i) params.add(tokens.get(i));
      font = createFont(tokens.get(1), params);
      continue;
    }
    static const char* const kSettings[] = {"copysettings", "textcolor", "shadowcolor", "shadowoffset",
                                            "extralinespacing", "textalign", "drawshadow"};
    bool known = false;
    for (const char* s : kSettings) known = known || cmd == s;
    if (!known) QTHROWF(Qel::BadStateException, "Theme::loadFontSpec : Unknown command %s", cmd.getChars());
    if (isNULL(font))
      QTHROWF(Qel::BadStateException, "Theme::loadFontSpec : Font block '%s' has %s before copy or class", name,
              cmd.getChars());

    if (cmd == "copysettings") {
      font->copySettings(getFont(tokens.get(1).getChars()).get());
    } else if (cmd == "textcolor" || cmd == "shadowcolor") {
      Color c(toInt(tokens.get(1)), toInt(tokens.get(2)), toInt(tokens.get(3)), 255);
      if (cmd == "textcolor")
        font->setTextColor(c);
      else
        font->setShadowColor(c);
    } else if (cmd == "shadowoffset") {
      font->setShadowOffset(toInt(tokens.get(1)));
    } else if (cmd == "extralinespacing") {
      font->setExtraLineSpacing(toInt(tokens.get(1)));
    } else if (cmd == "textalign") {
      int flags = 0;
      for (int i = 1; i < tokens.size(); ++i) {
        String w = tokens.get(i).lower();
        if (w == "left") flags |= 0x01;
        else if (w == "right") flags |= 0x02;
        else if (w == "hcenter") flags |= 0x04;
        else if (w == "top") flags |= 0x08;
        else if (w == "bottom") flags |= 0x10;
        else if (w == "vcenter") flags |= 0x20;
        else if (w == "middle") flags |= 0x24;
        else if (w == "justify") flags = 0x07;
      }
      font->setTextAlign(flags);
    } else {  // drawshadow
      font->setDrawShadow(tokens.get(1).lower() == "true");
    }
  }
  if (isNULL(font))
    QTHROWF(Qel::BadStateException, "Theme::loadFontSpec : Font block '%s' has no copy or class", name);
  addFont(name, font);
}

// ---------------------------------------------------------------------------
// Fonts

SmartPtr<Font> Theme::getFont(const char* name) {
  QTRACE();
  String key(name ? name : "");
  String localized = key + languageSuffix;
  if (fonts.hasKey(localized)) return fonts.get(localized)->clone();
  if (fonts.hasKey(key)) return fonts.get(key)->clone();
  if (key == kDefaultFont) QASSERT(false);
  GameApp* a = GameApp::getInstance();
  if (a) a->debugNotify((String("[font] ") + key).getChars());
  return getFont(kDefaultFont);
}

void Theme::addFont(const char* name, SmartPtr<Font> font) {
  QTRACE();
  fonts.set(String(name), font);
}

SmartPtr<Font> getThemeFont(const char* name) {
  QTRACE();
  SmartPtr<Theme> theme = app()->getTheme();
  QASSERT(notNULL(theme));
  return theme->getFont(name);
}

SmartPtr<Font> findFittingFont(const char* fontName, int maxWidth, int maxHeight, const char* text,
                               String* wrappedText, bool countLines) {
  QTRACE();
  SmartPtr<Font> fitted = fitFontToBox(getThemeFont(fontName), maxWidth, maxHeight, text, wrappedText, countLines);
  if (notNULL(fitted)) return fitted;
  return getThemeFont(kDefaultFont);
}

// ---------------------------------------------------------------------------
// Styles

String Theme::buttonStyleKey(const char* name) {
  String key = styleKey(name);
  if (key.length() == 0 && !buttonStyles.hasKey(key)) return String(kDefaultButton).lower();
  return key;
}

ButtonStyle* Theme::getButtonStyle(const char* name) { return buttonStyles.get(buttonStyleKey(name)); }

bool Theme::hasButtonStyle(const char* name) { return buttonStyles.hasKey(buttonStyleKey(name)); }

FrameStyle* Theme::getFrameStyle(const char* name) {
  String sKey = styleKey(name);
  QASSERT(m_hFrmStyle.hasKey(sKey));
  return m_hFrmStyle.get(sKey);
}

bool Theme::hasFrameStyle(const char* name) { return m_hFrmStyle.hasKey(styleKey(name)); }

Rect Theme::getFrameBorders(const char* style) { return getFrameStyle(style)->border; }

bool Theme::hasFrameEdges(const char* style) { return getFrameStyle(style)->hasEdges; }

void Theme::setFramePart(FrameStyle* pStyle, const char* part, SmartPtr<Image> image, bool fixed) {
  QTRACE();
  int index = getFramePartIndex(part);
  pStyle->lFramePart[index] = image;
  pStyle->partVariants[index].add(image);
  if (notNULL(image) && image->hasAlpha()) pStyle->hasAlpha = true;
  if (index != FRAME_BACK) pStyle->hasEdges = true;
  if (fixed) pStyle->bFrameFixed[index] = true;
}

void Theme::computeFrameBorders() {
  QTRACE();
  List<FrameStyle*> styles = m_hFrmStyle.getValues();
  for (int i = 0; i < styles.size(); ++i) {
    FrameStyle* s = styles.get(i);
    if (s->borderGiven) continue;
    auto width = [s](int part) { return notNULL(s->lFramePart[part]) ? s->lFramePart[part]->getWidth() : 0; };
    auto height = [s](int part) { return notNULL(s->lFramePart[part]) ? s->lFramePart[part]->getHeight() : 0; };
    s->border = Rect(width(FRAME_LEFT), height(FRAME_TOP), width(FRAME_RIGHT), height(FRAME_BOTTOM), false);
  }
}

// ---------------------------------------------------------------------------
// Sounds

void Theme::playSound(const char* style, const char* event) {
  QTRACE();
  if (!hasButtonStyle(style)) return;
  ButtonStyle* s = getButtonStyle(style);
  String key(event);
  if (!(s->soundGiven.hasKey(key) && s->soundGiven.get(key))) {
    if (!buttonStyles.hasKey(String())) return;
    s = buttonStyles.get(String());
  }
  if (!s->sounds.hasKey(key)) return;
  const List<SmartPtr<Sample>>& list = s->sounds.get(key);
  if (list.isEmpty()) return;
  app()->playSample(Qel::randomElement(list), false, -1);
}

void Theme::playClickedSound(const char* style) { playSound(style, "clicked"); }

void Theme::playHighlightedSound(const char* style) { playSound(style, "highlighted"); }

// ---------------------------------------------------------------------------
// Cursors, separators, sliders and radio buttons

SmartPtr<Image> Theme::getCursor(const char* name) {
  QTRACE();
  String key(name ? name : "");
  if (cursors.hasKey(key)) return cursors.get(key);
  if (key.length() > 0) {
    GameApp* a = GameApp::getInstance();
    if (a) a->debugNotify((String("[cursor] ") + key).getChars());
    return getDefaultCursor();
  }
  return SmartPtr<Image>();
}

void Theme::addCursor(const char* name, SmartPtr<Image> image) { cursors.set(String(name ? name : ""), image); }

SmartPtr<Image> Theme::getDefaultCursor() { return getCursor(""); }

void Theme::setDefaultCursor(SmartPtr<Image> image) { addCursor("", image); }

SmartPtr<Image> Theme::getLongSeparator() { return blankOnce(longSeparator, 10, 10); }

SmartPtr<Image> Theme::getShortSeparator() {
  if (isNULL(shortSeparator)) shortSeparator = getLongSeparator();
  return shortSeparator;
}

void Theme::getSliderImages(SmartPtr<Image>& first, SmartPtr<Image>& second, SmartPtr<Image>& thumb) {
  first = blankOnce(sliderImage1, 100, 25);
  second = blankOnce(sliderImage2, 100, 25);
  thumb = blankOnce(sliderThumb, 25, 25);
}

bool Theme::getSliderRange(int& min, int& max) {
  min = sliderMin;
  max = sliderMax;
  return sliderMin != -1;
}

void Theme::getSliderScale(float& a, float& b) {
  a = sliderScaleA;
  b = sliderScaleB;
}

void Theme::getRadioButtonImages(SmartPtr<Image>& first, SmartPtr<Image>& second) {
  first = blankOnce(radioImage1, 25, 25);
  second = blankOnce(radioImage2, 35, 35);
}
