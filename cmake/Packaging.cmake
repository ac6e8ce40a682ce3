# Installing and the Debian package.
#
# The package is made by CPack's DEB generator from these install rules: the build already knows
# every target and file, dpkg-shlibdeps (run by CPack) works out the library Depends from the
# binaries themselves, and there is no second file list (a debian/ tree) to keep in step.
# "scripts/package" makes it; "cpack" in the build folder does the same.
include(GNUInstallDirs)

install(TARGETS dorvika dorvika-db dorvika-xls-reader RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The shipped templates: read from here, never written (an edited one goes to the user's folder).
file(GLOB DORVIKA_TEMPLATE_FILES ${PROJECT_SOURCE_DIR}/src/rapor/*.fr3)
install(FILES ${DORVIKA_TEMPLATE_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/dorvika/rapor)
set(pkg ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${pkg}/org.dorvika.Free.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${pkg}/org.dorvika.Free.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${pkg}/org.dorvika.Free.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Debian wants the changelog compressed, reproducibly (no name or time in the gzip header).
set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "gzip -n -9 -c '${pkg}/changelog' > '${changelog}'"
  DEPENDS ${pkg}/changelog
  VERBATIM)
add_custom_target(dorvika_changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} ${pkg}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/dorvika)

# The manual pages, compressed the same way.
foreach(page dorvika dorvika-db dorvika-xls-reader)
  set(out ${CMAKE_BINARY_DIR}/packaging/${page}.1.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND sh -c "gzip -n -9 -c '${pkg}/man/${page}.1' > '${out}'"
    DEPENDS ${pkg}/man/${page}.1
    VERBATIM)
  list(APPEND manpages ${out})
endforeach()
add_custom_target(dorvika_manpages ALL DEPENDS ${manpages})
install(FILES ${manpages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dorvika)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stock, documents and point of sale for a small shop")
# The summary is the synopsis line; this is the body below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Dorvika Free keeps a small Turkish shop's stock cards, purchase and sale
documents with VAT and discounts, customer and supplier accounts, and rings up
sales with a barcode reader. Data lives in a Firebird 3 database: an embedded
file in the user's data folder, or one server shared by several tills.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Dorvika Free developers <dorvika@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the linked libraries: the embedded Firebird engine the client loads, Qt's platform
# plugins (the window system), and the faces the printed forms are matched to. The CUPS client
# prints receipts to a raw queue, only where a till is set up so.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core, qt6-qpa-plugins, fonts-liberation2, fonts-dejavu-core, fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "firebird3.0-server, qt6-translations-l10n, cups-client")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)
