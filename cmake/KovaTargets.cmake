# Helpers that make one library per source folder and one test program per tested folder.
# Sources are found by glob (CONFIGURE_DEPENDS), so adding a file needs no edit here.

# kova_test_code(TARGET): the target is the tests' own code (a test program, the tests' support
# library, a fuzz target's harness), compiled at -O1 where the build optimises more. That code is
# most of the compile time and little of the run time; the product's sources keep the build's
# optimisation, so the tests still run the code that ships. A Debug build keeps its own flags.
function(kova_test_code target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
endfunction()

# kova_test_unity(TARGET): with KOVA_TEST_UNITY (on by default), a test program's sources are
# compiled as one translation unit (or KOVA_TEST_UNITY_BATCH at a time, where that is set above 0):
# the test sources share most of their headers (GoogleTest, Qt, the product's), which are then read
# and instantiated once a program, not once a file. The tests' code then compiles in 262 CPU-s
# instead of 620 (the ci preset, gcc -O1). The names a test file keeps to itself (its anonymous
# namespace) are therefore unique among the files of its folder: a clash is a compile error, mended
# by naming the helper for its file or by sharing it (tests/support). GCC's warning about a class in
# a header that uses a type of the anonymous namespace does not apply to such a unit, whose sources
# stand in for headers.
option(KOVA_TEST_UNITY "Compile each test program's sources as one unit (unity build)" ON)
set(KOVA_TEST_UNITY_BATCH 0 CACHE STRING "Test sources compiled together in one unit; 0: all of a test program's")
function(kova_test_unity target)
  if(KOVA_TEST_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KOVA_TEST_UNITY_BATCH})
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# kova_library_at(NAME DIR [QT] [ONLY a.cpp ...] [EXCEPT a.cpp ...] DEPS ...): library kova_NAME
# from the .cpp files directly in DIR; ONLY takes just the files named, EXCEPT leaves the files
# named out (a folder whose model files form a library of their own without Qt).
function(kova_library_at name dir)
  cmake_parse_arguments(ARG "QT" "" "DEPS;ONLY;EXCEPT" ${ARGN})
  if(ARG_QT AND (KOVA_BUILD_FUZZ OR KOVA_WITHOUT_QT))
    return() # the fuzz build and the build without Qt have no forms
  endif()
  if(ARG_ONLY)
    list(TRANSFORM ARG_ONLY PREPEND ${CMAKE_SOURCE_DIR}/${dir}/ OUTPUT_VARIABLE srcs)
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  endif()
  foreach(except ${ARG_EXCEPT})
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${dir}/${except})
  endforeach()
  set(target kova_${name})
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/${dir})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    if(ARG_QT)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/${dir})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# kova_library(FOLDER DEPS ...): the library of src/FOLDER ("ui/testing" becomes kova_ui_testing).
function(kova_library folder)
  string(REPLACE "/" "_" name ${folder})
  kova_library_at(${name} src/${folder} ${ARGN})
endfunction()

# kova_tests(FOLDER DEPS ...): the GoogleTest program of tests/FOLDER, registered with CTest.
# QT turns on moc. A folder whose tests need a QApplication has its own main.cpp; the others use gtest_main.
function(kova_tests folder)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  if(ARG_QT AND KOVA_WITHOUT_QT)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" name ${folder})
  set(target kova_${name}_tests)
  add_executable(${target} ${srcs})
  kova_test_unity(${target})
  kova_test_code(${target})
  if(ARG_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/${folder})
  # GCC 12 reports GoogleTest's assertions under an unbraced if as a dangling else, although the
  # macros guard their own else (a switch); the warning is wrong there, so test programs drop it.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-else>)
  target_link_libraries(${target} PRIVATE kova_${name} kova_testsupport ${ARG_DEPS} GTest::gmock)
  if(EXISTS ${CMAKE_SOURCE_DIR}/tests/${folder}/main.cpp)
    target_link_libraries(${target} PRIVATE GTest::gtest)
  else()
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${target} PRIVATE KOVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                               KOVA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  kova_register_gtest(${target})
endfunction()

# kova_register_gtest(TARGET): registers the GoogleTest program TARGET with CTest. Each case runs
# in the build folder, on Qt's offscreen platform and the C.UTF-8 locale, for at most 600 s.
#
# With KOVA_TEST_SHARDS at 0 (the default) each case is a CTest test of its own, in a process of its
# own (the cases are listed from the program when the tests run). Above 0, the program runs whole
# as that many CTest tests, each one of GoogleTest's shards (TARGET.shard-I-of-N; just TARGET for
# 1): for a cross build whose programs run under an emulator (qemu-user), where starting a process
# costs more than most cases. cmake/run-gtest-program.py runs a shard and fails it when a case
# failed, was skipped, is disabled or did not end, or when the shard ran no case although the
# program has one for it; it names those cases and keeps the whole output in
# Testing/gtest/TEST.log.
set(KOVA_TEST_SHARDS 0 CACHE STRING
    "0: each GoogleTest case is a CTest test of its own; N: each test program runs whole as N CTest tests (shards)")
function(kova_register_gtest target)
  set(environment "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
  set(case_timeout 600)
  if(NOT KOVA_TEST_SHARDS)
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 300
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      PROPERTIES ENVIRONMENT "${environment}"
                 TIMEOUT ${case_timeout})
    return()
  endif()
  find_program(KOVA_TEST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
  math(EXPR last "${KOVA_TEST_SHARDS} - 1")
  foreach(index RANGE ${last})
    if(KOVA_TEST_SHARDS EQUAL 1)
      set(name ${target})
    else()
      math(EXPR number "${index} + 1")
      set(name ${target}.shard-${number}-of-${KOVA_TEST_SHARDS})
    endif()
    # The runner bounds each case; CTest's own limit only stops a runner that hangs itself.
    add_test(NAME ${name}
             COMMAND ${KOVA_TEST_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/run-gtest-program.py
                     --name ${name} --log ${CMAKE_BINARY_DIR}/Testing/gtest/${name}.log
                     --timeout ${case_timeout} --shard ${index}/${KOVA_TEST_SHARDS}
                     -- ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}>
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 7200)
  endforeach()
endfunction()
