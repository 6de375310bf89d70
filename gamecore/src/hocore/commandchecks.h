// Checks of a scene script's "Do" commands made when the script is read, so
// that a slip is a script error rather than a hang or a failure in play.
#pragma once

#include <qel2/list.h>
#include <qel2/str.h>

namespace hocommands {

// Refuses a command whose numbers are out of their bounds (as read, and
// again after its words were substituted).
void checkNumbers(const Qel::List<Qel::String>& command);
// Refuses a "startminigame" of a tree puzzle whose tree file is missing,
// naming the tree and the item or group that asks for it.
void checkPuzzleTree(const Qel::List<Qel::String>& command, const Qel::String& asker);

}  // namespace hocommands
