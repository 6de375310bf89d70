// Text forms of an exception report and of a call-trace snapshot, as the
// program's handlers write them to the log.
#pragma once

#include "qel2/error.h"
#include "qel2/str.h"

namespace Qel {

// "Error : <message> [<file>:<line>]\n"
String formatErrorLine(const Exception& e);

// One line per frame, outermost first, each "<prefix>[NN] name [file line]"
// with " - note" when the note is set; NN counts down to 00. A null snapshot
// gives "<prefix>----- Stack trace not available -----\n".
String formatStackTrace(const TraceSnapshot* snapshot, const char* prefix);

}  // namespace Qel
