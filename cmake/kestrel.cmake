# Helpers that give every subsystem the same shape:
#   kestrel_library(runtime a.cpp b.cpp ...)      -> static library kestrel_runtime
#   kestrel_test(runtime SOURCES ... LIBS ... [LABELS ...] [ENV ...])
#                                                 -> GoogleTest binary tests_runtime
#   kestrel_bench(math SOURCES ... LIBS ...)      -> Google Benchmark program bench_math
#   kestrel_fuzz(bytebuffer SOURCES ... LIBS ...) -> libFuzzer target fuzz_bytebuffer

set(KESTREL_CODE_DIR ${CMAKE_SOURCE_DIR}/code)
# The sample game folder as the build makes it, which tests copy and nobody
# runs in, and the user's copy of it, where scripts/run starts the program.
set(KESTREL_MADE_GAME_DIR ${CMAKE_BINARY_DIR}/data/game)
set(KESTREL_GAME_DIR ${CMAKE_BINARY_DIR}/game)

# The include root of test code: it holds only the test headers shared
# across folders, the fakes ("fakes/...") and the testkit ("testkit/..."),
# as links to tests/fakes and tests/testkit. tests/ itself is no root, so a
# header of one test folder is never reached by a path that reads like the
# product's ("runtime/...", "platform/...").
set(KESTREL_TEST_INCLUDE_DIR ${CMAKE_BINARY_DIR}/test_include)
file(MAKE_DIRECTORY ${KESTREL_TEST_INCLUDE_DIR})
foreach(shared fakes testkit)
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/tests/${shared} ${KESTREL_TEST_INCLUDE_DIR}/${shared} SYMBOLIC)
endforeach()

# g++ 12 at -O3 (the Release flavour) reports faults that are not there
# inside inlined std::string and std::vector code. A source file shown to be
# such a case turns off those warnings for itself alone, with its why beside
# the call; other compilers keep them.
function(kestrel_gcc12_false_positives)
  cmake_parse_arguments(F "" "" "FILES;WARNINGS" ${ARGN})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    list(TRANSFORM F_WARNINGS PREPEND -Wno-)
    set_property(SOURCE ${F_FILES} APPEND PROPERTY COMPILE_OPTIONS ${F_WARNINGS})
  endif()
endfunction()

function(kestrel_library name)
  add_library(kestrel_${name} STATIC ${ARGN})
  target_include_directories(kestrel_${name} PUBLIC ${KESTREL_CODE_DIR})
endfunction()

function(kestrel_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(tests_${name} ${T_SOURCES})
  target_link_libraries(tests_${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(tests_${name} PRIVATE ${KESTREL_TEST_INCLUDE_DIR})
  # g++ 12 warns falsely about overlapping copies inside std::string's
  # operator+ once it is inlined at -O2 (tests build names that way).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(tests_${name} PRIVATE -Wno-restrict)
  endif()
  # The test discovery hands list-valued properties on item by item, so an
  # environment given as ENVIRONMENT would lose all but its first entry; the
  # tests start under `cmake -E env` with the whole of it instead.
  set_target_properties(tests_${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${KESTREL_TEST_ENV};${T_ENV}")
  if(T_LABELS)
    gtest_discover_tests(tests_${name}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES LABELS "${T_LABELS}")
  else()
    gtest_discover_tests(tests_${name}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
endfunction()

function(kestrel_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${B_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${B_LIBS} benchmark::benchmark)
endfunction()

function(kestrel_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${F_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_all fuzz_${name})
endfunction()
