# The client library's functions, read from archive/functions.json, and what is made of them.

include(${CMAKE_CURRENT_LIST_DIR}/VornLists.cmake)

set(VORN_FUNCTIONS_FILE archive/functions.json)

# Reads the list: sets VORN_LIBRARY_EXPORTS to the exported names, in the list's order, and
# VORN_FUNCTIONS_ENTRIES to the X(name, result, (parameters)) lines of VORN_FUNCTIONS(X).
function(vorn_read_functions)
  set(file ${VORN_FUNCTIONS_FILE})
  vorn_read_json_list(json ${file} functions)
  string(JSON prefix ERROR_VARIABLE error GET "${json}" prefix)
  if(error)
    message(FATAL_ERROR "${file}: ${error}")
  endif()
  set(names "")
  set(entries "")
  math(EXPR last "${json_LENGTH} - 1")
  foreach(i RANGE ${last})
    vorn_read_json_entry(fn "${json}" ${file} functions ${i}
      MEMBERS name:STRING parameters:ARRAY reply:BOOLEAN REQUIRED name parameters)
    set(parameters "")
    string(JSON count LENGTH "${fn_parameters}")
    if(count GREATER 0)
      math(EXPR last_parameter "${count} - 1")
      foreach(j RANGE ${last_parameter})
        string(JSON parameter GET "${fn_parameters}" ${j})
        if(parameter MATCHES "^text ([A-Za-z_][A-Za-z0-9_]*)$")
          list(APPEND parameters "char* ${CMAKE_MATCH_1}")
        elseif(parameter MATCHES "^int ([A-Za-z_][A-Za-z0-9_]*)$")
          list(APPEND parameters "std::int32_t ${CMAKE_MATCH_1}")
        else()
          message(FATAL_ERROR "${file}: functions[${i}]: the parameter \"${parameter}\" is "
                              "neither \"text <name>\" nor \"int <name>\"")
        endif()
      endforeach()
    endif()
    if(fn_reply)
      list(APPEND parameters "char* pReply" "std::int32_t lReplyLength")
    endif()
    list(JOIN parameters ", " parameters)
    list(APPEND names ${prefix}${fn_name})
    list(APPEND entries "    X(${fn_name}, std::int32_t, (${parameters}))")
  endforeach()
  list(JOIN entries " \\\n" entries)
  set(VORN_EXPORT_PREFIX ${prefix} PARENT_SCOPE)
  set(VORN_LIBRARY_EXPORTS ${names} PARENT_SCOPE)
  set(VORN_FUNCTIONS_ENTRIES "${entries}" PARENT_SCOPE)
endfunction()

# Read at every configure, so that an entry the build cannot use stops it at once.
vorn_read_functions()

# Writes the header FILE from archive/VornFunctions.h.in: VORN_EXPORT(name) and
# VORN_FUNCTIONS(X).
function(vorn_write_functions_header file)
  configure_file(${PROJECT_SOURCE_DIR}/archive/VornFunctions.h.in ${file} @ONLY)
endfunction()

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
  set(content "; Written by cmake/VornFunctions.cmake from ${VORN_FUNCTIONS_FILE}.\n")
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
                   "-DNAMES=${names}" -P ${PROJECT_SOURCE_DIR}/cmake/scripts/check_exports.cmake)
endfunction()
