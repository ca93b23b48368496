# The items never downloaded, read from fetch/item-rules.json: checked, and made into the C++
# lists of fetch/ItemRules.cpp.

include(${CMAKE_CURRENT_LIST_DIR}/VornLists.cmake)

set(VORN_ITEM_RULES_FILE fetch/item-rules.json)

# Writes the header FILE from fetch/ItemRulesLists.h.in: kRefusedAscii (every group's characters)
# and kRunnableExtensions (every group's types, one line a group), stopping on an entry the rules
# could not use: a refused character that is no ASCII punctuation, a kept one that is refused, a
# type that is not lower case or stands twice.
function(vorn_write_item_rules_header file)
  set(where ${VORN_ITEM_RULES_FILE})
  vorn_read_json_list(json ${where} refused)
  math(EXPR last "${json_LENGTH} - 1")
  set(refused "")
  foreach(i RANGE ${last})
    vorn_read_json_entry(group "${json}" ${where} refused ${i}
      MEMBERS characters:STRING why:STRING REQUIRED characters why)
    string(APPEND refused "${group_characters}")
  endforeach()
  string(LENGTH "${refused}" length)
  math(EXPR last_char "${length} - 1")
  foreach(at RANGE ${last_char})
    string(SUBSTRING "${refused}" ${at} 1 c)
    # Letters, digits and blanks are the rule's to keep or to refuse by Unicode's classes.
    if(NOT c MATCHES "^[!-/:-@[-`{-~]$")
      message(FATAL_ERROR "${where}: refused \"${c}\" is no ASCII punctuation")
    endif()
  endforeach()
  string(JSON kept GET "${json}" kept)
  string(LENGTH "${kept}" length)
  math(EXPR last_char "${length} - 1")
  foreach(at RANGE ${last_char})
    string(SUBSTRING "${kept}" ${at} 1 c)
    string(FIND "${refused}" "${c}" found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "${where}: kept \"${c}\" is refused")
    endif()
  endforeach()
  # A raw literal: the characters hold both quotes and a backslash.
  set(VORN_REFUSED_ASCII "R\"vorn(${refused})vorn\"")

  vorn_read_json_list(json ${where} types)
  math(EXPR last "${json_LENGTH} - 1")
  set(seen "")
  set(VORN_RUNNABLE_EXTENSIONS "")
  foreach(i RANGE ${last})
    vorn_read_json_entry(group "${json}" ${where} types ${i}
      MEMBERS why:STRING types:ARRAY REQUIRED why types)
    string(JSON count LENGTH "${group_types}")
    math(EXPR last_type "${count} - 1")
    set(line "   ")
    foreach(t RANGE ${last_type})
      string(JSON type GET "${group_types}" ${t})
      if(NOT type MATCHES "^[a-z0-9][a-z0-9-]*$")
        message(FATAL_ERROR "${where}: type \"${type}\" is not lower case letters, digits and -")
      endif()
      if(type IN_LIST seen)
        message(FATAL_ERROR "${where}: type ${type} twice")
      endif()
      list(APPEND seen ${type})
      string(APPEND line " \"${type}\",")
    endforeach()
    string(APPEND VORN_RUNNABLE_EXTENSIONS "${line}\n")
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/fetch/ItemRulesLists.h.in ${file} @ONLY)
endfunction()
