/*
 * Counts a puzzle's time on screen towards a usable skip button and keeps an unfinished count in
 * the current profile. A set m_pTimer means the button is still charging; dropping the timer is
 * what makes the skip ready, and show, getCounted and the tooltip all go by that. The timer and
 * the fill's reveal are separate clocks, so they are moved ahead, started and stopped together.
 * show and pause may alternate, while end finishes the count for good.
 */
#include "hmpuzzles/puzzleskip.h"

#include <qel2/trace.h>

#include "anim/cuttingcontrollers.h"
#include "anim/effectcontrollers.h"
#include "anim/particle.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "graphics/image.h"
#include "hmprofile.h"
#include "platform/soundsample.h"

using Qel::SmartPtr;

namespace {
const char* const kSkipImage = "cs_btn_skip_normal";
// The charge filling the greyed button, when the content has it.
const char* const kChargeImage = "cs_btn_skip_charge";
// The greyed button's word alone, laid over the charge.
const char* const kLabelImage = "cs_btn_skip_label";
const int kSkipX = 110;
const int kSkipY = 18;
// The timer's id: the button's own id goes to the mode.
const int kTimerId = -1;

const char* fillImage() { return GameApp::getInstance()->imageExists(kChargeImage) ? kChargeImage : kSkipImage; }

Qel::String text(const char* key, const char* english) {
  GameApp* app = GameApp::getInstance();
  return app->hasString(key) ? Qel::String(app->getString(key)) : Qel::String(english);
}

// Looked up anew at each use, so a count goes to the profile that is current at that moment; null
// when there is none.
Qel::Hash<Qel::String, float>* counts() {
  HMProfile* profile = getCurrentProfile();
  return profile ? &profile->getPuzzleSkipCounts() : nullptr;
}
}  // namespace

// Instance "box" with the first argument "Lock.TXT" gives "box|lock.txt". The bar is added even
// when both parts are missing, so the key is never empty.
Qel::String puzzleskip::keyOf(const char* instance, const Qel::List<Qel::String>& args) {
  Qel::String key(instance ? instance : "");
  key += "|";
  if (!args.isEmpty()) key += args[0].lower();
  return key;
}

PuzzleSkip::PuzzleSkip(GameMode* mode, int id, const Qel::String& key) : m_pMode(mode), m_nId(id), m_sKey(key) {
  QTRACE();
  Qel::Hash<Qel::String, float>* kept = counts();
  float counted = kept && key.length() > 0 && kept->hasKey(key) ? kept->get(key) : 0.0f;
  if (counted < 0.0f) counted = 0.0f;
  m_pTimer = new Timer(SECONDS, 0);
  m_pTimer->setCallback(this, kTimerId, 0);
  const char* fill = fillImage();
  m_pFill = new Sprite(fill, kSkipX, kSkipY, FILL_LAYER);
  m_pMode->addControl(m_pFill);
  SmartPtr<Image> skipImage = GameApp::getInstance()->getImage(fill);
  // The reveal has to cover the picture's width in the timer's 90 seconds: a picture 180 wide
  // gives a speed of 2. Without the image the speed is 0.
  const float speed = static_cast<float>(skipImage ? skipImage->getWidth() : 0) / SECONDS;
  SCQueue* reveal = new SCQueue();
  reveal->add(new SCReveal(SCReveal::FROM_LEFT, speed, fill));
  reveal->add(new SCRemove());
  m_pFill->addController(reveal);
  // A charge carried over shows as far as it had come.
  if (counted > 0.0f && counted < SECONDS) {
    m_pTimer->setElapsed(counted);
    m_pFill->updateControllers(counted);
  }
  // Nothing moves or shows until show, so the time before the puzzle is on screen does not count.
  m_pFill->pauseControllers();
  m_pFill->setVisible(false);
  if (GameApp::getInstance()->imageExists(kLabelImage)) {
    m_pLabel = new Sprite(kLabelImage, kSkipX, kSkipY, LABEL_LAYER);
    m_pLabel->setVisible(false);
    m_pMode->addSprite(m_pLabel);
  }
  // A count kept at 90 means the skip was already usable: without the timer, show enables the
  // button at once, and the fill added above is taken off again.
  if (counted >= SECONDS) {
    m_pTimer = SmartPtr<Timer>();
    m_pMode->removeSprite(m_pFill);
    dropLabel();
  }
}

void PuzzleSkip::dropLabel() {
  if (m_pLabel && m_pLabel->getOwnerMode()) m_pMode->removeSprite(m_pLabel);
  m_pLabel = SmartPtr<Sprite>();
}

PuzzleSkip::~PuzzleSkip() {
  // The timer is shared through getTimer and may outlive this object, so its pointer back is
  // cleared.
  if (m_pTimer) m_pTimer->setCallback(nullptr, 0, 0);
  Qel::Hash<Qel::String, float>* kept = counts();
  // A skip that is ready but not ended stores 90 here, which the next constructor takes as ready
  // at once.
  if (!m_bEnded && kept && m_sKey.length() > 0) kept->set(m_sKey, getCounted());
}

