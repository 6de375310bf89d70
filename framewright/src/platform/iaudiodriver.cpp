/*
 * Gives the audio interfaces their non-pure members; the default update plays nothing.
 */
#include "platform/iaudiodriver.h"

#include "qel2/trace.h"

Sample::Sample(const char* name) : m_sName(name) { QTRACE(); }

Sample::~Sample() {}

Music::~Music() {}

IAudioDriver::~IAudioDriver() {}

void IAudioDriver::update(float) { QTRACE(); }
