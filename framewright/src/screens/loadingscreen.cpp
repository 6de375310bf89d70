/*
 * Fills the resource caches over several frames while a bar shows the progress. The first update
 * reads the five lists and builds the label and the bar; each later one runs load passes until the
 * time budget is spent or the lists are empty. The count of loaded entries drives both the bar and
 * the end of the mode. The frame rate is changed when the mode begins and put back when it ends,
 * and the modes underneath have their pictures' pixels held meanwhile.
 */
#include "screens/loadingscreen.h"

#include "anim/particle.h"
#include "core/applog.h"
#include "core/gameapp.h"
#include "core/layout.h"
#include "graphics/image.h"
#include "graphics/sprite.h"
#include "platform/surface.h"
#include "qel2/error.h"
#include "qel2/resource.h"
#include "qel2/trace.h"
#include "ui/label.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

const int kLabelTop = 505;
const int kBarTop = 478;
const char* const kListFiles[LoadingScreen::LIST_COUNT] = {"preload-images.txt", "preload-anims.txt",
                                                           "preload-sound.txt", "preload-music.txt",
                                                           "preload-emitter.txt"};
// Indexes into both kListFiles and m_lists, so the order must stay that of the file names above.
enum { kImages, kAnims, kSounds, kMusic, kEmitters };

// Asks for the pixels of a shown sprite's picture: pixels that nothing asked
// for are dropped after the frame that loaded them (see
// Surface::dropIdlePixels).
void holdPixels(Sprite* sprite, bool hidden = false) {
  SmartPtr<Image> image = sprite->getDisplayImage();
  // Hidden sprites are passed over unless the caller asks for them, as onBeginMode does for
  // controls.
  if (!image || (!sprite->isVisible() && !hidden)) return;
  image->lockForRead();
  image->unlock();
}

}  // namespace

// --- ProgressBar ---

ProgressBar::ProgressBar(GameMode* owner, SmartPtr<Image> back, SmartPtr<Image> front, SmartPtr<Image> full,
                         int minimum, int maximum)
    : Table(owner), m_pFrontImage(front), m_pFullImage(full) {
  QTRACE();
  m_pBackSprite = SmartPtr<Sprite>(new Sprite(back, 0, 0, 0));
  m_pFrontSprite = SmartPtr<Sprite>(new Sprite(front, 0, 0, 1));
  addRow();
  addCell(1);
  // Both sprites share one cell and the top left anchor, so the front picture on layer 1 lies over
  // the back one on layer 0.
  addItem(SmartPtr<IVisualObject>(m_pBackSprite.get()), Sprite::ANCHOR_LEFT | Sprite::ANCHOR_TOP);
  addItem(SmartPtr<IVisualObject>(m_pFrontSprite.get()), Sprite::ANCHOR_LEFT | Sprite::ANCHOR_TOP);
  m_fValue = 0.0f;
  setRange(minimum, maximum);
  refresh();
}

ProgressBar::~ProgressBar() {}

// Clamps the stored value to the new range, whereas setValue keeps what it is given. Equal ends
// are allowed, and empty preload lists need that: their range is 0 to 0.
void ProgressBar::setRange(int nMin, int nMax) {
  QTRACE();
  QASSERT(nMin <= nMax);
  m_iMinimum = nMin;
  m_iMaximum = nMax;
  float v = m_fValue;
  if (v < static_cast<float>(nMin)) v = static_cast<float>(nMin);
  if (v > static_cast<float>(nMax)) v = static_cast<float>(nMax);
  setValue(v);
}

void ProgressBar::setValue(float value) {
  QTRACE();
  m_fValue = value;
  refresh();
}

