// SceneMode: the game's keywords of the scene file; every other line goes
// to the core.
#include <cctype>

#include "core/contentlimits.h"
#include "core/gameapp.h"
#include "hocore/scopeeffect.h"
#include "qel2/error.h"
#include "scene/scenemode.h"
#include "scene/spriteholeeffect.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// "'keyword' needs n arguments, has m" when the line is shorter.
void needTokens(const List<String>& lTokens, int n) { ScriptReader::requireTokens(lTokens, n); }

// The game's keywords; every other line goes to the core.
const char* const kSceneKeywords[] = {"scenetype", "centeredbackground", "fadedark", "taskline", "createscopeeffect",
                                      "overlay", "hole", "objectsets", "startingobjectset", "onfound",
                                      "queueaddedinvitems", "disabledtips", nullptr};

}  // namespace

// The list comes from the same table that processLine tests, so the two can't disagree. A keyword
// added to the table also needs a branch in processLine, otherwise its lines are accepted and do
// nothing.
List<String> SceneMode::getSceneKeywords() { return wordList(kSceneKeywords); }

// Handles one line of the scene file. A bad argument throws instead of returning false, so false
// can only come from the core or the base reader.
bool SceneMode::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  m_iSRToken = 1;
  // Without a context, inside a template or on an empty line, the base reader takes over directly,
  // and neither the game's keywords nor the core's are tried.
  if (!context || context->m_pSRTemplate || tokens.isEmpty()) return ScriptReader::processLine(context, tokens, reader);
  const String keyword = ScriptReader::getString(tokens, 0, true);
  // Token 0 is the keyword, so the arguments are read from token 1 onward.
  m_iSRToken = 1;
  if (!isListed(kSceneKeywords, keyword)) {
    // The action line is only noted here; the core still processes it below.
    if (keyword == "action") noteUsedWith(tokens, reader);
    return HiddenObjectCore::processLine(context, tokens, reader);
  }

  if (keyword == "scenetype") {
    // The count includes the keyword itself, so 2 asks for one argument.
    needTokens(tokens, 2);
    String kind = ScriptReader::getString(tokens, -1, true);
    if (kind == "scene")
      m_nSceneType = TYPE_SCENE;
    else if (kind == "archives")
      m_nSceneType = TYPE_ARCHIVES;
    else if (kind == "zoomin")
      m_nSceneType = TYPE_ZOOMIN;
    else if (kind == "hiddenobjects")
      m_nSceneType = TYPE_HIDDENOBJECTS;
    else
      QTHROW(Qel::FatalErrorException, "Unknown scene type '" + kind + "'");
  } else if (keyword == "centeredbackground") {
    needTokens(tokens, 2);
    // The core goes first, so the background adjusted below is the one this line names.
    bool handled = HiddenObjectCore::processLine(context, tokens, reader);
    if (m_pBackground) {
      if (m_pBackground->getImage())
        m_pBackground->getImage()->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
      // With the picture aligned by its centre, its top edge lies at y 25: a height of 600 gives a
      // centre of 325.
      m_pBackground->setPositionInts(512, m_pBackground->getHeight() / 2 + 25);
    }
    return handled;
  } else if (keyword == "fadedark") {
    needTokens(tokens, 2);
    m_bFadeDark = ScriptReader::getBool(tokens);
  } else if (keyword == "taskline") {
    needTokens(tokens, 3);
    String name = ScriptReader::getString(tokens, -1, true);
    String text = ScriptReader::getRestOfLine(tokens);
    // The task list is made after the file is read; it takes these lines
    // in order unless the scene was restored.
    m_lTasklines.add(List<String>(name, text));
  } else if (keyword == "createscopeeffect") {
    needTokens(tokens, 1);
    ScopeEffect* effect = new ScopeEffect(this, 2000);
    effect->setRadius(50, 1);
    m_lScopeEffects.add(effect);
  } else if (keyword == "overlay") {
    needTokens(tokens, 2);
    String name = ScriptReader::getString(tokens);
    GameApp* app = GameMode::getApp();
    // Each sprite gets its own clone; a later "hole" line works on m_pOverlay alone.
    m_pOverlay = new Sprite(app->getImage(name.getChars())->clone(false), 0, 0, 10012);
    m_pOverlay2 = new Sprite(app->getImage(name.getChars())->clone(false), 0, 0, 10012);
  } else if (keyword == "hole") {
    needTokens(tokens, 3);
    String image = ScriptReader::getString(tokens);
    String file = ScriptReader::getString(tokens);
    // The spotlight cuts its darkness from the overlay read before.
    if (!m_pOverlay) QTHROWF(Qel::FatalErrorException, "Hole needs Overlay definition before it (%s)", m_sSceneName.getChars());
    m_pHoleSprite = new Sprite(GameMode::getApp()->getImage(image.getChars()), 0, 0, 10013);
    m_sHoleRectFile = file;
    delete m_pSpriteHole;
    // Cleared before the new effect is built, so a throwing constructor can't leave a pointer to
    // the deleted one.
    m_pSpriteHole = nullptr;
    m_pSpriteHole = new SpriteHoleEffect(this, m_pOverlay, m_pHoleSprite, file.getChars());
    // The spotlight starts switched off; setHoleEffect or a spotlight verb enables it later.
    m_pSpriteHole->setEnabled(false);
    m_bHasHole = true;
  } else if (keyword == "objectsets") {
    needTokens(tokens, 2);
    for (int i = 1; i < tokens.size(); ++i) m_lObjectSets.add(tokens[i]);
  } else if (keyword == "startingobjectset") {
    needTokens(tokens, 2);
    // Only the name is stored. With "night", itemImageName turns "lamp" into "lamp_night"; placed
    // items change their pictures in updateObjectSet.
    m_sObjectSet = ScriptReader::getString(tokens, -1, true);
  } else if (keyword == "onfound") {
    needTokens(tokens, 4);
    // The words are taken off a copy, as the error messages below still quote the original tokens.
    List<String> copy = tokens;
    copy.removeAt(0);
    String word = copy[0].lower();
    // 3 stands for no position word, in which case the first word is already the kind.
    int position = 3;
    if (word == "first")
      position = 0;
    else if (word == "last")
      position = 1;
    else if (word == "mid")
      position = 2;
    else if (word.length() > 0 && std::isdigit(static_cast<unsigned char>(word.getChars()[0])))
      position = HMOnFoundEvent::POSITION_NTH + ContentLimits::checkedInt(word, 0, ContentLimits::MAX_INDEX, "OnFound");
    if (position != 3) copy.removeAt(0);
    // Counted again because the position word is optional: "onfound first dialog intro" has the
    // four tokens asked for above, but only two remain here.
    if (copy.size() < 3)
      QTHROWF(Qel::FatalErrorException, "'%s' needs a kind, an id and an item after '%s'", tokens[0].getChars(),
              tokens[1].getChars());
    String kindWord = copy[0].lower();
    int kind;
    if (kindWord == "cutscene")
      kind = 0;
    else if (kindWord == "dialog")
      kind = 1;
    else if (kindWord == "popup")
      kind = 2;
    else
      QTHROW(Qel::FatalErrorException, "OnFound: only 'dialog' or 'popup' supported.");
    // What remains is the id, the item, then for a pop-up its picture, and any written text.
    copy.removeAt(0);
    if (kind == 2 && copy.size() < 3)
      QTHROWF(Qel::FatalErrorException, "'%s' popup needs a picture after the item", tokens[0].getChars());
    // A dialogue or pop-up takes its text from the string table unless the
    // line writes it out.
    if (kind != 0 && copy.size() <= (kind == 2 ? 3 : 2) && !GameMode::getApp()->hasString(copy[0].getChars()))
      QTHROWF(Qel::FatalErrorException, "'%s': no text '%s' in the string table", tokens[0].getChars(),
              copy[0].getChars());
    // Every valid line is recorded here, even one whose event is replaced below. Without a reader
    // its place is empty.
    m_vFoundEvents.push_back({copy[0].lower(), copy[1].lower(), reader ? reader->getPlace() : String()});
    auto* event = new HMOnFoundEvent(position, kind, copy);
    // The table holds raw pointers, so the old event is deleted before its entry is overwritten;
    // the last line with the same sId wins.
    if (m_hFoundEvents.hasKey(event->sId)) delete m_hFoundEvents.get(event->sId);
    m_hFoundEvents.set(event->sId, event);
  } else if (keyword == "queueaddedinvitems") {
    needTokens(tokens, 2);
    m_bQueueAddedInvItems = ScriptReader::getBool(tokens);
  } else if (keyword == "disabledtips") {
    needTokens(tokens, 1);
    // updateTips then returns before showing a tip, though it still tracks the pointer's rest.
    m_bTipsDisabled = true;
  }
  return true;
}
