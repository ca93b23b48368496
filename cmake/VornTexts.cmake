# The fixed texts, kept as JSON lists of named texts and made into C++ headers at configure time:
# the program's (core/texts.json) and the tests' own copy (tests/support/texts.json).

include(${CMAKE_CURRENT_LIST_DIR}/VornLists.cmake)

# Sets <out> to one "inline <type> k<name> = <literal>;" line for each text of the groups named
# after TYPE (each an object of name: text) in the JSON file FILE, a path below the project.
# The literal holds the text's bytes exactly: its line breaks escaped, its other bytes as read.
function(vorn_text_constants out file type)
  set(path ${PROJECT_SOURCE_DIR}/${file})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  file(READ ${path} json)
  set(lines "")
  foreach(group IN LISTS ARGN)
    string(JSON kind ERROR_VARIABLE error TYPE "${json}" ${group})
    if(error OR NOT kind STREQUAL "OBJECT")
      message(FATAL_ERROR "${file}: ${group} is not an object of texts")
    endif()
    string(JSON count LENGTH "${json}" ${group})
    if(count EQUAL 0)
      message(FATAL_ERROR "${file}: ${group} is empty")
    endif()
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON name MEMBER "${json}" ${group} ${i})
      string(JSON kind TYPE "${json}" ${group} ${name})
      # The name becomes part of a C++ name; a text of another type would read as its JSON.
      if(NOT name MATCHES "^[A-Z][A-Za-z0-9]*$" OR NOT kind STREQUAL "STRING")
        message(FATAL_ERROR "${file}: ${group}.${name} is not a text under a name of letters")
      endif()
      string(JSON text GET "${json}" ${group} ${name})
      vorn_c_text(literal "${text}")
      string(APPEND lines "inline ${type} k${name} = ${literal};\n")
    endforeach()
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# Sets <out> to TEXT as a C string literal that may hold line breaks.
function(vorn_c_text out text)
  vorn_c_string(literal "${text}")
  string(REPLACE "\r" "\\r" literal "${literal}")
  string(REPLACE "\n" "\\n" literal "${literal}")
  set(${out} "${literal}" PARENT_SCOPE)
endfunction()

# Writes the header FILE from core/VornTexts.h.in: the program's texts as vorn::texts::k<name>.
function(vorn_write_texts_header file)
  vorn_text_constants(VORN_TEXTS core/texts.json "constexpr const char*" status notices failures)
  configure_file(${PROJECT_SOURCE_DIR}/core/VornTexts.h.in ${file} @ONLY)
endfunction()

# Writes the header FILE from tests/support/Texts.h.in: the tests' copy as vorn::test::k<name>,
# each missing line as kMissing<name> (with its CR LF), and kAllMissing, all of them in order.
function(vorn_write_test_texts_header file)
  set(source tests/support/texts.json)
  vorn_text_constants(VORN_TEST_TEXTS ${source} "const std::string" status notices failures)
  vorn_test_missing_lines(names lines "\r\n")
  set(all "")
  foreach(name line IN ZIP_LISTS names lines)
    vorn_c_text(literal "${line}")
    string(APPEND VORN_TEST_TEXTS "inline const std::string kMissing${name} = ${literal};\n")
    string(APPEND all "${line}")
  endforeach()
  vorn_c_text(VORN_TEST_ALL_MISSING "${all}")
  configure_file(${PROJECT_SOURCE_DIR}/tests/support/Texts.h.in ${file} @ONLY)
endfunction()

# Sets <names> to the names of the tests' missing lines and <lines> to the lines, each followed
# by SEPARATOR, in the list's order (the lines may not hold ";").
function(vorn_test_missing_lines names lines separator)
  set(file tests/support/texts.json)
  vorn_read_json_list(json ${file} missing)
  set(all_names "")
  set(all_lines "")
  math(EXPR last "${json_LENGTH} - 1")
  foreach(i RANGE ${last})
    string(JSON name MEMBER "${json}" missing ${i} 0)
    string(JSON line GET "${json}" missing ${i} ${name})
    if(NOT name MATCHES "^[A-Z][A-Za-z0-9]*$" OR line MATCHES ";")
      message(FATAL_ERROR "${file}: missing[${i}] is not a line without \";\" under a name")
    endif()
    list(APPEND all_names ${name})
    list(APPEND all_lines "${line}${separator}")
  endforeach()
  set(${names} "${all_names}" PARENT_SCOPE)
  set(${lines} "${all_lines}" PARENT_SCOPE)
endfunction()

# Sets <out> to the tests' missing lines of the values NAMES, in the list's order, each followed
# by SEPARATOR; with no NAMES, all of them.
function(vorn_test_missing_list out separator)
  vorn_test_missing_lines(names lines "${separator}")
  set(all "")
  foreach(name line IN ZIP_LISTS names lines)
    if(ARGC EQUAL 2 OR name IN_LIST ARGN)
      string(APPEND all "${line}")
    endif()
  endforeach()
  set(${out} "${all}" PARENT_SCOPE)
endfunction()
