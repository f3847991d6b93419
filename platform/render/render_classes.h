// SPDX-License-Identifier: MIT
// The classes of this folder that a scene file may name.
#pragma once

namespace platform {
void registerRenderClasses();
}  // namespace platform
