// The command verbs: a start phase that reports done at once or arranges a
// later report, and a finish phase where most verbs take effect.
#include "anim/effectcontrollers.h"
#include "anim/motioncontrollers.h"
#include "anim/spritecontroller.h"
#include "core/gameapp.h"
#include "hocore/commandchecks.h"
#include "hocore/hiddenobjectcore.h"
#include "puzzles/suspendablemode.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;
using Qel::stringToFloat;
using Qel::stringToInt;

namespace {

// Verbs that only act in the finish phase.
const char* const kFinishOnlyVerbs[] = {
    "settag",          "removetag",          "addtoinventory",       "incrementinventoryitem",
    "removefrominventory", "decrementinventoryitem", "additem",      "removeitem",
    "additememitter",  "removeitememitter",  "addparticleemitter",   "removeparticleemitter",
    "killparticleemitter", "emitteronce",    "setglobalcondition",   "clearglobalcondition",
    "setcondition",    "clearcondition",     "call",                 "enablescopeeffect",
    "disablescopeeffect"};

// Compares exactly, so the verb must already be in lower case, as doCommand passes it.
bool isFinishOnly(const String& verb) {
  for (const char* v : kFinishOnlyVerbs)
    if (verb == v) return true;
  return false;
}

// The token must exist; callers test the size first where it is optional.
int tokenInt(const List<String>& tokens, int index) { return stringToInt(tokens[index].getChars()); }

// Names are stored in lower case and once each, which is why the clearing verbs lower the name too
// and need only one remove.
void addCondition(List<String>& list, const String& name) {
  String key = name.lower();
  if (!list.containsValue(key)) list.add(key);
}

}  // namespace

// Replaces the placeholders in place, also inside a longer word: for the item lamp, "$ITEM_hit"
// becomes "lamp_hit". Without an item or a selection the placeholder becomes an empty string; the
// token itself stays, so the positions of the others don't shift.
void HiddenObjectCore::substituteTokens(SmartPtr<HOItem> item, List<String>& tokens) {
  QTRACE();
  String itemName = item ? item->sName : String();
  String selected = m_pCurrentItem ? m_pCurrentItem->sName : String();
  for (int i = 0; i < tokens.size(); ++i)
    tokens[i] = tokens[i].replaceNoCase("$ITEM", itemName.getChars()).replaceNoCase("$SELECTED", selected.getChars());
}

// Reports for m_pProcessingItem, the item whose command is running, not for the item a command
// acts on. The callbacks of playsequence and slideitem pass the same pointer, and onUpdate calls
// this when a wait ends.
void HiddenObjectCore::commandDone() {
  onCallback(CB_COMMAND_DONE, reinterpret_cast<intptr_t>(m_pProcessingItem.get()));
}

// With the verb alone, the command acts on its own item. A named item must be placed in the scene;
// being known to the script is not enough.
SmartPtr<HOItem> HiddenObjectCore::commandTarget(SmartPtr<HOItem> item, const List<String>& tokens) {
  if (tokens.size() < 2) return item;
  String name = tokens[1].lower();
  if (!m_hSceneItems.hasKey(name)) QTHROW(Qel::FatalErrorException, "Item '" + name + "' not found");
  return m_hSceneItems.get(name);
}

