// The scene script: its keywords, the action table and the items' pictures.
#include <cmath>
#include <cstdlib>

#include "anim/effectcontrollers.h"
#include "core/gameapp.h"
#include "hocore/commandchecks.h"
#include "hocore/hiddenobjectcore.h"
#include "hocore/scopeeffect.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// Reads the scene script into groups, items and actions, and gives each item its pictures.
// processLine keeps the open group, item and action in the load context, and a line applies to
// what is open there; lines with other keywords go to the base reader. Actions are stored in one
// table by lower-case key and also on the item or group they belong to. loadItemSprites builds on
// that result: it reads the item's tags and actions, adds a default "find" action where none is
// given and notes which groups are fixed.
#define NEED_TOKENS(n) ScriptReader::requireTokens(tokens, n)

// A keyword that belongs inside a scope the script has not opened.
void outOfScope(const List<String>& tokens, const char* scope) { ScriptReader::requireScope(false, tokens, scope); }

// "true" or "false", else the keyword's error.
bool trueOrFalse(const String& word, const char* keyword) {
  // The comparison is exact, so callers pass the word in lower case; "True" as written would end
  // in the error.
  if (word == "true") return true;
  if (word == "false") return false;
  QTHROWF(Qel::FatalErrorException, "In valid argument for \"%s\", should be \"true\" or \"false\"", keyword);
}

// The keywords processLine reads; every other line goes to the base.
const char* const kKeywords[] = {"background", "centeredbackground", "offsettedbackground", "magglass", "pool",
                                 "grouppool", "global", "group", "endgroup", "item", "class", "action", "do",
                                 "condition", "layer", "starting", "hintable", "tag", "plural", "animation",
                                 "selectedoffset", nullptr};

}  // namespace

// processLine tests the same table, so a new keyword needs an entry there as well as a branch;
// without the entry its line goes to the base.
List<String> HiddenObjectCore::getKeywords() { return wordList(kKeywords); }

int HiddenObjectCore::scriptLayer(const List<String>& tokens, int index, const char* keyword) {
  const String& word = tokens[index];
  // A word that does not begin with a number reads as 0, and "12abc" reads as 12. The range is
  // checked while the value is still a long, before it is narrowed to int.
  long value = std::strtol(word.getChars(), nullptr, 10);
  if (value > MAX_SCRIPT_LAYER || value < -MAX_SCRIPT_LAYER)
    QTHROWF(Qel::FatalErrorException, "%s: layer '%s' out of range", keyword, word.getChars());
  return static_cast<int>(value);
}

