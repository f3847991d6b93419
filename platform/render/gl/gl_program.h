// SPDX-License-Identifier: MIT
// Compiling and linking GLSL programs; a failure comes back with the driver's log.
#pragma once

#include <string>

namespace platform::gl {

// The program's name, or 0 with `error` holding which shader failed and the driver's log.
unsigned buildProgram(const char* name, const char* vertex, const char* fragment,
                      std::string& error);

}  // namespace platform::gl
