# Checks that a fuzz target's temporary suite goes also when its run dies (the fuzz.cleanup test):
#   cmake -DFUZZER=<fuzz program> -DWORK=<folder> -P FuzzCleanup.cmake
# The program runs one input with KOVA_FUZZ_DIE set (tests/fuzz/FuzzSupport.cpp): its suite is made
# before the input, which ends the run by libFuzzer's time-out or by a kill; its watchdog must then
# remove the suite. When the watchdog is killed too, the next run must remove it. Only the run meant
# to end by its time-out has one (2 s, for an input that never ends); the others have none, so that
# nothing here depends on how fast a suite is written (the test's own TIMEOUT bounds a hang).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/suites)
file(WRITE ${WORK}/input "17,ES,CME,E-mini\r\n2,US,CBOT,Bond\r\n")
set(ENV{KOVA_FUZZ_TMPDIR} ${WORK}/suites)

function(run_one mode)
  if(mode)
    set(ENV{KOVA_FUZZ_DIE} ${mode})
  else()
    unset(ENV{KOVA_FUZZ_DIE})
  endif()
  if(mode STREQUAL "hang")
    set(timeout 2)
  else()
    set(timeout 0)
  endif()
  execute_process(COMMAND ${FUZZER} -timeout=${timeout} ${WORK}/input
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(rc "${rc}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
endfunction()

function(suites_left result)
  file(GLOB left LIST_DIRECTORIES true ${WORK}/suites/kova-fuzz-*)
  set(${result} "${left}" PARENT_SCOPE)
endfunction()

# The watchdog removes the suite a moment after the run's end: waits for that, up to two minutes
# (on a loaded machine the moment can be long; a suite never removed fails the test).
function(expect_no_suite_left after)
  foreach(i RANGE 240)
    suites_left(left)
    if(NOT left)
      message(STATUS "${after}: no suite left")
      return()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.5)
  endforeach()
  message(FATAL_ERROR "${after}: the suite ${left} is still there")
endfunction()

run_one(hang)
if(rc EQUAL 0 OR NOT out MATCHES "libFuzzer: timeout after")
  message(FATAL_ERROR "the run did not end by its time-out (${rc}):\n${out}")
endif()
expect_no_suite_left("after a time-out")

run_one(kill)
if(rc EQUAL 0)
  message(FATAL_ERROR "the run was not killed:\n${out}")
endif()
expect_no_suite_left("after a kill")

run_one(kill-all)
suites_left(left)
if(rc EQUAL 0 OR NOT left)
  message(FATAL_ERROR "a kill of the run and its watchdog left no suite to clean up (${rc}):\n${out}")
endif()
run_one("")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the next run failed (${rc}):\n${out}")
endif()
expect_no_suite_left("after the next run")
