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
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 300
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
               TIMEOUT 600)
endfunction()
