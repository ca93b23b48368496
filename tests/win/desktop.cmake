# Helper programs and fixture DLLs for the desktop and loader tests, and the tests built on them.

# Answers message boxes of any process and reports them; whole-program tests drive it too.
vorn_test_tool(msgbox_answer ${CMAKE_CURRENT_LIST_DIR}/tools/msgbox_answer.cpp)

# Stand-ins for the archive client library, named apart from vorndmsclntlib.dll so that the
# standard DLL search never finds them beside the test program; tests copy them in place.
set(VORN_LIBRARY_EXPORTS
    vorndmsSetConnectInfo vorndmsStart vorndmsLogin2 vorndmsOpenArchiv vorndmsSearchDocs4
    vorndmsGetNextLine2 vorndmsOpenDoc vorndmsListDocData vorndmsGetDataFile vorndmsCloseDoc
    vorndmsCloseArchiv vorndmsStop vorndmsGetLastErrorMsg)
function(vorn_fixture_library target def)
  add_library(${target} SHARED ${CMAKE_CURRENT_LIST_DIR}/fixtures/fixture_vornlib.cpp
                               ${CMAKE_CURRENT_LIST_DIR}/fixtures/${def})
  set_target_properties(${target} PROPERTIES PREFIX "")
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # The .def names are plain; stdcall symbols carry @n, which the fixup links them to.
    target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup)
  endif()
  vorn_warnings(${target})
endfunction()
vorn_fixture_library(fixture_vornlib_full fixture_vornlib_full.def)
vorn_fixture_library(fixture_vornlib_noopendoc fixture_vornlib_noopendoc.def)
target_compile_definitions(fixture_vornlib_noopendoc PRIVATE FIXTURE_WITHOUT_OPENDOC)

# The exports must carry the library's plain names, as GetProcAddress is given them.
set(VORN_LIBRARY_EXPORTS_BUT_OPENDOC ${VORN_LIBRARY_EXPORTS})
list(REMOVE_ITEM VORN_LIBRARY_EXPORTS_BUT_OPENDOC vorndmsOpenDoc)
add_test(NAME fixture_vornlib_full_exports
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DDLL=$<TARGET_FILE:fixture_vornlib_full>
                 "-DNAMES=${VORN_LIBRARY_EXPORTS}" -P ${CMAKE_CURRENT_LIST_DIR}/tools/check_exports.cmake)
add_test(NAME fixture_vornlib_noopendoc_exports
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP}
                 -DDLL=$<TARGET_FILE:fixture_vornlib_noopendoc>
                 "-DNAMES=${VORN_LIBRARY_EXPORTS_BUT_OPENDOC}"
                 -P ${CMAKE_CURRENT_LIST_DIR}/tools/check_exports.cmake)

# Stand-in for the viewer: records its command line and how it was shown.
vorn_test_tool(print_cmdline ${CMAKE_CURRENT_LIST_DIR}/fixtures/print_cmdline.cpp)

# Faults with a library call marked in progress, for the crash reporter's tests.
vorn_test_tool(crash_probe ${CMAKE_CURRENT_LIST_DIR}/tools/crash_probe.cpp)
target_link_libraries(crash_probe PRIVATE vorn_win32 vorn_core)

# win_tests finds these beside itself.
add_dependencies(win_tests msgbox_answer print_cmdline crash_probe fixture_vornlib_full
                 fixture_vornlib_noopendoc)
