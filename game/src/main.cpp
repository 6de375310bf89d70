// The program hollowmere.
#include "gamemain.h"

int main(int argc, char** argv) { return runGameProcess(argc, argv); }
