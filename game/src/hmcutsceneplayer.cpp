/*
 * Sets up and runs a cutscene mode with its backdrop, Skip button, caption plates and menu cursor.
 * The constructor decides on the backdrop, onBeginMode pairs each caption with a plate, and
 * onUpdate makes the plates follow their captions after the base class has moved on. Cursor
 * changes go through one process-wide hook, so the code here needs no cursor manager of its own.
 */
#include "hmcutsceneplayer.h"

#include <cstring>

#include "core/gameapp.h"
#include "platform/soundtrackmanager.h"
#include "ui/custombutton.h"

using Qel::SmartPtr;

namespace {
HMCursorContextHook s_cursorHook = nullptr;
}  // namespace

void setCutsceneCursorHook(HMCursorContextHook hook) { s_cursorHook = hook; }

HMCursorContextHook getCutsceneCursorHook() { return s_cursorHook; }

void setCutsceneCursorContext(const char* name, bool on) {
  if (s_cursorHook) s_cursorHook(name, on);
}

SmartPtr<CustomButton> addSkipButton(GameMode* mode, int id, int layer) {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  SmartPtr<CustomButton> skip(
      new CustomButton(id, "cs_btn_skip_normal", "cs_btn_skip_pressed", "cs_btn_skip_high", "cs_btn_skip_normal"));
  mode->addControl(SmartPtr<Sprite>(skip.get()));
  // The data rectangle leaves out the picture's empty border. On a screen 1024 wide, with a left
  // border of 10 and w of 100, x becomes 1024 - 29 - 10 - 100 = 885; a top border of 4 gives y =
  // 1, so the drawn part starts at 5.
  const Rect data = app->getImage("cs_btn_skip_normal")->getDataRect();
  const int w = skip->getBounds().getWidth();
  skip->setPositionFloats(static_cast<float>(app->getScreenWidth() - 29 - data.getLeft() - w),
                          static_cast<float>(5 - data.getTop()));
  skip->setLayer(layer);
  return skip;
}

HMCutscenePlayer::HMCutscenePlayer(const char* sceneFile) : CutscenePlayer(sceneFile) {
  QTRACE();
  addFlags(FLAG_SEE_THROUGH);
  // The comparison is exact, so a path in front or another letter case gets a backdrop. The name
  // must not be null.
  if (std::strcmp(sceneFile, SCENE_WITHOUT_BACKDROP) != 0) {
    SmartPtr<Image> black = createImage(128, 64, false);
    black->fill(Color(0, 0, 0, 255));
    m_pBackdrop = SmartPtr<Sprite>(new Sprite(black, 0, 0, -1000));
    addSprite(m_pBackdrop);
    // 1280 x 768 from the top left corner.
    m_pBackdrop->setScaleXY(10.0f, 12.0f);
  }
}

HMCutscenePlayer::~HMCutscenePlayer() {}

void HMCutscenePlayer::onBeginMode() {
  QTRACE();
  CutscenePlayer::onBeginMode();
  const Qel::List<SmartPtr<CSTimeline>>& timelines = m_pScene->getTimelines();
  for (int i = 0; i < timelines.size(); ++i) {
    CSTextTimeline* t = dynamic_cast<CSTextTimeline*>(timelines[i].get());
    // Timelines of other kinds, and text timelines without a text area, get no plate.
    if (!t || !t->getTextArea()) continue;
    // Each plate aligns its own copy, so the insertion point of the image from getImage stays as
    // it was.
    SmartPtr<Image> image = getImage(CAPTION_PLATE)->clone(false);
    image->alignInsPoint(Image::ALIGN_LEFT | Image::ALIGN_TOP);
    SmartPtr<Sprite> plate(new Sprite(image, 0, 0, t->getTextArea()->getLayer() - 1));
    plate->setVisible(false);
    addSprite(plate);
    m_captionPlates.push_back({t->getTextArea(), plate});
  }
}

void HMCutscenePlayer::onUpdate(float dt) {
  QTRACE();
  // The base goes first so that the plates take this frame's caption state, not the last one's.
  CutscenePlayer::onUpdate(dt);
  placeCaptionPlates();
}

void HMCutscenePlayer::placeCaptionPlates() {
  for (const CaptionPlate& c : m_captionPlates) {
    const bool shown = c.caption->isVisible() && c.caption->getAlpha() > 0.0f && c.caption->getText().length() > 0;
    if (c.plate->isVisible() != shown) c.plate->setVisible(shown);
    if (!shown) continue;
    c.plate->setAlpha(c.caption->getAlpha());
    // Centred across the caption's box, 16 pixels above its top.
    const Rect box = c.caption->getBounds();
    // A caption from x 200 to 800 and a plate 400 wide give (1000 - 400) / 2 = 300, so both are
    // centred on 500.
    c.plate->setPositionInts((box.getLeft() + box.getRight() - c.plate->getWidth()) / 2, box.getTop() - 16);
  }
}

void HMCutscenePlayer::setupUI() {
  QTRACE();
  m_pSkipButton = SmartPtr<Button>(addSkipButton(this, CB_SKIP, 10000).get());
}

// Replaces the base's reaction to a pause with none.
void HMCutscenePlayer::onPauseEvent(bool) {}

void HMCutscenePlayer::onBecomeTop() {
  QTRACE();
  CutscenePlayer::onBecomeTop();
  setCutsceneCursorContext("HMMenu", true);
  SoundtrackManager* music = GameApp::getInstance()->getSoundtrackManager();
  if (music && music->hasContext("Cinematic")) music->setContext("Cinematic", SoundtrackManager::MODE_FADE);
}

void HMCutscenePlayer::onLosingTop(GameMode* newTop) {
  QTRACE();
  CutscenePlayer::onLosingTop(newTop);
  setCutsceneCursorContext("HMMenu", false);
}

void HMCutscenePlayer::onEndMode() {
  QTRACE();
  CutscenePlayer::onEndMode();
  // Repeats the switch-off of onLosingTop, so the context is off after the mode's end even if that
  // call did not come.
  setCutsceneCursorContext("HMMenu", false);
}
