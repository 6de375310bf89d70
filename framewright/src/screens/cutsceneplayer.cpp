/*
 * Plays a timed cutscene read from an XML scene file. When the mode begins, the file becomes a
 * scene of timelines with key frames, their sprites and text areas join the mode hidden, and two
 * buttons are added. Each frame then moves one clock, hands it to the scene and asks the scene
 * whether to pause there. The play state links the Next button to that frame step, and the done
 * flag lets either Skip or the end of the scene finish the mode, once. The scene's version must be
 * set before its timelines are read, because it decides which attributes count.
 */
#include "screens/cutsceneplayer.h"

#include "core/applog.h"
#include "core/gameapp.h"
#include "graphics/image.h"
#include "qel2/error.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

enum Kind { KIND_CAMERA, KIND_SPRITE, KIND_TEXT, KIND_SOUND, KIND_EMITTER, KIND_CONTROL, KIND_UNKNOWN };

// Major, minor and patch packed as major * 65536 + minor * 256 + patch, so that versions compare
// as plain numbers: 1.1.0 is 65536 + 256 = 65792 and 1.2.0 is 65536 + 512 = 66048.
constexpr long long VERSION_1_1_0 = 65792;
constexpr long long VERSION_1_2_0 = 66048;

// Both the lookup by name and the public list of types read this table. A new row also needs its
// own case in readTimeline, which uses the timeline right after its switch.
const struct {
  const char* type;
  Kind kind;
} kTimelineTypes[] = {{"CameraTimeline", KIND_CAMERA}, {"SpriteTimeline", KIND_SPRITE},
                      {"TextTimeline", KIND_TEXT},     {"SoundTimeline", KIND_SOUND},
                      {"EmitterTimeline", KIND_EMITTER}, {"ControlTimeline", KIND_CONTROL}};

Kind kindOf(const String& type) {
  for (const auto& t : kTimelineTypes)
    if (type == t.type) return t.kind;
  return KIND_UNKNOWN;
}

// The last backslash-separated part of a path.
String lastPart(const String& path) {
  const int slash = path.rfindChar('\\');
  return slash < 0 ? path : path.mid(slash + 1);
}

// The last part without its last four characters (the extension).
String baseName(const String& path) {
  // "art\hero.png" gives "hero". The cut is by length, not at the dot, so it fits three-letter
  // extensions; a last part of four characters or fewer gives an empty name.
  String last = lastPart(path);
  return last.length() > 4 ? last.left(last.length() - 4) : String();
}

// Adds one horizontal and one vertical bit, ignoring letter case: align_right with align_bottom
// gives 2 + 16 = 18. "align_middle" is 4 across but 32 down. Missing or unknown text adds no bit.
int alignFlags(XMLNode* element) {
  int flags = 0;
  const String x = element->getAttribute("insxflag").lower();
  if (x == "align_left") flags |= 1;
  else if (x == "align_middle") flags |= 4;
  else if (x == "align_right") flags |= 2;
  const String y = element->getAttribute("insyflag").lower();
  if (y == "align_top") flags |= 8;
  else if (y == "align_middle") flags |= 32;
  else if (y == "align_bottom") flags |= 16;
  return flags;
}

// A number attribute: a missing or empty one reads 0, any other text must
// be a number (an int one may have a fraction, which is dropped).
String numberText(XMLNode* element, const char* name, bool integer) {
  String text = element->getAttribute(name).trim();
  if (text.length() > 0 && !Qel::isNumberText(text.getChars(), !integer))
    QTHROW_AT(element->getPlace().getChars(), "<%s> %s '%s' is not a number", element->getName().getChars(), name,
              text.getChars());
  return text;
}

float floatAttr(XMLNode* element, const char* name) {
  return Qel::stringToFloat(numberText(element, name, false).getChars());
}

int intAttr(XMLNode* element, const char* name) {
  return Qel::stringToInt(numberText(element, name, true).getChars());
}

// "major.minor.patch": three whole numbers and nothing else.
bool readVersion(const String& text, int parts[3]) {
  const char* p = text.getChars();
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && *p++ != '.') return false;
    if (*p < '0' || *p > '9') return false;
    const char* start = p;
    while (*p >= '0' && *p <= '9') ++p;
    // At most five digits a part, so 99999 passes and a six-digit part is refused long before an
    // int could overflow.
    if (p - start > 5) return false;
    // The text handed over runs on past this part, as "2.0" does for the middle of "1.2.0", so the
    // conversion has to stop at the dot.
    parts[i] = Qel::stringToInt(start);
  }
  // Anything left after the third number fails the whole text: "1.2.0a" is refused, as is "1.2",
  // which lacks its second dot.
  return *p == 0;
}

