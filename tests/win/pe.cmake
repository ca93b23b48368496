# The executables' protections (tools/check_pe.cmake): the program's, and a probe's without each.

set(VORN_CHECK_PE ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP})
add_test(NAME program_pe_protections
         COMMAND ${VORN_CHECK_PE} -DEXE=$<TARGET_FILE:VornDocumentFetcher>
                 -P ${PROJECT_SOURCE_DIR}/tools/check_pe.cmake)

# The probe with everything the program has: the same compile and link options (the top-level
# CMakeLists.txt) and resources, manifest included. It must pass as the program does.
set(VORN_PE_PROBE ${CMAKE_CURRENT_LIST_DIR}/fixtures/pe_probe.cpp)
add_executable(pe_probe WIN32 ${VORN_PE_PROBE})
target_link_libraries(pe_probe PRIVATE vorn_resources)
target_link_options(pe_probe PRIVATE -municode)
vorn_warnings(pe_probe)
add_test(NAME pe_probe_protections
         COMMAND ${VORN_CHECK_PE} -DEXE=$<TARGET_FILE:pe_probe>
                 -P ${PROJECT_SOURCE_DIR}/tools/check_pe.cmake)
set(VORN_PE_PROBES pe_probe)

# pe_probe_<name>: the probe built without one property; its test passes only when the check
# fails that row (ROW) alone, and those it takes with it (ALSO). COMPILE, LINK: options added; NO_RESOURCES: no manifest; FOREIGN:
# an import of a DLL of ours.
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
  string(JOIN "," planted ${arg_ROW} ${arg_ALSO})
  add_test(NAME ${target}_fails_${arg_ROW}
           COMMAND ${VORN_CHECK_PE} -DEXE=$<TARGET_FILE:${target}> -DPLANTED=${planted}
                   -P ${PROJECT_SOURCE_DIR}/tools/check_pe.cmake)
  set(VORN_PE_PROBES ${VORN_PE_PROBES} ${target} PARENT_SCOPE)
endfunction()

# An image the loader cannot move has no high-entropy VA either: ld drops the flag with it.
set(immovable "")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(immovable ALSO high-entropy-va)
endif()
vorn_pe_planted(no_dynamic_base ROW dynamic-base ${immovable} LINK -Wl,--disable-dynamicbase)
vorn_pe_planted(no_relocations ROW dynamic-base ${immovable} LINK -Wl,--disable-reloc-section)
vorn_pe_planted(no_nx ROW nx LINK -Wl,--disable-nxcompat)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  vorn_pe_planted(no_high_entropy_va ROW high-entropy-va LINK -Wl,--disable-high-entropy-va)
else()
  vorn_pe_planted(no_heap_termination ROW heap-termination DEFINE VORN_PROBE_NO_HEAP_TERMINATION)
endif()
# The canary and the checked copies share libssp's handler: a build without either.
vorn_pe_planted(no_stack_protection ROW stack-protection
                COMPILE -fno-stack-protector -U_FORTIFY_SOURCE)
vorn_pe_planted(no_manifest ROW manifest NO_RESOURCES)
vorn_pe_planted(foreign_import ROW system-imports FOREIGN)

add_custom_target(pe_probes ALL DEPENDS ${VORN_PE_PROBES})
