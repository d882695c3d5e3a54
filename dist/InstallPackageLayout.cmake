# Install step: in the Debian package, the program goes to games/ and the copyright and changelog come along.
#
# TAPPOMAT_PACKAGING is set by CPack only; a plain install leaves bin/ as it is.
if(NOT TAPPOMAT_PACKAGING)
  return()
endif()
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(MAKE_DIRECTORY "${root}/games")
file(RENAME "${root}/${TAPPOMAT_INSTALL_binDIR}/tappomat" "${root}/games/tappomat")
file(GLOB left "${root}/${TAPPOMAT_INSTALL_binDIR}/*")
if(NOT left)
  file(REMOVE_RECURSE "${root}/${TAPPOMAT_INSTALL_binDIR}")
endif()
# The desktop entry, written next, names the program where it now is.
set(TAPPOMAT_INSTALL_binDIR games)
file(INSTALL ${TAPPOMAT_DEB_DOCS} DESTINATION "${CMAKE_INSTALL_PREFIX}/${TAPPOMAT_INSTALL_docDIR}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL "${TAPPOMAT_LINTIAN_OVERRIDES}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${TAPPOMAT_INSTALL_lintianDIR}"
     RENAME tappomat FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
