// Seeds of the game's fuzz targets, written by the game's own writers: the
// profile store's stored bytes of new and played profiles, journal scripts
// and dialogue texts.
#include <memory>
#include <string>

#include "core/gameapp.h"
#include "enginekit.h"
#include "gameseeds.h"
#include "hmprofile.h"
#include "hmtipmanager.h"
#include "qel2/memstream.h"
#include "scenestatefixture.h"

namespace fuzz {

namespace {

// The stored bytes the store leaves in the configuration.
std::string storedBytes() {
  // Reads what the last saveProfiles() left, so call it after saving. The configuration holds
  // escaped text; the returned string holds the raw bytes, zeros included, and the unique_ptr
  // frees the stream.
  std::unique_ptr<Qel::MemStream> bytes(
      Qel::unescapeToMemStream(app()->getConfig(ProfileManager::CONFIG_KEY).getChars()));
  return std::string(reinterpret_cast<const char*>(bytes->getData()), static_cast<size_t>(bytes->size()));
}

}  // namespace

void writeGameSeeds(SaveFn save) {
  GameApp* a = app();
  // main() runs the engine's seeds first, and these leave their own profiles under this key.
  // Without the reset, the new profile would not start from an empty store.
  a->setConfig(ProfileManager::CONFIG_KEY, "");
  {
    HMProfileManager profiles;
    profiles.createProfile("Ann");
    profiles.saveProfiles();
  }
  save("profile", "new-profile", storedBytes());

  {
    HMProfileManager profiles;
    HMProfile* bea = profiles.createProfile("Bea");
    Qel::SmartPtr<Case> first = bea->getCases()[1];
    first->setState(Case::STARTED);
    // This scene has its fields filled in, while c01_02a.hos below gets a default-constructed one,
    // so the stored bytes hold both a played and an untouched scene.
    Qel::SmartPtr<HMSceneData> hall(new HMSceneData());
    hall->setStored(true);
    hall->setState("items=3;found=lamp,key");
    hall->setCompleted(true);
    Qel::SmartPtr<HMSceneData> shared(new HMSceneData());
    shared->setState("inventory=rope");
    first->getSceneTable().set("c01_01a.hos", hall);
    first->getSceneTable().set("c01_02a.hos", Qel::SmartPtr<HMSceneData>(new HMSceneData()));
    first->setSharedSceneData(shared);
    first->setStage(2);
    // The flags hold both values, and c01_03a.hos has a flag without an entry in the scene table.
    first->getSceneFlags().set("c01_01a.hos", true);
    first->getSceneFlags().set("c01_03a.hos", false);
    first->setCurrentScene("c01_02a.hos");
    first->getJournalPages().add("page1");
    bea->getCases()[2]->setState(Case::COMPLETED_CLEARED);
    bea->setCaseNumber(1);
    bea->setExpertMode(true);
    bea->getTipManager()->setTipShown("inventory_tip", true);
    bea->getTipManager()->setTipShown("map_tip", true);
    bea->setTipsAsked(true);
    bea->setDialogueD04Played(true);
    profiles.createProfile("Cy")->setTipsEnabled(false);
    // Comes after the last change to Bea and Cy, because storedBytes() sees what was saved and not
    // the live objects.
    profiles.saveProfiles();
  }
  save("profile", "played-profiles", storedBytes());
  // Empties the key again, so that the seeds made after this do not start with these profiles.
  a->setConfig(ProfileManager::CONFIG_KEY, "");

  // Map scripts: every keyword and scene kind, with the pictures they name.
  save("mapscript", "stages",
       joinFiles({{"c01_map.txt",
                   "BtnMenu menu\nBackground bg\nstageset hidden\nscene ho c01_01a.hos 100 200 Mill loc\n"
                   "scene ho c01_02.hos 300 200 Chapel\nnotstarting\nscene dummy dum\n"
                   "stageset hiddenalone\nBackground bg\nBtnMenu menu\nscene cinematic cut.xml\n"
                   "scene rtcutscene rt.txt\nstagepush\nscene ho c01_05.hos 10 10 Well\n"},
                  {"menu.png", "picture 8 8"}, {"bg.png", "picture 16 16"}, {"loc.png", "picture 8 8"},
                  {"loc_p.png", "picture 8 8"}, {"loc_h.png", "picture 8 8"}, {"dum.png", "picture 8 8"},
                  {"dum_pressed.png", "picture 8 8"}}));
  // The call @place a.hos 1 expands to scene ho a.hos 1 5 Label. The scene in more.txt has a file
  // name but no position or label.
  save("mapscript", "template", joinFiles({{"c01_map.txt",
                                            "DefTemplate place\nscene ho $1 $2 5 Label\nEndTemplate\n"
                                            "stageset\n@place a.hos 1\n@place b.hos 2\nInclude more.txt\n"},
                                           {"more.txt", "stageset\nscene ho c.hos\n"}}));
  save("journal", "pages", "page First\nimage page_a\npage second\nimage page_a\nimage page_b\n");
  // Here a template is called by its bare name: pic a expands to image a.
  save("journal", "template",
       "template pic\nimage $1\nend\npage One\npic a\npic b\n== more.txt\npage two\nimage c\n");
  // An image comes before the first page, and two page names differ in letter case alone.
  save("journal", "errors", "image outside\npage A\npage a\n");
  // The first byte: bit 0 timed, bit 1 an item picture.
  {
    std::vector<std::string> moments = sceneStateMoments();
    for (size_t i = 0; i < moments.size(); ++i) save("scenestate", ("moment" + std::to_string(i)).c_str(), moments[i]);
  }
  save("hmdialog", "four-lines", std::string("\x00") + "ann|One%bob|Two%ann|Three%none|Four");
  // Both bits are set, so this one is timed and has an item picture; the field between the two
  // bars is empty. The next seed is the flag byte alone, without any lines.
  save("hmdialog", "timed-item", std::string("\x03") + "ann||With the key");
  save("hmdialog", "item-only", std::string("\x02"));
  save("hmdialog", "malformed", std::string("\x01") + "ann|ok%just words");
}

}  // namespace fuzz