bool HiddenObjectCore::processLine(ScriptReaderContext* context, List<String>& tokens, Qel::TokenFileReader* reader) {
  QTRACE();
  HOLoadCtx* pCtx = dynamic_cast<HOLoadCtx*>(context);
  // The base also takes blank lines, lines read while a template is set and any context that is
  // not an HOLoadCtx.
  if (!pCtx || context->m_pSRTemplate || tokens.isEmpty()) return ScriptReader::processLine(context, tokens, reader);
  m_iSRToken = 1;
  String keyword = tokens[0].lower();
  if (!isListed(kKeywords, keyword)) return ScriptReader::processLine(context, tokens, reader);
  String rest = tokens.size() > 1 ? tokens.joinRange(" ", 1, -1) : String();
  GameApp* app = GameMode::getApp();

  if (keyword == "background") {
    NEED_TOKENS(2);
    SmartPtr<Sprite> sprite(new Sprite(app->getImage(tokens[1].getChars()), 0, 0, 1));
    addSprite(sprite);
    m_pBackground = sprite;
    // This reaches only the scope effects read so far, so a 'MagGlass' line has to stand above the
    // background it should show.
    addScopeSprite(sprite);
  } else if (keyword == "centeredbackground" || keyword == "offsettedbackground") {
    bool offset = keyword == "offsettedbackground";
    NEED_TOKENS(offset ? 4 : 2);
    int layer = 1;
    Point at = screenCentre();
    if (offset) {
      at = Point(static_cast<float>(getInt(tokens, 2)), static_cast<float>(getInt(tokens, 3)));
    } else if (m_pBackground) {
      // A centered background goes one layer above the background before it: over one on layer 1
      // it gets 2. An offsetted one stays on layer 1.
      layer = m_pBackground->getLayer() + 1;
    }
    // The insertion point is moved on a clone, not on the image the app hands out.
    SmartPtr<Image> image = app->getImage(tokens[1].lower().getChars())->clone(true);
    image->alignInsPoint(Image::ALIGN_HCENTER | Image::ALIGN_VCENTER);
    SmartPtr<Sprite> sprite(new Sprite(image, at, layer));
    addSprite(sprite);
    m_pBackground = sprite;
    sprite->setAnchorPosition(sprite->getBounds().getCenter(), true);
    addScopeSprite(sprite);
  } else if (keyword == "magglass") {
    // The count includes the keyword. The eight values are the frame image, its insertion point x
    // and y, the zoom, the inner and outer radius and two layers.
    NEED_TOKENS(9);
    float zoom = getFloat(tokens, 4);
    long inner = getInt(tokens, 5);
    long outer = getInt(tokens, 6);
    // Negating the comparison refuses NaN as well as zero and below; isfinite refuses infinity.
    if (!(zoom > 0.0f) || !std::isfinite(zoom))
      QTHROWF(Qel::FatalErrorException, "MagGlass: zoom '%s' must be above 0", tokens[4].getChars());
    if (inner < 1 || inner > 2048)
      QTHROWF(Qel::FatalErrorException, "MagGlass: inner radius '%s' out of range 1..2048", tokens[5].getChars());
    if (outer < inner || outer > 2048)
      QTHROWF(Qel::FatalErrorException, "MagGlass: outer radius '%s' out of range %ld..2048", tokens[6].getChars(),
              inner);
    SmartPtr<Image> frame = app->getImage(tokens[1].lower().getChars());
    frame->setInsPointXY(getInt(tokens, 2), getInt(tokens, 3));
    m_lScopeEffects.add(new MagnifyingGlass(this, zoom, static_cast<int>(inner), static_cast<int>(outer),
                                            scriptLayer(tokens, 7, "MagGlass"), scriptLayer(tokens, 8, "MagGlass"),
                                            frame));
    // updateScopeEffect shows the effects only while this is on.
    m_bScopeEffect = true;
  } else if (keyword == "pool" || keyword == "grouppool") {
    NEED_TOKENS(2);
    // Both keywords write the same two fields, so the later line replaces the earlier. 'Pool 3'
    // makes buildScene count three items, 'GroupPool 3' three groups.
    m_nPoolSize = getInt(tokens, 1);
    m_bGroupPool = keyword == "grouppool";
  } else if (keyword == "global") {
    NEED_TOKENS(1);
    if (m_pGlobalGroup || m_pGlobalItem) QTHROW(Qel::FatalErrorException, "'Global' may come only once");
    m_pGlobalGroup = createGroup();
    m_pGlobalGroup->sName = "$Global";
    m_pGlobalGroup->sDisplayName = "$Global";
    m_pGlobalGroup->sCountName = "$Global";
    // Not starting, so buildScene does not place the global item in the scene.
    m_pGlobalGroup->bStarting = false;
    m_pGlobalItem = createItem();
    // Lowered like the names from 'Item' lines, since m_hItems is keyed by lower-case names.
    m_pGlobalItem->sName = String("$GlobalItem").lower();
    m_pGlobalItem->nClass = HO_GLOBAL;
    m_pGlobalItem->nState = HO_STATE_PLAY;
    m_pGlobalItem->nLayer = 0;
    m_pGlobalItem->pGroup = m_pGlobalGroup;
    m_pGlobalGroup->lItems.add(m_pGlobalItem);
    m_lGroups.add(m_pGlobalGroup);
    m_lItems.add(m_pGlobalItem);
    m_hItems.set(m_pGlobalItem->sName, m_pGlobalItem);
    pCtx->pGroup = m_pGlobalGroup;
    pCtx->pItem = m_pGlobalItem;
    pCtx->nClass = HO_GLOBAL;
    pCtx->pAction = nullptr;
  } else if (keyword == "group") {
    NEED_TOKENS(1);
    SmartPtr<HOGroup> group = createGroup();
    // The number is the count of groups so far: an unnamed first group is "(Group 0)", or "(Group
    // 1)" when 'Global' came before it.
    group->sName = rest.length() > 0 ? rest : String::format("(Group %d)", m_lGroups.size());
    group->sDisplayName = app->getString(group->sName.getChars());
    // A 'Plural' line in the group replaces this text.
    group->sCountName = group->sDisplayName + " x$N$";
    group->bStarting = true;
    m_lGroups.add(group);
    pCtx->pGroup = group;
    pCtx->pItem = SmartPtr<HOItem>();
    pCtx->pAction = nullptr;
    pCtx->nClass = HO_HIDDENOBJECT;
    // Tags left over from the group before would be copied onto this group's items.
    pCtx->hTags.clear();
  } else if (keyword == "endgroup") {
    NEED_TOKENS(1);
    pCtx->pGroup = SmartPtr<HOGroup>();
    pCtx->pItem = SmartPtr<HOItem>();
    pCtx->pAction = nullptr;
  } else if (keyword == "item") {
    NEED_TOKENS(2);
    if (!pCtx->pGroup) outOfScope(tokens, "inside a 'Group'");
    SmartPtr<HOItem> item = createItem();
    item->nLayer = 0;
    item->pGroup = pCtx->pGroup;
    item->nClass = pCtx->nClass;
    item->nState = HO_STATE_PLAY;
    // Hidden objects are hintable unless told otherwise; 'Hintable false' after the item takes the
    // tag away.
    if (item->nClass == HO_HIDDENOBJECT) item->hTags.set("hintable", "");
    item->sName = tokens[1].lower();
    // The scene record keeps items by name: one name in two groups could
    // never be restored.
    if (m_hItems.hasKey(item->sName) && m_hItems.get(item->sName)->pGroup != pCtx->pGroup)
      QTHROWF(Qel::FatalErrorException, "Item '%s' is already in group '%s'", item->sName.getChars(),
              m_hItems.get(item->sName)->pGroup->sName.getChars());
    // Nor one name twice in a group: the second hides the first, which is
    // still counted and could never be found.
    if (m_hItems.hasKey(item->sName))
      QTHROWF(Qel::FatalErrorException, "Item '%s' is given twice in group '%s'%s", item->sName.getChars(),
              pCtx->pGroup->sName.getChars(),
              m_hItemPlaces.hasKey(item->sName) ? (String(" (first at ") + m_hItemPlaces.get(item->sName) + ")").getChars()
                                                : "");
    pCtx->pGroup->lItems.add(item);
    // The group's tags are copied once, as the item is made. A 'Tag' line after it goes to that
    // item alone, so tags meant for the whole group stand before its first 'Item'.
    List<String> keys = pCtx->hTags.getKeys();
    List<String> values = pCtx->hTags.getValues();
    for (int i = 0; i < keys.size(); ++i) item->hTags.set(keys[i], values[i]);
    m_lItems.add(item);
    m_hItems.set(item->sName, item);
    if (reader && !m_hItemPlaces.hasKey(item->sName)) m_hItemPlaces.set(item->sName, reader->getPlace());
    pCtx->pItem = item;
    // With no action open, a 'Do' before this item's own 'Action' is an error instead of landing
    // on the previous item's action.
    pCtx->pAction = nullptr;
  } else if (keyword == "class") {
    NEED_TOKENS(2);
    // pItem stays set after an 'Item' line, so 'Class' has to come before the group's first item.
    if (!pCtx->pGroup || pCtx->pItem) QTHROW(Qel::FatalErrorException, "'Class' must be used in Group scope");
    String kind = tokens[1].lower();
    if (kind == "inventory") {
      pCtx->nClass = HO_INVENTORY;
      // 'Class' sets bStarting as well, so a 'Starting' line holds only if it comes after it.
      pCtx->pGroup->bStarting = false;
    } else if (kind == "hiddenobject") {
      pCtx->nClass = HO_HIDDENOBJECT;
      pCtx->pGroup->bStarting = true;
    } else if (kind == "sceneitem") {
      pCtx->nClass = HO_SCENEITEM;
      pCtx->pGroup->bStarting = true;
    } else {
      QTHROW(Qel::FatalErrorException, "Unsupported Item Class: " + tokens[1]);
    }
  } else if (keyword == "action") {
    NEED_TOKENS(2);
    // The prefix keeps equal verbs of different items apart. Under item "door", 'Action Click Use'
    // gives the keys "door:click" and "door:use", both leading to one action. Outside a group the
    // key is the bare word.
    String prefix;
    if (pCtx->pItem)
      prefix = pCtx->pItem->sName + ":";
    else if (pCtx->pGroup)
      prefix = pCtx->pGroup->sName + ":";
    HOAction* action = nullptr;
    for (int i = 1; i < tokens.size(); ++i) {
      String key = prefix + tokens[i].lower();
      if (!action)
        action = createAction(key.getChars());
      else
        addActionAlias(key.getChars(), action);
      if (pCtx->pItem) {
        pCtx->pItem->lActions.add(action);
        if (pCtx->pItem->nClass == HO_SCENEITEM) pCtx->pItem->hTags.set("notpenalty", "");
      } else if (pCtx->pGroup) {
        pCtx->pGroup->lActions.add(action);
      }
    }
    pCtx->pAction = action;
  } else if (keyword == "do") {
    NEED_TOKENS(2);
    if (!pCtx->pAction) QTHROW(Qel::FatalErrorException, "'Do' must be used in Action scope");
    List<String> command;
    for (int i = 1; i < tokens.size(); ++i) command.add(tokens[i]);
    // The checks run before the command is stored, so one that throws leaves nothing behind in the
    // action.
    checkCommand(command);
    hocommands::checkNumbers(command);
    hocommands::checkPuzzleTree(command, pCtx->pItem    ? pCtx->pItem->sName
                                         : pCtx->pGroup ? pCtx->pGroup->sName
                                                        : String("(scene)"));
    const String place = reader ? reader->getPlace() : String();
    pCtx->pAction->lCommands.add(command);
    // Added even when empty, so that each place has the same index as its command in lCommands.
    pCtx->pAction->lCommandPlaces.add(place);
    const String text = command.join(" ");
    // Commands with the same text share one entry, which keeps the first place.
    if (place.length() > 0 && !m_hCommandPlaces.hasKey(text)) m_hCommandPlaces.set(text, place);
  } else if (keyword == "condition") {
    NEED_TOKENS(1);
    if (!pCtx->pAction) outOfScope(tokens, "after an 'Action'");
    // A bare 'Condition' adds nothing. Several lines with text add up in lConditions.
    if (tokens.size() > 1) {
      String fault = pCtx->pParser->findFault(rest.getChars());
      if (fault.length() > 0)
        QTHROWF(Qel::FatalErrorException, "Invalid condition '%s' : %s", rest.getChars(), fault.getChars());
      Qel::Expression* expression = pCtx->pParser->parse(rest.getChars());
      if (!expression)
        QTHROWF(Qel::FatalErrorException, "Invalid condition '%s' : %s", rest.getChars(), pCtx->pParser->getError());
      pCtx->pAction->lConditions.add(expression);
    }
  } else if (keyword == "layer") {
    NEED_TOKENS(2);
    if (!pCtx->pItem) outOfScope(tokens, "after an 'Item'");
    pCtx->pItem->nLayer = scriptLayer(tokens, 1, "Layer");
  } else if (keyword == "starting") {
    NEED_TOKENS(2);
    if (!pCtx->pGroup && !pCtx->pItem) outOfScope(tokens, "inside a 'Group'");
    bool starting = trueOrFalse(tokens[1].lower(), "Starting");
    // The flag belongs to the group, so 'Starting' after an 'Item' changes every item of that
    // group.
    SmartPtr<HOGroup> group = pCtx->pGroup ? pCtx->pGroup : pCtx->pItem->pGroup;
    if (group) group->bStarting = starting;
  } else if (keyword == "hintable") {
    NEED_TOKENS(2);
    if (!pCtx->pItem) outOfScope(tokens, "after an 'Item'");
    if (trueOrFalse(tokens[1].lower(), "Hintable"))
      pCtx->pItem->hTags.set("hintable", "");
    else
      pCtx->pItem->hTags.remove("hintable");
  } else if (keyword == "tag") {
    NEED_TOKENS(2);
    // A tag without a value is stored with an empty one; loadItemSprites asks only whether the key
    // is there.
    String value = tokens.size() > 2 ? tokens[2].lower() : String();
    if (pCtx->pItem)
      pCtx->pItem->hTags.set(tokens[1].lower(), value);
    else
      pCtx->hTags.set(tokens[1].lower(), value);
  } else if (keyword == "plural") {
    NEED_TOKENS(2);
    if (!pCtx->pGroup) outOfScope(tokens, "inside a 'Group'");
    pCtx->pGroup->sCountName = app->getString(rest.getChars());
  } else if (keyword == "animation") {
    NEED_TOKENS(2);
    const String& name = tokens[1];
    // A given layer is raised by one, so 4 becomes 5. Without one the sprite keeps the 2 from its
    // constructor.
    int layer = tokens.size() > 2 ? scriptLayer(tokens, 2, "Animation") + 1 : 2;
    SmartPtr<AnimSprite> anim(new AnimSprite(app->getAnimation(name.getChars()), 0, 0, 2));
    addSprite(anim);
    if (tokens.size() > 2) anim->setLayer(layer);
    anim->addController(new SCPlayAnimation(false, false));
    m_lAnimations.add(anim);
    anim->play("default", 0.0f, -1, 0.0f, 0.0f);
  } else if (keyword == "selectedoffset") {
    NEED_TOKENS(3);
    if (!pCtx->pItem) QTHROW(Qel::FatalErrorException, "SelectedOffset defined outside Item scope");
    pCtx->pItem->nSelectedOffsetX = getInt(tokens, 1);
    pCtx->pItem->nSelectedOffsetY = getInt(tokens, 2);
  } else {
    // Only a keyword that is in the table but has no branch above would come here.
    return ScriptReader::processLine(context, tokens, reader);
  }
  return true;
}

