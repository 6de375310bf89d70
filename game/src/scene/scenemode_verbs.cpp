// SceneMode: the game's verbs, split into their start (doCommand) and end
// (finishCommand); the dialogue overlay and the close-up's close button.
#include <algorithm>
#include <cstdio>

#include "core/applog.h"
#include "core/gameapp.h"
#include "hmcursormanager.h"
#include "hmcutsceneplayer.h"
#include "hmdialog.h"
#include "hmprofile.h"
#include "hmrealtimecutscene.h"
#include "hmtipmanager.h"
#include "hmtipmode.h"
#include "platform/soundtrackmanager.h"
#include "qel2/error.h"
#include "scene/hud.h"
#include "scene/labelmanager.h"
#include "scene/scenemode.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;
using Qel::notNULL;

namespace {

// Counts passed here include the verb itself: popupdialogbg asks for 3, which covers the verb, the
// background and the picture.
void needTokens(const List<String>& lTokens, int n) { ScriptReader::requireTokens(lTokens, n); }

// The game's verbs and their operands (HiddenObjectCore::registerVerb).
const struct {
  // Registering a verb does not make it work. It also needs a branch in doCommand() or an entry in
  // kAtOnceVerbs, and usually one in finishCommand(); otherwise it falls through to the core.
  const char* verb;
  // Operands after the bar may be left out, and the branches test for them by token count. For
  // addtaskline, "ww|w" is a name, a text key and an effect that is read only when there are more
  // than three tokens.
  const char* operands;
} kSceneVerbs[] = {
    {"startho", "w"},          {"changeobjectset", "w"},   {"gotoscene", "w"},
    {"scenecompleted", ""},    {"addjournalpage", "w"},    {"openjournal", ""},
    {"openscene", "w"},        {"message", "|w*"},         {"dialog", "|w*"},
    {"popupdialog", "w|w*"},   {"popupdialogbg", "ww|w*"}, {"timedpopupdialog", "w|w*"},
    {"timedpopupdialogbg", "ww|w*"}, {"cutscene", "w"},    {"cinematic", "w"},
    {"addtaskline", "ww|w"},   {"addpluraltaskline", "wnww"}, {"scratchtask", "w"},
    {"decrementtask", "w"},    {"finish", ""},             {"enablestagescene", "w"},
    {"guaranteeinventory", "i"}, {"spritehole", ""},       {"removespritehole", ""},
    {"flyitem", "inn"},        {"addtoinventory", "i|nn"}, {"incrementinventoryitem", "i|inn"},
    {"findinvitems", ""},      {"startwind", ""},          {"triggerwindonce", ""},
    {"endwind", ""},           {"startchaos", ""},         {"triggerchaosonce", ""},
    {"endchaos", ""},          {"blockclose", ""},         {"enabletips", ""},
};

// Tokens from index on, joined with single blanks, letter case kept.
String tail(const List<String>& tokens, int index) {
  // A command with no text gives an empty string rather than an error: "message" alone has one
  // token, so index 1 is already past the end.
  return tokens.size() > index ? tokens.joinRange(" ", index, -1) : String();
}

// Verbs whose end only acknowledges them; their start releases at once.
const char* const kAtOnceVerbs[] = {"changeobjectset", "gotoscene",     "scenecompleted", "addjournalpage",
                                    "openjournal",     "addtaskline",   "addpluraltaskline", "scratchtask",
                                    "decrementtask",   "finish",        "enablestagescene",  "guaranteeinventory",
                                    "startwind",       "triggerwindonce", "endwind",         "startchaos",
                                    "triggerchaosonce", "endchaos",     "blockclose",        "enabletips"};

// The start's asserted token count of an at-once verb.
int startCount(const String& verb) {
  // A verb added to kAtOnceVerbs without a line here gets 1, which the verb alone satisfies. The
  // operands themselves are read in finishCommand().
  if (verb == "scenecompleted" || verb == "openjournal") return 0;
  if (verb == "addtaskline" || verb == "enablestagescene" || verb == "guaranteeinventory") return 2;
  if (verb == "addpluraltaskline") return 4;
  return 1;
}

}  // namespace

void SceneMode::registerVerbs() {
  HiddenObjectCore::registerVerbs();
  registerSceneVerbs(this);
}

