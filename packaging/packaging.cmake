# Installation and the Debian package. `scripts/package` (or
# `cmake --build build --target package`) writes
# geracao-arquivos_<version>_<arch>.deb; installing it with apt pulls in the
# libraries the programs link against.

include(GNUInstallDirs)

set(KEL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
# The Debian package name; also the folder of its documentation.
set(KEL_PACKAGE_NAME geracao-arquivos)
set(KEL_PACKAGE_MAINTAINER "Geração de Arquivos <geracao-arquivos@localhost>" CACHE STRING
    "Maintainer field of the Debian package")

install(TARGETS geracao-arquivos-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(KEL_MAN_PAGES geracao-arquivos-cli)
if(TARGET geracao-arquivos)
  install(TARGETS geracao-arquivos RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${KEL_PACKAGING_DIR}/geracao-arquivos.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${KEL_PACKAGING_DIR}/geracao-arquivos.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  list(APPEND KEL_MAN_PAGES geracao-arquivos)
endif()

# Man pages are installed compressed, without a time stamp inside, so two
# builds of one version give the same package.
set(KEL_COMPRESSED_MAN_PAGES)
foreach(page ${KEL_MAN_PAGES})
  set(source ${KEL_PACKAGING_DIR}/man/${page}.1)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${source} ${compressed}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND KEL_COMPRESSED_MAN_PAGES ${compressed})
endforeach()
add_custom_target(man-pages ALL DEPENDS ${KEL_COMPRESSED_MAN_PAGES})
install(FILES ${KEL_COMPRESSED_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The weekly FEBRAFAR upload as a systemd template. Units live under the
# prefix's lib/systemd/system whatever the library folder is; nothing enables
# them on installation.
set(KEL_INSTALLED_CLI ${CMAKE_INSTALL_FULL_BINDIR}/geracao-arquivos-cli)
configure_file(${KEL_PACKAGING_DIR}/systemd/geracao-arquivos-febrafar@.service.in
               ${CMAKE_CURRENT_BINARY_DIR}/systemd/geracao-arquivos-febrafar@.service @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/systemd/geracao-arquivos-febrafar@.service
              ${KEL_PACKAGING_DIR}/systemd/geracao-arquivos-febrafar@.timer
        DESTINATION lib/systemd/system)

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${KEL_PACKAGING_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${KEL_PACKAGE_NAME})

set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_NAME ${KEL_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Geração de Arquivos")
set(CPACK_PACKAGE_CONTACT ${KEL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME ${KEL_PACKAGE_NAME})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "exportação de vendas para CLOSE-UP, GENEXIS, IMS, TIVIT e INESTRA
Lê o banco de dados MySQL/MariaDB do SistemaKEL e grava os arquivos de
largura fixa de vendas, produtos, clientes, compras e estoque que as
empresas de auditoria de mercado coletam, e envia o arquivo do Close-Up
ao FTP da FEBRAFAR. Traz a janela (geracao-arquivos), a linha de comando
(geracao-arquivos-cli) e um temporizador systemd, desligado, para o envio
semanal sem janela.")
# The libraries the executables link against (Qt 6 Widgets, libmariadb,
# libcurl, SimpleIni, the C++ runtime) come from dpkg-shlibdeps with the
# versions of the build machine. The window also needs a Qt platform plugin, which no
# library names; xdg-open opens the daily listing and rar packs the IMS month.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET geracao-arquivos)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
endif()
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "rar")
include(CPack)
