# `make package`: a Debian package of what `make install` installs, under /usr.
# dpkg-shlibdeps finds the runtime libraries the programs link; the soundfont
# for MIDI, the layout's font and Qt's Wayland plugin (without it the player
# runs through XWayland on a Wayland desktop) are recommended, as apt installs
# them by default. The programs reach Qt's Wayland connection through Qt's
# private platform interface, so they need the very Qt they were built with.
# The description is the AppStream file's (data/description.txt); the version
# and its history are debian/changelog's (cmake/Release.cmake checks they agree).
set(CPACK_PACKAGE_NAME velmora-player)
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "Velmora maintainers <maintainers@users.noreply.c-seed-77a1e8f0.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
file(READ ${PROJECT_SOURCE_DIR}/data/description.txt CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "timgm6mb-soundfont | fluid-soundfont-gm, fonts-liberation2, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-base-abi (= ${Qt6_VERSION})")
# Stripped as Debian strips its packages (cmake/PrepareDebianPackage.cmake), after
# CPack has staged the files; CPack's own plain strip would keep the compiler's
# .comment notes.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PrepareDebianPackage.cmake)
include(CPack)
