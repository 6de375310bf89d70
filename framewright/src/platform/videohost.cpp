/*
 * Gives the video host interface its destructor and a default answer.
 */
#include "platform/videohost.h"

IVideoHost::~IVideoHost() {}

bool IVideoHost::getArgumentAfter(const char*, int, std::string&) { return false; }
