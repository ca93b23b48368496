# The client library's export names, read from archive/VornFunctions.h, and what is made of them.

include(${CMAKE_CURRENT_LIST_DIR}/VornLists.cmake)

# Sets <out> to the exported names, in the list's order.
function(vorn_read_library_exports out)
  vorn_read_list_definition(archive/VornFunctions.h VORN_FUNCTIONS definition)
  if(NOT definition_HEADER MATCHES "#define VORN_EXPORT\\(name\\) ([A-Za-z0-9_]+)##name")
    message(FATAL_ERROR "archive/VornFunctions.h: no VORN_EXPORT(name) definition")
  endif()
  set(prefix ${CMAKE_MATCH_1})
  string(REGEX MATCHALL "X\\([A-Za-z0-9_]+," entries "${definition}")
  set(names "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^X\\(([A-Za-z0-9_]+),$" "${prefix}\\1" name "${entry}")
    list(APPEND names ${name})
  endforeach()
  list(LENGTH names count)
  if(count EQUAL 0)
    message(FATAL_ERROR "archive/VornFunctions.h: VORN_FUNCTIONS(X) lists no function")
  endif()
  # An entry the pattern cannot read (a space after "X(") would drop out of the .def files and
  # the export checks alike, so they would agree on a library without it.
  string(REGEX MATCHALL "X\\(" starts "${definition}")
  list(LENGTH starts wanted)
  if(NOT count EQUAL wanted)
    message(FATAL_ERROR
            "archive/VornFunctions.h: ${wanted} entries in VORN_FUNCTIONS(X), ${count} readable")
  endif()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

vorn_read_library_exports(VORN_LIBRARY_EXPORTS)

# The exported names without those given.
function(vorn_library_exports_without out)
  set(names ${VORN_LIBRARY_EXPORTS})
  foreach(name IN LISTS ARGN)
    # A misspelt name would leave the list whole, and its export check would agree.
    if(NOT name IN_LIST names)
      message(FATAL_ERROR "${name} is not one of the library's functions")
    endif()
    list(REMOVE_ITEM names ${name})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Gives the DLL <target> a .def file, written at configure time, that exports the library's
# functions under their plain names, all but those after WITHOUT. LIBRARY names the DLL inside
# the file. On i686 the stdcall symbols carry @n, which the fixup links the plain names to.
function(vorn_export_library_functions target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LIBRARY" "WITHOUT")
  vorn_library_exports_without(names ${arg_WITHOUT})
  set(content "; Written by cmake/VornFunctions.cmake from archive/VornFunctions.h.\n")
  if(arg_LIBRARY)
    string(APPEND content "LIBRARY ${arg_LIBRARY}\n")
  endif()
  string(APPEND content "EXPORTS\n")
  foreach(name IN LISTS names)
    string(APPEND content "    ${name}\n")
  endforeach()
  set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}.def)
  # CONFIGURE rewrites the file only when it changes, so an unchanged list relinks nothing.
  file(CONFIGURE OUTPUT ${def} CONTENT "${content}" @ONLY)
  target_sources(${target} PRIVATE ${def})
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup)
  endif()
endfunction()

# A test that the DLL <target> exports exactly the library's functions under their plain names,
# all but those after WITHOUT.
function(vorn_add_exports_test name target)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "WITHOUT")
  vorn_library_exports_without(names ${arg_WITHOUT})
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DDLL=$<TARGET_FILE:${target}>
                   "-DNAMES=${names}" -P ${PROJECT_SOURCE_DIR}/tools/check_exports.cmake)
endfunction()
