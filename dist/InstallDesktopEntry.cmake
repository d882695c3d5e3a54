# Install step: writes the desktop entry with the final places of the program and its background.
# SPDX-License-Identifier: MIT
#
# Runs when installing, not when configuring: the prefix may be given only
# then (cmake --install --prefix, or the package's own prefix), and the entry
# must name where the files really end up.
foreach(dir bin data)
  set(full "${TAPPOMAT_INSTALL_${dir}DIR}")
  if(NOT IS_ABSOLUTE "${full}")
    set(full "${CMAKE_INSTALL_PREFIX}/${full}")
  endif()
  set(TAPPOMAT_FULL_${dir}DIR "${full}")
endforeach()
set(TAPPOMAT_EXEC "${TAPPOMAT_FULL_binDIR}/tappomat")
set(TAPPOMAT_PATH "${TAPPOMAT_FULL_dataDIR}/tappomat")
# One staging place per destination, so that two installs at once (into a
# test folder and into a package) can't swap their entries.
string(MD5 destination "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(staged "${TAPPOMAT_DESKTOP_STAGING}/${destination}/tappomat.desktop")
configure_file("${TAPPOMAT_DESKTOP_TEMPLATE}" "${staged}" @ONLY)
file(INSTALL "${staged}" DESTINATION "${TAPPOMAT_FULL_dataDIR}/applications")