// --- action table ---

HOAction* HiddenObjectCore::createAction(const char* key) {
  QTRACE();
  String name = String(key).lower();
  // One key can hold several actions: each call appends a new one to the list under that key.
  if (!m_hActions.hasKey(name)) m_hActions.set(name, List<HOAction*>());
  HOAction* action = new HOAction();
  m_lActions.add(action);
  m_hActions.get(name).add(action);
  return action;
}

void HiddenObjectCore::addActionAlias(const char* key, HOAction* pAction) {
  QTRACE();
  String lowered = String(key).lower();
  const char* sName = lowered.getChars();
  // A key that already leads to this same action is accepted; one held by another action is
  // refused, because the list below is replaced and not extended.
  if (hasAction(sName) && getAction(sName) != pAction)
    QTHROWF(Qel::FatalErrorException, "action '%s' is already given by another 'Action' line", sName);
  m_hActions.set(lowered, List<HOAction*>(pAction));
}

// Looks through the item's own actions first, then its group's. Only the first word of each
// command counts, in either case.
bool HiddenObjectCore::itemHasVerb(SmartPtr<HOItem> item, const char* verb) {
  QTRACE();
  String wanted = String(verb).lower();
  for (int pass = 0; pass < 2; ++pass) {
    const List<HOAction*>* actions = pass == 0 ? &item->lActions : (item->pGroup ? &item->pGroup->lActions : nullptr);
    if (!actions) continue;
    for (int i = 0; i < actions->size(); ++i) {
      const List<List<String>>& commands = (*actions)[i]->lCommands;
      for (int j = 0; j < commands.size(); ++j)
        if (!commands[j].isEmpty() && commands[j][0].lower() == wanted) return true;
    }
  }
  return false;
}

