// The verbs that "Do" lines may use and the checks of a script's commands
// made when it is read, so that a slip is named by its line before it runs.
#include "core/contentfaults.h"
#include "core/gameapp.h"
#include "hocore/hiddenobjectcore.h"

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

namespace {

// The core's verbs (see registerVerb for the operand kinds).
const struct {
  // Matched without regard to case: registerVerb lowers the key, and the lookups lower the
  // script's word.
  const char* verb;
  const char* operands;
} kCoreVerbs[] = {
    {"find", "|i"},
    {"click", "|i"},
    {"settag", "sw|w"},
    {"removetag", "sw"},
    {"addtoinventory", "i|*"},
    {"incrementinventoryitem", "i"},
    {"removefrominventory", "i|*"},
    {"decrementinventoryitem", "i"},
    {"additem", "s|w"},
    {"removeitem", "s|w"},
    {"setselection", "i"},
    {"clearselection", ""},
    {"playsample", "w|w"},
    {"playrandomsample", "wnn|w*"},
    {"stopsample", "w"},
    {"additememitter", "w|i|n|w|n"},
    {"removeitememitter", "|w"},
    {"addparticleemitter", "wnn|n|w|n"},
    {"removeparticleemitter", "w"},
    {"killparticleemitter", "w"},
    {"emitteronce", "wnnnn"},
    {"startminigame", "ww|w*"},
    {"playsequence", "Iw|w"},
    {"setglobalcondition", "w"},
    {"clearglobalcondition", "w"},
    {"setcondition", "w"},
    {"clearcondition", "w"},
    {"call", "w|w"},
    {"wait", "n"},
    {"enablescopeeffect", ""},
    {"disablescopeeffect", ""},
    {"slideitem", "innn"},
};

// Counts the letters before the first |, or in the whole string when there is none: "wnn|w*" gives
// 3 and "|i" gives 0.
int requiredCount(const String& kinds) {
  int count = 0;
  for (const char* p = kinds.getChars(); *p && *p != '|'; ++p)
    if (*p != '*') ++count;
  return count;
}

// Whether a command may stop after count operands: after the required ones
// and after each whole group of optional ones; past the last group any
// count is taken (a "*" repeats, further operands are ignored).
bool endsAtGroup(const String& kinds, int count) {
  // With "w|nn", 1 and 3 operands meet a group's end, 2 stops inside the pair and fails, and 4
  // passes at the end of the string.
  int at = 0;
  for (const char* p = kinds.getChars();; ++p) {
    if (*p == 0 || *p == '|') {
      if (count == at) return true;
      if (*p == 0) return count > at;
      continue;
    }
    if (*p == '*') return true;
    ++at;
    if (at > count) return false;
  }
}

// The kind of operand n (1 = the first), or 0 when the verb takes no such
// operand.
char kindOf(const String& kinds, int n) {
  // Skipping | leaves last alone, so in "i|*" the second operand and those after it are still of
  // kind i.
  char last = 0;
  int at = 0;
  for (const char* p = kinds.getChars(); *p; ++p) {
    if (*p == '|') continue;
    if (*p == '*') return last;
    last = *p;
    if (++at == n) return last;
  }
  return 0;
}

// A word that is substituted when the command runs names nothing yet.
bool isSubstituted(const String& word) { return word.findChar('$') >= 0; }

}  // namespace

void HiddenObjectCore::registerVerbs() {
  for (const auto& v : kCoreVerbs) registerVerb(v.verb, v.operands);
}

// An empty table means that nothing is registered yet, so isVerb and both checks work without an
// explicit setup call.
void HiddenObjectCore::ensureVerbs() {
  if (m_hVerbs.isEmpty()) registerVerbs();
}

void HiddenObjectCore::registerVerb(const char* verb, const char* operands) {
  m_hVerbs.set(String(verb).lower(), String(operands));
}

bool HiddenObjectCore::isVerb(const char* verb) {
  ensureVerbs();
  return m_hVerbs.hasKey(String(verb).lower());
}

