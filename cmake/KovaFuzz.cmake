# The libFuzzer targets of tests/fuzz (KOVA_BUILD_FUZZ, the "fuzz" preset).
#
# Every library is compiled with coverage instrumentation for the fuzzer and with AddressSanitizer
# and UndefinedBehaviorSanitizer (an undefined operation stops the run like a crash). Each target is
# registered with CTest as two tests:
#   fuzz.seeds.NAME  writes the seed corpus <build>/fuzz/corpus/NAME afresh: the files committed
#                    under tests/fuzz/corpus/NAME, the SEED_FILES given, and what the target's own
#                    KovaFuzzSeeds writes with the project's writers (tests/fuzz/FuzzSupport.h);
#   fuzz.NAME        fuzzes for KOVA_FUZZ_SECONDS on that corpus and fails on any crash, leak,
#                    undefined operation, time-out (KOVA_FUZZ_TIMEOUT seconds for one input) or
#                    memory beyond KOVA_FUZZ_RSS_MB; the failing input is left in <build>/fuzz/artifacts.

if(NOT KOVA_BUILD_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "KOVA_BUILD_FUZZ needs clang (the fuzz preset sets CMAKE_CXX_COMPILER=clang++)")
endif()
set(KOVA_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(KOVA_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(KOVA_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under CTest")
# One input's time-out catches a hang, not a slow input (speed is the benchmarks'): far beyond what
# any input takes on a loaded two-core machine, the first input's demo suite included (up to a few
# seconds under the sanitizers there), and below the run's own TIMEOUT.
set(KOVA_FUZZ_TIMEOUT 60 CACHE STRING "Seconds one input may take before the fuzzer reports a hang")
set(KOVA_FUZZ_RSS_MB 2048 CACHE STRING "Memory in MB a fuzz target may use before it fails")

add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer -gline-tables-only)
add_link_options(-fsanitize=address,undefined)
enable_testing()
# The fuzz preset builds this target: every fuzzer, and nothing else of the tree.
add_custom_target(kova_fuzzers)

# kova_fuzz_target(NAME SOURCES a.cpp ... DEPS kova_x ... [SEED_FILES file ...])
# makes the fuzzer fuzz_NAME (its sources define LLVMFuzzerTestOneInput and KovaFuzzSeeds) and its
# two tests. DEPS are the libraries the parser under test lives in.
function(kova_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SEED_FILES" ${ARGN})
  set(target fuzz_${name})
  add_executable(${target} ${ARG_SOURCES})
  kova_test_code(${target})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${target} PRIVATE kova_fuzz_support ${ARG_DEPS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  add_dependencies(kova_fuzzers ${target})

  set(corpus ${CMAKE_BINARY_DIR}/fuzz/corpus/${name})
  set(artifacts ${CMAKE_BINARY_DIR}/fuzz/artifacts)
  add_test(NAME fuzz.seeds.${name}
           COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${target}> -DCORPUS=${corpus}
                   -DCOMMITTED=${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name} "-DSEED_FILES=${ARG_SEED_FILES}"
                   -P ${CMAKE_SOURCE_DIR}/cmake/FuzzSeeds.cmake)
  set_tests_properties(fuzz.seeds.${name} PROPERTIES FIXTURES_SETUP fuzz_corpus_${name} LABELS fuzz TIMEOUT 300)
  add_test(NAME fuzz.${name}
           COMMAND ${target} -max_total_time=${KOVA_FUZZ_SECONDS} -timeout=${KOVA_FUZZ_TIMEOUT}
                   -rss_limit_mb=${KOVA_FUZZ_RSS_MB} -malloc_limit_mb=${KOVA_FUZZ_RSS_MB}
                   -print_final_stats=1 -artifact_prefix=${artifacts}/${name}- ${corpus})
  math(EXPR limit "${KOVA_FUZZ_SECONDS} * 3 + ${KOVA_FUZZ_TIMEOUT} * 2 + 120")
  set_tests_properties(fuzz.${name} PROPERTIES
    FIXTURES_REQUIRED fuzz_corpus_${name} LABELS fuzz TIMEOUT ${limit}
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/fuzz/lsan-suppressions.txt;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  file(MAKE_DIRECTORY ${artifacts})
endfunction()
