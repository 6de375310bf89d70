// SceneMode: the checks of a scene script's names that need the whole
// script read.
#include "core/contentfaults.h"
#include "core/gameapp.h"
#include "qel2/error.h"
#include "scene/scenemode.h"

using Qel::List;
using Qel::String;

namespace {

const char* const kUsedWith = "usedwith:";

// The names of the scene's things of the bag, as "a, b", or "none".
String bagNames(const List<Qel::SmartPtr<HOItem>>& items) {
  List<String> names;
  for (int i = 0; i < items.size(); ++i)
    if (items[i]->nClass == HO_INVENTORY) names.add(items[i]->sName);
  return names.isEmpty() ? String("none") : names.join(", ");
}

// Raises the fault at its place, or hands it to a check that collects.
void fault(const String& place, const String& message) {
  try {
    QTHROW_AT(place.getChars(), "%s", message.getChars());
  } catch (const Qel::Exception& e) {
    if (!reportContentFault(e)) throw;
  }
}

}  // namespace

void SceneMode::noteUsedWith(const List<String>& tokens, Qel::TokenFileReader* reader) {
  const String place = reader ? reader->getPlace() : String();
  for (int i = 1; i < tokens.size(); ++i) {
    const String key = tokens[i].lower();
    if (key.left(9) == kUsedWith) m_vUsedWith.push_back({key.mid(9), place});
  }
}

void SceneMode::loadScene(const char* script) {
  QTRACE();
  m_vUsedWith.clear();
  m_vFoundEvents.clear();
  HiddenObjectCore::loadScene(script);
  checkNamesAfterRead();
}

void SceneMode::checkNamesAfterRead() {
  QTRACE();
  for (const NamedAt& used : m_vUsedWith) {
    if (used.name.findChar('$') >= 0) continue;
    const bool held = m_hItems.hasKey(used.name) && m_hItems.get(used.name)->nClass == HO_INVENTORY;
    if (!held)
      fault(used.place, String::format("'Action %s%s': no thing '%s' of the bag in the scene (things of the bag: %s)",
                                       kUsedWith, used.name.getChars(), used.name.getChars(),
                                       bagNames(m_lItems).getChars()));
  }
}