// The match is exact, letter case included; any other text, also a missing action, counts as the
// end action.
int actionOf(const String& text) {
  if (text == "play") return CSKeyFrame::ACTION_PLAY;
  if (text == "loop") return CSKeyFrame::ACTION_LOOP;
  if (text == "pause") return CSKeyFrame::ACTION_PAUSE;
  return CSKeyFrame::ACTION_END;
}

}  // namespace

List<String> CutscenePlayer::getTimelineTypes() {
  List<String> types;
  for (const auto& t : kTimelineTypes) types.add(String(t.type));
  return types;
}

CutscenePlayer::CutscenePlayer(const char* sceneFile) : m_sSceneFile(sceneFile), m_pScene(new CSScene()) {}

CutscenePlayer::~CutscenePlayer() {}

void CutscenePlayer::onBeginMode() {
  QTRACE();
  // Loading comes first, since the loop below walks the timelines it adds.
  loadScene(loadXMLTree(m_sSceneFile.getChars()));
  const List<SmartPtr<CSTimeline>>& timelines = m_pScene->getTimelines();
  for (int i = 0; i < timelines.size(); ++i) {
    SmartPtr<Sprite> object;
    if (CSSpriteTimeline* s = dynamic_cast<CSSpriteTimeline*>(timelines[i].get())) object = s->getSprite();
    // The smart pointer is rebuilt from a raw one to change its type, which relies on the
    // reference count living in the object itself.
    if (CSTextTimeline* t = dynamic_cast<CSTextTimeline*>(timelines[i].get()))
      object = SmartPtr<Sprite>(t->getTextArea().get());
    // Camera, sound, emitter and control timelines leave this null; emitters were already given
    // the player while they were read.
    if (object) {
      addSprite(object);
      object->setVisible(false);
    }
  }
  setupUI();
}

void CutscenePlayer::setupUI() {
  QTRACE();
  m_pSkipButton = SmartPtr<Button>(new Button("Skip", CB_SKIP));
  m_pSkipButton->setLayer(10000);
  m_pSkipButton->setPositionInts(0, 0);
  addControl(SmartPtr<Sprite>(m_pSkipButton.get()));
  m_pNextButton = SmartPtr<Button>(new Button("Next", CB_NEXT));
  m_pNextButton->setLayer(10000);
  m_pNextButton->setPositionInts(0, 550);
  addControl(SmartPtr<Sprite>(m_pNextButton.get()));
}

void CutscenePlayer::onPauseEvent(bool) {}

void CutscenePlayer::onCallback(int id, intptr_t value) {
  QTRACE();
  if (id == CB_SKIP) {
    if (m_bDone) return;
    m_bDone = true;
    finish();
  } else if (id == CB_NEXT) {
    // Next while paused just lets the clock run again. While playing it only sets the jump state,
    // and the next onUpdate moves the clock.
    if (m_iPlayState == STATE_PAUSED) {
      m_iPlayState = STATE_PLAYING;
      onPauseEvent(false);
    } else if (m_iPlayState == STATE_PLAYING) {
      m_iPlayState = STATE_JUMP;
    }
  } else {
    GameMode::onCallback(id, value);
  }
}

bool CutscenePlayer::onMouseButtonUp(int, int, int) { return true; }

bool CutscenePlayer::onKeyDown(int key, int) {
  QTRACE();
  if (key != 27 || !m_pSkipButton) return false;
  // Goes through the Skip callback so that the key and the button share its done check and the
  // mode ends once. Without a Skip button the key is reported as not handled.
  onCallback(CB_SKIP, 0);
  return true;
}

