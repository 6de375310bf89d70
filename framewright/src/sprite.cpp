/*
 * Defines the sprite's destructor, which has nothing of its own to release.
 */
#include "sprite.h"

Sprite::~Sprite() {}