// Throws at the first slip, testing the verb, then the number of operands, then their form. Item
// names wait for checkCommandItems, which needs the scene's items.
void HiddenObjectCore::checkCommand(const List<String>& command) {
  QTRACE();
  if (command.isEmpty()) return;
  ensureVerbs();
  const String& verb = command[0];
  const String key = verb.lower();
  if (!m_hVerbs.hasKey(key)) QTHROWF(Qel::FatalErrorException, "unknown verb '%s'", verb.getChars());
  const String kinds = m_hVerbs.get(key);
  const int needed = requiredCount(kinds);
  const int has = command.size() - 1;
  if (has < needed)
    QTHROWF(Qel::FatalErrorException, "verb '%s' needs %d argument%s, has %d", verb.getChars(), needed,
            needed == 1 ? "" : "s", has);
  if (!endsAtGroup(kinds, has)) {
    // For "w|nn" with 2 operands this finds 1 and 3, the nearest counts that would pass. The
    // upward search ends because endsAtGroup accepts any count past the last group.
    int fewer = has - 1;
    while (fewer > needed && !endsAtGroup(kinds, fewer)) --fewer;
    int more = has + 1;
    while (!endsAtGroup(kinds, more)) ++more;
    QTHROWF(Qel::FatalErrorException, "verb '%s' needs %d argument%s or %d, has %d", verb.getChars(), fewer,
            fewer == 1 ? "" : "s", more, has);
  }
  for (int i = 1; i < command.size(); ++i)
    if (kindOf(kinds, i) == 'n' && !isSubstituted(command[i]) && !ScriptReader::isNumber(command[i].getChars()))
      QTHROWF(Qel::FatalErrorException, "verb '%s': '%s' is not a number", verb.getChars(), command[i].getChars());
  // The kind w says nothing about which words are allowed, so this verb's optional operand is
  // tested by hand, in any case.
  if (key == "playsample" && command.size() > 2) {
    const String how = command[2].lower();
    if (how != "loop" && how != "wait")
      QTHROWF(Qel::FatalErrorException, "verb '%s': '%s' is neither 'loop' nor 'wait'", verb.getChars(),
              command[2].getChars());
  }
}

// Run this once the items and actions are loaded, since a name is looked up in m_hItems and an
// item may be defined after the command that uses it.
void HiddenObjectCore::checkCommandItems() {
  QTRACE();
  ensureVerbs();
  for (int a = 0; a < m_lActions.size(); ++a) {
    const HOAction* action = m_lActions[a];
    for (int c = 0; c < action->lCommands.size(); ++c) {
      const List<String>& command = action->lCommands[c];
      // Commands made by the core have no place to report; the bound also keeps the index into
      // lCommandPlaces valid below.
      if (command.isEmpty() || c >= action->lCommandPlaces.size()) continue;
      const String key = command[0].lower();
      // checkCommand reports unknown verbs; here they have no kinds to go by.
      if (!m_hVerbs.hasKey(key)) continue;
      const String kinds = m_hVerbs.get(key);
      for (int i = 1; i < command.size(); ++i) {
        const char kind = kindOf(kinds, i);
        if ((kind != 'i' && kind != 'I' && kind != 's') || isSubstituted(command[i])) continue;
        List<String> names;
        // In a selection such as "lamp tag:key nottag:used" only lamp is an item name; the tag
        // words may match nothing.
        if (kind == 's') {
          List<String> pieces = command[i].split(" ");
          for (int k = 0; k < pieces.size(); ++k) {
            String piece = pieces[k].lower();
            if (piece.left(4) != "tag:" && piece.left(7) != "nottag:") names.add(piece);
          }
        } else {
          names.add(kind == 'i' ? command[i].lower() : command[i]);
        }
        for (int k = 0; k < names.size(); ++k) {
          if (m_hItems.hasKey(names[k])) continue;
          String hint = kind == 'I' && m_hItems.hasKey(names[k].lower()) ? String(" (item names are lower case)")
                                                                         : String();
          // Thrown and caught on the spot so that the fault carries the command's place. If
          // reportContentFault takes it, the loop goes on and later slips are named too; otherwise
          // it leaves this method.
          try {
            QTHROW_AT(action->lCommandPlaces[c].getChars(), "verb '%s': no item '%s' in the scene script%s",
                      command[0].getChars(), names[k].getChars(), hint.getChars());
          } catch (const Qel::Exception& e) {
            if (!reportContentFault(e)) throw;
          }
        }
      }
    }
  }
}

// Looks a command up by its words joined with spaces, so commands with the same text share one
// place. A text that is not in the table gets the script's name without a line.
String HiddenObjectCore::commandPlace(const List<String>& command) {
  String text = command.join(" ");
  if (m_hCommandPlaces.hasKey(text)) return m_hCommandPlaces.get(text);
  return m_sScriptName;
}
