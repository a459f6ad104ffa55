# Run by CPack on the staged files, before the .deb is made: every ELF file is
# stripped as dh_strip strips Debian's packages, its debugging symbols and the
# .comment and .note sections gone; shared libraries keep what their users
# link against (--strip-unneeded).
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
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
endforeach()
