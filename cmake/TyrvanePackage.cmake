# Packaging: `cpack -G DEB` in the build directory makes a Debian package of
# the installed tree under /usr. Its library dependencies are read from the
# binaries (dpkg-shlibdeps, from dpkg-dev); what the binaries only load at
# run time is named here.
set(CPACK_PACKAGE_NAME tyrvane)
set(CPACK_PACKAGE_VENDOR "Tyrvane developers")
# The project's own address; the domain is a placeholder (.invalid) until
# the project has one.
set(TYRVANE_CONTACT "Tyrvane developers <developers@tyrvane.invalid>")
set(CPACK_PACKAGE_CONTACT ${TYRVANE_CONTACT} CACHE STRING "Maintainer of the packages cpack makes")
# A build directory may hold an address at localhost, which Debian rejects.
if(CPACK_PACKAGE_CONTACT MATCHES "@localhost>?$")
  set(CPACK_PACKAGE_CONTACT ${TYRVANE_CONTACT} CACHE STRING "Maintainer of the packages cpack makes" FORCE)
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time space duel around a sun")
set(CPACK_PACKAGE_DESCRIPTION
    "Two line-drawn spaceships, yours green and an enemy red under an automatic
pilot, fight around a sun whose gravity pulls on everything. Ships turn,
thrust while fuel lasts, fire shells and raise a limited shield; asteroids
drift in and break up when hit. Six scenarios are built in, and about forty
parameters live in plain-text scenario files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The launcher is in /usr/games, as the section asks (TyrvaneInstall.cmake).
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program loads SDL itself once its window is up, so the binary does not
# name it and the shared-library scan cannot find it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0")
# Qt loads its platform plugins at run time, so the binaries do not show
# them: X11's comes with libqt6gui6, Wayland's with qt6-wayland (without it
# the game runs through XWayland).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
