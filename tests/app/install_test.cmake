# SPDX-License-Identifier: MIT
# Configures, builds and installs the game as a packager would (no tests or benchmarks, no
# fallback to this source tree), then runs the installed program headless to
# the menu from another folder: once as installed, once copied elsewhere with only
# $XDG_DATA_DIRS pointing at the installed scenes.
#   cmake -DSOURCE=<source dir> -DWORK=<scratch dir> [-DBUILD=<build dir>] [-DJOBS=<n>]
#         [-DBUILD_TYPE=Release] [-DBUILD_TYPE_FLAGS="-O2 -g1"] [-DLAUNCHER=ccache]
#         -P install_test.cmake
include("${CMAKE_CURRENT_LIST_DIR}/build_steps.cmake")
if(NOT DEFINED BUILD)
  set(BUILD "${WORK}/build")
endif()
if(NOT DEFINED BUILD_TYPE OR BUILD_TYPE STREQUAL "")
  set(BUILD_TYPE Release)
endif()
# The enclosing build's flags for its build type (the presets change them), so that ccache finds
# its objects.
set(flags_flag "")
if(DEFINED BUILD_TYPE_FLAGS)
  string(TOUPPER "${BUILD_TYPE}" upper)
  set(flags_flag "-DCMAKE_CXX_FLAGS_${upper}=${BUILD_TYPE_FLAGS}")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# The build folder is kept between runs, as a packager's would be; the install is not.
set(prefix "${WORK}/prefix")

step("configure (${BUILD_TYPE})" ${CMAKE_COMMAND} -S "${SOURCE}" -B "${BUILD}" -G Ninja
     -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DBUILD_TESTING=OFF -DSTUNTDRIVE_BENCH=OFF
     -DSTUNTDRIVE_WERROR=ON -DSTUNTDRIVE_SOURCE_TREE_ASSETS=OFF ${launcher_flag} ${flags_flag})
step("build with ${JOBS} jobs" ${CMAKE_COMMAND} --build "${BUILD}" --target stuntdrive -j ${JOBS})
step("install" ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}")

foreach(f bin/stuntdrive share/stuntdrive/scenes/boot.json share/stuntdrive/scenes/menu.json
          share/stuntdrive/scenes/level.json share/applications/stuntdrive.desktop
          share/icons/hicolor/scalable/apps/stuntdrive.svg
          share/icons/hicolor/32x32/apps/stuntdrive.png share/icons/hicolor/48x48/apps/stuntdrive.png
          share/icons/hicolor/64x64/apps/stuntdrive.png
          share/icons/hicolor/128x128/apps/stuntdrive.png
          share/icons/hicolor/256x256/apps/stuntdrive.png)
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "the install has no ${f}")
  endif()
endforeach()

# Runs a program headless for a few seconds from the scratch folder; it must reach the menu.
function(reaches_menu what program)
  file(MAKE_DIRECTORY "${WORK}/data-${what}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=STUNTDRIVE_ASSETS ${ARGN}
            "${program}" --headless --seconds 6 --data-dir "${WORK}/data-${what}"
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "scene 1 \\(menu\\)")
    message(FATAL_ERROR "${what}: the installed game did not reach the menu (${rc}):\n${out}")
  endif()
endfunction()

reaches_menu(installed "${prefix}/bin/stuntdrive" XDG_DATA_DIRS=/nonexistent)
file(COPY "${prefix}/bin/stuntdrive" DESTINATION "${WORK}/elsewhere")
reaches_menu(xdg "${WORK}/elsewhere/stuntdrive" "XDG_DATA_DIRS=/nonexistent:${prefix}/share")
