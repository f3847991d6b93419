// SPDX-License-Identifier: MIT
// Which saved keys only grow and which one is a purse, so that a save read late (another
// program held it at start) is merged without losing the progress of either side.
#pragma once

#include <string_view>

#include "platform/save/save_merge.h"

platform::SaveKeyKind saveKeyKind(std::string_view key);
