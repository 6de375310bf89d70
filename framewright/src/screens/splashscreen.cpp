/*
 * Shows a queue of logos one after another. The add methods put entries in the queue, and onUpdate
 * works as a state machine: while m_pCurrentSprite is null it lets the previous picture go and
 * either starts the next entry or ends the mode; otherwise it advances the phase that startEntry
 * chose. Clearing m_pCurrentSprite is thus the signal that a logo is over, whether it faded out,
 * its movie ended or the player skipped it.
 */
#include "screens/splashscreen.h"

#include <cstring>

#include "core/gameapp.h"
#include "graphics/image.h"
#include "graphics/sprite.h"
#include "qel2/error.h"
#include "qel2/trace.h"
#include "screens/flashsprite.h"
#include "screens/loadingscreen.h"
#include "screens/videosprite.h"

using Qel::SmartPtr;
using Qel::String;

namespace {

const float kMinFade = 0.0001f;

}  // namespace

SplashScreen::SplashScreen() {}

SplashScreen::~SplashScreen() {
  QTRACE();
  m_lQueue.deleteAll();
  // The current entry has already left the queue, so deleteAll does not reach it.
  delete m_pCurrentEntry;
}

void SplashScreen::addImage(const char* name, float seconds, const char* music) {
  QTRACE();
  addImageWithFades(name, 0.5f, seconds, 0.5f, music);
}

void SplashScreen::addImageWithFades(const char* name, float fadeIn, float seconds, float fadeOut,
                                     const char* music) {
  QTRACE();
  // The lower limit keeps the divisions below from dividing by zero. A fade of 0 becomes 0.0001 s,
  // a rate of 2560000 units per second, which is over in one ordinary frame; 0.5 s gives 512.
  if (fadeIn < kMinFade) fadeIn = kMinFade;
  if (fadeOut < kMinFade) fadeOut = kMinFade;
  SSLogoInfo* info = new SSLogoInfo();
  info->name = name;
  info->kind = SSLogoInfo::KIND_IMAGE;
  info->fadeInRate = 256.0f / fadeIn;
  info->holdTime = seconds;
  info->fadeOutRate = 256.0f / fadeOut;
  info->music = music ? music : "";
  m_lQueue.add(info);
}

void SplashScreen::addLogo(const char* fileName) {
  QTRACE();
  String name(fileName ? fileName : "");
  int length = name.length();
  // A name shorter than four characters is compared whole, matches neither ending and so raises
  // the exception, as does a null name, taken as empty.
  String ending = length >= 4 ? String(name.getChars() + length - 4) : name;
  unsigned int kind;
  if (ending == ".ogv")
    kind = SSLogoInfo::KIND_VIDEO;
  else if (ending == ".flv")
    kind = SSLogoInfo::KIND_FLASH;
  else
    QTHROWF(Qel::FatalErrorException, "Unsupported file extension: %s\n", ending.getChars());
  SSLogoInfo* info = new SSLogoInfo();
  info->name = name;
  info->kind = kind;
  m_lQueue.add(info);
}

void SplashScreen::onBeginMode() {
  QTRACE();
  GameApp* app = getApp();
  app->showCursor(false);
  // One picture serves all the tiles. On an 800 by 600 screen 200 pixel tiles make 4 columns of 3;
  // on other sizes the last ones reach over the edge. They lie on layer 0, under the logos on
  // layer 1.
  SmartPtr<Image> tile = createImage(200, 200, false);
  int width = app->getScreenWidth();
  int height = app->getScreenHeight();
  int stepX = tile->getWidth();
  int stepY = tile->getHeight();
  for (int x = 0; x < width; x += stepX)
    for (int y = 0; y < height; y += stepY) {
      SmartPtr<Sprite> sprite(new Sprite(tile, x, y, 0));
      addSprite(sprite);
      m_lTiles.add(sprite);
    }
}

void SplashScreen::onBecomeTop() {
  QTRACE();
  getApp()->stopAllAudio();
  getApp()->showCursor(false);
}

void SplashScreen::onEndMode() {
  QTRACE();
  getApp()->setConfirmExit(true);
  GameMode::onEndMode();
}

