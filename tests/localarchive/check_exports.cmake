# Checks a built vorndmsclntlib.dll: the 13 plain export names exactly, and no MinGW runtime DLL.
# Usage: cmake -DOBJDUMP=... -DDLL=... -P check_exports.cmake
set(expected
    vorndmsCloseArchiv vorndmsCloseDoc vorndmsGetDataFile vorndmsGetLastErrorMsg
    vorndmsGetNextLine2 vorndmsListDocData vorndmsLogin2 vorndmsOpenArchiv vorndmsOpenDoc
    vorndmsSearchDocs4 vorndmsSetConnectInfo vorndmsStart vorndmsStop)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()

# The name table's lines read "\t[   3] name"; decorated names (_f@8) would show as such.
string(REGEX MATCHALL "\t\\[ *[0-9]+\\] [^ \t\n]+\n" rows "${dump}")
set(names)
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\t\\[ *[0-9]+\\] ([^ \t\n]+)\n$" "\\1" name "${row}")
  list(APPEND names "${name}")
endforeach()
list(SORT names)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exports are\n  ${names}\nexpected\n  ${expected}")
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
foreach(import IN LISTS imports)
  if(import MATCHES "libgcc|libstdc|libwinpthread|mingw")
    message(FATAL_ERROR "linked against a runtime DLL: ${import}")
  endif()
endforeach()
message(STATUS "exports: ${names}")
message(STATUS "imports: ${imports}")
