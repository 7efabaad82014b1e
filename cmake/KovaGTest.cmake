# GoogleTest for the test programs. A native build uses Debian's libgtest-dev and libgmock-dev; a
# cross build sets KOVA_GTEST_SOURCE_DIR (the "aarch64" preset: Debian's googletest sources,
# /usr/src/googletest) and compiles GoogleTest and GoogleMock for its own processor here. Either
# way the programs link GTest::gtest, GTest::gtest_main, GTest::gmock and GTest::gmock_main, and a
# later find_package(GTest) in any folder finds them.
set(KOVA_GTEST_SOURCE_DIR "" CACHE PATH
    "Compile GoogleTest from these sources (such as /usr/src/googletest) instead of linking the installed one")

if(KOVA_GTEST_SOURCE_DIR AND NOT TARGET GTest::gtest)
  if(NOT EXISTS ${KOVA_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "KOVA_GTEST_SOURCE_DIR: no GoogleTest sources in ${KOVA_GTEST_SOURCE_DIR} "
                        "(Debian's googletest package installs them in /usr/src/googletest)")
  endif()
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KOVA_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # GoogleTest names its targets GTest::gtest and so on itself (1.11 and later).
  foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
  # find_package(GTest) looks for a package configuration first: this one says the targets are
  # there already.
  set(config_dir ${CMAKE_BINARY_DIR}/googletest-config)
  file(WRITE ${config_dir}/GTestConfig.cmake
       "# GoogleTest is compiled in this build tree (cmake/KovaGTest.cmake); its targets exist.\n")
  set(GTest_DIR ${config_dir} CACHE PATH "GoogleTest's package configuration" FORCE)
endif()

find_package(GTest REQUIRED)
