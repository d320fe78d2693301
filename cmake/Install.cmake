# Installs the editor the way desktops look for programs: the executable in
# bin, its desktop entry in share/applications and its icons in the hicolor
# theme. `cmake --install build --prefix ~/.local` installs for one user.
include(GNUInstallDirs)

install(TARGETS velmorath RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/velmorath.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Every size drawn under resources/icons/hicolor goes in as it is found.
set(VELMORATH_ICON_THEME ${PROJECT_SOURCE_DIR}/resources/icons/hicolor)
if(EXISTS ${VELMORATH_ICON_THEME})
    install(DIRECTORY ${VELMORATH_ICON_THEME}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
            FILES_MATCHING PATTERN "velmorath.png" PATTERN "velmorath.svg")
else()
    message(WARNING "No icons under ${VELMORATH_ICON_THEME}: the desktop entry will have none")
endif()

# Qt's own texts in Portuguese (qtbase_pt_BR.qm) are read from Qt's
# translations folder, which Debian fills with qt6-translations-l10n and keeps
# in step with the installed Qt; the copy built into the program is only the
# fallback.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmorath)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor de texto simples com interface em português")
set(CPACK_PACKAGE_CONTACT "Velmorath")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n")
include(CPack)

# The install test installs this build into a folder of its own.
if(TARGET tst_install)
    target_compile_definitions(tst_install PRIVATE
        VELMORATH_BUILD_DIR="${PROJECT_BINARY_DIR}"
        VELMORATH_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        VELMORATH_CMAKE="${CMAKE_COMMAND}"
        VELMORATH_CPACK="${CMAKE_CPACK_COMMAND}")
    # It installs the program, so it runs once the program is built.
    add_dependencies(tst_install velmorath)
endif()
