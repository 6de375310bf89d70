// The game's stored profiles: the input is the profile store's stored bytes
// (escaped here into their setting) holding HMProfile records with their
// cases, scene records and tip managers. The store lets nothing escape: bad
// data gives no profiles. Every profile that loads is complete (its tip
// manager, cases 1 and 2) and survives a save and a load unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/gameapp.h"
#include "core/profilemanager.h"
#include "enginekit.h"
#include "hmprofile.h"
#include "hmtipmanager.h"
#include "qel2/memstream.h"

namespace {

std::string describeScene(const Qel::SmartPtr<HMSceneData>& scene) {
  if (!scene) return "-";
  return std::string(scene->isStored() ? "s" : "") + (scene->isCompleted() ? "c" : "") +
         (scene->isClosed() ? "x" : "") + ":" + scene->getState().getChars();
}

std::string describeCase(const Qel::SmartPtr<Case>& c) {
  if (!c) return "null";
  std::string out = std::to_string(c->getState()) + "/" + std::to_string(c->getStage()) + "/" +
                    c->getCurrentScene().getChars() + "/" + describeScene(c->getSharedSceneData());
  Qel::List<Qel::String> keys = c->getSceneTable().getKeys();
  for (int i = 0; i < keys.size(); ++i)
    out += std::string(" ") + keys[i].getChars() + "=" + describeScene(c->getSceneTable().get(keys[i]));
  keys = c->getSceneFlags().getKeys();
  for (int i = 0; i < keys.size(); ++i)
    out += std::string(" ") + keys[i].getChars() + (c->getSceneFlags().get(keys[i]) ? "+" : "-");
  for (int i = 0; i < c->getJournalPages().size(); ++i) out += std::string(" p:") + c->getJournalPages()[i].getChars();
  return out;
}

std::vector<std::string> describe(HMProfileManager& profiles) {
  std::vector<std::string> out;
  Qel::List<Qel::String> keys = profiles.getProfileNames();
  for (int i = 0; i < keys.size(); ++i) {
    HMProfile* p = profiles.getProfile(keys[i].getChars());
    // A loaded profile is always complete.
    if (!p->getTipManager() || p->getCases().size() < 3 || !p->getCases()[1] || !p->getCases()[2]) __builtin_trap();
    std::string s = std::string(p->getName().getChars()) + "|" + std::to_string(p->getCaseNumber()) + "|" +
                    (p->isExpertMode() ? "e" : "") + (p->isFirstSceneStarted() ? "f" : "") +
                    (p->areTipsAsked() ? "a" : "") + (p->areTipsEnabled() ? "t" : "") +
                    (p->isDialogueD04Played() ? "4" : "") + (p->isDialogueD05Played() ? "5" : "");
    for (int c = 0; c < p->getCases().size(); ++c) s += "|" + describeCase(p->getCases()[c]);
    const Qel::List<Qel::String>& tips = p->getTipManager()->getShownTips();
    for (int t = 0; t < tips.size(); ++t) s += std::string("|tip:") + tips[t].getChars();
    out.push_back(s);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GameApp* app = fuzz::app();
  app->setConfig(ProfileManager::CONFIG_KEY, Qel::escapeBytes(data, static_cast<int>(size)).getChars());
  std::vector<std::string> loaded;
  {
    HMProfileManager profiles;
    profiles.loadProfiles();
    loaded = describe(profiles);
    if (profiles.isStoredDataUnreadable()) {
      if (!loaded.empty()) __builtin_trap();
      return 0;
    }
  }  // saved here
  HMProfileManager again;
  again.loadProfiles();
  if (again.isStoredDataUnreadable() || describe(again) != loaded) __builtin_trap();
  return 0;
}
