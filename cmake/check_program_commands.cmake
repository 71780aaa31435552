# Checks what building tidemark_programs runs, as ninja lists it for a build from nothing: every
# program that running needs is built, and no test, test helper or benchmark is.
#   cmake -DNINJA=ninja -DSOURCE_DIR=. -DBUILD_DIR=build -P check_program_commands.cmake
execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t commands tidemark_programs
                OUTPUT_VARIABLE commands RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ninja cannot list the commands of tidemark_programs")
endif()
# The folders' own names (a build folder named "test", say) say nothing about what is built.
string(REPLACE "${BUILD_DIR}" "<build>" commands "${commands}")
string(REPLACE "${SOURCE_DIR}" "<source>" commands "${commands}")
string(REPLACE "\n" ";" lines "${commands}")
set(extra)
foreach(line IN LISTS lines)
  if(line MATCHES "(/tests?/|/testing/|_tests?[ ./_]|/bench/|bench_)")
    list(APPEND extra "${line}")
  endif()
endforeach()
if(extra)
  list(JOIN extra "\n" shown)
  message(FATAL_ERROR "tidemark_programs builds test or benchmark code:\n${shown}")
endif()
foreach(output bin/Tidemark bin/Wellhead.exe bin/Mailwright.Dll bin/KelvaraAdsiDll.Dll bin/postoffice bin/organisation)
  string(FIND "${commands}" "${output} " at)
  if(at EQUAL -1)
    message(FATAL_ERROR "tidemark_programs does not build ${output}")
  endif()
endforeach()
