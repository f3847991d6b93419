# SPDX-License-Identifier: MIT
# What the packager-style build tests share (included by install_test.cmake and repro_test.cmake):
# their arguments checked, the job count, the compiler launcher, and a step runner.
foreach(var SOURCE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${CMAKE_SCRIPT_MODE_FILE} needs -D${var}=...")
  endif()
endforeach()
# JOBS defaults to the cores this process may run on (nproc honours CPU affinity, as set by
# taskset or a CI slot; the host's core count does not, and on two cores that oversubscribes).
if(NOT DEFINED JOBS)
  execute_process(COMMAND nproc OUTPUT_VARIABLE JOBS OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT JOBS MATCHES "^[0-9]+$")
    set(JOBS 2)
  endif()
endif()
set(launcher_flag "")
if(DEFINED LAUNCHER AND NOT LAUNCHER STREQUAL "")
  set(launcher_flag "-DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}")
endif()

# step(WHAT COMMAND...): each step's output is shown as it comes (a build is minutes of work on a
# small machine) and repeated in the failure message.
function(step what)
  get_filename_component(test "${CMAKE_SCRIPT_MODE_FILE}" NAME_WE)
  string(REPLACE "_" " " test "${test}")
  message(STATUS "${test}: ${what}")
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out
                  ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
  endif()
endfunction()