// Takes the core as a parameter, so the table can be registered on a core without going through
// registerVerbs().
void SceneMode::registerSceneVerbs(HiddenObjectCore* core) {
  for (const auto& v : kSceneVerbs) core->registerVerb(v.verb, v.operands);
}

// Starts a command. A branch either reports CB_COMMAND_DONE itself, hands that callback to a mode
// it pushes, or starts something (a scene, dialog, flight or timer) and returns without reporting.
// A new branch must settle which of these it does, and must not report twice.
void SceneMode::doCommand(SmartPtr<HOItem> item, List<String> tokens) {
  QTRACE();
  const String verb = ScriptReader::getString(tokens, 0, true);
  // The item's address travels as the callback's data to tell whose command is done. As a plain
  // integer it holds no reference and does not keep the item alive.
  const intptr_t done = reinterpret_cast<intptr_t>(item.get());

  if (verb == "startho") {
    needTokens(tokens, 1);
    // Index -1 reads the token after the one read last, beginning behind the verb read at index 0
    // above. The order of these reads therefore has to match the order of the operands.
    String name = ScriptReader::getString(tokens, -1, true);
    std::printf("START HO : %s\n", name.getChars());
    onCallback(CB_COMMAND_DONE, done);
    return;
  }
  // For these verbs the start only checks the count and releases. With gotoscene, for instance,
  // the scene changes in finishCommand(), not here.
  for (const char* v : kAtOnceVerbs) {
    if (verb != v) continue;
    needTokens(tokens, startCount(verb));
    onCallback(CB_COMMAND_DONE, done);
    return;
  }
  if (verb == "openscene") {
    needTokens(tokens, 1);
    String scene = ScriptReader::getString(tokens, -1, true);
    openScene(scene.getChars());
  } else if (verb == "message") {
    needTokens(tokens, 1);
    // Done is reported as soon as showMessageAbout() returns, while the dialog verbs leave it to
    // the closing of the overlay.
    showMessageAbout(tail(tokens, 1), item);
    onCallback(CB_COMMAND_DONE, done);
  } else if (verb == "dialog") {
    needTokens(tokens, 1);
    doDialog(tail(tokens, 1).getChars(), "", nullptr, false);
  } else if (verb == "popupdialog" || verb == "timedpopupdialog") {
    needTokens(tokens, 2);
    String picture = ScriptReader::getString(tokens, -1, true);
    doDialog(tail(tokens, 2).getChars(), picture.getChars(), nullptr, verb == "timedpopupdialog");
  } else if (verb == "popupdialogbg" || verb == "timedpopupdialogbg") {
    needTokens(tokens, 3);
    // The script gives the background before the picture, but doDialog() takes the picture first.
    // "popupdialogbg hall anna Come in" reads hall, then anna, and joins the text from index 3 as
    // "Come in".
    String background = ScriptReader::getString(tokens, -1, true);
    String picture = ScriptReader::getString(tokens, -1, true);
    doDialog(tail(tokens, 3).getChars(), picture.getChars(), background.getChars(), verb == "timedpopupdialogbg");
  } else if (verb == "cutscene") {
    needTokens(tokens, 1);
    String script = ScriptReader::getString(tokens, -1, true);
    auto* cutscene = new HMRealtimeCutscene(this, script.getChars());
    // The callback is set before the mode is pushed, so it is already in place when the cutscene
    // starts to run. The command stays open until the cutscene reports back.
    cutscene->setCallback(this, CB_COMMAND_DONE, done);
    GameMode::getApp()->pushMode(cutscene);
  } else if (verb == "cinematic") {
    needTokens(tokens, 1);
    String movie = ScriptReader::getString(tokens, -1, true);
    auto* player = new HMCutscenePlayer(movie.getChars());
    player->setCallback(this, CB_COMMAND_DONE, done);
    GameMode::getApp()->pushMode(player);
  } else if (verb == "flyitem") {
    needTokens(tokens, 3);
    SmartPtr<HOItem> flown = m_hItems.get(ScriptReader::getString(tokens, -1, true));
    // Only the flying picture comes from the named item; without a sprite image, the item's own
    // name serves as the picture name. The starting point below belongs to the item being
    // processed.
    String picture = flown->pSprite && flown->pSprite->getImage() ? flown->pSprite->getImage()->getName() : flown->sName;
    Point to = ScriptReader::getPoint(tokens, -1);
    QASSERT(notNULL(m_pProcessingItem));
    // Alpha 0 hides the item in the scene while its picture flies. The sprite stays where it is,
    // so the screen position read next is still the right start.
    if (m_pProcessingItem->pSprite) m_pProcessingItem->pSprite->setAlpha(0.0f);
    cmdFlyItem(picture.getChars(), m_pProcessingItem->getScreenPosition(), to);
    // The hourglass is only switched on here; whatever handles the end of the flight has to switch
    // it off.
    if (HMCursorManager* cursors = getCursorManager()) cursors->setContext("HMHourglass", true);
    // The drawn number becomes part of the sample name: 3 plays item_found3.
    playSampleByName(String::format("item_found%d", m_random.getInt(1, 5)).getChars(), false, -1);
  } else if (verb == "addtoinventory") {
    needTokens(tokens, 2);
    // Without a starting point, or while additions are queued, there is no flight and the command
    // is done at once. "addtoinventory key" has two tokens and skips it; "addtoinventory key 300
    // 200" has four and flies from (300, 200). Either way finishCommand() does the adding.
    if (m_bQueueAddedInvItems || tokens.size() < 3) {
      onCallback(CB_COMMAND_DONE, done);
      return;
    }
    String name = ScriptReader::getString(tokens, -1, true);
    Point from = ScriptReader::getPoint(tokens, -1);
    cmdAddToInventoryFly(name.getChars(), from, nullptr);
  } else if (verb == "incrementinventoryitem") {
    needTokens(tokens, 2);
    if (m_bQueueAddedInvItems || tokens.size() < 3) {
      onCallback(CB_COMMAND_DONE, done);
      return;
    }
    String name = ScriptReader::getString(tokens, -1, true);
    // Two items are involved: the first operand is the counted one, the second only lends its
    // picture. In "incrementinventoryitem coins coin3 400 300" the image of coin3 flies from (400,
    // 300) on behalf of coins.
    SmartPtr<HOItem> shown = m_hItems.get(ScriptReader::getString(tokens, -1, true));
    if (!shown->pSprite || !shown->pSprite->getImage())
      QTHROWF(Qel::FatalErrorException, "incrementinventoryitem: item '%s' has no picture", shown->sName.getChars());
    String picture = shown->pSprite->getImage()->getName();
    Point from = ScriptReader::getPoint(tokens, -1);
    cmdAddToInventoryFly(picture.getChars(), from, name.getChars());
  } else if (verb == "findinvitems") {
    needTokens(tokens, 1);
    switchSoundtrack("None", 2);
    // The command stays open until the timer's callback. The finish verb stores its timer in the
    // same member, so starting either one replaces the other.
    m_pDelayTimer = makeTimer(1.0f, CB_FIND_INV_DELAY);
  } else if (verb == "spritehole" || verb == "removespritehole") {
    needTokens(tokens, 1);
    doSpotlightVerb(verb, tokens[0]);
    onCallback(CB_COMMAND_DONE, done);
  } else {
    // The core starts the mini-game, but an active spotlight hole is dealt with first.
    if (verb == "startminigame" && m_pSpriteHole) holeToMouse();
    // Inventory flights, FindInvItems and the core's verbs: the core.
    HiddenObjectCore::doCommand(item, tokens);
  }
}