// A branch either calls commandDone before it returns or leaves something behind that reports
// later: a timer, a waited sample or a sprite callback. A new verb must do exactly one of these,
// or its command would never end or would be reported twice.
void HiddenObjectCore::doCommand(SmartPtr<HOItem> item, List<String> tokens) {
  QTRACE();
  Qel::TraceFrame::setNote(("doCommand:: " + tokens.join(" ")).getChars());
  // Comes before the branches so that the numeric tokens are checked before any of them is
  // converted.
  hocommands::checkNumbers(tokens);
  String verb = tokens[0].lower();
  // Nothing happens yet for these verbs; their effect is in finishCommand.
  if (isFinishOnly(verb)) {
    commandDone();
  } else if (verb == "find") {
    SmartPtr<HOItem> target = commandTarget(item, tokens);
    if (target->nClass != HO_HIDDENOBJECT || target->nState != HO_STATE_PLAY)
      QTHROWF(Qel::FatalErrorException, "Find : can't handle item with class %d and state %d", target->nClass,
              target->nState);
    // Set before the "Found" action is queued, so that the result is already on the item when the
    // action is handled.
    target->nPendingResult = HO_RESULT_FOUND;
    queueItemAction(target, "Found", SmartPtr<HOItem>());
    commandDone();
  } else if (verb == "click") {
    SmartPtr<HOItem> target = commandTarget(item, tokens);
    if (!isClickable(target))
      QTHROW(Qel::FatalErrorException, "Tried to Click NOT_CLICKABLE item '" + target->sName + "'");
    onItemClicked(target);
    commandDone();
  } else if (verb == "setselection") {
    // CB_TOGGLE_SCOPE flips the effect, so it is sent only while the scope is on; otherwise it
    // would switch it on.
    if (m_bScopeEffect) onCallback(CB_TOGGLE_SCOPE, 0);
    // Looked up among all items of the script, so the thing need not be placed in the scene.
    SmartPtr<HOItem> selected = m_hItems.get(tokens[1].lower());
    // Only the item's own icon counts here; the sprite's image, which persistFrom accepts for a
    // held item, is no substitute.
    if (!selected->pIcon)
      QTHROWF(Qel::FatalErrorException, "setselection: item '%s' has no picture", selected->sName.getChars());
    setCurrentItem(selected);
    commandDone();
  } else if (verb == "clearselection") {
    setCurrentItem(SmartPtr<HOItem>());
    commandDone();
  } else if (verb == "playsample") {
    SmartPtr<SoundSample> sample(new SoundSample(tokens[1].lower().getChars()));
    if (tokens.size() > 2) {
      String how = tokens[2].lower();
      if (how == "loop") {
        // The command ends at once while the sound plays on. Being in m_lLoopingSamples lets
        // stopsample find it and persistTo save its name.
        sample->playLooped();
        m_lLoopingSamples.add(sample);
        commandDone();
      } else if (how == "wait") {
        // No commandDone here: onUpdate reports once this sample has stopped. It is also put in
        // m_lSamples, so a stopsample with its name ends the wait early.
        m_pWaitSample = sample;
        sample->play();
        m_lSamples.add(sample);
      } else {
        QTHROWF(Qel::FatalErrorException, "Invalid command %s\n", tokens[2].getChars());
      }
    } else {
      sample->play();
      m_lSamples.add(sample);
      commandDone();
    }
  } else if (verb == "playrandomsample") {
    // Tokens 2 and 3 are numbers for the group, and every token from 4 on names one of its
    // samples.
    SmartPtr<RandomSampleGroup> group(new RandomSampleGroup(tokens[1].lower().getChars(),
                                                            stringToFloat(tokens[2].getChars()),
                                                            stringToFloat(tokens[3].getChars())));
    for (int i = 4; i < tokens.size(); ++i)
      group->addSample(SmartPtr<SoundSample>(new SoundSample(tokens[i].lower().getChars())));
    group->playLooped();
    m_lRandomGroups.add(group);
    commandDone();
  } else if (verb == "stopsample") {
    // Stops every sound of that name in all three lists. The entries stay until onUpdate drops
    // whatever no longer plays, so nothing is removed during these loops.
    String name = tokens[1].lower();
    for (int i = 0; i < m_lRandomGroups.size(); ++i)
      if (m_lRandomGroups[i]->getName() == name) m_lRandomGroups[i]->stop();
    for (int i = 0; i < m_lSamples.size(); ++i)
      if (m_lSamples[i]->getName() == name) m_lSamples[i]->stop();
    for (int i = 0; i < m_lLoopingSamples.size(); ++i)
      if (m_lLoopingSamples[i]->getName() == name) m_lLoopingSamples[i]->stop();
    commandDone();
  } else if (verb == "startminigame") {
    List<String> args;
    for (int i = 1; i < tokens.size(); ++i) args.add(tokens[i]);
    // With a type and an instance only, the instance is also handed on as the one argument:
    // "startminigame slider box1" gives the arguments box1, while "startminigame slider box1 hard"
    // gives hard.
    if (args.size() == 2) args.add(args[1]);
    String type = args[0].lower();
    String instance = args[1].lower();
    // The type and the instance have been copied out above, so only the arguments of the game
    // itself remain in the list.
    args.removeHead();
    args.removeHead();
    if (!m_pModeManager)
      QTHROWF(Qel::FatalErrorException, "startminigame: no mode manager to start '%s'", type.getChars());
    // Done after the test for a manager, so a failed start leaves the selection alone. This branch
    // does not report done itself.
    setCurrentItem(SmartPtr<HOItem>());
    m_pModeManager->activateSuspendableMode(type.getChars(), instance.getChars(), args);
  } else if (verb == "playsequence") {
    SmartPtr<HOItem> target = m_hItems.get(tokens[1]);
    if (!target->pAnimSprite)
      QTHROWF(Qel::FatalErrorException, "playsequence: item '%s' has no animation", target->sName.getChars());
    const String& sequence = tokens[2];
    target->pAnimSprite->addController(new SCPlayAnimation(false, false));
    target->pAnimSprite->play(sequence.getChars(), 0.0f, -1, 0.0f, 0.0f);
    // The mere presence of a fourth token makes the command wait for the animation; its text is
    // not looked at.
    if (tokens.size() > 3)
      target->pAnimSprite->addController(
          new SCCallbackWhenDone(this, CB_COMMAND_DONE, reinterpret_cast<intptr_t>(m_pProcessingItem.get())));
    else
      commandDone();
  } else if (verb == "wait") {
    // onUpdate advances the timer, then clears it and reports the command done.
    m_pWaitTimer = SmartPtr<Timer>(new Timer(stringToFloat(tokens[1].getChars()), 0));
  } else if (verb == "slideitem") {
    SmartPtr<HOItem> target = m_hItems.get(tokens[1].lower());
    Point d(static_cast<float>(tokenInt(tokens, 2)), static_cast<float>(tokenInt(tokens, 3)));
    float seconds = stringToFloat(tokens[4].getChars());
    if (!target->pSprite)
      QTHROWF(Qel::FatalErrorException, "slideitem: item '%s' has no sprite", target->sName.getChars());
    // Puts the sprite back at its base position so that ptOffset is added exactly once. With base
    // (100, 50), offset (20, 0) and a slide by (30, 10), the path runs from (120, 50) to (150,
    // 60).
    resetItemPosition(target);
    Point start = target->pSprite->getPosition() + target->ptOffset;
    target->pSprite->setPosition(start);
    target->pSprite->addController(new SCLinearPath(start, start + d, seconds, SCLinearPath::BY_DURATION));
    target->pSprite->addController(
        new SCCallbackWhenDone(this, CB_COMMAND_DONE, reinterpret_cast<intptr_t>(m_pProcessingItem.get())));
  } else {
    QTHROWF(Qel::FatalErrorException, "processCommand : unknown command %s", verb.getChars());
  }
}

