// SPDX-License-Identifier: MIT
// Small formulas in the placed kinds' data ("hw + 1.5", "abs(side) > hw + 0.3"), so a prop's
// parts can be sized from the road it stands on without code for each prop. Numbers, named
// values, + - * /, comparisons and && || (1 or 0), c ? a : b, and abs, min, max.
// Private to platform/scene.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace platform {

using FormulaValues = std::map<std::string, double, std::less<>>;

// The value of `text`; false with `why` for a formula that does not parse or names an unknown
// value.
bool evaluateFormula(std::string_view text, const FormulaValues& values, double& out,
                     std::string& why);

}  // namespace platform
