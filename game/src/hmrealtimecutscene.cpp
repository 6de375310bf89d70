/*
 * Plays a scripted cutscene as a see-through mode that stays active, adding its own look, timing
 * and sounds to CutsceneMode. The overrides call the base and adjust what happens around it: a
 * font is fitted before a line is spoken, and the cursor and music are set once the mode is on
 * top. setupUI must have built the widgets before speech, name or timing methods run, since these
 * use them without a check. An optional particle aura follows the script's show and hide commands
 * and is advanced in onUpdate.
 */
#include "hmrealtimecutscene.h"

#include <algorithm>

#include "core/gameapp.h"
#include "hmcutsceneplayer.h"
#include "platform/soundtrackmanager.h"
#include "qel2/error.h"
#include "ui/theme.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

GameApp* app() { return GameApp::getInstance(); }

}  // namespace

HMRealtimeCutscene::HMRealtimeCutscene(ICallbackTarget* owner, const char* scriptName)
    : CutsceneMode(owner, scriptName) {
  setNameKeyPrefix("cs_char_");
  addFlags(FLAG_ACTIVE | FLAG_SEE_THROUGH);
}

HMRealtimeCutscene::~HMRealtimeCutscene() {}

void HMRealtimeCutscene::onBeginMode() { CutsceneMode::onBeginMode(); }

void HMRealtimeCutscene::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id == CB_FADE_IN_DONE) {
    // The base also starts a closing fade that waited; the mode stays
    // see-through all the time.
    CutsceneMode::onCallback(id, value);
    // Comes after the base call so that this has the last word on the flag.
    addFlags(FLAG_SEE_THROUGH);
    return;
  }
  CutsceneMode::onCallback(id, value);
}

void HMRealtimeCutscene::onBecomeTop() {
  QTRACE();
  CutsceneMode::onBecomeTop();
  setContinueTimer(false);
  if (Qel::SmartPtr<Theme> theme = app()->getTheme()) app()->setCursorImage(theme->getDefaultCursor());
  app()->showCursor(true);
  if (SoundtrackManager* music = app()->getSoundtrackManager()) {
    // A script named intro looks for the context CutScene::intro first, then for the general
    // Scene; if neither exists the music is left as it is.
    String context = String("CutScene::") + m_sScriptName;
    if (music->hasContext(context.getChars())) {
      music->setContext(context.getChars(), SoundtrackManager::MODE_RESTART);
    } else if (music->hasContext("Scene")) {
      music->setContext("Scene", SoundtrackManager::MODE_RESTART);
    }
  }
  setCutsceneCursorContext("HMMenu", true);
}

void HMRealtimeCutscene::onLosingTop(GameMode* newTop) {
  QTRACE();
  CutsceneMode::onLosingTop(newTop);
  setCutsceneCursorContext("HMMenu", false);
}

void HMRealtimeCutscene::onEndMode() {
  QTRACE();
  CutsceneMode::onEndMode();
  // onLosingTop turns the same context off, so this can be the second time; it covers an end that
  // comes without a loss of the top place.
  setCutsceneCursorContext("HMMenu", false);
}

// Layers rise from the panel at 101 through the words, name plate and name to the buttons at 105,
// so each is drawn over what it lies on. Sprites are added through a second SmartPtr made from the
// raw pointer, which works because the count is kept in the object itself.
void HMRealtimeCutscene::setupUI() {
  QTRACE();
  m_pDialoguePanel = SmartPtr<Sprite>(new Sprite(app()->getImage("ui_cutscene_dialogue_bg"), 0, 0, 101));
  addSprite(m_pDialoguePanel);

  // Cloned because the insertion point is changed next, and the image held under that name should
  // keep its own.
  SmartPtr<Image> plate = app()->getImage("ssp_top_label")->clone(false);
  plate->alignInsPoint(Image::ALIGN_LEFT | Image::ALIGN_TOP);
  // Waits off the screen until placeNameTag gives it a place.
  m_pNameBox = SmartPtr<Sprite>(new Sprite(plate, -1000, -1000, 103));
  addSprite(m_pNameBox);

  CSCaptionLabel* words = new CSCaptionLabel(112, 693, 102, 750);
  words->addCompanion(m_pDialoguePanel, true);
  // From here m_pTextLabel keeps the label alive, which is why the plain pointer can still be used
  // for the Next button at the end.
  m_pTextLabel = SmartPtr<Label>(words);
  addSprite(SmartPtr<Sprite>(m_pTextLabel.get()));
  m_pTextLabel->setFont("HM::CutsceneText");
  m_pTextLabel->updateLineCount();

  m_pNameText = SmartPtr<TextArea>(new TextArea("HM::CutsceneName", "", 180, 30));
  m_pNameText->setLayer(104);
  addSprite(SmartPtr<Sprite>(m_pNameText.get()));

  m_pNameLabel = SmartPtr<Label>(new Label(String(""), 117, 671, 104, 130, 1));
  addSprite(SmartPtr<Sprite>(m_pNameLabel.get()));
  m_pNameLabel->setFont("HM::CutsceneName");
  // Hidden last: a new font redraws the label and shows it again.
  m_pNameLabel->setVisible(false);

  m_pSkipButton = SmartPtr<Button>(addSkipButton(this, CB_END, 105).get());

  m_pNextButton = SmartPtr<CustomButton>(new CustomButton(CB_CONTINUE, "btn_next"));
  addControl(SmartPtr<Sprite>(m_pNextButton.get()));
  m_pNextButton->setPositionInts(892, 716);
  m_pNextButton->setLayer(105);
  words->addCompanion(SmartPtr<Sprite>(m_pNextButton.get()));
}

