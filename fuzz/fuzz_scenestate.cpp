// The game's part of a saved scene state: the input is read as the part
// that follows the core's part of the fixture scene (scenestatefixture.h),
// into the fixture freshly loaded; a scene that reads whole then shows its
// labels and runs its ghosts as a restored scene does. A damaged part is
// the stream's format error or a fatal error or assertion; anything else
// is a finding.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "qel2/error.h"
#include "scenestatefixture.h"

namespace {

// Reads never come short, as the scene's own reader.
class WholeReader : public Qel::MemStream {
 public:
  WholeReader(const void* bytes, int count) : Qel::MemStream(bytes, count) {}
  int read(int size, void* buffer) override {
    int got = Qel::MemStream::read(size, buffer);
    if (got < size) QTHROW(Qel::BadStreamFormatException, "Saved state ends early");
    return got;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = fuzz::sceneStatePrefix() + std::string(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<fuzz::StateSceneMode> scene(new fuzz::StateSceneMode());
  scene->prepare();
  try {
    WholeReader view(bytes.data(), static_cast<int>(bytes.size()));
    Qel::ObjectStreamer in(&view, false);
    scene->persistFrom(in);
    scene->resume();
  } catch (const Qel::BadStreamFormatException&) {
  } catch (const Qel::FatalErrorException&) {
  } catch (const Qel::AssertFailException&) {
  }
  return 0;
}
