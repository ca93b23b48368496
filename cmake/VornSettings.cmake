# The launch settings, read from core/VornSettings.h, and the list the installer and its tests use.

# Sets <out> to one entry per setting, in the list's order, each "field|switch|key|property|
# missing|secret" with an empty text where the header says nullptr.
function(vorn_read_settings out)
  set(header ${PROJECT_SOURCE_DIR}/core/VornSettings.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  file(READ ${header} text)
  # The definition runs on as long as its lines end in a backslash.
  if(NOT text MATCHES "#define VORN_SETTINGS\\(X\\)([^\n]*\\\\\n)*[^\n]*")
    message(FATAL_ERROR "${header}: no VORN_SETTINGS(X) definition")
  endif()
  set(definition "${CMAKE_MATCH_0}")
  set(field "(nullptr|\"[^\"]*\")")
  string(REGEX MATCHALL
         "X\\(s[A-Za-z]+, \"[A-Z]+ \", ${field}, ${field}, ${field}, (true|false)\\)"
         entries "${definition}")
  string(REGEX MATCHALL "X\\(" starts "${definition}")
  list(LENGTH entries count)
  list(LENGTH starts wanted)
  # An entry the pattern cannot read would otherwise drop out of the installer unseen.
  if(count EQUAL 0 OR NOT count EQUAL wanted)
    message(FATAL_ERROR "${header}: ${wanted} entries in VORN_SETTINGS(X), ${count} readable")
  endif()
  set(rows "")
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^X\\((.*)\\)$" "\\1" entry "${entry}")
    string(REPLACE "nullptr" "" entry "${entry}")
    string(REPLACE "\"" "" entry "${entry}")
    string(REPLACE ", " "|" entry "${entry}")
    list(APPEND rows "${entry}")
  endforeach()
  set(${out} ${rows} PARENT_SCOPE)
endfunction()

# Writes <file>: the settings the installer may set, one line each, "key<TAB>property<TAB>secret"
# (secret 1 or 0), for the MSI build and the release test.
function(vorn_write_install_settings file)
  vorn_read_settings(rows)
  set(content "")
  foreach(row IN LISTS rows)
    string(REPLACE "|" ";" columns "${row}")
    list(GET columns 2 key)
    list(GET columns 3 property)
    list(GET columns 5 secret)
    if(NOT key STREQUAL "" AND NOT property STREQUAL "")
      if(secret STREQUAL "true")
        set(secret 1)
      else()
        set(secret 0)
      endif()
      string(APPEND content "${key}\t${property}\t${secret}\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
endfunction()
