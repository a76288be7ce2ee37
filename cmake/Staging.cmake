# The build tree holds a ready-to-run installation under stage/: the programs in
# stage/bin, companion folders beside it, and a registry file that names stage/
# as the installation path, so tests run the real programs as installed.
set(VANTREL_STAGE_DIR ${CMAKE_BINARY_DIR}/stage)
set(VANTREL_STAGE_REGISTRY ${VANTREL_STAGE_DIR}/registry.reg)
# Programs are built with the library search path they get when installed
# (none: every library they use is the system's), so a staged program searches
# neither the link folders of the build nor, through the empty entry CMake
# would add to pad the build path, the working directory.
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)
file(MAKE_DIRECTORY ${VANTREL_STAGE_DIR}/bin ${VANTREL_STAGE_DIR}/certs ${VANTREL_STAGE_DIR}/config)
file(REAL_PATH ${VANTREL_STAGE_DIR} VANTREL_STAGE_REAL)

include(${CMAKE_CURRENT_LIST_DIR}/RegistryFile.cmake)
vantrel_write_registry(${VANTREL_STAGE_REGISTRY} ${VANTREL_STAGE_REAL})
include(${CMAKE_CURRENT_LIST_DIR}/FileServerConfig.cmake)
vantrel_provide_file_server_config(${VANTREL_STAGE_DIR}/config/tessilyConfig.json)
