// Conditions, action lookup, item selectors and tags.
#include "hocore/hiddenobjectcore.h"

using Qel::Expression;
using Qel::List;
using Qel::SmartPtr;
using Qel::String;

// Evaluates script conditions, finds the action they allow, turns selector strings into items, and
// keeps the tags those selectors test. Conditions are trees: evalCondition recurses through and,
// or and not, and a leaf holds if its name is in either condition list. getAction uses it to
// choose among actions sharing a name, while selectItems passes each piece to a tag filter or to
// the item table. Names are lower-cased before lookup, so whatever fills these tables must store
// lower-case names too.
bool HiddenObjectCore::evalCondition(const Expression* node) {
  QTRACE();
  if (node->m_pLeft && node->m_pRight) {
    String op = node->m_sText.lower();
    if (op == "and") return evalCondition(node->m_pLeft) && evalCondition(node->m_pRight);
    if (op == "or") return evalCondition(node->m_pLeft) || evalCondition(node->m_pRight);
    QTHROWF(Qel::FatalErrorException, "Invalid binary operator '%s'", node->m_sText.getChars());
  }
  // A unary operator keeps its operand on the right, so a node with just a left child cannot be
  // valid.
  if (node->m_pLeft) QTHROW(Qel::FatalErrorException, "Broken expression tree");
  if (node->m_pRight) {
    bool value = evalCondition(node->m_pRight);
    if (node->m_sText.lower() != "not")
      QTHROWF(Qel::FatalErrorException, "Invalid unary operator '%s'", node->m_sText.getChars());
    return !value;
  }
  String name = node->m_sText.lower();
  return m_lGlobalConditions.containsValue(name) || m_lConditions.containsValue(name);
}

bool HiddenObjectCore::hasAction(const char* name) { return m_hActions.hasKey(String(name).lower()); }

// List order decides: the first action whose conditions all hold wins, so one without conditions
// hides those after it. Null means either an unknown name or no action whose conditions hold now.
HOAction* HiddenObjectCore::getAction(const char* name) {
  QTRACE();
  if (!hasAction(name)) return nullptr;
  const List<HOAction*>& actions = m_hActions.get(String(name).lower());
  for (int i = 0; i < actions.size(); ++i) {
    HOAction* action = actions[i];
    bool holds = true;
    for (int c = 0; c < action->lConditions.size() && holds; ++c) holds = evalCondition(action->lConditions[c]);
    if (holds) return action;
  }
  return nullptr;
}

List<SmartPtr<HOItem>> HiddenObjectCore::selectItems(const char* selector) {
  QTRACE();
  List<SmartPtr<HOItem>> result;
  List<String> pieces = String(selector).split(" ");
  for (int i = 0; i < pieces.size(); ++i) {
    String piece = pieces[i].lower();
    // With "tag:color=red", test is "color=red", eq is 5, and the filter gets tag "color" and
    // value "red"; without an equals sign, having the tag is enough. Nothing here drops an item
    // that two pieces both match.
    if (piece.left(4) == "tag:") {
      String test = piece.mid(4);
      int eq = test.findChar('=');
      if (eq < 0)
        result.addAll(getItemsWithTag(m_lItems, test.getChars()));
      else
        result.addAll(getItemsWithTagValue(m_lItems, test.left(eq).getChars(), test.mid(eq + 1).getChars()));
    } else if (piece.left(7) == "nottag:") {
      result.addAll(getItemsWithoutTag(m_lItems, piece.mid(7).getChars()));
    } else {
      if (!m_hItems.hasKey(piece)) QTHROWF(Qel::FatalErrorException, "Unknown item '%s'", piece.getChars());
      result.add(m_hItems.get(piece));
    }
  }
  return result;
}

List<SmartPtr<HOItem>> HiddenObjectCore::getItemsWithTag(const List<SmartPtr<HOItem>>& items, const char* tag) {
  String key = String(tag).lower();
  List<SmartPtr<HOItem>> out;
  for (int i = 0; i < items.size(); ++i)
    if (items[i]->hTags.hasKey(key)) out.add(items[i]);
  return out;
}

List<SmartPtr<HOItem>> HiddenObjectCore::getItemsWithoutTag(const List<SmartPtr<HOItem>>& items, const char* tag) {
  String key = String(tag).lower();
  List<SmartPtr<HOItem>> out;
  for (int i = 0; i < items.size(); ++i)
    if (!items[i]->hTags.hasKey(key)) out.add(items[i]);
  return out;
}

List<SmartPtr<HOItem>> HiddenObjectCore::getItemsWithTagValue(const List<SmartPtr<HOItem>>& items, const char* tag,
                                                             const char* value) {
  String key = String(tag).lower();
  String wanted = String(value).lower();
  List<SmartPtr<HOItem>> out;
  for (int i = 0; i < items.size(); ++i)
    if (items[i]->hTags.hasKey(key) && items[i]->hTags.get(key) == wanted) out.add(items[i]);
  return out;
}

void HiddenObjectCore::setItemTag(SmartPtr<HOItem> item, const char* tag, const char* value) {
  // Values are stored in lower case because getItemsWithTagValue lower-cases the wanted value and
  // then compares exactly.
  item->hTags.set(String(tag).lower(), String(value).lower());
}

void HiddenObjectCore::removeItemTag(SmartPtr<HOItem> item, const char* tag) {
  String key = String(tag).lower();
  if (item->hTags.hasKey(key)) item->hTags.remove(key);
}

// Only the presence of the tag counts: even a value of "false" blocks clicks.
bool HiddenObjectCore::isClickable(SmartPtr<HOItem> item) { return !item->hTags.hasKey("notclickable"); }

bool HiddenObjectCore::isItemHintable(SmartPtr<HOItem> item) {
  // What can no longer be clicked has nothing more to show.
  return item->hTags.hasKey("hintable") && (item->nState == HO_STATE_PLAY || item->nState == HO_STATE_SUSPENDED) &&
         isClickable(item);
}

bool HiddenObjectCore::showsInScope(SmartPtr<HOItem> item) { return !item->hTags.hasKey("noscopeeffect"); }
