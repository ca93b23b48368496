# Runs a GoogleTest program and passes only when it ran to its end with every test passed.
#
# Usage: cmake -P GTestRun.cmake -- COMMAND [ARGUMENT...]
#
# Under Wine a program that dies on the way (an unhandled stack overflow, for one) may still end
# with exit code 0, so the exit code is no evidence on its own. Passed means: exit code 0, the
# closing lines "[==========] N tests from M test suites ran." and "[  PASSED  ] P tests." with N
# equal to P plus the skipped tests, and no "[  FAILED  ]" line. The output passes through as it
# comes.
# Each argument goes to the program as it came: a CMake list would split one holding ";" and
# join those after an unbalanced "[", so the call is written out with every argument in a
# bracket argument of its own, which CMake takes literally.
set(command "")
set(seen_separator FALSE)
foreach(i RANGE 1 ${CMAKE_ARGC})
  if(i EQUAL CMAKE_ARGC)
    break()
  endif()
  if(seen_separator)
    set(argument "${CMAKE_ARGV${i}}")
    set(equals "=")
    while(argument MATCHES "]${equals}]")
      string(APPEND equals "=")
    endwhile()
    string(APPEND command " [${equals}[${argument}]${equals}]")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(seen_separator TRUE)
  endif()
endforeach()
if(command STREQUAL "")
  message(FATAL_ERROR "usage: cmake -P GTestRun.cmake -- COMMAND [ARGUMENT...]")
endif()

cmake_language(EVAL CODE "
execute_process(COMMAND ${command}
                RESULT_VARIABLE status
                OUTPUT_VARIABLE output ECHO_OUTPUT_VARIABLE
                ERROR_VARIABLE errors ECHO_ERROR_VARIABLE)")

set(problems "")
if(NOT status STREQUAL "0")
  list(APPEND problems "it ended with ${status}")
endif()
if(output MATCHES "\\[  FAILED  \\]")
  list(APPEND problems "a test failed")
endif()
set(ran "")
if(output MATCHES "\n\\[==========\\] ([0-9]+) tests? from [0-9]+ test suites? ran\\.")
  set(ran ${CMAKE_MATCH_1})
endif()
set(passed "")
if(output MATCHES "\n\\[  PASSED  \\] ([0-9]+) tests?\\.")
  set(passed ${CMAKE_MATCH_1})
endif()
# Skipped tests (a code page the run does not have) count with the passed ones.
set(skipped 0)
if(output MATCHES "\n\\[  SKIPPED \\] ([0-9]+) tests?[,.]")
  set(skipped ${CMAKE_MATCH_1})
endif()
if(ran STREQUAL "" OR passed STREQUAL "")
  list(APPEND problems "it did not run to its end (no closing summary)")
else()
  math(EXPR accounted "${passed} + ${skipped}")
  if(NOT ran EQUAL accounted)
    list(APPEND problems "${passed} passed and ${skipped} skipped of ${ran} tests")
  endif()
endif()
if(problems)
  list(JOIN problems "; " text)
  message(FATAL_ERROR "GoogleTest program not passed: ${text}")
endif()