void ProgressBar::refresh() {
  QTRACE();
  float v = m_fValue;
  if (!(v >= static_cast<float>(m_iMinimum))) v = static_cast<float>(m_iMinimum);  // also NaN
  if (v > static_cast<float>(m_iMaximum)) v = static_cast<float>(m_iMaximum);
  // At the maximum a full image, if there is one, replaces the cropped front picture.
  if (v >= static_cast<float>(m_iMaximum) && m_pFullImage) {
    m_pFrontSprite->setImage(m_pFullImage);
    return;
  }
  // A range of no length counts as full, which also avoids dividing by zero.
  float fraction = m_iMinimum == m_iMaximum
                       ? 1.0f
                       : (v - static_cast<float>(m_iMinimum)) / static_cast<float>(m_iMaximum - m_iMinimum);
  // Cut down to whole pixels: a front image 200 wide at value 10 of a range 0 to 30 shows 66
  // pixels.
  int width = static_cast<int>(static_cast<float>(m_pFrontImage->getWidth()) * fraction);
  SmartPtr<Image> shown = m_pFrontSprite->getImage();
  // Neighbouring values often give the same pixel width; the picture is copied again only when the
  // width changes.
  if (shown && shown->getWidth() == width) return;
  m_pFrontSprite->setImage(m_pFrontImage->copyRegion(0, 0, width, m_pFrontImage->getHeight(), false));
}

// --- LoadingScreen ---

LoadingScreen::LoadingScreen() {
  QTRACE();
  setFlags(FLAG_ACTIVE | FLAG_VISIBLE);
}

LoadingScreen::~LoadingScreen() {}

void LoadingScreen::onBeginMode() {
  QTRACE();
  m_bDone = false;
  m_bFirstFrame = true;
  GameApp* app = getApp();
  m_iSavedFrameRate = app->getFrameRate();
  // No waiting between frames while loading.
  app->setFrameRate(0);
  app->showCursor(false);
  // The modes under it were set up first, their pictures taken from the
  // picture workers: they keep their pixels until the frame that shows
  // them, instead of being decoded again then.
  bool below = false;
  for (int i = 0; i < app->getModeCount(); ++i) {
    GameMode* mode = app->getMode(i);
    if (below) {
      Qel::List<SpriteList*>& layers = mode->getSpriteLayers();
      for (int l = 0; l < layers.size(); ++l)
        for (int s = 0; s < layers[l]->size(); ++s) holdPixels((*layers[l])[s].get());
      // Controls a mode hides while covered show again with it.
      const List<SmartPtr<Sprite>> controls = mode->getControls();
      for (int c = 0; c < controls.size(); ++c) holdPixels(controls[c].get(), true);
    }
    // Set after the check above, so this mode itself is passed over and only the modes after it
    // are handled.
    if (mode == this) below = true;
  }
}

void LoadingScreen::onBecomeTop() {
  QTRACE();
  GameMode::onBecomeTop();
  // Listed pictures not in the cache (a logo's, let go since the start)
  // decode on the picture workers until the list reaches them.
  GameApp* app = getApp();
  // Read separately here, because m_lists stays empty until firstFrame fills it.
  const List<String> listed = readList(app, kImages);
  std::vector<std::string> gone;
  for (int i = 0; i < listed.size(); ++i)
    if (!app->isImageCached(listed[i].getChars())) gone.push_back(listed[i].getChars());
  Surface::prefetchPictures(gone);
}

void LoadingScreen::onEndMode() {
  QTRACE();
  Surface::dropPrefetchedPictures();
  getApp()->setFrameRate(m_iSavedFrameRate);
  GameMode::onEndMode();
}

bool LoadingScreen::onKeyDown(int, int) { return true; }

// The index runs one past the last byte, so a last name without a line end is still added; size is
// tested first, so that byte is not read. A carriage return directly followed by a line feed
// leaves an empty stretch between them, which adds no name.
List<String> LoadingScreen::splitNames(const char* bytes, int size) {
  List<String> names;
  int start = 0;
  for (int i = 0; i <= size; ++i) {
    if (i == size || bytes[i] == '\r' || bytes[i] == '\n') {
      if (i > start) names.add(String(bytes + start, i - start));
      start = i + 1;
    }
  }
  return names;
}

// The names of a preload list; none when the list is missing.
List<String> LoadingScreen::readList(GameApp* app, int list) {
  if (!app->hasResource(kListFiles[list])) return List<String>();
  SmartPtr<Qel::Resource> resource = app->getResource(kListFiles[list]);
  return splitNames(reinterpret_cast<const char*>(resource->getData()), resource->getSize());
}

