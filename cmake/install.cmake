# Install rules: the shared library with its SONAME links and its plug-ins, the command-line
# host, the public header and the table it includes, a CMake package (find_package(tarvo43) gives tarvo43::tarvo43)
# and a pkg-config file.
# `cmake --install build --strip` also strips a library built with debug information.
include(CMakePackageConfigHelpers)

set(TVO_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tarvo43)

install(TARGETS tarvo43 EXPORT tarvo43Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The plug-ins (the HTTP client, the worker threads) go beside the library: it opens them from its
# own directory.
install(TARGETS tarvo43_http tarvo43_threads LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The command-line host goes to bin/ and finds the library through a path relative to itself, so
# the installed tree can move as a whole.
file(RELATIVE_PATH TVO_BIN_TO_LIB /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_LIBDIR})
set_target_properties(tarvo_host PROPERTIES INSTALL_RPATH "$ORIGIN/${TVO_BIN_TO_LIB}")
install(TARGETS tarvo_host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/tarvo.h ${PROJECT_SOURCE_DIR}/include/tarvo_api.def
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)
install(EXPORT tarvo43Targets NAMESPACE tarvo43:: DESTINATION ${TVO_CMAKE_PACKAGE_DIR}
  COMPONENT Development)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tarvo43Config.cmake.in
  ${PROJECT_BINARY_DIR}/tarvo43Config.cmake INSTALL_DESTINATION ${TVO_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tarvo43ConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tarvo43Config.cmake ${PROJECT_BINARY_DIR}/tarvo43ConfigVersion.cmake
  DESTINATION ${TVO_CMAKE_PACKAGE_DIR} COMPONENT Development)

# pkg-config paths relative to the prefix the package lands in, so --prefix at install time holds.
file(RELATIVE_PATH TVO_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/tarvo43.pc.in ${PROJECT_BINARY_DIR}/tarvo43.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tarvo43.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT Development)

install(FILES ${TVO_REFPAGES} ${PROJECT_SOURCE_DIR}/docs/file-formats.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT Documentation)
