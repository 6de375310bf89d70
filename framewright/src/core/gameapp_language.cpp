// GameApp: installed languages, the language choice and the string table.
#include "core/gameapp.h"
#include "qel2/error.h"
#include "qel2/file.h"
#include "qel2/trace.h"
#include "core/stringtable.h"

using Qel::Hash;
using Qel::List;
using Qel::SmartPtr;
using Qel::String;

String GameApp::getLanguageArg() {
  QTRACE();
  List<String> args = getArgs();
  for (int i = 0; i < args.size(); ++i)
    if (args[i] == "--lang") return i + 1 < args.size() ? args[i + 1] : String("en");
  return String("en");
}

Hash<String, List<String>> GameApp::findInstalledLanguages(const List<String>& packs, const char* defaultLanguage,
                                                            bool keepIncomplete) {
  QTRACE();
  // Maps each language to a list with one slot per pack, at the pack's index in packs; an empty
  // slot means no file was found.
  Hash<String, List<String>> installed(97);
  SmartPtr<Qel::Directory> folder(new Qel::Directory("."));
  List<SmartPtr<Qel::DirEntry>> entries = folder->getEntries();
  for (int e = 0; e < entries.size(); ++e) {
    const String& entryName = entries[e]->getName();
    // "Main_DE.dat" becomes "main_de" and so language "de"; "main.dat" has no underscore and
    // counts as the default language.
    String base = entryName.replace(".dat", "").lower();
    int underscore = base.findChar('_');
    String language = underscore >= 0 ? base.mid(underscore + 1) : String(defaultLanguage);
    for (int p = 0; p < packs.size(); ++p) {
      const String& pack = packs[p];
      // The name only has to begin with the pack, and the first match wins: with "main" listed
      // before "mainmenu", "mainmenu_de" goes to "main". The name is lower-cased by now, so packs
      // must be given in lower case.
      if (base.left(pack.length()) != pack) continue;
      if (!installed.hasKey(language)) {
        List<String> files;
        for (int k = 0; k < packs.size(); ++k) files.add(String());
        installed.set(language, files);
      }
      installed.get(language).set(p, entryName);
      break;
    }
  }
  if (!keepIncomplete) {
    // Walks a separate list of the keys, because entries are removed on the way.
    List<String> languages = installed.getKeys();
    for (int i = 0; i < languages.size(); ++i) {
      const List<String>& files = installed.get(languages[i]);
      if (files.indexOf(String()) >= 0) installed.remove(languages[i]);
    }
  }
  return installed;
}

String GameApp::chooseLanguage(const Hash<String, List<String>>& installed, const List<String>& preferences) {
  QTRACE();
  // The order of the preferences decides, not that of the installed languages.
  for (int i = 0; i < preferences.size(); ++i)
    if (installed.hasKey(preferences[i])) return preferences[i];
  List<String> codes = installed.getKeys();
  if (codes.isEmpty()) return String();
  return codes[0];
}

List<String> GameApp::selectLanguage(const List<String>& packs, const List<String>& preferences,
                                     const char* defaultLanguage) {
  QTRACE();
  Hash<String, List<String>> installed = findInstalledLanguages(packs, defaultLanguage, false);
  List<String> wanted = preferences;
  // The command line counts only when the caller has no preferences.
  if (wanted.isEmpty()) wanted.add(getLanguageArg());
  String choice = chooseLanguage(installed, wanted);
  // Incomplete languages were dropped above, so this is also raised when every language lacks a
  // pack.
  if (choice.length() == 0) QTHROW(Qel::FatalErrorException, "No installed languages found");
  m_sLanguage = choice.lower();
  // Looked up by the unchanged choice, since a key taken from defaultLanguage need not be lower
  // case. File names come in the order of packs.
  return installed.get(choice);
}

void GameApp::loadStringTable(const char* name) {
  QTRACE();
  Qel::TraceFrame::setNote(name);
  SmartPtr<Qel::Resource> resource = getResource(name);
  String text = resource->toString();
  String sName(name);
  // The ending is compared in lower case, so "Strings.XML" is read as XML too; any other name is
  // read as text.
  if (sName.right(4).lower() == ".xml")
    loadStringTableXml(text.getChars(), m_hStrings, name);
  else
    loadStringTableText(text.getChars(), m_hStrings, name);
}

const char* GameApp::getString(const char* key) {
  QTRACE();
  String k = String(key).upper();
  if (!m_hStrings.hasKey(k)) return key;
  // Points into the table's own string, so it must not be kept beyond a change of that entry.
  return m_hStrings.get(k).getChars();
}

bool GameApp::hasString(const char* key) {
  QTRACE();
  // Upper-cased as in getString, so both agree on which keys exist.
  return m_hStrings.hasKey(String(key).upper());
}
