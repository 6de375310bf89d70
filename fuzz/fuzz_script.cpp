// Line scripts: the input is a script ("main.txt") and the files it may
// include or name ("== NAME" lines, enginekit.h). A reader with the typed
// getters as commands reads it twice, without and with a context of the
// caller's; a "pause" command pauses the read, which is then resumed line
// by line. Script errors are the reader's fatal errors and assertions, and a
// missing include the resource lookup's error; anything else is a finding.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/gameapp.h"
#include "core/scriptreader.h"
#include "enginekit.h"
#include "qel2/error.h"

namespace {

class FuzzReader : public ScriptReader {
 public:
  bool processLine(ScriptReaderContext* context, Qel::List<Qel::String>& tokens,
                   Qel::TokenFileReader* reader) override {
    m_iSRToken = 1;
    if (context && notNULL(context->m_pSRTemplate)) return ScriptReader::processLine(context, tokens, reader);
    ++lines;
    Qel::String command = getString(tokens, 0, true);
    if (command == "int") {
      (void)getInt(tokens);
    } else if (command == "float") {
      (void)getFloat(tokens);
    } else if (command == "bool") {
      (void)getBool(tokens);
    } else if (command == "point") {
      (void)getPoint(tokens);
    } else if (command == "rect") {
      Rect r = getRect(tokens);
      if (r.left > r.right || r.top > r.bottom) __builtin_trap();
    } else if (command == "string") {
      (void)getString(tokens, -1, true);
    } else if (command == "rest") {
      (void)getRestOfLine(tokens, 1);
    } else if (command == "grid") {
      (void)getGrid(tokens);
    } else if (command == "image") {
      Qel::SmartPtr<Image> image = getImage(tokens);
      if (!image) __builtin_trap();
    } else if (command == "strict") {
      setStrict(getBool(tokens));
    } else if (command == "pause") {
      pause(reader, context);
    } else {
      return ScriptReader::processLine(context, tokens, reader);
    }
    return true;
  }

  void onReadDone() override {
    if (done) __builtin_trap();  // once per read
    done = true;
  }

  int lines = 0;
  bool done = false;
};

void readOnce(bool ownContext) {
  std::unique_ptr<ScriptReaderContext> context(ownContext ? new ScriptReaderContext() : nullptr);
  FuzzReader reader;
  try {
    reader.readScript("main.txt", context.get());
    // Every resume reads at least one line before the next pause.
    for (int resumes = 0; reader.isPaused(); ++resumes) {
      if (resumes > reader.lines) __builtin_trap();
      reader.resume();
    }
    if (!reader.done) __builtin_trap();
  } catch (const Qel::FatalErrorException&) {
  } catch (const Qel::AssertFailException&) {
  } catch (const Qel::ResourceException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<fuzz::File> files = fuzz::splitFiles(data, size, "main.txt");
  if (!fuzz::useFiles(files)) return 0;
  readOnce(false);
  readOnce(true);
  return 0;
}
