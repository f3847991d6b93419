# SPDX-License-Identifier: MIT
# Builds the game twice as a packager would (Release, no tests, no fallback to the source tree)
# from two copies of the tracked files in differently named folders, and checks the two
# programs are the same to the byte: nothing of where it was built may end up in the binary.
#   cmake -DSOURCE=<source dir> -DWORK=<scratch dir> [-DJOBS=<n>] [-DLAUNCHER=ccache]
#         -P repro_test.cmake
# The copies keep their names between runs, so a compiler cache makes a second run cheap.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/build_steps.cmake")

execute_process(COMMAND git ls-files WORKING_DIRECTORY "${SOURCE}" OUTPUT_VARIABLE listed
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "repro test: git ls-files failed in ${SOURCE}")
endif()
string(REPLACE "\n" ";" files "${listed}")

set(programs "")
foreach(copy first-copy another-folder)
  set(src "${WORK}/${copy}/src")
  set(build "${WORK}/${copy}/build")
  file(REMOVE_RECURSE "${src}")
  foreach(f IN LISTS files)
    if(NOT f STREQUAL "" AND EXISTS "${SOURCE}/${f}")
      get_filename_component(dir "${src}/${f}" DIRECTORY)
      file(COPY "${SOURCE}/${f}" DESTINATION "${dir}")
    endif()
  endforeach()
  step("configure ${copy}" ${CMAKE_COMMAND} -S "${src}" -B "${build}" -G Ninja
       -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSTUNTDRIVE_BENCH=OFF ${launcher_flag})
  step("build ${copy} with ${JOBS} jobs" ${CMAKE_COMMAND} --build "${build}" --target stuntdrive
       -j ${JOBS})
  list(APPEND programs "${build}/app/stuntdrive")
endforeach()

list(GET programs 0 one)
list(GET programs 1 two)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${one}" "${two}" RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "repro test: ${one} and ${two} differ; a build path reached the program")
endif()
message(STATUS "repro test: the two programs are the same")
