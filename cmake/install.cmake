# The installed package: the libraries, the public headers under include/korvath, a CMake package
# (find_package(Korvath) with Korvath::korvath, Korvath::host and, where SDL2 is found, Korvath::window)
# and pkg-config files (korvath, korvath-host, korvath-window). Only the window part needs SDL2.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KORVATH_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/korvath)
set(KORVATH_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Korvath)

set_target_properties(korvath_lib PROPERTIES OUTPUT_NAME korvath EXPORT_NAME korvath)
set_target_properties(korvath_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(korvath_support PROPERTIES EXPORT_NAME support)
set_target_properties(korvath_host PROPERTIES EXPORT_NAME host)
set_target_properties(korvath_window PROPERTIES EXPORT_NAME window)
foreach(target korvath_lib korvath_platform korvath_support korvath_host korvath_window)
  target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${KORVATH_INCLUDE_DIR}>)
endforeach()

install(TARGETS korvath_platform korvath_lib korvath_support korvath_host EXPORT KorvathTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS korvath_window EXPORT KorvathWindowTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT KorvathTargets NAMESPACE Korvath:: DESTINATION ${KORVATH_CMAKE_DIR})
install(EXPORT KorvathWindowTargets NAMESPACE Korvath:: DESTINATION ${KORVATH_CMAKE_DIR})

# The headers keep their places in the tree, so that they include each other as they do here.
install(FILES ${CMAKE_SOURCE_DIR}/korvath.h DESTINATION ${KORVATH_INCLUDE_DIR})
install(DIRECTORY platform runtime video text services helpers host support
        DESTINATION ${KORVATH_INCLUDE_DIR}
        FILES_MATCHING PATTERN "*.h"
        PATTERN generator EXCLUDE PATTERN glyphs EXCLUDE)

configure_package_config_file(cmake/KorvathConfig.cmake.in ${CMAKE_BINARY_DIR}/KorvathConfig.cmake
                              INSTALL_DESTINATION ${KORVATH_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KorvathConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KorvathConfig.cmake ${CMAKE_BINARY_DIR}/KorvathConfigVersion.cmake
        DESTINATION ${KORVATH_CMAKE_DIR})

# The .pc files find the prefix from their own place, so that an installed copy can be moved.
file(RELATIVE_PATH KORVATH_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
foreach(pc korvath korvath-host korvath-window)
  configure_file(cmake/${pc}.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/${pc}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
