// KLLabelManager: the task list's content, grid layout, strikes and record.
#include "scene/labelmanager.h"

#include <algorithm>
#include <cstdint>

#include "anim/appearancecontrollers.h"
#include "anim/motioncontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "hmprofile.h"
#include "hmtipmanager.h"
#include "hmtipmode.h"
#include "qel2/error.h"
#include "ui/theme.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

constexpr float kBulletGap = KLLabelManager::BULLET_GAP;

// Walks the controllers from the last to the first, because removing one shifts those after it
// down and a forward walk would skip the next. Fades and delays stay in place; only linear paths
// are dropped.
void removePaths(const SmartPtr<Sprite>& sprite) {
  if (!sprite) return;
  for (int i = sprite->getControllerCount() - 1; i >= 0; --i) {
    SpriteController* c = sprite->getController(i);
    if (dynamic_cast<SCLinearPath*>(c)) sprite->removeController(c);
  }
}

// Reads the sprite without a null test, so the caller checks first, as layoutLabels does for the
// bullet.
bool moving(const SmartPtr<Sprite>& sprite) {
  for (int i = 0; i < sprite->getControllerCount(); ++i)
    if (dynamic_cast<SCLinearPath*>(sprite->getController(i))) return true;
  return false;
}

// The path starts from where the sprite is drawn now, so a sprite caught halfway through an
// earlier move goes on from there without a jump. Callers drop the earlier path first with
// removePaths where one may still run.
void place(const SmartPtr<Sprite>& sprite, const Point& target, bool instant) {
  if (!sprite) return;
  if (instant)
    sprite->setPosition(target);
  else
    sprite->addController(new SCLinearPath(sprite->getPosition(), target, 0.5f, SCLinearPath::BY_DURATION));
}

// "$N$" replaced by n, or " x<n>" appended when the format has none.
String countedText(const String& format, int n) {
  // With n = 3, "$N$ keys" gives "3 keys" and "Key" gives "Key x3".
  String number = String::format("%d", n);
  if (format.find("$N$") >= 0) return format.replace("$N$", number.getChars());
  return format + " x" + number;
}

// Smallest record of a label: two empty strings' tags, three strings and
// two ints take at least this many bytes.
constexpr int kMinLabelBytes = 11;

}  // namespace

// The starting grid of 1 by 0 does not pass checkGrid, so setGrid has to be called before anything
// that asks for a cell size, such as addLabel or layoutLabels.
KLLabelManager::KLLabelManager(HiddenObjectCore* owner, const char* style)
    : m_pOwner(owner),
      m_pSound(new SoundSample("get_object")),
      m_bVisible(true),
      m_bKeepLabels(true),
      m_hColors(97),
      m_sStyle(style),
      m_rArea(0, 0, 100, 300),
      m_ptGrid(1.0f, 0.0f),
      m_nLayer(0) {}

// Labels are reference counted and getLabels hands out further references, so one may outlive this
// list. Its back pointer is cleared so that it does not lead to a destroyed manager.
KLLabelManager::~KLLabelManager() {
  for (int i = 0; i < m_lLabels.size(); ++i) {
    m_lLabels[i]->releaseFoundEmitter();
    m_lLabels[i]->releaseFinalItemEmitter();
    m_lLabels[i]->setManager(nullptr);
  }
}

// --- set-up and content ---

void KLLabelManager::setRect(const Rect& rect) { m_rArea = rect; }
void KLLabelManager::setLayer(int layer) { m_nLayer = layer; }
void KLLabelManager::setBulletOffset(const Point& offset) { m_ptBulletOffset = offset; }
void KLLabelManager::setBulletImage(const String& name) { m_sBulletImage = name; }
// Like the bullet image and the style, this takes effect in setupLabel, so labels already created
// keep what they were given.
void KLLabelManager::setStrikeImage(const String& name) { m_sStrikeImage = name; }

