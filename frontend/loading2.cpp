// SPDX-License-Identifier: MIT
// Registration only: the display itself is ProgressDisplay.
#include "frontend/loading2.h"

STUNTDRIVE_REFLECT(Loading2) { ProgressDisplay::reflectFields(r); }
