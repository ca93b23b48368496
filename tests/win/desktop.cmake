# Helper programs and fixture DLLs for the desktop and loader tests, and the tests built on them.

# Answers message boxes of any process and reports them; whole-program tests drive it too.
add_executable(msgbox_answer ${CMAKE_CURRENT_LIST_DIR}/tools/msgbox_answer.cpp)
target_compile_definitions(msgbox_answer PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_options(msgbox_answer PRIVATE -municode)
vorn_warnings(msgbox_answer)