// The grid is stored before it is checked: after a refused size the bad values stay, and each
// later cell size request throws as well.
void KLLabelManager::setGrid(int columns, int rows) {
  m_ptGrid = Point(static_cast<float>(columns), static_cast<float>(rows));
  checkGrid();
}

// Keeps cellWidth and cellHeight from dividing by zero.
void KLLabelManager::checkGrid() const {
  if (m_ptGrid.x < 1.0f || m_ptGrid.y < 1.0f)
    QTHROWF(Qel::FatalErrorException, "Task list grid of %d columns and %d rows: needs at least one of each",
            static_cast<int>(m_ptGrid.x), static_cast<int>(m_ptGrid.y));
}

// The fraction is cut off: an area 100 wide with 3 columns gives cells of 33, and the pixel left
// over stays unused at the right.
int KLLabelManager::cellWidth() const {
  checkGrid();
  return static_cast<int>(static_cast<float>(m_rArea.getWidth()) / m_ptGrid.x);
}

int KLLabelManager::cellHeight() const {
  checkGrid();
  return static_cast<int>(static_cast<float>(m_rArea.getHeight()) / m_ptGrid.y);
}

// Groups are matched to labels by name alone. They supply the counted text, the items marked when
// a label shows, and the test in refreshLabels that strikes a label whose items are all found.
void KLLabelManager::setGroups(const List<SmartPtr<HOGroup>>& groups) { m_lGroups = groups; }

SmartPtr<KLHOUILabel> KLLabelManager::createLabel() { return SmartPtr<KLHOUILabel>(new KLHOUILabel()); }

// Runs on a fresh label before its sprites are made by addLabel. Strike and bullet images are
// filled in only where the label has none, so a subclass's createLabel can choose its own.
void KLLabelManager::setupLabel(SmartPtr<KLHOUILabel> label) {
  label->setFontStyle(m_sStyle);
  label->setColorValue(getThemeFont(m_sStyle.getChars())->getTextColor());
  label->setLayer(m_nLayer);
  label->setManager(this);
  if (label->getStrikeImage().length() == 0) label->setStrikeImage(m_sStrikeImage);
  if (label->getBulletImage().length() == 0) label->setBulletImage(m_sBulletImage);
}

void KLLabelManager::createGroupLabels() {
  QTRACE();
  for (int i = 0; i < m_lGroups.size(); ++i) createGroupLabel(m_lGroups[i]);
}

SmartPtr<KLHOUILabel> KLLabelManager::createGroupLabel(SmartPtr<HOGroup> group) {
  SmartPtr<KLHOUILabel> label = createLabel();
  label->setName(group->sName);
  setupLabel(label);
  label->setText(group->sDisplayName);
  m_lLabels.add(label);
  return label;
}

// Only appends the label to the list. Nothing is drawn until addLabel makes its sprites, through
// showLabels or insertTaskline; layoutLabels passes over it until then.
void KLLabelManager::createTaskline(const String& name, const String& text, const String& effect) {
  SmartPtr<KLHOUILabel> label = createLabel();
  label->setName(name);
  label->setText(text);
  label->setEffect(effect);
  setupLabel(label);
  m_lLabels.add(label);
}

// The plural format is used while the count is above 1; at 1 or less, getLabelText falls back to
// the plain text. A group of the same name overrides both.
void KLLabelManager::createPluralTaskline(const String& name, const String& text, const String& pluralFormat,
                                          int count) {
  SmartPtr<KLHOUILabel> label = createLabel();
  label->setName(name);
  label->setText(text);
  label->setPluralFormat(pluralFormat);
  label->setCount(count);
  setupLabel(label);
  m_lLabels.add(label);
}

void KLLabelManager::insertTaskline(const String& name, const String& text, const String& effect) {
  createTaskline(name, text, effect);
  // The tail is the label createTaskline has just appended. The instant layout that follows puts
  // the new line in place without a slide.
  addLabel(m_lLabels.getTail());
  layoutLabels(true);
}

