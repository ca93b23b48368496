# Helper programs and fixture DLLs for the desktop and loader tests, and the tests built on them.


# Stand-ins for the archive client library, named apart from vorndmsclntlib.dll so that the
# standard DLL search never finds them beside the test program; tests copy them in place.
function(vorn_fixture_library target)
  add_library(${target} SHARED ${CMAKE_CURRENT_LIST_DIR}/fixtures/fixture_vornlib.cpp)
  vorn_export_library_functions(${target} ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  vorn_warnings(${target})
  # The exports must carry the library's plain names, as GetProcAddress is given them.
  vorn_add_exports_test(${target}_exports ${target} ${ARGN})
endfunction()
vorn_fixture_library(fixture_vornlib_full)
vorn_fixture_library(fixture_vornlib_noopendoc WITHOUT vorndmsOpenDoc)

# A library of the other architecture (x86_64 beside the i686 tests, i686 beside the x86_64
# ones), made by the other MinGW compiler: no C runtime, only an entry point.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(other_arch x86_64)
else()
  set(other_arch i686)
endif()
find_program(VORN_OTHER_ARCH_CC ${other_arch}-w64-mingw32-gcc REQUIRED)
set(VORN_OTHER_ARCH_DLL ${CMAKE_CURRENT_BINARY_DIR}/fixture_vornlib_other_arch.dll)
add_custom_command(OUTPUT ${VORN_OTHER_ARCH_DLL}
                   COMMAND ${VORN_OTHER_ARCH_CC} -shared -nostdlib -s -o ${VORN_OTHER_ARCH_DLL}
                           ${CMAKE_CURRENT_LIST_DIR}/fixtures/other_arch_dll.c
                   DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fixtures/other_arch_dll.c
                   VERBATIM)
add_custom_target(fixture_vornlib_other_arch DEPENDS ${VORN_OTHER_ARCH_DLL})

# Stand-in for the viewer: records its command line and how it was shown.
vorn_tool(print_cmdline ${CMAKE_CURRENT_LIST_DIR}/fixtures/print_cmdline.cpp)

# Faults with a library call marked in progress, for the crash reporter's tests.
vorn_tool(crash_probe ${CMAKE_CURRENT_LIST_DIR}/fixtures/crash_probe.cpp)
target_link_libraries(crash_probe PRIVATE vorn_app_win32)

# win_tests finds these beside itself; msgbox_answer is built in tools/ and copied in, again
# whenever it is rebuilt.
set(VORN_WIN_TESTS_ANSWER ${CMAKE_CURRENT_BINARY_DIR}/msgbox_answer.exe)
add_custom_command(OUTPUT ${VORN_WIN_TESTS_ANSWER}
                   COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:msgbox_answer>
                           ${VORN_WIN_TESTS_ANSWER}
                   DEPENDS msgbox_answer
                   VERBATIM)
add_custom_target(win_tests_answer DEPENDS ${VORN_WIN_TESTS_ANSWER})
add_dependencies(win_tests win_tests_answer print_cmdline crash_probe fixture_vornlib_full
                 fixture_vornlib_noopendoc fixture_vornlib_other_arch)
