// SPDX-License-Identifier: MIT
// The seed of a randomised test: taken from STUNTDRIVE_TEST_SEED when it is set, so a failure
// replays with the same draws, else drawn fresh. Either way it is printed and recorded with the
// test's result, so every run says how to replay it.
#pragma once

#include <cstdint>

namespace testing_support {

std::uint32_t testSeed();

}  // namespace testing_support
