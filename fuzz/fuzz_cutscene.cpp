// Timeline cutscenes: the input is a scene file ("scene.xml") and the files
// it may name ("== NAME" lines, enginekit.h). A player reads it into a tree
// and a scene and plays it in clock steps, asking for the next pause point
// now and then, and is skipped if it has not ended. Reading errors are the
// scene reader's and the resource loaders' exceptions; anything else, and a
// player that does not end, is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cutscenefuzzkit.h"
#include "screens/cutsceneplayer.h"

namespace {

// Emitters whose frames would only measure the machine.
bool worthPlaying(CutscenePlayer* player) {
  const Qel::List<Qel::SmartPtr<CSTimeline>>& timelines = player->getScene()->getTimelines();
  for (int i = 0; i < timelines.size(); ++i) {
    CSEmitterTimeline* t = dynamic_cast<CSEmitterTimeline*>(timelines.get(i).get());
    if (!t) continue;
    ParticleEmitter* e = t->getEmitter().get();
    if (e->getMaxParticles() > 200 || e->getMinParticles() > 200 || e->getTypeCount() > 16) return false;
  }
  return timelines.size() <= 64;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<fuzz::File> files = fuzz::splitFiles(data, size, "scene.xml");
  if (!cutscenefuzz::useFiles(files)) return 0;
  GameApp* app = fuzz::app();
  CutscenePlayer* player = new CutscenePlayer("scene.xml");
  try {
    app->pushMode(player);
    if (cutscenefuzz::onStack(player) && worthPlaying(player)) {
      for (int i = 0; i < 40 && cutscenefuzz::onStack(player); ++i) {
        if (i % 7 == 3) player->onCallback(CutscenePlayer::CB_NEXT, 0);
        app->update(i % 5 == 4 ? 0.5f : 0.1f);
      }
    }
    if (cutscenefuzz::onStack(player)) player->onCallback(CutscenePlayer::CB_SKIP, 0);
    if (cutscenefuzz::onStack(player)) __builtin_trap();
  } catch (const Qel::Exception& e) {
    if (!cutscenefuzz::expected(e)) __builtin_trap();
  }
  cutscenefuzz::dropMode(player);
  return 0;
}
