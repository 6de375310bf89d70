#include "hmtipmanager.h"

#include "qel2/trace.h"

HMTipManager::HMTipManager() {}

HMTipManager::HMTipManager(const HMTipManager& other) : TipManager() { m_lShownTips = other.m_lShownTips; }

HMTipManager::~HMTipManager() {}

QEL_DEFINE_STREAMED_CLASS(HMTipManager)
