# Checks that an executable imports only DLLs that every Windows carries, or exactly those named.
cmake_minimum_required(VERSION 3.25)
# Usage: cmake -DOBJDUMP=<objdump> -DEXE=<file> [-DEXACTLY=<a.dll>,<b.dll>...] -P check_imports.cmake
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed: ${rc}")
endif()

# Windows' own DLLs; msvcrt.dll is the system's C runtime that MinGW builds on. The client
# library is not among them: it is loaded at its first use, never imported.
set(system_dlls kernel32.dll user32.dll gdi32.dll comctl32.dll msvcrt.dll advapi32.dll
                shell32.dll ole32.dll)

string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${dump}")
if(NOT lines)
  message(FATAL_ERROR "${EXE}: no import table found in the objdump output")
endif()
set(imported "")
set(foreign "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "DLL Name: ([^ \t\r]+).*" "\\1" dll "${line}")
  string(TOLOWER "${dll}" dll)
  list(APPEND imported ${dll})
  if(NOT dll IN_LIST system_dlls)
    list(APPEND foreign ${dll})
  endif()
endforeach()
if(foreign)
  message(FATAL_ERROR "${EXE} imports DLLs that are not part of Windows: ${foreign}")
endif()
if(DEFINED EXACTLY)
  # Commas: a semicolon list would be split into separate arguments on the way here.
  string(TOLOWER "${EXACTLY}" expected)
  string(REPLACE "," ";" expected "${expected}")
  set(missing ${expected})
  list(REMOVE_ITEM missing ${imported})
  set(extra ${imported})
  list(REMOVE_ITEM extra ${expected})
  if(missing OR extra)
    message(FATAL_ERROR "${EXE} imports ${imported}, not exactly ${expected}")
  endif()
endif()
message(STATUS "${EXE} imports: ${imported}")