// Carries out a command's end. Verbs whose work was all in the start, such as message, dialog and
// cutscene, have no branch here and go to the core.
void SceneMode::finishCommand(SmartPtr<HOItem> item, List<String> tokens) {
  QTRACE();
  const String verb = ScriptReader::getString(tokens, 0, true);
  if (verb == "addtoinventory") {
    needTokens(tokens, 2);
    String name = ScriptReader::getString(tokens, -1, true);
    cmdAddToInventory(name.getChars());
  } else if (verb == "decrementinventoryitem") {
    needTokens(tokens, 2);
    // The core goes first, so the count read below is the one it leaves behind.
    HiddenObjectCore::finishCommand(item, tokens);
    String name = ScriptReader::getString(tokens, 1, true);
    SmartPtr<HOItem> counted = m_hItems.get(name);
    if (HUD* hud = HUD::current) {
      hud->moveInventory(1, false);
      // A missing entry counts as 0. If the core leaves 2, the slot is redrawn with 2; if it
      // leaves 0 or no entry, the slot is removed.
      const int count = m_hInventoryCounts.hasKey(counted->sName) ? m_hInventoryCounts.get(counted->sName) : 0;
      // At 0 the core's removal has faded the slot already.
      if (!hud->findItem(counted->sName.getChars()))
        logPrintf("Scene: %s counts '%s', which is not in the bag\n", m_sSceneName.getChars(),
                  counted->sName.getChars());
      else if (count != 0)
        hud->updateInventoryItem(counted, count);
      else
        hud->removeInventoryItem(counted);
    }
  } else if (verb == "additememitter" && tokens.size() > 2 && tokens[1].lower() == DONE_MARK_EMITTER &&
             m_hSceneItems.hasKey(tokens[2].lower()) && m_hSceneItems.get(tokens[2].lower())->pSprite &&
             m_hSceneItems.get(tokens[2].lower())->nState != HO_STATE_FOUND) {
    // A done puzzle's mark sits in its thing's lower right corner, inside
    // the screen; on a thing too small to hold it clear of its middle it
    // stands over the corner.
    SmartPtr<HOItem> thing = m_hSceneItems.get(tokens[2].lower());
    // Reached only for the done mark on a thing of this scene that has a sprite and is not found
    // yet; other additememitter commands fall through to the core.
    const Rect box = thing->pSprite->getDrawnBounds();
    GameApp* app = GameMode::getApp();
    SmartPtr<Image> mark = app->imageExists(DONE_MARK_IMAGE) ? app->getImage(DONE_MARK_IMAGE) : SmartPtr<Image>();
    const int w = mark ? mark->getWidth() : 0, h = mark ? mark->getHeight() : 0;
    const Point middle = box.getCenter();
    // With a mark 40 wide on a 1024 screen, a thing spanning 400 to 500 gets max(460, 451) = 460,
    // inside its right edge. One spanning 100 to 120 gets max(80, 111) = 111, so the mark sticks
    // out over the corner. Nothing starts beyond 984. Without a mark image, w and h are 0 and the
    // corner itself is used.
    const int x = std::max(0, std::min(std::max(box.right - w, int(middle.x) + 1), app->getScreenWidth() - w));
    const int y = std::max(0, std::min(std::max(box.bottom - h, int(middle.y) + 1), app->getScreenHeight() - h));
    // The operands after the thing's name are optional: layer falls back to the thing's own, name
    // to the emitter's name plus "_emitter", delay to 0.
    const int layer = tokens.size() > 3 ? Qel::stringToInt(tokens[3].getChars()) : thing->pSprite->getLayer();
    const String name = tokens.size() > 4 ? tokens[4] : tokens[1] + "_emitter";
    const int delay = tokens.size() > 5 ? Qel::stringToInt(tokens[5].getChars()) : 0;
    cmdAddParticleEmitter((tokens[1] + ".emitter").getChars(), x, y, layer, name.lower().getChars(), delay);
  } else if (verb == "gotoscene") {
    needTokens(tokens, 1);
    String scene = ScriptReader::getString(tokens, -1, true);
    goToScene(scene.getChars());
  } else if (verb == "changeobjectset") {
    needTokens(tokens, 1);
    // updateObjectSet() takes no argument, so the member has to be set before the call.
    m_sObjectSet = ScriptReader::getString(tokens, -1, true);
    updateObjectSet();
  } else if (verb == "scenecompleted") {
    needTokens(tokens, 0);
    closeScene(true);
  } else if (verb == "addjournalpage") {
    needTokens(tokens, 1);
    String page = ScriptReader::getString(tokens, -1, true);
    // This is a reference into the current case, so the page is added to the case itself. A page
    // already listed is not added again.
    List<String>& pages = currentCase()->getJournalPages();
    if (!pages.containsValue(page)) pages.add(page);
  } else if (verb == "openjournal") {
    needTokens(tokens, 0);
    onCallback(CB_OPEN_JOURNAL, 0);
  } else if (verb == "addtaskline" || verb == "scratchtask" || verb == "decrementtask") {
    needTokens(tokens, 2);
    String name = ScriptReader::getString(tokens, -1, true);
    String key;
    // The three task verbs share the reading of the name; only addtaskline goes on to a text key
    // and an optional effect.
    if (verb == "addtaskline") key = ScriptReader::getString(tokens, -1, true);
    String effect = verb == "addtaskline" && tokens.size() > 3 ? ScriptReader::getString(tokens, -1, true) : String();
    // A scene without a task list logs the command and carries on, so the same step can run in
    // either kind of scene.
    if (!m_pLabelManager) {
      logPrintf("%s %s: the scene has no task list\n", tokens[0].getChars(), name.getChars());
    } else if (verb == "addtaskline") {
      m_pLabelManager->insertTaskline(name, String(GameMode::getApp()->getString(key.getChars())), effect);
    } else if (m_bRestored && !taskInSavedList(name, verb == "decrementtask")) {
      // A list saved under an earlier script: the scene goes on without it.
      logPrintf("%s %s: the saved task list has no such task; skipped\n", tokens[0].getChars(), name.getChars());
    } else if (verb == "scratchtask") {
      m_pLabelManager->scratchTask(name);
    } else {
      m_pLabelManager->decrementTask(name);
    }
  } else if (verb == "addpluraltaskline") {
    needTokens(tokens, 4);
    String name = ScriptReader::getString(tokens, -1, true);
    // The count stands second in the script but goes last into insertPluralTaskline(). In
    // "addpluraltaskline coins 5 one many", 5 is the count, and one and many are keys looked up
    // for the two texts.
    int count = ScriptReader::getInt(tokens);
    String text = ScriptReader::getString(tokens);
    String plural = ScriptReader::getString(tokens);
    if (!m_pLabelManager) {
      logPrintf("%s %s: the scene has no task list\n", tokens[0].getChars(), name.getChars());
    } else {
      GameApp* app = GameMode::getApp();
      m_pLabelManager->insertPluralTaskline(name, String(app->getString(text.getChars())),
                                            String(app->getString(plural.getChars())), count);
    }
  } else if (verb == "finish") {
    needTokens(tokens, 1);
    // The scene type is checked before anything changes, so a wrong scene fails with its
    // soundtrack still playing. The rest of the ending waits for CB_FINISH_DELAY.
    if (m_nSceneType != TYPE_SCENE && m_nSceneType != TYPE_ARCHIVES)
      QTHROW(Qel::FatalErrorException, "Finish command thought for WIDE scenes only.");
    switchSoundtrack("None", 2);
    m_pDelayTimer = makeTimer(1.0f, CB_FINISH_DELAY);
  } else if (verb == "enablestagescene") {
    needTokens(tokens, 2);
    String scene = ScriptReader::getString(tokens, -1, true);
    Qel::Hash<String, bool>& flags = currentCase()->getSceneFlags();
    // Must be read before the flag is set below, or every place would look enabled already. A
    // place with no entry counts as not enabled.
    const bool enabled = flags.hasKey(scene) && flags.get(scene);
    if (enabled) logPrintf("EnableStageScene:: Scene %s was enabled already\n", scene.getChars());
    flags.set(scene, true);
    // Only a place the player has not been to yet is news, and only when
    // no step still to do here leads there: the map shows it open when it
    // is next seen. It comes after the message the same step showed, one
    // box at a time.
    if (enabled || currentCase()->getSceneTable().hasKey(scene) || aStepLeadsTo(scene)) return;
    // The postponed news is a single flag: several places enabled while one message is up lead to
    // one telling. tellOfNewPlace() clears it.
    if (isMessageShowing())
      m_bNewPlaceNews = true;
    else
      tellOfNewPlace();
  } else if (verb == "guaranteeinventory") {
    needTokens(tokens, 2);
    String name = ScriptReader::getString(tokens, -1, true);
    // An item already in the inventory is left alone, so the command can be repeated without
    // adding a second one.
    if (!m_hInventory.hasKey(name)) {
      logPrintf("GuaranteeInventory. Scene: %s, Adding: %s\n", m_sSceneName.getChars(), name.getChars());
      cmdAddToInventory(name.getChars());
    }
  } else if (verb == "startwind" || verb == "triggerwindonce" || verb == "endwind" || verb == "startchaos" ||
             verb == "triggerchaosonce" || verb == "endchaos") {
    needTokens(tokens, 1);
    finishEffectVerb(verb, tokens[0]);
  } else if (verb == "blockclose") {
    needTokens(tokens, 1);
    cmdBlockClose(true);
  } else if (verb == "enabletips") {
    needTokens(tokens, 1);
    m_bTipsDisabled = false;
  } else {
    HiddenObjectCore::finishCommand(item, tokens);
  }
}

