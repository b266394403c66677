# Install rules and the Debian package (cpack -G DEB): the programs in bin/, the menu entry and
# its icon, manual pages made from the tools' own help texts, the Debian copyright and
# changelog, and the Russian user guide.
include(GNUInstallDirs)

set(TREVALO_INSTALLED_PROGRAMS trevalo-read trevalo-ini)
if(NOT WIN32)
  list(APPEND TREVALO_INSTALLED_PROGRAMS scale-sim)
endif()
if(TREVALO_GUI)
  list(APPEND TREVALO_INSTALLED_PROGRAMS trevalo)
endif()
install(TARGETS ${TREVALO_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(WIN32)
  return()
endif()

# The compiler's identification (.comment) and the old .note section are no use in an
# installed program; Debian's own strip drops them too. The prefix is the install's (--prefix).
if(CMAKE_OBJCOPY)
  foreach(program ${TREVALO_INSTALLED_PROGRAMS})
    set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}")
    install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      --remove-section=.note \"${installed}\" COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
if(TREVALO_GUI)
  install(FILES ${packaging}/trevalo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${packaging}/trevalo.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# Manual pages, compressed as Debian wants them (gzip -9n: no name or time stamp inside).
find_program(TREVALO_HELP2MAN help2man)
find_program(TREVALO_GZIP gzip)
set(man_pages)
set(man_sources)
if(TREVALO_GUI)
  list(APPEND man_sources ${packaging}/trevalo.1)
endif()
if(TREVALO_HELP2MAN AND TREVALO_GZIP)
  set(trevalo-read_summary "read an electronic scale over RS-232 from the command line")
  set(trevalo-ini_summary "read and write keys of Trevalo's settings file")
  set(scale-sim_summary "simulate Trevalo's six electronic scales on a pseudo-terminal")
  foreach(tool trevalo-read trevalo-ini scale-sim)
    set(page ${CMAKE_BINARY_DIR}/man/${tool}.1)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${TREVALO_HELP2MAN} --no-info --no-discard-stderr
              --version-string=${PROJECT_VERSION} --name=${${tool}_summary}
              --output=${page} $<TARGET_FILE:${tool}>
      DEPENDS ${tool}
      COMMENT "Manual page of ${tool}"
      VERBATIM)
    list(APPEND man_sources ${page})
  endforeach()
else()
  message(STATUS "help2man or gzip missing: no manual pages for the tools")
endif()
foreach(source ${man_sources})
  get_filename_component(name ${source} NAME)
  set(page ${CMAKE_BINARY_DIR}/man/${name}.gz)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "${TREVALO_GZIP} -9n < \"$1\" > \"$2\"" sh ${source} ${page}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND man_pages ${page})
endforeach()
if(man_pages)
  add_custom_target(trevalo_man_pages ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(docs ${CMAKE_INSTALL_DATADIR}/doc/trevalo)
install(FILES ${packaging}/copyright DESTINATION ${docs})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ru DESTINATION ${docs})
# A native package's changelog, in Debian's format, dated by the last commit when there is one.
set(changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND sh ${packaging}/changelog.sh ${PROJECT_VERSION} ${PROJECT_SOURCE_DIR} ${changelog}
  DEPENDS ${packaging}/changelog.sh
  VERBATIM)
add_custom_target(trevalo_changelog ALL DEPENDS ${changelog})
install(FILES ${changelog} DESTINATION ${docs})

set(CPACK_PACKAGE_NAME trevalo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Trevalo")
set(CPACK_PACKAGE_CONTACT "Trevalo maintainers <maintainers@users.noreply.c-seed-3a078e23.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "exercise an electronic scale over an RS-232 line")
set(CPACK_PACKAGE_DESCRIPTION
    "Trevalo talks to six models of electronic scales (Mettler Toledo Tiger 15,\n"
    "Wildcat, Kingbird and Tiger E, ICS NT, ICS AW) over a serial port: it sends\n"
    "tare, price, information request, clear and zero, and shows the weight, unit\n"
    "price and cost, the printed report or the continuous status output that comes\n"
    "back, each reading time-stamped and, on request, appended to a results file.\n"
    "The window is in Russian. The package also holds trevalo-read, the same\n"
    "protocols from the command line, trevalo-ini for the settings file, and\n"
    "scale-sim, a simulator of the six scales.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# Qt's own Russian texts (the standard buttons, the save dialog); the window works without.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_GENERATOR DEB)
include(CPack)
