# qmw_library(<target> DIR <folder> [DEPS <targets>...])
# A static library of every .cpp in <folder>; an interface library while the folder has none.
function(qmw_library target)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.c)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

set(QMW_TEST_SHARDS 4 CACHE STRING "CTest entries per test program, each running every n-th test")
set(QMW_TEST_TIMEOUT 300 CACHE STRING "Seconds that one CTest entry may run")

# qmw_test_suite(<name> DIR <folder> DEPS <targets>...)
# One GoogleTest program of every *_test.cpp in <folder>, registered with CTest as
# QMW_TEST_SHARDS entries <name>:<i>/<n>: entry i runs every n-th test, starting at the i-th,
# in one process (GoogleTest sharding), as a process per test costs more than most tests.
# A failing entry's output names each failed test; a hung one ends with the test that hangs.
function(qmw_test_suite name)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  # The tests' waits for an event end before it (tests/support/event_wait.h).
  target_compile_definitions(${name} PRIVATE QMW_TEST_TIMEOUT_S=${QMW_TEST_TIMEOUT})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_dependencies(${name} qmw_resources)
  set(shards ${QMW_TEST_SHARDS})
  foreach(i RANGE 1 ${shards})
    math(EXPR index "${i} - 1")
    add_test(NAME ${name}:${i}/${shards} COMMAND ${name})
    set_tests_properties(${name}:${i}/${shards} PROPERTIES
      TIMEOUT ${QMW_TEST_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()
