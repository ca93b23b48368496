# Helper programs and fixture DLLs for the desktop and loader tests, and the tests built on them.

# Answers message boxes of any process and reports them; whole-program tests drive it too.
vorn_test_tool(msgbox_answer ${CMAKE_CURRENT_LIST_DIR}/tools/msgbox_answer.cpp)

# Stand-ins for the archive client library, named apart from vorndmsclntlib.dll so that the
# standard DLL search never finds them beside the test program; tests copy them in place.
function(vorn_fixture_library target)
  add_library(${target} SHARED ${CMAKE_CURRENT_LIST_DIR}/fixtures/fixture_vornlib.cpp)
  vorn_export_library_functions(${target} ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  vorn_warnings(${target})
  # The exports must carry the library's plain names, as GetProcAddress is given them.
  vorn_add_exports_test(${target}_exports ${target} ${ARGN})
endfunction()
vorn_fixture_library(fixture_vornlib_full)
vorn_fixture_library(fixture_vornlib_noopendoc WITHOUT vorndmsOpenDoc)

# Stand-in for the viewer: records its command line and how it was shown.
vorn_test_tool(print_cmdline ${CMAKE_CURRENT_LIST_DIR}/fixtures/print_cmdline.cpp)

# win_tests finds these beside itself.
add_dependencies(win_tests msgbox_answer print_cmdline fixture_vornlib_full fixture_vornlib_noopendoc)
