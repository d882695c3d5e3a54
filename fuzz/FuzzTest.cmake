# Builds the bitmap fuzzer with clang beside the main build, and runs it briefly as a test:
# a fixed number of inputs from a fixed seed, so that every run of the suite tries the same ones.
# SPDX-License-Identifier: MIT
# Only with TAPPOMAT_FUZZ: a build that didn't ask for it looks for no clang.
if(NOT TAPPOMAT_FUZZ)
  return()
endif()
find_program(TAPPOMAT_CLANGXX NAMES clang++ clang++-14)
if(NOT TAPPOMAT_CLANGXX)
  message(FATAL_ERROR "TAPPOMAT_FUZZ needs clang++, which was not found: `bash scripts/setup.sh test` installs it (package clang).")
endif()
set(fuzz_runs 30000)
include(ExternalProject)
ExternalProject_Add(bitmap_fuzz
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/fuzz
  BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${TAPPOMAT_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON) # its own make decides what is out of date
# Quoted, so that an empty corpus (no corpus) stays an argument of its own.
add_test(NAME BitmapFuzz.ShortRun
  COMMAND bash ${PROJECT_SOURCE_DIR}/fuzz/run.sh ${CMAKE_BINARY_DIR}/fuzz/bitmap_fuzz "${TAPPOMAT_BMP_CORPUS}"
          runs=${fuzz_runs} ${CMAKE_BINARY_DIR}/fuzz/findings)
