#include "hmstage.h"

#include "ui/button.h"
#include "ui/textarea.h"

HMScene::HMScene() {}
HMScene::~HMScene() {}

HMStage::HMStage() {}
HMStage::~HMStage() {}

Arrow::Arrow(const Point& position, float angle) : m_position(position), m_fAngle(angle) {}
Arrow::~Arrow() {}