// Frees the previous entry and takes the next from the queue, which must not be empty; onUpdate
// checks that before the call.
void SplashScreen::startEntry() {
  QTRACE();
  GameApp* app = getApp();
  delete m_pCurrentEntry;
  m_pCurrentEntry = m_lQueue.removeHead();
  SSLogoInfo* entry = m_pCurrentEntry;
  int screenWidth = app->getScreenWidth();
  int screenHeight = app->getScreenHeight();
  switch (entry->kind) {
    case SSLogoInfo::KIND_IMAGE: {
      m_fHoldTimer = entry->holdTime;
      SmartPtr<Image> image = getImage(entry->name.getChars());
      // Its first frame, at alpha 0, draws nothing: the pixels are asked for
      // now, so that they are not dropped as idle before the next.
      image->lockForRead();
      image->unlock();
      image->setSurfaceAlpha(0);
      float scale = image->getPixelScale();
      // Centres the picture by its size on screen, which is its pixel size divided by the scale:
      // 600 pixels at scale 2 take 300, so on a screen 800 wide x is 250.
      int x = static_cast<int>(static_cast<float>(screenWidth / 2) - static_cast<float>(image->getWidth()) / scale * 0.5f);
      int y =
          static_cast<int>(static_cast<float>(screenHeight / 2) - static_cast<float>(image->getHeight()) / scale * 0.5f);
      m_pCurrentSprite = addSprite(SmartPtr<Sprite>(new Sprite(image, x, y, 1)));
      m_fAlpha = 0.0f;
      m_iPhase = PHASE_FADE_IN;
      if (entry->music.length() > 0) app->playSoundtrack(entry->music.getChars(), true);
      break;
    }
    case SSLogoInfo::KIND_FLASH: {
      m_pFlashSprite = SmartPtr<FlashSprite>(new FlashSprite(entry->name.getChars(), 0, 0, 1, false));
      addSprite(SmartPtr<Sprite>(m_pFlashSprite.get()));
      // Points to the same sprite as m_pFlashSprite: this pointer tells onUpdate that a logo is
      // showing, the typed one gives access to the movie's own methods.
      m_pCurrentSprite = SmartPtr<Sprite>(m_pFlashSprite.get());
      m_pFlashSprite->setScale(1.0f);
      m_pFlashSprite->gotoFrame(0);
      m_pFlashSprite->play();
      m_iPhase = PHASE_FLASH;
      break;
    }
    default: {
      String resolved = app->findResourceName(entry->name.getChars(), nullptr);
      // When the lookup finds nothing, the name is used as it was given.
      if (resolved.length() == 0) resolved = entry->name;
      m_pVideoSprite = SmartPtr<VideoSprite>(new VideoSprite(resolved.getChars()));
      addSprite(SmartPtr<Sprite>(m_pVideoSprite.get()));
      m_pVideoSprite->setPositionInts((screenWidth - m_pVideoSprite->getWidth()) / 2,
                                      (screenHeight - m_pVideoSprite->getHeight()) / 2);
      m_pVideoSprite->setLayer(1);
      m_pCurrentSprite = SmartPtr<Sprite>(m_pVideoSprite.get());
      m_iPhase = PHASE_VIDEO;
      break;
    }
  }
}

void SplashScreen::onUpdate(float dt) {
  QTRACE();
  if (!m_pCurrentSprite) {
    // A logo is shown once: its picture leaves the cache, texture and all,
    // once the sprite that showed it is gone, unless a loading screen would
    // load it again.
    if (m_pCurrentEntry && m_pCurrentEntry->kind == SSLogoInfo::KIND_IMAGE &&
        !LoadingScreen::listsImage(getApp(), m_pCurrentEntry->name.getChars()))
      getApp()->unloadImage(m_pCurrentEntry->name.getChars());
    // The picture above has to be unloaded before startEntry runs, because startEntry deletes the
    // entry that holds its name.
    if (m_lQueue.isEmpty()) {
      endMode();
      return;
    }
    startEntry();
  }
  switch (m_iPhase) {
    case PHASE_FADE_IN:
      // At 512 units per second and frames of 0.1 s the alpha set is 51, 102, 153, 204 and then
      // 255, where the sum of 256 is cut back.
      m_fAlpha += m_pCurrentEntry->fadeInRate * dt;
      if (m_fAlpha > 255.0f) {
        m_fAlpha = 255.0f;
        m_iPhase = PHASE_HOLD;
      }
      m_pCurrentSprite->getImage()->setSurfaceAlpha(static_cast<int>(m_fAlpha));
      break;
    case PHASE_HOLD:
      m_fHoldTimer -= dt;
      // The timer has to fall below 0, so even a hold time of 0 takes at least one frame.
      if (m_fHoldTimer < 0.0f) m_iPhase = PHASE_FADE_OUT;
      break;
    case PHASE_FADE_OUT:
      m_fAlpha -= m_pCurrentEntry->fadeOutRate * dt;
      // A negative alpha is not passed on. After finishLogo the sprite pointer is null, so it must
      // not be used again in this update.
      if (m_fAlpha < 0.0f)
        finishLogo();
      else
        m_pCurrentSprite->getImage()->setSurfaceAlpha(static_cast<int>(m_fAlpha));
      break;
    case PHASE_FLASH:
      m_pFlashSprite->update(dt);
      // A movie that repeats does not stop by itself, so its first loop counts as the end too.
      // Without a control isPlaying is false, and the logo is taken off in the same update that
      // started it.
      if (!m_pFlashSprite->isPlaying() || m_pFlashSprite->getLoopCount() > 0) {
        removeSprite(SmartPtr<Sprite>(m_pFlashSprite.get()));
        m_pFlashSprite = SmartPtr<FlashSprite>();
        m_pCurrentSprite = SmartPtr<Sprite>();
      }
      break;
    case PHASE_VIDEO:
      if (m_pVideoSprite) {
        m_pVideoSprite->update(dt);
        if (m_pVideoSprite->isFinished()) {
          removeSprite(SmartPtr<Sprite>(m_pVideoSprite.get()));
          m_pVideoSprite = SmartPtr<VideoSprite>();
          m_pCurrentSprite = SmartPtr<Sprite>();
        }
      }
      break;
    default:
      break;
  }
}

void SplashScreen::finishLogo() {
  QTRACE();
  // A second key or click before the next update finds no sprite and does nothing, so it cannot
  // skip the logo that follows.
  if (!m_pCurrentSprite) return;
  removeSprite(m_pCurrentSprite);
  m_pCurrentSprite = SmartPtr<Sprite>();
}

bool SplashScreen::onKeyUp(int key, int) {
  QTRACE();
  if (key == 13 || key == 27 || key == 32) finishLogo();
  return false;
}

bool SplashScreen::onMouseButtonUp(int, int, int) {
  QTRACE();
  finishLogo();
  return true;
}
