# Test helpers shared by every module.
#
# tidemark_add_test(NAME name SOURCES ... LIBS ... [LABELS ...] [WHOLE] [WEB_ENGINE])
#   A GoogleTest program; its cases are registered with CTest when the tests run. With
#   TIDEMARK_TESTS off the program is left out of the default build and not registered. With WHOLE the
#   program is one CTest test running all its cases in one process, for programs whose cases
#   share a costly fixture (a server process, say). WEB_ENGINE: the program runs the web engine,
#   which needs one sanitizer check off. Every program sets its own test environment
#   (common/testing/test_environment.cpp), so that it runs alike alone and under CTest.
# tidemark_run_in_zones(program [FILTER gtest-filter])
#   Runs the program's cases (those the filter selects) once more in each zone of
#   TIDEMARK_TEST_ZONES, as the CTest tests program_in_<zone>: the demo and CI run in UTC, where
#   a date taken in the wrong zone goes unseen.
# tidemark_add_fuzzer(NAME name SOURCES ... LIBS ... CORPUS dir... [RUNS n] [ASAN_OPTIONS opts])
#   A libFuzzer target, built only in the clang fuzz build and run briefly by CTest there from
#   the seeds in the corpus folders.

include(CTest)
include(GoogleTest)

if(NOT TIDEMARK_FUZZ_ONLY)
  find_package(GTest REQUIRED)
endif()

set(TIDEMARK_TEST_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# Linked into every test program: the environment below, for a program run without CTest. Those
# that run the web engine take a variant of it (see below).
if(NOT TIDEMARK_FUZZ_ONLY)
  foreach(variant tidemark_test_environment tidemark_web_engine_test_environment)
    add_library(${variant} OBJECT ${CMAKE_SOURCE_DIR}/common/testing/test_environment.cpp)
    target_compile_definitions(${variant} PRIVATE
      TIDEMARK_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TIDEMARK_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
      TIDEMARK_TEST_STATE_DIR="${CMAKE_BINARY_DIR}/test-state")
    if(TIDEMARK_SANITIZE)
      target_compile_definitions(${variant} PRIVATE
        TIDEMARK_TEST_LSAN_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/cmake/lsan.supp")
    endif()
    if(NOT TIDEMARK_TESTS)
      set_target_properties(${variant} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
  target_compile_definitions(tidemark_web_engine_test_environment PRIVATE TIDEMARK_TEST_WEB_ENGINE)
endif()

function(tidemark_add_test)
  cmake_parse_arguments(T "WHOLE;WEB_ENGINE" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  if(TIDEMARK_FUZZ_ONLY)
    return()
  endif()
  # Without the tests the program is still defined, for the modules that name it, but not built.
  set(exclude)
  if(NOT TIDEMARK_TESTS)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  add_executable(${T_NAME} ${exclude} ${T_SOURCES})
  set(test_environment tidemark_test_environment)
  if(T_WEB_ENGINE)
    set(test_environment tidemark_web_engine_test_environment)
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} ${test_environment} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TIDEMARK_TEST_OUTPUT_DIRECTORY})
  if(NOT TIDEMARK_TESTS)
    return()
  endif()
  set(properties)
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  if(T_WHOLE)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${TIDEMARK_TEST_OUTPUT_DIRECTORY})
    if(properties)
      set_tests_properties(${T_NAME} PROPERTIES ${properties})
    endif()
    return()
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${TIDEMARK_TEST_OUTPUT_DIRECTORY}
    PROPERTIES ${properties})
endfunction()

# East of UTC with summer time, west of it with summer time, and half an hour off the hour
# (with a southern summer).
set(TIDEMARK_TEST_ZONES Europe/Berlin America/New_York Australia/Adelaide)

function(tidemark_run_in_zones program)
  cmake_parse_arguments(Z "" "FILTER" "" ${ARGN})
  if(TIDEMARK_FUZZ_ONLY OR NOT TIDEMARK_TESTS)
    return()
  endif()
  set(arguments)
  if(Z_FILTER)
    set(arguments --gtest_filter=${Z_FILTER})
  endif()
  foreach(zone IN LISTS TIDEMARK_TEST_ZONES)
    string(REPLACE "/" "_" name ${program}_in_${zone})
    add_test(NAME ${name} COMMAND ${program} ${arguments} WORKING_DIRECTORY ${TIDEMARK_TEST_OUTPUT_DIRECTORY})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT TZ=${zone} LABELS zones)
  endforeach()
endfunction()

function(tidemark_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;RUNS;ASAN_OPTIONS" "SOURCES;LIBS;CORPUS" ${ARGN})
  if(NOT TIDEMARK_FUZZ_ONLY)
    return()
  endif()
  if(NOT F_RUNS)
    set(F_RUNS 20000)
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TIDEMARK_TEST_OUTPUT_DIRECTORY})
  # libFuzzer writes what it finds into its first corpus folder: give it a scratch one so the
  # seeds in the source tree stay as they are.
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}-corpus)
  add_test(NAME ${F_NAME}
    COMMAND ${CMAKE_COMMAND} -E env --
            sh -c "rm -rf '${work}' && mkdir -p '${work}' && exec \"$0\" \"$@\""
            $<TARGET_FILE:${F_NAME}> -runs=${F_RUNS} -max_len=65536 -rss_limit_mb=2048 ${work} ${F_CORPUS})
  set(environment "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
  if(F_ASAN_OPTIONS)
    list(APPEND environment "ASAN_OPTIONS=${F_ASAN_OPTIONS}")
  endif()
  set_tests_properties(${F_NAME} PROPERTIES LABELS fuzz ENVIRONMENT "${environment}")
endfunction()

# Gives a test program TIDEMARK_FIXTURES: the folder of files written by other programs. They
# are kept compressed in formats/pst/testing/fixtures and unpacked into the build tree.
function(tidemark_use_fixtures target)
  if(NOT TARGET ${target})
    return()
  endif()
  set(fixtures ${CMAKE_BINARY_DIR}/fixtures)
  if(NOT TARGET tidemark_fixtures)
    set(archive ${CMAKE_SOURCE_DIR}/formats/pst/testing/fixtures/outlook-written-enron.pst.tar.xz)
    set(unpacked ${fixtures}/outlook-written-enron.pst)
    # Touched after unpacking: the archive keeps an older time, which would unpack it on every build.
    add_custom_command(OUTPUT ${unpacked}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${fixtures}
      COMMAND ${CMAKE_COMMAND} -E chdir ${fixtures} ${CMAKE_COMMAND} -E tar xJf ${archive}
      COMMAND ${CMAKE_COMMAND} -E touch ${unpacked}
      DEPENDS ${archive}
      COMMENT "Unpacking the test fixtures")
    add_custom_target(tidemark_fixtures DEPENDS ${unpacked})
  endif()
  add_dependencies(${target} tidemark_fixtures)
  target_compile_definitions(${target} PRIVATE TIDEMARK_FIXTURES="${fixtures}")
endfunction()
