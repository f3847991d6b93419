// SPDX-License-Identifier: MIT
// The scenery's classes that a scene may name.
#pragma once

namespace platform {

void registerSceneryClasses();

}  // namespace platform