void KLLabelManager::insertPluralTaskline(const String& name, const String& text, const String& pluralFormat,
                                          int count) {
  createPluralTaskline(name, text, pluralFormat, count);
  addLabel(m_lLabels.getTail());
  layoutLabels(true);
}

// --- showing ---

void KLLabelManager::copyLines(KLLabelManager& other) {
  for (int i = 0; i < other.m_lLabels.size(); ++i) {
    SmartPtr<KLHOUILabel> line = other.m_lLabels[i];
    // The text is taken as resolved by the other list with its own groups, so a line reading "Key
    // x3" is copied as that fixed text. The empty effect keeps the copy from replaying an
    // entrance.
    createTaskline(line->getName(), other.getLabelText(line), String());
    // A line whose found effect is still running counts as done here, since the effect's callback
    // goes to the other list and would not finish this copy.
    m_lLabels.getTail()->setState(line->getState() == KLHOUILabel::STATE_OPEN ? KLHOUILabel::STATE_OPEN
                                                                           : KLHOUILabel::STATE_DONE);
  }
}

void KLLabelManager::showLabels() {
  QTRACE();
  for (int i = 0; i < m_lLabels.size(); ++i) addLabel(m_lLabels[i]);
  layoutLabels(true);
  // Labels can be done before they are first shown, when they come from persistFrom or copyLines.
  // They are struck in a second pass, once the layout has given them their positions.
  for (int i = 0; i < m_lLabels.size(); ++i) {
    if (m_lLabels[i]->getState() != KLHOUILabel::STATE_DONE) continue;
    m_lLabels[i]->strikeOut();
    m_lLabels[i]->playFoundEffect();
  }
}

void KLLabelManager::addLabel(SmartPtr<KLHOUILabel> label) {
  QTRACE();
  // The text keeps room for the bullet on either side: label and bullet
  // stay inside the cell, the text centred in it.
  const String bulletName = label->getBulletImage();
  GameApp* app = GameApp::getInstance();
  // A bullet name without an image counts as width 0, so the text then gets the whole cell.
  const int bullet = bulletName.length() > 0 && app->imageExists(bulletName.getChars())
                         ? app->getImage(bulletName.getChars())->getWidth()
                         : 0;
  const int room = bullet > 0 ? bullet + static_cast<int>(kBulletGap) : 0;
  // With a bullet 16 wide and a gap of 5, room is 21, and a cell of 200 leaves 158 for the text.
  // The lower bound of 1 keeps the width positive when the cell is narrower than both margins.
  label->create(std::max(1, cellWidth() - 2 * room), cellHeight());
  SmartPtr<TextArea> text = label->getTextArea();
  m_pOwner->addSprite(SmartPtr<Sprite>(text.get()));
  m_pOwner->addSprite(label->getBullet());
  for (int i = 0; i < label->getStrikes().size(); ++i) m_pOwner->addSprite(label->getStrikes()[i]);
  // Ordinary labels are finished here. The rest is the entrance of a final item: text and bullet
  // start transparent and fade in while an emitter plays around the text.
  if (label->getEffect() != "finalitemeffect") return;
  text->setAlpha(0.0f);
  label->getBullet()->setAlpha(0.0f);
  List<SpriteController*> first;
  first.add(new SCDelay(1.0f));
  // The label travels as a bare address. onCallback looks it up in the list first, so a label
  // removed during the delay is simply ignored.
  first.add(new SCCallback(this, CB_FINAL_ITEM_DONE, reinterpret_cast<intptr_t>(label.get())));
  text->addController(new SCQueue(first));
  // A second queue beside the first: the callback drops the emitter after a delay of 1, and the
  // text begins its fade from 0.25 after a delay of 2.
  List<SpriteController*> second;
  second.add(new SCDelay(2.0f));
  second.add(new SCLinearFade(0.25f, 1.0f, 1.0f, true));
  text->addController(new SCQueue(second));
  label->getBullet()->addController(new SCLinearFade(0.25f, 1.0f, 3.0f, true));
  SmartPtr<ParticleEmitter> emitter(new ParticleEmitter(m_pOwner));
  if (GameApp::getInstance()->hasResource("ghost_item.emitter")) emitter->loadEmitter("ghost_item.emitter");
  float low = 0.0f, high = 0.0f;
  emitter->getRadiusRange(low, high);
  // A file whose largest radius is below the label's gets a ring.
  low = static_cast<float>(text->getWidth() - 20);
  // The upper radius never falls below the lower one. For a text 120 wide, low is 100: a file
  // radius of 80 gives the range 100 to 100, one of 150 gives 100 to 150.
  emitter->setRadiusRange(low, high < low ? low : high);
  emitter->setEmissionRate(10.0f);
  emitter->setLayer(text->getLayer() + 1);
  // The label may not have its place in the grid yet; layoutLabels moves the emitter along when it
  // sets the position.
  emitter->setPosition(label->getPosition());
  emitter->setLifetimeRange(2.0f, 2.0f);
  label->setFinalItemEmitter(emitter);
  m_pOwner->addUpdateTarget(emitter.get());
  HMProfile* profile = getCurrentProfile();
  if (profile && profile->getTipManager()) {
    SmartPtr<HMTipData> tip(new HMTipData());
    tip->arrows.add(new Arrow(Point(261.0f, 736.0f), 0.0f));
    profile->getTipManager()->showTipOnce(profile->areTipsEnabled(), "TipFinalItem", tip.get());
  }
}

