// SPDX-License-Identifier: MIT
// Headers nearly every test program parses before its first line: parsed once, shared by all.
// Each test still includes what it uses, so it builds the same without this.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/reflection.h"
#include "platform/engine/world.h"
#include "tests/support/test_world.h"