// While paused the clock stands still, but the scene is still updated with the frame's dt.
void CutscenePlayer::onUpdate(float dt) {
  QTRACE();
  if (m_bDone) return;
  if (m_iPlayState == STATE_PLAYING) {
    m_fClock += dt;
  } else if (m_iPlayState == STATE_JUMP) {
    // The search for the next pause starts from where this frame would have ended, not from the
    // old clock.
    m_fClock = m_pScene->getNextPauseTime(m_fClock + dt);
  }
  // The clock is held at the scene's length, so the last update shows exactly the end: at 9.99 of
  // 10 with a dt of 0.02 it becomes 10, not 10.01. Finishing waits until that update is done.
  if (m_pScene->length <= m_fClock) {
    m_fClock = m_pScene->length;
    m_bDone = true;
  }
  m_pScene->update(m_fClock, dt);
  if (m_iPlayState != STATE_PAUSED) {
    // The answer replaces the play state, a jump included, so one press of Next jumps once. A
    // scene already paused is not asked again, or it would pause anew at the same clock after each
    // frame.
    m_iPlayState = m_pScene->checkPause(m_fClock);
    if (m_iPlayState == STATE_PAUSED) onPauseEvent(true);
  }
  if (m_bDone) finish();
}

// Callers set the done flag first, since nothing here guards against a second call. The mode is
// ended before the trigger fires.
void CutscenePlayer::finish() {
  QTRACE();
  endMode();
  triggerCallback();
}

void CutscenePlayer::onEndMode() {
  QTRACE();
  // A looping sample must not outlive the cutscene.
  m_pScene->stopSounds();
  GameMode::onEndMode();
}

// --- the scene reader ---

void CutscenePlayer::loadScene(SmartPtr<XMLNode> tree) {
  QTRACE();
  SmartPtr<XMLNode> scene = tree ? tree->findChild("Scene") : SmartPtr<XMLNode>();
  if (!scene) {
    // Without a tree, or with one that has no place, the error names the scene file instead.
    String place = tree ? tree->getPlace() : String();
    QTHROW_AT((place.length() > 0 ? place : m_sSceneFile).getChars(), "no <Scene> element");
  }
  const String versionText = scene->getAttribute("version");
  int version[3];
  if (!readVersion(versionText, version))
    QTHROW_AT(scene->getPlace().getChars(), "<Scene> version '%s' is not a version (expected three numbers like 1.2.0)",
              versionText.getChars());
  // Must precede the loop: readTimeline and readKeyFrames ask the scene for its version.
  m_pScene->setVersion(version[0], version[1], version[2]);
  m_pScene->length = floatAttr(scene.get(), "length");
  const List<SmartPtr<XMLNode>>& children = scene->getChildren();
  for (int i = 0; i < children.size(); ++i) {
    XMLNode* element = children[i].get();
    if (element->getName() != "Timeline") continue;
    SmartPtr<CSTimeline> timeline;
    try {
      // The layer follows the element's position among all children, other elements included: a
      // Timeline, something else and a Timeline get layers 50 and 52.
      timeline = readTimeline(element, 50 + i);
    } catch (Qel::Exception& e) {
      // Gives the element's place to errors raised deeper down, such as from loading an image,
      // then passes the same exception on.
      Qel::placeMessage(e, element->getPlace().getChars());
      throw;
    }
    if (timeline) m_pScene->addTimeline(timeline);
  }
}

