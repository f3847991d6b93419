// SPDX-License-Identifier: MIT
// The splash's progress display that loads nothing: it stays on "DONE!" until its scene goes.
#pragma once

#include "frontend/progress_display.h"

class Loading2 : public ProgressDisplay {};
