# Install layout and the Debian package (scripts/package runs `cpack -G DEB` in the build
# folder). The programs go to bin/, the service files to their system folders; the show
# itself lives in /var/lib/qzt/show, which the package never touches.
include(GNUInstallDirs)
# Installing (and cpack) takes the programs as they are built: scripts/package builds only
# those three, never the whole tree with its tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

foreach(program qzt qzt-data qzt-contacts)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

set(QZT_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
# The windowed program's menu entry and icon.
install(FILES ${QZT_PACKAGING_DIR}/qzt.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QZT_PACKAGING_DIR}/qzt.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The unattended service, its user and the optional clock drop-in (an example, not active).
install(FILES ${QZT_PACKAGING_DIR}/qzt.service DESTINATION lib/systemd/system)
install(FILES ${QZT_PACKAGING_DIR}/sysusers.d/qzt.conf DESTINATION lib/sysusers.d)
install(FILES ${QZT_PACKAGING_DIR}/clock.conf DESTINATION ${CMAKE_INSTALL_DATADIR}/qzt/systemd)
# The web page's files (the font is the system's IPA Gothic, served from its own path).
if(EXISTS ${CMAKE_SOURCE_DIR}/web)
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/web/ DESTINATION ${CMAKE_INSTALL_DATADIR}/qzt/web)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qzt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Morvath/QZT developers <qzt@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "automatic show control for stage and venue lighting")
set(CPACK_PACKAGE_DESCRIPTION "Composes one DMX512 universe every 20 ms and sends it over \
Art-Net; runs cue programs on its clock, on time code or on triggers, and time tables by date, \
sunrise and sunset. Runs in a window or unattended as the systemd service qzt.service.")
# The debug information stays in the build folder.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program reads at run time besides its libraries: the screen font and Qt's
# Japanese texts for its dialogs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "systemd")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${QZT_PACKAGING_DIR}/debian/postinst ${QZT_PACKAGING_DIR}/debian/prerm
    ${QZT_PACKAGING_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

# The package as a venue gets it: built, read, unpacked and run (tests/package).
if(TARGET qzt)
  add_test(NAME package COMMAND ${CMAKE_SOURCE_DIR}/tests/package/check_package.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package PROPERTIES RESOURCE_LOCK package TIMEOUT 600)
endif()
