# Whole-program tests of VornDocumentFetcher.exe and its window at 144 dpi.

# frmMain's tests run with the program's own resources: icon, version information, manifest
# (common controls 6 and DPI awareness), so that the window is the program's.
target_link_libraries(win_tests PRIVATE vorn_resources)


# Named apart from vorndmsclntlib.dll; run_program.sh copies it beside the program as that.
add_library(marker_vornlib SHARED ${CMAKE_CURRENT_LIST_DIR}/fixtures/marker_vornlib.cpp)
set_target_properties(marker_vornlib PROPERTIES PREFIX "")
target_link_libraries(marker_vornlib PRIVATE vorn_core_win32)
vorn_warnings(marker_vornlib)

add_custom_target(window_test_tools ALL
                  DEPENDS VornDocumentFetcher window_probe load_library marker_vornlib msgbox_answer)

set(VORN_RUN_PROGRAM bash ${CMAKE_CURRENT_LIST_DIR}/run_program.sh $<TARGET_FILE_DIR:msgbox_answer>
                     $<TARGET_FILE:marker_vornlib> $<TARGET_FILE:VornDocumentFetcher>)
# The whole missing list from the tests' copy of the texts, each line followed by the escapes
# \r\n, the form msgbox_answer reports the prompt in.
vorn_test_missing_list(VORN_ALL_MISSING "\\r\\n")
vorn_test_missing_list(VORN_SOME_MISSING "\\r\\n" Port Password Module Program)

# Every whole-program test answers boxes by their title, so no two may show one at a time.
add_test(NAME program_missing_settings_all
         COMMAND ${VORN_RUN_PROGRAM} ${CMAKE_CURRENT_BINARY_DIR}/run/missing_all 96 ""
                 "${VORN_ALL_MISSING}")
add_test(NAME program_missing_settings_some
         COMMAND ${VORN_RUN_PROGRAM} ${CMAKE_CURRENT_BINARY_DIR}/run/missing_some 96
                 "/hst srv1 /USR anne/QRY  a b /DOC 12"
                 "${VORN_SOME_MISSING}")
set_tests_properties(program_missing_settings_all program_missing_settings_some win_tests
                     PROPERTIES RESOURCE_LOCK vorn_message_boxes)

# The same window at 144 dpi, in a prefix of its own (its own server, so its boxes are apart).
set(VORN_PREFIX_144 ${CMAKE_BINARY_DIR}/wineprefix-144)
set(VORN_DPI_PREFIX bash ${CMAKE_CURRENT_LIST_DIR}/dpi-prefix.sh)
add_test(NAME prefix_144_setup COMMAND ${VORN_DPI_PREFIX} setup ${VORN_PREFIX_144} 144)
add_test(NAME prefix_144_stop COMMAND ${VORN_DPI_PREFIX} stop ${VORN_PREFIX_144})
add_test(NAME program_missing_settings_144dpi
         COMMAND ${VORN_DPI_PREFIX} run ${VORN_PREFIX_144} ${VORN_RUN_PROGRAM}
                 ${CMAKE_CURRENT_BINARY_DIR}/run/missing_144dpi 144 "" "${VORN_ALL_MISSING}")
add_test(NAME frmMain_144dpi
         COMMAND ${VORN_GTEST_RUN} ${VORN_DPI_PREFIX} run ${VORN_PREFIX_144} env VORN_EXPECT_DPI=144
                 wine $<TARGET_FILE:win_tests> --gtest_brief=1 --gtest_filter=FrmMain.*)
set_tests_properties(prefix_144_setup PROPERTIES FIXTURES_SETUP prefix_144)
set_tests_properties(prefix_144_stop PROPERTIES FIXTURES_CLEANUP prefix_144)
set_tests_properties(program_missing_settings_144dpi frmMain_144dpi
                     PROPERTIES FIXTURES_REQUIRED prefix_144 RESOURCE_LOCK prefix_144)
# Creating the prefix takes a while the first time.
set_tests_properties(prefix_144_setup PROPERTIES TIMEOUT 300)
