// KLHOUILabel: sprites, text, strike-out, found effect and record of one
// task-list entry.
#include "scene/houilabel.h"

#include <algorithm>
#include <string>

#include "anim/appearancecontrollers.h"
#include "anim/motioncontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "core/gamemode.h"
#include "qel2/error.h"
#include "scene/labelmanager.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

constexpr int kCentre = Image::ALIGN_HCENTER | Image::ALIGN_VCENTER;

// The named image, or "empty" when the packs lack it.
SmartPtr<Image> imageOrEmpty(const String& name) {
  GameApp* app = GameApp::getInstance();
  if (name.length() > 0 && app->imageExists(name.getChars())) return app->getImage(name.getChars());
  return app->getImage("empty");
}

// Runs backwards so that a removal does not shift the entries still to be looked at. Types derived
// from T match too, but controllers inside a queue are not reached, only those directly on the
// sprite.
template <class T>
void removeControllersOf(const SmartPtr<Sprite>& sprite) {
  if (!sprite) return;
  for (int i = sprite->getControllerCount() - 1; i >= 0; --i) {
    SpriteController* c = sprite->getController(i);
    if (dynamic_cast<T*>(c)) sprite->removeController(c);
  }
}

}  // namespace

KLHOUILabel::KLHOUILabel()
    : m_nState(STATE_OPEN),
      m_nCount(0),
      m_nLayer(0),
      m_nPulse(0),
      m_bTextCentred(false),
      m_nWidestText(0),
      m_pManager(nullptr) {}

KLHOUILabel::~KLHOUILabel() {
  // Emitters still in a mode's update targets would be left dangling.
  GameMode* mode = ownerMode();
  if (mode) {
    if (m_pFoundEmitter) mode->removeUpdateTarget(m_pFoundEmitter.get());
    if (m_pFinalItemEmitter) mode->removeUpdateTarget(m_pFinalItemEmitter.get());
  }
}

// The text area's mode comes first; the manager's owner stands in while the text area is missing
// or in no mode.
GameMode* KLHOUILabel::ownerMode() const {
  if (m_pTextArea && m_pTextArea->getOwnerMode()) return m_pTextArea->getOwnerMode();
  if (m_pManager && m_pManager->getOwner()) return m_pManager->getOwner();
  return nullptr;
}

// Both axes are centred first, then x is replaced and only y kept. With the text starting at 4 and
// a widest width of 61, x becomes 4 + 30 = 34, and it stays 34 when the text shrinks to 50. The
// widest width only grows until create() clears it.
void KLHOUILabel::centreInsPoint() {
  if (!m_pTextArea || !m_pTextArea->getImage()) return;
  SmartPtr<Image> image = m_pTextArea->getImage();
  image->alignInsPoint(kCentre);
  // Centred as the widest text it has shown: a count that shrinks keeps the
  // text's left edge in place instead of shifting it by half a digit.
  const Rect r = m_pTextArea->getTextRect();
  m_nWidestText = std::max(m_nWidestText, widestWithItsDigits());
  image->setInsPoint(Point(static_cast<float>(r.left + m_nWidestText / 2), image->getInsPoint().y));
}

// Measures the text ten times, with all its digits replaced by 0, then by 1, up to 9, and takes
// the widest result. A text without digits has just its drawn width. The text area must exist,
// which centreInsPoint() has checked.
int KLHOUILabel::widestWithItsDigits() {
  // Each digit drawn as the widest one: "10" is no wider than "11" was.
  const String text = m_pTextArea->getText();
  const Rect box(0, 0, m_pTextArea->getWidth(), m_pTextArea->getHeight());
  int widest = m_pTextArea->getTextRect().getWidth();
  std::string chars = text.getChars();
  if (chars.find_first_of("0123456789") == std::string::npos) return widest;
  for (char d = '0'; d <= '9'; ++d) {
    std::string same = chars;
    for (char& c : same)
      if (c >= '0' && c <= '9') c = d;
    widest = std::max(widest, m_pTextArea->getFont()->getTextBounds(box, same.c_str()).getWidth());
  }
  return widest;
}