// --- pictures ---

String HiddenObjectCore::itemImageName(SmartPtr<HOItem> item, int type) {
  // Tested before the class, so the "_hs" name applies to each kind of item. For the other types a
  // hidden object "apple" gives "apple_f" or "apple_p", and other classes give the bare name.
  if (type == 2) return item->sName + "_hs";
  if (item->nClass == HO_HIDDENOBJECT) {
    if (type == 0) return item->sName + "_f";
    if (type == 1) return item->sName + "_p";
    QTHROWF(Qel::FatalErrorException, "Unknown ImageType %d", type);
  }
  return item->sName;
}

// The item's tags, group and actions must have been read before this runs. It also fills
// m_lFixedGroups, which buildScene reads, so the items have to be loaded before the scene is
// built.
void HiddenObjectCore::loadItemSprites(SmartPtr<HOItem> item) {
  QTRACE();
  GameApp* app = GameMode::getApp();
  const int centre = Image::ALIGN_HCENTER | Image::ALIGN_VCENTER;
  Point p = basePoint();
  String hitName = itemImageName(item, 2);
  switch (item->nClass) {
    case HO_INVENTORY:
      item->pIcon = app->getImage(item->sName.getChars())->clone(true);
      item->pIcon->alignInsPoint(centre);
      break;
    case HO_HIDDENOBJECT: {
      item->pIcon = app->getImage(itemImageName(item, 0).getChars())->clone(true);
      String shownName = itemImageName(item, 1);
      // Without a "_p" picture the scene shows a copy of the icon. The two stay separate images,
      // each with its own insertion point.
      SmartPtr<Image> shown =
          app->imageExists(shownName.getChars()) ? app->getImage(shownName.getChars())->clone(true) : item->pIcon->clone(true);
      item->pIcon->alignInsPoint(centre);
      item->pSprite = SmartPtr<Sprite>(new Sprite(shown, 0, 0, ITEM_LAYER_BASE));
      item->pAnimSprite = SmartPtr<AnimSprite>();
      // The hit image is optional; where there is one, pixelsAt tests it in place of the drawn
      // picture.
      if (app->imageExists(hitName.getChars())) item->pHitImage = app->getImage(hitName.getChars());
      shown->alignInsPoint(centre);
      item->pSprite->setAnchorPosition(p, true);
      if (showsInScope(item)) addScopeStandIn(item->pSprite, item->pSprite, true);
      resetItemPosition(item);
      // One item tagged "fixed" makes its whole group fixed.
      if (item->hTags.hasKey("fixed") && item->pGroup && !m_lFixedGroups.containsValue(item->pGroup))
        m_lFixedGroups.add(item->pGroup);
      // A hidden object with no "find" of its own or from its group gets one on click: "apple"
      // receives an action under "apple:click". Any action already under that key stays beside it.
      if (!itemHasVerb(item, "find")) {
        HOAction* action = createAction((item->sName + ":click").getChars());
        action->lCommands.add(List<String>(String("find")));
        item->lActions.add(action);
      }
      break;
    }
    case HO_SCENEITEM: {
      String animName = item->sName + ".anim";
      if (app->hasResource(animName.getChars())) {
        // The sprite is created at the background's position, so a background has to be set first.
        if (!m_pBackground)
          QTHROWF(Qel::FatalErrorException, "SceneItem '%s' has an animation but the scene has no background",
                  item->sName.getChars());
        SmartPtr<AnimSprite> anim(
            new AnimSprite(app->getAnimation(animName.getChars()), m_pBackground->getPosition(), ITEM_LAYER_BASE));
        item->pAnimSprite = anim;
        // Both pointers share one sprite: addItemToScene looks at pAnimSprite first, while the hit
        // test reads only pSprite.
        item->pSprite = anim;
      } else {
        String imageName = item->sName;
        if (!app->imageExists(imageName.getChars())) {
          app->runtimeWarning(0, "SceneItem [%s] trying to load _f or _p\n", item->sName.getChars());
          // The names are tried in order: for "door" that is "door", then "door_p", then "door_f",
          // and the error follows only if none exists.
          imageName = item->sName + "_p";
          if (!app->imageExists(imageName.getChars())) imageName = item->sName + "_f";
          // The picture to draw is the item's own name, not a fallback.
          if (!app->imageExists(imageName.getChars()))
            QTHROWF(Qel::FatalErrorException, "scene item '%s' has no picture '%s' (tried %s, %s_p and %s_f)",
                    item->sName.getChars(), item->sName.getChars(), item->sName.getChars(), item->sName.getChars(),
                    item->sName.getChars());
        }
        SmartPtr<Image> image = app->getImage(imageName.getChars());
        item->pIcon = image->clone(true);
        SmartPtr<Image> shown = image->clone(true);
        item->pSprite = SmartPtr<Sprite>(new Sprite(shown, 0, 0, ITEM_LAYER_BASE));
        if (app->imageExists(hitName.getChars())) item->pHitImage = app->getImage(hitName.getChars());
        shown->alignInsPoint(centre);
        item->pSprite->setAnchorPosition(p, true);
      }
      if (showsInScope(item)) addScopeSprite(item->pSprite);
      resetItemPosition(item);
      break;
    }
    // The global item has no pictures, so its sprite and icon are left as they were.
    case HO_GLOBAL:
      break;
    default:
      QTHROWF(Qel::FatalErrorException, "Unknown Item Class : %d", item->nClass);
  }
  // The sprite stays in place at alpha 0. pixelsAt reads the image and not the sprite's alpha, so
  // the shape still counts there.
  if (item->hTags.hasKey("noimage") && item->pSprite) item->pSprite->setAlpha(0.0f);
}
