// The game's three profile dialogs.
#pragma once

#include "hmcreateprofiledialog.h"
#include "hmdeleteprofiledialog.h"
#include "hmselectprofiledialog.h"