// Brings the list up to date with the scene: texts are rebuilt, groups with nothing left to find
// are struck, then everything is laid out again, since a changed text can change its height and
// push the lines below.
void KLLabelManager::refreshLabels(bool instant) {
  QTRACE();
  for (int i = 0; i < m_lLabels.size(); ++i) {
    SmartPtr<KLHOUILabel> label = m_lLabels[i];
    label->refreshText();
    // Only open labels are tested, so a line already found or done is not struck, nor its sound
    // played, a second time. Labels without a group are struck through scratchTask instead.
    if (label->getState() == KLHOUILabel::STATE_OPEN) {
      SmartPtr<HOGroup> group = findGroup(label->getName());
      if (group && m_pOwner->countItemsToFind(group) == 0) scratchLabel(label);
    }
    // Running fades, strikes and moves are brought to their end at once, so an instant refresh
    // leaves nothing animating from before.
    if (instant) {
      for (int k = 0; k < label->getStrikes().size(); ++k) label->getStrikes()[k]->finishControllers();
      if (label->getBullet()) label->getBullet()->finishControllers();
      if (label->getTextArea()) label->getTextArea()->finishControllers();
    }
  }
  layoutLabels(instant);
}

// Walks the list from the start, adding up the space of each label before the wanted one, so a
// position depends on list order and on the heights of the earlier texts. Throws when the label is
// not in the list.
Point KLLabelManager::getLabelPosition(SmartPtr<KLHOUILabel> label) {
  const int columns = static_cast<int>(m_ptGrid.x);
  const int w = cellWidth();
  const int h = cellHeight();
  float x = static_cast<float>(m_rArea.left);
  float y = static_cast<float>(m_rArea.top);
  int c = 0;
  int r = 0;
  for (int i = 0; i < m_lLabels.size(); ++i) {
    SmartPtr<KLHOUILabel> l = m_lLabels[i];
    l->centerText();
    const int th = l->getTextArea() ? l->getTextArea()->getHeight() : 0;
    // In a single column, y is the running middle line: half of each text is added before its
    // position is taken, the rest after it.
    if (columns == 1) y += static_cast<float>(th / 2);
    if (l == label) {
      // Several columns use fixed cells. With 2 columns, cells of 100 by 40 and the area at 0,0,
      // the fourth label has x = 100 + 50 and, for a text 20 high, y = 40 + 10.
      if (columns > 1) {
        x += static_cast<float>(w / 2);
        y += static_cast<float>(th / 2);
      }
      return Point(x, y);
    }
    x += static_cast<float>(w);
    ++c;
    if (c == columns) {
      c = 0;
      x = static_cast<float>(m_rArea.left);
      ++r;
      if (columns > 1) {
        y = static_cast<float>(m_rArea.top + r * h);
      } else {
        const int fh = l->getTextArea() ? l->getTextArea()->getFont()->getLineHeight() : 0;
        y += static_cast<float>(static_cast<int>(static_cast<float>(th) / 2.0f - static_cast<float>(fh) / 4.0f));
      }
    }
  }
  QTHROW(Qel::FatalErrorException, "Unknown label!");
}