// The order matters: refreshText() needs the text area, and setColor() and setPulse() need the
// strikes too. Font style, image names, layer and colour have to be set before, as they are read
// here.
void KLHOUILabel::create(int width, int height) {
  QTRACE();
  m_ptPosition = Point(0.0f, 0.0f);
  m_nWidestText = 0;
  m_pTextArea = new TextArea(m_sFontStyle.getChars(), "", width, height);
  m_pTextArea->setLayer(m_nLayer);
  refreshText();
  createStrikeSprites();
  // Cloned because the insertion point is set on the image itself, which other users of the same
  // picture would otherwise share.
  SmartPtr<Image> bullet = imageOrEmpty(m_sBulletImage)->clone(false);
  m_pBullet = new Sprite(bullet, 0, 0, m_nLayer);
  bullet->alignInsPoint(kCentre);
  setColor(m_cColor, true);
  setPulse(m_nPulse);
}

void KLHOUILabel::createStrikeSprites() {
  QTRACE();
  m_lStrikes = List<SmartPtr<Sprite>>();
  SmartPtr<Sprite> strike(new Sprite(imageOrEmpty(m_sStrikeImage), 0, 0, m_nLayer + 1));
  // Invisible until strikeOut() raises the alpha, and one layer above the text so that the line
  // lies over it.
  strike->setAlpha(0.0f);
  m_lStrikes.add(strike);
}

// Works on the text and its strikes, not on the bullet. A fade under way is removed first, since
// two would set the same tint, and the new one starts from the tint now shown, so the colour does
// not jump. m_cColor takes the target at once, even while the fade still runs.
void KLHOUILabel::setColor(Color color, bool instant) {
  List<SmartPtr<Sprite>> sprites = m_lStrikes;
  if (m_pTextArea) sprites.addHead(SmartPtr<Sprite>(m_pTextArea.get()));
  for (int i = 0; i < sprites.size(); ++i) {
    SmartPtr<Sprite> sprite = sprites[i];
    removeControllersOf<SCLinearTint>(sprite);
    if (instant)
      sprite->setTint(color);
    else
      sprite->addController(new SCLinearTint(sprite->getTint(), color, 0.5f));
  }
  m_cColor = color;
}

// Only mode 0 does something here: it ends a pulse and puts the scale back to 1. Other modes are
// just remembered.
void KLHOUILabel::setPulse(int mode) {
  m_nPulse = mode;
  if (mode != 0) return;
  List<SmartPtr<Sprite>> sprites = m_lStrikes;
  if (m_pTextArea) sprites.addHead(SmartPtr<Sprite>(m_pTextArea.get()));
  for (int i = 0; i < sprites.size(); ++i) {
    removeControllersOf<SCSinusoidScale>(sprites[i]);
    sprites[i]->setScale(1.0f);
  }
}

void KLHOUILabel::refreshText() {
  if (!m_pTextArea) return;
  // The manager words the text when there is one; the label's own text is used otherwise.
  String wanted = m_pManager ? m_pManager->getLabelText(SmartPtr<KLHOUILabel>(this)) : m_sText;
  // An unchanged text keeps its picture and its centring.
  if (wanted == m_pTextArea->getText()) return;
  m_pTextArea->setText(wanted.getChars());
  centreInsPoint();
  m_bTextCentred = false;
}

// Measures once per text; refreshText() clears the flag when the text changes.
void KLHOUILabel::centerText() {
  if (m_bTextCentred) return;
  centreInsPoint();
  m_bTextCentred = true;
}

void KLHOUILabel::setManager(KLLabelManager* manager) { m_pManager = manager; }

KLLabelManager* KLHOUILabel::getManager() { return m_pManager; }

void KLHOUILabel::setFound() { m_nState = STATE_FOUND; }

// The line is placed before the effect starts. The state goes no further than STATE_FOUND here;
// the end of the effect is reported to the manager by the queue in playFoundEffect().
void KLHOUILabel::scratch() {
  QTRACE();
  setFound();
  strikeOut();
  playFoundEffect();
}

// The image's insertion point lies on p, so the box starts that far to its left, and the text a
// little inside the box. With p.x 100, insertion point 34 and text left 4, the result is 70.
float KLHOUILabel::textLeft(const Point& p) {
  if (!m_pTextArea) return p.x;
  const float boxLeft = p.x - (m_pTextArea->getImage() ? m_pTextArea->getImage()->getInsPoint().x : 0.0f);
  return boxLeft + static_cast<float>(m_pTextArea->getTextRect().left);
}

