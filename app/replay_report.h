// SPDX-License-Identifier: MIT
// --replay LEVEL --headless: the best run of a level and car, told from the save. Exits 0
// with its time and splits, or 2 with one line when there is no run or its drive is unusable.
#pragma once

#include <cstdio>

#include "platform/save/run_records.h"

int printReplay(const platform::RunRecords& runs, int level, int car, std::FILE* out,
                std::FILE* err);
