# `make package`: a Debian package of what `make install` installs, under /usr.
# dpkg-shlibdeps finds the runtime libraries the programs link; the soundfont
# for MIDI and the layout's font are recommended, as apt installs them by default.
set(CPACK_PACKAGE_NAME velmora-player)
set(CPACK_PACKAGE_VENDOR "Velmora")
set(CPACK_PACKAGE_CONTACT "Velmora maintainers <maintainers@users.noreply.c-seed-77a1e8f0.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small audio player for MP3, WAV and MIDI files")
set(CPACK_PACKAGE_DESCRIPTION "Velmora Player plays MP3, WAV and MIDI files from a playlist in one skinned window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "timgm6mb-soundfont | fluid-soundfont-gm, fonts-liberation2")
set(CPACK_STRIP_FILES ON)
include(CPack)