// The second phase of a command. Verbs without a branch here, such as find or wait, did all their
// work in doCommand and pass through without effect.
void HiddenObjectCore::finishCommand(SmartPtr<HOItem> item, List<String> tokens) {
  QTRACE();
  Qel::TraceFrame::setNote(("finishCommand:: " + tokens.join(" ")).getChars());
  String verb = tokens[0].lower();
  if (verb == "settag") {
    List<SmartPtr<HOItem>> items = selectItems(tokens[1].getChars());
    // A tag without a value gets an empty string.
    String value = tokens.size() > 3 ? tokens[3].lower() : String();
    for (int i = 0; i < items.size(); ++i) setItemTag(items[i], tokens[2].getChars(), value.getChars());
  } else if (verb == "removetag") {
    List<SmartPtr<HOItem>> items = selectItems(tokens[1].getChars());
    for (int i = 0; i < items.size(); ++i) removeItemTag(items[i], tokens[2].getChars());
  } else if (verb == "addtoinventory") {
    for (int i = 1; i < tokens.size(); ++i) cmdAddToInventory(tokens[i].lower().getChars());
  } else if (verb == "incrementinventoryitem") {
    cmdIncrementInventory(tokens[1].lower().getChars());
  } else if (verb == "removefrominventory") {
    for (int i = 1; i < tokens.size(); ++i) cmdRemoveFromInventory(tokens[i].lower().getChars());
  } else if (verb == "decrementinventoryitem") {
    cmdDecrementInventory(tokens[1].lower().getChars());
  } else if (verb == "additem" || verb == "removeitem") {
    // One selection may yield several items, and the same effect is used for each; without a third
    // token the effect is empty.
    List<SmartPtr<HOItem>> items = selectItems(tokens[1].getChars());
    String effect = tokens.size() > 2 ? tokens[2] : String();
    for (int i = 0; i < items.size(); ++i) {
      if (verb == "additem")
        addItem(items[i], effect.getChars());
      else
        removeItem(items[i], effect.getChars());
    }
  } else if (verb == "additememitter") {
    // The tokens are file, item, layer, emitter name and delay. All but the file may be missing,
    // and then the command's own item, the layer of its sprite, the file name with "_emitter" and
    // 0 stand in.
    if (tokens.size() < 2) QTHROW(Qel::FatalErrorException, "Need at least emitter name");
    String name = tokens.size() > 2 ? tokens[2].lower() : (item ? item->sName : String());
    if (!m_hSceneItems.hasKey(name)) QTHROW(Qel::FatalErrorException, "Item not found: " + name);
    SmartPtr<HOItem> target = m_hSceneItems.get(name);
    // An item already found only brings a warning, and the script goes on without the emitter.
    if (target->nState == HO_STATE_FOUND) {
      GameMode::getApp()->runtimeWarning(0, "AddItemEmitter : item %s already found, ignoring\n",
                                         target->sName.getChars());
      return;
    }
    if (!target->pSprite)
      QTHROWF(Qel::FatalErrorException, "additememitter: item '%s' has no sprite", target->sName.getChars());
    int layer = tokens.size() > 3 ? tokenInt(tokens, 3) : target->pSprite->getLayer();
    // A name given here is used without a suffix, whereas the removing verbs append "_emitter".
    // The default for sparks is "sparks_emitter", which "removeitememitter sparks" finds.
    String emitterName = tokens.size() > 4 ? tokens[4] : tokens[1] + "_emitter";
    int delay = tokens.size() > 5 ? tokenInt(tokens, 5) : 0;
    // The centre is taken once, so the emitter does not follow an item that moves later. Edges at
    // 100 and 141 give x = 120, the half being dropped.
    Rect bounds = target->pSprite->getDrawnBounds();
    int x = (bounds.left + bounds.right) / 2;
    int y = (bounds.top + bounds.bottom) / 2;
    cmdAddParticleEmitter((tokens[1] + ".emitter").getChars(), x, y, layer, emitterName.lower().getChars(), delay);
  } else if (verb == "removeitememitter") {
    // Without a token this looks for the item's name with "_emitter", the name addparticleemitter
    // gives by default, not the file-based default of additememitter.
    String base = tokens.size() > 1 ? tokens[1].lower() : (item ? item->sName : String());
    cmdRemoveParticleEmitter((base + "_emitter").getChars(), true);
  } else if (verb == "addparticleemitter") {
    String base = tokens.size() > 5 ? tokens[5] : (item ? item->sName : String());
    cmdAddParticleEmitter((tokens[1] + ".emitter").getChars(), tokenInt(tokens, 2), tokenInt(tokens, 3),
                          tokens.size() > 4 ? tokenInt(tokens, 4) : 0, (base.lower() + "_emitter").getChars(),
                          tokens.size() > 6 ? tokenInt(tokens, 6) : 0);
  } else if (verb == "removeparticleemitter" || verb == "killparticleemitter") {
    // Both verbs delete the emitter. The remove form first hands its living particles to the scene
    // so that they can fade out; the kill form lets them go with it.
    cmdRemoveParticleEmitter((tokens[1].lower() + "_emitter").getChars(), verb == "removeparticleemitter");
  } else if (verb == "emitteronce") {
    int count = tokenInt(tokens, 5);
    cmdEmitterOnce((tokens[1] + ".emitter").getChars(), tokenInt(tokens, 2), tokenInt(tokens, 3),
                   tokenInt(tokens, 4), count);
  } else if (verb == "setglobalcondition") {
    addCondition(m_lGlobalConditions, tokens[1]);
  } else if (verb == "clearglobalcondition") {
    m_lGlobalConditions.remove(tokens[1].lower());
  } else if (verb == "setcondition") {
    addCondition(m_lConditions, tokens[1]);
  } else if (verb == "clearcondition") {
    m_lConditions.remove(tokens[1].lower());
  } else if (verb == "call") {
    const String& name = tokens[1];
    // The most specific name comes first: for the item lamp in the group room, "call open" tries
    // lamp:open, room:open and then open. Only the first that exists is used.
    List<String> candidates;
    if (item) {
      candidates.add(item->sName + ":" + name);
      if (item->pGroup) candidates.add(item->pGroup->sName + ":" + name);
    }
    candidates.add(name);
    for (int i = 0; i < candidates.size(); ++i) {
      if (!hasAction(candidates[i].getChars())) continue;
      HOAction* action = getAction(candidates[i].getChars());
      // The commands go ahead of those the item still has to run, so the called action comes
      // before the rest of the calling one. Without an item there is no list to add to, and the
      // call does nothing.
      if (action && item) item->lActionCommands.addAllAtHead(action->lCommands);
      break;
    }
  } else if (verb == "enablescopeeffect" || verb == "disablescopeeffect") {
    m_bScopeEffect = verb == "enablescopeeffect";
    updateScopeEffect();
  } else if (verb == "slideitem") {
    // Turns the end of the slide into the item's lasting offset. The present position must be read
    // before resetItemPosition overwrites it: at (150, 60) with base (100, 50) the offset becomes
    // (50, 10), and the next slide starts from there.
    SmartPtr<HOItem> target = m_hItems.get(tokens[1].lower());
    if (!target->pSprite) return;
    Point p1 = target->pSprite->getPosition();
    resetItemPosition(target);
    Point p2 = target->pSprite->getPosition();
    target->ptOffset = p1 - p2;
    target->pSprite->setPosition(p1);
  }
}