// Tests the bottom edge only, against the position stored in the label, so layoutLabels has to
// store the new position first. A text 30 high centred at y = 290 reaches 305 and does not fit an
// area ending at 300.
bool KLLabelManager::fitsInRect(SmartPtr<KLHOUILabel> label) {
  const int th = label->getTextArea() ? label->getTextArea()->getHeight() : 0;
  return label->getPosition().y + static_cast<float>(th / 2) <= static_cast<float>(m_rArea.bottom);
}

int KLLabelManager::strikeOffset(SmartPtr<KLHOUILabel> label) { return label->strikeOffset(); }

Point KLLabelManager::bulletPoint(SmartPtr<KLHOUILabel> label, const Point& p) {
  // Left of the drawn text, a small gap away, on the strike's line.
  SmartPtr<Sprite> bullet = label->getBullet();
  // Sprites are placed by their middle, so half the bullet's width is taken off as well as the
  // gap.
  const float half = bullet && bullet->getImage() ? static_cast<float>(bullet->getImage()->getWidth()) / 2.0f : 0.0f;
  return Point(label->textLeft(p) - kBulletGap - half, p.y + static_cast<float>(strikeOffset(label))) +
         m_ptBulletOffset;
}

// Can be called at any time and as often as wanted: a label is moved only when its computed place
// differs from the stored one, so slides under way are not restarted.
void KLLabelManager::layoutLabels(bool instant) {
  QTRACE();
  for (int i = 0; i < m_lLabels.size(); ++i) {
    SmartPtr<KLHOUILabel> label = m_lLabels[i];
    SmartPtr<TextArea> text = label->getTextArea();
    if (!text) continue;  // not shown yet
    const Point p = getLabelPosition(label);
    SmartPtr<Sprite> bullet = label->getBullet();
    if (p != label->getPosition()) {
      // An older path would keep pulling the sprite to its former target, so text, bullet and
      // strikes all lose theirs before new ones are added.
      removePaths(SmartPtr<Sprite>(text.get()));
      removePaths(label->getBullet());
      for (int k = 0; k < label->getStrikes().size(); ++k) removePaths(label->getStrikes()[k]);
      // What is stored is the target, not the spot where the sprite is during its slide. The
      // comparison above and fitsInRect both rely on this.
      label->setPosition(p);
      place(SmartPtr<Sprite>(text.get()), p, instant);
      place(bullet, bulletPoint(label, p), instant);
      for (int k = 0; k < label->getStrikes().size(); ++k) place(label->getStrikes()[k], label->strikePoint(p, k), instant);
      if (label->getFinalItemEmitter()) label->getFinalItemEmitter()->setPosition(p);
    } else if (bullet && !moving(bullet) && bullet->getPosition() != bulletPoint(label, p)) {
      // A new text of another width: the bullet keeps before it.
      place(bullet, bulletPoint(label, p), instant);
    }
    // Runs for unmoved labels too, since the area may have changed or the text grown past its
    // bottom edge.
    setLabelShown(label, fitsInRect(label), instant);
  }
}