int KLHOUILabel::textWidth() { return m_pTextArea ? m_pTextArea->getTextRect().getWidth() : 0; }

// The line belongs at 0.66 of the line height below the top of the box, but p is the box's centre,
// so half the height is taken off. Line height 20, extra spacing 2 and box height 24 give 13.2 + 2
// - 12 = 3.2, cut to 3.
int KLHOUILabel::strikeOffset() {
  if (!m_pTextArea) return 0;
  SmartPtr<Font> font = m_pTextArea->getFont();
  const float fh = static_cast<float>(font->getLineHeight());
  const float extra = static_cast<float>(font->getExtraLineSpacing());
  return static_cast<int>(0.66f * fh + extra - static_cast<float>(m_pTextArea->getHeight()) / 2.0f);
}

// Each further strike lies one text line lower. With p.y 300, an offset of 3 and an image 5 pixels
// high, strike 0 is at 301; with a line step of 22, strike 1 would be at 323. The half height is
// left out for a k past the list.
Point KLHOUILabel::strikePoint(const Point& p, int k) {
  float step = 0.0f;
  if (m_pTextArea) {
    SmartPtr<Font> font = m_pTextArea->getFont();
    step = static_cast<float>(font->getLineHeight() + font->getExtraLineSpacing());
  }
  // The line's middle on the offset: through the text, not under it.
  float half = 0.0f;
  if (k < m_lStrikes.size() && m_lStrikes[k]->getImage())
    half = static_cast<float>(m_lStrikes[k]->getImage()->getHeight() / 2);
  return Point(textLeft(p), p.y + static_cast<float>(strikeOffset()) - half + static_cast<float>(k) * step);
}

void KLHOUILabel::strikeOut() {
  QTRACE();
  // Comes first because textLeft() depends on the insertion point that this sets.
  centerText();
  if (m_lStrikes.isEmpty() || !m_pTextArea) return;
  SmartPtr<Sprite> strike = m_lStrikes[0];
  // The text may have changed since the line was placed: it is measured now.
  removeControllersOf<SCLinearPath>(strike);
  strike->setPosition(strikePoint(m_ptPosition, 0));
  strike->setAlpha(0.75f);
  strike->setScale(0.0f);
  const int imageWidth = strike->getImage() ? strike->getImage()->getWidth() : 0;
  // The image is stretched to the text's width: a text of 120 pixels and an image of 200 give 0.6.
  // An image without width gives 0 instead of a division by zero.
  const float r = imageWidth > 0 ? static_cast<float>(textWidth()) / static_cast<float>(imageWidth) : 0.0f;
  strike->addController(new SCDelayController(0.1f, new SCScale(0.0f, r, 1.0f, 1.0f, 0.5f)));
}

// The particles in flight go to the mode, so they do not vanish with the emitter. The mode is
// given a plain pointer, so the emitter has to leave its update targets before the reference is
// dropped. Without a mode the emitter is simply dropped.
void KLHOUILabel::releaseEmitter(GameMode* mode, SmartPtr<ParticleEmitter>& emitter) {
  if (!emitter) return;
  if (mode) {
    mode->addParticles(emitter->detachParticles());
    mode->removeUpdateTarget(emitter.get());
  }
  emitter = SmartPtr<ParticleEmitter>();
}

void KLHOUILabel::releaseFoundEmitter() { releaseEmitter(ownerMode(), m_pFoundEmitter); }

void KLHOUILabel::releaseFinalItemEmitter() { releaseEmitter(ownerMode(), m_pFinalItemEmitter); }

float KLHOUILabel::foundPeakScale() {
  // The text grows about its insertion point, never over its bullet on the
  // left nor past its own room on the right.
  float peak = 1.25f;
  SmartPtr<Image> image = m_pTextArea->getImage();
  if (!image) return peak;
  const Rect r = m_pTextArea->getTextRect();
  const float pivot = image->getInsPoint().x;
  // At scale s an edge moves out by its distance from the pivot times s - 1, so the room divided
  // by that distance is the growth allowed. With 50 pixels to the left and a room of 5, the peak
  // is 1.1 instead of 1.25. The tighter side decides, and the result is never below 1.
  const float toLeft = pivot - static_cast<float>(r.left);
  const float toRight = static_cast<float>(r.right) - pivot;
  const float room = KLLabelManager::BULLET_GAP - 1.0f;
  const float roomRight = static_cast<float>(m_pTextArea->getWidth() - r.right) + room;
  if (toLeft > 0.0f) peak = std::min(peak, 1.0f + room / toLeft);
  if (toRight > 0.0f) peak = std::min(peak, 1.0f + roomRight / toRight);
  return std::max(peak, 1.0f);
}

