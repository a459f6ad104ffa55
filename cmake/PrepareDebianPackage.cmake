# Run by CPack on the staged files, before the .deb is made (CPACK_PRE_BUILD_SCRIPTS).
#
# Every ELF file is stripped as dh_strip strips Debian's packages: debugging
# symbols and the .comment and .note sections go; shared libraries keep what
# their users link against (--strip-unneeded).
#
# lintian's hardening-no-fortify-functions is overridden for the formats
# library alone: it is built with -D_FORTIFY_SOURCE=2 like the rest, but every
# libc call it makes (memcpy, memmove, memset, read into buffers sized at run
# time) has a length the compiler cannot know, so none becomes a checked call
# and lintian, which sees no checked call, cannot tell it from an unhardened
# build.
set(staging "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${staging}/*")
set(formats_library)
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  set(mode)
  if(file MATCHES "\\.so(\\.[0-9]+)*$")
    set(mode --strip-unneeded)
  endif()
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note ${mode} "${file}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip failed on ${file}")
  endif()
  if(file MATCHES "/libvelmora-formats\\.so$")
    file(RELATIVE_PATH formats_library "${staging}" "${file}")
  endif()
endforeach()

if(formats_library)
  file(WRITE "${staging}/usr/share/lintian/overrides/velmora-player"
    "# Built with -D_FORTIFY_SOURCE=2; no call in it has a length known at compile time.\n"
    "velmora-player: hardening-no-fortify-functions [${formats_library}]\n")
endif()
