/*
 * Defines constructors and destructors where the smart pointers' target types are complete.
 */
#include "hmstage.h"

#include "anim/particle.h"
#include "graphics/sprite.h"
#include "ui/button.h"
#include "ui/textarea.h"

HMScene::HMScene() {}
HMScene::~HMScene() {}

HMStage::HMStage() {}
HMStage::~HMStage() {}