void PuzzleSkip::detach() {
  if (m_bCounting && m_pTimer) m_pMode->removeUpdateTarget(m_pTimer.get());
  m_bCounting = false;
}

float PuzzleSkip::getCounted() const { return m_pTimer ? m_pTimer->getElapsed() : SECONDS; }

void PuzzleSkip::show() {
  QTRACE();
  if (m_pButton) m_pMode->removeSprite(m_pButton);
  m_pButton = new CustomButton(m_nId, "cs_btn_skip_normal", "cs_btn_skip_pressed", "cs_btn_skip_high",
                               "cs_btn_skip_disabled");
  m_pButton->setLayer(BUTTON_LAYER);
  m_pButton->setPositionInts(kSkipX, kSkipY);
  m_pButton->setCallbackTarget(this);
  m_pMode->addControl(m_pButton);
  m_pButton->setEnabled(false);
  m_pButton->setVisible(true);
  m_bHidden = false;
  if (!m_pTimer) {
    m_pButton->setEnabled(true);
    sayWhatItDoes();
    return;
  }
  sayWhatItDoes();
  // The flag keeps a second show without a pause between from adding the timer twice.
  if (!m_bCounting) m_pMode->addUpdateTarget(m_pTimer.get());
  m_bCounting = true;
  m_pFill->setVisible(true);
  m_pFill->resumeControllers();
  if (m_pLabel) m_pLabel->setVisible(true);
}

void PuzzleSkip::pause() {
  QTRACE();
  if (m_pButton) m_pMode->removeSprite(m_pButton);
  // Once ready there is no count to stop, and the fill and label are no longer in use.
  if (!m_pTimer) return;
  if (m_bCounting) m_pMode->removeUpdateTarget(m_pTimer.get());
  m_bCounting = false;
  m_pFill->pauseControllers();
  m_pFill->setVisible(false);
  if (m_pLabel) m_pLabel->setVisible(false);
}

void PuzzleSkip::disable() {
  m_bHidden = true;
  if (!m_pButton) return;
  m_pButton->setEnabled(false);
  m_pButton->setVisible(false);
  // Its words under the pointer go with it.
  if (m_pButton->getOwnerMode()) m_pMode->removeSprite(m_pButton);
}

void PuzzleSkip::end() {
  QTRACE();
  disable();
  // Stops the destructor from writing the count back after it is removed from the profile below.
  m_bEnded = true;
  Qel::Hash<Qel::String, float>* kept = counts();
  if (kept && kept->hasKey(m_sKey)) kept->remove(m_sKey);
  if (!m_pTimer) return;
  if (m_bCounting) m_pMode->removeUpdateTarget(m_pTimer.get());
  m_bCounting = false;
  m_pTimer->setCallback(nullptr, 0, 0);
  m_pTimer = SmartPtr<Timer>();
  m_pMode->removeSprite(m_pFill);
  dropLabel();
}

void PuzzleSkip::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id != kTimerId) {
    // Noted before the id is passed on, so wasTaken already answers true while the mode handles
    // the click.
    m_bTaken = true;
    m_pMode->onCallback(id, value);
    return;
  }
  if (!m_pTimer) return;
  if (m_bCounting) m_pMode->removeUpdateTarget(m_pTimer.get());
  m_bCounting = false;
  // The timer goes before sayWhatItDoes runs, which picks the ready words by its absence. The fill
  // needs no removal here, since its own queue ends with SCRemove after the reveal.
  m_pTimer = SmartPtr<Timer>();
  dropLabel();
  playSampleByName("hint_recharged", false, -1);
  ParticleEmitter burst(m_pMode);
  burst.loadEmitter("puzzle_skip_fill.emitter");
  burst.setLayer(BURST_LAYER);
  burst.setPositionXY(156, 47);
  burst.emit(30);
  // The emitter is local to this call, so its particles are handed to the mode to live on.
  m_pMode->addParticles(burst.detachParticles());
  // A button hidden by disable stays hidden; the next show makes a new one, enabled because the
  // timer is gone.
  if (m_pButton && !m_bHidden) {
    m_pButton->setVisible(true);
    m_pButton->setEnabled(true);
  }
  sayWhatItDoes();
}

void PuzzleSkip::sayWhatItDoes() {
  if (!m_pButton || !m_pButton->getOwnerMode()) return;
  const Qel::String tip = m_pTimer ? text("Tooltip_SkipCharging", "Skip: usable once the bar across it is full")
                                   : text("Tooltip_SkipReady", "Skip this puzzle");
  // Beside the button, clear of the puzzle's title under it.
  const Rect button = m_pButton->getBounds();
  m_pButton->setTooltip(tip.getChars(), Point(static_cast<float>(button.right + 8), static_cast<float>(button.top + 8)));
}

Qel::String PuzzleSkip::getTooltipText() const {
  Tooltip* tip = m_pButton ? m_pButton->getTooltip() : nullptr;
  return tip ? tip->text : Qel::String();
}
