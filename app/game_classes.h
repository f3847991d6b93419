// SPDX-License-Identifier: MIT
// Every class and run-wide value a scene or a scenario may name, from every library, registered
// once. The program, the test programs, the benchmarks and the fuzz targets call it first.
#pragma once

void registerGameClasses();
