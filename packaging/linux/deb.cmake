# The Linux package: a .deb made by CPack (cpack -G DEB in the build folder, or the
# target velmoran_deb). Layout:
#   /usr/lib/velmoran/     the four programs (the checker starts the logon program
#                          from its own folder)
#   /usr/bin/              a command for each, linking to its program
#   /etc/velmoran/         Velmoran.cfg, a conffile: the programs read it when none lies
#                          beside them; an upgrade of the package never replaces a
#                          changed one, and removal (not purge) keeps it
#   /etc/velmoran/registry/HKEY_LOCAL_MACHINE.reg
#                          the App Paths entry of the logon program, read beneath each
#                          user's registry file, where the upgrade program looks for it
#   /etc/xdg/autostart/velmoran-checker.desktop
#                          the checker in every desktop session (a user's entry of the
#                          same name, which the administration program writes, takes
#                          its place)
set(programs VelmoranCk Velmoran VelmoranAdm VlmUpd)
install(TARGETS ${programs} RUNTIME DESTINATION lib/velmoran)
set(links ${CMAKE_CURRENT_BINARY_DIR}/deb-links)
file(MAKE_DIRECTORY ${links})
foreach(program IN LISTS programs)
  file(CREATE_LINK ../lib/velmoran/${program} ${links}/${program} SYMBOLIC)
  install(FILES ${links}/${program} DESTINATION bin)
endforeach()
install(FILES ${VLM_PRODUCT_CONFIG} DESTINATION /etc/velmoran PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/HKEY_LOCAL_MACHINE.reg DESTINATION /etc/velmoran/registry)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/velmoran-checker.desktop DESTINATION /etc/xdg/autostart)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION share/doc/velmoran)
# A short manual page for each command.
set(summary_VelmoranCk "activity checker of Velmoran")
set(args_VelmoranCk "debug")
set(text_VelmoranCk "Runs hidden in the desktop session, guards the user store, locks the idle desktop by starting the logon program and writes the window activity to the enciphered daily logs when set to. It ends when the command channel says ShutCk; with debug it starts no global input notifications.")
set(summary_Velmoran "lock screen and logon of Velmoran")
set(args_Velmoran "")
set(text_Velmoran "Locks the desktop until a user of the store logs on with name and password, applying the account rules.")
set(summary_VelmoranAdm "user administration of Velmoran")
set(args_VelmoranAdm "command ...")
set(text_VelmoranAdm "Maintains the accounts of the user store, the checker's settings, its automatic start and the daily logs, one command at a time or in a session. Typed passwords are wiped from memory once used. VelmoranAdm aiuto lists the commands.")
set(summary_VlmUpd "upgrade program of Velmoran")
set(args_VlmUpd "silent")
set(text_VlmUpd "Upgrades an installation of Velmoran 1.1.0 to 1.4.4 found through the App Paths entry of Velmoran.exe; with silent it asks nothing.")
set(pages "")
foreach(program IN LISTS programs)
  set(NAME ${program})
  set(VERSION ${VLM_PACKAGE_VERSION})
  set(SUMMARY "${summary_${program}}")
  if(args_${program})
    set(ARGS_LINE ".RI [ \"${args_${program}}\" ]")
  else()
    set(ARGS_LINE "")
  endif()
  set(TEXT "${text_${program}}")
  # More sections of a page, in roff, when the program has them.
  set(sections_file ${CMAKE_CURRENT_LIST_DIR}/${program}.1.sections)
  set(SECTIONS "")
  if(EXISTS ${sections_file})
    file(READ ${sections_file} SECTIONS)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sections_file})
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/program.1.in ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1 @ONLY)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1.gz)
  add_custom_command(OUTPUT ${page}
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1 ${page}
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.1 VERBATIM)
  list(APPEND pages ${page})
  install(FILES ${page} DESTINATION share/man/man1)
endforeach()

set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog}
  COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${CMAKE_CURRENT_LIST_DIR}/changelog ${changelog}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog VERBATIM)
add_custom_target(velmoran_deb_changelog ALL DEPENDS ${changelog} ${pages})
install(FILES ${changelog} DESTINATION share/doc/velmoran)

set(conffiles ${CMAKE_CURRENT_BINARY_DIR}/conffiles)
file(WRITE ${conffiles} "/etc/velmoran/Velmoran.cfg\n/etc/velmoran/registry/HKEY_LOCAL_MACHINE.reg\n/etc/xdg/autostart/velmoran-checker.desktop\n")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmoran)
set(CPACK_PACKAGE_VERSION ${VLM_PACKAGE_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Velmoran <support@velmoran.invalid>")
set(CPACK_PACKAGE_VENDOR Velmoran)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "workstation access control with idle lock and activity logs")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Velmoran asks every user of the workstation for a name and a password, keeps
accounts with password validity and history in a protected store, locks the
idle desktop and writes the desktop's activity to enciphered daily logs.
The user interface is Italian.")
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)
set(VLM_DEB_ARCHITECTURE ${arch} CACHE INTERNAL "The architecture of the .deb")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${arch})
set(CPACK_DEBIAN_FILE_NAME velmoran_${VLM_PACKAGE_VERSION}_${arch}.deb)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcrypto is opened at run time, so the libraries' scan does not see it: the package
# that holds it here (libssl3, or libssl3t64 on later releases) is named by hand.
get_filename_component(crypto_file ${OPENSSL_CRYPTO_LIBRARY} REALPATH)
execute_process(COMMAND dpkg-query -S ${crypto_file} OUTPUT_VARIABLE crypto_owner ERROR_QUIET)
string(REGEX REPLACE "^([^:]+):.*" "\\1" crypto_package "${crypto_owner}")
if(crypto_package STREQUAL "" OR crypto_package STREQUAL crypto_owner)
  set(crypto_package libssl3)
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${crypto_package})
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${conffiles})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES OFF)  # stripped when linked, their debug information kept in bin/.debug
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)

# The package of this build: build/<preset>/velmoran_<version>_<arch>.deb.
add_custom_target(velmoran_deb
  COMMAND ${CMAKE_CPACK_COMMAND} -G DEB --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Linux package"
  VERBATIM)
add_dependencies(velmoran_deb ${programs} velmoran_deb_changelog)
