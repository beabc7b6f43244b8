# Installation and the Debian package.
# `cmake --install build --prefix P` puts the programs in P/bin and the data folder in P/share/plimsor/Data (the
# programs look there when no "Data" is beside them), the desktop entry in P/share/applications, the MIME package
# for ".zpj" and ".ztm" in P/share/mime/packages and the icons in P/share/icons/hicolor.
# `cpack -G DEB` (in the build folder) makes plimsor_<version>_<arch>.deb for /usr with the dependencies marked
# "[runtime]" in deps/debian-packages.txt; scripts/check-deb.sh builds and inspects it.
include(GNUInstallDirs)

install(TARGETS plimsor plimsor-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PLIMSOR_BIN_DIR}/Data DESTINATION ${CMAKE_INSTALL_DATADIR}/plimsor)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/plimsor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/plimsor-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME plimsor.xml)
install(DIRECTORY ${PLIMSOR_BIN_DIR}/Data/desktop/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The package's dependencies: every line of the package list marked "[runtime]".
file(STRINGS ${CMAKE_SOURCE_DIR}/deps/debian-packages.txt package_lines REGEX "\\[runtime\\]")
set(runtime_packages "")
foreach(line IN LISTS package_lines)
  string(REGEX MATCH "^[a-z0-9][a-z0-9.+-]*" package "${line}")
  if(package)
    list(APPEND runtime_packages ${package})
  endif()
endforeach()
list(JOIN runtime_packages ", " runtime_depends)

set(CPACK_PACKAGE_NAME plimsor)
set(CPACK_PACKAGE_VENDOR Vorlane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Photo collage, greeting card and photo book editor")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vorlane Plimsor developers <plimsor@localhost>")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${runtime_depends}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "desktop-file-utils, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Designs photo collages, greeting cards and photo books from pages of layered photos, texts, cliparts and shapes.\nIncludes plimsor-cli for rendering and converting projects without a display.")
include(CPack)
