# The Debian package (make package: cpack -G DEB on a Release build configured with the prefix
# /usr): the window, kelvaro-cli and its manual page, the shared and static libraries with their
# headers, CMake and pkg-config files, and the Python module. Its dependencies come from the
# shared objects it holds (dpkg-shlibdeps).
if(KELVARO_BUILD_CLI)
  set(man_page ${PROJECT_BINARY_DIR}/kelvaro-cli.1)
  add_custom_command(OUTPUT ${man_page}.gz
    COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:kelvaro-cli> -DOUT=${man_page}
            -P ${PROJECT_SOURCE_DIR}/packaging/make_man_page.cmake
    COMMAND gzip -9nf ${man_page}
    DEPENDS kelvaro-cli ${PROJECT_SOURCE_DIR}/packaging/make_man_page.cmake
    COMMENT "Writing the manual page of kelvaro-cli")
  add_custom_target(kelvaro_man_page ALL DEPENDS ${man_page}.gz)
  install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvaro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kelvaro)
set(CPACK_PACKAGE_CONTACT "Kelvaro maintainers <maintainers@kelvaro.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PDF417 barcode reader: window, command-line tool, libraries")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kelvaro reads PDF417 two-dimensional barcodes (ID cards, boarding passes, shipping labels) from
 JPEG, bitmap, GIF and PNG pictures, corrects them with their Reed-Solomon codewords and gives
 the decoded content, or says plainly that it found none.
 .
 This package holds the desktop application (kelvaro), the command-line tool (kelvaro-cli),
 the libraries libkelvaro and libkelvaro_loader (shared and static, C++ and C interfaces, with
 headers, CMake and pkg-config files) and the Python module kelvaro with its Dask batch.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KELVARO_WEB_ADDRESS})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
if(KELVARO_PYTHON)
  # The module is built for this interpreter's version.
  string(REGEX REPLACE "^([0-9]+)\\.([0-9]+)$" "\\1" major ${KELVARO_PYTHON_VERSION})
  string(REGEX REPLACE "^([0-9]+)\\.([0-9]+)$" "\\2" minor ${KELVARO_PYTHON_VERSION})
  math(EXPR next "${minor} + 1")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "python3 (>= ${KELVARO_PYTHON_VERSION}), python3 (<< ${major}.${next}), python3-numpy")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-pil, python3-distributed")
endif()
include(CPack)