// Tells whether a clickable item still in play or suspended has a gotoscene command to this place
// among its actions. Letter case is ignored on both sides, so "GotoScene attic" matches "Attic".
// The size test keeps a gotoscene without an operand from being read past its end.
bool SceneMode::aStepLeadsTo(const String& place) {
  for (int i = 0; i < m_lItems.size(); ++i) {
    const SmartPtr<HOItem>& item = m_lItems[i];
    if (item->nState != HO_STATE_PLAY && item->nState != HO_STATE_SUSPENDED) continue;
    if (!isClickable(item)) continue;
    for (int a = 0; a < item->lActions.size(); ++a) {
      const List<List<String>>& commands = item->lActions[a]->lCommands;
      for (int c = 0; c < commands.size(); ++c)
        if (commands[c].size() > 1 && commands[c][0].lower() == "gotoscene" && commands[c][1].lower() == place.lower())
          return true;
    }
  }
  return false;
}

void SceneMode::tellOfNewPlace() {
  QTRACE();
  m_bNewPlaceNews = false;
  // The player is pointed at the map button, where the new place waits.
  if (HMProfile* profile = getCurrentProfile(); profile && profile->getTipManager()) {
    // Without a profile or tip manager only the arrow tip is left out; the sound and the burst
    // still come.
    SmartPtr<HMTipData> data(new HMTipData());
    data->arrows.add(SmartPtr<Arrow>(new Arrow(Point(970.0f, 660.0f), 0.0f)));
    profile->getTipManager()->showTipOnce(true, "TipNewMap", data.get());
  }
  playSampleByName("st_reveal", false, -1);
  // A single burst of 30 particles. They are detached and handed to the mode because the emitter
  // is held only by this local pointer.
  SmartPtr<ParticleEmitter> burst = createEffectEmitter("map_new_location.emitter", Point(975.0f, 674.0f));
  burst->setLayer(11135);
  burst->emit(30);
  addParticles(burst->detachParticles());
}

