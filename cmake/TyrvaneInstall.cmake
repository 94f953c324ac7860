# Installation: the game, the launcher `tyrvane` on the PATH, the data the
# launcher copies into each player's game directory, the icon, the desktop
# entry, the AppStream metadata, the man page, the copyright file and the
# changelog, under whatever prefix the user sets. The program, the launcher
# and the data go where Debian's policy puts a game's (games,
# lib/games/tyrvane, share/games/tyrvane: /usr/games is on a Debian user's
# PATH, and so is /usr/local/games); the rest in the GNU directories.
# Checks on the installed files run as tests.
include(GNUInstallDirs)

set(TYRVANE_INSTALL_BINDIR games CACHE STRING
    "Where the launcher tyrvane is installed (relative: under the prefix)")
set(TYRVANE_GAME_DIR lib/games/tyrvane CACHE STRING
    "Where the game program is installed (relative: under the prefix)")
# Relative to a data directory such as share (and to each of $XDG_DATA_DIRS,
# where the launcher looks for it too). Not share/tyrvane: with the prefix
# ~/.local that is the player's game directory, and installing again would
# put the built-in files over the player's.
set(TYRVANE_DATA_SUFFIX games/tyrvane)
set(TYRVANE_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/${TYRVANE_DATA_SUFFIX})
set(TYRVANE_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tyrvane)

# The changelog's latest entry names the version being built.
file(STRINGS ${CMAKE_SOURCE_DIR}/dist/changelog TYRVANE_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT TYRVANE_CHANGELOG_TOP MATCHES "^tyrvane \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "dist/changelog begins with '${TYRVANE_CHANGELOG_TOP}', "
                      "not an entry for version ${PROJECT_VERSION}: add one.")
endif()

# The desktop entry, the metadata and the icon share one name; the window
# layer gives the same name to the desktop shell (window.cpp).
set(TYRVANE_APP_ID org.tyrvane.Tyrvane)
set(TYRVANE_RELEASE_DATE 2026-12-22)

set(TYRVANE_DIST_DIR ${CMAKE_BINARY_DIR}/dist)
set(TYRVANE_DATA_DIR ${CMAKE_BINARY_DIR}/data)

# ---------------------------------------------------------------------------
# The data. Each file is installed in share/games/tyrvane; the launcher
# copies it into the player's game directory:
#   SEED    only where the player has no file of that name (they may edit it)
#   UPDATE  whenever the installed copy differs (the player has no reason to)
# OPTIONAL: not made by every build; installed and copied when it is there.
set(TYRVANE_SEED_FILES)
set(TYRVANE_UPDATE_FILES)
set(TYRVANE_DATA_PATHS)
set(TYRVANE_OPTIONAL_DATA_PATHS)
function(tyrvane_data kind path)
  get_filename_component(name ${path} NAME)
  set(list_name TYRVANE_DATA_PATHS)
  if("OPTIONAL" IN_LIST ARGN)
    set(list_name TYRVANE_OPTIONAL_DATA_PATHS)
  endif()
  set(${list_name} ${${list_name}} ${path} PARENT_SCOPE)
  set(TYRVANE_${kind}_FILES ${TYRVANE_${kind}_FILES} ${name} PARENT_SCOPE)
endfunction()

# The first seed file marks a directory as the game's data (launcher).
tyrvane_data(SEED ${TYRVANE_DATA_DIR}/tyrvane.cfg)
tyrvane_data(SEED ${TYRVANE_DATA_DIR}/defender.cfg)
tyrvane_data(SEED ${TYRVANE_DATA_DIR}/demo.cfg)
tyrvane_data(SEED ${TYRVANE_DATA_DIR}/jockey.cfg)
tyrvane_data(SEED ${TYRVANE_DATA_DIR}/rocks.cfg)
tyrvane_data(SEED ${TYRVANE_DATA_DIR}/sitduck.cfg)
tyrvane_data(SEED ${TYRVANE_DATA_DIR}/bounce.wav)
tyrvane_data(SEED ${TYRVANE_DATA_DIR}/explosin.wav)
tyrvane_data(SEED ${TYRVANE_DATA_DIR}/shielddn.wav)
tyrvane_data(SEED ${TYRVANE_DATA_DIR}/shieldup.wav)
tyrvane_data(SEED ${TYRVANE_DATA_DIR}/shot.wav)
tyrvane_data(SEED ${TYRVANE_DATA_DIR}/thrust.wav)
tyrvane_data(UPDATE ${TYRVANE_RUN_DIR}/tyrvane.hlp OPTIONAL)

