# The launch settings, read from core/settings.json: checked, and made into the C++ list and the
# installer's list.

include(${CMAKE_CURRENT_LIST_DIR}/VornLists.cmake)

set(VORN_SETTINGS_FILE core/settings.json)

# Sets <prefix>_field, _switch, _key, _property, _missing and _secret (ON, or empty) to setting
# INDEX of the list that vorn_read_settings read.
function(vorn_setting prefix index)
  vorn_read_json_entry(entry "${VORN_SETTINGS_JSON}" ${VORN_SETTINGS_FILE} settings ${index}
    MEMBERS field:STRING switch:STRING key:STRING property:STRING missing:STRING secret:BOOLEAN
            doc:OBJECT
    REQUIRED field switch)
  foreach(member field switch key property missing secret)
    set(${prefix}_${member} "${entry_${member}}" PARENT_SCOPE)
  endforeach()
endfunction()

# Reads the list into VORN_SETTINGS_JSON and VORN_SETTINGS_LAST (the last index), stopping on an
# entry the installer could not use. (The switches are checked where they are compared, in
# app/FillSettings.cpp.)
function(vorn_read_settings)
  vorn_read_json_list(json ${VORN_SETTINGS_FILE} settings)
  set(VORN_SETTINGS_JSON "${json}")  # for vorn_setting, here and, through PARENT_SCOPE, later
  math(EXPR last "${json_LENGTH} - 1")
  set(seen_key "")
  set(seen_property "")
  foreach(i RANGE ${last})
    vorn_setting(s ${i})
    if(NOT s_property STREQUAL "")
      # Windows Installer takes only a public property (no lower-case letter) from the command
      # line; a private one would be dropped silently and the key never written.
      if(NOT s_property MATCHES "^[A-Z_][A-Z0-9_.]*$")
        message(FATAL_ERROR
                "${VORN_SETTINGS_FILE}: ${s_property} is not a public property (upper case)")
      endif()
      if(s_key STREQUAL "")
        message(FATAL_ERROR "${VORN_SETTINGS_FILE}: ${s_property} sets no settings-file key")
      endif()
    endif()
    # Two settings on one key would both take the file's one value; two on one property, one
    # install value.
    foreach(column key property)
      if(s_${column} STREQUAL "")
        continue()
      endif()
      if(s_${column} IN_LIST seen_${column})
        message(FATAL_ERROR "${VORN_SETTINGS_FILE}: ${column} ${s_${column}} twice")
      endif()
      list(APPEND seen_${column} ${s_${column}})
    endforeach()
  endforeach()
  set(VORN_SETTINGS_JSON "${json}" PARENT_SCOPE)
  set(VORN_SETTINGS_LAST ${last} PARENT_SCOPE)
endfunction()

# Sets <out> to TEXT as a C string literal, or to nullptr when TEXT is empty.
function(vorn_c_text_or_null out text)
  if(text STREQUAL "")
    set(${out} nullptr PARENT_SCOPE)
  else()
    vorn_c_string(literal "${text}")
    set(${out} "${literal}" PARENT_SCOPE)
  endif()
endfunction()

# Writes the header FILE from core/VornSettings.h.in: VORN_SETTINGS(X), one X(...) per setting.
function(vorn_write_settings_header file)
  set(VORN_SETTINGS_ENTRIES "")
  foreach(i RANGE ${VORN_SETTINGS_LAST})
    vorn_setting(s ${i})
    if(i GREATER 0)
      string(APPEND VORN_SETTINGS_ENTRIES " \\\n")
    endif()
    vorn_c_string(head "${s_switch}")
    string(APPEND VORN_SETTINGS_ENTRIES "    X(${s_field}, ${head}")
    foreach(member key property missing)
      vorn_c_text_or_null(text "${s_${member}}")
      string(APPEND VORN_SETTINGS_ENTRIES ", ${text}")
    endforeach()
    if(s_secret)
      string(APPEND VORN_SETTINGS_ENTRIES ", true)")
    else()
      string(APPEND VORN_SETTINGS_ENTRIES ", false)")
    endif()
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/core/VornSettings.h.in ${file} @ONLY)
endfunction()

# Writes <file>: the settings the installer may set, one line each, "key<TAB>property<TAB>secret"
# (secret 1 or 0), for the MSI build and the release test.
function(vorn_write_install_settings file)
  set(content "")
  foreach(i RANGE ${VORN_SETTINGS_LAST})
    vorn_setting(s ${i})
    if(NOT s_property STREQUAL "")
      set(secret 0)
      if(s_secret)
        set(secret 1)
      endif()
      string(APPEND content "${s_key}\t${s_property}\t${secret}\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
endfunction()

# Read at every configure, so that an entry the build cannot use stops it at once.
vorn_read_settings()
