# Hardening: the compiler and linker flags that Debian builds its own programs with, for every target.
# SPDX-License-Identifier: MIT
#
# The program reads a file from outside, so a build nobody gave flags to is
# hardened all the same. Flags given by the user or the packaging
# (CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS, which CXXFLAGS and LDFLAGS
# fill) win: a feature they say anything about, on or off, is left to them,
# and ours go in only for the rest.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckPIESupported)

string(TOUPPER "${CMAKE_BUILD_TYPE}" tappomat_config)
set(tappomat_their_compile_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${tappomat_config}}")
set(tappomat_their_link_flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${tappomat_config}}")

# True in OUT when FLAGS match REGEX; a space stands before the first flag.
function(tappomat_theirs_mention out flags regex)
  if(" ${flags}" MATCHES "${regex}")
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

# Adds FLAG to every target unless their compile flags match REGEX, or the compiler doesn't take it.
function(tappomat_harden regex flag)
  tappomat_theirs_mention(theirs "${tappomat_their_compile_flags}" "${regex}")
  if(theirs)
    return()
  endif()
  string(MAKE_C_IDENTIFIER "TAPPOMAT_CXX_HAS${flag}" known)
  check_cxx_compiler_flag(${flag} ${known})
  if(${known})
    add_compile_options(${flag})
  endif()
endfunction()

# Fortified libc calls, which need the optimiser: level 3 where the compiler
# and the C library have it, else 2. -U first, for compilers that define it
# themselves.
tappomat_theirs_mention(theirs "${tappomat_their_compile_flags}" " -[DU] ?_FORTIFY_SOURCE")
if(NOT theirs)
  set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3")
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles([[
    #include <cstring>
    #if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < 3
    #error no fortify level 3 here
    #endif
    int main() { return 0; }
  ]] TAPPOMAT_HAS_FORTIFY_3)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_QUIET)
  if(TAPPOMAT_HAS_FORTIFY_3)
    set(fortify -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3)
  else()
    set(fortify -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  endif()
  if(CMAKE_CONFIGURATION_TYPES)
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${fortify}>")
  elseif(" ${tappomat_their_compile_flags}" MATCHES ".* -O([^ ]*)") # the last -O is the one that counts
    if(NOT CMAKE_MATCH_1 STREQUAL "0")
      add_compile_options(${fortify})
    endif()
  endif()
endif()

tappomat_harden(" -f(no-)?stack-protector" -fstack-protector-strong)
tappomat_harden(" -f(no-)?stack-clash-protection" -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
  tappomat_harden(" -f(no-)?cf-protection" -fcf-protection)
endif()

# A position-independent executable, unless they turned that off.
tappomat_theirs_mention(theirs "${tappomat_their_compile_flags} ${tappomat_their_link_flags}" " -(no-pie|fno-pie|fno-PIE)")
if(NOT DEFINED CMAKE_POSITION_INDEPENDENT_CODE AND NOT theirs)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
check_pie_supported()

# Relocations read-only once the program has started, and every symbol bound
# then: -z relro and -z now, however they wrote them (-Wl,-z,relro,-z,now;
# -Wl,-z,relro -Wl,-z,now; -z relro).
tappomat_theirs_mention(relro "${tappomat_their_link_flags}" "-z[ ,]*(no)?relro")
tappomat_theirs_mention(now "${tappomat_their_link_flags}" "-z[ ,]*(now|lazy)")
if(NOT relro AND NOT now)
  add_link_options(-Wl,-z,relro,-z,now)
elseif(NOT relro)
  add_link_options(-Wl,-z,relro)
elseif(NOT now)
  add_link_options(-Wl,-z,now)
endif()