# The built-in scenarios and the sounds are made by the tools in a directory
# of their own, not taken from the run directory, where the player may have
# changed them.
add_custom_command(
  OUTPUT ${TYRVANE_DATA_PATHS}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TYRVANE_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TYRVANE_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E chdir ${TYRVANE_DATA_DIR} $<TARGET_FILE:tyrvane-scenarios>
  COMMAND ${CMAKE_COMMAND} -E chdir ${TYRVANE_DATA_DIR} $<TARGET_FILE:tyrvane-waves>
  DEPENDS tyrvane-scenarios tyrvane-waves
  COMMENT "Making the built-in scenarios and sounds for installation")
add_custom_target(installdata ALL DEPENDS ${TYRVANE_DATA_PATHS})

# ---------------------------------------------------------------------------
# The icon: the SVG, and PNGs drawn from it in the usual hicolor sizes.
set(TYRVANE_ICON_SOURCE ${CMAKE_SOURCE_DIR}/resources/tyrvane.svg)
set(TYRVANE_ICON_SIZES 16 22 24 32 48 64 128 256 512)
find_program(TYRVANE_RSVG_CONVERT rsvg-convert)
if(TYRVANE_RSVG_CONVERT)
  set(icon_pngs)
  foreach(size ${TYRVANE_ICON_SIZES})
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${TYRVANE_APP_ID}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${TYRVANE_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${TYRVANE_ICON_SOURCE}
      DEPENDS ${TYRVANE_ICON_SOURCE}
      VERBATIM)
    list(APPEND icon_pngs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(icons ALL DEPENDS ${icon_pngs})
else()
  message(WARNING "rsvg-convert not found (Debian: librsvg2-bin; scripts/install-deps play installs it): "
                  "only the scalable icon is installed")
endif()
install(FILES ${TYRVANE_ICON_SOURCE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TYRVANE_APP_ID}.svg)

# ---------------------------------------------------------------------------
# The launcher finds the game and the data relative to its own directory.
# Where an install directory is absolute, the path to it is too.
function(tyrvane_path_from_bindir out dir)
  if(IS_ABSOLUTE "${dir}")
    set(path ${dir})
  elseif(IS_ABSOLUTE "${TYRVANE_INSTALL_BINDIR}")
    set(path ${CMAKE_INSTALL_PREFIX}/${dir})
  else()
    file(RELATIVE_PATH path /prefix/${TYRVANE_INSTALL_BINDIR} /prefix/${dir})
  endif()
  set(${out} ${path} PARENT_SCOPE)
endfunction()
tyrvane_path_from_bindir(TYRVANE_LAUNCHER_TO_GAME_DIR ${TYRVANE_GAME_DIR})
set(TYRVANE_LAUNCHER_TO_GAME ${TYRVANE_LAUNCHER_TO_GAME_DIR}/tyrvane)
tyrvane_path_from_bindir(TYRVANE_LAUNCHER_TO_DATA ${TYRVANE_DATA_INSTALL_DIR})
list(JOIN TYRVANE_SEED_FILES " " TYRVANE_SEED_FILES)
list(JOIN TYRVANE_UPDATE_FILES " " TYRVANE_UPDATE_FILES)

configure_file(${CMAKE_SOURCE_DIR}/dist/tyrvane.in ${TYRVANE_DIST_DIR}/tyrvane @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
configure_file(${CMAKE_SOURCE_DIR}/dist/tyrvane.desktop.in ${TYRVANE_DIST_DIR}/${TYRVANE_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/tyrvane.metainfo.xml.in
               ${TYRVANE_DIST_DIR}/${TYRVANE_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/tyrvane.6.in ${TYRVANE_DIST_DIR}/tyrvane.6 @ONLY)

install(TARGETS tyrvane RUNTIME DESTINATION ${TYRVANE_GAME_DIR})
install(PROGRAMS ${TYRVANE_DIST_DIR}/tyrvane DESTINATION ${TYRVANE_INSTALL_BINDIR})
install(FILES ${TYRVANE_DATA_PATHS} DESTINATION ${TYRVANE_DATA_INSTALL_DIR})
if(TYRVANE_OPTIONAL_DATA_PATHS)
  install(FILES ${TYRVANE_OPTIONAL_DATA_PATHS} DESTINATION ${TYRVANE_DATA_INSTALL_DIR}
          OPTIONAL)
endif()
install(FILES ${TYRVANE_DIST_DIR}/${TYRVANE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TYRVANE_DIST_DIR}/${TYRVANE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The replay files' type (*.tyrreplay), which the desktop entry opens.
install(FILES ${CMAKE_SOURCE_DIR}/dist/${TYRVANE_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
# Man pages are installed compressed, as Debian has them.
find_program(TYRVANE_GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${TYRVANE_DIST_DIR}/tyrvane.6.gz
  COMMAND ${TYRVANE_GZIP} -9n -c ${TYRVANE_DIST_DIR}/tyrvane.6 > ${TYRVANE_DIST_DIR}/tyrvane.6.gz
  DEPENDS ${TYRVANE_DIST_DIR}/tyrvane.6)
add_custom_target(manpage ALL DEPENDS ${TYRVANE_DIST_DIR}/tyrvane.6.gz)
install(FILES ${TYRVANE_DIST_DIR}/tyrvane.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The licence and the history, as Debian has them for a native package: a
# machine-readable copyright file and the changelog compressed.
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright DESTINATION ${TYRVANE_DOC_DIR})
add_custom_command(
  OUTPUT ${TYRVANE_DIST_DIR}/changelog.gz
  COMMAND ${TYRVANE_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/dist/changelog > ${TYRVANE_DIST_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/dist/changelog)
add_custom_target(changelog ALL DEPENDS ${TYRVANE_DIST_DIR}/changelog.gz)
install(FILES ${TYRVANE_DIST_DIR}/changelog.gz DESTINATION ${TYRVANE_DOC_DIR})

# Everything the rules above install, for a build that makes only what
# playing and installing need (scripts/play): `cmake --install` builds
# nothing itself.
add_custom_target(installable)
add_dependencies(installable tyrvane helplibrary rundir installdata manpage changelog)
if(TARGET icons)
  add_dependencies(installable icons)
endif()

# ---------------------------------------------------------------------------
# Tests: a staging install that the others check.
if(BUILD_TESTING)
  set(TYRVANE_STAGE ${CMAKE_BINARY_DIR}/stage)
  add_test(NAME install.stage
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSTAGE=${TYRVANE_STAGE}
                   -P ${CMAKE_SOURCE_DIR}/tests/install/stage.cmake)
  set_tests_properties(install.stage PROPERTIES FIXTURES_SETUP tyrvane_stage)

  find_program(TYRVANE_DESKTOP_FILE_VALIDATE desktop-file-validate)
  find_program(TYRVANE_APPSTREAMCLI appstreamcli)
  find_program(TYRVANE_GROFF groff)
  find_program(TYRVANE_SHELLCHECK shellcheck)
  set(stage_share ${TYRVANE_STAGE}/${CMAKE_INSTALL_DATADIR})
  add_test(NAME install.desktop-entry
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/run-tool ${TYRVANE_DESKTOP_FILE_VALIDATE} --no-output --
                   ${stage_share}/applications/${TYRVANE_APP_ID}.desktop)
  add_test(NAME install.appstream
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/run-tool ${TYRVANE_APPSTREAMCLI} --
                   validate --no-net ${stage_share}/metainfo/${TYRVANE_APP_ID}.metainfo.xml)
  add_test(NAME install.man-page
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/run-tool ${TYRVANE_GROFF} --no-output --
                   -man -ww -z ${TYRVANE_DIST_DIR}/tyrvane.6)
  # The launcher handles paths from the environment: quoting mistakes show here.
  add_test(NAME install.launcher-lint
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/run-tool ${TYRVANE_SHELLCHECK} -- --shell=sh
                   ${TYRVANE_DIST_DIR}/tyrvane)
  add_test(NAME install.launcher
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/launcher-test ${TYRVANE_STAGE}
                   ${TYRVANE_INSTALL_BINDIR} ${CMAKE_INSTALL_DATADIR} ${TYRVANE_DATA_INSTALL_DIR} ${TYRVANE_GAME_DIR}
                   ${TYRVANE_APP_ID})
  add_test(NAME install.one-version
           COMMAND ${CMAKE_SOURCE_DIR}/tests/install/version-test ${PROJECT_VERSION}
                   ${TYRVANE_STAGE}/${TYRVANE_INSTALL_BINDIR}/tyrvane ${TYRVANE_DIST_DIR}/tyrvane.6
                   ${stage_share}/metainfo/${TYRVANE_APP_ID}.metainfo.xml $<TARGET_FILE:tyrvane>)
  set_tests_properties(install.desktop-entry install.appstream install.man-page install.launcher install.one-version
                       PROPERTIES FIXTURES_REQUIRED tyrvane_stage)
  set_tests_properties(install.launcher PROPERTIES
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SDL_AUDIODRIVER=dummy" TIMEOUT 240)
endif()
