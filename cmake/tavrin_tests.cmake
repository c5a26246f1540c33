# Test labels: every unit test carries `unit`, every end-to-end script `e2e`.
# A test source or script adds labels and resource locks with comment lines of
# its own, read here at configure time:
#
#   // labels: real-service        (C++ test source)
#   # labels: real-service         (tests/e2e/*.sh)
#   # resource-lock: NAME          (tests that share NAME never run at once)
#   # run-alone: WHY               (no other test runs beside it)
#
# `real-service` marks the tests that start a real session bus or sound server
# (ctest -L real-service runs them, -LE real-service leaves them out). Each
# test starts its own display, bus or sound server, so none needs a lock today.
# The CTest time-outs are only a last resort against a hung test: they are
# wide, so that a busy machine makes a run slower, never red.
#
# A test that cannot run here for a missing service or tool is reported
# Skipped, never Passed: an end-to-end script exits 77 (skip_missing in
# tests/e2e/lib.sh), and a QtTest program that passed with a row skipped by
# TAVRIN_SKIP_MISSING (platform/testing/required_service.h) is turned into
# exit 77 by cmake/run_unit_test.sh; one skipped row makes the whole program
# Skipped, since CTest knows no partly skipped test. A failed row keeps the
# program Failed. With TAVRIN_REQUIRE_SERVICES=1 in the environment (as
# scripts/test sets it) each of those skips is a failure naming what is missing.

# Under TAVRIN_SANITIZE every test runs with the sanitizers' options: a memory
# fault, a leak at the end or undefined behaviour ends the test, with its stack.
set(TAVRIN_TEST_SANITIZE_ENV)
if(TAVRIN_SANITIZE)
  set(TAVRIN_TEST_SANITIZE_ENV "ASAN_OPTIONS=detect_leaks=1" "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

# tavrin_test_properties(<test> <file> <default label>): labels and locks of
# the test from its file's comment lines.
function(tavrin_test_properties test file default_label)
  file(STRINGS ${file} lines REGEX "^(//|#)[ \t]*(labels|resource-lock|run-alone):")
  set(labels ${default_label})
  set(locks)
  set(alone FALSE)
  foreach(line IN LISTS lines)
    if(line MATCHES "^(//|#)[ \t]*labels:(.*)$")
      separate_arguments(more UNIX_COMMAND "${CMAKE_MATCH_2}")
      list(APPEND labels ${more})
    elseif(line MATCHES "^(//|#)[ \t]*resource-lock:(.*)$")
      separate_arguments(more UNIX_COMMAND "${CMAKE_MATCH_2}")
      list(APPEND locks ${more})
    elseif(line MATCHES "^(//|#)[ \t]*run-alone:")
      set(alone TRUE)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES labels)
  set_tests_properties(${test} PROPERTIES LABELS "${labels}")
  if(locks)
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK "${locks}")
  endif()
  if(alone)
    set_tests_properties(${test} PROPERTIES RUN_SERIAL TRUE)
  endif()
  # An edited label line takes effect at the next build.
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
endfunction()

# tavrin_add_unit_tests(<library> [LIBS extra...])
# Every tests/*.cpp beside the calling CMakeLists.txt becomes one test
# executable, linked to <library> and QtTest, run offscreen under CTest.
function(tavrin_add_unit_tests library)
  if(NOT TAVRIN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  foreach(source IN LISTS test_sources)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${library} tavrin_testsupport Qt6::Test ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                             BUILD_RPATH "${TAVRIN_PROGRAM_DIR}")
    if(WIN32)
      add_test(NAME ${name} COMMAND ${name})
    else()
      add_test(NAME ${name} COMMAND bash ${CMAKE_SOURCE_DIR}/cmake/run_unit_test.sh $<TARGET_FILE:${name}>)
    endif()
    set(environment QT_QPA_PLATFORM=offscreen TAVRIN_PROGRAM_DIR=${TAVRIN_PROGRAM_DIR}
                    TAVRIN_SOURCE_DIR=${CMAKE_SOURCE_DIR} ${TAVRIN_TEST_SANITIZE_ENV})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "${environment}"
      SKIP_RETURN_CODE 77 TIMEOUT 600)
    tavrin_test_properties(${name} ${source} unit)
  endforeach()
endfunction()

# tavrin_add_script_test(<name> <script> [<default label>]): a check written as
# a shell script, given the program folder and the source folder; its label is
# `e2e` unless another is given.
function(tavrin_add_script_test name script)
  if(NOT TAVRIN_BUILD_TESTS)
    return()
  endif()
  add_test(NAME ${name} COMMAND bash ${script})
  set(environment TAVRIN_PROGRAM_DIR=${TAVRIN_PROGRAM_DIR} TAVRIN_SOURCE_DIR=${CMAKE_SOURCE_DIR}
                  TAVRIN_BUILD_DIR=${CMAKE_BINARY_DIR} ${TAVRIN_TEST_SANITIZE_ENV})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${environment}"
    SKIP_RETURN_CODE 77 TIMEOUT 900)
  set(default_label e2e)
  if(ARGC GREATER 2)
    set(default_label ${ARGV2})
  endif()
  tavrin_test_properties(${name} ${script} ${default_label})
endfunction()
