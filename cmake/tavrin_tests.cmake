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
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TAVRIN_PROGRAM_DIR=${TAVRIN_PROGRAM_DIR};TAVRIN_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
      TIMEOUT 120)
  endforeach()
endfunction()

# tavrin_add_script_test(<name> <script>): an end-to-end check written as a
# shell script, given the program folder and the source folder.
function(tavrin_add_script_test name script)
  if(NOT TAVRIN_BUILD_TESTS)
    return()
  endif()
  add_test(NAME ${name} COMMAND bash ${script})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "TAVRIN_PROGRAM_DIR=${TAVRIN_PROGRAM_DIR};TAVRIN_SOURCE_DIR=${CMAKE_SOURCE_DIR};TAVRIN_BUILD_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 300)
endfunction()