void KLHOUILabel::playFoundEffect() {
  QTRACE();
  if (!m_pTextArea) return;
  if (SmartPtr<Image> image = m_pTextArea->getImage()) {
    image->setInsPoint(Point(0.0f, 0.0f));
    centreInsPoint();
  }
  GameMode* mode = m_pTextArea->getOwnerMode();
  // A label struck again: its earlier emitter leaves the mode first.
  releaseFoundEmitter();
  // Updated only when the text area is in a mode; the field keeps it alive while the mode holds
  // the plain pointer.
  m_pFoundEmitter = setupEmitter();
  if (mode) mode->addUpdateTarget(m_pFoundEmitter.get());
  // The steps run one after another: the blending mode is set back before the manager is told. The
  // callback carries this label's address as its value, so the label has to be alive when it
  // arrives.
  List<SpriteController*> steps;
  steps.add(new SCBlendingMode(1));
  steps.add(new SCGrowBounce(0.85f, foundPeakScale(), 1.0f, 0.5f));
  steps.add(new SCLinearFade(1.0f, 0.25f, 0.5f, true));
  steps.add(new SCBlendingMode(0));
  steps.add(new SCCallback(m_pManager, KLLabelManager::CB_FOUND_EFFECT_DONE, reinterpret_cast<intptr_t>(this)));
  m_pTextArea->addController(new SCQueue(steps));
  // A pulse would change the same scale as the bounce. The queue just added stays, since only
  // pulse controllers directly on the sprite are removed.
  setPulse(0);
  setColor(m_pManager ? m_pManager->getColor("highlight") : Color(255, 255, 255, 255), false);
}

// Gives an emitter placed 20 pixels left of the label's position and one layer above its text. The
// position is read once, so a label moved later does not take it along. If the resource is
// missing, the emitter is returned without loaded settings.
SmartPtr<ParticleEmitter> KLHOUILabel::setupEmitter() {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  GameMode* mode = ownerMode();
  SmartPtr<ParticleEmitter> emitter(new ParticleEmitter(mode));
  if (app->hasResource("item_found_label.emitter")) emitter->loadEmitter("item_found_label.emitter");
  emitter->setLayer((m_pTextArea ? m_pTextArea->getLayer() : m_nLayer) + 1);
  emitter->setPosition(Point(m_ptPosition.x - 20.0f, m_ptPosition.y));
  SmartPtr<Image> palette = app->createImage(1, 1, true);
  palette->setCanvasPixel(0, 0, Color(255, 255, 255, 255));
  emitter->setPalette(palette);
  return emitter;
}

// Only for labels with a plural format; others throw. A count of 3 is struck at the third call.
// The shown text is not renewed here, that is left to refreshText().
void KLHOUILabel::decrementLabel() {
  if (m_sPluralFormat.length() == 0)
    throw Qel::AssertFailException(__FILE__, __LINE__, "Assertion failed : sPluralFormat != \"\"");
  --m_nCount;
  if (m_nCount <= 0) scratch();
}

// Writes the record only; sprites, font style, images and colour are not in the stream. The order
// of the fields has to match persistFrom().
void KLHOUILabel::persistTo(Qel::ObjectStreamer& s) {
  s.writeString(m_sName);
  s.writeInt(m_nState);
  s.writeString(m_sText);
  s.writeString(m_sPluralFormat);
  s.writeInt(m_nCount);
}

void KLHOUILabel::persistFrom(Qel::ObjectStreamer& s) {
  s.readString(m_sName);
  s.readInt(m_nState);
  // Checked right after reading, so a stream that is out of step is stopped before more of it is
  // read. Name and state have already been overwritten when this throws.
  if (m_nState < STATE_OPEN || m_nState > STATE_DONE)
    QTHROWF(Qel::BadStreamFormatException, "Task label '%s': bad state %d", m_sName.getChars(), m_nState);
  s.readString(m_sText);
  s.readString(m_sPluralFormat);
  s.readInt(m_nCount);
}
