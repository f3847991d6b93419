// SPDX-License-Identifier: MIT
// The browser build's command line: the page address's query (`?level=2&car=3&autoplay=1&seed=7`)
// read as the flags it stands for, checked by the same parser as the desktop's flags.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"

// Fills `out` from the query (with or without its leading '?'). Each pair is taken on its own:
// one with an unknown name or a value the flags would refuse is left out, and `ignored` gets a
// line saying which and why, so one bad option does not cost the page the others.
void readUrlOptions(std::string_view query, Options& out, std::vector<std::string>& ignored);
