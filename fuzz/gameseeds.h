// The game targets' seeds (make_game_seeds.cpp), written through save.
#pragma once

#include "engineseeds.h"

namespace fuzz {

void writeGameSeeds(SaveFn save);

}  // namespace fuzz
