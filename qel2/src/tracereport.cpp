/*
 * Formats an exception and a stack snapshot as text for a report.
 */
#include "qel2/tracereport.h"

namespace Qel {

String formatErrorLine(const Exception& e) {
  String line("Error : ");
  line += e.getMessage();
  line += " [";
  line += e.getFile();
  line += String::format(":%d]\n", e.getLine());
  return line;
}

// The prefix heads each entry, and a null snapshot yields a single line saying so.
String formatStackTrace(const TraceSnapshot* snapshot, const char* prefix) {
  String out;
  if (!snapshot) {
    out += prefix;
    out += "----- Stack trace not available -----\n";
    return out;
  }
  out += prefix;
  out += "----- Stack trace -----\n";
  for (int i = 0; i < snapshot->count; ++i) {
    out += prefix;
    // Numbers count down to 0 at the innermost frame, which comes last: three entries are labelled
    // [02], [01], [00].
    out += String::format("[%02d] ", snapshot->count - 1 - i);
    out += snapshot->getName(i);
    out += " [";
    out += snapshot->files[i];
    out += String::format(" %d]", snapshot->lines[i]);
    if (snapshot->notes[i] && snapshot->notes[i][0]) {
      out += " - ";
      out += snapshot->notes[i];
    }
    out += "\n";
  }
  return out;
}

}  // namespace Qel