void LoadingScreen::prefetchPictures(GameApp* app, const std::vector<std::string>& first) {
  QTRACE();
  std::vector<std::string> names = first;
  const List<String> listed = readList(app, kImages);
  for (int i = 0; i < listed.size(); ++i) names.push_back(listed[i].getChars());
  Surface::prefetchPictures(names);
}

// Reads the list again on each call; a missing list gives false.
bool LoadingScreen::listsImage(GameApp* app, const char* name) {
  const List<String> listed = readList(app, kImages);
  for (int i = 0; i < listed.size(); ++i)
    if (listed[i] == name) return true;
  return false;
}

void LoadingScreen::firstFrame() {
  QTRACE();
  // Lives until the end of the method, so it spans the loading of both bar pictures.
  DisableImageCache noCache;
  GameApp* app = getApp();
  int screenWidth = app->getScreenWidth();
  for (int i = 0; i < LIST_COUNT; ++i) m_lists[i] = readList(app, i);
  m_iTotal = 0;
  for (int i = 0; i < LIST_COUNT; ++i) m_iTotal += m_lists[i].size();
  m_iLoaded = 0;

  m_pLabel = SmartPtr<Sprite>(new Label("Loading"));
  addSprite(m_pLabel);
  m_pLabel->setPositionInts(screenWidth / 2 - m_pLabel->getWidth() / 2, kLabelTop);

  m_pBar = SmartPtr<ProgressBar>(
      new ProgressBar(this, getImage("loadingbar_back"), getImage("loadingbar_front"), SmartPtr<Image>(), 0, 100));
  // The range is counted in list entries, so m_iLoaded can be used as the bar's value directly.
  m_pBar->setRange(0, m_iTotal);
  m_pBar->setPositionInts(screenWidth / 2 - m_pBar->getWidth() / 2, kBarTop);
  m_pBar->setLayer(10);
}

// Takes one entry from the head of each list that still has some, so a pass loads five at most.
// With three images, one animation and nothing else, the passes load two, one and one.
void LoadingScreen::loadPass() {
  QTRACE();
  GameApp* app = getApp();
  // Sounds come before animations here.
  static const int kOrder[LIST_COUNT] = {kImages, kSounds, kAnims, kMusic, kEmitters};
  for (int list : kOrder) {
    if (m_lists[list].isEmpty()) continue;
    // The name leaves its list before it is loaded; m_iTotal keeps the count taken at the start.
    String name = m_lists[list].removeHead();
    switch (list) {
      case kImages:
        getImage(name.getChars());
        break;
      case kSounds:
        app->getSample(name.getChars());
        break;
      case kAnims:
        app->getAnimation(name.getChars());
        break;
      case kMusic:
        // As the soundtrack does, a piece that cannot be read is left out.
        try {
          app->getMusic(name.getChars());
        } catch (const Qel::Exception& e) {
          logPrintf("L: Music %s skipped : %s\n", name.getChars(), e.getMessage());
        }
        break;
      default: {
        SmartPtr<ParticleEmitter> emitter(new ParticleEmitter(this));
        emitter->loadEmitter(name.getChars());
        break;
      }
    }
    // A skipped music piece counts as well, otherwise the total would not be reached and the
    // screen would not end.
    ++m_iLoaded;
  }
  // With nothing listed the total is 0, and the first pass already ends the loading.
  if (m_iLoaded >= m_iTotal) m_bDone = true;
}

void LoadingScreen::onUpdate(float) {
  QTRACE();
  if (m_bFirstFrame) {
    firstFrame();
    m_bFirstFrame = false;
    // Loading waits for the next update, so that the label and the bar can be drawn before it
    // takes up time.
    return;
  }
  if (m_bDone) return;
  GameApp* app = getApp();
  unsigned int start = app->getTicks();
  // At least one pass runs in each frame. The clock is read only between passes, so a slow entry
  // can carry a frame beyond BUDGET_MS.
  do {
    loadPass();
  } while (!m_bDone && app->getTicks() - start < static_cast<unsigned int>(BUDGET_MS));
  m_pBar->setValue(static_cast<float>(m_iLoaded));
  if (m_bDone) endMode();
}
