/*
 * Gives the otherwise abstract event interface its out-of-line destructor.
 */
#include "platform/platformeventtarget.h"

IPlatformEventTarget::~IPlatformEventTarget() {}
