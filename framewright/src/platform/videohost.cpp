#include "platform/videohost.h"

IVideoHost::~IVideoHost() {}
