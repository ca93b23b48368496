# A PE's headers as objdump -p dumps them, the DLLs it imports, and the rule that only Windows' own
# may be among them.

# Windows' own DLLs; msvcrt.dll is the system's C runtime that MinGW builds on, advapi32.dll the
# stack canary's random source. The client library is not among them: it is loaded at its first
# use, never imported; nor is shlwapi.dll, which the program loads from the system folder by its
# full path at the first item judged, so that no import of it can be satisfied from elsewhere.
set(VORN_SYSTEM_DLLS kernel32.dll user32.dll gdi32.dll comctl32.dll msvcrt.dll advapi32.dll
                     shell32.dll ole32.dll)

# Sets <imported> to the DLLs named in <dump>, lower case, and <foreign> to those not Windows'.
function(vorn_pe_imports dump imported foreign)
  string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${dump}")
  set(all "")
  set(other "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "DLL Name: ([^ \t\r]+).*" "\\1" dll "${line}")
    string(TOLOWER "${dll}" dll)
    list(APPEND all ${dll})
    if(NOT dll IN_LIST VORN_SYSTEM_DLLS)
      list(APPEND other ${dll})
    endif()
  endforeach()
  set(${imported} "${all}" PARENT_SCOPE)
  set(${foreign} "${other}" PARENT_SCOPE)
endfunction()

# Sets <out> to objdump -p's dump of EXE (OBJDUMP and EXE: the calling script's -D values).
function(vorn_pe_dump out)
  execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed: ${rc}")
  endif()
  set(${out} "${dump}" PARENT_SCOPE)
endfunction()
