# The executables' protections (cmake/scripts/check_pe.cmake): the program's, and a probe's
# without each.

set(VORN_CHECK_PE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/scripts/check_pe.cmake)
set(VORN_COMPILE_COMMANDS ${CMAKE_BINARY_DIR}/compile_commands.json)

# Sets <out> to <target> and every target of the project that it links, directly or through
# another: those whose objects make up the executable.
function(vorn_linked_targets target out)
  set(found ${target})
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(links ${current} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(TARGET ${link} AND NOT link IN_LIST found)
        get_target_property(imported ${link} IMPORTED)
        if(NOT imported)
          list(APPEND found ${link})
          list(APPEND pending ${link})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The check over EXE, made of the objects of TARGETS, read with OBJDUMP (the toolchain's unless
# given); the test passes when every row that applies passes.
function(vorn_pe_check name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXE;OBJDUMP" "TARGETS;PLANTED")
  if(NOT arg_OBJDUMP)
    set(arg_OBJDUMP ${CMAKE_OBJDUMP})
  endif()
  # Commas: a semicolon list would be split into separate arguments on the way there.
  string(JOIN "," targets ${arg_TARGETS})
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -E env VORN_OBJDUMP=${CMAKE_OBJDUMP}
                   ${CMAKE_COMMAND} -DOBJDUMP=${arg_OBJDUMP} -DEXE=${arg_EXE}
                   -DCOMPILE_COMMANDS=${VORN_COMPILE_COMMANDS} -DTARGETS=${targets}
                   ${arg_PLANTED} -P ${VORN_CHECK_PE_SCRIPT})
endfunction()

vorn_linked_targets(VornDocumentFetcher program_targets)
vorn_pe_check(program_pe_protections EXE $<TARGET_FILE:VornDocumentFetcher>
              TARGETS ${program_targets})

# The probe with everything the program has: the same compile and link options (the top-level
# CMakeLists.txt) and resources, manifest included. It must pass as the program does.
set(VORN_PE_PROBE ${CMAKE_CURRENT_LIST_DIR}/fixtures/pe_probe.cpp)
add_executable(pe_probe WIN32 ${VORN_PE_PROBE})
target_link_libraries(pe_probe PRIVATE vorn_resources)
target_link_options(pe_probe PRIVATE -municode)
vorn_warnings(pe_probe)
vorn_linked_targets(pe_probe pe_probe_targets)
vorn_pe_check(pe_probe_protections EXE $<TARGET_FILE:pe_probe> TARGETS ${pe_probe_targets})
set(VORN_PE_PROBES pe_probe)

# Two tests of a probe without a property: planted, the check passes only when it fails that
# row (ROW) alone and those the probe loses with it (ALSO); unplanted, as the program is checked,
# it must fail naming the row. The rest as for vorn_pe_check.
function(vorn_pe_fails name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ROW;EXE;OBJDUMP" "ALSO;TARGETS")
  set(check EXE ${arg_EXE} TARGETS ${arg_TARGETS})
  if(arg_OBJDUMP)
    list(APPEND check OBJDUMP ${arg_OBJDUMP})
  endif()
  string(JOIN "," planted ${arg_ROW} ${arg_ALSO})
  vorn_pe_check(pe_probe_${name}_fails_${arg_ROW} ${check} PLANTED -DPLANTED=${planted})
  vorn_pe_check(pe_probe_${name}_unplanted ${check})
  # CMake may wrap the message over lines.
  set_tests_properties(pe_probe_${name}_unplanted PROPERTIES
                       PASS_REGULAR_EXPRESSION "lacks:[ \n]+(.|\n)*${arg_ROW}")
endfunction()

# pe_probe_<name>: the probe built without one property. COMPILE, LINK: options added;
# NO_RESOURCES: no manifest; FOREIGN: an import of a DLL of ours.
function(vorn_pe_planted name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_RESOURCES;FOREIGN" "ROW" "ALSO;COMPILE;LINK;DEFINE")
  set(target pe_probe_${name})
  add_executable(${target} WIN32 ${VORN_PE_PROBE})
  if(NOT arg_NO_RESOURCES)
    target_link_libraries(${target} PRIVATE vorn_resources)
  endif()
  if(arg_FOREIGN)
    target_compile_definitions(${target} PRIVATE VORN_PROBE_FOREIGN_IMPORT)
    target_link_libraries(${target} PRIVATE vorndep)
  endif()
  target_compile_definitions(${target} PRIVATE ${arg_DEFINE})
  target_compile_options(${target} PRIVATE ${arg_COMPILE})
  target_link_options(${target} PRIVATE -municode ${arg_LINK})
  vorn_warnings(${target})
  vorn_linked_targets(${target} targets)
  vorn_pe_fails(${name} ROW ${arg_ROW} ALSO ${arg_ALSO} EXE $<TARGET_FILE:${target}>
                TARGETS ${targets})
  set(VORN_PE_PROBES ${VORN_PE_PROBES} ${target} PARENT_SCOPE)
endfunction()

# pe_probe_<name>.exe: a built probe (FROM) with its header flags or bytes changed in place, for
# a property no link leaves out alone (tests/win/patch_pe.py; PATCH: its options).
function(vorn_pe_patched name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ROW;FROM" "ALSO;PATCH")
  set(exe ${CMAKE_CURRENT_BINARY_DIR}/pe_probe_${name}.exe)
  add_custom_command(OUTPUT ${exe}
                     COMMAND Python3::Interpreter ${CMAKE_CURRENT_LIST_DIR}/patch_pe.py
                             $<TARGET_FILE:${arg_FROM}> ${exe} ${arg_PATCH}
                     DEPENDS ${arg_FROM} ${CMAKE_CURRENT_LIST_DIR}/patch_pe.py
                     VERBATIM)
  add_custom_target(pe_probe_${name} DEPENDS ${exe})
  vorn_linked_targets(${arg_FROM} targets)
  vorn_pe_fails(${name} ROW ${arg_ROW} ALSO ${arg_ALSO} EXE ${exe} TARGETS ${targets})
  set(VORN_PE_PROBES ${VORN_PE_PROBES} pe_probe_${name} PARENT_SCOPE)
endfunction()

# An image the loader cannot move has no high-entropy VA either: ld drops the flag with it.
set(immovable "")
set(movable 0x40)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(immovable ALSO high-entropy-va)
  set(movable 0x60)
endif()
vorn_pe_planted(no_dynamic_base ROW dynamic-base ${immovable} LINK -Wl,--disable-dynamicbase)
vorn_pe_planted(no_relocations ROW dynamic-base ${immovable} LINK -Wl,--disable-reloc-section)
# The flags back on, the relocations still gone: the relocation half fails alone.
vorn_pe_patched(flags_without_relocations ROW dynamic-base FROM pe_probe_no_relocations
                PATCH --set-flags ${movable})
vorn_pe_planted(no_nx ROW nx LINK -Wl,--disable-nxcompat)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  vorn_pe_planted(no_high_entropy_va ROW high-entropy-va LINK -Wl,--disable-high-entropy-va)
else()
  vorn_pe_planted(no_heap_termination ROW heap-termination DEFINE VORN_PROBE_NO_HEAP_TERMINATION)
  # ld has no option to take --no-seh back: the flag is cleared in the header instead.
  vorn_pe_patched(no_seh_flag ROW no-seh FROM pe_probe PATCH --clear-flags 0x400)
  vorn_pe_planted(seh_frame ROW no-seh DEFINE VORN_PROBE_SEH_FRAME)
endif()
# The directory's -fstack-protector-strong comes first; the later word wins.
vorn_pe_planted(no_stack_protection ROW stack-protection COMPILE -fno-stack-protector)
# A target name that compiles nothing would check nothing.
vorn_pe_fails(stale_target ROW stack-protection EXE $<TARGET_FILE:pe_probe>
              TARGETS ${pe_probe_targets} vorn_no_such_target)
vorn_pe_planted(no_manifest ROW manifest NO_RESOURCES)
# Each half of the manifest's rule, the element kept at its length (its indentation gives room).
vorn_pe_patched(elevated ROW manifest FROM pe_probe
                PATCH --replace "        <requestedExecutionLevel level=\"asInvoker\""
                                " <requestedExecutionLevel level=\"highestAvailable\"")
vorn_pe_patched(ui_access ROW manifest FROM pe_probe
                PATCH --replace "uiAccess=\"false\"" "uiAccess=\"true\" ")
vorn_pe_planted(foreign_import ROW system-imports FOREIGN)
# An objdump whose import list is not read must not pass for one of Windows' DLLs alone.
vorn_pe_fails(unread_imports ROW system-imports EXE $<TARGET_FILE:pe_probe>
              TARGETS ${pe_probe_targets}
              OBJDUMP ${CMAKE_CURRENT_LIST_DIR}/objdump_without_imports.sh)

add_custom_target(pe_probes ALL DEPENDS ${VORN_PE_PROBES})
