# Install layout and the Debian package.
#   cmake --install <build> [--prefix /usr]   puts the program and its desktop files in place;
#   cpack -G DEB (in <build>)                 makes velmora_<version>_<arch>.deb from the same rules.
# The package is meant to be configured with CMAKE_INSTALL_PREFIX=/usr.
include(GNUInstallDirs)

set(VELMORA_APP_ID io.github.velmora.Velmora)
set(VELMORA_PKG_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(VELMORA_ICON_SIZES 16 24 32 48 64 128 256)

install(TARGETS velmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${VELMORA_PKG_DIR}/velmora.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VELMORA_PKG_DIR}/${VELMORA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS VELMORA_ICON_SIZES)
  install(FILES ${VELMORA_PKG_DIR}/icons/${size}x${size}/velmora.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${VELMORA_PKG_DIR}/velmora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

install(FILES ${PROJECT_SOURCE_DIR}/samples/morning.mp3 ${PROJECT_SOURCE_DIR}/samples/morning.txt
              ${PROJECT_SOURCE_DIR}/samples/morning.lrc
        DESTINATION ${CMAKE_INSTALL_DATADIR}/velmora/samples)

# Debian wants manual pages compressed with gzip -9n (no name or time stamp, so the bytes repeat).
set(VELMORA_MAN_GZ ${CMAKE_CURRENT_BINARY_DIR}/velmora.1.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELMORA_PKG_DIR}/velmora.1)
execute_process(COMMAND gzip -9n -c ${VELMORA_PKG_DIR}/velmora.1
                OUTPUT_FILE ${VELMORA_MAN_GZ} COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${VELMORA_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Not CMAKE_INSTALL_DOCDIR: that would be doc/Velmora, and Debian names the folder after the package.
set(VELMORA_CHANGELOG_GZ ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELMORA_PKG_DIR}/changelog)
execute_process(COMMAND gzip -9n -c ${VELMORA_PKG_DIR}/changelog
                OUTPUT_FILE ${VELMORA_CHANGELOG_GZ} COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${VELMORA_PKG_DIR}/copyright ${VELMORA_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/velmora)

# ---- Checks, run by ctest with the other tests -----------------------------------------------
if(BUILD_TESTING)
  find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
  find_program(APPSTREAMCLI appstreamcli)
  if(DESKTOP_FILE_VALIDATE)
    add_test(NAME packaging.desktop_file
             COMMAND ${CMAKE_COMMAND} -DVALIDATE=${DESKTOP_FILE_VALIDATE} -DFILE=${VELMORA_PKG_DIR}/velmora.desktop
                     -P ${PROJECT_SOURCE_DIR}/cmake/CheckDesktopFile.cmake)
  endif()
  if(APPSTREAMCLI)
    add_test(NAME packaging.metainfo
             COMMAND ${APPSTREAMCLI} validate --no-net ${VELMORA_PKG_DIR}/${VELMORA_APP_ID}.metainfo.xml)
  endif()
  add_test(NAME packaging.install_layout
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DSTAGE=${CMAKE_CURRENT_BINARY_DIR}/install-check -P ${PROJECT_SOURCE_DIR}/cmake/CheckInstall.cmake)
endif()

# ---- CPack: Debian package ------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR "The Velmora developers")
# The Maintainer field; a placeholder address until the project has one of its own.
set(VELMORA_MAINTAINER "The Velmora developers <velmora-dev@example.org>"
    CACHE STRING "Maintainer of the Debian package: name and e-mail address")
set(CPACK_PACKAGE_CONTACT "${VELMORA_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sentence-repeat audio player for listening practice")
set(CPACK_PACKAGE_DESCRIPTION
"Velmora plays an audio lesson and keeps repeating the sentence you mark,
so you can hear it again and again until every word is clear, while a text
pane beside the player holds the lesson's transcript or the dictation you
type as you listen. Opening a recording loads the transcript of the same
name beside it. A short sample lesson is included.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY velmora)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies (Qt, libmpv) come from the binary itself through dpkg-shlibdeps, and are
# added to these: Qt's own Chinese texts, which the program loads at start, and the desktop's
# descriptions of file types (in Chinese, for the file dialog's detail view).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, shared-mime-info")
# Every caption is Simplified Chinese: without a CJK font the menus show empty boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")

# Maintainer script: purging also removes a Settings.set that a root session left beside the program.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${VELMORA_PKG_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
