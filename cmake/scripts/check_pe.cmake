# Checks that a built executable carries the protections Windows gives a hardened program.
cmake_minimum_required(VERSION 3.25)
# Usage: cmake -DOBJDUMP=<objdump> -DEXE=<file> -DCOMPILE_COMMANDS=<compile_commands.json>
#              -DTARGETS=<target>[,<target>] [-DPLANTED=<row>[,<row>]] -P check_pe.cmake
# TARGETS: the CMake targets whose objects make up EXE.
#
# Each property is a named row. Without PLANTED every row that applies must pass; with it, the
# executable is one made without that property, and the check passes only when exactly the rows
# named fail (tests/win/pe.cmake builds or patches one such executable per row and per half of
# one, and checks each in both modes; a second row is one the first takes with it: the linker
# drops high-entropy VA from an image it cannot move).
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

# GCC's canary: every C and C++ object of the targets compiled with -fstack-protector-strong (or
# -all) as the last word on it, so that no later -fno-stack-protector takes it back. A target
# with no compile at all is a name that makes up nothing, which would check nothing.
file(READ ${COMPILE_COMMANDS} compiles)
string(JSON count LENGTH "${compiles}")
string(REPLACE "," ";" TARGETS "${TARGETS}")
set(unprotected "")
set(compiled "")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON command GET "${compiles}" ${index} command)
  string(JSON source GET "${compiles}" ${index} file)
  foreach(target IN LISTS TARGETS)
    if(command MATCHES " [^ ]*CMakeFiles/${target}\\.dir/")
      list(APPEND compiled ${target})
      if(source MATCHES "\\.(c|cc|cpp|cxx)$")
        string(REGEX MATCHALL "-f(no-)?stack-protector[-a-z]*" protectors "${command}")
        list(POP_BACK protectors protector)
        if(NOT protector MATCHES "^-fstack-protector-(strong|all)$")
          list(APPEND unprotected ${source})
        endif()
      endif()
    endif()
  endforeach()
endforeach()
set(uncompiled ${TARGETS})
if(compiled)
  list(REMOVE_ITEM uncompiled ${compiled})
endif()
set(protected OFF)
if(TARGETS AND NOT uncompiled AND NOT unprotected)
  set(protected ON)
endif()
set(why "")
if(unprotected)
  string(APPEND why "compiled without -fstack-protector-strong: ${unprotected} ")
endif()
if(uncompiled OR NOT TARGETS)
  string(APPEND why "no compile of the targets ${uncompiled} in ${COMPILE_COMMANDS}")
endif()
row(stack-protection "${why}" protected)

# i686: the image declares that it has no SEH handler (NO_SEH), so Windows calls none that lies
# in it, and indeed registers none: no instruction writes the chain's head at %fs:0.
if(NOT wide)
  execute_process(COMMAND ${OBJDUMP} -d ${EXE} OUTPUT_VARIABLE code RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT code MATCHES "Disassembly of section")
    message(FATAL_ERROR "${OBJDUMP} -d ${EXE} failed: ${rc}")
  endif()
  string(REGEX MATCHALL "[^\n]*(,|\tpop[lw]? +)%fs:(0x0+|0)[ \t]*\n" registrations "${code}")
  set(no_seh OFF)
  if(flags MATCHES "NO_SEH" AND NOT registrations)
    set(no_seh ON)
  endif()
  row(no-seh "no NO_SEH (-Wl,--no-seh), or a write to %fs:0: ${registrations}" no_seh)
endif()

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
