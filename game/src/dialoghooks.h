// The game's options screen and pause menu, opened from the menus, the case
// map and the scenes (defined with the application object).
#pragma once

#include "hmapp.h"
