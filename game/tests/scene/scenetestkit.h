// Scene play under test: the game over the dialog packs with the scene
// pictures, scripts written by the tests, a recording mode beneath the
// scene standing for the case map, and frames on the fake clock.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "failurekit.h"
#include "dialogtestkit.h"
#include "hmdialog.h"
#include "hmprofile.h"
#include "imagetestutil.h"
#include "scene/scenemode.h"

namespace scenetest {

using Qel::List;
using Qel::SmartPtr;
using Qel::String;

inline std::string join(const List<String>& tokens) { return tokens.join(" ").getChars(); }

using failurekit::failure;

// The mode beneath the scene: records the result code it sees on
// becoming top again.
class MapStandIn : public GameMode {
 public:
  void onBecomeTop() override {
    if (HMProfile* p = getCurrentProfile()) codes.push_back(p->getSceneResultCode());
  }
  std::vector<int> codes;
};

// The scene with its fields open to the tests and its commands recorded.
class SceneAccess : public SceneMode {
 public:
  explicit SceneAccess(const char* file) : SceneMode(file) {}
  using HiddenObjectCore::m_hInventory;
  using HiddenObjectCore::m_lConditions;
  using HiddenObjectCore::m_lGlobalConditions;
  using HiddenObjectCore::m_lQueue;
  using HiddenObjectCore::m_pProcessingItem;
  using SceneMode::m_bChainedDialog;
  using SceneMode::m_bCloseBlocked;
  using SceneMode::m_bFadeDark;
  using SceneMode::m_bHasHole;
  using SceneMode::m_bQueueAddedInvItems;
  using SceneMode::m_bTipsDisabled;
  using SceneMode::m_hFoundEvents;
  using SceneMode::m_lObjectSets;
  using SceneMode::m_lTasklines;
  using SceneMode::m_nEndSoundState;
  using SceneMode::m_nFlickerStep;
  using SceneMode::m_nPendingFoundEvents;
  using SceneMode::m_nSceneType;
  using SceneMode::m_pArchivesTimer;
  using SceneMode::m_pCloseButton;
  using SceneMode::m_pDelayTimer;
  using SceneMode::m_pDimmer;
  using SceneMode::m_pFrameSprite;
  using SceneMode::m_pMessageBack;
  using SceneMode::m_pMessageLabel;
  using SceneMode::m_pOverlay;
  using SceneMode::m_pOverlay2;
  using SceneMode::m_pPopupCloseTimer;
  using SceneMode::m_pPopupOpenTimer;
  using SceneMode::m_sHoleRectFile;
  using SceneMode::m_sObjectSet;
  using HiddenObjectCore::m_hInventoryCounts;
  using HiddenObjectCore::m_lClickTimes;
  using SceneMode::m_bBusy;
  using SceneMode::m_lQueuedIncItems;
  using SceneMode::m_lQueuedInvItems;
  using SceneMode::m_pPenaltyEmitter;
  using SceneMode::m_pPenaltyTimer;
  using SceneMode::m_fHintPercentage;

  std::vector<std::string> calls;
  void doCommand(SmartPtr<HOItem> item, List<String> tokens) override {
    calls.push_back("do " + join(tokens));
    SceneMode::doCommand(item, tokens);
  }
  void finishCommand(SmartPtr<HOItem> item, List<String> tokens) override {
    calls.push_back("finish " + join(tokens));
    SceneMode::finishCommand(item, tokens);
  }
  std::vector<std::string> takeCalls() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }
  // The core's reader over a line, as the scene file hands it.
  bool line(const std::string& text) {
    List<String> tokens = String(text.c_str()).split(" ");
    HOLoadCtx ctx;
    return processLine(&ctx, tokens, nullptr);
  }
  SmartPtr<HOItem> item(const char* name) { return getItem(name); }
};

// Pictures of the scene scripts: a 1024 x 768 background, items that the
// tests click, the close-up frame and close button.
inline gametest::Files scenePictures() {
  gametest::Files files;
  auto solid = [&](const char* name, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    files[std::string(name) + ".png"] = imagetest::makePng(w, h, 6, imagetest::solid(Color(r, g, b, 255)));
  };
  solid("bg", 1024, 768, 20, 40, 60);
  solid("bg_small", 400, 600, 60, 40, 20);
  solid("closeup_bg", 600, 400, 200, 180, 40);
  for (const char* item : {"keya_f", "keyb_f", "coin_f", "door", "chest", "coin", "lamp", "overlay_img", "hole_img", "pic"})
    solid(item, 40, 30, 180, 30, 30);
  solid("interface_zoomin_frame", 1044, 786, 90, 90, 90);
  for (const char* b : {"interface_zoomin_close_normal", "interface_zoomin_close_pressed",
                        "interface_zoomin_close_highlight"})
    solid(b, 30, 30, 250, 0, 0);
  return files;
}

class SceneTest : public dialogtest::DialogTest {
 protected:
  // The game started with the scripts; the first case current; the map
  // stand-in on the stack.
  void begin(const gametest::Files& scripts) {
    gametest::Files files = scenePictures();
    for (const auto& [name, text] : scripts) files[name] = text;
    files["nontranslated.txt"] = "VERSION test\nD01 ann|Hello there\nD02 bob|Again\nEV1 ann|Found it\nc01_04c_d04 ann|Lights\nc01_04c_d05 bob|Laugh\n";
    start(files);
    // A player past the tutorial's start: asked about tips, the start tips
    // seen, the other tips on.
    profile->setTipsAsked(true);
    profile->getTipManager()->setTipShown("TutorialStart", true);
    profile->getTipManager()->setTipShown("TutorialStart2", true);
    profile->setCurrentCase(profile->getCases()[1]);
    map = new MapStandIn();
    app->pushMode(map);
    map->codes.clear();
  }
  SceneAccess* enter(const char* file) {
    auto* mode = new SceneAccess(file);
    app->pushMode(mode);
    return mode;
  }
  SceneAccess* top() { return dynamic_cast<SceneAccess*>(app->getTopMode()); }
  SceneMode* topScene() { return dynamic_cast<SceneMode*>(app->getTopMode()); }
  Case* theCase() { return profile->getCurrentCase().get(); }
  HMSceneData* record(const char* name) {
    return theCase()->getSceneTable().hasKey(name) ? theCase()->getSceneTable().get(name).get() : nullptr;
  }
  std::string log() { return TempHome::read(home / "test.log"); }
  // Clicks the dialog on top until it closes (at most n frames).
  void closeDialog(SceneMode* scene, int n = 200) {
    for (int i = 0; i < n && scene->getDialog(); ++i) {
      if (scene->getDialog()->isReady()) {
        app->platform->pushMouseButtonDown(1, 500, 400);
        app->platform->pushMouseButtonUp(1, 500, 400);
      }
      frame(20);
    }
  }

  MapStandIn* map = nullptr;  // owned by the app
};

}  // namespace scenetest
