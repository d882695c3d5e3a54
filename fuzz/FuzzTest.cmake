# Builds the bitmap fuzzer with clang beside the main build, and runs it briefly as a test:
# a fixed number of inputs from a fixed seed, so that every run of the suite tries the same ones.
# Without clang the test is there and says it was skipped.
# SPDX-License-Identifier: MIT
find_program(TAPPOMAT_CLANGXX NAMES clang++ clang++-14)
set(fuzz_runs 30000)
if(TAPPOMAT_CLANGXX)
  include(ExternalProject)
  ExternalProject_Add(bitmap_fuzz
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/fuzz
    BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${TAPPOMAT_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON) # its own make decides what is out of date
  add_test(NAME BitmapFuzz.ShortRun
    COMMAND bash ${PROJECT_SOURCE_DIR}/fuzz/run.sh ${CMAKE_BINARY_DIR}/fuzz/bitmap_fuzz ${TAPPOMAT_BMP_CORPUS}
            runs=${fuzz_runs} ${CMAKE_BINARY_DIR}/fuzz/findings)
else()
  add_test(NAME BitmapFuzz.ShortRun COMMAND ${CMAKE_COMMAND} -E echo "skipped: clang++ not found, no fuzzer built")
  set_tests_properties(BitmapFuzz.ShortRun PROPERTIES SKIP_REGULAR_EXPRESSION "skipped:")
endif()