void HMRealtimeCutscene::placeNameTag(CSCharacter* c) {
  QTRACE();
  // Centred under the speaker's picture, wholly on the screen.
  const int w = m_pNameBox->getWidth();
  const int centre = static_cast<int>(c->sprite->getDrawnBounds().getCenter().x);
  // On a screen 1024 wide, a plate of 200 centred on 50 would start at -50 and is moved to 0;
  // centred on 1000 it is moved from 900 to 824. The inner max keeps the upper bound from falling
  // below the lower one, which std::clamp does not allow.
  const int x = std::clamp(centre - w / 2, 0, std::max(0, app()->getScreenWidth() - w));
  m_pNameBox->setPositionInts(x, 578);
  const Rect plate = m_pNameBox->getBounds();
  const int cx = (plate.getLeft() + plate.getRight()) / 2;
  const int cy = (plate.getTop() + plate.getBottom()) / 2;
  // The name is centred on the plate from its size at this moment, then lowered by 5 pixels.
  m_pNameText->setPositionInts(cx - m_pNameText->getWidth() / 2, cy - m_pNameText->getHeight() / 2 + 5);
}

void HMRealtimeCutscene::setSpeakerName(const char* text) { m_pNameText->setText(text); }

// Picks a font for this one line from the translated text, so it has to run before the base speaks
// the line. Each call starts again from HM::CutsceneText, and a long line does not affect the
// next.
void HMRealtimeCutscene::fitText(const char* textKey, int width, int height) {
  QTRACE();
  const char* text = app()->getString(textKey);
  m_pTextLabel->setFont(findFittingFont("HM::CutsceneText", width, height, text, nullptr, false));
}

void HMRealtimeCutscene::speak(const char* spec) {
  QTRACE();
  List<String> lSpec = speechFields(spec, 3, "Speak", "x | name | text key");
  // The text key is the third field here but the second in characterSpeak, and the area to fit is
  // smaller.
  fitText(lSpec.get(2).getChars(), 637, 90);
  CutsceneMode::speak(spec);
}

void HMRealtimeCutscene::characterSpeak(const char* spec) {
  QTRACE();
  List<String> lSpec = speechFields(spec, 2, "CharacterSpeak", "character | text key");
  fitText(lSpec.get(1).getChars(), 750, 130);
  CutsceneMode::characterSpeak(spec);
}

// Allows 0.4 s a word but at least 3 s: 5 words would give 2 s and get 3, while 20 words get 8. It
// reads the label, so the line must already be in it.
float HMRealtimeCutscene::readingTime() {
  const int words = m_pTextLabel->getText().split(" ").size();
  return std::max(3.0f, 0.4f * static_cast<float>(words));
}

float HMRealtimeCutscene::calcSpeechTimerDuration() { return readingTime(); }

void HMRealtimeCutscene::calcSpeechEndTime() { m_fSpeechEndTime = readingTime(); }

List<SmartPtr<Sprite>> HMRealtimeCutscene::getTextFadeSprites(bool out) {
  List<SmartPtr<Sprite>> sprites = CutsceneMode::getTextFadeSprites(out);
  // The name is a widget of this class, so it is added here to fade along with the words.
  if (m_pNameText) sprites.add(SmartPtr<Sprite>(m_pNameText.get()));
  return sprites;
}

// The two character commands go to the base first and then count as handled, whatever the base
// returns; other lines pass straight through.
bool HMRealtimeCutscene::processLine(ScriptReaderContext* context, List<String>& lTokens,
                                     Qel::TokenFileReader* reader) {
  QTRACE();
  const String command = lTokens.isEmpty() ? String() : lTokens.get(0).lower();
  if (command == "showcharacter") {
    requireTokens(lTokens, 3);
    CutsceneMode::processLine(context, lTokens, reader);
    if (lTokens.get(1) == AURA_CHARACTER) {
      // Looked up after the base call, which has to have created the character and its sprite by
      // now. The aura takes its position and layer from the sprite once, at this point.
      CSCharacter* c = findCharacter(AURA_CHARACTER);
      SmartPtr<ParticleEmitter> aura(new ParticleEmitter(this));
      aura->loadEmitter("painter_ghost_clouds.emitter");
      aura->setPosition(c->sprite->getDrawnBounds().getCenter());
      aura->setLayer(c->sprite->getLayer() + 2);
      m_pAura = aura;
    }
    return true;
  }
  if (command == "hidecharacter") {
    requireTokens(lTokens, 3);
    CutsceneMode::processLine(context, lTokens, reader);
    if (lTokens.get(1) == AURA_CHARACTER && m_pAura) {
      // Particles already in the air are handed to the mode before the emitter is dropped, so they
      // do not vanish with it.
      addParticles(m_pAura->detachParticles());
      m_pAura = SmartPtr<ParticleEmitter>();
    }
    return true;
  }
  return CutsceneMode::processLine(context, lTokens, reader);
}

void HMRealtimeCutscene::onUpdate(float dt) {
  QTRACE();
  CutsceneMode::onUpdate(dt);
  // Tested after the base update, so an aura that was dropped during it is not touched.
  if (m_pAura) m_pAura->onUpdate(dt);
}
