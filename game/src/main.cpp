// The program hollowmere.
#include <malloc.h>
#include "gamemain.h"

int main(int argc, char** argv) {
  // Set before any thread starts: the workers and the audio thread share a
  // second heap arena instead of one each. The trim and mmap thresholds
  // stay dynamic: a fixed low threshold gave every picture buffer fresh
  // pages and made the launch slower by a tenth of a second.
  mallopt(M_ARENA_MAX, 2);
  return runGameProcess(argc, argv);
}