void SceneMode::doDialog(const char* text, const char* picture, const char* background, bool timed, bool chained) {
  QTRACE();
  // Every open overlay is closed first; each completes its own command, if
  // it has one, exactly once.
  while (m_pDialog) onCallback(CB_DIALOG_CLOSED, 0);
  if (HMCursorManager* cursors = getCursorManager()) cursors->setContext("HMMenu", true);
  // These copies are made after the overlays above have closed, so the caller's strings must stay
  // valid through those callbacks.
  String ownText(text);
  String ownPicture(picture ? picture : "");
  String ownBackground(background ? background : "");
  // A null background is passed on as null, while a null picture becomes an empty string. The
  // dialog can therefore tell no background from an empty name.
  auto* dialog = new HMDialog(this, ownText.getChars(), ownPicture.getChars(), Point(0, 0),
                              background ? ownBackground.getChars() : nullptr, timed);
  m_pDialog = dialog;
  m_bChainedDialog = chained;
  // The callback carries 0 instead of an item address, so the closing handler has to find the
  // command some other way.
  dialog->setCallback(this, CB_DIALOG_CLOSED, 0);
}

void SceneMode::dropCloseButton() {
  QTRACE();
  if (!m_pCloseButton) return;
  if (hasControl(m_pCloseButton)) removeControl(m_pCloseButton);
  if (hasSprite(m_pCloseButton)) removeSprite(m_pCloseButton);
  // Clearing the member lets cmdBlockClose(false) build a new button later; it does so only when
  // there is none.
  m_pCloseButton = SmartPtr<CustomButton>();
}

// Can be repeated with the same value: blocking without a button does nothing more, and unblocking
// keeps an existing button instead of stacking a second one.
void SceneMode::cmdBlockClose(bool block) {
  QTRACE();
  m_bCloseBlocked = block;
  if (block) {
    dropCloseButton();
  } else if (!m_pCloseButton) {
    m_pCloseButton = new CustomButton(CB_CLOSE_BUTTON, "interface_zoomin_close_normal", "interface_zoomin_close_pressed",
                                      "interface_zoomin_close_highlight", "interface_zoomin_close_normal");
    m_pCloseButton->setLayer(11013);
    m_pCloseButton->setPositionInts(875, 26);
    m_pCloseButton->setCallbackTarget(this);
    addControl(m_pCloseButton);
  }
}
