# velmora_add_test(NAME SOURCES src... LIBS lib... [TIMEOUT s])
# One GoogleTest executable; every test case becomes its own CTest test.
# Widget tests need no display: cmake/TestEnvironment.cpp sets QT_QPA_PLATFORM=offscreen
# for all of them, and SDL gets its silent dummy driver unless a test chooses another. Under
# VELMORA_SANITIZE, LeakSanitizer skips the system-library leaks listed in
# cmake/SanitizerSuppressions.cpp. Parameterised tests are named by their
# suite's name generator alone, not by a dump of the parameter's bytes, so
# names stay readable and the same from build to build. tests/support holds
# helpers any test may use (its headers are on every test's include path) and
# the library of test doubles, velmora_test_support, that a test links.
find_package(GTest REQUIRED)
include(GoogleTest)

#
# RESOURCE_LOCK name: no two tests holding the same lock run at once (tests
# that time real sound must not overlap one that loads every core on purpose).
function(velmora_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(lock)
  if(ARG_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/TestEnvironment.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/Unprivileged.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  if(VELMORA_SANITIZE)
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/SanitizerSuppressions.cpp)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Core GTest::gtest GTest::gmock GTest::gtest_main)
  velmora_precompile_test(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${lock})
endfunction()
