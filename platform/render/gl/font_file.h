// SPDX-License-Identifier: MIT
// Finding the font the UI is drawn with: through fontconfig, so it is wherever the system keeps
// its fonts (Debian, Fedora and Arch each put DejaVu somewhere else), not at one fixed path.
#pragma once

#include <string>

namespace platform::gl {

// The file of the first usable font for the UI: DejaVu Sans Bold, else any bold sans-serif
// face fontconfig offers. Empty with `why` saying what was asked when there is none.
std::string findUiFont(std::string& why);

}  // namespace platform::gl
