# The installed package: the libraries, the public headers under include/korvath/ (a program includes
# them as <korvath/...>), a CMake package (find_package(Korvath) with Korvath::korvath, Korvath::host
# and, where SDL2 is found, Korvath::window) and pkg-config files (korvath, korvath-host,
# korvath-window). Only the window part needs SDL2. Every target asks for C++20 of what builds on it.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KORVATH_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Korvath)

# What a program includes: korvath.h, host/runner.h and host/window.h, and what they include in turn;
# nothing else is installed. The staging refuses a public header that includes one not listed here.
set(KORVATH_PUBLIC_HEADERS
  korvath.h
  runtime/kinds.h
  video/scr.h video/spr.h video/blocks.h
  text/txt.h text/font_store.h text/utf8_to_johab.h
  services/file.h services/mem.h services/pal.h services/screen_file.h
  helpers/helpers.h helpers/files.h helpers/frame_file.h helpers/keys.h helpers/palettes.h helpers/pictures.h
  helpers/sound.h helpers/sprites.h helpers/text.h helpers/timing.h
  platform/clock.h platform/dac_colour.h platform/far_buffer.h platform/host_seam.h platform/make_code.h
  platform/vga_mode.h
  support/error.h support/output_file.h
  host/runner.h host/frontend.h host/gif_recorder.h host/idle_watch.h host/key_script.h host/session_host.h
  host/trace_writer.h host/picture_scaling.h host/wav_recorder.h)
if(TARGET korvath_window)
  list(APPEND KORVATH_PUBLIC_HEADERS host/window.h host/key_bindings.h)
endif()
set(KORVATH_STAGED_INCLUDE ${CMAKE_BINARY_DIR}/include)
set(staged_headers)
set(source_headers)
foreach(header ${KORVATH_PUBLIC_HEADERS})
  list(APPEND staged_headers ${KORVATH_STAGED_INCLUDE}/korvath/${header})
  list(APPEND source_headers ${CMAKE_SOURCE_DIR}/${header})
endforeach()
add_custom_command(
  OUTPUT ${staged_headers}
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR} -DOUT=${KORVATH_STAGED_INCLUDE}
          "-DHEADERS=${KORVATH_PUBLIC_HEADERS}" -P ${CMAKE_SOURCE_DIR}/cmake/stage_headers.cmake
  DEPENDS ${source_headers} ${CMAKE_SOURCE_DIR}/cmake/stage_headers.cmake
  COMMENT "Staging the public headers as <korvath/...>"
  VERBATIM)
add_custom_target(korvath_public_headers ALL DEPENDS ${staged_headers})
# The staged headers, for programs built here as they would be on the installed package (examples/).
add_library(korvath_public_include INTERFACE)
target_include_directories(korvath_public_include INTERFACE ${KORVATH_STAGED_INCLUDE})
add_dependencies(korvath_public_include korvath_public_headers)

set_target_properties(korvath_lib PROPERTIES OUTPUT_NAME korvath EXPORT_NAME korvath)
set_target_properties(korvath_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(korvath_support PROPERTIES EXPORT_NAME support)
set_target_properties(korvath_host PROPERTIES EXPORT_NAME host)
set(installed_targets korvath_platform korvath_lib korvath_support korvath_host)
if(TARGET korvath_window)
  set_target_properties(korvath_window PROPERTIES EXPORT_NAME window)
endif()
foreach(target ${installed_targets} korvath_window)
  if(TARGET ${target})
    target_compile_features(${target} PUBLIC cxx_std_20)
    target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  endif()
endforeach()

install(TARGETS ${installed_targets} EXPORT KorvathTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(EXPORT KorvathTargets NAMESPACE Korvath:: DESTINATION ${KORVATH_CMAKE_DIR} COMPONENT dev)
if(TARGET korvath_window)
  install(TARGETS korvath_window EXPORT KorvathWindowTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          COMPONENT dev)
  install(EXPORT KorvathWindowTargets NAMESPACE Korvath:: DESTINATION ${KORVATH_CMAKE_DIR} COMPONENT dev)
endif()
install(DIRECTORY ${KORVATH_STAGED_INCLUDE}/korvath DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

configure_package_config_file(cmake/KorvathConfig.cmake.in ${CMAKE_BINARY_DIR}/KorvathConfig.cmake
                              INSTALL_DESTINATION ${KORVATH_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/KorvathConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/KorvathConfig.cmake ${CMAKE_BINARY_DIR}/KorvathConfigVersion.cmake
        DESTINATION ${KORVATH_CMAKE_DIR} COMPONENT dev)

# The .pc files find the prefix from their own place, so that an installed copy can be moved.
file(RELATIVE_PATH KORVATH_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
set(pc_files korvath korvath-host)
if(TARGET korvath_window)
  list(APPEND pc_files korvath-window)
  set(KORVATH_PC_DL_LIBS "")  # the window loads SDL2 with dlopen, in libdl where the C library lacks it
  foreach(library ${CMAKE_DL_LIBS})
    string(APPEND KORVATH_PC_DL_LIBS " -l${library}")
  endforeach()
endif()
foreach(pc ${pc_files})
  configure_file(cmake/${pc}.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/${pc}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endforeach()
