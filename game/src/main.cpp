// The program hollowmere.
#include <malloc.h>
#include "gamemain.h"

int main(int argc, char** argv) {
  // Set before any thread starts: the workers and the audio thread share a
  // second heap arena instead of one each, and free memory at the heap's top
  // goes back to the system past 128 KB rather than past a threshold that
  // grows with each large block freed.
  mallopt(M_ARENA_MAX, 2);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  return runGameProcess(argc, argv);
}
