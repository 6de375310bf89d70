// The soundtrack script: the input is the script ("soundtrack.txt") and the
// files it names ("== NAME" lines, enginekit.h; a file of a name makes that
// music or sample exist). After the read, every context is made current in
// turn and the soundtrack runs for a few frames. Script errors are the
// reader's fatal errors and assertions and the missing include's resource
// error; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/gameapp.h"
#include "enginekit.h"
#include "platform/soundtrackmanager.h"
#include "qel2/error.h"
#include "qel2/random.h"

namespace {

constexpr int kMaxContexts = 8;
constexpr int kFrames = 12;

uint32_t fixedSeed() { return 20240607; }

class FuzzSoundtrack : public SoundtrackManager {
 public:
  Qel::List<Qel::String> contextNames() const { return m_hContexts.getKeys(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<fuzz::File> files = fuzz::splitFiles(data, size, "soundtrack.txt");
  if (!fuzz::useFiles(files)) return 0;
  Qel::Random::setSeedSource(fixedSeed);
  FuzzSoundtrack soundtrack;
  try {
    soundtrack.readScript("soundtrack.txt", nullptr);
  } catch (const Qel::FatalErrorException&) {
    return 0;
  } catch (const Qel::AssertFailException&) {
    return 0;
  } catch (const Qel::ResourceException&) {
    return 0;
  }
  // The read leaves no context current.
  if (soundtrack.getCurrentContext() != nullptr) __builtin_trap();
  Qel::List<Qel::String> names = soundtrack.contextNames();
  for (int i = 0; i < names.size() && i < kMaxContexts; ++i) {
    soundtrack.setContext(names[i].getChars(), i % 3);
    for (int frame = 0; frame < kFrames; ++frame) soundtrack.update(0.75f);
  }
  soundtrack.stop();
  return 0;
}