SmartPtr<CSTimeline> CutscenePlayer::readTimeline(XMLNode* element, int layer) {
  QTRACE();
  GameApp* app = GameApp::getInstance();
  const String name = element->getAttribute("name");
  const String type = element->getAttribute("type");
  const Kind kind = kindOf(type);
  if (kind == KIND_UNKNOWN) {
    // An unknown type is logged and skipped through the null result, so the rest of the scene
    // still loads; a missing file, in contrast, throws.
    logPrintf("%s: Timeline type not found %s\n", element->getPlace().getChars(), type.getChars());
    return SmartPtr<CSTimeline>();
  }
  const long long version = m_pScene->getVersionValue();
  const String file = element->getAttribute("file");
  if ((kind == KIND_SPRITE || kind == KIND_SOUND || kind == KIND_EMITTER) && lastPart(file).length() == 0) {
    QTHROW_AT(element->getPlace().getChars(), "<Timeline name=\"%s\"> has no file", name.getChars());
  }

  SmartPtr<CSTimeline> timeline;
  String textId;
  switch (kind) {
    case KIND_CAMERA:
      timeline = SmartPtr<CSTimeline>(new CSCameraTimeline());
      break;
    case KIND_CONTROL:
      timeline = SmartPtr<CSTimeline>(new CSControlTimeline());
      break;
    case KIND_SPRITE: {
      CSSpriteTimeline* t = new CSSpriteTimeline();
      // The smart pointer owns the new timeline from here on; t only keeps the exact type for the
      // calls below.
      timeline = SmartPtr<CSTimeline>(t);
      // A private copy (sharing the pixels) takes the insertion point.
      SmartPtr<Image> image = app->getImage(baseName(file).getChars())->clone(false);
      // The presence of insx alone picks explicit coordinates over the alignment flags; insy is
      // then read too, and is 0 when missing.
      if (element->getAttribute("insx").length() > 0) {
        image->setInsPointXY(intAttr(element, "insx"), intAttr(element, "insy"));
      } else {
        image->alignInsPoint(alignFlags(element));
      }
      t->setSprite(SmartPtr<Sprite>(new Sprite(image, 0, 0, layer)));
      break;
    }
    case KIND_TEXT: {
      CSTextTimeline* t = new CSTextTimeline();
      timeline = SmartPtr<CSTimeline>(t);
      // Up to 1.2.0 the timeline carries a text id, which also fills the text area at once. From
      // 1.2.0 the key frames carry their own, so at exactly 1.2.0 both are read.
      if (version <= VERSION_1_2_0) textId = element->getAttribute("id");
      t->setTextId(textId.getChars());
      SmartPtr<TextArea> area(new TextArea(element->getAttribute("font").getChars(),
                                           app->getString(textId.getChars()), intAttr(element, "width"),
                                           intAttr(element, "height")));
      area->setLayer(layer);
      t->setTextArea(area);
      if (element->getAttribute("insx").length() > 0) {
        t->setInsPoint(intAttr(element, "insx"), intAttr(element, "insy"));
      } else {
        area->setAlignment(alignFlags(element));
      }
      break;
    }
    case KIND_SOUND: {
      CSSoundTimeline* t = new CSSoundTimeline();
      timeline = SmartPtr<CSTimeline>(t);
      t->setSample(SmartPtr<SoundSample>(new SoundSample(baseName(file).getChars())));
      break;
    }
    case KIND_EMITTER: {
      CSEmitterTimeline* t = new CSEmitterTimeline();
      timeline = SmartPtr<CSTimeline>(t);
      SmartPtr<ParticleEmitter> emitter(new ParticleEmitter(this));
      emitter->loadEmitter(lastPart(file).getChars());
      emitter->setLayer(layer);
      emitter->setPositionXY(intAttr(element, "insx"), intAttr(element, "insy"));
      t->setEmitter(emitter, this);
      // On unless the attribute is exactly "false"; a missing one leaves it on.
      t->setSynchronized(element->getAttribute("synchronized") != "false");
      break;
    }
    default:
      break;
  }
  timeline->setName(name.getChars());
  // Before 1.1.0 an endtime in the file is ignored and the timeline keeps its own default.
  if (version >= VERSION_1_1_0) timeline->setEndTime(floatAttr(element, "endtime"));
  readKeyFrames(element, timeline.get(), kind, textId);
  return timeline;
}

// The kind arrives as an int because its enum is local to this source file. Keys are added in file
// order, without sorting by time.
void CutscenePlayer::readKeyFrames(XMLNode* element, CSTimeline* timeline, int kind, const String& timelineTextId) {
  QTRACE();
  const long long version = m_pScene->getVersionValue();
  const List<SmartPtr<XMLNode>>& children = element->getChildren();
  for (int i = 0; i < children.size(); ++i) {
    XMLNode* k = children[i].get();
    if (k->getName() != "KeyFrame") continue;
    SmartPtr<CSKeyFrame> key(new CSKeyFrame());
    key->time = floatAttr(k, "time");
    if (kind == KIND_SOUND || kind == KIND_EMITTER || kind == KIND_CONTROL) {
      key->action = actionOf(k->getAttribute("action"));
    } else {
      // Missing attributes overwrite the key's defaults with 0, so a key without alpha, scalex or
      // scaley gets 0 there, not 1.
      key->position = Point(floatAttr(k, "x"), floatAttr(k, "y"));
      key->alpha = floatAttr(k, "alpha");
      key->rotation = floatAttr(k, "rotation");
      key->scalex = floatAttr(k, "scalex");
      key->scaley = floatAttr(k, "scaley");
      if (version >= VERSION_1_2_0 && k->getAttribute("type").lower() == "end") key->endFlag = true;
    }
    // Before 1.2.0 every key of a text timeline repeats the timeline's id; from then on each key
    // can name another text.
    if (kind == KIND_TEXT) key->textId = version >= VERSION_1_2_0 ? k->getAttribute("id") : timelineTextId;
    timeline->addKeyFrame(key);
  }
}
