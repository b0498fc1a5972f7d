# Installation of the libraries: libkelvaro and libkelvaro_loader (shared and static, or static
# alone), their public headers, a CMake package (find_package(Kelvaro) gives Kelvaro::kelvaro and
# Kelvaro::loader) and a pkg-config file each.
include(CMakePackageConfigHelpers)

install(TARGETS ${KELVARO_INSTALLED_LIBRARIES} EXPORT KelvaroTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/kelvaro DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")
install(FILES ${PROJECT_BINARY_DIR}/include/kelvaro/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kelvaro)

set(KELVARO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kelvaro)
install(EXPORT KelvaroTargets NAMESPACE Kelvaro:: DESTINATION ${KELVARO_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KelvaroConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KelvaroConfig.cmake INSTALL_DESTINATION ${KELVARO_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KelvaroConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KelvaroConfig.cmake
  ${PROJECT_BINARY_DIR}/KelvaroConfigVersion.cmake DESTINATION ${KELVARO_CMAKE_DIR})

# The prefix is found from the file's own place, so the installed tree may move.
file(RELATIVE_PATH KELVARO_PC_UP /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
set(KELVARO_PC_PREFIX "\${pcfiledir}/${KELVARO_PC_UP}")
foreach(pc kelvaro kelvaro-loader)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
