# Registers the tests of one GoogleTest program with CTest, each under the
# name of the source file that defines it:
#   <prefix>_<file stem>.<suite>.<test>
# so that a folder's single program keeps the names its tests had when each
# file was a program of its own (`ctest -R core_base_ZlibTest` still selects
# one file, `ctest -R core_base_` the folder).  Run after each link of the
# program (rv_tests in RavlenTargets.cmake), in script mode:
#   cmake -D TEST_EXECUTABLE=<program> -D TEST_PREFIX=<library>
#         -D TEST_WORKING_DIR=<folder> -D TEST_PROPERTIES=<key;value;...>
#         -D CTEST_FILE=<file to write> -D TEST_DISCOVERY_TIMEOUT=<seconds>
#         -P DiscoverTestsByFile.cmake
# The program lists its tests with their files through GoogleTest's JSON
# listing; the names of suites and tests are shortened the way CMake's own
# gtest_discover_tests shortens them (type and value parameters shown, the
# DISABLED_ mark dropped), so a name is the same as it was under that.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${TEST_EXECUTABLE}")
  message(FATAL_ERROR "The test program ${TEST_EXECUTABLE} does not exist")
endif()
set(listing "${CTEST_FILE}.json")
file(REMOVE "${listing}")
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests "--gtest_output=json:${listing}"
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT ${TEST_DISCOVERY_TIMEOUT}
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS "${listing}")
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${output}")
endif()
file(READ "${listing}" json)
file(REMOVE "${listing}")

# A CMake bracket argument that holds `text` whatever brackets it contains.
function(rv_bracket text out)
  set(equals "=")
  while(text MATCHES "]${equals}]")
    string(APPEND equals "=")
  endwhile()
  set(${out} "[${equals}[${text}]${equals}]" PARENT_SCOPE)
endfunction()

# The properties every test gets, as bracket arguments.
rv_bracket("${TEST_WORKING_DIR}" working_dir)
set(common_properties "WORKING_DIRECTORY ${working_dir} SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
# ENVIRONMENT_MODIFICATION is kept apart: each test adds its own entry.
set(environment_changes "")
set(next_is_change FALSE)
foreach(item IN LISTS TEST_PROPERTIES)
  if(item STREQUAL "ENVIRONMENT_MODIFICATION")
    set(next_is_change TRUE)
  elseif(next_is_change)
    list(APPEND environment_changes "${item}")
    set(next_is_change FALSE)
  else()
    rv_bracket("${item}" quoted)
    string(APPEND common_properties " ${quoted}")
  endif()
endforeach()
rv_bracket("${TEST_EXECUTABLE}" program)

set(script "")
string(JSON suite_count LENGTH "${json}" testsuites)
math(EXPR last_suite "${suite_count} - 1")
foreach(s RANGE ${last_suite})
  if(suite_count EQUAL 0)
    break()
  endif()
  string(JSON suite GET "${json}" testsuites ${s})
  string(JSON suite_name GET "${suite}" name)
  string(JSON test_count LENGTH "${suite}" testsuite)
  math(EXPR last_test "${test_count} - 1")
  foreach(t RANGE ${last_test})
    string(JSON test GET "${suite}" testsuite ${t})
    string(JSON test_name GET "${test}" name)
    string(JSON file GET "${test}" file)
    string(JSON type_param ERROR_VARIABLE no_type GET "${test}" type_param)
    string(JSON value_param ERROR_VARIABLE no_value GET "${test}" value_param)

    # The suite's and the test's lines as the plain listing prints them,
    # shortened as gtest_discover_tests does.
    if(no_type)
      set(pretty_suite "${suite_name}")
      set(type_suffix "")
    else()
      set(line "${suite_name}.  # TypeParam = ${type_param}")
      string(REGEX REPLACE "/.*" "" pretty_suite "${line}")
      string(REGEX REPLACE ".*/[0-9]+[ .#]+TypeParam = (.*)" "\\1" shown_type "${line}")
      set(type_suffix "<${shown_type}>")
    endif()
    string(REGEX REPLACE "^DISABLED_" "" pretty_suite "${pretty_suite}")
    if(no_value)
      set(pretty_test "${test_name}")
    else()
      string(REGEX REPLACE "/[0-9]+[ #]+GetParam\\(\\) = " "/" pretty_test
             "${test_name}  # GetParam() = ${value_param}")
    endif()
    string(REGEX REPLACE "^DISABLED_" "" pretty_test "${pretty_test}")

    get_filename_component(stem "${file}" NAME_WE)
    rv_bracket("${TEST_PREFIX}_${stem}.${pretty_suite}.${pretty_test}${type_suffix}" name)
    rv_bracket("--gtest_filter=${suite_name}.${test_name}" filter)
    string(APPEND script "add_test(${name} ${program} ${filter} --gtest_also_run_disabled_tests)\n")
    if(suite_name MATCHES "^DISABLED_" OR test_name MATCHES "^DISABLED_")
      string(APPEND script "set_tests_properties(${name} PROPERTIES DISABLED TRUE)\n")
    endif()
    # Each test process keeps its registry in a file of its own: tests run
    # in parallel, and values saved one at a time into one shared file
    # would be overwritten by another test's between its save and its load.
    set(changes ${environment_changes}
        "RAVLEN_REGISTRY=set:${TEST_WORKING_DIR}/test-registry/${TEST_PREFIX}_${s}_${t}.ini")
    rv_bracket("${changes}" changes)
    string(APPEND script
           "set_tests_properties(${name} PROPERTIES ${common_properties} ENVIRONMENT_MODIFICATION ${changes})\n")
  endforeach()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
