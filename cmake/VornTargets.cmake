# Shared build settings: warnings as errors, GoogleTest from Debian's sources, test registration.

function(vorn_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
    -Wnon-virtual-dtor -Woverloaded-virtual -Werror)
endfunction()

# Debian's googletest package ships the sources; building them ourselves works for MinGW too.
macro(vorn_add_googletest)
  set(VORN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${VORN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  include(GoogleTest)
endmacro()

# The command that runs a GoogleTest program (the rest of a test's command) and passes only on its
# closing summary with every test passed, whatever the exit code says
# (cmake/scripts/GTestRun.cmake). For every such program under Wine, where a crashed program may
# still end with 0.
set(VORN_GTEST_RUN ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_LIST_DIR}/scripts/GTestRun.cmake --)

# Native test programs register each test; under Wine one process per program is far cheaper
# than one per test, so a cross-built program is one CTest test. Native exit codes are evidence
# (a crash is a signal, a sanitizer's report an exit code), so only the Wine runs need the check.
function(vorn_add_gtest target)
  target_link_libraries(${target} PRIVATE GTest::gmock GTest::gtest_main)
  vorn_warnings(${target})
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target}
             COMMAND ${VORN_GTEST_RUN} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}>
                     --gtest_brief=1)
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 30)
  endif()
endfunction()

# A small Windows helper program (tools/, test stand-ins): wide entry point, the project's
# headers and the shared Win32 support.
function(vorn_tool target source)
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE vorn_core_win32)
  target_link_options(${target} PRIVATE -municode)
  vorn_warnings(${target})
endfunction()
