# Checks that a built executable carries the protections Windows gives a hardened program.
cmake_minimum_required(VERSION 3.25)
# Usage: cmake -DOBJDUMP=<objdump> -DEXE=<file> [-DPLANTED=<row>[,<row>]] -P check_pe.cmake
#
# Each property is a named row. Without PLANTED every row that applies must pass; with it, the
# executable is one built without that property, and the check passes only when exactly the rows
# named fail (tests/win/pe.cmake builds one such executable per row; a second row is one the
# first takes with it: the linker drops high-entropy VA from an image it cannot move).
include(${CMAKE_CURRENT_LIST_DIR}/PeImports.cmake)
vorn_pe_dump(dump)

if(dump MATCHES "file format pei-x86-64")
  set(wide ON)
elseif(dump MATCHES "file format pei-i386")
  set(wide OFF)
else()
  message(FATAL_ERROR "${EXE}: neither an i686 nor an x86_64 executable")
endif()
# The DLL characteristics' flag names, one an indented line after the value.
string(REGEX MATCH "DllCharacteristics[^\n]*\n(\t\t[^\n]*\n)*" flags "${dump}")

set(rows "")
set(failed "")
# Row <name> passes when <condition> (a quoted list of if() arguments) holds; <why> says what is
# missing otherwise.
macro(row name why)
  list(APPEND rows ${name})
  if(${ARGN})
    message(STATUS "ok   ${name}")
  else()
    message(STATUS "FAIL ${name}: ${why}")
    list(APPEND failed ${name})
  endif()
endmacro()

# ASLR: the loader moves an image only when it asks for it and kept its relocations.
string(REGEX MATCH "Entry 5 [0-9a-f]+ ([0-9a-f]+) Base Relocation Directory" ignored "${dump}")
set(relocations "${CMAKE_MATCH_1}")
if(relocations STREQUAL "" OR relocations MATCHES "^0+$" OR dump MATCHES "relocations stripped")
  set(relocated OFF)
else()
  set(relocated ON)
endif()
set(dynamic OFF)
if(flags MATCHES "DYNAMIC_BASE")
  set(dynamic ON)
endif()
row(dynamic-base "no DYNAMIC_BASE, or no base relocations (ASLR cannot move it)" dynamic AND relocated)

# DEP: no code runs from the stack or the heap.
row(nx "no NX_COMPAT" flags MATCHES "NX_COMPAT")

# A 64-bit process gets the full 64-bit address space for ASLR only when it asks.
if(wide)
  row(high-entropy-va "no HIGH_ENTROPY_VA" flags MATCHES "HIGH_ENTROPY_VA")
endif()

# GCC's canary check: its failure text is linked in only when some function calls it.
file(STRINGS ${EXE} smashing REGEX "\\*\\*\\* stack smashing detected \\*\\*\\*")
row(stack-protection "no stack canary check (-fstack-protector-strong) linked in" smashing)

# Windows ends a process on heap corruption by default only when it is 64-bit or its subsystem
# version is 6 or higher; a 32-bit one of an older version must ask with HeapSetInformation.
if(NOT wide)
  string(REGEX MATCH "MajorSubsystemVersion[ \t]+([0-9]+)" ignored "${dump}")
  set(subsystem "${CMAKE_MATCH_1}")
  set(asks OFF)
  if(dump MATCHES "[ \t]HeapSetInformation\n" OR subsystem GREATER_EQUAL 6)
    set(asks ON)
  endif()
  row(heap-termination "subsystem ${subsystem} and no HeapSetInformation import" asks)
endif()

# The manifest: no elevation asked, no installer detection (which would elevate a program of
# this name on a 32-bit Windows without one).
file(STRINGS ${EXE} levels REGEX "<requestedExecutionLevel[^>]*>")
set(invoker OFF)
if(levels MATCHES "level=\"asInvoker\"" AND levels MATCHES "uiAccess=\"false\"")
  set(invoker ON)
endif()
row(manifest "no asInvoker manifest" invoker)

# Every import is Windows' own, so none can come from a folder the program happens to run in.
vorn_pe_imports("${dump}" imported foreign)
set(system OFF)
if(imported AND NOT foreign)
  set(system ON)
endif()
row(system-imports "imports ${foreign}, not part of Windows" system)

if(DEFINED PLANTED)
  # Commas: a semicolon list would be split into separate arguments on the way here.
  string(REPLACE "," ";" PLANTED "${PLANTED}")
  foreach(name IN LISTS PLANTED)
    if(NOT name IN_LIST rows)
      message(FATAL_ERROR "no row ${name} for this executable; rows: ${rows}")
    endif()
  endforeach()
  list(SORT PLANTED)
  list(SORT failed)
  if(NOT failed STREQUAL PLANTED)
    message(FATAL_ERROR "${EXE} was built without ${PLANTED}: those rows alone must fail, "
                        "failed: ${failed}")
  endif()
  message(STATUS "${EXE}: only ${PLANTED} fail, as planted")
elseif(failed)
  message(FATAL_ERROR "${EXE} lacks: ${failed}")
endif()
