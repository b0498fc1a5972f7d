# Installation of the reading library: libkelvaro.a, its public headers, a CMake package
# (find_package(Kelvaro) gives Kelvaro::kelvaro) and a pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS kelvaro_core EXPORT KelvaroTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/kelvaro DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")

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
configure_file(${PROJECT_SOURCE_DIR}/cmake/kelvaro.pc.in ${PROJECT_BINARY_DIR}/kelvaro.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kelvaro.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
