# The project's X-macro lists (archive/VornFunctions.h, core/VornSettings.h) read at configure time.
include_guard(GLOBAL)

# Sets <out> to the definition of NAME(X) in HEADER (a path below the project): its first line and
# every line after it while lines end in a backslash. Sets <out>_HEADER to the whole header's text.
# A change to the header configures the tree again.
function(vorn_read_list_definition header name out)
  set(path ${PROJECT_SOURCE_DIR}/${header})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  file(READ ${path} text)
  if(NOT text MATCHES "#define ${name}\\(X\\)([^\n]*\\\\\n)*[^\n]*")
    message(FATAL_ERROR "${path}: no ${name}(X) definition")
  endif()
  set(${out} "${CMAKE_MATCH_0}" PARENT_SCOPE)
  set(${out}_HEADER "${text}" PARENT_SCOPE)
endfunction()