// Shows or hides by alpha. A label's first showing enters it in m_lShownLabels, with a fade unless
// instant; it stays there when it later stops fitting, so its return is immediate.
void KLLabelManager::setLabelShown(SmartPtr<KLHOUILabel> label, bool shown, bool instant) {
  SmartPtr<TextArea> text = label->getTextArea();
  SmartPtr<Sprite> bullet = label->getBullet();
  if (!text) return;
  if (!shown) {
    text->setAlpha(0.0f);
    if (bullet) bullet->setAlpha(0.0f);
    return;
  }
  const bool before = m_lShownLabels.containsValue(label);
  // The group's items are marked only once their label has room on screen; items of a label that
  // does not fit are left unmarked until a layout brings it in.
  if (SmartPtr<HOGroup> group = findGroup(label->getName()))
    for (int i = 0; i < group->lItems.size(); ++i) m_pOwner->markItem(group->lItems[i]);
  if (!before) {
    m_lShownLabels.add(label);
    if (!instant && !label->getFinalItemEmitter()) {
      text->addController(new SCLinearFade(0.0f, 1.0f, 0.5f, true));
      if (bullet) bullet->addController(new SCLinearFade(0.0f, 1.0f, 0.5f, true));
    }
  }
  // Brings back a label that an earlier layout made transparent. It is skipped while the whole
  // list is invisible, and while a final item emitter is attached, where the fades from addLabel
  // bring the text in.
  if ((instant || before) && m_bVisible && text->getAlpha() == 0.0f && !label->getFinalItemEmitter()) {
    text->setAlpha(1.0f);
    if (bullet) bullet->setAlpha(1.0f);
  }
}

// A group wins over the label's own texts. With 2 or more items to find its count format is used;
// with 1 or 0 the display name stands alone, so a finished line does not read "x0".
String KLLabelManager::getLabelText(SmartPtr<KLHOUILabel> label) {
  String text = label->getText();
  if (label->getPluralFormat().length() > 0 && label->getCount() > 1)
    text = countedText(label->getPluralFormat(), label->getCount());
  if (SmartPtr<HOGroup> group = findGroup(label->getName())) {
    const int n = m_pOwner->countItemsToFind(group);
    text = n < 2 ? group->sDisplayName : countedText(group->sCountName, n);
  }
  return text;
}

// --- finding and striking ---

SmartPtr<HOGroup> KLLabelManager::findGroup(const String& name) {
  // Names are compared exactly, unlike in findLabel, which ignores case. With duplicates the first
  // one is taken; without a match the result is null, which callers use to tell plain tasks from
  // groups.
  for (int i = 0; i < m_lGroups.size(); ++i)
    if (m_lGroups[i]->sName == name) return m_lGroups[i];
  return SmartPtr<HOGroup>();
}

SmartPtr<KLHOUILabel> KLLabelManager::findLabel(const String& name) {
  String wanted = name.lower();
  for (int i = 0; i < m_lLabels.size(); ++i)
    if (m_lLabels[i]->getName().lower() == wanted) return m_lLabels[i];
  return SmartPtr<KLHOUILabel>();
}

List<SmartPtr<KLHOUILabel>> KLLabelManager::getLabels() { return m_lLabels; }

void KLLabelManager::scratchLabel(SmartPtr<KLHOUILabel> label) {
  label->scratch();
  m_pSound->play();
}

void KLLabelManager::decrementTaskLabel(SmartPtr<KLHOUILabel> label) {
  label->decrementLabel();
  // The count shown goes down with it, not only at the scene's next find.
  label->refreshText();
  m_pSound->play();
}

void KLLabelManager::scratchTask(const String& name) {
  SmartPtr<KLHOUILabel> label = findLabel(name);
  if (!label) QTHROWF(Qel::FatalErrorException, "ScratchTask: no task label '%s'", name.getChars());
  scratchLabel(label);
}

