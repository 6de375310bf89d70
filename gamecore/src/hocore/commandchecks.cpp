/*
 * Two checks of a single command, given as a list of words with the verb first. The number check
 * chooses the operand positions by the verb and holds each number there to its limits. The tree
 * check asks the application whether the puzzle's resource exists. Commands of other verbs pass
 * through both untouched.
 */
#include "hocore/commandchecks.h"

#include "core/contentlimits.h"
#include "core/gameapp.h"
#include "hocore/hiddenobjectcore.h"
#include "qel2/error.h"

using Qel::List;
using Qel::String;

namespace hocommands {

void checkNumbers(const List<String>& command) {
  using namespace ContentLimits;
  if (command.isEmpty()) return;
  String verb = command[0].lower();
  const char* what = verb.getChars();
  auto seconds = [&](int i) {
    // An operand that is absent is passed over: a "slideitem" of four words has words 2 and 3
    // checked as coordinates and no time.
    if (i < command.size()) checkedFloat(command[i], 0.0f, MAX_SECONDS, what);
  };
  auto coordinate = [&](int i) {
    if (i < command.size()) checkedInt(command[i], -MAX_COORDINATE, MAX_COORDINATE, what);
  };
  auto layer = [&](int i) {
    const int most = HiddenObjectCore::MAX_SCRIPT_LAYER;
    if (i < command.size()) checkedInt(command[i], -most, most, what);
  };
  if (verb == "wait") {
    seconds(1);
  } else if (verb == "slideitem") {
    coordinate(2);
    coordinate(3);
    seconds(4);
  } else if (verb == "emitteronce") {
    coordinate(2);
    coordinate(3);
    layer(4);
    // The lower bound is -1 here, so a count of -1 is accepted as well as 0 and up.
    if (command.size() > 5) checkedInt(command[5], -1, MAX_PARTICLES, what);
  } else if (verb == "addparticleemitter") {
    coordinate(2);
    coordinate(3);
    layer(4);
    if (command.size() > 6) checkedInt(command[6], 0, static_cast<int>(MAX_SECONDS), what);
  } else if (verb == "additememitter") {
    layer(3);
    if (command.size() > 5) checkedInt(command[5], 0, static_cast<int>(MAX_SECONDS), what);
  } else if (verb == "playrandomsample") {
    seconds(2);
    seconds(3);
  }
}

void checkPuzzleTree(const List<String>& command, const String& asker) {
  if (command.size() < 3 || command[0].lower() != "startminigame" || command[1].lower() != "puzzle") return;
  // With exactly three words the tree is word 2; with four or more it is word 3.
  const String& tree = command.size() > 3 ? command[3] : command[2];
  // A name still to be substituted is known only when the command runs.
  if (tree.findChar('$') >= 0 || GameApp::getInstance()->hasResource(tree.getChars())) return;
  QTHROWF(Qel::FatalErrorException, "StartMiniGame: puzzle tree '%s' asked for by '%s' not found", tree.getChars(),
          asker.getChars());
}

}  // namespace hocommands
