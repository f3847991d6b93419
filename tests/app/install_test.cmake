# SPDX-License-Identifier: MIT
# Configures, builds and installs the game as a packager would (no tests or benchmarks, no
# fallback to this source tree), checks what was installed (the desktop entry and the metainfo
# through desktop-file-validate and appstreamcli where they are installed; Debian's
# desktop-file-utils and appstream), then runs the installed program headless to the menu from
# another folder. The usual layout goes into a scratch prefix and is run once as installed, once
# copied elsewhere with only $XDG_DATA_DIRS pointing at the installed scenes. LAYOUT=games is
# Debian's: the program in /usr/games and its data in /usr/share/games, installed under a
# DESTDIR as a package build does, and run from /.
#   cmake -DSOURCE=<source dir> -DWORK=<scratch dir> [-DBUILD=<build dir>] [-DJOBS=<n>]
#         [-DBUILD_TYPE=Release] [-DBUILD_TYPE_FLAGS="-O2 -g1"] [-DLAUNCHER=ccache]
#         [-DLAYOUT=games] -P install_test.cmake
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
if(DEFINED LAYOUT AND LAYOUT STREQUAL "games")
  set(layout_flags -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games
                   -DCMAKE_INSTALL_DATADIR=share/games)
  set(destdir "${WORK}/root")
  set(prefix "${destdir}/usr")
  set(bindir games)
  set(datadir share/games)
  set(install_to ${CMAKE_COMMAND} -E env DESTDIR=${destdir} ${CMAKE_COMMAND} --install "${BUILD}")
elseif(NOT DEFINED LAYOUT OR LAYOUT STREQUAL "")
  set(layout_flags "")
  set(prefix "${WORK}/prefix")
  set(bindir bin)
  set(datadir share)
  set(install_to ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}")
else()
  message(FATAL_ERROR "install_test.cmake: LAYOUT is games or empty, not \"${LAYOUT}\"")
endif()

step("configure (${BUILD_TYPE})" ${CMAKE_COMMAND} -S "${SOURCE}" -B "${BUILD}" -G Ninja
     -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DBUILD_TESTING=OFF -DSTUNTDRIVE_BENCH=OFF
     -DSTUNTDRIVE_WERROR=ON -DSTUNTDRIVE_SOURCE_TREE_ASSETS=OFF ${layout_flags} ${launcher_flag}
     ${flags_flag})
step("build with ${JOBS} jobs" ${CMAKE_COMMAND} --build "${BUILD}" --target stuntdrive -j ${JOBS})
step("install" ${install_to})

set(metainfo share/metainfo/example.stuntdrive.StuntDrive.metainfo.xml)
foreach(f ${bindir}/stuntdrive ${datadir}/stuntdrive/scenes/boot.json
          ${datadir}/stuntdrive/scenes/menu.json ${datadir}/stuntdrive/scenes/level.json
          share/applications/stuntdrive.desktop ${metainfo} share/man/man6/stuntdrive.6
          share/doc/stuntdrive/LICENSE share/icons/hicolor/scalable/apps/stuntdrive.svg
          share/icons/hicolor/32x32/apps/stuntdrive.png share/icons/hicolor/48x48/apps/stuntdrive.png
          share/icons/hicolor/64x64/apps/stuntdrive.png
          share/icons/hicolor/128x128/apps/stuntdrive.png
          share/icons/hicolor/256x256/apps/stuntdrive.png)
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "the install has no ${f}")
  endif()
endforeach()
# The development scene and the level files' notes are for the source tree.
foreach(f ${datadir}/stuntdrive/scenes/proving_ground.json ${datadir}/stuntdrive/levels/README.md)
  if(EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "the install has ${f}, which is for the source tree only")
  endif()
endforeach()

# What software centres and desktops read, checked by their own validators; a validator that is
# not installed is named, and its check left out.
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  step("validate the metainfo" "${APPSTREAMCLI}" validate --no-net "${prefix}/${metainfo}")
else()
  message(STATUS "install test: no appstreamcli (package appstream): the metainfo is not validated")
endif()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  # It exits 0 on warnings and hints; they are faults here too.
  set(entry "${prefix}/share/applications/stuntdrive.desktop")
  message(STATUS "install test: validate the desktop entry")
  execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${entry}" RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate does not pass ${entry} (${rc}):\n${out}")
  endif()
else()
  message(STATUS "install test: no desktop-file-validate (package desktop-file-utils): "
                 "the desktop entry is not validated")
endif()

# Runs a program headless for a few seconds from the folder `from`; it must reach the menu.
function(reaches_menu what from program)
  file(MAKE_DIRECTORY "${WORK}/data-${what}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=STUNTDRIVE_ASSETS ${ARGN}
            "${program}" --headless --seconds 6 --data-dir "${WORK}/data-${what}"
    WORKING_DIRECTORY "${from}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "scene 1 \\(menu\\)")
    message(FATAL_ERROR "${what}: the installed game did not reach the menu (${rc}):\n${out}")
  endif()
endfunction()

if(DEFINED destdir)
  reaches_menu(games / "${prefix}/${bindir}/stuntdrive" XDG_DATA_DIRS=/nonexistent)
else()
  reaches_menu(installed "${WORK}" "${prefix}/bin/stuntdrive" XDG_DATA_DIRS=/nonexistent)
  file(COPY "${prefix}/bin/stuntdrive" DESTINATION "${WORK}/elsewhere")
  reaches_menu(xdg "${WORK}" "${WORK}/elsewhere/stuntdrive"
               "XDG_DATA_DIRS=/nonexistent:${prefix}/share")
endif()