// Takes one off the count of a plural task; the name is matched without regard to case.
void KLLabelManager::decrementTask(const String& name) {
  SmartPtr<KLHOUILabel> label = findLabel(name);
  if (!label) QTHROWF(Qel::FatalErrorException, "DecrementTask: no task label '%s'", name.getChars());
  decrementTaskLabel(label);
}

// When labels are not kept, onCallback removes each one after its found effect, so an empty list
// means all is found. When they are kept, a label still playing that effect is not done yet, so
// completion waits for the effect to end. An empty list is complete either way.
bool KLLabelManager::isComplete() {
  if (!m_bKeepLabels) return m_lLabels.isEmpty();
  for (int i = 0; i < m_lLabels.size(); ++i)
    if (m_lLabels[i]->getState() != KLHOUILabel::STATE_DONE) return false;
  return true;
}

// The label is passed by value, so it stays alive after both lists have let go of it. Its sprites
// leave the scene first, and the remaining lines then slide up into the gap.
void KLLabelManager::removeLabel(SmartPtr<KLHOUILabel> label) {
  if (label->getTextArea()) m_pOwner->removeSprite(SmartPtr<Sprite>(label->getTextArea().get()));
  if (label->getBullet()) m_pOwner->removeSprite(label->getBullet());
  for (int i = 0; i < label->getStrikes().size(); ++i) m_pOwner->removeSprite(label->getStrikes()[i]);
  m_lLabels.remove(label);
  m_lShownLabels.remove(label);
  // The group goes with its label, so a later createGroupLabels does not bring the line back.
  if (SmartPtr<HOGroup> group = findGroup(label->getName())) m_lGroups.remove(group);
  layoutLabels(false);
}

// Uses the sprites' visible flag, not alpha, so fades and labels made transparent for lack of room
// keep their state underneath.
void KLLabelManager::setHidden(bool hidden) {
  for (int i = 0; i < m_lLabels.size(); ++i) {
    SmartPtr<KLHOUILabel> label = m_lLabels[i];
    if (label->getTextArea()) label->getTextArea()->setVisible(!hidden);
    if (label->getBullet()) label->getBullet()->setVisible(!hidden);
    for (int k = 0; k < label->getStrikes().size(); ++k) label->getStrikes()[k]->setVisible(!hidden);
  }
}

void KLLabelManager::setFloor(int y) {
  for (int i = 0; i < m_lLabels.size(); ++i) {
    SmartPtr<KLHOUILabel> label = m_lLabels[i];
    List<SmartPtr<Sprite>> parts;
    if (label->getTextArea()) parts.add(SmartPtr<Sprite>(label->getTextArea().get()));
    if (label->getBullet()) parts.add(label->getBullet());
    for (int k = 0; k < label->getStrikes().size(); ++k) parts.add(label->getStrikes()[k]);
    if (parts.size() == 0) continue;
    // An empty clip draws nothing and leaves visibility and alpha alone.
    parts[0]->clearClipRect();
    // The text comes first in parts, so it decides for bullet and strikes too. Its clip is cleared
    // before measuring, so that the bounds are those of the whole text. With y = 700, a text
    // ending at 710 is put out of sight and one ending at 700 stays.
    const bool under = y < NO_FLOOR && parts[0]->getDrawnBounds().bottom > y;
    for (int k = 0; k < parts.size(); ++k) {
      if (under)
        parts[k]->setClipRect(Rect(0, 0, 0, 0));
      else if (parts[k]->hasClipRect())
        parts[k]->clearClipRect();
    }
  }
}

