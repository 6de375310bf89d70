// The game's options screen and pause menu, opened from the menus, the case
// map and the scenes.
#pragma once

class GameMode;

void openOptionsDialog();
void openInGameMenu(GameMode* owner);
