# The rooms' walls: of a room's headers, only its contract can be included from outside it.
# SPDX-License-Identifier: MIT
#
# A room's folder is on its own target's include path alone. A target that
# links the room finds, in a folder of the build's own, one header for each
# of the contract's, which includes the contract by its whole path: so the
# contract's own includes (Platform.h's IdleLoop.h) are found beside it, and
# any other header of the room is not found at all.
#
# Tests and benchmarks, which look inside the rooms, link <target>_inside
# instead, which adds the room's folder.

# Makes `target`, whose sources are in this folder, a room whose contract is
# the headers after CONTRACT.
function(tappomat_room target)
  cmake_parse_arguments(PARSE_ARGV 1 room "" "" "CONTRACT")
  set(contract_dir ${CMAKE_CURRENT_BINARY_DIR}/contract)
  foreach(header IN LISTS room_CONTRACT)
    file(CONFIGURE OUTPUT ${contract_dir}/${header}
      CONTENT "// ${target}'s contract, for the rooms that link it.\n#include \"${CMAKE_CURRENT_SOURCE_DIR}/${header}\"\n")
  endforeach()
  target_include_directories(${target} PUBLIC ${contract_dir} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(TARGET ${target} PROPERTY TAPPOMAT_CONTRACT ${room_CONTRACT})
  set_property(GLOBAL APPEND PROPERTY TAPPOMAT_ROOMS ${target})
  add_library(${target}_inside INTERFACE)
  target_include_directories(${target}_inside INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target}_inside INTERFACE ${target})
endfunction()

# Checks the walls as the build goes: a file `name` that compiles only where a
# target that links the targets after LINKS finds no header of any room but
# the contracts of the rooms after SEES, and each of those compiles there.
# Each header is looked for by name, as the rooms include one another's.
function(tappomat_check_walls name)
  cmake_parse_arguments(PARSE_ARGV 1 check "" "" "LINKS;SEES")
  set(code "// What a target that links ${check_LINKS} finds of the rooms' headers.\n")
  set(includes "")
  get_property(rooms GLOBAL PROPERTY TAPPOMAT_ROOMS)
  foreach(room IN LISTS rooms)
    get_target_property(contract ${room} TAPPOMAT_CONTRACT)
    # Every header in the room's folder, listed among its sources or not, and
    # those the build writes for it.
    get_target_property(folder ${room} SOURCE_DIR)
    get_target_property(sources ${room} SOURCES)
    file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
    list(FILTER sources INCLUDE REGEX "\\.h$")
    list(TRANSFORM headers REPLACE ".*/" "")
    list(TRANSFORM sources REPLACE ".*/" "")
    list(APPEND headers ${sources})
    list(REMOVE_DUPLICATES headers)
    foreach(header IN LISTS headers)
      if(room IN_LIST check_SEES AND header IN_LIST contract)
        string(APPEND includes "#include \"${header}\"\n")
      else()
        string(APPEND code "#if __has_include(\"${header}\")\n"
          "#error \"${header} of ${room} is found, though it isn't a contract this target may include\"\n#endif\n")
      endif()
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp CONTENT "${code}${includes}")
  add_library(${name} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${check_LINKS})
endfunction()