// Touches only labels that have been shown before. The flag is stored because setLabelShown reads
// it, so that a layout made while the list is invisible does not turn texts opaque again.
void KLLabelManager::setVisible(bool visible) {
  m_bVisible = visible;
  for (int i = 0; i < m_lShownLabels.size(); ++i) {
    SmartPtr<KLHOUILabel> label = m_lShownLabels[i];
    List<SmartPtr<Sprite>> faded;
    if (label->getTextArea()) faded.add(SmartPtr<Sprite>(label->getTextArea().get()));
    if (label->getBullet()) faded.add(label->getBullet());
    for (int k = 0; k < faded.size(); ++k) {
      if (visible)
        faded[k]->addController(new SCLinearFade(0.25f, 1.0f, 0.5f, true));
      else
        faded[k]->setAlpha(0.0f);
    }
    for (int k = 0; k < label->getStrikes().size(); ++k) label->getStrikes()[k]->setVisible(visible);
  }
}

// A name set twice keeps the last colour; getColor answers opaque white for a name never set.
void KLLabelManager::setColor(const String& name, Color color) { m_hColors.set(name, color); }

Color KLLabelManager::getColor(const String& name) {
  if (!m_hColors.hasKey(name)) return Color(255, 255, 255, 255);
  return m_hColors.get(name);
}

// --- callbacks ---

SmartPtr<KLHOUILabel> KLLabelManager::labelAt(intptr_t value) {
  // The value is only compared with the addresses of listed labels and never followed, so a
  // callback arriving after its label was removed gives null.
  for (int i = 0; i < m_lLabels.size(); ++i)
    if (reinterpret_cast<intptr_t>(m_lLabels[i].get()) == value) return m_lLabels[i];
  return SmartPtr<KLHOUILabel>();
}

void KLLabelManager::onCallback(int id, intptr_t value) {
  if (id != CB_FINAL_ITEM_DONE && id != CB_FOUND_EFFECT_DONE) return;
  SmartPtr<KLHOUILabel> label = labelAt(value);
  if (!label) return;
  if (id == CB_FINAL_ITEM_DONE) {
    label->releaseFinalItemEmitter();
    return;
  }
  // Only now does isComplete count the label as done. The local reference keeps it alive through
  // removeLabel below.
  label->setState(KLHOUILabel::STATE_DONE);
  // The bounce ends at full size: drawn pixel for pixel, the text is sharp.
  if (label->getTextArea()) label->getTextArea()->setScale(1.0f);
  label->releaseFoundEmitter();
  if (!m_bKeepLabels) removeLabel(label);
}

// --- record ---

void KLLabelManager::persistTo(Qel::ObjectStreamer& s) {
  // The count goes first because persistFrom needs it to know how many labels follow. Groups,
  // grid, images and colours are not written and have to be set up again by the caller.
  s.writeInt(m_lLabels.size());
  for (int i = 0; i < m_lLabels.size(); ++i) m_lLabels[i]->persistTo(s);
}

void KLLabelManager::persistFrom(Qel::ObjectStreamer& s) {
  QTRACE();
  int count = 0;
  s.readInt(count);
  // A negative value skips the size test. Otherwise 10 labels need at least 110 bytes, so with 100
  // left the count is refused before any label is made. The 64-bit product keeps a huge count from
  // overflowing.
  const int left = s.getStream()->remainingBytes();
  if (count < 0 || (left >= 0 && static_cast<int64_t>(count) * kMinLabelBytes > left))
    QTHROWF(Qel::BadStreamFormatException, "Task list: %d labels cannot stand in the record", count);
  // Labels are read into a local list and handed over at the end, so a read that throws halfway
  // leaves the present list as it was.
  List<SmartPtr<KLHOUILabel>> labels;
  for (int i = 0; i < count; ++i) {
    SmartPtr<KLHOUILabel> label = createLabel();
    setupLabel(label);
    label->persistFrom(s);
    // The effect that would have turned found into done is not running after a load, so its end
    // state is set here; otherwise isComplete would wait for a callback that does not come.
    if (label->getState() == KLHOUILabel::STATE_FOUND) label->setState(KLHOUILabel::STATE_DONE);
    labels.add(label);
  }
  // The restored labels have no sprites yet; showLabels makes them and strikes the done ones.
  m_lLabels = labels;
}
