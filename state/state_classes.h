// SPDX-License-Identifier: MIT
// The run-wide values of this folder that scenarios may name.
#pragma once

void registerStateClasses();
